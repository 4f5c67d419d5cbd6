/*
 * Keeps per-module dictionary rows in five global DictCache objects, each loaded on first request
 * through its own DBPkg on MainConn and cached only when the query succeeds. Lookup data comes
 * from the column dictionary's rows with ISCMB set: each listed column is checked against the
 * catalogue's columns of the module's table. Its sort is the module dictionary's ORDERBY, parsed
 * and checked before it is appended. Table names pasted into SQL must pass IsPlainName or come
 * from the catalogue. Refreshing repeats the queries of cached entries; no entry is ever removed.
 */
#include "core/data/Dictionary.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/UserNotice.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

DictCache ColDictCache;
DictCache LookupCache;
DictCache FindDictCache;
DictCache EditLayoutCache;
DictCache GridStyleCache;

namespace {

std::unique_ptr<DBPkg> NewDictPkg()
{
    // Each call gives a separate DBPkg, so a cached result is never replaced by a later query,
    // unlike results that run through WorkDB.
    auto data = std::make_unique<DBPkg>();
    data->SetConn(MainConn);
    return data;
}

// A dictionary table named in AppInfo; it is pasted into SQL, so it must be
// a plain name. Empty (with the reason in LastErrMsg) otherwise.
QString DictTable(const QString &key, const QString &fallback)
{
    const QString name = AppInfo.GetString(key).trimmed();
    // A blank setting takes the built-in fallback name.
    if (name.isEmpty())
        return fallback;
    if (IsPlainName(name))
        return name;
    LastErrMsg = QStringLiteral("字典表名无效：") + name;
    LogDataError(LastErrMsg);
    // The empty name makes every caller skip its query; the reason stays in LastErrMsg.
    return {};
}

QString ColumnDictTable()
{
    return DictTable(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
}

// The module name as a literal of the find, layout and style queries;
// "Config.ini" [Version] bAccess asks for double quotes.
QString ModuleLiteral(const QString &module)
{
    if (!AppInfo.GetBool(QStringLiteral("bAccess")))
        return QuotedStr(module);
    QString inner = module;
    // Embedded double quotes are doubled: the module a"b becomes "a""b".
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The cached rows of a module, or the result of its query, cached on success.
DBPkg *CachedRows(DictCache &cache, const QString &module, const std::function<QString(const QString &)> &query)
{
    // Find trims and upper-cases, so " abc" and "ABC" share one entry.
    if (DBPkg *hit = cache.Find(module))
        return hit;
    const QString sql = query(module.trimmed());
    // An empty statement means the dictionary table name was rejected: nothing runs and nothing is
    // cached.
    if (sql.isEmpty())
        return nullptr;
    auto data = NewDictPkg();
    // On failure the DBPkg is destroyed here and LastErrMsg holds the server's error.
    if (!data->DBSQL(sql, LastErrMsg))
        return nullptr;
    return cache.Add(module, std::move(data));
}

// Logs why a module has no lookup data; nothing is cached.
DBPkg *NoLookupData(const QString &module, const QString &reason)
{
    LastErrMsg = reason;
    LogDataError(QStringLiteral("外键数据未建立：") + module + QStringLiteral(" ") + reason);
    return nullptr;
}

// The select list of the lookup columns, each checked against the table.
QStringList LookupColumns(DBPkg &dictionary, const QStringList &tableColumns, QString &unknown)
{
    QStringList selected;
    DataSet *rows = dictionary.GetDS();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString column = rows->FieldByName(QStringLiteral("COL")).AsString().trimmed();
        // The first listed column the table lacks stops the build: unknown names it and the empty
        // list is returned.
        if (!tableColumns.contains(column, Qt::CaseInsensitive)) {
            unknown = column;
            return {};
        }
        selected << QLatin1Char('[') + column + QLatin1Char(']');
    }
    // Every reference matches on ID: a dictionary that does not list it
    // would leave each referring row blank.
    const QString key = QStringLiteral("[ID]");
    // The ID column is added only when another column was selected, the table has ID and the
    // dictionary did not list it: NAME, CODE on a table with ID give [ID],[NAME],[CODE].
    if (!selected.isEmpty() && tableColumns.contains(QStringLiteral("ID"), Qt::CaseInsensitive)
        && !selected.contains(key, Qt::CaseInsensitive))
        selected.prepend(key);
    return selected;
}

// The module dictionary's ORDERBY as a checked clause; a sort the table
// cannot take is logged and left out.
QString LookupOrder(const QString &module, const QStringList &tableColumns)
{
    // LocateModule moves ModDictDB's current row; a missing module row or a missing ORDERBY field
    // means no sort.
    if (!LocateModule(module) || ModDictDB->GetDS()->FindField(QStringLiteral("ORDERBY")) < 0)
        return {};
    const QString text = ModDictDB->GetDS()->FieldByName(QStringLiteral("ORDERBY")).AsString();
    // An invalid sort has already been logged; it becomes an empty clause, so the lookup query
    // still runs, unsorted.
    return CheckedOrderClause(module, text, tableColumns).value_or(QString());
}

}   // namespace

DBPkg *DictCache::Find(const QString &module) const
{
    const QString key = TrimUpper(module);
    for (const FKDBPkg &entry : entries_)
        if (TrimUpper(entry.Name) == key)
            return entry.pData;
    return nullptr;
}

DBPkg *DictCache::Add(const QString &module, std::unique_ptr<DBPkg> data, std::unique_ptr<DBPkg> dictionary)
{
    DBPkg *rows = data.get();
    // entries_ holds a pointer that does not own its object; owned_ keeps the rows, and the
    // dictionary that they were given through SetDD, alive as long as the cache.
    entries_.push_back({TrimUpper(module), rows});
    owned_.push_back(std::move(data));
    if (dictionary)
        owned_.push_back(std::move(dictionary));
    return rows;
}

void DictCache::Refresh(const QString &module)
{
    const QString key = TrimUpper(module);
    // Names are stored trimmed and upper-cased, so a plain comparison matches; every matching
    // entry is refreshed.
    for (const FKDBPkg &entry : entries_)
        if (entry.Name == key)
            entry.pData->Refresh();
}

void DictCache::RefreshAll()
{
    for (const FKDBPkg &entry : entries_)
        entry.pData->Refresh();
}

bool LoadModDict()
{
    const QString table = DictTable(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
    // False without a query when ModDictDB is missing or the table name was rejected.
    return ModDictDB && !table.isEmpty() && ModDictDB->DBSQL(QStringLiteral("select * from ") + table, LastErrMsg);
}

bool LocateModule(const QString &module)
{
    DataSet *modules = ModDictDB ? ModDictDB->GetDS() : nullptr;
    // The module dictionary must be open and have a MOD column before Locate is tried.
    return modules && modules->Active() && modules->FindField(QStringLiteral("MOD")) >= 0
           && modules->Locate(QStringLiteral("MOD"), {module.trimmed()}, Qt::CaseInsensitive);
}

DBPkg *GetColumnDict(const QString &module)
{
    return CachedRows(ColDictCache, module, [](const QString &name) {
        const QString table = ColumnDictTable();
        return table.isEmpty() ? QString()
                               : QStringLiteral("select * from ") + table + QStringLiteral(" where [MOD]=")
                                     + QuotedStr(name) + QStringLiteral(" order by SEQ");
    });
}

DBPkg *GetFindDict(const QString &module)
{
    return CachedRows(FindDictCache, module, [](const QString &name) {
        return QStringLiteral("select * from T_DD_LISTFIND where [MOD]=") + ModuleLiteral(name)
               + QStringLiteral(" order by SEQ");
    });
}

DBPkg *GetEditLayout(const QString &module)
{
    return CachedRows(EditLayoutCache, module, [](const QString &name) {
        return QStringLiteral("select * from T_DD_BASEEDIT where [MOD]=") + ModuleLiteral(name)
               + QStringLiteral(" order by y,x");
    });
}

DBPkg *GetGridStyles(const QString &module)
{
    return CachedRows(GridStyleCache, module, [](const QString &name) {
        return QStringLiteral("select * from T_L_STYLE where [MOD]=") + ModuleLiteral(name)
               + QStringLiteral(" order by SEQ");
    });
}

DBPkg *BuildLookupData(const QString &module, QObject *)
{
    if (DBPkg *hit = LookupCache.Find(module))
        return hit;
    const QString name = module.trimmed();
    const QStringList tableColumns = CatalogueColumns(name);
    // Empty also for a name that is not plain, so such a module never reaches the SQL below.
    if (tableColumns.isEmpty())
        return NoLookupData(name, QStringLiteral("不是数据库中的表或视图"));
    const QString dictTable = ColumnDictTable();
    // DictTable has already logged the reason and put it in LastErrMsg.
    if (dictTable.isEmpty())
        return nullptr;
    auto dictionary = NewDictPkg();
    // isnull counts a null ISCMB as 0, so only rows flagged nonzero are lookup columns.
    if (!dictionary->DBSQL(QStringLiteral("select MOD,COL,LBL,TYPE,ISCMB from ") + dictTable
                               + QStringLiteral(" where [MOD]=") + QuotedStr(name)
                               + QStringLiteral(" and isnull(ISCMB,0)<>0 order by SEQ"),
                           LastErrMsg))
        return nullptr;
    QString unknown;
    const QStringList columns = LookupColumns(*dictionary, tableColumns, unknown);
    if (!unknown.isEmpty())
        return NoLookupData(name, QStringLiteral("字段不存在：") + unknown);
    if (columns.isEmpty())
        return NoLookupData(name, QStringLiteral("字典中没有外键查询列"));
    auto rows = NewDictPkg();
    // The rows refer to the dictionary, which is therefore passed to Add so that both live equally
    // long.
    rows->SetDD(dictionary.get());
    const QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from [") + name
                        + QLatin1Char(']') + LookupOrder(name, tableColumns);
    if (!rows->DBSQL(sql, LastErrMsg)) {
        // Only a failure of this query is shown to the user; the other reasons are only logged.
        NotifyUser(NoticeKind::Error, QStringLiteral("打开外键失败：") + sql, QStringLiteral("错误"));
        return nullptr;
    }
    return LookupCache.Add(name, std::move(rows), std::move(dictionary));
}

DBPkg *GetLookupData(const QString &module)
{
    return BuildLookupData(module);
}

void RefreshLookupData(const QString &module)
{
    LookupCache.Refresh(module);
}

void RefreshAllLookupData()
{
    LookupCache.RefreshAll();
}

void ReloadGridStyles(const QString &module)
{
    // Refresh skips a module that is not cached, so an uncached module is loaded instead.
    if (GridStyleCache.Find(module))
        GridStyleCache.Refresh(module);
    else
        GetGridStyles(module);
}

void RefreshDictCaches()
{
    if (ModDictDB)
        ModDictDB->Refresh();
    ColDictCache.RefreshAll();
    EditLayoutCache.RefreshAll();
    GridStyleCache.RefreshAll();
    FindDictCache.RefreshAll();
}

std::optional<QList<SortColumn>> ParseOrderBy(const QString &text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*order\\s+by\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A bracketed name may hold spaces; a bare one is an identifier; ASC or DESC is optional.
    static const QRegularExpression item(QStringLiteral("^(?:\\[([A-Za-z_][A-Za-z0-9_ ]*)\\]|([A-Za-z_][A-Za-z0-9_]*))"
                                                        "(?:\\s+(asc|desc))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString rest = text.trimmed();
    // A blank text is a valid empty sort, not a parse failure.
    if (rest.isEmpty())
        return QList<SortColumn>();
    // Only a leading "order by" is stripped; "A,B" without it parses the same.
    rest.remove(lead);
    QList<SortColumn> columns;
    for (const QString &part : rest.split(QLatin1Char(','))) {
        // An empty item, such as the one after a trailing comma, fails the match and the whole
        // text is rejected.
        const QRegularExpressionMatch match = item.match(part.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        const QString column = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // No direction means ascending: "order by A desc, [B C]" gives A descending and "B C"
        // ascending.
        columns.append({column, match.captured(3).compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0});
    }
    return columns;
}

QString OrderByClause(const QList<SortColumn> &columns)
{
    QStringList items;
    for (const SortColumn &column : columns)
        items << QLatin1Char('[') + column.Column + QLatin1Char(']')
                     + (column.Descending ? QStringLiteral(" desc") : QString());
    // Every column is bracketed: A descending and B give " order by [A] desc,[B]".
    return items.isEmpty() ? QString() : QStringLiteral(" order by ") + items.join(QLatin1Char(','));
}

QStringList CatalogueColumns(const QString &table)
{
    if (!IsPlainName(table))
        return {};
    const auto probe = NewDictPkg();
    QString error;
    QStringList columns;
    const QString sql = QStringLiteral("select C.name from [syscolumns] C where C.id=(select O.id from [sysobjects] O "
                                       "where O.name=%1 and O.xtype in ('U','V'))")
                            .arg(QuotedStr(table));
    // A failed query also gives an empty list, so callers treat it as a missing table.
    if (!probe->DBSQL(sql, error))
        return columns;
    DataSet *rows = probe->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        columns << rows->FieldAt(0).AsString();
    return columns;
}

std::optional<QString> CheckedOrderClause(const QString &module, const QString &text, const QStringList &tableColumns)
{
    const auto order = ParseOrderBy(text);
    bool known = order.has_value();
    for (const SortColumn &column : order.value_or(QList<SortColumn>()))
        known = known && tableColumns.contains(column.Column, Qt::CaseInsensitive);
    if (!known) {
        LogDataError(QStringLiteral("排序无效：") + module + QStringLiteral(" ") + text);
        return std::nullopt;
    }
    // A blank text reaches here as an empty list and gives an empty clause.
    return OrderByClause(*order);
}
