/*
 * Checks a typed formula and turns it into the form a calculation cell stores, and turns a stored
 * formula back for display. CheckFormula converts the formula to GBK bytes, drops a leading 求和
 * when a "求和(" occurs, and refuses operators at either end. It then hands the bytes to Scan, which
 * walks them once, checking brackets and operator placement. At each operator, or at the end, Scan
 * translates the token before it: numbers pass unchanged and field Displays become Names.
 * FormulaDisplay splits the stored QString on the same operators and maps each Name back to its
 * Display.
 */
#include "report/FormulaCheck.h"

#include "platform/base/AnsiCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// "求和" and "求和(" in GBK: 4 and 5 bytes.
const QByteArray &SumBytes()
{
    static const QByteArray bytes = ToAnsi(QStringLiteral("求和"));
    return bytes;
}

const QByteArray &SumOpenBytes()
{
    static const QByteArray bytes = ToAnsi(QStringLiteral("求和("));
    return bytes;
}

bool IsOneOf(char c, const char *set)
{
    // strchr also finds a set's terminating '\0', so a zero byte is ruled out first and never
    // counts as a member.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool IsOperator(char c)
{
    return IsOneOf(c, "+-*/()");
}

bool IsNumber(const QByteArray &token)
{
    // Only the characters are checked, so "1.2.3" counts as a number; an empty token also passes
    // and adds nothing.
    return std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

const TFieldVarItem *FieldBy(const std::vector<TFieldVarItem> &fields, const QString &text, QString TFieldVarItem::*key)
{
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const TFieldVarItem &f) { return f.*key == text; });
    return it == fields.end() ? nullptr : &*it;
}

QString Position(int p, const char16_t *what)
{
    return QStringLiteral("第 ") + QString::number(p) + QStringLiteral(" 位") + QString::fromUtf16(what);
}

// The scan over the examined bytes; positions are 1-based as shown.
class Scan {
public:
    Scan(const QByteArray &text, const std::vector<TFieldVarItem> &fields) : s_(text), fields_(fields) { }

    // The refusal, or empty when the text passed; out is appended to.
    QString Run(QString &out)
    {
        const int n = static_cast<int>(s_.size());
        int depth = 0;
        int tokenStart = 1;
        // Scanning byte by byte is sound for GBK because its trail bytes are never below 0x40, so
        // an operator byte is always a real operator. Tracing "(a+1)" with a field whose Display
        // is "a" and Name "F.A": '(' flushes an empty token, '+' flushes "a" as F.A, and ')'
        // flushes "1", giving "(F.A+1)".
        for (int p = 1; p <= n; ++p) {
            const char c = At(p);
            if (p == 2 && s_.mid(1, SumOpenBytes().size()) == SumOpenBytes())
                return QStringLiteral("求和不能插在中间！");
            if (c == ')') {
                if (p < n && !IsOneOf(At(p + 1), "+-*/)"))
                    return Position(p, u"括号之后不是操作符！");
                --depth;
            }
            if (c == '(') {
                if (p != 1 && !IsOneOf(At(p - 1), "+-*/("))
                    return Position(p, u"括号之前不是操作符！");
                ++depth;
            }
            if (depth < 0)
                return QStringLiteral("\"）\"  不能在 \"（\" 之前！");
            // An operator or "(" followed by an operator or ")" is refused, so "a+-1" and "()"
            // fail but "((" passes.
            if (p > 1 && IsOneOf(At(p - 1), "+-*/(") && IsOneOf(c, "+-*/)"))
                return Position(p, u"操作符不能连接在一起！");
            const bool op = IsOperator(c);
            if (!op && p < n)
                continue;
            // The token ends before the operator, or takes the last byte when the text ends
            // without one.
            const QByteArray token = s_.mid(tokenStart - 1, (op ? p : p + 1) - tokenStart);
            const QString refused = Translate(token, out);
            if (!refused.isEmpty())
                return refused;
            if (op)
                out += QChar::fromLatin1(c);
            tokenStart = p + 1;
        }
        // An unclosed "(" is caught only here, after the whole text; a stray ")" was already
        // caught by depth going negative.
        return depth != 0 ? QStringLiteral("括号不能匹配！") : QString();
    }

private:
    char At(int p) const { return s_.at(p - 1); }

    QString Translate(const QByteArray &token, QString &out) const
    {
        if (token.isEmpty() || IsNumber(token)) {
            out += QString::fromLatin1(token);
            return {};
        }
        const QString text = FromAnsi(token);
        if (const TFieldVarItem *field = FieldBy(fields_, text, &TFieldVarItem::Display)) {
            out += field->Name;
            return {};
        }
        return QStringLiteral("\" ") + text + QStringLiteral("\"  该字段不存在！");
    }

    const QByteArray s_;
    const std::vector<TFieldVarItem> &fields_;
};

}

FormulaCheckResult CheckFormula(const QString &formula, const std::vector<TFieldVarItem> &fields)
{
    if (formula.isEmpty())
        return {};
    QByteArray text = ToAnsi(formula);
    QString stored;
    // Only 求和 itself is dropped from the front, so its "(" stays in the text and is checked with
    // the rest; stored starts with 求和 and Run appends to it.
    if (text.contains(SumOpenBytes())) {
        text = text.mid(SumBytes().size());
        stored = QStringLiteral("求和");
    }
    if (text.isEmpty() || IsOneOf(text.front(), "+-*/)") || IsOneOf(text.back(), "+-*/("))
        return {false, QStringLiteral("开始和结束不能是操作符！"), {}};
    const QString refused = Scan(text, fields).Run(stored);
    if (!refused.isEmpty())
        return {false, refused, {}};
    return {true, {}, stored};
}

QString FormulaDisplay(const QString &stored, const std::vector<TFieldVarItem> &fields)
{
    const QString sum = QStringLiteral("求和");
    QString shown;
    QString rest = stored;
    // The test is for "求和(", but only 求和 is dropped, so the "(" stays in rest and is copied as an
    // operator.
    if (rest.startsWith(sum + u'(')) {
        shown = sum;
        rest = rest.mid(sum.size());
    }
    QString token;
    // flush writes the collected token as its field's Display, or unchanged when no Name matches,
    // as with a number.
    const auto flush = [&] {
        const TFieldVarItem *field = FieldBy(fields, token, &TFieldVarItem::Name);
        shown += field ? field->Display : token;
        token.clear();
    };
    for (const QChar c : rest) {
        if (c.unicode() < 128 && IsOperator(static_cast<char>(c.unicode()))) {
            flush();
            shown += c;
        } else {
            token += c;
        }
    }
    flush();
    return shown;
}
