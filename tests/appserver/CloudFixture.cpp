/*
 * Builds the data folders that the cloud-mode server tests run against. InstallCopy copies a
 * shipped database into a temporary folder and attaches it under a name. AddAccountRow and
 * AddNotice write rows into a folder's directory database. CloudServersTest::SetUp starts one
 * server on each of two folders before writing the account rows, because the rows carry the ports
 * the servers chose. It then writes Config.ini in cloud mode pointing at server 1 and resets the
 * globals. TearDown closes the main connection before stopping the servers.
 */
#include "CloudFixture.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QFile>

namespace {

// The trailing slash lets a shipped file name be appended directly.
const QString kShipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/");

}   // namespace

void InstallCopy(const QTemporaryDir &data, const QString &shippedFile, const QString &name)
{
    const QString target = data.filePath(name + QStringLiteral(".mdf"));
    ASSERT_TRUE(QFile::copy(kShipped + shippedFile, target));
    // Gives the owner read and write on the copy, so the attached database can be written whatever
    // the shipped file's permissions were.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(data.path()).attachDatabase(name, name + QStringLiteral(".mdf"));
}

void AddAccountRow(const QTemporaryDir &data, const QString &account, int port, const QString &dbName,
                   const QString &hint, int hideMenu)
{
    // Values are bound by name and the port is stored as text. UPDATEFILE is derived from the
    // database name, so TESSVIK_B gives TESSVIK_B.zip.
    SqlServer(data.path())
        .connect(DirectoryDatabase::kName)
        ->execute(
            QStringLiteral("insert into T_L_DBINFO(CODE,DBTYPE,ServerIP,ServerPort,DBName,UPDATEURL,UPDATEFILE,"
                           "HINT,HideMenu) values(:code,'PV_TESSVIK','127.0.0.1',:port,:db,'',:file,:hint,:hide)"),
            {{QStringLiteral("code"), account},
             {QStringLiteral("port"), QString::number(port)},
             {QStringLiteral("db"), dbName},
             {QStringLiteral("file"), dbName + QStringLiteral(".zip")},
             {QStringLiteral("hint"), hint},
             {QStringLiteral("hide"), hideMenu}});
}

namespace {

void AddNotice(const QTemporaryDir &data, const QString &account, const QString &address)
{
    SqlServer(data.path())
        .connect(DirectoryDatabase::kName)
        ->execute(QStringLiteral("insert into T_L_WEIXIN_MSG(ACCOUNTID,TYPE,ADDRESS,PARAM1) "
                                 "values(:account,'SPXF',:address,'BILLCODE')"),
                  {{QStringLiteral("account"), account}, {QStringLiteral("address"), address}});
}

}   // namespace

void CloudServersTest::SetUp()
{
    ShopDatabase::RegisterRoutines();
    ASSERT_TRUE(data1.isValid() && data2.isValid());
    InstallCopy(data1, DirectoryDatabase::kShippedFile, DirectoryDatabase::kName);
    InstallCopy(data1, ShopDatabase::kShippedFile, kDatabaseA);
    InstallCopy(data2, DirectoryDatabase::kShippedFile, DirectoryDatabase::kName);
    InstallCopy(data2, ShopDatabase::kShippedFile, kDatabaseB);
    // With port 0 each server picks its own port; Start returns the port it got, which is checked
    // to be above zero.
    server1 = std::make_unique<ServerProcess>(data1.path(), 0);
    server2 = std::make_unique<ServerProcess>(data2.path(), 0);
    port1 = server1->Start();
    port2 = server2->Start();
    ASSERT_GT(port1, 0);
    ASSERT_GT(port2, 0);
    // A's row names its database in lower case, tessvik_a, while the attached name is TESSVIK_A.
    AddAccountRow(data1, kAccountA, port1, kDatabaseA.toLower(), kHintA, 1);
    AddAccountRow(data1, kAccountB, port2, kDatabaseB, QString(), 0);
    // B's row goes into both directories, because server 2 checks its own directory for B's
    // logins.
    AddAccountRow(data2, kAccountB, port2, kDatabaseB, QString(), 0);
    AddNotice(data1, kAccountA, QStringLiteral("http://127.0.0.1:9/a?"));
    AddNotice(data1, kAccountB, QStringLiteral("http://127.0.0.1:9/b?"));

    // This runs after Start, since port1 is only known then.
    WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Version"), QStringLiteral("bYun"),
                   QStringLiteral("1"));
    WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("ServerIP"),
                   QStringLiteral("127.0.0.1"));
    WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("ServerPort"),
                   QString::number(port1));
    CreateGlobals();
    // Closing the connection and clearing its parameters leaves no connection from an earlier test
    // behind. LoadConfig then reads the Config.ini written just above.
    MainConn->Close();
    MainConn->ClearParams();
    // An earlier test's login leaves its account in the globals.
    AppInfo.Clear();
    LoadConfig();
}

void CloudServersTest::TearDown()
{
    // The main connection is closed before the servers it may be connected to are stopped.
    MainConn->Close();
    MainConn->ClearParams();
    server1.reset();
    server2.reset();
}

QString CloudServersTest::Scalar(const QTemporaryDir &data, const QString &database, const QString &sql) const
{
    const ResultSet rows = SqlServer(data.path()).connect(database)->query(sql);
    // An empty result gives an empty string, which Count's toInt turns into 0.
    return rows.rows.isEmpty() ? QString() : rows.rows.first().first().toString();
}
