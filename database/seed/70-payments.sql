-- The payment services' settings, shipped empty: no service is reached until
-- the shop fills in its address. The service-provider keys have no form.
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'AlipayURL', '', N'支付宝网关地址')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WXPayURL', '', N'微信支付接口地址')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'PavlenURL', '', N'移动支付服务地址')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'PavlenKey', '', N'移动支付服务密钥')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WXAppIDS', '', N'服务商公共账号AppId')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WXSHOPIDS', '', N'服务商商户号')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WXSecretS', '', N'服务商API密钥')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WeiXinPortalURL', '', N'微信平台地址')
insert into T_F_ACCOPT(NAME, VALUE, LBL) values(N'WeiXinToken', N'rerede', N'微信默认Token')

insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_ALIPAY', 'DOCUMENTS', NULL)
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_WXPAY', 'DOCUMENTS', NULL)
insert into T_DD_CLEARDATA(TABLENAME, CATEGORY, SYSKEY) values('T_L_PAVLENPAY', 'DOCUMENTS', NULL)
