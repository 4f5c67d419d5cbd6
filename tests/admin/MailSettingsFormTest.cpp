// The mail-backup settings form on the database copy: its enable rules, the
// sender's provider host, OK sealing the password and keeping HOUR as the
// schedule reads it, and the test mail against aiosmtpd on 127.0.0.1.
#include "platform/base/SqlLiteral.h"
#include "screens/ScreensDatabaseTest.h"
#include "tests/platform/net/LocalHttpServer.h"
#include "tests/platform/net/LocalSmtpServer.h"

#include "admin/MailBackup.h"
#include "admin/forms/F_BackupDBToMail.h"
#include "core/shell/MainTimers.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

const QString kFormSender = QStringLiteral("shop@example.com");
const QString kFormPassword = QStringLiteral("pw-Form-Secret-31");

class MailSettingsFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Saves the caller's XDG_CONFIG_HOME so TearDown can put it back. Until then, anything
        // written under the config home goes to userConfig, which QTemporaryDir removes when the
        // fixture is destroyed.
        previousConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", userConfig.path().toLocal8Bit());
        // Records each posted message as (message, wParam) and answers every send with 0. The OK
        // test compares this list against exactly one reload-options command.
        MainBus().setHandler([this](int msg, qintptr wParam, qintptr) {
            messages << QPair<int, qintptr>(msg, wParam);
            return qintptr(0);
        });
    }
    void TearDown() override
    {
        // The form goes first, while the bus handler and the environment it was opened with still
        // exist. The handler captures this, so it is cleared before the fixture dies and later
        // messages cannot reach it.
        form.reset();
        MainBus().setHandler(nullptr);
        qputenv("XDG_CONFIG_HOME", previousConfigHome);
        ScreensDatabaseTest::TearDown();
    }

    // Open is called twice in the OK test. make_unique then deletes the previous form, so the
    // second call shows a fresh form that loads the saved options. ASSERT_TRUE in this void helper
    // returns only from Open, not from the test.
    void Open()
    {
        // ModName is set before the form is built; the test then reads the form's results from the
        // same T_F_ACCOPT table through Option.
        Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_F_ACCOPT"));
        form = std::make_unique<TfrmF_BackupDBToMail>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Looks up a child of the current form by object name. The default QWidget type serves the
    // plain enabled and focus checks.
    template <typename T = QWidget> T *Control(const char *name)
    {
        return Find<T>(form.get(), QString::fromLatin1(name));
    }
    // Reads VALUE for one NAME row of T_F_ACCOPT. The name is pasted into the SQL text, so only
    // fixed literal names are passed.
    QString Option(const char *name)
    {
        return Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='%1'").arg(QLatin1String(name)));
    }

    QTemporaryDir userConfig;
    QByteArray previousConfigHome;
    QList<QPair<int, qintptr>> messages;
    std::unique_ptr<TfrmF_BackupDBToMail> form;
};

TEST_F(MailSettingsFormTest, TheScheduleControlsFollowTheTickAndTheFrequency)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("邮箱备份数据库设定"));
    auto *pages = Control<QTabWidget>("pgc1");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("邮箱信息设定"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("备份计划设定"));
    EXPECT_EQ(Control<QComboBox>("cbxMONTHDAY")->count(), 28);
    EXPECT_EQ(Control<QComboBox>("cbxMONTHDAY")->currentText(), QStringLiteral("15"));
    EXPECT_EQ(Control<QLineEdit>("edtSENDPASSWORD")->echoMode(), QLineEdit::Password);
    Shot(form.get(), "mail-settings-mail.png");
    pages->setCurrentIndex(1);
    Shot(form.get(), "mail-settings-schedule.png");

    // Each row gives the auto-backup tick and the frequency button, then whether the weekday
    // boxes, the month-day box and the other schedule controls are enabled. The last row shows
    // that weekly without the tick still disables the weekdays.
    const struct {
        bool autoBackup;
        const char *frequency;
        bool weekdays, monthDay, grouped;
    } cases[] = {{false, "rdbDay", false, false, false},
                 {true, "rdbDay", false, false, true},
                 {true, "rdbWeek", true, false, true},
                 {true, "rdbMonth", false, true, true},
                 {false, "rdbWeek", false, false, false}};
    for (const auto &c : cases) {
        // The frequency is set before the tick. Rows 4 and 5 therefore check that a change of the
        // tick alone re-evaluates the enables: row 5 picks weekly with the tick still on from row
        // 4, then clears it.
        Control<QRadioButton>(c.frequency)->setChecked(true);
        Control<QCheckBox>("chkAUTOBACKUP")->setChecked(c.autoBackup);
        EXPECT_EQ(Control("chkSEVEN")->isEnabled(), c.weekdays) << c.autoBackup << c.frequency;
        EXPECT_EQ(Control("cbxMONTHDAY")->isEnabled(), c.monthDay) << c.autoBackup << c.frequency;
        for (const char *name : {"grpFrequency", "tmeHOUR", "chkZIP"})
            EXPECT_EQ(Control(name)->isEnabled(), c.grouped) << c.autoBackup << c.frequency << name;
    }
}

TEST_F(MailSettingsFormTest, LeavingTheSenderPicksItsProvidersHostOnly)
{
    Open();
    // Presets a host so the first case shows that a sender whose domain has no provider leaves the
    // typed host in place.
    SetText(form.get(), "cbxSMTP", "mail.example.com");
    for (const auto &[sender, host] :
         {std::pair{"shop@example.com", "mail.example.com"}, {"Shop@163.COM", "smtp.163.com"}}) {
        SetText(form.get(), "edtSENDMAIL", QString::fromLatin1(sender));
        // The host lookup runs when editing finishes, so the signal is emitted by hand. The second
        // case shows that the domain match ignores letter case.
        emit Control<QLineEdit>("edtSENDMAIL")->editingFinished();
        EXPECT_EQ(Control<QComboBox>("cbxSMTP")->currentText(), QString::fromLatin1(host)) << sender;
    }
}

TEST_F(MailSettingsFormTest, OkSealsThePasswordKeepsHourForTheScheduleAndReloadsTheOptions)
{
    Open();
    SetText(form.get(), "edtSENDMAIL", kFormSender);
    SetText(form.get(), "edtSENDPASSWORD", kFormPassword);
    Control<QCheckBox>("chkAUTOBACKUP")->setChecked(true);
    Control<QTimeEdit>("tmeHOUR")->setTime(QTime(8, 5));
    // Weekly with chkSEVEN at 08:05. MONTHDAY is set to 28 even though weekly is chosen, and the
    // check below shows it is stored anyway.
    Control<QRadioButton>("rdbWeek")->setChecked(true);
    Control<QCheckBox>("chkSEVEN")->setChecked(true);
    Control<QComboBox>("cbxMONTHDAY")->setCurrentText(QStringLiteral("28"));
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), QStringLiteral("数据保存成功！"));
    // Saving posts exactly one message, the reload-options command, and nothing else.
    EXPECT_EQ(messages, (QList<QPair<int, qintptr>>{{WM_MAINCOMMAND, MAINCMD_RELOADOPTIONS}}));

    const QString sealed = Option("SENDPASSWORD");
    // The password is stored as text starting with "enc1:" that does not contain the typed
    // password. OpenMailPassword turns it back into the typed text.
    EXPECT_TRUE(sealed.startsWith(QStringLiteral("enc1:"))) << sealed.toStdString();
    EXPECT_FALSE(sealed.contains(kFormPassword));
    EXPECT_EQ(OpenMailPassword(sealed), kFormPassword);
    // HOUR is written zero padded as hours and minutes: 8:05 becomes "08:05".
    EXPECT_EQ(Option("HOUR"), QStringLiteral("08:05"));
    EXPECT_EQ(Option("MONTHDAY"), QStringLiteral("28"));
    // Rebuilds the package the schedule reads from the stored rows. The due check therefore sees
    // the values as saved, not as the form held them.
    Pkg saved;
    for (const char *name : {"AUTOBACKUP", "HOUR", "Month", "MONTHDAY", "Week", "ONE", "SEVEN", "Day"})
        saved.Insert(QString::fromLatin1(name), Option(name));
    const QDate sunday(2026, 12, 13);
    // With SEVEN ticked, the weekly plan is due on the Sunday at 08:05 and not due on the next day
    // at the same time.
    EXPECT_EQ(MailBackupSchedule(saved, QDateTime(sunday, QTime(8, 5))), BackupSchedule::Due);
    EXPECT_EQ(MailBackupSchedule(saved, QDateTime(sunday.addDays(1), QTime(8, 5))), BackupSchedule::NotDue);

    // Shown again: the password box stays empty and keeps the sealed value.
    Open();
    // The box stays empty on reopening. Pressing OK again without typing keeps the earlier sealed
    // value rather than sealing an empty password.
    EXPECT_EQ(Control<QLineEdit>("edtSENDPASSWORD")->text(), QString());
    EXPECT_EQ(Control<QTimeEdit>("tmeHOUR")->time(), QTime(8, 5));
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(Option("SENDPASSWORD"), sealed);
    // The password must not appear anywhere in the error log.
    EXPECT_FALSE(home.readText("ErrorLog.txt").contains(kFormPassword));
}

TEST_F(MailSettingsFormTest, TheTestMailWarnsSendsWithTheStoredPasswordAndShowsAFailure)
{
    QTemporaryDir keys;
    const SelfSignedCertificate certificate = MakeSelfSignedCertificate(keys.path(), QStringLiteral("IP:127.0.0.1"));
    // Separate folders for the TLS server and the plain server, so each one's received mail and
    // events are checked on their own.
    ASSERT_TRUE(QDir(keys.path()).mkdir(QStringLiteral("tls")) && QDir(keys.path()).mkdir(QStringLiteral("plain")));
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::Append));
    // Appends a [Login] MailCA entry naming the self-signed certificate, so the mail client can
    // verify the local server.
    config.write(("\n[Login]\nMailCA=" + certificate.certificateFile + "\n").toUtf8());
    config.close();
    // The sealed password goes straight into the options and nothing is typed into the password
    // box. A successful test mail therefore shows that the stored value is opened and used.
    Run(QStringLiteral("update T_F_ACCOPT set VALUE=%1 where NAME='SENDPASSWORD'")
            .arg(QuotedStr(SealMailPassword(kFormPassword))));
    Open();

    EXPECT_EQ(ClickAndAnswer(form.get(), "btnTest"), QStringLiteral("请输入发件人邮箱！"));
    EXPECT_EQ(form->focusWidget(), Control("edtSENDMAIL"));
    SetText(form.get(), "edtSENDMAIL", kFormSender);
    // There is no password warning after the sender warning: a stored password counts as given, so
    // SMTP is the next missing entry.
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnTest"), QStringLiteral("请输入SMTP服务器！"));
    EXPECT_EQ(form->focusWidget(), Control("cbxSMTP"));

    // The server gets this sender, password, certificate and key; each received mail appears in
    // its folder as mail-N.eml. A port of 0 means it did not start.
    LocalSmtpServer server(keys.filePath(QStringLiteral("tls")), kFormSender, kFormPassword,
                           certificate.certificateFile, certificate.keyFile);
    ASSERT_NE(server.port(), 0);
    SetText(form.get(), "cbxSMTP", server.address());
    SetText(form.get(), "edtACCEPT", QStringLiteral("boss@example.com"));
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnTest"), QStringLiteral("恭喜，测试邮件发送成功!"));
    // ParseMailFile gives the received mail's header fields as a JSON object.
    const QJsonObject mail = ParseMailFile(keys.filePath(QStringLiteral("tls/mail-0.eml")));
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("来自会员管理软件的测试邮件"));
    EXPECT_EQ(mail[QStringLiteral("to")].toString(), QStringLiteral("boss@example.com"));

    // A server without STARTTLS: the typed password is never sent, nor shown.
    LocalSmtpServer plain(keys.filePath(QStringLiteral("plain")), kFormSender, QStringLiteral("typed-Secret-8"));
    ASSERT_NE(plain.port(), 0);
    SetText(form.get(), "cbxSMTP", plain.address());
    SetText(form.get(), "edtSENDPASSWORD", QStringLiteral("typed-Secret-8"));
    // The failure text must carry a reason after the fixed prefix, and that reason must not echo
    // the typed password.
    const QString failure = ClickAndAnswer(form.get(), "btnTest");
    EXPECT_TRUE(failure.startsWith(QStringLiteral("测试邮件发送失败，原因是："))) << failure.toStdString();
    EXPECT_GT(failure.size(), QStringLiteral("测试邮件发送失败，原因是：").size());
    EXPECT_FALSE(failure.contains(QStringLiteral("typed-Secret-8")));
    EXPECT_FALSE(QFile::exists(keys.filePath(QStringLiteral("plain/mail-0.eml"))));
    QFile events(keys.filePath(QStringLiteral("plain/events.txt")));
    // A missing or empty events file means the plain server recorded nothing from the client.
    EXPECT_TRUE(!events.open(QIODevice::ReadOnly) || events.readAll().trimmed().isEmpty());
}

}   // namespace
