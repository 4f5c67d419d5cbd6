/*
 * Classifies a single-row update by running it, then querying that row: failed, saved, or no row.
 */
#include "core/data/RowUpdate.h"

#include "core/data/DBPkg.h"

RowUpdate UpdateOneRow(DBPkg &data, const QString &updateSql, const QString &rowQuery, QString &errorText)
{
    if (!data.doSQL(updateSql, errorText) || !data.DBSQL(rowQuery, errorText))
        return RowUpdate::Failed;
    return data.IsNotNull() ? RowUpdate::Saved : RowUpdate::NoRow;
}
