// Starts the real program twice and checks that only one keeps running.
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProgramStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TESSVIK_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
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

    QProcess *Start()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik"), QStringList());
        EXPECT_TRUE(process->waitForStarted(5000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    bool WaitUntilListening()
    {
        for (int i = 0; i < 100; ++i) {
            if (!QDir(runtime.path()).entryList({"tessvik-*.sock"}, QDir::System).isEmpty())
                return true;
            QTest::qWait(50);
        }
        return false;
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
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    QTest::qWait(300);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(first->readAllStandardError().contains("brought to the front by a second start"));
}

TEST_F(ProgramStarts, TwoStartsAtTheSameMomentLeaveOneRunning)
{
    QProcess *a = Start();
    QProcess *b = Start();
    for (int i = 0; i < 160 && a->state() == QProcess::Running && b->state() == QProcess::Running; ++i)
        QTest::qWait(50);
    QTest::qWait(500);
    EXPECT_EQ((a->state() == QProcess::Running) + (b->state() == QProcess::Running), 1);
}
