/*
 * Checks that a bill's trade number matches a recorded scanned payment. CheckTradeNo goes through
 * the three payment tables in order, and the first one holding a row for the trade number decides.
 * It compares that row's stored amount with the bill's tender for the same service, and it uses
 * CarriedByAnotherBill to look for the trade number on other bills.
 */
#include "database/PayWindowRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <optional>

namespace {

// The scanned amounts of a bill by service.
struct ScannedTenders {
    Currency alipay;
    Currency wxpay;
    Currency pavlen;
};

struct PaymentTable {
    const char *table;
    const char *amount;
    // Points at the scanned tender of this table's service, so one loop can check all three
    // tables.
    Currency ScannedTenders::*tender;
};
constexpr PaymentTable kPaymentTables[] = {
    {"T_L_ALIPAY", "total_amount", &ScannedTenders::alipay},
    {"T_L_WXPAY", "total_fee", &ScannedTenders::wxpay},
    {"T_L_PAVLENPAY", "total_fee", &ScannedTenders::pavlen},
};

// A stored amount, whichever way the engine gives it back.
std::optional<Currency> AmountOf(const QVariant &value)
{
    // A stored amount comes back either as a double or as text; text that does not parse gives
    // nothing, which never equals a scanned amount.
    if (value.typeId() == QMetaType::Double)
        return Currency::FromDouble(value.toDouble());
    Currency amount;
    if (!Currency::Parse(value.toString().trimmed(), amount))
        return std::nullopt;
    return amount;
}

bool CarriedByAnotherBill(RoutineCall &call, const QString &billId, const QString &tradeNo)
{
    // The trade number on a bill with any other ID, in any of these bill tables, counts.
    for (const QString &table : kTradeNoBills) {
        const auto rows = call.connection()
                              .query(QStringLiteral("select 1 from %1 where TRADENO=:trade and ID<>:bill").arg(table),
                                     {{QStringLiteral("trade"), tradeNo}, {QStringLiteral("bill"), billId}})
                              .rows;
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

}   // namespace

void CheckTradeNo(RoutineCall &call, const QString &billId)
{
    const QString tradeNo = call.text(QStringLiteral("@TRADENO"));
    // A blank trade number means there is no scanned payment to check.
    if (tradeNo.trimmed().isEmpty())
        return;
    const ScannedTenders scanned{MoneyArgument(call, "@ALIPAYCOST"), MoneyArgument(call, "@WXPAYCOST"),
                                 MoneyArgument(call, "@PAVLENCOST")};
    for (const PaymentTable &payment : kPaymentTables) {
        const auto rows = call.connection()
                              .query(QStringLiteral("select %1, isnull(IsReturn,0) from %2 where out_trade_no=:trade")
                                         .arg(QLatin1String(payment.amount), QLatin1String(payment.table)),
                                     {{QStringLiteral("trade"), tradeNo}})
                              .rows;
        if (rows.isEmpty())
            continue;
        // Only the first matching row is looked at; a null IsReturn counts as not refunded.
        if (rows[0].value(1).toInt() != 0)
            call.refuse(PayWindowText::Refunded);
        if (AmountOf(rows[0].value(0)) != scanned.*payment.tender)
            call.refuse(PayWindowText::OtherAmount);
        if (CarriedByAnotherBill(call, billId, tradeNo))
            call.refuse(PayWindowText::UsedByAnotherBill);
        return;
    }
    // Reached only when no payment table has a row for the trade number.
    call.refuse(PayWindowText::NoPayment);
}
