/*
 * Resolves the program folder afresh on each call, trying its sources in a fixed order, and makes
 * relative names absolute against it.
 */
#include "platform/base/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("TESSVIK_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    // Without a Qt application object there is no program file folder to ask for, so the working
    // directory is used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramPath(const QString &relativeName)
{
    return QDir(ProgramFolder()).absoluteFilePath(relativeName);
}
