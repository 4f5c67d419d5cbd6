#pragma once
// A copy of the shipped shop database in the Data folder of a fresh program
// folder, attached and connected as MainConn in standalone mode.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlServer.h"

#include <QDir>
#include <QFile>

// The file of the copy.
inline QString ConnectShopDatabaseCopy(const QString &programFolder)
{
    qputenv("TESSVIK_HOME", programFolder.toUtf8());
    ShopDatabase::RegisterRoutines();
    const QString data = programFolder + QStringLiteral("/Data");
    QDir().mkpath(data);
    const QString shipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile;
    const QString file = data + QLatin1Char('/') + ShopDatabase::kShippedFile;
    if (!QFile::copy(shipped, file))
        qFatal("no shipped database at %s", qPrintable(shipped));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(data).attachDatabase(ShopDatabase::kName, ShopDatabase::kShippedFile);
    CreateGlobals();
    MainConn->Tag = 1;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    MainConn->Open();
    return file;
}
