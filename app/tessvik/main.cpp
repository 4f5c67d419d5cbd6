#include "PlaceholderMainWindow.h"

#include "core/Forms.h"
#include "platform/ui/SingleInstance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {

// Shared by every start of the program by the same user.
const QString kInstanceKey = QStringLiteral("DB539ED0-ECE2-4AD3-AF9A-E317FDF99DE5");

void LoadChineseControlTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

}

int main(int argc, char **argv)
{
    // Form classes registered themselves while the program was loaded.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tessvik"));
    SingleInstance instance(kInstanceKey);
    if (instance.CheckPreviousInstance())
        return 0;
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] {
        std::fprintf(stderr, "tessvik: brought to the front by a second start\n");
        BringProgramToFront(MainWindow());
    });
    LoadChineseControlTexts(app);

    PlaceholderMainWindow mainWindow;
    SetMainWindow(&mainWindow);
    mainWindow.show();
    return app.exec();
}
