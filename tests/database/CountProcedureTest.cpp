// The count procedures on the shipped database: what a top-up, a package and
// a consumption write, what they refuse (leaving every row as it was), a
// repeated call, and two connections at once.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/CountRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <thread>

namespace {

// Gives today's date moved by the given number of days as an ISO yyyy-MM-dd string, so the end
// dates in the expectations follow the day the test runs; Day(0) is today and negative values give
// past days.
QString Day(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// A count top-up: ID, member, goods, rule, due, units, counts, then the
// checkout "actual,card,points money,cash,bank", the end date and any
// named arguments.
QString ChargeCall(const QString &id, const char *member, const char *goods, const char *rule, const char *due,
                   const char *units, const char *counts, const char *checkout, const QString &endDate,
                   const char *named = "")
{
    // Fills the call by plain substitution. Shop 's1', the '-1' and the remark 'top-up' are fixed.
    // The id, member, goods, rule, due and end date are quoted, while units, counts and the
    // checkout go in bare and must already be valid SQL text. An empty end date becomes ''. The
    // named part is appended after the last positional argument as it stands, so it must begin
    // with a comma, as ",@COSTJF=50" does.
    return QStringLiteral("exec PRO_SAVECHARGEJC '%1','%2','s1','-1','%3','%4',%5,%6,%7,'top-up',%8,'',0,'',0,'',"
                          "0,0,'',0,'%9'%10")
        .arg(id, QLatin1String(member), QLatin1String(goods), QLatin1String(rule), QLatin1String(due),
             QLatin1String(units), QLatin1String(counts), QLatin1String(checkout), endDate, QLatin1String(named));
}

QString PackageCall(const QString &id, const char *member, const char *package, const char *due, const char *checkout,
                    const QString &endDate, const char *named = "")
{
    // Same substitution for a package top-up: the package and end date are quoted, the due and the
    // five-part checkout go in bare, and the named part is appended verbatim.
    return QStringLiteral("exec PRO_SAVECHARGEJC_TC '%1','%2','s1','-1','%3',%4,'',%5,'',0,'',0,'',0,0,'',0,'%6'%7")
        .arg(id, QLatin1String(member), QLatin1String(package), QLatin1String(due), QLatin1String(checkout), endDate,
             QLatin1String(named));
}

QString CostCall(const QString &id, const char *member, const char *shop, const char *goods, const char *counts)
{
    // The remark is written with a doubled quote, so the procedure receives O'Neil, which the
    // spend test reads back from T_L_COST. The counts go in bare, so "0" or "1.5" reach the
    // procedure as numbers.
    return QStringLiteral("exec PRO_SAVECOSTJC '%1','%2','%3','-1','e1','%4',%5,'O''Neil'")
        .arg(id, QLatin1String(member), QLatin1String(shop), QLatin1String(goods), QLatin1String(counts));
}

// Every test of this fixture starts from the base ShopDatabaseTest setup followed by one seed
// batch. It talks to the database through Db(), except the concurrency test, which opens its own
// connections.
class CountProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Seed: member c1 starts at AMT 50 and JF 100 on level lv, while stopped and nocharge each
        // trip one refusal. r1 is g1's rule with AMT 100 and NUMBER 10, and r2 belongs to g2, so
        // pairing it with g1 is refused. g2 has SHOPPRI=1, a shown s1 row with JF 3 and a hidden
        // s2 row. Package p1 holds 5 of g1 and 3 of g2, pe holds nothing, and ps holds only the
        // stopped goods gs. Coupon OK1 is issued and unused.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', 'S2', 'two') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE) values('nc', 'none', 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 100, "
            "'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, ISSTOP) values('stopped', '002', 'Bo', 0, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('nocharge', '005', 'Ed', 0, 'nc') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME, SHOPPRI) values('g2', 'AM', N'按摩', 1) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME, ISSTOP) values('gs', 'ST', 'stopped', 1) "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'g1', N'10次卡', 100, 10) "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r2', 'g2', N'5次卡', 12.5, 5) "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('rs', 'gs', N'stop', 1, 1) "
            "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values('g2', 's1', 1, 3) "
            "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values('g2', 's2', 0, 9) "
            "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', 'pack', 150) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'g1', 5) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1b', 'p1', 'g2', 3) "
            "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('pe', 'PE', 'empty', 10) "
            "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('ps', 'PS', 'stopped goods', 10) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('psa', 'ps', 'gs', 1) "
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('CT', N'十元券', 10, 10) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('CT', 'OK1', 1, getdate()) "
            "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX'"));
    }

    // All statements of a test share this one connection, so each step sees what the earlier ones
    // wrote.
    SqlConnection &Db() { return MainConn->Direct(); }

    // As the expectations show, RowsText separates each row's values by spaces and ends every row
    // with " | ". A query with no row gives an empty string.
    QString Rows(const char *sql) { return RowsText(QString::fromUtf8(sql)); }

    QString Balances()
    {
        // Style 120 cut to ten characters yields the bare yyyy-mm-dd date, matching Day(), and a
        // NULL end date shows as '-'. So 20 counts of g1 ending in 30 days read "g1 20 " + Day(30)
        // + " | ".
        return Rows("select T_L_GOODS_JC_ID, TIMES, isnull(convert(varchar(10), ENDDATE, 120),'-') from T_L_JC_LAST "
                    "where T_L_CLIENT_ID='c1' order by T_L_GOODS_JC_ID");
    }

    // The member, the balances and every bill, line, tender and ledger row.
    QString State()
    {
        // Every table a count procedure may write is read in a fixed order, so two snapshots are
        // equal only if no row was added, removed or changed. The coupon's ISUSED is included so
        // that a refused call which marked the coupon would show.
        return Rows("select AMT, JF, isnull(COSTTIMES,0) from T_L_CLIENT where ID='c1'") + Balances()
               + Rows("select ID, CHARGETYPE, T_L_CLIENT_ID, AMT, CASHCOST, AFTERAMT, AFTERJF from T_L_CHARGE "
                      "order by ID")
               + Rows("select ID, T_L_GOODS_JC_ID, QTY, TIMES from T_L_CHARGEJCD order by ID")
               + Rows("select ID, COSTTYPE, JF, AFTERJF, REMARK, T_L_YEWUYUAN_ID from T_L_COST order by ID")
               + Rows("select ID, T_L_GOODS_JC_ID, TIMES from T_L_COSTJCD order by ID")
               + Rows("select BILLID, CALLTYPE, PAYTYPE, AMT from T_D_COSTCASH order by BILLID, PAYTYPE")
               + Rows("select ID, JFTYPE, JF from T_L_JF order by ID")
               + Rows("select CODE, isnull(ISUSED,0) from T_L_COUPON");
    }

    void SetOption(const char *name, const char *value)
    {
        // Bound parameters carry name and value. An option name with no T_F_ACCOPT row updates
        // nothing, which the checkout test's "NONE" case relies on.
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                     {{QStringLiteral("v"), QLatin1String(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }

    void ExpectRefused(const QString &call, const QString &refusal)
    {
        // The snapshot is taken before the call, so the final comparison proves the refusal left
        // every row as it was, not only that an error came back.
        const QString before = State();
        try {
            Db().execute(call);
            // Reached only when the call saved; the state comparison below still runs and then
            // shows what the call wrote.
            ADD_FAILURE() << "saved: " << call.toStdString();
        } catch (const SqlError &error) {
            // The refusal only has to appear inside the error text, so any prefix the connection
            // adds does not matter.
            EXPECT_TRUE(error.text().contains(refusal)) << call.toStdString() << ": " << error.text().toStdString();
        }
        EXPECT_EQ(State().toStdString(), before.toStdString()) << call.toStdString();
    }
};

// Each step runs on what the steps before left.
TEST_F(CountProcedureTest, TopUpsCreateAddToAndSetTheBalanceAndItsEndDate)
{
    // Well past the 30-day end of the first step, so the second top-up visibly moves the end date.
    const QString later = Day(400);
    const struct {
        QString call;
        QString balances;
    } steps[] = {
        {ChargeCall("b1", "c1", "g1", "r1", "200", "2", "20", "200,0,0,200,0", Day(30)), "g1 20 " + Day(30) + " | "},
        {ChargeCall("b2", "c1", "g1", "r1", "37.50", "3", "30", "37.50,0,0,37.50,0", later), "g1 50 " + later + " | "},
        {ChargeCall("b3", "c1", "g1", "r1", "0", "1", "1", "0,0,0,0,0", QString()), "g1 51 - | "},
        {PackageCall("t1", "c1", "p1", "150", "150,0,0,150,0", Day(10)),
         "g1 56 " + Day(10) + " | g2 3 " + Day(10) + " | "},
    };
    // b1 creates the g1 balance of 20. b2 adds 30 to reach 50 and takes the later end date. b3,
    // with a due of 0 and no end date, adds 1 and clears the end date to '-'. The package then
    // adds its 5 of g1 (56) and opens g2 with 3, giving both the package's end date.
    for (const auto &step : steps) {
        Db().execute(step.call);
        EXPECT_EQ(Balances().toStdString(), step.balances.toStdString()) << step.call.toStdString();
    }
    // Count top-ups are stored as JCCZ and the package as TCCZ; 37.50 reads back as 37.5.
    EXPECT_EQ(Rows("select ID, CHARGETYPE, AMT from T_L_CHARGE order by ID").toStdString(),
              "b1 JCCZ 200 | b2 JCCZ 37.5 | b3 JCCZ 0 | t1 TCCZ 150 | ");
    // Line IDs are the bill ID plus "-n". A package writes one line per goods it holds, each with
    // QTY 1 and that goods' TIMES from the package detail.
    EXPECT_EQ(Rows("select ID, T_L_GOODS_JC_ID, QTY, TIMES from T_L_CHARGEJCD order by ID").toStdString(),
              "b1-1 g1 2 20 | b2-1 g1 3 30 | b3-1 g1 1 1 | t1-1 g1 1 5 | t1-2 g2 1 3 | ");
    EXPECT_EQ(Rows("select ID, TIMES from VIW_PRINT_CHARGEJC_TCD order by LINEID").toStdString(), "t1 5 | t1 3 | ");
    // LASTTIMES is the balance now, 56 after all four steps, not the 20 that b1 left.
    EXPECT_EQ(Rows("select CLIENTNAME, T_L_GOODS_JC_NAME, TIMES, LASTTIMES from VIW_PRINT_CHARGEJC where ID='b1'")
                  .toStdString(),
              "Ann 洗车 20 56 | ");
}

// The bills of the day are numbered by their T_F_BILLCODE rows.
TEST_F(CountProcedureTest, EachKindOfBillIsNumberedByItsOwnRow)
{
    // Both count top-ups share the JCCZ prefix, so they take 0001 and 0002 of today, while the
    // package and the count spend each start their own sequence at 0001.
    Db().execute(ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,0,0,100,0", QString()));
    Db().execute(ChargeCall("b2", "c1", "g1", "r1", "100", "1", "10", "100,0,0,100,0", QString()));
    Db().execute(PackageCall("t1", "c1", "p1", "150", "150,0,0,150,0", QString()));
    Db().execute(CostCall("k1", "c1", "s1", "g1", "1"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Each number is the prefix, today's yyyyMMdd and a four-digit sequence; ordering by the text
    // puts JCCZ before JCXF before TCCZ.
    EXPECT_EQ(Rows("select BILLCODE from T_L_CHARGE union all select BILLCODE from T_L_COST order by 1").toStdString(),
              QStringLiteral("JCCZ%1%2 | JCCZ%1%3 | JCXF%1%2 | TCCZ%1%2 | ")
                  .arg(today, QStringLiteral("0001"), QStringLiteral("0002"))
                  .toStdString());
}

// Each case starts from c1 at AMT 50 and JF 100 with both point-earning options off, then turns
// one on. The card part comes off AMT (30 leaves 20). The second case pays 0.5 with 50 points and
// 10 with coupon OK1, leaving JF at 58 with what the top-up earns. The package earns points only
// under JCTCCHARGEJF, and "NONE" names no option, so JF stays 100.
TEST_F(CountProcedureTest, TheCheckoutIsTakenWithItsCardPartPointsAndCoupon)
{
    const struct {
        const char *option;
        QString call;
        const char *member;   // AMT JF
        const char *tenders;
    } cases[] = {
        {"JCCHARGEJF", ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,30,0,70,0", QString()), "20 110",
         "b1 CARD 30 | b1 CASH 70 | "},
        {"JCCHARGEJF",
         ChargeCall("b2", "c1", "g1", "r1", "100", "1", "10", "100,0,0.5,89.5,0", QString(),
                    ",@COSTJF=50,@COUPONCODE='OK1',@COUPONCOST=10"),
         "50 58", "b2 CASH 89.5 | b2 COUPON 10 | b2 JF 0.5 | "},
        {"JCTCCHARGEJF", PackageCall("t1", "c1", "p1", "150", "150,0,0,150,0", QString()), "50 115", "t1 CASH 150 | "},
        {"NONE", PackageCall("t2", "c1", "p1", "150", "150,0,0,150,0", QString()), "50 100", "t2 CASH 150 | "},
    };
    for (const auto &c : cases) {
        // The reset clears bills and tenders and restores c1, but leaves T_L_COUPON and the
        // balances alone, so OK1 stays used after the second case.
        Db().execute(QStringLiteral("delete from T_L_CHARGE delete from T_D_COSTCASH update T_L_CLIENT set AMT=50, "
                                    "JF=100 where ID='c1' update T_F_ACCOPT set VALUE='0' where NAME in "
                                    "('JCCHARGEJF','JCTCCHARGEJF')"));
        SetOption(c.option, "1");
        Db().execute(c.call);
        EXPECT_EQ(Rows("select AMT, JF from T_L_CLIENT where ID='c1'").toStdString(), std::string(c.member) + " | ")
            << c.call.toStdString();
        // Only non-zero parts get a tender row, one per PAYTYPE: the card part as CARD, points
        // money as JF, the coupon as COUPON and the rest as CASH.
        EXPECT_EQ(Rows("select BILLID, PAYTYPE, AMT from T_D_COSTCASH order by PAYTYPE").toStdString(), c.tenders)
            << c.call.toStdString();
    }
    // The second case marked OK1 used, and no reset touched it since.
    EXPECT_EQ(Rows("select CODE, ISUSED from T_L_COUPON").toStdString(), "OK1 1 | ");
    // A used coupon cannot pay again, even though the cash part of 90 plus the coupon's 10 would
    // balance the due of 100.
    ExpectRefused(ChargeCall("b9", "c1", "g1", "r1", "100", "1", "10", "100,0,0,90,0", QString(),
                             ",@COUPONCODE='OK1',@COUPONCOST=10"),
                  QStringLiteral("电子券"));
}

TEST_F(CountProcedureTest, ACardPartBeyondTheBalanceIsRefusedUnlessOverdrawingIsAllowed)
{
    const QString call = ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,60,0,40,0", QString());
    // c1 holds AMT 50, so a card part of 60 is refused by default. With CanTouZhi set to 1 the
    // same call saves and leaves 50 − 60 = −10.
    ExpectRefused(call, ConsumptionText::BalanceTooSmall);
    SetOption("CanTouZhi", "1");
    Db().execute(call);
    EXPECT_EQ(Rows("select AMT from T_L_CLIENT where ID='c1'").toStdString(), "-10 | ");
}

TEST_F(CountProcedureTest, RefusesWholeAndLeavesEveryRow)
{
    const auto good = [](const char *member, const char *goods, const char *rule, const char *due, const char *units,
                         const char *counts, const QString &end = QString()) {
        // Builds a cash-only checkout from the due, so due "100" gives "100,0,0,100,0" and a case
        // fails only for the fault it names.
        return ChargeCall("b1", member, goods, rule, due, units, counts,
                          (QByteArray(due) + ",0,0," + due + ",0").constData(), end);
    };
    // The cases fall into groups. Members: unknown, '-1', stopped, or on a level that forbids
    // top-ups. Goods and rules: the stopped gs reads as unknown goods, and r2 belongs to g2.
    // Counts: zero, negative or fractional. A negative due. End dates in the wrong form or on a
    // day that does not exist. Tenders: 0.01 short, 49 points against 0.5 of points money, or 200
    // points against c1's 100. Packages: unknown, empty, or holding stopped goods. Spends.
    const struct {
        QString call;
        QString refusal;
    } cases[] = {
        {good("nobody", "g1", "r1", "100", "1", "10"), ConsumptionText::UnknownMember},
        {good("-1", "g1", "r1", "100", "1", "10"), QStringLiteral("散客不能进行此操作！")},
        {good("stopped", "g1", "r1", "100", "1", "10"), QStringLiteral("该会员已停用！")},
        {good("nocharge", "g1", "r1", "100", "1", "10"), QStringLiteral("该会员级别不允许充值！")},
        {good("c1", "nothing", "r1", "100", "1", "10"), CountText::UnknownGoods},
        {good("c1", "gs", "rs", "1", "1", "1"), CountText::UnknownGoods},
        {good("c1", "g1", "r2", "100", "1", "10"), CountText::UnknownRule},
        {good("c1", "g1", "r1", "0", "0", "0"), CountText::CountsNotPositive},
        {good("c1", "g1", "r1", "100", "1", "-5"), CountText::CountsNotPositive},
        {good("c1", "g1", "r1", "100", "1", "1.5"), ConsumptionText::NotANumber},
        {good("c1", "g1", "r1", "-1", "1", "10"), CountText::DueBelowZero},
        {good("c1", "g1", "r1", "100", "1", "10", QStringLiteral("2026/1/2")), CountText::BadEndDate},
        {good("c1", "g1", "r1", "100", "1", "10", QStringLiteral("2026-02-30")), CountText::BadEndDate},
        {ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,0,0,99.99,0", QString()),
         ConsumptionText::TenderMismatch},
        {ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,0,0.5,99.5,0", QString(), ",@COSTJF=49"),
         ConsumptionText::PointsMismatch},
        {ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,0,2,98,0", QString(), ",@COSTJF=200"),
         ConsumptionText::PointsTooFew},
        {PackageCall("t1", "c1", "nothing", "10", "10,0,0,10,0", QString()), CountText::UnknownPackage},
        {PackageCall("t1", "c1", "pe", "10", "10,0,0,10,0", QString()), CountText::EmptyPackage},
        {PackageCall("t1", "c1", "ps", "10", "10,0,0,10,0", QString()), CountText::UnknownGoods},
        {CostCall("k1", "c1", "s1", "g1", "1"), CountText::NotEnough},
        {CostCall("k1", "stopped", "s1", "g1", "1"), QStringLiteral("该会员已停用！")},
        {CostCall("k1", "c1", "s1", "g1", "0"), CountText::CountsNotPositive},
        {CostCall("k1", "c1", "s1", "gs", "1"), CountText::UnknownGoods},
    };
    // Every case reuses ID b1, t1 or k1. That works only because each refusal leaves the database
    // as the seed made it, which ExpectRefused checks.
    for (const auto &c : cases)
        ExpectRefused(c.call, c.refusal);
}

TEST_F(CountProcedureTest, ASpendTakesAtMostTheUsableCounts)
{
    // j1 holds 5 counts with no end date; j2 holds 5 whose end date passed long ago, so none of
    // them can be spent.
    Db().execute(QStringLiteral(
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('j1', 'c1', 'g1', 5, NULL) "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('j2', 'c1', 'g2', 5, "
        "'2001-01-01')"));
    // Asking for one more than the 5 held is refused whole, not cut down to 5.
    ExpectRefused(CostCall("k1", "c1", "s1", "g1", "6"), CountText::NotEnough);
    ExpectRefused(CostCall("k1", "c1", "s1", "g2", "1"), CountText::NotEnough);
    // Spending exactly all of j1 leaves its row in place with a balance of 0.
    Db().execute(CostCall("k1", "c1", "s1", "g1", "5"));
    EXPECT_EQ(Rows("select TIMES from T_L_JC_LAST where ID='j1'").toStdString(), "0 | ");
    // The bill records JF 0, the remark O'Neil with its quote intact, and operator e1 from
    // CostCall.
    EXPECT_EQ(Rows("select ID, COSTTYPE, JF, REMARK, T_L_YEWUYUAN_ID from T_L_COST").toStdString(),
              "k1 JCXF 0 O'Neil e1 | ");
    EXPECT_EQ(Rows("select ID, T_L_GOODS_JC_ID, TIMES from VIW_JCCOST_UNION").toStdString(), "k1 g1 5 | ");
    // COSTTIMES counts spending bills: one here, for five counts.
    EXPECT_EQ(Rows("select COSTTIMES from T_L_CLIENT where ID='c1'").toStdString(), "1 | ");
    // The end day itself still counts.
    Db().execute(QStringLiteral("update T_L_JC_LAST set ENDDATE=:day where ID='j2'"),
                 {{QStringLiteral("day"), Day(0)}});
    // With the end date set to today, j2's balance can be spent again: 5 − 1 = 4.
    Db().execute(CostCall("k2", "c1", "s1", "g2", "1"));
    EXPECT_EQ(Rows("select TIMES from T_L_JC_LAST where ID='j2'").toStdString(), "4 | ");
}

TEST_F(CountProcedureTest, AGoodsWithShopSettingsEarnsItsShopsPointsAndIsRefusedWhereNotShown)
{
    // g2 holds 10 counts, so every refusal below comes from the shop, not the balance. In s2 g2's
    // shop row has SHOW 0, and a shop with no T_L_SHOP row is refused as well.
    Db().execute(QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) "
                                "values('j2', 'c1', 'g2', 10)"));
    ExpectRefused(CostCall("k1", "c1", "s2", "g2", "1"), CountText::NotInShop);
    ExpectRefused(CostCall("k1", "c1", "nowhere", "g2", "1"), ConsumptionText::UnknownShop);
    // The s1 row's JF is 3, so spending 2 counts there adds 6: JF goes from 100 to 106, one T_L_JF
    // row is keyed by the bill ID plus "-JF", and the bill's JF and AFTERJF match.
    Db().execute(CostCall("k1", "c1", "s1", "g2", "2"));
    EXPECT_EQ(Rows("select JF from T_L_CLIENT where ID='c1'").toStdString(), "106 | ");
    EXPECT_EQ(Rows("select ID, JFTYPE, JF from T_L_JF").toStdString(), "k1-JF 计次消费积分 6 | ");
    EXPECT_EQ(Rows("select JF, AFTERJF from T_L_COST").toStdString(), "6 106 | ");
}

TEST_F(CountProcedureTest, ARepeatedIdCountsOnceAndOtherCountsUnderItAreRefused)
{
    const QString charge = ChargeCall("b1", "c1", "g1", "r1", "100", "1", "10", "100,0,0,100,0", QString());
    const QString package = PackageCall("t1", "c1", "p1", "150", "150,0,0,150,0", QString());
    const QString cost = CostCall("k1", "c1", "s1", "g1", "2");
    // Each call is sent twice, and the second send changes nothing. So g1 ends at 10 + 5 − 2 = 13,
    // and g2 keeps the package's 3.
    for (const QString &call : {charge, package, cost, charge, package, cost})
        Db().execute(call);
    EXPECT_EQ(Balances().toStdString(), "g1 13 - | g2 3 - | ");
    const QString saved = State();
    // Each ID is then sent with other content: more units, another due, another package due, more
    // counts, or another member. Each one is refused as IdTaken with no row touched.
    for (const QString &other : {ChargeCall("b1", "c1", "g1", "r1", "100", "2", "20", "100,0,0,100,0", QString()),
                                 ChargeCall("b1", "c1", "g1", "r1", "90", "1", "10", "90,0,0,90,0", QString()),
                                 PackageCall("t1", "c1", "p1", "100", "100,0,0,100,0", QString()),
                                 CostCall("k1", "c1", "s1", "g1", "3"), CostCall("k1", "nocharge", "s1", "g1", "2")})
        ExpectRefused(other, ConsumptionText::IdTaken);
    EXPECT_EQ(State().toStdString(), saved.toStdString());
}

TEST_F(CountProcedureTest, FindsTheMembersBalancesByCodeAndName)
{
    Db().execute(PackageCall("t1", "c1", "p1", "150", "150,0,0,150,0", QString()));
    const struct {
        const char *code;
        const char *name;
        const char *rows;
    } cases[] = {
        {"", "", "AM 3 | XC 5 | "}, {"x", "", "XC 5 | "}, {"", "按", "AM 3 | "}, {"x", "按", ""},
        {"O''Brien", "", ""},       {"%", "", ""},
    };
    // The procedure takes the member, a code filter and a name filter; column 1 holds the goods
    // code and column 3 its counts. Empty filters match everything, "x" matches XC, and both
    // filters together must both match. The doubled quote passes O'Brien as text, and "%" matches
    // no code, so it is not read as a wildcard.
    for (const auto &c : cases) {
        const ResultSet rows = Db().query(QStringLiteral("exec PRO_GETGOODSJCTIMES 'c1','%1','%2'")
                                              .arg(QLatin1String(c.code), QString::fromUtf8(c.name)));
        QString text;
        for (const QVariantList &row : rows.rows)
            text += row.value(1).toString() + QLatin1Char(' ') + row.value(3).toString() + QStringLiteral(" | ");
        EXPECT_EQ(text.toStdString(), c.rows) << c.code << c.name;
    }
}

// A goods a package holds may not be deleted; a deleted goods or package
// takes its rules, shop rows or lines with it.
TEST_F(CountProcedureTest, PackagesHoldTheirGoodsAndMastersTakeTheirRowsAlong)
{
    // PRO_CHECK_DEL returns rows while the goods is still referenced. g1 is held by package p1,
    // and the new gx by nothing, so gx gets none.
    EXPECT_FALSE(Db().query(QStringLiteral("exec PRO_CHECK_DEL 'T_L_GOODS_JC','g1'")).rows.isEmpty());
    Db().execute(QStringLiteral("insert into T_L_GOODS_JC(ID, CODE, NAME) values('gx', 'GX', 'free')"));
    EXPECT_TRUE(Db().query(QStringLiteral("exec PRO_CHECK_DEL 'T_L_GOODS_JC','gx'")).rows.isEmpty());
    // Deleting goods g2 and package p1 must take g2's rule, both of its shop rows and p1's package
    // lines with them. Every shop row belonged to g2, so T_L_GOODS_JC_SHOP is read whole below.
    Db().execute(QStringLiteral("delete from T_L_GOODS_JC where ID='g2' delete from T_L_GOODS_JC_TC where ID='p1'"));
    EXPECT_EQ(Rows("select MID from T_L_GOODS_JC_DETAIL where MID in ('g2') union all select T_L_GOODS_JC_ID from "
                   "T_L_GOODS_JC_SHOP union all select MID from T_L_GOODS_JC_TC_DETAIL where MID='p1'")
                  .toStdString(),
              "");
}

// Two workstations spending one balance at once: exactly the counts it held
// are taken, and top-ups made at once all add up.
TEST_F(CountProcedureTest, TwoConnectionsNeitherLoseNorDoubleCounts)
{
    // Two workers each try 20 spends of one g1 count against a balance of 10, while two others
    // each make 20 top-ups of 5 counts of g2.
    constexpr int kCallsEach = 20;
    Db().execute(QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) "
                                "values('j1', 'c1', 'g1', 10)"));
    // A separate SqlServer on the fixture's data folder lets each worker open its own connection,
    // so the calls run side by side rather than through MainConn.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    // Atomic because both spending threads add to it.
    std::atomic<int> spent = 0;
    const auto run = [&](int workstation, bool topUp) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (int i = 0; i < kCallsEach; ++i) {
            // The ID joins workstation, index and the top-up flag, so no two calls share an ID and
            // none is refused as taken.
            const QString id = QStringLiteral("w%1-%2-%3").arg(workstation).arg(i).arg(topUp);
            try {
                own->execute(topUp ? ChargeCall(id, "c1", "g2", "r2", "12.50", "1", "5", "12.50,0,0,12.50,0", QString())
                                   : CostCall(id, "c1", "s1", "g1", "1"));
                // Counted only after the call returns. Spends refused once the balance runs out
                // throw, and the empty catch swallows them.
                spent += topUp ? 0 : 1;
            } catch (const SqlError &) {
            }
        }
    };
    std::thread first(run, 1, false);
    std::thread second(run, 2, false);
    std::thread third(run, 3, true);
    std::thread fourth(run, 4, true);
    for (std::thread *thread : {&first, &second, &third, &fourth})
        thread->join();
    // Exactly the 10 counts held are spent, neither fewer nor more. All 40 top-ups of 5 give g2
    // its 200, with one cost line per spend and one charge per top-up.
    EXPECT_EQ(spent, 10);
    EXPECT_EQ(Balances().toStdString(), "g1 0 - | g2 200 - | ");
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COSTJCD")), 10);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHARGE")), 2 * kCallsEach);
}

}   // namespace
