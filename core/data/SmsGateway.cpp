/*
 * Builds and sends the SMS provider's HTTP GET requests, judges its replies and logs each send.
 * The account comes from AccOpt, with the password reduced to an MD5 digest, and the addresses are
 * read from Config.ini on every call. The URL builders append the account and percent-encoded
 * values, and GatewayGet performs the request under short time-outs. The reply then decides both
 * the balance state and the row written to T_L_SMSLOG through WorkDB.
 */
#include "core/data/SmsGateway.h"

#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "platform/base/AnsiCodec.h"
#include "platform/base/SqlLiteral.h"

#include <QRegularExpression>

namespace {

const QString kConfigFile = QStringLiteral("Config.ini");

QString Encoded(const QString &text)
{
    return UrlEncodeAnsi(ToAnsi(text), true);
}

QString AccountQuery(const SmsAccount &account)
{
    // The digest is appended unencoded because it holds only hexadecimal digits, while the user
    // name is encoded.
    return QStringLiteral("?uid=") + Encoded(account.UserName) + QStringLiteral("&pwd=") + account.PasswordDigest;
}

QString GatewayGet(const QString &address, const QString &url)
{
    // No request is made without an address. The "error" reply then makes IsSmsSent false, and a
    // balance query sees the code "err", a network failure.
    if (address.trimmed().isEmpty())
        return QStringLiteral("error");
    HttpOptions limits;
    limits.connectTimeout = kSmsConnectTimeout;
    limits.timeout = kSmsTotalTimeout;
    return HttpGetForm(url, {}, limits);
}

}

QString SmsPasswordDigest(const QString &storedPassword)
{
    static const QRegularExpression kStoredDigest(QStringLiteral("^MD5:([0-9A-Fa-f]{32})$"));
    const QRegularExpressionMatch stored = kStoredDigest.match(storedPassword);
    // A stored "MD5:" followed by 32 hexadecimal digits gives those digits upper-cased; any other
    // text is hashed by Md5Hex.
    return stored.hasMatch() ? stored.captured(1).toUpper() : Md5Hex(storedPassword);
}

SmsAccount CurrentSmsAccount()
{
    return {AccOpt.GetString(QStringLiteral("SmsUserName")),
            SmsPasswordDigest(AccOpt.GetString(QStringLiteral("SmsPassword")))};
}

QString SmsSendAddress()
{
    return ReadIniString(kConfigFile, QStringLiteral("MsgConfig"), QStringLiteral("SendMsgURL"), {});
}

QString SmsBalanceAddress()
{
    return ReadIniString(kConfigFile, QStringLiteral("MsgCongfig"), QStringLiteral("YECX"), {});
}

QString SmsSendUrl(const QString &address, const SmsAccount &account, const QString &mobile, const QString &content,
                   const QString &time)
{
    QString url = address + AccountQuery(account);
    if (!time.isEmpty())
        url += QStringLiteral("&time=") + Encoded(time);
    // The parameters always follow the order uid, pwd, optional time, mobile, content.
    return url + QStringLiteral("&mobile=") + Encoded(mobile) + QStringLiteral("&content=") + Encoded(content);
}

QString SmsBalanceUrl(const QString &address, const SmsAccount &account)
{
    return address + AccountQuery(account);
}

QString SendSmsRequest(const SmsAccount &account, const QString &mobile, const QString &content, const QString &time)
{
    const QString address = SmsSendAddress();
    return GatewayGet(address, SmsSendUrl(address, account, mobile, content, time));
}

bool IsSmsSent(const QString &reply)
{
    // The comparison is exact, so "100 " or "1000" does not count as sent.
    return reply == QLatin1String("100");
}

SmsBalance JudgeSmsBalanceReply(const QString &reply)
{
    // Only the first three characters choose the case. For "100||250" the count is taken from
    // index 5, giving Valid with "250".
    const QString code = reply.left(3);
    if (code == QLatin1String("100"))
        return {SmsBalanceState::Valid, reply.mid(5)};
    if (code == QLatin1String("101"))
        return {SmsBalanceState::WrongAccount, {}};
    return {SmsBalanceState::NetworkFailure, {}};
}

SmsBalance QuerySmsBalance(const SmsAccount &account)
{
    const QString address = SmsBalanceAddress();
    return JudgeSmsBalanceReply(GatewayGet(address, SmsBalanceUrl(address, account)));
}

QString SmsLogSql(const SmsLogRow &row, const QString &userId)
{
    // A sent row stores the fixed status text and BSEND 1; any other reply stores SmsResultText's
    // words for it and BSEND 0. Every value goes through QuotedStr.
    const bool sent = IsSmsSent(row.Reply);
    return QStringLiteral("insert into T_L_SMSLOG(NAME,CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER) "
                          "values (")
           + QuotedStr(row.Name) + QStringLiteral(",getdate(),") + QuotedStr(row.Mobile) + QLatin1Char(',')
           + QuotedStr(row.Content) + QLatin1Char(',') + QuotedStr(row.Reply) + QLatin1Char(',')
           + (sent ? QStringLiteral("'已发送',1,") : QuotedStr(SmsResultText(row.Reply)) + QStringLiteral(",0,"))
           + QuotedStr(userId) + QLatin1Char(')');
}

void WriteSmsLog(const SmsLogRow &row)
{
    QString error;
    // Without WorkDB nothing is logged, and the error text of a failed insert is dropped.
    if (WorkDB)
        WorkDB->doSQL(SmsLogSql(row, CurrentOperatorId()), error);
}

void SendSingleSms(const QString &name, const QString &mobile, const QString &content)
{
    const SmsAccount account = CurrentSmsAccount();
    // The name is checked after trimming, but the number and text only for emptiness, so a text of
    // blanks is still sent.
    if (account.UserName.trimmed().isEmpty() || mobile.isEmpty() || content.isEmpty())
        return;
    // The reply, including "error", is what the log row records.
    WriteSmsLog({name, mobile, content, SendSmsRequest(account, mobile, content)});
}
