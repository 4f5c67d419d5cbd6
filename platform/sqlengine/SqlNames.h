#pragma once
#include <QString>

// Whether a name from the database or the dictionary may be pasted into SQL
// as a table or column name: letters, digits and "_", not starting with a
// digit.
bool IsPlainName(const QString &name);
// A name in double quotes, every quote in it doubled: SQLite's one way to
// name a table, column or trigger whatever it holds.
QString QuotedName(const QString &name);
