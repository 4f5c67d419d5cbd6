// New operators in the running program: one made in 员工档案 with the
// password box left empty switches in with nothing (an empty password opens
// nothing); one given a password there switches in with that one only,
// changes it with 修改密码 and from then on needs the new one; 001 is
// refused an empty or wrong password all along. Typed and clicked as an
// operator does.
#include "RoadSupport.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/MycxDBLookupEdit.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWrong = QStringLiteral("用户名或者密码错误！");
const QString kLockWrong = QStringLiteral("您的密码/管理员密码不正确，请重新输入！");

// Types into the dialog's boxes and clicks OK; the text of the box that
// answers, empty when the dialog took it.
QString TypeAndConfirm(QWidget *form, const QList<std::pair<QString, QString>> &typing)
{
    ModalChain box({Press(QMessageBox::Ok)});
    for (const auto &[control, text] : typing)
        KeyIn(form, control, text);
    MouseClick(form, QStringLiteral("btnOK"));
    return box.Texts().value(0);
}

// 切换用户 with each code and password in turn until one is taken; the
// answers, "" for the one taken.
QStringList Switch(TfrmF_Main *window, const QList<std::pair<QString, QString>> &tries)
{
    QStringList answers;
    ModalAnswer dialog([&](QWidget *form) {
        for (const auto &[code, password] : tries) {
            answers << TypeAndConfirm(form,
                                      {{QStringLiteral("edtCODE"), code}, {QStringLiteral("edtPassWord"), password}});
            if (!form->isVisible())
                return;
        }
        form->close();
    });
    ClickQuickBar(window, QStringLiteral("btnReLogin"));
    EXPECT_TRUE(dialog.answered());
    return answers;
}

// The lock (锁屏) tried with each password until one opens it.
QStringList Unlock(TfrmF_Main *window, const QStringList &tries)
{
    QStringList answers;
    ModalAnswer lock([&](QWidget *form) {
        for (const QString &password : tries) {
            answers << TypeAndConfirm(form, {{QStringLiteral("edtPass"), password}});
            if (!form->isVisible())
                return;
        }
    });
    ClickQuickBar(window, QStringLiteral("btnLock"));
    EXPECT_TRUE(lock.answered());
    return answers;
}

// A new employee made in 员工档案: code, name and password typed, the shop
// picked through its lookup; the texts of the boxes the save shows.
QStringList NewEmployee(TfrmBaseList *employees, const QString &code, const QString &name, const QString &password)
{
    ModalChain chain({[&](QWidget *form) {
                          KeyIn(form, QStringLiteral("edtCODE"), code);
                          KeyIn(form, QStringLiteral("edtNAME"), name);
                          KeyIn(form, QStringLiteral("edtPASSWORD"), password);
                          QTest::mouseClick(Find<TMycxDBLookupEdit>(form, QStringLiteral("edtT_L_SHOP_ID"))->Button(),
                                            Qt::LeftButton);
                          MouseClick(form, QStringLiteral("btnOK"));
                      },
                      [](QWidget *lookup) { MouseClick(lookup, QStringLiteral("btnOK")); }, Press(QMessageBox::Ok)});
    MouseClick(employees, QStringLiteral("btnNew"));
    return chain.Texts().mid(2);
}

}   // namespace

TEST(NewOperatorRoad, ANewOperatorSwitchesInOnlyWithThePasswordTheStaffEditorGaveHim)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto stored = [&db](const char *code) {
        return db->query(QStringLiteral("select PASSWORD from T_L_EMPLOY where CODE='%1'").arg(QLatin1String(code)))
            .rows.value(0)
            .value(0);
    };

    TfrmBaseList *employees = OpenListFromMenu(window, QStringLiteral("员工档案"));
    ASSERT_NE(employees, nullptr);
    EXPECT_EQ(NewEmployee(employees, QStringLiteral("002"), QStringLiteral("王五"), QString()),
              QStringList{QStringLiteral("恭喜，数据保存成功\n该操作员未设置密码，设置密码后才能登录！")});
    EXPECT_TRUE(stored("002").isNull());
    EXPECT_EQ(NewEmployee(employees, QStringLiteral("003"), QStringLiteral("李三"), QStringLiteral("li3")),
              QStringList{QStringLiteral("恭喜，数据保存成功")});

    EXPECT_EQ(Switch(window, {{"001", ""}, {"001", "wrong"}, {"002", "x"}, {"002", ""}}),
              (QStringList{kWrong, kWrong, kWrong, kWrong}));
    EXPECT_EQ(AppInfo.GetString(QStringLiteral("UserID")), QStringLiteral("-1"));
    EXPECT_EQ(Switch(window, {{"003", ""}, {"003", "wang5"}, {"003", "li3"}}), (QStringList{kWrong, kWrong, ""}));
    EXPECT_EQ(AppInfo.GetString(QStringLiteral("UserName")), QStringLiteral("李三"));
    EXPECT_EQ(Unlock(window, {"x", "", "li3"}), (QStringList{kLockWrong, kLockWrong, ""}));

    QString changed;
    OnMenuForm(window, QStringLiteral("TfrmSetPass"), [&changed](QWidget *form) {
        changed = TypeAndConfirm(form, {{QStringLiteral("edtPass"), QStringLiteral("li3")},
                                        {QStringLiteral("edtNewPass"), QStringLiteral("san3")},
                                        {QStringLiteral("edtRePass"), QStringLiteral("san3")}});
        if (form->isVisible())   // a refused change keeps it open
            form->close();
    });
    EXPECT_EQ(changed, QStringLiteral("密码修改成功，下次登录生效！"));
    EXPECT_TRUE(stored("003").toString().startsWith(QStringLiteral("pbkdf2-sha256$")));

    EXPECT_EQ(Unlock(window, {"li3", "san3"}), (QStringList{kLockWrong, ""}));
    EXPECT_EQ(Switch(window, {{"003", "li3"}, {"003", "san3"}}), (QStringList{kWrong, ""}));
    EXPECT_EQ(Switch(window, {{"001", ""}, {"001", "306142"}}), (QStringList{kWrong, ""}));
    EXPECT_EQ(AppInfo.GetString(QStringLiteral("UserID")), QStringLiteral("-1"));
    ASSERT_TRUE(run.Exit());
}
