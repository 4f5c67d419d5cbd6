-- The shared filters of the member list. FILTERRSQL holds criteria as the
-- advanced search writes them (a versioned JSON object), never SQL.
CREATE TABLE IF NOT EXISTS T_L_CLIENTFILTER (
    ID         NVARCHAR(50) COLLATE NOCASE PRIMARY KEY,
    NAME       NVARCHAR(100) COLLATE NOCASE,
    FILTERRSQL NTEXT,
    seq        INT
);

-- A level's overrides per shop and per goods type. The checkout defines
-- them as well; made here only when absent, with the same columns.
CREATE TABLE IF NOT EXISTS T_L_CLIENTLEVEL_DETAIL (
    T_L_CLIENTLEVEL_ID NVARCHAR(50) COLLATE NOCASE,
    T_L_SHOP_ID        NVARCHAR(50) COLLATE NOCASE,
    DISCRATE           FLOAT,
    JFCOST             INT,
    JFGET              INT
);
CREATE TABLE IF NOT EXISTS T_L_CLIENTLEVEL_GOODSTYPE (
    T_L_CLIENTLEVEL_ID NVARCHAR(50) COLLATE NOCASE,
    T_L_GOODSTYPE_ID   NVARCHAR(50) COLLATE NOCASE,
    DISCRATE           FLOAT
);
