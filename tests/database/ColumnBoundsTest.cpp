// The saving procedures store nothing a column cannot hold: a value sent
// beyond an INT or beyond the amounts a MONEY column reads back, and a value
// they compute beyond it (a balance after a top-up, a line's amount), are
// refused with a text; the ordinary amounts beside them are saved.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/PointsExchangeRoutines.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <gtest/gtest.h>

namespace {

// ID, member, shop, operator, goods, rule, due, units, counts, remark,
// checkout amount, card, points money, cash, bank, bank number, other, other
// remark, change.
QString CountTopUp(const char *id, const char *units, const char *counts, const char *due)
{
    // %4, the due amount, fills the due, checkout and cash fields, so the top-up is paid in full
    // in cash. The goods and rule are fixed to j1 and r1, and tests swap them by text replacement.
    return QStringLiteral("exec PRO_SAVECHARGEJC '%1','M1','-1','-1','j1','r1',%4,%2,%3,'',%4,0,0,%4,0,'',0,'',0")
        .arg(QLatin1String(id), QLatin1String(units), QLatin1String(counts), QLatin1String(due));
}

// ID, member, shop, operator, total, gift, paid, remark, checkout amount,
// cash, bank, bank number, other, other remark, change.
QString TopUp(const char *id, const char *amount)
{
    // The amount fills total, paid, checkout and cash, and gift and change are 0. The member is
    // fixed to M1, and the tests swap it by replacement.
    return QStringLiteral("exec PRO_SAVECHARGEAMT '%1','M1','-1','-1',%2,0,%2,'',%2,%2,0,'',0,'',0")
        .arg(QLatin1String(id), QLatin1String(amount));
}

// One exchange of the goods, `lines` lines of `qty` units at its points.
QString Exchange(const char *id, const char *goods, const char *dhjf, const char *qty, const char *jf, int lines,
                 const char *total)
{
    // Each line's ID is "<id>-<n>" and its MID is the bill ID. The quotes are doubled because the
    // batch sits inside a quoted argument of the exec.
    QString batch;
    for (int i = 1; i <= lines; ++i)
        batch += QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(''%1-%2'',"
                                "''%1'',''%3'',%4,%5,%6)")
                     .arg(QLatin1String(id))
                     .arg(i)
                     .arg(QLatin1String(goods), QLatin1String(dhjf), QLatin1String(qty), QLatin1String(jf));
    // The total is passed as the caller gives it. Three lines of 999999999 give 2999999997, which
    // is past the INT maximum of 2147483647.
    return QStringLiteral("exec PRO_SAVEJFDH '%1','M1','-1','-1','%2',%3,''")
        .arg(QLatin1String(id), batch, QLatin1String(total));
}

// RICH sits at 9999999999999.9, so a top-up of 10 carries it past the largest money amount the
// test accepts. gneg has -3 points and gbig has 999999999. M1's count on j2 starts at 2147483640,
// 7 below the INT maximum.
class ColumnBoundsTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET, DISCRATE) values('lv', 'gold', 0, 0, 0, "
            "1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', '001', 'Ann', 100, 100, "
            "'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('RICH', '002', 'Bo', "
            "9999999999999.9, 0, 'lv') "
            "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('g50', 'G50', 'Cup', 1, 50, 1) "
            "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('gneg', 'GN', 'Pen', 1, -3, 1) "
            "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('gbig', 'GB', 'Car', 1, 999999999, 1) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j2', 'XM', N'洗毛') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('full', 'M1', 'j2', "
            "2147483640)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // Every row a refused call could have written.
    QString State()
    {
        // This covers every row a refused call could write: balances, top-ups, cash rows, points,
        // exchanges, counts and adjustment records.
        return RowsText(
            {QStringLiteral("select ID, AMT, JF from T_L_CLIENT order by ID"),
             QStringLiteral("select ID, AMT from T_L_CHARGE order by ID"),
             QStringLiteral("select BILLID, PAYTYPE, AMT from T_D_COSTCASH order by BILLID, PAYTYPE"),
             QStringLiteral("select ID, JF from T_L_JF order by ID"), QStringLiteral("select ID from T_L_JFDH"),
             QStringLiteral("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by ID"),
             QStringLiteral("select ID from T_L_CHANGEAMT"), QStringLiteral("select ID from T_L_CHANGEJF")});
    }
};

TEST_F(ColumnBoundsTest, AValueBeyondItsColumnIsRefusedAndNothingIsStored)
{
    const QString tooLarge = ConsumptionText::ValueTooLarge;
    // Worked bounds: 12,345,678,900 counts and 3,000,000,000 are past an INT. 10000000000000 is
    // past 9,999,999,999,999.99. RICH plus 10 gives 10000000000009.9, which is also past it. Only
    // the -3-point goods is refused with its own text.
    ExpectEachRefused(
        Db(),
        {
            {"a count top-up of 12,345,678,900 counts for 122,839,505,055 yuan",
             CountTopUp("T1", "1234567890", "12345678900", "122839505055"), tooLarge},
            {"units typed as fifteen digits", CountTopUp("T2", "123456789012345", "10", "1000"), tooLarge},
            {"a count consumption of 3,000,000,000 counts",
             QStringLiteral("exec PRO_SAVECOSTJC 'C1','M1','-1','-1','','j1',3000000000,''"), tooLarge},
            {"a top-up of fifteen digits", TopUp("A1", "100000000000000"), tooLarge},
            {"a top-up of fourteen digits, beyond what a money column keeps to the fen", TopUp("A3", "10000000000000"),
             tooLarge},
            {"a top-up that carries the balance past 9,999,999,999,999.99",
             QString(TopUp("A2", "10")).replace(QStringLiteral("'M1'"), QStringLiteral("'RICH'")), tooLarge},
            {"a points adjustment of 3,000,000,000",
             QStringLiteral("exec PRO_SAVECHANGEJF 'J1','M1','-1','-1',100,3000000000,3000000100,''"), tooLarge},
            {"a balance adjustment to fifteen digits",
             QStringLiteral("exec PRO_SAVECHANGEAMT 'B1','M1','-1','-1',100,1000000000000099,999999999999999,''"),
             tooLarge},
            {"an exchange whose points add up past an INT",
             Exchange("X1", "gbig", "999999999", "1", "999999999", 3, "2999999997"), tooLarge},
            {"an opening of 3,000,000,000 counts", QStringLiteral("exec PRO_SAVESTARTJC 'M1','j1',3000000000"),
             tooLarge},
            {"an exchange of a goods of -3 points", Exchange("X2", "gneg", "-3", "1", "-3", 1, "-3"),
             ExchangeText::NegativePoints},
        },
        [this] { return State(); });
}

// The computed overflow on its own: the rule is the goods' own, the sum is not.
TEST_F(ColumnBoundsTest, ACountBalanceCarriedPastAnIntIsRefused)
{
    // Rule r2 belongs to j2 itself, so the top-up below fails only because of the computed sum.
    Db().execute(QStringLiteral("insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r2', 'j2', "
                                "N'10次卡', 100, 10)"));
    // 2,147,483,640 + 10 = 2,147,483,650, which is past 2,147,483,647.
    ExpectEachRefused(
        Db(),
        {{"2,147,483,640 counts and 10 more",
          QString(CountTopUp("T3", "1", "10", "100")).replace(QStringLiteral("'j1','r1'"), QStringLiteral("'j2','r2'")),
          ConsumptionText::ValueTooLarge}},
        [this] { return State(); });
    // Seven more reaches exactly 2,147,483,647, the INT maximum, and the check below reads it back
    // from the row.
    ExpectSavedOrRefused(
        Db(),
        QString(CountTopUp("T4", "1", "7", "100")).replace(QStringLiteral("'j1','r1'"), QStringLiteral("'j2','r2'")),
        {});
    EXPECT_EQ(Scalar(QStringLiteral("select TIMES from T_L_JC_LAST where ID='full'")), QStringLiteral("2147483647"));
}

TEST_F(ColumnBoundsTest, OrdinaryAmountsBesideTheBoundsAreSaved)
{
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='CHARGEFUZHI'"));
    // The cases run in order without a reset, and each expected text builds on the one before. 100
    // + 99,999.99 = 100,099.99, and after -30 the balance is 100,069.99. An adjustment of -20
    // gives 100,049.99. Points go 100 - 20 = 80, then 80 - 50 = 30. The cash count top-up leaves
    // AMT and JF alone.
    const struct {
        const char *what;
        QString call;
        const char *member;   // M1's AMT and JF after it
    } cases[] = {
        {"a count top-up of 10 units", CountTopUp("T1", "10", "100", "1000"), "100 100 | "},
        {"a top-up of 99,999.99", TopUp("A1", "99999.99"), "100099.99 100 | "},
        {"a refund top-up of -30",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'A2','M1','-1','-1',-30,0,-30,'',-30,0,0,'',"
                        "0,'',30"),
         "100069.99 100 | "},
        {"a balance adjustment of -20",
         QStringLiteral("exec PRO_SAVECHANGEAMT 'B1','M1','-1','-1',100069.99,100049.99,-20,''"), "100049.99 100 | "},
        {"a points adjustment of -20", QStringLiteral("exec PRO_SAVECHANGEJF 'J1','M1','-1','-1',100,-20,80,''"),
         "100049.99 80 | "},
        {"an exchange of a goods of 50 points", Exchange("X1", "g50", "50", "1", "50", 1, "50"), "100049.99 30 | "},
    };
    for (const auto &c : cases) {
        ExpectSavedOrRefused(Db(), c.call, {});
        EXPECT_EQ(RowsText(QStringLiteral("select AMT, JF from T_L_CLIENT where ID='M1'")).toStdString(), c.member)
            << c.what;
    }
    // The count on j1 comes from the first case's top-up of 100 counts.
    EXPECT_EQ(RowsText(QStringLiteral("select TIMES from T_L_JC_LAST where T_L_GOODS_JC_ID='j1'")).toStdString(),
              "100 | ");
}

}   // namespace
