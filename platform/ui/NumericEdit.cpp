#include "platform/ui/NumericEdit.h"

#include "platform/ui/MessageBoxes.h"

#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Fifteen digits: every value stays exact as a double as well.
constexpr int kMaxDigits = 15;
// More whole digits than an amount takes, short of what its units can count.
constexpr int kMaxAmountDigits = 14;

// The points an operator types for a decimal, with a Chinese input method too.
bool IsDecimalPoint(QChar c)
{
    return c == QLatin1Char('.') || c == QChar(u'。') || c == QChar(u'．') || c == QChar(u'｡');
}

bool IsPlainDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A full-width or other form of a digit or sign as its plain character.
QChar PlainForm(QChar c)
{
    if (c >= QChar(u'０') && c <= QChar(u'９'))
        return QChar(u'0' + (c.unicode() - u'０'));
    if (IsDecimalPoint(c))
        return QLatin1Char('.');
    if (c == QChar(u'－') || c == QChar(u'−'))
        return QLatin1Char('-');
    if (c == QChar(u'（'))
        return QLatin1Char('(');
    if (c == QChar(u'）'))
        return QLatin1Char(')');
    return c == QChar(u'，') ? QLatin1Char(',') : c;
}

// Leading zeros say nothing of a number's size.
QString WithoutLeadingZeros(const QString &digits)
{
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// The text of before a refused entry, brought back as a change of the box,
// so what follows from the box is worked out again as after typing.
void BringBack(QLineEdit *line, const QString &before)
{
    line->setText(before);
    emit line->textEdited(before);
}

// Grouped by thousands, with a minus sign: for the range in a warning.
QString GroupedWithSign(qlonglong value)
{
    const QString digits = WholeNumberEdit::Formatted(qAbs(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// The text of a line, judged by the rule of the moment.
class NumberValidator : public QValidator {
public:
    NumberValidator(QLineEdit *line, std::function<std::optional<NumberRule>()> rule)
        : QValidator(line), rule_(std::move(rule))
    {
    }
    State validate(QString &input, int &) const override
    {
        const std::optional<NumberRule> rule = rule_();
        refusal_ = rule ? JudgeNumberText(input, *rule) : NumberRefusal::None;
        return refusal_ == NumberRefusal::None ? Acceptable : Invalid;
    }
    NumberRefusal Refusal() const { return refusal_; }
    std::optional<NumberRule> Rule() const { return rule_(); }

private:
    std::function<std::optional<NumberRule>()> rule_;
    mutable NumberRefusal refusal_ = NumberRefusal::None;
};

// Ten to the power of decimals: the smallest unit an amount keeps.
qlonglong UnitsPerWhole(int decimals)
{
    qlonglong units = 1;
    for (int i = 0; i < decimals; ++i)
        units *= 10;
    return units;
}

// An amount counted in its smallest unit, as its box shows it ("1" for a rate's 100).
QString AmountText(qlonglong units, int decimals)
{
    const qlonglong per = UnitsPerWhole(decimals);
    const QString whole = GroupedWithSign(units / per);
    const qlonglong rest = qAbs(units % per);
    const QString sign = units < 0 && units / per == 0 ? QStringLiteral("-") : QString();
    QString fraction = QString::number(rest).rightJustified(decimals, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return rest == 0 ? whole : sign + whole + QLatin1Char('.') + fraction;
}

NumberRefusal JudgeAmountText(const QString &text, const NumberRule &rule)
{
    // A shown yuan sign may stay in front of what is typed.
    QString plain = PlainNumberText(text);
    if (plain.startsWith(QChar(u'￥')))
        plain = plain.mid(1).trimmed();
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = WithoutLeadingZeros(point < 0 ? plain : plain.left(point));
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    const auto digits = [](const QString &part) { return std::all_of(part.cbegin(), part.cend(), IsPlainDigit); };
    if (!digits(whole) || !digits(fraction))
        return NumberRefusal::NotADigit;
    if (negative && rule.least >= 0)
        return NumberRefusal::Negative;
    if (fraction.size() > rule.decimals)
        return NumberRefusal::TooManyDecimals;
    // Beyond the whole digits Currency parses, before the units can overflow.
    if (whole.size() > kMaxAmountDigits)
        return NumberRefusal::OutOfRange;
    const qlonglong units = whole.toLongLong() * UnitsPerWhole(rule.decimals)
                            + fraction.leftJustified(rule.decimals, QLatin1Char('0')).toLongLong();
    const bool beyond = negative ? -units < rule.least : units > rule.most;
    return beyond && units > 0 ? NumberRefusal::OutOfRange : NumberRefusal::None;
}

}   // namespace

QString PlainNumberText(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (const QChar form = PlainForm(c); form != QLatin1Char(','))
            plain += form;
    return plain.trimmed();
}

NumberRefusal JudgeWholeText(const QString &text, qlonglong least, qlonglong most)
{
    QString plain = PlainNumberText(text);
    if (plain.contains(QLatin1Char('.')))
        return NumberRefusal::DecimalPoint;
    const bool bracketed = plain.startsWith(QLatin1Char('('));
    const bool negative = bracketed || plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    if (bracketed && plain.endsWith(QLatin1Char(')')))
        plain.chop(1);
    if (!std::all_of(plain.cbegin(), plain.cend(), IsPlainDigit))
        return NumberRefusal::NotADigit;
    if (negative && least >= 0)
        return NumberRefusal::Negative;
    plain = WithoutLeadingZeros(plain);
    const qlonglong size = plain.size() > kMaxDigits ? WholeNumberEdit::kMost + 1 : plain.toLongLong();
    const bool beyond = negative ? -size < least : size > most;
    return beyond && size > 0 ? NumberRefusal::OutOfRange : NumberRefusal::None;
}

namespace {

// The money columns that keep less than four decimals or no minus, by
// "MODULE.COLUMN": prices, costs and charges to the fen and never negative,
// commissions with their four decimals and never negative, the shares of an
// amount or a profit below 1.
const QHash<QString, NumberRule> &ColumnRules()
{
    static const QHash<QString, NumberRule> rules = [] {
        const NumberRule price = NumberRule::Money(false);
        const NumberRule commission = NumberRule::Money(false, 4);
        QHash<QString, NumberRule> byColumn;
        for (const char *column :
             {"T_L_GOODS.PRICE", "T_L_GOODS.SPRICE", "T_L_GOODS.PPRICE", "T_L_GOODS.CPRICE", "T_L_GOODS.TEJIA",
              "T_L_GOODS_SHOP.SPRICE", "T_L_GOODS_JC.PRICE", "T_L_GOODS_JC_DETAIL.AMT", "T_L_GOODS_JC_TC.PRICE",
              "T_L_GOODS_JS.COST1", "T_L_GOODS_JS.COST2", "T_L_GOODS_JS.TOPAMT", "T_L_CLIENTLEVEL.JFCOST",
              "T_L_CLIENTLEVEL_DETAIL.JFCOST"})
            byColumn.insert(QLatin1String(column), price);
        for (const char *column : {"T_L_TICHENG_1.AMT", "T_L_TICHENG_4.AMT", "T_L_TICHENG_5.AMT"})
            byColumn.insert(QLatin1String(column), commission);
        for (const char *column : {"T_L_TICHENG_2.AMT", "T_L_TICHENG_3.AMT"})
            byColumn.insert(QLatin1String(column), NumberRule::ShareBelowOne());
        return byColumn;
    }();
    return rules;
}

}   // namespace

std::optional<NumberRule> FieldNumberRule(FieldType type, const QString &module, const QString &field)
{
    if (type == FieldType::Float || type == FieldType::Currency) {
        const auto rule = ColumnRules().constFind(module.trimmed().toUpper() + QLatin1Char('.') + field.toUpper());
        if (rule != ColumnRules().cend())
            return *rule;
    }
    return FieldNumberRule(type, field);
}

std::optional<NumberRule> FieldNumberRule(FieldType type, const QString &field)
{
    switch (type) {
    case FieldType::SmallInt:
        return NumberRule::Whole(0, std::numeric_limits<qint16>::max());
    case FieldType::Integer:
        return NumberRule::Whole(0, WholeNumberEdit::kMostCount);
    case FieldType::LargeInt:
        return NumberRule::Whole(0, WholeNumberEdit::kMost);
    case FieldType::Float:
    case FieldType::Currency:
        return field.compare(QLatin1String("DISCRATE"), Qt::CaseInsensitive) == 0 ? NumberRule::Rate()
                                                                                  : NumberRule::Money(true, 4);
    default:
        return std::nullopt;
    }
}

NumberRefusal JudgeNumberText(const QString &text, const NumberRule &rule)
{
    return rule.decimals == 0 ? JudgeWholeText(text, rule.least, rule.most) : JudgeAmountText(text, rule);
}

QString NumberRefusalText(NumberRefusal why, const NumberRule &rule)
{
    if (rule.decimals == 0)
        return NumberRefusalText(why, rule.unit, rule.least, rule.most);
    switch (why) {
    case NumberRefusal::None:
        break;
    case NumberRefusal::DecimalPoint:
    case NumberRefusal::NotADigit:
        return QStringLiteral("只能输入数字，不能输入字母或符号！");
    case NumberRefusal::Negative:
        return QStringLiteral("只能输入数字，不能输入负数！");
    case NumberRefusal::TooManyDecimals:
        return QStringLiteral("最多只能输入%1位小数！").arg(rule.decimals);
    case NumberRefusal::OutOfRange:
        if (!rule.beyondText.isEmpty())
            return rule.beyondText;
        return QStringLiteral("只能输入%1到%2之间的数！")
            .arg(AmountText(rule.least, rule.decimals), AmountText(rule.most, rule.decimals));
    }
    return {};
}

NumberEntryGuard *GuardNumberLine(QLineEdit *line, std::function<std::optional<NumberRule>()> rule,
                                  std::function<void(const QString &)> restore)
{
    auto entryText = std::make_shared<QString>();
    auto *guard = new NumberEntryGuard(
        line, {line}, [line, entryText] { *entryText = line->text(); },
        [restore = std::move(restore), entryText] { restore(*entryText); });
    auto *validator = new NumberValidator(line, std::move(rule));
    line->setValidator(validator);
    QObject::connect(line, &QLineEdit::inputRejected, guard, [guard, validator, line] {
        // A text the program sets (a stored value) is rejected too, with no
        // edit to undo: it is shown as it is, never warned of.
        if (!line->isUndoAvailable())
            return;
        if (const std::optional<NumberRule> rule = validator->Rule())
            guard->Refuse(NumberRefusalText(validator->Refusal(), *rule), validator->Refusal());
    });
    return guard;
}

NumberEntryGuard *GuardNumberLine(QLineEdit *line, const NumberRule &rule)
{
    return GuardNumberLine(
        line, [rule] { return rule; }, [line](const QString &before) { BringBack(line, before); });
}

std::optional<NumberRule> NumberRuleOf(const QLineEdit *line)
{
    const auto *validator = dynamic_cast<const NumberValidator *>(line->validator());
    return validator ? validator->Rule() : std::nullopt;
}

QString NumberRefusalText(NumberRefusal why, WholeUnit unit, qlonglong least, qlonglong most)
{
    const QString whole = unit == WholeUnit::Yuan ? QStringLiteral("整数元") : QStringLiteral("整数");
    switch (why) {
    case NumberRefusal::None:
        break;
    case NumberRefusal::DecimalPoint:
        return WholeNumberEdit::DecimalRefusal(unit);
    case NumberRefusal::NotADigit:
        return QStringLiteral("只能输入%1，不能输入字母或符号！").arg(whole);
    case NumberRefusal::Negative:
        return QStringLiteral("只能输入%1，不能输入负数！").arg(whole);
    case NumberRefusal::OutOfRange:
        return QStringLiteral("只能输入%1到%2之间的%3！").arg(GroupedWithSign(least), GroupedWithSign(most), whole);
    case NumberRefusal::TooManyDecimals:
        break;
    }
    return {};
}

NumberEntryGuard::NumberEntryGuard(QLineEdit *line, const QList<QWidget *> &keyTargets, std::function<void()> keep,
                                   std::function<void()> restore, std::function<void()> settle)
    : QObject(line), keep_(std::move(keep)), restore_(std::move(restore)), settle_(std::move(settle))
{
    for (QWidget *target : keyTargets) {
        target->installEventFilter(this);
        keyTargets_.append(target);
    }
    connect(line, &QLineEdit::editingFinished, this, [this] { EndEntry(); });
}

// The keys typed before the warning shows belong to the refused entry.
bool NumberEntryGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the box ends the entry, also where its text is as it was.
    if (event->type() == QEvent::FocusOut)
        inEntry_ = false;
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Enter and Tab too: a scanner's Enter must not confirm what is refused.
    if (refusing_)
        return true;
    if (!inEntry_) {
        keep_();
        inEntry_ = true;
    }
    return false;
}

void NumberEntryGuard::Refuse(const QString &warning, NumberRefusal why)
{
    if (refusing_)
        return;
    refusing_ = true;
    // Installed again, the guard sees the keys before the form's own filters
    // do (a form's Enter that presses OK).
    for (const QPointer<QWidget> &target : keyTargets_)
        if (target)
            target->installEventFilter(this);
    // Text set without keys was refused whole: the line still holds what it had.
    const bool restore = inEntry_ && (why == NumberRefusal::Negative || why == NumberRefusal::OutOfRange);
    QMetaObject::invokeMethod(
        this,
        [this, warning, restore] {
            if (restore)
                restore_();
            // A grid's cell editor closes, and goes, as the warning takes the focus.
            const QPointer<NumberEntryGuard> alive(this);
            ShowWarning(warning);
            if (!alive)
                return;
            settle_();
            refusing_ = false;
            // What is typed once the warning is read is a new entry, even
            // where the box's text is as it was and the line finished nothing.
            inEntry_ = false;
        },
        Qt::QueuedConnection);
}

WholeNumberEdit::WholeNumberEdit(QWidget *parent)
    : QLineEdit(parent), guard_(GuardNumberLine(
                             this, [this] { return NumberRule::Whole(least_, most_, unit_); },
                             [this](const QString &before) { BringBack(this, before); }))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    QString plain = PlainNumberText(text);
    const bool negative = plain.startsWith(QLatin1Char('(')) || plain.startsWith(QLatin1Char('-'));
    plain.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('-'));
    const qlonglong value = plain.left(kMaxDigits).toLongLong();
    return negative ? -value : value;
}

WholeSpinBox::WholeSpinBox(QWidget *parent)
    : QSpinBox(parent),
      guard_(new NumberEntryGuard(
          lineEdit(), {this, lineEdit()}, [this] { entryValue_ = value(); }, [this] { setValue(entryValue_); },
          // A number kept short of the least shows the value held instead.
          [this] { setValue(value()); }))
{
}

QValidator::State WholeSpinBox::validate(QString &input, int &pos) const
{
    const NumberRefusal why = JudgeWholeText(input, minimum(), maximum());
    if (why == NumberRefusal::None) {
        // A full-width digit is taken as the digit it stands for.
        for (QChar &c : input)
            c = PlainForm(c);
        return QSpinBox::validate(input, pos);
    }
    guard_->Refuse(NumberRefusalText(why, WholeUnit::Number, minimum(), maximum()), why);
    return QValidator::Invalid;
}

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A shown yuan sign may stay in front of what is typed.
    guard_ = GuardNumberLine(
        this, [this] { return rule_; }, [this](const QString &before) { BringBack(this, before); });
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
    QString plain = PlainNumberText(text());
    plain = plain.remove(QChar(u'￥')).trimmed();
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    Currency value;
    return Currency::Parse(plain, value) ? value : Currency();
}

void MoneyEdit::SetValue(Currency value)
{
    guard_->EndEntry();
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
