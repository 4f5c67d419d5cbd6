-- Today's reservations, for the reminder of the main window. Dates are
-- stored as "YYYY-MM-DD hh:mm:ss.zzz", so text order is time order.

CREATE VIEW VIW_T_L_RESERVE_TODAY AS
SELECT R.*, C.CODE AS CLIENTCODE
FROM T_L_RESERVE R LEFT JOIN T_L_CLIENT C ON C.ID = R.T_L_CLIENT_ID
WHERE R.RESERVEDATE >= date('now', 'localtime') AND R.RESERVEDATE < date('now', 'localtime', '+1 day');
