// The member password reset and entry dialogs offscreen on the shipped
// database, over the hashed passwords and the database's check.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/Forms.h"
#include "members/MemberPassword.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "support/FormDriver.h"
#include "support/RefusingPace.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QFile>
#include <QLineEdit>

namespace {

class MemberPasswordTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // M1 has the plain stored password Old1 and M2 an empty one. The checks below show that
        // comparison ignores case.
        MainConn->Direct().execute("insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values"
                                   "('M1', 'C001', N'张三', 'Old1'), ('M2', 'C002', N'李四', '')");
        // Records every statement sent through MainConn, so a test can tell whether an update was
        // issued.
        MainConn->SetStatementObserver([this](const QString &sql, const QStringList &) { statements << sql; });
    }
    void TearDown() override
    {
        // The observer captures this, so it is removed before the fixture goes away.
        MainConn->SetStatementObserver(nullptr);
        ShopDatabaseTest::TearDown();
    }

    // Opens the dialog and runs steps in it; the boxes it showed and its result.
    std::pair<QStringList, int> Run(const QString &formClass, const std::function<QStringList(QWidget *)> &steps)
    {
        QStringList texts;
        // The callback runs once the modal form is shown. If the steps leave the form open, it is
        // closed with btn1 when the form has one, otherwise btnCancel, so that ShowFormModal
        // returns.
        ModalAnswer dialog([&](QWidget *form) {
            texts = steps(form);
            if (form->isVisible())
                Click(form, form->findChild<QWidget *>("btn1") ? "btn1" : "btnCancel");
        });
        ShowFormModal(formClass);
        EXPECT_TRUE(dialog.answered());
        // The dialog's outcome is read back from the ModalResult parameter. The cases below expect
        // 1 after success and 2 after a refusal or a cancel.
        return {texts, Param.GetInteger("ModalResult")};
    }

    std::pair<QStringList, int> Reset(const QString &clientId, const QString &first, const QString &second,
                                      const QList<QMessageBox::StandardButton> &answers)
    {
        // The dialog takes the member from this parameter, and after every run it must have
        // cleared it, whatever the outcome.
        Param.Insert("ChangePasswordClientID", clientId);
        const auto result = Run("TfrmF_ChangeClientPass", [&](QWidget *form) {
            EXPECT_EQ(Find<QLineEdit>(form, "edt1")->echoMode(), QLineEdit::Password);
            SetText(form, "edt1", first);
            SetText(form, "edt2", second);
            Shot(form, "change-client-pass.png");
            // Clicks btn2 and answers each message box in turn with the next answer. The texts of
            // the boxes become the result.
            return ClickAnswering(form, "btn2", answers);
        });
        EXPECT_TRUE(Param.GetString("ChangePasswordClientID").isEmpty());
        return result;
    }

    // True when any recorded statement contains an update of T_L_CLIENT, whatever its letter case.
    bool Updated() const { return statements.filter("update T_L_CLIENT", Qt::CaseInsensitive).size() > 0; }

    QStringList statements;
};

// The confirmation asked before a reset is written. Each case that reaches it sees this text
// first.
const QString kAsk = QStringLiteral("确定执行重置密码操作？");

}   // namespace

TEST_F(MemberPasswordTest, RefusedOrCancelledResetsSendNothing)
{
    struct Case {
        const char *first;
        const char *second;
        QList<QMessageBox::StandardButton> answers;
        QString box;
    };
    // Empty and all-space passwords, and a second entry that differs only by a trailing space, are
    // refused before the confirmation. The last case reaches the confirmation and cancels it.
    const QList<Case> cases = {
        {"", "", {QMessageBox::Ok}, QStringLiteral("密码不能为空！")},
        {"   ", "   ", {QMessageBox::Ok}, QStringLiteral("密码不能为空！")},
        {"abc", "abc ", {QMessageBox::Ok}, QStringLiteral("两次密码不一致！")},
        {"abc", "abc", {QMessageBox::Cancel}, kAsk},
    };
    for (const Case &c : cases) {
        statements.clear();
        const auto [texts, result] = Reset("M1", c.first, c.second, c.answers);
        EXPECT_EQ(texts, QStringList{c.box}) << c.first;
        EXPECT_EQ(result, 2) << c.first;
        EXPECT_FALSE(Updated()) << c.first;
    }
    // After all four refused or cancelled resets, the old password still matches in lower case.
    EXPECT_TRUE(MemberPasswordVerdict("M1", "old1").matched);
}

TEST_F(MemberPasswordTest, AResetStoresAHashTheCheckAccepts)
{
    const auto [texts, result] = Reset("M1", " New Pass ", " New Pass ", {QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(texts, (QStringList{kAsk, QStringLiteral("恭喜，重置密码成功！")}));
    EXPECT_EQ(result, 1);
    const QString stored = Scalar("select PASSWORD from T_L_CLIENT where ID='M1'");
    // The stored value carries the pbkdf2-sha256 prefix and holds no form of the typed text.
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(stored.contains("PASS", Qt::CaseInsensitive));
    // Case and trailing spaces are ignored, but the leading space is part of the password, so New
    // Pass without it fails. The old and empty passwords no longer match.
    for (const char *typed : {" New Pass ", " nEW pASS", " NEW PASS  "})
        EXPECT_TRUE(MemberPasswordVerdict("M1", typed).matched) << typed;
    for (const char *typed : {"New Pass", "Old1", ""})
        EXPECT_FALSE(MemberPasswordVerdict("M1", typed).matched) << typed;
}

TEST_F(MemberPasswordTest, AResetOfAnUnknownOrBrokenMemberFailsAndLogsNoPassword)
{
    // Removed first, so the log read below holds only this test's entries.
    QFile::remove(ErrorLogPath());
    // An unknown member still gets the confirmation and then the failure text, with result 2.
    auto [texts, result] = Reset("nobody", "Secret9", "Secret9", {QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(texts, (QStringList{kAsk, QStringLiteral("重置密码失败，请联系管理员！")}));
    EXPECT_EQ(result, 2);
    // Replaces the recording observer with one that throws on the update. This fails the write
    // from inside the statement path for a member that does exist.
    MainConn->SetStatementObserver([](const QString &sql, const QStringList &) {
        if (sql.startsWith("update T_L_CLIENT"))
            throw SqlError(QStringLiteral("the disk is full"));
    });
    std::tie(texts, result) = Reset("M1", "Secret9", "Secret9", {QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_EQ(texts.value(1), QStringLiteral("重置密码失败，请联系管理员！"));
    EXPECT_EQ(result, 2);
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("the disk is full"));
    // The database's error text is logged, but the typed password appears in no letter case, and
    // M1's old password is untouched.
    EXPECT_FALSE(logged.contains("SECRET9", Qt::CaseInsensitive));
    EXPECT_TRUE(MemberPasswordVerdict("M1", "old1").matched);
}

TEST_F(MemberPasswordTest, TheEnteredPasswordIsCheckedByTheDatabase)
{
    struct Case {
        const char *member;
        const char *typed;
        QStringList boxes;
        int result;
    };
    const QString wrong = QStringLiteral("会员密码不正确，请重新输入！");
    // A member without a password is accepted with an empty entry, and a case-changed password is
    // accepted. A wrong or empty entry, or an unknown member, shows the wrong-password box with
    // result 2.
    const QList<Case> cases = {
        {"M2", "", {}, 1},      {"M1", "oLD1", {}, 1},      {"M1", "old", {wrong}, 2},
        {"M1", "", {wrong}, 2}, {"nobody", "", {wrong}, 2},
    };
    for (const Case &c : cases) {
        // Set before every opening, because the dialog clears at least InputPassClientID.
        Param.Insert("ClientCode", "C001");
        Param.Insert("ClientName", QStringLiteral("张三"));
        Param.Insert("InputPassClientID", c.member);
        const auto [texts, result] = Run("TfrmF_InputClientPass", [&](QWidget *form) {
            EXPECT_EQ(Find<QLineEdit>(form, "edtCARDNO")->text(), "C001");
            EXPECT_EQ(Find<QLineEdit>(form, "edtName")->text(), QStringLiteral("张三"));
            EXPECT_EQ(Find<QLineEdit>(form, "edtPass")->echoMode(), QLineEdit::Password);
            SetText(form, "edtPass", c.typed);
            Shot(form, "input-client-pass.png");
            // An accepted password closes the form with no box. A refused one shows a single box,
            // leaves the form open, and Run then cancels it.
            if (c.boxes.isEmpty()) {
                Click(form, "btnOK");
                return QStringList();
            }
            const QString box = ClickAndAnswer(form, "btnOK");
            EXPECT_TRUE(form->isVisible());
            return QStringList{box};
        });
        EXPECT_EQ(texts, c.boxes) << c.member << " " << c.typed;
        EXPECT_EQ(result, c.result) << c.member << " " << c.typed;
        EXPECT_TRUE(Param.GetString("InputPassClientID").isEmpty());
    }
}

// A check refused unchecked (the workstation's failed checks still being
// answered past their bound) says so: the right password is not called
// wrong, and the dialog stays.
TEST_F(MemberPasswordTest, ARefusedCheckShowsItsOwnText)
{
    // Kept alive for the whole test, so that the check made while the dialog is open is refused.
    const RefusingPace refusing;
    Param.Insert("ClientCode", "C001");
    Param.Insert("ClientName", QStringLiteral("张三"));
    Param.Insert("InputPassClientID", "M1");
    const auto [texts, result] = Run("TfrmF_InputClientPass", [](QWidget *form) {
        KeyIn(form, "edtPass", "old1");
        const QString box = ClickAndAnswer(form, "btnOK");
        EXPECT_TRUE(form->isVisible());
        return QStringList{box};
    });
    // Although old1 is M1's password, the box is the refusal text rather than the wrong-password
    // text, and the result is 2.
    EXPECT_EQ(texts, QStringList{CheckPace::kRefusedText});
    EXPECT_EQ(result, 2);
}
