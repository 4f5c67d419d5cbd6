/*
 * Points TESSVIK_HOME at the temporary folder while the object lives, then restores the earlier
 * value or unsets it; readText returns a folder file as UTF-8.
 */
#include "TempProgramFolder.h"

#include <QFile>

TempProgramFolder::TempProgramFolder()
    : previous_(qgetenv("TESSVIK_HOME")), hadPrevious_(qEnvironmentVariableIsSet("TESSVIK_HOME"))
{
    qputenv("TESSVIK_HOME", dir_.path().toLocal8Bit());
}

TempProgramFolder::~TempProgramFolder()
{
    // hadPrevious_ tells an unset variable from one set to empty, which qgetenv alone cannot.
    if (hadPrevious_)
        qputenv("TESSVIK_HOME", previous_);
    else
        qunsetenv("TESSVIK_HOME");
}

QString TempProgramFolder::readText(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
