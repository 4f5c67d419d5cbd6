// The mailed backup against aiosmtpd on 127.0.0.1 (STARTTLS and AUTH
// required, its certificate trusted through Config.ini [Login] MailCA): the
// runner window's labels, the mail read back with Python's email package,
// the attachment restoring, both files gone; the password kept sealed.
#include "platform/base/SqlLiteral.h"
#include "screens/ScreensDatabaseTest.h"

#include "admin/DataMaintenance.h"
#include "admin/MailBackup.h"
#include "admin/MailSettings.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/Maintenance.h"
#include "support/Shots.h"
#include "tests/platform/net/LocalHttpServer.h"
#include "tests/platform/net/LocalSmtpServer.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The sender and password are shared by the fixture, the server and the checks. Later tests search
// the files for this password.
const QString kSender = QStringLiteral("shop@example.com");
const QString kPassword = QStringLiteral("pw-Mail-Secret-97");

class MailBackupTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // XDG_CONFIG_HOME is pointed at `userConfig` so the sealing key goes to a temporary
        // folder, where the last test finds tessvik/mail.key. TearDown puts the previous value
        // back.
        previousConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", userConfig.path().toLocal8Bit());
        certificate = MakeSelfSignedCertificate(keys.path(), QStringLiteral("IP:127.0.0.1"));
        // The folder "out" receives the server's mail files and events.txt.
        QDir(keys.path()).mkdir(QStringLiteral("out"));
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::Append));
        // Appending the [Login] MailCA line to Config.ini is how the program is made to trust the
        // certificate.
        config.write(("\n[Login]\nMailCA=" + certificate.certificateFile + "\n").toUtf8());
        AccOpt.Insert(QStringLiteral("SENDMAIL"), kSender);
        // The option holds the sealed password, not the clear text.
        AccOpt.Insert(QStringLiteral("SENDPASSWORD"), SealMailPassword(kPassword));
        AccOpt.Insert(QStringLiteral("ACCEPT"), QStringLiteral("boss@example.com"));
        AccOpt.Insert(QStringLiteral("ZIP"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", previousConfigHome);
        ShopDatabaseTest::TearDown();
    }

    // Empty certificate and key strings start a server without TLS. The SMTP option is set to the
    // server's address so the runner sends there. The caller's unique_ptr keeps the server running
    // for its scope.
    std::unique_ptr<LocalSmtpServer> StartServer(bool tls)
    {
        auto server = std::make_unique<LocalSmtpServer>(out(QString()), kSender, kPassword,
                                                        tls ? certificate.certificateFile : QString(),
                                                        tls ? certificate.keyFile : QString());
        AccOpt.Insert(QStringLiteral("SMTP"), server->address());
        return server;
    }

    // Holds what RunRunner reads from the runner window: the label's text, the progress bar's
    // value, and whether the window closed by itself.
    struct Outcome {
        QString label;
        int progress = 0;
        bool closedItself = false;
    };
    // Opens the runner as the schedule does, without its start and close
    // pauses, and waits until it closes itself or shows a failure.
    Outcome RunRunner()
    {
        Outcome outcome;
        ModalAnswer runner([&outcome](QWidget *form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("正在备份数据库至邮箱……"));
            EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
            Find<QTimer>(form, "tmrClose")->setInterval(1);
            // The runner's work starts from this timer, which is started here rather than waiting
            // for the form to start it.
            Find<QTimer>(form, "tmrStart")->start(1);
            // The QPointer turns null if the form is deleted on close, so `alive` guards every
            // later use of the form and its children.
            QPointer<QWidget> alive(form);
            auto *label = Find<QLabel>(form, "lblInfo");
            auto *progress = Find<QProgressBar>(form, "pro1");
            // These are the two failure prefixes the runner leaves on its label while it stays
            // open.
            const auto failed = [label] {
                return label->text().startsWith(QStringLiteral("发送失败"))
                       || label->text().startsWith(QStringLiteral("备份失败"));
            };
            WaitFor([&] { return !alive || !alive->isVisible() || failed(); }, 30000);
            outcome.closedItself = !alive || !alive->isVisible();
            // A screenshot is kept only of a runner that is still open.
            if (alive && alive->isVisible())
                Shot(alive, "mail-runner.png");
            if (alive) {
                // The label and bar are children of the form, so they are read only while the form
                // exists.
                outcome.label = label->text();
                outcome.progress = progress->value();
                // Closing an open runner ends the modal call so ShowFormModal returns.
                if (alive->isVisible())
                    alive->close();
            }
        });
        ShowFormModal(QStringLiteral("TfrmF_CallBackupToMail"));
        EXPECT_TRUE(runner.answered());
        return outcome;
    }

    QString out(const QString &name) const { return keys.filePath(QStringLiteral("out/") + name); }
    QString events() const
    {
        QFile file(out(QStringLiteral("events.txt")));
        // The events file is read as Latin-1 with whitespace collapsed, so one event per line
        // becomes "AUTH MAIL". A missing file gives an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).simplified() : QString();
    }
    QStringList LeftInData() const
    {
        // Only .bak and .zip files count; these are the kinds the runner's files in Data would
        // have.
        return QDir(home.file(QStringLiteral("Data")))
            .entryList({QStringLiteral("*.bak"), QStringLiteral("*.zip")}, QDir::Files);
    }

    QTemporaryDir userConfig;
    QTemporaryDir keys;
    SelfSignedCertificate certificate;
    QByteArray previousConfigHome;
};

TEST_F(MailBackupTest, TheBackupIsMailedZippedOrNotAndRestores)
{
    const struct {
        const char *zip;
        const char *extension;
    } cases[] = {{"1", ".zip"}, {"0", ".bak"}};
    // Counts the mails read so far, naming mail-0.eml and then mail-1.eml.
    int mails = 0;
    for (const auto &c : cases) {
        AccOpt.Insert(QStringLiteral("ZIP"), QString::fromLatin1(c.zip));
        const auto server = StartServer(true);
        ASSERT_NE(server->port(), 0);
        // One second is taken off because the subject's time has only whole seconds. A send in the
        // same second as the start would otherwise fall before `before`.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const Outcome outcome = RunRunner();
        EXPECT_TRUE(outcome.closedItself) << c.zip << ": " << outcome.label.toStdString();
        // The runner records 1 in ModalResult on success.
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << c.zip;

        QTemporaryDir saved;
        // Attachments are saved into `saved`, and the mail's fields come back as JSON.
        const QJsonObject mail = ParseMailFile(out(QStringLiteral("mail-%1.eml").arg(mails++)), saved.path());
        const QString subject = mail[QStringLiteral("subject")].toString();
        const QString prefix = QStringLiteral("会员管理软件-自动备份，时间");
        EXPECT_TRUE(subject.startsWith(prefix)) << subject.toStdString();
        // The text after the prefix is parsed as the send time in "yyyy-MM-dd HH:mm:ss".
        const QDateTime sent = QDateTime::fromString(subject.mid(prefix.size()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_TRUE(sent >= before && sent <= QDateTime::currentDateTime()) << subject.toStdString();
        EXPECT_EQ(mail[QStringLiteral("body")].toString().trimmed(),
                  QStringLiteral("来自自动备份数据库至邮箱，数据库见附件。"));
        EXPECT_EQ(mail[QStringLiteral("from")].toString(), kSender);
        EXPECT_EQ(mail[QStringLiteral("to")].toString(), QStringLiteral("boss@example.com"));
        const QStringList names = mail[QStringLiteral("names")].toVariant().toStringList();
        ASSERT_EQ(names.size(), 1) << c.zip;
        EXPECT_TRUE(names[0].endsWith(QLatin1String(c.extension))) << names[0].toStdString();
        // The attachment's name starts with a 14-digit "yyyyMMddHHmmss" time.
        EXPECT_TRUE(QDateTime::fromString(names[0].left(14), QStringLiteral("yyyyMMddHHmmss")).isValid())
            << names[0].toStdString();
        QString backup = saved.filePath(names[0]);
        // A zipped attachment is first extracted beside itself, then read as a backup.
        if (IsZipFile(backup))
            backup = ExtractBackupFromZip(backup, saved.path(), kMostRestoredBackupBytes);
        EXPECT_EQ(BackupFileList(backup).rows.size(), 2) << c.zip;
        EXPECT_EQ(LeftInData(), QStringList()) << c.zip;
    }
    // Across both servers, each run authenticated once and sent one mail, in that order.
    EXPECT_EQ(events(), QStringLiteral("AUTH MAIL AUTH MAIL"));

    // The password stands in no file of the program folder, the mail's
    // database included, in UTF-8 or UTF-16.
    MainConn->Direct().execute(QStringLiteral("update T_F_ACCOPT set VALUE=")
                               + QuotedStr(AccOpt.GetString(QStringLiteral("SENDPASSWORD")))
                               + QStringLiteral(" where NAME='SENDPASSWORD'"));
    // The connection is closed while the files are read, then opened again at the end.
    MainConn->Close();
    for (QDirIterator files(home.path(), QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(kPassword.toUtf8())) << file.fileName().toStdString();
        // utf16() gives 16-bit units in native order, so size() * 2 bytes are the password's
        // UTF-16 form.
        EXPECT_FALSE(
            bytes.contains(QByteArray(reinterpret_cast<const char *>(kPassword.utf16()), kPassword.size() * 2)))
            << file.fileName().toStdString();
    }
    MainConn->Open();
}

// A password written in clear by SQL still sends, and is sealed in the
// database before the backup: neither the database files nor the mailed
// backup hold it readable.
TEST_F(MailBackupTest, AClearPasswordWrittenBySqlSendsAndIsSealedBeforeTheBackup)
{
    // The row gets the clear password, as a database edited by SQL would hold it.
    MainConn->Direct().execute(QStringLiteral("update T_F_ACCOPT set VALUE=") + QuotedStr(kPassword)
                               + QStringLiteral(" where NAME='SENDPASSWORD'"));
    // As the program reads its options: the value of the row.
    AccOpt.Insert(QStringLiteral("SENDPASSWORD"),
                  Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='SENDPASSWORD'")));
    // This confirms the run starts from the clear value.
    ASSERT_EQ(AccOpt.GetString(QStringLiteral("SENDPASSWORD")), kPassword);
    AccOpt.Insert(QStringLiteral("ZIP"), QStringLiteral("0"));
    const auto server = StartServer(true);
    ASSERT_NE(server->port(), 0);
    const Outcome outcome = RunRunner();
    EXPECT_TRUE(outcome.closedItself) << outcome.label.toStdString();
    EXPECT_EQ(events(), QStringLiteral("AUTH MAIL"));

    const QString stored = Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='SENDPASSWORD'"));
    // After the run the row holds the sealed form, prefixed "enc1:", and it opens back to the same
    // password.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:"))) << stored.toStdString();
    EXPECT_EQ(OpenMailPassword(stored), kPassword);
    QTemporaryDir saved;
    const QJsonObject mail = ParseMailFile(out(QStringLiteral("mail-0.eml")), saved.path());
    const QStringList names = mail[QStringLiteral("names")].toVariant().toStringList();
    ASSERT_EQ(names.size(), 1);
    // The mailed attachment is checked along with every file in Data.
    QStringList files{saved.filePath(names[0])};
    MainConn->Close();
    for (QDirIterator data(home.file(QStringLiteral("Data")), QDir::Files); data.hasNext();)
        files << data.next();
    for (const QString &name : files) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(kPassword.toUtf8())) << name.toStdString();
        EXPECT_FALSE(
            bytes.contains(QByteArray(reinterpret_cast<const char *>(kPassword.utf16()), kPassword.size() * 2)))
            << name.toStdString();
    }
    MainConn->Open();
}

TEST_F(MailBackupTest, FailuresStayOnTheLabelAndLeaveNoFiles)
{
    {
        // A server without STARTTLS sees neither AUTH nor data.
        const auto server = StartServer(false);
        ASSERT_NE(server->port(), 0);
        const Outcome outcome = RunRunner();
        // Without STARTTLS the runner stays open with its failure on the label. The check on
        // length shows a reason follows the prefix.
        EXPECT_FALSE(outcome.closedItself);
        EXPECT_TRUE(outcome.label.startsWith(QStringLiteral("发送失败，原因是："))) << outcome.label.toStdString();
        EXPECT_GT(outcome.label.size(), QStringLiteral("发送失败，原因是：").size());
        EXPECT_FALSE(outcome.label.contains(kPassword));
        // No AUTH and no MAIL reached the server, so no events were written.
        EXPECT_EQ(events(), QString());
        EXPECT_EQ(LeftInData(), QStringList());
    }
    {
        // Outside standalone mode nothing is backed up.
        MainConn->Tag = 0;
        const Outcome outcome = RunRunner();
        // Tag is set back to 1 right after the run, so the checks that follow and later use see
        // standalone mode again.
        MainConn->Tag = 1;
        EXPECT_EQ(outcome.label, QStringLiteral("备份失败，请检查文件夹读写权限！"));
        // The progress bar never moved, since nothing was backed up.
        EXPECT_EQ(outcome.progress, 0);
        EXPECT_EQ(LeftInData(), QStringList());
    }
}

TEST_F(MailBackupTest, TheTestMailArrivesWithDevLocalIni)
{
    const auto server = StartServer(true);
    ASSERT_NE(server->port(), 0);
    QFile settings(home.file(QStringLiteral("DevLocal.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The test mail attaches DevLocal.ini from home.path(), so the file must exist with some
    // content.
    settings.write("[Local]\nKey=1\n");
    settings.close();
    // The mail is sent directly, without the runner, using settings built from the options and the
    // test certificate.
    SendMail(MailServerSettings(AccOpt, certificate.certificateFile),
             TestMailMessage(kSender, QStringLiteral("boss@example.com"), home.path()));
    // Without a save folder, only the mail's fields are read.
    const QJsonObject mail = ParseMailFile(out(QStringLiteral("mail-0.eml")));
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("来自会员管理软件的测试邮件"));
    EXPECT_EQ(mail[QStringLiteral("body")].toString().trimmed(),
              QStringLiteral("如果你看到以下内容，说明测试是成功的。"));
    EXPECT_EQ(mail[QStringLiteral("names")].toVariant().toStringList(), QStringList{QStringLiteral("DevLocal.ini")});
}

TEST_F(MailBackupTest, ThePasswordIsSealedWithAKeyOfTheUser)
{
    const QString sealed = SealMailPassword(kPassword);
    EXPECT_TRUE(sealed.startsWith(QStringLiteral("enc1:")));
    EXPECT_FALSE(sealed.contains(kPassword));
    // Two seals of the same password differ, yet each opens to the password.
    EXPECT_NE(sealed, SealMailPassword(kPassword)) << "a fresh nonce each time";
    EXPECT_EQ(OpenMailPassword(sealed), kPassword);
    // A value without the "enc1:" prefix comes back unchanged, which is how a clear password still
    // sends.
    EXPECT_EQ(OpenMailPassword(QStringLiteral("typed by hand")), QStringLiteral("typed by hand"));
    const QString keyFile = userConfig.filePath(QStringLiteral("tessvik/mail.key"));
    // In QFileDevice's bits, 0x0077 covers every group and other permission, so none of them may
    // be set.
    EXPECT_EQ(QFile::permissions(keyFile) & 0x0077, QFileDevice::Permissions()) << "readable by the user alone";

    QString tampered = sealed;
    // Character 10 lies past the five-character "enc1:" prefix. Replacing it with a different
    // letter must make opening throw.
    tampered[10] = tampered[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(OpenMailPassword(tampered), SmtpError);
    EXPECT_THROW(OpenMailPassword(QStringLiteral("enc1:")), SmtpError);
    // With the key file removed, opening must throw SmtpError, and its text must not contain the
    // password.
    ASSERT_TRUE(QFile::remove(keyFile));
    try {
        OpenMailPassword(sealed);
        ADD_FAILURE() << "opened without its key";
    } catch (const SmtpError &error) {
        EXPECT_FALSE(error.text().contains(kPassword));
    }
}

}   // namespace
