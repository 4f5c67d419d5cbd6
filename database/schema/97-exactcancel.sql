-- A goods line of a sale or a points exchange keeps whether it moved stock
-- when it was saved (1 or 0), so its cancel and the stock count give back
-- exactly that, whatever the goods' SERVICE says since; a line saved before
-- has none and is read by the goods' SERVICE, as it always was.
ALTER TABLE T_L_COSTD ADD COLUMN STOCKMOVED INT;
ALTER TABLE T_L_COSTJFD ADD COLUMN STOCKMOVED INT;

-- A count top-up line is 1 here once a 延期 of its balance came after it:
-- its end date no longer decides the balance's, whatever is cancelled.
ALTER TABLE T_L_CHARGEJCD ADD COLUMN EXTENDED INT DEFAULT 0;
