-- Every stock movement with its date, kind and bill, the same movements the
-- balance in T_L_STOCK counts: the goods lines of consumptions and points
-- exchanges that moved stock when saved (a line saved before they kept it:
-- its goods not a service) and the stock bills' lines (service goods move no
-- stock). A transfer is two movements, out of one shop and into the other.
-- A file made before gets it again when opened (StockRoutines).
DROP VIEW IF EXISTS VIW_JXC_MOVES;
CREATE VIEW VIW_JXC_MOVES AS
select K.T_L_SHOP_ID, D.T_L_GOODS_ID, K.CREATEDATE AS MOVEDATE, 'COST' AS KIND, -D.QTY AS QTY, K.ID AS BILLID,
K.BILLCODE, '商品消费' AS BILLTYPE, K.CREATEDATE
from T_L_COST K join T_L_COSTD D on D.MID=K.ID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(D.STOCKMOVED, case when ifnull(G.SERVICE,0)=1 then 0 else 1 end)=1
union all
select H.T_L_SHOP_ID, D.T_L_GOODS_ID, H.CREATEDATE, 'JFDH', -D.QTY, H.ID, H.BILLCODE, '积分兑换', H.CREATEDATE
from T_L_JFDH H join T_L_COSTJFD D on D.MID=H.ID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(D.STOCKMOVED, case when ifnull(G.SERVICE,0)=1 then 0 else 1 end)=1 and D.QTY>0
union all
select M.T_L_SHOP_ID, D.T_L_GOODS_ID, M.BILLDATE, 'P', D.QTY, M.BILLID, M.BILLCODE, '商品入库', M.CREATEDATE
from T_B_P_BILL M join T_B_P_BILLD D on D.BILLID=M.BILLID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(G.SERVICE,0)<>1
union all
select M.T_L_SHOP_ID, D.T_L_GOODS_ID, M.BILLDATE, 'S', -D.QTY, M.BILLID, M.BILLCODE, '商品出库', M.CREATEDATE
from T_B_S_BILL M join T_B_S_BILLD D on D.BILLID=M.BILLID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(G.SERVICE,0)<>1
union all
select M.T_L_SHOP_ID_OUT, D.T_L_GOODS_ID, M.BILLDATE, 'MOVEOUT', -D.QTY, M.BILLID, M.BILLCODE, '调拨调出', M.CREATEDATE
from T_B_I_MOVE M join T_B_I_MOVED D on D.BILLID=M.BILLID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(G.SERVICE,0)<>1
union all
select M.T_L_SHOP_ID_IN, D.T_L_GOODS_ID, M.BILLDATE, 'MOVEIN', D.QTY, M.BILLID, M.BILLCODE, '调拨调入', M.CREATEDATE
from T_B_I_MOVE M join T_B_I_MOVED D on D.BILLID=M.BILLID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(G.SERVICE,0)<>1
union all
select M.T_L_SHOP_ID, D.T_L_GOODS_ID, M.BILLDATE, 'CHANGE', case when M.CHANGETYPE='盘亏调整' then -D.QTY else D.QTY end,
M.BILLID, M.BILLCODE, '库存调整', M.CREATEDATE
from T_B_I_CHANGE M join T_B_I_CHANGED D on D.BILLID=M.BILLID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID
where ifnull(G.SERVICE,0)<>1;
