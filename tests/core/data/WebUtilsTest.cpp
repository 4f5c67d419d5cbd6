/*
 * Table-driven tests of the pure helpers in WebUtils. They cover SMS result texts, URL-encoding of
 * ANSI bytes, an upper-case MD5 hex digest, a top-level JSON key check, joining key=value lines
 * into a query or a signing text, XML built from such lines, and the local IPv4 address. Each case
 * holds its input and its expected output, and the input is streamed on failure to name the case.
 */
#include "core/data/WebUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Turns the UTF-8 literals of this source into QString.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(SmsResultText, GivesTheTextOfEachCodeAndNothingForOthers)
{
    // Only an exact code string has a text: a leading space, a trailing CRLF or a suffix gives the
    // empty text, as does an unknown code.
    const std::pair<const char *, const char *> cases[] = {
        {"100", "发送成功"},
        {"101", "验证失败"},
        {"102", "短信不足"},
        {"103", "操作失败"},
        {"104", "非法字符"},
        {"105", "内容过多"},
        {"106", "号码过多"},
        {"107", "频率过快"},
        {"108", "号码内容空"},
        {"109", "账号冻结"},
        {"110", "禁止频繁单条发送"},
        {"111", "系统暂定发送"},
        {"112", "号码不正确"},
        {"120", "系统升级"},
        {"-1", "网络故障"},
        {"113", ""},
        {"0", ""},
        {"abc", ""},
        {"", ""},
        {"100abc", ""},
        {"100\r\n", ""},
        {" 102", ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(SmsResultText(QString::fromLatin1(code)), U(text)) << code;
}

TEST(UrlEncodeAnsi, KeepsUnreservedBytesAndEscapesTheRest)
{
    struct Case {
        QByteArray bytes;
        bool spaceAsPlus;
        const char *encoded;
    };
    // The unreserved set is letters, digits and "-._" only: "~" and "*" are escaped too. Every
    // other byte, including those above 0x7F, becomes "%" and two upper-case hex digits.
    const Case cases[] = {
        {"AZaz09-._", false, "AZaz09-._"},
        {"a b", true, "a+b"},
        {"a b", false, "a%20b"},
        {"&=?/+%~*'", true, "%26%3D%3F%2F%2B%25%7E%2A%27"},
        {"\xBB\xE1\xD4\xB1", false, "%BB%E1%D4%B1"},   // 会员 in GBK
        {QByteArray("\0\n", 2), false, "%00%0A"},
        {"", true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UrlEncodeAnsi(c.bytes, c.spaceAsPlus), QString::fromLatin1(c.encoded)) << c.encoded;
}

TEST(Md5Hex, HashesTheUtf8BytesInCapitals)
{
    // Digests are upper-case hex; "会员" is hashed from its UTF-8 bytes.
    const std::pair<const char *, const char *> cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"会员", "4D9DD5E4987503F3E84976A233398D5A"},
    };
    for (const auto &[text, digest] : cases)
        EXPECT_EQ(Md5Hex(U(text)), QString::fromLatin1(digest)) << text;
}

TEST(JsonHasKey, FindsOnlyTopLevelMembersOfAnObjectWithExactCase)
{
    // trade_no exists only inside data, so the nested case must report false.
    const QJsonObject object = QJsonDocument::fromJson(R"({"code":"10000","data":{"trade_no":"1"}})").object();
    EXPECT_TRUE(JsonHasKey(object, QStringLiteral("code")));
    EXPECT_FALSE(JsonHasKey(object, QStringLiteral("Code")));
    EXPECT_FALSE(JsonHasKey(object, QStringLiteral("trade_no")));
    EXPECT_FALSE(JsonHasKey(QJsonArray{QStringLiteral("code")}, QStringLiteral("code")));
    // A string that holds JSON text is not parsed, so its "code" is not found.
    EXPECT_FALSE(JsonHasKey(QJsonValue(QStringLiteral("{\"code\":1}")), QStringLiteral("code")));
    EXPECT_FALSE(JsonHasKey(QJsonValue(), QStringLiteral("code")));
}

TEST(JoinParams, JoinsEncodedLinesSoThatValuesCannotAddParameters)
{
    struct Case {
        QStringList lines;
        const char *joined;
    };
    // Only the first "=" of a line splits key from value. The rest of the value is escaped, so "&"
    // and "=" cannot start a new parameter. Spaces become %20, and a line with no "=" is passed
    // through as it is.
    const Case cases[] = {
        {{}, ""},
        {{"uid=shop1"}, "uid=shop1"},
        {{"uid=shop1", "pwd=ABC"}, "uid=shop1&pwd=ABC"},
        {{"body=a&pwd=x"}, "body=a%26pwd%3Dx"},   // only the first "=" splits
        {{U("msg=会员 卡")}, "msg=%BB%E1%D4%B1%20%BF%A8"},
        {{"flag"}, "flag"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinParams(c.lines), QString::fromLatin1(c.joined)) << c.joined;
}

TEST(JoinParams, GivesTheRawTextForSignatures)
{
    // The signing text keeps spaces and ":" unescaped, unlike JoinParams.
    EXPECT_EQ(JoinParamsForSigning({"appid=wx1", "body=Tessvik Pay No:1", "key=K"}),
              QStringLiteral("appid=wx1&body=Tessvik Pay No:1&key=K"));
    EXPECT_EQ(JoinParamsForSigning({}), QString());
}

TEST(ParamsToXml, WritesCdataForAttachSignAndBodyAndEscapesTheRest)
{
    struct Case {
        QStringList lines;
        const char *xml;
    };
    // attach, sign and body get CDATA in any letter case, while other keys escape "<", ">" and
    // "&". A "]]>" in a value is split across two CDATA sections, so the first section ends before
    // the "<evil/>" text.
    const Case cases[] = {
        {{}, "<xml> </xml>"},
        {{"appid=wx1", "sign=AB", "Sign=CD"},
         "<xml> <appid>wx1</appid><sign><![CDATA[AB]]></sign><Sign><![CDATA[CD]]></Sign></xml>"},
        {{"BODY=a<b>&c"}, "<xml> <BODY><![CDATA[a<b>&c]]></BODY></xml>"},
        {{"attach=x]]><evil/>"}, "<xml> <attach><![CDATA[x]]]]><![CDATA[><evil/>]]></attach></xml>"},
        {{"out_trade_no=1</out_trade_no><total_fee>1"},
         "<xml> <out_trade_no>1&lt;/out_trade_no&gt;&lt;total_fee&gt;1</out_trade_no></xml>"},
        {{"detail=a&b=c"}, "<xml> <detail>a&amp;b=c</detail></xml>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParamsToXml(c.lines), QString::fromLatin1(c.xml)) << c.xml;
}

TEST(GetLocalIP, GivesAnAddressThatIsNotALoopbackOrNothing)
{
    const QString ip = GetLocalIP();
    // Skipped rather than failed, since a machine with only the loopback has no answer to give.
    if (ip.isEmpty())
        GTEST_SKIP() << "this machine has no network interface besides the loopback";
    const QStringList parts = ip.split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 4) << ip.toStdString();
    for (const QString &part : parts) {
        bool isNumber = false;
        const int value = part.toInt(&isNumber);
        EXPECT_TRUE(isNumber && value >= 0 && value <= 255) << ip.toStdString();
    }
    // A loopback address in 127.x must not be returned.
    EXPECT_NE(parts.first(), QStringLiteral("127"));
}

}
