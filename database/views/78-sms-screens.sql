-- The members an SMS can go to: with a mobile, not the walk-in customer;
-- SEL is the tick of the batch sender's grid.
CREATE VIEW IF NOT EXISTS VIW_T_L_CLIENT_SMS AS
SELECT 0 AS SEL, V.* FROM VIW_T_L_CLIENT V
WHERE V.ID <> '-1' AND ifnull(V.MOBILE, '') <> '';

-- The SMS log with the sending operator's name: a log row names him, it
-- does not hold him, so a deleted operator leaves his rows.
CREATE VIEW IF NOT EXISTS VIW_T_L_SMSLOG AS
SELECT L.*, (SELECT E.NAME FROM T_L_EMPLOY E WHERE E.ID = L.CREATEUSER) AS CREATEUSERNAME FROM T_L_SMSLOG L;
