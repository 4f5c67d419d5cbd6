#pragma once
// A copy of the shipped shop database in a temporary program folder, opened
// as MainConn with the dictionary tables named and the module rows read,
// the operator the administrator. Needs TESSVIK_BUILD_DIR.
#include "bench/BenchLoops.h"
#include "bench/ShopDatabaseCopy.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QTemporaryDir>

struct ShippedBenchDatabase {
    QTemporaryDir home;

    // fill runs on the opened database before the module rows are read.
    explicit ShippedBenchDatabase(const QString &fill)
    {
        ConnectShopDatabaseCopy(home.path());
        MainConn->Direct().executeNative(fill);
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        ReadModuleDictionary();
    }
};
