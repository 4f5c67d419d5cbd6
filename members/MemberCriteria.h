#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The criteria of the advanced member search: one fixed table of the search
// form's controls, the criteria as a text (what a saved search stores and
// the search hands back) and the condition over VIW_T_L_CLIENT made only
// from that table. A saved text is never run as SQL.

enum class CriterionKind {
    Text,   // untrimmed text, matched as a part
    Key,   // the key of a chosen row (type, level, shop)
    Item,   // the text of a chosen fixed item
    Number,   // a whole number
    Date   // a day
};

enum class CriterionRule {
    Contains,
    Equals,
    AgeAtLeast,
    AgeAtMost,
    BirthdayWithin,
    EndState,
    YesNo,   // first item: the flag is 1, second: 0 or empty
    DayFrom,
    DayTo,
    AtLeast,
    AtMost,
    EndsWithin,
    NoCostFor
};

struct Criterion {
    QString control;
    QString column;
    CriterionKind kind;
    CriterionRule rule;
    QStringList items;   // the fixed items of an Item box, "不限" first
};

// The 34 criteria in the order of the condition.
const QList<Criterion> &MemberCriteriaTable();
const Criterion *FindCriterion(const QString &control);
// Whether a number criterion bounds an amount (whole yuan).
bool IsAmountCriterion(const Criterion &criterion);

// Control name to value: QString (Text, Key, Item), qlonglong (Number) or
// QDate (Date); only filled criteria are present.
using MemberCriteria = QVariantMap;

// Whether a text box counts as filled: its trimmed text is not empty.
bool IsFilledText(const QString &text);

// The versioned JSON text of the criteria.
QString CriteriaToText(const MemberCriteria &criteria);
// The criteria of such a text; nothing for any other text (broken JSON,
// another version, an unknown control, a value of the wrong kind or empty).
std::optional<MemberCriteria> CriteriaFromText(const QString &text);

// The clauses (each beginning with " and ") in the table's order; today is
// the database's date, so ages and day windows count from it.
QString CriteriaCondition(const MemberCriteria &criteria, const QDate &today);

// The condition of a saved or handed-over search text; a text that is not
// criteria gives nothing and logs a line.
std::optional<QString> SearchCondition(const QString &text, const QDate &today);

// The database's date, read once per search; invalid when it cannot be read.
QDate DatabaseToday();
