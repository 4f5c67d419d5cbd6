#include "ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"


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
    ASSERT_TRUE(ShopDatabase::AttachCopy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile,
                                         programFolder + QStringLiteral("/Data")));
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

QString ShopDatabaseTest::RowsText(const QString &sql)
{
    QString text;
    for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
    }
    return text;
}
