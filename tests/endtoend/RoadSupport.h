#pragma once
#include "support/ShopDatabaseFixture.h"
#include "support/TempProgramFolder.h"

#include <QFile>

// A program folder of a standalone workstation: the shipped database in
// Data and a Config.ini with bSingle=1.
inline void PrepareStandaloneFolder(const TempProgramFolder &home)
{
    InstallShippedDatabase(home.path());
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Version]\nbSingle=1\n");
}
