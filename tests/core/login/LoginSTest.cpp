#include "LoginTestSupport.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/ProgramFolder.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

const QString kWrongLogin = QString::fromUtf8("用户名或者密码错误！");

// Opens the login, types code and password and clicks OK; further steps
// answer the windows the login opens.
void RunLogin(const QString &code, const QString &password, QList<ModalScript::Step> more = {},
              ModalScript **scriptOut = nullptr)
{
    QList<ModalScript::Step> steps{[=](QWidget *form) {
        SetText(form, "edtCODE", code);
        SetText(form, "edtPassWord", password);
        Click(form, "btnOK");
        if (form->isVisible())
            Click(form, "btnCancel");
    }};
    steps += more;
    auto *script = new ModalScript(steps);
    ShowFormModal("TfrmF_LoginS");
    script->stop();
    if (scriptOut)
        *scriptOut = script;
    else
        delete script;
}

bool Attached()
{
    return SqlServer(ProgramPath("Data")).databases().contains("PV_TESSVIK", Qt::CaseInsensitive);
}

}

TEST_F(FreshProgramFolderTest, LoginAttachesTheShippedDatabaseAndFillsTheOperator)
{
    ASSERT_FALSE(Attached());
    ModalScript *script = nullptr;
    RunLogin("001", "306142", {}, &script);
    std::unique_ptr<ModalScript> owner(script);

    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_TRUE(script->messages().isEmpty()) << script->messages().join('|').toStdString();
    EXPECT_TRUE(Attached());
    EXPECT_EQ(MainConn->Tag, 1);
    EXPECT_EQ(MainConn->Param("Database"), "PV_TESSVIK");
    EXPECT_EQ(AppInfo.GetString("UserID"), "-1");
    EXPECT_EQ(AppInfo.GetString("CODE"), "001");
    EXPECT_EQ(AppInfo.GetString("UserName"), QString::fromUtf8("系统管理员"));
    EXPECT_EQ(AppInfo.GetString("T_L_SHOP_ID"), "-1");
    EXPECT_EQ(AppInfo.GetString("T_L_SHOP_NAME"), QString::fromUtf8("总店"));
    EXPECT_TRUE(AppInfo.GetString("Password").isEmpty());
    EXPECT_EQ(LogRows("-1"), QStringList{QString::fromUtf8("1:登陆系统")});
    // The sa password stays out of Config.ini.
    EXPECT_FALSE(home.readText("Config.ini").contains("qomtiv"));
    EXPECT_EQ(AppInfo.GetString("DBPassword"), "qomtiv");
}

TEST_F(FreshProgramFolderTest, RefusalsKeepTheDialogOpen)
{
    RunLogin("001", "306142");   // attaches, so operators can be added
    AddOperator("E3", "003", "stopped", "pw3", true);
    AddOperator("E4", "004", "quote", "it's");
    struct Case {
        const char *label;
        QString code;
        QString password;
        QString message;
    };
    const QList<Case> cases{
        {"empty code", "  ", "306142", QString::fromUtf8("工号不能为空，请输入！")},
        {"empty password", "001", " ", QString::fromUtf8("密码不能为空，请输入！")},
        {"unsafe word", "001", "select", QString::fromUtf8("工号、密码中含由非法字符！")},
        {"wrong password", "001", "306143", kWrongLogin},
        {"stopped operator", "003", "pw3", kWrongLogin},
        {"quote injection", "001' OR 'a'='a", "x' OR 'a'='a", kWrongLogin},
        {"stored password with a quote", "004", "it's", kWrongLogin},
    };
    for (const Case &c : cases) {
        AppInfo.Insert("UserID", QString());
        ModalScript *script = nullptr;
        RunLogin(c.code, c.password, {}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_EQ(script->messages(), QStringList{c.message}) << c.label;
        EXPECT_EQ(Param.GetInteger("ModalResult"), 2) << c.label;
        EXPECT_TRUE(AppInfo.GetString("UserID").isEmpty()) << c.label;
    }
    EXPECT_EQ(LogRows("-1").size(), 1);
}

TEST_F(FreshProgramFolderTest, QuotesAreRemovedAndLetterCaseIgnored)
{
    RunLogin("001", "306142");   // attaches, so operators can be added
    AddOperator("E5", "005", "mixed", "Abc");
    AddOperator("E6", "006", "quoted", "its");
    for (const auto &[code, password, id] : {std::tuple{"005", "aBC", "E5"}, std::tuple{"0'06", "it's", "E6"}}) {
        ModalScript *script = nullptr;
        RunLogin(code, password, {}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1) << code;
        EXPECT_EQ(AppInfo.GetString("UserID"), id);
    }
}

TEST_F(FreshProgramFolderTest, ConnectFailureAsksForTheSaPassword)
{
    AppInfo.Insert("ServerIP", "10.9.8.7");   // not this computer: the engine refuses
    // Cancelled: the login stays open and Param InputDBPass is untouched.
    Param.Insert("InputDBPass", "before");
    ModalScript *script = nullptr;
    RunLogin("001", "306142", {[](QWidget *dbPass) {
                  EXPECT_EQ(dbPass->windowTitle(), QString::fromUtf8("请输入数据库账户sa的登录密码"));
                  SetText(dbPass, "edtPass", "typed");
                  Click(dbPass, "btnCancel");
              }},
             &script);
    std::unique_ptr<ModalScript> owner(script);
    EXPECT_TRUE(owner->unexpected().isEmpty());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    EXPECT_EQ(Param.GetString("InputDBPass"), "before");
    EXPECT_FALSE(home.readText("ErrorLog.txt").isEmpty());
    EXPECT_FALSE(home.readText("ErrorLog.txt").contains("qomtiv"));

    // Accepted: the typed password is used and the login runs again.
    RunLogin("001", "306142", {[](QWidget *dbPass) {
                  AppInfo.Insert("ServerIP", "127.0.0.1");
                  SetText(dbPass, "edtPass", "newSaPass");
                  Click(dbPass, "btnOK");
              }},
             &script);
    owner.reset(script);
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(AppInfo.GetString("DBPassword"), "newSaPass");
    EXPECT_EQ(MainConn->Param("Password"), "newSaPass");
    EXPECT_FALSE(home.readText("Config.ini").contains("newSaPass"));
}

TEST_F(FreshProgramFolderTest, DamagedOrMissingDatabaseFileIsReportedAndAsksForTheSaPassword)
{
    const QString file = home.file("Data/PV_TESSVIK.mdf");
    QFile::remove(file);
    {
        ModalScript *script = nullptr;
        RunLogin("001", "306142", {[](QWidget *dbPass) { Click(dbPass, "btnCancel"); }}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_TRUE(owner->messages().isEmpty()) << "missing file: no attach is tried";
        EXPECT_TRUE(owner->unexpected().isEmpty());
        EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    }
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    ModalScript *script = nullptr;
    RunLogin("001", "306142", {[](QWidget *dbPass) { Click(dbPass, "btnCancel"); }}, &script);
    std::unique_ptr<ModalScript> owner(script);
    EXPECT_EQ(owner->messages(),
              QStringList{QString::fromUtf8("附加数据库失败，请确认数据库文件存在并且对其有完全的访问权限！")});
    EXPECT_TRUE(owner->unexpected().isEmpty());
    EXPECT_FALSE(Attached());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(FreshProgramFolderTest, PictureShowsTheInitialAccount)
{
    ModalScript script({[](QWidget *form) {
        Click(form, "img1");
        Click(form, "btnCancel");
    }});
    ShowFormModal("TfrmF_LoginS");
    EXPECT_EQ(script.messages(),
              QStringList{QString::fromUtf8("系统初始工号：001，初始密码：306142，进入系统后请自行修改密码！")});
}

TEST_F(FreshProgramFolderTest, EnterMovesToThePasswordAndLogsIn)
{
    ModalScript script({[](QWidget *form) {
        auto *code = Find<QLineEdit>(form, "edtCODE");
        auto *password = Find<QLineEdit>(form, "edtPassWord");
        code->setText("001");
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_TRUE(password->hasFocus());
        password->setText("306142");
        QTest::keyClick(password, Qt::Key_Return);
    }});
    ShowFormModal("TfrmF_LoginS");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(FreshProgramFolderTest, ScreenshotOfTheLoginDialog)
{
    std::unique_ptr<QDialog> form(FindFormClass("TfrmF_LoginS").create(nullptr));
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("用户登录"));
    const QString folder = QStringLiteral(TESSVIK_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(form->grab().save(folder + "/TfrmF_LoginS.png"));
}
