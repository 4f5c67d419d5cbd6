// The money-operation procedures on the shipped database: what one call
// writes, what it refuses (leaving every row as it was) and a repeated call.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/PayWindowRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <thread>

namespace {

// Each test starts from the fixture's database plus these rows: c1 with balance 50 and 100 points
// on level lv, and one member per state a charge or sale must refuse (stopped, card returned, past
// its end date, on a level with NOTCHARGE set). The options CANJFDX=1 and JFDXNUM=100 let points
// pay for sales, and the Alipay rows T9 and T1 give bills a scanned payment to name.
class ChargeProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The statements go in one batch with no separators, so one execute sets up every row
        // before any test body runs.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE) values('nc', 'none', 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 'lv') "
            "update T_L_CLIENT set JF=100 where ID='c1' update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, ISSTOP) values('stopped', '002', 'Bo', 0, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, BBACK) values('returned', '003', 'Cy', 0, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, ENDDATE) values('expired', '004', 'Di', 0, '2001-01-01') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('nocharge', '005', 'Ed', 0, "
            "'nc') "
            // The scanned payments the bills below name by trade number.
            "insert into T_L_ALIPAY(out_trade_no, total_amount) values('T9', 40) "
            "insert into T_L_ALIPAY(out_trade_no, total_amount) values('T1', 4)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // Bill, tender rows and balance of c1 as one text.
    QString State()
    {
        // The balance leads the text, so any change to AMT alone still makes two states differ.
        QString text = Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'"));
        // Empty columns print as nothing, which is why the expected texts below hold runs of
        // spaces, such as "after 650   ;" for a bill with no salesman or trade number.
        for (const QVariantList &row :
             Db().query(QStringLiteral("select ID, AMT, GIVEAMT, CASHCOST, REMARK, AFTERAMT, T_L_YEWUYUAN_ID, TRADENO "
                                       "from T_L_CHARGE order by ID"))
                 .rows)
            text += QStringLiteral(" | %1 %2 %3 %4 %5 after %6 %7 %8")
                        .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                             row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                             row.value(6).toString(), row.value(7).toString());
        for (const QVariantList &row :
             Db().query(QStringLiteral("select PAYTYPE, AMT, CALLTYPE from T_D_COSTCASH order by PAYTYPE")).rows)
            text += QStringLiteral(" ; %1 %2 %3")
                        .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
        return text;
    }

    // Name and value are bound as parameters, so any option text can be set without quoting.
    void SetOption(const char *name, const char *value)
    {
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                     {{QStringLiteral("v"), QLatin1String(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }
};

// ID, member, total, gift, paid, remark, checkout amount, cash, bank, bank
// number, other, other remark, change, trade number, Alipay, WeChat Pay,
// salesmen, Pavlen.
QString Call(const char *arguments)
{
    // The arguments are pasted into the statement as they are, so each caller writes SQL literals
    // itself, doubling quotes inside strings as in 'O''Brien'.
    return QStringLiteral("exec PRO_SAVECHARGEAMT ") + QString::fromUtf8(arguments);
}

// In the first case c1 goes from 50 to 650, that is paid 500 plus gift 100, and its one CASH row
// is 500, the 520 handed over less the change of 20. The remark comes back word for word, so SQL
// inside a string literal is stored as plain text.
TEST_F(ChargeProcedureTest, CreditsPaidPlusGiftWithOneRowPerTenderAndTheCashNetOfChange)
{
    const struct {
        const char *call;
        const char *state;
    } cases[] = {
        {"'b1','c1','-1','-1',600,100,500,'O''Brien; drop table T_L_CLIENT --',500,520,0,'',0,'',20",
         "650 | b1 600 100 500 O'Brien; drop table T_L_CLIENT -- after 650   ; CASH 500 CZCZ"},
        {"'b2','c1','-1','-1',10.01,0,10.01,'',10.01,5,2.01,'6222',3.00,'voucher',0,'',0,0,'',0",
         "60.01 | b2 10.01 0 5  after 60.01   ; BANK 2.01 CZCZ ; CASH 5 CZCZ ; OTHER 3 CZCZ"},
        {"'b3','c1','-1','-1',100,0,100,'',100,60,0,'',0,'',0,'T9',40,0,'e1',0",
         "150 | b3 100 0 60  after 150 e1 T9 ; ALIPAY 40 CZCZ ; CASH 60 CZCZ"},
    };
    // Bills and tender rows are cleared and the balance is reset before each case, so every
    // expected state assumes a start from 50.
    for (const auto &c : cases) {
        Db().execute(QStringLiteral("delete from T_L_CHARGE delete from T_D_COSTCASH update T_L_CLIENT set AMT=50"));
        Db().execute(Call(c.call));
        // The second case splits 10.01 into 5 cash, 2.01 bank and 3 other, one row per tender that
        // is not zero. The third stores the salesman e1 and trade number T9 with an ALIPAY row of
        // 40 beside 60 cash.
        EXPECT_EQ(State().toStdString(), c.state) << c.call;
    }
}

TEST_F(ChargeProcedureTest, RefusesWholeAndLeavesEveryRow)
{
    const struct {
        const char *call;
        QString refusal;
    } cases[] = {
        {"'b1','nobody','-1','-1',10,0,10,'',10,10,0,'',0,'',0", ConsumptionText::UnknownMember},
        {"'b1','-1','-1','-1',10,0,10,'',10,10,0,'',0,'',0", QStringLiteral("散客不能进行此操作！")},
        {"'b1','stopped','-1','-1',10,0,10,'',10,10,0,'',0,'',0", QStringLiteral("该会员已停用！")},
        {"'b1','returned','-1','-1',10,0,10,'',10,10,0,'',0,'',0", QStringLiteral("该会员卡已退卡！")},
        {"'b1','expired','-1','-1',10,0,10,'',10,10,0,'',0,'',0", QStringLiteral("该会员卡已过期！")},
        {"'b1','nocharge','-1','-1',10,0,10,'',10,10,0,'',0,'',0", QStringLiteral("该会员级别不允许充值！")},
        {"'b1','c1','-1','-1',0,0,0,'',0,0,0,'',0,'',0", ConsumptionText::BelowZeroCharge},
        {"'b1','c1','-1','-1',50,100,-50,'',-50,0,0,'',0,'',50", ConsumptionText::BelowZeroCharge},
        {"'b1','c1','-1','-1',600,100,501,'',501,501,0,'',0,'',0", ConsumptionText::TotalMismatch},
        {"'b1','c1','-1','-1',10.01,0,10.01,'',10.01,10,0,'',0,'',0", ConsumptionText::TenderMismatch},
        {"'b1','c1','-1','-1',10,0,10,'',10,10,0,'',0,'',0,'',0,0,'',0,'surplus'", QString()},
    };
    // The state is taken once, so every refusal is checked against the same untouched start.
    const QString before = State();
    for (const auto &c : cases) {
        try {
            Db().execute(Call(c.call));
            ADD_FAILURE() << "saved: " << c.call;
        } catch (const SqlError &error) {
            // contains() of an empty string is always true, so the last case, with a surplus
            // argument, passes on any error text and only has to throw.
            EXPECT_TRUE(error.text().contains(c.refusal)) << error.text().toStdString();
        }
        // This runs after a refusal and also after an unexpected save, so a save that wrote rows
        // is reported twice, once as saved and once as a changed state.
        EXPECT_EQ(State().toStdString(), before.toStdString()) << c.call;
    }
}

// A refund top-up under CHARGEFUZHI, but never below a zero balance.
TEST_F(ChargeProcedureTest, NegativeTopUpsOnlyWhenAllowedAndNeverBelowZero)
{
    SetOption("CHARGEFUZHI", "1");
    // With the option set, -30 paid with change 30 leaves a CASH row of 0 - 30 = -30 and a balance
    // of 50 - 30 = 20.
    Db().execute(Call("'r1','c1','-1','-1',-30,0,-30,'',-30,0,0,'',0,'',30"));
    EXPECT_EQ(State().toStdString(), "20 | r1 -30 0 -30  after 20   ; CASH -30 CZCZ");
    // -20.01 would take the balance from 20 to -0.01, so the whole call is refused and the balance
    // stays 20.
    EXPECT_THROW(Db().execute(Call("'r2','c1','-1','-1',-20.01,0,-20.01,'',-20.01,0,0,'',0,'',20.01")), SqlError);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'")), QStringLiteral("20"));
}

TEST_F(ChargeProcedureTest, ARepeatedCallSavesOnceAndAnotherAmountUnderItsIdIsRefused)
{
    const QString call = Call("'b1','c1','-1','-1',600,100,500,'',500,500,0,'',0,'',0");
    Db().execute(call);
    // Sending the same call again neither credits c1 twice nor throws.
    Db().execute(call);
    EXPECT_EQ(State().toStdString(), "650 | b1 600 100 500  after 650   ; CASH 500 CZCZ");
    // The same ID b1 with another amount (700 and 200) throws, and the state is still the one from
    // the first save.
    EXPECT_THROW(Db().execute(Call("'b1','c1','-1','-1',700,200,500,'',500,500,0,'',0,'',0")), SqlError);
    EXPECT_EQ(State().toStdString(), "650 | b1 600 100 500  after 650   ; CASH 500 CZCZ");
}

// Inherits the charge fixture's rows and SetOption, so sales run against the same members and
// options.
class QuickCostProcedureTest : public ChargeProcedureTest {
protected:
    // Balance, points and visits of c1, then bills, tender and ledger rows.
    QString CostState()
    {
        // The ledger query reads every T_L_JF row, not only c1's, so an unexpected points row from
        // any member shows up in the text.
        return RowsText({QStringLiteral("select AMT, JF, COSTTIMES, COSTAMT from T_L_CLIENT where ID='c1'"),
                         QStringLiteral("select ID, T_L_CLIENT_ID, AMT, ACTUALAMT, CARDCOST, CASHCOST, JFCOST, JF, "
                                        "COSTJF, REMARK, AFTERAMT, AFTERJF, T_L_YEWUYUAN_ID, TRADENO from T_L_COST "
                                        "order by ID"),
                         QStringLiteral("select PAYTYPE, AMT from T_D_COSTCASH where CALLTYPE='KSXF' order by "
                                        "BILLID, PAYTYPE"),
                         QStringLiteral("select ID, JF from T_L_JF order by ID")});
    }
};

// ID, member, shop, operator, salesmen, amount, remark, checkout amount,
// card, points money, points, cash, bank, bank number, other, other remark,
// change, then optionally trade number, Alipay, WeChat Pay, coupon code,
// coupon, Pavlen.
QString CostCall(const char *arguments)
{
    // Like Call, the arguments are raw SQL; the optional tail from trade number onward may be left
    // off, as most cases here do.
    return QStringLiteral("exec PRO_SAVECOSTAMT ") + QString::fromUtf8(arguments);
}

// In the first case card 30 takes the balance from 50 to 20, the cash row is 80 less 10 change =
// 70, and 10 points are earned, so JF becomes 110. In the second, 50 points pay 0.5 at JFDXNUM=100
// and 1 point is earned, so JF becomes 100 - 50 + 1 = 51, with ledger rows k2-JF 1 and k2-JFDX
// -50. Walk-in (-1) and nocharge sales leave c1's row as reset.
TEST_F(QuickCostProcedureTest, SavesBillTendersBalancePointsAndLedger)
{
    const struct {
        const char *call;
        const char *state;
    } cases[] = {
        {"'k1','c1','-1','-1','',100,'O''Neil --',100,30,0,0,80,0,'',0,'',10",
         "20 110 1 100 | k1 c1 100 100 30 70 0 10 0 O'Neil -- 20 110   | CARD 30 | CASH 70 | k1-JF 10 | "},
        {"'k2','c1','-1','-1','',20,'',20,0,0.5,50,19.5,0,'',0,'',0",
         "50 51 1 20 | k2 c1 20 20 0 19.5 0.5 1 50  50 51   | CASH 19.5 | JF 0.5 | k2-JF 1 | k2-JFDX -50 | "},
        {"'k3','-1','-1','-1','',12.34,'',12.34,0,0,0,12.34,0,'',0,'',0",
         "50 100 0 0 | k3 -1 12.34 12.34 0 12.34 0 0 0      | CASH 12.34 | "},
        {"'k4','nocharge','-1','-1','e1,e2',4,'',4,0,0,0,0,0,'',0,'',0,'T1',4,0,'',0,0",
         "50 100 0 0 | k4 nocharge 4 4 0 0 0 0 0  0 0 e1,e2 T1 | ALIPAY 4 | "},
    };
    for (const auto &c : cases) {
        // Besides clearing bills, tenders and ledger, c1's balance, points and visit counters are
        // reset, so each expected line starts from 50 100 0 0.
        Db().execute(QStringLiteral("delete from T_L_COST delete from T_D_COSTCASH delete from T_L_JF "
                                    "update T_L_CLIENT set AMT=50, JF=100, COSTTIMES=0, COSTAMT=0 where ID='c1'"));
        Db().execute(CostCall(c.call));
        EXPECT_EQ(CostState().toStdString(), c.state) << c.call;
    }
}

// Among these, 49 points for 0.5 of points money is refused because 0.5 needs 50 at JFDXNUM=100,
// and 200 points exceed c1's 100. A card tender of -5 plus 15 cash sums to 10 and is still refused
// as a tender mismatch.
TEST_F(QuickCostProcedureTest, RefusesWholeAndLeavesEveryRow)
{
    const struct {
        const char *call;
        QString refusal;
    } cases[] = {
        {"'k1','stopped','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0", QStringLiteral("该会员已停用！")},
        {"'k1','returned','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0", QStringLiteral("该会员卡已退卡！")},
        {"'k1','expired','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0", QStringLiteral("该会员卡已过期！")},
        {"'k1','c1','-1','-1','',0,'',0,0,0,0,0,0,'',0,'',0", ConsumptionText::AmountNotPositive},
        {"'k1','c1','-1','-1','',-5,'',-5,0,0,0,-5,0,'',0,'',0", ConsumptionText::AmountNotPositive},
        {"'k1','-1','-1','-1','',10,'',10,10,0,0,0,0,'',0,'',0", ConsumptionText::WalkInTender},
        {"'k1','c1','-1','-1','',60,'',60,60,0,0,0,0,'',0,'',0", ConsumptionText::BalanceTooSmall},
        {"'k1','c1','-1','-1','',10,'',10,0,0.5,49,9.5,0,'',0,'',0", ConsumptionText::PointsMismatch},
        {"'k1','c1','-1','-1','',10,'',10,0,2,200,8,0,'',0,'',0", ConsumptionText::PointsTooFew},
        {"'k1','c1','-1','-1','',10.01,'',10.01,0,0,0,10,0,'',0,'',0", ConsumptionText::TenderMismatch},
        {"'k1','c1','-1','-1','',10,'',10,-5,0,0,15,0,'',0,'',0", ConsumptionText::TenderMismatch},
        {"'k1','c1','-1','-1','',10,'',10,0,0,0,0,0,'',0,'',0,'',0,0,'NOPE',10,0",
         QStringLiteral("电子券信息不存在！")},
    };
    // As with charges, one state taken before all cases is the reference for each refusal.
    const QString before = CostState();
    for (const auto &c : cases) {
        try {
            Db().execute(CostCall(c.call));
            ADD_FAILURE() << "saved: " << c.call;
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(c.refusal)) << error.text().toStdString();
        }
        EXPECT_EQ(CostState().toStdString(), before.toStdString()) << c.call;
    }
}

TEST_F(QuickCostProcedureTest, OverdrawsOnlyUnderCanTouZhiAndSavesARepeatedCallOnce)
{
    // Without this option the same 60 card sale against a balance of 50 is refused as
    // BalanceTooSmall in the test above.
    SetOption("CanTouZhi", "1");
    const QString call = CostCall("'k1','c1','-1','-1','',60,'',60,60,0,0,0,0,'',0,'',0");
    Db().execute(call);
    Db().execute(call);
    // The repeated call counts once: balance 50 - 60 = -10, one visit, and 6 points earned, so JF
    // is 106.
    EXPECT_EQ(CostState().toStdString(), "-10 106 1 60 | k1 c1 60 60 60 0 0 6 0  -10 106   | CARD 60 | k1-JF 6 | ");
    // A further 70 on the card is refused while the balance is already -10, and the check after it
    // shows the balance unchanged.
    EXPECT_THROW(Db().execute(CostCall("'k1','c1','-1','-1','',70,'',70,70,0,0,0,0,'',0,'',0")), SqlError);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'")), QStringLiteral("-10"));
}

// Two workstations selling on one card at once: the balance is exact, never
// below 0, and every refused sale left nothing behind.
TEST_F(QuickCostProcedureTest, TwoConnectionsSellingOnOneCardNeverOverdrawIt)
{
    // The two workstations try 80 sales of 1 in all against a balance of 50, so exactly 50 can be
    // saved.
    constexpr int kSalesEach = 40;
    // A second server on the fixture's data directory hands each thread its own connection, so the
    // two saves really overlap instead of queuing on the fixture's one.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    std::atomic<int> saved = 0;
    // A refused sale is swallowed, since refusals once the balance is gone are expected; only
    // saves are counted.
    const auto sell = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (int i = 0; i < kSalesEach; ++i) {
            try {
                own->execute(CostCall(QStringLiteral("'w%1-%2','c1','-1','-1','',1,'',1,1,0,0,0,0,'',0,'',0")
                                          .arg(workstation)
                                          .arg(i)
                                          .toUtf8()
                                          .constData()));
                // saved is atomic because both threads increment it.
                ++saved;
            } catch (const SqlError &) {
            }
        }
    };
    std::thread first(sell, 1);
    std::thread second(sell, 2);
    first.join();
    second.join();
    // Exactly 50 saves means the balance went from 50 to 0 with no sale lost and none overdrawn.
    EXPECT_EQ(saved, 50);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'")), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), saved.load());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH")), saved.load());
    // COSTTIMES is read as a number, and it must equal the saves, so no visit was counted twice or
    // dropped.
    EXPECT_EQ(Count(QStringLiteral("select COSTTIMES from T_L_CLIENT where ID='c1'")), saved.load());
    // Distinct bill codes equal to the saves means no two concurrent saves drew the same number.
    EXPECT_EQ(Count(QStringLiteral("select count(distinct BILLCODE) from T_L_COST")), saved.load());
}

// Each save numbers its bill by the table's T_F_BILLCODE row; a repeated
// call keeps its number.
TEST_F(QuickCostProcedureTest, BillNumbersAreMadeInsideTheSave)
{
    // The date is read before the saves, and the bill numbers are expected to carry it.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString charge = Call("'b1','c1','-1','-1',600,100,500,'',500,500,0,'',0,'',0");
    Db().execute(charge);
    Db().execute(Call("'b2','c1','-1','-1',10,0,10,'',10,10,0,'',0,'',0"));
    // Sending b1 again neither takes a new number nor moves the counter, so b2 keeps 0002.
    Db().execute(charge);
    Db().execute(CostCall("'k1','c1','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"));
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE from T_L_CHARGE where ID='b1'")), "CZ" + today + "-0001");
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE from T_L_CHARGE where ID='b2'")), "CZ" + today + "-0002");
    // Sales are numbered apart from charges, so the first sale gets XF…-0001 even after two
    // charges.
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE from T_L_COST where ID='k1'")), "XF" + today + "-0001");
}

}   // namespace

// A trade number is saved only with a paid, unrefunded payment of the
// scanned tender's amount that no other bill carries.
TEST_F(QuickCostProcedureTest, TheTradeNumberMustBeAPaymentOfThisBillAlone)
{
    // TR is a refunded Alipay payment, TW a WeChat payment already carried by the top-up 'other',
    // and TP a Pavlen payment; T1 is the Alipay payment of 4 from the fixture.
    Db().execute(QStringLiteral("insert into T_L_ALIPAY(out_trade_no, total_amount, IsReturn) values('TR', 4, 1) "
                                "insert into T_L_WXPAY(out_trade_no, total_fee) values('TW', 4) "
                                "insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p1', 'TP', 4) "
                                "insert into T_L_CHARGE(ID, T_L_CLIENT_ID, TRADENO) values('other', 'c1', 'TW')"));
    // A bill of 4 paid by the scan: trade number, Alipay, WeChat Pay, Pavlen.
    const auto call = [](const char *bill, const char *tradeNo, const char *alipay, const char *wxpay,
                         const char *pavlen) {
        // The member is nocharge with no other tender, so the scanned tenders alone must cover the
        // amount of 4.
        return CostCall(QStringLiteral("'%1','nocharge','-1','-1','',4,'',4,0,0,0,0,0,'',0,'',0,'%2',%3,%4,'',0,%5")
                            .arg(QLatin1String(bill), QLatin1String(tradeNo), QLatin1String(alipay),
                                 QLatin1String(wxpay), QLatin1String(pavlen))
                            .toUtf8()
                            .constData());
    };
    const struct {
        QString call;
        QString refusal;   // empty: saved
    } cases[] = {
        {call("k1", "NONE", "4", "0", "0"), PayWindowText::NoPayment},
        {call("k2", "TR", "4", "0", "0"), PayWindowText::Refunded},
        {call("k3", "T1", "0", "4", "0"), PayWindowText::OtherAmount},   // an Alipay payment
        {call("k3", "T1", "3", "0", "1"), PayWindowText::NoPayment},   // a Pavlen tender rides on it
        {call("k4", "TW", "0", "4", "0"), PayWindowText::UsedByAnotherBill},   // a top-up carries it
        {call("k5", "TP", "0", "0", "4"), QString()},
        {call("k6", "TP", "0", "0", "4"), PayWindowText::UsedByAnotherBill},
        {call("k5", "TP", "0", "0", "4"), QString()},   // the same bill sent again
        {CostCall("'k7','nocharge','-1','-1','',4,'',4,0,0,0,4,0,'',0,'',0"), QString()},
    };
    // The cases run in order and share rows, so k6 is refused only because k5 was saved first, and
    // the second k5 is the repeat of a saved bill.
    for (const auto &c : cases)
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
    // After both sends of k5 and the refused k6, the Pavlen payment TP is on one bill only.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where TRADENO='TP'")), 1);
}
