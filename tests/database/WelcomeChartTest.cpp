// The welcome charts on the shipped database: a day of sales saved through
// their own procedures shows in today's counts and, per tender, as the shift
// handover sums them; a cancelled sale counts nowhere; earlier days keep
// their values.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QString kStoredTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

class WelcomeChartTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '001', 'Ann', 500, 1000) "
            "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_GOODS(ID, CODE, NAME, DHJF) values('g1', 'G1', 'Tea', 100) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('b1', 'c1', 'j1', 5) "
            "insert into T_L_GOODS_JS(ID, CODE, NAME, JF, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2, TOPAMT) values"
            "('js', 'J1', N'台球', 0, 60, N'分钟', 15, 60, N'分钟', 15, 0)");
    }

    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // A chart's rows, "day v1 v2 ..." with money to the fen.
    QStringList Chart(const char *procedure)
    {
        const ResultSet chart = MainConn->Direct().query(QStringLiteral("exec ") + QLatin1String(procedure));
        QStringList rows;
        for (const QVariantList &row : chart.rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 2)
                                                               : value.toString());
            rows << values.join(QLatin1Char(' '));
        }
        return rows;
    }

    // The handover's figures of operator -1 over today, by name.
    QMap<QString, double> HandoverToday()
    {
        const QDate today = QDate::currentDate();
        const ResultSet figures = MainConn->Direct().query(
            QStringLiteral("exec PRO_GETCALCSUM '%1','%2','-1'")
                .arg(today.startOfDay().toString(kStoredTime), today.addDays(1).startOfDay().toString(kStoredTime)));
        QMap<QString, double> named;
        for (int i = 0; i < figures.columns.size(); ++i)
            named.insert(figures.columns.at(i).name, figures.rows.value(0).value(i).toDouble());
        return named;
    }

    // Checks in the timed item 90 minutes ago and checks it out now.
    QString TimedCheckOut(const QString &id, const QString &tenders)
    {
        const QDateTime now = QDateTime::currentDateTime();
        Run(QStringLiteral("insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) "
                           "values('%1', 'c1', '%2', 'js', 's1')")
                .arg(id, now.addSecs(-90 * 60).toString(kStoredTime)));
        return QStringLiteral("exec PRO_SAVECOSTJS '%1','%1','c1','s1','-1','',30,'%2',%3")
            .arg(id, now.toString(kStoredTime), tenders);
    }

    // One sale of each kind, with mixed tenders, by operator -1; the round
    // tells the bills and payments of one call from another's.
    void SellOneOfEachKind(const QString &round)
    {
        const QStringList sales{
            // Goods: card 10, cash 20 given with 5 change, WeChat Pay 25.
            QStringLiteral("insert into T_L_WXPAY(ID, out_trade_no, total_fee) values('w%1', 'TG%1', 25)"),
            QStringLiteral("exec PRO_SAVECOSTGOODSAMT 'k%1','c1','s1','-1','',' insert into T_L_COSTD(ID, MID, "
                           "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''L%1'',''k%1'',''g1'',10,1,5,"
                           "10,50)',50,'',50,10,0,0,20,0,'',0,'',5,'TG%1',0,25"),
            // Quick: points money 0.5 (50 points), bank 9.5, other 5, Alipay 5.
            QStringLiteral("insert into T_L_ALIPAY(ID, out_trade_no, total_amount) values('a%1', 'TQ%1', 5)"),
            QStringLiteral("exec PRO_SAVECOSTAMT 'q%1','c1','s1','-1','',20,'',20,0,0.5,50,0,9.5,'6222',5,'gift',0,"
                           "'TQ%1',5,0"),
            QStringLiteral("exec PRO_SAVECOSTJC 'n%1','c1','s1','-1','','j1',2,'wash'"),
            QStringLiteral("exec PRO_SAVEJFDH 'x%1','c1','-1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, "
                           "DHJF, QTY, JF) values(''e%1'',''x%1'',''g1'',100,1,100)',100,'swap'")};
        for (const QString &sale : sales)
            Run(sale.arg(round));
        // Timed: card 12, cash 18.
        Run(TimedCheckOut(QStringLiteral("t") + round, QStringLiteral("30,12,0,0,18,0,'',0,'',0")));
    }

    // Every bill and till row of the day moved to yesterday.
    void MoveTodayToYesterday()
    {
        for (const char *table : {"T_L_COST", "T_L_JFDH", "T_D_COSTCASH", "T_L_CLIENT"})
            Run(QStringLiteral("update %1 set CREATEDATE=dateadd(day,-1,CREATEDATE) where CREATEDATE is not null")
                    .arg(QLatin1String(table)));
    }
};

}   // namespace

TEST_F(WelcomeChartTest, TodaysSalesShowByKindAndTenderAsTheHandoverSumsThem)
{
    const QStringList untouched = Chart("PRO_GETMAINCHART1");
    SellOneOfEachKind(QStringLiteral("1"));
    const QStringList counts = Chart("PRO_GETMAINCHART");
    const QStringList takings = Chart("PRO_GETMAINCHART1");
    const QString today = QDate::currentDate().toString(QStringLiteral("MM-dd"));
    ASSERT_EQ(counts.size(), 7);
    EXPECT_EQ(counts.last(), today + QStringLiteral(" 0 2 1 1 1"));
    EXPECT_EQ(takings.last(), today + QStringLiteral(" 33.00 22.00 0.50 9.50 5.00 25.00 5.00"));
    EXPECT_EQ(takings.mid(0, 6), untouched.mid(0, 6));

    const QMap<QString, double> handover = HandoverToday();
    double cash = 0;
    for (const char *figure : {"NEWCLIENTIN", "CARDSALEIN", "CHARGEIN", "CHANGEIN", "BACKIN", "COSTIN"})
        cash += handover.value(QLatin1String(figure));
    QStringList sums{today, QString::number(cash, 'f', 2)};
    for (const char *figure : {"CARDCOST", "JFCOST", "BANKCOST", "OTHERCOST", "WXPAYCOST", "ALIPAYCOST"})
        sums << QString::number(handover.value(QLatin1String(figure)), 'f', 2);
    EXPECT_EQ(takings.last(), sums.join(QLatin1Char(' ')));
}

TEST_F(WelcomeChartTest, ACancelledSaleLeavesTheChartsAndYesterdayKeepsItsValues)
{
    SellOneOfEachKind(QStringLiteral("1"));
    MoveTodayToYesterday();
    const QStringList countsBefore = Chart("PRO_GETMAINCHART");
    const QStringList takingsBefore = Chart("PRO_GETMAINCHART1");
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("MM-dd"));
    EXPECT_EQ(countsBefore.value(5), yesterday + QStringLiteral(" 0 2 1 1 1"));

    // A sale of today paid by WeChat Pay, refunded and cancelled from its report.
    Run("insert into T_L_WXPAY(ID, out_trade_no, total_fee) values('wc', 'TWC', 50)");
    Run("exec PRO_SAVECOSTGOODSAMT 'k2','c1','s1','-1','',' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, "
        "DISCRATE, QTY, PRICE, AMT) "
        "values(''L2'',''k2'',''g1'',10,1,5,10,50)',50,'',50,0,0,0,0,0,'',0,'',0,'TWC',0,50");
    EXPECT_NE(Chart("PRO_GETMAINCHART1"), takingsBefore);
    Run("update T_L_WXPAY set IsReturn=1, ReturnEmploy='-1' where ID='wc'");
    Run("exec PRO_DELETE_RPT_WXPAY_DETAIL 'wc'");
    EXPECT_EQ(Chart("PRO_GETMAINCHART"), countsBefore);
    EXPECT_EQ(Chart("PRO_GETMAINCHART1"), takingsBefore);

    // Today's sales leave yesterday as it was.
    SellOneOfEachKind(QStringLiteral("3"));
    const QStringList counts = Chart("PRO_GETMAINCHART");
    EXPECT_EQ(counts.mid(0, 6), countsBefore.mid(0, 6));
    EXPECT_EQ(Chart("PRO_GETMAINCHART1").mid(0, 6), takingsBefore.mid(0, 6));
}
