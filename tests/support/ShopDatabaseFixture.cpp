#include "ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QDir>
#include <QFile>

namespace {

void RegisterShopRoutinesOnce()
{
    static const bool registered = [] {
        ShopDatabase::RegisterRoutines();
        return true;
    }();
    (void)registered;
}

}

void InstallShippedDatabase(const QString &programFolder)
{
    RegisterShopRoutinesOnce();
    const QString data = programFolder + QStringLiteral("/Data");
    QDir().mkpath(data);
    const QString target = data + QLatin1Char('/') + ShopDatabase::kShippedFile;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile, target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(data).attachDatabase(ShopDatabase::kName, ShopDatabase::kShippedFile);
}

void ShopDatabaseTest::SetUp()
{
    InstallShippedDatabase(home.path());
    CreateGlobals();
    MainConn->Close();
    MainConn->ClearParams();
    MainConn->Tag = 1;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    MainConn->Open();
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
}

void ShopDatabaseTest::TearDown()
{
    MainConn->SetStatementObserver(nullptr);
    MainConn->Close();
}

QString ShopDatabaseTest::Scalar(const QString &sql)
{
    const ResultSet result = MainConn->Direct().query(sql);
    return result.rows.isEmpty() ? QString() : result.rows.first().value(0).toString();
}
