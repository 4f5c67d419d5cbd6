#include "platform/sqlengine/Tokenizer.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QStringList>

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$');
}

class Scanner {
public:
    explicit Scanner(const QString &text) : s_(text) {}

    QList<SqlToken> run()
    {
        while (skipBlanksAndComments())
            tokens_.append(next());
        return tokens_;
    }

private:
    QChar at(int i) const { return i < s_.size() ? s_[i] : QChar(); }

    bool skipBlanksAndComments()
    {
        for (;;) {
            while (pos_ < s_.size() && s_[pos_].isSpace())
                ++pos_;
            if (at(pos_) == QLatin1Char('-') && at(pos_ + 1) == QLatin1Char('-')) {
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\n'))
                    ++pos_;
            } else if (at(pos_) == QLatin1Char('/') && at(pos_ + 1) == QLatin1Char('*')) {
                const int end = s_.indexOf(QLatin1String("*/"), pos_ + 2);
                if (end < 0)
                    throw SqlError(QStringLiteral("Unclosed comment at position %1").arg(pos_));
                pos_ = end + 2;
            } else {
                return pos_ < s_.size();
            }
        }
    }

    // Text up to the closing quote; a doubled closing quote stands for one.
    QString quoted(QChar close, const char *what)
    {
        const int start = pos_;
        QString content;
        ++pos_;
        for (;;) {
            const qsizetype found = s_.indexOf(close, pos_);
            if (found < 0)
                throw SqlError(QStringLiteral("Unclosed %1 at position %2").arg(QLatin1String(what)).arg(start));
            content += QStringView(s_).sliced(pos_, found - pos_);
            pos_ = int(found) + 1;
            if (at(pos_) != close)
                return content;
            content += close;
            ++pos_;
        }
    }

    SqlToken make(SqlToken::Kind kind, const QString &text, int start)
    {
        SqlToken t;
        t.kind = kind;
        t.text = text;
        t.position = start;
        return t;
    }

    QString word()
    {
        const int start = pos_;
        while (pos_ < s_.size() && isWordPart(s_[pos_]))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    SqlToken next()
    {
        const int start = pos_;
        const QChar c = s_[pos_];
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(pos_ + 1) == QLatin1Char('\'')) {
            ++pos_;
            return make(SqlToken::String, quoted(QLatin1Char('\''), "string"), start);
        }
        if (c == QLatin1Char('\''))
            return make(SqlToken::String, quoted(QLatin1Char('\''), "string"), start);
        if (c == QLatin1Char('['))
            return make(SqlToken::Name, quoted(QLatin1Char(']'), "bracket"), start);
        if (c == QLatin1Char('"'))
            return make(SqlToken::Name, quoted(QLatin1Char('"'), "quoted name"), start);
        if (c == QLatin1Char(']'))
            throw SqlError(QStringLiteral("Unbalanced bracket ']' at position %1").arg(start));
        if (isWordStart(c))
            return make(SqlToken::Word, word(), start);
        if (c.isDigit() || (c == QLatin1Char('.') && at(pos_ + 1).isDigit()))
            return number(start);
        if ((c == QLatin1Char('@') || c == QLatin1Char(':')) && isWordStart(at(pos_ + 1))) {
            ++pos_;
            return make(c == QLatin1Char('@') ? SqlToken::Variable : SqlToken::Parameter, c + word(), start);
        }
        return symbol(start);
    }

    SqlToken number(int start)
    {
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
            ++pos_;
        if ((at(pos_) == QLatin1Char('e') || at(pos_) == QLatin1Char('E'))
            && (at(pos_ + 1).isDigit() || ((at(pos_ + 1) == QLatin1Char('+') || at(pos_ + 1) == QLatin1Char('-')) && at(pos_ + 2).isDigit()))) {
            pos_ += 2;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
        }
        return make(SqlToken::Number, s_.mid(start, pos_ - start), start);
    }

    SqlToken symbol(int start)
    {
        // Each symbol's text made once, shared by every token of it.
        static const QStringList pairs{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                       QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>"),
                                       QStringLiteral("||")};
        const QStringView two = QStringView(s_).mid(pos_, 2);
        for (const QString &pair : pairs) {
            if (two == pair) {
                pos_ += 2;
                return make(SqlToken::Symbol, pair, start);
            }
        }
        static const QString single = QStringLiteral("(),.;+-*/%=<>&|^~");
        static const QStringList singles = [] {
            QStringList texts;
            for (const QChar c : single)
                texts.append(QString(c));
            return texts;
        }();
        const QChar c = s_[pos_];
        const qsizetype which = single.indexOf(c);
        if (which < 0)
            throw SqlError(QStringLiteral("Unexpected character '%1' at position %2").arg(c).arg(start));
        ++pos_;
        return make(SqlToken::Symbol, singles[which], start);
    }

    const QString &s_;
    int pos_ = 0;
    QList<SqlToken> tokens_;
};

}  // namespace

bool SqlToken::isWord(const char *upperWord) const
{
    return kind == Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(const char *symbol) const
{
    return kind == Symbol && text == QLatin1String(symbol);
}

QList<SqlToken> TokenizeSql(const QString &text)
{
    return Scanner(text).run();
}
