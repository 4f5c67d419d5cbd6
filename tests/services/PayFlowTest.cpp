/*
 * Runs PayFlow payments and refunds end to end against the fake peer, with timers on the virtual
 * clock so pauses take no real time. Each run queues the peer's scripted answers, starts a flow
 * and waits until it stops running. It then compares the request paths, the timers set and the
 * text shown with the case, and reads the journal state and payment row from the database. Further
 * tests cover malformed answers that must be asked again, the 90 s bound, progress texts,
 * trade-number reuse, refunds and their claims, reconciliation of open trades, and one flow at a
 * time per open trade.
 */
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "services/PayFlow.h"
#include "services/PayJournal.h"
#include "services/PayReconcile.h"
#include "support/FormDriver.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Script = FakePayPeer::Script;

namespace {

// The journal state each end leaves behind: paid, failed or still open.
enum class End { Done, Failed, Unknown };

// One payment case. Its scripts are queued before the flow starts and are used in order.
struct FlowCase {
    const char *name;
    PayService service;
    QList<Script> scripts;
    End end;
    QStringList paths;   // the requests the peer saw, in order
    QList<int> pauses;   // the timers the flow set, in order (empty: not checked)
    QString text;   // failure text (empty: not checked)
};

QString Table(PayService service)
{
    return PayJournal::PaymentTable(service);
}

// A code answer whose body is an HTML page, so it cannot be parsed; the code given is one under
// which the trade stays unbooked.
Script Unreadable(const QString &unbookedCode)
{
    Script script = Script::Code(unbookedCode);
    script.body = "<html>bad gateway</html>";
    return script;
}

// Lists the path the given number of times; ("/gateway.do", 3), for example, stands for a pay
// request followed by two queries on the same path.
QStringList Repeated(const QString &path, int times)
{
    QStringList paths;
    for (int i = 0; i < times; ++i)
        paths << path;
    return paths;
}

// An answer that lacks or doubles what it is about: its scripts, the
// requests until a well-formed answer settles the trade.
struct DoubtCase {
    const char *name;
    QList<Script> scripts;
    // All the requests the peer sees, the pay request included.
    int requests;
};

// A defect on the pay answer and on the first query's answer.
DoubtCase Twice(const char *name, const Script &defect)
{
    // The pay answer and the immediate query both carry the defect, so the second query's default
    // answer settles the trade: 3 requests.
    return {name, {defect, defect}, 3};
}

// A defect on the answer to the query after the customer confirmed.
DoubtCase OnTheQuery(const char *name, const Script &defect)
{
    // The pay answer waits, the immediate query carries the defect, and the next query settles the
    // trade: again 3 requests.
    return {name, {Script::Pending(1), defect}, 3};
}

}   // namespace

class PayFlowTest : public VirtualClockPayTest {
protected:
    // Runs the order to its end; the texts it showed in progressTexts.
    std::unique_ptr<PayFlow> Run(const PayOrder &order)
    {
        // The flow runs on the fixture's virtual clock, so its pauses are recorded in
        // clock.pauses.
        auto flow = std::make_unique<PayFlow>(order, clock);
        // Collects every progress text in order, across all runs in one test.
        QObject::connect(flow.get(), &PayFlow::Progress, [this](const QString &text) { progressTexts << text; });
        flow->Start();
        // Returns the flow even if it is still running after 20 s, so the caller can read its
        // text.
        EXPECT_TRUE(WaitFor([&] { return !flow->Running(); }, 20000));
        return flow;
    }

    PayOrder Payment(PayService service, const QString &tradeNo, const char *amount = "12.5")
    {
        PayOrder order;
        order.service = service;
        order.tradeNo = tradeNo;
        order.amount = Yuan(amount);
        // The customer's scanned code, sent with the payment.
        order.userKey = QStringLiteral("28763443825664394");
        order.title = QStringLiteral("会员消费");
        return order;
    }

    QString JournalState(const QString &tradeNo)
    {
        // Reads only the pay journal entry; a refund of the same trade has its own entry of KIND
        // refund.
        return Scalar(
            QStringLiteral("select STATE from T_L_PAYJOURNAL where KIND='pay' and TRADENO='%1'").arg(tradeNo));
    }

    // Each case's defective answers lead to a query, and only the well-formed
    // answer books the trade, with its own amount.
    void ExpectAskedAgain(PayService service, const QString &payPath, const QString &queryPath,
                          const QList<DoubtCase> &cases);

    QStringList progressTexts;
};

TEST_F(PayFlowTest, PaymentsEndByTheServicesAnswersAndQueries)
{
    const QString alipayQuery = QStringLiteral("/gateway.do");
    // Alipay pays and queries on /gateway.do alike. With Pending(2), the pay request and the
    // immediate query are answered "waiting", the flow pauses 3000 ms, and the third request finds
    // the trade paid. Hold and Drop book the trade but lose the answer, so one query finds it
    // paid. A 20000 code with nothing booked is queried once and found absent. WeChat pauses 4000
    // ms between queries.
    const QList<FlowCase> cases{
        {"alipay paid at once", PayService::Alipay, {}, End::Done, {alipayQuery}, {}, {}},
        {"alipay confirming, queried at once, then after a pause",
         PayService::Alipay,
         {Script::Pending(2)},
         End::Done,
         Repeated(alipayQuery, 3),
         {3000},
         {}},
        {"alipay time-out after the peer booked",
         PayService::Alipay,
         {Script::Hold()},
         End::Done,
         Repeated(alipayQuery, 2),
         {},
         {}},
        {"alipay dropped after booking",
         PayService::Alipay,
         {Script::Drop()},
         End::Done,
         Repeated(alipayQuery, 2),
         {},
         {}},
        {"alipay signature rejected three times",
         PayService::Alipay,
         {Script::Code("40002", "isv.invalid-signature"), Script::Code("40002", "isv.invalid-signature"),
          Script::Code("40002", "isv.invalid-signature")},
         End::Failed,
         Repeated(alipayQuery, 3),
         {},
         {}},
        {"alipay invalid auth code",
         PayService::Alipay,
         {Script::Code("40004", "ACQ.PAYMENT_AUTH_CODE_INVALID")},
         End::Failed,
         {alipayQuery},
         {},
         QStringLiteral("获取顾客账户信息失败，请顾客刷新付款码后重新收款")},
        {"alipay query answered 20000, asked again",
         PayService::Alipay,
         {Script::Pending(1), Script::Code("20000")},
         End::Done,
         Repeated(alipayQuery, 3),
         {3000},
         {}},
        {"alipay unknown code, the trade never booked",
         PayService::Alipay,
         {Script::Code("20000")},
         End::Failed,
         Repeated(alipayQuery, 2),
         {},
         QStringLiteral("交易不存在")},
        {"wechat paid", PayService::WXPay, {}, End::Done, {QStringLiteral("/pay/micropay")}, {}, {}},
        {"wechat user paying, queried 4 s apart to success",
         PayService::WXPay,
         {Script::Pending(2)},
         End::Done,
         {QStringLiteral("/pay/micropay"), QStringLiteral("/pay/orderquery"), QStringLiteral("/pay/orderquery")},
         {4000},
         {}},
        {"wechat user paying, then closed",
         PayService::WXPay,
         {Script::Pending(5), Script::Override({{QStringLiteral("trade_state"), QStringLiteral("CLOSED")}})},
         End::Failed,
         {QStringLiteral("/pay/micropay"), QStringLiteral("/pay/orderquery")},
         {},
         QStringLiteral("支付未完成，交易状态：CLOSED")},
        {"wechat system error, queried, never booked",
         PayService::WXPay,
         {Script::Code("SYSTEMERROR")},
         End::Failed,
         {QStringLiteral("/pay/micropay"), QStringLiteral("/pay/orderquery")},
         {},
         QStringLiteral("请求失败，原因：订单不存在")},
        {"pavlen paid", PayService::Pavlen, {}, End::Done, {QStringLiteral("/pavlen/pay")}, {}, {}},
        {"pavlen refused",
         PayService::Pavlen,
         {Script::Code("2001")},
         End::Failed,
         {QStringLiteral("/pavlen/pay")},
         {},
         QStringLiteral("业务出错")},
        {"pavlen time-out, the query finds it paid",
         PayService::Pavlen,
         {Script::Hold()},
         End::Done,
         {QStringLiteral("/pavlen/pay"), QStringLiteral("/pavlen/query")},
         {},
         {}},
        {"pavlen unreadable, the query finds nothing",
         PayService::Pavlen,
         {Unreadable(QStringLiteral("9"))},
         End::Failed,
         {QStringLiteral("/pavlen/pay"), QStringLiteral("/pavlen/query")},
         {},
         QStringLiteral("交易不存在")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const FlowCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const int before = int(peer->Requests().size());
        // Pauses are reset for each case, so only this case's timers are compared.
        clock.pauses.clear();
        for (const Script &script : c.scripts)
            peer->Next(script);
        // Each case gets a trade number from its index; case 3, for example, gives T202612150003.
        const QString tradeNo = QStringLiteral("T2026121500%1").arg(i, 2, 10, QLatin1Char('0'));
        const auto flow = Run(Payment(c.service, tradeNo));
        QStringList paths;
        // Only the requests this case caused, counted from its start.
        for (const FakePayPeer::Request &request : peer->Requests().mid(before))
            paths << request.path;
        EXPECT_EQ(paths, c.paths);
        if (!c.pauses.isEmpty()) {
            EXPECT_EQ(clock.pauses, c.pauses);
        }
        if (!c.text.isEmpty()) {
            EXPECT_EQ(flow->Text(), c.text);
        }
        const int rows = Count(
            QStringLiteral("select count(*) from %1 where out_trade_no='%2'").arg(Table(c.service), tradeNo));
        EXPECT_EQ(rows, c.end == End::Done ? 1 : 0);
        // Done must leave paid, Failed must leave failed, and any other end leaves the journal
        // open.
        EXPECT_EQ(JournalState(tradeNo), c.end == End::Done     ? QStringLiteral("paid")
                                         : c.end == End::Failed ? QStringLiteral("failed")
                                                                : QStringLiteral("open"));
        if (c.end == End::Done) {
            // The journal entry points to the payment row it settled through PAYROWID.
            EXPECT_EQ(
                Scalar(QStringLiteral("select PAYROWID from T_L_PAYJOURNAL where TRADENO='%1'").arg(tradeNo)),
                Scalar(QStringLiteral("select ID from %1 where out_trade_no='%2'").arg(Table(c.service), tradeNo)));
        }
    }
}

void PayFlowTest::ExpectAskedAgain(PayService service, const QString &payPath, const QString &queryPath,
                                   const QList<DoubtCase> &cases)
{
    for (int i = 0; i < cases.size(); ++i) {
        const DoubtCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const int before = int(peer->Requests().size());
        for (const Script &script : c.scripts)
            peer->Next(script);
        // Builds the trade number from D, the service's number and the two-digit case index, so
        // services never share one; index 4 ends in 04.
        const QString tradeNo = QStringLiteral("D%1%2").arg(int(service)).arg(i, 2, 10, QLatin1Char('0'));
        const auto flow = Run(Payment(service, tradeNo));
        QStringList paths;
        for (const FakePayPeer::Request &request : peer->Requests().mid(before))
            paths << request.path;
        // The pay request, then queries up to the case's count; a well-formed case with a count of
        // 1 has the pay request alone.
        EXPECT_EQ(paths, QStringList{payPath} + Repeated(queryPath, c.requests - 1));
        EXPECT_EQ(JournalState(tradeNo), QStringLiteral("paid")) << flow->Text().toStdString();
        const QString amountColumn = service == PayService::Alipay ? QStringLiteral("total_amount")
                                                                   : QStringLiteral("total_fee");
        // The stored amount is the order's 12.5, never the doubled or altered value, such as 0.01,
        // from a defective answer.
        EXPECT_EQ(
            Scalar(
                QStringLiteral("select %1 from %2 where out_trade_no='%3'").arg(amountColumn, Table(service), tradeNo)),
            QStringLiteral("12.5"));
    }
}

TEST_F(PayFlowTest, AlipayAnswersLackingOrDoublingTheirFieldsAreAskedAgainNeverBooked)
{
    const QString gateway = QStringLiteral("/gateway.do");
    // An amount must read as a plain number; "12.5元", with a unit after it, does not.
    ExpectAskedAgain(
        PayService::Alipay, gateway, gateway,
        {
            {"well-formed: paid in one step", {}, 1},
            Twice("amount missing", Script::Without({QStringLiteral("total_amount")})),
            Twice("amount empty", Script::Override({{QStringLiteral("total_amount"), QString()}})),
            Twice("amount twice", Script::Adding({{QStringLiteral("total_amount"), QStringLiteral("0.01")}})),
            Twice("amount unreadable", Script::Override({{QStringLiteral("total_amount"), QStringLiteral("12.5元")}})),
            Twice("trade number missing", Script::Without({QStringLiteral("out_trade_no")})),
            Twice("service's trade number empty", Script::Override({{QStringLiteral("trade_no"), QString()}})),
            Twice("code twice", Script::Adding({{QStringLiteral("code"), QStringLiteral("40004")}})),
            OnTheQuery("state missing", Script::Without({QStringLiteral("trade_status")})),
            OnTheQuery("state twice",
                       Script::Adding({{QStringLiteral("trade_status"), QStringLiteral("TRADE_CLOSED")}})),
            OnTheQuery("state unknown", Script::Override({{QStringLiteral("trade_status"), QStringLiteral("PAID?")}})),
        });
}

// WeChat answers are signed as well, so a wrong or missing sign is treated like a missing field.
TEST_F(PayFlowTest, WXPayAnswersLackingOrDoublingTheirFieldsOrBadlySignedAreAskedAgainNeverBooked)
{
    ExpectAskedAgain(
        PayService::WXPay, QStringLiteral("/pay/micropay"), QStringLiteral("/pay/orderquery"),
        {
            {"well-formed: paid in one step", {}, 1},
            Twice("amount missing", Script::Without({QStringLiteral("total_fee")})),
            Twice("amount empty", Script::Override({{QStringLiteral("total_fee"), QString()}})),
            Twice("amount twice", Script::Adding({{QStringLiteral("total_fee"), QStringLiteral("1")}})),
            Twice("amount unreadable", Script::Override({{QStringLiteral("total_fee"), QStringLiteral("12.50")}})),
            Twice("trade number missing", Script::Without({QStringLiteral("out_trade_no")})),
            Twice("transaction empty", Script::Override({{QStringLiteral("transaction_id"), QString()}})),
            Twice("sign wrong", Script::Override({{QStringLiteral("sign"), QStringLiteral("BAD")}})),
            Twice("sign missing", Script::Without({QStringLiteral("sign")})),
            OnTheQuery("state missing", Script::Without({QStringLiteral("trade_state")})),
            OnTheQuery("state twice", Script::Adding({{QStringLiteral("trade_state"), QStringLiteral("CLOSED")}})),
            OnTheQuery("state unknown", Script::Override({{QStringLiteral("trade_state"), QStringLiteral("PAID?")}})),
        });
}

// Pavlen's trade_money is counted in whole fen, so 1250 is 12.5 yuan while "1250.0" is unreadable.
TEST_F(PayFlowTest, PavlenAnswersLackingOrDoublingTheirFieldsAreAskedAgainNeverBooked)
{
    ExpectAskedAgain(
        PayService::Pavlen, QStringLiteral("/pavlen/pay"), QStringLiteral("/pavlen/query"),
        {
            {"well-formed: paid in one step", {}, 1},
            Twice("amount missing", Script::Without({QStringLiteral("trade_money")})),
            Twice("amount empty", Script::Override({{QStringLiteral("trade_money"), QString()}})),
            Twice("amount twice", Script::Adding({{QStringLiteral("trade_money"), QStringLiteral("1")}})),
            Twice("amount unreadable", Script::Override({{QStringLiteral("trade_money"), QStringLiteral("1250.0")}})),
            Twice("trade number missing", Script::Without({QStringLiteral("out_trade_no")})),
            Twice("trade number twice", Script::Adding({{QStringLiteral("out_trade_no"), QStringLiteral("P999")}})),
        });
}

TEST_F(PayFlowTest, APaymentStillPendingEndsUnknownAfterTheBoundWithOneLastQuery)
{
    // Every answer is "waiting", so the flow runs until its time bound.
    peer->Next(Script::Pending(1000));
    const auto flow = Run(Payment(PayService::Alipay, QStringLiteral("T202612150099")));
    // At the bound the outcome is unknown: the journal stays open and no payment row is written.
    EXPECT_EQ(flow->Text(), PayTexts::Unknown);
    EXPECT_EQ(JournalState(QStringLiteral("T202612150099")), QStringLiteral("open"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY")), 0);
    // Pay, the query at once, then one every 3 s up to the 90 s bound.
    EXPECT_EQ(peer->Requests().size(), 1 + 1 + 30);
    // The virtual clock ends exactly at the bound, with no pause beyond it.
    EXPECT_EQ(clock.now, PayLoop::kBoundMs);
    EXPECT_TRUE(progressTexts.contains(PayTexts::QueryingAgain));
}

TEST_F(PayFlowTest, TheProgressTextsFollowTheSteps)
{
    // Two waiting answers give this sequence: pay, the immediate query, then a query after a
    // pause, with a progress text for each step in that order.
    peer->Next(Script::Pending(2));
    Run(Payment(PayService::Alipay, QStringLiteral("T202612150098")));
    EXPECT_EQ(progressTexts,
              (QStringList{PayTexts::Paying, PayTexts::PayRequest, PayTexts::Querying, PayTexts::QueryingAgain}));
}

TEST_F(PayFlowTest, NoJournalRowNoRequestAndAUsedTradeNumberDrawsANewOne)
{
    // The first run pays under T202612150001. The second, given the same number, must draw a new
    // one, and the peer books both.
    Run(Payment(PayService::Alipay, QStringLiteral("T202612150001")));
    const auto again = Run(Payment(PayService::Alipay, QStringLiteral("T202612150001")));
    EXPECT_NE(again->Order().tradeNo, QStringLiteral("T202612150001"));
    EXPECT_EQ(peer->Ledger().size(), 2);
    EXPECT_EQ(peer->Ledger().last().outTradeNo, again->Order().tradeNo);

    // The database out of reach: nothing is sent.
    DBPkg unreachable;
    DBPkg *const workDB = WorkDB;
    WorkDB = &unreachable;
    const int before = int(peer->Requests().size());
    const auto unjournalled = Run(Payment(PayService::WXPay, QStringLiteral("T202612150002")));
    WorkDB = workDB;
    // The journal entry cannot be written, so the flow stops with the not-journalled text and
    // sends nothing.
    EXPECT_TRUE(unjournalled->Text().startsWith(PayJournal::kNotJournalled));
    EXPECT_EQ(peer->Requests().size(), before);
}

// Refund fixture. Paid runs a payment and returns its row ID and the service's own trade number,
// Refund builds the refund order for them, and Marked reads the row's refund columns.
class PayRefundFlowTest : public PayFlowTest {
protected:
    // A paid trade of the service: its payment row's ID and the service's trade number.
    std::pair<QString, QString> Paid(PayService service, const QString &tradeNo)
    {
        Run(Payment(service, tradeNo));
        // The service's own number for the trade: trade_no for Alipay, transaction_id for WeChat,
        // and the trade number itself for Pavlen.
        const QString numberColumn = service == PayService::Alipay  ? QStringLiteral("trade_no")
                                     : service == PayService::WXPay ? QStringLiteral("transaction_id")
                                                                    : QStringLiteral("out_trade_no");
        return {Scalar(QStringLiteral("select ID from %1 where out_trade_no='%2'").arg(Table(service), tradeNo)),
                Scalar(QStringLiteral("select %1 from %2 where out_trade_no='%3'")
                           .arg(numberColumn, Table(service), tradeNo))};
    }
    PayOrder Refund(PayService service, const std::pair<QString, QString> &paid)
    {
        PayOrder order;
        order.service = service;
        order.refund = true;
        order.payRowId = paid.first;
        // A refund names the trade by the service's number and the payment row by its ID.
        order.tradeNo = paid.second;
        order.amount = Yuan("12.5");
        return order;
    }
    // IsReturn/ReturnEmploy/ReturnAmt of the row.
    QString Marked(PayService service, const QString &rowId)
    {
        QStringList values;
        for (const char *column : {"IsReturn", "ReturnEmploy", "ReturnAmt"})
            values << Scalar(
                QStringLiteral("select %1 from %2 where ID='%3'").arg(QLatin1String(column), Table(service), rowId));
        // The three values are joined with "/": "1/-1/12.5" after a refund by operator -1, or
        // "0//" while unrefunded, with the other two empty.
        return values.join(QLatin1Char('/'));
    }
};

TEST_F(PayRefundFlowTest, RefundsMarkTheRowWithTheOperatorOnce)
{
    for (const PayService service : {PayService::Alipay, PayService::WXPay, PayService::Pavlen}) {
        // One trade per service, numbered from the service's value.
        const auto paid = Paid(service, QStringLiteral("R20261215%1").arg(int(service)));
        const auto flow = Run(Refund(service, paid));
        EXPECT_TRUE(flow->Text().isEmpty()) << flow->Text().toStdString();
        EXPECT_EQ(Marked(service, paid.first), QStringLiteral("1/-1/12.5"));
        EXPECT_EQ(peer->Ledger().last().state, FakePayPeer::State::Refunded);
        const int requests = int(peer->Requests().size());
        // The same refund again finds its claim already taken and stops with the claimed text
        // before any request.
        const auto second = Run(Refund(service, paid));
        EXPECT_EQ(second->Text(), PayJournal::kClaimed);
        EXPECT_EQ(peer->Requests().size(), requests);
    }
}

TEST_F(PayRefundFlowTest, RefundAnswersInDoubtAreAskedAgainAtMostTwice)
{
    const auto paid = Paid(PayService::WXPay, QStringLiteral("R202612159"));
    // Three system errors answer the refund request and both queries after it.
    for (int i = 0; i < 3; ++i)
        peer->Next(Script::Code("SYSTEMERROR"));
    const int before = int(peer->Requests().size());
    const auto flow = Run(Refund(PayService::WXPay, paid));
    EXPECT_EQ(flow->Text(), PayTexts::RefundUnknown);
    // The refund request and at most two queries are sent; after that the outcome is left unknown
    // and the row stays unmarked.
    EXPECT_EQ(peer->Requests().size(), before + 3);
    EXPECT_EQ(Marked(PayService::WXPay, paid.first), QStringLiteral("0//"));

    // The reconciliation asks the open refund again and marks it.
    bool reconciled = false;
    QObject owner;
    // Works through the open journal entries; the callback sets the flag when reconciliation is
    // done, so WaitFor can wait for it.
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    EXPECT_EQ(Marked(PayService::WXPay, paid.first), QStringLiteral("1/-1/12.5"));
    // The refund's own journal entry ends refunded.
    EXPECT_EQ(Scalar(QStringLiteral("select STATE from T_L_PAYJOURNAL where KIND='refund'")),
              QStringLiteral("refunded"));
}

// A claim left open (the program ended after it) whose refund cannot be
// made now stays claimed, never "failed", and is refunded once it can be.
TEST_F(PayRefundFlowTest, AResumedRefundWhoseRequestCannotBeMadeStaysClaimed)
{
    const auto paid = Paid(PayService::WXPay, QStringLiteral("R202612158"));
    PayOrder claim = Refund(PayService::WXPay, paid);
    QString error;
    // A refund claim is opened in the journal with no request sent, as a program ending straight
    // after the claim would leave it.
    ASSERT_EQ(PayJournal::Open(claim, error), PayJournal::Opened::Yes) << error.toStdString();
    // Without the WeChat secret, the refund request cannot be made.
    SetOption(QStringLiteral("WXSecret"), QString());
    const int before = int(peer->Requests().size());
    bool reconciled = false;
    QObject owner;
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    EXPECT_EQ(peer->Requests().size(), before);
    // The claim stays open rather than failed, and the warning lists the refund as unknown.
    EXPECT_EQ(PayJournal::State(claim.journalId), QStringLiteral("open"));
    EXPECT_TRUE(UnsettledWarning().contains(QStringLiteral("退款状态未知")));

    // With the secret restored, the next reconciliation sends the refund and marks the row.
    SetOption(QStringLiteral("WXSecret"), kWxKey);
    reconciled = false;
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    EXPECT_EQ(PayJournal::State(claim.journalId), QStringLiteral("refunded"));
    EXPECT_EQ(Marked(PayService::WXPay, paid.first), QStringLiteral("1/-1/12.5"));
}

TEST_F(PayFlowTest, ReconciliationWritesTheRowOfATradeFoundPaidOnceAndWarns)
{
    // Still confirming when the window gives up after 31 queries, paid by the next one.
    peer->Next(Script::Pending(32));
    Run(Payment(PayService::Alipay, QStringLiteral("T202612150077")));
    // The Pavlen answer is unreadable and the query finds nothing, so that trade fails; a failed
    // trade is settled and must not be warned about.
    peer->Next(Unreadable(QStringLiteral("9")));
    Run(Payment(PayService::Pavlen, QStringLiteral("T202612150078")));
    ASSERT_EQ(JournalState(QStringLiteral("T202612150078")), QStringLiteral("failed"));
    // Before reconciliation, the open Alipay trade already appears in the warning.
    EXPECT_TRUE(UnsettledWarning().contains(QStringLiteral("T202612150077")));

    bool reconciled = false;
    QObject owner;
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    EXPECT_EQ(JournalState(QStringLiteral("T202612150077")), QStringLiteral("paid"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='T202612150077'")), 1);
    const QString warning = UnsettledWarning();
    EXPECT_TRUE(warning.contains(QStringLiteral("T202612150077"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("已收款，但没有单据")));
    EXPECT_FALSE(warning.contains(QStringLiteral("T202612150078")));

    // A second reconciliation finds nothing open for that trade and writes no second row.
    reconciled = false;
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='T202612150077'")), 1);
}

// What a program killed mid-payment leaves behind: the journal row written
// before the request, and at the peer nothing or a booked trade. The next
// program's reconciliation makes both agree.
TEST_F(PayFlowTest, ReconciliationAfterAProgramDiedMidPayment)
{
    struct Case {
        const char *name;
        PayService service;
        QString tradeNo;
        bool booked;   // the peer took the money before the program died
    };
    const QList<Case> cases{
        {"killed before the request", PayService::Alipay, QStringLiteral("K202612150001"), false},
        {"killed while the peer held its answer after booking", PayService::WXPay, QStringLiteral("K202612150002"),
         true},
        {"killed after the answer, before the row committed", PayService::Pavlen, QStringLiteral("K202612150003"),
         true},
    };
    for (const Case &c : cases) {
        // Each order gets its journal entry, as a program would write it before its request;
        // booked cases are then put straight into the peer's ledger.
        PayOrder order = Payment(c.service, c.tradeNo);
        QString error;
        ASSERT_EQ(PayJournal::Open(order, error), PayJournal::Opened::Yes) << error.toStdString();
        // Only the WeChat and Pavlen cases are booked, so these two service names are enough; 1250
        // fen is the order's 12.5.
        if (c.booked)
            peer->Book({c.service == PayService::WXPay ? QStringLiteral("wxpay") : QStringLiteral("pavlen"), c.tradeNo,
                        QStringLiteral("S") + c.tradeNo, 1250});
    }
    bool reconciled = false;
    QObject owner;
    ReconcileOpenTrades(&owner, [&] { reconciled = true; });
    ASSERT_TRUE(WaitFor([&] { return reconciled; }));
    const QString warning = UnsettledWarning();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JournalState(c.tradeNo), c.booked ? QStringLiteral("paid") : QStringLiteral("failed"));
        EXPECT_EQ(
            Count(QStringLiteral("select count(*) from %1 where out_trade_no='%2'").arg(Table(c.service), c.tradeNo)),
            c.booked ? 1 : 0);
        // A trade is warned about exactly when the money was taken without a document before
        // reconciliation.
        EXPECT_EQ(warning.contains(c.tradeNo), c.booked);
    }
}

// One open trade asked from two places at once (the window resuming it, a
// reconciliation): the service hears one question, and both learn its outcome.
TEST_F(PayFlowTest, AnOpenTradeIsAskedByOneFlowAtATime)
{
    // Opens the journal entry and books the trade at the peer, so any flow started for it resumes
    // by querying.
    const auto openBooked = [this](const QString &tradeNo) {
        PayOrder order = Payment(PayService::Alipay, tradeNo);
        QString error;
        EXPECT_EQ(PayJournal::Open(order, error), PayJournal::Opened::Yes) << error.toStdString();
        peer->Book({QStringLiteral("alipay"), tradeNo, QStringLiteral("S") + tradeNo, 1250});
        return order;
    };
    QList<bool> ends;
    QStringList followerTexts;
    const auto watch = [&ends](PayFlow &flow) {
        QObject::connect(&flow, &PayFlow::Finished, [&ends](bool done) { ends << done; });
    };

    const PayOrder both = openBooked(QStringLiteral("F202612150101"));
    // Two flows for the same open trade: one queries, and the other follows its outcome while also
    // showing the querying text.
    PayFlow first(both, clock);
    PayFlow second(both, clock);
    watch(first);
    watch(second);
    QObject::connect(&second, &PayFlow::Progress, [&](const QString &text) { followerTexts << text; });
    first.Start();
    second.Start();
    ASSERT_TRUE(WaitFor([&] { return !first.Running() && !second.Running(); }, 20000));
    // Both flows finish done, while the peer sees only one request for the trade.
    EXPECT_EQ(ends, (QList<bool>{true, true}));
    EXPECT_EQ(RequestsFor(*peer, both.tradeNo), 1);
    EXPECT_TRUE(followerTexts.contains(PayTexts::Querying)) << followerTexts.join(u'|').toStdString();
    EXPECT_EQ(JournalState(both.tradeNo), QStringLiteral("paid"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='%1'").arg(both.tradeNo)), 1);

    // Read while open, settled since: nothing more is asked.
    PayFlow late(both, clock);
    watch(late);
    // Started once the trade is settled, the flow ends inside Start as done, without sending a
    // request.
    late.Start();
    EXPECT_FALSE(late.Running());
    EXPECT_EQ(ends.last(), true);
    EXPECT_EQ(RequestsFor(*peer, both.tradeNo), 1);

    // The first flow's owner goes mid-way: the trade stays open, in doubt, for the next reconciliation.
    const PayOrder orphaned = openBooked(QStringLiteral("F202612150102"));
    // The leader is destroyed right after starting. The follower then ends at once, not done, with
    // the unknown text, and the journal stays open.
    auto leader = std::make_unique<PayFlow>(orphaned, clock);
    PayFlow follower(orphaned, clock);
    watch(follower);
    leader->Start();
    follower.Start();
    leader.reset();
    EXPECT_FALSE(follower.Running());
    EXPECT_EQ(ends.last(), false);
    EXPECT_EQ(follower.Text(), PayTexts::Unknown);
    EXPECT_EQ(JournalState(orphaned.tradeNo), QStringLiteral("open"));
    // A new flow then queries the trade itself and finds it paid.
    PayFlow again(orphaned, clock);
    again.Start();
    ASSERT_TRUE(WaitFor([&] { return !again.Running(); }, 20000));
    EXPECT_EQ(JournalState(orphaned.tradeNo), QStringLiteral("paid"));
}
