#pragma once
#include <QString>

// The refusals the saving procedures share.
namespace ConsumptionText {
inline const QString UnknownMember = QStringLiteral("会员不存在！");
inline const QString NotANumber = QStringLiteral("金额不是有效的数字！");
inline const QString BelowZeroCharge = QStringLiteral("充值金额不允许小于0！");
inline const QString TotalMismatch = QStringLiteral("充值金额必须等于实收金额加赠送金额！");
inline const QString TenderMismatch = QStringLiteral("付款金额减找零与实收金额不符！");
inline const QString ChangeAboveCash = QStringLiteral("找零金额不能大于现金金额！");
inline const QString BalanceTooSmall = QStringLiteral("会员卡余额不足！");
inline const QString MemberChanged = QStringLiteral("会员余额或积分已被其他操作修改，请重试！");
inline const QString PointsTooFew = QStringLiteral("会员积分不足！");
inline const QString AmountNotPositive = QStringLiteral("金额必须大于0！");
inline const QString WalkInTender = QStringLiteral("散客不能使用会员卡、积分或电子券支付！");
inline const QString PointsMismatch = QStringLiteral("积分抵现金额与扣除积分不符！");
inline const QString CouponTaken = QStringLiteral("该电子券已使用！");
inline const QString IdTaken = QStringLiteral("此单号已用于另一笔业务，未保存！");
inline const QString CountsChanged = QStringLiteral("计次余额已被其他操作修改，请重试！");
inline const QString CountsShort = QStringLiteral("计次商品余额不足，请先充值！");
}

namespace StockText {
inline const QString Short = QStringLiteral("库存不足，不允许出库！");
inline const QString Changed = QStringLiteral("库存已被其他操作修改，请重试！");
inline const QString NoGoods = QStringLiteral("商品不存在！");
}

namespace PayWindowText {
inline const QString NoPayment = QStringLiteral("扫码支付交易号没有对应的支付记录，不能保存！");
inline const QString Refunded = QStringLiteral("该笔扫码支付已退款，不能保存！");
inline const QString OtherAmount = QStringLiteral("扫码支付金额与支付记录不符，不能保存！");
inline const QString UsedByAnotherBill = QStringLiteral("该笔扫码支付已用于其他单据，不能保存！");
}
