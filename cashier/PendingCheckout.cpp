#include "cashier/PendingCheckout.h"

void PendingCheckout::Keep(const QString &sale, const QString &billId, const QString &call)
{
    sale_ = sale;
    billId_ = billId;
    call_ = call;
}

std::optional<QString> PendingCheckout::CallFor(const QString &sale)
{
    if (!IsKept())
        return std::nullopt;
    if (sale != sale_) {
        Clear();
        return std::nullopt;
    }
    return call_;
}

void PendingCheckout::Clear()
{
    *this = PendingCheckout();
}

QString PendingCheckout::GivenUpLine(const QString &caption) const
{
    return caption + QStringLiteral("：已结账未保存的单据被放弃，单号 ") + billId_ + QStringLiteral("，调用 ") + call_;
}
