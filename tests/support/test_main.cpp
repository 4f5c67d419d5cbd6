// main() of every test program: one QApplication on the offscreen platform,
// a private runtime folder, notices shown as message boxes as in the program,
// then GoogleTest.
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/tessvik-runtime-XXXXXX"));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    InstallMessageBoxNotifier();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
