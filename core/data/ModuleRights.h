#pragma once
#include "platform/base/RightCodes.h"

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
inline const QString kChangeCard = QString::fromLatin1(RightCode::kChangeCard);
inline const QString kReturnCard = QString::fromLatin1(RightCode::kReturnCard);
inline const QString kChangeShop = QString::fromLatin1(RightCode::kChangeShop);
inline const QString kEndDate = QStringLiteral("TfrmF_ChangeEndDate");
inline const QString kAmountChange = QString::fromLatin1(RightCode::kAmountChange);
inline const QString kPointsChange = QString::fromLatin1(RightCode::kPointsChange);
inline const QString kCountChange = QString::fromLatin1(RightCode::kCountChange);
inline const QString kAmountMove = QString::fromLatin1(RightCode::kAmountMove);
inline const QString kPointsMove = QString::fromLatin1(RightCode::kPointsMove);
inline const QString kOpenings = QString::fromLatin1(RightCode::kOpenings);
inline const QString kPointsClearing = QString::fromLatin1(RightCode::kPointsClearing);

inline const QString kTopUp = QString::fromLatin1(RightCode::kTopUp);
inline const QString kQuickSale = QString::fromLatin1(RightCode::kQuickSale);
inline const QString kGoodsSale = QString::fromLatin1(RightCode::kGoodsSale);
inline const QString kCountTopUp = QString::fromLatin1(RightCode::kCountTopUp);
inline const QString kPackageTopUp = QString::fromLatin1(RightCode::kPackageTopUp);
inline const QString kCountSale = QString::fromLatin1(RightCode::kCountSale);
inline const QString kPointsExchange = QString::fromLatin1(RightCode::kPointsExchange);
inline const QString kTimedSale = QString::fromLatin1(RightCode::kTimedSale);
inline const QString kTimedCancel = QStringLiteral("TfrmF_CostJS_DELETE");
// 计次余额查询, whose 延期 needs no code of its own.
inline const QString kCountBalances = QString::fromLatin1(RightCode::kCountBalances);

inline const QString kCouponList = QStringLiteral("TfrmF_CouponList");
// The coupon list's module: its 删除 is this module's delete.
inline const QString kCouponListModule = QStringLiteral("VIW_T_L_COUPON_TYPE");
inline const QString kCouponTypeEditor = QStringLiteral("TfrmF_T_L_COUPON_TYPE");
inline const QString kCouponSending = QString::fromLatin1(RightCode::kCouponSending);
// 短信发送记录 and 短信群发: with 发送电子券 the rights that delete the send
// log's rows of another operator (anyone deletes his own).
inline const QString kSmsLog = QStringLiteral("TfrmF_SmsLog");
inline const QString kSmsSending = QStringLiteral("TfrmF_SmsSend");

inline const QString kAlipayReport = QStringLiteral("TfrmF_RPT_Alipay");
// A report's 撤销单据.
inline const QString kBillCancel = QString::fromLatin1(RightCode::kBillCancel);
inline const QString kHandoverCancel = QStringLiteral("CancelJB");

inline const QString kExcelImport = QStringLiteral("TfrmF_ExcelImport");
inline const QString kUserRights = QString::fromLatin1(RightCode::kUserRights);
inline const QString kShopRights = QString::fromLatin1(RightCode::kShopRights);
inline const QString kSystemOptions = QStringLiteral("TfrmF_SysSet");
// Screens the menu alone opens: the mail backup, the SMS account, commissions.
inline const QString kMailBackup = QStringLiteral("TfrmF_BackupDBToMail");
inline const QString kSmsAccount = QStringLiteral("TfrmF_SmsLogin");
inline const QString kCommission = QStringLiteral("TfrmF_SetTiCheng");
inline const QString kMenuEditor = QStringLiteral("TfrmF_MenuSet");
inline const QString kReportSettings = QStringLiteral("TfrmF_ReportSet");
inline const QString kBillCodes = QStringLiteral("TfrmF_SetBillCode");
inline const QString kCompanyInfo = QStringLiteral("TfrmF_Corp");
// 通话记录: its 删除 is this screen's delete.
inline const QString kCallRecords = QStringLiteral("TfrmF_CallRecord");
inline const QString kPrintTemplates = QStringLiteral("TfrmF_PrintSet");
inline const QString kOperationLog = QStringLiteral("TfrmF_Log");

}   // namespace ScreenRight
