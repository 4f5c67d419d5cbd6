-- E-coupon types: a whole-yuan amount, the least spend (0: none), the
-- validity (TIMELIMIT 1: from BEGINDATE to ENDDATE; 2: INCDAY days from the
-- issue; else none) and the uses a member may make of the type on one day
-- (0: no limit).
CREATE TABLE IF NOT EXISTS T_L_COUPON_TYPE (
    ID          NVARCHAR(50) COLLATE NOCASE PRIMARY KEY,
    NAME        NVARCHAR(100) COLLATE NOCASE,
    AMT         INT DEFAULT 0,
    AMTLIMIT    MONEY DEFAULT 0,
    TIMELIMIT   INT DEFAULT 0,
    BEGINDATE   DATETIME,
    ENDDATE     DATETIME,
    INCDAY      INT DEFAULT 0,
    DAYUSELIMIT INT DEFAULT 0,
    ISSTOP      INT DEFAULT 0
);

-- Issued coupons; a used one keeps when and by which bill it was redeemed.
CREATE TABLE IF NOT EXISTS T_L_COUPON (
    ID                 NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    T_L_COUPON_TYPE_ID NVARCHAR(50) COLLATE NOCASE NOT NULL,
    CODE               NVARCHAR(50) COLLATE NOCASE NOT NULL,
    ISSEND             INT DEFAULT 0,
    T_L_CLIENT_ID      NVARCHAR(50) COLLATE NOCASE,
    CREATEDATE         DATETIME,
    ISUSED             INT DEFAULT 0,
    USEDATE            DATETIME,
    USEBILLID          NVARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX IF NOT EXISTS IX_T_L_COUPON_CODE ON T_L_COUPON(CODE);
CREATE INDEX IF NOT EXISTS IX_T_L_COUPON_USE ON T_L_COUPON(T_L_CLIENT_ID, T_L_COUPON_TYPE_ID, USEDATE);
