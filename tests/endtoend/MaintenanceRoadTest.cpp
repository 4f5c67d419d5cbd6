// Backups through the real program on a fresh standalone database: the
// schedule mails a backup to the tests' SMTP server when HOUR is due; the
// exit dialog's "本地备份后退出系统" leaves a backup, whose restore from the
// menu ends the program, and the next start sees the backup's data.
#include "RoadSupport.h"
#include "admin/MailBackup.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/MainTimers.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"
#include "tests/platform/net/LocalHttpServer.h"
#include "tests/platform/net/LocalSmtpServer.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The same sender account and password are given to the local SMTP server and stored in the
// program's mail options, so the program's login is accepted.
const QString kSender = QStringLiteral("shop@example.com");
const QString kPassword = QStringLiteral("pw-Road-Secret-5");

// XDG_CONFIG_HOME pointed at a folder of the test for the mail key.
class UserConfigFolder {
public:
    // The current XDG_CONFIG_HOME is saved before it is pointed at the temporary folder, and the
    // destructor sets the saved value back.
    UserConfigFolder() : previous_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
    }
    ~UserConfigFolder() { qputenv("XDG_CONFIG_HOME", previous_); }

private:
    // folder_ is declared before previous_, so it already exists when the constructor body reads
    // its path. The destructor body restores the variable before either member is destroyed.
    QTemporaryDir folder_;
    QByteArray previous_;
};

// Counts T_L_CLIENT rows with the given ID through a new connection to the Data folder, apart from
// MainConn. The id is placed in the SQL by arg, so it must not contain a quote.
int Members(const TempProgramFolder &home, const QString &id)
{
    return SqlServer(home.file(QStringLiteral("Data")))
        .connect(QStringLiteral("PV_TESSVIK"))
        ->query(QStringLiteral("select count(*) from T_L_CLIENT where ID='%1'").arg(id))
        .rows.first()
        .value(0)
        .toInt();
}

}   // namespace

TEST(MaintenanceRoad, TheScheduleMailsABackupWhenItsHourIsDue)
{
    // Declared first, so the redirected config folder lasts for the whole test, including the
    // send.
    UserConfigFolder userConfig;
    QTemporaryDir keys;
    const SelfSignedCertificate certificate = MakeSelfSignedCertificate(keys.path(), QStringLiteral("IP:127.0.0.1"));
    LocalSmtpServer server(keys.path(), kSender, kPassword, certificate.certificateFile, certificate.keyFile);
    ASSERT_NE(server.port(), 0);

    TempProgramFolder home;
    PrepareStandaloneFolder(home);
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::Append));
    // Appends a [Login] section to the shipped Config.ini, so it must be written before the
    // program starts.
    config.write(("[Login]\nMailCA=" + certificate.certificateFile + "\n").toUtf8());
    config.close();
    // A fixed moment whose hour and minute equal the HOUR option below, so the schedule finds the
    // backup due.
    const QDateTime due(QDate(2026, 12, 14), QTime(21, 30, 10));
    {
        auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
        // The mail and backup options are written into T_F_ACCOPT before start. The password is
        // stored sealed by SealMailPassword, not as it is given to the server.
        const QList<QPair<QString, QString>> options{{"SENDMAIL", kSender},
                                                     {"SENDPASSWORD", SealMailPassword(kPassword)},
                                                     {"SMTP", server.address()},
                                                     {"ACCEPT", QStringLiteral("boss@example.com")},
                                                     {"AUTOBACKUP", "1"},
                                                     {"HOUR", "21:30"},
                                                     {"Day", "1"},
                                                     {"ZIP", "1"}};
        // Each update binds the value and the name as parameters. An update adds no rows, so a
        // NAME absent from T_F_ACCOPT leaves that option unset.
        for (const auto &[name, value] : options)
            db->execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"), {{"v", value}, {"n", name}});
    }
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);

    // The timers now read this fixed clock instead of the real time. nullptr puts the real clock
    // back after the send.
    SetTimerClock([due] { return due; });
    QPointer<QWidget> runner;
    QString runnerClass;
    // The first modal the schedule opens is recorded as the backup runner, along with its class
    // name.
    ModalAnswer opened([&](QWidget *form) {
        runner = form;
        runnerClass = QString::fromLatin1(form->metaObject()->className());
    });
    auto *schedule = Find<QTimer>(window, QStringLiteral("tmrCallBackupToMail"));
    // The schedule timer is restarted with a 5 ms interval, so the due check runs at once and then
    // keeps firing.
    schedule->start(5);
    EXPECT_TRUE(WaitFor([&] { return opened.answered(); }));
    EXPECT_EQ(runnerClass, QStringLiteral("TfrmF_CallBackupToMail"));
    // runner is a QPointer, so it becomes null when the runner form is destroyed. Up to 30 s are
    // allowed for the send.
    EXPECT_TRUE(WaitFor([&] { return !runner; }, 30000)) << "the runner closes itself after sending";
    schedule->stop();
    SetTimerClock(nullptr);

    // The local SMTP server saves each message it receives as mail-N.eml in the keys folder,
    // numbered from 0. One entry under names is expected.
    const QJsonObject mail = ParseMailFile(keys.filePath(QStringLiteral("mail-0.eml")));
    EXPECT_TRUE(mail[QStringLiteral("subject")].toString().startsWith(QStringLiteral("会员管理软件-自动备份，时间")));
    EXPECT_EQ(mail[QStringLiteral("names")].toVariant().toStringList().size(), 1);
    // The timer kept firing every 5 ms within the same due minute, yet no second message exists,
    // so the backup ran once.
    EXPECT_FALSE(QFile::exists(keys.filePath(QStringLiteral("mail-1.eml")))) << "one backup for the due minute";
    // No .bak or .zip may be left in the Data folder after the mailed backup.
    EXPECT_EQ(QDir(home.file(QStringLiteral("Data")))
                  .entryList({QStringLiteral("*.bak"), QStringLiteral("*.zip")}, QDir::Files),
              QStringList());
    EXPECT_TRUE(ExitWithoutBackup(window));
}

TEST(MaintenanceRoad, TheExitBackupRestoresFromTheMenuAndTheNextStartSeesIt)
{
    TempProgramFolder home;
    PrepareStandaloneFolder(home);
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);
    // This row is added after login, so the backup taken at exit must contain it.
    MainConn->Direct().execute(QStringLiteral("insert into T_L_CLIENT(ID, NAME) values('kept', 'in the backup')"));

    // "本地备份后退出系统", answering the success box.
    QStringList texts;
    // The nested ModalAnswers lives only while this handler runs, so it answers the boxes raised
    // by the OK click. Each box's text is recorded before it is accepted.
    ModalAnswer exit([&](QWidget *form) {
        ModalAnswers boxes([&](QWidget *box) {
            texts << MessageBoxText(box);
            static_cast<QDialog *>(box)->accept();
        });
        // rdb3 must already be the selected choice when the exit dialog opens; the test only
        // checks it and presses OK.
        EXPECT_TRUE(Find<QRadioButton>(form, QStringLiteral("rdb3"))->isChecked());
        Click(form, QStringLiteral("btnOK"));
    });
    window->close();
    ASSERT_TRUE(WaitFor([&] { return !window; }));
    // The first run is fully ended before the Backup folder is read.
    program.reset();
    const QStringList backups = QDir(home.file(QStringLiteral("Backup"))).entryList(QDir::Files);
    // Exactly one backup file is expected; its absolute path must appear in the success text.
    ASSERT_EQ(backups.size(), 1);
    const QString backup = QDir(home.file(QStringLiteral("Backup"))).absoluteFilePath(backups.first());
    EXPECT_EQ(texts, QStringList{QStringLiteral("备份成功，备份文件为：") + backup});

    window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);
    // This row is added after the backup, so the restore must drop it.
    MainConn->Direct().execute(QStringLiteral("insert into T_L_CLIENT(ID, NAME) values('lost', 'after the backup')"));
    // The test process goes on: the request to end is only observed here.
    QObject::disconnect(window, &TfrmF_Main::terminateRequested, qApp, nullptr);
    // The spy counts termination requests now that the connection to qApp is removed, so the
    // request does not end the test process.
    QSignalSpy ended(window, &TfrmF_Main::terminateRequested);
    texts.clear();
    ModalAnswer restore([&](QWidget *form) {
        ModalAnswers boxes([&](QWidget *box) {
            // The wait window of the restore closes itself.
            if (!qobject_cast<QMessageBox *>(box))
                return;
            // Only message boxes are recorded and accepted.
            texts << MessageBoxText(box);
            static_cast<QDialog *>(box)->accept();
        });
        // The restore form takes the backup path directly in edtFile.
        Find<QLineEdit>(form, QStringLiteral("edtFile"))->setText(backup);
        Click(form, QStringLiteral("btnOK"));
    });
    window->FindMenuItemByCode(QStringLiteral("TfrmF_DataRestore"))->trigger();
    // The restore is finished once the window has requested termination exactly once.
    ASSERT_TRUE(WaitFor([&] { return ended.count() == 1; }));
    EXPECT_EQ(texts, QStringList{QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序")});
    window->close();
    program.reset();
    // MainConn is closed after the second run, before the checks open the database themselves.
    MainConn->Close();

    // The row from before the backup is back and the row from after it is gone.
    EXPECT_EQ(Members(home, QStringLiteral("kept")), 1);
    EXPECT_EQ(Members(home, QStringLiteral("lost")), 0);
    window = StartLoggedInAs001(program);
    ASSERT_TRUE(window) << "the restored database starts";
    // The third run's own connection also sees the kept row.
    EXPECT_EQ(MainConn->Direct().query(QStringLiteral("select NAME from T_L_CLIENT where ID='kept'")).rows.size(), 1);
    EXPECT_TRUE(ExitWithoutBackup(window));
}
