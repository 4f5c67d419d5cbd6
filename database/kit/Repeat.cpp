/*
 * Decides whether a save repeats a bill already stored under the same key. AnswerRepeat reads each
 * part's rows back by key with text-safe selects. It brings saved and new rows into one sorted,
 * comparable form and refuses with taken when they differ. An empty first part means a new bill,
 * unless its ID is already used by another bill table or by till rows.
 */
#include "database/kit/Repeat.h"
#include "database/kit/Kit.h"

#include "platform/base/NumberValue.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QStringList>

namespace Procedure {

namespace {

// One comparable form per value: texts trimmed and in one letter case (IDs
// and codes are compared as SQL Server did), numbers as exact text.
QString Comparable(const QVariant &value, Value kind)
{
    if (kind == Value::Moment) {
        const std::optional<QDateTime> moment = MomentArg(value);
        // A moment that does not parse is compared as its raw text.
        return moment ? FormatSqlDateTime(*moment) : value.toString();
    }
    if (kind == Value::Text)
        return value.toString().trimmed().toUpper();
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToText();
    // Integers compare as their digits, other numbers as Currency text, and text that is no number
    // stays as it is.
    if (IsIntegerValue(value))
        return QString::number(value.toLongLong());
    Currency number;
    return ReadStored(value, number) ? number.ToText() : value.toString();
}

QStringList ComparableRows(const StoredRows &part, const QList<QVariantList> &rows)
{
    QStringList texts;
    for (const QVariantList &row : rows) {
        QStringList values;
        for (qsizetype i = 0; i < part.columns.size(); ++i)
            values << Comparable(row.value(i), part.columns.at(i).value);
        // Each row becomes one text joined with 0x1F. Sorting the row texts makes the order of
        // rows in either list irrelevant.
        texts << values.join(QChar(0x1f));
    }
    texts.sort();
    return texts;
}

QString SelectedColumn(const StoredColumn &column)
{
    switch (column.value) {
    case Value::Number:
        return StoredNumber(column.name);
    case Value::Moment:
        return column.name;
    case Value::Text:
        break;
    }
    // Text columns read NULL as empty text.
    return QStringLiteral("isnull(%1,'')").arg(column.name);
}

QList<QVariantList> SavedRows(SqlConnection &db, const StoredRows &part, const QString &key)
{
    QStringList columns;
    for (const StoredColumn &column : part.columns)
        columns << SelectedColumn(column);
    return db
        .query(QStringLiteral("select %1 from %2 where %3=:key")
                   .arg(columns.join(QLatin1Char(',')), part.table, part.keyColumn),
               {{QStringLiteral("key"), key}})
        .rows;
}

// The tables of the member's bills, whose IDs are one key space: their till
// rows (T_D_COSTCASH) and ledger rows find a bill by its ID alone.
const QStringList kBillTables{
    QStringLiteral("T_L_COST"),     QStringLiteral("T_L_CHARGE"),       QStringLiteral("T_L_JFDH"),
    QStringLiteral("T_L_BACK"),     QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("T_L_CHANGEAMT"),
    QStringLiteral("T_L_CHANGEJF"), QStringLiteral("T_L_MOVEAMT"),      QStringLiteral("T_L_MOVEJF"),
    QStringLiteral("T_L_CHANGEJC"), QStringLiteral("T_L_CHANGESHOP"),
};

// A new bill's ID already used by another bill table or by till rows.
bool UsedByAnotherBill(SqlConnection &db, const QString &table, const QString &key)
{
    // A table outside the bill tables never clashes.
    if (!kBillTables.contains(table, Qt::CaseInsensitive))
        return false;
    for (const QString &other : kBillTables)
        if (other.compare(table, Qt::CaseInsensitive) != 0
            && !db.query(QStringLiteral("select 1 from %1 where ID=:key").arg(other), {{QStringLiteral("key"), key}})
                    .rows.isEmpty())
            return true;
    return !db.query(QStringLiteral("select 1 from T_D_COSTCASH where BILLID=:key"), {{QStringLiteral("key"), key}})
                .rows.isEmpty();
}

}   // namespace

bool AnswerRepeat(RoutineCall &call, const Record &record, const QString &taken)
{
    SqlConnection &db = call.connection();
    for (qsizetype i = 0; i < record.parts.size(); ++i) {
        const StoredRows &part = record.parts.at(i);
        const QList<QVariantList> saved = SavedRows(db, part, record.key);
        // Only the first part decides whether the bill exists. An empty first part answers false,
        // a new save, once the ID check passes.
        if (i == 0 && saved.isEmpty()) {
            if (UsedByAnotherBill(db, part.table, record.key))
                call.refuse(taken);
            return false;
        }
        // Every part must equal its saved rows as a sorted list of comparable rows; any
        // difference, row count included, is refused with taken.
        if (ComparableRows(part, saved) != ComparableRows(part, part.rows))
            call.refuse(taken);
    }
    // Everything saved matches, so the call is a repeat.
    return true;
}

}   // namespace Procedure
