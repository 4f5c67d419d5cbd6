#pragma once
// Every routine of the shop database and the cloud directory, declared once:
// who may call it from a session, whether it only reads, the shops it is
// bound to and the parameter naming the operator it writes under. The engine
// marks the reads from it (ShopDatabase), the server admits each call from
// it (appserver/RoutineRights) and binds its shop from it (ShopAdmission).
// A routine without a declaration is refused to every session.
#include "platform/base/RightCodes.h"

#include <QString>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace Procedure {

// Who may call, besides privilege codes: every operator, or the
// administrator alone. A stock bill's module, read from the call's @TABLE,
// stands for its module's code with the suffix (@TABLE_NEW: T_B_P_BILL_NEW).
inline constexpr char kAnyOperator[] = "*any operator*";
inline constexpr char kAdministratorOnly[] = "*administrator*";
inline constexpr char kBillModule[] = "@TABLE";
inline constexpr char kBillModuleNew[] = "@TABLE_NEW";
inline constexpr char kBillModuleDelete[] = "@TABLE_DELETE";

// The privileges the desktop checks before each of a routine's callers: any
// one admits.
struct Callers {
    std::array<const char *, 10> codes{};
    constexpr Callers(std::initializer_list<const char *> list) { std::copy(list.begin(), list.end(), codes.begin()); }
    constexpr Callers With(std::initializer_list<const char *> more) const
    {
        Callers joined = *this;
        std::copy(more.begin(), more.end(), std::find(joined.codes.begin(), joined.codes.end(), nullptr));
        return joined;
    }
};

// A read takes no write lock and fails on any write; only reads run in a
// server's query.
enum class Access { Write, Read };
// The shop a call's @T_L_SHOP_ID (or the rows it acts on) must name: none
// declared; any (a read whose shop only says what it reads); exactly the
// session's login shop (the desktop sends its login shop); shops the
// operator sees (a stock bill's, a cancelled bill's, a pay-journal row's);
// both (a refund's claim, written in the login shop for a payment seen).
enum class ShopBinding { None, AnyShop, LoginShop, VisibleShops, LoginAndVisibleShops };
// The operator a call writes its rows under, which must be the session's:
// none, its @USERID, or a stock bill's CREATEUSER in its @TEXT.
enum class Writer { NoOperator, UserId, StockBillCreator };

struct Declaration {
    const char *name;
    Callers callers;
    Access access = Access::Write;
    ShopBinding shop = ShopBinding::None;
    Writer writer = Writer::NoOperator;
};

namespace Declared {
using namespace RightCode;
using enum Access;
using enum ShopBinding;
using enum Writer;

// The screens that open the checkout, where a scan is paid.
inline constexpr Callers kCheckout{kTopUp, kQuickSale, kGoodsSale, kTimedSale, kCountTopUp, kPackageTopUp};
// The pay windows: the checkout's, and the payment reports' refunds.
inline constexpr Callers kPayWindows = kCheckout.With({kAlipayRefund, kWXPayRefund, kPavlenRefund});
inline constexpr Callers kAny{kAnyOperator};

inline constexpr Declaration kAll[] = {
    // Card checks, figures, hints, goods and bill lookups.
    {"PRO_CHECKCARD", kAny, Read},
    {"PRO_CHECKCARDID", kAny, Read},
    {"PRO_CHECKCLIENTPASS", kAny, Read},
    {"PRO_CHECKEMPLOYPASS", kAny, Read},
    {"PRO_CHECK_DEL", kAny, Read},
    {"PRO_GETCALCSUM", kAny, Read},
    {"PRO_GETCALCSUM_BYALL", kAny, Read, AnyShop},
    {"PRO_GETGOODSJCTIMES", kAny, Read},
    {"PRO_GETMAINCHART", kAny, Read},
    {"PRO_GETMAINCHART1", kAny, Read},
    {"PRO_GET_T_B_P_BILL_GOODS", kAny, Read, AnyShop},
    {"PRO_HINT_GETBIRTHDAY", kAny, Read},
    {"PRO_HINT_GETENDDATE", kAny, Read},
    {"PRO_HINT_GETJCENDDATE", kAny, Read},
    {"PRO_HINT_GETSELFDEF4", kAny, Read},
    {"PRO_JXC_QTYWARN", kAny, Read, AnyShop},
    // Functions, in a statement's expressions or FROM: they change nothing.
    {"FUN_CHECKCOUPON", kAny, Read},
    {"FUN_F_GETHZPY", kAny, Read},
    {"FUN_GETCOUPON", kAny, Read},
    {"FUN_GETCOUPONCODE", kAny, Read},
    {"FUN_GETDISCRATE", kAny, Read, AnyShop},
    {"FUN_GETSHOPPRI", kAny, Read},
    {"FUN_ISHELD", kAny, Read},
    {"FUN_JSCOST", kAny, Read},
    {"FUN_PAYBILL_REFUSAL", kAny, Read},
    {"FUN_PAYSEAL", kAny, Read},
    // Whether a WeChat Pay answer's sign is the merchant key's: yes or no, never a sign.
    {"FUN_PAYSIGN_MATCHES", kPayWindows, Read},
    {"FUN_VIW_SELGOODS", kAny, Read, AnyShop},
    {"FUN_VIW_SELGOODS_ALL", kAny, Read, AnyShop},
    // The cloud directory's: the server narrows it to the session's own account.
    {"FUN_T_L_WEIXIN_MSG", kAny, Read},
    // 交班 has no privilege of its own; the handover stands under the session's operator.
    {"PRO_JBSUM", kAny, Write, LoginShop, UserId},
    // The checkout's pay windows.
    {"PRO_MAKEPAYURL", kCheckout, Read},
    {"PRO_MAKEPAYURL_QUERY", kPayWindows, Read},
    // The checkout's pay windows never refund: a refund from the payment report alone.
    {"PRO_MAKEPAYURL_RETURN", {kPavlenRefund}, Read},
    // Requests made and signed by the engine from a journal row of a shop the operator sees.
    {"PRO_PAYREQUEST_ALIPAY", kCheckout, Read, VisibleShops, UserId},
    {"PRO_PAYREQUEST_WXPAY", kCheckout, Read, VisibleShops, UserId},
    {"PRO_REFUNDREQUEST_ALIPAY", {kAlipayRefund}, Read, VisibleShops, UserId},
    {"PRO_REFUNDREQUEST_WXPAY", {kWXPayRefund}, Read, VisibleShops, UserId},
    // The pay journal and payment rows: written as the service answered, a
    // journal row only of a shop the operator sees; a refund claimed in the
    // login shop for a payment whose shops (its own, its bills') he sees.
    {"PRO_PAYJOURNAL_OPEN", kCheckout, Write, LoginShop, UserId},
    {"PRO_SAVEPAYROW_ALIPAY", kCheckout, Write, VisibleShops, UserId},
    {"PRO_SAVEPAYROW_WXPAY", kCheckout, Write, VisibleShops, UserId},
    {"PRO_SAVEPAYROW_PAVLEN", kCheckout, Write, VisibleShops, UserId},
    {"PRO_PAYJOURNAL_FAILED", kPayWindows, Write, VisibleShops},
    {"PRO_PAYJOURNAL_NOTE", kPayWindows, Write, VisibleShops},
    {"PRO_REFUNDCLAIM_ALIPAY", {kAlipayRefund}, Write, LoginAndVisibleShops, UserId},
    {"PRO_REFUNDCLAIM_WXPAY", {kWXPayRefund}, Write, LoginAndVisibleShops, UserId},
    {"PRO_REFUNDCLAIM_PAVLEN", {kPavlenRefund}, Write, LoginAndVisibleShops, UserId},
    {"PRO_REFUNDPAYROW_ALIPAY", {kAlipayRefund}, Write, VisibleShops, UserId},
    {"PRO_REFUNDPAYROW_WXPAY", {kWXPayRefund}, Write, VisibleShops, UserId},
    {"PRO_REFUNDPAYROW_PAVLEN", {kPavlenRefund}, Write, VisibleShops, UserId},
    // The saving procedures of the cashier's screens and the member form's buttons.
    {"PRO_SAVECHARGEAMT", {kTopUp}, Write, LoginShop, UserId},
    {"PRO_SAVECOSTAMT", {kQuickSale}, Write, LoginShop, UserId},
    {"PRO_SAVECOSTGOODSAMT", {kGoodsSale}, Write, LoginShop, UserId},
    {"PRO_SAVECOSTJS", {kTimedSale}, Write, LoginShop, UserId},
    {"PRO_SAVECOSTJC", {kCountSale}, Write, LoginShop, UserId},
    // A shop's own check before the count consumption (not shipped), from the same form.
    {"PRO_CHECK_JCCOST", {kCountSale}, Read},
    {"PRO_SAVECHARGEJC", {kCountTopUp}, Write, LoginShop, UserId},
    // From its menu row, and from the member form's button under 计次充值.
    {"PRO_SAVECHARGEJC_TC", {kCountTopUp, kPackageTopUp}, Write, LoginShop, UserId},
    {"PRO_SAVEJFDH", {kPointsExchange}, Write, LoginShop, UserId},
    {"PRO_SAVECHANGEAMT", {kAmountChange}, Write, LoginShop, UserId},
    {"PRO_SAVECHANGEJF", {kPointsChange}, Write, LoginShop, UserId},
    {"PRO_SAVECHANGEJC", {kCountChange}, Write, LoginShop, UserId},
    {"PRO_SAVEMOVEAMT", {kAmountMove}, Write, LoginShop, UserId},
    {"PRO_SAVEMOVEJF", {kPointsMove}, Write, LoginShop, UserId},
    {"PRO_SAVERETURNCARD", {kReturnCard}, Write, LoginShop, UserId},
    {"PRO_SAVECHANGESHOP", {kChangeShop}, Write, LoginShop, UserId},
    {"PRO_SAVECHANGERECORD", {kChangeCard}, Write, LoginShop, UserId},
    {"PRO_SAVECLEARJF", {kPointsClearing}, Write, LoginShop, UserId},
    // After 新会员登记 (T_L_CLIENT_NEW) and the call window's 保存会员, open to
    // every operator: the routine records only for the member's creator.
    {"PRO_SAVENEWCLIENTCASH", kAny, Write, LoginShop, UserId},
    // 会员期初: its editors, imports and list.
    {"PRO_RESETAMT", {kOpenings}},
    {"PRO_RESETJF", {kOpenings}, Write, LoginShop, UserId},
    {"PRO_RESETJC", {kOpenings}},
    {"PRO_SAVESTARTAMT", {kOpenings}},
    {"PRO_CLEARSTARTAMT", {kOpenings}},
    {"PRO_DELETESTARTAMT", {kOpenings}},
    {"PRO_SAVESTARTJF", {kOpenings}},
    {"PRO_CLEARSTARTJF", {kOpenings}},
    {"PRO_DELETESTARTJF", {kOpenings}},
    {"PRO_SAVESTARTJC", {kOpenings}},
    {"PRO_CLEARSTARTJC", {kOpenings}},
    {"PRO_DELETESTARTJC", {kOpenings}},
    {"PRO_IMPORTCLIENTAMT", {kMemberImport}, Write, LoginShop, UserId},
    {"PRO_CLAIMCOUPON", {kCouponSending}},
    {"PRO_SETCOUPONSENT", {kCouponSending}},
    {"PRO_DELETECOUPONTYPE", {kCouponListDelete}},
    // 延期 of the count-balance report, for every operator of the report.
    {"PRO_SETJCENDDATE", {kCountBalances}, Write, VisibleShops},
    // A stock bill is saved with its module's _NEW and cancelled with its _DELETE.
    {"PRO_SAVESTOCKBILL", {kBillModuleNew}, Write, VisibleShops, StockBillCreator},
    {"PRO_CANCELSTOCKBILL", {kBillModuleDelete}, Write, VisibleShops, UserId},
    // A scanned payment's bills: from the report panel and from the payment report, which refunds first.
    {"PRO_DELETE_RPT_ALIPAY_DETAIL", {kBillCancel, kAlipayRefund}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_WXPAY_DETAIL", {kBillCancel, kWXPayRefund}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_PAVLENPAY_DETAIL", {kBillCancel, kPavlenRefund}, Write, VisibleShops, UserId},
    // A bill from the report windows that list it.
    {"PRO_DELETE_RPT_T_L_COST", {kBillCancel}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_T_L_CHARGE", {kBillCancel}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_GOODSSALE_SUMD", {kBillCancel}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_JC_TC_SUMD", {kBillCancel}, Write, VisibleShops, UserId},
    {"PRO_DELETE_RPT_T_L_JFDH", {kBillCancel}, Write, VisibleShops, UserId},
    // Operators and rights.
    {"PRO_SAVEUSERPRI", {kUserRights}},
    {"PRO_COPYUSERPRI", {kUserRights}},
    {"PRO_SAVESHOPPRI", {kShopRights}},
    {"PRO_DELETEEMPLOY", {kOperatorDelete}},
    // Another operator's password; one's own needs the old one instead.
    {"PRO_SETPASSWORD", {kOperatorEdit}},
    // The desktop asks for the administrator's password first; no screen rebuilds stock.
    {"PRO_CLEARDATA", {kAdministratorOnly}},
    {"PRO_CHECKSTOCK", {kAdministratorOnly}},
    {"PRO_CLEARWHOLENUMBERNOTE", {kAdministratorOnly}},
};
}   // namespace Declared

// The routine's declaration (letter case ignored); null when it has none.
const Declaration *DeclarationOf(const QString &routine);

}   // namespace Procedure
