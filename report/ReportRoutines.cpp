/*
 * Three helpers of the report unit: building a number format string, deleting the files of a
 * folder that match a mask, and cutting text to a byte budget in the ANSI code page.
 */
#include "report/ReportRoutines.h"

#include "platform/base/AnsiCodec.h"

#include <QDir>
#include <QFile>

QString BuildNumberFormat(const QString &prefix, int decimals, bool thousands)
{
    // Example: prefix "$", decimals 2, thousands true gives "$##0,.00".
    QString format = prefix + QStringLiteral("##0");
    if (thousands)
        format += QLatin1Char(',');
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

bool DeleteFilesInFolder(const QString &folder, const QString &mask)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    bool allDeleted = true;
    for (const QString &name : dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System))
        allDeleted = QFile::remove(dir.filePath(name)) && allDeleted;
    return allDeleted;
}

QString LimitToAnsiBytes(const QString &text, int maxBytes)
{
    // A GBK character takes one or two bytes.
    if (text.size() * 2 <= maxBytes || ToAnsi(text).size() <= maxBytes)
        return text;
    // Binary search for the longest start that fits; left(low) always fits, and mid rounds up so
    // the loop ends.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (ToAnsi(text.left(mid)).size() <= maxBytes)
            low = mid;
        else
            high = mid - 1;
    }
    // Never keeps half of a surrogate pair.
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    return text.left(low);
}
