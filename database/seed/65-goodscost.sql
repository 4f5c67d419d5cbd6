-- Goods consumption lines: the cashier's grid reads this dictionary; the goods
-- column points at T_L_GOODS, so the goods' delete rule keeps sold goods.
insert into T_DD_MOD_TABLE(MOD, BASE, LBL, ISTABLE, ISTREE, SEQ, ORDERBY, ISSYS, VIW, EDITFORM, TREEMOD, TREEMODFIELD, OPELIST1, OPELIST2) values(N'T_L_COSTD', N'List', N'商品消费明细', 1, 0, 64, N'', 1, '', '', N'', N'', '', '')
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'ID', N'ID', N'STR(50)', '', 1, 1, 0, 0, 1, 10, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'ID', N'ID', 80, 1, 10, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'MID', N'单据', N'STR(50)', '', 0, 1, 0, 0, 1, 20, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'MID', N'单据', 80, 1, 20, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'T_L_GOODS_ID', N'商品', N'STR(50)', N'T_L_GOODS', 0, 0, 0, 0, 1, 30, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'T_L_GOODS_ID', N'商品', 150, 0, 30, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'SCRPRICE', N'原价', N'MONEY', '', 0, 0, 0, 0, 0, 40, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'SCRPRICE', N'原价', 80, 0, 40, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'DISCRATE', N'折扣', N'FLOAT', '', 0, 0, 0, 0, 0, 50, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'DISCRATE', N'折扣', 60, 0, 50, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'QTY', N'数量', N'FLOAT', '', 0, 0, 0, 0, 0, 60, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'QTY', N'数量', 60, 0, 60, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'PRICE', N'单价', N'MONEY', '', 0, 0, 0, 0, 0, 70, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'PRICE', N'单价', 80, 0, 70, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'AMT', N'金额', N'MONEY', '', 0, 0, 0, 0, 1, 80, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'AMT', N'金额', 90, 0, 80, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'T_L_YEWUYUAN_ID', N'业务员ID', N'STR(500)', '', 0, 1, 0, 0, 1, 90, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'T_L_YEWUYUAN_ID', N'业务员ID', 80, 1, 90, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTD', N'T_L_YEWUYUAN_NAME', N'业务员', N'STR(500)', '', 0, 0, 0, 0, 1, 100, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTD', N'T_L_YEWUYUAN_NAME', N'业务员', 120, 0, 100, 0)

-- Suspended sales are documents; a new period starts without them.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_HANGUP', 'DOCUMENTS', NULL)
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_HANGUPD', 'DOCUMENTS', NULL)

-- Consumption bill numbers: XF, the day, four running digits. Quick and goods
-- consumptions share the row, so it is added only once.

-- The notice SMS after a goods consumption.
insert into T_L_SMSTEMPLATE(MOD, CONTENT) values(N'VIW_PRINT_GOODSCOST', N'尊敬的[CLIENTNAME]，您于[CREATEDATE]在[T_L_SHOP_NAME]消费[AMT]元，卡内余额[AFTERAMT]元，积分[AFTERJF]。[CORPNAME]')
