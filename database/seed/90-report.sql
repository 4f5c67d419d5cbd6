insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) select N'CancelBill', N'撤销单据', 2, N'06', 2035 where not exists (select 1 from T_L_PRI where PRI=N'CancelBill')
insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) select N'TfrmF_ReportSet', N'报表设置', 2, N'06', 2036 where not exists (select 1 from T_L_PRI where PRI=N'TfrmF_ReportSet')

-- Shift handovers are documents for the data initialisation.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_JBSUM', 'DOCUMENTS', NULL)
