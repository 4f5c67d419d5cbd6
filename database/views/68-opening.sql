-- Every member but the walk-in customer, for finding a member by card number:
-- a plain projection, so the index on CODE serves the search.
CREATE VIEW IF NOT EXISTS VIW_T_L_CLIENT_SEL AS
SELECT ID, CODE, NAME, MOBILE FROM T_L_CLIENT WHERE ID <> '-1';
