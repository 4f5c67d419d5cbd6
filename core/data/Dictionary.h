#pragma once
#include "platform/sqlengine/SqlNames.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DBPkg;
class QObject;

// One cached module: the name trimmed and upper-cased, and the rows.
struct FKDBPkg {
    QString Name;
    DBPkg *pData = nullptr;
};

// A per-module cache of dictionary rows. Entries are only ever appended and
// their data-access objects live until the process ends, so a screen may
// keep the object it was given.
class DictCache {
public:
    // The rows of the first entry whose name matches after trimming and
    // upper-casing; null when the module is not cached yet.
    DBPkg *Find(const QString &module) const;
    // Keeps the rows (and the dictionary attached to them) for good.
    DBPkg *Add(const QString &module, std::unique_ptr<DBPkg> data, std::unique_ptr<DBPkg> dictionary = {});
    // Repeats the query of every entry (of one module, or of all).
    void Refresh(const QString &module);
    void RefreshAll();
    const std::vector<FKDBPkg> &Entries() const { return entries_; }

private:
    std::vector<FKDBPkg> entries_;
    std::vector<std::unique_ptr<DBPkg>> owned_;
};

extern DictCache ColDictCache;
extern DictCache LookupCache;
extern DictCache FindDictCache;
extern DictCache EditLayoutCache;
extern DictCache GridStyleCache;

// Loads every row of the module dictionary (AppInfo DD_MOD) into ModDictDB.
bool LoadModDict();
// Positions ModDictDB on the module's row (letter case ignored).
bool LocateModule(const QString &module);

// A module's dictionary rows, loaded on first use and cached; null when the
// query fails (nothing is cached then, so the next request tries again).
DBPkg *GetColumnDict(const QString &module);
DBPkg *GetFindDict(const QString &module);
DBPkg *GetEditLayout(const QString &module);
DBPkg *GetGridStyles(const QString &module);

// The module's lookup data: the columns with ISCMB other than 0, in the
// module dictionary's ORDERBY. The module and its columns must exist in the
// catalogue and ORDERBY must name its columns. Null when it cannot be
// built: the reason is logged (and shown when the query itself fails), and
// nothing is cached, so a later request tries again.
DBPkg *BuildLookupData(const QString &module, QObject *form = nullptr);
DBPkg *GetLookupData(const QString &module);
void RefreshLookupData(const QString &module);
void RefreshAllLookupData();
// Repeats the module's style query, loading the styles when not cached.
void ReloadGridStyles(const QString &module);
// ModDictDB, then the column, edit-layout, style and find caches (F10 and
// the dictionary editor's cache refresh; the lookup data is not refreshed).
void RefreshDictCaches();

// A sort clause of the dictionary, "order by A desc, [B]" or just "A,B".
struct SortColumn {
    QString Column;
    bool Descending = false;
};
// Null when the text is not a list of plain column names with an optional
// ASC or DESC each; an empty list for a blank text.
std::optional<QList<SortColumn>> ParseOrderBy(const QString &text);
// " order by [A] desc,[B]"; empty for an empty list.
QString OrderByClause(const QList<SortColumn> &columns);
// The same sort checked against the columns of the table it sorts, as a
// clause; null (with a log line "排序无效：") when it does not parse or
// names a column the table lacks.
std::optional<QString> CheckedOrderClause(const QString &module, const QString &text, const QStringList &tableColumns);

// The columns of a table or view of the catalogue; empty when there is no
// such table or view (or the name is not plain).
QStringList CatalogueColumns(const QString &table);
