-- The pay windows' journal: a row is committed before any request to a
-- payment service goes out and keeps the exchange's state, so that a trade
-- left in doubt (time-out, program ended) can be asked again later.
-- STATE: open (sent, no definite answer yet), paid, refunded, failed.
CREATE TABLE T_L_PAYJOURNAL (
    ID          NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    SERVICE     NVARCHAR(10) COLLATE NOCASE NOT NULL CHECK (SERVICE IN ('alipay', 'wxpay', 'pavlen')),
    KIND        NVARCHAR(10) COLLATE NOCASE NOT NULL CHECK (KIND IN ('pay', 'refund')),
    TRADENO     NVARCHAR(64) COLLATE NOCASE NOT NULL,
    PAYROWID    NVARCHAR(50) COLLATE NOCASE,
    AMT         MONEY NOT NULL,
    TITLE       NVARCHAR(200) COLLATE NOCASE,
    STATE       NVARCHAR(10) COLLATE NOCASE NOT NULL DEFAULT 'open'
                CHECK (STATE IN ('open', 'paid', 'refunded', 'failed')),
    COMPUTER    NVARCHAR(100) COLLATE NOCASE,
    CREATEUSER  NVARCHAR(50) COLLATE NOCASE,
    T_L_SHOP_ID NVARCHAR(50) COLLATE NOCASE,
    CREATEDATE  DATETIME DEFAULT (datetime('now', 'localtime')),
    DONEDATE    DATETIME,
    LASTERROR   NVARCHAR(400) COLLATE NOCASE
);
-- A trade number pays once per service.
CREATE UNIQUE INDEX IX_T_L_PAYJOURNAL_PAY ON T_L_PAYJOURNAL(SERVICE, TRADENO) WHERE KIND = 'pay';
-- The claim: one refund open or done per payment row, whichever workstation asks.
CREATE UNIQUE INDEX IX_T_L_PAYJOURNAL_REFUND ON T_L_PAYJOURNAL(SERVICE, PAYROWID)
    WHERE KIND = 'refund' AND STATE IN ('open', 'refunded');
CREATE INDEX IX_T_L_PAYJOURNAL_STATE ON T_L_PAYJOURNAL(STATE, COMPUTER);
