-- The stock the cashier and the stock bills test: one row per shop and goods.
CREATE VIEW VIW_JXC_SUM AS
select S.T_L_SHOP_ID, S.T_L_GOODS_ID, S.QTY, G.CODE AS T_L_GOODS_CODE, G.NAME AS T_L_GOODS_NAME, G.UNIT
from T_L_STOCK S left join T_L_GOODS G on G.ID=S.T_L_GOODS_ID;

-- Salesmen are the employees; the password never leaves T_L_EMPLOY.
CREATE VIEW T_L_YEWUYUAN AS
select ID, CODE, NAME, T_L_SHOP_ID, MOBILE, ISSTOP, REMARK from T_L_EMPLOY;
