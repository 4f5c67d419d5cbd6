#pragma once

// The privilege codes that both the desktop's screens and the database's
// routine declarations name, spelled once here where both reach them. The
// desktop reads them as ScreenRight's texts (core/data/ModuleRights.h).
namespace RightCode {

// The checkout's screens.
inline constexpr char kTopUp[] = "TfrmF_Charge";
inline constexpr char kQuickSale[] = "TfrmF_FastCost";
inline constexpr char kGoodsSale[] = "TfrmF_Cost";
inline constexpr char kCountTopUp[] = "TfrmF_ChargeJC";
inline constexpr char kPackageTopUp[] = "TfrmF_ChargeJC_Batch";
inline constexpr char kCountSale[] = "TfrmF_CostJC";
inline constexpr char kPointsExchange[] = "TfrmF_JFDH";
inline constexpr char kTimedSale[] = "TfrmF_JSCost";

// The card operations.
inline constexpr char kChangeCard[] = "TfrmF_ChangeCard";
inline constexpr char kReturnCard[] = "TfrmF_T_L_BACK";
inline constexpr char kChangeShop[] = "TfrmF_ChangeShop";
inline constexpr char kAmountChange[] = "TfrmF_AmtChange";
inline constexpr char kPointsChange[] = "TfrmF_JFChange";
inline constexpr char kCountChange[] = "TfrmF_JCChange";
inline constexpr char kAmountMove[] = "TfrmF_MoveAmt";
inline constexpr char kPointsMove[] = "TfrmF_MoveJF";
inline constexpr char kOpenings[] = "TfrmF_Start";
inline constexpr char kPointsClearing[] = "TfrmF_ClearJF";
// 计次余额查询, whose 延期 needs no code of its own.
inline constexpr char kCountBalances[] = "VIW_T_L_GOODS_JC_LAST";
// The member list's import.
inline constexpr char kMemberImport[] = "T_L_CLIENT_IMPORT";

inline constexpr char kCouponSending[] = "TfrmF_SendCoupon";
// The coupon list's 删除 (its module's delete).
inline constexpr char kCouponListDelete[] = "VIW_T_L_COUPON_TYPE_DELETE";

// The payment reports' 退款.
inline constexpr char kAlipayRefund[] = "RPT_ALIPAY_DETAIL_DELETE";
inline constexpr char kWXPayRefund[] = "RPT_WXPAY_DETAIL_DELETE";
inline constexpr char kPavlenRefund[] = "RPT_PAVLENPAY_DETAIL_DELETE";
// A report's 撤销单据.
inline constexpr char kBillCancel[] = "CancelBill";

// Operators and their rights.
inline constexpr char kUserRights[] = "TfrmUserPri";
inline constexpr char kShopRights[] = "TfrmF_SHOPPRI";
inline constexpr char kOperatorEdit[] = "T_L_EMPLOY_EDIT";
inline constexpr char kOperatorDelete[] = "T_L_EMPLOY_DELETE";

}   // namespace RightCode
