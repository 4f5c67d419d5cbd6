/*
 * Writes one timestamped line per request to standard error or to a file opened for appending,
 * under a mutex so lines from several threads never interleave, and turns a call's result text
 * into the short outcome the log shows.
 */
#include "appserver/RequestLog.h"

#include "platform/base/ErrorKind.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>
#include <QFile>

bool RequestLog::Open(const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    // Append mode keeps the lines already in the file; on failure file_ stays standard error.
    std::FILE *file = std::fopen(QFile::encodeName(fileName).constData(), "a");
    if (!file)
        return false;
    file_ = file;
    return true;
}

RequestLog::~RequestLog()
{
    // Only a file that Open set is closed; standard error stays open.
    if (file_ != stderr)
        std::fclose(file_);
}

void RequestLog::Write(const QString &line)
{
    // Names in a request come from the peer: one request stays one line.
    QString oneLine = line;
    for (QChar &c : oneLine) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // The timestamp and UTF-8 text are built before the lock, so formatting never holds other
    // threads back.
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + oneLine
                             + QLatin1Char('\n'))
                                .toUtf8();
    const std::lock_guard lock(mutex_);
    std::fwrite(text.constData(), 1, size_t(text.size()), file_);
    // Flushing each line keeps the file current for a reader while the server runs.
    std::fflush(file_);
}

QString CallOutcome(const QString &resultText)
{
    if (resultText.isEmpty())
        return QStringLiteral("ran");
    if (const RefusalKind refusal = RefusalOf(resultText); refusal != RefusalKind::None)
        return QStringLiteral("refused (%1)").arg(RefusalCode(refusal));
    if (resultText == SqlConnection::kStatementLimitText)
        return QStringLiteral("stopped at the time limit");
    return QStringLiteral("failed");
}
