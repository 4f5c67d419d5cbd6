#include "platform/office/ExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

ExportResult WriteAside(const QString &path, const std::function<ExportResult(const QString &partPath)> &write)
{
    QString partPath;
    {
        // Reserve a unique name in the target's folder, so the rename stays on one file system.
        QTemporaryFile reserve(QFileInfo(path).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
        partPath = reserve.fileName();
    }
    ExportResult result = write(partPath);
    if (result.kind == ExportResult::Done
        && std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0)
        result = ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    if (result.kind != ExportResult::Done)
        QFile::remove(partPath);
    return result;
}

namespace {

bool IsUnwritable(QChar c)
{
    return (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0xFFFE
           || c.unicode() == 0xFFFF;
}

}  // namespace

QString CleanCellText(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), IsUnwritable))
        return text;
    QString clean = text;
    for (QChar &c : clean)
        if (IsUnwritable(c))
            c = QLatin1Char(' ');
    return clean;
}
