#pragma once
// A copy of the shipped shop database in the Data folder of a fresh program
// folder, attached and connected as MainConn in standalone mode.
#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/EngineFunctions.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QTemporaryDir>

#include <sqlite3.h>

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

// The dictionary tables named as the program names them, and the module rows
// read.
inline void ReadModuleDictionary()
{
    AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
    LoadModDict();
}

// A benchmark's database: a copy of the shipped one in a fresh program
// folder, filled by fillSql once connected, and opened raw on the same file
// for the baselines.
struct BenchDatabase {
    explicit BenchDatabase(const QString &fillSql, int rawFlags = SQLITE_OPEN_READONLY)
    {
        file = ConnectShopDatabaseCopy(home.path());
        MainConn->Direct().executeNative(fillSql);
        if (sqlite3_open_v2(file.toUtf8().constData(), &raw, rawFlags, nullptr) != SQLITE_OK)
            qFatal("raw connection not opened: %s", sqlite3_errmsg(raw));
        sqlite3_busy_timeout(raw, 5000);
        // The tables' date triggers call the engine's functions: the raw
        // writes fire the same triggers as the program's.
        RegisterEngineFunctions(raw);
    }

    QTemporaryDir home;
    QString file;
    sqlite3 *raw = nullptr;
};
