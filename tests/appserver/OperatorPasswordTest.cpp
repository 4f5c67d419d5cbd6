// 员工档案's password box at a network workstation of a real tessvik-server:
// an operator holding the operators' edit right gives a new operator a first
// password, who then logs in with it through the network login; he resets a
// forgotten one, and an empty box leaves a password as it is. An operator
// holding only the right to add operators gets no box to type into. A save
// the server refuses says why.
#include "ServerFixture.h"

#include "core/data/Config.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/login/forms/F_LoginM.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QLineEdit>
#include <QTest>

namespace {

const QString kSaved = QStringLiteral("恭喜，数据保存成功");
// A new operator saved without a password is told he cannot log in yet.
const QString kSavedWithoutPassword = kSaved + QStringLiteral("\n该操作员未设置密码，设置密码后才能登录！");
const QString kWrong = QStringLiteral("用户名或者密码错误！");

class OperatorPasswordTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port));
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
            "('103', 'HR', N'人事', PWDENCRYPT('PH'), 0, '-1'), ('104', 'NW', N'新手', PWDENCRYPT('PN'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values ('r1', '103', 'T_L_EMPLOY'), "
            "('r2', '103', 'T_L_EMPLOY_NEW'), ('r3', '103', 'T_L_EMPLOY_EDIT'), ('r4', '104', 'T_L_EMPLOY'), "
            "('r5', '104', 'T_L_EMPLOY_NEW')");
    }
};

// Opens 员工档案's editor on the operator (empty: a new one), fills it and
// saves with OK; the texts of the boxes the save shows.
QStringList EditOperator(const QString &id, const std::function<void(QWidget *)> &fill)
{
    Param.Insert("ModName", "T_L_EMPLOY");
    Param.Insert("SelID", id);
    QStringList texts;
    ModalAnswer editor(
        [&](QWidget *form) {
            fill(form);
            texts = ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
            if (form->isVisible())
                Click(form, "btnCancel");
        },
        30000);
    ShowFormModal("TfrmBaseEdit");
    EXPECT_TRUE(editor.answered());
    return texts;
}

// A new operator's code, name and password typed, then the head shop picked
// with the lookup.
void NewOperator(QWidget *form, const QString &code, const QString &password)
{
    KeyIn(form, "edtCODE", code);
    KeyIn(form, "edtNAME", QStringLiteral("小七"));
    KeyIn(form, "edtPASSWORD", password);
    ModalAnswer pick([](QWidget *lookup) { Click(lookup, "btnOK"); });
    QTest::mouseClick(Find<TMycxDBLookupEdit>(form, "edtT_L_SHOP_ID")->Button(), Qt::LeftButton);
    EXPECT_TRUE(pick.answered());
}

// The network login dialog with the code and password typed; the text of
// the box it shows, empty when it let the operator in.
QString NetworkLogin(const QString &code, const QString &password)
{
    MainConn->Close();
    TfrmF_LoginM form;
    form.setModal(true);
    int result = mrNone;
    QObject::connect(&form, &QDialog::finished, [&result](int r) { result = r; });
    form.show();
    KeyIn(&form, "edtCODE", code);
    KeyIn(&form, "edtPassWord", password);
    QString text;
    ModalAnswer box(
        [&text](QWidget *modal) {
            text = MessageBoxText(modal);
            modal->close();
        },
        3000);
    Click(&form, "btnOK");
    box.Stop();
    return result == mrOk ? QString() : text;
}

}   // namespace

TEST_F(OperatorPasswordTest, AHolderOfTheEditRightGivesAndResetsPasswordsThatLogInThroughTheServer)
{
    WorkAt("HR", "PH", "103");
    EXPECT_EQ(EditOperator("",
                           [](QWidget *form) {
                               EXPECT_TRUE(Find<QLineEdit>(form, "edtPASSWORD")->isEnabled());
                               NewOperator(form, "007", "qi7");
                               EXPECT_EQ(Find<QLineEdit>(form, "edtPASSWORD")->echoMode(), QLineEdit::Password);
                               Shot(form, "employee-editor.png");
                           }),
              QStringList{kSaved});
    const QString id = Stored("select ID from T_L_EMPLOY where CODE='007'");
    ASSERT_FALSE(id.isEmpty());
    const QString first = Stored("select PASSWORD from T_L_EMPLOY where CODE='007'");
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$")) << first.toStdString();
    EXPECT_EQ(NetworkLogin("007", "wrong"), kWrong);
    EXPECT_EQ(NetworkLogin("007", "qi7"), "");
    EXPECT_EQ(AppInfo.GetString("UserID"), id);

    // A forgotten password is reset by the holder.
    WorkAt("HR", "PH", "103");
    EXPECT_EQ(EditOperator(id, [](QWidget *form) { KeyIn(form, "edtPASSWORD", "ba8"); }), QStringList{kSaved});
    EXPECT_EQ(NetworkLogin("007", "qi7"), kWrong);
    EXPECT_EQ(NetworkLogin("007", "ba8"), "");

    // An edit with the box left empty keeps the password.
    WorkAt("HR", "PH", "103");
    const QString reset = Stored("select PASSWORD from T_L_EMPLOY where CODE='007'");
    EXPECT_EQ(EditOperator(id,
                           [](QWidget *form) {
                               EXPECT_TRUE(Find<QLineEdit>(form, "edtPASSWORD")->text().isEmpty());
                               KeyIn(form, "edtMOBILE", "13900000007");
                           }),
              QStringList{kSaved});
    EXPECT_EQ(Stored("select MOBILE from T_L_EMPLOY where CODE='007'"), "13900000007");
    EXPECT_EQ(Stored("select PASSWORD from T_L_EMPLOY where CODE='007'"), reset);
    EXPECT_EQ(NetworkLogin("007", "ba8"), "");
}

TEST_F(OperatorPasswordTest, AnOperatorWhoMayOnlyAddOperatorsGetsNoPasswordBox)
{
    WorkAt("NW", "PN", "104");
    EXPECT_EQ(EditOperator("",
                           [](QWidget *form) {
                               EXPECT_FALSE(Find<QLineEdit>(form, "edtPASSWORD")->isEnabled());
                               NewOperator(form, "008", "ba9");
                           }),
              QStringList{kSavedWithoutPassword});
    EXPECT_EQ(Stored("select count(*) from T_L_EMPLOY where CODE='008' and PASSWORD is null"), "1");
}

// Every password check of the desktop at a network workstation asks the
// server's operator check (sessions read no hash): the switch, the lock,
// the administrator check before 数据初始化 and the old password of 修改密码
// each pass with the right password and refuse a wrong one.
TEST_F(OperatorPasswordTest, EveryPasswordCheckOfTheDesktopPassesOnlyWithTheRightPassword)
{
    const QString lockWrong = QStringLiteral("您的密码/管理员密码不正确，请重新输入！");
    const struct {
        const char *what;
        const char *dialog;
        QList<std::pair<const char *, const char *>> typed;
        QStringList shown;   // the boxes after OK; empty: it closed
    } checks[] = {
        {"switch, wrong", "TfrmF_ReLogin", {{"edtCODE", "NW"}, {"edtPassWord", "PX"}}, {kWrong}},
        {"switch, right", "TfrmF_ReLogin", {{"edtCODE", "NW"}, {"edtPassWord", "pn"}}, {}},
        {"lock, wrong", "TfrmF_InputPass", {{"edtPass", "PH"}}, {lockWrong}},
        {"lock, own", "TfrmF_InputPass", {{"edtPass", "PN"}}, {}},
        {"lock, the administrator's", "TfrmF_InputPass", {{"edtPass", "306142"}}, {}},
        {"administrator check, wrong",
         "TfrmF_PassCheck",
         {{"edtPass", "PN"}},
         {QStringLiteral("管理员密码不正确，请重新输入！")}},
        {"administrator check, right", "TfrmF_PassCheck", {{"edtPass", "306142"}}, {}},
        {"password change, wrong old",
         "TfrmSetPass",
         {{"edtPass", "PH"}, {"edtNewPass", "neu4"}, {"edtRePass", "neu4"}},
         {QStringLiteral("旧密码不正确，请重新输入！")}},
        {"password change, right old",
         "TfrmSetPass",
         {{"edtPass", "PN"}, {"edtNewPass", "neu4"}, {"edtRePass", "neu4"}},
         {QStringLiteral("密码修改成功，下次登录生效！")}},
    };
    WorkAt("HR", "PH", "103");
    for (const auto &c : checks) {
        QStringList shown;
        bool closed = false;
        ModalAnswer dialog(
            [&](QWidget *form) {
                for (const auto &[box, text] : c.typed)
                    KeyIn(form, box, text);
                shown = ClickAnswering(form, "btnOK", {QMessageBox::Ok});
                closed = !form->isVisible();
                if (!closed && qstrcmp(c.dialog, "TfrmF_InputPass") == 0) {   // only a password ends the lock
                    KeyIn(form, "edtPass", "306142");
                    Click(form, "btnOK");
                } else if (!closed) {
                    form->close();
                }
            },
            30000);
        ShowFormModal(c.dialog);
        EXPECT_TRUE(dialog.answered()) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(closed, c.shown.isEmpty() || c.shown.first().startsWith(QStringLiteral("密码修改成功"))) << c.what;
    }
    EXPECT_EQ(NetworkLogin("NW", "PN"), kWrong);
    EXPECT_EQ(NetworkLogin("NW", "neu4"), "");
}

// A blank password box counts as an empty one: an edit keeps the password,
// a new operator gets none; and the procedure refuses a blank one sent
// without the box.
TEST_F(OperatorPasswordTest, ABlankPasswordIsNeverStored)
{
    WorkAt("HR", "PH", "103");
    EXPECT_EQ(EditOperator("104", [](QWidget *form) { KeyIn(form, "edtPASSWORD", "   "); }), QStringList{kSaved});
    EXPECT_EQ(EditOperator("", [](QWidget *form) { NewOperator(form, "009", "  "); }),
              QStringList{kSavedWithoutPassword});
    EXPECT_EQ(Stored("select count(*) from T_L_EMPLOY where CODE='009' and PASSWORD is null"), "1");
    WorkAt("HR", "PH", "103");
    QString error;
    EXPECT_FALSE(WorkDB->doSQL("exec PRO_SETPASSWORD '104', NULL, '  '", error));
    EXPECT_TRUE(error.contains(QStringLiteral("新密码不能为空，请输入！"))) << error.toStdString();
    EXPECT_EQ(NetworkLogin("NW", "  "), QStringLiteral("密码不能为空，请输入！"));
    EXPECT_EQ(NetworkLogin("NW", "PN"), "");
}

// The administrator's row is never stopped: the holder of the edit right
// reads the server's reason below the editor's failure text, never its code
// or the table's name, and stops another operator.
TEST_F(OperatorPasswordTest, StoppingTheAdministratorIsRefusedWithTheServersReason)
{
    WorkAt("HR", "PH", "103");
    const auto tickStopped = [](QWidget *form) { Click(form, "edtISSTOP"); };
    EXPECT_EQ(EditOperator("-1", tickStopped),
              QStringList{QStringLiteral("数据保存失败，请联系管理员\n系统默认数据不允许停用！")});
    const auto stopped = [this](const char *id) {
        return Stored(QStringLiteral("select count(*) from T_L_EMPLOY where ID='%1' and ISNULL(ISSTOP,0)<>0")
                          .arg(QLatin1String(id)));
    };
    EXPECT_EQ(stopped("-1"), "0");
    EXPECT_EQ(EditOperator("104", tickStopped), QStringList{kSaved});
    EXPECT_EQ(stopped("104"), "1");
}

// 停用 ticked or cleared in the editor is stored as the number the login's
// check compares (ISNULL(ISSTOP,0)=0), in both modes, whatever the row held
// before; the operator stopped at a network workstation no longer logs in.
TEST_F(OperatorPasswordTest, TheStopBoxIsStoredAsANumberAndStopsTheOperator)
{
    MainConn->Direct().executeNative("CREATE VIEW V_STORED_STOP AS SELECT ID, typeof(ISSTOP) || ':' || "
                                     "quote(ISSTOP) AS KIND FROM T_L_EMPLOY");
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, T_L_SHOP_ID) values "
                               "('105', 'NS', N'未定', PWDENCRYPT('PS'), '-1')");
    const struct {
        const char *what;
        bool network;
        const char *id;
        const char *stored;
    } cases[] = {
        {"standalone, held NULL", false, "105", "integer:1"},
        {"standalone, cleared again", false, "105", "integer:0"},
        {"network, held 0", true, "104", "integer:1"},
        {"network, cleared again", true, "104", "integer:0"},
        {"network, stopped for good", true, "104", "integer:1"},
    };
    for (const auto &c : cases) {
        if (c.network)
            WorkAt("HR", "PH", "103");
        EXPECT_EQ(EditOperator(c.id, [](QWidget *form) { Click(form, "edtISSTOP"); }), QStringList{kSaved}) << c.what;
        EXPECT_EQ(Stored(QStringLiteral("select KIND from V_STORED_STOP where ID='%1'").arg(c.id)), c.stored) << c.what;
    }
    EXPECT_EQ(NetworkLogin("NW", "PN"), kWrong);
    EXPECT_EQ(NetworkLogin("HR", "PH"), "");
}
