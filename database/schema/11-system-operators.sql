-- A system row of T_L_EMPLOY (an ID that reads as a negative integer,
-- SystemRowIdSql) keeps the shop able to log in, in both modes: never
-- deleted, stopped or renumbered. The refusal carries the code of the
-- server's system-row refusal (RefusalText::SystemRow), so staff read its
-- words in the standalone program too. A database made before gets these
-- triggers when a connection opens it (SystemOperatorScripts.h): made again
-- here, never added twice.
DROP TRIGGER IF EXISTS T_L_EMPLOY_SYSTEM_KEPT;
DROP TRIGGER IF EXISTS T_L_EMPLOY_SYSTEM_WORKING;
CREATE TRIGGER T_L_EMPLOY_SYSTEM_KEPT BEFORE DELETE ON T_L_EMPLOY WHEN (trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)) GLOB '-[0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) NOT GLOB '*[^0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) GLOB '*[1-9]*')
BEGIN SELECT RAISE(ABORT, 'Refusal Code: 50104 系统默认数据不允许删除！'); END;
CREATE TRIGGER T_L_EMPLOY_SYSTEM_WORKING BEFORE UPDATE OF ISSTOP, ID ON T_L_EMPLOY WHEN (trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)) GLOB '-[0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) NOT GLOB '*[^0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) GLOB '*[1-9]*')
    AND (ifnull(NEW.ISSTOP, 0) <> 0 OR NEW.ID IS NOT OLD.ID)
BEGIN SELECT RAISE(ABORT, 'Refusal Code: 50104 系统默认数据不允许删除！'); END;
