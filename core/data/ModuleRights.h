#pragma once
#include <QString>

// The privilege codes of a dictionary module's actions: the module's name
// with the action's suffix, as the catalogue lists them. The screens test
// these, and the server's write rules admit a module's rows by them
// (appserver/WriteRules.cpp).
namespace ModuleRight {

inline QString New(const QString &module)
{
    return module + QStringLiteral("_NEW");
}

inline QString Edit(const QString &module)
{
    return module + QStringLiteral("_EDIT");
}

inline QString Delete(const QString &module)
{
    return module + QStringLiteral("_DELETE");
}

inline QString Import(const QString &module)
{
    return module + QStringLiteral("_IMPORT");
}

}   // namespace ModuleRight

// The codes the desktop tests before a screen opens or one of its buttons
// acts: the quick bar's and the navigation bar's items, the menu rows' CODE
// (for a screen the menu alone opens, the shipped row's), and the screens'
// own tests. The server's write rules name some of them, and the road test
// grants these same codes.
namespace ScreenRight {

// 查询会员信息: the member form from the menu and the navigation bar.
inline const QString kMemberInfo = QStringLiteral("CLIENTINFO");
// The member list's 停用 and 启用, and the member form's 重置密码.
inline const QString kMemberStop = QStringLiteral("T_L_CLIENT_STOP");
inline const QString kMemberStart = QStringLiteral("T_L_CLIENT_START");
inline const QString kMemberResetPassword = QStringLiteral("T_L_CLIENT_RESETPASS");
// The card operations, from their menu rows and the member form's buttons
// (卡延期's button opens for every operator of the form).
inline const QString kChangeCard = QStringLiteral("TfrmF_ChangeCard");
inline const QString kReturnCard = QStringLiteral("TfrmF_T_L_BACK");
inline const QString kChangeShop = QStringLiteral("TfrmF_ChangeShop");
inline const QString kEndDate = QStringLiteral("TfrmF_ChangeEndDate");
inline const QString kAmountChange = QStringLiteral("TfrmF_AmtChange");
inline const QString kPointsChange = QStringLiteral("TfrmF_JFChange");
inline const QString kCountChange = QStringLiteral("TfrmF_JCChange");
inline const QString kAmountMove = QStringLiteral("TfrmF_MoveAmt");
inline const QString kPointsMove = QStringLiteral("TfrmF_MoveJF");
inline const QString kOpenings = QStringLiteral("TfrmF_Start");
inline const QString kPointsClearing = QStringLiteral("TfrmF_ClearJF");

inline const QString kTopUp = QStringLiteral("TfrmF_Charge");
inline const QString kQuickSale = QStringLiteral("TfrmF_FastCost");
inline const QString kGoodsSale = QStringLiteral("TfrmF_Cost");
inline const QString kCountTopUp = QStringLiteral("TfrmF_ChargeJC");
inline const QString kPackageTopUp = QStringLiteral("TfrmF_ChargeJC_Batch");
inline const QString kCountSale = QStringLiteral("TfrmF_CostJC");
inline const QString kPointsExchange = QStringLiteral("TfrmF_JFDH");
inline const QString kTimedSale = QStringLiteral("TfrmF_JSCost");
inline const QString kTimedCancel = QStringLiteral("TfrmF_CostJS_DELETE");
// 计次余额查询, whose 延期 needs no code of its own.
inline const QString kCountBalances = QStringLiteral("VIW_T_L_GOODS_JC_LAST");

inline const QString kCouponList = QStringLiteral("TfrmF_CouponList");
// The coupon list's module: its 删除 is this module's delete.
inline const QString kCouponListModule = QStringLiteral("VIW_T_L_COUPON_TYPE");
inline const QString kCouponTypeEditor = QStringLiteral("TfrmF_T_L_COUPON_TYPE");
inline const QString kCouponSending = QStringLiteral("TfrmF_SendCoupon");
// 短信发送记录 and 短信群发: with 发送电子券 the rights that delete the send
// log's rows of another operator (anyone deletes his own).
inline const QString kSmsLog = QStringLiteral("TfrmF_SmsLog");
inline const QString kSmsSending = QStringLiteral("TfrmF_SmsSend");

inline const QString kAlipayReport = QStringLiteral("TfrmF_RPT_Alipay");
// A report's 撤销单据.
inline const QString kBillCancel = QStringLiteral("CancelBill");
inline const QString kHandoverCancel = QStringLiteral("CancelJB");

inline const QString kExcelImport = QStringLiteral("TfrmF_ExcelImport");
inline const QString kUserRights = QStringLiteral("TfrmUserPri");
inline const QString kShopRights = QStringLiteral("TfrmF_SHOPPRI");
inline const QString kSystemOptions = QStringLiteral("TfrmF_SysSet");
inline const QString kMenuEditor = QStringLiteral("TfrmF_MenuSet");
inline const QString kReportSettings = QStringLiteral("TfrmF_ReportSet");
inline const QString kBillCodes = QStringLiteral("TfrmF_SetBillCode");
inline const QString kCompanyInfo = QStringLiteral("TfrmF_Corp");
// 通话记录: its 删除 is this screen's delete.
inline const QString kCallRecords = QStringLiteral("TfrmF_CallRecord");
inline const QString kPrintTemplates = QStringLiteral("TfrmF_PrintSet");
inline const QString kOperationLog = QStringLiteral("TfrmF_Log");

}   // namespace ScreenRight
