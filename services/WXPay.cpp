/*
 * Carries out WeChat Pay micropay, order query and refund requests and turns each answer into a
 * step result. CallWXPay, CallQuery and CallReturn convert the amount to whole fen and call Run.
 * Run has Prepare get the signed XML request for JournalId from the engine, sends it, and passes
 * the answer to Read. Read checks return_code, the answer's sign and result_code, then leaves the
 * result to Refused or Accepted. Only a paid answer is kept in ResponseString, which SaveDataToDB
 * parses to write the payment row through PayRows.
 */
#include "services/WXPay.h"

#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "database/kit/Tenders.h"
#include "services/PayAnswerFields.h"
#include "services/PayRows.h"
#include "services/PaySign.h"

#include <QHash>

namespace {

constexpr int kPaid = 0;
constexpr int kUnknownReturn = 1;
constexpr int kFail = 2;
// kInDoubt equals kFailed, so an unsendable request and an unsure answer give the same result.
constexpr int kFailed = 8;
// No definite answer: the trade's state is unknown, so it is asked again.
constexpr int kInDoubt = kFailed;

const QString kMismatch = QStringLiteral("微信支付返回的交易与本次交易不符！");
const QString kUnreadable = QStringLiteral("微信支付返回的数据无法识别！");

QString Upper(const AnswerFields &answer, const QString &name)
{
    return answer.Get(name).value_or(QString()).trimmed().toUpper();
}

QString Line(const QString &name, const QString &value)
{
    return name + QLatin1Char('=') + value;
}

std::optional<qint64> FenIn(const AnswerFields &answer, const QString &element)
{
    // A missing or repeated element is parsed as empty text.
    return FenOfText(answer.Single(element).value_or(QString()));
}

bool FenMatches(const AnswerFields &answer, const QString &element, const std::optional<qint64> &fen)
{
    // With no expected amount, as in a query without one, any amount in the answer matches.
    return !fen || FenIn(answer, element) == fen;
}

// The fields a success has to carry, readable: without them it says nothing
// sure about the money, so it is asked again rather than booked.
bool Complete(TWXPay::Step step, const AnswerFields &answer)
{
    // A refund answer need not carry out_trade_no. A payment or query answer needs both trade
    // numbers and a readable total_fee.
    if (step == TWXPay::Refund)
        return answer.Single(QStringLiteral("transaction_id")) && FenIn(answer, QStringLiteral("refund_fee"));
    return answer.Single(QStringLiteral("transaction_id")) && answer.Single(QStringLiteral("out_trade_no"))
           && FenIn(answer, QStringLiteral("total_fee"));
}

bool NamesTheTrade(TWXPay::Step step, const AnswerFields &answer, const TWXPay::Expect &expect)
{
    // A refund is matched on transaction_id and refund_fee, a payment or query on out_trade_no and
    // total_fee. An absent field compares unequal to the expected text.
    if (step == TWXPay::Refund)
        return answer.Get(QStringLiteral("transaction_id")) == expect.transactionId
               && FenMatches(answer, QStringLiteral("refund_fee"), expect.fen);
    return answer.Get(QStringLiteral("out_trade_no")) == expect.outTradeNo
           && FenMatches(answer, QStringLiteral("total_fee"), expect.fen);
}

QString Failure(const AnswerFields &answer, const QString &element)
{
    return QStringLiteral("请求失败，原因：") + answer.Get(element).value_or(QString());
}

// A query's trade state: 0 for paid, else the step result with its text.
int QueryState(const AnswerFields &answer, QString &error)
{
    // Listed states give kUnknownReturn and USERPAYING waits. Any state not listed, empty
    // included, is in doubt, so the trade is asked again.
    static const QStringList unpaid{QStringLiteral("NOTPAY"), QStringLiteral("CLOSED"), QStringLiteral("REVOKED"),
                                    QStringLiteral("PAYERROR"), QStringLiteral("REFUND")};
    const QString state = Upper(answer, QStringLiteral("trade_state"));
    if (state == QLatin1String("SUCCESS"))
        return kPaid;
    if (state == QLatin1String("USERPAYING")) {
        error = QStringLiteral("请求等待，原因：等待用户确认");
        return 6;
    }
    if (unpaid.contains(state)) {
        error = QStringLiteral("支付未完成，交易状态：") + state;
        return kUnknownReturn;
    }
    error = QStringLiteral("微信支付返回的交易状态无法识别：") + state;
    return kInDoubt;
}

// The result of a request the service took (result_code SUCCESS).
int Accepted(TWXPay::Step step, const AnswerFields &answer, const TWXPay::Expect &expect, QString &error)
{
    if (step == TWXPay::Query) {
        // A query must report the trade state SUCCESS before its fields are checked at all.
        const int state = QueryState(answer, error);
        if (state != kPaid)
            return state;
    }
    if (!Complete(step, answer)) {
        error = kUnreadable;
        return kInDoubt;
    }
    if (NamesTheTrade(step, answer, expect))
        return kPaid;
    error = kMismatch;
    // The answer is complete but names another trade or amount; a refund and the other steps
    // return different results.
    return step == TWXPay::Refund ? 4 : 3;
}

int Refused(TWXPay::Step step, const AnswerFields &answer, QString &error)
{
    const QString code = Upper(answer, QStringLiteral("err_code"));
    // The error text comes from err_code_des; only the paying-user case below replaces it with a
    // waiting text.
    error = Failure(answer, QStringLiteral("err_code_des"));
    if (code == QLatin1String("SYSTEMERROR"))
        return step == TWXPay::Pay ? 5 : step == TWXPay::Query ? 6 : 3;
    if (step == TWXPay::Pay && code == QLatin1String("BANKERROR"))
        return 5;
    if (step == TWXPay::Pay && code == QLatin1String("USERPAYING")) {
        error = QStringLiteral("请求等待，原因：") + answer.Get(QStringLiteral("err_code_des")).value_or(QString());
        return 6;
    }
    return step == TWXPay::Refund ? 4 : 3;
}

}   // namespace

std::optional<qint64> WXPay::Fen(Currency amount)
{
    // Only exact multiples of a fen convert, so an amount of exactly 12.34 yuan gives 1234, while
    // any fraction of a fen gives nothing.
    if (amount.Units() % Currency::UnitsPerFen != 0)
        return std::nullopt;
    return amount.Units() / Currency::UnitsPerFen;
}

QString WXPay::SignText(const QStringList &parameters)
{
    return Procedure::WxSignText(parameters);
}

QString WXPay::Path(TWXPay::Step step)
{
    switch (step) {
    case TWXPay::Pay:
        return QStringLiteral("/pay/micropay");
    case TWXPay::Query:
        return QStringLiteral("/pay/orderquery");
    case TWXPay::Refund:
        break;
    }
    // Refund breaks out of the switch to this path, so every step returns a path.
    return QStringLiteral("/secapi/pay/refund");
}

TWXPay::TWXPay()
    : BaseURL(AccOpt.GetString(QStringLiteral("WXPayURL")).trimmed()), Options(PayHttpOptions()),
      SignMatcher(PaySignMatches)
{
}

int TWXPay::CallWXPay(const QString &userKey, const QString &tradeNo, Currency amount, QString &error)
{
    const std::optional<qint64> fen = WXPay::Fen(amount);
    if (!fen) {
        error = QStringLiteral("金额不正确！");
        return kFailed;
    }
    return Run(Pay, userKey, {tradeNo, {}, fen}, error);
}

int TWXPay::CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error)
{
    // A query without an amount checks no amount in the answer.
    const std::optional<qint64> fen = amount ? WXPay::Fen(*amount) : std::nullopt;
    return Run(Query, {}, {tradeNo, {}, fen}, error);
}

int TWXPay::CallReturn(const QString &transactionId, Currency amount, QString &error)
{
    const std::optional<qint64> fen = WXPay::Fen(amount);
    if (!fen) {
        error = QStringLiteral("金额不正确！");
        return kFailed;
    }
    return Run(Refund, {}, {{}, transactionId, fen}, error);
}

int TWXPay::Run(Step step, const QString &userKey, const Expect &expect, QString &error)
{
    // Cleared first, so a call that fails early leaves no earlier paid answer behind.
    ResponseString.clear();
    PayRequest request;
    if (!Prepare(step, userKey, request, error))
        return kFailed;
    QByteArray answer;
    QString networkError;
    // networkError is not used further; Read reports an unsent or unparsable answer as
    // kPayNetworkError.
    const bool sent = SendPayRequest(request, answer, networkError);
    return Read(step, sent, answer, expect, error);
}

bool TWXPay::Prepare(Step step, const QString &userKey, PayRequest &request, QString &error)
{
    // No engine call is made unless BaseURL is an https address.
    if (!IsHttpsUrl(BaseURL)) {
        error = QStringLiteral("未设置微信支付接口地址（https），请在系统设置中填写！");
        return false;
    }
    QStringList lines;
    // RequestStep(step) converts by value, so TWXPay::Step must list Pay, Query and Refund in
    // RequestStep's order. Only a payment sends the local IP.
    if (!EngineRequestLines(RequestCall(Procedure::kWXPayPayRequest, Procedure::kWXPayRefundRequest, RequestStep(step),
                                        JournalId, userKey, step == Pay ? GetLocalIP() : QString()),
                            lines, error))
        return false;
    request.url = JoinUrl(BaseURL, WXPay::Path(step));
    // The engine's name=value lines become the XML body, with a trailing newline, sent as UTF-8.
    request.body = (ParamsToXml(lines) + QLatin1Char('\n')).toUtf8();
    request.contentType = "text/xml;charset=utf-8";
    request.options = Options;
    return true;
}

int TWXPay::Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error)
{
    ResponseString.clear();
    const std::optional<AnswerFields> parsed = sent ? XmlAnswerFields(answer) : std::nullopt;
    // No answer, unparsable XML, or no return_code all count as a network failure.
    if (!parsed || !parsed->Has(QStringLiteral("return_code"))) {
        error = kPayNetworkError;
        return kFailed;
    }
    // A field that appears more than once makes the answer ambiguous, so it is in doubt rather
    // than read.
    if (!parsed->repeated.isEmpty()) {
        error = kUnreadable;
        return kInDoubt;
    }
    const QString returnCode = Upper(*parsed, QStringLiteral("return_code"));
    // The service signs no answer to a request it did not take.
    if (returnCode == QLatin1String("FAIL")) {
        error = Failure(*parsed, QStringLiteral("return_msg"));
        return kFail;
    }
    if (returnCode != QLatin1String("SUCCESS")) {
        error = kUnreadable;
        return kInDoubt;
    }
    // The sign is checked before result_code is read, so a refusal is acted on only when signed.
    if (!SignMatches(*parsed)) {
        error = QStringLiteral("微信支付返回的数据签名不正确！");
        return kInDoubt;
    }
    if (!parsed->Get(QStringLiteral("result_code"))) {
        error = kPayNetworkError;
        return kFailed;
    }
    if (Upper(*parsed, QStringLiteral("result_code")) != QLatin1String("SUCCESS"))
        return Refused(step, *parsed, error);
    const int result = Accepted(step, *parsed, expect, error);
    // Only a paid result keeps the raw answer text, for SaveDataToDB to write later.
    if (result == kPaid)
        ResponseString = QString::fromUtf8(answer);
    return result;
}

// The sign the service made over the answer's other non-empty fields with
// the merchant key, made again in the engine.
bool TWXPay::SignMatches(const AnswerFields &answer) const
{
    const std::optional<QString> sign = answer.Single(QStringLiteral("sign"));
    if (!sign)
        return false;
    QStringList lines;
    // Every field except sign goes in as a name=value line in the fields' iteration order;
    // SignText then builds the text the engine compares.
    for (auto it = answer.values.cbegin(); it != answer.values.cend(); ++it)
        if (it.key() != QLatin1String("sign"))
            lines << Line(it.key(), it.value());
    return SignMatcher(WXPay::SignText(lines), sign->trimmed());
}

bool TWXPay::SaveDataToDB(const QString &answerText, QString &error)
{
    const std::optional<AnswerFields> answer = XmlAnswerFields(answerText.toUtf8());
    if (!answer) {
        error = kUnreadable;
        return false;
    }
    QHash<QString, QString> fees;
    // Each of the three fees must be missing or whole fen. A total_fee of 1234 is stored as the
    // yuan amount 12.34, while anything that is not whole fen stops here before any row is
    // written.
    for (const char *name : {"total_fee", "cash_fee", "coupon_fee"}) {
        QString amount;
        if (!PayRows::FenAsYuan(answer->Get(QLatin1String(name)), amount)) {
            error = PayRows::kBadAmount;
            return false;
        }
        fees.insert(QLatin1String(name), amount);
    }
    // The fee columns take the converted amounts; every other parameter takes the answer field of
    // the same name, or empty when it is absent.
    return PayRows::Save(PayRows::RowCall(Procedure::kSaveWXPayRow, JournalId, fees,
                                          [&](const QString &column) { return answer->Get(column); }),
                         error);
}
