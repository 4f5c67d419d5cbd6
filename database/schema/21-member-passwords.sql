-- Member passwords are kept only as salted hashes of the upper-cased text
-- without trailing blanks (compared as operators' are). Any value written to
-- PASSWORD that differs from the stored one is hashed here, whatever it looks
-- like (a text shaped like a hash too); the stored value written back stays.
-- A new member without one gets the initial password of the account options;
-- an empty text stays empty. The insert hands its text on to the update's
-- trigger with a blank added, which the hash drops: so the text differs from
-- the one just stored and is hashed once (a trigger does not fire itself).
CREATE TRIGGER IF NOT EXISTS T_L_CLIENT_PASSWORD_NEW AFTER INSERT ON T_L_CLIENT
WHEN NEW.PASSWORD IS NULL OR NEW.PASSWORD <> ''
BEGIN
    UPDATE T_L_CLIENT SET PASSWORD = (
        SELECT CASE WHEN ifnull(P, '') = '' THEN '' ELSE P || ' ' END
        FROM (SELECT coalesce(NEW.PASSWORD, (SELECT VALUE FROM T_F_ACCOPT WHERE NAME = 'ClientPass')) AS P))
    WHERE ID = NEW.ID;
END;
CREATE TRIGGER IF NOT EXISTS T_L_CLIENT_PASSWORD_CHANGED AFTER UPDATE OF PASSWORD ON T_L_CLIENT
WHEN NEW.PASSWORD <> '' AND NEW.PASSWORD IS NOT OLD.PASSWORD
BEGIN
    UPDATE T_L_CLIENT SET PASSWORD = pwdencrypt(upper(rtrim(NEW.PASSWORD, ' '))) WHERE ID = NEW.ID;
END;
