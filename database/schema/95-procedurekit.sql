-- A count top-up line keeps the end date its balance had before it, so a
-- cancellation gives the balance that date back; PREVKEPT is 1 on the lines
-- saved with it (a line saved before has none, and its cancellation leaves
-- the end date as it is).
ALTER TABLE T_L_CHARGEJCD ADD COLUMN PREVENDDATE DATETIME;
ALTER TABLE T_L_CHARGEJCD ADD COLUMN PREVKEPT INT DEFAULT 0;

-- A returned card's bill keeps the balance it closed and the part of it not
-- paid back (AMT is the refund), so balances reconcile from the bills.
ALTER TABLE T_L_BACK ADD COLUMN CLOSEDAMT MONEY DEFAULT 0;
ALTER TABLE T_L_BACK ADD COLUMN FORFEITAMT MONEY DEFAULT 0;

-- A points clearing's ledger row keeps the points it set, so a repeated
-- clearing is known by what it did, whatever happened to the points since.
ALTER TABLE T_L_JF ADD COLUMN NEWJF INT;
