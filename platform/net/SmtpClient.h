#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// Where and as whom a mail is sent. `server` is a host (port 25) or
// "host:port". The password goes only to the server, after STARTTLS.
struct SmtpSettings {
    QString server;
    QString user;
    QString password;
    QString caFile;   // PEM file to trust instead of the system's store (tests, private servers)
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{120000};
};

struct MailMessage {
    QString from;
    QString to;   // one or more addresses separated by ";" or ","
    QString subject;
    QString body;
    QString attachment;   // a file to attach whole; empty for none
};

// A send that failed; text() never holds the password.
class SmtpError : public std::runtime_error {
public:
    explicit SmtpError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) { }
    QString text() const { return text_; }

private:
    QString text_;
};

// The addresses of a list separated by ";" or ","; raises SmtpError for an
// empty list, a line break or anything that is not an address.
QStringList MailAddresses(const QString &list);

// The whole message as sent: Date, Message-ID, From, To, the subject as an
// RFC 2047 word in "gb2312", the body as a base64 text part and the file as
// a base64 attachment. Raises SmtpError for a bad address or an unreadable file.
QByteArray ComposeMail(const MailMessage &message, const QDateTime &now);

// Sends over SMTP with STARTTLS required and the server's certificate and
// host name verified: no AUTH and no data go out unencrypted. Raises SmtpError.
void SendMail(const SmtpSettings &settings, const MailMessage &message);
