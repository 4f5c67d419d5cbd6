#include "database/ScreenRoutines.h"

#include "database/HolderScripts.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlNames.h"

#include <QStringList>

namespace {

// The lookup views a dictionary column may name as its FKMOD instead of the
// table whose records it holds (the salesmen are operators).
constexpr std::pair<const char *, const char *> kLookupViews[] = {{"VIW_T_B_GOODS", "T_L_GOODS"},
                                                                  {"T_L_YEWUYUAN", "T_L_EMPLOY"}};

// Rows that hold only while they carry something: stock that is not zero, a
// coupon used on a bill. Idle ones go with the record (triggers).
constexpr std::pair<const char *, const char *> kCarrying[] = {{"T_L_STOCK", "isnull(QTY,0)<>0"},
                                                               {"T_L_COUPON", "isnull(ISUSED,0)<>0"}};

// What a record holds itself: a member's balance, points and deposit (the
// deposit is paid back only from his record). Deleting him would lose it.
struct OwnHolding {
    const char *module;
    const char *column;
};
constexpr OwnHolding kOwnHoldings[] = {{"T_L_CLIENT", "AMT"}, {"T_L_CLIENT", "JF"}, {"T_L_CLIENT", "YAJIN"}};

// The columns of a table; empty when it is no table or its name is not plain.
QStringList TableColumns(SqlConnection &db, const QString &table)
{
    QStringList names;
    if (!IsPlainName(table))
        return names;
    const ResultSet found = db.query(
        QStringLiteral(
            "select name from [syscolumns] where id=(select id from [sysobjects] where name=:t and xtype='U')"),
        {{QStringLiteral("t"), table}});
    for (const QVariantList &row : found.rows)
        names << row.value(0).toString();
    return names;
}

QString TextOf(const QVariantList &row, int index)
{
    return row.value(index).toString().trimmed();
}

struct Holder {
    QString table;
    QString column;
    QString keyField;
};

// The names a dictionary column may give as FKMOD for the module.
QStringList ReferredNames(const QString &module)
{
    QStringList names{module.toUpper()};
    for (const auto &[view, table] : kLookupViews)
        if (module.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            names << QLatin1String(view);
    return names;
}

// The columns the dictionary refers to the module, less the detail rows of
// its CHILD, which go with the record, and the columns of reports, which
// store nothing.
QList<Holder> DictionaryHolders(SqlConnection &db, const QString &module)
{
    const ResultSet child = db.query(QStringLiteral("select CHILD from T_DD_MOD_TABLE where MOD=:m"),
                                     {{QStringLiteral("m"), module}});
    const QString childModule = child.rows.isEmpty() ? QString() : TextOf(child.rows.first(), 0);
    QList<Holder> holders;
    for (const QString &name : ReferredNames(module)) {
        const ResultSet rows = db.query(
            QStringLiteral(
                "select C.MOD, C.COL, C.FKKEYFIELD from T_DD_COL_TABLE C left join T_DD_MOD_TABLE M on M.MOD=C.MOD "
                "where upper(ltrim(rtrim(C.FKMOD)))=upper(:m) and isnull(M.BASE,'')<>'Report'"),
            {{QStringLiteral("m"), name}});
        for (const QVariantList &row : rows.rows) {
            Holder holder{TextOf(row, 0), TextOf(row, 1), TextOf(row, 2)};
            const bool detailRows = !childModule.isEmpty()
                                    && holder.table.compare(childModule, Qt::CaseInsensitive) == 0
                                    && holder.column.compare(QStringLiteral("MID"), Qt::CaseInsensitive) == 0;
            if (!detailRows)
                holders << holder;
        }
    }
    return holders;
}

// The stored rows T_DD_HOLDER declares as holding the module's records.
QList<Holder> DeclaredHolders(SqlConnection &db, const QString &module)
{
    const ResultSet rows = db.query(
        QStringLiteral("select HOLDER, COL from T_DD_HOLDER where MOD=:m order by HOLDER, COL"),
        {{QStringLiteral("m"), module}});
    QList<Holder> holders;
    for (const QVariantList &row : rows.rows)
        holders << Holder{TextOf(row, 0), TextOf(row, 1), QString()};
    return holders;
}

// Every table and column that may hold the module's records: the declared
// rows, the dictionary's references and a tree's own parent column.
QList<Holder> HoldersOf(SqlConnection &db, const QString &module, const QStringList &moduleColumns)
{
    QList<Holder> holders = DeclaredHolders(db, module) + DictionaryHolders(db, module);
    if (moduleColumns.contains(QStringLiteral("PID"), Qt::CaseInsensitive))
        holders << Holder{module, QStringLiteral("PID"), QString()};
    return holders;
}

// The record's value of a key field; null when the table lacks it or the record.
QVariant KeyValue(SqlConnection &db, const QString &module, const QStringList &moduleColumns, const QString &keyField,
                  const QVariant &id)
{
    if (keyField.isEmpty() || keyField.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
        return id;
    if (!IsPlainName(keyField) || !moduleColumns.contains(keyField, Qt::CaseInsensitive))
        return {};
    const ResultSet found = db.query(QStringLiteral("select [%1] from [%2] where ID=:id").arg(keyField, module),
                                     {{QStringLiteral("id"), id}});
    return found.rows.isEmpty() ? QVariant() : found.rows.first().value(0);
}

bool Holds(SqlConnection &db, const Holder &holder, const QVariant &value, const QString &module, const QVariant &id)
{
    // A record naming itself (its own creator, its own parent) is no use of it.
    const bool self = holder.table.compare(module, Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("select 1 from [%1] where [%2]=:v").arg(holder.table, holder.column);
    for (const auto &[table, carries] : kCarrying)
        if (holder.table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            sql += QStringLiteral(" and ") + QLatin1String(carries);
    SqlParameters parameters{{QStringLiteral("v"), value}};
    if (self) {
        sql += QStringLiteral(" and isnull(ID,'')<>:id");
        parameters.insert(QStringLiteral("id"), id);
    }
    return !db.query(sql, parameters).rows.isEmpty();
}

// The record's own columns that hold something (not 0).
QList<Holder> OwnHoldings(SqlConnection &db, const QString &module, const QVariant &id)
{
    QList<Holder> found;
    for (const auto &[owner, column] : kOwnHoldings)
        if (module.compare(QLatin1String(owner), Qt::CaseInsensitive) == 0
            && !db.query(QStringLiteral("select 1 from [%1] where ID=:id and isnull([%2],0)<>0")
                             .arg(module, QLatin1String(column)),
                         {{QStringLiteral("id"), id}})
                    .rows.isEmpty())
            found << Holder{module, QLatin1String(column), QString()};
    return found;
}

// The tables and columns that still hold the record, each once, its own
// holdings first; with firstOnly the search ends at the first.
QList<Holder> HoldersOfRecord(SqlConnection &db, const QString &module, const QVariant &id, bool firstOnly)
{
    const QStringList moduleColumns = TableColumns(db, module);
    if (moduleColumns.isEmpty())
        return {};
    QList<Holder> found = OwnHoldings(db, module, id);
    if (firstOnly && !found.isEmpty())
        return found;
    QStringList seen;
    for (const Holder &holder : HoldersOf(db, module, moduleColumns)) {
        const QString key = (holder.table + QLatin1Char('.') + holder.column).toUpper();
        if (seen.contains(key) || !TableColumns(db, holder.table).contains(holder.column, Qt::CaseInsensitive))
            continue;
        seen << key;
        const QVariant value = KeyValue(db, module, moduleColumns, holder.keyField, id);
        if (value.isValid() && Holds(db, holder, value, module, id)) {
            found << holder;
            if (firstOnly)
                break;
        }
    }
    return found;
}

bool TableExists(SqlConnection &db, const QString &table)
{
    return !db.query(QStringLiteral("select 1 from [sysobjects] where name=:t and xtype='U'"),
                     {{QStringLiteral("t"), table}})
                .rows.isEmpty();
}

// Whether a shop database lacks the declaration (one still being built has no members' table yet).
bool LacksHolderDeclaration(SqlConnection &db)
{
    return !TableExists(db, QStringLiteral("T_DD_HOLDER")) && TableExists(db, QStringLiteral("T_L_CLIENT"));
}

// A database made before the declaration existed gets it, as the shipped
// scripts make it.
void MakeHolderDeclaration(SqlConnection &db)
{
    db.executeNative(QString::fromUtf8(HolderScripts::kSchema));
    db.executeNative(QString::fromUtf8(HolderScripts::kViews));
    db.execute(QString::fromUtf8(HolderScripts::kSeed));
}

// One row per table and column that still holds the record's key.
void CheckDelete(RoutineCall &call)
{
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("TABLENAME"), QStringLiteral("NVARCHAR(100)"), ColumnType::Text}
                   << ResultColumn{QStringLiteral("COLNAME"), QStringLiteral("NVARCHAR(100)"), ColumnType::Text};
    const QList<Holder> holders = HoldersOfRecord(call.connection(), call.text(QStringLiteral("@MOD")).trimmed(),
                                                  call.arg(QStringLiteral("@ID")), false);
    for (const Holder &holder : holders)
        result.rows << QVariantList{holder.table, holder.column};
    call.addResultSet(result);
}

}   // namespace

void RegisterScreenRoutines(RoutineSet &routines)
{
    const QList<RoutineParameter> moduleAndId{{QStringLiteral("@MOD"), QStringLiteral("NVARCHAR(100)")},
                                              {QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}};
    routines.addProcedure(QStringLiteral("PRO_CHECK_DEL"), moduleAndId, CheckDelete);
    routines.addOpeningStep({LacksHolderDeclaration, MakeHolderDeclaration});
    routines.addScalarFunction(QStringLiteral("FUN_ISHELD"), moduleAndId, [](RoutineCall &call) {
        const bool held = !HoldersOfRecord(call.connection(), call.text(QStringLiteral("@MOD")).trimmed(),
                                           call.arg(QStringLiteral("@ID")), true)
                               .isEmpty();
        return QVariant(held ? 1 : 0);
    });
}
