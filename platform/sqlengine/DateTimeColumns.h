#pragma once
// Internal to the engine: every DATETIME column of a database stores its
// values in one form (DateText.h), whichever form a statement wrote them in.
#include <sqlite3.h>

// Gives each table with DATETIME columns the triggers that store their
// values in that form, when it lacks them or they name other columns; a
// database already equipped is not written to. Values stored before stay as
// they are. Raises SqlError when the triggers cannot be made.
void KeepDateTimeColumnsStored(sqlite3 *db);
