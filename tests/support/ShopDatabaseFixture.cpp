/*
 * Sets up each shop database test: the process packages are emptied, a copy of the built shipped
 * database is attached in the test's temporary program folder, the globals are created and
 * MainConn is opened on 127.0.0.1. TearDown drops the statement observer and closes the
 * connection. The helpers run SQL straight on MainConn's Direct() connection and turn the results
 * into strings.
 */
#include "ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

void RegisterShopRoutinesOnce()
{
    // The static's initializer runs once per process, so the routines are registered once however
    // many tests call this.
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
    ASSERT_TRUE(
        ShopDatabase::AttachCopy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile,
                                 programFolder + QStringLiteral("/Data")));
}

void ClearProcessPackages()
{
    Param.Clear();
    AppInfo.Clear();
    AccOpt.Clear();
}

void ShopDatabaseTest::SetUp()
{
    ClearProcessPackages();
    InstallShippedDatabase(home.path());
    CreateGlobals();
    OpenStandaloneMainConn();
    // Set after the packages were emptied, so each test starts as the administrator "-1" until
    // LogInAs changes it.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
}

void OpenStandaloneMainConn()
{
    // Closing and clearing the parameters first lets this reopen a connection an earlier test left
    // set up otherwise.
    MainConn->Close();
    MainConn->ClearParams();
    MainConn->Tag = 1;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    MainConn->Open();
}

void ShopDatabaseTest::TearDown()
{
    MainConn->SetStatementObserver(nullptr);
    MainConn->Close();
}

QStringList ShopDatabaseTest::Column(const QString &sql)
{
    QStringList values;
    for (const QVariantList &row : MainConn->Direct().query(sql).rows)
        values << row.value(0).toString();
    return values;
}

QString ShopDatabaseTest::RowsText(const QStringList &queries)
{
    QString text;
    for (const QString &sql : queries)
        for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            // Every row of every query ends with " | ", so two one-column rows "a" and "b" give "a
            // | b | ".
            text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
        }
    return text;
}

void ShopDatabaseTest::LogInAs(const QString &id, const QStringList &privileges, const QString &shopId)
{
    // The id serves as both ID and CODE; each privilege then gets its own row keyed by newid().
    MainConn->Direct().execute(
        QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('%1', '%1', N'店员', '%2')")
            .arg(id, shopId));
    for (const QString &privilege : privileges)
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '%1', '%2')").arg(id, privilege));
    AppInfo.Insert(QStringLiteral("UserID"), id);
}

QString ShopDatabaseTest::Scalar(const QString &sql)
{
    const ResultSet result = MainConn->Direct().query(sql);
    // An empty result gives an empty string, which Count reads as 0.
    return result.rows.isEmpty() ? QString() : result.rows.first().value(0).toString();
}
