#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class RoutineCall;
class RoutineSet;
class SqlConnection;

namespace BillReversalText {
inline const QString NoPayment = QStringLiteral("支付记录不存在！");
inline const QString NotRefunded = QStringLiteral("该笔交易尚未退款，不能撤销单据！");
inline const QString OtherKind = QStringLiteral("该笔交易对应的单据类型不能撤销！");
inline const QString CountsUsed = QStringLiteral("会员的计次余额已被使用，不能撤销单据！");
inline const QString UnknownReport = QStringLiteral("未知的交易记录报表！");
inline const QString NoBill = QStringLiteral("单据不存在或已撤销！");
inline const QString HandedOver = QStringLiteral("已交班结账，不能撤销单据！");
inline const QString ScanNotRefunded = QStringLiteral("该单据的扫码支付尚未退款，请在交易记录中退款并撤销！");
inline const QString CardReturned = QStringLiteral("该会员卡已退卡，不能撤销单据！");
}

// Every bill kind that can be cancelled has its reversal routine (one per
// kind, in a table later kinds join): it gives back what the kind's saving
// procedure booked (balance and points below zero allowed, ledger rows,
// tender rows, coupon, stock, count balances, member counters) and removes
// the bill, in the caller's transaction. A goods line gives back the stock it
// moved when saved. A count top-up's balance takes the end date of the last
// of its standing top-up lines and 延期, or without one the date it had
// before the earliest cancelled line. A bill of a returned card is refused
// when its cancel would put money or counts back on the card or take back
// money its return paid out (a card tender, a top-up's balance); its earned
// points and a count top-up paid otherwise do not refuse it.
//
// PRO_DELETE_RPT_T_L_COST, _RPT_T_L_CHARGE, _RPT_GOODSSALE_SUMD (goods
// consumptions), _RPT_JC_TC_SUMD (package top-ups) and _RPT_T_L_JFDH (bill
// ID, operator, reason): the report row's bill cancelled with its cancel
// record; refused before any change when there is no such bill (or it was
// cancelled), the report does not list its kind, a shift handover of its shop
// closed at or after it, it carries a scanned payment not refunded (the
// payment reports refund and cancel those), or its kind's routine refuses.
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

// What would refuse cancelling the bills a payment row's trade carries (its
// payment table and row ID), an empty text when nothing would: the refund
// claim asks it before the service is asked.
QString PaymentBillsRefusal(RoutineCall &call, const QString &paymentTable, const QString &rowId);

// The shops a payment row acts on when it is refunded and its bills
// cancelled: its own, then those of the bills carrying its trade; nothing
// when there is no such row.
std::optional<QStringList> PaymentShops(SqlConnection &db, const QString &paymentTable, const QString &rowId);

// The cancel routines above (PRO_DELETE_<module>).
QStringList BillCancelRoutines();
// The shops one of them acts on for its row ID (a payment's as PaymentShops
// gives them, a report's bill's own); nothing when the row does not exist.
std::optional<QStringList> ShopsOfCancelledRow(SqlConnection &db, const QString &routine, const QString &rowId);
