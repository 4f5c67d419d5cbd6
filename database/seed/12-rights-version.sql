-- The rights' version is the server's bookkeeping: data initialisation keeps it.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_S_RIGHTSVERSION', 'SETTINGS', NULL)
