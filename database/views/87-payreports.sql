-- The payments of each service with the bill that carries their trade number
-- (a consumption or a top-up), its member, and whether the payment stands,
-- was refunded, or was refunded while its bill could not be cancelled.

CREATE VIEW IF NOT EXISTS VIW_RPT_ALIPAY_DETAIL AS
SELECT P.ID, P.out_trade_no, P.trade_no, P.total_amount, P.receipt_amount, P.buyer_logon_id, P.gmt_payment,
       P.T_L_SHOP_ID, S.NAME AS T_L_SHOP_NAME, P.CREATEDATE, P.CREATEUSER, E.NAME AS CREATEUSERNAME,
       P.IsReturn, P.ReturnAmt, P.ReturnEmploy, P.RETURNDATE,
       coalesce(K.ID, H.ID) AS BILLID, coalesce(K.BILLCODE, H.BILLCODE) AS BILLCODE,
       CASE coalesce(K.COSTTYPE, H.CHARGETYPE) WHEN 'SPXF' THEN '商品消费' WHEN 'KSXF' THEN '快速消费'
            WHEN 'JSXF' THEN '计时消费' WHEN 'CZCZ' THEN '储值充值' WHEN 'JCCZ' THEN '计次充值'
            WHEN 'TCCZ' THEN '套餐充值' ELSE coalesce(K.COSTTYPE, H.CHARGETYPE) END AS BILLTYPE,
       C.CODE AS T_L_CLIENT_CODE, C.NAME AS T_L_CLIENT_NAME,
       CASE WHEN ifnull(P.IsReturn, 0) = 0 THEN '已收款'
            WHEN coalesce(K.ID, H.ID) IS NOT NULL THEN '已退款，单据未撤销' ELSE '已退款' END AS PAYSTATE
FROM T_L_ALIPAY P
LEFT JOIN T_L_COST K ON K.TRADENO = P.out_trade_no
LEFT JOIN T_L_CHARGE H ON H.TRADENO = P.out_trade_no
LEFT JOIN T_L_CLIENT C ON C.ID = coalesce(K.T_L_CLIENT_ID, H.T_L_CLIENT_ID)
LEFT JOIN T_L_SHOP S ON S.ID = P.T_L_SHOP_ID
LEFT JOIN T_L_EMPLOY E ON E.ID = P.CREATEUSER;

CREATE VIEW IF NOT EXISTS VIW_RPT_WXPAY_DETAIL AS
SELECT P.ID, P.out_trade_no, P.transaction_id, P.total_fee, P.cash_fee, P.openid, P.bank_type, P.time_end,
       P.T_L_SHOP_ID, S.NAME AS T_L_SHOP_NAME, P.CREATEDATE, P.CREATEUSER, E.NAME AS CREATEUSERNAME,
       P.IsReturn, P.ReturnAmt, P.ReturnEmploy, P.RETURNDATE,
       coalesce(K.ID, H.ID) AS BILLID, coalesce(K.BILLCODE, H.BILLCODE) AS BILLCODE,
       CASE coalesce(K.COSTTYPE, H.CHARGETYPE) WHEN 'SPXF' THEN '商品消费' WHEN 'KSXF' THEN '快速消费'
            WHEN 'JSXF' THEN '计时消费' WHEN 'CZCZ' THEN '储值充值' WHEN 'JCCZ' THEN '计次充值'
            WHEN 'TCCZ' THEN '套餐充值' ELSE coalesce(K.COSTTYPE, H.CHARGETYPE) END AS BILLTYPE,
       C.CODE AS T_L_CLIENT_CODE, C.NAME AS T_L_CLIENT_NAME,
       CASE WHEN ifnull(P.IsReturn, 0) = 0 THEN '已收款'
            WHEN coalesce(K.ID, H.ID) IS NOT NULL THEN '已退款，单据未撤销' ELSE '已退款' END AS PAYSTATE
FROM T_L_WXPAY P
LEFT JOIN T_L_COST K ON K.TRADENO = P.out_trade_no
LEFT JOIN T_L_CHARGE H ON H.TRADENO = P.out_trade_no
LEFT JOIN T_L_CLIENT C ON C.ID = coalesce(K.T_L_CLIENT_ID, H.T_L_CLIENT_ID)
LEFT JOIN T_L_SHOP S ON S.ID = P.T_L_SHOP_ID
LEFT JOIN T_L_EMPLOY E ON E.ID = P.CREATEUSER;

CREATE VIEW IF NOT EXISTS VIW_RPT_PAVLENPAY_DETAIL AS
SELECT P.ID, P.out_trade_no, P.transaction_id, P.total_fee AS amt, P.trade_type, P.bank_type, P.time_end,
       P.T_L_SHOP_ID, S.NAME AS T_L_SHOP_NAME, P.CREATEDATE, P.CREATEUSER, E.NAME AS CREATEUSERNAME,
       P.IsReturn, P.ReturnAmt, P.ReturnEmploy, P.RETURNDATE,
       coalesce(K.ID, H.ID) AS BILLID, coalesce(K.BILLCODE, H.BILLCODE) AS BILLCODE,
       CASE coalesce(K.COSTTYPE, H.CHARGETYPE) WHEN 'SPXF' THEN '商品消费' WHEN 'KSXF' THEN '快速消费'
            WHEN 'JSXF' THEN '计时消费' WHEN 'CZCZ' THEN '储值充值' WHEN 'JCCZ' THEN '计次充值'
            WHEN 'TCCZ' THEN '套餐充值' ELSE coalesce(K.COSTTYPE, H.CHARGETYPE) END AS BILLTYPE,
       C.CODE AS T_L_CLIENT_CODE, C.NAME AS T_L_CLIENT_NAME,
       CASE WHEN ifnull(P.IsReturn, 0) = 0 THEN '已收款'
            WHEN coalesce(K.ID, H.ID) IS NOT NULL THEN '已退款，单据未撤销' ELSE '已退款' END AS PAYSTATE
FROM T_L_PAVLENPAY P
LEFT JOIN T_L_COST K ON K.TRADENO = P.out_trade_no
LEFT JOIN T_L_CHARGE H ON H.TRADENO = P.out_trade_no
LEFT JOIN T_L_CLIENT C ON C.ID = coalesce(K.T_L_CLIENT_ID, H.T_L_CLIENT_ID)
LEFT JOIN T_L_SHOP S ON S.ID = P.T_L_SHOP_ID
LEFT JOIN T_L_EMPLOY E ON E.ID = P.CREATEUSER;
