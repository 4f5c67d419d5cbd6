#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// One value of an insert as written.
struct InsertValue {
    enum Kind { Text, Number, Null } kind = Null;
    QString text;   // a text unquoted; a number as written, -digits[.digits]
};

struct InsertStatement {
    QString table;   // as written
    QStringList columns;   // as written, each once
    QList<InsertValue> values;   // one per column

    // The value of a column, NULL when the statement does not name it.
    InsertValue Value(const QString &column) const;
};

// What a batch's own grammar allows beyond ASCII names and '...' texts.
struct InsertBatchRules {
    // Names of any script, so a letter that upper-cases to ASCII counts
    // ("ınsert" is INSERT).
    bool anyScriptNames = false;
    bool nationalTexts = false;   // N'...'
    qsizetype maxStatements = std::numeric_limits<qsizetype>::max();
};

// A batch of plain inserts sent as text, read and never run: "insert into
// NAME(NAMES) values(VALUES)" one after another with blanks between tokens
// and nothing else, as many values as names, keywords in any letter case; a
// value is a quoted text (inner quotes doubled), -digits[.digits] or NULL.
// Nothing for anything else, or for more statements than the rules allow.
std::optional<QList<InsertStatement>> ReadInsertBatch(const QString &batch, const InsertBatchRules &rules = {});

// A quoted text's value into text; false for a number or NULL.
bool TextOf(const InsertValue &value, QString &text);

// A name as written against an upper-case ASCII name, in any letter case.
bool IsName(const QString &written, const QString &name);
// The names as written are exactly these, in this order.
bool AreNames(const QStringList &written, const QStringList &names);
