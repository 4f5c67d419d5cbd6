#pragma once
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/TempProgramFolder.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class QWidget;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Answers the modal windows that open while it lives: every message box is
// recorded and closed with OK; other modal windows get the steps in order
// (each step runs from the event loop, so it may open further windows). A
// modal window without a step left is hidden and its object name recorded.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;
    explicit ModalScript(QList<Step> steps = {});
    ~ModalScript();
    QStringList messages() const;
    QStringList unexpected() const;
    // Answers nothing more; the recorded texts stay.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Opens the form modally by class name; the step gets the form.
std::unique_ptr<ModalScript> OpenModal(const QString &className, ModalScript::Step step);

// Adds an operator whose password is stored the way the program stores it.
void AddOperator(const QString &id, const QString &code, const QString &name, const QString &password,
                 bool stopped = false, const QString &shopId = QStringLiteral("-1"));

// The T_L_LOG rows of an operator as "LOGTYPE:DESCRIPTION", oldest first.
QStringList LogRows(const QString &employeeId);

// A temporary program folder with the shipped database file in Data, not
// attached yet, and MainConn closed; AppInfo holds what LoadConfig gives for
// a standalone Config.ini.
class FreshProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempProgramFolder home;
};

// The shipped database, attached and connected (ShopDatabaseTest), with a
// second operator "002" (ID "E2", password "Abc", shop "-1") logged in.
class OperatorTest : public ShopDatabaseTest {
protected:
    void SetUp() override;
};
