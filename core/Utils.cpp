/*
 * Writes timestamped lines to text files in the program folder, and holds small string and user
 * helpers. Both log functions skip text that is blank after trimming. They stamp each line with
 * the current date and time, then pass it to AppendLine, which opens the file again for every
 * line.
 */
#include "core/Utils.h"

#include "core/Globals.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace {

void AppendLine(const QString &fileName, const QString &line)
{
    QFile file(ProgramPath(fileName));
    // If the file cannot be opened, the line is dropped and nothing is reported. The text is
    // written as UTF-8 with one newline added.
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

}

void AppendLog(const QString &fileName, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    AppendLine(fileName, QLatin1Char('[') + DateToStr(now.date()) + QLatin1Char(' ') + TimeToStr(now.time())
                             + QStringLiteral("] ") + text);
}

void AppendDataLog(const QString &fileName, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Tab-separated, so each data log line has three columns: date, time, text.
    AppendLine(fileName, DateToStr(now.date()) + QLatin1Char('\t') + TimeToStr(now.time()) + QLatin1Char('\t') + text);
}

bool IsAdminUser()
{
    return AppInfo.GetString(QStringLiteral("UserID")) == QLatin1String("-1");
}

bool IsSafeSqlInput(const QString &text)
{
    // The trailing comma gives an empty entry, which the loop skips. Matching is by case-sensitive
    // substring, so "AND" passes while "order" is refused because it contains "or".
    static const QStringList denied =
        QStringLiteral("and,delete,or,exec,insert,select,union,update,count,*,join,>,<,'',--,goto,1=1,1=2,1<>1,"
                       "left,right,mid,substring,replace,;,")
            .split(QLatin1Char(','));
    for (const QString &word : denied) {
        if (!word.isEmpty() && text.contains(word, Qt::CaseSensitive))
            return false;
    }
    return true;
}

QString TrimUpper(const QString &text)
{
    return Pkg::KeyOf(text);
}

QString QuotedStr(const QString &text)
{
    QString escaped = text;
    // Each single quote is doubled inside the quotes: O'Neil becomes 'O''Neil'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
