/*
 * Builds and sends the program's web requests. SplitLine cuts name/value lines at their first "=".
 * The lines are then URL-encoded in the ANSI code page (JoinParams, HttpGetForm), joined raw for
 * signing, or wrapped as XML elements. HttpGet and HttpGetForm fetch answers, and DecodeBody picks
 * their text encoding. PushWeChatMessage reads a notice-function row and a bill row, builds the
 * notice URL from both and sends an HttpGet whose answer it ignores.
 */
#include "core/data/WebUtils.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/AnsiCodec.h"
#include "platform/base/SqlLiteral.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LocalAddress.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QUrl>

namespace {

// hasValue tells a bare "name" (no "=") apart from "name=" with an empty value.
struct NameValue {
    QString name;
    QString value;
    bool hasValue;
};

// Splits at the first "=" only: "a=b=c" gives name "a" and value "b=c". A line with no "=" keeps
// the whole line as the name.
NameValue SplitLine(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {line, {}, false};
    return {line.left(equals), line.mid(equals + 1), true};
}

// Converts to ANSI bytes first, so each code-page byte of a non-ASCII character is escaped
// separately. Blanks become "%20".
QString EncodeText(const QString &text)
{
    return UrlEncodeAnsi(ToAnsi(text), false);
}

// decodeUtf8 takes precedence over the charset. Any charset other than the four named falls to the
// ANSI code page.
QString DecodeBody(const HttpResponse &response, bool decodeUtf8)
{
    const QByteArray charset = response.Charset();
    if (decodeUtf8 || charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(response.body);
    if (charset == "iso-8859-1" || charset == "us-ascii")
        return QString::fromLatin1(response.body);
    return FromAnsi(response.body);
}

const char kHexDigits[] = "0123456789ABCDEF";

QString PercentEscape(unsigned char value)
{
    // High nibble, then low nibble: 0xE4 gives "%E4".
    const char escape[] = {'%', kHexDigits[value >> 4], kHexDigits[value & 15]};
    return QString::fromLatin1(escape, 3);
}

// This is the set UrlEncodeAnsi leaves as it is. "~" is not in it, so it gets escaped.
bool IsUnreserved(unsigned char value)
{
    return (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z')
           || value == '-' || value == '.' || value == '_';
}

// "]]>" inside a value ends the section; split it over two sections.
QString CdataSection(const QString &text)
{
    // Example: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
    QString body = text;
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

bool IsCdataName(const QString &name)
{
    return name.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("sign"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0;
}

// Escapes what a URL cannot carry as it is (blanks, quotes, non-ASCII);
// escapes already made and the URL's own delimiters stay.
QString EscapeUrlText(const QString &text)
{
    // The second argument lists the bytes left unencoded. "%" is among them, which is how existing
    // escapes survive.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?#[]%"));
}

// The notice function's ADDRESS with the account and, for each PARAM column
// naming a column of the bill row, that column's text.
QString WeChatNoticeAddress(DataSet &function, DataSet &bill, const QString &accountId)
{
    // The ADDRESS text is followed directly by "account=", with no separator added between them.
    QString address = EscapeUrlText(function.FieldByName(QStringLiteral("ADDRESS")).AsString())
                      + QStringLiteral("account=") + EncodeText(accountId);
    for (int i = 0; i < function.FieldCount(); ++i) {
        // This matches any field whose name contains "PARAM", case-sensitively, and the field's
        // value names a bill column. Empty values and columns absent from the bill row are
        // skipped.
        if (!function.Fields()[size_t(i)].name.contains(QLatin1String("PARAM")))
            continue;
        const QString billColumn = function.FieldAt(i).AsString();
        if (billColumn.isEmpty() || bill.FindField(billColumn) < 0)
            continue;
        address += QLatin1Char('&') + EncodeText(billColumn) + QLatin1Char('=')
                   + EncodeText(bill.FieldByName(billColumn).AsString());
    }
    return address;
}

}

QString HttpGet(const QString &url, bool decodeUtf8)
{
    HttpOptions options;
    options.userAgent = "Mozilla/5.0";
    const HttpResponse response = HttpClient(options).Get(url);
    // Any non-Ok response gives an empty string, the same result as an empty body.
    return response.Ok() ? DecodeBody(response, decodeUtf8) : QString();
}

QString HttpGetForm(const QString &url, const QStringList &lines, HttpOptions options)
{
    // options arrives by value, so forcing redirects off leaves the caller's copy untouched.
    options.followRedirects = false;
    QString target = url;
    if (!lines.isEmpty())
        target += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + JoinParams(lines);
    const HttpResponse response = HttpClient(options).Get(target,
                                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    return response.Ok() ? DecodeBody(response, false) : QStringLiteral("error");
}

QString UrlEncodeAnsi(const QByteArray &ansiBytes, bool spaceAsPlus)
{
    QString encoded;
    // In the worst case every byte takes three characters.
    encoded.reserve(ansiBytes.size() * 3);
    for (const char byte : ansiBytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == ' ')
            encoded += spaceAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        else if (IsUnreserved(value))
            encoded += QLatin1Char(byte);
        else
            encoded += PercentEscape(value);
    }
    return encoded;
}

QString Md5Hex(const QString &text)
{
    // toHex yields lower-case digits; toUpper turns the 32 digits to upper case.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

bool JsonHasKey(const QJsonValue &value, const QString &key)
{
    return value.isObject() && value.toObject().contains(key);
}

QString JoinParams(const QStringList &lines)
{
    QStringList pairs;
    for (const QString &line : lines) {
        const NameValue item = SplitLine(line);
        // A line without "=" contributes its encoded name alone, with no "=".
        pairs << (item.hasValue ? EncodeText(item.name) + QLatin1Char('=') + EncodeText(item.value)
                                : EncodeText(item.name));
    }
    return pairs.join(QLatin1Char('&'));
}

QString JoinParamsForSigning(const QStringList &lines)
{
    return lines.join(QLatin1Char('&'));
}

QString ParamsToXml(const QStringList &lines)
{
    QString xml = QStringLiteral("<xml> ");
    for (const QString &line : lines) {
        const NameValue item = SplitLine(line);
        // Element names are written as given, unescaped. A line without "=" becomes an empty
        // element.
        const QString content = IsCdataName(item.name) ? CdataSection(item.value) : item.value.toHtmlEscaped();
        xml += QLatin1Char('<') + item.name + QLatin1Char('>') + content + QStringLiteral("</") + item.name
               + QLatin1Char('>');
    }
    return xml + QStringLiteral("</xml>");
}

QString SmsResultText(const QString &code)
{
    bool isNumber = false;
    const int number = code.toInt(&isNumber);
    // toInt passes blanks and line breaks around the digits; a code has none.
    if (!isNumber || code != code.trimmed())
        return {};
    switch (number) {
    case 100:
        return QStringLiteral("发送成功");
    case 101:
        return QStringLiteral("验证失败");
    case 102:
        return QStringLiteral("短信不足");
    case 103:
        return QStringLiteral("操作失败");
    case 104:
        return QStringLiteral("非法字符");
    case 105:
        return QStringLiteral("内容过多");
    case 106:
        return QStringLiteral("号码过多");
    case 107:
        return QStringLiteral("频率过快");
    case 108:
        return QStringLiteral("号码内容空");
    case 109:
        return QStringLiteral("账号冻结");
    case 110:
        return QStringLiteral("禁止频繁单条发送");
    case 111:
        return QStringLiteral("系统暂定发送");
    case 112:
        return QStringLiteral("号码不正确");
    case 120:
        return QStringLiteral("系统升级");
    // -1 is the only negative code that has a text.
    case -1:
        return QStringLiteral("网络故障");
    default:
        return {};
    }
}

QString GetLocalIP()
{
    return FirstLocalIPv4Address();
}

bool PushWeChatMessage(const QString &type, const QString &sql)
{
    // Outside cloud mode this returns before any query is made.
    if (!IsCloud())
        return false;
    const QString accountId = AppInfo.GetString(QStringLiteral("AccountID"));
    QString error;
    // These are the account's notice functions filtered to the type. No row means there is nothing
    // to send.
    if (!WorkDB->DBSQL(QStringLiteral("select * from [PV_YUNINFO].dbo.[FUN_T_L_WEIXIN_MSG](") + QuotedStr(accountId)
                           + QStringLiteral(") where TYPE=") + QuotedStr(type),
                       error)
        || !WorkDB->IsNotNull())
        return false;
    // A separate DBPkg on MainConn keeps WorkDB's function row readable while the bill row loads,
    // because WeChatNoticeAddress reads both datasets together.
    DBPkg bill;
    bill.SetConn(MainConn);
    if (!bill.DBSQL(sql, error) || !bill.IsNotNull())
        return false;
    // The answer is discarded, so true only means a request was made.
    HttpGet(WeChatNoticeAddress(*WorkDB->GetDS(), *bill.GetDS(), accountId), true);
    return true;
}
