-- One module per receipt view of the print settings, and the shift
-- handover's system template (designed later, so no bytes yet).

insert into T_F_PRINTMOD(NAME, MOD) values(N'计次充值小票', N'VIW_PRINT_CHARGEJC')
insert into T_F_PRINTMOD(NAME, MOD) values(N'商品消费小票', N'VIW_PRINT_GOODSCOST')
insert into T_F_PRINTMOD(NAME, MOD) values(N'储值充值小票', N'VIW_PRINT_CHARGE')
insert into T_F_PRINTMOD(NAME, MOD) values(N'快速消费小票', N'VIW_PRINT_FASTCOST')
insert into T_F_PRINTMOD(NAME, MOD) values(N'积分兑换小票', N'VIW_PRINT_JFDH')
insert into T_F_PRINTMOD(NAME, MOD) values(N'计次消费小票', N'VIW_PRINT_JCCOST')
insert into T_F_PRINTMOD(NAME, MOD) values(N'换卡小票', N'VIW_PRINT_CHANGECARD')
insert into T_F_PRINTMOD(NAME, MOD) values(N'退卡小票', N'VIW_PRINT_BACK')
insert into T_F_PRINTMOD(NAME, MOD) values(N'交班小票', N'VIW_PRINT_JB')
insert into T_F_PRINTMOD(NAME, MOD) values(N'商品入库单', N'VIW_PRINT_T_B_P_BILL')
insert into T_F_PRINTMOD(NAME, MOD) values(N'商品出库单', N'VIW_PRINT_T_B_S_BILL')
insert into T_F_PRINTMOD(NAME, MOD) values(N'商品调拨单', N'VIW_PRINT_T_B_I_MOVE')
insert into T_F_PRINTMOD(NAME, MOD) values(N'库存调整单', N'VIW_PRINT_T_B_I_CHANGE')
insert into T_F_PRINTMOD(NAME, MOD) values(N'计时消费小票', N'VIW_PRINT_JSCOST')
insert into T_F_PRINTMOD(NAME, MOD) values(N'套餐充值小票', N'VIW_PRINT_CHARGEJC_TC')
insert into T_F_PRINTMOD(NAME, MOD) values(N'积分充值小票', N'VIW_PRINT_CHARGEJF')

insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) values(N'PRO_GETCALCSUM_BYALL', N'PRO_GETCALCSUM_BYALL', N'交班统计', N'交班统计', 1, NULL)
