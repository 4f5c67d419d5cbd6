/*
 * Loads the account options table into AccOpt as name-value pairs, through WorkDB.
 */
#include "core/data/AccountOptions.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"

bool LoadAccopt()
{
    if (!WorkDB || !WorkDB->DBSQL(QStringLiteral("select * from T_F_ACCOPT"), LastErrMsg))
        return false;
    DataSet *rows = WorkDB->GetDS();
    const int name = rows->FindField(QStringLiteral("NAME"));
    const int value = rows->FindField(QStringLiteral("VALUE"));
    // Checked after the query has run, so a table without a NAME or VALUE column gives false and
    // leaves AccOpt unchanged.
    if (name < 0 || value < 0)
        return false;
    for (rows->First(); !rows->Eof(); rows->Next())
        AccOpt.Insert(rows->Value(name).toString(), rows->Value(value));
    return true;
}
