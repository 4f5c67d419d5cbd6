// The settings forms on the database copy: the system settings' show rules,
// OK with the repeated-mobile rule and the SMS balance query against a
// gateway on 127.0.0.1; the company form; the bill number form; the About
// box and the splash.
#include "screens/ScreensDatabaseTest.h"
#include "tests/platform/net/LocalHttpServer.h"

#include "admin/forms/F_Corp.h"
#include "admin/forms/F_SysSet.h"
#include "core/data/AccountOptions.h"
#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/ui/NumericEdit.h"
#include "screens/RecordChecks.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Opens one settings form at a time on the database copy; the form is held through its TfrmF_OPT
// base, so each Open replaces the previous one.
class SettingsFormsTest : public ScreensDatabaseTest {
protected:
    void TearDown() override
    {
        form.reset();
        // Resets the AppInfo keys these tests set to an empty QVariant, so later tests do not see
        // them.
        for (const char *key : {"OnlyIC", "HotKeyStr1", "CorpName", "ProductName", "WebAddr", "Link"})
            AppInfo.Insert(QString::fromLatin1(key), QVariant());
        ScreensDatabaseTest::TearDown();
    }

    // The cast holds because form was just made as a Form; ModName names the table the form loads.
    template <typename Form> Form &Open(const QString &table)
    {
        Param.Insert("ModName", table);
        form = std::make_unique<Form>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return static_cast<Form &>(*form);
    }

    QCheckBox *Check(const QString &name) { return Find<QCheckBox>(form.get(), name); }

    // Uses isHidden rather than isVisible, since in Qt a control on a tab that is not shown is not
    // visible, even when the form leaves it shown.
    bool Visible(const QString &name) { return !Find<QWidget>(form.get(), name)->isHidden(); }

    std::unique_ptr<TfrmF_OPT> form;
};

}   // namespace

TEST_F(SettingsFormsTest, TheShowRulesFollowConfigAppInfoAndTheDictionary)
{
    // OnlyIC makes the IC box checked and disabled, although the stored UseIC is '0'.
    AppInfo.Insert("OnlyIC", 1);
    AppInfo.Insert("HotKeyStr1", "Ctrl+F9");
    Run("update T_F_ACCOPT set VALUE='0' where NAME='UseIC'");
    Run("update T_F_ACCOPT set VALUE='0' where NAME='MobileRepeat'");
    // The mobile box follows this dictionary flag, not the stored MobileRepeat of '0';
    // RefreshDictCaches makes the form read the changed row.
    Run("update T_DD_COL_TABLE set ISNOTREPEAT=1 where MOD='T_L_CLIENT' and COL='MOBILE'");
    RefreshDictCaches();
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    EXPECT_EQ(form->windowTitle(), "系统设置");
    EXPECT_TRUE(Check("chkUseIC")->isChecked());
    EXPECT_FALSE(Check("chkUseIC")->isEnabled());
    EXPECT_EQ(Check("chkFormTop")->text(), "启用Ctrl+F9键呼出窗口并置顶/最小化窗口");
    EXPECT_TRUE(Check("chkMobileRepeat")->isChecked());
    // Without the Config.ini key both controls stay hidden; the key written at the end of the test
    // shows them at the next opening.
    EXPECT_FALSE(Visible("edtCLEARSPECIALJFDAY"));
    EXPECT_FALSE(Visible("lblClearJF1"));
    auto *tabs = Find<QTabWidget>(form.get(), "pgc1");
    EXPECT_EQ(tabs->count(), 9);
    // Shoots each of the nine tabs in turn, then goes back to the first for the merchant checks.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        Shot(form.get(), (QByteArray("settings-tab") + QByteArray::number(tab + 1) + ".png").constData());
    }
    tabs->setCurrentIndex(0);

    // The seed chooses the ordinary merchant.
    EXPECT_TRUE(Visible("edtWXAppID") && Visible("lblWXSecret") && !Visible("edtWXSubShop"));
    // The special merchant hides the app ID, shop ID and secret and shows the sub-shop box; the
    // simple merchant shows the shop ID again without the sub-shop label.
    Find<QRadioButton>(form.get(), "rdbSpecialShop")->click();
    EXPECT_TRUE(!Visible("edtWXAppID") && !Visible("edtWXSHOPID") && !Visible("lblWXSecret")
                && Visible("edtWXSubShop"));
    Find<QRadioButton>(form.get(), "rdbSimpleShop")->click();
    EXPECT_TRUE(Visible("edtWXSHOPID") && !Visible("lblWXSubShop"));

    ASSERT_TRUE(WriteIniString("Config.ini", "Login", "CLEARSPECIALJFDAY", "1"));
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    EXPECT_TRUE(Visible("edtCLEARSPECIALJFDAY") && Visible("lblClearJF1") && Visible("lblClearJF2"));
}

TEST_F(SettingsFormsTest, OkSavesAndMakesTheMemberFormRefuseARepeatedMobileAtOnce)
{
    Run("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values('m1', 'M1', 'A', '13800000001')");
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    // The seed leaves the repeated-mobile rule off, so checking the box is a change the save must
    // write.
    EXPECT_FALSE(Check("chkMobileRepeat")->isChecked());
    Check("chkMobileRepeat")->setChecked(true);
    Check("chkShowBar")->setChecked(false);
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='ShowBar'"), "0");
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='MobileRepeat'"), "1");
    // The save also sets ISNOTREPEAT in the dictionary row for the member mobile.
    EXPECT_EQ(Count("select ISNOTREPEAT from T_DD_COL_TABLE where MOD='T_L_CLIENT' and COL='MOBILE'"), 1);

    DBPkg member;
    member.SetConn(MainConn);
    // No cache refresh is called here, so the dictionary that GetColumnDict gives must already
    // hold the rule the save just wrote.
    member.SetDD(GetColumnDict("T_L_CLIENT"));
    QString error;
    // The condition 1=0 opens an empty dataset with the table's columns, ready for the new member
    // to be appended.
    ASSERT_TRUE(member.DBSQL("select * from T_L_CLIENT where 1=0", error)) << error.toStdString();
    member.GetDS()->Append();
    member.GetDS()->FieldByName("ID").SetValue("m2");
    member.GetDS()->FieldByName("MOBILE").SetValue("13800000001");
    // The new member m2 repeats m1's mobile and is refused, with a message left in LastErrMsg.
    EXPECT_FALSE(CheckUniqueFields(&member, true, nullptr));
    EXPECT_FALSE(LastErrMsg.isEmpty());
}

// 押金金额 takes whole yuan, as a card's return pays the deposit back: a
// stored "20.00" shows as 20, a decimal point typed is refused aloud in yuan.
TEST_F(SettingsFormsTest, TheDepositTakesWholeYuan)
{
    Run("update T_F_ACCOPT set VALUE='20.00' where NAME='YAJINAMT'");
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    // The stored "20.00" shows as the whole number 20.
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtYAJINAMT")->text(), "20");
    // KeyInWarnings types the keys into the box and returns the warnings raised; the save that
    // follows stores 12.
    EXPECT_EQ(KeyInWarnings(form.get(), "edtYAJINAMT", "12.5"), QStringList{"只能输入整数元，不能输入小数！"});
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='YAJINAMT'"), "12");
}

// The money boxes take two decimals and no minus, refuse what they cannot
// take aloud, and what they show after the entry is what is saved, as the
// plain number.
TEST_F(SettingsFormsTest, TheMoneyBoxesSaveWhatTheyShow)
{
    // Each case gives the keys typed, the one warning expected or none, the text shown afterwards
    // and the value stored; a refused entry leaves the box at what it took, as the 5 kept after
    // "-3" or the 5.55 after "5.555".
    const NumberRule money = NumberRule::Money(false);
    const struct {
        const char *option;
        QString keys;
        QString warning;
        QString shown;
        QString stored;
    } cases[] = {
        {"SALECARDAMT", "12345678901234567", NumberRefusalText(NumberRefusal::OutOfRange, money), "5", "5"},
        {"SALECARDAMT", "1e3", NumberRefusalText(NumberRefusal::NotADigit, money), "1", "1"},
        {"SALECARDAMT", "1,000", {}, "1,000", "1000"},
        {"COSTPERJF", "-3", NumberRefusalText(NumberRefusal::Negative, money), "5", "5"},
        {"COSTPERJF", "5.555", NumberRefusalText(NumberRefusal::TooManyDecimals, money), "5.55", "5.55"},
        {"COSTPERJF", "12.5", {}, "12.5", "12.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        const QString option = QString::fromLatin1(c.option);
        // Each case starts from 5.00 on a newly opened form, since the previous case's save
        // changed the value.
        Run(QStringLiteral("update T_F_ACCOPT set VALUE='5.00' where NAME='%1'").arg(option));
        Open<TfrmF_SysSet>("T_F_ACCOPT");
        EXPECT_EQ(KeyInWarnings(form.get(), "edt" + option, c.keys),
                  c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_EQ(Find<QLineEdit>(form.get(), "edt" + option)->text(), c.shown);
        EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
        EXPECT_EQ(Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='%1'").arg(option)), c.stored);
    }
}

// A 押金金额 with fen, kept from before the box took whole yuan: opening the
// settings says once what a registration takes and asks for the correction,
// which the save makes; a whole setting is opened without a word.
TEST_F(SettingsFormsTest, ADepositWithFenIsToldAtTheOpeningAndSavedWhole)
{
    Run("update T_F_ACCOPT set VALUE='12.50' where NAME='YAJINAMT'");
    // The options are reloaded after the direct update; the second opening below stays silent only
    // after its own reload, so the notice goes by these loaded options.
    ASSERT_TRUE(LoadAccopt());
    // Held by shared_ptr so that each copy of the answer, in both watchers, adds to one list.
    auto told = std::make_shared<QStringList>();
    const auto answer = [told](QWidget *box) {
        *told << MessageBoxText(box);
        qobject_cast<QDialog *>(box)->accept();
    };
    {
        ModalAnswer notice(answer);
        Open<TfrmF_SysSet>("T_F_ACCOPT");
        // Waits up to 5000 ms for the notice to be answered before its text is checked.
        EXPECT_TRUE(WaitFor([&notice] { return notice.answered(); }, 5000));
    }
    // The stored 12.50 gives 12.00 as the whole yuan named in the notice, and the box already
    // shows 12.
    EXPECT_EQ(*told, QStringList{"押金金额 12.50 元含有分，新会员登记只收取其中的整元 12.00 元。\n"
                                 "请将押金金额改为整元后保存！"});
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtYAJINAMT")->text(), "12");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='YAJINAMT'"), "12");

    // The reload picks up the saved 12, so the next opening has no fen to tell of.
    ASSERT_TRUE(LoadAccopt());
    form.reset();
    ModalAnswer none(answer, 300);
    // The notice shows as the form is first shown, within Open.
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    EXPECT_FALSE(none.answered()) << told->join('|').toStdString();
}

TEST_F(SettingsFormsTest, AFailedDictionaryUpdateIsShownAndLogged)
{
    // The trigger aborts every update of T_DD_COL_TABLE, so the options save succeeds while the
    // dictionary update fails.
    MainConn->Direct().executeNative(
        "create trigger T_NO_COL_UPDATE before update on T_DD_COL_TABLE begin select raise(abort, 'locked'); end");
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    Check("chkMobileRepeat")->setChecked(true);
    // Two boxes come in order, the success first and then the dictionary failure, while the option
    // itself stays saved as '1'.
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Ok, QMessageBox::Ok}),
              QStringList({"数据保存成功！", "会员手机号重复规则保存失败，请联系管理员！"}));
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='MobileRepeat'"), "1");
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains("会员手机号重复规则更新失败"));
}

TEST_F(SettingsFormsTest, TheSmsBalanceIsAskedWithTheStoredPasswordsDigest)
{
    LocalHttpServer gateway;
    QString asked;
    // The local gateway records the pwd parameter and answers "100||500" only to the account shop
    // and "101" to any other.
    gateway.server().Get("/mm/", [&asked](const httplib::Request &request, httplib::Response &response) {
        asked = QString::fromStdString(request.get_param_value("pwd"));
        response.set_content(request.get_param_value("uid") == "shop" ? "100||500" : "101", "text/plain");
    });
    gateway.start();
    // YECX in Config.ini points the balance query at the local server.
    ASSERT_TRUE(WriteIniString("Config.ini", "MsgCongfig", "YECX", gateway.url("/mm/")));
    Run("update T_F_ACCOPT set VALUE='MD5:0123456789ABCDEF0123456789ABCDEF' where NAME='SmsPassWord'");
    Open<TfrmF_SysSet>("T_F_ACCOPT");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnSMSAMT"), "短信账户不能为空，请输入！");
    SetText(form.get(), "edtSmsUserName", "shop");
    // The secret box stays empty, so the query must use the stored value.
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtSmsPassWord")->text(), "");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnSMSAMT"), "剩余短信：500条！");
    // The pwd sent is the stored digest without its "MD5:" prefix.
    EXPECT_EQ(asked, "0123456789ABCDEF0123456789ABCDEF");
    SetText(form.get(), "edtSmsUserName", "other");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnSMSAMT"), "验证失败，请检查帐号或者密码是否正确！");
    // The test's server is not on port 1, so the query gets no answer and gives the network
    // message.
    ASSERT_TRUE(WriteIniString("Config.ini", "MsgCongfig", "YECX", "http://127.0.0.1:1/mm/"));
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnSMSAMT"), "验证失败，请检查网络是否正常！");
    // The digest never reaches the error log.
    EXPECT_FALSE(home.readText("ErrorLog.txt").contains("0123456789ABCDEF"));
}

TEST_F(SettingsFormsTest, TheCompanyFormKeepsATypedName)
{
    Open<TfrmF_Corp>("T_F_CORP");
    EXPECT_EQ(form->windowTitle(), "公司资料设置");
    // The apostrophe must come through saving and reloading unchanged.
    SetText(form.get(), "edtName", "岚禾 O'Shop");
    SetText(form.get(), "edtLEGAL", "张三");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_EQ(Scalar("select VALUE from T_F_CORP where NAME='Name'"), "岚禾 O'Shop");
    EXPECT_EQ(Scalar("select VALUE from T_F_CORP where NAME='LEGAL'"), "张三");
    Open<TfrmF_Corp>("T_F_CORP");
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtName")->text(), "岚禾 O'Shop");
}

TEST_F(SettingsFormsTest, TheBillFormShowsAMissingRowAsDailyWithoutDigitsAndInsertsIt)
{
    // A bill module with no T_F_BILLCODE row; LoadModDict makes it known to the bill form.
    Run("insert into T_DD_MOD_TABLE(MOD, BASE, LBL, SEQ) values('T_B_X_BILL', 'BILL', N'测试单', 1)");
    LoadModDict();
    ModalAnswer dialog([](QWidget *w) {
        // A missing row opens with 0 digits and the first radio button checked.
        EXPECT_EQ(Find<QSpinBox>(w, "edt2")->value(), 0);
        EXPECT_TRUE(Find<QRadioButton>(w, "rdb1")->isChecked());
        SetText(w, "edtHead", "XS");
        Shot(w, "bill-number.png");
        // With 0 digits the preview is the prefix, today's date and an unpadded 1.
        EXPECT_EQ(Find<QLabel>(w, "lblBillCode")->text(), "XS" + QDate::currentDate().toString("yyyyMMdd") + "1");
        // Zero digits are refused with a box, so the dialog stays open until 4 is set.
        EXPECT_FALSE(ClickAndAnswer(w, "btnOK").isEmpty()) << "0 digits are refused";
        Find<QSpinBox>(w, "edt2")->setValue(4);
        EXPECT_EQ(ClickAndAnswer(w, "btnOK"), "保存成功！");
    });
    ShowFormModal("TfrmF_SetBillCode");
    ASSERT_TRUE(dialog.answered());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    QStringList row;
    for (const char *column : {"HEAD", "DAYSEQ", "SPACEBAR", "SEQNUM"})
        row << Scalar(QString("select %1 from T_F_BILLCODE where MOD='T_B_X_BILL'").arg(column));
    // The inserted row keeps XS, 0 for both flags and 4 digits.
    EXPECT_EQ(row, QStringList({"XS", "0", "0", "4"}));
}

TEST_F(SettingsFormsTest, TheAboutBoxShowsTheProgramsValues)
{
    AppInfo.Insert("CorpName", "岚禾软件");
    AppInfo.Insert("ProductName", "会员管理");
    AppInfo.Insert("WebAddr", "www.example.com");
    AppInfo.Insert("Link", "QQ 123");
    QStringList labels;
    ModalAnswer dialog([&labels](QWidget *w) {
        for (const char *name : {"lblCorpName", "lblProductName", "lblWebAddr", "lblLink"})
            labels << Find<QLabel>(w, name)->text();
        EXPECT_EQ(w->findChild<QLabel *>("imgBanner"), nullptr);
        Shot(w, "about.png");
        Click(w, "btnOK");
    });
    ShowFormModal("TfrmF_About");
    ASSERT_TRUE(dialog.answered());
    EXPECT_EQ(labels[0], "岚禾软件");
    EXPECT_EQ(labels[1], "会员管理");
    EXPECT_TRUE(labels[2].contains("www.example.com"));
    EXPECT_EQ(labels[3], "QQ 123");
}

// Without [Corp] in Config.ini the box shows what the program knows: the
// company values of the database and the product of the main window's title.
TEST_F(SettingsFormsTest, TheAboutBoxFallsBackOnTheCompanyValuesAndTheTitle)
{
    Run("update T_F_CORP set VALUE=N'岚禾商贸' where NAME='Name'");
    Run("update T_F_CORP set VALUE='shop.example.com' where NAME='WEB'");
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("岚禾会员管理软件 V2.0"));
    // The box reads the product from this window's title; it is unset as soon as the modal
    // returns, before the widget on the stack goes out of scope.
    SetMainWindow(&mainWindow);
    QStringList labels;
    ModalAnswer dialog([&labels](QWidget *w) {
        for (const char *name : {"lblCorpName", "lblProductName", "lblWebAddr"})
            labels << Find<QLabel>(w, name)->text();
        Click(w, "btnOK");
    });
    ShowFormModal("TfrmF_About");
    SetMainWindow(nullptr);
    ASSERT_TRUE(dialog.answered());
    EXPECT_EQ(labels[0], "岚禾商贸");
    EXPECT_EQ(labels[1], "岚禾会员管理软件 V2.0");
    EXPECT_TRUE(labels[2].contains("shop.example.com")) << labels[2].toStdString();
}

TEST_F(SettingsFormsTest, TheSplashShowsThePictureAndClosesAfterItsFade)
{
    QImage picture(50, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(home.file("splash.jpg")));
    bool pictured = false;
    ModalAnswer splash([&pictured](QWidget *w) {
        // The splash takes 500×300, whatever the size of the 50×30 picture.
        EXPECT_EQ(w->size(), QSize(500, 300));
        pictured = !Find<QLabel>(w, "img1")->pixmap().isNull();
    });
    QElapsedTimer clock;
    clock.start();
    ShowFormModal("TfrmF_Spash");
    EXPECT_TRUE(splash.answered());
    EXPECT_TRUE(pictured);
    // ShowFormModal returns only after at least 2500 ms, with the splash's fade included.
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
}
