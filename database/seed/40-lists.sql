-- The list modules that open from the menu: shops, operators and
-- reservations. Find captions are stored without the "：" the panel adds;
-- lookup columns are styled by their header key (column_module_listcolumn).

update T_DD_LISTFIND set LBL=replace(LBL, N'：', '')
insert into T_DD_LISTFIND(ID, MOD, COL, LBL, CONTROL, WIDTH, SHOWINFASTFIND, SEQ) values(newid(), N'T_L_RESERVE', N'RESERVEDATE', N'预约时间', 'DATEEDIT', 100, 0, 30)

update T_DD_MOD_TABLE set VIW=N'VIW_T_L_EMPLOY' where MOD=N'T_L_EMPLOY'
delete from T_DD_COL_TABLE where MOD=N'T_L_EMPLOY' and COL=N'PASSWORD'

update T_L_STYLE set HIDE=1 where MOD in (N'T_L_EMPLOY', N'T_L_RESERVE') and COL in (N'T_L_SHOP_ID', N'T_L_CLIENT_ID')
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_EMPLOY', N'T_L_SHOP_ID_T_L_SHOP_NAME', N'所属门店', 100, 0, 61, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_RESERVE', N'T_L_CLIENT_ID_T_L_CLIENT_NAME', N'会员', 100, 0, 21, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_RESERVE', N'T_L_SHOP_ID_T_L_SHOP_NAME', N'预约门店', 100, 0, 61, 0)

insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) values(N'SENSITIVE', N'查看敏感数据', 2, N'01', 330)
