/*
 * Runs LibreOffice's soffice, looked up on PATH, headless on one user profile per run, and gives
 * back an error text, or an empty string on success.
 */
#include "LibreOffice.h"
#include "Waits.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The run's warmed profile; a program started outside CTest warms its own.
QString Profile()
{
    // The environment variable wins; otherwise one temporary profile is made on first use and kept
    // by the function-local static for the rest of the process.
    const QString warmed = qEnvironmentVariable("TESSVIK_LO_PROFILE");
    if (!warmed.isEmpty())
        return warmed;
    static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/tessvik-lo-XXXXXX"));
    return own.path();
}

}

bool LibreOfficeInstalled()
{
    return !Soffice().isEmpty();
}

QString RunLibreOffice(const QStringList &arguments)
{
    QProcess process;
    process.start(Soffice(), QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                         QStringLiteral("-env:UserInstallation=file://") + Profile()}
                                 + arguments);
    // On timeout the process is killed and waited for before returning, so no soffice outlives the
    // call; the message gives the wait in whole seconds.
    if (!process.waitForFinished(kProcessWaitMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("LibreOffice did not finish within %1 s").arg(kProcessWaitMs / 1000);
    }
    // A crash or any nonzero exit code counts as failure, reported with the process's standard
    // error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("LibreOffice failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}
