/*
 * Appends timestamped lines to files in the program folder in two forms: AppendLog puts the date
 * and time in brackets, AppendDataLog separates them by tabs. LogError and LogDataError write
 * those two forms to the same error log.
 */
#include "platform/base/LogFile.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/ProgramFolder.h"

#include <QDateTime>
#include <QFile>

namespace {

const QString kErrorLog = QStringLiteral("ErrorLog.txt");

void AppendLine(const QString &fileName, const QString &line)
{
    // The file is opened, appended to and closed for each line. When it cannot be opened, the line
    // is dropped without any report.
    QFile file(ProgramPath(fileName));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

}

void AppendLog(const QString &fileName, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The date and time come from the process FormatSettings, not from the machine's locale.
    AppendLine(fileName, QLatin1Char('[') + DateToStr(now.date()) + QLatin1Char(' ') + TimeToStr(now.time())
                             + QStringLiteral("] ") + text);
}

void AppendDataLog(const QString &fileName, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    AppendLine(fileName, DateToStr(now.date()) + QLatin1Char('\t') + TimeToStr(now.time()) + QLatin1Char('\t') + text);
}

void LogError(const QString &text)
{
    AppendLog(kErrorLog, text);
}

void LogDataError(const QString &text)
{
    AppendDataLog(kErrorLog, text);
}

QString ErrorLogPath()
{
    return ProgramPath(kErrorLog);
}
