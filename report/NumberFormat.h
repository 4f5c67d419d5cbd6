#pragma once
#include <QDateTime>
#include <QString>

// Number and date patterns of report cells, applied to typed values so that
// a cell's text never depends on the machine's locale.

// Number patterns: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," anywhere before it thousands
// separators, "%" the value in percent, texts in quotes and any other
// character literal; up to three sections (positive;negative;zero) split by
// ";". Halves round away from zero on the value's decimal digits.
QString FormatFloat(const QString &format, long double value);

// Date patterns, in any letter case: "yyyy"/"yy", "m"/"mm" (minutes after
// an hour), "d"/"dd", "h"/"hh", "n"/"nn", "s"/"ss", "z"/"zzz"; texts in
// quotes and any other character literal.
QString FormatDateTime(const QString &format, const QDateTime &value);
