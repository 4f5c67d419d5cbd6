/*
 * Serves the directory database's one table function and builds that database from its schema
 * scripts. FUN_T_L_WEIXIN_MSG returns an account's rows of eleven notice columns. Build creates
 * the database and runs every script inside one transaction.
 */
#include "database/DirectoryDatabase.h"

#include "database/SqlScripts.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// One list names both the result's columns and the selected columns, so the two stay in the same
// order.
const char *const kNoticeColumns[] = {"TYPE",   "ADDRESS", "PARAM1", "PARAM2", "PARAM3", "PARAM4",
                                      "PARAM5", "PARAM6",  "PARAM7", "PARAM8", "PARAM9"};

QList<ResultColumn> NoticeColumns()
{
    QList<ResultColumn> columns;
    // Every column is text of up to 500 characters.
    for (const char *name : kNoticeColumns)
        columns.append({QString::fromLatin1(name), QStringLiteral("NVARCHAR(500)"), ColumnType::Text});
    return columns;
}

QList<QVariantList> AccountNotices(RoutineCall &call)
{
    QStringList columns;
    for (const char *name : kNoticeColumns)
        columns << QString::fromLatin1(name);
    return call.connection()
        .query(QStringLiteral("select ") + columns.join(QLatin1Char(','))
                   + QStringLiteral(" from T_L_WEIXIN_MSG where ACCOUNTID=:account"),
               {{QStringLiteral("account"), call.arg(QStringLiteral("@ACCOUNTID"))}})
        .rows;
}

}   // namespace

void DirectoryDatabase::RegisterRoutines(RoutineCatalog &catalog)
{
    RoutineSet &routines = catalog.database(QLatin1String(kName));
    // Registering twice adds nothing, because the function is looked up first.
    if (routines.find(QStringLiteral("FUN_T_L_WEIXIN_MSG")))
        return;
    routines.addTableFunction(QStringLiteral("FUN_T_L_WEIXIN_MSG"),
                              {{QStringLiteral("@ACCOUNTID"), QStringLiteral("NVARCHAR(50)")}}, NoticeColumns(),
                              AccountNotices);
}

void DirectoryDatabase::Build(const SqlServer &server, const QString &sourceFolder)
{
    const QStringList schema = ReadSqlScripts(sourceFolder + QStringLiteral("/directory/schema"));
    server.createDatabase(QLatin1String(kName));
    auto db = server.connect(QLatin1String(kName));
    // The scripts are committed together only after all of them have run.
    SqlTransaction transaction(*db);
    for (const QString &script : schema)
        db->executeNative(script);
    transaction.commit();
}
