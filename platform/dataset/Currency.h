#pragma once
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>

// How an exact quotient becomes a whole number of its unit.
enum class Rounding {
    HalfEven,   // to the nearest, a half to the even neighbour (the program's rounding of money)
    Down,   // towards minus infinity
    Up,   // towards plus infinity
};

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

    // Whole units of `step` (the fen, the yuan), rounded as named.
    Currency RoundedTo(Currency step, Rounding rounding) const;
    qint64 ToWhole(Rounding rounding) const;

    // Times a whole number: exact. Times an exact factor (a quantity, a rate):
    // rounded as named to whole `step`s (four decimals unless named; a line's
    // amount goes to the fen), a product beyond what a Currency holds
    // stopping at its largest step. Divided by a whole number: rounded as
    // named to four decimals.
    constexpr Currency operator*(qint64 factor) const { return Currency(units_ * factor); }
    Currency Times(Currency factor, Rounding rounding = Rounding::HalfEven, Currency step = FromUnits(1)) const;
    Currency DividedBy(qint64 divisor, Rounding rounding = Rounding::HalfEven) const;

    // numerator / denominator rounded as named; the denominator is not 0.
    static qint64 Divide(qint64 numerator, qint64 denominator, Rounding rounding);

    static const Currency Fen;
    static const Currency Yuan;
    // The most a money amount takes, of either sign: what a money column
    // keeps to the fen (thirteen whole digits and two decimals).
    static const Currency kMostAmount;

    constexpr Currency operator+(Currency other) const { return Currency(units_ + other.units_); }
    constexpr Currency operator-(Currency other) const { return Currency(units_ - other.units_); }
    constexpr Currency operator-() const { return Currency(-units_); }
    constexpr bool operator==(const Currency &) const = default;
    constexpr auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(qint64 units) : units_(units) { }
    qint64 units_ = 0;
};

inline constexpr Currency Currency::Fen = Currency::FromUnits(Currency::UnitsPerFen);
inline constexpr Currency Currency::Yuan = Currency::FromUnits(Currency::UnitsPerWhole);
inline constexpr Currency Currency::kMostAmount = Currency::FromFen(999999999999999);

Q_DECLARE_METATYPE(Currency)
