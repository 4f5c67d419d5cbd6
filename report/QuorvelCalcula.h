#pragma once
#include <QString>

#include <array>
#include <functional>

// The expression calculator of formula cells: a table-driven shift-reduce
// parser over + - * / ^ MOD, unary minus, parentheses, numbers, the
// functions ABS ATAN COS EXP LN ROUND SIN SQRT SQR TRUNC and variables
// supplied by OnGetVar. Errors never throw: Parse leaves ParseError true
// and ParseValue 0; syntax errors are also reported to OnParseError.
class TQuorvelCalcula {
public:
    using GetVarEvent = std::function<void(const QString &varName, long double &value, bool &found)>;
    using ParseErrorEvent = std::function<void(int parseError)>;

    // Syntax error codes given to OnParseError.
    enum ErrorCode {
        StackFull = 1,
        OperandExpected = 3,
        OperatorExpected = 4,
        OpenParenExpected = 5,
        OperatorOrCloseExpected = 6,
        BadNumber = 7
    };

    QString ParseString;
    GetVarEvent OnGetVar;
    ParseErrorEvent OnParseError;
    long double ParseValue = 0;
    bool ParseError = false;

    void Parse();

private:
    enum class TokenTypes { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };
    struct TokenRec {
        int State = 0;
        long double Value = 0;
        QString FuncName;
    };
    static constexpr int kStackSize = 15;

    void NextToken();
    void ReadNumber();
    void ReadName();
    void Shift(int state);
    void Reduce(int production);
    void Push(const TokenRec &entry);
    int GotoState(int production, int below) const;
    long double Evaluate(int production);
    long double Function(const QString &name, long double x);
    bool Step();

    std::array<TokenRec, kStackSize + 1> stack_{};   // entries 1 to 15
    int top_ = 0;
    TokenRec current_;
    TokenTypes tokenType_ = TokenTypes::EOL;
    int tokenError_ = 0;
    bool mathError_ = false;
    bool accepted_ = false;
    qsizetype position_ = 0;   // 0-based reading position
};
