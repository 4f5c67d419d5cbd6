-- A system row of T_L_EMPLOY (an ID that reads as a negative integer,
-- SystemRowIdSql) keeps the shop able to log in, in both modes: never
-- deleted, stopped or renumbered. The refusals carry the code of the
-- server's system-row refusal (RefusalText::SystemRow, and SystemRowStop for
-- a stop), so staff read their words in the standalone program too. A
-- database made before gets these triggers when a connection opens it
-- (SystemOperatorScripts.h): made again here, never added twice.
DROP TRIGGER IF EXISTS T_L_EMPLOY_SYSTEM_KEPT;
DROP TRIGGER IF EXISTS T_L_EMPLOY_SYSTEM_WORKING;
DROP TRIGGER IF EXISTS T_L_EMPLOY_SYSTEM_NUMBERED;
CREATE TRIGGER T_L_EMPLOY_SYSTEM_KEPT BEFORE DELETE ON T_L_EMPLOY WHEN (trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)) GLOB '-[0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) NOT GLOB '*[^0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) GLOB '*[1-9]*')
BEGIN SELECT RAISE(ABORT, 'Refusal Code: 50104 系统默认数据不允许删除！'); END;
CREATE TRIGGER T_L_EMPLOY_SYSTEM_WORKING BEFORE UPDATE OF ISSTOP ON T_L_EMPLOY WHEN (trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)) GLOB '-[0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) NOT GLOB '*[^0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) GLOB '*[1-9]*')
    AND ifnull(NEW.ISSTOP, 0) <> 0
BEGIN SELECT RAISE(ABORT, 'Refusal Code: 50104 系统默认数据不允许停用！'); END;
CREATE TRIGGER T_L_EMPLOY_SYSTEM_NUMBERED BEFORE UPDATE OF ID ON T_L_EMPLOY WHEN (trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)) GLOB '-[0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) NOT GLOB '*[^0-9]*' AND substr(trim(CAST(OLD.ID AS TEXT),' '||char(9,10,11,12,13)),2) GLOB '*[1-9]*')
    AND NEW.ID IS NOT OLD.ID
BEGIN SELECT RAISE(ABORT, 'Refusal Code: 50104 系统默认数据不允许删除！'); END;
