// The card dialog offscreen on the shipped database: the choice among
// members, the swipe rule on an injected clock, the IC read, the walk-in key.
#include "cashier/MemberIdentification.h"
#include "core/data/CardNumber.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"
#include "support/SimulatedCardReaderHome.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// A's code equals B's mobile, so that entry matches two members. The fixture turns CardReadOnly
// off and clears T_L_CLIENT_ID, so each test sees only the member its own dialog set.
class CardInputTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values('A', '13800000001', N'甲', '13900000009') "
            "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, ISSTOP) values('B', 'B002', N'乙', '13800000001', 0)");
        // The injected clock reads now, so a test simulates elapsed time between keystrokes by
        // adding to it.
        SetMonotonicClock([this] { return now; });
        AccOpt.Insert("CardReadOnly", 0);
        Param.Insert("T_L_CLIENT_ID", "");
    }
    void TearDown() override
    {
        // A constant clock replaces the lambda that captures this before the fixture goes away, so
        // nothing calls into a destroyed fixture.
        SetMonotonicClock([] { return qint64(0); });
        ShopDatabaseTest::TearDown();
    }

    // Opens the card dialog for the code and runs steps in it.
    void Run(const QString &code, const std::function<void(QWidget *)> &steps)
    {
        // The handler has to exist before ShowFormModal, because that call blocks until the dialog
        // closes. answered() confirms that the steps actually ran.
        Param.Insert("ModalType", code);
        ModalAnswer dialog([&](QWidget *form) { steps(form); });
        ShowFormModal("TfrmF_CardInput");
        EXPECT_TRUE(dialog.answered());
    }

    static void Close(QWidget *form)
    {
        // The cancel click happens only if the dialog is still shown, because an accepted dialog
        // has already closed.
        if (form->isVisible())
            Click(form, "btnCancel");
    }

    qint64 now = 1000;
};

}   // namespace

// The entry matches both A and B, so a member list with two rows appears. Picking the row whose
// name column shows B makes the dialog accept B by ID, not by the typed number.
TEST_F(CardInputTest, ACardThatIsAnotherMembersMobileAsksWhichAndChecksTheChosenById)
{
    Run("CHARGE", [](QWidget *form) {
        SetText(form, "edtCODE", "13800000001");
        ModalAnswer choice([](QWidget *list) {
            auto *grid = Find<QTableWidget>(list, "grdData");
            ASSERT_EQ(grid->rowCount(), 2);
            for (int row = 0; row < 2; ++row) {
                if (grid->item(row, 2)->text() == QStringLiteral("乙"))
                    grid->setCurrentCell(row, 0);
            }
            Click(list, "btnOK");
        });
        Click(form, "btnOK");
        EXPECT_TRUE(choice.answered());
        Close(form);
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("T_L_CLIENT_ID"), "B");
    EXPECT_FALSE(Param.GetBool("bSanKe"));
}

// Under CardReadOnly, a gap of 900 between the first key and the full number counts as slow
// typing: the entry is refused and the field cleared. The IC button then reads B002, written to
// the simulated card, and accepts B.
TEST_F(CardInputTest, UnderCardReadOnlySlowTypingIsRefusedAndAnIcReadPasses)
{
    AccOpt.Insert("CardReadOnly", 1);
    SimulatedCardReaderHome field("00C0FFEE");
    AccOpt.Insert("ICLENGTH", 4);
    AccOpt.Insert("ICPass", "");
    ASSERT_TRUE(WriteCardNo("B002"));
    QString refusal;
    Run("CHARGE", [&](QWidget *form) {
        Type(form, "edtCODE", "B");
        now += 900;
        Type(form, "edtCODE", "B002");
        refusal = ClickAndAnswer(form, "btnOK");
        EXPECT_TRUE(Find<QLineEdit>(form, "edtCODE")->text().isEmpty());
        now += 5000;
        Click(form, "btnIC");
        Close(form);
    });
    EXPECT_EQ(refusal, QStringLiteral("系统设置值允许刷卡，不允许手动输入卡号！"));
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("T_L_CLIENT_ID"), "B");
}

// A gap of 800 passes. An unknown number and a blank entry each bring a message box but leave the
// dialog open, so cancelling it gives ModalResult 2.
TEST_F(CardInputTest, FastTypingPassesAndRefusalsKeepTheDialogOpen)
{
    AccOpt.Insert("CardReadOnly", 1);
    QStringList seen;
    Run("CHARGE", [&](QWidget *form) {
        Type(form, "edtCODE", "n");
        now += 800;
        Type(form, "edtCODE", "nobody");
        seen << ClickAndAnswer(form, "btnOK");
        SetText(form, "edtCODE", "  ");
        seen << ClickAndAnswer(form, "btnOK");
        EXPECT_TRUE(form->isVisible());
        Close(form);
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("卡号不存在，请重新输入！"), QStringLiteral("请输入卡号！")}));
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(CardInputTest, F2PicksTheWalkInOnlyForGoodsAndQuickConsumption)
{
    // Only GOODSCOST and FASTCOST end in COST. For those two, the walk-in box is shown and F2
    // closes the dialog with "-1". For the others, F2 does nothing, cancel gives 2 and the ID
    // stays empty.
    for (const QString code : {"GOODSCOST", "FASTCOST", "CHARGE", "BACKCARD"}) {
        // The ID is cleared on each pass so that one business's result cannot carry into the next.
        Param.Insert("T_L_CLIENT_ID", "");
        const bool offered = code.endsWith("COST");
        Run(code, [&](QWidget *form) {
            EXPECT_EQ(!Find<QCheckBox>(form, "chkSK")->isHidden(), offered);
            QTest::keyClick(Find<QLineEdit>(form, "edtCODE"), Qt::Key_F2);
            if (offered) {
                EXPECT_TRUE(WaitFor([form] { return !form->isVisible(); }));
            }
            Close(form);
        });
        EXPECT_EQ(Param.GetString("T_L_CLIENT_ID"), offered ? "-1" : "") << code.toStdString();
        EXPECT_EQ(Param.GetInteger("ModalResult"), offered ? 1 : 2);
        if (offered) {
            EXPECT_TRUE(Param.GetBool("bSanKe"));
        }
    }
}

TEST_F(CardInputTest, PasswordDialogsAskTheDatabaseAndIgnoreCase)
{
    MainConn->Direct().execute("update T_F_ACCOPT set VALUE='8888' where NAME='ClientPass' "
                               "update T_L_CLIENT set PASSWORD='Pw1' where ID='A' "
                               "update T_L_CLIENT set PASSWORD='8888' where ID='B'");
    AccOpt.Insert("ClientPass", "8888");
    struct Case {
        const char *member;
        const char *entry;
        bool matches;
    };
    // Matching ignores case, so "pw1" matches "Pw1". A wrong or empty entry brings a message box,
    // and cancelling then gives 2.
    for (const Case &c : {Case{"A", "pw1", true}, Case{"A", "Pw2", false}, Case{"A", "", false}}) {
        Param.Insert("ClientID", c.member);
        Param.Insert("ClientCode", "13800000001");
        Param.Insert("ClientName", QStringLiteral("甲"));
        QString box;
        ModalAnswer dialog([&](QWidget *form) {
            SetText(form, "edtPassword", c.entry);
            if (c.matches)
                return Click(form, "btnOK");
            box = ClickAndAnswer(form, "btnOK");
            Close(form);
        });
        ShowFormModal("TfrmF_CheckClientPass");
        EXPECT_EQ(Param.GetInteger("ModalResult"), c.matches ? 1 : 2) << c.entry;
        EXPECT_EQ(box, c.matches ? QString() : QStringLiteral("会员密码验证失败！"));
    }

    // With the card: the initial password passes without one; another asks for it.
    Param.Insert("ModalType", "JSCOST");
    QString info;
    ModalAnswer card([&](QWidget *form) {
        SetText(form, "edtCODE", "13800000001");
        Click(form, "btnOK");
        info = Find<QLabel>(form, "lblInfo")->text();
        SetText(form, "edtPassword", "PW1");
        Click(form, "btnOK");
        Close(form);
    });
    ShowFormModal("TfrmF_CardInputPass");
    EXPECT_EQ(info, QStringLiteral("会员：[甲],请输入密码……"));
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("T_L_CLIENT_ID"), "A");
    ModalAnswer initial([&](QWidget *form) {
        SetText(form, "edtCODE", "B002");
        Click(form, "btnOK");
        Close(form);
    });
    ShowFormModal("TfrmF_CardInputPass");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("T_L_CLIENT_ID"), "B");
    EXPECT_TRUE(Param.GetString("PASSWORD").isEmpty());
}

// The windows ask through AskForMemberCard: the accepted member only, and
// the password dialog never marks a member as the walk-in customer.
TEST_F(CardInputTest, AskingForACardGivesTheAcceptedMemberOnly)
{
    // B's password equals ClientPass, so a single swipe is enough for B to be accepted.
    MainConn->Direct().execute("update T_F_ACCOPT set VALUE='8888' where NAME='ClientPass' "
                               "update T_L_CLIENT set PASSWORD='8888' where ID='B'");
    AccOpt.Insert("ClientPass", "8888");
    SetCardBusiness("JSCOST");
    const auto swipe = [](QWidget *form) {
        SetText(form, "edtCODE", "B002");
        Click(form, "btnOK");
        Close(form);
    };
    {
        ModalAnswer card(swipe);
        EXPECT_EQ(AskForMemberCard(), std::optional<QString>(QStringLiteral("B")));
    }
    EXPECT_FALSE(Param.GetBool("bSanKe"));
    // With the argument true, a bSanKe that was already true is left as it was.
    Param.Insert("bSanKe", true);
    {
        ModalAnswer card(swipe);
        EXPECT_EQ(AskForMemberCard(true), std::optional<QString>(QStringLiteral("B")));
    }
    EXPECT_TRUE(Param.GetBool("bSanKe"));
    // Cancelling the dialog yields no member at all.
    ModalAnswer cancelled([](QWidget *form) { Close(form); });
    EXPECT_EQ(AskForMemberCard(), std::nullopt);
    EXPECT_TRUE(cancelled.answered());
}

// Screenshots are taken of both the card dialog and the member list, and each must have no control
// that is cut off or lies outside its form.
TEST_F(CardInputTest, TheDialogAndTheMemberChoiceShowEveryCaptionWhole)
{
    Run("CHARGE", [](QWidget *form) {
        SetText(form, "edtCODE", "13800000001");
        Shot(form, "TfrmF_CardInput.png");
        EXPECT_EQ(CutOrOutsideControls(form), QStringList());
        ModalAnswer choice([](QWidget *list) {
            Shot(list, "TfrmF_SelClient.png");
            EXPECT_EQ(CutOrOutsideControls(list), QStringList());
            Click(list, "btnCancel");
        });
        Click(form, "btnOK");
        Close(form);
    });
}
