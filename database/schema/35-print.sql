-- The print-template store: one row per designed template, and the print
-- views a new template may be made for.

CREATE TABLE T_F_PRINT (
    ID       NVARCHAR(50) COLLATE NOCASE PRIMARY KEY,
    MOD      NVARCHAR(100) COLLATE NOCASE,
    CODE     NVARCHAR(100) COLLATE NOCASE,
    NAME     NVARCHAR(100) COLLATE NOCASE,
    BDEFAULT INT DEFAULT 0,
    data     IMAGE
);

CREATE TABLE T_F_PRINTMOD (
    NAME NVARCHAR(100) COLLATE NOCASE,
    MOD  NVARCHAR(100) COLLATE NOCASE
);
