#pragma once
#include <QJsonObject>
#include <QProcess>
#include <QString>

// The test SMTP server (smtp_server.py over aiosmtpd) on 127.0.0.1 at a free
// port: with a certificate it requires STARTTLS and AUTH as `user` with
// `password`. It keeps each mail as out/mail-N.eml and a line per AUTH and
// MAIL command in out/events.txt until the object goes.
class LocalSmtpServer {
public:
    LocalSmtpServer(const QString &outFolder, const QString &user, const QString &password,
                    const QString &certificateFile = {}, const QString &keyFile = {});
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer &) = delete;
    LocalSmtpServer &operator=(const LocalSmtpServer &) = delete;

    // "127.0.0.1:<port>"; the port is 0 when the server did not start.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

// A mail file as Python's email package reads it: subject, from, to, date
// and id (present or not), the plain body and its charset, the attachments'
// names and the MD5 of each. With a folder, each attachment is also written
// there under its name.
QJsonObject ParseMailFile(const QString &emlFile, const QString &attachmentFolder = {});
