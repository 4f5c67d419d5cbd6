/*
 * Translates a batch of T-SQL into SQLite statements. The text is scanned into tokens,
 * splitStatements cuts them wherever a statement word starts at the top level, and planStatement
 * turns each piece into a PlannedStatement. An EXEC becomes a procedure name with literal
 * arguments; a SELECT, INSERT, UPDATE, DELETE or WITH ... SELECT becomes SQLite text built by
 * StatementTranslator; SET NOCOUNT plans nothing. Along the way the plan records what the engine
 * must prepare: other databases named, catalogue tables, table functions to fill and routines
 * called. ShapeBatch and TranslateShaped let batches that differ only in literal values share a
 * plan: bound literals are left out of the shape key and appear in the SQLite text as numbered
 * marks.
 */
#include "platform/sqlengine/Translator.h"

#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/sqlengine/Tokenizer.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

using Tokens = QList<SqlToken>;

// Bound literals of one batch, well below SQLite's 32766 parameters of one
// statement.
constexpr qsizetype kMostBoundLiterals = 10000;

[[noreturn]] void refuse(const QString &what)
{
    // Every refusal is an SqlError of kind Syntax, the same kind as a malformed batch.
    throw SqlError(QStringLiteral("Not supported by the SQL engine: %1").arg(what), ErrorKind::Syntax);
}

const QSet<QString> &statementStarts()
{
    // The set is in upper case, and callers compare the upper-cased word. A Word from this set at
    // parenthesis depth 0 starts a new statement in splitStatements, unless it continues the
    // current one.
    static const QSet<QString> words{
        QStringLiteral("SELECT"), QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("EXEC"),   QStringLiteral("EXECUTE"), QStringLiteral("SET"),      QStringLiteral("IF"),
        QStringLiteral("BEGIN"),  QStringLiteral("COMMIT"),  QStringLiteral("ROLLBACK"), QStringLiteral("DECLARE"),
        QStringLiteral("CREATE"), QStringLiteral("DROP"),    QStringLiteral("ALTER"),    QStringLiteral("TRUNCATE"),
        QStringLiteral("BACKUP"), QStringLiteral("RESTORE"), QStringLiteral("PRINT"),    QStringLiteral("RETURN"),
        QStringLiteral("USE"),    QStringLiteral("WHILE"),   QStringLiteral("GOTO"),     QStringLiteral("RAISERROR"),
        QStringLiteral("GO")};
    return words;
}

// Words after which "name (" is not a function call.
const QSet<QString> &keywordsBeforeParenthesis()
{
    // Used by name(). "IN (", "EXISTS (" or "VALUES (" opens a list or a subquery, not a call, so
    // the parenthesis is translated as an inner scope.
    static const QSet<QString> words{
        QStringLiteral("IN"),     QStringLiteral("EXISTS"),   QStringLiteral("VALUES"), QStringLiteral("ON"),
        QStringLiteral("AS"),     QStringLiteral("AND"),      QStringLiteral("OR"),     QStringLiteral("NOT"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),     QStringLiteral("ELSE"),   QStringLiteral("CASE"),
        QStringLiteral("WHERE"),  QStringLiteral("FROM"),     QStringLiteral("JOIN"),   QStringLiteral("SELECT"),
        QStringLiteral("ALL"),    QStringLiteral("ANY"),      QStringLiteral("SOME"),   QStringLiteral("UNION"),
        QStringLiteral("BY"),     QStringLiteral("IS"),       QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),
        QStringLiteral("HAVING"), QStringLiteral("DISTINCT"), QStringLiteral("SET"),    QStringLiteral("INTO")};
    return words;
}

// Words that end a FROM item, so they are no alias of it.
const QSet<QString> &clauseWords()
{
    // After a table function's call, a following Word from this set is not an alias. The call then
    // gets its function's name as alias.
    static const QSet<QString> words{
        QStringLiteral("WHERE"), QStringLiteral("JOIN"),  QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("FULL"),  QStringLiteral("CROSS"),  QStringLiteral("OUTER"),
        QStringLiteral("ON"),    QStringLiteral("ORDER"), QStringLiteral("GROUP"),  QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("WITH"),  QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT")};
    return words;
}

// T-SQL functions SQLite has under the same name and meaning.
const QSet<QString> &sameFunctions()
{
    // These pass through under their lower-case name with translated arguments. A function that is
    // neither here nor handled by name in call() is refused.
    static const QSet<QString> names{
        QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
        QStringLiteral("MAX"), QStringLiteral("ABS"), QStringLiteral("ROUND"), QStringLiteral("COALESCE"),
        QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
        QStringLiteral("REPLACE"), QStringLiteral("NULLIF"),
        // the engine's own functions with T-SQL names (EngineFunctions.cpp)
        QStringLiteral("GETDATE"), QStringLiteral("NEWID"), QStringLiteral("LEN"), QStringLiteral("YEAR"),
        QStringLiteral("MONTH"), QStringLiteral("DAY"), QStringLiteral("CHARINDEX"), QStringLiteral("PWDCOMPARE"),
        QStringLiteral("PWDENCRYPT")};
    return names;
}

const QSet<QString> &textFunctions()
{
    // Calls known to give text. A "+" next to one of them becomes SQLite's "||".
    static const QSet<QString> names{QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),   QStringLiteral("SUBSTRING"),
                                     QStringLiteral("UPPER"), QStringLiteral("LOWER"),   QStringLiteral("LTRIM"),
                                     QStringLiteral("RTRIM"), QStringLiteral("REPLACE"), QStringLiteral("NEWID")};
    return names;
}

const QSet<QString> &dateParts()
{
    // The first argument of DATEADD, DATEDIFF or DATEPART must be one of these bare words. It is
    // passed as a lower-case string: DATEADD(dd, 1, x) becomes tsql_dateadd('dd', 1, x).
    static const QSet<QString> parts{
        QStringLiteral("YEAR"),      QStringLiteral("YY"),      QStringLiteral("YYYY"),
        QStringLiteral("QUARTER"),   QStringLiteral("QQ"),      QStringLiteral("Q"),
        QStringLiteral("MONTH"),     QStringLiteral("MM"),      QStringLiteral("M"),
        QStringLiteral("DAYOFYEAR"), QStringLiteral("DY"),      QStringLiteral("Y"),
        QStringLiteral("DAY"),       QStringLiteral("DD"),      QStringLiteral("D"),
        QStringLiteral("WEEK"),      QStringLiteral("WK"),      QStringLiteral("WW"),
        QStringLiteral("HOUR"),      QStringLiteral("HH"),      QStringLiteral("MINUTE"),
        QStringLiteral("MI"),        QStringLiteral("N"),       QStringLiteral("SECOND"),
        QStringLiteral("SS"),        QStringLiteral("S"),       QStringLiteral("MILLISECOND"),
        QStringLiteral("MS"),        QStringLiteral("WEEKDAY"), QStringLiteral("DW")};
    return parts;
}

bool isCharType(const QString &upperType)
{
    // Tells whether CONVERT or CAST gives text. NVARCHAR(50) and CHAR contain CHAR, while TEXT and
    // NTEXT match by prefix.
    return upperType.contains(QLatin1String("CHAR")) || upperType.startsWith(QLatin1String("TEXT"))
           || upperType.startsWith(QLatin1String("NTEXT"));
}

bool isKnownConvertType(const QString &upperType)
{
    static const QSet<QString> bases{
        QStringLiteral("CHAR"),     QStringLiteral("VARCHAR"),  QStringLiteral("NCHAR"),
        QStringLiteral("NVARCHAR"), QStringLiteral("TEXT"),     QStringLiteral("NTEXT"),
        QStringLiteral("INT"),      QStringLiteral("BIGINT"),   QStringLiteral("SMALLINT"),
        QStringLiteral("TINYINT"),  QStringLiteral("DECIMAL"),  QStringLiteral("NUMERIC"),
        QStringLiteral("FLOAT"),    QStringLiteral("REAL"),     QStringLiteral("MONEY"),
        QStringLiteral("BIT"),      QStringLiteral("DATETIME"), QStringLiteral("SMALLDATETIME"),
        QStringLiteral("DATE"),     QStringLiteral("TIME")};
    // Only the base before "(" is checked, so NUMERIC(10,2) passes on NUMERIC.
    return bases.contains(upperType.section(QLatin1Char('('), 0, 0));
}

bool isNameToken(const SqlToken &t)
{
    return t.kind == SqlToken::Word || t.kind == SqlToken::Name;
}

QVariant NumberValue(const QString &text)
{
    bool ok = false;
    // Text with no dot or exponent that fits 64 bits becomes a qlonglong. Anything else becomes a
    // double, including a whole number too large to fit: "99999999999999999999" gives 1e20.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return whole;
    }
    return text.toDouble();
}

// The value of a literal in tokens [begin, end): a text, a number with an
// optional sign, or NULL; anything else is refused as "what".
QVariant LiteralValue(const Tokens &t, int begin, int end, const QString &what)
{
    // Accepts one optional leading sign, then exactly one token. "-5" gives -5, while "- 'a'",
    // "-NULL" and "1+1" are refused. The sign is put before the number's text before it is read.
    int k = begin;
    bool negative = false;
    if (k < end && (t[k].isSymbol("-") || t[k].isSymbol("+"))) {
        negative = t[k].isSymbol("-");
        ++k;
    }
    if (k + 1 != end)
        refuse(QStringLiteral("%1 that is not a literal").arg(what));
    const SqlToken &tok = t[k];
    if (tok.kind == SqlToken::Number)
        return NumberValue((negative ? QStringLiteral("-") : QString()) + tok.text);
    if (!negative && tok.kind == SqlToken::String)
        return tok.text;
    if (!negative && tok.isWord("NULL"))
        return QVariant();
    refuse(QStringLiteral("%1 that is not a literal").arg(what));
}

// SQLite text built piece by piece with readable spacing.
class Emitter {
public:
    void add(const QString &piece)
    {
        // A space goes between pieces, except after "(" or "." and before ",", ")" or ".". Adding
        // "a", ",", "b", ")" gives "a, b)".
        if (!text_.isEmpty() && needsSpace(piece))
            text_ += QLatin1Char(' ');
        text_ += piece;
    }
    const QString &text() const { return text_; }

private:
    bool needsSpace(const QString &piece) const
    {
        const QChar last = text_.back();
        const QChar first = piece.front();
        if (last == QLatin1Char('(') || last == QLatin1Char('.'))
            return false;
        return first != QLatin1Char(',') && first != QLatin1Char(')') && first != QLatin1Char('.');
    }
    QString text_;
};

// For each "(" of a statement the index of its ")", found in one pass so
// that nested parentheses cost linear time.
QList<int> closingParentheses(const Tokens &tokens)
{
    // A ")" with no open "(" is ignored here, and a "(" that is never closed keeps -1. matching()
    // turns both cases into an error when that pair is used.
    QList<int> closing(tokens.size(), -1);
    QList<int> open;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("("))
            open.append(i);
        else if (tokens[i].isSymbol(")") && !open.isEmpty())
            closing[open.takeLast()] = i;
    }
    return closing;
}

class StatementTranslator {
public:
    // Holds references only: the tokens, the closing table, the context and the plan must outlive
    // it. Inner translators for parenthesised parts write to the same plan, so literals, databases
    // and flags from every level collect in one PlannedStatement.
    StatementTranslator(const Tokens &tokens, const QList<int> &closing, const TranslationContext &context,
                        PlannedStatement &out)
        : t_(tokens), closing_(closing), context_(context), out_(out)
    {
    }

    // The SQLite text of tokens [begin, end): one query scope, so a TOP
    // found right after its SELECT becomes a LIMIT at its end.
    QString scope(int begin, int end)
    {
        // Each scope has its own limit, so a TOP inside a subquery becomes a LIMIT at the end of
        // that subquery's text. "SELECT TOP 5 a FROM t" becomes "SELECT a FROM t LIMIT 5".
        Emitter e;
        QString limit;
        bool sawUnion = false;
        for (int i = begin; i < end;) {
            const SqlToken &tok = t_[i];
            if (tok.isWord("TOP")) {
                // TOP must directly follow SELECT or SELECT DISTINCT inside this scope. A TOP as
                // the scope's first token, as in "(TOP 5 ...)", is refused.
                if (i == begin || !(t_[i - 1].isWord("SELECT") || t_[i - 1].isWord("DISTINCT")))
                    refuse(QStringLiteral("TOP outside a SELECT list"));
                i = topLimit(i, end, limit);
                continue;
            }
            if (tok.isWord("UNION") || tok.isWord("EXCEPT") || tok.isWord("INTERSECT"))
                sawUnion = true;
            i = item(i, end, e);
        }
        if (!limit.isEmpty()) {
            // In SQLite a LIMIT after a compound select limits the whole compound, not the first
            // SELECT. So a TOP in a scope with UNION, EXCEPT or INTERSECT is refused.
            if (sawUnion)
                refuse(QStringLiteral("SELECT TOP in a UNION"));
            e.add(QStringLiteral("LIMIT ") + limit);
        }
        return e.text();
    }

private:
    int matching(int open, int end) const
    {
        // The ")" must also lie inside the current range. A pair that closes at or beyond end
        // would mean the range cuts a parenthesis in two.
        const int close = closing_[open];
        if (close < 0 || close >= end)
            throw SqlError(QStringLiteral("Unbalanced parentheses at position %1").arg(t_[open].position),
                           ErrorKind::Syntax);
        return close;
    }

    bool at(int i, int end, const char *symbol) const { return i < end && t_[i].isSymbol(symbol); }

    int topLimit(int i, int end, QString &limit)
    {
        // Accepts only TOP 10 and TOP (10). A decimal, an expression or a variable is a syntax
        // error, and TOP ... PERCENT or TOP ... WITH TIES is refused. The number goes into the
        // LIMIT as written.
        ++i;
        const bool parenthesised = at(i, end, "(");
        if (parenthesised)
            ++i;
        if (i >= end || t_[i].kind != SqlToken::Number || t_[i].text.contains(QLatin1Char('.')))
            throw SqlError(QStringLiteral("SELECT TOP needs a whole number"), ErrorKind::Syntax);
        limit = t_[i++].text;
        if (parenthesised) {
            if (!at(i, end, ")"))
                throw SqlError(QStringLiteral("SELECT TOP needs a whole number"), ErrorKind::Syntax);
            ++i;
        }
        if (i < end && (t_[i].isWord("PERCENT") || t_[i].isWord("WITH")))
            refuse(QStringLiteral("TOP ... %1").arg(t_[i].text.toUpper()));
        return i;
    }

    // Translates one item starting at i, returns the index after it.
    int item(int i, int end, Emitter &e)
    {
        const SqlToken &tok = t_[i];
        switch (tok.kind) {
        case SqlToken::String:
            // A compared string may be rewritten as a date. Otherwise a bound string becomes a
            // mark and an unbound one is quoted for SQLite.
            e.add(isCompared(i, end) ? comparedLiteral(tok)
                  : tok.literal >= 0 ? boundLiteral(tok)
                                     : QuotedStr(tok.text));
            // lastTexty_ records whether the item just emitted gives text, which decides how a
            // following "+" is translated.
            lastTexty_ = true;
            return i + 1;
        case SqlToken::Number:
            // A number keeps its own text unless it is bound.
            e.add(tok.literal >= 0 ? boundLiteral(tok) : tok.text);
            lastTexty_ = false;
            return i + 1;
        case SqlToken::Parameter:
            // A :name parameter passes through unchanged, for SQLite to bind under that name.
            e.add(tok.text);
            lastTexty_ = false;
            return i + 1;
        case SqlToken::Variable:
            // A T-SQL variable such as @x is refused anywhere in a query or a write.
            refuse(QStringLiteral("variable %1").arg(tok.text));
        case SqlToken::Symbol:
            return symbol(i, end, e);
        case SqlToken::Word:
        case SqlToken::Name:
            return name(i, end, e);
        }
        return i + 1;
    }

    bool isComparison(int i) const
    {
        for (const char *op : {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"})
            if (t_[i].isSymbol(op))
                return true;
        return false;
    }

    // A literal on either side of a comparison or a BETWEEN.
    bool isCompared(int i, int end) const
    {
        // True for the literal in "x = 'a'", in "'a' < x" and after BETWEEN. The last test catches
        // the upper bound of "BETWEEN 'a' AND 'b'" by looking back three tokens.
        if ((i > 0 && (isComparison(i - 1) || t_[i - 1].isWord("BETWEEN"))) || (i + 1 < end && isComparison(i + 1)))
            return true;
        return i > 2 && t_[i - 1].isWord("AND") && t_[i - 2].kind == SqlToken::String && t_[i - 3].isWord("BETWEEN");
    }

    // A date-time literal meets a DATETIME column in the form the column stores.
    QString comparedLiteral(const SqlToken &tok)
    {
        // A bound compared literal gets kComparedLiteralMark instead of kLiteralMark. An unbound
        // one is rewritten here into the stored date-time form when StoredDateTimeLiteral reads a
        // date, and kept as it is otherwise.
        if (tok.literal >= 0)
            return boundLiteral(tok, kComparedLiteralMark);
        return QuotedStr(StoredDateTimeLiteral(tok.text).value_or(tok.text));
    }

    QString boundLiteral(const SqlToken &tok, QChar mark = kLiteralMark)
    {
        // Appends the literal's batch index, so the mark's number is its place among this
        // statement's bound literals. The first becomes "@", the mark and "0", the second ends in
        // "1", whatever their batch indices.
        out_.literals.append(tok.literal);
        return QStringLiteral("@") + mark + QString::number(out_.literals.size() - 1);
    }

    int symbol(int i, int end, Emitter &e)
    {
        const SqlToken &tok = t_[i];
        if (tok.isSymbol("(")) {
            // A parenthesised part is translated as its own scope by a new translator, so a TOP
            // inside it stays local. Its texty state carries out, so "('a') + x" still joins text.
            const int close = matching(i, end);
            StatementTranslator inner(t_, closing_, context_, out_);
            e.add(QStringLiteral("(") + inner.scope(i + 1, close) + QStringLiteral(")"));
            lastTexty_ = inner.lastTexty_;
            return close + 1;
        }
        if (tok.isSymbol(")"))
            throw SqlError(QStringLiteral("Unbalanced parentheses at position %1").arg(tok.position),
                           ErrorKind::Syntax);
        if (tok.isSymbol("+")) {
            // T-SQL "+" both adds and joins. It becomes "||" when the item before it or the one
            // after it is known to give text: name + 'x' becomes name || 'x', while price + 1
            // keeps "+". Column types are not known here, so a + b keeps "+".
            e.add(lastTexty_ || nextIsTexty(i + 1, end) ? QStringLiteral("||") : QStringLiteral("+"));
            return i + 1;
        }
        if (tok.isSymbol("!<") || tok.isSymbol("!>")) {
            // "!<" means not less than, that is ">=", and "!>" means "<=".
            e.add(tok.isSymbol("!<") ? QStringLiteral(">=") : QStringLiteral("<="));
            return i + 1;
        }
        // "||" is not T-SQL. A ";" can reach here only inside parentheses, because splitStatements
        // ends statements at the top-level ones.
        if (tok.isSymbol("||") || tok.isSymbol(";"))
            refuse(QStringLiteral("operator %1").arg(tok.text));
        e.add(tok.text);
        lastTexty_ = false;
        return i + 1;
    }

    bool nextIsTexty(int i, int end) const
    {
        if (i >= end)
            return false;
        if (t_[i].kind == SqlToken::String)
            return true;
        // Looks one item ahead: at a string literal, or at a call to a function that gives text.
        return isNameToken(t_[i]) && at(i + 1, end, "(") && callIsTexty(i, i + 1, end);
    }

    // Whether the function call whose name is at i and "(" at open gives text.
    bool callIsTexty(int i, int open, int end) const
    {
        const QString fn = t_[i].text.toUpper();
        if (textFunctions().contains(fn))
            return true;
        // CONVERT gives text when its type argument starts with a char type, and CAST when the
        // word after AS is one. ISNULL gives text when its second argument starts with a string,
        // so ISNULL(name, '') is text.
        const int close = matching(open, end);
        if (fn == QLatin1String("CONVERT"))
            return open + 1 < close && isCharType(t_[open + 1].text.toUpper());
        if (fn == QLatin1String("CAST")) {
            for (int k = open + 1; k < close; ++k)
                if (t_[k].isWord("AS") && k + 1 < close)
                    return isCharType(t_[k + 1].text.toUpper());
        }
        if (fn == QLatin1String("ISNULL")) {
            const QList<std::pair<int, int>> args = arguments(open, close);
            return args.size() == 2 && t_[args[1].first].kind == SqlToken::String;
        }
        return false;
    }

    // Argument ranges [first, second) of the call with parentheses open..close.
    QList<std::pair<int, int>> arguments(int open, int close) const
    {
        QList<std::pair<int, int>> args;
        if (open + 1 == close)
            return args;
        int start = open + 1;
        // Commas inside nested parentheses are passed by jumping to the matching ")", so f(a, g(b,
        // c)) has two arguments. Empty parentheses give no arguments. "f(a,)" gives an empty last
        // range, which translateArgument refuses.
        for (int k = open + 1; k < close; ++k) {
            if (t_[k].isSymbol("("))
                k = matching(k, close);
            else if (t_[k].isSymbol(",")) {
                args.append({start, k});
                start = k + 1;
            }
        }
        args.append({start, close});
        return args;
    }

    QString translateArgument(std::pair<int, int> range)
    {
        if (range.first >= range.second)
            throw SqlError(QStringLiteral("Empty function argument"), ErrorKind::Syntax);
        // Each argument is translated as its own scope, writing to the statement's shared plan.
        StatementTranslator inner(t_, closing_, context_, out_);
        return inner.scope(range.first, range.second);
    }

    // A dotted name: db.schema.object, db..object, schema.object or
    // alias.column; then a function call when "(" follows.
    int name(int i, int end, Emitter &e)
    {
        // "WITH (" begins a table hint list, which emits nothing. Any other WITH starts common
        // tables.
        if (t_[i].isWord("WITH"))
            return at(i + 1, end, "(") ? tableHints(i + 1, end) : commonTables(i + 1, end, e);
        if (t_[i].kind == SqlToken::Word && t_[i].text.startsWith(QLatin1Char('#')))
            refuse(QStringLiteral("temporary table %1").arg(t_[i].text));

        QStringList parts{t_[i].text};
        QList<bool> bracketed{t_[i].kind == SqlToken::Name};
        int k = i + 1;
        // Collects the dotted parts. "t.*" is emitted at once, and ".." records an empty middle
        // part, so db..T gives the parts db, "" and T.
        while (at(k, end, ".")) {
            ++k;
            if (at(k, end, "*")) {
                e.add(partsText(parts, bracketed) + QStringLiteral(".*"));
                lastTexty_ = false;
                return k + 1;
            }
            if (at(k, end, ".")) {   // db..object
                parts.append(QString());
                bracketed.append(false);
                continue;
            }
            if (k >= end || !isNameToken(t_[k]))
                throw SqlError(QStringLiteral("A name is missing after '.' at position %1").arg(t_[k - 1].position),
                               ErrorKind::Syntax);
            parts.append(t_[k].text);
            bracketed.append(t_[k].kind == SqlToken::Name);
            ++k;
        }
        QString database;
        // Three parts keep the database and drop a schema that is empty or dbo. Two parts drop a
        // leading dbo, so dbo.T becomes T while alias.col stays as two parts.
        if (parts.size() == 4)
            refuse(QStringLiteral("four-part name %1").arg(parts.join(QLatin1Char('.'))));
        if (parts.size() == 3) {
            if (!parts[1].isEmpty() && parts[1].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
                refuse(QStringLiteral("schema %1").arg(parts[1]));
            database = parts[0];
            parts = {parts[2]};
            bracketed = {bracketed[2]};
        } else if (parts.size() == 2 && parts[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) {
            parts = {parts[1]};
            bracketed = {bracketed[1]};
        }
        // A single name followed by "(" is a call unless it is a keyword such as IN or VALUES, or
        // the table of an INSERT. A bracketed name before "(" is always a call.
        if (parts.size() == 1 && at(k, end, "(") && (bracketed[0] || !isKeywordBeforeParenthesis(i)))
            return call(parts[0], database, i, k, end, e);
        if (parts.size() == 1)
            e.add(objectName(parts[0], bracketed[0], database));
        else
            e.add(partsText(parts, bracketed));
        lastTexty_ = false;
        return k;
    }

    bool isKeywordBeforeParenthesis(int i) const
    {
        const QString word = t_[i].text.toUpper();
        if (keywordsBeforeParenthesis().contains(word))
            return true;
        // insert into T(columns): the table's column list
        return i > 0 && (t_[i - 1].isWord("INTO") || t_[i - 1].isWord("INSERT"));
    }

    QString partsText(const QStringList &parts, const QList<bool> &bracketed) const
    {
        QStringList out;
        for (int p = 0; p < parts.size(); ++p)
            out.append(bracketed[p] ? QuotedName(parts[p]) : parts[p]);
        return out.join(QLatin1Char('.'));
    }

    bool isCurrentDatabase(const QString &database) const
    {
        return database.isEmpty() || database.compare(context_.database, Qt::CaseInsensitive) == 0;
    }

    QString objectName(const QString &object, bool bracketed, const QString &database)
    {
        const QString upper = object.toUpper();
        // SYSOBJECTS and SYSCOLUMNS of the current database become the temp catalogue tables, and
        // the plan is flagged as needing them.
        if (upper == QLatin1String("SYSOBJECTS") || upper == QLatin1String("SYSCOLUMNS")) {
            if (!isCurrentDatabase(database))
                refuse(QStringLiteral("catalogue of another database (%1)").arg(database));
            out_.needsCatalogue = true;
            return QStringLiteral("temp.") + upper.toLower();
        }
        if (upper == QLatin1String("SYSDATABASES")) {
            // Which sysdatabases is used: the database's own list when the context allows only
            // that, master's main table when connected to master, and otherwise master's table
            // with master added to the databases the plan names.
            if (context_.ownDatabaseOnly && isCurrentDatabase(database))
                return QStringLiteral("temp.own_sysdatabases");
            if (context_.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("main.sysdatabases");
            addDatabase(QStringLiteral("master"));
            return QStringLiteral("\"master\".sysdatabases");
        }
        const QString plain = bracketed ? QuotedName(object) : object;
        // An object of another database is qualified with that database's quoted name, and the
        // database is recorded.
        if (isCurrentDatabase(database))
            return plain;
        addDatabase(database);
        return QuotedName(database) + QLatin1Char('.') + plain;
    }

    void addDatabase(const QString &database)
    {
        // The comparison ignores letter case, so MASTER and master are one entry.
        for (const QString &known : std::as_const(out_.databases))
            if (known.compare(database, Qt::CaseInsensitive) == 0)
                return;
        out_.databases.append(database);
    }

    int tableHints(int open, int end)
    {
        const int close = matching(open, end);
        // Only NOLOCK and READUNCOMMITTED, with commas between them, are accepted. The whole hint
        // list is left out of the SQLite text.
        for (int k = open + 1; k < close; ++k) {
            if (t_[k].isSymbol(","))
                continue;
            if (!(t_[k].isWord("NOLOCK") || t_[k].isWord("READUNCOMMITTED")))
                refuse(QStringLiteral("table hint %1").arg(t_[k].text));
        }
        return close + 1;
    }

    // WITH name [(columns)] AS (select) [, ...] from i on: each name is kept
    // as the statement's own, which the engine tells from the database's
    // views and triggers.
    int commonTables(int i, int end, Emitter &e)
    {
        e.add(QStringLiteral("WITH"));
        for (;;) {
            if (i >= end || !isNameToken(t_[i]))
                refuse(QStringLiteral("WITH without a common table name"));
            const QString name = t_[i].text;
            // Each name is recorded as written, brackets removed, and each body is translated as
            // its own scope.
            out_.commonTableNames.append(name);
            e.add(t_[i].kind == SqlToken::Name ? QuotedName(name) : name);
            ++i;
            if (at(i, end, "("))
                i = columnNames(i, end, e);
            // After the name and any column list, the next tokens must be AS and "(".
            if (i + 1 >= end || !t_[i].isWord("AS") || !at(i + 1, end, "("))
                refuse(QStringLiteral("WITH %1 without AS (...)").arg(name));
            const int close = matching(i + 1, end);
            StatementTranslator inner(t_, closing_, context_, out_);
            e.add(QStringLiteral("AS (") + inner.scope(i + 2, close) + QStringLiteral(")"));
            i = close + 1;
            if (!at(i, end, ","))
                return i;
            e.add(QStringLiteral(","));
            ++i;
        }
    }

    // A common table's column names: names and commas alone.
    int columnNames(int open, int end, Emitter &e)
    {
        const int close = matching(open, end);
        // In a list of names, names sit at odd offsets from "(" and commas between them, so close
        // - open is even: "(a, b)" gives 4. "()" gives 1 and "(a,)" gives 3, and both are refused.
        if ((close - open) % 2 != 0)
            refuse(QStringLiteral("a common table's column list that is not names"));
        QStringList names;
        for (int k = open + 1; k < close; k += 2) {
            if (!isNameToken(t_[k]) || (k + 1 < close && !t_[k + 1].isSymbol(",")))
                refuse(QStringLiteral("a common table's column list that is not names"));
            names.append(t_[k].kind == SqlToken::Name ? QuotedName(t_[k].text) : t_[k].text);
        }
        e.add(QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(")"));
        return close + 1;
    }

    int call(const QString &function, const QString &database, int nameIndex, int open, int end, Emitter &e)
    {
        const int close = matching(open, end);
        const QList<std::pair<int, int>> args = arguments(open, close);
        const QString fn = function.toUpper();
        // A routine found under the name takes precedence over every built-in translation below,
        // whatever its name.
        const Routine *routine = context_.routines ? context_.routines->find(function) : nullptr;
        if (!isCurrentDatabase(database))
            refuse(QStringLiteral("function of another database (%1.%2)").arg(database, function));
        if (routine && routine->kind == Routine::TableFunction)
            return tableFunction(*routine, args, close, end, e);
        // Built-in renames: ISNULL becomes ifnull, LEFT and RIGHT become tsql_left and tsql_right,
        // and SUBSTRING becomes substr, each with a fixed number of arguments.
        QString text;
        if (routine && routine->kind == Routine::ScalarFunction) {
            text = plainCall(routine->name, args);
            // Marks that a routine runs inside SQLite, which makes undoesItself false.
            out_.callsRoutines = true;
        } else if (fn == QLatin1String("ISNULL"))
            text = plainCall(QStringLiteral("ifnull"), expectArguments(fn, args, 2, 2));
        else if (fn == QLatin1String("LEFT") || fn == QLatin1String("RIGHT"))
            text = plainCall(QStringLiteral("tsql_") + fn.toLower(), expectArguments(fn, args, 2, 2));
        else if (fn == QLatin1String("SUBSTRING"))
            text = plainCall(QStringLiteral("substr"), expectArguments(fn, args, 3, 3));
        else if (fn == QLatin1String("DATEDIFF") || fn == QLatin1String("DATEADD") || fn == QLatin1String("DATEPART"))
            text = dateCall(fn, args);
        else if (fn == QLatin1String("CONVERT"))
            text = convertCall(args);
        else if (fn == QLatin1String("CAST"))
            text = castCall(open, close);
        else if (fn == QLatin1String("OBJECT_ID"))
            text = objectIdCall(args);
        else if (sameFunctions().contains(fn))
            text = plainCall(fn.toLower(), args);
        else
            refuse(QStringLiteral("function %1").arg(function));
        e.add(text);
        // Whether the call gives text is read from the T-SQL tokens, not from the SQLite text.
        lastTexty_ = callIsTexty(nameIndex, open, end);
        return close + 1;
    }

    QList<std::pair<int, int>> expectArguments(const QString &fn, const QList<std::pair<int, int>> &args, int least,
                                               int most) const
    {
        // Throws when the number of arguments lies outside least..most.
        if (args.size() < least || args.size() > most)
            throw SqlError(QStringLiteral("%1 takes %2 arguments").arg(fn).arg(least), ErrorKind::Syntax);
        return args;
    }

    QString plainCall(const QString &name, const QList<std::pair<int, int>> &args)
    {
        QStringList parts;
        for (const auto &range : args) {
            // A lone "*" argument, as in COUNT(*), is kept as it is.
            if (range.first + 1 == range.second && t_[range.first].isSymbol("*"))
                parts.append(QStringLiteral("*"));
            else
                parts.append(translateArgument(range));
        }
        return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString dateCall(const QString &fn, const QList<std::pair<int, int>> &args)
    {
        const int wanted = fn == QLatin1String("DATEPART") ? 2 : 3;
        expectArguments(fn, args, wanted, wanted);
        const auto part = args[0];
        if (part.second != part.first + 1 || !isNameToken(t_[part.first])
            || !dateParts().contains(t_[part.first].text.toUpper()))
            refuse(QStringLiteral("date part in %1").arg(fn));
        // The date part is checked above as a single bare word before it is quoted here.
        QStringList parts{QuotedStr(t_[part.first].text.toLower())};
        for (int a = 1; a < args.size(); ++a)
            parts.append(translateArgument(args[a]));
        return QStringLiteral("tsql_") + fn.toLower() + QLatin1Char('(') + parts.join(QStringLiteral(", "))
               + QLatin1Char(')');
    }

    QString typeText(int begin, int end) const
    {
        // The type's tokens are joined without spaces and upper-cased, so nvarchar ( 50 ) gives
        // NVARCHAR(50), which the callers pass to tsql_convert as a quoted string.
        QString type;
        for (int k = begin; k < end; ++k)
            type += t_[k].text.toUpper();
        if (!isKnownConvertType(type))
            refuse(QStringLiteral("conversion to %1").arg(type.isEmpty() ? QStringLiteral("(nothing)") : type));
        return type;
    }

    QString convertCall(const QList<std::pair<int, int>> &args)
    {
        expectArguments(QStringLiteral("CONVERT"), args, 2, 3);
        // CONVERT(type, value[, style]) becomes tsql_convert('TYPE', value[, style]).
        QStringList parts{QuotedStr(typeText(args[0].first, args[0].second)), translateArgument(args[1])};
        if (args.size() == 3)
            parts.append(translateArgument(args[2]));
        return QStringLiteral("tsql_convert(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString castCall(int open, int close)
    {
        // The last AS at this level, skipping nested parentheses, separates the value from the
        // type. CAST(x AS INT) gives tsql_convert('INT', x).
        int as = -1;
        for (int k = open + 1; k < close; ++k) {
            if (t_[k].isSymbol("("))
                k = matching(k, close);
            else if (t_[k].isWord("AS"))
                as = k;
        }
        if (as < 0)
            throw SqlError(QStringLiteral("CAST needs AS and a type"), ErrorKind::Syntax);
        return QStringLiteral("tsql_convert(") + QuotedStr(typeText(as + 1, close)) + QStringLiteral(", ")
               + translateArgument({open + 1, as}) + QLatin1Char(')');
    }

    QString objectIdCall(const QList<std::pair<int, int>> &args)
    {
        expectArguments(QStringLiteral("OBJECT_ID"), args, 1, 1);
        // Becomes a scalar subquery on the temp catalogue, so a name with no object gives NULL.
        out_.needsCatalogue = true;
        return QStringLiteral("(SELECT id FROM temp.sysobjects WHERE name = tsql_objectname(")
               + translateArgument(args[0]) + QStringLiteral("))");
    }

    int tableFunction(const Routine &routine, const QList<std::pair<int, int>> &args, int close, int end, Emitter &e)
    {
        // An inline function is expanded in place as a subquery. Any other one keeps its literal
        // arguments and a temp table name numbered by its place in this statement, so the first
        // use of F reads temp table tvf_f_0.
        out_.tableFunctionNames.append(routine.name);
        if (!routine.inlineSelect.isEmpty()) {
            e.add(QLatin1Char('(') + inlineSelect(routine, args) + QLatin1Char(')'));
        } else {
            TableFunctionUse use;
            use.function = routine.name;
            for (const auto &range : args)
                use.arguments.append(argumentValue(routine, range));
            use.tempTable = QStringLiteral("tvf_%1_%2").arg(routine.name.toLower()).arg(out_.tableFunctions.size());
            out_.tableFunctions.append(use);
            e.add(QStringLiteral("temp.") + QuotedName(use.tempTable));
        }
        const int next = close + 1;
        // A Name, AS, or a Word that is not a clause word counts as an alias. Without an alias the
        // call takes its function's name, so its columns can still be qualified with that name.
        const bool hasAlias = next < end
                              && (t_[next].kind == SqlToken::Name || t_[next].isWord("AS")
                                  || (t_[next].kind == SqlToken::Word
                                      && !clauseWords().contains(t_[next].text.toUpper())));
        if (!hasAlias)
            e.add(QStringLiteral("AS ") + QuotedName(routine.name));
        lastTexty_ = false;
        return next;
    }

    QVariant argumentValue(const Routine &routine, std::pair<int, int> range) const
    {
        // Arguments of a table function that is filled into a temp table must be literals; a
        // column or an expression is refused.
        return LiteralValue(t_, range.first, range.second, QStringLiteral("argument of %1").arg(routine.name));
    }

    // The select of an inline function with its arguments in SQLite: bound
    // ones as parameters, the others written in as literals; missing ones
    // take their defaults.
    QString inlineSelect(const Routine &routine, const QList<std::pair<int, int>> &args)
    {
        // More arguments than parameters is an error. Missing ones are filled in order with the
        // parameters' defaults.
        if (args.size() > routine.parameters.size())
            throw SqlError(
                QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(routine.name),
                ErrorKind::Syntax);
        QStringList values;
        for (const auto &range : args) {
            const SqlToken &first = t_[range.first];
            // A bound literal that forms the whole argument becomes a mark. Any other argument
            // must be a literal, and it is written into the text.
            values.append(range.second == range.first + 1 && first.literal >= 0
                              ? boundLiteral(first)
                              : sqliteLiteral(argumentValue(routine, range)));
        }
        while (values.size() < routine.parameters.size())
            values.append(sqliteLiteral(routine.parameters[values.size()].defaultValue));
        // One pass, so an argument's text is never read as a mark.
        static const QRegularExpression mark(QStringLiteral("\\?([0-9]+)"));
        QString select;
        qsizetype from = 0;
        // The marks ?1, ?2 and so on count from 1, and a mark beyond the values becomes NULL. "...
        // WHERE a = ?1" with the argument 5 gives "... WHERE a = 5".
        for (auto it = mark.globalMatch(routine.inlineSelect); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            select += routine.inlineSelect.mid(from, match.capturedStart() - from);
            select += values.value(match.captured(1).toInt() - 1, QStringLiteral("NULL"));
            from = match.capturedEnd();
        }
        return select + routine.inlineSelect.mid(from);
    }

    static QString sqliteLiteral(const QVariant &value)
    {
        // A non-string is written as a number with 17 significant digits: 5 gives "5" and 0.1
        // gives "0.10000000000000001".
        if (value.isNull())
            return QStringLiteral("NULL");
        return value.typeId() == QMetaType::QString ? QuotedStr(value.toString())
                                                    : QString::number(value.toDouble(), 'g', 17);
    }

private:
    const Tokens &t_;
    const QList<int> &closing_;
    const TranslationContext &context_;
    PlannedStatement &out_;
    bool lastTexty_ = false;
};

// A WITH of common tables ("WITH name AS", "WITH name (") at i, not a
// table hint's ("WITH (NOLOCK)") nor TOP's ("WITH TIES").
bool startsCommonTables(const Tokens &tokens, int i)
{
    // Needs two tokens after WITH: a name, then AS or "(".
    return tokens[i].isWord("WITH") && i + 2 < tokens.size() && isNameToken(tokens[i + 1])
           && (tokens[i + 2].isWord("AS") || tokens[i + 2].isSymbol("("));
}

// Where one statement ends and the next begins.
QList<Tokens> splitStatements(const Tokens &tokens)
{
    QList<Tokens> statements;
    Tokens current;
    // depth counts open parentheses. Only at depth 0 can a ";" or a statement word end a
    // statement.
    int depth = 0;
    bool dataStarted = false;   // INSERT has reached its VALUES / SELECT; UPDATE its SET
    auto finish = [&] {
        if (!current.isEmpty())
            statements.append(current);
        current.clear();
        dataStarted = false;
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken &tok = tokens[i];
        // Nesting deeper than kMostNestedParentheses is refused here, before translation recurses
        // once for each level.
        if (tok.isSymbol("(") && ++depth > kMostNestedParentheses)
            throw SqlError(QStringLiteral("Parentheses nested more than %1 deep at position %2")
                               .arg(kMostNestedParentheses)
                               .arg(tok.position),
                           ErrorKind::Syntax);
        else if (tok.isSymbol(")") && --depth < 0)
            throw SqlError(QStringLiteral("Unbalanced parentheses at position %1").arg(tok.position),
                           ErrorKind::Syntax);
        if (depth == 0 && tok.isSymbol(";")) {
            finish();
            continue;
        }
        // A statement word that belongs to the current statement does not end it: SELECT after
        // INSERT before its data or after UNION, ALL, EXCEPT or INTERSECT; SET after UPDATE; and
        // the statement after a WITH's tables. These set dataStarted, so a later one starts a new
        // statement: "update t set a=1 select * from t" splits into an UPDATE and a SELECT.
        if (depth == 0 && tok.kind == SqlToken::Word && !current.isEmpty()) {
            const QString word = tok.text.toUpper();
            const bool first = statementStarts().contains(word) || startsCommonTables(tokens, i);
            const SqlToken &head = current.front();
            const SqlToken &previous = current.back();
            const bool continues = (word == QLatin1String("SELECT")
                                    && ((head.isWord("INSERT") && !dataStarted) || previous.isWord("UNION")
                                        || previous.isWord("ALL") || previous.isWord("EXCEPT")
                                        || previous.isWord("INTERSECT")))
                                   || (word == QLatin1String("SET") && head.isWord("UPDATE") && !dataStarted)
                                   || (first && head.isWord("WITH") && !dataStarted);
            if (continues)
                dataStarted = true;
            else if (first)
                finish();
            // VALUES starts the data of an INSERT, so a SELECT after it starts a new statement.
            if (head.isWord("INSERT") && tok.isWord("VALUES"))
                dataStarted = true;
        }
        current.append(tok);
    }
    // Checked after the loop: a "(" left open anywhere in the batch is an error.
    if (depth != 0)
        throw SqlError(QStringLiteral("Unbalanced parentheses: a '(' is not closed"), ErrorKind::Syntax);
    finish();
    return statements;
}

bool hasTopLevelWord(const Tokens &tokens, int from, const char *word)
{
    // Words inside parentheses are skipped, so an INTO, EXEC or FROM inside a subquery does not
    // count.
    int depth = 0;
    for (int i = from; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("("))
            ++depth;
        else if (tokens[i].isSymbol(")"))
            --depth;
        else if (depth == 0 && tokens[i].isWord(word))
            return true;
    }
    return false;
}

// The statement word that follows a WITH's common tables, upper case;
// empty when none does.
QString commonTablesBody(const Tokens &tokens)
{
    // Starts after WITH and steps over the parenthesised bodies. The first statement word at level
    // 0 is the statement that the common tables serve.
    int depth = 0;
    for (int i = 1; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("("))
            ++depth;
        else if (tokens[i].isSymbol(")"))
            --depth;
        else if (depth == 0 && tokens[i].kind == SqlToken::Word && statementStarts().contains(tokens[i].text.toUpper()))
            return tokens[i].text.toUpper();
    }
    return QString();
}

void planExec(const Tokens &tokens, const TranslationContext &context, PlannedStatement &out)
{
    out.kind = PlannedStatement::Exec;
    int i = 1;
    // "EXEC @r = proc" and "EXEC (text)" have no name right after EXEC, and both are refused.
    if (i >= tokens.size() || !isNameToken(tokens[i]))
        refuse(QStringLiteral("EXEC without a procedure name (dynamic SQL or a return variable)"));
    QStringList parts{tokens[i++].text};
    while (i < tokens.size() && tokens[i].isSymbol(".")) {
        ++i;
        if (i < tokens.size() && tokens[i].isSymbol(".")) {
            parts.append(QString());
            continue;
        }
        if (i >= tokens.size() || !isNameToken(tokens[i]))
            throw SqlError(QStringLiteral("A name is missing after '.' in EXEC"), ErrorKind::Syntax);
        parts.append(tokens[i++].text);
    }
    // A three-part name must name the current database, and the procedure is always the last part.
    if (parts.size() == 3 && parts[0].compare(context.database, Qt::CaseInsensitive) != 0)
        refuse(QStringLiteral("EXEC of a procedure of another database (%1)").arg(parts[0]));
    out.procedure = parts.back();
    const Routine *routine = context.routines ? context.routines->find(out.procedure) : nullptr;
    // Every EXEC counts as writing unless the catalogue knows it as a read-only procedure, so an
    // unknown name is taken to write.
    out.writes = !(routine && routine->kind == Routine::Procedure && routine->readOnly);

    while (i < tokens.size()) {
        ExecArgument argument;
        // "@name = value" gives a named argument; without it the argument is positional.
        if (tokens[i].kind == SqlToken::Variable) {
            if (i + 1 >= tokens.size() || !tokens[i + 1].isSymbol("="))
                refuse(QStringLiteral("argument %1 without a value").arg(tokens[i].text));
            argument.name = tokens[i].text;
            i += 2;
        }
        int end = i;
        // An argument runs up to the next comma, so an expression such as 1+1 reaches LiteralValue
        // whole and is refused.
        while (end < tokens.size() && !tokens[end].isSymbol(","))
            ++end;
        const QString what = QStringLiteral("argument %1 of %2").arg(out.arguments.size() + 1).arg(out.procedure);
        // A bare word such as abc passes as the text "abc", while NULL stays NULL.
        if (end == i + 1 && isNameToken(tokens[i]) && !tokens[i].isWord("NULL"))
            argument.value = tokens[i].text;   // a bare name passes as text, as in T-SQL
        else
            argument.value = LiteralValue(tokens, i, end, what);
        out.arguments.append(argument);
        i = end;
        if (i < tokens.size()) {
            ++i;   // the comma
            if (i >= tokens.size())
                throw SqlError(QStringLiteral("A trailing comma ends the arguments of %1").arg(out.procedure),
                               ErrorKind::Syntax);
        }
    }
}

PlannedStatement planStatement(const Tokens &tokens, const TranslationContext &context)
{
    PlannedStatement out;
    // A statement that starts with a Name, a String or a symbol has an empty head. It is refused
    // at the end with its first token's text.
    const QString head = tokens.front().kind == SqlToken::Word ? tokens.front().text.toUpper() : QString();
    if (head == QLatin1String("SET")) {
        // Only SET NOCOUNT ON or OFF, in exactly three tokens, is accepted. It returns a statement
        // with nothing planned.
        if (tokens.size() == 3 && tokens[1].isWord("NOCOUNT") && (tokens[2].isWord("ON") || tokens[2].isWord("OFF")))
            return out;
        refuse(QStringLiteral("SET %1").arg(tokens.value(1).text.toUpper()));
    }
    if (head == QLatin1String("EXEC") || head == QLatin1String("EXECUTE")) {
        planExec(tokens, context, out);
        return out;
    }
    const QList<int> closing = closingParentheses(tokens);
    StatementTranslator translator(tokens, closing, context, out);
    out.kind = PlannedStatement::Query;
    if (head == QLatin1String("WITH")) {
        const QString body = commonTablesBody(tokens);
        if (body != QLatin1String("SELECT"))
            refuse(QStringLiteral("WITH ... %1").arg(body.isEmpty() ? QStringLiteral("without a statement") : body));
        // SELECT ... INTO at the statement's own level is refused, for both plain and WITH
        // statements.
        if (hasTopLevelWord(tokens, 1, "INTO"))
            refuse(QStringLiteral("WITH ... SELECT ... INTO"));
        out.sql = translator.scope(0, tokens.size());
    } else if (head == QLatin1String("SELECT")) {
        if (hasTopLevelWord(tokens, 1, "INTO"))
            refuse(QStringLiteral("SELECT ... INTO"));
        out.sql = translator.scope(0, tokens.size());
    } else if (head == QLatin1String("INSERT")) {
        out.writes = true;
        // INSERT ... EXEC is refused. INTO is optional in T-SQL and is always written out for
        // SQLite.
        if (hasTopLevelWord(tokens, 1, "EXEC") || hasTopLevelWord(tokens, 1, "EXECUTE"))
            refuse(QStringLiteral("INSERT ... EXEC"));
        const bool hasInto = tokens.size() > 1 && tokens[1].isWord("INTO");
        out.sql = QStringLiteral("INSERT INTO ") + translator.scope(hasInto ? 2 : 1, tokens.size());
    } else if (head == QLatin1String("UPDATE")) {
        out.writes = true;
        // UPDATE ... FROM is refused, and so are UPDATE TOP and UPDATE OR.
        if (hasTopLevelWord(tokens, 1, "FROM"))
            refuse(QStringLiteral("UPDATE ... FROM"));
        if (tokens.size() > 1 && tokens[1].isWord("TOP"))
            refuse(QStringLiteral("UPDATE TOP"));
        // Not T-SQL: OR REPLACE would delete a conflicting row unseen by the
        // authorizer and by delete triggers.
        if (tokens.size() > 1 && tokens[1].isWord("OR"))
            refuse(QStringLiteral("UPDATE OR ..."));
        out.sql = translator.scope(0, tokens.size());
    } else if (head == QLatin1String("DELETE")) {
        out.writes = true;
        // FROM after DELETE is optional; another top-level FROM after the table is refused as a
        // join.
        const bool hasFrom = tokens.size() > 1 && tokens[1].isWord("FROM");
        if (tokens.size() > 1 && tokens[1].isWord("TOP"))
            refuse(QStringLiteral("DELETE TOP"));
        if (hasTopLevelWord(tokens, hasFrom ? 2 : 1, "FROM"))
            refuse(QStringLiteral("DELETE ... FROM ... (a join)"));
        out.sql = QStringLiteral("DELETE FROM ") + translator.scope(hasFrom ? 2 : 1, tokens.size());
    } else {
        refuse(QStringLiteral("%1 statement").arg(head.isEmpty() ? tokens.front().text : head));
    }
    return out;
}

// These helpers work on spans without making token texts, for the quick look at a batch before
// translation.
QStringView spanText(const QString &tsql, const SqlSpan &span)
{
    return QStringView(tsql).sliced(span.start, span.end - span.start);
}

bool isWordSpan(const QString &tsql, const SqlSpan &span, const char *upperWord)
{
    return span.kind == SqlToken::Word
           && spanText(tsql, span).compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

bool isNameSpan(const SqlSpan &span)
{
    return span.kind == SqlToken::Word || span.kind == SqlToken::Name;
}

bool isSymbolSpan(const QString &tsql, const SqlSpan &span, const char *symbol)
{
    return span.kind == SqlToken::Symbol && spanText(tsql, span) == QLatin1String(symbol);
}

// Which literals of a batch may be bound.
enum class Binding {
    // No literal is bound, and the batch gets no shape key.
    None,
    // INSERT, UPDATE or DELETE statements (and SET NOCOUNT) with no SELECT,
    // EXEC or TOP anywhere: their literals only ever become values, never
    // result column names, ORDER BY positions, limits or procedure arguments.
    EveryLiteral,
    // SELECT statements alone: only a literal compared with a value and an
    // argument of an inline table function, which stay values whatever
    // they hold.
    ComparedLiterals,
};

Binding batchBinding(const QString &tsql, const QList<SqlSpan> &spans)
{
    // An empty batch binds nothing.
    if (spans.isEmpty())
        return Binding::None;
    bool select = false, writes = false, exec = false, top = false;
    for (const SqlSpan &span : spans) {
        // Only words of 3 to 7 characters can be SELECT, INSERT, UPDATE, DELETE, EXEC, EXECUTE or
        // TOP, so other spans skip the text comparison.
        if (span.kind != SqlToken::Word || span.end - span.start < 3 || span.end - span.start > 7)
            continue;
        select = select || isWordSpan(tsql, span, "SELECT");
        writes = writes || isWordSpan(tsql, span, "INSERT") || isWordSpan(tsql, span, "UPDATE")
                 || isWordSpan(tsql, span, "DELETE");
        exec = exec || isWordSpan(tsql, span, "EXEC") || isWordSpan(tsql, span, "EXECUTE");
        top = top || isWordSpan(tsql, span, "TOP");
    }
    const SqlSpan &head = spans.front();
    const bool set = isWordSpan(tsql, head, "SET");
    if ((set || isWordSpan(tsql, head, "INSERT") || isWordSpan(tsql, head, "UPDATE")
         || isWordSpan(tsql, head, "DELETE"))
        && !select && !exec && !top)
        return Binding::EveryLiteral;
    // A batch that starts with SET can still read: "set nocount on select ..." gets
    // ComparedLiterals, while "update t set a = 1" gets EveryLiteral and "insert ... select" gets
    // None.
    if ((set || isWordSpan(tsql, head, "SELECT")) && !writes && !exec)
        return Binding::ComparedLiterals;
    return Binding::None;
}

bool isComparisonSpan(const QString &tsql, const SqlSpan &span)
{
    for (const char *op : {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"})
        if (isSymbolSpan(tsql, span, op))
            return true;
    return false;
}

// A literal on either side of a comparison or a BETWEEN (as the translation
// reads it).
bool isComparedSpan(const QString &tsql, const QList<SqlSpan> &spans, int i)
{
    // Tests the same neighbours as StatementTranslator::isCompared, on the spans of the whole
    // batch.
    if (i > 0 && (isComparisonSpan(tsql, spans[i - 1]) || isWordSpan(tsql, spans[i - 1], "BETWEEN")))
        return true;
    if (i + 1 < spans.size() && isComparisonSpan(tsql, spans[i + 1]))
        return true;
    return i > 2 && isWordSpan(tsql, spans[i - 1], "AND") && spans[i - 2].kind == SqlToken::String
           && isWordSpan(tsql, spans[i - 3], "BETWEEN");
}

// A literal that is a whole argument of an inline table function, whose
// call's "(" is at open.
bool isInlineArgumentSpan(const QString &tsql, const QList<SqlSpan> &spans, int i, int open, const RoutineSet *routines)
{
    // open is the innermost "(" around the literal. The span before it must name an inline table
    // function, and the literal must be a whole argument: 5 in F(5, 'x'), not in F(5 + 1).
    if (!routines || open < 1 || i + 1 >= spans.size() || !isNameSpan(spans[open - 1]))
        return false;
    const bool argumentAlone = (isSymbolSpan(tsql, spans[i - 1], "(") || isSymbolSpan(tsql, spans[i - 1], ","))
                               && (isSymbolSpan(tsql, spans[i + 1], ")") || isSymbolSpan(tsql, spans[i + 1], ","));
    if (!argumentAlone)
        return false;
    const Routine *routine = routines->find(SqlSpanText(tsql, spans[open - 1]));
    return routine && routine->kind == Routine::TableFunction && !routine->inlineSelect.isEmpty();
}

// The value a literal is bound with; invalid when it stays in the text.
// Whole numbers that fit 64 bits read alike in Qt and SQLite; a decimal is
// left to SQLite, whose rounding may differ in the last place.
QVariant bindableValue(const QString &tsql, const SqlSpan &span)
{
    // A string always binds its unescaped text. Only plain digit strings bind as numbers: "42"
    // gives 42, while "1.5", "1e3" or "99999999999999999999" stay in the text. A sign is a
    // separate token and stays in the text.
    if (span.kind == SqlToken::String)
        return SqlSpanText(tsql, span);
    if (span.kind != SqlToken::Number)
        return {};
    const QStringView text = spanText(tsql, span);
    const bool whole = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    bool fits = false;
    const qlonglong value = whole ? text.toLongLong(&fits) : 0;
    return fits ? QVariant(value) : QVariant();
}

bool isHexSpan(const QString &tsql, const SqlSpan &span)
{
    // A Number starts with a digit or ".", so a second character x or X means the 0x form.
    return span.end - span.start > 1
           && (tsql[span.start + 1] == QLatin1Char('x') || tsql[span.start + 1] == QLatin1Char('X'));
}

// For each span of a batch whether it is a literal to bind.
QList<bool> boundSpans(const QString &tsql, const QList<SqlSpan> &spans, const RoutineSet *routines)
{
    // With EveryLiteral every string and whole number is bound; with ComparedLiterals only
    // compared literals and inline arguments are. open is a stack of "(" positions, so the
    // innermost one is known.
    QList<bool> bound(spans.size(), false);
    const Binding binding = batchBinding(tsql, spans);
    if (binding == Binding::None)
        return bound;
    QList<int> open;
    for (int i = 0; i < spans.size(); ++i) {
        if (isSymbolSpan(tsql, spans[i], "("))
            open.append(i);
        else if (isSymbolSpan(tsql, spans[i], ")") && !open.isEmpty())
            open.removeLast();
        // Words, symbols, decimals and other spans that bindableValue rejects are never bound.
        if (spans[i].kind != SqlToken::String && !bindableValue(tsql, spans[i]).isValid())
            continue;
        bound[i] = binding == Binding::EveryLiteral || isComparedSpan(tsql, spans, i)
                   || isInlineArgumentSpan(tsql, spans, i, open.isEmpty() ? -1 : open.last(), routines);
    }
    return bound;
}

// The batch's tokens; with a shape, its bound literals marked in text order.
Tokens tokensOf(const QString &tsql, bool marked, const RoutineSet *routines)
{
    const QList<SqlSpan> spans = ScanSql(tsql);
    // Bound literals are numbered in text order, the order in which ShapeBatch appended their
    // values, so token.literal indexes ShapedBatch::literals.
    const QList<bool> bound = marked ? boundSpans(tsql, spans, routines) : QList<bool>(spans.size(), false);
    Tokens tokens;
    tokens.reserve(spans.size());
    int literals = 0;
    for (int i = 0; i < spans.size(); ++i) {
        const SqlSpan &span = spans[i];
        // Hexadecimal numbers are refused in every batch, bound or not, before any statement is
        // planned.
        if (span.kind == SqlToken::Number && isHexSpan(tsql, span))
            refuse(QStringLiteral("hexadecimal literal at position %1").arg(span.start));
        SqlToken &token = tokens.emplace_back();
        token.kind = span.kind;
        token.text = SqlSpanText(tsql, span);
        token.position = span.start;
        if (bound[i])
            token.literal = literals++;
    }
    return tokens;
}

}   // namespace

bool BatchPlan::writes() const
{
    for (const PlannedStatement &s : statements)
        if (s.writes)
            return true;
    return false;
}

bool PlannedStatement::undoesItself() const
{
    // Only a Query qualifies, and only with no table function, no catalogue table and no routine
    // call. An Exec statement is always false.
    return kind == Query && tableFunctions.isEmpty() && !needsCatalogue && !callsRoutines;
}

ShapedBatch ShapeBatch(const QString &tsql, const RoutineSet *routines)
{
    const QList<SqlSpan> spans = ScanSql(tsql);
    // The text is scanned here, and TranslateShaped scans it again to make the tokens.
    const QList<bool> bound = boundSpans(tsql, spans, routines);
    ShapedBatch batch;
    // A batch with nothing to bind gets an empty ShapedBatch, which TranslateShaped treats as
    // unshaped.
    if (!bound.contains(true))
        return batch;
    // Every token is its kind, then its length in two characters and its
    // text, so no two token lists share a key; a bound literal leaves out
    // its length and text.
    QString key;
    key.reserve(tsql.size() + 3 * spans.size());
    batch.literals.reserve(spans.size() / 2);
    for (int i = 0; i < spans.size(); ++i) {
        const SqlSpan &span = spans[i];
        // The length is split into its high and low 16 bits. For "a = 1" with 1 bound, the key
        // holds Word 0,1 "a", Symbol 0,1 "=", then Number 0xFFFF,0xFFFF with no text, so "a = 1"
        // and "a = 22" share one key.
        key += QChar(char16_t(span.kind));
        const quint32 length = bound[i] ? 0xFFFFFFFFu : quint32(span.end - span.start);
        key += QChar(char16_t(length >> 16));
        key += QChar(char16_t(length & 0xFFFF));
        if (bound[i])
            batch.literals.append(bindableValue(tsql, span));
        else
            key += spanText(tsql, span);
    }
    // More than kMostBoundLiterals values gives no shape, so such a batch is translated with no
    // literal bound.
    if (batch.literals.size() > kMostBoundLiterals)
        return ShapedBatch();
    batch.shapeKey = std::move(key);
    return batch;
}

BatchPlan TranslateShaped(const QString &tsql, const ShapedBatch &batch, const TranslationContext &context)
{
    BatchPlan plan;
    qsizetype bound = 0;
    // Literals are marked only when the batch has a shape key, so TranslateBatch binds nothing and
    // writes every literal into the text.
    for (const Tokens &statement : splitStatements(tokensOf(tsql, !batch.shapeKey.isEmpty(), context.routines))) {
        PlannedStatement planned = planStatement(statement, context);
        bound += planned.literals.size();
        // Statements planned as NoOp are left out of the plan, after their literals have been
        // counted.
        if (planned.kind != PlannedStatement::NoOp)
            plan.statements.append(std::move(planned));
    }
    // A literal whose value the translation read (a type length, say) makes
    // the plan this text's own.
    plan.sharesShape = !batch.shapeKey.isEmpty() && bound == batch.literals.size();
    return plan;
}

BatchPlan TranslateBatch(const QString &tsql, const TranslationContext &context)
{
    // An empty ShapedBatch: no literal is bound, and sharesShape stays false.
    return TranslateShaped(tsql, ShapedBatch(), context);
}
