// A mixed day through the saving procedures, then every balance, points,
// count balance and stock reconciled from the bills that moved it, and the
// till rows against the handover's figures, to the fen.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class ReconciliationTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // One batch seeds every fixture row. The out_trade_no values 'TJ', 'TQ' and 'TP' and the
        // coupon code 'CP3' are the keys that later procedure calls in the mixed-day test pass.
        // Members M1 and M2 get level 'lv'; M3 gets none.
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

    // Takes the text as UTF-8 so the N'…' Chinese literals reach the engine intact, then runs it
    // on the direct connection. A SqlError from the engine is not caught here, so a refused
    // statement aborts the test step.
    static void Run(const char *sql) { Run(QString::fromUtf8(sql)); }
    static void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // The exact sum of the amounts a query lists (one column).
    static Currency Sum(const QString &sql)
    {
        // Each row's first column is parsed from text into Currency. That is why every caller
        // casts to nvarchar(40): the amounts then add exactly, with no double rounding. A row that
        // fails to parse is still added, and the query is recorded beside the failure. A query
        // with no rows returns the default-constructed Currency.
        Currency sum;
        for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
            Currency value;
            EXPECT_TRUE(Currency::Parse(row.value(0).toString(), value)) << sql.toStdString();
            sum = sum + value;
        }
        return sum;
    }

    // The same exact sum as Sum, named for the side of a comparison that reads a stored figure
    // rather than rebuilding it. With one matching row it is that row's value.
    static Currency Stored(const QString &sql) { return Sum(sql); }

    static QString Bills(const QString &member)
    {
        // Builds a subquery over the member's consumption and top-up bills together; the member id
        // fills both %1 places. The union drops a repeated ID, so a till row is never matched
        // twice through it.
        return QStringLiteral("(select ID from T_L_COST where T_L_CLIENT_ID='%1' union select ID from T_L_CHARGE "
                              "where T_L_CLIENT_ID='%1')")
            .arg(member);
    }

    // The opening value plus the signed sum of every bill that moved the balance.
    static Currency BalanceFromBills(const QString &member, const char *opening)
    {
        // Substitutes the member for {m} in a query before summing it. The till-row term below
        // calls Sum directly because it needs the Bills subquery through %1 instead.
        const auto sum = [&member](const char *sql) {
            return Sum(QString::fromUtf8(sql).replace(QLatin1String("{m}"), member));
        };
        // The opening comes from text, like every other term, so a value such as "40.26" is exact.
        Currency balance;
        EXPECT_TRUE(Currency::Parse(QLatin1String(opening), balance));
        // Adds CZCZ top-ups, incoming moves (T_L_CLIENT_ID2), T_L_CHANGEAMT amounts and STARTAMT,
        // and takes off CARD till rows of the member's bills, outgoing moves and CLOSEDAMT. For
        // example, move MA1 of 15.5 counts −15.5 on the member in T_L_CLIENT_ID and +15.5 on the
        // one in T_L_CLIENT_ID2.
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
        // The date range and the '-1' argument span every row the test writes. Only row 0 is read,
        // and the column is chosen by name.
        const ResultSet figures = MainConn->Direct().query(
            QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2100-01-01','-1'"));
        Currency value;
        // A column that is missing or fails to parse is reported with its name, so a wrong figure
        // name shows up as a failure.
        EXPECT_TRUE(Currency::Parse(figures.value(0, QLatin1String(name)).toString(), value)) << name;
        return value;
    }

    static Currency TillRows(const char *condition)
    {
        // The caller's condition goes into the where clause as written, so it can combine PAYTYPE
        // with CALLTYPE lists.
        return Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_D_COSTCASH where %1")
                       .arg(QLatin1String(condition)));
    }

    // The member's balance, points, consumption total and count balances
    // from the bills and records that moved them.
    void ExpectMemberReconciled(const QString &id, const char *openingAmt, const char *openingJf)
    {
        // Labels every failure below with the member, because the helper runs once per member in a
        // loop.
        SCOPED_TRACE(id.toStdString());
        // Compares the stored balance with the opening plus every signed movement rebuilt from the
        // bills.
        EXPECT_EQ(Stored(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_CLIENT where ID='%1'").arg(id)),
                  BalanceFromBills(id, openingAmt));
        // The opening JF is a literal first row, and every T_L_JF row follows. Union all keeps
        // equal values, so two rows of 3 both count. With opening "100" and those two rows the
        // expected total is 106.
        EXPECT_EQ(Stored(QStringLiteral("select cast(JF as nvarchar(40)) from T_L_CLIENT where ID='%1'").arg(id)),
                  Stored(QStringLiteral("select '%1' union all select cast(JF as nvarchar(40)) from T_L_JF where "
                                        "T_L_CLIENT_ID='%2'")
                             .arg(QLatin1String(openingJf), id)));
        // The consumption total as stored, not as a text rounded on the way.
        EXPECT_EQ(Scalar(QStringLiteral("select isnull(COSTAMT,0) from T_L_CLIENT where ID='%1'").arg(id)),
                  Sum(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_COST where T_L_CLIENT_ID='%1'").arg(id))
                      .ToText());
        // Sums over every count goods of the member at once: top-up TIMES on the member's charges,
        // minus consumed TIMES on the member's costs, plus T_L_CHANGEJC AMT, compared with the
        // total of the member's T_L_JC_LAST rows.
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

    // The shop's stock of the goods: its opening less what the standing
    // sales and exchanges took (the lines that moved stock when saved).
    void ExpectStockReconciled(const char *goods, int opening)
    {
        // The opening is scaled by UnitsPerWhole to build a Currency of whole pieces. Lines whose
        // STOCKMOVED is null count as moved, and union all keeps equal quantities from sales and
        // exchanges alike. For example, an opening of 10 less XF1's 3 of g1 leaves 7 if nothing
        // else moved it.
        EXPECT_EQ(Stored(QStringLiteral("select cast(QTY as nvarchar(40)) from T_L_STOCK where T_L_SHOP_ID='s1' and "
                                        "T_L_GOODS_ID='%1'")
                             .arg(QLatin1String(goods))),
                  Currency::FromUnits(opening * Currency::UnitsPerWhole)
                      - Sum(QStringLiteral("select cast(D.QTY as nvarchar(40)) from T_L_COSTD D join T_L_COST B on "
                                           "B.ID=D.MID where B.T_L_SHOP_ID='s1' and D.T_L_GOODS_ID='%1' and "
                                           "isnull(D.STOCKMOVED,1)=1 union all select cast(D.QTY as nvarchar(40)) "
                                           "from T_L_COSTJFD D join T_L_JFDH B on B.ID=D.MID where B.T_L_SHOP_ID='s1' "
                                           "and D.T_L_GOODS_ID='%1' and isnull(D.STOCKMOVED,1)=1")
                                .arg(QLatin1String(goods))));
    }
};

// Each save runs on the direct connection in the order written. Later calls depend on earlier
// ones: JX1 consumes counts that JC2 topped up, and the refund at the end cancels bills saved
// earlier.
TEST_F(ReconciliationTest, AMixedDayReconcilesFromItsBillsToTheFen)
{
    // Top-ups with a gift, sales of every kind, transfers, adjustments,
    // count top-ups and consumption, openings, a clearing, a return and
    // cancelled bills.
    Run("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',120,20,100,'',100,100,0,'',0,'',0");
    Run("exec PRO_SAVECOSTAMT 'KS1','M1','s1','-1','',50,'',50,30,0.5,50,20,0,'',0,'',0.5");
    // The goods line travels as text inside the call, with its quotes doubled. Its QTY of 3 for g1
    // is what the stock check subtracts.
    Run("exec PRO_SAVECOSTGOODSAMT 'XF1','M2','s1','-1','',' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, "
        "SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''XF1-1'',''XF1'',''g1'',10.005,1,3,10.01,30.03)',30.03,'',"
        "30.03,10.03,0,0,0,20,'6222',0,'',0");
    Run("exec PRO_SAVEMOVEAMT 'MA1','M1','s1','-1',15.5,'M2',''");
    Run("exec PRO_SAVECHANGEAMT 'CA1','M3','s1','-1',40.26,47.76,7.5,''");
    Run("exec PRO_SAVECHANGEJF 'CJ1','M2','s1','-1',3,30,33,''");
    Run("exec PRO_SAVEMOVEJF 'MJ1','M1','s1','-1',3,'M3',''");
    // JC1 is tied to the Alipay row 'TJ', which the refund at the end cancels.
    Run("exec PRO_SAVECHARGEJC 'JC1','M1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,'TJ',100,0,'',0,"
        "'2030-01-01'");
    Run("exec PRO_SAVECHARGEJC 'JC2','M2','s1','-1','j1','r1',100,1,10,'',100,20,0,80,0,'',0,'',0");
    Run("exec PRO_SAVECOSTJC 'JX1','M2','s1','-1','','j1',2,''");
    Run("exec PRO_SAVECHANGEJC 'CC1','j1','M2','s1','-1',8,9,1,''");
    // The start-amount row and the reset go in one batch, so PRO_RESETAMT finds M3's row.
    // BalanceFromBills adds the client's STARTAMT.
    Run("insert into T_L_STARTAMT(T_L_CLIENT_ID, AMT) values('M3', 12.34) exec PRO_RESETAMT 'M3'");
    Run("insert into T_L_STARTJF(T_L_CLIENT_ID, JF) values('M2', 9) exec PRO_RESETJF 'M2', '-1', '-1'");
    Run("exec PRO_SAVECLEARJF 'CL1','M1','s1','-1',0,2,0,'clear'");
    Run("exec PRO_SAVERETURNCARD 'BK1','M3','s1','-1',60,0,'partial'");
    // KS2 is tied to Alipay row 'TQ' (9.99), which is also cancelled at the end.
    Run("exec PRO_SAVECOSTAMT 'KS2','M2','s1','-1','',19.99,'',19.99,10,0,0,0,0,'',0,'',0,'TQ',9.99,0");
    // Personal Alipay alone and beside a Pavlen scan, a coupon, an overdraft
    // and the top-up that raises it, and a member imported with balances.
    Run("exec PRO_SAVECOSTAMT 'PA1','M1','s1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'',20,0,'',0,0");
    // PX1 names the Pavlen row 'TP' beside the personal Alipay part.
    Run("exec PRO_SAVECOSTAMT 'PX1','M1','s1','-1','',100,'',100,0,0,0,0,0,'',0,'',0,'TP',30,0,'',0,70");
    // CP1 spends coupon CP3, which SetUp inserted with ISSEND set.
    Run("exec PRO_SAVECOSTAMT 'CP1','M1','s1','-1','',20,'',20,0,0,0,15,0,'',0,'',0,'',0,0,'CP3',5,0");
    // CanTouZhi is set to 1 only around OD1 and reset in the same batch, so every later call runs
    // with it at '0'.
    Run("update T_F_ACCOPT set VALUE='1' where NAME='CanTouZhi' "
        "exec PRO_SAVECOSTAMT 'OD1','M2','s1','-1','',100,'',100,100,0,0,0,0,'',0,'',0 "
        "update T_F_ACCOPT set VALUE='0' where NAME='CanTouZhi'");
    Run("exec PRO_SAVECHARGEAMT 'OD2','M2','s1','-1',20,0,20,'',20,20,0,'',0,'',0");
    // M4 is inserted with no AMT or JF, and its figures come only through PRO_IMPORTCLIENTAMT.
    // That is why its openings below are "0".
    Run("insert into T_L_CLIENT(ID, CODE, NAME) values('M4', '004', 'Di') exec PRO_IMPORTCLIENTAMT 'M4', 12.34, 7");
    // Both scanned bills refunded and cancelled.
    Run("update T_L_ALIPAY set IsReturn=1, ReturnEmploy='-1' exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a1' "
        "exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a2'");

    // The openings here must match SetUp's inserts: M1 50/100, M2 80/0, M3 40.26/0.
    const struct {
        const char *member;
        const char *openingAmt;
        const char *openingJf;
    } members[] = {{"M1", "50", "100"}, {"M2", "80", "0"}, {"M3", "40.26", "0"}, {"M4", "0", "0"}};
    for (const auto &m : members)
        ExpectMemberReconciled(QLatin1String(m.member), m.openingAmt, m.openingJf);
    // The figures the handover takes are the till rows', by operation and tender.
    EXPECT_EQ(Figure("CARDCOST"), TillRows("PAYTYPE='CARD'"));
    EXPECT_EQ(Figure("BANKCOST"), TillRows("PAYTYPE='BANK'"));
    EXPECT_EQ(Figure("JFCOST"), TillRows("PAYTYPE='JF'"));
    EXPECT_EQ(Figure("ALIPAYCOST"), TillRows("PAYTYPE='ALIPAY'"));
    // Cash is split by CALLTYPE group, so a top-up counted as a sale, or the reverse, fails one of
    // these three.
    EXPECT_EQ(Figure("CHARGEIN"), TillRows("PAYTYPE='CASH' and CALLTYPE in ('CZCZ','JCCZ','TCCZ')"));
    EXPECT_EQ(Figure("COSTIN"), TillRows("PAYTYPE='CASH' and CALLTYPE in ('KSXF','SPXF','JSXF')"));
    EXPECT_EQ(Figure("BACKIN"), TillRows("PAYTYPE='CASH' and CALLTYPE='BACKCARD'"));
    // And the till rows are the bills' own tenders.
    EXPECT_EQ(TillRows("PAYTYPE='CASH' and CALLTYPE in ('KSXF','SPXF')"),
              Sum(QStringLiteral("select cast(CASHCOST as nvarchar(40)) from T_L_COST")));
    // Only KSXF and SPXF rows are compared with T_L_COST's CARDCOST, the same pair the cash check
    // uses.
    EXPECT_EQ(TillRows("PAYTYPE='CARD' and CALLTYPE in ('KSXF','SPXF')"),
              Sum(QStringLiteral("select cast(CARDCOST as nvarchar(40)) from T_L_COST")));
    // Fixed figures catch an error that both sides of an equality would share, such as one rule
    // applied wrongly to the bills and to the till alike.
    EXPECT_EQ(Figure("CHARGEIN").ToText(), QStringLiteral("200"));
    EXPECT_EQ(Stored(QStringLiteral("select cast(AMT as nvarchar(40)) from T_L_CLIENT where ID='M2'")).ToText(),
              QStringLiteral("-14.53"));
    // The stock is the opening less the goods the shop's bills sold.
    ExpectStockReconciled("g1", 10);
    // T_L_BACK holds only BK1's row, so its FORFEITAMT is read as a single value.
    EXPECT_EQ(Stored(QStringLiteral("select cast(FORFEITAMT as nvarchar(40)) from T_L_BACK")).ToText(),
              QStringLiteral("0.1"));
}

// What set a count balance's end date: a top-up line (its bill) or a 延期
// (no bill), with the date it set ('' for none).
struct EndDateSetter {
    // Empty for a 延期 entry, so cancelling a bill never removes that entry.
    QString bill;
    // Empty when the setter cleared the end date; the check then expects "-".
    QString date;
};

// Random bills of every kind and cancels of any standing one, in any order,
// from a fixed seed; then each member, stock and count balance reconciled
// from the standing bills, and each count balance ending when the last of
// its standing top-up lines and 延期 says (with none standing, when it did
// before the first).
TEST_F(ReconciliationTest, RandomBillsAndCancelsLeaveWhatTheStandingBillsSay)
{
    // Adds a second count goods, a package p1 holding j1×5 and j2×3, and a service goods sv. It
    // sets the exchange values 10 for g1 and 5 for sv. Stock goes to 1000, which more than covers
    // 400 steps of sales of at most 2 each.
    Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('j2', 'AM', N'按摩') "
        "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', 'pack', 150) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'j1', 5) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1b', 'p1', 'j2', 3) "
        "update T_L_GOODS set CANJF=1, DHJF=10 where ID='g1' "
        "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('sv', 'SV', 'Wash', 1, 5, 1) "
        "update T_L_STOCK set QTY=1000 where T_L_GOODS_ID='g1'");
    // A fixed seed makes every run draw the same sequence, and std::mt19937's output is fixed by
    // the standard.
    std::mt19937 random(20261216);
    // Returns a value from 0 to n−1.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const QStringList members{QStringLiteral("M1"), QStringLiteral("M2")};
    // The empty date becomes '' in the save calls. The 延期 case skips it.
    const QStringList dates{QStringLiteral("2027-03-31"), QStringLiteral("2028-06-30"), QStringLiteral("2029-12-31"),
                            QString()};
    // The key concatenates member and goods, such as "M1j1". Each list is kept in order of
    // setting, so its last entry gives the expected end date.
    QHash<QString, QList<EndDateSetter>> setters;   // by member + goods
    // Each entry is split at its one space into the PRO_DELETE_ suffix and the bill code.
    QStringList standing;   // bills that may be cancelled, as "module bill"
    const auto tryRun = [](const QString &sql) {
        try {
            MainConn->Direct().execute(sql);
            return true;
        } catch (const SqlError &) {
            return false;   // refused: nothing changed
        }
    };
    // Expects "-" when no setter stands or the last one has no date. The stored side maps a null
    // ENDDATE to '-' and a missing row to "-" through value(0, "-"), and style 120 keeps only
    // yyyy-mm-dd.
    const auto expectEndDates = [this, &members, &setters](int step) {
        for (const QString &member : members)
            for (const char *goods : {"j1", "j2"}) {
                const QList<EndDateSetter> set = setters.value(member + QLatin1String(goods));
                const QString expected = set.isEmpty() || set.last().date.isEmpty() ? QStringLiteral("-")
                                                                                    : set.last().date;
                const QStringList stored = Column(
                    QStringLiteral("select isnull(convert(varchar(10), ENDDATE, 120),'-') "
                                   "from T_L_JC_LAST where T_L_CLIENT_ID='%1' and "
                                   "T_L_GOODS_JC_ID='%2'")
                        .arg(member, QLatin1String(goods)));
                EXPECT_EQ(stored.value(0, QStringLiteral("-")).toStdString(), expected.toStdString())
                    << "after step " << step << ", " << member.toStdString() << " " << goods;
            }
    };
    // Every step draws member, date, goods and sales goods before the kind, even when the kind
    // uses none of them. Reordering these draws changes every later step.
    for (int step = 0; step < 400; ++step) {
        const QString bill = QStringLiteral("B%1").arg(step);
        const QString member = members.at(pick(members.size()));
        const QString date = dates.at(pick(dates.size()));
        const QString goods = pick(2) ? QStringLiteral("j1") : QStringLiteral("j2");
        const QString salesGoods = pick(3) ? QStringLiteral("g1") : QStringLiteral("sv");
        // Twelve outcomes: cases 0–7, and four default values that cancel, so about a third of the
        // steps try a cancel.
        switch (pick(12)) {
        case 0:
            // A setter and a standing entry are recorded only when the save succeeds, so a refused
            // top-up never sets an expected date.
            if (tryRun(QStringLiteral("exec PRO_SAVECHARGEJC '%1','%2','s1','-1','j1','r1',100,1,10,'',100,0,0,100,0,"
                                      "'',0,'',0,'',0,0,'',0,'%3'")
                           .arg(bill, member, date))) {
                setters[member + QStringLiteral("j1")] << EndDateSetter{bill, date};
                standing << QStringLiteral("RPT_T_L_CHARGE ") + bill;
            }
            break;
        case 1:
            if (tryRun(QStringLiteral("exec PRO_SAVECHARGEJC_TC '%1','%2','s1','-1','p1',150,'',150,0,0,150,0,'',0,'',"
                                      "0,'',0,0,'',0,'%3'")
                           .arg(bill, member, date))) {
                // The package sets the end date of both goods it holds, so both keys get the
                // entry.
                for (const char *packageGoods : {"j1", "j2"})
                    setters[member + QLatin1String(packageGoods)] << EndDateSetter{bill, date};
                standing << QStringLiteral("RPT_JC_TC_SUMD ") + bill;
            }
            break;
        case 2:
            // Runs only with a date and exactly one count-balance row, whose ID the procedure
            // takes. Run rather than tryRun is used, so a refusal here throws and fails the test.
            if (!date.isEmpty()
                && Count(QStringLiteral("select count(*) from T_L_JC_LAST where T_L_CLIENT_ID='%1' and "
                                        "T_L_GOODS_JC_ID='%2'")
                             .arg(member, goods))
                       == 1) {
                Run(QStringLiteral("exec PRO_SETJCENDDATE '%1','%2'")
                        .arg(Scalar(QStringLiteral("select ID from T_L_JC_LAST where T_L_CLIENT_ID='%1' and "
                                                   "T_L_GOODS_JC_ID='%2'")
                                        .arg(member, goods)),
                             date));
                setters[member + goods] << EndDateSetter{QString(), date};
            }
            break;
        case 3:
            // The quantity drawn is 1 to 4. A consumption beyond the balance may be refused, and
            // then nothing is recorded.
            if (tryRun(QStringLiteral("exec PRO_SAVECOSTJC '%1','%2','s1','-1','','%3',%4,''")
                           .arg(bill, member, goods)
                           .arg(1 + pick(4))))
                standing << QStringLiteral("RPT_T_L_COST ") + bill;
            break;
        case 4:
            // Two separate draws fill %4 and %5 with 20 or 0, so both, either or neither may be
            // 20. A third draw picks the module the sale is later cancelled through.
            if (tryRun(QStringLiteral("exec PRO_SAVECOSTGOODSAMT '%1','%2','s1','-1','',' insert into T_L_COSTD(ID, "
                                      "MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',"
                                      "''%3'',10,1,2,10,20)',20,'',20,%4,0,0,%5,0,'',0,'',0")
                           .arg(bill, member, salesGoods)
                           .arg(pick(2) ? 20 : 0)
                           .arg(pick(2) ? 0 : 20)))
                standing << (pick(2) ? QStringLiteral("RPT_GOODSSALE_SUMD ") : QStringLiteral("RPT_T_L_COST ")) + bill;
            break;
        case 5:
            // The exchange value passed matches the DHJF set on g1 (10) or sv (5) above.
            if (tryRun(QStringLiteral("exec PRO_SAVEJFDH '%1','%2','s1','-1',' insert into T_L_COSTJFD(ID, MID, "
                                      "T_L_GOODS_ID, DHJF, QTY, JF) values(''%1-1'',''%1'',''%3'',%4,1,%4)',%4,''")
                           .arg(bill, member, salesGoods)
                           .arg(salesGoods == QLatin1String("g1") ? 10 : 5)))
                standing << QStringLiteral("RPT_T_L_JFDH ") + bill;
            break;
        case 6:
            if (tryRun(QStringLiteral("exec PRO_SAVECHARGEAMT '%1','%2','s1','-1',50,0,50,'',50,50,0,'',0,'',0")
                           .arg(bill, member)))
                standing << QStringLiteral("RPT_T_L_CHARGE ") + bill;
            break;
        case 7:
            // A goods item made a service, or back, between its sales and their cancels.
            Run(pick(2) ? "update T_L_GOODS set SERVICE=1-isnull(SERVICE,0) where ID='g1'"
                        : "update T_L_GOODS set SERVICE=1-isnull(SERVICE,0) where ID='sv'");
            break;
        default:
            // Nothing is cancelled while no bill stands.
            if (standing.isEmpty())
                break;
            const QString chosen = standing.at(pick(standing.size()));
            const QStringList parts = chosen.split(QLatin1Char(' '));
            // The procedure name is PRO_DELETE_ followed by the module. Only on success is the
            // bill dropped from standing and its setters dropped from every key, so the last
            // remaining setter decides the date.
            if (tryRun(QStringLiteral("exec PRO_DELETE_%1 '%2','-1',N'random'").arg(parts.at(0), parts.at(1)))) {
                standing.removeOne(chosen);
                for (QList<EndDateSetter> &list : setters)
                    list.removeIf([&parts](const EndDateSetter &s) { return s.bill == parts.at(1); });
            }
        }
        // Checked after every step, including refused ones, so a refusal that changed a date is
        // caught at that step.
        expectEndDates(step);
    }
    // ASSERT stops the test unless more than 20 cancels went through, so the reconciliations below
    // have exercised cancelling.
    ASSERT_GT(Count(QStringLiteral("select count(*) from T_L_CANCELBILL")), 20);
    // The openings match SetUp's inserts for M1 and M2.
    for (const QString &member : members)
        ExpectMemberReconciled(member, member == QLatin1String("M1") ? "50" : "80",
                               member == QLatin1String("M1") ? "100" : "0");
    // 1000 is the stock set at the start of this test.
    ExpectStockReconciled("g1", 1000);
}

}   // namespace
