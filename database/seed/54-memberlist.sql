-- The member list's shared filters are settings: they survive the data initialisation.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_CLIENTFILTER', 'SETTINGS', NULL)
insert into T_L_CLIENTFILTER(ID, NAME, FILTERRSQL, seq) values(N'1', N'已停用', N'{"criteria":{"cbxSTOP":"已停用"},"version":1}', 10)
insert into T_L_CLIENTFILTER(ID, NAME, FILTERRSQL, seq) values(N'2', N'30天内到期', N'{"criteria":{"edtENDDATE":30},"version":1}', 20)
insert into T_L_CLIENTFILTER(ID, NAME, FILTERRSQL, seq) values(N'3', N'7天内生日', N'{"criteria":{"edtBIRTHDAY":7},"version":1}', 30)
insert into T_L_CLIENTFILTER(ID, NAME, FILTERRSQL, seq) values(N'4', N'超过90天未消费', N'{"criteria":{"edtNOCOST":90},"version":1}', 40)
insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) values(N'T_L_CLIENT_STOP', N'停用', 3, N'02', 381)
insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) values(N'T_L_CLIENT_START', N'启用', 3, N'02', 382)
-- The level overrides go with the levels; written only when the checkout has not listed them.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) select 'T_L_CLIENTLEVEL_DETAIL', 'MASTER', NULL where not exists (select 1 from T_DD_CLEARDATA where TABLENAME='T_L_CLIENTLEVEL_DETAIL')
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) select 'T_L_CLIENTLEVEL_GOODSTYPE', 'MASTER', NULL where not exists (select 1 from T_DD_CLEARDATA where TABLENAME='T_L_CLIENTLEVEL_GOODSTYPE')
update T_DD_MOD_TABLE set EDITFORM=N'TfrmF_T_L_CLENTLEVEL' where MOD=N'T_L_CLIENTLEVEL'
