-- Rows of a new shop database, in T-SQL. The administrator (ID -1, a system
-- row) is the initial operator 001; its password is stored hashed.
insert into T_L_SHOP(ID, CODE, NAME, CREATEDATE, CREATEUSER) values('-1', '001', N'总店', getdate(), '-1')
insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID, CREATEDATE, CREATEUSER)
    values('-1', '001', N'系统管理员', PWDENCRYPT('306142'), 0, '-1', getdate(), '-1')
insert into T_L_DBINFO(ID, UPDATEURL, UPDATEFILE) values('-1', '', '')
insert into T_F_CORP(NAME, VALUE, LBL) values('CORPNAME', '', N'公司名称')
insert into T_F_CORP(NAME, VALUE, LBL) values('TEL', '', N'联系电话')
insert into T_F_CORP(NAME, VALUE, LBL) values('ADDRESS', '', N'地址')
