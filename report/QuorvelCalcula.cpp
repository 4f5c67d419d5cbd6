/*
 * Evaluates the arithmetic expression in ParseString with a table-driven shift-reduce parser.
 * NextToken scans one token into current_ and tokenType_, and Step acts on the state at the top of
 * the stack. A Shift pushes the token with a new state and scans the next token. A Reduce computes
 * a production's value from the stacked values, pops its right side and pushes the result with the
 * state GotoState gives. Syntax faults set tokenError_ and reach OnParseError, while arithmetic
 * faults set mathError_; either makes ParseValue 0.
 */
#include "report/QuorvelCalcula.h"

#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr long double kExpLimit = 11356;

bool IsLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Production numbers of the grammar, and the symbol each reduces to.
enum Symbol { E, T, F, S, R, V };

Symbol LeftSide(int production)
{
    switch (production) {
    case 1:
    case 2:
    case 3:
        return E;
    case 4:
    case 5:
    case 6:
        return T;
    case 7:
    case 8:
    case 100:
        return F;
    case 9:
    case 10:
        return S;
    case 12:
        return R;
    default:
        return V;
    }
}

int RightSideLength(int production)
{
    switch (production) {
    case 3:
    case 6:
    case 8:
    case 10:
    case 12:
    case 15:
        return 1;
    case 9:
        return 2;
    case 16:
        return 4;
    default:
        return 3;
    }
}

// States that wait for an operand: the start (0), and after "(" (9), "+" (12), "-" (13), "*" (14),
// "/" (15), "^" (16), a function's "(" (20) or MOD (40).
bool IsOperandState(int state)
{
    switch (state) {
    case 0:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 20:
    case 40:
        return true;
    default:
        return false;
    }
}

bool RoundToInt64(long double x, long long &result)
{
    const long double r = std::nearbyint(x);   // half to even in the default rounding mode
    // The bound stays under 2^63, so the cast cannot overflow, and NaN fails the test too.
    // Examples: 7.5 rounds to 8 and 2.5 rounds to 2.
    if (!(std::fabs(r) < 9.2e18L))
        return false;
    result = static_cast<long long>(r);
    return true;
}

}

void TQuorvelCalcula::Parse()
{
    position_ = 0;
    top_ = 0;
    tokenError_ = 0;
    mathError_ = false;
    accepted_ = false;
    ParseError = false;
    Push(TokenRec{});
    NextToken();
    while (tokenError_ == 0 && Step()) {
    }
    if (tokenError_ != 0 && OnParseError)
        OnParseError(tokenError_);
    ParseError = mathError_ || tokenError_ != 0;
    // On acceptance, the top entry holds the whole expression's value. A math error lets the parse
    // run to the end but still yields 0.
    ParseValue = ParseError ? 0 : stack_[top_].Value;
}

// One action of the table; false when the parse has ended.
bool TQuorvelCalcula::Step()
{
    const int state = stack_[top_].State;
    const TokenTypes t = tokenType_;
    const auto fail = [this](int code) { tokenError_ = code; };
    // State 5, after a unary minus, accepts the same operands but neither a second minus nor "!";
    // both of those are OperandExpected there. A "!" elsewhere ends the parse as a math error
    // without calling OnParseError, and NextToken leaves it unconsumed.
    if (IsOperandState(state) || state == 5) {
        if (t == TokenTypes::Num)
            Shift(10);
        else if (t == TokenTypes::Func)
            Shift(11);
        else if (t == TokenTypes::OParen)
            Shift(9);
        else if (t == TokenTypes::Minus && state != 5)
            Shift(5);
        else if (t == TokenTypes::ERR && state != 5) {
            mathError_ = true;
            return false;
        } else
            fail(OperandExpected);
        return tokenError_ == 0;
    }
    switch (state) {
    case 1:
        if (t == TokenTypes::EOL)
            accepted_ = true;
        else if (t == TokenTypes::Plus)
            Shift(12);
        else if (t == TokenTypes::Minus)
            Shift(13);
        else
            fail(OperatorExpected);
        break;
    case 2:
    case 21:
    case 22:
        if (t == TokenTypes::Times)
            Shift(14);
        else if (t == TokenTypes::Divide)
            Shift(15);
        else
            Reduce(state == 2 ? 3 : state == 21 ? 1 : 2);
        break;
    case 3:
        t == TokenTypes::Modu ? Shift(40) : Reduce(6);
        break;
    case 4:
        // "^" is right-associative because the exponent is a whole F, so 2^3^2 is 2^9. Unary minus
        // binds tighter, so -2^2 raises -2, which is a math error because the base must be
        // positive.
        t == TokenTypes::Expo ? Shift(16) : Reduce(8);
        break;
    case 6:
        Reduce(10);
        break;
    case 8:
        Reduce(12);
        break;
    case 10:
        Reduce(15);
        break;
    case 11:
        t == TokenTypes::OParen ? Shift(20) : fail(OpenParenExpected);
        break;
    case 17:
        Reduce(9);
        break;
    case 19:
    case 28:
        if (t == TokenTypes::Plus)
            Shift(12);
        else if (t == TokenTypes::Minus)
            Shift(13);
        else if (t == TokenTypes::CParen)
            Shift(state == 19 ? 27 : 29);
        else
            fail(OperatorOrCloseExpected);
        break;
    case 23:
        Reduce(4);
        break;
    case 24:
        Reduce(5);
        break;
    case 25:
        Reduce(7);
        break;
    case 27:
        Reduce(14);
        break;
    case 29:
        Reduce(16);
        break;
    case 80:
        Reduce(100);
        break;
    default:
        fail(OperandExpected);
        break;
    }
    return !accepted_ && tokenError_ == 0;
}

void TQuorvelCalcula::Push(const TokenRec &entry)
{
    // A full stack is the StackFull syntax error; the entry is dropped and the loop stops.
    if (top_ == kStackSize) {
        tokenError_ = StackFull;
        return;
    }
    stack_[++top_] = entry;
}

void TQuorvelCalcula::Shift(int state)
{
    current_.State = state;
    Push(current_);
    if (tokenError_ == 0)
        NextToken();
}

void TQuorvelCalcula::Reduce(int production)
{
    TokenRec result;
    // The value is computed before the pop because Evaluate reads the right side's values from the
    // top of the stack.
    result.Value = Evaluate(production);
    top_ -= RightSideLength(production);
    result.State = GotoState(production, stack_[top_].State);
    Push(result);
}

int TQuorvelCalcula::GotoState(int production, int below) const
{
    switch (LeftSide(production)) {
    case E:
        // The state left below the popped right side picks the goto: an expression at the bottom
        // goes to 1, after "(" to 19, and after a function's "(" to 28.
        return below == 0 ? 1 : below == 9 ? 19 : 28;
    case T:
        return below == 12 ? 21 : below == 13 ? 22 : 2;
    case F:
        switch (below) {
        case 14:
            return 23;
        case 15:
            return 24;
        case 16:
            return 25;
        case 40:
            return 80;
        default:
            return 3;
        }
    case S:
        return 4;
    case R:
        return below == 5 ? 17 : 6;
    case V:
        return 8;
    }
    return 0;
}

long double TQuorvelCalcula::Evaluate(int production)
{
    // at(k) is the value k entries below the top, so for a three-symbol right side at(2) is the
    // left operand and at(0) the right one.
    const auto at = [this](int fromTop) { return stack_[top_ - fromTop].Value; };
    const auto mathError = [this]() {
        mathError_ = true;
        return 0.0L;
    };
    switch (production) {
    case 1:
        return at(2) + at(0);
    case 2:
        return at(2) - at(0);
    case 4:
        return at(2) * at(0);
    case 5:
        return at(0) == 0 ? mathError() : at(2) / at(0);
    case 7: {
        const long double base = at(2);
        if (!(base > 0))
            return mathError();
        // x^y is computed as exp(y·ln x). An exponent beyond kExpLimit in magnitude is a math
        // error, the same limit EXP applies.
        const long double exponent = std::log(base) * at(0);
        return std::fabs(exponent) <= kExpLimit ? std::exp(exponent) : mathError();
    }
    case 100: {
        long long left = 0, right = 0;
        // Both operands are rounded half to even, and the remainder takes the sign of the left
        // operand. Examples: 7.5 mod 2 is 8 % 2 = 0, and -7 mod 3 is -1.
        if (!RoundToInt64(at(2), left) || !RoundToInt64(at(0), right) || right == 0)
            return mathError();
        return static_cast<long double>(left % right);
    }
    case 9:
        return -at(0);
    case 14:
        return at(1);
    case 16:
        // For function(E), the name sits three entries below the ")" on top, and the argument one
        // entry below it.
        return Function(stack_[top_ - 3].FuncName, at(1));
    default:
        return at(0);   // 3, 6, 8, 10, 12, 15: the value passes up
    }
}

long double TQuorvelCalcula::Function(const QString &name, long double x)
{
    const auto within = [&](long double limit) { return x >= -limit && x <= limit; };
    const auto check = [this](bool ok, long double value) {
        if (!ok)
            mathError_ = true;
        return ok ? value : 0.0L;
    };
    if (name == QLatin1String("ABS"))
        return std::fabs(x);
    if (name == QLatin1String("ATAN"))
        return std::atan(x);
    if (name == QLatin1String("COS"))
        return check(within(9e18L), std::cos(x));
    if (name == QLatin1String("SIN"))
        return check(within(9e18L), std::sin(x));
    if (name == QLatin1String("EXP"))
        return check(within(kExpLimit), std::exp(x));
    if (name == QLatin1String("LN"))
        return check(x > 0, x > 0 ? std::log(x) : 0);
    if (name == QLatin1String("ROUND"))
        return check(within(1e9L), std::nearbyint(x));
    if (name == QLatin1String("SQRT"))
        return check(x >= 0, x >= 0 ? std::sqrt(x) : 0);
    if (name == QLatin1String("SQR"))
        return check(within(1e2466L), x * x);
    // ReadName makes Func tokens only of the listed names, so the one name left to reach here is
    // TRUNC. Both ROUND and TRUNC refuse magnitudes over 1e9.
    return check(within(1e9L), std::trunc(x));   // TRUNC
}

void TQuorvelCalcula::NextToken()
{
    const QString &s = ParseString;
    // Only spaces are skipped; any other whitespace becomes a Bad token.
    while (position_ < s.size() && s[position_] == u' ')
        ++position_;
    current_ = TokenRec{};
    if (position_ >= s.size()) {
        tokenType_ = TokenTypes::EOL;
        return;
    }
    const QChar c = s[position_];
    if (IsDigit(c) || c == u'.')
        return ReadNumber();
    if (IsLetter(c))
        return ReadName();
    ++position_;
    switch (c.unicode()) {
    case u'!':
        tokenType_ = TokenTypes::ERR;
        --position_;
        break;
    case u'+':
        tokenType_ = TokenTypes::Plus;
        break;
    case u'-':
        tokenType_ = TokenTypes::Minus;
        break;
    case u'*':
        tokenType_ = TokenTypes::Times;
        break;
    case u'/':
        tokenType_ = TokenTypes::Divide;
        break;
    case u'^':
        tokenType_ = TokenTypes::Expo;
        break;
    case u'(':
        tokenType_ = TokenTypes::OParen;
        break;
    case u')':
        tokenType_ = TokenTypes::CParen;
        break;
    default:
        tokenType_ = TokenTypes::Bad;
        break;
    }
}

void TQuorvelCalcula::ReadNumber()
{
    const QString &s = ParseString;
    QString text;
    bool dot = false;
    qsizetype i = position_;
    while (i < s.size() && (IsDigit(s[i]) || (s[i] == u'.' && !dot))) {
        dot = dot || s[i] == u'.';
        text += s[i++];
    }
    // A lone "." is a consumed Bad token. At most one point is taken, so "1.2.3" scans as "1.2"
    // and then ".3".
    if (text == QLatin1String(".")) {
        tokenType_ = TokenTypes::Bad;
        position_ = i;
        return;
    }
    // The exponent takes an optional sign and at most four digits. An "E" with no digits, as in
    // "1e", makes strtold stop short, so the token is BadNumber.
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
        text += u'E';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            text += s[i++];
        for (int digits = 0; digits < 4 && i < s.size() && IsDigit(s[i]); ++digits)
            text += s[i++];
    }
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    const QByteArray latin = text.toLatin1();
    char *end = nullptr;
    errno = 0;
    const long double value = std::strtold(latin.constData(), &end);
    const qsizetype used = end - latin.constData();
    // Overflow to infinity is refused, while underflow to zero is accepted. The min keeps the new
    // position inside the scanned text, since a prepended "0" can make used exceed it.
    if (used != latin.size() || std::isinf(value) || (errno == ERANGE && value != 0)) {
        mathError_ = true;
        tokenError_ = BadNumber;
        tokenType_ = TokenTypes::Bad;
        position_ += std::min(used, i - position_);
        return;
    }
    tokenType_ = TokenTypes::Num;
    current_.Value = value;
    position_ = i;
}

void TQuorvelCalcula::ReadName()
{
    const QString &s = ParseString;
    qsizetype i = position_;
    while (i < s.size() && (IsLetter(s[i]) || IsDigit(s[i]) || s[i] == u'_'))
        ++i;
    const QString name = s.mid(position_, i - position_);
    position_ = i;
    const QString upper = name.toUpper();
    static const QStringList functions = {QStringLiteral("ABS"),  QStringLiteral("ATAN"), QStringLiteral("COS"),
                                          QStringLiteral("EXP"),  QStringLiteral("LN"),   QStringLiteral("ROUND"),
                                          QStringLiteral("SIN"),  QStringLiteral("SQRT"), QStringLiteral("SQR"),
                                          QStringLiteral("TRUNC")};
    if (functions.contains(upper)) {
        tokenType_ = TokenTypes::Func;
        current_.FuncName = upper;
        return;
    }
    if (upper == QLatin1String("MOD")) {
        tokenType_ = TokenTypes::Modu;
        return;
    }
    bool found = false;
    // An unknown name, or any name when OnGetVar is not set, becomes a Bad token; the handler
    // receives the name in its written case.
    if (OnGetVar)
        OnGetVar(name, current_.Value, found);
    tokenType_ = found ? TokenTypes::Num : TokenTypes::Bad;
}
