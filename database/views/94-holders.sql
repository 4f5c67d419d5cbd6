-- Members the delete rule keeps: those that hold money, points or a deposit,
-- or that a row declared in T_DD_HOLDER still names (FUN_ISHELD, the one rule
-- of PRO_CHECK_DEL and the server). Replaced whole, so an older database gets
-- this form too.
DROP VIEW IF EXISTS VIW_DELETE_T_L_CLIENT;
CREATE VIEW VIW_DELETE_T_L_CLIENT AS
SELECT C.ID FROM T_L_CLIENT C
WHERE FUN_ISHELD('T_L_CLIENT', C.ID) = 1;
