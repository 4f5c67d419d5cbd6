/*
 * Registers the engine routines that build signed payment-service requests, so merchant keys are
 * unsealed and used only inside the engine. The Alipay and WeChat Pay request procedures read an
 * open T_L_PAYJOURNAL row and take the trade number and amount from it, not from the caller. They
 * return the request as one LINE row per field, with the sign last. The Pavlen procedures return
 * one signed PAYURL instead. FUN_PAYSEAL seals option values, and FUN_PAYSIGN_MATCHES checks a
 * WeChat Pay sign against the stored key. Failed checks refuse the call with a PaymentText or
 * PayRowText message.
 */
#include "database/PaymentRoutines.h"

#include "database/PaySigning.h"
#include "database/kit/Kit.h"
#include "database/kit/Tenders.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QStringList kSealedOptions = {QStringLiteral("APPKey"), QStringLiteral("WXSecret"), QStringLiteral("WXSecretS"),
                                    QStringLiteral("PavlenKey")};

QString DataFolder(const RoutineCall &call)
{
    return call.connection().server().dataFolder();
}

QString OptionValue(RoutineCall &call, const QString &name)
{
    // A missing option row gives an empty string, not a refusal.
    return call.connection()
        .query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:name"), {{QStringLiteral("name"), name}})
        .rows.value(0)
        .value(0)
        .toString();
}

// The clear key of a sealed option; the call is refused when there is none.
QByteArray UnsealedOption(RoutineCall &call, const QString &name)
{
    const QString stored = OptionValue(call, name);
    // A blank stored value means the option was never set. A value that does not unseal, such as
    // clear text, or that unseals to blank, is refused as SealMissing.
    if (stored.trimmed().isEmpty())
        call.refuse(PaymentText::NoKey);
    const std::optional<QByteArray> clear = PaySigning::Unseal(DataFolder(call), stored);
    if (!clear || clear->trimmed().isEmpty())
        call.refuse(PaymentText::SealMissing);
    return *clear;
}

QVariant SealValue(RoutineCall &call)
{
    const QString value = call.text(QStringLiteral("@VALUE"));
    // Empty and already-sealed values come back unchanged, so a value is never sealed twice.
    if (value.isEmpty() || PaySigning::IsSealed(value))
        return value;
    const QString sealed = PaySigning::Seal(DataFolder(call), value);
    if (sealed.isEmpty())
        call.refuse(PaymentText::SealMissing);
    return sealed;
}

// WeChat Pay's merchant settings, by AccOpt SpecialShop (1: service-provider mode).
struct WxMerchant {
    QString appId;
    QString mchId;
    QString keyOption;
    QString subMchId;
};

bool WxProviderMode(SqlConnection &db)
{
    return Procedure::AccountOptionIsOn(db, QStringLiteral("SpecialShop"));
}

QString WxKeyOption(bool provider)
{
    return QLatin1String(provider ? "WXSecretS" : "WXSecret");
}

WxMerchant WxMerchantOf(SqlConnection &db)
{
    const bool provider = WxProviderMode(db);
    const auto option = [&db](const char *name) { return Procedure::AccountText(db, QLatin1String(name)); };
    // Outside provider mode the sub-merchant is empty, and WxRequest then drops its line.
    return {option(provider ? "WXAppIDS" : "WXAppID"), option(provider ? "WXSHOPIDS" : "WXSHOPID"),
            WxKeyOption(provider), provider ? option("WXSubShop") : QString()};
}

// Whether sign is the MD5 sign of text with the shop's WeChat Pay key; the
// sign it makes never leaves the engine.
QVariant PaySignMatches(RoutineCall &call)
{
    // The key mode is read on each call, so the key always follows the current SpecialShop
    // setting.
    const QString key = QString::fromUtf8(UnsealedOption(call, WxKeyOption(WxProviderMode(call.connection()))));
    const QString sign = call.text(QStringLiteral("@SIGN")).trimmed();
    // Returns 1 or 0. A blank sign never matches, and case is ignored, so lower-case hex signs
    // match too.
    return int(!sign.isEmpty()
               && PaySigning::Md5Sign(call.text(QStringLiteral("@TEXT")), key).compare(sign, Qt::CaseInsensitive) == 0);
}

// A decimal amount as the exec passed it, as its shortest text.
QString AmountText(RoutineCall &call)
{
    const QVariant amount = call.arg(QStringLiteral("@AMT"));
    // A double is turned into its shortest text (100.0 gives "100", 12.5 gives "12.5"); any other
    // value uses its trimmed text.
    QString text = amount.typeId() == QMetaType::Double
                       ? QString::number(amount.toDouble(), 'g', QLocale::FloatingPointShortest)
                       : amount.toString().trimmed();
    // Allows up to 12 whole digits and at most two decimals; negative amounts, exponents such as
    // "1e+20" and a third decimal are refused.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    if (!decimal.match(text).hasMatch())
        call.refuse(PaymentText::BadAmount);
    return text;
}

QString Encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// <PavlenURL>/<action>?<sorted fields>&sign=<MD5 sign of the sorted fields with PavlenKey>
void MakePayUrl(RoutineCall &call, const QString &action, QList<QPair<QString, QString>> fields)
{
    QString base = OptionValue(call, QStringLiteral("PavlenURL")).trimmed();
    // Trailing slashes are removed so that exactly one slash separates the base from the action.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        call.refuse(PaymentText::NoPavlenUrl);
    const QString key = QString::fromUtf8(UnsealedOption(call, QStringLiteral("PavlenKey")));
    // The timestamp joins the fields before sorting, so it is signed too.
    fields << qMakePair(QStringLiteral("timestamp"),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    // Pairs sort by name, and by value when names are equal.
    std::sort(fields.begin(), fields.end());
    QStringList signedLines;
    QStringList query;
    for (const auto &[name, value] : fields) {
        // The sign covers the raw values, while the query carries them percent-encoded; the sign
        // itself is added after the sorted fields and is not part of the signed text.
        signedLines << name + QLatin1Char('=') + value;
        query << name + QLatin1Char('=') + Encoded(value);
    }
    query << QStringLiteral("sign=") + PaySigning::Md5Sign(signedLines.join(QLatin1Char('&')), key);
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("PAYURL"), QStringLiteral("NVARCHAR(2000)"), ColumnType::Text};
    // Example: base "x" and action "pay" give
    // "x/pay?account=…&amount=…&auth_code=…&out_trade_no=…&shop_id=…&subject=…&timestamp=…&sign=…".
    result.rows << QVariantList{base + QLatin1Char('/') + action + QLatin1Char('?') + query.join(QLatin1Char('&'))};
    call.addResultSet(result);
}

QPair<QString, QString> Field(RoutineCall &call, const QString &name, const QString &parameter)
{
    return qMakePair(name, call.text(parameter));
}

void PayUrl(RoutineCall &call)
{
    // Only the amount is validated; the other fields are sent as given.
    MakePayUrl(call, QStringLiteral("pay"),
               {Field(call, QStringLiteral("subject"), QStringLiteral("@TITLE")),
                qMakePair(QStringLiteral("amount"), AmountText(call)),
                Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("auth_code"), QStringLiteral("@USERKEY")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

// A Pavlen refund only of a trade an open claim names, for its amount.
QString ClaimedAmountText(RoutineCall &call)
{
    // The amount must pass the decimal format check before any claim is looked at.
    const QString amount = AmountText(call);
    const ResultSet claims = call.connection().query(
        QStringLiteral("select %1 from T_L_PAYJOURNAL where SERVICE='pavlen' and KIND='refund' and STATE='open' "
                       "and TRADENO=:trade")
            .arg(Procedure::StoredNumber(QStringLiteral("AMT"))),
        {{QStringLiteral("trade"), call.text(QStringLiteral("@TRADENO"))}});
    Currency asked;
    // Example: "12.5" matches a claim stored as 12.50; a trade whose open claims all have other
    // amounts is refused.
    Procedure::ParseExact(amount, Procedure::kMoneyDecimals, asked);
    for (const QVariantList &claim : claims.rows)
        if (Procedure::StoredOrZero(claim.value(0)) == asked)
            return amount;
    call.refuse(PaymentText::NoJournal);
}

void RefundUrl(RoutineCall &call)
{
    MakePayUrl(call, QStringLiteral("refund"),
               {qMakePair(QStringLiteral("amount"), ClaimedAmountText(call)),
                Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

void QueryUrl(RoutineCall &call)
{
    MakePayUrl(call, QStringLiteral("query"),
               {Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

// The requests of Alipay and WeChat Pay are made here, from a journal row,
// so that no text of a caller is ever signed.

QString Now(const char *format)
{
    return QDateTime::currentDateTime().toString(QLatin1String(format));
}

struct RequestJournal {
    QString tradeNo;
    Currency amount;
    QString title;
    QString payRowId;
};

// The open journal row of this service and kind a request is made from (the
// server admits only one of a shop the operator sees).
RequestJournal OpenJournalRow(RoutineCall &call, const char *service, const char *kind)
{
    // The row must match the id, service and kind together, so a pay row cannot drive a refund
    // request or a request to another service.
    const ResultSet rows = call.connection().query(
        QStringLiteral("select TRADENO, %1, TITLE, PAYROWID, STATE from T_L_PAYJOURNAL where ID=:id "
                       "and SERVICE=:service and KIND=:kind")
            .arg(Procedure::StoredNumber(QStringLiteral("AMT"))),
        {{QStringLiteral("id"), call.text(QStringLiteral("@JOURNALID"))},
         {QStringLiteral("service"), QLatin1String(service)},
         {QStringLiteral("kind"), QLatin1String(kind)}});
    if (rows.rows.isEmpty())
        call.refuse(PaymentText::NoJournal);
    const QVariantList &row = rows.rows.first();
    // A row in any state other than "open" cannot produce a new request.
    if (row.value(4).toString() != QLatin1String("open"))
        call.refuse(PaymentText::JournalSettled);
    return {row.value(0).toString(), Procedure::StoredOrZero(row.value(1)), row.value(2).toString(),
            row.value(3).toString()};
}

// An open refund claim whose payment row is still unrefunded.
RequestJournal OpenClaim(RoutineCall &call, const char *service, const char *table)
{
    const RequestJournal claim = OpenJournalRow(call, service, "refund");
    const ResultSet rows = call.connection().query(
        QStringLiteral("select 1 from %1 where ID=:row and isnull(IsReturn,0)=0").arg(QLatin1String(table)),
        {{QStringLiteral("row"), claim.payRowId}});
    if (rows.rows.isEmpty())
        call.refuse(PayRowText::Gone);
    return claim;
}

enum class PayStepArg { Pay, Query };

PayStepArg StepArg(RoutineCall &call)
{
    // Only the exact texts "pay" and "query" are accepted.
    const QString step = call.text(QStringLiteral("@STEP"));
    if (step == QLatin1String("pay"))
        return PayStepArg::Pay;
    if (step != QLatin1String("query"))
        call.refuse(PaymentText::UnknownStep);
    return PayStepArg::Query;
}

// An argument that must match its pattern, else the call is refused.
QString CheckedArg(RoutineCall &call, const char *name, const QRegularExpression &pattern, const QString &refusal)
{
    const QString value = call.text(QLatin1String(name));
    // The whole value must match, because each pattern is anchored at both ends.
    if (!pattern.match(value).hasMatch())
        call.refuse(refusal);
    return value;
}

// The scanned code: letters and digits only, nothing a request could read otherwise.
QString UserKeyArg(RoutineCall &call)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    return CheckedArg(call, "@USERKEY", code, PaymentText::BadUserKey);
}

QString ClientIpArg(RoutineCall &call)
{
    // Allows hex digits, dots and colons only, up to 45 characters; an empty address passes, and
    // its line is then dropped from a WeChat Pay request.
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f.:]{0,45}$"));
    return CheckedArg(call, "@CLIENTIP", address, PaymentText::BadClientIp);
}

// One row LINE per request line ("name=value"), in the order they are sent.
void AddLines(RoutineCall &call, const QStringList &lines)
{
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("LINE"), QStringLiteral("NVARCHAR(4000)"), ColumnType::Text};
    for (const QString &line : lines)
        result.rows << QVariantList{line};
    call.addResultSet(result);
}

QString Line(const QString &name, const QString &value)
{
    return name + QLatin1Char('=') + value;
}

// Compact JSON; every character outside printable ASCII is written as a JSON unicode escape.
QString AsciiJson(const QList<QPair<QString, QString>> &members)
{
    auto escaped = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\') + c;
            else if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return QLatin1Char('"') + out + QLatin1Char('"');
    };
    QStringList pairs;
    for (const auto &[name, value] : members)
        pairs << escaped(name) + QLatin1Char(':') + escaped(value);
    // Members are written in the given order; for example {{"a","1"}} gives {"a":"1"}.
    return QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The six lines sorted by name ignoring case, then the RSA sign over them joined by "&".
void AlipayRequest(RoutineCall &call, const QString &method, const QString &bizContent)
{
    const QString appId = Procedure::AccountText(call.connection(), QStringLiteral("APAppID"));
    if (appId.isEmpty())
        call.refuse(PaymentText::NoAlipayAppId);
    QStringList lines{
        Line(QStringLiteral("app_id"), appId), Line(QStringLiteral("biz_content"), bizContent),
        QStringLiteral("charset=utf-8"),       Line(QStringLiteral("method"), method),
        QStringLiteral("sign_type=RSA"),       Line(QStringLiteral("timestamp"), Now("yyyy-MM-dd HH:mm:ss"))};
    // Whole lines are sorted, which gives name order here because no name is a prefix of another:
    // app_id, biz_content, charset, method, sign_type, timestamp.
    lines.sort(Qt::CaseInsensitive);
    // The key is unsealed straight from APPKey and only its signature leaves; the signed text is
    // the sorted lines joined by "&", in UTF-8.
    const QString signature = PaySigning::RsaSha1Sign(UnsealedOption(call, QStringLiteral("APPKey")),
                                                      lines.join(QLatin1Char('&')).toUtf8());
    if (signature.isEmpty())
        call.refuse(PaymentText::SealMissing);
    // The sign line is added after sorting and is not itself signed.
    AddLines(call, lines << Line(QStringLiteral("sign"), signature));
}

void AlipayPayRequest(RoutineCall &call)
{
    // The step is checked before the journal row, so an unknown step is refused first.
    const PayStepArg step = StepArg(call);
    const RequestJournal journal = OpenJournalRow(call, "alipay", "pay");
    // A query needs no scanned code; it names only the journal's trade number.
    if (step == PayStepArg::Query)
        return AlipayRequest(call, QStringLiteral("alipay.trade.query"),
                             AsciiJson({{QStringLiteral("out_trade_no"), journal.tradeNo}}));
    // The amount and subject come from the journal row, never from the caller; only the scanned
    // code is taken from the call, after its format check.
    AlipayRequest(call, QStringLiteral("alipay.trade.pay"),
                  AsciiJson({{QStringLiteral("auth_code"), UserKeyArg(call)},
                             {QStringLiteral("out_trade_no"), journal.tradeNo},
                             {QStringLiteral("scene"), QStringLiteral("bar_code")},
                             {QStringLiteral("subject"), journal.title},
                             {QStringLiteral("total_amount"), journal.amount.ToText()},
                             {QStringLiteral("timeout_express"), QStringLiteral("1m")}}));
}

void AlipayRefundRequest(RoutineCall &call)
{
    const RequestJournal claim = OpenClaim(call, "alipay", "T_L_ALIPAY");
    AlipayRequest(call, QStringLiteral("alipay.trade.refund"),
                  AsciiJson({{QStringLiteral("trade_no"), claim.tradeNo},
                             {QStringLiteral("refund_amount"), claim.amount.ToText()}}));
}

QString Fen(RoutineCall &call, Currency amount)
{
    // Example: 12.34 gives "1234"; an amount holding a fraction of a fen is refused rather than
    // rounded.
    if (amount.Units() % Currency::UnitsPerFen != 0)
        call.refuse(PaymentText::BadAmount);
    return QString::number(amount.Units() / Currency::UnitsPerFen);
}

// The lines with a value, in body order, then the MD5 sign over them sorted
// by name with the key of the merchant mode.
void WxRequest(RoutineCall &call, const WxMerchant &merchant, const QStringList &bodyLines)
{
    QStringList lines;
    // A line ending in "=" has an empty value and is left out of both the request and the signed
    // text, for example sub_mch_id outside provider mode.
    for (const QString &line : bodyLines)
        if (!line.endsWith(QLatin1Char('=')))
            lines << line;
    const QString key = QString::fromUtf8(UnsealedOption(call, merchant.keyOption));
    // The sign line goes last and is not part of its own signed text.
    AddLines(call, lines << Line(QStringLiteral("sign"), PaySigning::Md5Sign(Procedure::WxSignText(lines), key)));
}

WxMerchant WxMerchantFor(RoutineCall &call)
{
    const WxMerchant merchant = WxMerchantOf(call.connection());
    // Both the app id and the merchant id are needed in either mode; the sub-merchant may be
    // empty.
    if (merchant.appId.isEmpty() || merchant.mchId.isEmpty())
        call.refuse(PaymentText::NoWxMerchant);
    return merchant;
}

void WxPayRequest(RoutineCall &call)
{
    const PayStepArg step = StepArg(call);
    const RequestJournal journal = OpenJournalRow(call, "wxpay", "pay");
    const WxMerchant m = WxMerchantFor(call);
    // The nonce is the current time to the second, so two requests made in the same second share
    // it.
    const QString nonce = Now("yyyyMMddHHmmss");
    // The merchant settings are checked before the branch, so both steps are refused alike when
    // they are missing.
    if (step == PayStepArg::Query)
        return WxRequest(call, m,
                         {Line(QStringLiteral("appid"), m.appId), Line(QStringLiteral("mch_id"), m.mchId),
                          Line(QStringLiteral("sub_mch_id"), m.subMchId), Line(QStringLiteral("nonce_str"), nonce),
                          Line(QStringLiteral("out_trade_no"), journal.tradeNo)});
    // The lines are listed in name order, and WxRequest keeps that order in the output.
    WxRequest(call, m,
              {Line(QStringLiteral("appid"), m.appId), Line(QStringLiteral("auth_code"), UserKeyArg(call)),
               Line(QStringLiteral("body"), QStringLiteral("Tessvik Pay No:") + journal.tradeNo),
               Line(QStringLiteral("mch_id"), m.mchId), Line(QStringLiteral("nonce_str"), nonce),
               Line(QStringLiteral("out_trade_no"), journal.tradeNo), Line(QStringLiteral("sub_mch_id"), m.subMchId),
               Line(QStringLiteral("spbill_create_ip"), ClientIpArg(call)),
               Line(QStringLiteral("total_fee"), Fen(call, journal.amount))});
}

QString OperatorCode(RoutineCall &call)
{
    // An unknown @USERID gives an empty code, and the op_user_id line is then dropped.
    return call.connection()
        .query(QStringLiteral("select CODE from T_L_EMPLOY where ID=:id"),
               {{QStringLiteral("id"), call.text(QStringLiteral("@USERID"))}})
        .rows.value(0)
        .value(0)
        .toString();
}

void WxRefundRequest(RoutineCall &call)
{
    const RequestJournal claim = OpenClaim(call, "wxpay", "T_L_WXPAY");
    const WxMerchant m = WxMerchantFor(call);
    const QString fen = Fen(call, claim.amount);
    // The refund always covers the claim's full amount: total_fee and refund_fee carry the same
    // fen count, and the trade number serves as both transaction_id and out_refund_no.
    WxRequest(call, m,
              {Line(QStringLiteral("appid"), m.appId), Line(QStringLiteral("mch_id"), m.mchId),
               Line(QStringLiteral("sub_mch_id"), m.subMchId), Line(QStringLiteral("nonce_str"), Now("yyyyMMddHHmmss")),
               Line(QStringLiteral("transaction_id"), claim.tradeNo),
               Line(QStringLiteral("out_refund_no"), claim.tradeNo), Line(QStringLiteral("total_fee"), fen),
               Line(QStringLiteral("refund_fee"), fen), Line(QStringLiteral("op_user_id"), OperatorCode(call))});
}

RoutineParameter Text(const char *name)
{
    // Every text parameter declared through this helper is NVARCHAR(200).
    return {QString::fromLatin1(name), QStringLiteral("NVARCHAR(200)")};
}

}   // namespace

void RegisterPaymentRoutines(RoutineSet &routines)
{
    // Returns the sealed form of @VALUE, or the value itself when it is empty or already sealed.
    routines.addScalarFunction(QStringLiteral("FUN_PAYSEAL"),
                               {{QStringLiteral("@VALUE"), QStringLiteral("NVARCHAR(4000)")}}, SealValue);
    // Returns 1 when @SIGN is the WeChat Pay MD5 sign of @TEXT under the shop's key, and 0
    // otherwise.
    routines.addScalarFunction(QStringLiteral("FUN_PAYSIGN_MATCHES"),
                               {{QStringLiteral("@TEXT"), QStringLiteral("NVARCHAR(4000)")}, Text("@SIGN")},
                               PaySignMatches);
    Procedure::Register(routines, Procedure::kAlipayPayRequest, AlipayPayRequest);
    Procedure::Register(routines, Procedure::kWXPayPayRequest, WxPayRequest);
    Procedure::Register(routines, Procedure::kAlipayRefundRequest, AlipayRefundRequest);
    Procedure::Register(routines, Procedure::kWXPayRefundRequest, WxRefundRequest);
    const RoutineParameter amount{QStringLiteral("@AMT"), QStringLiteral("MONEY")};
    routines.addProcedure(
        QStringLiteral("PRO_MAKEPAYURL"),
        {Text("@TITLE"), amount, Text("@SHOPID"), Text("@USERKEY"), Text("@ACCOUNTID"), Text("@TRADENO")}, PayUrl);
    routines.addProcedure(QStringLiteral("PRO_MAKEPAYURL_RETURN"),
                          {amount, Text("@SHOPID"), Text("@ACCOUNTID"), Text("@TRADENO")}, RefundUrl);
    // A Pavlen status query signs only the shop, account, trade number and timestamp.
    routines.addProcedure(QStringLiteral("PRO_MAKEPAYURL_QUERY"),
                          {Text("@SHOPID"), Text("@ACCOUNTID"), Text("@TRADENO")}, QueryUrl);
}
