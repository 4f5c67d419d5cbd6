/*
 * Pays and refunds through the Pavlen service. A stored procedure run on WorkDB produces the
 * request URL; Prepare refuses any URL that is not under the configured PavlenURL, SendPayRequest
 * fetches it, and Read judges the JSON answer. Run chains these three steps in that order. Read
 * sets ResponseString only on success, and leaves InDoubt set when the answer leaves the trade's
 * outcome unknown. For a payment, the XML trade record inside ResponseData must name this trade
 * number and amount, and SaveDataToDB later turns that XML into the payment row of JournalId.
 */
#include "services/PavlenPay.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "services/PayAnswerFields.h"
#include "services/PayRows.h"
#include "services/PaySign.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kDataFailure = QStringLiteral("数据处理失败，请联系管理员！");
const QString kPavlenUnreadable = QStringLiteral("移动支付返回的数据无法识别！");

}   // namespace

TPavlenPay::TPavlenPay()
    : ShopID(AccOpt.GetString(QStringLiteral("ShopID"))), AccountID(AppInfo.GetString(QStringLiteral("AccountID"))),
      PavlenURL(AccOpt.GetString(QStringLiteral("PavlenURL")).trimmed()), Options(PayHttpOptions())
{
}

QString TPavlenPay::PaySql(const QString &title, Currency amount, const QString &shopId, const QString &userKey,
                           const QString &accountId, const QString &tradeNo)
{
    // The amount goes in as its own unquoted text; only the string arguments are quoted.
    return QStringLiteral("EXEC PRO_MAKEPAYURL ") + QuotedStr(title) + QLatin1Char(',') + amount.ToText()
           + QLatin1Char(',') + QuotedStr(shopId) + QLatin1Char(',') + QuotedStr(userKey) + QLatin1Char(',')
           + QuotedStr(accountId) + QLatin1Char(',') + QuotedStr(tradeNo);
}

QString TPavlenPay::ReturnSql(Currency amount, const QString &shopId, const QString &accountId, const QString &tradeNo)
{
    return QStringLiteral("EXEC PRO_MAKEPAYURL_RETURN ") + amount.ToText() + QLatin1Char(',') + QuotedStr(shopId)
           + QLatin1Char(',') + QuotedStr(accountId) + QLatin1Char(',') + QuotedStr(tradeNo);
}

bool TPavlenPay::CallPavlenPay(const QString &title, Currency amount, const QString &userKey, const QString &tradeNo,
                               QString &error)
{
    // The amount is turned into whole fen for the answer check; the integer division drops any
    // part below one fen.
    return Run(PaySql(title, amount, ShopID, userKey, AccountID, tradeNo), tradeNo,
               amount.Units() / Currency::UnitsPerFen, error);
}

bool TPavlenPay::CallReturn(Currency amount, const QString &tradeNo, QString &error)
{
    // A refund passes no trade number and no amount, so Read skips the trade record and ErrCode
    // alone decides.
    return Run(ReturnSql(amount, ShopID, AccountID, tradeNo), {}, std::nullopt, error);
}

bool TPavlenPay::Run(const QString &procedureCall, const QString &tradeNo, std::optional<qint64> fen, QString &error)
{
    PayRequest request;
    if (!Prepare(procedureCall, request, error))
        return false;
    QByteArray answer;
    QString networkError;
    // networkError is not passed on; a failed send reaches Read with sent false and reports the
    // general failure text.
    const bool sent = SendPayRequest(request, answer, networkError);
    return Read(sent, answer, tradeNo, fen, error);
}

bool TPavlenPay::Prepare(const QString &procedureCall, PayRequest &request, QString &error)
{
    ResponseString.clear();
    // error starts as the general failure text, so each early false below that sets no text of its
    // own reports it.
    error = kDataFailure;
    QString engineError;
    if (!WorkDB->DBSQL(procedureCall, engineError)) {
        error = EngineRefusal(engineError, WorkDB->LastErrorKind());
        return false;
    }
    // An empty result set gives no URL, which fails with that general text.
    const QString url = WorkDB->GetDS()->IsEmpty() ? QString()
                                                   : WorkDB->GetDS()->FieldByName(QStringLiteral("PAYURL")).AsString();
    if (url.isEmpty())
        return false;
    // The URL comes from the database, so it is checked against the configured service address
    // before any request goes out.
    if (!IsUrlUnder(url, PavlenURL)) {
        error = QStringLiteral("支付地址不在设置的移动支付服务地址之下，已拒绝请求！");
        return false;
    }
    request.url = url;
    request.options = Options;
    return true;
}

bool TPavlenPay::Read(bool sent, const QByteArray &answer, const QString &tradeNo, std::optional<qint64> fen,
                      QString &error)
{
    ResponseString.clear();
    // InDoubt starts out set, and only the paths that establish the trade's outcome clear it.
    InDoubt = true;
    if (!sent) {
        error = kDataFailure;
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // Repeated member names are refused because fromJson would silently keep only one of them; an
    // answer without ErrCode counts as unreadable too.
    if (!document.isObject() || !document.object().contains(QStringLiteral("ErrCode")) || JsonNamesRepeat(answer)) {
        error = kPavlenUnreadable;
        return false;
    }
    const QJsonObject object = document.object();
    // Going through toVariant accepts ErrCode as a number or a string: 0 and "0" both read as "0".
    const QString errCode = object.value(QStringLiteral("ErrCode")).toVariant().toString();
    if (errCode != QLatin1String("0")) {
        // A nonzero ErrCode is a definite answer from the service, so the outcome is known.
        InDoubt = false;
        error = object.value(QStringLiteral("ErrMsg")).toVariant().toString();
        if (error.isEmpty())
            error = QStringLiteral("移动支付返回错误：") + errCode;
        return false;
    }
    const QString data = object.value(QStringLiteral("ResponseData")).toVariant().toString();
    // An empty tradeNo, which is a refund's, skips the trade record check.
    if (!tradeNo.isEmpty()) {
        // The trade record has to name the trade and its amount once, readably.
        const std::optional<AnswerFields> record = XmlAnswerFields(data.toUtf8());
        const std::optional<QString> named = record ? record->Single(QStringLiteral("out_trade_no")) : std::nullopt;
        // value_or turns a missing, blank or repeated trade_money into empty text, which FenOfText
        // refuses.
        const std::optional<qint64> money = FenOfText(
            record ? record->Single(QStringLiteral("trade_money")).value_or(QString()) : QString());
        if (!named || !money) {
            error = kPavlenUnreadable;
            return false;
        }
        // A readable record that names a trade settles the outcome even when it names another
        // trade, so a mismatch is a definite failure rather than one in doubt.
        InDoubt = false;
        // The amount is compared only when fen was given: 12.34 yuan gives 1234, and trade_money
        // has to read "1234".
        if (*named != tradeNo || (fen && *money != *fen)) {
            error = QStringLiteral("移动支付返回的交易与本次交易不符！");
            return false;
        }
    }
    InDoubt = false;
    // ResponseString keeps the XML of ResponseData, which is the text SaveDataToDB reads.
    ResponseString = data;
    return true;
}

bool TPavlenPay::SaveDataToDB(const QString &answer, QString &error)
{
    const std::optional<AnswerFields> record = XmlAnswerFields(answer.toUtf8());
    if (!record) {
        error = kPavlenUnreadable;
        return false;
    }
    // The trade record's trade_money is the row's total_fee; a missing fee is 0.
    QHash<QString, QString> fees;
    // Both fees go through Get rather than Single, so a repeated field uses its first value.
    for (const auto &[name, column] : {std::pair{"trade_money", "total_fee"}, std::pair{"coupon_fee", "coupon_fee"}}) {
        QString amount;
        // A fee that is absent or empty counts as "0" fen.
        const QString fen = record->Get(QLatin1String(name)).value_or(QStringLiteral("0"));
        // A fee that will not convert refuses the whole save, and no row is written.
        if (!PayRows::FenAsYuan(fen.isEmpty() ? QStringLiteral("0") : fen, amount)) {
            error = PayRows::kBadAmount;
            return false;
        }
        fees.insert(QLatin1String(column), amount);
    }
    // The row call reads the remaining columns from the record by name.
    return PayRows::Save(PayRows::RowCall(Procedure::kSavePavlenRow, JournalId, fees,
                                          [&](const QString &column) { return record->Get(column); }),
                         error);
}
