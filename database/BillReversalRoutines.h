#pragma once
#include <QString>

class RoutineCall;
class RoutineSet;

namespace BillReversalText {
inline const QString NoPayment = QStringLiteral("支付记录不存在！");
inline const QString NotRefunded = QStringLiteral("该笔交易尚未退款，不能撤销单据！");
inline const QString OtherKind = QStringLiteral("该笔交易对应的单据类型不能撤销！");
inline const QString CountsUsed = QStringLiteral("会员的计次余额已被使用，不能撤销单据！");
inline const QString UnknownReport = QStringLiteral("未知的交易记录报表！");
}

// Every bill kind a scanned payment can pay has its reversal routine (one
// per kind, in a table later kinds join): it gives back what the kind's
// saving procedure booked (balance and points below zero allowed, ledger
// rows, tender rows, coupon, stock, count balances, member counters) and
// removes the bill, in the caller's transaction.
//
// PRO_DELETE_RPT_ALIPAY_DETAIL, PRO_DELETE_RPT_WXPAY_DETAIL and
// PRO_DELETE_RPT_PAVLENPAY_DETAIL (payment row ID, operator, reason): in one
// transaction every bill carrying the refunded payment's trade number
// cancelled by its kind's routine, each leaving its cancel record; refused
// before any change when a bill is of a kind no routine cancels or its
// routine would refuse. A payment no bill carries cancels nothing.
// FUN_PAYBILL_REFUSAL(report module, payment row ID): what would refuse that
// cancel once the payment is refunded, an empty text when nothing would.
void RegisterBillReversalRoutines(RoutineSet &routines);
