/*
 * Each parameter list is a constexpr array of Parameter, where an entry's position is the
 * argument's place in the call, its Arg says how the value is read, and its Group marks membership
 * in a trailing optional group. Shared runs (the bill head, the consumption tenders, the count
 * checkout) are written once and concatenated at compile time by Join into a std::array. A
 * Signature then pairs a routine's name with a span over either kind of array. Several signatures
 * point at the same list, so editing one list changes every routine that uses it.
 */
#pragma once
// The saving procedures' signatures, declared once: the engine registers each
// procedure from its signature and the client builds each call from the same
// one, so the positional order is stated in one place only. Declarations
// only: this header is included by both sides.
#include <algorithm>
#include <array>
#include <iterator>
#include <span>

namespace Procedure {

// How an argument is read: a text as sent, an exact amount, a whole number,
// an insert batch, a moment ("yyyy-mm-dd hh:mm:ss").
enum class Arg { Text, Money, Whole, Batch, Moment };

// A trailing group the caller sends only when the database has it (an older
// database lacks it): the group's first parameter, or for Coupon the table
// T_L_COUPON, is what the caller probes.
enum class Group { Always, TradeNo, Salesmen, Coupon, Pavlen, EndDate, PointsSpent, Blacklist, CardFace };

// One positional argument: its name as the procedure declares it, how its value is read, and its
// group; an entry left at the defaults is a plain text that is always sent.
struct Parameter {
    // Null only in a default-built entry; Join's result starts as such entries and every one is
    // overwritten, since its size is the exact sum of the runs.
    const char *name = nullptr;
    Arg arg = Arg::Text;
    // In every list below, the grouped entries come after all the Always ones, so leaving out a
    // trailing group never shifts an earlier argument's position.
    Group group = Group::Always;
};

// Binds a routine name to its parameter list; the span refers to a namespace-scope constexpr array
// that lives for the whole program.
struct Signature {
    const char *name;
    // Built from a built-in array or from Join's std::array alike; its size is the number of
    // arguments, in call order.
    std::span<const Parameter> parameters;
};

namespace Params {
using enum Arg;
using enum Group;
// Top-up: 20 arguments, the first 15 always sent, then the three trade-number ones, the salesman
// (in the Salesmen group here, unlike in the consumptions) and the Pavlen amount last.
inline constexpr Parameter kChargeAmt[] = {{"@ID"},
                                           {"@T_L_CLIENT_ID"},
                                           {"@T_L_SHOP_ID"},
                                           {"@USERID"},
                                           {"@CHARGEAMT", Money},
                                           {"@GIFTAMT", Money},
                                           {"@PAYAMT", Money},
                                           {"@REMARK"},
                                           {"@ACTUALAMT", Money},
                                           {"@CASHCOST", Money},
                                           {"@BANKCOST", Money},
                                           {"@BANKNO"},
                                           {"@OTHERCOST", Money},
                                           {"@OTHERREMARK"},
                                           {"@ZHAOLING", Money},
                                           {"@TRADENO", Text, TradeNo},
                                           {"@ALIPAYCOST", Money, TradeNo},
                                           {"@WXPAYCOST", Money, TradeNo},
                                           {"@T_L_YEWUYUAN_ID", Text, Salesmen},
                                           {"@PAVLENCOST", Money, Pavlen}};

// Parameter lists made of shared runs.
template <std::size_t... N> constexpr std::array<Parameter, (N + ...)> Join(const Parameter (&...runs)[N])
{
    // Value-initialised so the array can be built in a constant expression before the runs are
    // copied over it.
    std::array<Parameter, (N + ...)> joined{};
    // Offset of the next run: the comma fold copies each run at this offset and then adds its
    // length, left to right, so kCostAmt (4 + 1 + 2 + 16) puts @T_L_YEWUYUAN_ID at index 4,
    // @COSTAMT at 5 and @ACTUALAMT at 7.
    std::size_t next = 0;
    ((std::copy(std::begin(runs), std::end(runs), joined.begin() + next), next += N), ...);
    // The result is a std::array, and only built-in arrays bind to Join's parameters, so a joined
    // list cannot be passed to Join again.
    return joined;
}

// The four arguments that open most member bills; lists whose second argument differs (the timed
// check-out, the count change) spell out their own head.
inline constexpr Parameter kBillHead[] = {{"@ID"}, {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"}};
// The consumption's values after the salesmen (and the goods consumption's
// batch): its amount and remark, then the tenders the timed check-out shares.
inline constexpr Parameter kCostRemark[] = {{"@COSTAMT", Money}, {"@REMARK"}};
// 16 tender arguments shared by both consumptions and the timed check-out: ten always sent, then
// the trade-number (3), coupon (2) and Pavlen (1) groups, in that order.
inline constexpr Parameter kCostTenders[] = {{"@ACTUALAMT", Money},
                                             {"@CARDCOST", Money},
                                             {"@JFCOST", Money},
                                             {"@COSTJF", Whole},
                                             {"@CASHCOST", Money},
                                             {"@BANKCOST", Money},
                                             {"@BANKNO"},
                                             {"@OTHERCOST", Money},
                                             {"@OTHERREMARK"},
                                             {"@ZHAOLING", Money},
                                             {"@TRADENO", Text, TradeNo},
                                             {"@ALIPAYCOST", Money, TradeNo},
                                             {"@WXPAYCOST", Money, TradeNo},
                                             {"@COUPONCODE", Text, Coupon},
                                             {"@COUPONCOST", Money, Coupon},
                                             {"@PAVLENCOST", Money, Pavlen}};
// A single salesman argument, always sent in the consumptions, placed right after the bill head.
inline constexpr Parameter kSalesmen[] = {{"@T_L_YEWUYUAN_ID"}};
// The goods consumption's line rows, read as one insert batch.
inline constexpr Parameter kDetail[] = {{"@DETAILSQL", Batch}};
// Quick consumption: 4 + 1 + 2 + 16 = 23 arguments.
inline constexpr auto kCostAmt = Join(kBillHead, kSalesmen, kCostRemark, kCostTenders);
// Goods consumption: the batch follows the salesman, giving 24 arguments, so every argument from
// @COSTAMT on sits one place later than in kCostAmt (@COSTAMT at 6, not 5).
inline constexpr auto kCostGoodsAmt = Join(kBillHead, kSalesmen, kDetail, kCostRemark, kCostTenders);

// Timed check-out head: @COSTJSID comes between @ID and the member, and the salesman and @COST
// come before @NOWDATE, which is read as a moment.
inline constexpr Parameter kCostJsHead[] = {{"@ID"},          {"@COSTJSID"},       {"@T_L_CLIENT_ID"},
                                            {"@T_L_SHOP_ID"}, {"@USERID"},         {"@T_L_YEWUYUAN_ID"},
                                            {"@COST", Money}, {"@NOWDATE", Moment}};
// 8 + 16 = 24 arguments, ending with the same tenders as the consumptions.
inline constexpr auto kCostJs = Join(kCostJsHead, kCostTenders);

// The count top-ups' checkout, after their own values.
inline constexpr Parameter kCountCheckout[] = {{"@ACTUALAMT", Money},
                                               {"@CARDCOST", Money},
                                               {"@JFCOST", Money},
                                               {"@CASHCOST", Money},
                                               {"@BANKCOST", Money},
                                               {"@BANKNO"},
                                               {"@OTHERCOST", Money},
                                               {"@OTHERREMARK"},
                                               {"@ZHAOLING", Money},
                                               {"@TRADENO", Text, TradeNo},
                                               {"@ALIPAYCOST", Money, TradeNo},
                                               {"@WXPAYCOST", Money, TradeNo},
                                               {"@T_L_YEWUYUAN_ID", Text, Salesmen},
                                               {"@PAVLENCOST", Money, Pavlen},
                                               {"@ENDDATE", Text, EndDate},
                                               {"@COSTJF", Whole, PointsSpent},
                                               {"@COUPONCODE", Text, Coupon},
                                               {"@COUPONCOST", Money, Coupon}};
// A count top-up by rule: the count goods and its detail row, the amount, quantity and times, then
// the remark.
inline constexpr Parameter kCountRule[] = {{"@T_L_GOODS_JC_ID"}, {"@T_L_GOODS_JC_DETAIL_ID"}, {"@AMT", Money},
                                           {"@QTY", Whole},      {"@TIMES", Whole},           {"@REMARK"}};
// A count top-up by package: the package ID, amount and remark.
inline constexpr Parameter kCountPackage[] = {{"@T_L_GOODS_JC_TC_ID"}, {"@AMT", Money}, {"@REMARK"}};
// 4 + 6 + 18 = 28 arguments; the checkout's first 9 are always sent, and its 9 grouped ones follow
// as trade number, salesman, Pavlen, end date, points spent, coupon. That order differs from the
// consumption tenders, where the coupon precedes Pavlen and @COSTJF is always sent.
inline constexpr auto kChargeJc = Join(kBillHead, kCountRule, kCountCheckout);
// 4 + 3 + 18 = 25 arguments.
inline constexpr auto kChargeJcPackage = Join(kBillHead, kCountPackage, kCountCheckout);
// Count consumption: the bill head's four in the same order, then the salesman, the count goods
// and the times used, with no checkout.
inline constexpr Parameter kCostJc[] = {{"@ID"},           {"@T_L_CLIENT_ID"},   {"@T_L_SHOP_ID"},
                                        {"@USERID"},       {"@T_L_YEWUYUAN_ID"}, {"@T_L_GOODS_JC_ID"},
                                        {"@TIMES", Whole}, {"@REMARK"}};

// Amount change: @OLDAMT, @NEWAMT and @AMT, all read as exact amounts.
inline constexpr Parameter kChangeAmt[] = {{"@ID"},         {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"},
                                           {"@USERID"},     {"@OLDAMT", Money}, {"@NEWAMT", Money},
                                           {"@AMT", Money}, {"@REMARK"}};
// Points change, all whole numbers, in the order old, @JF, new; kClearJf instead sends old, new,
// @JF.
inline constexpr Parameter kChangeJf[] = {{"@ID"},           {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"},  {"@USERID"},
                                          {"@OLDJF", Whole}, {"@JF", Whole},     {"@NEWJF", Whole}, {"@REMARK"}};
// Transfers send the second member (@T_L_CLIENT_ID2) after the amount: an exact amount here, whole
// points in kMoveJf.
inline constexpr Parameter kMoveAmt[] = {{"@ID"},         {"@T_L_CLIENT_ID"},  {"@T_L_SHOP_ID"}, {"@USERID"},
                                         {"@AMT", Money}, {"@T_L_CLIENT_ID2"}, {"@REMARK"}};
inline constexpr Parameter kMoveJf[] = {{"@ID"},        {"@T_L_CLIENT_ID"},  {"@T_L_SHOP_ID"}, {"@USERID"},
                                        {"@JF", Whole}, {"@T_L_CLIENT_ID2"}, {"@REMARK"}};
// @YAJIN is read as a whole number, while @AMT is an exact amount.
inline constexpr Parameter kReturnCard[] = {{"@ID"},         {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"},
                                            {"@AMT", Money}, {"@YAJIN", Whole},  {"@REMARK"}};
// Card change: @AMT is a whole number here, unlike in the other lists; the Blacklist group's
// @LIMIT sits at index 8 and the CardFace group's @CARDBACKNO at 9.
inline constexpr Parameter kChangeRecord[] = {{"@ID"},
                                              {"@T_L_CLIENT_ID"},
                                              {"@T_L_SHOP_ID"},
                                              {"@USERID"},
                                              {"@OLDCODE"},
                                              {"@NEWCODE"},
                                              {"@AMT", Whole},
                                              {"@REMARK"},
                                              {"@LIMIT", Whole, Blacklist},
                                              {"@CARDBACKNO", Text, CardFace}};
// Count change puts the count goods second, before the member, so it does not share kBillHead.
inline constexpr Parameter kChangeJc[] = {{"@ID"},     {"@T_L_GOODS_JC_ID"}, {"@T_L_CLIENT_ID"},   {"@T_L_SHOP_ID"},
                                          {"@USERID"}, {"@OLDTIMES", Whole}, {"@NEWTIMES", Whole}, {"@TIMES", Whole},
                                          {"@REMARK"}};
// Shop change sends both the old and the new shop as texts.
inline constexpr Parameter kChangeShop[] = {{"@ID"},        {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"},
                                            {"@OLDSHOPID"}, {"@NEWSHOPID"},     {"@REMARK"}};
inline constexpr Parameter kClearJf[] = {{"@ID"},           {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"},
                                         {"@OLDJF", Whole}, {"@NEWJF", Whole},  {"@JF", Whole},   {"@REMARK"}};
inline constexpr Parameter kJfdh[] = {{"@ID"},         {"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"},
                                      {"@SQL", Batch}, {"@JF", Whole},     {"@REMARK"}};
// The opening lists are shared: kMemberOnly serves three routines, kMemberCountGoods two and
// kRowId three, so changing one list changes each of those routines.
inline constexpr Parameter kMemberOnly[] = {{"@T_L_CLIENT_ID"}};
inline constexpr Parameter kMemberAmount[] = {{"@T_L_CLIENT_ID"}, {"@AMT", Money}};
inline constexpr Parameter kRowId[] = {{"@ID"}};
// The pay windows' journal and payment rows. A payment row's amounts are
// texts: a field the service left out is stored as NULL, not 0.
inline constexpr Parameter kPayJournalOpen[] = {{"@ID"},    {"@SERVICE"},  {"@TRADENO"}, {"@AMT", Money},
                                                {"@TITLE"}, {"@COMPUTER"}, {"@USERID"},  {"@T_L_SHOP_ID"}};
// Shared by the three refund claims; it matches kPayJournalOpen except that @PAYROWID takes the
// place of @SERVICE.
inline constexpr Parameter kRefundClaim[] = {{"@ID"},    {"@PAYROWID"}, {"@TRADENO"}, {"@AMT", Money},
                                             {"@TITLE"}, {"@COMPUTER"}, {"@USERID"},  {"@T_L_SHOP_ID"}};
// Shared by the failed and note journal routines.
inline constexpr Parameter kPayJournalText[] = {{"@ID"}, {"@TEXT"}};
// Shared by the three routines that refund a payment row.
inline constexpr Parameter kRefundPayRow[] = {{"@ID"}, {"@USERID"}};
// A pay window's request, made and signed by the engine from its journal row.
inline constexpr Parameter kPayRequest[] = {{"@JOURNALID"}, {"@STEP"}, {"@USERKEY"}, {"@CLIENTIP"}, {"@USERID"}};
// Shared by both refund requests, as kPayRequest is by both pay requests.
inline constexpr Parameter kRefundRequest[] = {{"@JOURNALID"}, {"@USERID"}};
// Every payment-row argument is plain text, amounts and times included, under the service's own
// field names; 12 here.
inline constexpr Parameter kSaveAlipayRow[] = {{"@JOURNALID"},    {"@USERID"},         {"@trade_no"},
                                               {"@out_trade_no"}, {"@buyer_user_id"},  {"@buyer_logon_id"},
                                               {"@total_amount"}, {"@receipt_amount"}, {"@buyer_pay_amount"},
                                               {"@point_amount"}, {"@gmt_payment"},    {"@store_name"}};
// 13 arguments, with the journal ID and operator first as for Alipay.
inline constexpr Parameter kSaveWXPayRow[] = {
    {"@JOURNALID"},      {"@USERID"},       {"@appid"},    {"@mch_id"},        {"@openid"},
    {"@bank_type"},      {"@total_fee"},    {"@cash_fee"}, {"@cash_fee_type"}, {"@coupon_fee"},
    {"@transaction_id"}, {"@out_trade_no"}, {"@time_end"}};
// 17 arguments, again with the journal ID and operator first.
inline constexpr Parameter kSavePavlenRow[] = {
    {"@JOURNALID"},  {"@USERID"},       {"@openid"},         {"@sub_openid"},
    {"@trade_type"}, {"@is_subscribe"}, {"@transaction_id"}, {"@out_transaction_id"},
    {"@sub_appid"},  {"@out_trade_no"}, {"@total_fee"},      {"@coupon_fee"},
    {"@fee_type"},   {"@attach"},       {"@bank_type"},      {"@bank_billno"},
    {"@time_end"}};
// Opening points and count times are whole numbers.
inline constexpr Parameter kMemberPoints[] = {{"@T_L_CLIENT_ID"}, {"@JF", Whole}};
inline constexpr Parameter kMemberCountGoods[] = {{"@T_L_CLIENT_ID"}, {"@T_L_GOODS_JC_ID"}};
inline constexpr Parameter kMemberCountTimes[] = {{"@T_L_CLIENT_ID"}, {"@T_L_GOODS_JC_ID"}, {"@TIMES", Whole}};
// A reset's ledger rows and a new member's till rows stand under the operator and his shop.
inline constexpr Parameter kMemberShopUser[] = {{"@T_L_CLIENT_ID"}, {"@T_L_SHOP_ID"}, {"@USERID"}};
}   // namespace Params

// Each routine name below also has an entry in Declared::kAll.
inline constexpr Signature kSaveChargeAmt{"PRO_SAVECHARGEAMT", Params::kChargeAmt};
inline constexpr Signature kSaveCostAmt{"PRO_SAVECOSTAMT", Params::kCostAmt};
inline constexpr Signature kSaveCostGoodsAmt{"PRO_SAVECOSTGOODSAMT", Params::kCostGoodsAmt};
inline constexpr Signature kSaveCostJs{"PRO_SAVECOSTJS", Params::kCostJs};
inline constexpr Signature kSaveChargeJc{"PRO_SAVECHARGEJC", Params::kChargeJc};
inline constexpr Signature kSaveChargeJcPackage{"PRO_SAVECHARGEJC_TC", Params::kChargeJcPackage};
inline constexpr Signature kSaveCostJc{"PRO_SAVECOSTJC", Params::kCostJc};
inline constexpr Signature kSaveChangeAmt{"PRO_SAVECHANGEAMT", Params::kChangeAmt};
inline constexpr Signature kSaveChangeJf{"PRO_SAVECHANGEJF", Params::kChangeJf};
inline constexpr Signature kSaveMoveAmt{"PRO_SAVEMOVEAMT", Params::kMoveAmt};
inline constexpr Signature kSaveMoveJf{"PRO_SAVEMOVEJF", Params::kMoveJf};
inline constexpr Signature kSaveReturnCard{"PRO_SAVERETURNCARD", Params::kReturnCard};
inline constexpr Signature kSaveChangeRecord{"PRO_SAVECHANGERECORD", Params::kChangeRecord};
inline constexpr Signature kSaveChangeJc{"PRO_SAVECHANGEJC", Params::kChangeJc};
inline constexpr Signature kSaveChangeShop{"PRO_SAVECHANGESHOP", Params::kChangeShop};
inline constexpr Signature kSaveClearJf{"PRO_SAVECLEARJF", Params::kClearJf};
inline constexpr Signature kSaveJfdh{"PRO_SAVEJFDH", Params::kJfdh};
inline constexpr Signature kSaveStartJf{"PRO_SAVESTARTJF", Params::kMemberPoints};
inline constexpr Signature kClearStartJf{"PRO_CLEARSTARTJF", Params::kMemberOnly};
inline constexpr Signature kDeleteStartJf{"PRO_DELETESTARTJF", Params::kRowId};
inline constexpr Signature kSaveStartJc{"PRO_SAVESTARTJC", Params::kMemberCountTimes};
inline constexpr Signature kClearStartJc{"PRO_CLEARSTARTJC", Params::kMemberCountGoods};
inline constexpr Signature kDeleteStartJc{"PRO_DELETESTARTJC", Params::kRowId};
inline constexpr Signature kResetAmt{"PRO_RESETAMT", Params::kMemberOnly};
// kMemberShopUser serves both this reset and kSaveNewClientCash.
inline constexpr Signature kResetJf{"PRO_RESETJF", Params::kMemberShopUser};
inline constexpr Signature kResetJc{"PRO_RESETJC", Params::kMemberCountGoods};
inline constexpr Signature kSaveStartAmt{"PRO_SAVESTARTAMT", Params::kMemberAmount};
inline constexpr Signature kClearStartAmt{"PRO_CLEARSTARTAMT", Params::kMemberOnly};
inline constexpr Signature kDeleteStartAmt{"PRO_DELETESTARTAMT", Params::kRowId};
inline constexpr Signature kSaveNewClientCash{"PRO_SAVENEWCLIENTCASH", Params::kMemberShopUser};

inline constexpr Signature kPayJournalOpen{"PRO_PAYJOURNAL_OPEN", Params::kPayJournalOpen};
inline constexpr Signature kPayJournalFailed{"PRO_PAYJOURNAL_FAILED", Params::kPayJournalText};
inline constexpr Signature kPayJournalNote{"PRO_PAYJOURNAL_NOTE", Params::kPayJournalText};
inline constexpr Signature kSaveAlipayRow{"PRO_SAVEPAYROW_ALIPAY", Params::kSaveAlipayRow};
inline constexpr Signature kSaveWXPayRow{"PRO_SAVEPAYROW_WXPAY", Params::kSaveWXPayRow};
inline constexpr Signature kSavePavlenRow{"PRO_SAVEPAYROW_PAVLEN", Params::kSavePavlenRow};
// The three refund claims share one list, so all three receive the same arguments in the same
// order.
inline constexpr Signature kAlipayRefundClaim{"PRO_REFUNDCLAIM_ALIPAY", Params::kRefundClaim};
inline constexpr Signature kWXPayRefundClaim{"PRO_REFUNDCLAIM_WXPAY", Params::kRefundClaim};
inline constexpr Signature kPavlenRefundClaim{"PRO_REFUNDCLAIM_PAVLEN", Params::kRefundClaim};
inline constexpr Signature kRefundAlipayRow{"PRO_REFUNDPAYROW_ALIPAY", Params::kRefundPayRow};
inline constexpr Signature kRefundWXPayRow{"PRO_REFUNDPAYROW_WXPAY", Params::kRefundPayRow};
inline constexpr Signature kRefundPavlenRow{"PRO_REFUNDPAYROW_PAVLEN", Params::kRefundPayRow};
inline constexpr Signature kAlipayPayRequest{"PRO_PAYREQUEST_ALIPAY", Params::kPayRequest};
inline constexpr Signature kWXPayPayRequest{"PRO_PAYREQUEST_WXPAY", Params::kPayRequest};
inline constexpr Signature kAlipayRefundRequest{"PRO_REFUNDREQUEST_ALIPAY", Params::kRefundRequest};
inline constexpr Signature kWXPayRefundRequest{"PRO_REFUNDREQUEST_WXPAY", Params::kRefundRequest};

}   // namespace Procedure
