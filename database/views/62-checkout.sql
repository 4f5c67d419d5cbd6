-- The goods as the pickers and the price lookup read them, with the
-- visibility switch and the service flag of the goods master.
CREATE VIEW IF NOT EXISTS VIW_SELGOODS AS
SELECT G.ID, G.CODE, G.NAME, G.BARCODE, G.GUIGE, G.T_L_GOODSTYPE_ID, CAST(ifnull(G.SPRICE, 0) AS REAL) AS SPRICE,
       CAST(ifnull(G.DISCRATE, 1) AS REAL) AS DISCRATE, ifnull(G.BTEJIA, 0) AS BTEJIA,
       CAST(ifnull(G.TEJIA, 0) AS REAL) AS TEJIA, ifnull(G.CANJF, 0) AS CANJF, CAST(ifnull(G.DHJF, 0) AS REAL) AS DHJF,
       ifnull(G.SHOPPRI, 0) AS SHOPPRI, ifnull(G.SERVICE, 0) AS SERVICE
FROM T_L_GOODS G;

-- Coupons that can still be redeemed, by code: sent, unused, of a running type.
CREATE VIEW IF NOT EXISTS VIW_T_L_COUPON AS
SELECT C.ID, C.CODE, C.T_L_COUPON_TYPE_ID, T.NAME, T.AMT, C.T_L_CLIENT_ID, C.CREATEDATE
FROM T_L_COUPON C
JOIN T_L_COUPON_TYPE T ON T.ID = C.T_L_COUPON_TYPE_ID
WHERE ifnull(C.ISSEND, 0) = 1 AND ifnull(C.ISUSED, 0) = 0 AND ifnull(T.ISSTOP, 0) = 0;

-- The coupon types as the coupon list shows them: what was sent and used,
-- and the validity as the text the SMS puts in place of "{有效期}".
CREATE VIEW IF NOT EXISTS VIW_T_L_COUPON_TYPE AS
SELECT T.ID, T.NAME, T.AMT, T.AMTLIMIT,
       CASE T.TIMELIMIT WHEN 1 THEN '永久有效'
                        WHEN 2 THEN substr(T.BEGINDATE, 1, 10) || '至' || substr(T.ENDDATE, 1, 10)
                        ELSE '从下发之日起' || T.INCDAY || '天内有效' END AS TIMELIMIT,
       T.QTY,
       (SELECT count(*) FROM T_L_COUPON C WHERE C.T_L_COUPON_TYPE_ID = T.ID AND C.ISSEND = 1) AS SENDCOUNT,
       (SELECT count(*) FROM T_L_COUPON C WHERE C.T_L_COUPON_TYPE_ID = T.ID AND C.ISSEND = 1 AND C.ISUSED = 1)
           AS USECOUNT,
       T.DAYGETLIMIT, T.DAYUSELIMIT, T.GETLIMIT, T.ISSTOP, T.MSG, T.BEGINDATE, T.ENDDATE, T.INCDAY,
       T.CREATEUSER, T.CREATEDATE
FROM T_L_COUPON_TYPE T;
