/*
 * Parses a filter text into a flat vector of nodes inside RecordFilter and then tests records
 * against it. FilterParser reads one token at a time into token_ through Advance, and its
 * recursive descent appends each node after its children and links them by index, so Run leaves
 * the root's index in root_. Bind resolves field names to indices and converts the literal texts
 * to the fields' types, working on a copy of the nodes. Matches then walks from the root and asks
 * the caller's ValueOf for each field value it needs. The calls go Parse, then Bind, then Matches,
 * since an unbound node still has field -1 and its literals as plain text.
 */
#include "platform/dataset/RecordFilter.h"

#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace {

// Parse checks this against the untrimmed text, so surrounding spaces count toward the 1,048,576
// characters.
constexpr qsizetype MaxFilterLength = 1 << 20;
// Bounds the parser's recursion. Each enclosing parenthesis and each not adds one level, and a
// deeper text fails with "nested too deeply" before it can exhaust the stack.
constexpr int MaxNesting = 64;

enum class TokenKind { End, Name, Text, Number, Symbol };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    // Where the token starts, after skipped whitespace; Fail reports it one-based.
    qsizetype position = 0;
};

// Letters and digits as QChar classifies them, so non-Latin letters count too, plus the
// underscore.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}   // namespace

// Recursive descent over the tokens of one filter text.
class FilterParser {
public:
    // text_ is only a reference, so the parser must not outlive the string; Parse uses it as a
    // temporary.
    FilterParser(const QString &text, RecordFilter &filter) : text_(text), filter_(filter) { }

    // The first token is read before parsing, so every Parse method finds its current token in
    // token_. An expression followed by leftovers, as in "a = 1 )", fails on the first leftover
    // token.
    bool Run(QString &error)
    {
        if (!Advance())
            return Fail(error);
        const int root = ParseOr(0);
        if (root < 0)
            return Fail(error);
        if (token_.kind != TokenKind::End) {
            error_ = QStringLiteral("Unexpected '%1'").arg(token_.text);
            return Fail(error);
        }
        // Set only on success; nodes already added on a failure stay in filter_, but Parse throws
        // that filter away.
        filter_.root_ = root;
        return true;
    }

private:
    // error_ holds the detail from the step that failed, and the position is that of the current
    // token. For example, in "a = = 1" the second "=" starts at index 4, and "text or number
    // expected" is reported at position 5.
    bool Fail(QString &error)
    {
        error = QStringLiteral("Filter error at position %1: %2").arg(token_.position + 1).arg(error_);
        return false;
    }

    // Chooses the reader by the first character. A '-' or '.' always starts a number, so no
    // unbracketed name starts with one. An unbracketed name starting with a digit is also refused,
    // because ReadNumber rejects a digit run that is followed by a name character.
    bool Advance()
    {
        while (pos_ < text_.size() && text_.at(pos_).isSpace())
            ++pos_;
        // The reset comes first so that an error inside a reader reports where this token started.
        token_ = Token{TokenKind::End, QString(), pos_};
        if (pos_ >= text_.size())
            return true;
        const QChar c = text_.at(pos_);
        if (c == QLatin1Char('\''))
            return ReadText();
        if (c == QLatin1Char('['))
            return ReadBracketedName();
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.'))
            return ReadNumber();
        if (IsNameChar(c)) {
            const qsizetype start = pos_;
            while (pos_ < text_.size() && IsNameChar(text_.at(pos_)))
                ++pos_;
            // Keywords are Name tokens as well; only IsKeyword tells them apart.
            token_.kind = TokenKind::Name;
            token_.text = text_.mid(start, pos_ - start);
            return true;
        }
        return ReadSymbol();
    }

    // Everything up to the closing apostrophe is kept, whitespace included. Two apostrophes in a
    // row stand for one, so 'it''s' gives it's. Running out of text first is an error.
    bool ReadText()
    {
        QString value;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_.at(pos_) != QLatin1Char('\'')) {
                value += text_.at(pos_);
                continue;
            }
            if (pos_ + 1 < text_.size() && text_.at(pos_ + 1) == QLatin1Char('\'')) {
                value += QLatin1Char('\'');
                ++pos_;
                continue;
            }
            ++pos_;
            token_.kind = TokenKind::Text;
            token_.text = value;
            return true;
        }
        error_ = QStringLiteral("unterminated text");
        return false;
    }

    // The name runs to the first ']' and has no escape, so it cannot contain one; "[]" is refused.
    // It becomes an ordinary Name token, which lets it hold spaces and symbols.
    bool ReadBracketedName()
    {
        const qsizetype close = text_.indexOf(QLatin1Char(']'), pos_);
        if (close < 0 || close == pos_ + 1) {
            error_ = QStringLiteral("bad bracketed name");
            return false;
        }
        token_.kind = TokenKind::Name;
        token_.text = text_.mid(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return true;
    }

    bool ReadNumber()
    {
        const qsizetype start = pos_;
        if (text_.at(pos_) == QLatin1Char('-'))
            ++pos_;
        while (pos_ < text_.size() && (text_.at(pos_).isDigit() || text_.at(pos_) == QLatin1Char('.')))
            ++pos_;
        token_.text = text_.mid(start, pos_ - start);
        bool ok = false;
        // Only whether it parses matters; the value is dropped.
        token_.text.toDouble(&ok);
        if (!ok || (pos_ < text_.size() && IsNameChar(text_.at(pos_)))) {
            error_ = QStringLiteral("bad number");
            return false;
        }
        token_.kind = TokenKind::Number;
        return true;
    }

    bool ReadSymbol()
    {
        // Two-character symbols are tried first, so "<=" is not read as "<" followed by "=".
        static const char *const symbols[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "(", ")", ","};
        for (const char *s : symbols) {
            const QLatin1String symbol(s);
            if (QStringView(text_).mid(pos_).startsWith(symbol)) {
                token_.kind = TokenKind::Symbol;
                token_.text = symbol;
                pos_ += symbol.size();
                return true;
            }
        }
        error_ = QStringLiteral("unexpected character '%1'").arg(text_.at(pos_));
        return false;
    }

    bool IsKeyword(const char *word) const
    {
        // Case is ignored, so AND, And and and are one keyword.
        return token_.kind == TokenKind::Name && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool IsSymbol(const char *symbol) const
    {
        return token_.kind == TokenKind::Symbol && token_.text == QLatin1String(symbol);
    }

    bool Expect(const char *symbol)
    {
        if (!IsSymbol(symbol)) {
            error_ = QStringLiteral("'%1' expected").arg(QLatin1String(symbol));
            return false;
        }
        return Advance();
    }

    static RecordFilter::Node NewNode(RecordFilter::Kind kind)
    {
        RecordFilter::Node node;
        node.kind = kind;
        return node;
    }

    // Returns the new node's index. Children are always added before the node that refers to them.
    int Add(RecordFilter::Node node)
    {
        filter_.nodes_.push_back(std::move(node));
        return int(filter_.nodes_.size() - 1);
    }

    // Serves both levels. For Or each operand is an and-chain, which makes and bind tighter than
    // or; for And each operand is a unary. Chains associate to the left: "a=1 or b=2 and c=3"
    // gives Or(a=1, And(b=2, c=3)), and "a=1 and b=2 and c=3" gives And(And(a=1, b=2), c=3). A -1
    // from an operand is passed up with error_ already set.
    int ParseBinary(int depth, RecordFilter::Kind kind, const char *keyword)
    {
        const bool isOr = kind == RecordFilter::Kind::Or;
        int left = isOr ? ParseBinary(depth, RecordFilter::Kind::And, "and") : ParseUnary(depth);
        while (left >= 0 && IsKeyword(keyword)) {
            if (!Advance())
                return -1;
            const int right = isOr ? ParseBinary(depth, RecordFilter::Kind::And, "and") : ParseUnary(depth);
            if (right < 0)
                return -1;
            RecordFilter::Node node = NewNode(kind);
            node.left = left;
            node.right = right;
            left = Add(std::move(node));
        }
        return left;
    }

    int ParseOr(int depth)
    {
        if (depth > MaxNesting) {
            error_ = QStringLiteral("nested too deeply");
            return -1;
        }
        return ParseBinary(depth, RecordFilter::Kind::Or, "or");
    }

    // not takes only the next unary, so "not a=1 and b=2" is And(Not(a=1), b=2). Parentheses give
    // back the inner node itself and add no node of their own.
    int ParseUnary(int depth)
    {
        if (IsKeyword("not")) {
            if (!Advance())
                return -1;
            if (depth + 1 > MaxNesting) {
                error_ = QStringLiteral("nested too deeply");
                return -1;
            }
            const int operand = ParseUnary(depth + 1);
            if (operand < 0)
                return -1;
            RecordFilter::Node node = NewNode(RecordFilter::Kind::Not);
            node.left = operand;
            return Add(std::move(node));
        }
        if (IsSymbol("(")) {
            if (!Advance())
                return -1;
            const int inner = ParseOr(depth + 1);
            if (inner < 0 || !Expect(")"))
                return -1;
            return inner;
        }
        return ParseCondition();
    }

    int ParseCondition()
    {
        // not is absent here because ParseUnary has already taken it.
        if (token_.kind != TokenKind::Name || IsKeyword("and") || IsKeyword("or") || IsKeyword("in") || IsKeyword("is")
            || IsKeyword("null")) {
            error_ = QStringLiteral("field name expected");
            return -1;
        }
        RecordFilter::Node node = NewNode(RecordFilter::Kind::Compare);
        node.fieldName = token_.text;
        if (!Advance())
            return -1;
        if (IsKeyword("in"))
            return ParseIn(std::move(node));
        if (IsKeyword("is"))
            return ParseIsNull(std::move(node));
        // A Compare node ends up with exactly one literal, which Evaluate reads as front().
        if (!ParseOperator(node.op) || !Advance() || !ParseLiteral(node))
            return -1;
        return Add(std::move(node));
    }

    bool ParseOperator(RecordFilter::Op &op)
    {
        using Op = RecordFilter::Op;
        static const std::pair<const char *, Op> ops[] = {
            {"=", Op::Equal},   {"<>", Op::NotEqual},  {"!=", Op::NotEqual},     {"<", Op::Less},
            {">", Op::Greater}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
        };
        for (const auto &[symbol, value] : ops) {
            if (IsSymbol(symbol)) {
                op = value;
                return true;
            }
        }
        error_ = QStringLiteral("comparison expected");
        return false;
    }

    // Numbers are stored like texts, as their token text in a string QVariant; they only get a
    // type at Bind.
    bool ParseLiteral(RecordFilter::Node &node)
    {
        if (token_.kind != TokenKind::Text && token_.kind != TokenKind::Number) {
            error_ = QStringLiteral("text or number expected");
            return false;
        }
        node.literals.push_back(token_.text);
        return Advance();
    }

    // At least one literal is needed, so "in()" fails with "text or number expected".
    int ParseIn(RecordFilter::Node node)
    {
        node.kind = RecordFilter::Kind::In;
        if (!Advance() || !Expect("(") || !ParseLiteral(node))
            return -1;
        while (IsSymbol(",")) {
            if (!Advance() || !ParseLiteral(node))
                return -1;
        }
        if (!Expect(")"))
            return -1;
        return Add(std::move(node));
    }

    // Accepts "is null" and "is not null". Any other word after is fails with "'null' expected".
    int ParseIsNull(RecordFilter::Node node)
    {
        if (!Advance())
            return -1;
        node.kind = RecordFilter::Kind::IsNull;
        if (IsKeyword("not")) {
            node.kind = RecordFilter::Kind::IsNotNull;
            if (!Advance())
                return -1;
        }
        if (!IsKeyword("null")) {
            error_ = QStringLiteral("'null' expected");
            return -1;
        }
        if (!Advance())
            return -1;
        return Add(std::move(node));
    }

    const QString &text_;
    RecordFilter &filter_;
    qsizetype pos_ = 0;
    Token token_;
    QString error_;
};

// The filter is parsed into a local and moved into out only on success, so a failure leaves out as
// it was. The length check runs before trimming.
bool RecordFilter::Parse(const QString &text, RecordFilter &out, QString &error)
{
    if (text.size() > MaxFilterLength) {
        error = QStringLiteral("Filter text too long");
        return false;
    }
    RecordFilter parsed;
    if (!text.trimmed().isEmpty() && !FilterParser(text, parsed).Run(error))
        return false;
    out = std::move(parsed);
    return true;
}

// Converts each literal in place to the field's type. A conversion that fails or yields an invalid
// QVariant stops with an error quoting the original text. Literals converted before that point
// stay converted in the copy that Bind then discards.
bool RecordFilter::BindLiterals(Node &node, const FieldDef &field, QString &error) const
{
    for (QVariant &literal : node.literals) {
        QVariant typed;
        if (!ToFieldValue(field.type, literal, typed) || !typed.isValid()) {
            error = QStringLiteral("Filter error: '%1' is not a valid value for field '%2'")
                        .arg(literal.toString(), field.name);
            return false;
        }
        literal = typed;
    }
    return true;
}

// Binding works on a copy, so a failure leaves nodes_ untouched. And, Or and Not nodes have no
// fieldName and are skipped.
bool RecordFilter::Bind(const FieldDefs &fields, QString &error)
{
    std::vector<Node> bound = nodes_;
    for (Node &node : bound) {
        if (node.fieldName.isEmpty())
            continue;
        node.field = FindFieldIndex(fields, node.fieldName);
        if (node.field < 0) {
            error = QStringLiteral("Filter error: field '%1' not found").arg(node.fieldName);
            return false;
        }
        const FieldDef &field = fields[size_t(node.field)];
        node.fieldType = field.type;
        if (!BindLiterals(node, field, error))
            return false;
    }
    nodes_ = std::move(bound);
    return true;
}

bool RecordFilter::Matches(const ValueOf &value) const
{
    return root_ < 0 || Evaluate(root_, value);
}

// And and Or short-circuit, so valueOf may never be asked for the fields on the right side.
bool RecordFilter::Evaluate(int index, const ValueOf &valueOf) const
{
    const Node &node = nodes_[size_t(index)];
    switch (node.kind) {
    case Kind::And:
        return Evaluate(node.left, valueOf) && Evaluate(node.right, valueOf);
    case Kind::Or:
        return Evaluate(node.left, valueOf) || Evaluate(node.right, valueOf);
    case Kind::Not:
        return !Evaluate(node.left, valueOf);
    case Kind::IsNull:
        return !valueOf(node.field).isValid();
    case Kind::IsNotNull:
        return valueOf(node.field).isValid();
    default:
        break;
    }
    // A null value fails every comparison, including <> and in. For a null x, "x <> 5" is false
    // while "not x = 5" is true.
    const QVariant value = valueOf(node.field);
    if (!value.isValid())
        return false;
    if (node.kind == Kind::In) {
        return std::any_of(node.literals.begin(), node.literals.end(),
                           [&](const QVariant &literal) { return CompareValues(node.fieldType, value, literal) == 0; });
    }
    // The sign of CompareValues gives the order of the record's value against the literal.
    const int order = CompareValues(node.fieldType, value, node.literals.front());
    switch (node.op) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Less:
        return order < 0;
    case Op::Greater:
        return order > 0;
    case Op::LessEqual:
        return order <= 0;
    case Op::GreaterEqual:
        return order >= 0;
    }
    return false;
}
