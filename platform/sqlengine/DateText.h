#pragma once
#include <QDateTime>
#include <QString>

#include <optional>

// Dates are stored as text "YYYY-MM-DD hh:mm:ss.zzz", so text order is time
// order. Times are naive local times (no zone, no daylight saving).

// Reads "YYYY-MM-DD[ hh:mm[:ss[.zzz]]]", "YYYY/MM/DD ...", "YYYYMMDD" or an
// ISO "T" form; nothing for any other text.
std::optional<QDateTime> ParseSqlDateTime(const QString &text);

QString FormatSqlDateTime(const QDateTime &value);  // "YYYY-MM-DD hh:mm:ss.zzz"
QString FormatSqlDate(const QDate &value);          // "YYYY-MM-DD"
QString FormatSqlTime(const QTime &value);          // "hh:mm:ss.zzz"
