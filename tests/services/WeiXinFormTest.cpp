// The WeChat account settings window offscreen on an attached cloud directory.
#include "appserver/CloudDirectory.h"
#include "core/data/AccountOptions.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/DirectoryDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "services/WeiXinSettings.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class WeiXinFormTest : public ShopDatabaseTest {
protected:
    // Seeds what the window reads: client level L1, shop S2, the portal URL option, and two
    // directory rows. A01 is complete. B02 has only a secret and a token and must come through the
    // save unchanged. SetUp then marks the session as cloud account A01.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The directory database is built first because the inserts at 31 write into PV_YUNINFO.
        DirectoryDatabase::Build(SqlServer(home.file("Data")), QStringLiteral(TESSVIK_SOURCE_DIR "/database"));
        Exec("insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('L1', '01', N'金卡') "
             "insert into T_L_SHOP(ID, CODE, NAME, TEL, ADDRESS) values('S2', '02', N'二店', '0571-1', N'文一路') "
             "update T_F_ACCOPT set VALUE='https://wx.example.com' where NAME='WeiXinPortalURL'");
        // A01's WinXinShop names 旧店, which is not in T_L_SHOP, so the shop box starts empty (72).
        Exec("insert into PV_YUNINFO.dbo.T_L_DBINFO(CODE, DBTYPE, ServerIP, DBName, AppID, APPSERCET, APPURL, "
             "AppClientLevel, WinXinShop, WeiXinAddress, TOKEN) values('A01', 'MEMBER', '10.0.0.1', 'PV_A01', 'wxapp', "
             "'secret-of-a01', '', 'L1', N'旧店', N'旧地址', 'tok') "
             "insert into PV_YUNINFO.dbo.T_L_DBINFO(CODE, DBTYPE, APPSERCET, TOKEN) values('B02', 'MEMBER', "
             "'b-secret', 'btok')");
        // Options are loaded after the update above, so the new portal URL is the one read.
        ASSERT_TRUE(LoadAccopt());
        AppInfo.Insert("AccountID", "A01");
        AppInfo.Insert("bYun", 1);
    }
    void TearDown() override
    {
        // AppInfo outlives the fixture, so the cloud flag set in SetUp is put back to 0 for the
        // tests that follow.
        AppInfo.Insert("bYun", 0);
        ShopDatabaseTest::TearDown();
    }
    void Exec(const QString &sql) { MainConn->Direct().execute(sql); }

    // Opens the window and runs steps in it.
    void Run(const std::function<void(QWidget *)> &steps)
    {
        // A failed OK leaves the window open, so Cancel closes it here and ShowFormModal can
        // return.
        ModalAnswer dialog([&](QWidget *form) {
            steps(form);
            if (form->isVisible())
                Click(form, "btnCancel");
        });
        ShowFormModal("TfrmF_WeiXin");
        // This fails the test if the window never opened.
        ASSERT_TRUE(dialog.answered());
    }
};

}   // namespace

// The A01 row is shown with its stored secret kept out of the box: the secret box is empty but has
// a placeholder. The token box shows "rerede" rather than the row's 'tok', and after the save that
// value is in APPTOKEN while TOKEN is empty (checks at 90 and 91).
TEST_F(WeiXinFormTest, ShowsTheAccountRowWithoutTheSecretAndSavesItsColumns)
{
    Run([this](QWidget *form) {
        EXPECT_EQ(Find<QLineEdit>(form, "edtAppID")->text(), "wxapp");
        EXPECT_EQ(Find<QLineEdit>(form, "edtAppSecret")->text(), "");
        EXPECT_FALSE(Find<QLineEdit>(form, "edtAppSecret")->placeholderText().isEmpty());
        EXPECT_EQ(Find<QLineEdit>(form, "edtURL")->text(), "https://wx.example.com/Index.php?account=A01");
        EXPECT_EQ(Find<QLineEdit>(form, "edtToken")->text(), "rerede");
        EXPECT_EQ(Find<QComboBox>(form, "cbxCLIENTLEVEL")->currentText(), QStringLiteral("金卡"));
        EXPECT_EQ(Find<QLineEdit>(form, "edtWeiXinAddress")->text(), QStringLiteral("旧地址"));
        EXPECT_EQ(Find<QComboBox>(form, "cbxT_L_SHOP")->currentText(), "") << "a shop no longer there";
        Shot(form, "F_WeiXin.png");
        // OK with no shop chosen is refused, and nothing is written yet.
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), QStringLiteral("请选择新增会员默认门店！"));
        auto *shops = Find<QComboBox>(form, "cbxT_L_SHOP");
        shops->setCurrentIndex(shops->findText(QStringLiteral("二店")));
        EXPECT_EQ(Find<QLineEdit>(form, "edtWeiXinPhone")->text(), "0571-1");
        EXPECT_EQ(Find<QLineEdit>(form, "edtWeiXinAddress")->text(), QStringLiteral("文一路"));
        Find<QCheckBox>(form, "chkAllowRegister")->setChecked(true);
        // The apostrophe checks the quoting in the save statement; the doubled quote is checked at
        // 155.
        Find<QPlainTextEdit>(form, "mmoWeiXinAboutUs")->setPlainText("Tom's shop");
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), QStringLiteral("配置保存成功！"));
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    const auto row = MainConn->Direct()
                         .query("select APPSERCET, TOKEN, APPTOKEN, APPURL, APPAllowRegister, WinXinShop, "
                                "WeiXinAboutUs, LASTTOKENUPDATE, "
                                "ServerIP, DBName from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A01'")
                         .rows.value(0);
    // The row's columns are read by index in the order of the select above. The secret survives
    // because its box was left empty.
    EXPECT_EQ(row.value(0).toString(), "secret-of-a01") << "an empty secret box keeps the secret";
    EXPECT_EQ(row.value(1).toString(), "");
    EXPECT_EQ(row.value(2).toString(), "rerede");
    EXPECT_EQ(row.value(3).toString(), "https://wx.example.com/Index.php?account=A01");
    EXPECT_EQ(row.value(4).toInt(), 1);
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("二店"));
    EXPECT_EQ(row.value(6).toString(), "Tom's shop");
    // The save sets LASTTOKENUPDATE.
    EXPECT_FALSE(row.value(7).isNull());
    // ServerIP and DBName are not among the saved columns and keep their seeded values.
    EXPECT_EQ(row.value(8).toString(), "10.0.0.1");
    EXPECT_EQ(row.value(9).toString(), "PV_A01");
    // B02 is unchanged, so the save touched only the session's own row.
    EXPECT_EQ(MainConn->Direct()
                  .query("select TOKEN, APPSERCET from PV_YUNINFO.dbo.T_L_DBINFO where CODE='B02'")
                  .rows.value(0),
              (QVariantList{"btok", "b-secret"}));
}

TEST_F(WeiXinFormTest, ANewSecretIsStoredAndNoAccountRowIsAnError)
{
    Run([](QWidget *form) {
        auto *shops = Find<QComboBox>(form, "cbxT_L_SHOP");
        // A shop must be chosen or OK is refused (74), so this save reaching success needs the
        // shop box to contain 总店.
        shops->setCurrentIndex(shops->findText(QStringLiteral("总店")));
        SetText(form, "edtAppSecret", "new-secret");
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), QStringLiteral("配置保存成功！"));
    });
    EXPECT_EQ(MainConn->Direct()
                  .query("select APPSERCET from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A01'")
                  .rows.value(0)
                  .value(0),
              "new-secret");

    // An account with no directory row still gets a URL built from its ID, but the save fails, and
    // Run's Cancel then closes the window.
    AppInfo.Insert("AccountID", "NOBODY");
    Run([](QWidget *form) {
        EXPECT_EQ(Find<QLineEdit>(form, "edtURL")->text(), "https://wx.example.com/Index.php?account=NOBODY");
        // A level and a shop are chosen so the save gets past the shop check and reaches the
        // missing row.
        Find<QComboBox>(form, "cbxCLIENTLEVEL")->setCurrentIndex(1);
        Find<QComboBox>(form, "cbxT_L_SHOP")->setCurrentIndex(1);
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), QStringLiteral("未找到云端账号的微信设置，保存失败！"));
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_NE(Param.GetInteger("ModalResult"), 1);
}

// Standalone, the account database is not there to save into: OK says so in
// words instead of the engine's text, and the window stays open.
TEST_F(WeiXinFormTest, StandaloneOkSaysTheSettingsAreForTheCloudOnly)
{
    // In standalone mode the same steps give the cloud-only message, and A01's TOKEN stays 'tok'.
    AppInfo.Insert("bYun", 0);
    Run([](QWidget *form) {
        Find<QComboBox>(form, "cbxCLIENTLEVEL")->setCurrentIndex(1);
        Find<QComboBox>(form, "cbxT_L_SHOP")->setCurrentIndex(1);
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), QStringLiteral("微信对接设置仅用于云端模式！"));
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_NE(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(
        MainConn->Direct().query("select TOKEN from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A01'").rows.value(0).value(0),
        "tok");
}

TEST(WeiXinSettingsSql, TheServerRunsTheSaveOnlyOnTheSessionsOwnRow)
{
    WeiXinSettings settings{"L1", "wx", "",  "tok", "https://wx/Index.php?account=A01", true, false, "Tom's", "1",
                            "a",  "p",  "c", "x"};
    // The session code 'a01' differs in case from the 'A01' the statement was built for. It is
    // still accepted, and the where clause uses the session's own code and database name.
    const auto own = CloudDirectory::SessionStatement(WeiXinSaveSql(settings, "A01"), "a01", "PV_A01");
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(own->reads);
    // With an empty secret, APPSERCET is left out of the update entirely.
    EXPECT_FALSE(own->sql.contains("APPSERCET"));
    EXPECT_TRUE(own->sql.contains("WinXinShop='Tom''s'"));
    EXPECT_TRUE(own->sql.endsWith("where CODE='a01' and upper(DBName)='PV_A01'"));
    settings.secret = "new";
    const auto withSecret = CloudDirectory::SessionStatement(WeiXinSaveSql(settings, "A01"), "A01", "PV_A01");
    ASSERT_TRUE(withSecret.has_value());
    EXPECT_TRUE(withSecret->sql.contains(",APPSERCET='new',"));
    // A statement built for B02 is refused for an A01 session, so no statement is returned at all.
    EXPECT_FALSE(CloudDirectory::SessionStatement(WeiXinSaveSql(settings, "B02"), "A01", "PV_A01").has_value());
}
