#pragma once
#include "platform/dataset/Currency.h"

#include <QLineEdit>

#include <functional>

// What a whole-number box counts; a box of yuan says so when it refuses a decimal.
enum class WholeUnit { Number, Yuan };

// A whole-number box that may stay blank; it shows its value as ",0;(,0)":
// digits grouped by thousands, a negative value in brackets. A decimal point
// typed, pasted or committed is refused with a warning, and so are the digits
// typed with it before the warning shows (the fraction), so 5.5 never becomes 55.
class WholeNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget *parent = nullptr);
    void SetUnit(WholeUnit unit) { unit_ = unit; }
    WholeUnit Unit() const { return unit_; }
    bool IsBlank() const { return text().trimmed().isEmpty(); }
    // The value typed or shown; 0 when blank.
    qlonglong Value() const;
    void SetValue(qlonglong value);

    // The text of a value in the box's format, and the value of such a text.
    static QString Formatted(qlonglong value);
    static qlonglong Parsed(const QString &text);
    // The warning of a refused decimal point.
    static QString DecimalRefusal(WholeUnit unit);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void RefuseDecimal();

    WholeUnit unit_ = WholeUnit::Number;
    bool refusingFraction_ = false;
};

// An amount box that may stay blank, shown as "#,0.##": digits grouped by
// thousands and at most two decimals; its value is exact money.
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

    static QString Formatted(Currency value);

private:
    std::function<QString(Currency)> shownAs_;
};
