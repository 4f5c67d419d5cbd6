/*
 * Serves local HTTPS answers in the shape of the Alipay gateway, WeChat Pay's micropay, query and
 * refund paths, and three Pavlen paths, so payment code can be tested against a process it
 * controls. The constructor makes a self-signed certificate, routes each path to one handler per
 * service and starts the server. Each incoming request is parsed into a Request, its signature is
 * checked with the key a setter gave, and the next queued Script is taken and changes the answer.
 * Pay calls add Trades to the ledger, and queries and refunds find and change them there. Scripts,
 * ledger, request log and keys all sit under mutex_, because handlers run on server threads, so
 * tests read them only through the locking accessors.
 */
#include "FakePayPeer.h"

#include "platform/net/LocalHttpServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <pugixml.hpp>

namespace {

// Base64 line breaks are removed before strict decoding. The result is false on bad Base64, an
// empty signature, an unreadable PEM key or a failed SHA-1 RSA check. The context and key are
// freed on every path, and OpenSSL's free functions accept null.
bool VerifyRsaSha1(const QByteArray &publicPem, const QByteArray &text, const QString &signatureText)
{
    QByteArray cleaned = signatureText.toLatin1();
    cleaned.replace("\r", "").replace("\n", "");
    const auto signature = QByteArray::fromBase64Encoding(cleaned, QByteArray::AbortOnBase64DecodingErrors);
    BIO *bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // The short-circuit reaches the OpenSSL verify calls only when both a decoded signature and a
    // key exist.
    const bool ok = signature && key && !signature.decoded.isEmpty()
                    && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
                                        size_t(signature.decoded.size()),
                                        reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()))
                           == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// name=value of the fields but sign, sorted by name; empty values left out
// unless keepEmpty.
QString SortedText(const QMap<QString, QString> &fields, Qt::CaseSensitivity byCase, bool keepEmpty = false)
{
    // Whole "name=value" lines are sorted, not names alone. For example, {b:2, a:1, c:"", sign:x}
    // gives "a=1&b=2".
    QStringList lines;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it.key() != QLatin1String("sign") && (keepEmpty || !it.value().isEmpty()))
            lines << it.key() + QLatin1Char('=') + it.value();
    lines.sort(byCase);
    return lines.join(QLatin1Char('&'));
}

// The result is the uppercase hex MD5 of the UTF-8 text with "&key=" and the key appended. For
// example, text "a=1" with key k hashes "a=1&key=k".
QString Md5Sign(const QString &text, const QString &key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((text + QStringLiteral("&key=") + key).toUtf8(), QCryptographicHash::Md5)
            .toHex()
            .toUpper());
}

// Fen are written as yuan with two decimals: 1234 gives "12.34" and 5 gives "0.05".
QString YuanText(qint64 fen)
{
    return QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

// Each value is wrapped in CDATA, and elements stay in the given order with repeated names kept.
QByteArray Xml(const QList<QPair<QString, QString>> &elements)
{
    QString xml = QStringLiteral("<xml>");
    for (const auto &[name, value] : elements)
        xml += QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(name, value);
    return (xml + QStringLiteral("</xml>")).toUtf8();
}

// Names already present get the new value in place, keeping their position, and every copy of a
// repeated name is replaced. Names not present are appended at the end in the hash's iteration
// order.
QList<QPair<QString, QString>> Overridden(QList<QPair<QString, QString>> members, const QHash<QString, QString> &with)
{
    for (auto &[name, value] : members)
        if (with.contains(name))
            value = with.value(name);
    for (auto it = with.begin(); it != with.end(); ++it)
        if (std::none_of(members.begin(), members.end(), [&](const auto &m) { return m.first == it.key(); }))
            members.append({it.key(), it.value()});
    return members;
}

// The members as the script shapes them: replaced, left out, added.
QList<QPair<QString, QString>> Shaped(const QList<QPair<QString, QString>> &members, const FakePayPeer::Script &script)
{
    // Overrides are applied first and removals second, so a removed name is dropped even if an
    // override supplied it. Extras are appended after the removals, so they are never dropped.
    QList<QPair<QString, QString>> shaped;
    for (const auto &member : Overridden(members, script.override))
        if (!script.remove.contains(member.first))
            shaped << member;
    return shaped + script.extra;
}

QByteArray JsonString(const QString &text)
{
    // Serialising a one-element array and cutting off its brackets leaves the text as one quoted,
    // escaped JSON string.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

// An object in member order, a name given twice written twice.
QByteArray JsonText(const QList<QPair<QByteArray, QByteArray>> &members)
{
    // Names and values must already be JSON text; nothing here quotes or escapes them.
    QByteArrayList pairs;
    for (const auto &[name, value] : members)
        pairs << name + ':' + value;
    return '{' + pairs.join(',') + '}';
}

// Every member value is written as a JSON string, numbers included.
QByteArray JsonOf(const QList<QPair<QString, QString>> &members)
{
    QList<QPair<QByteArray, QByteArray>> texts;
    for (const auto &[name, value] : members)
        texts.append({JsonString(name), JsonString(value)});
    return JsonText(texts);
}

// WeChat Pay's answer sign: over the other non-empty members, sorted.
QString WxAnswerSign(const QList<QPair<QString, QString>> &members, const QString &key)
{
    // Unlike SortedText, this sorts on the name before the first '=' only. It runs over the
    // members as they will be sent, so scripted overrides and extras are signed too.
    QStringList lines;
    for (const auto &[name, value] : members)
        if (name != QLatin1String("sign") && !value.isEmpty())
            lines << name + QLatin1Char('=') + value;
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return a.left(a.indexOf(QLatin1Char('='))) < b.left(b.indexOf(QLatin1Char('=')));
    });
    return Md5Sign(lines.join(QLatin1Char('&')), key);
}

// Yuan text becomes whole fen, with any decimals past the second cut off. "12" gives 1200, "12.3"
// gives 1230 and "12.345" gives 1234.
qint64 FenOfYuan(const QString &yuan)
{
    const QStringList parts = yuan.split(QLatin1Char('.'));
    return parts.value(0).toLongLong() * 100 + parts.value(1).leftJustified(2, QLatin1Char('0')).left(2).toLongLong();
}

}   // namespace

// Each factory returns a default Script with just one field set; an empty code means the normal
// answer.
FakePayPeer::Script FakePayPeer::Script::Code(const QString &code, const QString &subCode)
{
    Script script;
    script.code = code;
    script.subCode = subCode;
    return script;
}

// The pay call books a pending trade and answers that the buyer is still paying. Each later query
// counts down, so with 2 the first query still shows pending and the second shows paid.
FakePayPeer::Script FakePayPeer::Script::Pending(int queries)
{
    Script script;
    script.pendingQueries = queries;
    return script;
}

// The handler that takes this script waits before answering until the peer is destroyed or 30
// seconds pass.
FakePayPeer::Script FakePayPeer::Script::Hold()
{
    Script script;
    script.hold = true;
    return script;
}

// The handler still runs and books the trade. The reply then promises 100 bytes more than the body
// and sends none, so the client sees the connection break after the payment took place.
FakePayPeer::Script FakePayPeer::Script::Drop()
{
    Script script;
    script.dropAfterBooking = true;
    return script;
}

// The body replaces the handler's answer only after the handler ran, so ledger changes still
// happen.
FakePayPeer::Script FakePayPeer::Script::Body(const QByteArray &body)
{
    Script script;
    script.body = body;
    return script;
}

FakePayPeer::Script FakePayPeer::Script::Override(const QHash<QString, QString> &members)
{
    Script script;
    script.override = members;
    return script;
}

FakePayPeer::Script FakePayPeer::Script::Without(const QStringList &members)
{
    Script script;
    script.remove = members;
    return script;
}

FakePayPeer::Script FakePayPeer::Script::Adding(const QList<QPair<QString, QString>> &members)
{
    Script script;
    script.extra = members;
    return script;
}

// The handler and its ledger change still run; only the reply becomes a redirect.
FakePayPeer::Script FakePayPeer::Script::Redirect(const QString &url)
{
    Script script;
    script.redirectTo = url;
    return script;
}

FakePayPeer::FakePayPeer(const QString &folder)
{
    const SelfSignedCertificate files = MakeSelfSignedCertificate(folder, QStringLiteral("IP:127.0.0.1"));
    caFile_ = files.certificateFile;
    server_ = std::make_unique<LocalHttpServer>(files.certificateFile, files.keyFile);
    Route("/gateway.do", &FakePayPeer::Alipay);
    Route("/pay/micropay", &FakePayPeer::WxPay);
    Route("/pay/orderquery", &FakePayPeer::WxPay);
    Route("/secapi/pay/refund", &FakePayPeer::WxPay);
    for (const char *path : {"/pavlen/pay", "/pavlen/refund", "/pavlen/query"})
        Route(path, &FakePayPeer::Pavlen);
    server_->start();
}

// A held answer is let go before the server stops, so its thread can end.
FakePayPeer::~FakePayPeer()
{
    {
        // isGoing_ is set under the mutex so that a handler waiting in Route sees it before notify
        // wakes it.
        std::lock_guard lock(mutex_);
        isGoing_ = true;
    }
    going_.notify_all();
}

QString FakePayPeer::Url(const QString &path) const
{
    // Returns the server's own address for the given path.
    return server_->url(path);
}

void FakePayPeer::SetAlipayPublicKey(const QByteArray &pem)
{
    // Keys are set under the lock because handlers read them on server threads. While a key is
    // empty, that service never accepts a signature.
    std::lock_guard lock(mutex_);
    alipayPublicKey_ = pem;
}

void FakePayPeer::SetWxKey(const QString &key)
{
    std::lock_guard lock(mutex_);
    wxKey_ = key;
}

void FakePayPeer::SetPavlenKey(const QString &key)
{
    std::lock_guard lock(mutex_);
    pavlenKey_ = key;
}

void FakePayPeer::Next(Script script)
{
    // Scripts queue first in, first out, and the next request on any route takes the next one.
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
}

void FakePayPeer::Book(Trade trade)
{
    // Seeds a trade so a test can query or refund it without a pay call first.
    std::lock_guard lock(mutex_);
    ledger_.append(std::move(trade));
}

QList<FakePayPeer::Request> FakePayPeer::Requests() const
{
    // Returns a copy taken under the lock, so the caller may read it while requests keep arriving.
    std::lock_guard lock(mutex_);
    return requests_;
}

QList<FakePayPeer::Trade> FakePayPeer::Ledger() const
{
    std::lock_guard lock(mutex_);
    return ledger_;
}

FakePayPeer::Script FakePayPeer::TakeScript()
{
    // The caller must already hold mutex_. With nothing queued, a default Script gives the normal
    // answer.
    if (scripts_.empty())
        return {};
    Script script = scripts_.front();
    scripts_.pop_front();
    return script;
}

FakePayPeer::Trade *FakePayPeer::Find(const QString &service, const QString &outTradeNo, const QString &tradeNo)
{
    // An empty outTradeNo or tradeNo matches any value, and the first match is returned. The
    // pointer points into ledger_ and is meant for use before the ledger is appended to again.
    for (Trade &trade : ledger_)
        if (trade.service == service && (outTradeNo.isEmpty() || trade.outTradeNo == outTradeNo)
            && (tradeNo.isEmpty() || trade.tradeNo == tradeNo))
            return &trade;
    return nullptr;
}

void FakePayPeer::Route(const char *path, Answer (FakePayPeer::*handler)(Request &, const Script &))
{
    // GET and POST share this lambda. Query parameters go into the fields first, and a handler may
    // add body fields on top.
    auto serve = [this, handler](const httplib::Request &in, httplib::Response &out) {
        Request request;
        request.path = QString::fromStdString(in.path);
        request.body = QByteArray::fromStdString(in.body);
        for (const auto &[name, value] : in.params)
            request.fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        Script script;
        Answer answer;
        {
            // Taking the script, running the handler and logging the request all happen under one
            // lock, so each request gets exactly one script in arrival order. The request is
            // logged after the handler so the log holds its parsed fields and signature result.
            std::unique_lock lock(mutex_);
            script = TakeScript();
            answer = (this->*handler)(request, script);
            requests_.append(request);
            // Bounded, so a test that forgets its peer cannot hang its server.
            if (script.hold)
                going_.wait_for(lock, std::chrono::seconds(30), [this] { return isGoing_; });
        }
        // Script changes to the reply are applied outside the lock, after the handler already
        // changed the ledger.
        if (!script.body.isEmpty())
            answer.body = script.body;
        if (!script.redirectTo.isEmpty()) {
            out.set_redirect(script.redirectTo.toStdString());
            return;
        }
        if (script.dropAfterBooking) {
            out.set_content_provider(answer.body.size() + 100, std::string(answer.contentType.constData()),
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        out.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    };
    server_->server().Get(path, serve);
    server_->server().Post(path, serve);
}

FakePayPeer::Answer FakePayPeer::Alipay(Request &request, const Script &script)
{
    // Form fields from the body are merged into the query fields, and a repeated name takes the
    // body's value.
    const QUrlQuery form(QString::fromUtf8(request.body));
    for (const auto &[name, value] : form.queryItems(QUrl::FullyDecoded))
        request.fields.insert(name, value);
    // Alipay's check sorts case-insensitively and leaves out empty values and sign.
    request.signatureOk = VerifyRsaSha1(alipayPublicKey_, SortedText(request.fields, Qt::CaseInsensitive).toUtf8(),
                                        request.fields.value(QStringLiteral("sign")));
    const QString method = request.fields.value(QStringLiteral("method"));
    const QJsonObject biz = QJsonDocument::fromJson(request.fields.value(QStringLiteral("biz_content")).toUtf8())
                                .object();
    QList<QPair<QString, QString>> r;
    const auto tradeMembers = [](const Trade &trade) {
        return QList<QPair<QString, QString>>{{QStringLiteral("trade_no"), trade.tradeNo},
                                              {QStringLiteral("out_trade_no"), trade.outTradeNo},
                                              {QStringLiteral("buyer_user_id"), QStringLiteral("2088102")},
                                              {QStringLiteral("buyer_logon_id"), QStringLiteral("158****1562")},
                                              {QStringLiteral("total_amount"), YuanText(trade.fen)},
                                              {QStringLiteral("receipt_amount"), YuanText(trade.fen)},
                                              {QStringLiteral("buyer_pay_amount"), YuanText(trade.fen)},
                                              {QStringLiteral("point_amount"), QStringLiteral("0.00")},
                                              {QStringLiteral("gmt_payment"), QStringLiteral("2026-12-14 10:00:00")},
                                              {QStringLiteral("store_name"), QStringLiteral("总店")}};
    };
    const QString outTradeNo = biz.value(QStringLiteral("out_trade_no")).toString();
    // Checks run in a fixed order: a bad signature first, then a scripted code, then a pay call,
    // then a lookup of an existing trade, and finally not found.
    if (!request.signatureOk) {
        r = {{QStringLiteral("code"), QStringLiteral("40002")},
             {QStringLiteral("sub_code"), QStringLiteral("isv.invalid-signature")},
             {QStringLiteral("sub_msg"), QStringLiteral("验签出错")}};
    } else if (!script.code.isEmpty()) {
        r = {{QStringLiteral("code"), script.code},
             {QStringLiteral("sub_code"), script.subCode},
             {QStringLiteral("sub_msg"), QStringLiteral("业务出错")}};
    } else if (method == QLatin1String("alipay.trade.pay")) {
        // The trade number comes from the shared serial_ counter, so numbers differ across all
        // three services.
        Trade trade{QStringLiteral("alipay"),
                    outTradeNo,
                    QStringLiteral("2026%1").arg(++serial_),
                    FenOfYuan(biz.value(QStringLiteral("total_amount")).toString()),
                    script.pendingQueries > 0 ? State::Pending : State::Paid,
                    script.pendingQueries};
        ledger_.append(trade);
        // A trade that is still pending is answered with the code alone and no trade members.
        r = script.pendingQueries > 0
                ? QList<QPair<QString, QString>>{{QStringLiteral("code"), QStringLiteral("10003")}}
                : QList<QPair<QString, QString>>{{QStringLiteral("code"), QStringLiteral("10000")}}
                      + tradeMembers(trade);
    } else if (Trade *trade = method == QLatin1String("alipay.trade.query")
                                  ? Find(QStringLiteral("alipay"), outTradeNo)
                                  : Find(QStringLiteral("alipay"), {},
                                         biz.value(QStringLiteral("trade_no")).toString())) {
        if (method == QLatin1String("alipay.trade.refund")) {
            trade->state = State::Refunded;
            r = {{QStringLiteral("code"), QStringLiteral("10000")},
                 {QStringLiteral("trade_no"), trade->tradeNo},
                 {QStringLiteral("out_trade_no"), trade->outTradeNo},
                 {QStringLiteral("refund_fee"), biz.value(QStringLiteral("refund_amount")).toString()}};
        } else {
            // Each query of a pending trade uses up one of its counted queries.
            if (trade->state == State::Pending && --trade->pendingQueries <= 0)
                trade->state = State::Paid;
            // Refunded and any other non-pending, non-paid state are both reported as closed.
            const QString status = trade->state == State::Paid      ? QStringLiteral("TRADE_SUCCESS")
                                   : trade->state == State::Pending ? QStringLiteral("WAIT_BUYER_PAY")
                                                                    : QStringLiteral("TRADE_CLOSED");
            r = QList<QPair<QString, QString>>{{QStringLiteral("code"), QStringLiteral("10000")},
                                               {QStringLiteral("trade_status"), status}}
                + tradeMembers(*trade);
        }
    } else {
        r = {{QStringLiteral("code"), QStringLiteral("40004")},
             {QStringLiteral("sub_code"), QStringLiteral("ACQ.TRADE_NOT_EXIST")},
             {QStringLiteral("sub_msg"), QStringLiteral("交易不存在")}};
    }
    // The wrapper name is the method with dots turned into underscores, so alipay.trade.query is
    // answered under alipay_trade_query_response. The answer's sign is a fixed text.
    const QString response = QString(method).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_response");
    return {JsonText({{JsonString(response), JsonOf(Shaped(r, script))},
                      {JsonString(QStringLiteral("sign")), JsonString(QStringLiteral("fake"))}}),
            "application/json;charset=utf-8"};
}

FakePayPeer::Answer FakePayPeer::WxPay(Request &request, const Script &script)
{
    pugi::xml_document document;
    // Each child of the XML root becomes a field, overwriting a query parameter of the same name.
    document.load_buffer(request.body.constData(), size_t(request.body.size()));
    for (const pugi::xml_node &child : document.document_element().children())
        request.fields.insert(QString::fromUtf8(child.name()), QString::fromUtf8(child.text().get()));
    // WeChat Pay's check sorts case-sensitively over the non-empty fields other than sign.
    request.signatureOk = !wxKey_.isEmpty()
                          && Md5Sign(SortedText(request.fields, Qt::CaseSensitive), wxKey_)
                                 == request.fields.value(QStringLiteral("sign"));
    const QString outTradeNo = request.fields.value(QStringLiteral("out_trade_no"));
    const auto tradeElements = [&](const Trade &trade) {
        return QList<QPair<QString, QString>>{
            {QStringLiteral("appid"), request.fields.value(QStringLiteral("appid"))},
            {QStringLiteral("mch_id"), request.fields.value(QStringLiteral("mch_id"))},
            {QStringLiteral("openid"), QStringLiteral("oUpF8uMuAJO_M2pxb1Q9zNjWeS6o")},
            {QStringLiteral("bank_type"), QStringLiteral("CMC")},
            {QStringLiteral("total_fee"), QString::number(trade.fen)},
            {QStringLiteral("cash_fee"), QString::number(trade.fen)},
            {QStringLiteral("cash_fee_type"), QStringLiteral("CNY")},
            {QStringLiteral("transaction_id"), trade.tradeNo},
            {QStringLiteral("out_trade_no"), trade.outTradeNo},
            {QStringLiteral("time_end"), QStringLiteral("20261214100000")}};
    };
    const QList<QPair<QString, QString>> accepted{{QStringLiteral("return_code"), QStringLiteral("SUCCESS")},
                                                  {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}};
    const auto refused = [](const QString &code, const QString &text) {
        return QList<QPair<QString, QString>>{{QStringLiteral("return_code"), QStringLiteral("SUCCESS")},
                                              {QStringLiteral("result_code"), QStringLiteral("FAIL")},
                                              {QStringLiteral("err_code"), code},
                                              {QStringLiteral("err_code_des"), text}};
    };
    QList<QPair<QString, QString>> elements;
    if (!request.signatureOk) {
        elements = {{QStringLiteral("return_code"), QStringLiteral("FAIL")},
                    {QStringLiteral("return_msg"), QStringLiteral("签名错误")}};
    } else if (!script.code.isEmpty()) {
        elements = refused(script.code, QStringLiteral("业务出错"));
    } else if (request.path == QLatin1String("/pay/micropay")) {
        Trade trade{QStringLiteral("wxpay"),
                    outTradeNo,
                    QStringLiteral("42000%1").arg(++serial_),
                    request.fields.value(QStringLiteral("total_fee")).toLongLong(),
                    script.pendingQueries > 0 ? State::Pending : State::Paid,
                    script.pendingQueries};
        ledger_.append(trade);
        elements = script.pendingQueries > 0
                       ? refused(QStringLiteral("USERPAYING"), QStringLiteral("需要用户输入支付密码"))
                       : accepted + tradeElements(trade);
    } else if (Trade *trade = request.path == QLatin1String("/pay/orderquery")
                                  ? Find(QStringLiteral("wxpay"), outTradeNo)
                                  : Find(QStringLiteral("wxpay"), {},
                                         request.fields.value(QStringLiteral("transaction_id")))) {
        if (request.path == QLatin1String("/secapi/pay/refund")) {
            trade->state = State::Refunded;
            elements = accepted
                       + QList<QPair<QString, QString>>{
                           {QStringLiteral("transaction_id"), trade->tradeNo},
                           {QStringLiteral("out_trade_no"), trade->outTradeNo},
                           {QStringLiteral("refund_fee"), request.fields.value(QStringLiteral("refund_fee"))}};
        } else {
            if (trade->state == State::Pending && --trade->pendingQueries <= 0)
                trade->state = State::Paid;
            const QString state = trade->state == State::Paid       ? QStringLiteral("SUCCESS")
                                  : trade->state == State::Pending  ? QStringLiteral("USERPAYING")
                                  : trade->state == State::Refunded ? QStringLiteral("REFUND")
                                                                    : QStringLiteral("CLOSED");
            elements = accepted + QList<QPair<QString, QString>>{{QStringLiteral("trade_state"), state}}
                       + tradeElements(*trade);
        }
    } else {
        elements = refused(QStringLiteral("ORDERNOTEXIST"), QStringLiteral("订单不存在"));
    }
    // The service signs every answer to a request it took; a script that
    // names the sign has it as the script says.
    const bool taken = elements.first().second == QLatin1String("SUCCESS");
    if (taken && !script.override.contains(QStringLiteral("sign")) && !script.remove.contains(QStringLiteral("sign")))
        elements << QPair<QString, QString>{QStringLiteral("sign"), WxAnswerSign(Shaped(elements, script), wxKey_)};
    return {Xml(Shaped(elements, script)), "text/xml;charset=utf-8"};
}

FakePayPeer::Answer FakePayPeer::Pavlen(Request &request, const Script &script)
{
    // Only query parameters are read here, not the body. Unlike the other services, empty values
    // take part in the signature.
    request.signatureOk = !pavlenKey_.isEmpty()
                          && Md5Sign(SortedText(request.fields, Qt::CaseSensitive, true), pavlenKey_)
                                 == request.fields.value(QStringLiteral("sign"));
    const QString outTradeNo = request.fields.value(QStringLiteral("out_trade_no"));
    QJsonObject answer;
    const auto fail = [&answer](const QString &code, const QString &text) {
        answer.insert(QStringLiteral("ErrCode"), code);
        answer.insert(QStringLiteral("ErrMsg"), text);
    };
    // The lookup happens before the branches, so refund and query both use the trade found by
    // out_trade_no.
    Trade *trade = Find(QStringLiteral("pavlen"), outTradeNo);
    if (!request.signatureOk) {
        fail(QStringLiteral("1001"), QStringLiteral("签名错误"));
    } else if (!script.code.isEmpty()) {
        fail(script.code, QStringLiteral("业务出错"));
    } else if (request.path == QLatin1String("/pavlen/pay")) {
        // Pavlen pay calls ignore pendingQueries and are always booked as paid.
        ledger_.append({QStringLiteral("pavlen"), outTradeNo, QStringLiteral("PV%1").arg(++serial_),
                        FenOfYuan(request.fields.value(QStringLiteral("amount"))), State::Paid, 0});
        // The pointer must be taken after the append, because the append may move the ledger's
        // entries.
        trade = &ledger_.last();
    } else if (trade && request.path == QLatin1String("/pavlen/refund")) {
        trade->state = State::Refunded;
    } else if (!trade) {
        fail(QStringLiteral("1004"), QStringLiteral("交易不存在"));
    }
    // Reaching here without an ErrCode means trade is set: the pay branch sets it, and every other
    // path with no trade records a failure. The trade record is sent as XML text inside the JSON
    // ResponseData member, with ErrCode "0".
    if (!answer.contains(QStringLiteral("ErrCode"))) {
        const QList<QPair<QString, QString>> record{
            {QStringLiteral("openid"), QStringLiteral("oPavlen01")},
            {QStringLiteral("trade_type"), QStringLiteral("pay.weixin.micropay")},
            {QStringLiteral("is_subscribe"), QStringLiteral("N")},
            {QStringLiteral("transaction_id"), trade->tradeNo},
            {QStringLiteral("out_transaction_id"), QStringLiteral("4200") + trade->tradeNo},
            {QStringLiteral("out_trade_no"), trade->outTradeNo},
            {QStringLiteral("trade_money"), QString::number(trade->fen)},
            {QStringLiteral("fee_type"), QStringLiteral("CNY")},
            {QStringLiteral("bank_type"), QStringLiteral("CFT")},
            {QStringLiteral("time_end"), QStringLiteral("20261214100000")}};
        answer.insert(QStringLiteral("ErrCode"), QStringLiteral("0"));
        answer.insert(QStringLiteral("ErrMsg"), QString());
        answer.insert(QStringLiteral("ResponseData"), QString::fromUtf8(Xml(Shaped(record, script))));
    }
    return {QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json;charset=utf-8"};
}
