#pragma once
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>

// An exact amount in ten-thousandths of a unit (four decimal places), so
// money never passes through binary floating point in arithmetic.
class Currency {
public:
    static constexpr qint64 UnitsPerWhole = 10000;
    static constexpr qint64 UnitsPerFen = 100;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(qint64 units) { return Currency(units); }
    static constexpr Currency FromFen(qint64 fen) { return Currency(fen * UnitsPerFen); }
    // Rounded half-even to four decimal places; only for values that arrive as doubles.
    static Currency FromDouble(double value, bool *ok = nullptr);
    // Exact decimal text with "." ("-12.5", "0.0001"); digits past the fourth
    // decimal place are rounded half-even. False for anything else.
    static bool Parse(const QString &text, Currency &out);

    constexpr qint64 Units() const { return units_; }
    // Rounded half-even to the fen.
    qint64 ToFen() const;
    // For display and interoperation only.
    double ToDouble() const { return double(units_) / UnitsPerWhole; }
    // Shortest exact text: "12.5", "-0.0001", "3".
    QString ToText() const;

    constexpr Currency operator+(Currency other) const { return Currency(units_ + other.units_); }
    constexpr Currency operator-(Currency other) const { return Currency(units_ - other.units_); }
    constexpr Currency operator-() const { return Currency(-units_); }
    constexpr bool operator==(const Currency &) const = default;
    constexpr auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};

Q_DECLARE_METATYPE(Currency)
