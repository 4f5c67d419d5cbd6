// A sale the saving routine refuses, at a network workstation of a real
// tessvik-server: the window's failure text with the routine's reason below
// it; the same window still sells what the routine admits.
#include "ServerFixture.h"

#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/kit/Texts.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

namespace {

class FailureReasonTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        // 收银 sells goods and nothing else.
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values"
            "('105', 'K1', N'收银', PWDENCRYPT('PK'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values('r1', '105', 'TfrmF_Cost') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', 'C1', N'张三', 100, 0), "
            "('M2', 'C2', N'李四', 0, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE, BTEJIA, TEJIA) values"
            "('G2', '1002', N'雪碧', '690002', 5, 1, 0, 0)");
        WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port));
    }

    // As 系统参数设置 saves an option: the option's row in a change packet.
    void TurnOnAtTheAdministratorsWorkstation(const QString &option)
    {
        auto administrator = LogIn("001", "306142");
        DBPkg &db = administrator->db;
        ASSERT_TRUE(db.DBSQL("select * from T_F_ACCOPT where NAME=" + QuotedStr(option), administrator->error));
        DataSet *row = db.GetDS();
        row->Edit();
        row->FieldByName("VALUE").SetValue("1");
        row->Post();
        ASSERT_TRUE(db.SaveData("T_F_ACCOPT", "NAME", administrator->error)) << administrator->error.toStdString();
    }

    // The texts of the boxes after 商品消费 sells the member one 雪碧 paid as
    // the checkout proposes.
    static QStringList SellTo(const QString &member)
    {
        for (const char *key :
             {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "GoodsCostPass", "MUTIGOODS", "ZEROOUT",
              "COSTNOTEXIT", "TICHENG", "VIW_PRINT_GOODSCOST", "SMSCOST", "ZERONOCOST"})
            AccOpt.Insert(QLatin1String(key), QString());
        Param.Insert("CostClientID", member);
        QStringList texts;
        ModalAnswer window(
            [&texts](QWidget *form) {
                Type(form, "edtGoods", "690002");
                Click(form, "btnFind");
                ModalChain chain({[](QWidget *checkout) { Click(checkout, "btnOk"); }, Press(QMessageBox::Ok)});
                Click(form, "btnOK");
                texts = chain.Texts().mid(1);
                if (form->isVisible())
                    ClickAnswering(form, "btnCancel", {QMessageBox::Ok});
            },
            30000);
        ShowFormModal("TfrmF_Cost");
        EXPECT_TRUE(window.answered());
        return texts;
    }
};

}   // namespace

// 会员卡余额为0不允许消费 turned on at another workstation after the cashier's
// logged in: the routine refuses the member without balance with the
// option's words below the sale's failure text, and sells to one with a balance.
TEST_F(FailureReasonTest, ASaleTheRoutineRefusesShowsTheRoutinesReason)
{
    WorkAt("K1", "PK", "105");
    TurnOnAtTheAdministratorsWorkstation("ZERONOCOST");
    EXPECT_EQ(SellTo("M2"), QStringList{QStringLiteral("消费失败，请联系管理员！\n") + ConsumptionText::ZeroBalance});
    EXPECT_EQ(Stored("select count(*) from T_L_COST"), "0");
    EXPECT_EQ(SellTo("M1"), QStringList{QStringLiteral("恭喜，消费成功！")});
    EXPECT_EQ(Stored("select count(*) from T_L_COST where T_L_CLIENT_ID='M1'"), "1");
}
