/*
 * Runs the shell's form helpers against small dialogs registered here. It covers ShowFormModal and
 * the ModalResult and FormMode texts it leaves in Param, OpenFormInTab's one tab per class and
 * suffix, Esc on a tab form, the error boxes, and ShowMDIForm's log entry. Each modal step is
 * ended by a ModalAnswer built before the blocking call; its callback gets the window and closes
 * or answers it.
 */
#include "core/shell/Forms.h"
#include "core/data/Globals.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/MessageBus.h"
#include "support/FormDriver.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog with an editor, so Esc is tested with the focus on a control.
class TfrmProbeDialog : public TfrmBaseFormStyle {
public:
    explicit TfrmProbeDialog(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmProbeDialog"), parent)
    {
        // This title shows up in the tab caption as 【探针】 in OneTabPerClassAndSuffix.
        setWindowTitle(QStringLiteral("探针"));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtCODE"));
        (new QVBoxLayout(this))->addWidget(edit);
    }
};

// Opens TfrmProbeDialog modally from inside its own modal loop.
class TfrmOuterDialog : public TfrmBaseFormStyle {
public:
    // The constructor adds nothing. The nested open is done by the callback in
    // FormModeStaysModalWhileAnOuterModalIsOpen, so this class only supplies a second registered
    // name.
    explicit TfrmOuterDialog(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmOuterDialog"), parent) { }
};

class TfrmFailingForm : public TfrmBaseFormStyle {
public:
    explicit TfrmFailingForm(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmFailingForm"), parent)
    {
        // Throwing from the constructor checks that a form which fails to build ends in an error
        // box and adds no tab.
        throw std::runtime_error("cannot build the form");
    }
};

void PressEscapeOn(QWidget *form)
{
    // Sending the key to the focused editor, when there is one, checks that Esc reaches the form
    // through a control.
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, Qt::Key_Escape);
}

}

// Registration lets the helpers find these classes from a name, and the tests pass that name in
// any letter case.
TESSVIK_REGISTER_FORM(TfrmProbeDialog);
TESSVIK_REGISTER_FORM(TfrmOuterDialog);
TESSVIK_REGISTER_FORM(TfrmFailingForm);

TEST(ShowFormModal, LeavesTheModalResultOfHowTheDialogEnded)
{
    const struct {
        const char *how;
        std::function<void(QWidget *)> end;
        int expected;
    } cases[] = {
        {"Esc on a control",
         [](QWidget *w) {
             w->activateWindow();
             PressEscapeOn(w);
         },
         mrCancel},
        {"close button", [](QWidget *w) { w->close(); }, mrCancel},
        {"accepted", [](QWidget *w) { static_cast<TfrmBaseFormStyle *>(w)->SetModalResult(mrOk); }, mrOk},
    };
    for (const auto &c : cases) {
        // No case expects 99, so a value left over from an earlier pass would fail the check.
        Param.Insert("ModalResult", 99);
        ModalAnswer answer(c.end);
        ShowFormModal("tfrmprobedialog");
        EXPECT_TRUE(answer.answered()) << c.how;
        EXPECT_EQ(Param.GetInteger("ModalResult"), c.expected) << c.how;
        EXPECT_EQ(Param.GetString("FormMode"), "") << c.how;
    }
}

TEST(ShowFormModal, FormModeStaysModalWhileAnOuterModalIsOpen)
{
    QString modeAfterInner;
    QString modeInsideInner;
    ModalAnswer outer([&](QWidget *outerForm) {
        ModalAnswer inner([&](QWidget *innerForm) {
            modeInsideInner = Param.GetString("FormMode");
            innerForm->close();
        });
        ShowFormModal("TfrmProbeDialog");
        // The outer dialog is still open here, so the inner one returning has not reset FormMode.
        modeAfterInner = Param.GetString("FormMode");
        outerForm->close();
    });
    ShowFormModal("TfrmOuterDialog");
    EXPECT_EQ(modeInsideInner, "Modal");
    EXPECT_EQ(modeAfterInner, "Modal");
    EXPECT_EQ(Param.GetString("FormMode"), "");
}

TEST(ShowFormModal, AnUnknownClassRaisesAndLeavesTheCancelledResult)
{
    Param.Insert("ModalResult", 1);
    EXPECT_THROW(ShowFormModal("TfrmNotThere"), ClassNotFoundError);
    // A missing class still leaves ModalResult at 2 and FormMode at Modal. The last line resets
    // FormMode so later tests start outside a modal.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    EXPECT_EQ(Param.GetString("FormMode"), "Modal");
    Param.Insert("FormMode", "");
}

class OpenFormInTabTest : public ::testing::Test {
protected:
    // One welcome tab sits at index 0. The bus handler answers the close-tab command with
    // RemoveClosedFormTabs, which is how a closed form loses its tab.
    void SetUp() override
    {
        window.setCentralWidget(pgcMain);
        pgcMain->setObjectName("pgcMain");
        pgcMain->addTab(new QWidget, "welcome");
        MainBus().setHandler([this](int msg, qintptr w, qintptr) {
            if (msg == WM_MAINCOMMAND && w == MAINCMD_CLOSETAB)
                RemoveClosedFormTabs(pgcMain);
            return qintptr(0);
        });
        window.show();
        window.activateWindow();
    }
    void TearDown() override { MainBus().setHandler(nullptr); }

    QStringList TabNames() const
    {
        QStringList names;
        for (int i = 0; i < pgcMain->count(); ++i)
            names << pgcMain->widget(i)->objectName();
        return names;
    }

    QMainWindow window;
    QTabWidget *pgcMain = new QTabWidget;
};

TEST_F(OpenFormInTabTest, OneTabPerClassAndSuffix)
{
    OpenFormInTab("TfrmProbeDialog", "T_L_GOODS", &window, pgcMain);
    OpenFormInTab("tfrmprobedialog", "T_L_CLIENT", &window, pgcMain);
    pgcMain->setCurrentIndex(0);
    // Reopening a class and suffix that is already shown selects its tab, index 1, instead of
    // adding a new one.
    OpenFormInTab("TfrmProbeDialog", "T_L_GOODS", &window, pgcMain);
    // The welcome page has no object name. The lower-case call still yields the registered
    // spelling in the tab name.
    EXPECT_EQ(TabNames(), QStringList({"", "tab_TfrmProbeDialog_T_L_GOODS", "tab_TfrmProbeDialog_T_L_CLIENT"}));
    EXPECT_EQ(pgcMain->currentIndex(), 1);
    EXPECT_EQ(pgcMain->tabText(1), QString::fromUtf8("【探针】"));
    OpenFormInTab("TfrmProbeDialog", "", &window, pgcMain);
    // An empty suffix keeps the trailing underscore.
    EXPECT_EQ(TabNames().last(), "tab_TfrmProbeDialog_");
}

TEST_F(OpenFormInTabTest, EscClosesTheTabForm)
{
    OpenFormInTab("TfrmProbeDialog", "T_L_GOODS", &window, pgcMain);
    QPointer<QWidget> form = pgcMain->currentWidget()->findChild<QDialog *>();
    ASSERT_TRUE(form);
    form->findChild<QLineEdit *>()->setFocus();
    PressEscapeOn(form);
    // The test waits until the QPointer turns null, then expects only the welcome tab to remain.
    EXPECT_TRUE(WaitFor([&] { return form.isNull(); }));
    EXPECT_EQ(TabNames(), QStringList({""}));
}

TEST_F(OpenFormInTabTest, ErrorsAreShownAndLeaveNoTab)
{
    for (const char *name : {"TfrmNotThere", "TfrmFailingForm"}) {
        QString shown, caption;
        ModalAnswer answer([&](QWidget *box) {
            shown = MessageBoxText(box);
            caption = box->windowTitle();
            box->close();
        });
        // An unknown class and a throwing constructor both end in a message box captioned 错误 and
        // leave only the welcome tab.
        OpenFormInTab(name, "X", &window, pgcMain);
        EXPECT_TRUE(answer.answered()) << name;
        EXPECT_EQ(caption, QString::fromUtf8("错误")) << name;
        EXPECT_FALSE(shown.isEmpty()) << name;
        EXPECT_EQ(pgcMain->count(), 1) << name;
    }
}

TEST(ShowMDIForm, AnUnknownClassIsOnlyLogged)
{
    TempProgramFolder home;
    // Here an unknown class is written to ErrorLog.txt in the program folder instead of being
    // thrown.
    ShowMDIForm("TfrmNotThere", false);
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains("Class TfrmNotThere not found"));
}
