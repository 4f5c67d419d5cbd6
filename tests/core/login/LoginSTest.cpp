/*
 * End-to-end tests of the standalone login dialog TfrmF_LoginS. A ModalScript answers the dialog
 * once it is shown, by filling edtCODE and edtPassWord and clicking, and it collects the message
 * boxes that appear. Param's ModalResult ends as 1 after a login and as 2 after a refusal or
 * cancel. The FreshProgramFolderTest tests start from a folder where the shipped database is not
 * yet attached, so the first login attaches it. The DamagedStartup tests build their own folders,
 * each with one damaged file or folder, and check that the start shows one message naming it and
 * leaves the files unchanged.
 */
#include "LoginTestSupport.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/ShopDatabase.h"
#include "platform/base/ProgramFolder.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// Shown for a wrong password, and also for a stopped operator and for the quoted inputs below.
const QString kWrongLogin = QString::fromUtf8("用户名或者密码错误！");

// Types code and password into the login and clicks OK; cancels when the
// login stays open.
ModalScript::Step LoginStep(const QString &code, const QString &password)
{
    // Captures by value because the step is stored in the script and run only once the dialog
    // shows.
    return [=](QWidget *form) {
        SetText(form, "edtCODE", code);
        SetText(form, "edtPassWord", password);
        Click(form, "btnOK");
        // A refused login leaves the dialog open; cancelling it lets ShowFormModal return instead
        // of waiting.
        if (form->isVisible())
            Click(form, "btnCancel");
    };
}

// Opens the login with LoginStep; further steps answer the windows the
// login opens.
void RunLogin(const QString &code, const QString &password, QList<ModalScript::Step> more = {},
              ModalScript **scriptOut = nullptr)
{
    QList<ModalScript::Step> steps{LoginStep(code, password)};
    steps += more;
    // Made on the heap so a caller can keep it through scriptOut and read its messages; otherwise
    // it is deleted here.
    auto *script = new ModalScript(steps);
    ShowFormModal("TfrmF_LoginS");
    // The script is stopped before its messages are read or it is deleted.
    script->stop();
    if (scriptOut)
        *scriptOut = script;
    else
        delete script;
}

bool Attached()
{
    // Attached means the engine in Data lists the database, in any letter case.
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

// The engine checks the whole file before it attaches it, which takes long
// on a large one: the window's timers go on meanwhile. Here the catalogue
// is held by another writer until a timer of the window lets it go.
TEST_F(FreshProgramFolderTest, TheWindowGoesOnWhileTheShippedDatabaseIsAttached)
{
    const SqlServer engine(ProgramPath("Data"));
    ASSERT_TRUE(engine.databases().contains("master", Qt::CaseInsensitive));
    std::unique_ptr<SqlConnection> catalogue = engine.connect("master");
    // An open transaction on master holds the catalogue, so the attach has to wait. The optional
    // lets the timer end that transaction with reset().
    std::optional<SqlTransaction> held(std::in_place, *catalogue);
    bool firedBeforeTheAttach = false;
    ModalScript script({[&](QWidget *form) {
        // This can only fire while the attach waits if the dialog's event loop keeps running, and
        // firedBeforeTheAttach records whether it did.
        QTimer::singleShot(0, form, [&] {
            firedBeforeTheAttach = !Attached();
            held.reset();
        });
        // The timer is queued before the click, so it is already pending while the click waits on
        // the attach.
        LoginStep("001", "306142")(form);
    }});
    ShowFormModal("TfrmF_LoginS");
    script.stop();
    EXPECT_TRUE(firedBeforeTheAttach);
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join('|').toStdString();
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_TRUE(Attached());
}

// A first attach that takes more than a moment says what it waits on, with
// the busy bar, and the dialog takes keys again once it is done. The held
// catalogue slows the attach until the notice has been seen.
TEST_F(FreshProgramFolderTest, ALongAttachSaysWhatItWaitsOnAndKeysAreTakenAfter)
{
    const SqlServer engine(ProgramPath("Data"));
    std::unique_ptr<SqlConnection> catalogue = engine.connect("master");
    std::optional<SqlTransaction> held(std::in_place, *catalogue);
    QString shown;
    bool busyBar = false;
    bool hiddenAfter = false;
    QList<int> boxHeights;   // before the click, while waiting, after
    ModalScript script({[&](QWidget *form) {
        auto *label = Find<QLabel>(form, "lblWait");
        auto *bar = Find<QProgressBar>(form, "barWait");
        auto *code = Find<QLineEdit>(form, "edtCODE");
        EXPECT_FALSE(label->isVisible());
        boxHeights << code->height();
        auto *watch = new QTimer(form);
        // After 30 seconds the catalogue is let go even if the label never shows, so the test ends
        // on its assertions instead of hanging.
        QDeadlineTimer giveUp(30 * 1000);   // the notice comes after a moment, not this
        // Polls every 10 ms until the waiting row is visible.
        QObject::connect(watch, &QTimer::timeout, form, [&, watch, label, bar, code, giveUp] {
            if (!label->isVisible() && !giveUp.hasExpired())
                return;
            QCoreApplication::sendPostedEvents();   // the layout follows the row shown
            boxHeights << code->height();
            shown = label->text();
            busyBar = bar->isVisible() && bar->maximum() == 0;
            watch->stop();
            // Letting the catalogue go allows the held-up attach to finish.
            held.reset();
        });
        watch->start(10);
        SetText(form, "edtCODE", "001");
        SetText(form, "edtPassWord", "306143");
        Click(form, "btnOK");   // the wrong password keeps the dialog open
        // Read right after the refused click: both the label and the bar must be hidden again.
        hiddenAfter = !label->isVisible() && !bar->isVisible();
        QCoreApplication::sendPostedEvents();
        boxHeights << code->height();
        // The second try uses Enter in the password box, so it also shows the dialog takes keys
        // after the wait.
        KeyIn(form, "edtPassWord", "306142");
        QTest::keyClick(Find<QLineEdit>(form, "edtPassWord"), Qt::Key_Return);
    }});
    ShowFormModal("TfrmF_LoginS");
    script.stop();
    EXPECT_EQ(shown, QString::fromUtf8("正在检查数据库…"));
    EXPECT_TRUE(busyBar);
    EXPECT_TRUE(hiddenAfter);
    // The boxes keep their height while the waiting row shows.
    ASSERT_EQ(boxHeights.size(), 3);
    EXPECT_EQ(boxHeights[1], boxHeights[0]);
    EXPECT_EQ(boxHeights[2], boxHeights[0]);
    // The correct retry shows nothing, so the wrong-password message is the only one.
    EXPECT_EQ(script.messages(), QStringList{kWrongLogin});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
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
    // The blank code and the blank password are refused once trimmed. Operator 004's stored
    // password keeps its quote, so the typed "it's" loses the quote and no longer matches.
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
        // Cleared before each case, so a login that wrongly succeeded would leave a UserID behind.
        AppInfo.Insert("UserID", QString());
        ModalScript *script = nullptr;
        RunLogin(c.code, c.password, {}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_EQ(script->messages(), QStringList{c.message}) << c.label;
        EXPECT_EQ(Param.GetInteger("ModalResult"), 2) << c.label;
        EXPECT_TRUE(AppInfo.GetString("UserID").isEmpty()) << c.label;
    }
    // Only the first login wrote a log row; refusals add none.
    EXPECT_EQ(LogRows("-1").size(), 1);
}

TEST_F(FreshProgramFolderTest, QuotesAreRemovedAndLetterCaseIgnored)
{
    RunLogin("001", "306142");   // attaches, so operators can be added
    AddOperator("E5", "005", "mixed", "Abc");
    AddOperator("E6", "006", "quoted", "its");
    // "aBC" matches "Abc" because letter case is ignored. "0'06" and "it's" match 006 and "its"
    // once their quotes are removed.
    for (const auto &[code, password, id] : {std::tuple{"005", "aBC", "E5"}, std::tuple{"0'06", "it's", "E6"}}) {
        ModalScript *script = nullptr;
        RunLogin(code, password, {}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1) << code;
        EXPECT_EQ(AppInfo.GetString("UserID"), id);
    }
}

TEST_F(FreshProgramFolderTest, StandaloneLoginOpensTheEngineOfThisComputerWhateverServerIPSays)
{
    // A remote address and this host's name both must still lead to the engine of this computer.
    for (const QString &serverIP : {QStringLiteral("192.168.1.20"), QHostInfo::localHostName()}) {
        AppInfo.Insert("ServerIP", serverIP);
        // Closed, so that each login has to open the connection itself.
        MainConn->Close();
        ModalScript *script = nullptr;
        RunLogin("001", "306142", {}, &script);
        std::unique_ptr<ModalScript> owner(script);
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1) << serverIP.toStdString();
        EXPECT_TRUE(owner->messages().isEmpty()) << owner->messages().join('|').toStdString();
        EXPECT_TRUE(owner->unexpected().isEmpty()) << owner->unexpected().join('|').toStdString();
        EXPECT_TRUE(home.readText("ErrorLog.txt").contains(serverIP)) << "the value of network mode is noted";
    }
    // The key keeps its value for network mode.
    EXPECT_EQ(AppInfo.GetString("ServerIP"), QHostInfo::localHostName());
}

namespace {

// Gives an empty array for a file that cannot be read, so a file missing both before and after the
// start compares equal.
QByteArray Bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes over bytes in place without truncating, so the rest of the file is kept.
void Overwrite(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(at);
    f.write(bytes);
}

void Replace(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray Garbage(int size)
{
    // Built from a fixed formula, so every run gets the same bytes, starting 7, 158, 53.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 151 + 7) % 256);
    return bytes;
}

// What the standalone start said on the program folder, logging in as the
// initial operator; the connection is closed after it.
struct StartSaid {
    QStringList messages;
    QStringList unexpected;
};

StartSaid StandaloneStart()
{
    // Fresh globals and LoadConfig make the start read this folder's Config.ini the way a real
    // start does.
    CreateGlobals();
    MainConn->Close();
    ModalScript script({LoginStep("001", "306142")});
    LoadConfig();
    ShowFormModal("TfrmF_LoginS");
    script.stop();
    // Closed so that the next case begins with no open connection.
    MainConn->Close();
    return {script.messages(), script.unexpected()};
}

}   // namespace

// Each damaged start-up names its cause and never asks for the sa password.
TEST(DamagedStartup, EachShowsItsOwnMessageAndChangesNoFile)
{
    const QString shipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile;
    const auto copied = [&](const TempProgramFolder &home) {
        QDir().mkpath(home.file("Data"));
        QFile::copy(shipped, home.file("Data/PV_TESSVIK.mdf"));
        // The copy gets owner read and write rights so the engine can open it for writing.
        QFile::setPermissions(home.file("Data/PV_TESSVIK.mdf"), QFile::ReadOwner | QFile::WriteOwner);
    };
    // Attaching once records the database in master, so the start takes the already-attached path.
    // Copying alone leaves it to the first attach, and the two truncated cases expect different
    // messages.
    const auto attachedOnce = [&](const TempProgramFolder &home) {
        copied(home);
        SqlServer(home.file("Data")).attachDatabase("PV_TESSVIK", home.file("Data/PV_TESSVIK.mdf"));
    };
    const auto cutInHalf = [&](const TempProgramFolder &home) {
        // Cuts the file to half the shipped size.
        QFile::resize(home.file("Data/PV_TESSVIK.mdf"), QFileInfo(shipped).size() / 2);
    };
    struct Case {
        const char *label;
        std::function<void(const TempProgramFolder &)> damage;
        QString message;   // the start of the message shown; the file named follows from it
        QString file;
        bool logsIn;
    };
    const QList<Case> cases{
        {"truncated attached database",
         [&](const TempProgramFolder &home) {
             attachedOnce(home);
             cutInHalf(home);
         },
         "数据库文件“", "Data/PV_TESSVIK.mdf", false},
        {"truncated database not attached yet",
         [&](const TempProgramFolder &home) {
             copied(home);
             cutInHalf(home);
         },
         "附加数据库失败！\n数据库文件“", "Data/PV_TESSVIK.mdf", false},
        {"flipped header bytes",
         [&](const TempProgramFolder &home) {
             attachedOnce(home);
             // Overwrites the first bytes of the file's header.
             Overwrite(home.file("Data/PV_TESSVIK.mdf"), 0, "SQLitf fornat 3");
         },
         "数据库文件“", "Data/PV_TESSVIK.mdf", false},
        {"garbage master.mdf",
         [&](const TempProgramFolder &home) {
             attachedOnce(home);
             Replace(home.file("Data/master.mdf"), Garbage(8192));
         },
         "数据库目录文件“", "Data/master.mdf", false},
        {"Data is not a writable folder",
         [&](const TempProgramFolder &home) { Replace(home.file("Data"), "not a folder"); }, "数据文件夹“", "Data",
         false},
        {"missing database file", [&](const TempProgramFolder &home) { QDir().mkpath(home.file("Data")); },
         "找不到数据库文件“", "Data/PV_TESSVIK.mdf", false},
        {"garbage Config.ini",
         [&](const TempProgramFolder &home) {
             attachedOnce(home);
             Replace(home.file("Config.ini"), Garbage(4096));
         },
         "配置文件“", "Config.ini", true},
    };
    // Registers the shop database's routines only if the catalogue lacks them, since the catalogue
    // is global to the process.
    if (!RoutineCatalog::global().find(ShopDatabase::kName))
        ShopDatabase::RegisterRoutines();
    for (const Case &c : cases) {
        TempProgramFolder home;
        // Written before the damage, so the garbage Config.ini case can replace it.
        Replace(home.file("Config.ini"), "[Version]\nbSingle=1\n");
        c.damage(home);
        // Taken after the damage and compared after the start, which shows the start rewrote
        // neither file.
        const QByteArray configBefore = Bytes(home.file("Config.ini"));
        const QByteArray damagedBefore = Bytes(home.file(c.file));
        const StartSaid said = StandaloneStart();

        const QString shown = QDir::toNativeSeparators(home.file(c.file));
        ASSERT_FALSE(said.messages.isEmpty()) << c.label;
        // The message starts with the case's prefix, then the native path of the damaged file and
        // the closing quote mark.
        EXPECT_TRUE(said.messages.first().startsWith(c.message + shown + "”"))
            << c.label << ": " << said.messages.first().toStdString();
        EXPECT_EQ(said.messages.size(), 1) << c.label << ": " << said.messages.join('|').toStdString();
        EXPECT_TRUE(said.unexpected.isEmpty()) << c.label << ": " << said.unexpected.join('|').toStdString();
        // Only the garbage Config.ini still logs in; every other damage ends in a refusal.
        EXPECT_EQ(Param.GetInteger("ModalResult"), c.logsIn ? 1 : 2) << c.label;
        EXPECT_EQ(Bytes(home.file("Config.ini")), configBefore) << c.label;
        EXPECT_EQ(Bytes(home.file(c.file)), damagedBefore) << c.label;
    }
}

// A program folder on a full disk: the start names the full disk, since
// ErrorLog.txt, on the same disk, cannot take the reason.
TEST(DamagedStartup, AFullDiskIsNamed)
{
    TempProgramFolder home;
    SmallDisk disk(home.path(), 8);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (mount -t tmpfs needs root)";
    Replace(home.file("Config.ini"), "[Version]\nbSingle=1\n");
    QDir().mkpath(home.file("Data"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile,
                            home.file("Data/PV_TESSVIK.mdf")));
    QFile::setPermissions(home.file("Data/PV_TESSVIK.mdf"), QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(home.file("Data")).attachDatabase("PV_TESSVIK", home.file("Data/PV_TESSVIK.mdf"));
    // Filled after the attach, so the database is in place but the disk has no room left.
    disk.Fill();
    if (!RoutineCatalog::global().find(ShopDatabase::kName))
        ShopDatabase::RegisterRoutines();
    EXPECT_EQ(StandaloneStart().messages,
              QStringList{QStringLiteral("数据文件夹“%1”所在的磁盘已满！\n请腾出磁盘空间后重新登录。")
                              .arg(QDir::toNativeSeparators(home.file("Data")))});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(FreshProgramFolderTest, PictureShowsTheInitialAccount)
{
    ModalScript script({[](QWidget *form) {
        // Clicking the picture shows the initial account as a message box.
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
        // Enter in the code box is expected to move focus to the password box rather than log in.
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_TRUE(password->hasFocus());
        password->setText("306142");
        QTest::keyClick(password, Qt::Key_Return);
    }});
    ShowFormModal("TfrmF_LoginS");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(FreshProgramFolderTest, TheLoginDialogShowsEveryCaptionWhole)
{
    std::unique_ptr<QDialog> form(FindFormClass("TfrmF_LoginS").create(nullptr));
    // Kept from deleting itself on close, so the unique_ptr stays its only owner.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("用户登录"));
    // Saves an image of the dialog under this name.
    Shot(form.get(), "TfrmF_LoginS.png");
    // Lists the controls whose captions are cut or lie outside the dialog; none are expected.
    EXPECT_EQ(CutOrOutsideControls(form.get()), QStringList());
}
