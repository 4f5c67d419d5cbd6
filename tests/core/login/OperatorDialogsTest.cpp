/*
 * Drives the operator dialogs (switch, lock, administrator check, password change, database
 * password) through OpenModal scripts. Each test checks the message box texts raised, the
 * ModalResult left in Param, the AppInfo operator fields, the log rows and the stored password.
 * Every test runs on OperatorTest, so E2 with password Abc is the current operator at the start. A
 * step fills fields and clicks, and the script collects, in order, whatever boxes that raises.
 * Failure paths are forced by closing MainConn, by a trigger that aborts updates, or by a
 * RefusingPace.
 */
#include "LoginTestSupport.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "support/FormDriver.h"
#include "support/RefusingPace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {

const QString kLockWrong = QString::fromUtf8("您的密码/管理员密码不正确，请重新输入！");

// Read before and after a refused change to show that nothing was written.
QString StoredPassword(const QString &id)
{
    return MainConn->Direct()
        .query("select PASSWORD from T_L_EMPLOY where ID='" + id + "'")
        .rows.value(0)
        .value(0)
        .toString();
}

}

TEST_F(OperatorTest, SwitchWritesBothLogRowsAndRefreshesTheStatus)
{
    AddOperator("E7", "007", QString::fromUtf8("李四"), "pw7", false, "S9");   // shop not found
    QList<std::pair<int, qintptr>> messages;
    // Captures every bus message so the test can check that a successful switch posts exactly one.
    MainBus().setHandler([&](int msg, qintptr wParam, qintptr) {
        messages.append({msg, wParam});
        return qintptr(0);
    });
    // Wrong password first: OK raises the error box, which the script answers, then Cancel closes
    // the form, leaving the current operator and the log untouched.
    auto wrong = OpenModal("TfrmF_ReLogin", [](QWidget *form) {
        SetText(form, "edtCODE", "007");
        SetText(form, "edtPassWord", "nope");
        Click(form, "btnOK");
        Click(form, "btnCancel");
    });
    EXPECT_EQ(wrong->messages(), QStringList{QString::fromUtf8("用户名或者密码错误！")});
    EXPECT_EQ(AppInfo.GetString("UserID"), "E2");
    EXPECT_TRUE(LogRows("E2").isEmpty());

    auto right = OpenModal("TfrmF_ReLogin", [](QWidget *form) {
        SetText(form, "edtCODE", "007");
        // "PW7" against the stored "pw7": the switch accepts it, so case is ignored.
        SetText(form, "edtPassWord", "PW7");
        Click(form, "btnOK");
    });
    EXPECT_TRUE(right->messages().isEmpty());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(AppInfo.GetString("UserID"), "E7");
    EXPECT_EQ(AppInfo.GetString("CODE"), "007");
    EXPECT_EQ(AppInfo.GetString("UserName"), QString::fromUtf8("李四"));
    EXPECT_EQ(AppInfo.GetString("T_L_SHOP_ID"), "S9");
    EXPECT_TRUE(AppInfo.GetString("T_L_SHOP_NAME").isEmpty());
    // A type-1 row is written for the operator leaving and one for the operator arriving.
    EXPECT_EQ(LogRows("E2"), QStringList{QString::fromUtf8("1:退出系统")});
    EXPECT_EQ(LogRows("E7"), QStringList{QString::fromUtf8("1:登陆系统")});
    ASSERT_EQ(messages.size(), 1);
    // The handler is reset after this check so no later test sends into this test's captured list.
    EXPECT_EQ(messages[0], std::make_pair(int(WM_MAINCOMMAND), qintptr(MAINCMD_REFRESHSTATUS)));
    MainBus().setHandler(nullptr);
}

TEST_F(OperatorTest, LockOpensOnlyWithTheOwnOrTheAdministratorPassword)
{
    AddOperator("E8", "008", "other", "pw8");
    struct Case {
        QString password;
        bool opens;
    };
    // E2's password is Abc: case and trailing blanks are ignored and 306142 also opens; another
    // operator's pw8, a quote-breaking entry and an empty entry do not.
    for (const Case &c : {Case{"abc", true}, Case{"ABC  ", true}, Case{"306142", true}, Case{"pw8", false},
                          Case{"' or '1'='1", false}, Case{"", false}}) {
        bool stayedOpenOnClose = false;
        bool stillOpen = false;
        // The step first tries close() and then Escape; the lock must stay visible both ways
        // before any password is typed.
        auto script = OpenModal("TfrmF_InputPass", [&](QWidget *form) {
            form->close();
            stayedOpenOnClose = form->isVisible();
            QTest::keyClick(form, Qt::Key_Escape);
            stayedOpenOnClose = stayedOpenOnClose && form->isVisible();
            SetText(form, "edtPass", c.password);
            Click(form, "btnOK");
            stillOpen = form->isVisible();
            if (stillOpen) {   // the test ends the lock with a right password
                SetText(form, "edtPass", "306142");
                Click(form, "btnOK");
            }
        });
        EXPECT_TRUE(stayedOpenOnClose) << c.password.toStdString();
        EXPECT_EQ(stillOpen, !c.opens) << c.password.toStdString();
        EXPECT_EQ(script->messages(), c.opens ? QStringList{} : QStringList{kLockWrong}) << c.password.toStdString();
        // Every case ends with the lock opened, so ModalResult is 1 each time.
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    }
}

// A new operator has no stored password (NULL; '' in an older file): the
// switch, the lock and the administrator check let him in with nothing
// until one is set, and refuse an empty one to an operator who has a
// password. The administrator gets each stored value too, since the lock
// also opens with his password.
TEST_F(OperatorTest, AnOperatorWithoutAStoredPasswordMatchesNothing)
{
    // No PASSWORD column is given, so E9 starts with NULL; store then writes the same value to E9
    // and to the -1 row.
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID,CODE,NAME,T_L_SHOP_ID) values('E9','009',N'王五','-1')");
    const auto store = [](const QString &sqlValue) {
        MainConn->Direct().execute("update T_L_EMPLOY set PASSWORD=" + sqlValue + " where ID in ('E9','-1')");
    };
    const QString wrongSwitch = QString::fromUtf8("用户名或者密码错误！");
    const QString wrongAdministrator = QString::fromUtf8("管理员密码不正确，请重新输入！");
    const struct {
        const char *stored;
        const char *typed;
        bool matches;
    } cases[] = {
        {"NULL", "", false},   {"NULL", "  ", false},    {"NULL", "x", false},
        {"''", "", false},     {"''", "x", false},       {"hash", "", false},
        {"hash", "  ", false}, {"hash", "wrong", false}, {"hash", "306142", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " typed '" + c.typed + "'");
        const QString typed = QString::fromUtf8(c.typed);
        // Only "hash" stores a real hash (of 306142); the other cases go into the SQL as written,
        // NULL or an empty string.
        const QString stored = qstrcmp(c.stored, "hash") == 0 ? PasswordHashSql("306142")
                                                              : QString::fromLatin1(c.stored);
        store(stored);
        // Reset on each pass, because a matching switch makes E9 current.
        AppInfo.Insert("UserID", "E2");
        auto relogin = OpenModal("TfrmF_ReLogin", [&](QWidget *form) {
            KeyIn(form, "edtCODE", "009");
            KeyIn(form, "edtPassWord", typed);
            MouseClick(form, "btnOK");
            if (form->isVisible())
                form->close();
        });
        EXPECT_EQ(relogin->messages(), c.matches ? QStringList{} : QStringList{wrongSwitch});
        // Only the hash row with 306142 typed switches to E9; every empty, blank or other entry
        // against NULL or '' fails.
        EXPECT_EQ(AppInfo.GetString("UserID"), c.matches ? "E9" : "E2");

        AppInfo.Insert("UserID", "E9");
        auto lock = OpenModal("TfrmF_InputPass", [&](QWidget *form) {
            KeyIn(form, "edtPass", typed);
            MouseClick(form, "btnOK");
            if (form->isVisible()) {   // the lock is ended with a password set for that
                // The password is briefly set to end so the lock can be left, then restored so the
                // administrator check below sees this case's stored value.
                store(PasswordHashSql("end"));
                KeyIn(form, "edtPass", "end");
                MouseClick(form, "btnOK");
                store(stored);
            }
        });
        EXPECT_EQ(lock->messages(), c.matches ? QStringList{} : QStringList{kLockWrong});

        // The administrator row holds the same stored value, so this check has to agree with the
        // switch and the lock.
        auto administrator = OpenModal("TfrmF_PassCheck", [&](QWidget *form) {
            KeyIn(form, "edtPass", typed);
            MouseClick(form, "btnOK");
            if (form->isVisible())
                form->close();
        });
        EXPECT_EQ(administrator->messages(), c.matches ? QStringList{} : QStringList{wrongAdministrator});
        // Acceptance closes with 1; the close() fallback after a refusal leaves 2.
        EXPECT_EQ(Param.GetInteger("ModalResult"), c.matches ? 1 : 2);
    }
}

TEST_F(OperatorTest, ShowPasswordTicksTheEcho)
{
    auto script = OpenModal("TfrmF_PassCheck", [](QWidget *form) {
        auto *edit = Find<QLineEdit>(form, "edtPass");
        auto *show = Find<QCheckBox>(form, "chkShowPass");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Ticking and unticking the box flips the edit's echo both ways; closing without OK leaves
        // ModalResult 2.
        show->setChecked(true);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        show->setChecked(false);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        form->close();
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(OperatorTest, AdministratorCheck)
{
    // Abc is E2's own password and is refused here; only 306142 passes this check.
    for (const auto &[password, accepted] : {std::pair{"Abc", false}, std::pair{"306142", true}}) {
        auto script = OpenModal("TfrmF_PassCheck", [password = QString(password)](QWidget *form) {
            SetText(form, "edtPass", password);
            // Return in the edit runs the same check as the OK button.
            QTest::keyClick(Find<QLineEdit>(form, "edtPass"), Qt::Key_Return);
            if (form->isVisible())
                form->close();
        });
        EXPECT_EQ(Param.GetInteger("ModalResult"), accepted ? 1 : 2) << password;
        EXPECT_EQ(script->messages(),
                  accepted ? QStringList{} : QStringList{QString::fromUtf8("管理员密码不正确，请重新输入！")});
    }
}

// A check that cannot be made says so and leaves the dialog open.
TEST_F(OperatorTest, PasswordQueryFailureIsShown)
{
    // Every box a dialog checks is filled, so its field rules pass and the failure comes from the
    // database query.
    const struct {
        const char *dialog;
        QStringList boxes;
    } dialogs[] = {{"TfrmF_PassCheck", {"edtPass"}}, {"TfrmSetPass", {"edtPass", "edtNewPass", "edtRePass"}}};
    for (const auto &[dialog, boxes] : dialogs) {
        bool stayedOpen = false;
        auto script = OpenModal(dialog, [&stayedOpen, &boxes](QWidget *form) {
            // Closing the connection inside the step makes the password query fail; it is reopened
            // after each pass for the next dialog.
            MainConn->Close();
            for (const QString &box : boxes)
                KeyIn(form, box, "306142");
            MouseClick(form, "btnOK");
            stayedOpen = form->isVisible();
            form->close();
        });
        EXPECT_EQ(script->messages(), QStringList{QString::fromUtf8("查询密码失败，请联系管理员！")}) << dialog;
        EXPECT_TRUE(stayedOpen) << dialog;
        EXPECT_EQ(Param.GetInteger("ModalResult"), 2) << dialog;
        MainConn->Open();
    }
}

TEST_F(OperatorTest, PasswordChangeRules)
{
    struct Case {
        const char *label;
        QString oldPass, newPass, rePass, message;
    };
    // Each case must raise exactly its one box, leave ModalResult 2 and keep the stored hash. The
    // old password ignores case (abd fails, abc passes), while the repeat must match exactly (n1
    // against N1), a blank new password counts as empty, and <, a quote and -- are refused.
    const QList<Case> refused{
        {"wrong old", "abd", "n1", "n1", QString::fromUtf8("旧密码不正确，请重新输入！")},
        {"empty old", "", "n1", "n1", QString::fromUtf8("旧密码不正确，请重新输入！")},
        {"repeat differs", "abc", "n1", "N1", QString::fromUtf8("新密码和重复密码不一致，请重新输入！")},
        {"empty new", "abc", "", "", QString::fromUtf8("新密码不能为空，请输入！")},
        {"blank new", "abc", "  ", "  ", QString::fromUtf8("新密码不能为空，请输入！")},
        {"illegal <", "abc", "a<b", "a<b", QString::fromUtf8("新密码中含由非法字符！")},
        {"illegal quote", "abc", "a'b", "a'b", QString::fromUtf8("新密码中含由非法字符！")},
        {"illegal --", "abc", "a--b", "a--b", QString::fromUtf8("新密码中含由非法字符！")},
    };
    const QString stored = StoredPassword("E2");
    for (const Case &c : refused) {
        auto script = OpenModal("TfrmSetPass", [&](QWidget *form) {
            SetText(form, "edtPass", c.oldPass);
            SetText(form, "edtNewPass", c.newPass);
            SetText(form, "edtRePass", c.rePass);
            Click(form, "btnOK");
            form->close();
        });
        EXPECT_EQ(script->messages(), QStringList{c.message}) << c.label;
        EXPECT_EQ(Param.GetInteger("ModalResult"), 2) << c.label;
        EXPECT_EQ(StoredPassword("E2"), stored) << c.label;
    }

    auto changed = OpenModal("TfrmSetPass", [](QWidget *form) {
        // " ABC " passes as the old Abc: blanks are trimmed and case is ignored.
        SetText(form, "edtPass", " ABC ");
        SetText(form, "edtNewPass", "Neu7");
        SetText(form, "edtRePass", "Neu7");
        // Return in the last box submits, and the success box is the only one raised.
        QTest::keyClick(Find<QLineEdit>(form, "edtRePass"), Qt::Key_Return);
    });
    EXPECT_EQ(changed->messages(), QStringList{QString::fromUtf8("密码修改成功，下次登录生效！")});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // The new value is stored in the pbkdf2-sha256 form, and AppInfo's Password stays empty.
    EXPECT_TRUE(StoredPassword("E2").startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(AppInfo.GetString("Password").isEmpty());

    // The lock takes the new password at once, the old one no more.
    auto oldRefused = OpenModal("TfrmF_InputPass", [](QWidget *form) {
        // The old abc is refused once, then neu7 opens the lock set with Neu7, so exactly one
        // wrong-password box appears.
        SetText(form, "edtPass", "abc");
        Click(form, "btnOK");
        SetText(form, "edtPass", "neu7");
        Click(form, "btnOK");
    });
    EXPECT_EQ(oldRefused->messages(), QStringList{kLockWrong});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
}

// A change the database refuses says why and leaves the dialog open.
TEST_F(OperatorTest, ARefusedPasswordChangeSaysWhy)
{
    // The trigger aborts every update of T_L_EMPLOY, so the change fails in the database after the
    // dialog's own checks have passed.
    MainConn->Direct().executeNative(QStringLiteral("CREATE TRIGGER KEEP_PASSWORDS BEFORE UPDATE ON T_L_EMPLOY BEGIN "
                                                    "SELECT RAISE(ABORT, 'SQL State: 42000, SQL Error Code: 50000 "
                                                    "passwords are locked'); END"));
    const QString stored = StoredPassword("E2");
    bool stayedOpen = false;
    auto script = OpenModal("TfrmSetPass", [&stayedOpen](QWidget *form) {
        KeyIn(form, "edtPass", "abc");
        KeyIn(form, "edtNewPass", "n1");
        KeyIn(form, "edtRePass", "n1");
        MouseClick(form, "btnOK");
        stayedOpen = form->isVisible();
        form->close();
    });
    ASSERT_EQ(script->messages().size(), 1);
    // The box starts with the dialog's failure text and a newline, and the database's error text
    // follows.
    EXPECT_TRUE(script->messages()[0].startsWith(QString::fromUtf8("密码修改失败，请联系管理员！\n")));
    EXPECT_TRUE(script->messages()[0].contains("passwords are locked")) << script->messages()[0].toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(StoredPassword("E2"), stored);
}

// A new operator (no stored password) cannot set his own from the empty
// one: his first password is set in the staff editor; then he changes it
// with it.
TEST_F(OperatorTest, ANewOperatorsFirstPasswordIsNotSetFromTheEmptyOne)
{
    const QString wrongOld = QString::fromUtf8("旧密码不正确，请重新输入！");
    const QString changed = QString::fromUtf8("密码修改成功，下次登录生效！");
    // The parameters are captured by reference; this holds because OpenModal returns only after
    // the form has closed, while they are still alive.
    const auto change = [](const QString &oldPassword, const QString &newPassword) {
        return OpenModal("TfrmSetPass",
                         [&](QWidget *form) {
                             KeyIn(form, "edtPass", oldPassword);
                             KeyIn(form, "edtNewPass", newPassword);
                             KeyIn(form, "edtRePass", newPassword);
                             MouseClick(form, "btnOK");
                             if (form->isVisible())
                                 form->close();
                         })
            ->messages();
    };
    // Both kinds of missing password: NULL and an empty string.
    for (const char *stored : {"NULL", "''"}) {
        SCOPED_TRACE(stored);
        MainConn->Direct().execute("delete from T_L_EMPLOY where ID='E9'");
        MainConn->Direct().execute(QString("insert into T_L_EMPLOY(ID,CODE,NAME,PASSWORD,T_L_SHOP_ID) "
                                           "values('E9','009',N'王五',%1,'-1')")
                                       .arg(stored));
        AppInfo.Insert("UserID", "E9");
        EXPECT_EQ(change("x", "wang5"), QStringList{wrongOld});
        EXPECT_EQ(change("", "wang5"), QStringList{wrongOld});
        // Neither attempt stored a new hash.
        EXPECT_FALSE(StoredPassword("E9").startsWith("pbkdf2-sha256$"));
        // A first password, WANG5, is written straight into the row; from then on an empty old
        // password is refused and WANG5 works.
        MainConn->Direct().execute("update T_L_EMPLOY set PASSWORD=PWDENCRYPT('WANG5') where ID='E9'");
        EXPECT_EQ(change("", "again"), QStringList{wrongOld});
        EXPECT_EQ(change("WANG5", "again"), QStringList{changed});
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    }
}

// A password the change stores must pass the logins' check later.
TEST_F(OperatorTest, PasswordChangeRefusesWhatTheLoginsRefuse)
{
    const auto change = [](const QString &password) {
        return OpenModal("TfrmSetPass", [password](QWidget *form) {
            SetText(form, "edtPass", "abc");
            SetText(form, "edtNewPass", password);
            SetText(form, "edtRePass", password);
            Click(form, "btnOK");
            if (form->isVisible())
                form->close();
        });
    };
    // Each word is wrapped as x<word>9, for example "xand9", and must fail both IsSafeSqlInput and
    // the dialog, with the stored password unchanged.
    const QStringList denied =
        QStringLiteral(
            "and,delete,or,exec,insert,select,union,update,count,*,join,>,<,'',--,goto,1=1,1=2,1<>1,left,right,mid,"
            "substring,replace,;")
            .split(',');
    const QString stored = StoredPassword("E2");
    for (const QString &word : denied) {
        const QString password = "x" + word + "9";
        ASSERT_FALSE(IsSafeSqlInput(password)) << password.toStdString();
        EXPECT_EQ(change(password)->messages(), QStringList{QString::fromUtf8("新密码中含由非法字符！")})
            << password.toStdString();
        EXPECT_EQ(StoredPassword("E2"), stored) << password.toStdString();
    }
    // password1 holds "or" in lower case, so it is refused like the wrapped words.
    EXPECT_EQ(change("password1")->messages(), QStringList{QString::fromUtf8("新密码中含由非法字符！")});

    // The words in capitals pass the logins, so the change takes them.
    EXPECT_EQ(change("PASSWORD1")->messages(), QStringList{QString::fromUtf8("密码修改成功，下次登录生效！")});
    // A login as 002 with the new password shows the stored value passes the login's check.
    auto login = OpenModal("TfrmF_LoginS", [](QWidget *form) {
        SetText(form, "edtCODE", "002");
        SetText(form, "edtPassWord", "PASSWORD1");
        Click(form, "btnOK");
        if (form->isVisible())
            form->close();
    });
    EXPECT_TRUE(login->messages().isEmpty()) << login->messages().join('|').toStdString();
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(AppInfo.GetString("UserID"), "E2");
}

TEST_F(OperatorTest, SaPasswordGoesToParamOnlyOnOk)
{
    // Seeded so that Cancel can be seen to leave it unchanged.
    Param.Insert("InputDBPass", "kept");
    OpenModal("TfrmF_DBPass", [](QWidget *form) {
        SetText(form, "edtPass", "x");
        Click(form, "btnCancel");
    });
    EXPECT_EQ(Param.GetString("InputDBPass"), "kept");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    OpenModal("TfrmF_DBPass", [](QWidget *form) {
        // The quote is stored as typed; this dialog keeps it.
        SetText(form, "edtPass", "s'a");
        QTest::keyClick(Find<QLineEdit>(form, "edtPass"), Qt::Key_Return);
    });
    EXPECT_EQ(Param.GetString("InputDBPass"), "s'a");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
}

// Checks refused unchecked (the workstation's failed checks still being
// answered past their bound) say so: the switch and the lock never call the
// right password wrong, and nobody is let in.
TEST_F(OperatorTest, ARefusedCheckShowsItsOwnTextInTheSwitchAndTheLock)
{
    AddOperator("E7", "007", QString::fromUtf8("李四"), "pw7");
    AppInfo.Insert("UserID", "E2");
    // While the RefusingPace lives, every check comes back refused; it sits in an optional so the
    // step can end it partway through the dialog.
    std::optional<RefusingPace> refusing(std::in_place);
    auto relogin = OpenModal("TfrmF_ReLogin", [](QWidget *form) {
        KeyIn(form, "edtCODE", "007");
        KeyIn(form, "edtPassWord", "pw7");
        MouseClick(form, "btnOK");
        if (form->isVisible())
            form->close();
    });
    // The refused text is shown, not the wrong-password text, and E2 stays the operator.
    EXPECT_EQ(relogin->messages(), QStringList{CheckPace::kRefusedText});
    EXPECT_EQ(AppInfo.GetString("UserID"), "E2");

    bool stillLocked = false;
    auto lock = OpenModal("TfrmF_InputPass", [&](QWidget *form) {
        KeyIn(form, "edtPass", "306142");
        MouseClick(form, "btnOK");
        stillLocked = form->isVisible();
        refusing.reset();   // another workstation's checks: the lock opens
        // The second OK, with the pace gone, opens the lock with the same 306142.
        MouseClick(form, "btnOK");
    });
    EXPECT_EQ(lock->messages(), QStringList{CheckPace::kRefusedText});
    EXPECT_TRUE(stillLocked);
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
}
