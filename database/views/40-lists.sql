-- The operator list reads its rows without the password hashes.

CREATE VIEW VIW_T_L_EMPLOY AS
SELECT ID, CODE, NAME, ISSTOP, T_L_SHOP_ID, MOBILE, REMARK, CREATEDATE, CREATEUSER
FROM T_L_EMPLOY;
