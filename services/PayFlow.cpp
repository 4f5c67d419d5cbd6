/*
 * Runs one payment or refund against Alipay, WeChat Pay or Pavlen as a chain of steps driven by
 * PayLoop's state machine. Start opens or checks the journal row, registers the flow in a
 * process-wide table keyed by journal ID, builds the service's PayClient and hands PayLoop's first
 * move to Move. Each Send prepares the request on the GUI thread, sends it on a worker thread and
 * posts the answer back to Answered. Answered maps the client's result to a PayAnswer and asks
 * PayLoop for the next move. Succeed, Fail and LeaveOpen all finish in End, which clears the table
 * entry and emits Finished.
 */
#include "services/PayFlow.h"

#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/WebUtils.h"
#include "platform/base/SqlLiteral.h"
#include "services/Alipay.h"
#include "services/PavlenPay.h"
#include "services/PayJournal.h"
#include "services/WXPay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

// Step results of the clients, by what they say about the money.
struct ResultMeaning {
    // A client's integer step result; Lookup stops at the first row holding it.
    int result;
    PayAnswer answer;
};

// Linear scan of a small table. Both callers pass Doubt as otherwise, so an unlisted code never
// reads as paid or refused.
PayAnswer Lookup(const QList<ResultMeaning> &table, int result, PayAnswer otherwise)
{
    for (const ResultMeaning &row : table)
        if (row.result == result)
            return row.answer;
    return otherwise;
}

class SystemClock final : public PayClock {
public:
    // Times are milliseconds from a monotonic timer started here, so only differences between
    // NowMs values mean anything.
    SystemClock() { timer_.start(); }
    qint64 NowMs() const override { return timer_.elapsed(); }
    void After(int ms, QObject *context, std::function<void()> function) override
    {
        // With a context object, QTimer::singleShot drops the call if the context is destroyed
        // first and runs it on the context's thread.
        QTimer::singleShot(ms, context, std::move(function));
    }

private:
    QElapsedTimer timer_;
};

PayClock *&ClockOverride()
{
    // Null unless a test set one with SetPayClock; the clock is not owned here.
    static PayClock *clock = nullptr;
    return clock;
}

// The flows of this program asking a journal row, by its ID.
QHash<QString, PayFlow *> &InFlight()
{
    // An entry lives from Start's registration until End or the destructor removes it.
    static QHash<QString, PayFlow *> flows;
    return flows;
}

std::chrono::milliseconds &AnswerTimeout()
{
    // Zero leaves the timeout that the client's Prepare put in the request.
    static std::chrono::milliseconds timeout{0};
    return timeout;
}

// What the three service adapters share: the order and the client.
template <typename Client> class ServiceClient : public PayClient {
public:
    explicit ServiceClient(const PayOrder &order) : order_(order) { }
    bool SaveRow(const QString &journalId, QString &error) override
    {
        // SaveDataToDB writes the payment row against the journal row named here, from the
        // client's own ResponseString.
        client_.JournalId = journalId;
        return client_.SaveDataToDB(client_.ResponseString, error);
    }

protected:
    PayOrder order_;
    Client client_;
};

// The steps of Alipay and WeChat Pay: the engine makes each request from
// the order's journal row.
template <typename Client> class JournalClient : public ServiceClient<Client> {
public:
    using ServiceClient<Client>::ServiceClient;
    bool Prepare(PayStep step, PayRequest &request, QString &error) override
    {
        // JournalId is set before every Prepare because the request is made from that journal row.
        // The cast needs the client's Step to list Pay, Query and Refund in PayStep's order.
        this->client_.JournalId = this->order_.journalId;
        return this->client_.Prepare(static_cast<typename Client::Step>(step), this->order_.userKey, request, error);
    }
};

class AlipayClient final : public JournalClient<TAlipay> {
public:
    using JournalClient::JournalClient;
    PayAnswer Read(PayStep step, bool sent, const QByteArray &answer, QString &error) override
    {
        // A refund answer is checked against the trade number in the second field, with no amount.
        // A pay or query answer is checked against the trade number in the first field and the
        // order's amount.
        const TAlipay::Expect expect = step == PayStep::Refund ? TAlipay::Expect{{}, order_.tradeNo, std::nullopt}
                                                               : TAlipay::Expect{order_.tradeNo, {}, order_.amount};
        return AlipayAnswer(step, client_.Read(static_cast<TAlipay::Step>(step), sent, answer, expect, error));
    }
};

class WXPayClient final : public JournalClient<TWXPay> {
public:
    // The amount is turned into fen once and reused for every step's check.
    explicit WXPayClient(const PayOrder &order) : JournalClient(order), fen_(WXPay::Fen(order.amount)) { }
    PayAnswer Read(PayStep step, bool sent, const QByteArray &answer, QString &error) override
    {
        // Unlike Alipay, the refund check here also carries the amount in fen.
        const TWXPay::Expect expect = step == PayStep::Refund ? TWXPay::Expect{{}, order_.tradeNo, fen_}
                                                              : TWXPay::Expect{order_.tradeNo, {}, fen_};
        return WXPayAnswer(step, client_.Read(static_cast<TWXPay::Step>(step), sent, answer, expect, error));
    }

private:
    std::optional<qint64> fen_;
};

class PavlenClient final : public ServiceClient<TPavlenPay> {
public:
    using ServiceClient::ServiceClient;
    bool Prepare(PayStep step, PayRequest &request, QString &error) override
    {
        // Pavlen's steps are stored procedure calls built from the order, not requests made from
        // the journal row.
        return client_.Prepare(ProcedureCall(step), request, error);
    }
    PayAnswer Read(PayStep step, bool sent, const QByteArray &answer, QString &error) override
    {
        const bool refund = step == PayStep::Refund;
        // A refund is read with no trade number or amount to match. Pay and query answers must
        // match the trade number and the amount in fen, where integer division drops units below a
        // whole fen.
        const bool read = client_.Read(
            sent, answer, refund ? QString() : order_.tradeNo,
            refund ? std::nullopt : std::optional<qint64>(order_.amount.Units() / Currency::UnitsPerFen), error);
        // InDoubt, as Read left it, decides between Doubt and Refused when the read fails.
        return PavlenAnswer(read, client_.InDoubt);
    }

private:
    QString ProcedureCall(PayStep step) const
    {
        // Each value passes through QuotedStr, so it enters the SQL as a string literal.
        switch (step) {
        case PayStep::Pay:
            return TPavlenPay::PaySql(order_.title, order_.amount, client_.ShopID, order_.userKey, client_.AccountID,
                                      order_.tradeNo);
        case PayStep::Query:
            return QStringLiteral("EXEC PRO_MAKEPAYURL_QUERY ") + QuotedStr(client_.ShopID) + QLatin1Char(',')
                   + QuotedStr(client_.AccountID) + QLatin1Char(',') + QuotedStr(order_.tradeNo);
        case PayStep::Refund:
            break;
        }
        // Refund, and any value outside the switch, builds the return procedure.
        return TPavlenPay::ReturnSql(order_.amount, client_.ShopID, client_.AccountID, order_.tradeNo);
    }
};

}   // namespace

PayLoop::PayLoop(PayService service, bool refund, bool resume) : service_(service), refund_(refund), resume_(resume) { }

PayMove PayLoop::Start() const
{
    // A resumed row may have had its pay request sent already, so it is only queried and never
    // paid again.
    if (refund_)
        return {PayMove::Send, PayStep::Refund};
    return {PayMove::Send, resume_ ? PayStep::Query : PayStep::Pay};
}

int PayLoop::QueryPauseMs(PayService service)
{
    // The pause before each repeated step is 3000 ms for Alipay and 4000 ms for WeChat Pay and
    // Pavlen.
    return service == PayService::Alipay ? 3000 : 4000;
}

PayMove PayLoop::After(PayStep step, PayAnswer answer, qint64 elapsedMs)
{
    switch (answer) {
    case PayAnswer::Done:
        return {PayMove::Done, step};
    case PayAnswer::Refused:
        return {PayMove::Failed, step};
    case PayAnswer::Rejected:
        // The rejection count is shared by every step of the flow: with kRepeats 2, the first two
        // rejections resend the same step and the third fails.
        if (++rejected_ > kRepeats)
            return {PayMove::Failed, step};
        return {PayMove::Send, step};
    case PayAnswer::Waiting:
    case PayAnswer::Doubt:
        break;
    }
    // A resumed exchange makes one attempt: any doubt or wait leaves the row open.
    if (resume_)
        return {PayMove::Unknown, step};
    if (refund_) {
        // The first two refund doubts resend the refund after the query pause; the third leaves
        // the refund unknown.
        if (++refundDoubts_ > kRepeats)
            return {PayMove::Unknown, step};
        return {PayMove::Send, PayStep::Refund, QueryPauseMs(service_)};
    }
    // A doubtful pay step is followed at once by a query, with no pause.
    if (step == PayStep::Pay)
        return {PayMove::Send, PayStep::Query};
    return Later(PayStep::Query, elapsedMs);
}

// Paces queries until kBoundMs after the start. For Alipay at 88,500 ms elapsed, 88,500 + 3,000
// reaches 90,000, so this becomes the last query and waits only 1,500 ms. At 95,000 ms the delay
// clamps to 0. Any doubt after the last query returns Unknown.
PayMove PayLoop::Later(PayStep step, qint64 elapsedMs)
{
    if (lastQuerySent_)
        return {PayMove::Unknown, step};
    const int pause = QueryPauseMs(service_);
    // repeatedQuery is true for every paced query, which lets StepText show the repeat text for
    // Alipay.
    PayMove move{PayMove::Send, step, pause, true};
    if (elapsedMs + pause >= kBoundMs) {
        lastQuerySent_ = true;
        move.delayMs = int(std::max<qint64>(0, kBoundMs - elapsedMs));
    }
    return move;
}

PayAnswer AlipayAnswer(PayStep step, int result)
{
    // Worked through: AlipayAnswer(Query, 3) gives Waiting, but AlipayAnswer(Pay, 3) gives Doubt
    // because the pay table has no 3.
    static const QList<ResultMeaning> pay{{0, PayAnswer::Done},
                                          {-3, PayAnswer::Rejected},
                                          {-4, PayAnswer::Refused},
                                          {-5, PayAnswer::Waiting},
                                          {-7, PayAnswer::Refused}};
    // Query 3 is a rejected signature or a buyer still confirming: asked again either way.
    static const QList<ResultMeaning> query{{0, PayAnswer::Done}, {3, PayAnswer::Waiting}, {5, PayAnswer::Refused}};
    static const QList<ResultMeaning> refund{
        {0, PayAnswer::Done}, {3, PayAnswer::Rejected}, {4, PayAnswer::Refused}, {5, PayAnswer::Refused}};
    // Any step other than Pay and Query reads the refund table.
    const QList<ResultMeaning> &table = step == PayStep::Pay ? pay : step == PayStep::Query ? query : refund;
    return Lookup(table, result, PayAnswer::Doubt);
}

PayAnswer WXPayAnswer(PayStep step, int result)
{
    static const QList<ResultMeaning> pay{
        {0, PayAnswer::Done}, {2, PayAnswer::Refused}, {3, PayAnswer::Refused}, {6, PayAnswer::Waiting}};
    static const QList<ResultMeaning> query{
        {0, PayAnswer::Done}, {1, PayAnswer::Refused}, {3, PayAnswer::Refused}, {6, PayAnswer::Waiting}};
    // Refund 3 is "SYSTEMERROR": a doubt, asked again at most twice.
    static const QList<ResultMeaning> refund{{0, PayAnswer::Done}, {2, PayAnswer::Refused}, {4, PayAnswer::Refused}};
    const QList<ResultMeaning> &table = step == PayStep::Pay ? pay : step == PayStep::Query ? query : refund;
    return Lookup(table, result, PayAnswer::Doubt);
}

PayAnswer PavlenAnswer(bool read, bool inDoubt)
{
    // A failed read counts as a refusal only when the client says the trade is not in doubt.
    if (read)
        return PayAnswer::Done;
    return inDoubt ? PayAnswer::Doubt : PayAnswer::Refused;
}

PayClock &CurrentPayClock()
{
    // Built on first call, so the system clock's NowMs counts from then.
    static SystemClock system;
    return ClockOverride() ? *ClockOverride() : system;
}

void SetPayClock(PayClock *clock)
{
    ClockOverride() = clock;
}

void SetPayAnswerTimeout(std::chrono::milliseconds timeout)
{
    AnswerTimeout() = timeout;
}

std::unique_ptr<PayClient> MakePayClient(const PayOrder &order)
{
    switch (order.service) {
    case PayService::Alipay:
        return std::make_unique<AlipayClient>(order);
    case PayService::WXPay:
        return std::make_unique<WXPayClient>(order);
    case PayService::Pavlen:
        break;
    }
    // Pavlen, and any value outside the switch, gets the Pavlen client.
    return std::make_unique<PavlenClient>(order);
}

// loop_ is declared after order_, so it is built from the moved-in order. Resumption is decided
// here, before OpenJournal fills journalId for a new order, so only orders that arrive with a
// journal row are resumed.
PayFlow::PayFlow(PayOrder order, PayClock &clock, QObject *parent)
    : QObject(parent), order_(std::move(order)), clock_(clock),
      loop_(order_.service, order_.refund, !order_.journalId.isEmpty())
{
}

PayFlow::~PayFlow()
{
    // Joining blocks until a request under way returns. The answer it then posts finds the
    // QPointer null and is dropped.
    LeaveInFlight();
    if (worker_.joinable())
        worker_.join();
}

void PayFlow::Start()
{
    // Follow's destroyed handler checks this flag, so a flow that has already ended is not ended
    // twice.
    running_ = true;
    Show(order_.refund ? PayTexts::Refunding : PayTexts::Paying);
    if (order_.journalId.isEmpty()) {
        if (!OpenJournal())
            return;
    } else if (const PayFlow *first = InFlight().value(order_.journalId)) {
        // Another flow of this program already asks this row. This one only mirrors it and is
        // never registered.
        return Follow(*first);
    } else if (Settled()) {
        return;
    }
    // Registration happens only once a journal row exists and no other flow holds it, so the key
    // is never empty here.
    InFlight().insert(order_.journalId, this);
    client_ = MakePayClient(order_);
    // PayLoop's elapsed time counts from here, not from construction.
    startedMs_ = clock_.NowMs();
    Move(loop_.Start());
}

// No row, no request; a trade number already used draws a new one.
bool PayFlow::OpenJournal()
{
    QString error;
    // At most three openings. Only a taken trade number is retried, each time with a fresh number;
    // a claimed refund or an engine error stops at once with Open's text.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const PayJournal::Opened opened = PayJournal::Open(order_, error);
        if (opened == PayJournal::Opened::Yes)
            return true;
        if (opened != PayJournal::Opened::TradeTaken)
            break;
        order_.tradeNo = NewTradeNo();
    }
    text_ = error.isEmpty() ? QStringLiteral("交易号重复，请重新收款！") : error;   // three numbers taken in a row
    End(false);
    return false;
}

// The reconciliation reads its rows once: a row another flow settled since
// then is not asked again.
bool PayFlow::Settled()
{
    // An empty state, meaning the row was not found or the query failed, is treated like open and
    // asked.
    const QString state = PayJournal::State(order_.journalId);
    if (state.isEmpty() || state == QLatin1String("open"))
        return false;
    // paid and refunded end as done. Any other state ends as not done, with nothing sent.
    End(state == QLatin1String("paid") || state == QLatin1String("refunded"));
    return true;
}

// Two questions of one trade at once could each write the journal or send
// a refund twice: the later flow takes the first one's outcome instead.
void PayFlow::Follow(const PayFlow &first)
{
    Show(first.shown_);
    connect(&first, &PayFlow::Progress, this, &PayFlow::Show);
    // first is captured by reference, but the signal comes from first itself, so it is alive
    // whenever this runs.
    connect(&first, &PayFlow::Finished, this, [this, &first](bool done) {
        text_ = first.Text();
        End(done);
    });
    // Its owner went away mid-way, and the answer with it.
    connect(&first, &QObject::destroyed, this, [this] {
        // If first is destroyed before finishing, its outcome is lost and the follower ends with
        // the trade unknown. After a normal finish running_ is false and nothing happens.
        if (running_)
            LeaveOpen();
    });
}

void PayFlow::Move(const PayMove &move)
{
    switch (move.kind) {
    case PayMove::Send:
        // A zero delay sends within the current call. A delay goes through the clock with this
        // flow as context, so a pending send is dropped if the flow is destroyed.
        if (move.delayMs == 0)
            Send(move.step, move.repeatedQuery);
        else
            clock_.After(move.delayMs, this, [this, move] { Send(move.step, move.repeatedQuery); });
        return;
    case PayMove::Done:
        Succeed();
        return;
    case PayMove::Failed:
        // stepError_ holds the last step text that gave a reason; with none, the
        // repeated-rejection text is shown.
        Fail(stepError_.isEmpty() ? PayTexts::Rejected : stepError_);
        return;
    case PayMove::Unknown:
        LeaveOpen();
        return;
    }
}

void PayFlow::Show(const QString &text)
{
    shown_ = text;
    emit Progress(text);
}

QString PayFlow::StepText(PayStep step, bool repeatedQuery) const
{
    // Pavlen's pay and refund steps give an empty text, and Send then leaves the shown text as it
    // was.
    if (step == PayStep::Query)
        return repeatedQuery && order_.service == PayService::Alipay ? PayTexts::QueryingAgain : PayTexts::Querying;
    if (order_.service == PayService::Pavlen)
        return {};
    if (step == PayStep::Pay)
        return PayTexts::PayRequest;
    return order_.service == PayService::Alipay ? QStringLiteral("正在进行支付宝退款请求……")
                                                : QStringLiteral("正在进行微信退款请求……");
}

void PayFlow::Send(PayStep step, bool repeatedQuery)
{
    const QString text = StepText(step, repeatedQuery);
    if (!text.isEmpty())
        Show(text);
    PayRequest request;
    // On failure Prepare leaves its reason in stepError_.
    if (!client_->Prepare(step, request, stepError_)) {
        // A resumed trade, or one already sent, may have moved money: it stays open.
        if (loop_.Resumed() || sent_)
            return LeaveOpen(stepError_);
        // Nothing went out: a payment or refund not sent is refused; a query not sent tells nothing.
        Move(loop_.After(step, step == PayStep::Query ? PayAnswer::Doubt : PayAnswer::Refused,
                         clock_.NowMs() - startedMs_));
        return;
    }
    // Set before the thread starts, so any later Prepare failure in this flow leaves the row open.
    sent_ = true;
    // Only a positive test timeout replaces the request's own timeout.
    if (AnswerTimeout().count() > 0)
        request.options.timeout = AnswerTimeout();
    // Each later Send follows the Answered of the previous request, so the old thread has already
    // posted its answer and the join waits at most for it to return.
    if (worker_.joinable())
        worker_.join();
    // The worker holds a QPointer, not this. The posted call runs on the application's thread,
    // where a destroyed flow shows as null.
    QPointer<PayFlow> self(this);
    worker_ = std::thread([self, step, request] {
        QByteArray answer;
        QString error;
        const bool sent = SendPayRequest(request, answer, error);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, step, sent, answer] {
                if (self)
                    self->Answered(step, sent, answer);
            },
            Qt::QueuedConnection);
    });
}

void PayFlow::Answered(PayStep step, bool sent, const QByteArray &answer)
{
    // stepError_ keeps an earlier step's text when the answer brings none of its own.
    const PayAnswer meaning = client_->Read(step, sent, answer, stepError_);
    // Doubtful and waiting answers are written to the journal row as notes carrying the current
    // step text.
    if (meaning == PayAnswer::Doubt || meaning == PayAnswer::Waiting)
        PayJournal::NoteDoubt(order_, stepError_);
    Move(loop_.After(step, meaning, clock_.NowMs() - startedMs_));
}

// Paid: the payment row and "paid" together; refunded: the marking and
// "refunded" together. Either failing leaves the journal open for the
// reconciliation, and the window says so.
void PayFlow::Succeed()
{
    QString error;
    const bool written = order_.refund ? PayJournal::MarkRefunded(order_, error)
                                       : client_->SaveRow(order_.journalId, error);
    // A row no longer open counts as settled, so the flow ends done even if this write reported a
    // failure.
    if (written || PayJournal::State(order_.journalId) != QLatin1String("open")) {
        End(true);
        return;
    }
    // Otherwise the money moved but its record did not: the text is the no-row or no-marking
    // message followed by the engine's error.
    text_ = (order_.refund ? PayTexts::NoMarking : PayTexts::NoRow) + error;
    End(false);
}

void PayFlow::Fail(const QString &text)
{
    // The failure text goes into the journal row before the flow ends.
    PayJournal::MarkFailed(order_, text);
    text_ = text;
    End(false);
}

void PayFlow::LeaveOpen(const QString &reason)
{
    // Nothing is written to the journal; the row stays open.
    text_ = order_.refund ? PayTexts::RefundUnknown : PayTexts::Unknown;
    if (!reason.isEmpty())
        text_ += QLatin1Char('\n') + reason;
    End(false);
}

void PayFlow::End(bool done)
{
    // The table entry is removed before Finished, so a slot reacting to it can start a fresh flow
    // for the same row without following this one.
    running_ = false;
    LeaveInFlight();
    emit Finished(done);
}

void PayFlow::LeaveInFlight()
{
    const auto found = InFlight().constFind(order_.journalId);
    // Only an entry pointing to this flow is removed, so a follower, or a flow that never
    // registered, leaves the first flow's entry alone.
    if (found != InFlight().cend() && found.value() == this)
        InFlight().erase(found);
}
