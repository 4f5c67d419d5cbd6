#include "platform/office/ExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A new file of a unique name beside the target, made with the permissions
// of any new file of the user (0666 less the umask), as QSaveFile makes
// them; empty when none can be made.
QString ReservePart(const QString &path, mode_t &mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString part = QFileInfo(path).absoluteFilePath() + QLatin1Char('.')
                             + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
        const int fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        struct stat made { };
        ::fstat(fd, &made);
        ::close(fd);
        mode = made.st_mode & 07777;
        return part;
    }
    return {};
}

// A replaced file keeps its mode; a new one has that of a new file.
bool TakeMode(const QString &part, const QString &path, mode_t newFileMode)
{
    struct stat existing { };
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &existing) == 0 ? existing.st_mode & 07777
                                                                                    : newFileMode;
    return ::chmod(QFile::encodeName(part).constData(), mode) == 0;
}

}   // namespace

ExportResult WriteAside(const QString &path, const std::function<ExportResult(const QString &partPath)> &write)
{
    // The part lies in the target's folder, so the rename stays on one file system.
    mode_t newFileMode = 0;
    const QString partPath = ReservePart(path, newFileMode);
    if (partPath.isEmpty())
        return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    ExportResult result = write(partPath);
    if (result.kind == ExportResult::Done
        && (!TakeMode(partPath, path, newFileMode)
            || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0))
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

}   // namespace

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
