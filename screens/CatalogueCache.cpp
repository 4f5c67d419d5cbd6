#include "screens/CatalogueCache.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"

#include <QHash>
#include <QPointer>

namespace {

struct ColumnCache {
    // The module dictionary may outlive this cache at the program's end.
    ~ColumnCache() { QObject::disconnect(reset); }
    QPointer<DataSet> watched;
    QMetaObject::Connection reset;
    QHash<QString, QStringList> columns;
};

ColumnCache &Cache()
{
    static ColumnCache cache;
    return cache;
}

// The module dictionary in use now: a new one, or the same one read again,
// means the catalogue may have changed.
void FollowModuleDictionary(ColumnCache &cache)
{
    DataSet *modules = ModDictDB ? ModDictDB->GetDS() : nullptr;
    if (cache.watched == modules)
        return;
    QObject::disconnect(cache.reset);
    cache.columns.clear();
    cache.watched = modules;
    if (modules)
        cache.reset = QObject::connect(modules, &DataSet::WasReset, modules, [&cache] { cache.columns.clear(); });
}

}   // namespace

QStringList CachedCatalogueColumns(const QString &table)
{
    ColumnCache &cache = Cache();
    FollowModuleDictionary(cache);
    if (const auto hit = cache.columns.constFind(table); hit != cache.columns.constEnd())
        return *hit;
    const QStringList columns = CatalogueColumns(table);
    if (!columns.isEmpty())
        cache.columns.insert(table, columns);
    return columns;
}
