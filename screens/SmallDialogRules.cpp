#include "screens/SmallDialogRules.h"

InputAnswer AnswerInput(bool number, bool wholeNumber, bool mustInput, const QString &typed, double value)
{
    if (!number)
        return {mustInput && typed.trimmed().isEmpty() ? QStringLiteral("请输入数据！") : QString(), typed};
    const QVariant result = wholeNumber ? QVariant(qRound64(value)) : QVariant(value);
    return {mustInput && value == 0 ? QStringLiteral("请输入正确的数据！") : QString(), result};
}

int ZoomIn(int percent)
{
    return (percent * 11 + 9) / 10;
}

int ZoomOut(int percent)
{
    return (percent * 10 + 10) / 11;
}
