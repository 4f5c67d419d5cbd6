-- What the data initialisation (PRO_CLEARDATA) does with each table: every
-- table of the shop database has one row here. CATEGORY is SETTINGS (never
-- cleared), MASTER, MEMBERS or DOCUMENTS; rows whose SYSKEY column holds '-1'
-- are system rows and always stay (NULL: the table has none).
CREATE TABLE T_DD_CLEARDATA (
    TABLENAME NVARCHAR(100) COLLATE NOCASE PRIMARY KEY,
    CATEGORY NVARCHAR(20) COLLATE NOCASE NOT NULL CHECK (CATEGORY IN ('SETTINGS', 'MASTER', 'MEMBERS', 'DOCUMENTS')),
    SYSKEY NVARCHAR(100) COLLATE NOCASE
);

-- The tabs of the cancelled-bill statistics: each part of the program with a
-- cancellable bill adds its row (tab caption, module of the column
-- dictionary, query).
CREATE TABLE T_DD_CANCEL (
    ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    SORTNO INT NOT NULL DEFAULT 0,
    LBL NVARCHAR(100) COLLATE NOCASE NOT NULL,
    MMOD NVARCHAR(100) COLLATE NOCASE NOT NULL,
    MSQL NTEXT NOT NULL
);
