#pragma once
#include <QApplication>
#include <QPointer>

#include <memory>

class SingleInstance;
class TfrmF_Main;

// The application object of the program: an exception that no handler
// caught is written to ErrorLog.txt and the program goes on.
class TessvikApplication : public QApplication {
public:
    TessvikApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// What the program keeps while it runs.
struct RunningProgram {
    RunningProgram();
    ~RunningProgram();
    std::unique_ptr<SingleInstance> instance;
    QPointer<TfrmF_Main> mainWindow;
};

// The start-up after the application object exists: the single-instance
// check, the Chinese control texts, the database routines, then the main
// window, shown (its first show runs the login). Null when another instance
// runs and was brought to the front. The event loop is the caller's.
std::unique_ptr<RunningProgram> StartProgram(QApplication &app);
