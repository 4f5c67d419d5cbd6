#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The pay windows' exchanges without widgets: the loops as a state machine
// over what each answer says about the money, the journal row written before
// anything is sent, the request on a worker thread and the pauses on timers.

enum class PayService { Alipay, WXPay, Pavlen };
enum class PayStep { Pay, Query, Refund };

// What an answer says about the money.
enum class PayAnswer {
    Done,   // paid, or refunded
    Refused,   // the service refused it, or reports the trade unpaid
    Waiting,   // the customer is still confirming
    Doubt,   // no definite answer: the money may have moved
    Rejected,   // not taken at all (signature rejected): the same request again
};

// The next move of a loop.
struct PayMove {
    enum Kind { Send, Done, Failed, Unknown };
    Kind kind = Send;
    PayStep step = PayStep::Pay;
    int delayMs = 0;
    bool repeatedQuery = false;
};

// The loops: a payment sends its pay step, then queries at once after a
// doubt and every few seconds while the customer confirms, up to a little
// after the one-minute expiry of the pay request, with one last query. A
// refund asks again after a doubt, at most twice. A resumed exchange (the
// reconciliation) asks once: a doubt stays a doubt.
class PayLoop {
public:
    static constexpr int kRepeats = 2;
    static constexpr qint64 kBoundMs = 90'000;

    PayLoop(PayService service, bool refund, bool resume = false);

    PayMove Start() const;
    // The journal row was there before the exchange (the reconciliation).
    bool Resumed() const { return resume_; }
    PayMove After(PayStep step, PayAnswer answer, qint64 elapsedMs);

    static int QueryPauseMs(PayService service);

private:
    PayMove Later(PayStep step, qint64 elapsedMs);

    PayService service_;
    bool refund_;
    bool resume_;
    int rejected_ = 0;
    int refundDoubts_ = 0;
    int queries_ = 0;
    bool lastQuerySent_ = false;
};

// The answer meaning of a client's step result (Alipay, WeChat Pay).
PayAnswer AlipayAnswer(PayStep step, int result);
PayAnswer WXPayAnswer(PayStep step, int result);
// Pavlen: its client answers true or false, and whether the answer left the
// trade in doubt.
PayAnswer PavlenAnswer(bool read, bool inDoubt);

// Time and timers of the flows; tests put a virtual clock in.
class PayClock {
public:
    virtual ~PayClock() = default;
    virtual qint64 NowMs() const = 0;
    // Runs the function on the GUI thread after that many milliseconds,
    // unless the context object is gone by then.
    virtual void After(int ms, QObject *context, std::function<void()> function) = 0;
};
// The clock of the windows: the system's, or the one a test set.
PayClock &CurrentPayClock();
void SetPayClock(PayClock *clock);
// A shorter wait for each answer than the services' own, for tests; zero: none.
void SetPayAnswerTimeout(std::chrono::milliseconds timeout);

// One payment or refund.
struct PayOrder {
    PayService service = PayService::Alipay;
    bool refund = false;
    QString tradeNo;   // payment: our trade number; refund: the service's (Pavlen: ours)
    Currency amount;
    QString userKey;   // the scanned code
    QString title;
    QString payRowId;   // refund: the payment row
    QString journalId;   // resumed: the journal row
};

// A step of one service: the request made on the GUI thread, the answer read
// without the database, the payment row written with the journal row's "paid".
// A failure puts its text in error; an answer that brings no text of its own
// leaves error as an earlier step left it.
class PayClient {
public:
    virtual ~PayClient() = default;
    virtual bool Prepare(PayStep step, PayRequest &request, QString &error) = 0;
    virtual PayAnswer Read(PayStep step, bool sent, const QByteArray &answer, QString &error) = 0;
    virtual bool SaveRow(const QString &journalId, QString &error) = 0;
};
std::unique_ptr<PayClient> MakePayClient(const PayOrder &order);

// Runs one order: journal row, steps, outcome. Progress texts as the window
// shows them; Finished once, with Text() the failure text. One journal row is
// asked by one flow at a time in this program: a resumed order whose row a
// flow already asks follows that flow to its outcome, and one whose row was
// settled meanwhile sends nothing.
class PayFlow : public QObject {
    Q_OBJECT
public:
    PayFlow(PayOrder order, PayClock &clock, QObject *parent = nullptr);
    // Waits for a request still under way.
    ~PayFlow() override;

    void Start();
    bool Running() const { return running_; }
    const PayOrder &Order() const { return order_; }
    QString Text() const { return text_; }

signals:
    void Progress(const QString &text);
    void Finished(bool done);

private:
    bool OpenJournal();
    bool Settled();
    void Follow(const PayFlow &first);
    void Show(const QString &text);
    void Move(const PayMove &move);
    void Send(PayStep step, bool repeatedQuery);
    void Answered(PayStep step, bool sent, const QByteArray &answer);
    void Succeed();
    void Fail(const QString &text);
    // Ends with the trade unknown, its journal row open; the reason after the text.
    void LeaveOpen(const QString &reason = {});
    void End(bool done);
    void LeaveInFlight();
    QString StepText(PayStep step, bool repeatedQuery) const;

    PayOrder order_;
    PayClock &clock_;
    PayLoop loop_;
    std::unique_ptr<PayClient> client_;
    std::thread worker_;
    qint64 startedMs_ = 0;
    bool running_ = false;
    bool sent_ = false;   // a request of this flow went out
    QString shown_;   // the last progress text
    QString stepError_;   // the text of the last step that said why it failed
    QString text_;
};

namespace PayTexts {
inline const QString Paying = QStringLiteral("正在进行支付操作，请稍后……");
inline const QString PayRequest = QStringLiteral("正在进行支付请求……");
inline const QString Querying = QStringLiteral("支付异常，正在查询支付状态……");
inline const QString QueryingAgain = QStringLiteral("查询异常，正在重新查询支付状态……");
inline const QString Refunding = QStringLiteral("正在进行退款申请操作，请稍后……");
inline const QString Unknown = QStringLiteral("支付状态未知，请勿重复收款！系统将稍后自动核对该笔交易。");
inline const QString RefundUnknown = QStringLiteral("退款状态未知，系统将稍后自动核对该笔退款。");
inline const QString NoRow = QStringLiteral("已收款，但支付记录保存失败，系统将稍后自动补记：");
inline const QString NoMarking = QStringLiteral("已退款，但退款标记保存失败，系统将稍后自动补记：");
inline const QString Rejected = QStringLiteral("支付服务多次拒绝了请求的签名，请检查支付设置！");
}   // namespace PayTexts
