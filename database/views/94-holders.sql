-- Members that hold money, points or a deposit, or that a row declared in
-- T_DD_HOLDER still names: deleting them would lose what they own or orphan
-- their history. Replaced whole, so an older database gets this form too.
DROP VIEW IF EXISTS VIW_DELETE_T_L_CLIENT;
CREATE VIEW VIW_DELETE_T_L_CLIENT AS
SELECT C.ID FROM T_L_CLIENT C
WHERE ifnull(C.AMT, 0) <> 0 OR ifnull(C.JF, 0) <> 0 OR ifnull(C.YAJIN, 0) <> 0
   OR FUN_ISHELD('T_L_CLIENT', C.ID) = 1;
