#pragma once
#include "platform/dataset/Currency.h"
#include "platform/dataset/FieldDef.h"

#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include <functional>
#include <optional>

// What a whole-number box counts; a box of yuan says so when it refuses a decimal.
enum class WholeUnit { Number, Yuan };

// Why a whole-number box refuses a text: a decimal point, a letter or other
// sign, a minus where the box takes no negative, or a number beyond its range.
// An amount box also refuses more decimals than it keeps.
enum class NumberRefusal { None, DecimalPoint, NotADigit, Negative, OutOfRange, TooManyDecimals };

// What the box refuses text for within least..most; a number still short of
// least but of the right sign may yet be typed on, so it is not refused.
NumberRefusal JudgeWholeText(const QString &text, qlonglong least, qlonglong most);
QString NumberRefusalText(NumberRefusal why, WholeUnit unit, qlonglong least, qlonglong most);

// What a typed number may be: a whole number (decimals 0) or an amount that
// keeps so many decimals, within least..most counted in the smallest unit it
// keeps (fen for money), so a rate of 0 to 1 with two decimals is 0..100. A
// rule may name its own warning for a number beyond it.
struct NumberRule {
    int decimals = 0;
    qlonglong least = 0;
    qlonglong most = 0;
    WholeUnit unit = WholeUnit::Number;
    QString beyondText;

    static NumberRule Whole(qlonglong least, qlonglong most, WholeUnit unit = WholeUnit::Number)
    {
        return {0, least, most, unit, {}};
    }
    // Money and quantities: two decimals as a box shows them (four as a
    // commission or a quantity keeps them), at most Currency::kMostAmount.
    static NumberRule Money(bool negative = true, int decimals = 2)
    {
        const qlonglong most = MostIn(decimals);
        return {decimals, negative ? -most : 0, most, WholeUnit::Number, {}};
    }
    // A discount factor ("8折填0.8").
    static NumberRule Rate() { return {2, 0, 100, WholeUnit::Number, {}}; }
    // A commission's share of an amount or a profit: 0 up to but not including 1.
    static NumberRule ShareBelowOne() { return {4, 0, 9999, WholeUnit::Number, QStringLiteral("提成比例应小于1！")}; }
    bool operator==(const NumberRule &) const = default;

    // Currency::kMostAmount counted in units of so many decimals (at most four).
    static constexpr qlonglong MostIn(int decimals)
    {
        qlonglong most = Currency::kMostAmount.Units();
        for (int i = decimals; i < 4; ++i)
            most /= 10;
        return most;
    }
    // The whole yuan of the most an amount takes.
    static constexpr qlonglong kMostWhole = Currency::kMostAmount.Units() / Currency::UnitsPerWhole;
};

// The numbers a field's box or cell takes: a whole number of its integer
// type's size, never negative (points, counts, times, days); a rate for a
// discount (DISCRATE); for money or a quantity what its module's column
// keeps: two decimals for prices, costs and charges, four for commissions and
// quantities, 0 or more where the amount is never negative;
// none for a text, date or other field.
std::optional<NumberRule> FieldNumberRule(FieldType type, const QString &module, const QString &field);
// The same for a field of no known module: money of either sign with four decimals.
std::optional<NumberRule> FieldNumberRule(FieldType type, const QString &field);

// A typed number as plain text: full-width digits, point and minus (a
// Chinese input method's) as their plain forms, the commas of thousands left
// out and the ends trimmed, so "１,０００" reads as 1000 in every box.
QString PlainNumberText(const QString &text);

// What rule refuses in text; a text still short of the least may be typed on.
NumberRefusal JudgeNumberText(const QString &text, const NumberRule &rule);
QString NumberRefusalText(NumberRefusal why, const NumberRule &rule);

// Makes a line a box of numbers: what rule (read at every key, as a
// data-aware line's rule follows its field; none: any text) refuses is
// refused aloud (NumberEntryGuard); restore brings back the text of before
// the entry.
class NumberEntryGuard;
NumberEntryGuard *GuardNumberLine(QLineEdit *line, std::function<std::optional<NumberRule>()> rule,
                                  std::function<void(const QString &)> restore);
// A plain line of one rule, brought back by its text.
NumberEntryGuard *GuardNumberLine(QLineEdit *line, const NumberRule &rule);
// The rule a line's numbers are judged by; none for a line of any text.
std::optional<NumberRule> NumberRuleOf(const QLineEdit *line);

// Refuses aloud what a number box's line refused: the warning waits
// for the keys already typed, which are dropped with the refused one (Enter
// too, so a scanner's Enter confirms nothing), so "5.5" never becomes 55 and
// "1e3" never 13. A minus or a number out of range brings back the text the
// box had before the entry, as a change of the box (textEdited), so a number
// is never cut to what fits and what follows from the box is worked out
// again. A text the program sets is never warned of.
class NumberEntryGuard : public QObject {
public:
    // Watches the keys sent to each of the widgets; line is where the text
    // is, keep and restore take and bring back the box's value of before an
    // entry, settle shows the value the box holds once the warning is read.
    NumberEntryGuard(
        QLineEdit *line, const QList<QWidget *> &keyTargets, std::function<void()> keep, std::function<void()> restore,
        std::function<void()> settle = [] {});
    void Refuse(const QString &warning, NumberRefusal why);
    // A text set by the program ends the operator's entry.
    void EndEntry() { inEntry_ = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> keyTargets_;
    std::function<void()> keep_;
    std::function<void()> restore_;
    std::function<void()> settle_;
    bool inEntry_ = false;
    bool refusing_ = false;
};

// A whole-number box that may stay blank; it shows its value as ",0;(,0)":
// digits grouped by thousands, a negative value in brackets. What it cannot
// take (a decimal point, a letter, a minus or a number out of its range),
// typed, pasted or committed, is refused with a warning (NumberEntryGuard).
class WholeNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget *parent = nullptr);
    void SetUnit(WholeUnit unit) { unit_ = unit; }
    WholeUnit Unit() const { return unit_; }
    // The values the box takes; by default any of fifteen digits.
    void SetRange(qlonglong least, qlonglong most);
    qlonglong Least() const { return least_; }
    qlonglong Most() const { return most_; }
    bool IsBlank() const { return text().trimmed().isEmpty(); }
    // The value typed or shown; 0 when blank.
    qlonglong Value() const;
    void SetValue(qlonglong value);

    // The text of a value in the box's format, and the value of such a text.
    static QString Formatted(qlonglong value);
    static qlonglong Parsed(const QString &text);
    // The warning of a refused decimal point.
    static QString DecimalRefusal(WholeUnit unit);

    // The largest number of fifteen digits, which stays exact as a double too.
    static constexpr qlonglong kMost = 999999999999999;
    // The most a count column (int) holds, and the most whole yuan of a money column.
    static constexpr qlonglong kMostCount = 2147483647;
    static constexpr qlonglong kMostYuan = NumberRule::kMostWhole;

private:
    WholeUnit unit_ = WholeUnit::Number;
    qlonglong least_ = -kMost;
    qlonglong most_ = kMost;
    NumberEntryGuard *guard_;
};

// A spin box of whole numbers that refuses a decimal point, letters, a minus
// below a range from 0 and a number beyond its range aloud, as the
// whole-number box does, instead of dropping the key unseen.
class WholeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WholeSpinBox(QWidget *parent = nullptr);
    QValidator::State validate(QString &input, int &pos) const override;

private:
    int entryValue_ = 0;
    NumberEntryGuard *guard_;
};

// An amount box that may stay blank, shown as "#,0.##": digits grouped by
// thousands and at most two decimals; its value is exact money. An exponent,
// a letter, a third decimal or a number beyond its rule is refused aloud.
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);
    bool IsBlank() const { return text().trimmed().isEmpty(); }
    // The value typed or shown; 0 when blank.
    Currency Value() const;
    void SetValue(Currency value);
    // Shows the value through format from now on, as the form's read-only
    // amounts are shown; a yuan sign in the text is no part of the value.
    void SetShownAs(std::function<QString(Currency)> format);
    // The amounts the box takes; by default money of either sign.
    void SetRule(const NumberRule &rule) { rule_ = rule; }

    static QString Formatted(Currency value);

private:
    std::function<QString(Currency)> shownAs_;
    NumberRule rule_ = NumberRule::Money();
    NumberEntryGuard *guard_;
};
