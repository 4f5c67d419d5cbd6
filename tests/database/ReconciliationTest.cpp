// A mixed day through the saving procedures, then every balance, points,
// count balance and stock reconciled from the bills that moved it, and the
// till rows against the handover's figures, to the fen.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

class ReconciliationTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', '001', 'Ann', 50, 100, "
            "'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M2', '002', 'Bo', 80, 0, "
            "'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M3', '003', 'Cy', 40.26, 0) "
            "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10) "
            "insert into T_L_ALIPAY(ID, out_trade_no, total_amount) values('a1', 'TJ', 100) "
            "insert into T_L_ALIPAY(ID, out_trade_no, total_amount) values('a2', 'TQ', 9.99) "
            "insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p1', 'TP', 70) "
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('C5', N'五元券', 5, 5) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('C5', 'CP3', 1, getdate())");
    }

    static void Run(const char *sql) { MainConn->Direct().execute(QString::fromUtf8(sql)); }

    // The exact sum of the amounts a query lists (one column).
    static Currency Sum(const QString &sql)
    {
        Currency sum;
        for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
            Currency value;
            EXPECT_TRUE(Currency::Parse(row.value(0).toString(), value)) << sql.toStdString();
            sum = sum + value;
        }
        return sum;
    }

    static Currency Stored(const QString &sql) { return Sum(sql); }

    static QString Bills(const QString &member)
    {
        return QStringLiteral("(select ID from T_L_COST where T_L_CLIENT_ID='%1' union select ID from T_L_CHARGE "
                              "where T_L_CLIENT_ID='%1')")
            .arg(member);
    }

    // The opening value plus the signed sum of every bill that moved the balance.
    static Currency BalanceFromBills(const QString &member, const char *opening)
    {
        const auto sum = [&member](const char *sql) {
            return Sum(QString::fromUtf8(sql).replace(QLatin1String("{m}"), member));
        };
        Currency balance;
        EXPECT_TRUE(Currency::Parse(QLatin1String(opening), balance));
        return balance
               + sum("select cast(AMT as nvarchar(40)) from T_L_CHARGE where T_L_CLIENT_ID='{m}' and "
                     "CHARGETYPE='CZCZ'")
               - Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_D_COSTCASH where PAYTYPE='CARD' and "
                                    "BILLID in %1")
                         .arg(Bills(member)))
               + sum("select cast(AMT as nvarchar(40)) from T_L_CHANGEAMT where T_L_CLIENT_ID='{m}'")
               + sum("select cast(AMT as nvarchar(40)) from T_L_MOVEAMT where T_L_CLIENT_ID2='{m}'")
               - sum("select cast(AMT as nvarchar(40)) from T_L_MOVEAMT where T_L_CLIENT_ID='{m}'")
               - sum("select cast(CLOSEDAMT as nvarchar(40)) from T_L_BACK where T_L_CLIENT_ID='{m}'")
               + sum("select cast(isnull(STARTAMT,0) as nvarchar(40)) from T_L_CLIENT where ID='{m}'");
    }

    // The figure of the operator's shift as the handover computes it.
    static Currency Figure(const char *name)
    {
        const ResultSet figures = MainConn->Direct().query(
            QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2100-01-01','-1'"));
        Currency value;
        EXPECT_TRUE(Currency::Parse(figures.value(0, QLatin1String(name)).toString(), value)) << name;
        return value;
    }

    static Currency TillRows(const char *condition)
    {
        return Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_D_COSTCASH where %1")
                       .arg(QLatin1String(condition)));
    }
};

TEST_F(ReconciliationTest, AMixedDayReconcilesFromItsBillsToTheFen)
{
    // Top-ups with a gift, sales of every kind, transfers, adjustments,
    // count top-ups and consumption, openings, a clearing, a return and
    // cancelled bills.
    Run("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',120,20,100,'',100,100,0,'',0,'',0");
    Run("exec PRO_SAVECOSTAMT 'KS1','M1','s1','-1','',50,'',50,30,0.5,50,20,0,'',0,'',0.5");
    Run("exec PRO_SAVECOSTGOODSAMT 'XF1','M2','s1','-1','',' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, "
        "SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''XF1-1'',''XF1'',''g1'',10.005,1,3,10.01,30.03)',30.03,'',"
        "30.03,10.03,0,0,0,20,'6222',0,'',0");
    Run("exec PRO_SAVEMOVEAMT 'MA1','M1','s1','-1',15.5,'M2',''");
    Run("exec PRO_SAVECHANGEAMT 'CA1','M3','s1','-1',40.26,47.76,7.5,''");
    Run("exec PRO_SAVECHANGEJF 'CJ1','M2','s1','-1',3,30,33,''");
    Run("exec PRO_SAVEMOVEJF 'MJ1','M1','s1','-1',3,'M3',''");
    Run("exec PRO_SAVECHARGEJC 'JC1','M1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,'TJ',100,0,'',0,"
        "'2030-01-01'");
    Run("exec PRO_SAVECHARGEJC 'JC2','M2','s1','-1','j1','r1',100,1,10,'',100,20,0,80,0,'',0,'',0");
    Run("exec PRO_SAVECOSTJC 'JX1','M2','s1','-1','','j1',2,''");
    Run("exec PRO_SAVECHANGEJC 'CC1','j1','M2','s1','-1',8,9,1,''");
    Run("insert into T_L_STARTAMT(T_L_CLIENT_ID, AMT) values('M3', 12.34) exec PRO_RESETAMT 'M3'");
    Run("insert into T_L_STARTJF(T_L_CLIENT_ID, JF) values('M2', 9) exec PRO_RESETJF 'M2', '-1', '-1'");
    Run("exec PRO_SAVECLEARJF 'CL1','M1','s1','-1',0,2,0,'clear'");
    Run("exec PRO_SAVERETURNCARD 'BK1','M3','s1','-1',60,0,'partial'");
    Run("exec PRO_SAVECOSTAMT 'KS2','M2','s1','-1','',19.99,'',19.99,10,0,0,0,0,'',0,'',0,'TQ',9.99,0");
    // Personal Alipay alone and beside a Pavlen scan, a coupon, an overdraft
    // and the top-up that raises it, and a member imported with balances.
    Run("exec PRO_SAVECOSTAMT 'PA1','M1','s1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'',20,0,'',0,0");
    Run("exec PRO_SAVECOSTAMT 'PX1','M1','s1','-1','',100,'',100,0,0,0,0,0,'',0,'',0,'TP',30,0,'',0,70");
    Run("exec PRO_SAVECOSTAMT 'CP1','M1','s1','-1','',20,'',20,0,0,0,15,0,'',0,'',0,'',0,0,'CP3',5,0");
    Run("update T_F_ACCOPT set VALUE='1' where NAME='CanTouZhi' "
        "exec PRO_SAVECOSTAMT 'OD1','M2','s1','-1','',100,'',100,100,0,0,0,0,'',0,'',0 "
        "update T_F_ACCOPT set VALUE='0' where NAME='CanTouZhi'");
    Run("exec PRO_SAVECHARGEAMT 'OD2','M2','s1','-1',20,0,20,'',20,20,0,'',0,'',0");
    Run("insert into T_L_CLIENT(ID, CODE, NAME) values('M4', '004', 'Di') exec PRO_IMPORTCLIENTAMT 'M4', 12.34, 7");
    // Both scanned bills refunded and cancelled.
    Run("update T_L_ALIPAY set IsReturn=1, ReturnEmploy='-1' exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a1' "
        "exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a2'");

    const struct {
        const char *member;
        const char *openingAmt;
        const char *openingJf;
    } members[] = {{"M1", "50", "100"}, {"M2", "80", "0"}, {"M3", "40.26", "0"}, {"M4", "0", "0"}};
    for (const auto &m : members) {
        const QString id = QLatin1String(m.member);
        SCOPED_TRACE(m.member);
        EXPECT_EQ(Stored(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_CLIENT where ID='%1'").arg(id)),
                  BalanceFromBills(id, m.openingAmt));
        EXPECT_EQ(Stored(QStringLiteral("select cast(JF as nvarchar(40)) from T_L_CLIENT where ID='%1'").arg(id)),
                  Stored(QStringLiteral("select '%1' union all select cast(JF as nvarchar(40)) from T_L_JF where "
                                        "T_L_CLIENT_ID='%2'")
                             .arg(QLatin1String(m.openingJf), id)));
        // The consumption total as stored, not as a text rounded on the way.
        EXPECT_EQ(Scalar(QStringLiteral("select isnull(COSTAMT,0) from T_L_CLIENT where ID='%1'").arg(id)),
                  Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_COST where T_L_CLIENT_ID='%1'").arg(id))
                      .ToText());
        EXPECT_EQ(
            Stored(
                QStringLiteral("select cast(TIMES as nvarchar(40)) from T_L_JC_LAST where T_L_CLIENT_ID='%1'").arg(id)),
            Sum(QStringLiteral("select cast(D.TIMES as nvarchar(40)) from T_L_CHARGEJCD D join T_L_CHARGE B on "
                               "B.ID=D.MID where B.T_L_CLIENT_ID='%1'")
                    .arg(id))
                - Sum(QStringLiteral("select cast(D.TIMES as nvarchar(40)) from T_L_COSTJCD D join T_L_COST B on "
                                     "B.ID=D.MID where B.T_L_CLIENT_ID='%1'")
                          .arg(id))
                + Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_CHANGEJC where T_L_CLIENT_ID='%1'")
                          .arg(id)));
    }
    // The figures the handover takes are the till rows', by operation and tender.
    EXPECT_EQ(Figure("CARDCOST"), TillRows("PAYTYPE='CARD'"));
    EXPECT_EQ(Figure("BANKCOST"), TillRows("PAYTYPE='BANK'"));
    EXPECT_EQ(Figure("JFCOST"), TillRows("PAYTYPE='JF'"));
    EXPECT_EQ(Figure("ALIPAYCOST"), TillRows("PAYTYPE='ALIPAY'"));
    EXPECT_EQ(Figure("CHARGEIN"), TillRows("PAYTYPE='CASH' and CALLTYPE in ('CZCZ','JCCZ','TCCZ')"));
    EXPECT_EQ(Figure("COSTIN"), TillRows("PAYTYPE='CASH' and CALLTYPE in ('KSXF','SPXF','JSXF')"));
    EXPECT_EQ(Figure("BACKIN"), TillRows("PAYTYPE='CASH' and CALLTYPE='BACKCARD'"));
    // And the till rows are the bills' own tenders.
    EXPECT_EQ(TillRows("PAYTYPE='CASH' and CALLTYPE in ('KSXF','SPXF')"),
              Sum(QStringLiteral("select cast(CASHCOST as nvarchar(40)) from T_L_COST")));
    EXPECT_EQ(TillRows("PAYTYPE='CARD' and CALLTYPE in ('KSXF','SPXF')"),
              Sum(QStringLiteral("select cast(CARDCOST as nvarchar(40)) from T_L_COST")));
    EXPECT_EQ(Figure("CHARGEIN").ToText(), QStringLiteral("200"));
    EXPECT_EQ(Stored(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_CLIENT where ID='M2'")).ToText(),
              QStringLiteral("-14.53"));
    // The stock is the opening less the goods the shop's bills sold.
    EXPECT_EQ(Stored(QStringLiteral("select cast(QTY as nvarchar(40)) from T_L_STOCK where T_L_SHOP_ID='s1' and "
                                    "T_L_GOODS_ID='g1'")),
              Currency::FromUnits(10 * Currency::UnitsPerWhole)
                  - Sum(QStringLiteral("select cast(D.QTY as nvarchar(40)) from T_L_COSTD D join T_L_COST B on "
                                       "B.ID=D.MID where B.T_L_SHOP_ID='s1' and D.T_L_GOODS_ID='g1'")));
    EXPECT_EQ(Stored(QStringLiteral("select cast(FORFEITAMT as nvarchar(40)) from T_L_BACK")).ToText(),
              QStringLiteral("0.1"));
}

}   // namespace
