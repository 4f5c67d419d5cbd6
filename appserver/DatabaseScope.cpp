/*
 * Scans SQL tokens to see which databases and internal objects a statement names. Tokens keeps
 * only token positions, and each check walks them. OtherDatabaseNamed finds a foreign database.
 * The Names functions match single name parts against fixed names or prefixes.
 */
#include "appserver/DatabaseScope.h"

#include "platform/sqlengine/Tokenizer.h"

#include <QRegularExpression>

#include <functional>

namespace {

// The places of the tokens only: a long statement costs no token texts.
class Tokens {
public:
    // Holds a reference to the statement, so it must not outlive the string it was built from.
    explicit Tokens(const QString &sql) : sql_(sql), spans_(ScanSql(sql)) { }

    qsizetype size() const { return spans_.size(); }
    bool isNamePart(qsizetype at) const
    {
        return at < size() && (spans_[at].kind == SqlToken::Word || spans_[at].kind == SqlToken::Name);
    }
    bool isString(qsizetype at) const { return spans_[at].kind == SqlToken::String; }
    bool isDot(qsizetype at) const
    {
        return at >= 0 && at < size() && spans_[at].kind == SqlToken::Symbol && sql_[spans_[at].start] == u'.';
    }
    bool isUse(qsizetype at) const
    {
        return at >= 0 && spans_[at].kind == SqlToken::Word
               && text(at).compare(QLatin1String("USE"), Qt::CaseInsensitive) == 0;
    }
    QString text(qsizetype at) const { return SqlSpanText(sql_, spans_[at]); }

private:
    const QString &sql_;
    QList<SqlSpan> spans_;
};

// The number of parts of the dotted name starting at `first` ("a..b" has three).
int DottedParts(const Tokens &tokens, qsizetype first)
{
    // For "a..b" the dots at first+1 and first+2 each add a part, and no name stands between them;
    // the count ends at 3.
    int parts = 1;
    qsizetype at = first + 1;
    while (tokens.isDot(at)) {
        ++parts;
        ++at;
        if (tokens.isNamePart(at))
            ++at;
    }
    return parts;
}

}

QString OtherDatabaseNamed(const QString &sql, const QString &ownDatabase)
{
    const Tokens tokens(sql);
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        // Only the first part of a dotted name is considered.
        if (!tokens.isNamePart(at) || tokens.isDot(at - 1))
            continue;
        // A name counts as a database after USE or at the head of three or more parts: other.dbo.T
        // and other..T count, dbo.T does not.
        if (!tokens.isUse(at - 1) && DottedParts(tokens, at) < 3)
            continue;
        const QString database = tokens.text(at);
        // Returns the first database that differs from the own one, ignoring case; empty when
        // there is none.
        if (database.compare(ownDatabase, Qt::CaseInsensitive) != 0)
            return database;
    }
    return QString();
}

namespace {

bool NamesAny(const QString &sql, const std::function<bool(const QString &)> &matches)
{
    const Tokens tokens(sql);
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        if (tokens.isNamePart(at) && matches(tokens.text(at)))
            return true;
    }
    return false;
}

}

bool NamesServerCatalogue(const QString &sql)
{
    return NamesAny(sql, [](const QString &name) {
        return name.compare(QLatin1String("sysdatabases"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("sp_attach_db"), Qt::CaseInsensitive) == 0;
    });
}

bool NamesEngineInternals(const QString &sql)
{
    const auto internal = [](const QString &name) {
        return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
               || name.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive);
    };
    if (NamesAny(sql, internal))
        return true;
    // SQLite takes a string where a table name belongs ("from 'sqlite_master'");
    // a literal that is one such name and nothing else is taken as the name.
    static const QRegularExpression bareName(QStringLiteral("^\\w+$"));
    const Tokens tokens(sql);
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        if (!tokens.isString(at))
            continue;
        const QString text = tokens.text(at);
        // The literal must be one word: 'sqlite_master' matches, 'sqlite_master x' does not.
        if (internal(text) && bareName.match(text).hasMatch())
            return true;
    }
    return false;
}
