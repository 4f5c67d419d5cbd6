-- The members an SMS can go to: with a mobile, not the walk-in customer;
-- SEL is the tick of the batch sender's grid.
CREATE VIEW IF NOT EXISTS VIW_T_L_CLIENT_SMS AS
SELECT 0 AS SEL, V.* FROM VIW_T_L_CLIENT V
WHERE V.ID <> '-1' AND ifnull(V.MOBILE, '') <> '';
