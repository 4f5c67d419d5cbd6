// main() of every test program: one QApplication on the offscreen platform,
// a private runtime folder, notices shown as message boxes as in the program,
// then GoogleTest.
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt's file dialogs open in the folder the last one was left in, also by an
// earlier test, where a name a test suggests may already stand; each test's
// dialogs open in an empty folder instead.
class FileDialogsStartInEmptyFolder : public ::testing::EmptyTestEventListener {
public:
    explicit FileDialogsStartInEmptyFolder(QString folder) : folder_(std::move(folder)) { }
    void OnTestStart(const ::testing::TestInfo &) override { QFileDialog().setDirectory(folder_); }

private:
    QString folder_;
};

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/tessvik-runtime-XXXXXX"));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Qt keeps the file dialogs' last folder, and the print designer its bars,
    // in the user's configuration; each test program gets one of its own, so
    // that programs run side by side do not steer each other.
    QTemporaryDir user(QDir::tempPath() + QStringLiteral("/tessvik-user-XXXXXX"));
    QDir(user.path()).mkpath(QStringLiteral("config"));
    QDir(user.path()).mkpath(QStringLiteral("empty"));
    qputenv("XDG_CONFIG_HOME", user.filePath(QStringLiteral("config")).toLocal8Bit());
    // Without a folder of its own a test would write ErrorLog.txt and the like
    // beside the test program; tests that need a fresh one make their own.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessvik-home-XXXXXX"));
    if (!qEnvironmentVariableIsSet("TESSVIK_HOME"))
        qputenv("TESSVIK_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    InstallMessageBoxNotifier();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new FileDialogsStartInEmptyFolder(user.filePath(QStringLiteral("empty"))));
    return RUN_ALL_TESTS();
}
