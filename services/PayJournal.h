#pragma once
#include "services/PayFlow.h"

#include <QList>
#include <QStringList>

#include <QString>
#include <optional>

// T_L_PAYJOURNAL: one row per payment or refund, committed before its first
// request; the row's state changes in the transaction that writes the
// payment row or the refund marking. Written only through the pay row
// routines (database/PayRowRoutines.h).
namespace PayJournal {

QString ServiceName(PayService service);
std::optional<PayService> ServiceOf(const QString &name);
// This workstation's name in the journal.
QString Workstation();

enum class Opened { Yes, TradeTaken, Claimed, Error };
// Writes the open row (the claim of a refund: one refund open or done per
// payment row); the reason in error when not opened.
Opened Open(PayOrder &order, QString &error);

// The refund marking of the payment row and "refunded", in one transaction.
bool MarkRefunded(const PayOrder &order, QString &error);
void MarkFailed(const PayOrder &order, const QString &text);
void NoteDoubt(const PayOrder &order, const QString &text);
QString State(const QString &journalId);

// The payment under this trade number (as an order to resume) and its state.
struct Payment {
    PayOrder order;
    QString state;
};
std::optional<Payment> PaymentOf(const QString &tradeNo);

// The open rows of this workstation that this session may settle (a shop
// the operator sees, the rights of the request and of its outcome), as
// orders to resume; the others wait for a session that may.
QList<PayOrder> OpenOrders();
// This workstation's trades in doubt and paid trades that no bill carries.
QStringList Unsettled();

inline const QString kNotJournalled = QStringLiteral("交易日志无法写入，未发起请求！");
inline const QString kClaimed = QStringLiteral("该笔交易已有退款申请在处理或已退款！");
QString PaymentTable(PayService service);

}   // namespace PayJournal
