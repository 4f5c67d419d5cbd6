#pragma once
#include "app/tessvik/ProgramStart.h"
#include "core/shell/forms/F_Main.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/TempProgramFolder.h"

#include <QFile>

// A program folder of a standalone workstation: the shipped database in
// Data and a Config.ini with bSingle=1.
inline void PrepareStandaloneFolder(const TempProgramFolder &home)
{
    InstallShippedDatabase(home.path());
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Version]\nbSingle=1\n");
}

// Starts the program and logs in as 001 at the standalone login. The main
// window once its start-up after the login ran; null when that failed.
inline QPointer<TfrmF_Main> StartLoggedInAs001(std::unique_ptr<RunningProgram> &program)
{
    ModalAnswer login([](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), QStringLiteral("001"));
        SetText(form, QStringLiteral("edtPassWord"), QStringLiteral("306142"));
        Click(form, QStringLiteral("btnOK"));
    });
    program = StartProgram(*qApp);
    QPointer<TfrmF_Main> window = program ? program->mainWindow : nullptr;
    if (!WaitFor([&] { return window && window->bShow; }))
        return nullptr;
    return window;
}
