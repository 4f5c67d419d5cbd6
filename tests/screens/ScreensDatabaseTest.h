#pragma once
#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

// The shipped database with the dictionary tables named and every cache
// read again from it.
class ScreensDatabaseTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
        AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
        LoadModDict();
        RefreshDictCaches();
        RefreshAllLookupData();
    }

    void Run(const QString &sql) { MainConn->Direct().execute(sql); }
};
