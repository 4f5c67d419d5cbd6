#pragma once
#include "platform/dataset/Currency.h"

#include <QString>

#include <optional>

// The top-up's three amount boxes, kept so that the total credited is always
// the paid amount plus the gift, and the checks before its checkout.

namespace ChargeText {
inline const QString NoMember = QStringLiteral("请先读卡！");
inline const QString LevelRefuses = QStringLiteral("该会员级别设置不允许进行充值操作！");
inline const QString BelowZero = QStringLiteral("充值金额不允许小于0！");
}

struct ChargeAmounts {
    Currency paid;
    Currency gift;
    Currency total;
};

// A new paid amount: the rule's gift for exactly that amount when there is
// one, else the gift stays; the total follows.
ChargeAmounts WithPaid(const ChargeAmounts &amounts, Currency paid, std::optional<Currency> ruleGift);
// A new total: the gift becomes total − paid.
ChargeAmounts WithTotal(const ChargeAmounts &amounts, Currency total);
// A new gift: the total becomes paid + gift.
ChargeAmounts WithGift(const ChargeAmounts &amounts, Currency gift);

// The rule lookup for a paid amount, and its gift (none when no rule
// matches or the query fails).
QString ChargeRuleSql(Currency paid);
std::optional<Currency> LookupChargeGift(Currency paid);

struct ChargeCheck {
    bool hasMember = false;
    bool levelRefuses = false;   // the member's NOTCHARGE, where the view has it
    bool negativeAllowed = false;   // AccOpt CHARGEFUZHI
};
enum class ChargeFocus { None, Total };
struct ChargeRefusal {
    QString text;
    ChargeFocus focus = ChargeFocus::None;
};
// The first refusal before the member check, in order. Unless negative
// top-ups are allowed, a paid amount or gift below 0 is refused like a
// total of 0 or less: otherwise a negative payment with a gift would credit
// the card while money leaves the till.
std::optional<ChargeRefusal> CheckCharge(const ChargeCheck &check, const ChargeAmounts &amounts);
