/*
 * Runs Alipay pay, query and refund calls and turns each answer into an integer result. Prepare
 * fetches the request fields from a database procedure and percent-encodes them into a form body.
 * SendPayRequest posts that body, and Read checks the answer: whether it can be read, its code,
 * its required fields, whether it names the expected trade, and for a query its status.
 * ResponseString holds the compact response object only after a result of 0. SaveDataToDB parses
 * that text and stores its amounts and other columns through PayRows.
 */
#include "services/Alipay.h"

#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "services/PayAnswerFields.h"
#include "services/PayRows.h"
#include "services/PaySign.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Step results per step: pay, then query and refund.
struct Results {
    // Each member is the result for one kind of failure; 0 always means success.
    int noResponse, badSignature, badParameters, otherCode, failed;
};
constexpr Results kPayResults{-2, -3, -4, -7, -8};
constexpr Results kOtherResults{2, 3, 4, 5, 6};
// These two results are returned only by the pay step.
constexpr int kWaiting = -5;
constexpr int kUnknown = -6;

const QString kUnreadable = QStringLiteral("支付宝返回的数据无法识别！");
const QString kMismatch = QStringLiteral("支付宝返回的交易与本次交易不符！");

const Results &ResultsOf(TAlipay::Step step)
{
    // Query and refund share the positive results.
    return step == TAlipay::Pay ? kPayResults : kOtherResults;
}

QString Member(const QJsonObject &object, const QString &name)
{
    // A missing member gives empty text, and a numeric member reads as its text.
    return object.value(name).toVariant().toString();
}

std::optional<QString> Optional(const QJsonObject &object, const QString &name)
{
    // Unlike Member, a missing or null member yields no value instead of empty text.
    if (!object.contains(name) || object.value(name).isNull())
        return std::nullopt;
    return Member(object, name);
}

bool AmountMatches(const QJsonObject &r, const std::optional<Currency> &expected)
{
    // Without an expected amount any total matches; otherwise total_amount, read as yuan, must
    // equal it.
    return !expected || YuanOfText(Member(r, QStringLiteral("total_amount"))) == expected;
}

bool NamesTheTrade(TAlipay::Step step, const QJsonObject &r, const TAlipay::Expect &expect)
{
    // A refund is matched by Alipay's own trade number; pay and query are matched by our trade
    // number plus the amount.
    if (step == TAlipay::Refund)
        return Member(r, QStringLiteral("trade_no")) == expect.tradeNo;
    return Member(r, QStringLiteral("out_trade_no")) == expect.outTradeNo && AmountMatches(r, expect.amount);
}

// The fields a success has to carry, readable: without them it says nothing
// sure about the money, so it is asked again rather than booked.
bool Complete(TAlipay::Step step, const QJsonObject &r)
{
    const auto given = [&r](const char *name) { return !Member(r, QLatin1String(name)).trimmed().isEmpty(); };
    if (step == TAlipay::Refund)
        return given("trade_no");
    // A query also needs trade_status, and every step other than refund needs a readable
    // total_amount.
    return given("trade_no") && given("out_trade_no") && YuanOfText(Member(r, QStringLiteral("total_amount")))
           && (step != TAlipay::Query || given("trade_status"));
}

// Query: only a completed trade is paid; a waiting one is asked again, and
// so is one in a state this program does not know.
int QueryState(const QJsonObject &r, QString &error)
{
    const QString state = Member(r, QStringLiteral("trade_status"));
    // Both the success and the finished status count as paid and return 0.
    if (state == QLatin1String("TRADE_SUCCESS") || state == QLatin1String("TRADE_FINISHED"))
        return 0;
    if (state == QLatin1String("WAIT_BUYER_PAY")) {
        error = QStringLiteral("请求等待，原因：等待用户确认");
        // WAIT_BUYER_PAY gives 3, TRADE_CLOSED gives 5 and any other status gives 2, each with its
        // own message.
        return kOtherResults.badSignature;
    }
    if (state == QLatin1String("TRADE_CLOSED")) {
        error = QStringLiteral("交易已关闭，支付未完成！");
        return kOtherResults.otherCode;
    }
    error = QStringLiteral("支付宝返回的交易状态无法识别：") + state;
    return kOtherResults.noResponse;
}

// R: the response member named after the method, when it holds a code and
// no object of the answer names a member twice.
std::optional<QJsonObject> ResponseOf(TAlipay::Step step, const QByteArray &answer)
{
    // An answer that repeats a member name in any object is treated as unreadable before it is
    // parsed.
    if (JsonNamesRepeat(answer))
        return std::nullopt;
    const QJsonObject document = QJsonDocument::fromJson(answer).object();
    // For example, "alipay.trade.query" becomes "alipay_trade_query_response".
    const QString member = Alipay::MethodName(step).replace(QLatin1Char('.'), QLatin1Char('_'))
                           + QStringLiteral("_response");
    if (!JsonHasKey(document, member) || !document.value(member).isObject()
        || Member(document.value(member).toObject(), QStringLiteral("code")).trimmed().isEmpty())
        return std::nullopt;
    return document.value(member).toObject();
}

// The result of an answer code other than "10000".
int Refused(TAlipay::Step step, const QJsonObject &r, QString &error)
{
    const Results &results = ResultsOf(step);
    const QString code = Member(r, QStringLiteral("code"));
    const QString subCode = Member(r, QStringLiteral("sub_code"));
    const QString subMsg = Member(r, QStringLiteral("sub_msg"));
    // sub_msg is preferred as the message; without it, the message names the bare code.
    error = subMsg.isEmpty() ? QStringLiteral("支付宝返回错误：") + code : subMsg;
    if (code == QLatin1String("40002"))
        return subCode == QLatin1String("isv.invalid-signature") ? results.badSignature : results.badParameters;
    if (step == TAlipay::Pay && code == QLatin1String("10003")) {
        error = QStringLiteral("请求等待，原因：等待用户确认");
        return kWaiting;
    }
    // "20000": the service could not answer, so the trade's state is unknown.
    if (code == QLatin1String("20000")) {
        error = QStringLiteral("支付状态未知，正在查询支付状态");
        // For pay this gives −6 so the state can be queried; query and refund get their failed
        // result, 6.
        return step == TAlipay::Pay ? kUnknown : results.failed;
    }
    if (step == TAlipay::Pay && subCode == QLatin1String("ACQ.PAYMENT_AUTH_CODE_INVALID"))
        error = QStringLiteral("获取顾客账户信息失败，请顾客刷新付款码后重新收款");
    return results.otherCode;
}

}   // namespace

QString Alipay::MethodName(TAlipay::Step step)
{
    // Refund, and any value outside the listed cases, falls through to the refund method.
    switch (step) {
    case TAlipay::Pay:
        return QStringLiteral("alipay.trade.pay");
    case TAlipay::Query:
        return QStringLiteral("alipay.trade.query");
    case TAlipay::Refund:
        break;
    }
    return QStringLiteral("alipay.trade.refund");
}

// The gateway URL is trimmed and the HTTP options are fetched once, when the object is
// constructed.
TAlipay::TAlipay() : GatewayURL(AccOpt.GetString(QStringLiteral("AlipayURL")).trimmed()), Options(PayHttpOptions()) { }

int TAlipay::CallAlipay(const QString &userKey, const QString &tradeNo, Currency amount, QString &error)
{
    // Pay and query expect our trade number and an amount; refund expects only Alipay's trade
    // number.
    return Run(Pay, userKey, {tradeNo, {}, amount}, error);
}

int TAlipay::CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error)
{
    // A query without an amount skips the amount check.
    return Run(Query, {}, {tradeNo, {}, amount}, error);
}

int TAlipay::CallReturn(const QString &alipayTradeNo, QString &error)
{
    return Run(Refund, {}, {{}, alipayTradeNo, std::nullopt}, error);
}

int TAlipay::Run(Step step, const QString &userKey, const Expect &expect, QString &error)
{
    // Clearing first means a failed call never leaves an earlier response behind.
    ResponseString.clear();
    PayRequest request;
    if (!Prepare(step, userKey, request, error))
        return ResultsOf(step).failed;
    QByteArray answer;
    QString networkError;
    const bool sent = SendPayRequest(request, answer, networkError);
    return Read(step, sent, answer, expect, error);
}

bool TAlipay::Prepare(Step step, const QString &userKey, PayRequest &request, QString &error)
{
    // Only an https gateway is used; otherwise the step's failed result is returned without
    // sending.
    if (!IsHttpsUrl(GatewayURL)) {
        error = QStringLiteral("未设置支付宝网关地址（https），请在系统设置中填写！");
        return false;
    }
    QStringList lines;
    if (!EngineRequestLines(RequestCall(Procedure::kAlipayPayRequest, Procedure::kAlipayRefundRequest,
                                        RequestStep(step), JournalId, userKey),
                            lines, error))
        return false;
    QStringList fields;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Each line is split at its first '=', and both sides are percent-encoded. For example,
        // subject=a&b becomes subject=a%26b, so no value can break the form body.
        fields << QString::fromLatin1(QUrl::toPercentEncoding(line.left(eq))) + QLatin1Char('=')
                      + QString::fromLatin1(QUrl::toPercentEncoding(line.mid(eq + 1)));
    }
    request.url = JoinUrl(GatewayURL, QStringLiteral("/gateway.do"));
    request.body = fields.join(QLatin1Char('&')).toLatin1();
    request.contentType = "application/x-www-form-urlencoded";
    request.options = Options;
    return true;
}

int TAlipay::Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error)
{
    ResponseString.clear();
    if (!sent) {
        // An unsent request gives −8 for pay and 6 for the other steps.
        error = kPayNetworkError;
        return ResultsOf(step).failed;
    }
    const std::optional<QJsonObject> r = ResponseOf(step, answer);
    if (!r) {
        error = kUnreadable;
        return ResultsOf(step).noResponse;
    }
    if (Member(*r, QStringLiteral("code")) != QLatin1String("10000"))
        return Refused(step, *r, error);
    if (!Complete(step, *r)) {
        error = kUnreadable;
        return ResultsOf(step).noResponse;
    }
    if (!NamesTheTrade(step, *r, expect)) {
        error = kMismatch;
        // A complete answer naming another trade or amount gives otherCode, −7 or 5.
        return ResultsOf(step).otherCode;
    }
    // Only a query reads a status; a complete, matching pay or refund succeeds right away.
    const int state = step == Query ? QueryState(*r, error) : 0;
    if (state == 0)
        ResponseString = QString::fromUtf8(QJsonDocument(*r).toJson(QJsonDocument::Compact));
    return state;
}

bool TAlipay::SaveDataToDB(const QString &answer, QString &error)
{
    // Text that fails to parse gives an empty object, and then every amount is absent.
    const QJsonObject r = QJsonDocument::fromJson(answer.toUtf8()).object();
    QHash<QString, QString> amounts;
    for (const char *name : {"total_amount", "receipt_amount", "buyer_pay_amount", "point_amount"}) {
        QString amount;
        // Each of the four amounts goes through PayRows::Yuan, absent ones as no value; the first
        // failure stops the save before anything is written.
        if (!PayRows::Yuan(Optional(r, QLatin1String(name)), amount)) {
            error = PayRows::kBadAmount;
            return false;
        }
        amounts.insert(QLatin1String(name), amount);
    }
    return PayRows::Save(PayRows::RowCall(Procedure::kSaveAlipayRow, JournalId, amounts,
                                          [&](const QString &column) { return Optional(r, column); }),
                         error);
}
