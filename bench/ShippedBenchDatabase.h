#pragma once
// A copy of the shipped shop database in a temporary program folder, opened
// as MainConn with the dictionary tables named and the module rows read,
// the operator the administrator. Needs TESSVIK_BUILD_DIR.
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

struct ShippedBenchDatabase {
    QTemporaryDir home;

    // fill runs on the opened database before the module rows are read.
    explicit ShippedBenchDatabase(const QString &fill)
    {
        ConnectShopDatabaseCopy(home.path());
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
