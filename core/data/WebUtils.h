#pragma once
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Helpers for the program's web calls: the SMS gateway, the payment services
// and the cloud account. A name/value line is "name=value"; the name is the
// part before the first "=".

// A GET that follows redirects; the body decoded as UTF-8 when decodeUtf8 is
// set, otherwise by the charset of the answer (GBK when it names none).
// Empty on any failure, an HTTP error status included.
QString HttpGet(const QString &url, bool decodeUtf8);

// A GET without redirects for the SMS gateway; the lines, when there are any,
// are appended to the URL as an encoded query. "error" on any failure. The
// options give the time limits; redirects stay off.
QString HttpGetForm(const QString &url, const QStringList &lines = {}, HttpOptions options = {});

// Percent-encoding of bytes in the ANSI code page: letters, digits, "-", "."
// and "_" stay; a blank becomes "+" or "%20"; every other byte becomes "%XX".
QString UrlEncodeAnsi(const QByteArray &ansiBytes, bool spaceAsPlus);

// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
QString Md5Hex(const QString &text);

// True when the value is a JSON object with a top-level member of exactly
// that name.
bool JsonHasKey(const QJsonValue &value, const QString &key);

// The lines as a query: name=value joined by "&", names and values
// URL-encoded in the ANSI code page, so "&" or "=" in a value stay data.
QString JoinParams(const QStringList &lines);

// The lines joined by "&" exactly as they are: the text a peer's signature
// rule is computed over. Never send it; send JoinParams or ParamsToXml.
QString JoinParamsForSigning(const QStringList &lines);

// "<xml> " + one element per line + "</xml>"; attach, sign and body (any
// case) as CDATA, the others as escaped text.
QString ParamsToXml(const QStringList &lines);

// The text of an SMS gateway result code; empty for an unknown code.
QString SmsResultText(const QString &code);

// The first IPv4 address of the machine that is not a loopback; empty when
// there is none.
QString GetLocalIP();

// Cloud mode only: sends the WeChat notice of a money operation. The cloud
// account's notice function for the type gives the address and, in its
// PARAM columns, the bill columns to pass; the caller's query gives the bill
// row. Names and values are URL-encoded. False when there is nothing to
// send; the answer is not read.
bool PushWeChatMessage(const QString &type, const QString &sql);
