/*
 * Holds the rules of the input box and the picture viewer: the input answer, the number entry's
 * limits and the zoom steps.
 */
#include "screens/SmallDialogRules.h"

#include <algorithm>

InputAnswer AnswerInput(bool number, bool wholeNumber, bool mustInput, const QString &typed, double value)
{
    if (!number)
        return {mustInput && typed.trimmed().isEmpty() ? QStringLiteral("请输入数据！") : QString(), typed};
    // A whole number is rounded with qRound64, so 2.5 gives 3.
    const QVariant result = wholeNumber ? QVariant(qRound64(value)) : QVariant(value);
    return {mustInput && value == 0 ? QStringLiteral("请输入正确的数据！") : QString(), result};
}

NumberRule InputNumberRule(bool wholeNumber, const std::optional<NumberRule> &given)
{
    constexpr qlonglong kMostDigits = 999999999999999;
    NumberRule rule = given.value_or(wholeNumber ? NumberRule::Money(true, 0) : NumberRule::Money());
    rule.least = std::max(rule.least, -kMostDigits);
    rule.most = std::min(rule.most, kMostDigits);
    return rule;
}

int ZoomIn(int percent)
{
    // Rounds percent × 1.1 up: 100 gives (1100+9)/10 = 110.
    return (percent * 11 + 9) / 10;
}

int ZoomOut(int percent)
{
    return (percent * 10 + 10) / 11;
}
