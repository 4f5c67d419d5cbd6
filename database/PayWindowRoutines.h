#pragma once
#include <QString>
#include <QStringList>

class RoutineCall;

namespace PayWindowText {
inline const QString NoPayment = QStringLiteral("扫码支付交易号没有对应的支付记录，不能保存！");
inline const QString Refunded = QStringLiteral("该笔扫码支付已退款，不能保存！");
inline const QString OtherAmount = QStringLiteral("扫码支付金额与支付记录不符，不能保存！");
inline const QString UsedByAnotherBill = QStringLiteral("该笔扫码支付已用于其他单据，不能保存！");
}

// The bill tables that carry a scanned trade number (TRADENO); later bill
// kinds join.
inline const QStringList kTradeNoBills{QStringLiteral("T_L_COST"), QStringLiteral("T_L_CHARGE")};

// In the saving procedure's transaction: the bill's @TRADENO, as it is
// saved, is accepted only with a paid, unrefunded payment row whose amount is
// the bill's tender of that service (@ALIPAYCOST, @WXPAYCOST, @PAVLENCOST)
// and that no other bill carries; refuses otherwise. Nothing to check without
// a trade number.
void CheckTradeNo(RoutineCall &call, const QString &billId);
