// The shipped summary-and-detail reports on the shipped database: each
// report's rows equal the figures counted here from the same movements,
// lines and top-ups, for every kind of period (none, both ends, one end, a
// last-second movement of the end day), and each statement with a period
// searches an index.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/Translator.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Waits.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// Each entry mirrors one line that SetUp inserts, with its bill date and shop.
struct Movement {
    const char *shop, *goods, *date, *kind;
    // Positive for stock coming in (P, MOVEIN, a gain), negative for stock going out.
    double qty;   // signed as it moves the stock
};

// The stock movements the fixture writes; service goods "g3" move none.
const Movement kMovements[] = {
    {"s1", "g1", "2024-04-30 00:00:00", "P", 10},       {"s1", "g2", "2024-05-01 00:00:00", "CHANGE", 4},
    {"s1", "g1", "2024-05-01 10:00:00", "COST", -2},    {"s1", "g1", "2024-05-02 00:00:00", "S", -1},
    {"s1", "g1", "2024-05-02 00:00:00", "MOVEOUT", -2}, {"s2", "g1", "2024-05-02 00:00:00", "MOVEIN", 2},
    {"s1", "g2", "2024-05-03 12:00:00", "JFDH", -1},    {"s1", "g1", "2024-05-03 23:59:59.500", "COST", -1},
    {"s2", "g2", "2024-05-04 08:00:00", "COST", -3},    {"s2", "g2", "2024-05-05 00:00:00", "CHANGE", -1},
};

// A bound is compared only by day, so an end bound takes in the whole of that day.
struct Period {
    const char *begin, *end;   // "" for no bound
};
// The periods cover no bound, both ends, a begin only, an end only, and one with no movements at
// all. The second period ends on 2024-05-03, so it holds the 23:59:59.500 sale.
const Period kPeriods[] = {
    {"", ""}, {"2024-05-02", "2024-05-03"}, {"2024-05-03", ""}, {"", "2024-05-01"}, {"2024-06-01", "2024-06-30"}};

QString Literal(const char *value)
{
    // An empty value becomes '', which the reports read as no bound or no filter.
    return QLatin1Char('\'') + QLatin1String(value) + QLatin1Char('\'');
}

bool InPeriod(const QString &date, const Period &period)
{
    // Only the first ten characters are compared. ISO dates order correctly as text, so
    // "2024-05-03 23:59:59.500" falls within a period ending "2024-05-03".
    const QString day = date.left(10);
    return (!*period.begin || day >= QLatin1String(period.begin)) && (!*period.end || day <= QLatin1String(period.end));
}

bool Before(const QString &date, const char *day)
{
    // With no begin day nothing lies before the period, so BEGIN stays 0.
    return *day && date.left(10) < QLatin1String(day);
}

QString Number(double value)
{
    // Adding 0.0 turns −0.0 into 0.0 so "-0" never prints. Twelve significant digits print
    // 20.1+0.2 as "20.3".
    return QString::number(value + 0.0, 'g', 12);
}

// A report's rows for a period and shop: its summary's and its detail's
// chosen columns, rows ending in " | ".
struct ReportCase {
    Period period;
    // An empty shop means every shop. The summary and the detail are expected texts in Rows'
    // format, and an empty one means no rows.
    const char *shop, *summary, *detail;
};

class ReportSumDataTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The bills here produce exactly kMovements. The g3 lines in k1 and k2 are service lines
        // that move no stock but still count in the sales report.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', '01', N'一店') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '02', N'二店') "
            "insert into T_L_GOODS(ID, CODE, NAME, UNIT, SERVICE) values('g1', 'G1', N'洗发水', N'瓶', 0) "
            "insert into T_L_GOODS(ID, CODE, NAME, UNIT, SERVICE) values('g2', 'G2', N'护发素', N'瓶', 0) "
            "insert into T_L_GOODS(ID, CODE, NAME, UNIT, SERVICE) values('g3', 'G3', N'剪发', N'次', 1) "
            "insert into T_L_COST(ID, BILLCODE, T_L_SHOP_ID, CREATEDATE) values('k1', 'XF1', 's1', '2024-05-01 "
            "10:00:00') "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('k1-1', 'k1', 'g1', 2, 10.05, 20.1) "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('k1-2', 'k1', 'g3', 1, 0.1, 0.1) "
            "insert into T_L_COST(ID, BILLCODE, T_L_SHOP_ID, CREATEDATE) values('k2', 'XF2', 's1', '2024-05-03 "
            "23:59:59.500') "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('k2-1', 'k2', 'g1', 1, 0.2, 0.2) "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('k2-2', 'k2', 'g3', 1, 0.1, 0.1) "
            "insert into T_L_COST(ID, BILLCODE, T_L_SHOP_ID, CREATEDATE) values('k3', 'XF3', 's2', '2024-05-04 "
            "08:00:00') "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('k3-1', 'k3', 'g2', 3, 7, 21) "
            "insert into T_L_JFDH(ID, BILLCODE, T_L_SHOP_ID, CREATEDATE) values('h1', 'DH1', 's1', '2024-05-03 "
            "12:00:00') "
            "insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, QTY) values('h1-1', 'h1', 'g2', 1) "
            "insert into T_B_P_BILL(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID) values('p1', 'RK1', '2024-04-30', 's1') "
            "insert into T_B_P_BILLD(ID, BILLID, T_L_GOODS_ID, QTY) values('p1-1', 'p1', 'g1', 10) "
            "insert into T_B_S_BILL(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID) values('o1', 'CK1', '2024-05-02', 's1') "
            "insert into T_B_S_BILLD(ID, BILLID, T_L_GOODS_ID, QTY) values('o1-1', 'o1', 'g1', 1) "
            "insert into T_B_I_MOVE(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID_OUT, T_L_SHOP_ID_IN) values('m1', 'DB1', "
            "'2024-05-02', 's1', 's2') "
            "insert into T_B_I_MOVED(ID, BILLID, T_L_GOODS_ID, QTY) values('m1-1', 'm1', 'g1', 2) "
            "insert into T_B_I_CHANGE(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID, CHANGETYPE) values('a1', 'TZ1', "
            "'2024-05-01', 's1', N'盘盈调整') "
            "insert into T_B_I_CHANGED(ID, BILLID, T_L_GOODS_ID, QTY) values('a1-1', 'a1', 'g2', 4) "
            "insert into T_B_I_CHANGE(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID, CHANGETYPE) values('a2', 'TZ2', "
            "'2024-05-05', 's2', N'盘亏调整') "
            "insert into T_B_I_CHANGED(ID, BILLID, T_L_GOODS_ID, QTY) values('a2-1', 'a2', 'g2', 1)"));
        // The balance as the saving procedures would have left it.
        Db().execute(QStringLiteral("exec PRO_CHECKSTOCK"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    QString RptSql(const char *module)
    {
        // A module without a row yields an empty query, because value(0) on an empty list gives an
        // invalid value.
        return Db()
            .query(QStringLiteral("select RPTSQL from T_DD_MOD_TABLE where MOD=") + Literal(module))
            .rows.value(0)
            .value(0)
            .toString();
    }

    // The module's query as the find panel fills it.
    QString Filled(const char *module, const char *dateColumn, const Period &period, const char *shop = "")
    {
        // For example, the dateColumn "CREATEDATE" and the begin "2024-05-02" turn {CREATEDATE_B}
        // into '2024-05-02' and {CREATEDATE_E} into ''. The goods and package filters always stay
        // empty.
        return RptSql(module)
            .replace(QStringLiteral("{%1_B}").arg(QLatin1String(dateColumn)), Literal(period.begin))
            .replace(QStringLiteral("{%1_E}").arg(QLatin1String(dateColumn)), Literal(period.end))
            .replace(QStringLiteral("{T_L_SHOP}"), Literal(shop))
            .replace(QStringLiteral("{T_L_GOODS}"), QStringLiteral("''"))
            .replace(QStringLiteral("{T_L_GOODS_JC_TC}"), QStringLiteral("''"));
    }

    QString Rows(const QString &sql, const QStringList &columns)
    {
        const ResultSet result = Db().query(sql);
        QString text;
        for (const QVariantList &row : result.rows) {
            QStringList values;
            for (const QString &column : columns) {
                // Looks columns up by name, ignoring case. A missing column gives the past-the-end
                // index, so row.value returns an invalid value that prints as an empty string.
                const int index = int(std::find_if(result.columns.cbegin(), result.columns.cend(),
                                                   [&](const ResultColumn &c) {
                                                       return c.name.compare(column, Qt::CaseInsensitive) == 0;
                                                   })
                                      - result.columns.cbegin());
                const QVariant value = row.value(index);
                // Both doubles and integers go through Number, so the report's 3 and the counted
                // 3.0 print alike.
                values << (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
                               ? Number(value.toDouble())
                               : value.toString());
            }
            // Every row ends in " | ", so no rows gives "" and one row gives "a b | ".
            text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
        }
        return text;
    }

    // The module and its detail "D" module against the cases, with a period on "CREATEDATE".
    void ExpectReport(const char *module, const QStringList &summaryColumns, const QStringList &detailColumns,
                      const std::vector<ReportCase> &cases)
    {
        // The detail module is the summary's name with "D" appended.
        const QByteArray detail = QByteArray(module) + 'D';
        for (const ReportCase &c : cases) {
            SCOPED_TRACE(std::string(c.period.begin) + " - " + c.period.end + " " + c.shop);
            EXPECT_EQ(Rows(Filled(module, "CREATEDATE", c.period, c.shop), summaryColumns), c.summary);
            EXPECT_EQ(Rows(Filled(detail.constData(), "CREATEDATE", c.period, c.shop), detailColumns), c.detail);
        }
    }

    // Each statement's query plan, one line per statement, from SQLite itself.
    QStringList Plans(const QStringList &tsql)
    {
        QTemporaryFile statements;
        EXPECT_TRUE(statements.open());
        const TranslationContext context{QLatin1String(ShopDatabase::kName),
                                         RoutineCatalog::global().find(QLatin1String(ShopDatabase::kName))};
        // Only the first translated statement of each batch is kept, collapsed onto one line, so
        // output line i is the plan of batch i.
        for (const QString &batch : tsql)
            statements.write(TranslateBatch(batch, context).statements.first().sql.simplified().toUtf8() + '\n');
        statements.close();
        QProcess python;
        // The script reads the shipped database file and the statements file and prints one plan
        // per line.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(TESSVIK_SOURCE_DIR "/tests/database/report_plans.py"),
                      home.file(QStringLiteral("Data/PV_TESSVIK.mdf")), statements.fileName()});
        EXPECT_TRUE(python.waitForFinished(kProcessWaitMs));
        // The exit code is checked with stderr attached, so a failed script shows its error.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // Blank lines are skipped, so the count of plans matches the count of statements.
        return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Rebuilds the stock summary from kMovements for each period and compares the texts. For the begin
// 2024-05-03, s1 g1 has BEGIN 10−2−1−2=5, COSTQTY 1 and END 4.
TEST_F(ReportSumDataTest, TheStockSummaryCountsEachMovementAndTheBalanceLessLaterOnes)
{
    // Listed in the order of the report's INQTY…JFDHQTY columns.
    const char *kinds[] = {"P", "S", "MOVEIN", "MOVEOUT", "CHANGE", "COST", "JFDH"};
    for (const Period &period : kPeriods) {
        SCOPED_TRACE(std::string(period.begin) + " - " + period.end);
        // The QMap orders its keys, so the expected rows come sorted by "shop goods", as the
        // balance query below also orders them.
        QMap<QString, QMap<QString, double>> expected;   // shop goods -> column
        for (const Movement &m : kMovements) {
            QMap<QString, double>
                &row = expected[QStringLiteral("%1 %2").arg(QLatin1String(m.shop), QLatin1String(m.goods))];
            // END counts every movement up to the end day, whatever the begin. BEGIN counts only
            // those before the begin day.
            row["END"] += InPeriod(QLatin1String(m.date), {"", period.end}) ? m.qty : 0;
            row["BEGIN"] += Before(QLatin1String(m.date), period.begin) ? m.qty : 0;
            if (InPeriod(QLatin1String(m.date), period))
                row[QLatin1String(m.kind)] += m.qty;
        }
        QString text;
        for (auto row = expected.cbegin(); row != expected.cend(); ++row) {
            QStringList values{row.key(), Number(row.value()["BEGIN"])};
            for (const char *kind : kinds) {
                // Outgoing kinds are negated, so the report shows the COST −1 as "1".
                const bool leaves = QByteArray(kind) == "S" || QByteArray(kind) == "MOVEOUT"
                                    || QByteArray(kind) == "COST" || QByteArray(kind) == "JFDH";
                values << Number(leaves ? -row.value()[kind] : row.value()[kind]);
            }
            text += (values << Number(row.value()["END"])).join(QLatin1Char(' ')) + QStringLiteral(" | ");
        }
        EXPECT_EQ(Rows(Filled("RPT_JXC_SUM", "BILLDATE", period),
                       {"T_L_SHOP_ID", "T_L_GOODS_ID", "BEGINQTY", "INQTY", "OUTQTY", "MOVEINQTY", "MOVEOUTQTY",
                        "CHANGEQTY", "COSTQTY", "JFDHQTY", "ENDQTY"}),
                  text);
        // The detail should hold one row per movement within the period.
        int lines = 0;
        for (const Movement &m : kMovements)
            lines += InPeriod(QLatin1String(m.date), period);
        EXPECT_EQ(Db().query(Filled("RPT_JXC_SUMD", "BILLDATE", period)).rows.size(), lines);
    }
    // Without a period the closing stock is the balance.
    EXPECT_EQ(
        Rows(Filled("RPT_JXC_SUM", "BILLDATE", kPeriods[0]), {"T_L_SHOP_ID", "T_L_GOODS_ID", "ENDQTY"}),
        Rows(QStringLiteral("select T_L_SHOP_ID, T_L_GOODS_ID, QTY from T_L_STOCK order by T_L_SHOP_ID, T_L_GOODS_ID"),
             {"T_L_SHOP_ID", "T_L_GOODS_ID", "QTY"}));
}

TEST_F(ReportSumDataTest, TheGoodsSalesSumTheConsumptionLinesPerShopAndGoods)
{
    // The unbounded case sums k1's and k2's g1 lines into 3 pieces and 20.3 across 2 bills. The g3
    // service lines appear too, since sales do not depend on stock.
    ExpectReport("RPT_GOODSSALE_SUM", {"T_L_SHOP_ID", "T_L_GOODS_ID", "QTY", "AMT", "BILLS"}, {"ID", "T_L_GOODS_ID"},
                 {
                     {{"", ""},
                      "",
                      "s1 g1 3 20.3 2 | s1 g3 2 0.2 2 | s2 g2 3 21 1 | ",
                      "k1 g1 | k1 g3 | k2 g1 | k2 g3 | k3 g2 | "},
                     {{"2024-05-02", "2024-05-03"}, "", "s1 g1 1 0.2 1 | s1 g3 1 0.1 1 | ", "k2 g1 | k2 g3 | "},
                     {{"2024-05-03", ""}, "s2", "s2 g2 3 21 1 | ", "k3 g2 | "},
                     {{"", "2024-05-01"}, "", "s1 g1 2 20.1 1 | s1 g3 1 0.1 1 | ", "k1 g1 | k1 g3 | "},
                 });
}

TEST_F(ReportSumDataTest, ThePackageSalesSumThePackageTopUps)
{
    // c1 holds two t1 lines but is one bill. c4 is a JCCZ top-up of goods j1, not a package, so it
    // must not appear.
    Db().execute(
        QStringLiteral("insert into T_L_GOODS_JC_TC(ID, CODE, NAME) values('t1', 'TC1', N'洗护套餐') "
                       "insert into T_L_GOODS_JC_TC(ID, CODE, NAME) values('t2', 'TC2', N'美发套餐') "
                       "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_SHOP_ID, AMT, CREATEDATE) values('c1', "
                       "'TC01', 'TCCZ', 's1', 100.1, '2024-05-01 09:00:00') "
                       "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_TC_ID, TIMES) values('c1-1', 'c1', 't1', 5) "
                       "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_TC_ID, TIMES) values('c1-2', 'c1', 't1', 3) "
                       "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_SHOP_ID, AMT, CREATEDATE) values('c2', "
                       "'TC02', 'TCCZ', 's2', 0.2, '2024-05-03 23:59:59.500') "
                       "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_TC_ID, TIMES) values('c2-1', 'c2', 't1', 5) "
                       "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_SHOP_ID, AMT, CREATEDATE) values('c3', "
                       "'TC03', 'TCCZ', 's1', 50, '2024-05-04 09:00:00') "
                       "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_TC_ID, TIMES) values('c3-1', 'c3', 't2', 2) "
                       "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_SHOP_ID, AMT, CREATEDATE) values('c4', "
                       "'JC01', 'JCCZ', 's1', 30, '2024-05-02 09:00:00') "
                       "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) values('c4-1', 'c4', 'j1', 3)"));
    // t1's 100.3 is c1's 100.1 plus c2's 0.2, with c1's amount counted once despite its two lines.
    ExpectReport("RPT_JC_TC_SUM", {"T_L_GOODS_JC_TC_ID", "BILLS", "AMT"}, {"ID", "T_L_GOODS_JC_TC_ID"},
                 {
                     {{"", ""}, "", "t1 2 100.3 | t2 1 50 | ", "c1 t1 | c2 t1 | c3 t2 | "},
                     {{"2024-05-02", "2024-05-03"}, "", "t1 1 0.2 | ", "c2 t1 | "},
                     {{"", ""}, "s1", "t1 1 100.1 | t2 1 50 | ", "c1 t1 | c3 t2 | "},
                     {{"2024-06-01", ""}, "", "", ""},
                 });
}

TEST_F(ReportSumDataTest, EachReportWithAPeriodSearchesItsTablesByIndex)
{
    // One month spanning every movement, so each report's statement has its period filter filled.
    const Period month{"2024-05-01", "2024-05-31"};
    QStringList statements;
    for (const char *module : {"RPT_GOODSSALE_SUM", "RPT_GOODSSALE_SUMD", "RPT_JC_TC_SUM", "RPT_JC_TC_SUMD"})
        statements << Filled(module, "CREATEDATE", month);
    for (const char *module : {"RPT_JXC_SUM", "RPT_JXC_SUMD"})
        statements << Filled(module, "BILLDATE", month);
    const QStringList plans = Plans(statements);
    // ASSERT stops the test early, so a missing plan cannot shift plans onto the wrong statements.
    ASSERT_EQ(plans.size(), statements.size());
    // Scans only of the rows a subquery or the movements' view already chose,
    // and of every balance row, which the stock summary lists.
    const QStringList chosen{"X", "P", "V", "VIW_JXC_MOVES", "T_L_STOCK"};
    // Only SCAN steps are checked; index searches pass. The second word of a step is the table or
    // alias being scanned.
    for (const QString &plan : plans)
        for (const QString &step : plan.split(QStringLiteral(" | ")))
            if (step.startsWith(QLatin1String("SCAN "))) {
                EXPECT_TRUE(chosen.contains(step.section(QLatin1Char(' '), 1, 1)))
                    << step.toStdString() << " in " << plan.toStdString();
            }
}

}   // namespace
