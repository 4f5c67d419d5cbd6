-- The company values the company form edits, read by receipts and SMS texts
-- (ADDRESS is there from the start).
insert into T_F_CORP(NAME, VALUE, LBL) values(N'Name', '', N'公司全称'), (N'ShortName', '', N'公司简称'),
    (N'EngName', '', N'英文名'), (N'WEB', '', N'网址'), (N'PHONE', '', N'电话'), (N'MOBILE', '', N'手机'),
    (N'ZIP', '', N'邮编'), (N'MAIL', '', N'邮箱'), (N'BANK', '', N'开户行'), (N'BANKNO', '', N'银行帐号'),
    (N'TAXNO', '', N'税务号'), (N'LEGAL', '', N'公司法人')
