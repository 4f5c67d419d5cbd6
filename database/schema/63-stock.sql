-- Stock on hand: one balance per shop and goods. Only the saving procedures
-- move it, through one guarded routine, in the transaction that writes the
-- movement rows; quantities are kept to four decimals.
CREATE TABLE IF NOT EXISTS T_L_STOCK (
    T_L_SHOP_ID  NVARCHAR(50) COLLATE NOCASE NOT NULL,
    T_L_GOODS_ID NVARCHAR(50) COLLATE NOCASE NOT NULL,
    QTY          DECIMAL(18,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (T_L_SHOP_ID, T_L_GOODS_ID)
);
CREATE INDEX IF NOT EXISTS IX_T_L_STOCK_GOODS ON T_L_STOCK(T_L_GOODS_ID);
