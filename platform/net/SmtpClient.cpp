/*
 * Builds a MIME mail and sends it through libcurl's SMTP client. MailAddresses checks each address
 * before it reaches a header or an SMTP command. ComposeMail assembles the headers, a base64 text
 * part and an optional base64 attachment into one byte array. SendMail checks the server name and
 * composes the whole mail before connecting, so a bad address or an unreadable file raises
 * SmtpError before anything goes on the wire. It then streams the bytes to curl through ReadMail,
 * and every failure, local or from curl, surfaces as an SmtpError.
 */
#include "platform/net/SmtpClient.h"

#include "platform/base/AnsiCodec.h"
#include "platform/net/CurlHandles.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace {

constexpr const char *kCharset = "gb2312";
// Worked example: 20 characters of two bytes each give 40 bytes, which is 56 base64 characters;
// adding the 11 of "=?gb2312?B?" and the 2 of "?=" makes 69.
constexpr qsizetype kEncodedWordCharacters = 20;   // 40 bytes at most: a word stays under 75 characters

// Splits base64 into lines of at most 76 characters, each ending in CRLF. For example, 100 bytes
// give 136 characters, which become lines of 76 and 60.
QByteArray Base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < text.size(); at += 76)
        lines += text.mid(at, 76) + "\r\n";
    return lines;
}

// RFC 2047 words in the mail's character set, folded between words.
QByteArray EncodedWords(const QString &text)
{
    // An empty text gives no word at all, so an empty subject leaves the header value empty. Words
    // are joined with CRLF and a space, which folds the header.
    QByteArrayList words;
    for (qsizetype at = 0; at < text.size(); at += kEncodedWordCharacters)
        words << "=?" + QByteArray(kCharset) + "?B?" + ToAnsi(text.mid(at, kEncodedWordCharacters)).toBase64() + "?=";
    return words.join("\r\n ");
}

QByteArray RfcDate(const QDateTime &now)
{
    // The C locale keeps the day and month names in English whatever the process locale is.
    const QLocale c = QLocale::c();
    // The offset is in minutes. For example, +28800 seconds becomes 480 and then "+0800", while
    // -330 becomes "-0530".
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                                           std::abs(offset) % 60);
    return (c.toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QString CheckedAddress(const QString &address)
{
    // Only a bare ASCII local@domain passes. Spaces, angle brackets, quotes, line breaks and
    // display names are rejected, so the address can go unquoted into headers and into the angle
    // brackets of MAIL FROM and RCPT TO.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    if (!plain.match(address).hasMatch())
        throw SmtpError(QStringLiteral("\"%1\" is not a mail address.").arg(address.left(100)));
    return address;
}

QByteArray AttachmentPart(const QString &file)
{
    QFile attached(file);
    if (!attached.open(QIODevice::ReadOnly))
        throw SmtpError(QStringLiteral("Cannot read the attachment \"%1\".").arg(file));
    const QString name = QFileInfo(file).fileName();
    // A name of printable ASCII with no quote and no backslash can sit inside the quotes as it is.
    // Any other name is sent as encoded words.
    const bool plainName = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    const QByteArray quotedName = "\"" + (plainName ? name.toLatin1() : EncodedWords(name)) + "\"";
    // The whole file is read into memory and base64-encoded here.
    return "Content-Type: application/octet-stream; name=" + quotedName
           + "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=" + quotedName
           + "\r\n\r\n" + Base64Lines(attached.readAll());
}

// Cursor for the curl read callback. `bytes` must outlive the transfer, and `at` counts the bytes
// already handed over.
struct ReadSource {
    const QByteArray *bytes;
    qsizetype at = 0;
};

size_t ReadMail(char *buffer, size_t size, size_t count, void *context)
{
    auto *source = static_cast<ReadSource *>(context);
    // Copies at most what curl asked for (size*count). Once `at` reaches the end, n is 0, and
    // returning 0 tells curl the upload is finished.
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), source->bytes->size() - source->at);
    std::copy_n(source->bytes->constData() + source->at, n, buffer);
    source->at += n;
    return size_t(n);
}

QByteArray SmtpUrl(const QString &server)
{
    const QString host = server.trimmed();
    // Accepts a host of letters, digits, dots and hyphens, with an optional port of one to five
    // digits. Anything else, such as a scheme, a path or a user part, raises SmtpError.
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    if (!hostPort.match(host).hasMatch())
        throw SmtpError(QStringLiteral("\"%1\" is not an SMTP server name.").arg(host.left(100)));
    return "smtp://" + host.toLatin1() + (host.contains(QLatin1Char(':')) ? "" : ":25");
}

}   // namespace

QStringList MailAddresses(const QString &list)
{
    // Line breaks are refused before splitting, so no address can start a new header line or a new
    // SMTP command.
    if (list.contains(QLatin1Char('\r')) || list.contains(QLatin1Char('\n')))
        throw SmtpError(QStringLiteral("A mail address holds a line break."));
    QStringList addresses;
    for (const QString &part : list.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            addresses << CheckedAddress(part.trimmed());
    if (addresses.isEmpty())
        throw SmtpError(QStringLiteral("No mail address is given."));
    return addresses;
}

QByteArray ComposeMail(const MailMessage &message, const QDateTime &now)
{
    // Only the first address of `from` is used, and any further ones are ignored. The same first
    // address also supplies the Message-ID's domain below.
    const QString from = MailAddresses(message.from).value(0);
    const QStringList to = MailAddresses(message.to);
    // A fresh UUID makes the boundary, which keeps it from appearing in the base64 text. The
    // Message-ID takes a second, independent UUID.
    const QByteArray boundary = "=_tessvik_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray mail = "Date: " + RfcDate(now) + "\r\nFrom: " + from.toLatin1() + "\r\nTo: "
                      + to.join(QStringLiteral(", ")).toLatin1() + "\r\nSubject: " + EncodedWords(message.subject)
                      + "\r\nMessage-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@"
                      + from.section(QLatin1Char('@'), 1).toLatin1()
                      + ">\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary
                      + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\nContent-Type: text/plain; charset=\"" + kCharset
            + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(ToAnsi(message.body));
    // The attachment is read only when one is named, so an unreadable file raises SmtpError from
    // here.
    if (!message.attachment.isEmpty())
        mail += "--" + boundary + "\r\n" + AttachmentPart(message.attachment);
    // The closing delimiter with the trailing "--" ends the multipart body.
    return mail + "--" + boundary + "--\r\n";
}

void SendMail(const SmtpSettings &settings, const MailMessage &message)
{
    const QByteArray url = SmtpUrl(settings.server);
    // The mail is composed in full before curl is touched, so a composition error never opens a
    // connection.
    const QByteArray mail = ComposeMail(message, QDateTime::currentDateTime());
    const QByteArray from = "<" + MailAddresses(message.from).value(0).toLatin1() + ">";
    CurlList recipients;
    for (const QString &address : MailAddresses(message.to))
        recipients.reset(curl_slist_append(recipients.release(), ("<" + address.toLatin1() + ">").constData()));
    // Curl's global setup has to run before curl_easy_init.
    EnsureCurlInitialised();
    CurlEasy handle(curl_easy_init());
    if (!handle)
        throw SmtpError(QStringLiteral("The mail client could not start."));
    CURL *curl = handle.get();
    // `user`, `password`, `caFile`, `source`, `errorBuffer` and `recipients` are locals that live
    // until curl_easy_perform returns. The transfer reads the recipient list, the read source and
    // the error buffer through pointers while it runs.
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(settings.caFile);
    ReadSource source{&mail};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Limits the transfer to the smtp scheme.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    // CURLUSESSL_ALL makes the transfer fail unless STARTTLS succeeds. Together with peer and host
    // verification, the credentials and the mail go only to a verified server.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Credentials are set only when a user is given. With no user, the mail goes out without AUTH.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMail);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // Declaring the size up front lets curl know where the upload ends.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mail.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.timeout.count()));
    // NOSIGNAL stops curl from using signals for its timeouts, which would otherwise disturb other
    // threads of the process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // Curl's own detail message is preferred. When it is empty, the generic text for the
        // result code is used instead.
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        throw SmtpError(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail);
    }
}
