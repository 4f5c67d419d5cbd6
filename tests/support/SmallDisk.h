#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <utility>

// A small file system of its own (tmpfs) mounted on a folder, for a disk
// that fills up for real (ENOSPC, as a full disk gives it); unmounted when
// the object goes, what it held with it. Mounting needs root: mounted()
// says whether it is there, and a test skips without it.
class SmallDisk {
public:
    SmallDisk(QString folder, int megabytes) : folder_(std::move(folder))
    {
        QDir().mkpath(folder_);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=%1m").arg(megabytes), QStringLiteral("tmpfs"), folder_})
                   == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }

    // Writes a filler file until the disk takes no more.
    void Fill() const
    {
        QFile filler(QDir(folder_).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Gives the room back.
    void Free() const { QFile::remove(QDir(folder_).filePath(QStringLiteral("filler"))); }

private:
    QString folder_;
    bool mounted_ = false;
};
