/*
 * Splits T-SQL text into tokens in two steps. Scanner walks the text once and records each token's
 * kind and span, and SqlSpanText makes a token's text from its span only when asked. ScanSql
 * returns the spans alone, while TokenizeSql runs both steps and fills SqlToken values. Each
 * failure it finds (a NUL, an unclosed quote, bracket or comment, or a stray character) is thrown
 * as an SqlError of kind Syntax that gives the position.
 */
#include "platform/sqlengine/Tokenizer.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QStringList>

namespace {

bool isWordStart(QChar c)
{
    // "#" starts a word, so a name such as #t comes through as one Word.
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool isHexDigit(QChar c)
{
    // Letters a to f in either case, and digits, continue a 0x number.
    return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

bool isWordPart(QChar c)
{
    // "$" may continue a word but never start one.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$');
}

// The symbol at the start of text (two characters or one); each symbol's
// text is made once and shared by every token of it.
const QString &SymbolText(QStringView text, int position)
{
    // The two-character symbols are tried first, so "<=" is never split into "<" and "=".
    static const QStringList pairs{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                   QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>"),
                                   QStringLiteral("||")};
    for (const QString &pair : pairs)
        if (text.startsWith(pair))
            return pair;
    static const QString single = QStringLiteral("(),.;+-*/%=<>&|^~");
    static const QStringList singles = [] {
        QStringList texts;
        for (const QChar c : single)
            texts.append(QString(c));
        return texts;
    }();
    // A character in neither list is a syntax error. Examples are "?", or "@" not followed by a
    // word.
    const qsizetype which = text.isEmpty() ? -1 : single.indexOf(text.front());
    if (which < 0)
        throw SqlError(QStringLiteral("Unexpected character '%1' at position %2").arg(text.front()).arg(position),
                       ErrorKind::Syntax);
    return singles[which];
}

// Finds where each token lies and what kind it is; the texts are made
// only when asked for.
class Scanner {
public:
    explicit Scanner(const QString &text) : s_(text) { }

    QList<SqlSpan> run()
    {
        // SQLite would end the statement at a NUL, cutting it short.
        if (const qsizetype nul = s_.indexOf(QChar(0)); nul >= 0)
            throw SqlError(QStringLiteral("The statement holds a NUL character at position %1").arg(nul),
                           ErrorKind::Syntax);
        QList<SqlSpan> spans;
        spans.reserve(s_.size() / 4);
        // skipBlanksAndComments leaves pos_ on the first character of a token, so next() never
        // starts on a blank.
        while (skipBlanksAndComments())
            spans.append(next());
        return spans;
    }

private:
    // Reading past the end gives a null QChar, so lookahead such as at(pos_ + 1) needs no bounds
    // check.
    QChar at(int i) const { return i < s_.size() ? s_[i] : QChar(); }

    bool skipBlanksAndComments()
    {
        for (;;) {
            while (pos_ < s_.size() && s_[pos_].isSpace())
                ++pos_;
            // A -- comment runs up to the newline, which the blank skip then consumes. One at the
            // very end of the text just reaches the end.
            if (at(pos_) == QLatin1Char('-') && at(pos_ + 1) == QLatin1Char('-')) {
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\n'))
                    ++pos_;
            } else if (at(pos_) == QLatin1Char('/') && at(pos_ + 1) == QLatin1Char('*')) {
                const int end = s_.indexOf(QLatin1String("*/"), pos_ + 2);
                if (end < 0)
                    throw SqlError(QStringLiteral("Unclosed comment at position %1").arg(pos_), ErrorKind::Syntax);
                pos_ = end + 2;
            } else {
                return pos_ < s_.size();
            }
        }
    }

    // Past the closing quote; a doubled closing quote stands for one.
    void skipQuoted(QChar close, const char *what)
    {
        // Starts on the opening character. For 'it''s', the first quote found is followed by
        // another, so both are passed and the search goes on to the final quote.
        const int start = pos_;
        ++pos_;
        for (;;) {
            const qsizetype found = s_.indexOf(close, pos_);
            if (found < 0)
                throw SqlError(QStringLiteral("Unclosed %1 at position %2").arg(QLatin1String(what)).arg(start),
                               ErrorKind::Syntax);
            pos_ = int(found) + 1;
            if (at(pos_) != close)
                return;
            ++pos_;
        }
    }

    SqlSpan span(SqlToken::Kind kind, int start) const { return {kind, start, pos_}; }

    void skipWord()
    {
        while (pos_ < s_.size() && isWordPart(s_[pos_]))
            ++pos_;
    }

    SqlSpan next()
    {
        const int start = pos_;
        const QChar c = s_[pos_];
        // N'x' is tested before words; otherwise N would start a Word and the quote a separate
        // String. The span keeps the N, and SqlSpanText drops it.
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(pos_ + 1) == QLatin1Char('\'')) {
            ++pos_;
            skipQuoted(QLatin1Char('\''), "string");
            return span(SqlToken::String, start);
        }
        if (c == QLatin1Char('\'')) {
            skipQuoted(QLatin1Char('\''), "string");
            return span(SqlToken::String, start);
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // [name] closes on "]", and "name" closes on another double quote. Inside brackets
            // "]]" stands for "]".
            skipQuoted(c == QLatin1Char('[') ? QLatin1Char(']') : c, c == QLatin1Char('[') ? "bracket" : "quoted name");
            return span(SqlToken::Name, start);
        }
        if (c == QLatin1Char(']'))
            throw SqlError(QStringLiteral("Unbalanced bracket ']' at position %1").arg(start), ErrorKind::Syntax);
        if (isWordStart(c)) {
            skipWord();
            return span(SqlToken::Word, start);
        }
        // ".5" starts a number, while a lone "." falls through to the symbols.
        if (c.isDigit() || (c == QLatin1Char('.') && at(pos_ + 1).isDigit())) {
            skipNumber();
            return span(SqlToken::Number, start);
        }
        // @x is a Variable and :x a Parameter. The prefix stays in the span and so in the token's
        // text.
        if ((c == QLatin1Char('@') || c == QLatin1Char(':')) && isWordStart(at(pos_ + 1))) {
            ++pos_;
            skipWord();
            return span(c == QLatin1Char('@') ? SqlToken::Variable : SqlToken::Parameter, start);
        }
        // At most two characters are offered. The symbol found decides whether one or two are
        // consumed.
        pos_ += int(SymbolText(QStringView(s_).mid(pos_, 2), start).size());
        return span(SqlToken::Symbol, start);
    }

    // 0x... is one token, so that its digits are never read as a name.
    void skipNumber()
    {
        // "0x" with no digits after it is still one Number of two characters.
        if (s_[pos_] == QLatin1Char('0') && (at(pos_ + 1) == QLatin1Char('x') || at(pos_ + 1) == QLatin1Char('X'))) {
            pos_ += 2;
            while (pos_ < s_.size() && isHexDigit(s_[pos_]))
                ++pos_;
            return;
        }
        // After the digits, "e" starts an exponent only when a digit follows, optionally after a
        // sign. "1e5" is one Number, while "1ex" is Number 1 followed by Word ex.
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
            ++pos_;
        if ((at(pos_) == QLatin1Char('e') || at(pos_) == QLatin1Char('E'))
            && (at(pos_ + 1).isDigit()
                || ((at(pos_ + 1) == QLatin1Char('+') || at(pos_ + 1) == QLatin1Char('-'))
                    && at(pos_ + 2).isDigit()))) {
            pos_ += 2;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
        }
    }

    // The scanner holds a reference, so the text must outlive it. ScanSql ensures this by running
    // the scanner within one expression.
    const QString &s_;
    int pos_ = 0;
};

}   // namespace

bool SqlToken::isWord(const char *upperWord) const
{
    // isWord("SELECT") matches select and Select. A bracketed [select] is a Name and never
    // matches.
    return kind == Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(const char *symbol) const
{
    // The text is compared exactly, so "<>" and "!=" are different symbols here.
    return kind == Symbol && text == QLatin1String(symbol);
}

QList<SqlSpan> ScanSql(const QString &text)
{
    return Scanner(text).run();
}

QString SqlSpanText(const QString &text, const SqlSpan &span)
{
    // whole covers the token including its quotes and any N prefix.
    const QStringView whole = QStringView(text).sliced(span.start, span.end - span.start);
    switch (span.kind) {
    case SqlToken::String:
    case SqlToken::Name: {
        // For N'...' the opening quote is the second character. For every other String or Name it
        // is the first.
        const QChar open = whole.front().toUpper() == QLatin1Char('N') && span.kind == SqlToken::String ? whole[1]
                                                                                                        : whole[0];
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        // Drops everything up to the opening character and the closing character itself. N'it''s'
        // gives the inner text it''s, and then it's.
        const qsizetype first = whole.indexOf(open) + 1;
        const QStringView inner = whole.sliced(first, whole.size() - first - 1);
        if (!inner.contains(close))
            return inner.toString();
        return inner.toString().replace(QString(2, close), QString(close));
    }
    case SqlToken::Symbol:
        // Returns the shared static text of the symbol.
        return SymbolText(whole, span.start);
    default:
        return whole.toString();
    }
}

// Each token's position is its span's start, which counts an N prefix.
QList<SqlToken> TokenizeSql(const QString &text)
{
    const QList<SqlSpan> spans = ScanSql(text);
    QList<SqlToken> tokens;
    tokens.reserve(spans.size());
    for (const SqlSpan &span : spans) {
        SqlToken &token = tokens.emplace_back();
        token.kind = span.kind;
        token.text = SqlSpanText(text, span);
        token.position = span.start;
    }
    return tokens;
}
