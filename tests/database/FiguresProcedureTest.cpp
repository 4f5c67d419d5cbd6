// The shift's figures and the handover on the shipped database: operations
// saved through their own procedures give the figures, the handover stores
// only what the journals say, once.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/FiguresRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Quoted begin and end, inserted bare into the calls. The window spans so far that every journal
// row the tests write falls inside it.
const char *const kWide = "'2000-01-01','2100-01-01 00:00:00'";

class FiguresProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The seed gives one shop and two members with AMT, JF and YAJIN; the saves in
        // SaveOperations act on these members.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, YAJIN) values('c1', '001', 'Ann', 1000, 100, 20) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, YAJIN) values('c2', '002', 'Bea', 50, 0, 15)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // The non-zero figures of the result row, "NAME=value" in column order.
    QString Figures(const QString &call)
    {
        // Only the first result row is read. With no row, value(0) is an empty list, every cell
        // reads 0 and the result is "". Text columns also convert to 0 and drop out, so only
        // non-zero numeric figures remain, in the procedure's column order.
        const ResultSet result = Db().query(call);
        QStringList figures;
        for (int i = 0; i < result.columns.size(); ++i)
            if (result.rows.value(0).value(i).toDouble() != 0)
                figures << result.columns.at(i).name + QLatin1Char('=') + result.rows.value(0).value(i).toString();
        return figures.join(QLatin1Char(' '));
    }

    QString ShiftOf(const char *user, const char *window = kWide)
    {
        // The window is inserted bare and must carry its own quotes and comma, as kWide does; the
        // operator is quoted.
        return Figures(QStringLiteral("exec PRO_GETCALCSUM %1,'%2'").arg(QLatin1String(window), QLatin1String(user)));
    }

    // One operation of each kind that moves money, by operator u1, and a
    // consumption of u2.
    void SaveOperations()
    {
        // The Alipay payment the second top-up names by its trade number.
        Db().execute(QStringLiteral("insert into T_L_ALIPAY(out_trade_no, total_amount) values('T1', 20)"));
        // The saves are two PRO_SAVECHARGEAMT calls, one PRO_SAVECOSTAMT, PRO_SAVECHANGERECORD and
        // PRO_SAVERETURNCARD by u1, then a PRO_SAVECOSTAMT of 9.99 by u2 for member '-1'. The
        // second top-up names trade T1, so its row must exist first.
        for (const char *call : {
                 "exec PRO_SAVECHARGEAMT 'b1','c1','-1','u1',600,100,500,'',500,520,0,'',0,'',20",
                 "exec PRO_SAVECHARGEAMT 'b2','c1','-1','u1',30,0,30,'',30,0,10,'6222',0,'',0,'T1',20",
                 "exec PRO_SAVECOSTAMT 'k1','c1','-1','u1','',100,'',100,30,0,0,80,0,'',0,'',10",
                 "exec PRO_SAVECHANGERECORD 'n1','c1','-1','u1','001','N1',10,''",
                 "exec PRO_SAVERETURNCARD 'r1','c2','-1','u1',40.5,15,''",
                 "exec PRO_SAVECOSTAMT 'k2','-1','-1','u2','',9.99,'',9.99,0,0,0,9.99,0,'',0,'',0",
             })
            Db().execute(QString::fromUtf8(call));
    }

    QString Refusal(const QString &call)
    {
        try {
            Db().execute(call);
        } catch (const SqlError &error) {
            // Strips kProcedureErrorPrefix by its byte length, so the rest must equal a
            // FiguresText constant exactly. A call that saves returns an empty string, which no
            // expected refusal matches.
            return error.text().mid(int(qstrlen(kProcedureErrorPrefix)));
        }
        return {};
    }
};

// ID, shop, operator, begin, end, then LASTAMT, NEWCLIENTIN, CHARGEIN,
// COSTIN, CHANGEIN, BACKIN, ALLAMT, OTHERIN, UPLOAD, NEWLAST, NEWCLIENTCOUNT,
// CARDCOST, JFCOST, BANKCOST, OTHERCOST, ALIPAYCOST, WXPAYCOST, COSTJC,
// COSTJS, GIFTCOUNT, DHJF, CHANGECOUNT, BACKCARD, COUPONCOST, CARDSALEIN,
// PAVLENCOST.
QString Handover(const char *id, const char *window, const char *figures)
{
    // Shop 's1' and operator 'u1' are fixed. The window and the 26 comma-separated figures go in
    // bare, in the order listed above.
    return QStringLiteral("exec PRO_JBSUM '%1','s1','u1',%2,%3")
        .arg(QLatin1String(id), QLatin1String(window), QLatin1String(figures));
}

// u1's shift after SaveOperations(): 500 + 70 + 10 - 55.5 = 524.5 cash.
const char *const kShift = "0,0,500,70,10,-55.5,524.5,5,500,29.5,0,30,0,10,0,20,0,0,0,0,0,1,1,0,0,0";

TEST_F(FiguresProcedureTest, EachOperationFeedsItsFiguresAndTheCashAddsUp)
{
    SaveOperations();
    // The card part 30, bank 10 and Alipay 20, and the CHANGECOUNT and BACKCARD counts, all come
    // from u1's saves. u2 sees only its own 9.99, and an unknown operator sees nothing.
    EXPECT_EQ(ShiftOf("u1").toStdString(),
              "COSTIN=70 CHARGEIN=500 CHANGEIN=10 BACKIN=-55.5 CARDCOST=30 BANKCOST=10 CHANGECOUNT=1 BACKCARD=1 "
              "ALIPAYCOST=20");
    EXPECT_EQ(ShiftOf("u2").toStdString(), "COSTIN=9.99");
    EXPECT_EQ(ShiftOf("nobody").toStdString(), "");
    // The cash figures are every cash row of the operator, whatever its kind.
    EXPECT_EQ(Scalar("select sum(AMT) from T_D_COSTCASH where CREATEUSER='u1' and PAYTYPE='CASH'"), "524.5");
}

TEST_F(FiguresProcedureTest, ShiftCountsFromItsStartUpToButNotIncludingItsEnd)
{
    // The rows straddle the window from 08:00 to 12:00. a at the start and b one second before the
    // end fall in; c at 12:00 and d one second before 08:00 fall out. The SPXF rows join KSXF in
    // COSTIN (1 + 2 + 0.1 + 0.2 = 3.3), and TCCZ goes to CHARGEIN.
    Db().execute(
        QStringLiteral("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, CREATEDATE, CREATEUSER) values"
                       "('a', 'a', 'KSXF', 'CASH', 1, '2026-03-01 08:00:00', 'u1'),"
                       "('b', 'b', 'KSXF', 'CASH', 2, '2026-03-01 11:59:59', 'u1'),"
                       "('c', 'c', 'KSXF', 'CASH', 4, '2026-03-01 12:00:00', 'u1'),"
                       "('d', 'd', 'KSXF', 'CASH', 8, '2026-03-01 07:59:59', 'u1'),"
                       "('e', 'e', 'SPXF', 'CASH', 0.1, '2026-03-01 09:00:00', 'u1'),"
                       "('f', 'f', 'SPXF', 'CASH', 0.2, '2026-03-01 09:00:00', 'u1'),"
                       "('g', 'g', 'TCCZ', 'CASH', 16, '2026-03-01 10:00:00', 'u1')"));
    const struct {
        const char *window;
        const char *figures;
    } cases[] = {
        {"'2026-03-01 08:00:00','2026-03-01 12:00:00'", "COSTIN=3.3 CHARGEIN=16"},
        {"'2026/3/1 8:00:00','2026-03-01T12:00:00.999'", "COSTIN=3.3 CHARGEIN=16"},
        {"'2026-03-01 12:00:00','2026-03-02'", "COSTIN=4"},
        {"'2026-03-01','2026-03-01 08:00:00'", "COSTIN=8"},
        {"'2026-03-01 12:00:01','2026-03-02'", ""},
    };
    // Slash dates without leading zeros and a T-separated end with milliseconds read the same
    // window, and the .999 end still leaves c out. c falls in the window starting at 12:00, d in
    // the one ending at 08:00, and a window starting one second after 12:00 holds nothing.
    for (const auto &c : cases)
        EXPECT_EQ(ShiftOf("u1", c.window).toStdString(), c.figures) << c.window;
    // A begin that is not a date is refused with BadDate.
    EXPECT_EQ(Refusal(QStringLiteral("exec PRO_GETCALCSUM 'yesterday','2026-03-02','u1'")), FiguresText::BadDate);
}

TEST_F(FiguresProcedureTest, StoresTheHandoverOnceAndOnlyAsTheJournalsHaveIt)
{
    SaveOperations();
    const QString handover = Handover("j1", kWide, kShift);
    Db().execute(handover);
    Db().execute(handover);   // the same handover sent again changes nothing
    // Exactly one row, for operator u1 and shop s1, with the window stored to the second.
    EXPECT_EQ(Scalar("select count(*) from T_L_JBSUM"), "1");
    EXPECT_EQ(Scalar("select count(*) from T_L_JBSUM where CREATEUSER='u1' and T_L_SHOP_ID='s1' and "
                     "BEGINDATE='2000-01-01 00:00:00' and ENDDATE='2100-01-01 00:00:00'"),
              "1");
    // ALLAMT − LASTAMT is the shift's 524.5 of cash, and NEWLAST is the 29.5 left after handing
    // over 500.
    EXPECT_EQ(Scalar("select ALLAMT-LASTAMT from T_L_JBSUM"), "524.5");
    EXPECT_EQ(Scalar("select NEWLAST from T_L_JBSUM"), "29.5");

    // Starts exactly where kWide ends.
    const char *const next = "'2100-01-01 00:00:00','2100-01-02'";
    const struct {
        QString call;
        QString refusal;
    } refused[] = {
        {Handover("j1", kWide, "0,0,500,70,10,-55.5,524.5,5,501,28.5,0,30,0,10,0,20,0,0,0,0,0,1,1,0,0,0"),
         FiguresText::IdTaken},
        // A second form of the same operator opened before the first stored.
        {Handover("j2", kWide, kShift), FiguresText::LaterHandover},
        // The next shift must start with what the last one left.
        {Handover("j2", next, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), FiguresText::FiguresChanged},
        {Handover("j2", next, "29.5,0,1,0,0,0,30.5,0,30.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
         FiguresText::FiguresChanged},
        {Handover("j2", next, "29.5,0,0,0,0,0,30,0,0,30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), FiguresText::TotalsWrong},
        {Handover("j2", next, "29.5,0,0,0,0,0,29.5,0,0,29,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), FiguresText::TotalsWrong},
        {Handover("j2", next, "29.5,0,0,0,0,0,29.5,0,0,29.5,0.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
         FiguresText::NotANumber},
        {Handover("j2", next, "29.5,0,0,0,0,0,29.5,0,0,x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), FiguresText::NotANumber},
        {Handover("j2", next, "29.50001,0,0,0,0,0,29.5,0,0,29.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
         FiguresText::NotANumber},
    };
    // Each refusal leaves the single j1 row. Reusing j1 with other figures is IdTaken, and j2 over
    // the same window is LaterHandover. In the next window, a LASTAMT other than 29.5 or a
    // CHARGEIN of 1 that no journal holds is FiguresChanged. ALLAMT 30 against 29.5, or NEWLAST
    // 29, is TotalsWrong. A fractional count, a letter or 29.50001 is NotANumber.
    for (const auto &c : refused) {
        EXPECT_EQ(Refusal(c.call), c.refusal) << c.call.toStdString();
        EXPECT_EQ(Scalar("select count(*) from T_L_JBSUM"), "1") << c.call.toStdString();
    }
    // Everything handed over: the next shift starts from nothing.
    Db().execute(Handover("j2", next, "29.5,0,0,0,0,0,29.5,0,29.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    // 29.5 + 0 − 29.5 leaves 0.
    EXPECT_EQ(Scalar("select NEWLAST from T_L_JBSUM where ID='j2'"), "0");
}

QString SummaryCall(const char *arguments)
{
    // The arguments are begin, end, shop and operator, appended as they stand; '' for shop or
    // operator means every one, as the cases show.
    return QStringLiteral("exec PRO_GETCALCSUM_BYALL ") + QLatin1String(arguments);
}

TEST_F(FiguresProcedureTest, SummarySplitsTheTillByKindAndTenderForEveryShopAndOperator)
{
    SaveOperations();
    // Over all operators, COSTIN adds u2's 9.99 to u1's 70 (79.99), and CashAll is 524.5 + 9.99 =
    // 534.49. WXPAYCOSTALL takes u1's 20 of Alipay. Filtering to u2 leaves its 9.99 alone, and the
    // unknown shop s9 gives no figure.
    const struct {
        const char *arguments;
        const char *figures;
    } cases[] = {
        {"'2000-01-01','2099-12-31 23:59:59','',''",
         "BACKCARD=1 CHANGECOUNT=1 COSTIN=79.99 CHANGEIN=10 CHARGEIN=500 BACKIN=-55.5 CashAll=534.49 BANKCOST1=10 "
         "ALIPAYCOST1=20 BANKCOSTALL=10 WXPAYCOSTALL=20 CASH2=79.99 LASTAMT2=30 ALLCOST2=109.99 ALLSALEAMT=109.99"},
        {"'2000-01-01','2099-12-31 23:59:59','','u2'",
         "COSTIN=9.99 CashAll=9.99 CASH2=9.99 ALLCOST2=9.99 ALLSALEAMT=9.99"},
        {"'2000-01-01','2099-12-31 23:59:59','s9',''", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Figures(SummaryCall(c.arguments)).toStdString(), c.figures) << c.arguments;

    // The one cash rule: a shift's cash is the summary's cash of the same
    // operator and window (the summary's end is its last second).
    const ResultSet shift = Db().query(QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2100-01-01','u1'"));
    const ResultSet summary = Db().query(SummaryCall("'2000-01-01','2099-12-31 23:59:59','',''"));
    double shiftCash = 0;
    // The inflow columns are found by name, not position, so a change of column order keeps the
    // check valid.
    for (const char *name : {"NEWCLIENTIN", "COSTIN", "CHARGEIN", "CHANGEIN", "BACKIN", "CARDSALEIN"})
        for (int i = 0; i < shift.columns.size(); ++i)
            if (shift.columns.at(i).name == QLatin1String(name))
                shiftCash += shift.rows.first().value(i).toDouble();
    EXPECT_DOUBLE_EQ(shiftCash, 524.5);
    // The summary for u1 alone must carry the same 524.5 as its CashAll.
    EXPECT_TRUE(Figures(SummaryCall("'2000-01-01','2099-12-31 23:59:59','','u1'")).contains("CashAll=524.5"));
    // With no operator given, the last column holds this fixed label instead of an operator's
    // name.
    EXPECT_EQ(summary.rows.first().value(summary.columns.size() - 1).toString(), QStringLiteral("所有操作员"));
}

TEST_F(FiguresProcedureTest, SummaryEndIncludesItsLastSecondAndEachKindKeepsItsColumns)
{
    // For s2, a is the day's last second, b its first, f the next midnight and g the second before
    // the day; h and i belong to s3.
    Db().execute(QStringLiteral(
        "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '102', N'乙店') "
        "insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, CREATEUSER) values"
        "('a', 'a', 'SPXF', 'CASH', 1, 's2', '2026-02-28 23:59:59', 'u1'),"
        "('b', 'b', 'JSXF', 'WXPAY', 2, 's2', '2026-02-28 00:00:00', 'u1'),"
        "('c', 'c', 'JCCZ', 'CASH', 4, 's2', '2026-02-28 12:00:00', 'u1'),"
        "('d', 'd', 'JCCZ', 'ALIPAY', 8, 's2', '2026-02-28 12:00:00', 'u1'),"
        "('e', 'e', 'CARDSALE', 'CASH', 16, 's2', '2026-02-28 12:00:00', 'u1'),"
        "('f', 'f', 'SPXF', 'COUPON', 32, 's2', '2026-03-01 00:00:00', 'u1'),"
        "('g', 'g', 'KSXF', 'PAVLEN', 64, 's2', '2026-02-27 23:59:59', 'u1'),"
        "('h', 'h', 'TCCZ', 'CASH', 128, 's3', '2026-02-28 12:00:00', 'u1'),"
        "('i', 'i', 'TCCZ', 'WXPAY', 256, 's3', '2026-02-28 12:00:00', 'u1')"));
    const struct {
        const char *arguments;
        const char *figures;
    } cases[] = {
        {"'2026-02-28 00:00:00','2026-02-28 23:59:59','s2',''",
         "NEWCLIENTIN=16 CHARGEINJC=4 COSTIN=1 CashAll=21 ALIPAYCOST2=8 WXPAYCOST3=2 WXPAYCOSTALL=10 CASH1=1 "
         "WXPAY3=2 ALLCOST1=1 ALLCOST3=2 ALLSALEAMT=3"},
        {"'2026-02-28 23:59:59','2026-03-01 00:00:00','',''",
         "COSTIN=1 CashAll=1 CASH1=1 COUPONCOST1=32 ALLCOST1=33 ALLSALEAMT=33"},
        {"'2026-02-27 23:59:59','2026-02-27 23:59:59','s2','u1'",
         "ALLPAVLENAMT=64 PAVLENPAY2=64 ALLCOST2=64 ALLSALEAMT=64"},
        // a package top-up is a count top-up
        {"'2026-02-28','2026-02-28 23:59:59','s3',''", "CHARGEINJC=128 CashAll=128 WXPAYCOST2=256 WXPAYCOSTALL=256"},
    };
    // The s2 whole-day case takes a to e. The CARDSALE cash 16 is NEWCLIENTIN and the JCCZ cash 4
    // is CHARGEINJC, so CashAll is 16 + 4 + 1 = 21, while WXPAYCOSTALL adds the 8 ALIPAY and 2
    // WXPAY. The one-second window holds both its ends, a and f. A begin equal to the end holds
    // exactly g, and s3's TCCZ cash counts as CHARGEINJC.
    for (const auto &c : cases)
        EXPECT_EQ(Figures(SummaryCall(c.arguments)).toStdString(), c.figures) << c.arguments;
    // For an operator u9 with no user, the last six columns still echo the window, the shop with
    // its name, and u9 with an empty USERNAME.
    const ResultSet named = Db().query(SummaryCall("'2026-02-28','2026-02-28 23:59:59','s2','u9'"));
    QStringList labels;
    for (int i = named.columns.size() - 6; i < named.columns.size(); ++i)
        labels << named.columns.at(i).name + QLatin1Char('=') + named.rows.first().value(i).toString();
    EXPECT_EQ(
        labels.join(QLatin1Char(' ')).toStdString(),
        "BEGINDATE=2026-02-28T00:00:00.000 ENDDATE=2026-02-28T23:59:59.000 T_L_SHOP_ID=s2 T_L_SHOP_NAME=乙店 USERID=u9 "
        "USERNAME=");
}

TEST_F(FiguresProcedureTest, StockWarningListsStockBelowTheOptionForTheShopOrEveryShop)
{
    // g3 is a SERVICE goods, so its 0 in s1 never warns. With WarnQty 5 only stock strictly below
    // 5 warns: g1 at 2 in s1 and at 4.9999 in s2. g2's 5 in s2 does not warn.
    Db().execute(QStringLiteral(
        "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'soap'), ('g2', 'G2', 'comb'), ('g3', 'G3', 'cut') "
        "update T_L_GOODS set SERVICE=1 where ID='g3' "
        "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 2), ('s1', 'g2', 9), ('s2', 'g1', "
        "4.9999),"
        "('s2', 'g2', 5), ('s1', 'g3', 0)"));
    const auto warned = [&](const char *shop) {
        QStringList rows;
        for (const QVariantList &row :
             Db().query(QStringLiteral("exec PRO_JXC_QTYWARN %1,NULL,NULL").arg(QLatin1String(shop))).rows)
            rows << row.value(0).toString() + QLatin1Char('/') + row.value(3).toString();
        return rows.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(warned("'-1'"), "");   // no WarnQty: no warning
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='5' where NAME='WarnQty'"));
    EXPECT_EQ(warned("'-1'"), "s1/G1 s2/G1");
    // '-1' and '' both mean every shop.
    EXPECT_EQ(warned("''"), "s1/G1 s2/G1");
    EXPECT_EQ(warned("'s2'"), "s2/G1");
    // The argument is one string literal whose text holds a quote and more SQL; it must be taken
    // as a shop ID, which matches no shop.
    EXPECT_EQ(warned("'s1'' or 1=1 --'"), "");
}

// The shipped report queries with their placeholders filled as the report
// window fills them: '' is no bound, the end day counts whole and the next
// day's midnight belongs to the next day.
TEST_F(FiguresProcedureTest, ShippedReportQueriesReadEmptyAsNoBoundAndTheWholeEndDay)
{
    Db().execute(QStringLiteral(
        "insert into T_L_JBSUM(ID, CREATEUSER, CREATEDATE, ENDDATE) values('j1', 'u1', '2026-03-01 23:59:59', "
        "'2026-03-01 23:59:59'), ('j2', 'u1', '2026-03-02 08:00:00', '2026-03-02 08:00:00'), "
        "('j3', 'u1', '2026-03-01 23:59:59', '2026-03-02 00:00:00')"));
    // RPTSQL holds the report's query with placeholders such as {ENDDATE_B}, filled below by plain
    // text replacement with a quoted day or ''.
    const QString handovers = Scalar("select RPTSQL from T_DD_MOD_TABLE where MOD='VIW_T_L_JBSUM'");
    const struct {
        const char *begin, *end, *ids;
    } cases[] = {
        {"''", "''", "j2 j3 j1"},
        {"'2026-03-01'", "'2026-03-01'", "j1"},
        {"'2026-03-02'", "''", "j2 j3"},
        {"''", "'2026-03-01'", "j1"},
    };
    // j1 ends at the first day's last second, j2 at 08:00 of the second day, and j3 at the
    // midnight between, which belongs to the second day. Rows come in the query's own order,
    // latest end first; '' leaves that side open, and an end day keeps its last second.
    for (const auto &c : cases) {
        QString sql = handovers;
        sql.replace("{ENDDATE_B}", QLatin1String(c.begin)).replace("{ENDDATE_E}", QLatin1String(c.end));
        QStringList ids;
        for (const QVariantList &row : Db().query(sql).rows)
            ids << row.value(0).toString();
        EXPECT_EQ(ids.join(' ').toStdString(), c.ids) << c.begin << " " << c.end;
    }
    QString warning = Scalar("select RPTSQL from T_DD_MOD_TABLE where MOD='RPT_JXC_WARN'");
    // The stock warning report only has to run with an empty shop.
    EXPECT_NO_THROW(Db().query(warning.replace("{T_L_SHOP_ID}", "''")));
}

// Every statement of the figures, the handover's checks and the shift check
// of a bill's cancellation searches an index of the shipped database.
TEST(FiguresPlanTest, EveryStatementSearchesAnIndex)
{
    // A reader of a WAL file leaves its -wal and -shm beside it: a copy keeps
    // them out of the build's shipped folder.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("PV_TESSVIK.mdf"));
    // The copy must succeed before the script reads it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/PV_TESSVIK.mdf"), copy));
    QProcess python;
    // The script gets the copy's path and, as read below, prints one plan per line with its steps
    // joined by " | ".
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TESSVIK_SOURCE_DIR "/tests/database/figures_plans.py"), copy});
    // The assertion stops the test if the script does not finish in time, instead of checking an
    // empty output.
    ASSERT_TRUE(python.waitForFinished(kProcessWaitMs));
    const QStringList plans = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // 25 statements are expected; on a mismatch the script's error output is shown.
    EXPECT_EQ(plans.size(), 25) << python.readAllStandardError().toStdString();
    // Only index searches and a temporary B-tree for grouping pass; any other step, such as a SCAN
    // that reads a whole table, fails the plan.
    for (const QString &plan : plans)
        for (const QString &step : plan.split(QStringLiteral(" | ")))
            EXPECT_TRUE(step.startsWith("SEARCH") || step.startsWith("USE TEMP B-TREE FOR GROUP BY"))
                << plan.toStdString();
}

}   // namespace
