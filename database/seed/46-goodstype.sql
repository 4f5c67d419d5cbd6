-- The goods categories open from the menu ("商品类别") in the tree form: a
-- code is required, unique and fixed once saved, a name is required.

insert into T_DD_MOD_TABLE(MOD, BASE, LBL, ISTABLE, ISTREE, SEQ, ORDERBY, ISSYS, OPELIST1, OPELIST2) values(N'T_L_GOODSTYPE', N'TREE', N'商品类别', 1, 1, 60, N'order by CODE', 0, '', '')
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_GOODSTYPE', N'ID', N'ID', N'STR(50)', '', 1, 1, 0, 0, 0, 10, 1)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_GOODSTYPE', N'PID', N'上级', N'STR(50)', '', 0, 1, 0, 0, 0, 20, 1)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE, P3) values(newid(), N'T_L_GOODSTYPE', N'CODE', N'编号', N'STR(50)', '', 1, 0, 1, 1, 0, 30, 0, N'DISABLEHAVEVALUE')
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_GOODSTYPE', N'NAME', N'名称', N'STR(100)', '', 2, 0, 1, 0, 0, 40, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_GOODSTYPE', N'CREATEDATE', N'创建日期', N'DT', '', 0, 0, 0, 0, 1, 50, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_GOODSTYPE', N'CREATEUSER', N'创建人', N'STR(50)', N'T_L_EMPLOY', 0, 1, 0, 0, 1, 60, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_GOODSTYPE', N'CODE', N'编号', 100, 0, 30, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_GOODSTYPE', N'NAME', N'名称', 150, 0, 40, 1)

-- Goods categories are master data for the data initialisation.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_GOODSTYPE', 'MASTER', NULL)
