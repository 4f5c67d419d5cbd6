#pragma once
#include <QString>

bool IsAdminUser();

// The deny-list test the logins apply to typed codes and passwords. It is a
// plausibility check only: SQL is kept safe by quoting every value.
bool IsSafeSqlInput(const QString &text);

// Trims blanks and control characters and upper-cases only a to z.
QString TrimUpper(const QString &text);
