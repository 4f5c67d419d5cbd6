#pragma once
#include <QString>

// Whether a name from the database or the dictionary may be pasted into SQL
// as a table or column name: letters, digits and "_", not starting with a
// digit.
bool IsPlainName(const QString &name);
