-- The dictionary screens check unique columns (ISNOTREPEAT) before a save;
-- these indexes make the database refuse a repeat that two workstations
-- save at once.
CREATE UNIQUE INDEX IF NOT EXISTS IX_T_L_SHOP_CODE ON T_L_SHOP(CODE);
CREATE UNIQUE INDEX IF NOT EXISTS IX_T_L_CLIENT_CODE ON T_L_CLIENT(CODE);
