#pragma once

// Reads every row of T_F_ACCOPT into AccOpt (NAME -> VALUE) through WorkDB.
// Keys are never removed, so a reload keeps the value of a key whose row was
// deleted; a failed query leaves AccOpt as it was and gives false.
bool LoadAccopt();
