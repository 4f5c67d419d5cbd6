#include "platform/ui/NumericEdit.h"

#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QValidator>

#include <algorithm>

namespace {

// Fifteen digits: every value stays exact as a double as well.
constexpr int kMaxDigits = 15;

// The points an operator types for a decimal, with a Chinese input method too.
bool IsDecimalPoint(QChar c)
{
    return c == QLatin1Char('.') || c == QChar(u'。') || c == QChar(u'．') || c == QChar(u'｡');
}

bool IsPlainDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Grouped by thousands, with a minus sign: for the range in a warning.
QString GroupedWithSign(qlonglong value)
{
    const QString digits = WholeNumberEdit::Formatted(qAbs(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// The text of a box's line, judged by the box's own range.
class WholeNumberValidator : public QValidator {
public:
    explicit WholeNumberValidator(WholeNumberEdit *box) : QValidator(box), box_(box) { }
    State validate(QString &input, int &) const override
    {
        refusal_ = JudgeWholeText(input, box_->Least(), box_->Most());
        return refusal_ == WholeRefusal::None ? Acceptable : Invalid;
    }
    WholeRefusal Refusal() const { return refusal_; }

private:
    const WholeNumberEdit *box_;
    mutable WholeRefusal refusal_ = WholeRefusal::None;
};

}   // namespace

WholeRefusal JudgeWholeText(const QString &text, qlonglong least, qlonglong most)
{
    if (std::any_of(text.cbegin(), text.cend(), IsDecimalPoint))
        return WholeRefusal::DecimalPoint;
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    const bool bracketed = plain.startsWith(QLatin1Char('('));
    const bool negative = bracketed || plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    if (bracketed && plain.endsWith(QLatin1Char(')')))
        plain.chop(1);
    if (!std::all_of(plain.cbegin(), plain.cend(), IsPlainDigit))
        return WholeRefusal::NotADigit;
    if (negative && least >= 0)
        return WholeRefusal::Negative;
    const qlonglong size = plain.size() > kMaxDigits ? WholeNumberEdit::kMost + 1 : plain.toLongLong();
    const bool beyond = negative ? -size < least : size > most;
    return beyond && size > 0 ? WholeRefusal::OutOfRange : WholeRefusal::None;
}

QString WholeRefusalText(WholeRefusal why, WholeUnit unit, qlonglong least, qlonglong most)
{
    const QString whole = unit == WholeUnit::Yuan ? QStringLiteral("整数元") : QStringLiteral("整数");
    switch (why) {
    case WholeRefusal::None:
        break;
    case WholeRefusal::DecimalPoint:
        return WholeNumberEdit::DecimalRefusal(unit);
    case WholeRefusal::NotADigit:
        return QStringLiteral("只能输入%1，不能输入字母或符号！").arg(whole);
    case WholeRefusal::Negative:
        return QStringLiteral("只能输入%1，不能输入负数！").arg(whole);
    case WholeRefusal::OutOfRange:
        return QStringLiteral("只能输入%1到%2之间的%3！").arg(GroupedWithSign(least), GroupedWithSign(most), whole);
    }
    return {};
}

WholeEntryGuard::WholeEntryGuard(QLineEdit *line, const QList<QWidget *> &keyTargets, std::function<void()> keep,
                                 std::function<void()> restore, std::function<void()> settle)
    : QObject(line), keep_(std::move(keep)), restore_(std::move(restore)), settle_(std::move(settle))
{
    for (QWidget *target : keyTargets)
        target->installEventFilter(this);
    connect(line, &QLineEdit::editingFinished, this, [this] { EndEntry(); });
}

// The keys typed before the warning shows belong to the refused entry.
bool WholeEntryGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent *>(event)->text();
    if (refusing_ && !typed.isEmpty() && typed.at(0).isPrint())
        return true;
    if (!inEntry_) {
        keep_();
        inEntry_ = true;
    }
    return false;
}

void WholeEntryGuard::Refuse(const QString &warning, WholeRefusal why)
{
    if (refusing_)
        return;
    refusing_ = true;
    // Text set without keys was refused whole: the line still holds what it had.
    const bool restore = inEntry_ && (why == WholeRefusal::Negative || why == WholeRefusal::OutOfRange);
    QMetaObject::invokeMethod(
        this,
        [this, warning, restore] {
            if (restore)
                restore_();
            ShowWarning(warning);
            settle_();
            refusing_ = false;
        },
        Qt::QueuedConnection);
}

WholeNumberEdit::WholeNumberEdit(QWidget *parent)
    : QLineEdit(parent), guard_(new WholeEntryGuard(
                             this, {this}, [this] { entryText_ = text(); }, [this] { setText(entryText_); }))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *validator = new WholeNumberValidator(this);
    setValidator(validator);
    connect(this, &QLineEdit::inputRejected, this, [this, validator] {
        guard_->Refuse(WholeRefusalText(validator->Refusal(), unit_, least_, most_), validator->Refusal());
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!IsBlank())
            SetValue(Value());
    });
}

void WholeNumberEdit::SetRange(qlonglong least, qlonglong most)
{
    least_ = least;
    most_ = most;
}

QString WholeNumberEdit::DecimalRefusal(WholeUnit unit)
{
    return unit == WholeUnit::Yuan ? QStringLiteral("只能输入整数元，不能输入小数！")
                                   : QStringLiteral("只能输入整数，不能输入小数！");
}

qlonglong WholeNumberEdit::Value() const
{
    return Parsed(text());
}

void WholeNumberEdit::SetValue(qlonglong value)
{
    guard_->EndEntry();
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

WholeSpinBox::WholeSpinBox(QWidget *parent)
    : QSpinBox(parent),
      guard_(new WholeEntryGuard(
          lineEdit(), {this, lineEdit()}, [this] { entryValue_ = value(); }, [this] { setValue(entryValue_); },
          // A number kept short of the least shows the value held instead.
          [this] { setValue(value()); }))
{
}

QValidator::State WholeSpinBox::validate(QString &input, int &pos) const
{
    const WholeRefusal why = JudgeWholeText(input, minimum(), maximum());
    if (why == WholeRefusal::None)
        return QSpinBox::validate(input, pos);
    guard_->Refuse(WholeRefusalText(why, WholeUnit::Number, minimum(), maximum()), why);
    return QValidator::Invalid;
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
