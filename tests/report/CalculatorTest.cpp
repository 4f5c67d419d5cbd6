/*
 * Drives the TQuorvelCalcula expression evaluator: the tests set ParseString, call Parse, then
 * read ParseError and ParseValue. Syntax errors also reach OnParseError with a numeric code, while
 * arithmetic and domain failures only set ParseError. Variables come from OnGetVar, which sets
 * found for known names. Evaluate builds a fresh evaluator for each expression, and one test
 * reuses a single evaluator to show that no state carries over.
 */
#include "report/QuorvelCalcula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct Outcome {
    bool failed = false;
    long double value = 0;
    // Stays empty when OnParseError was never called.
    std::optional<int> reportedError;
};

Outcome Evaluate(const QString &expression, bool withVariables = false)
{
    TQuorvelCalcula calc;
    Outcome outcome;
    calc.ParseString = expression;
    calc.OnParseError = [&](int code) { outcome.reportedError = code; };
    if (withVariables)
        calc.OnGetVar = [](const QString &name, long double &value, bool &found) {
            // Only Qty is known; value is set to 21 for every name, but found stays false for any
            // other.
            found = name == QLatin1String("Qty");
            value = 21;
        };
    calc.Parse();
    outcome.failed = calc.ParseError;
    outcome.value = calc.ParseValue;
    return outcome;
}

struct ValueCase {
    const char *expression;
    long double expected;
};

struct FailureCase {
    const char *expression;
    std::optional<int> reportedError;   // nothing: an arithmetic or domain error
};

}

TEST(Calculator, EvaluatesByTheGrammarsPrecedence)
{
    // Examples: 2^3^2 groups to the right, 3^2 = 9, then 2^9 = 512; 10-4-3 groups to the left,
    // giving 3; ROUND takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; SQR(3)
    // squares, so ABS(-3)+SQR(3) = 3 + 9.
    const ValueCase cases[] = {{"1+2*3", 7},         {"2^3^2", 512},    {"(1+2)*3", 9},
                               {"7 MOD 3", 1},       {"-7 MOD 3", -1},  {"7.5 MOD 2", 0},
                               {"7 MOD 4 MOD 2", 1}, {"ROUND(2.5)", 2}, {"ROUND(3.5)", 4},
                               {"TRUNC(-2.7)", -2},  {"sqrt(4)", 2},    {".5+1", 1.5},
                               {"1E3", 1000},        {"2e-1 * 10", 2},  {"ABS(-3)+SQR(3)", 12},
                               {"LN(EXP(2))", 2},    {"10-4-3", 3},     {"12/4/3", 1},
                               {"-(2+3)", -5},       {"  1 +  1 ", 2},  {"COS(0)+SIN(0)+ATAN(0)", 1},
                               {"2^0.5*2^0.5", 2}};
    for (const ValueCase &c : cases) {
        const Outcome outcome = Evaluate(QString::fromLatin1(c.expression));
        EXPECT_FALSE(outcome.failed) << c.expression;
        // Compared as doubles within 1e-12 to absorb rounding in the long double results.
        EXPECT_NEAR(static_cast<double>(outcome.value), static_cast<double>(c.expected), 1e-12) << c.expression;
        EXPECT_FALSE(outcome.reportedError.has_value()) << c.expression;
    }
}

TEST(Calculator, FailsWithZeroAndReportsOnlySyntaxErrors)
{
    const FailureCase cases[] = {
        {"-2^2", {}},       {"7 MOD 0", {}}, {"1/0", {}},      {"SQRT(-1)", {}}, {"LN(0)", {}}, {"EXP(20000)", {}},
        {"ROUND(2E9)", {}}, {"!", {}},       {"2*7 MOD 3", 4}, {"1.2.3", 4},     {".", 3},      {"1E12345", 4},
        {"3 4", 4},         {"ABS 3", 5},    {"(1+2", 6},      {"", 3},          {"- -1", 3},   {"1E", 7},
        {"2 # 3", 4},       {"1+", 3},       {"Price*2", 3}};
    for (const FailureCase &c : cases) {
        const Outcome outcome = Evaluate(QString::fromLatin1(c.expression));
        EXPECT_TRUE(outcome.failed) << c.expression;
        // A failed parse leaves ParseValue at 0.
        EXPECT_EQ(outcome.value, 0) << c.expression;
        EXPECT_EQ(outcome.reportedError, c.reportedError) << c.expression;
    }
}

TEST(Calculator, TwelveNestedParenthesesFitTheStackAndDeeperOnesAreRefused)
{
    auto nested = [](int depth) { return QString(depth, QLatin1Char('(')) + "2" + QString(depth, QLatin1Char(')')); };
    // Twelve levels still fit; the thirteenth is refused.
    for (const int depth : {1, 11, 12}) {
        const Outcome ok = Evaluate(nested(depth));
        EXPECT_FALSE(ok.failed) << depth;
        EXPECT_EQ(ok.value, 2) << depth;
    }
    for (const int depth : {13, 100000}) {
        const Outcome refused = Evaluate(nested(depth));
        EXPECT_TRUE(refused.failed) << depth;
        EXPECT_EQ(refused.reportedError, TQuorvelCalcula::StackFull) << depth;
    }
    // Fifty thousand unclosed "sqrt(" are refused for depth, StackFull, rather than reported as a
    // missing ")".
    EXPECT_EQ(Evaluate(QStringLiteral("sqrt(").repeated(50000) + "4").reportedError, TQuorvelCalcula::StackFull);
}

TEST(Calculator, TakesVariablesFromTheHandler)
{
    // 21 * 2 = 42.
    EXPECT_EQ(Evaluate(QStringLiteral("Qty*2"), true).value, 42);
    const Outcome unknown = Evaluate(QStringLiteral("Qty*Price"), true);
    EXPECT_TRUE(unknown.failed);
    // An unknown name reports 3, as "Price*2" does without a handler.
    EXPECT_EQ(unknown.reportedError, 3);
}

TEST(Calculator, KeepsNoStateBetweenParses)
{
    TQuorvelCalcula calc;
    calc.ParseString = QStringLiteral("1/0");
    calc.Parse();
    EXPECT_TRUE(calc.ParseError);
    calc.ParseString = QStringLiteral("6*7");
    // The same object reused: the earlier 1/0 failure must not carry into this parse.
    calc.Parse();
    EXPECT_FALSE(calc.ParseError);
    EXPECT_EQ(calc.ParseValue, 42);
}
