#include "platform/ui/NumericEdit.h"

#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Fifteen digits: every value stays exact as a double as well.
constexpr int kMaxDigits = 15;

// The points an operator types for a decimal, with a Chinese input method too.
bool IsDecimalPoint(QChar c)
{
    return c == QLatin1Char('.') || c == QChar(u'。') || c == QChar(u'．') || c == QChar(u'｡');
}

bool HasDecimalPoint(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), IsDecimalPoint);
}

// What follows a refused decimal point: more of the same fraction.
bool IsFraction(const QString &typed)
{
    return !typed.isEmpty()
           && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isDigit() || IsDecimalPoint(c); });
}

// The box's pattern; tells whether the text it refused last had a decimal
// point, which the box then refuses aloud.
class WholeNumberValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        refusedDecimalPoint_ = HasDecimalPoint(input);
        return refusedDecimalPoint_ ? Invalid : QRegularExpressionValidator::validate(input, pos);
    }
    bool RefusedDecimalPoint() const { return refusedDecimalPoint_; }

private:
    mutable bool refusedDecimalPoint_ = false;
};

}   // namespace

WholeNumberEdit::WholeNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString digits = QStringLiteral("[0-9,]{0,%1}").arg(kMaxDigits + kMaxDigits / 3);
    auto *validator = new WholeNumberValidator(
        QRegularExpression(QStringLiteral("\\s*(-?%1|\\(%1\\)?)\\s*").arg(digits)), this);
    setValidator(validator);
    connect(this, &QLineEdit::inputRejected, this, [this, validator] {
        if (validator->RefusedDecimalPoint())
            RefuseDecimal();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!IsBlank())
            SetValue(Value());
    });
}

QString WholeNumberEdit::DecimalRefusal(WholeUnit unit)
{
    return unit == WholeUnit::Yuan ? QStringLiteral("只能输入整数元，不能输入小数！")
                                   : QStringLiteral("只能输入整数，不能输入小数！");
}

// The warning waits for the keys already typed, so the fraction typed with
// the point is refused with it; once the operator has read it, digits count again.
void WholeNumberEdit::RefuseDecimal()
{
    if (refusingFraction_)
        return;
    refusingFraction_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            ShowWarning(DecimalRefusal(unit_));
            refusingFraction_ = false;
        },
        Qt::QueuedConnection);
}

void WholeNumberEdit::keyPressEvent(QKeyEvent *event)
{
    if (refusingFraction_ && IsFraction(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

qlonglong WholeNumberEdit::Value() const
{
    return Parsed(text());
}

void WholeNumberEdit::SetValue(qlonglong value)
{
    setText(Formatted(value));
}

QString WholeNumberEdit::Formatted(qlonglong value)
{
    QString digits = QString::number(qAbs(value));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

qlonglong WholeNumberEdit::Parsed(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    const bool negative = plain.startsWith(QLatin1Char('(')) || plain.startsWith(QLatin1Char('-'));
    plain.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('-'));
    const qlonglong value = plain.left(kMaxDigits).toLongLong();
    return negative ? -value : value;
}

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A shown yuan sign may stay in front of what is typed.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*(￥\\s*)?-?[0-9,]{0,20}(\\.[0-9]{0,2})?\\s*")), this));
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!IsBlank())
            SetValue(Value());
    });
}

void MoneyEdit::SetShownAs(std::function<QString(Currency)> format)
{
    shownAs_ = std::move(format);
    if (!IsBlank())
        SetValue(Value());
}

Currency MoneyEdit::Value() const
{
    QString plain = text();
    plain.remove(QChar(u'￥')).remove(QLatin1Char(','));
    plain = plain.trimmed();
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    Currency value;
    return Currency::Parse(plain, value) ? value : Currency();
}

void MoneyEdit::SetValue(Currency value)
{
    setText(shownAs_ ? shownAs_(value) : Formatted(value));
}

QString MoneyEdit::Formatted(Currency value)
{
    const QString text = Currency::FromFen(value.ToFen()).ToText();
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString digits = text.mid(negative ? 1 : 0, (point < 0 ? text.size() : point) - (negative ? 1 : 0));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + digits + (point < 0 ? QString() : text.mid(point));
}
