#pragma once
#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A module's window (Param ModName), shown at 1000 × 600 once exposed.
template <typename Form> std::unique_ptr<Form> OpenModuleForm(const QString &module)
{
    Param.Insert(QStringLiteral("ModName"), module);
    auto form = std::make_unique<Form>();
    form->resize(1000, 600);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
}

// Clicks the control and gives the texts of the windows it shows, each
// answered with the next button, every one of which must be used.
inline QStringList ClickAnsweringAll(const QObject *form, const QString &control,
                                     const QList<QMessageBox::StandardButton> &answers)
{
    bool done = false;
    const QStringList texts = ClickAnswering(form, control, answers, &done);
    EXPECT_TRUE(done);
    return texts;
}

// Counts the WM_TERMINATEAPP messages posted to the main window while it lives.
class TerminateCounter {
public:
    TerminateCounter()
    {
        MainBus().setHandler([this](int msg, qintptr, qintptr) {
            count += msg == WM_TERMINATEAPP;
            return qintptr(0);
        });
    }
    // A message still queued is counted here, not by the next test.
    ~TerminateCounter()
    {
        QCoreApplication::sendPostedEvents();
        MainBus().setHandler(nullptr);
    }
    TerminateCounter(const TerminateCounter &) = delete;
    TerminateCounter &operator=(const TerminateCounter &) = delete;

    int count = 0;
};

// The shipped database with the dictionary tables named and every cache
// read again from it.
class ScreensDatabaseTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
        AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
        LoadModDict();
        RefreshDictCaches();
        RefreshAllLookupData();
    }

    void Run(const QString &sql) { MainConn->Direct().execute(sql); }
};
