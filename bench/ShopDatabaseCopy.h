#pragma once
// A copy of the shipped shop database in the Data folder of a fresh program
// folder, attached and connected as MainConn in standalone mode.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"

// The file of the copy.
inline QString ConnectShopDatabaseCopy(const QString &programFolder)
{
    qputenv("TESSVIK_HOME", programFolder.toUtf8());
    ShopDatabase::RegisterRoutines();
    const QString data = programFolder + QStringLiteral("/Data");
    const QString shipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile;
    if (!ShopDatabase::AttachCopy(shipped, data))
        qFatal("no shipped database at %s", qPrintable(shipped));
    CreateGlobals();
    MainConn->Tag = 1;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    MainConn->Open();
    return data + QLatin1Char('/') + ShopDatabase::kShippedFile;
}
