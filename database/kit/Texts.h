/*
 * Holds the refusal and message texts of the saving procedures, the stock ledger, the pay windows,
 * the card operations and the stock bills, each family in its own namespace of inline QString
 * constants. Being inline, each constant has one definition however many sources include the
 * header, so a check in a form and the same check in a procedure show identical text. Procedures
 * choose a constant and pass it to the call's refusal; the tender checks in database/kit pick from
 * ConsumptionText and PayWindowText.
 */
#pragma once
#include <QString>

// The refusals of the saving procedures: those they share, then each family's
// own. Here in the kit so that a form checking the same rule before the call
// shows the same text without including the procedures.
namespace ConsumptionText {
// Shared texts come first, then each family's own.
inline const QString UnknownMember = QStringLiteral("会员不存在！");
inline const QString NotANumber = QStringLiteral("金额不是有效的数字！");
inline const QString BelowZeroCharge = QStringLiteral("充值金额不允许小于0！");
inline const QString TotalMismatch = QStringLiteral("充值金额必须等于实收金额加赠送金额！");
// Used by CheckCheckout both for a negative tender other than cash and for tenders whose sum
// differs from the checkout amount.
inline const QString TenderMismatch = QStringLiteral("付款金额减找零与实收金额不符！");
// Refused unless the call is a CZCZ top-up with CHARGEFUZHI on.
inline const QString ChangeAboveCash = QStringLiteral("找零金额不能大于现金金额！");
inline const QString BalanceTooSmall = QStringLiteral("会员卡余额不足！");
inline const QString ZeroBalance = QStringLiteral("会员卡余额为0不允许消费！");
inline const QString MemberChanged = QStringLiteral("会员余额或积分已被其他操作修改，请重试！");
inline const QString PointsTooFew = QStringLiteral("会员积分不足！");
inline const QString AmountNotPositive = QStringLiteral("金额必须大于0！");
inline const QString WalkInTender = QStringLiteral("散客不能使用会员卡、积分或电子券支付！");
// Covers three cases in CheckPointsTender: points paid while JFDXNUM is not above 0, negative
// points money, and points spent not equal to the rounded-up count.
inline const QString PointsMismatch = QStringLiteral("积分抵现金额与扣除积分不符！");
inline const QString PointsTenderOff = QStringLiteral("积分抵现功能未开，不能用积分抵现！");
inline const QString CouponTaken = QStringLiteral("该电子券已使用！");
// Same wording as CardOperationText::IdTaken, but a separate constant.
inline const QString IdTaken = QStringLiteral("此单号已用于另一笔业务，未保存！");
inline const QString CountsChanged = QStringLiteral("计次余额已被其他操作修改，请重试！");
inline const QString CountsShort = QStringLiteral("计次商品余额不足，请先充值！");
inline const QString ChangeBelowZero = QStringLiteral("找零金额不能小于0！");
inline const QString DueMismatch = QStringLiteral("实收金额与应收金额不符，请重新结账！");
inline const QString RateChanged = QStringLiteral("会员折扣率已变更，请重新结账！");
// Checked against the coupon type's amount, found by the coupon code.
inline const QString CouponAboveValue = QStringLiteral("电子券支付金额不能大于电子券面值！");
// Checked against the checkout amount before the coupon's value is read.
inline const QString CouponAboveDue = QStringLiteral("电子券支付金额不能大于应付金额！");
inline const QString UnknownShop = QStringLiteral("店面不存在！");
inline const QString ValueTooLarge = QStringLiteral("数值超出允许范围，未保存！");
}

namespace StockText {
// The stock ledger's refusals.
inline const QString Short = QStringLiteral("库存不足，不允许出库！");
inline const QString Changed = QStringLiteral("库存已被其他操作修改，请重试！");
inline const QString NoGoods = QStringLiteral("商品不存在！");
}

namespace PayWindowText {
// Given when no service holds the trade number, when a non-personal scanned tender is paid without
// carrying it, when the payment row is missing, and for a payment table not in the scanned-tender
// list.
inline const QString NoPayment = QStringLiteral("扫码支付交易号没有对应的支付记录，不能保存！");
// Given for a set IsReturn flag or a nonzero ReturnAmt.
inline const QString Refunded = QStringLiteral("该笔扫码支付已退款，不能保存！");
// Given when the number is held only for a tender paid 0, or when the stored amount is unreadable
// or below the tender.
inline const QString OtherAmount = QStringLiteral("扫码支付金额与支付记录不符，不能保存！");
// Another bill in T_L_COST or T_L_CHARGE with the same trade number and a different ID.
inline const QString UsedByAnotherBill = QStringLiteral("该笔扫码支付已用于其他单据，不能保存！");
inline const QString TwoWallets = QStringLiteral("支付宝和微信不能同时支付，不能保存！");
}

// The refusals of the pay windows' routines (journal and payment rows).
namespace PayRowText {
inline const QString BadAmount = QStringLiteral("支付结果中的金额不正确，未保存支付记录！");
inline const QString BadTradeNo = QStringLiteral("交易号不正确，未保存支付记录！");
inline const QString TradeTaken = QStringLiteral("该交易号已有支付记录，不能重复保存！");
inline const QString NoJournal = QStringLiteral("交易日志中没有这笔交易，未保存支付记录！");
inline const QString Settled = QStringLiteral("交易日志中这笔交易已处理完毕，未重复保存！");
inline const QString OtherTrade = QStringLiteral("支付结果与交易日志不符，未保存支付记录！");
inline const QString UnknownService = QStringLiteral("未知的支付服务！");
inline const QString Gone = QStringLiteral("该笔交易不存在或者已被退款！");
inline const QString Claimed = QStringLiteral("该笔交易已有退款申请在处理或已退款！");
inline const QString JournalTaken = QStringLiteral("交易号重复，请重新收款！");
}

// The refusals of the card-operation procedures.
namespace CardOperationText {
inline const QString StaleCurrent = QStringLiteral("当前值已被其他操作修改，请重新读卡！");
inline const QString AfterMismatch = QStringLiteral("调整后的值必须等于当前值加调整值！");
inline const QString NotWhole = QStringLiteral("数额必须是整数！");
inline const QString SameMember = QStringLiteral("转入转出卡号不能相同！");
inline const QString NotPositive = QStringLiteral("转账数额必须大于0！");
inline const QString RefundOutOfRange = QStringLiteral("退款金额不能小于0或大于卡内余额！");
inline const QString DepositOutOfRange = QStringLiteral("退还押金不能小于0或大于卡押金！");
inline const QString SameShop = QStringLiteral("新店面与原店面相同！");
// Initialized from the shared text, so both families show the same wording.
inline const QString UnknownShop = ConsumptionText::UnknownShop;
inline const QString StaleShop = QStringLiteral("会员所属店面已被其他操作修改，请重新读卡！");
inline const QString WalkIn = QStringLiteral("散客不能进行此操作！");
inline const QString Returned = QStringLiteral("该会员卡已退卡！");
inline const QString OldNumber = QStringLiteral("请输入旧会员卡号！");
inline const QString NoNewNumber = QStringLiteral("请输入新会员卡号！");
inline const QString FeeBelowZero = QStringLiteral("换卡费用不能小于0！");
inline const QString NumberTaken = QStringLiteral("新卡号已被其他人使用！");
inline const QString NumberLost = QStringLiteral("该卡号已经挂失，不能再次使用！");
inline const QString FaceTaken = QStringLiteral("新卡面号已被其他人使用！");
inline const QString FaceLost = QStringLiteral("该卡面号已经挂失，不能再次使用！");
inline const QString UnknownCountGoods = QStringLiteral("计次商品不存在！");
inline const QString CountBelowZero = QStringLiteral("调整后的次数不能小于0！");
// Separate from ConsumptionText::IdTaken though the text is the same, so changing one leaves the
// other.
inline const QString IdTaken = QStringLiteral("此单号已用于另一笔业务，未保存！");
}

// The refusals of the stock-bill procedures.
namespace StockBillText {
inline const QString BadText = QStringLiteral("单据内容格式不正确，未保存！");
inline const QString UnknownTable = QStringLiteral("单据类型不正确，未保存！");
inline const QString NoLines = QStringLiteral("明细不能为空！");
inline const QString QtyNotPositive = QStringLiteral("明细数量必须大于0！");
inline const QString QtyZero = QStringLiteral("明细数量不能为0！");
inline const QString SameShops = QStringLiteral("调入调出门店不能相同！");
inline const QString NoShop = QStringLiteral("门店不能为空！");
inline const QString CodeTaken = QStringLiteral("单据编号重复，请重新输入！");
inline const QString IdTaken = QStringLiteral("该单据已保存过且内容不同，不能再次保存！");
inline const QString CancelShort = QStringLiteral("撤销后库存不足，不能撤销单据！");
}
