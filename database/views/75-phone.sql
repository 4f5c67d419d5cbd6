-- The stored calls with their shop, member and operator names. A call stored
-- without a member (an incoming one) shows the one member whose mobile, else
-- phone, is the number, so it appears in that member's history.
CREATE VIEW IF NOT EXISTS VIW_T_L_CALLRECORD AS
SELECT R.ID, R.NUMBER, R.BEGINDATE, R.ENDDATE, R.CALLTIMELEN, R.CALLTYPE, R.MEMBER_ID AS T_L_CLIENT_ID, C.CODE,
       C.NAME, R.T_L_SHOP_ID, S.NAME AS T_L_SHOP_NAME,
       CASE WHEN ifnull(R.RECORDFILENAME, '') <> '' THEN 1 ELSE 0 END AS RECORD, R.RECORDFILENAME, R.REMARK,
       ifnull(E.NAME, R.CREATEUSER) AS CREATEUSER
FROM (SELECT K.*,
             ifnull(nullif(K.T_L_CLIENT_ID, ''),
                    ifnull((SELECT M.ID FROM T_L_CLIENT M WHERE M.MOBILE = K.NUMBER LIMIT 1),
                           (SELECT M.ID FROM T_L_CLIENT M WHERE M.PHONE = K.NUMBER LIMIT 1))) AS MEMBER_ID
      FROM T_L_CALLRECORD K) R
LEFT JOIN T_L_CLIENT C ON C.ID = R.MEMBER_ID
LEFT JOIN T_L_SHOP S ON S.ID = R.T_L_SHOP_ID
LEFT JOIN T_L_EMPLOY E ON E.ID = R.CREATEUSER;

-- The members of the quick dial with its two icon columns.
CREATE VIEW IF NOT EXISTS VIW_T_L_CLIENT_CALL AS
SELECT V.*, 0 AS DAIL, 0 AS SMS FROM VIW_T_L_CLIENT V;
