#include "report/ReportRoutines.h"

#include <QDir>
#include <QFile>

QString BuildNumberFormat(const QString &prefix, int decimals, bool thousands)
{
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
