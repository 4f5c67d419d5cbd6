-- The payments of the pay windows, one table per service; the refund columns
-- are set by the refund marking. One row per trade number of the shop.
CREATE TABLE T_L_ALIPAY (
    ID               NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    trade_no         NVARCHAR(64) COLLATE NOCASE,
    out_trade_no     NVARCHAR(64) COLLATE NOCASE NOT NULL UNIQUE,
    buyer_user_id    NVARCHAR(64) COLLATE NOCASE,
    buyer_logon_id   NVARCHAR(100) COLLATE NOCASE,
    total_amount     MONEY,
    receipt_amount   MONEY,
    buyer_pay_amount MONEY,
    point_amount     MONEY,
    gmt_payment      NVARCHAR(32) COLLATE NOCASE,
    store_name       NVARCHAR(100) COLLATE NOCASE,
    CREATEUSER       NVARCHAR(50) COLLATE NOCASE,
    CREATEDATE       DATETIME DEFAULT (datetime('now', 'localtime')),
    T_L_SHOP_ID      NVARCHAR(50) COLLATE NOCASE,
    APPID            NVARCHAR(64) COLLATE NOCASE,
    IsReturn         INT DEFAULT 0,
    ReturnAmt        MONEY,
    ReturnEmploy     NVARCHAR(50) COLLATE NOCASE,
    RETURNDATE       DATETIME
);

CREATE TABLE T_L_WXPAY (
    ID             NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    appid          NVARCHAR(64) COLLATE NOCASE,
    mch_id         NVARCHAR(64) COLLATE NOCASE,
    openid         NVARCHAR(128) COLLATE NOCASE,
    bank_type      NVARCHAR(32) COLLATE NOCASE,
    total_fee      MONEY,
    cash_fee       MONEY,
    cash_fee_type  NVARCHAR(16) COLLATE NOCASE,
    coupon_fee     MONEY,
    transaction_id NVARCHAR(64) COLLATE NOCASE,
    out_trade_no   NVARCHAR(64) COLLATE NOCASE NOT NULL UNIQUE,
    time_end       NVARCHAR(20) COLLATE NOCASE,
    CREATEUSER     NVARCHAR(50) COLLATE NOCASE,
    CREATEDATE     DATETIME DEFAULT (datetime('now', 'localtime')),
    T_L_SHOP_ID    NVARCHAR(50) COLLATE NOCASE,
    IsReturn       INT DEFAULT 0,
    ReturnAmt      MONEY,
    ReturnEmploy   NVARCHAR(50) COLLATE NOCASE,
    RETURNDATE     DATETIME
);

CREATE TABLE T_L_PAVLENPAY (
    ID                 NVARCHAR(50) COLLATE NOCASE PRIMARY KEY,
    openid             NVARCHAR(128) COLLATE NOCASE,
    sub_openid         NVARCHAR(128) COLLATE NOCASE,
    trade_type         NVARCHAR(32) COLLATE NOCASE,
    is_subscribe       NVARCHAR(8) COLLATE NOCASE,
    transaction_id     NVARCHAR(64) COLLATE NOCASE,
    out_transaction_id NVARCHAR(64) COLLATE NOCASE,
    sub_appid          NVARCHAR(64) COLLATE NOCASE,
    out_trade_no       NVARCHAR(64) COLLATE NOCASE NOT NULL UNIQUE,
    total_fee          MONEY,
    coupon_fee         MONEY,
    fee_type           NVARCHAR(16) COLLATE NOCASE,
    attach             NVARCHAR(200) COLLATE NOCASE,
    bank_type          NVARCHAR(32) COLLATE NOCASE,
    bank_billno        NVARCHAR(64) COLLATE NOCASE,
    time_end           NVARCHAR(20) COLLATE NOCASE,
    CREATEDATE         DATETIME,
    CREATEUSER         NVARCHAR(50) COLLATE NOCASE,
    T_L_SHOP_ID        NVARCHAR(50) COLLATE NOCASE,
    IsReturn           INT DEFAULT 0,
    ReturnAmt          MONEY,
    ReturnEmploy       NVARCHAR(50) COLLATE NOCASE,
    RETURNDATE         DATETIME
);

-- Merchant keys are stored sealed only (FUN_PAYSEAL, under the seal key file
-- of the data folder), whoever writes them.
CREATE TRIGGER IF NOT EXISTS T_F_ACCOPT_SEAL_NEW AFTER INSERT ON T_F_ACCOPT
WHEN upper(NEW.NAME) IN ('APPKEY', 'WXSECRET', 'WXSECRETS', 'PAVLENKEY')
    AND ifnull(NEW.VALUE, '') <> '' AND NEW.VALUE NOT LIKE 'sealed:v1:%'
BEGIN
    UPDATE T_F_ACCOPT SET VALUE = FUN_PAYSEAL(NEW.VALUE) WHERE NAME = NEW.NAME;
END;
CREATE TRIGGER IF NOT EXISTS T_F_ACCOPT_SEAL_CHANGED AFTER UPDATE OF VALUE ON T_F_ACCOPT
WHEN upper(NEW.NAME) IN ('APPKEY', 'WXSECRET', 'WXSECRETS', 'PAVLENKEY')
    AND ifnull(NEW.VALUE, '') <> '' AND NEW.VALUE NOT LIKE 'sealed:v1:%'
BEGIN
    UPDATE T_F_ACCOPT SET VALUE = FUN_PAYSEAL(NEW.VALUE) WHERE NAME = NEW.NAME;
END;
