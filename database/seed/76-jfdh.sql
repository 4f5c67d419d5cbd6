-- The exchange's lines: the grid's module (only QTY editable; JF summed in the footer), the bill number, the
-- table's place in the data initialisation and the receipt's SMS text.
insert into T_DD_MOD_TABLE(MOD, BASE, LBL, ISTABLE, ISTREE, SEQ, ORDERBY, ISSYS, VIW, EDITFORM, TREEMOD, TREEMODFIELD, OPELIST1, OPELIST2) values(N'T_L_COSTJFD', N'Grid', N'积分兑换明细', 1, 0, 740, '', 0, '', '', N'', N'', '', '')
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'ID', N'ID', N'STR(50)', N'', 0, 0, 0, 0, 1, 10, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'ID', N'ID', 80, 1, 10, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'MID', N'兑换单', N'STR(50)', N'', 0, 0, 0, 0, 1, 20, 1)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'MID', N'兑换单', 80, 1, 20, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'T_L_GOODS_ID', N'商品', N'STR(50)', N'T_L_GOODS', 0, 0, 0, 0, 1, 30, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'T_L_GOODS_ID', N'商品', 150, 0, 30, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'DHJF', N'兑换积分', N'INT', N'', 0, 0, 0, 0, 1, 40, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'DHJF', N'兑换积分', 80, 0, 40, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'QTY', N'数量', N'INT', N'', 0, 0, 0, 0, 0, 50, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'QTY', N'数量', 70, 0, 50, 0)
insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, FKMOD, ISCMB, ISSYS, ISNOTNULL, ISNOTREPEAT, READONLY, SEQ, HIDE) values(newid(), N'T_L_COSTJFD', N'JF', N'积分小计', N'INT', N'', 0, 0, 0, 0, 1, 60, 0)
insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD) values(newid(), N'T_L_COSTJFD', N'JF', N'积分小计', 90, 0, 60, 0)
insert into T_F_BILLCODE(MOD, HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM) values(N'T_L_JFDH', N'DH', '', 0, 1, 4)
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_COSTJFD', 'DOCUMENTS', NULL)
insert into T_L_SMSTEMPLATE(MOD, CONTENT) values(N'VIW_PRINT_JFDH', N'尊敬的[CLIENTNAME]，您的会员卡[CLIENTCODE]兑换商品使用积分[JF]，剩余积分[AFTERJF]。[CORPNAME]')
update T_DD_COL_TABLE set SUMTYPE=1 where MOD=N'T_L_COSTJFD' and COL=N'JF'
