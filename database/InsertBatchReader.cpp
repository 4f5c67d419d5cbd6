/*
 * Reads a batch of plain insert statements token by token without running anything. Reader keeps
 * one position into the text, and each step skips blanks, then advances only over what it accepts;
 * any mismatch fails the whole statement. ReadInsertBatch calls Statement until AtEnd, and the
 * free helpers compare names against upper-case ASCII.
 */
#include "database/InsertBatchReader.h"

#include <QSet>

#include <algorithm>

namespace {

// Holds references to the text and the rules, so it must not outlive them; ReadInsertBatch keeps
// both alive throughout.
class Reader {
public:
    Reader(const QString &text, const InsertBatchRules &rules) : text_(text), rules_(rules) { }

    bool AtEnd()
    {
        SkipBlanks();
        return at_ >= text_.size();
    }

    std::optional<InsertStatement> Statement()
    {
        InsertStatement statement;
        if (!Keyword("INSERT") || !Keyword("INTO") || !Name(statement.table) || !Symbol('('))
            return std::nullopt;
        do {
            QString column;
            if (!Name(column))
                return std::nullopt;
            statement.columns << column;
        } while (Symbol(','));
        if (!Symbol(')') || !Keyword("VALUES") || !Symbol('('))
            return std::nullopt;
        do {
            std::optional<InsertValue> value = Value();
            if (!value)
                return std::nullopt;
            statement.values << *value;
        } while (Symbol(','));
        if (!Symbol(')') || statement.values.size() != statement.columns.size() || HasRepeats(statement.columns))
            return std::nullopt;
        return statement;
    }

private:
    // Past the end it returns a null QChar, which matches no symbol, digit or quote, so lookahead
    // needs no bounds check.
    QChar At(qsizetype offset = 0) const { return at_ + offset < text_.size() ? text_.at(at_ + offset) : QChar(); }

    void SkipBlanks()
    {
        while (at_ < text_.size() && text_.at(at_).isSpace())
            ++at_;
    }

    bool Symbol(char symbol)
    {
        SkipBlanks();
        if (At() != QLatin1Char(symbol))
            return false;
        ++at_;
        return true;
    }

    bool IsNameChar(QChar c, bool first) const
    {
        // IsName upper-cases before comparing, so without this a foreign letter could match a
        // keyword.
        if (!rules_.anyScriptNames && c.unicode() >= 128)
            return false;
        return c == QLatin1Char('_') || (first ? c.isLetter() : c.isLetterOrNumber());
    }

    bool Name(QString &name)
    {
        SkipBlanks();
        const qsizetype start = at_;
        // Takes the longest run, so "INSERTINTO" is one name and fails the keyword.
        while (at_ < text_.size() && IsNameChar(text_.at(at_), at_ == start))
            ++at_;
        name = text_.mid(start, at_ - start);
        return !name.isEmpty();
    }

    bool Keyword(const char *word)
    {
        QString name;
        return Name(name) && IsName(name, QLatin1String(word));
    }

    // ASCII only, unlike QChar::isDigit, so digits of other scripts are refused.
    static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    qsizetype Digits()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && IsDigit(text_.at(at_)))
            ++at_;
        return at_ - start;
    }

    std::optional<InsertValue> Value()
    {
        SkipBlanks();
        // Without nationalTexts, N is read as a name, is not NULL, and the value fails.
        if (rules_.nationalTexts && (At() == QLatin1Char('N') || At() == QLatin1Char('n'))
            && At(1) == QLatin1Char('\''))
            ++at_;
        if (At() == QLatin1Char('\''))
            return Quoted();
        if (At() == QLatin1Char('-') || IsDigit(At()))
            return Number();
        QString word;
        if (!Name(word) || !IsName(word, QStringLiteral("NULL")))
            return std::nullopt;
        return InsertValue{};
    }

    std::optional<InsertValue> Number()
    {
        const qsizetype start = at_;
        if (At() == QLatin1Char('-'))
            ++at_;
        if (Digits() == 0)
            return std::nullopt;
        // No exponent, and a dot needs digits on both sides: "-1.5" passes, while "1." and ".5"
        // fail.
        if (At() == QLatin1Char('.')) {
            ++at_;
            if (Digits() == 0)
                return std::nullopt;
        }
        return InsertValue{InsertValue::Number, text_.mid(start, at_ - start)};
    }

    std::optional<InsertValue> Quoted()
    {
        QString value;
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_.at(at_) != QLatin1Char('\'')) {
                value += text_.at(at_);
            } else if (At(1) == QLatin1Char('\'')) {
                value += QLatin1Char('\'');
                ++at_;
            } else {
                ++at_;
                return InsertValue{InsertValue::Text, value};
            }
        }
        return std::nullopt;
    }

    static bool HasRepeats(const QStringList &columns)
    {
        QSet<QString> seen;
        for (const QString &column : columns) {
            const QString key = column.toUpper();
            if (seen.contains(key))
                return true;
            seen.insert(key);
        }
        return false;
    }

    const QString &text_;
    const InsertBatchRules &rules_;
    qsizetype at_ = 0;
};

}   // namespace

InsertValue InsertStatement::Value(const QString &column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (IsName(columns.at(i), column))
            return values.at(i);
    return {};
}

std::optional<QList<InsertStatement>> ReadInsertBatch(const QString &batch, const InsertBatchRules &rules)
{
    Reader reader(batch, rules);
    QList<InsertStatement> statements;
    while (!reader.AtEnd()) {
        std::optional<InsertStatement> statement = reader.Statement();
        // Checked before appending, so with maxStatements 10,000 the 10,001st statement fails the
        // whole batch.
        if (!statement || statements.size() >= rules.maxStatements)
            return std::nullopt;
        statements << *statement;
    }
    return statements;
}

bool TextOf(const InsertValue &value, QString &text)
{
    // The text is set even for a number (its digits) or NULL (empty); only the return tells a text
    // apart.
    text = value.text;
    return value.kind == InsertValue::Text;
}

bool IsName(const QString &written, const QString &name)
{
    // Only the written side is upper-cased, so IsName("qty", "Qty") is false.
    return written.toUpper() == name;
}

bool AreNames(const QStringList &written, const QStringList &names)
{
    return written.size() == names.size()
           && std::equal(written.begin(), written.end(), names.begin(),
                         [](const QString &a, const QString &b) { return IsName(a, b); });
}
