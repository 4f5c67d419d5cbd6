// The routines that take a row by its ID alone act only on rows of the shops
// the operator sees, through a real tessvik-server with two shops (总店 and
// 分店) and operators who hold only the right their screen needs: pay-journal
// rows, payment rows and their refunds (a payment decided by its own shop and
// its bills'), count balances, and the timed desk's check-ins of the session
// shop alone. Each refusal changes nothing; beside it the work the rules
// allow, in the own shop and across the shops an operator is granted.
#include "ServerFixture.h"

#include "core/data/ServerProtocol.h"
#include "database/BillReversalRoutines.h"
#include "database/ShopAdmission.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Timestamp text format with whole seconds; `begin` and the settle end time are both bound as text
// in this format.
const QString kMoment = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// One call by one operator. `ExpectEach` runs it and checks its outcome: success when `refusal` is
// empty, otherwise an error containing `refusal` and no change to any watched table.
struct Case {
    Workstation *who;
    const char *what;
    QString sql;
    QString refusal;   // empty: it works
};

// The five arguments fill %1 to %5 in order, but the template puts the user (%5) before the shop
// (%4), so the routine receives the user first. The amount 12.5 equals every seeded payment's
// total.
QString Claim(const char *journal, const char *paymentRow, const char *tradeNo, const char *shop, const char *user)
{
    return QStringLiteral("exec PRO_REFUNDCLAIM_ALIPAY '%1','%2','%3',12.5,N'退款','PC','%5','%4'")
        .arg(QLatin1String(journal), QLatin1String(paymentRow), QLatin1String(tradeNo), QLatin1String(shop),
             QLatin1String(user));
}

// The trade number is sent twice, once with an "A-" prefix. For example, `PaidRow("j-head",
// "T-OPEN", "h1")` yields `'j-head','h1','A-T-OPEN','T-OPEN'`, and the first test then finds a
// `T_L_ALIPAY` row with out_trade_no T-OPEN and CREATEUSER h1.
QString PaidRow(const char *journal, const char *tradeNo, const char *user)
{
    return QStringLiteral("exec PRO_SAVEPAYROW_ALIPAY '%1','%3','A-%2','%2','','',12.5,12.5,12.5,0,'',''")
        .arg(QLatin1String(journal), QLatin1String(tradeNo), QLatin1String(user));
}

// Marks the refund claim held in journal row `journal` as refunded, in the name of `user`.
QString Marked(const char *journal, const char *user)
{
    return QStringLiteral("exec PRO_REFUNDPAYROW_ALIPAY '%1','%2'").arg(QLatin1String(journal), QLatin1String(user));
}

// Cancels the payment row `paymentRow`, with N'退款' as its reason. In the refund test, cancelling a
// sale's payment also removes that sale's bill from `T_L_COST`.
QString Cancelled(const char *paymentRow, const char *user)
{
    return QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL '%1','%2',N'退款'")
        .arg(QLatin1String(paymentRow), QLatin1String(user));
}

// Runs against the real server started by `ServerProcessTest`. `SetUp` adds the second shop, the
// operators and the rows that every test works on.
class ShopBoundRoutinesServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        // Check-ins begin 90 minutes ago, so `Settle` can close them at `begin` plus 90 minutes,
        // which is about now.
        begin = QDateTime::currentDateTime().addSecs(-90 * 60);
        // Drops the milliseconds so `begin` holds exactly what its `kMoment` text carries.
        // `Settle`'s end time is then a whole 90 minutes, 5400 seconds, after the stored begin.
        begin = begin.addMSecs(-begin.time().msec());
        SqlConnection &db = MainConn->Direct();
        // h* work at 总店, b* at 分店; gr at 总店 is granted 分店 too.
        db.execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_SHOP_ID) values('m1', '801', 'Ann', 0, 0, '-1'), "
            "('m2', '802', 'Bo', 0, 0, 's2') "
            "insert into T_L_SHOP_PRI(T_L_EMPLOY_ID, T_L_SHOP_ID) values('gr', 's2')"));
        // Shop '-1' is 总店 and 's2' is 分店. Each operator gets the password 'P' that every `LogIn`
        // in the tests uses, and exactly one right. A refusal therefore tests the shop rule and
        // not a missing right.
        for (const auto &[id, shop, right] : {std::tuple{"h1", "-1", "TfrmF_Cost"},
                                              {"b1", "s2", "TfrmF_Cost"},
                                              {"hr", "-1", "RPT_ALIPAY_DETAIL_DELETE"},
                                              {"br", "s2", "RPT_ALIPAY_DETAIL_DELETE"},
                                              {"gr", "-1", "RPT_ALIPAY_DETAIL_DELETE"},
                                              {"bb", "s2", "VIW_T_L_GOODS_JC_LAST"},
                                              {"hd", "-1", "TfrmF_JSCost"},
                                              {"bd", "s2", "TfrmF_JSCost"}})
            db.execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
                                      "values(:id, :id, 'x', PWDENCRYPT('P'), 0, :shop) "
                                      "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), :id, :right)"),
                       {{QStringLiteral("id"), QLatin1String(id)},
                        {QStringLiteral("shop"), QLatin1String(shop)},
                        {QStringLiteral("right"), QLatin1String(right)}});
        // The timed desks hd and bd need a second right, to delete check-ins, beside the one the
        // loop gives them.
        db.execute(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'hd', "
                                  "'TfrmF_CostJS_DELETE'), (newid(), 'bd', 'TfrmF_CostJS_DELETE')"));
        // Bills point at payments through `TRADENO` = out_trade_no. pay-mixed belongs to 分店 yet
        // carries bill-mix of 总店, and pay-lone carries no bill. pay-noshop has no shop at all.
        // c-head is another operator's open refund claim on pay-claimed.
        db.execute(QStringLiteral(
            "insert into T_L_PAYJOURNAL(ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, STATE, T_L_SHOP_ID) values"
            "('j-head', 'alipay', 'pay', 'T-OPEN', null, 12.5, 'open', '-1'), "
            "('j-paid', 'alipay', 'pay', 'T-PAID', null, 12.5, 'paid', '-1'), "
            "('j-branch', 'alipay', 'pay', 'T-BRANCH', null, 12.5, 'open', 's2'), "
            "('j-branch2', 'alipay', 'pay', 'T-BRANCH2', null, 12.5, 'open', 's2'), "
            "('c-head', 'alipay', 'refund', 'A-CLAIMED', 'pay-claimed', 12.5, 'open', '-1') "
            "insert into T_L_ALIPAY(ID, trade_no, out_trade_no, total_amount, T_L_SHOP_ID) values"
            "('pay-head', 'A-HEAD', 'T-HEAD', 12.5, '-1'), ('pay-lone', 'A-LONE', 'T-LONE', 12.5, '-1'), "
            "('pay-claimed', 'A-CLAIMED', 'T-CLAIMED', 12.5, '-1'), ('pay-branch', 'A-BR', 'T-BR', 12.5, 's2'), "
            "('pay-mixed', 'A-MIX', 'T-MIX', 12.5, 's2'), ('pay-noshop', 'A-NONE', 'T-NONE', 12.5, null) "
            "insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, TRADENO, CREATEDATE) values"
            "('bill-head', 'X1', 'KSXF', '-1', '-1', 12.5, 'T-HEAD', getdate()), "
            "('bill-br', 'X2', 'KSXF', '-1', 's2', 12.5, 'T-BR', getdate()), "
            "('bill-mix', 'X3', 'KSXF', '-1', '-1', 12.5, 'T-MIX', getdate()) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('bal-head', 'm1', 'j1', 5), "
            "('bal-br', 'm2', 'j1', 5)"));
        // Three open check-ins share `begin`: two of 总店's member m1 at 总店 and one of 分店's member
        // m2 at 分店. Having two at 总店 lets one be settled and the other cancelled.
        db.execute(QStringLiteral(
                       "insert into T_L_GOODS_JS(ID, CODE, NAME, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2) values('js', "
                       "'J1', 'pool', 60, N'分钟', 10, 30, N'分钟', 5) "
                       "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) values"
                       "('in-head', 'm1', :begin, 'js', '-1'), ('in-head2', 'm1', :begin, 'js', '-1'), "
                       "('in-br', 'm2', :begin, 'js', 's2')"),
                   {{QStringLiteral("begin"), begin.toString(kMoment)}});
    }

    // Snapshot of every column the tested routines can change. `ExpectEach` compares it before and
    // after each refused call.
    QString State()
    {
        return RowsText({QStringLiteral("select ID, STATE, isnull(LASTERROR,'') from T_L_PAYJOURNAL order by ID"),
                         QStringLiteral("select ID, isnull(IsReturn,0) from T_L_ALIPAY order by ID"),
                         QStringLiteral("select ID from T_L_COST order by ID"),
                         QStringLiteral("select ID, isnull(ENDDATE,'') from T_L_JC_LAST order by ID"),
                         QStringLiteral("select ID, isnull(ENDDATE,''), isnull(REMARK,'') from T_L_COST_JS order by "
                                        "ID")});
    }

    // Each call refused with its words and nothing changed, or done.
    void ExpectEach(std::initializer_list<Case> cases)
    {
        // Cases run in order and later ones rely on earlier ones: a claim is marked and then its
        // payment is cancelled. Each snapshot is therefore taken just before its own call.
        for (const Case &c : cases) {
            const QString before = State();
            const bool done = c.who->Exec(c.sql);
            // The error is printed on any mismatch, so an unexpected refusal shows its text.
            EXPECT_EQ(done, c.refusal.isEmpty()) << c.what << ": " << c.who->error.toStdString();
            // A successful call is expected to change rows, so the unchanged-state check applies
            // only to refusals.
            if (done)
                continue;
            EXPECT_TRUE(c.who->error.contains(c.refusal)) << c.what << ": " << c.who->error.toStdString();
            // A refusal must leave every watched table exactly as it was.
            EXPECT_EQ(State().toStdString(), before.toStdString()) << c.what;
        }
    }

    // Closes check-in `checkIn` for `member` in `shop`, passing its ID twice and an end time 90
    // minutes after `begin`. The amount 15 equals COST1 for the first 60 minutes plus COST2 for
    // the remaining 30.
    QString Settle(const char *checkIn, const char *member, const char *shop, const char *user)
    {
        return QStringLiteral("exec PRO_SAVECOSTJS '%1','%1','%2','%3','%4','',15,'%5',15,0,0,0,15,0,'',0,'',0")
            .arg(QLatin1String(checkIn), QLatin1String(member), QLatin1String(shop), QLatin1String(user),
                 begin.addSecs(90 * 60).toString(kMoment));
    }

    // Set in `SetUp` and read by `Settle`; milliseconds are always zero.
    QDateTime begin;
};

}   // namespace

// A journal row's shop, not the operator's, decides whether the operator may touch it.
TEST_F(ShopBoundRoutinesServerTest, AJournalRowIsWrittenOnlyInAShopTheOperatorSees)
{
    auto branchCashier = LogIn("b1", "P");
    auto headCashier = LogIn("h1", "P");
    // The administrator works at 总店, yet the case below lets him write 分店's payment row.
    auto admin = LogIn("001", "306142");
    using ShopAdmissionText::NotVisibleShop;
    // The refused cases come first, so j-head is still open when b1 tries it. h1 pays it only
    // afterwards.
    ExpectEach({
        {branchCashier.get(), "总店's open payment marked failed",
         QStringLiteral("exec PRO_PAYJOURNAL_FAILED 'j-head',N'失败'"), NotVisibleShop},
        {branchCashier.get(), "a note on it", QStringLiteral("exec PRO_PAYJOURNAL_NOTE 'j-head',N'待查'"),
         NotVisibleShop},
        {branchCashier.get(), "its payment row under his name", PaidRow("j-head", "T-OPEN", "b1"), NotVisibleShop},
        {branchCashier.get(), "a journal row that does not exist", PaidRow("no-such", "T-OPEN", "b1"),
         PayRowText::NoJournal},
        {branchCashier.get(),
         "his own shop's payment marked failed",
         QStringLiteral("exec PRO_PAYJOURNAL_FAILED 'j-branch2',N'失败'"),
         {}},
        {headCashier.get(), "his own shop's payment row", PaidRow("j-head", "T-OPEN", "h1"), {}},
        {admin.get(), "分店's payment row by the administrator at 总店", PaidRow("j-branch", "T-BRANCH", "-1"), {}},
        // A settled row keeps the answer it was settled on.
        {headCashier.get(), "a note on a paid row", QStringLiteral("exec PRO_PAYJOURNAL_NOTE 'j-paid',N'待查'"), {}},
    });
    // j-head was paid by h1, j-branch by the administrator, and j-branch2 failed with its message.
    // j-paid stays paid with an empty LASTERROR, because the note on it changed neither.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, STATE, isnull(LASTERROR,'') from T_L_PAYJOURNAL where KIND='pay' "
                                      "order by ID"))
                  .toStdString(),
              "j-branch paid  | j-branch2 failed 失败 | j-head paid  | j-paid paid  | ");
    // The payment row written by the administrator takes 分店 from its journal row, with his user -1
    // as creator.
    EXPECT_EQ(RowsText(QStringLiteral("select out_trade_no, CREATEUSER, T_L_SHOP_ID from T_L_ALIPAY where "
                                      "out_trade_no in ('T-OPEN','T-BRANCH') order by out_trade_no"))
                  .toStdString(),
              "T-BRANCH -1 s2 | T-OPEN h1 -1 | ");
}

// A refusal is expected if the payment or any bill it carries belongs to a shop the operator does
// not see.
TEST_F(ShopBoundRoutinesServerTest, ARefundIsDecidedByThePaymentsShopAndItsBills)
{
    auto branchRefunds = LogIn("br", "P");
    auto headRefunds = LogIn("hr", "P");
    // gr works at 总店 and is granted 分店 through `T_L_SHOP_PRI`.
    auto grantedRefunds = LogIn("gr", "P");
    using ShopAdmissionText::NotVisibleShop;
    // r1 to r3 and the other refused claims must leave no journal row behind, which the unchanged
    // `T_L_PAYJOURNAL` snapshot checks.
    ExpectEach({
        {branchRefunds.get(), "总店's sale's payment claimed", Claim("r1", "pay-head", "A-HEAD", "s2", "br"),
         NotVisibleShop},
        {branchRefunds.get(), "总店's payment no bill carries claimed", Claim("r2", "pay-lone", "A-LONE", "s2", "br"),
         NotVisibleShop},
        {branchRefunds.get(), "his shop's payment carrying a bill of 总店",
         Claim("r3", "pay-mixed", "A-MIX", "s2", "br"), NotVisibleShop},
        {branchRefunds.get(), "总店's claim marked refunded", Marked("c-head", "br"), NotVisibleShop},
        {branchRefunds.get(), "总店's payment no bill carries cancelled", Cancelled("pay-lone", "br"), NotVisibleShop},
        {branchRefunds.get(), "a payment that does not exist cancelled", Cancelled("no-such", "br"),
         BillReversalText::NoPayment},
        {headRefunds.get(), "a payment of no shop claimed", Claim("r0", "pay-noshop", "A-NONE", "-1", "hr"),
         NotVisibleShop},
        // 总店's refunds: a sale's payment and one no bill carries, each
        // claimed, marked and cancelled; another's claim of his shop marked.
        {headRefunds.get(), "his shop's sale's payment claimed", Claim("r4", "pay-head", "A-HEAD", "-1", "hr"), {}},
        {headRefunds.get(), "and marked", Marked("r4", "hr"), {}},
        {headRefunds.get(), "and its sale cancelled", Cancelled("pay-head", "hr"), {}},
        {headRefunds.get(),
         "his shop's payment no bill carries claimed",
         Claim("r5", "pay-lone", "A-LONE", "-1", "hr"),
         {}},
        {headRefunds.get(), "and marked", Marked("r5", "hr"), {}},
        {headRefunds.get(), "and cancelled", Cancelled("pay-lone", "hr"), {}},
        {headRefunds.get(), "another operator's claim of his shop marked", Marked("c-head", "hr"), {}},
        // Granted 分店, 总店's refunds claim there from 总店.
        {grantedRefunds.get(),
         "分店's sale's payment claimed from 总店",
         Claim("r6", "pay-branch", "A-BR", "-1", "gr"),
         {}},
        {grantedRefunds.get(), "and marked", Marked("r6", "gr"), {}},
        {grantedRefunds.get(), "and its sale cancelled", Cancelled("pay-branch", "gr"), {}},
    });
    // pay-claimed is marked by hr's marking of c-head. pay-mixed and pay-noshop stay unmarked
    // because their claims were refused.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, isnull(IsReturn,0) from T_L_ALIPAY order by ID")).toStdString(),
              "pay-branch 1 | pay-claimed 1 | pay-head 1 | pay-lone 1 | pay-mixed 0 | pay-noshop 0 | ");
    // Cancelling pay-head and pay-branch removed their bills. bill-mix remains because pay-mixed
    // was never cancelled.
    EXPECT_EQ(RowsText(QStringLiteral("select ID from T_L_COST")).toStdString(), "bill-mix | ");
}

// The balance's member's shop decides; bb holds only the balance right.
TEST_F(ShopBoundRoutinesServerTest, ACountBalanceIsExtendedOnlyForAMemberOfAShopTheOperatorSees)
{
    auto branchBalances = LogIn("bb", "P");
    ExpectEach({
        {branchBalances.get(), "总店's member's balance",
         QStringLiteral("exec PRO_SETJCENDDATE 'bal-head','2030-01-01'"), ShopAdmissionText::NotVisibleShop},
        {branchBalances.get(),
         "a balance that does not exist",
         QStringLiteral("exec PRO_SETJCENDDATE 'no-such',null"),
         {}},
        {branchBalances.get(),
         "his shop's member's balance",
         QStringLiteral("exec PRO_SETJCENDDATE 'bal-br','2030-01-01'"),
         {}},
    });
    // bal-head keeps its empty end date after the refused extension.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, convert(varchar(10), ENDDATE, 120) from T_L_JC_LAST order by ID"))
                  .toStdString(),
              "bal-br 2030-01-01 | bal-head  | ");
}

// Check-ins of other shops are refused even to operators holding the desk's rights.
TEST_F(ShopBoundRoutinesServerTest, TheTimedDeskWorksOnTheCheckInsOfItsShopAlone)
{
    auto branchDesk = LogIn("bd", "P");
    auto headDesk = LogIn("hd", "P");
    // Plain SQL on another shop's check-in is refused with the protocol's no-right text, while the
    // settle routine uses the shop admission text.
    const QString noRight = ServerProtocol::kNoRight;
    ExpectEach({
        {branchDesk.get(), "总店's check-in cancelled",
         QStringLiteral("delete from T_L_COST_JS where ID='in-head' and ISNULL(ENDDATE,'')=''"), noRight},
        {branchDesk.get(), "its remark", QStringLiteral("update T_L_COST_JS set REMARK=N'x' where ID='in-head'"),
         noRight},
        {branchDesk.get(), "it settled into his shop's till", Settle("in-head", "m1", "s2", "bd"),
         ShopAdmissionText::NotLoginShop},
        {branchDesk.get(),
         "his shop's check-in cancelled",
         QStringLiteral("delete from T_L_COST_JS where ID='in-br' and ISNULL(ENDDATE,'')=''"),
         {}},
        {headDesk.get(),
         "a remark on his shop's check-in",
         QStringLiteral("update T_L_COST_JS set REMARK=N'vip' where ID='in-head2'"),
         {}},
        {headDesk.get(), "and it settled", Settle("in-head2", "m1", "-1", "hd"), {}},
        {headDesk.get(),
         "his shop's other check-in cancelled",
         QStringLiteral("delete from T_L_COST_JS where ID='in-head' and ISNULL(ENDDATE,'')=''"),
         {}},
    });
    // Only in-head2 was settled, so it is the only timed-desk bill. It carries 总店 and the remark
    // set on the check-in before settling.
    EXPECT_EQ(
        RowsText(QStringLiteral("select ID, T_L_SHOP_ID, REMARK from T_L_COST where COSTTYPE='JSXF'")).toStdString(),
        "in-head2 -1 vip | ");
    // No open check-in remains: in-br and in-head were deleted and in-head2 was settled.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST_JS where ENDDATE is null")), 0);
}
