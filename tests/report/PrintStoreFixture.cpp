/*
 * Builds the print-store fixture on the shop database. SetUp runs the base setup, sends user
 * notices into `notices`, and creates two tables and three views. It then clears the VIW_PRINT_
 * rows of T_F_PRINT, seeds two sales and seven lines, and registers six dictionary columns before
 * refreshing the column cache. TearDown restores the message-box notifier before the base
 * teardown. The helpers run SQL on MainConn's direct connection: Defaults and LogLines read the
 * store and the log back as comparable strings, and AddTemplate inserts one template row.
 */
#include "PrintStoreFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/ui/MessageBoxes.h"

namespace {

// The detail view's name is the master's with a trailing D, the pairing the sample-detail test
// expects; VIW_PRINT_SOLO has no such partner.
const char *const kTestViews = R"(
create table T_X_SALE (ID nvarchar(50) primary key, BILLNO nvarchar(50), AMT money);
create table T_X_SALELINE (ID nvarchar(50) primary key, SALEID nvarchar(50), GOODS nvarchar(50), QTY int);
create view VIW_PRINT_TEST as select ID, BILLNO, AMT from T_X_SALE;
create view VIW_PRINT_TESTD as select ID, GOODS, QTY from T_X_SALELINE;
create view VIW_PRINT_SOLO as select ID, BILLNO from T_X_SALE;
)";

}

void PrintStoreTest::SetUp()
{
    // The base setup comes first; every step below works through MainConn.
    ShopDatabaseTest::SetUp();
    InstallUserNotifier(std::make_unique<NoticeRecorder>(notices));
    // The script holds several statements and goes through executeNative in one call.
    MainConn->Direct().executeNative(QString::fromUtf8(kTestViews));
    // The store starts with only the rows the tests add (and the system row).
    Run("delete from T_F_PRINT where MOD like 'VIW_PRINT_%'");
    Run("insert into T_X_SALE values('S1', 'NO-001', 12.5)");
    Run("insert into T_X_SALE values('S2', 'NO-002', 3)");
    // All seven lines belong to sale S1, and i fills ID, goods name and QTY; i=3 gives ('L3',
    // 'S1', '商品3', 3).
    for (int i = 1; i <= 7; ++i)
        Run(QStringLiteral("insert into T_X_SALELINE values('L%1', 'S1', '商品%1', %1)").arg(i));
    // Each row is view, column, label and ISSYS; the ID columns carry 1, and the field-list test
    // expects them left out.
    const char *const columns[][4] = {{"VIW_PRINT_TEST", "ID", "ID", "1"},    {"VIW_PRINT_TEST", "BILLNO", "单号", "0"},
                                      {"VIW_PRINT_TEST", "AMT", "金额", "0"}, {"VIW_PRINT_TESTD", "GOODS", "商品", "0"},
                                      {"VIW_PRINT_TESTD", "ID", "ID", "1"},   {"VIW_PRINT_TESTD", "QTY", "数量", "0"}};
    // `seq += 10` yields SEQ 10, 20, … 60 in array order, so within VIW_PRINT_TESTD GOODS (40)
    // comes before ID (50) and QTY (60).
    int seq = 0;
    for (const auto &column : columns)
        Run(QStringLiteral("insert into T_DD_COL_TABLE(MOD, COL, LBL, ISSYS, SEQ) values('%1', '%2', N'%3', %4, %5)")
                .arg(QString::fromUtf8(column[0]), QString::fromUtf8(column[1]), QString::fromUtf8(column[2]),
                     QString::fromUtf8(column[3]))
                .arg(seq += 10));
    // Refreshed after the inserts, so lookups through ColDictCache see the six new columns.
    ColDictCache.RefreshAll();
}

void PrintStoreTest::TearDown()
{
    InstallMessageBoxNotifier();
    ShopDatabaseTest::TearDown();
}

void PrintStoreTest::Run(const QString &sql)
{
    MainConn->Direct().execute(sql);
}

// Two rows, A default and B not, give "A:1,B:0"; a module without rows gives an empty string.
QString PrintStoreTest::Defaults(const QString &mod)
{
    QStringList rows;
    for (const auto &row :
         MainConn->Direct().query("select ID, BDEFAULT from T_F_PRINT where MOD='" + mod + "' order by ID").rows)
        rows << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
    return rows.join(u',');
}

// Reads every log row, not only those of one module, oldest first.
QStringList PrintStoreTest::LogLines()
{
    QStringList lines;
    for (const auto &row : MainConn->Direct().query("select DESCRIPTION from T_L_LOG order by CREATEDATE").rows)
        lines << row.value(0).toString();
    return lines;
}

// The ID is the name, and CODE repeats the module because %2 appears twice. A null `data` writes
// NULL with no parameters; otherwise the bytes are bound as Bobvalue1.
QString PrintStoreTest::AddTemplate(const QString &mod, const QString &name, bool isDefault, const QByteArray &data)
{
    const QString id = name;
    MainConn->Direct().execute(
        QStringLiteral(
            "insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) values('%1', '%2', '%2', '%3', %4, %5)")
            .arg(id, mod, name)
            .arg(isDefault ? 1 : 0)
            .arg(data.isNull() ? QStringLiteral("NULL") : QStringLiteral(":Bobvalue1")),
        data.isNull() ? SqlParameters{} : SqlParameters{{QStringLiteral("Bobvalue1"), data}});
    return id;
}

ReportTemplate SaleTemplate()
{
    return BandTemplate({{Band::Title, {"M:BILLNO", "`:CORPNAME"}}, {Band::Detail, {"D:GOODS", "D:QTY"}}}, 10);
}
