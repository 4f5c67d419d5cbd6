#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The one process-wide setting for date, time and number texts, so that
// texts do not change with the machine's locale. Defaults follow Chinese
// Windows: short date "yyyy/M/d", long time "H:mm:ss", decimal point ".".
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("yyyy/M/d");
    QString longTimeFormat = QStringLiteral("H:mm:ss");
    QChar decimalSeparator = QLatin1Char('.');
};

FormatSettings &Formats();

QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
// Date and time joined by a blank; the time is left out at midnight.
QString DateTimeToStr(const QDateTime &value);
// General format with up to 15 significant digits ("3", "12.5", "1E20").
QString FloatToStr(double value);
// The same with "." whatever the process format: for SQL and files.
QString FloatToStrInvariant(double value);
// A number in the process's format; false when the text is not one.
bool TryStrToFloat(const QString &text, double &value);
