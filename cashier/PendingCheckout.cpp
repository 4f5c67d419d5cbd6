/*
 * Keep stores the sale text, bill ID and call, Clear empties all three so that IsKept turns false,
 * and GivenUpLine composes the log line.
 */
#include "cashier/PendingCheckout.h"

void PendingCheckout::Keep(const QString &sale, const QString &billId, const QString &call)
{
    sale_ = sale;
    billId_ = billId;
    call_ = call;
}

void PendingCheckout::Clear()
{
    *this = PendingCheckout();
}

QString PendingCheckout::GivenUpLine(const QString &caption) const
{
    return caption + QStringLiteral("：已结账未保存的单据被放弃，单号 ") + billId_ + QStringLiteral("，调用 ") + call_;
}
