// The procedure kit's rules, once, through the saving procedures that use
// them: the repeat rule, the tender checker and the ledgers.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A goods line of bill `bill` as the cashier writes it: ID, goods, qty, price, amount.
QString Line(const char *bill, const char *id, const char *goods, const char *numbers)
{
    // The numbers fill SCRPRICE, DISCRATE, QTY, PRICE and AMT in that order. For example, "10, 1,
    // 2, 10, 20" is 2 at 10 for 20.
    return QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                          "values('%1', '%2', '%3', %4)")
        .arg(QLatin1String(id), QLatin1String(bill), QLatin1String(goods), QLatin1String(numbers));
}

QString Quoted(const QString &text)
{
    // Quotes are doubled because the line batch itself holds quoted IDs and is passed as one
    // string literal.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A goods consumption of `lines` paid "card,points money,points,cash,bank,bank number,other,other remark,change".
QString GoodsCall(const char *bill, const char *member, const QString &lines, const char *amount, const char *tenders)
{
    // The amount fills two parameters. The tenders text is pasted raw as nine values in the order
    // the comment above lists; for example, "30,0,0,20,0,'',0,'',0" is 30 on the card plus 20
    // cash.
    return QStringLiteral("exec PRO_SAVECOSTGOODSAMT '%1','%2','s1','-1','',%3,%4,'',%4,%5")
        .arg(QLatin1String(bill), QLatin1String(member), Quoted(lines), QLatin1String(amount), QLatin1String(tenders));
}

class ProcedureKitTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // M1 has a balance of 100 and level lv. g1 and g2 have 10 each at s1. j1's rule r1 sells
        // 10 uses for 100. The Alipay row T9 of 100 gives the count top-up case a payment to name.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', '001', 'Ann', 100, 0, "
            "'lv') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g2', 'G2', 'Cup') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g2', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10) "
            "insert into T_L_ALIPAY(out_trade_no, total_amount) values('T9', 100)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    void SetOption(const char *name, const char *value)
    {
        // Names and values are bound as parameters, not pasted into the text.
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                     {{QStringLiteral("v"), QLatin1String(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }

    // Every row a save or a refusal could touch.
    QString State()
    {
        return RowsText({QStringLiteral("select ID, AMT, JF from T_L_CLIENT order by ID"),
                         QStringLiteral("select ID, T_L_CLIENT_ID, AMT, ACTUALAMT, CARDCOST, CASHCOST from T_L_COST "
                                        "order by ID"),
                         QStringLiteral("select ID, T_L_CLIENT_ID, AMT, GIVEAMT from T_L_CHARGE order by ID"),
                         QStringLiteral("select ID, MID, T_L_GOODS_ID, QTY, AMT from T_L_COSTD order by ID"),
                         QStringLiteral("select ID, PAYTYPE, AMT, REMARK from T_D_COSTCASH order by ID"),
                         QStringLiteral("select T_L_GOODS_ID, QTY from T_L_STOCK order by T_L_GOODS_ID"),
                         QStringLiteral("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST")});
    }
};

// Lines a (2×10 = 20) and b (2×15 = 30) make the bill total of 50.
const QString kGoodsLines = Line("XF1", "a", "g1", "10, 1, 2, 10, 20") + Line("XF1", "b", "g2", "15, 1, 2, 15, 30");

// The first save of each kind of bill, then the same call sent again after
// the member was stopped (a till retrying a lost answer): answered as saved.
TEST_F(ProcedureKitTest, AnIdenticalRepeatIsAnsweredBeforeAnyOtherCheck)
{
    const QString calls[] = {
        GoodsCall("XF1", "M1", kGoodsLines, "50", "30,0,0,20,0,'',0,'',0"),
        QStringLiteral("exec PRO_SAVECOSTAMT 'KS2','M1','s1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"),
        QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',60,10,50,'',50,40,10,'6222',0,'',0"),
        QStringLiteral("exec PRO_SAVECHARGEJC 'JC1','M1','s1','-1','j1','r1',100,1,10,'',100,0,0,100,0,'',0,'',0"),
        QStringLiteral("exec PRO_SAVECOSTJC 'JX1','M1','s1','-1','','j1',2,''"),
        QStringLiteral("exec PRO_SAVECHANGERECORD 'CR1','M1','s1','-1','001','N1',5,'',0,'F1'"),
    };
    for (const QString &call : calls)
        Db().execute(call);
    const QString saved = State();
    // The member is stopped, but each repeat must still be answered as saved with nothing changed,
    // so the repeat check runs before the member checks.
    Db().execute(QStringLiteral("update T_L_CLIENT set ISSTOP=1 where ID='M1'"));
    for (const QString &call : calls) {
        EXPECT_NO_THROW(Db().execute(call)) << call.toStdString();
        EXPECT_EQ(State().toStdString(), saved.toStdString()) << call.toStdString();
    }
    // The cashier makes new line IDs on each attempt; the lines' content decides.
    const QString newIds = Line("XF1", "c", "g2", "15, 1, 2, 15, 30") + Line("XF1", "d", "g1", "10, 1, 2, 10, 20");
    EXPECT_NO_THROW(Db().execute(GoodsCall("XF1", "M1", newIds, "50", "30,0,0,20,0,'',0,'',0")));
    EXPECT_EQ(State().toStdString(), saved.toStdString());
}

// Under a saved ID every stored value that differs is refused: the caller
// must not believe its split, member or lines were stored.
TEST_F(ProcedureKitTest, EachStoredValueChangedUnderASavedIdIsRefused)
{
    Db().execute(GoodsCall("XF1", "M1", kGoodsLines, "50", "30,0,0,20,0,'',0,'',0"));
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',60,10,50,'',50,40,10,'6222',0,'',0"));
    Db().execute(QStringLiteral("exec PRO_SAVECHANGERECORD 'CR1','M1','s1','-1','001','N1',5,'',0,'F1'"));
    Db().execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('M2', '002', 'Bo', 100)"));
    // The quantities change (1×10 and 2×20) while the total stays 50, so only a comparison of the
    // stored lines can catch it.
    const QString otherQty = Line("XF1", "a", "g1", "10, 1, 1, 10, 10") + Line("XF1", "b", "g2", "20, 1, 2, 20, 40");
    const QString otherGoods = Line("XF1", "a", "g2", "10, 1, 2, 10, 20") + Line("XF1", "b", "g1", "15, 1, 2, 15, 30");
    // Each case changes one stored value under a saved ID: the card and cash split, the change
    // given, the member, the lines, the bill kind, the face number, the fee, or the bank number.
    // Every one answers IdTaken.
    ExpectEachRefused(
        Db(),
        {
            {"all on the card", GoodsCall("XF1", "M1", kGoodsLines, "50", "50,0,0,0,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"all in cash", GoodsCall("XF1", "M1", kGoodsLines, "50", "0,0,0,50,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"change given", GoodsCall("XF1", "M1", kGoodsLines, "50", "30,0,0,25,0,'',0,'',5"),
             ConsumptionText::IdTaken},
            {"another member", GoodsCall("XF1", "M2", kGoodsLines, "50", "30,0,0,20,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"other quantities, same total", GoodsCall("XF1", "M1", otherQty, "50", "30,0,0,20,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"other goods", GoodsCall("XF1", "M1", otherGoods, "50", "30,0,0,20,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"a quick consumption under a goods bill's ID",
             QStringLiteral("exec PRO_SAVECOSTAMT 'XF1','M1','s1','-1','',50,'',50,30,0,0,20,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"a top-up split otherwise",
             QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',60,10,50,'',50,50,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"a card change to another face number",
             QStringLiteral("exec PRO_SAVECHANGERECORD 'CR1','M1','s1','-1','001','N1',5,'',0,'F2'"),
             ConsumptionText::IdTaken},
            {"a card change for another fee",
             QStringLiteral("exec PRO_SAVECHANGERECORD 'CR1','M1','s1','-1','001','N1',6,'',0,'F1'"),
             ConsumptionText::IdTaken},
            {"a top-up with another bank number",
             QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ1','M1','s1','-1',60,10,50,'',50,40,10,'6223',0,'',0"),
             ConsumptionText::IdTaken},
        },
        [this] { return State(); });
}

TEST_F(ProcedureKitTest, TendersAddUpKeepTheChangeWithinTheCashAndAScanWithATradeNumberNamesItsPayment)
{
    const struct {
        const char *what;
        // The option is set before each case, because the same call can be refused or saved
        // depending on it.
        const char *option;   // CHARGEFUZHI
        QString call;
        // An empty refusal means the call must be saved.
        QString refusal;   // empty: saved
    } cases[] = {
        {"change above the cash: stored value paid out", "0",
         QStringLiteral("exec PRO_SAVECOSTAMT 'KSX1','M1','s1','-1','',10,'cashout',10,15,0,0,0,0,'',0,'',5"),
         ConsumptionText::ChangeAboveCash},
        {"the same under CHARGEFUZHI, which frees top-ups only", "1",
         QStringLiteral("exec PRO_SAVECOSTAMT 'KSX1','M1','s1','-1','',10,'cashout',10,15,0,0,0,0,'',0,'',5"),
         ConsumptionText::ChangeAboveCash},
        {"a count top-up under CHARGEFUZHI", "1",
         QStringLiteral("exec PRO_SAVECHARGEJC 'JC9','M1','s1','-1','j1','r1',10,1,10,'',10,15,0,0,0,'',0,'',5"),
         ConsumptionText::ChangeAboveCash},
        {"a refund top-up's change without CHARGEFUZHI", "0",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'R1','M1','s1','-1',-30,0,-30,'',-30,0,0,'',0,'',30"),
         ConsumptionText::BelowZeroCharge},
        {"tenders a fen short", "0",
         QStringLiteral("exec PRO_SAVECOSTAMT 'KS3','M1','s1','-1','',10,'',10,0,0,0,9.99,0,'',0,'',0"),
         ConsumptionText::TenderMismatch},
        {"a Pavlen scan without a trade number", "0",
         QStringLiteral("exec PRO_SAVECOSTAMT 'KS5','M1','s1','-1','',10,'',10,0,0,0,0,0,'',0,'',0,'',0,0,'',0,10"),
         PayWindowText::NoPayment},
        {"personal Alipay: no trade number", "0",
         QStringLiteral("exec PRO_SAVECOSTAMT 'KS4','M1','s1','-1','',10,'',10,0,0,0,0,0,'',0,'',0,'',10,0"),
         QString()},
        {"a count top-up by personal Alipay", "0",
         QStringLiteral("exec PRO_SAVECHARGEJC 'JC2','M1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,'',"
                        "100,0"),
         QString()},
        {"a top-up by personal WeChat Pay, the trade number blank", "0",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ2','M1','s1','-1',10,0,10,'',10,0,0,'',0,'',0,'  ',0,10"),
         QString()},
        {"a refund top-up's change under CHARGEFUZHI", "1",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'R1','M1','s1','-1',-30,0,-30,'',-30,0,0,'',0,'',30"), QString()},
        {"a count top-up by Alipay with its payment", "0",
         QStringLiteral("exec PRO_SAVECHARGEJC 'JC3','M1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,'T9',"
                        "100,0"),
         QString()},
    };
    // A refused case leaves its ID free, so R1 and KSX1 can be tried again later. The state is
    // compared only for refusals.
    for (const auto &c : cases) {
        SetOption("CHARGEFUZHI", c.option);
        const QString before = State();
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(State().toStdString(), before.toStdString()) << c.what;
        }
    }
    // 100 plus CZ2's top-up of 10, less R1's refund top-up of 30, gives 80.
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='M1'")), QStringLiteral("80"));
}

// Eight workstations spending one balance, its points and one goods' stock at
// once: each ledger is exact and never below zero.
TEST_F(ProcedureKitTest, LedgersNeverGoBelowZeroUnderParallelCallers)
{
    // ZEROOUT is on, and M1 is given a balance of 7 and no points. Of 8×3 = 24 card sales of 1,
    // only 7 can be saved.
    SetOption("ZEROOUT", "1");
    Db().execute(QStringLiteral("update T_L_CLIENT set AMT=7, JF=0 where ID='M1'"));
    constexpr int kWorkstations = 8;
    constexpr int kSalesEach = 3;
    // Each thread makes its own connection to the same data folder, so the sales race in the
    // database, not in one connection.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    std::atomic<int> saved = 0;
    const auto sell = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (int i = 0; i < kSalesEach; ++i) {
            // The ID "P<w>-<i>" is unique to each attempt, so no sale is taken as a repeat; it
            // also serves as the line ID. The byte array keeps the text alive for constData().
            const QByteArray bill = QStringLiteral("P%1-%2").arg(workstation).arg(i).toUtf8();
            try {
                own->execute(GoodsCall(bill.constData(), "M1",
                                       Line(bill.constData(), bill.constData(), "g1", "1, 1, 1, 1, 1"), "1",
                                       "1,0,0,0,0,'',0,'',0"));
                // Only a sale that returns without error is counted. A refused sale's SqlError is
                // swallowed.
                ++saved;
            } catch (const SqlError &) {
            }
        }
    };
    std::vector<std::thread> tills;
    for (int w = 0; w < kWorkstations; ++w)
        tills.emplace_back(sell, w);
    for (std::thread &till : tills)
        till.join();
    // Exactly 7 sales are saved: the balance goes 7 to 0, and g1's stock goes 10 to 3.
    EXPECT_EQ(saved, 7);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='M1'")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("3"));
    // The line count must equal the saved count, so a refused sale leaves no line behind.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COSTD")), saved.load());
}

}   // namespace
