-- Issued coupons go with the documents.
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_COUPON_TYPE', 'MASTER', NULL)
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_COUPON', 'DOCUMENTS', NULL)
