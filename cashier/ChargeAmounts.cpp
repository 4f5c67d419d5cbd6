/*
 * Keeps the top-up's paid, gift and total amounts consistent: each With function replaces one
 * amount and recomputes another. Looks up the gift rule for a paid amount on WorkDB, and checks
 * the amounts before checkout.
 */
#include "cashier/ChargeAmounts.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

ChargeAmounts WithPaid(const ChargeAmounts &amounts, Currency paid, std::optional<Currency> ruleGift)
{
    // A matching rule's gift replaces the current gift. Without a rule, the previous gift is kept.
    const Currency gift = ruleGift.value_or(amounts.gift);
    return {paid, gift, paid + gift};
}

ChargeAmounts WithTotal(const ChargeAmounts &amounts, Currency total)
{
    // Example: paid 100 and a new total of 120 give a gift of 20. A total below the paid amount
    // gives a negative gift, which CheckCharge then judges.
    return {amounts.paid, total - amounts.paid, total};
}

ChargeAmounts WithGift(const ChargeAmounts &amounts, Currency gift)
{
    return {amounts.paid, gift, amounts.paid + gift};
}

QString ChargeRuleSql(Currency paid)
{
    return QStringLiteral("select * from T_L_CHARGE_RULE where AMT=") + paid.ToText();
}

std::optional<Currency> LookupChargeGift(Currency paid)
{
    QString error;
    // A failed query and a paid amount with no rule both return no gift.
    if (!WorkDB->DBSQL(ChargeRuleSql(paid), error) || WorkDB->GetDS()->IsEmpty())
        return std::nullopt;
    // Only the first matching rule row is used.
    WorkDB->GetDS()->First();
    return WorkDB->GetDS()->FieldByName(QStringLiteral("GIFTAMT")).AsCurrency();
}

std::optional<ChargeRefusal> CheckCharge(const ChargeCheck &check, const ChargeAmounts &amounts)
{
    // The checks run in order: member, then level, then sign. Only the sign refusal moves the
    // focus to the total box.
    if (!check.hasMember)
        return ChargeRefusal{ChargeText::NoMember};
    if (check.levelRefuses)
        return ChargeRefusal{ChargeText::LevelRefuses};
    if (!check.negativeAllowed
        && (amounts.total <= Currency() || amounts.paid < Currency() || amounts.gift < Currency()))
        return ChargeRefusal{ChargeText::BelowZero, ChargeFocus::Total};
    return std::nullopt;
}
