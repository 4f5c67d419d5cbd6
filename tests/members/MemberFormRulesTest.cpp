// The member form's button table, its history queries on the shipped
// database and the detail tab rule.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "members/MemberForm.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

namespace {

const MemberButton &Button(const QString &name)
{
    for (const MemberButton &button : MemberButtons())
        if (button.name == name)
            return button;
    throw std::runtime_error(name.toStdString());
}

}   // namespace

// Each button is checked against four plans. A cleared first flag refuses any button that names a
// privilege. Both flags set refuse exactly the bar-1 buttons. An empty member id plans Nothing.
// Otherwise the plan opens the form with the button's paramKey.
TEST(MemberButtonsTest, PrivilegeThenSwipeRuleOnBarOneThenTheMember)
{
    // The table holds exactly 17 buttons, so adding or dropping one must change this count.
    EXPECT_EQ(MemberButtons().size(), 17);
    for (const MemberButton &button : MemberButtons()) {
        const std::string name = button.name.toStdString();
        // 卡延期 opens for every operator of the member form.
        EXPECT_EQ(PlanMemberButton(button, false, false, "M1", "C1").message,
                  button.privilege.isEmpty() ? "" : "您无权限打开此模块！")
            << name;
        // With both flags set, buttons off bar 1 still plan normally; only bar 1 is refused, and
        // with the swipe-only text.
        const ButtonPlan swiped = PlanMemberButton(button, true, true, "M1", "C1");
        EXPECT_EQ(swiped.kind == ButtonPlan::Refuse, button.bar == 1) << name;
        if (button.bar == 1) {
            EXPECT_EQ(swiped.message, "系统设置只允许刷卡操作！");
        }
        // Empty member and card ids give Nothing rather than a refusal, whatever the button.
        EXPECT_EQ(PlanMemberButton(button, true, false, "", "").kind, ButtonPlan::Nothing) << name;
        const ButtonPlan open = PlanMemberButton(button, true, false, "M1", "C1");
        EXPECT_EQ(open.kind, ButtonPlan::Open) << name;
        EXPECT_EQ(open.key, button.paramKey);
        // Only btnChangeCard hands over the card code C1; every other button hands over the member
        // id M1.
        EXPECT_EQ(open.value, button.name == "btnChangeCard" ? "C1" : "M1") << name;
        EXPECT_FALSE(ButtonHint(button).contains('&'));
    }
    EXPECT_EQ(Button("btnChangeEndDate").privilege, "");
    // These two buttons share one Param key, so both opened forms look for the member in the same
    // place.
    EXPECT_EQ(Button("btnJCChange").paramKey, Button("btnAmtChange").paramKey);
    EXPECT_EQ(Button("btnResetPass").privilege, "T_L_CLIENT_RESETPASS");
    // The hint is the caption followed by the bracketed letter, as 快速消费[F].
    EXPECT_EQ(ButtonHint(Button("btnFastCost")), "快速消费[F]");
}

// The three flags say which of detail tabs 0, 1 and 2 hold rows, and the highest such index wins.
// When none holds rows, the fourth argument is returned: (false, false, false, 1) gives 1. (true,
// false, false, 2) gives 0, because tab 0 is the only one with rows.
TEST(MemberButtonsTest, TheDetailTabIsTheLastThatHoldsRows)
{
    EXPECT_EQ(DetailTabToShow(true, false, false, 2), 0);
    EXPECT_EQ(DetailTabToShow(true, true, false, 0), 1);
    EXPECT_EQ(DetailTabToShow(true, true, true, 0), 2);
    EXPECT_EQ(DetailTabToShow(false, false, true, 0), 2);
    EXPECT_EQ(DetailTabToShow(false, false, false, 1), 1);
}

class MemberHistoryTest : public ShopDatabaseTest { };

TEST_F(MemberHistoryTest, EveryHistoryQueryFindsOnlyTheMembersRowsNewestFirst)
{
    // A second member M2 owns K3 and L2, so each query must filter to M1 to return only L1, K1 and
    // K2.
    MainConn->Direct().execute(
        "insert into T_L_CLIENT(ID, CODE, NAME) values('M1', 'C1', N'甲'), ('M2', 'C2', N'乙') "
        "insert into T_L_GOODS(ID, CODE, NAME) values('G1', 'g1', N'洗发') "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('J1', 'j1', N'按摩') "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('L1', 'M1', 'J1', 5), ('L2', 'M2', "
        "'J1', 1) "
        "insert into T_L_COST(ID, T_L_CLIENT_ID, AMT, CREATEDATE) values('K1', 'M1', 10.5, '2026-01-01 10:00:00'), "
        "('K2', 'M1', 3, '2026-02-01 10:00:00'), ('K3', 'M2', 1, '2026-02-01 10:00:00') "
        "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('D1', 'K1', 'G1', 1, 10.5, 10.5) "
        "insert into T_L_COSTJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) values('D2', 'K2', 'J1', 1) "
        "insert into T_L_CHARGE(ID, T_L_CLIENT_ID, AMT, CREATEDATE) values('H1', 'M1', 100, '2026-01-02') "
        "insert into T_L_JF(ID, T_L_CLIENT_ID, JF, CREATEDATE) values('F1', 'M1', 10, '2026-01-01'), ('F2', 'M1', -4, "
        "'2026-01-03') "
        "insert into T_L_JFDH(ID, T_L_CLIENT_ID, T_L_GOODS_ID, JF, CREATEDATE) values('X1', 'M1', 'G1', 4, "
        "'2026-01-03')");
    // ids keeps the query's row order, so each comparison also checks the newest-first ordering.
    auto ids = [](const QString &sql, const QString &column = "ID") {
        QStringList values;
        const ResultSet rows = MainConn->Direct().query(sql);
        for (int r = 0; r < rows.rows.size(); ++r)
            values << rows.value(r, column).toString();
        return values;
    };
    EXPECT_EQ(ids(CountBalancesSql("M1")), QStringList{"L1"});
    // K2, dated February, comes before K1, dated January.
    EXPECT_EQ(ids(HistorySql("RPT_T_L_COST", "M1")), (QStringList{"K2", "K1"}));
    EXPECT_EQ(ids(HistorySql("RPT_T_L_CHARGE", "M1")), QStringList{"H1"});
    // F2 (01-03) precedes F1 (01-01), and the negative points row is listed like any other.
    EXPECT_EQ(ids(HistorySql("RPT_T_L_JF", "M1")), (QStringList{"F2", "F1"}));
    EXPECT_EQ(ids(HistorySql("RPT_T_L_JFDH", "M1")), QStringList{"X1"});
    EXPECT_EQ(ids(ConsumptionDetailSql("VIW_GOODSCOST_DETAIL", "K1"), "T_L_GOODS_NAME"), QStringList{"洗发"});
    EXPECT_EQ(ids(ConsumptionDetailSql("VIW_JCCOST_UNION", "K2"), "T_L_GOODS_JC_NAME"), QStringList{"按摩"});
    // No timed lines were inserted for K1, so the timed view yields nothing.
    EXPECT_TRUE(ids(ConsumptionDetailSql("VIW_JSCOST_UNION", "K1")).isEmpty());
    // The quote in this id does not widen the filter, so no member's rows come back.
    EXPECT_EQ(ids(HistorySql("RPT_T_L_COST", "x' or '1'='1")), QStringList{});
    // The report view keeps the amount 10.5 as stored, without rounding.
    EXPECT_EQ(MainConn->Direct().query("select AMT from RPT_T_L_COST where ID='K1'").value(0, "AMT").toDouble(), 10.5);
}
