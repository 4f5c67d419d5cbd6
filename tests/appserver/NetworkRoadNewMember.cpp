// A member registered through the real tessvik-server with what the counter
// takes for it (办卡缴纳押金 20, 售卡缴纳金额 5): the roads of NetworkRoadTest
// (新会员登记, and the call window's 保存会员, open to every operator), and
// the member editor of a workstation in network mode, worked by a shop
// assistant, beside the calls that must record nothing.
#include "NetworkRoads.h"
#include "ServerFixture.h"

#include "core/data/NewMemberCash.h"
#include "core/shell/Forms.h"
#include "database/NewMemberCashRoutines.h"
#include "database/ShopAdmission.h"
#include "platform/base/ErrorKind.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

#include <gtest/gtest.h>

namespace network_roads {

namespace {

// On for the whole road suite: only these roads' calls read them.
const QString kRegistrationOptions = QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME in ('YAJIN', "
                                                    "'SALECARD') "
                                                    "update T_F_ACCOPT set VALUE='20' where NAME='YAJINAMT' "
                                                    "update T_F_ACCOPT set VALUE='5' where NAME='SALECARDAMT' ");

QString TakeRegistrationMoney(const QString &member)
{
    return RecordNewMemberCash(member) ? QString() : QStringLiteral("the registration's money was not recorded");
}

}   // namespace

QList<Road> NewMemberRoads()
{
    return {
        {"member_new_cash",
         "新会员登记 办卡押金 售卡",
         {"T_L_CLIENT_NEW"},
         {"T_L_CLIENT", "T_D_COSTCASH"},
         [](const Side &) { return kRegistrationOptions; },
         [](const Side &s) {
             const QString saved = SavePacket("T_L_CLIENT", "select * from T_L_CLIENT where 1=2", [&s](DataSet &rows) {
                 rows.Append();
                 for (const auto &[field, value] : {std::pair{"ID", s.id},
                                                    {"CODE", s.id},
                                                    {"NAME", QStringLiteral("新会员")},
                                                    {"T_L_CLIENTLEVEL_ID", QStringLiteral("lv")},
                                                    {"T_L_SHOP_ID", kShop},
                                                    {"CREATEUSER", s.user}})
                     rows.FieldByName(QLatin1String(field)).SetValue(value);
                 rows.Post();
             });
             return saved.isEmpty() ? TakeRegistrationMoney(s.id) : saved;
         }},
        // The member as the call window has just saved it for the operator.
        {"call_window_new_member_cash",
         "来电 保存会员 办卡押金 售卡",
         {},
         {"T_L_CLIENT", "T_D_COSTCASH"},
         [](const Side &s) {
             return kRegistrationOptions
                    + QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, CREATEUSER) values('%1', "
                                     "'%1', N'来电会员', '-1', '%2') ")
                          .arg(s.id, s.user);
         },
         [](const Side &s) { return TakeRegistrationMoney(s.id); }},
    };
}

}   // namespace network_roads

namespace {

class NewMemberCashServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', N'分店'), ('s2', 'S2', N'东店') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', N'店员', "
            "PWDENCRYPT('PA'), 0, 's1'), ('102', 'B2', N'收银', PWDENCRYPT('PB'), 0, 's1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '101', 'T_L_CLIENT'), "
            "(newid(), '101', 'T_L_CLIENT_NEW') "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('L1', '01', N'金卡') "
            "update T_DD_COL_TABLE set DEFVAL='L1' where MOD='T_L_CLIENT' and COL='T_L_CLIENTLEVEL_ID' "
            "update T_F_ACCOPT set VALUE='1' where NAME in ('YAJIN', 'SALECARD') "
            "update T_F_ACCOPT set VALUE='20.00' where NAME='YAJINAMT' "
            "update T_F_ACCOPT set VALUE='5.00' where NAME='SALECARDAMT'"));
    }

    // The card and the till as the database keeps them.
    QString Kept() const
    {
        const auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
        QStringList rows;
        for (const QVariantList &row :
             db->query(QStringLiteral("select C.CODE, C.YAJIN, T.CALLTYPE, T.AMT, T.T_L_SHOP_ID, T.CREATEUSER from "
                                      "T_L_CLIENT C left join T_D_COSTCASH T on T.BILLID=C.ID where C.CODE like "
                                      "'80%' order by C.CODE, T.CALLTYPE"))
                 .rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            rows << values.join(QLatin1Char(' '));
        }
        return rows.join(QStringLiteral(" | "));
    }
};

}   // namespace

// The shop assistant's 会员档案--新增 in network mode takes the deposit and the
// card's price under him and the shop he logged in to; nobody's call after
// it, his own included, records more, and nothing is recorded for another
// operator's member or under another operator or shop.
TEST_F(NewMemberCashServerTest, TheMemberEditorTakesTheRegistrationsMoneyOnceAndNoOtherCallDoes)
{
    WorkAt(QStringLiteral("A1"), QStringLiteral("PA"), QStringLiteral("101"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
    Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_CLIENT"));
    Param.Insert(QStringLiteral("SelID"), QString());
    QString shown;
    ModalAnswer editor([&shown](QWidget *form) {
        KeyIn(form, QStringLiteral("edtCODE"), QStringLiteral("8001"));
        KeyIn(form, QStringLiteral("edtNAME"), QStringLiteral("张三"));
        shown = ClickAndAnswer(form, QStringLiteral("btnOK"));
        if (form->isVisible())
            Click(form, QStringLiteral("btnCancel"));
    });
    ShowFormModal(QStringLiteral("TfrmBaseEdit"));
    ASSERT_TRUE(editor.answered());
    EXPECT_EQ(shown.toStdString(), "恭喜，数据保存成功");
    const QString taken = QStringLiteral("8001 20 CARDSALE 5 s1 101 | 8001 20 NEWCLIENT 20 s1 101");
    ASSERT_EQ(Kept().toStdString(), taken.toStdString());

    const QString member = Stored(QStringLiteral("select ID from T_L_CLIENT where CODE='8001'"));
    const auto call = [&member](const char *shop, const char *user) {
        return QStringLiteral("exec PRO_SAVENEWCLIENTCASH '%1','%2','%3'")
            .arg(member, QLatin1String(shop), QLatin1String(user));
    };
    auto assistant = LogIn(QStringLiteral("A1"), QStringLiteral("PA"));
    EXPECT_TRUE(assistant->Exec(call("s1", "101"))) << assistant->error.toStdString();
    EXPECT_FALSE(assistant->Exec(call("s2", "101")));
    EXPECT_TRUE(assistant->error.contains(ShopAdmissionText::NotLoginShop)) << assistant->error.toStdString();
    auto cashier = LogIn(QStringLiteral("B2"), QStringLiteral("PB"));
    EXPECT_FALSE(cashier->Exec(call("s1", "102")));
    EXPECT_TRUE(cashier->error.contains(NewMemberCashText::NotCreator)) << cashier->error.toStdString();
    EXPECT_FALSE(cashier->Exec(call("s1", "101")));
    EXPECT_EQ(RefusalOf(cashier->error), RefusalKind::OtherOperator) << cashier->error.toStdString();
    EXPECT_EQ(Kept().toStdString(), taken.toStdString());
}
