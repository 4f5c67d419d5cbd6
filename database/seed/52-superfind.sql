-- Saved searches are the operators' settings and survive the data initialisation.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_SUPERFIND', 'SETTINGS', NULL)
-- The search and the password reset open only from the member list and the
-- member form: from the menu the search would return to nobody and the reset
-- would have no member.
delete from T_L_MENU where CODE in (N'TfrmF_SuperFind', N'TfrmF_ChangeClientPass')
delete from T_L_PRI where PRI in (N'TfrmF_SuperFind', N'TfrmF_ChangeClientPass')
