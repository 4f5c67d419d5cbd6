/*
 * Carries a sale or top-up's checkout request through Param under fixed keys and reads it back.
 * OpenCheckout writes the request into the shared Param, shows TfrmF_CostCash_Sale modally, and on
 * acceptance reads the tenders back from the same Param. The checkout writes its rounded due with
 * HandBackDue and empties CallType with ClearCallType.
 */
#include "cashier/CheckoutHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

// The key names are shared by ToParam, FromParam and the two checkout writes below, so each key
// has a single spelling.
const QString kCheckoutCallType = QStringLiteral("CallType");
const QString kCheckoutCostAmt = QStringLiteral("CostAmt");
const QString kCheckoutClientId = QStringLiteral("ClientID");
const QString kCheckoutClientCode = QStringLiteral("ClientCode");
const QString kCheckoutClientName = QStringLiteral("ClientName");
const QString kCheckoutClientPassword = QStringLiteral("ClientPassword");
const QString kCheckoutPoints = QStringLiteral("JF");
const QString kCheckoutBalance = QStringLiteral("AMT");
const QString kCheckoutTitle = QStringLiteral("Title");

Currency CheckoutMoneyOfText(const QString &text)
{
    Currency amount;
    // Text that does not parse counts as zero rather than failing the request.
    return Currency::Parse(text.trimmed(), amount) ? amount : Currency();
}

}

CheckoutRequest CheckoutRequest::OfMember(const MemberColumn &member, const QString &caption, const QString &callType,
                                          Currency due)
{
    const QString name = member(QStringLiteral("NAME"));
    return {callType,
            due,
            member(QStringLiteral("ID")),
            member(QStringLiteral("CODE")),
            name,
            qint64(member(QStringLiteral("JF")).toDouble()),
            CheckoutMoneyOfText(member(QStringLiteral("AMT"))),
            QStringLiteral("【业务：") + caption + QStringLiteral(" | 会员：") + name + QStringLiteral("】")};
}

void CheckoutRequest::ToParam(Pkg &param) const
{
    param.Insert(kCheckoutCallType, callType);
    param.Insert(kCheckoutCostAmt, QVariant::fromValue(costAmt));
    param.Insert(kCheckoutClientId, clientId);
    param.Insert(kCheckoutClientCode, clientCode);
    param.Insert(kCheckoutClientName, clientName);
    param.Insert(kCheckoutClientPassword, QString());
    param.Insert(kCheckoutPoints, jf);
    param.Insert(kCheckoutBalance, QVariant::fromValue(amt));
    param.Insert(kCheckoutTitle, title);
}

CheckoutRequest CheckoutRequest::FromParam(const Pkg &param)
{
    // ClientPassword is written but never read back, so it does not appear here.
    return {param.GetString(kCheckoutCallType),   PkgCurrency(param, kCheckoutCostAmt),
            param.GetString(kCheckoutClientId),   param.GetString(kCheckoutClientCode),
            param.GetString(kCheckoutClientName), param.GetInteger(kCheckoutPoints),
            PkgCurrency(param, kCheckoutBalance), param.GetString(kCheckoutTitle)};
}

void HandBackDue(Pkg &param, Currency due)
{
    // This overwrites the CostAmt that ToParam wrote, so the caller reads the rounded due from the
    // same key.
    param.Insert(kCheckoutCostAmt, QVariant::fromValue(due));
}

void ClearCallType(Pkg &param)
{
    param.Insert(kCheckoutCallType, QString());
}

std::optional<CheckoutValues> OpenCheckout(const CheckoutRequest &request)
{
    // Param is shared, so any earlier values under these keys are replaced before the form opens.
    request.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_CostCash_Sale"));
    // On cancel, nothing is read back, even though the checkout may already have written into
    // Param.
    if (!ModalAccepted())
        return std::nullopt;
    return CheckoutValues::FromParam(Param);
}
