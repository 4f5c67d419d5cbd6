/*
 * Runs the program's start-up and keeps what must live while the event loop runs. StartProgram
 * checks for a previous instance first and returns null when one answers. Only after that check
 * does it load the control texts, install the message box notifier, register the database
 * routines, and create and show the main window. RunningProgram owns the single-instance object
 * and deletes the main window, if it still exists, when it is destroyed.
 */
#include "ProgramStart.h"

#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "core/shell/forms/F_Main.h"
#include "database/ShopDatabase.h"
#include "platform/base/LogFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SingleInstance.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {

// Shared by every start of the program; the lock adds the user and the display.
const QString kInstanceKey = QStringLiteral("DB539ED0-ECE2-4AD3-AF9A-E317FDF99DE5");

void LoadChineseControlTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    // The application owns the translator either way; it is installed only when Qt's base
    // translations for Chinese are found in Qt's translations folder.
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

void RegisterDatabaseRoutinesOnce()
{
    // The static local's initializer runs once per process, so the routines are registered a
    // single time even if StartProgram runs again.
    static const bool registered = [] {
        ShopDatabase::RegisterRoutines();
        return true;
    }();
    (void)registered;
}

}

TessvikApplication::TessvikApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool TessvikApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        LogDataError(QString::fromUtf8(e.what()));
    } catch (...) {
        LogDataError(QStringLiteral("unknown exception"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

RunningProgram::RunningProgram() = default;

RunningProgram::~RunningProgram()
{
    // QPointer turns null if the window was destroyed elsewhere, and deleting null does nothing.
    delete mainWindow.data();
}

std::unique_ptr<RunningProgram> StartProgram(QApplication &app)
{
    // Form classes registered themselves while the program was loaded.
    auto program = std::make_unique<RunningProgram>();
    program->instance = std::make_unique<SingleInstance>(kInstanceKey);
    if (program->instance->CheckPreviousInstance())
        return nullptr;
    QObject::connect(program->instance.get(), &SingleInstance::raiseRequested, [] {
        std::fprintf(stderr, "tessvik: brought to the front by a second start\n");
        BringProgramToFront(MainWindow());
    });
    LoadChineseControlTexts(app);
    InstallMessageBoxNotifier();
    RegisterDatabaseRoutinesOnce();

    program->mainWindow = new TfrmF_Main;
    QObject::connect(
        program->mainWindow, &TfrmF_Main::terminateRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    SetMainWindow(program->mainWindow);
    program->mainWindow->showMaximized();
    return program;
}
