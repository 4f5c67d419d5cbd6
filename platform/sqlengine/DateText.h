#pragma once
#include <QDateTime>
#include <QString>

#include <optional>

// Dates are kept as text, so text order is time order. Every value written
// to a DATETIME column is stored as "YYYY-MM-DD hh:mm:ss", whatever form it
// came in: a save's literal and getdate() of the same second then compare
// equal. Files written before hold "YYYY-MM-DD hh:mm:ss.zzz" as well; both
// read the same way. Times are naive local times (no zone, no daylight
// saving).

// Reads "YYYY-MM-DD[ hh:mm[:ss[.zzz]]]", "YYYY/MM/DD ...", "YYYYMMDD" or an
// ISO "T" form; nothing for any other text.
std::optional<QDateTime> ParseSqlDateTime(const QString &text);

QString FormatSqlDateTime(const QDateTime &value);   // "YYYY-MM-DD hh:mm:ss.zzz"
QString FormatStoredDateTime(const QDateTime &value);   // "YYYY-MM-DD hh:mm:ss"
// The stored form of a text that reads as a date and time; a literal
// compared with a value is brought to it only when it has a time part, so
// that a bare date still meets DATE columns.
std::optional<QString> StoredDateTime(const QString &text);
std::optional<QString> StoredDateTimeLiteral(const QString &text);
QString FormatSqlDate(const QDate &value);   // "YYYY-MM-DD"
QString FormatSqlTime(const QTime &value);   // "hh:mm:ss.zzz"
