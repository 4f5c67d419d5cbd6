// Starts the real program twice and checks that only one keeps running.
#include "support/FormDriver.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs each start with its own runtime folder, home folder and offscreen platform, and kills any
// start still running at teardown.
class ProgramStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runtime folder is made owner-only, as XDG runtime directories are expected to be.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TESSVIK_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With no Wayland display, each start goes by DISPLAY alone.
        env.remove("WAYLAND_DISPLAY");
    }
    void TearDown() override
    {
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // Each start gets its own DISPLAY, since one running program is kept per display.
    QProcess *Start(const QString &display = QStringLiteral(":71"))
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment onDisplay = env;
        onDisplay.insert("DISPLAY", display);
        process->setProcessEnvironment(onDisplay);
        process->start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik"), QStringList());
        EXPECT_TRUE(process->waitForStarted(5000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    bool WaitUntilListening(int programs = 1)
    {
        // Counts the sockets in the runtime folder; QDir lists sockets only with the System
        // filter.
        return WaitFor(
            [&] { return QDir(runtime.path()).entryList({"tessvik-*.sock"}, QDir::System).size() == programs; }, 5000);
    }

    QTemporaryDir runtime;
    TempProgramFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> processes;
};

}

TEST_F(ProgramStarts, ASecondStartBringsTheFirstForwardAndExits)
{
    QProcess *first = Start();
    ASSERT_TRUE(WaitUntilListening());
    QProcess *second = Start();
    // The second start ends on its own with status 0 while the first keeps running.
    ASSERT_TRUE(second->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    QByteArray said;
    // Standard error is gathered across polls, since the message may arrive in pieces.
    EXPECT_TRUE(WaitFor([&] {
        said += first->readAllStandardError();
        return said.contains("brought to the front by a second start");
    }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramStarts, TwoStartsAtTheSameMomentLeaveOneRunning)
{
    // There is no wait between the two starts, so both contend for the same display at once.
    QProcess *a = Start();
    QProcess *b = Start();
    EXPECT_TRUE(WaitFor([&] { return a->state() != QProcess::Running || b->state() != QProcess::Running; }));
    // The one that lost the lock exits with status 0; the other keeps running.
    QProcess *ended = a->state() == QProcess::Running ? b : a;
    QProcess *running = ended == a ? b : a;
    EXPECT_EQ(ended->exitCode(), 0);
    // A start that has not finished after 500 ms shows the winner keeps running.
    EXPECT_FALSE(running->waitForFinished(500));
}

// A logon is one display: a start on another display runs beside the first,
// and a start on the first's display (another screen of it) still raises it.
TEST_F(ProgramStarts, AStartOnAnotherDisplayRunsAndOneOnTheSameDisplayRaisesTheFirst)
{
    QProcess *first = Start(":71");
    ASSERT_TRUE(WaitUntilListening());
    QProcess *other = Start(":72");
    // A second socket shows that the start on :72 runs beside the first.
    ASSERT_TRUE(WaitUntilListening(2));
    EXPECT_EQ(other->state(), QProcess::Running);

    // Screen 1 of display 71 counts as the first program's display, so this start raises it and
    // exits with 0.
    QProcess *again = Start(":71.1");
    ASSERT_TRUE(again->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(again->exitCode(), 0);
    QByteArray said;
    EXPECT_TRUE(WaitFor([&] {
        said += first->readAllStandardError();
        return said.contains("brought to the front by a second start");
    }));
    // Only the program on the same display was brought forward.
    EXPECT_FALSE(other->readAllStandardError().contains("brought to the front"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(other->state(), QProcess::Running);
}
