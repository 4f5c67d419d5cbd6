-- Shift handovers, as far as the report's bill cancellation reads them; the
-- handover itself may have made the table already.
CREATE TABLE IF NOT EXISTS T_L_JBSUM (
    ID          NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    T_L_SHOP_ID NVARCHAR(50) COLLATE NOCASE,
    BEGINDATE   DATETIME,
    ENDDATE     DATETIME
);
