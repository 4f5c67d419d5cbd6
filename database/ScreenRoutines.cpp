#include "database/ScreenRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlNames.h"

#include <QStringList>

namespace {

// The columns of a table; empty when it is no table or its name is not plain.
QStringList TableColumns(RoutineCall &call, const QString &table)
{
    QStringList names;
    if (!IsPlainName(table))
        return names;
    const ResultSet found = call.connection().query(
        QStringLiteral("select name from [syscolumns] where id=(select id from [sysobjects] where name=:t and xtype='U')"),
        {{QStringLiteral("t"), table}});
    for (const QVariantList &row : found.rows)
        names << row.value(0).toString();
    return names;
}

QString TextOf(const QVariantList &row, int index)
{
    return row.value(index).toString().trimmed();
}

struct Reference {
    QString table;
    QString column;
    QString keyField;
};

// The columns the dictionary refers to the module, less the detail rows of
// its CHILD, which go with the record.
QList<Reference> ReferencesTo(RoutineCall &call, const QString &module)
{
    const ResultSet child = call.connection().query(QStringLiteral("select CHILD from T_DD_MOD_TABLE where MOD=:m"),
                                                    {{QStringLiteral("m"), module}});
    const QString childModule = child.rows.isEmpty() ? QString() : TextOf(child.rows.first(), 0);
    const ResultSet rows = call.connection().query(
        QStringLiteral("select MOD, COL, FKKEYFIELD from T_DD_COL_TABLE where upper(ltrim(rtrim(FKMOD)))=upper(:m)"),
        {{QStringLiteral("m"), module}});
    QList<Reference> references;
    for (const QVariantList &row : rows.rows) {
        Reference reference{TextOf(row, 0), TextOf(row, 1), TextOf(row, 2)};
        if (reference.keyField.isEmpty())
            reference.keyField = QStringLiteral("ID");
        const bool detailRows = !childModule.isEmpty() && reference.table.compare(childModule, Qt::CaseInsensitive) == 0
                                && reference.column.compare(QStringLiteral("MID"), Qt::CaseInsensitive) == 0;
        if (!detailRows)
            references << reference;
    }
    return references;
}

// The record's value of a key field; null when the table lacks it or the record.
QVariant KeyValue(RoutineCall &call, const QString &module, const QStringList &moduleColumns, const QString &keyField,
                  const QVariant &id)
{
    if (keyField.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
        return id;
    if (!IsPlainName(keyField) || !moduleColumns.contains(keyField, Qt::CaseInsensitive))
        return {};
    const ResultSet found = call.connection().query(QStringLiteral("select [%1] from [%2] where ID=:id").arg(keyField, module),
                                                    {{QStringLiteral("id"), id}});
    return found.rows.isEmpty() ? QVariant() : found.rows.first().value(0);
}

bool Holds(RoutineCall &call, const QString &table, const QString &column, const QVariant &value, const QString &module,
           const QVariant &id)
{
    // A record naming itself (its own creator, its own parent) is no use of it.
    const bool self = table.compare(module, Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("select 1 from [%1] where [%2]=:v").arg(table, column);
    SqlParameters parameters{{QStringLiteral("v"), value}};
    if (self) {
        sql += QStringLiteral(" and ID<>:id");
        parameters.insert(QStringLiteral("id"), id);
    }
    return !call.connection().query(sql, parameters).rows.isEmpty();
}

// One row per table and column that still holds the record's key.
void CheckDelete(RoutineCall &call)
{
    const QString module = call.text(QStringLiteral("@MOD")).trimmed();
    const QVariant id = call.arg(QStringLiteral("@ID"));
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("TABLENAME"), QStringLiteral("NVARCHAR(100)"), ColumnType::Text}
                   << ResultColumn{QStringLiteral("COLNAME"), QStringLiteral("NVARCHAR(100)"), ColumnType::Text};
    const QStringList moduleColumns = TableColumns(call, module);
    if (!moduleColumns.isEmpty()) {
        for (const Reference &reference : ReferencesTo(call, module)) {
            if (!TableColumns(call, reference.table).contains(reference.column, Qt::CaseInsensitive))
                continue;
            const QVariant key = KeyValue(call, module, moduleColumns, reference.keyField, id);
            if (key.isValid() && Holds(call, reference.table, reference.column, key, module, id))
                result.rows << QVariantList{reference.table, reference.column};
        }
        if (moduleColumns.contains(QStringLiteral("PID"), Qt::CaseInsensitive)
            && Holds(call, module, QStringLiteral("PID"), id, module, id))
            result.rows << QVariantList{module, QStringLiteral("PID")};
    }
    call.addResultSet(result);
}

}  // namespace

void RegisterScreenRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_CHECK_DEL"),
                          {{QStringLiteral("@MOD"), QStringLiteral("NVARCHAR(100)")},
                           {QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}},
                          CheckDelete);
}
