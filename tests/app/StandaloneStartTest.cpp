// The real program on an X server of its own (Xvfb), typed at with xdotool:
// a standalone workstation whose ServerIP names another computer logs in as
// 001; with its database cut short it shows the damaged-file message instead
// of the sa password prompt, and a cancelled login then ends it cleanly. A
// Config.ini saved as UTF-16 is read; one that is no text is named, and the
// network login of a missing file opens.
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/PV_TESSVIK.mdf");
const QString kLoginTitle = QStringLiteral("用户登录");
const QByteArray kMovedStandalone("[Version]\r\nbSingle=1\r\n[Login]\r\nServerIP=192.168.7.7\r\n");

// An X server on the first free display, stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        if (!server_.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && !server_.canReadLine(); ++i)
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            name_ = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

class StandaloneStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "xvfb is not installed";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is not installed";
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("TESSVIK_HOME"), home.path());

        // A workstation moved from network mode: ServerIP still names the old server.
        WriteConfig(kMovedStandalone);
        QDir().mkpath(home.file(QStringLiteral("Data")));
        ASSERT_TRUE(QFile::copy(kShipped, DatabaseFile()));
        QFile::setPermissions(DatabaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString DatabaseFile() const { return home.file(QStringLiteral("Data/PV_TESSVIK.mdf")); }

    void WriteConfig(const QByteArray &bytes)
    {
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(bytes);
    }

    // Answers the box of that title with Enter; false when none shows.
    bool AnswerBox(const QString &titlePattern)
    {
        const QString box = WaitForWindow(titlePattern);
        if (box.isEmpty())
            return false;
        Focus(box);
        Keys({QStringLiteral("Return")});
        return QTest::qWaitFor([&] { return !WindowShown(titlePattern); }, 20000);
    }

    void Start()
    {
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik"), {});
        ASSERT_TRUE(program.waitForStarted(kProcessWaitMs));
    }

    // Runs xdotool on the display; its standard output, trimmed.
    QString Xdo(const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess xdo;
        xdo.setProcessEnvironment(env);
        xdo.start(QStringLiteral("xdotool"), arguments);
        if (!xdo.waitForFinished(kProcessWaitMs)) {
            xdo.kill();
            xdo.waitForFinished(2000);
        }
        if (exitCode)
            *exitCode = xdo.exitStatus() == QProcess::NormalExit ? xdo.exitCode() : -1;
        return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
    }

    // The first visible window whose title matches; empty after 20 s without one.
    QString WaitForWindow(const QString &titlePattern)
    {
        return Xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), titlePattern})
            .section(QLatin1Char('\n'), 0, 0);
    }

    bool WindowShown(const QString &titlePattern)
    {
        int exitCode = 0;
        Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
            &exitCode);
        return exitCode == 0;
    }

    void Focus(const QString &window) { Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}); }

    void Keys(const QStringList &keys)
    {
        Xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
    }

    void Type(const QString &text)
    {
        Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

    void LogIn(const QString &code, const QString &password)
    {
        const QString login = WaitForWindow(kLoginTitle);
        ASSERT_FALSE(login.isEmpty()) << "no login window";
        Focus(login);
        Type(code);
        Keys({QStringLiteral("Return")});
        Type(password);
        Keys({QStringLiteral("Return")});
    }

    QStringList LoginRows()
    {
        const ResultSet rows = SqlServer(home.file(QStringLiteral("Data")))
                                   .connect(QStringLiteral("PV_TESSVIK"))
                                   ->query(QStringLiteral("select T_L_EMPLOY_ID, DESCRIPTION from T_L_LOG"));
        QStringList result;
        for (const auto &row : rows.rows)
            result << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
        return result;
    }

    VirtualDisplay display;
    QTemporaryDir runtime;
    TempProgramFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess program;
};

QByteArray Digest(const QString &file)
{
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

}   // namespace

TEST_F(StandaloneStart, LogsInAs001WhateverServerIPNames)
{
    Start();
    LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WindowShown(kLoginTitle); }, 20000)) << "the login stayed open";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(home.file(QStringLiteral("Data/master.mdf"))) && !LoginRows().isEmpty(); }, 20000));
    EXPECT_EQ(LoginRows(), QStringList{QStringLiteral("-1 登陆系统")});
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("192.168.7.7")));
}

TEST_F(StandaloneStart, ACutDatabaseShowsTheDamagedFileAndACancelledLoginEndsCleanly)
{
    // Attached at an earlier start, then cut short.
    SqlServer(home.file(QStringLiteral("Data"))).attachDatabase(QStringLiteral("PV_TESSVIK"), DatabaseFile());
    ASSERT_TRUE(QFile::resize(DatabaseFile(), QFileInfo(DatabaseFile()).size() / 2));
    const QByteArray before = Digest(DatabaseFile());

    Start();
    LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    const QString box = WaitForWindow(QStringLiteral("^错误$"));
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    EXPECT_FALSE(WindowShown(QStringLiteral("sa的登录密码")));
    Focus(box);
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WindowShown(QStringLiteral("^错误$")); }, 20000));

    // The login is still there; cancelling it ends the program.
    const QString login = WaitForWindow(kLoginTitle);
    ASSERT_FALSE(login.isEmpty());
    Focus(login);
    Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(program.waitForFinished(kProcessWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_EQ(Digest(DatabaseFile()), before);
    QFile log(home.file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("PV_TESSVIK.mdf\" is damaged"));
}

// A till's folder named relative to where the script is called is laid out
// there, not inside the project.
TEST(RunFolderScript, ARelativeFolderIsTakenFromTheCallersFolder)
{
    QTemporaryDir caller;
    ASSERT_TRUE(caller.isValid());
    const QString name = QStringLiteral("till-%1").arg(QCoreApplication::applicationPid());
    QProcess layOut;
    layOut.setWorkingDirectory(caller.path());
    layOut.start(QStringLiteral("bash"), {QStringLiteral(TESSVIK_SOURCE_DIR "/scripts/lay-out-run-folder"), name});
    ASSERT_TRUE(layOut.waitForFinished(kProcessWaitMs) && layOut.exitCode() == 0)
        << layOut.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(caller.filePath(name + QStringLiteral("/Config.ini"))));
    EXPECT_TRUE(QFileInfo::exists(caller.filePath(name + QStringLiteral("/Data/PV_TESSVIK.mdf"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(TESSVIK_SOURCE_DIR "/") + name));
}

// Saved by a Windows editor as "Unicode": its keys are read, so the
// standalone till stays one and no warning comes first.
TEST_F(StandaloneStart, AConfigSavedAsUtf16IsReadWithItsKeys)
{
    WriteConfig(QStringEncoder(QStringConverter::Utf16LE,
                               QStringConverter::Flag::WriteBom)(QString::fromLatin1(kMovedStandalone)));
    Start();
    LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WindowShown(kLoginTitle); }, 20000)) << "the login stayed open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !LoginRows().isEmpty(); }, 20000));
    EXPECT_EQ(LoginRows(), QStringList{QStringLiteral("-1 登陆系统")});
    EXPECT_FALSE(WindowShown(QStringLiteral("^提示$")));
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("192.168.7.7")));
}

// A Config.ini overwritten with random bytes on a till laid out for network
// mode: the file is named, the network login of a missing file opens (at
// 127.0.0.1, where no server answers here) and nothing is kept locally.
TEST_F(StandaloneStart, ADamagedConfigIsNamedAndTheNetworkLoginOpens)
{
    QByteArray random(2048, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 197 + 11) % 256);
    WriteConfig(random);
    Start();
    ASSERT_TRUE(AnswerBox(QStringLiteral("^提示$"))) << "the damaged file was not named";
    LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    ASSERT_TRUE(AnswerBox(QStringLiteral("^错误$"))) << "no connection refusal of the network login";
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Data/master.mdf")))) << "the local engine was opened";

    const QString login = WaitForWindow(kLoginTitle);
    ASSERT_FALSE(login.isEmpty());
    Focus(login);
    Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(program.waitForFinished(kProcessWaitMs));
    EXPECT_EQ(program.exitCode(), 0);
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), random);
}
