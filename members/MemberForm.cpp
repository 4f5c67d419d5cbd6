/*
 * Holds the member form's operation buttons in a static table and decides what a click does.
 * PlanMemberButton checks the privilege, then the swipe-only setting, then whether a member is
 * selected, and yields a Param key and value for opening the target form. The remaining functions
 * build the member's history and detail queries with quoted IDs and pick the detail tab for a
 * consumption.
 */
#include "members/MemberForm.h"

#include "core/data/ModuleRights.h"
#include "platform/base/SqlLiteral.h"

const QList<MemberButton> &MemberButtons()
{
    // Built once on first call. btnChangeEndDate has an empty privilege, so it is never refused
    // for rights, and only btnChangeCard hands over the card number.
    static const QList<MemberButton> buttons = {
        {1, "btnFastCost", "快速消费[&F]", ScreenRight::kQuickSale, true, "FastCostClientID", "TfrmF_FastCost", false},
        {1, "btnCost", "商品消费[&G]", ScreenRight::kGoodsSale, true, "CostClientID", "TfrmF_Cost", false},
        {1, "btnCostJC", "计次消费[&T]", ScreenRight::kCountSale, true, "CostJCClientID", "TfrmF_CostJC", false},
        {1, "btnCharge", "储值充值[&Z]", ScreenRight::kTopUp, true, "ChargeClientID", "TfrmF_Charge", false},
        {1, "btnChargeJC", "计次充值[&I]", ScreenRight::kCountTopUp, true, "ChargeJCClientID", "TfrmF_ChargeJC", false},
        {1, "btnChargeJC_TC", "套餐充值[&T]", ScreenRight::kCountTopUp, true, "ChargeJCClientBatchID",
         "TfrmF_ChargeJC_TC", false},
        {1, "btnJFDH", "积分兑换[&D]", ScreenRight::kPointsExchange, true, "JFDHClientID", "TfrmF_JFDH", false},
        {2, "btnChangeCard", "挂失/换卡[&C]", ScreenRight::kChangeCard, false, "ChangeCardClientCode",
         "TfrmF_ChangeCard", true},
        {2, "btnChangeEndDate", "卡延期[&D]", "", false, "ChangeCardClientID", "TfrmF_ChangeEndDate", false},
        {2, "btnResetPass", "重置密码[&P]", ScreenRight::kMemberResetPassword, false, "ChangePasswordClientID",
         "TfrmF_ChangeClientPass", false},
        {2, "btnChangeShop", "更换门店[&S]", ScreenRight::kChangeShop, false, "ChangeShopClientID", "TfrmF_ChangeShop",
         false},
        {2, "btnMoveAmt", "储值转账[&A]", ScreenRight::kAmountMove, false, "MoveAmtClientID", "TfrmF_MoveAmt", false},
        {2, "btnMoveJF", "积分转账[&J]", ScreenRight::kPointsMove, false, "MoveJFClientID", "TfrmF_MoveJF", false},
        {2, "btnAmtChange", "储值调整[&M]", ScreenRight::kAmountChange, false, "ChangeAmtClientID", "TfrmF_AmtChange",
         false},
        {2, "btnJCChange", "计次调整[&V]", ScreenRight::kCountChange, false, "ChangeAmtClientID", "TfrmF_JCChange",
         false},
        {2, "btnJFChange", "积分调整[&N]", ScreenRight::kPointsChange, false, "ChangeJFClientID", "TfrmF_JFChange",
         false},
        {2, "btnBack", "退卡[&B]", ScreenRight::kReturnCard, false, "BackClientID", "TfrmF_T_L_BACK", false},
    };
    return buttons;
}

QString ButtonHint(const MemberButton &button)
{
    // Works on a copy of the caption: "退卡[&B]" becomes "退卡[B]".
    return QString(button.caption).remove(QLatin1Char('&'));
}

ButtonPlan PlanMemberButton(const MemberButton &button, bool privileged, bool cardReadOnly, const QString &memberId,
                            const QString &memberCode)
{
    // The privilege is tested only for buttons that name one.
    if (!privileged && !button.privilege.isEmpty())
        return {ButtonPlan::Refuse, QStringLiteral("您无权限打开此模块！"), {}, {}};
    if (button.swipeRule && cardReadOnly)
        return {ButtonPlan::Refuse, QStringLiteral("系统设置只允许刷卡操作！"), {}, {}};
    // With no selected member the default plan, kind Nothing, is returned, so the click does
    // nothing.
    if (memberId.isEmpty())
        return {};
    return {ButtonPlan::Open, {}, button.paramKey, button.handsOverCode ? memberCode : memberId};
}

QString CountBalancesSql(const QString &memberId)
{
    return QStringLiteral("select * from VIW_T_L_GOODS_JC_LAST where T_L_CLIENT_ID=") + QuotedStr(memberId);
}

QString HistorySql(const QString &view, const QString &memberId)
{
    // The view is inserted unquoted and must be a view name; only the member ID is quoted.
    return QStringLiteral("select * from ") + view + QStringLiteral(" where T_L_CLIENT_ID=") + QuotedStr(memberId)
           + QStringLiteral(" order by CREATEDATE DESC");
}

QString ConsumptionDetailSql(const QString &view, const QString &consumptionId)
{
    return QStringLiteral("select * from ") + view + QStringLiteral(" where ID=") + QuotedStr(consumptionId);
}

int DetailTabToShow(bool goodsRows, bool countRows, bool timedRows, int current)
{
    // Timed lines win over count lines, and count over goods: all three present give 2.
    if (timedRows)
        return 2;
    if (countRows)
        return 1;
    return goodsRows ? 0 : current;
}
