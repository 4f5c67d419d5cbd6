-- One row per cancelled bill, written by the cancel routines alone (the bill
-- reversals of the payment reports, the stock bill cancel) in the cancel's
-- own transaction: the bill itself is gone. KIND is the bill's type (KSXF,
-- CZCZ, ...) or, for a stock bill, its table; CREATEUSER and CREATEDATE say
-- who cancelled it and when.
CREATE TABLE IF NOT EXISTS T_L_CANCELBILL (
    ID            NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    KIND          NVARCHAR(50) COLLATE NOCASE NOT NULL,
    BILLID        NVARCHAR(50) COLLATE NOCASE,
    BILLCODE      NVARCHAR(50) COLLATE NOCASE,
    T_L_CLIENT_ID NVARCHAR(50) COLLATE NOCASE,
    T_L_SHOP_ID   NVARCHAR(50) COLLATE NOCASE,
    AMT           MONEY DEFAULT 0,
    CREATEUSER    NVARCHAR(50) COLLATE NOCASE,
    CREATEDATE    DATETIME,
    REMARK        NVARCHAR(500) COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS IX_T_L_CANCELBILL_KIND ON T_L_CANCELBILL(KIND, CREATEDATE);
-- A cancelled bill's number stays taken: the numbering looks it up here.
CREATE INDEX IF NOT EXISTS IX_T_L_CANCELBILL_BILLCODE ON T_L_CANCELBILL(BILLCODE);
