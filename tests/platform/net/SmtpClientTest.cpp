// The SMTP client against aiosmtpd on 127.0.0.1; messages read back with Python's email package.
#include "LocalHttpServer.h"
#include "LocalSmtpServer.h"

#include "platform/net/SmtpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The failure tests check that no error text contains this password.
const QString kPassword = QStringLiteral("pw-Secret-42");

class SmtpClientTest : public ::testing::Test {
protected:
    // folder is declared before certificate, so the temporary folder exists when the certificate
    // is written into it.
    SmtpClientTest() : certificate(MakeSelfSignedCertificate(folder.path(), QStringLiteral("IP:127.0.0.1")))
    {
        // The server writes into out/, apart from the certificate files at the folder's top level.
        QDir(folder.path()).mkdir(QStringLiteral("out"));
        attachment = folder.filePath(QStringLiteral("20261214183000.zip"));
        QFile file(attachment);
        file.open(QIODevice::WriteOnly);
        // A short chunk of binary bytes, a NUL among them, repeated 500 times, so the MD5
        // comparison catches any byte the transfer changes.
        file.write(QByteArray("PK\x03\x04 zip bytes \x00\xff", 19).repeated(500));
    }

    SmtpSettings settings(const LocalSmtpServer &server) const
    {
        // Logs in as the sender with the right password and trusts the fixture's own certificate.
        return {server.address(),
                QStringLiteral("shop@example.com"),
                kPassword,
                certificate.certificateFile,
                std::chrono::milliseconds(5000),
                std::chrono::milliseconds(20000)};
    }
    MailMessage message() const
    {
        // Two recipients separated by ';', plus a Chinese subject and body that the client must
        // encode.
        return {QStringLiteral("shop@example.com"), QStringLiteral("boss@example.com; keeper@example.org"),
                QStringLiteral("会员管理软件-自动备份，时间2026-12-14 18:30:00"),
                QStringLiteral("来自自动备份数据库至邮箱，数据库见附件。"), attachment};
    }
    QString out(const QString &name) const { return folder.filePath(QStringLiteral("out/") + name); }
    // simplified() joins the one-command-per-line log into words separated by spaces, so
    // "AUTH\nMAIL\n" compares as "AUTH MAIL"; a missing file reads as empty.
    QString events() const
    {
        QFile file(out(QStringLiteral("events.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).simplified() : QString();
    }
    // The first message as Python's email package reads it.
    QJsonObject parsedMail() const { return ParseMailFile(out(QStringLiteral("mail-0.eml"))); }

    QTemporaryDir folder;
    SelfSignedCertificate certificate;
    QString attachment;
};

TEST_F(SmtpClientTest, SendsOverStartTlsAndTheMailReadsBack)
{
    LocalSmtpServer server(out(QString()), QStringLiteral("shop@example.com"), kPassword, certificate.certificateFile,
                           certificate.keyFile);
    // Port 0 means the Python server never printed its port.
    ASSERT_NE(server.port(), 0);
    SendMail(settings(server), message());
    // One AUTH then one MAIL: the login came before the mail was handed over.
    EXPECT_EQ(events(), QStringLiteral("AUTH MAIL"));
    const QJsonObject mail = parsedMail();
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), message().subject);
    EXPECT_EQ(mail[QStringLiteral("body")].toString().trimmed(), message().body);
    // The plain body arrives declared as GB2312, not UTF-8.
    EXPECT_EQ(mail[QStringLiteral("charset")].toString(), QStringLiteral("gb2312"));
    EXPECT_EQ(mail[QStringLiteral("from")].toString(), QStringLiteral("shop@example.com"));
    // The To header lists the recipients joined by ", ", though the message gave them separated by
    // ";".
    EXPECT_EQ(mail[QStringLiteral("to")].toString(), QStringLiteral("boss@example.com, keeper@example.org"));
    EXPECT_TRUE(mail[QStringLiteral("date")].toBool() && mail[QStringLiteral("id")].toBool());
    EXPECT_EQ(mail[QStringLiteral("names")].toVariant().toStringList(),
              QStringList{QStringLiteral("20261214183000.zip")});
    QFile file(attachment);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(
        mail[QStringLiteral("md5")].toVariant().toStringList(),
        QStringList{QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex())});
    // mail-0.json holds the envelope recipients the server received, checked apart from the To
    // header.
    QFile envelope(out(QStringLiteral("mail-0.json")));
    envelope.open(QIODevice::ReadOnly);
    EXPECT_EQ(QJsonDocument::fromJson(envelope.readAll())[QStringLiteral("to")].toVariant().toStringList(),
              (QStringList{QStringLiteral("boss@example.com"), QStringLiteral("keeper@example.org")}));
}

// Each failure sends no mail, and its text holds no password.
TEST_F(SmtpClientTest, RefusesToSendWithoutVerifiedTls)
{
    // Made under out/ so it does not overwrite the fixture's cert.pem and key.pem in the folder
    // itself.
    const SelfSignedCertificate other = MakeSelfSignedCertificate(folder.filePath(QStringLiteral("out")),
                                                                  QStringLiteral("IP:127.0.0.1"));
    const struct {
        const char *what;
        bool tls;
        QString caFile;
        QString password;
        const char *events;
    } cases[] = {
        {"a server without STARTTLS", false, certificate.certificateFile, kPassword, ""},
        {"a certificate nobody vouches for", true, QString(), kPassword, ""},
        {"another certificate trusted", true, other.certificateFile, kPassword, ""},
        {"a wrong password", true, certificate.certificateFile, QStringLiteral("wrong-Secret"), "AUTH"},
    };
    for (const auto &c : cases) {
        // All cases share out/, so the previous case's event log is removed first.
        QFile::remove(out(QStringLiteral("events.txt")));
        LocalSmtpServer server(out(QString()), QStringLiteral("shop@example.com"), kPassword,
                               c.tls ? certificate.certificateFile : QString(),
                               c.tls ? certificate.keyFile : QString());
        ASSERT_NE(server.port(), 0) << c.what;
        SmtpSettings s = settings(server);
        s.caFile = c.caFile;
        s.password = c.password;
        try {
            SendMail(s, message());
            // Reached only if SendMail returned without throwing.
            ADD_FAILURE() << c.what << ": sent";
        } catch (const SmtpError &error) {
            EXPECT_FALSE(error.text().contains(c.password)) << c.what;
            EXPECT_FALSE(error.text().isEmpty()) << c.what;
        }
        EXPECT_EQ(events(), QString::fromLatin1(c.events)) << c.what;
        EXPECT_FALSE(QFile::exists(out(QStringLiteral("mail-0.eml")))) << c.what;
    }
}

TEST(MailAddresses, RefusesLineBreaksAndNonAddresses)
{
    // Recipients may be separated by ';' or ',' with spaces around them; an empty entry after the
    // last separator is dropped.
    EXPECT_EQ(MailAddresses(QStringLiteral(" a@b.cn;c.d@e-f.com , ")),
              (QStringList{QStringLiteral("a@b.cn"), QStringLiteral("c.d@e-f.com")}));
    // Refused inputs: line breaks that would inject an SMTP command or header, an empty or
    // separator-only list, an angle-bracketed form, two addresses split only by a space, and a
    // missing local or domain part.
    for (const char *bad : {"a@b.cn\r\nRCPT TO:<x@y.cn>", "a@b.cn\nBcc: x@y.cn", "not an address", "", " ; ",
                            "<a@b.cn>", "a@b.cn c@d.cn", "a@", "@b.cn"}) {
        EXPECT_THROW(MailAddresses(QString::fromLatin1(bad)), SmtpError) << bad;
        // ComposeMail and SendMail must refuse the same recipient text that MailAddresses refuses.
        MailMessage m{QStringLiteral("a@b.cn"), QString::fromLatin1(bad), QStringLiteral("s"), QStringLiteral("b"), {}};
        EXPECT_THROW(ComposeMail(m, QDateTime::currentDateTime()), SmtpError) << bad;
        // Nothing listens on port 1, but the test only requires an SmtpError, whichever check
        // raises it.
        EXPECT_THROW(SendMail({QStringLiteral("127.0.0.1:1"), {}, {}, {}}, m), SmtpError) << bad;
    }
    // A line break in the server address is refused as well.
    EXPECT_THROW(SendMail({QStringLiteral("127.0.0.1:1\r\nx"), {}, {}, {}},
                          {QStringLiteral("a@b.cn"), QStringLiteral("c@d.cn"), {}, {}, {}}),
                 SmtpError);
}

}   // namespace
