#pragma once
// Peak resident memory of a process (this one, or a child by its
// id), from the kernel's counters in /proc/<pid>/status. Made, it resets the
// process's high-water mark and takes its resident size; the peak growth is
// the high-water mark above that. For this process, what malloc holds free
// goes back to the system first, so the start is what is really in use.
// A counter that cannot be read stops the bench: a figure must not be 0 by
// accident.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>

class PeakMemory {
public:
    explicit PeakMemory(qint64 pid = 0) : proc_(pid > 0 ? QString::number(pid) : QStringLiteral("self"))
    {
        if (pid <= 0)
            malloc_trim(0);
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(proc_));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            qFatal("the peak memory of %s cannot be reset", qPrintable(proc_));
        clear.close();
        start_ = StatusBytes("VmRSS:");
    }

    qint64 GrowthBytes() const { return StatusBytes("VmHWM:") - start_; }
    double GrowthMb() const { return double(GrowthBytes()) / (1 << 20); }
    // What is resident now above the start: memory freed but kept by malloc counts.
    double ResidentGrowthMb() const { return double(StatusBytes("VmRSS:") - start_) / (1 << 20); }

private:
    qint64 StatusBytes(const QByteArray &key) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(proc_));
        if (!status.open(QIODevice::ReadOnly))
            qFatal("no status of process %s", qPrintable(proc_));
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        qFatal("no %s in the status of process %s", key.constData(), qPrintable(proc_));
    }

    QString proc_;
    qint64 start_ = 0;
};
