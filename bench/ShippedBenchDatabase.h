#pragma once
// A copy of the shipped shop database in a temporary program folder, opened
// as MainConn with the dictionary tables named and the module rows read,
// the operator the administrator. Needs TESSVIK_BUILD_DIR.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

struct ShippedBenchDatabase {
    QTemporaryDir home;

    // fill runs on the opened database before the module rows are read.
    explicit ShippedBenchDatabase(const QString &fill)
    {
        qputenv("TESSVIK_HOME", home.path().toUtf8());
        ShopDatabase::RegisterRoutines();
        const QString data = home.path() + QStringLiteral("/Data");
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
        MainConn->Direct().executeNative(fill);
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
        AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
        LoadModDict();
    }
};

// The raw side of a comparison: DBPkg::DBSQL of the query on MainConn.
inline void RunRawDBSQL(benchmark::State &state, const QString &query)
{
    DBPkg data;
    data.SetConn(MainConn);
    for (auto _ : state) {
        QString error;
        if (!data.DBSQL(query, error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
    }
}
