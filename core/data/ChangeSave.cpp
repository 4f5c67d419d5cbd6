#include "core/data/ChangeSave.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/EngineData.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

QList<ChangeLogTarget> ChangedLogs(const QList<ChangeLogTarget> &logs)
{
    QList<ChangeLogTarget> changed;
    for (const ChangeLogTarget &log : logs) {
        DataSet *rows = log.data->qry;
        rows->CheckBrowseMode();
        if (rows->ChangeCount() > 0 && !rows->GetDelta().IsEmpty())
            changed << log;
    }
    return changed;
}

void SaveDirect(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch)
{
    SqlConnection &db = connection->Direct();
    const auto observe = [connection](const QString &sql, const QStringList &blobs) { connection->Observe(sql, blobs); };
    SqlTransaction transaction(db);
    for (const ChangeLogTarget &log : logs)
        WriteDelta(db, log.data->qry->GetDelta(), log.table, log.keyField, observe);
    if (!batch.trimmed().isEmpty()) {
        observe(batch, {});
        db.execute(batch);
    }
    transaction.commit();
}

// The server runs one batch in one transaction: the change logs go as
// statement texts in front of the batch.
bool SaveThroughServer(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch,
                       QString &errorText)
{
    QStringList statements;
    for (const ChangeLogTarget &log : logs)
        statements << DeltaStatementTexts(log.data->qry->GetDelta(), log.table, log.keyField,
                                          CatalogueColumns(log.table));
    statements << batch;
    DBPkg runner;
    runner.SetConn(connection);
    return runner.doSQL(statements.join(QLatin1Char(' ')), errorText);
}

}  // namespace

bool SaveChangesWithBatch(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch,
                          QString &errorText)
{
    if (!connection || !connection->Connected()) {
        errorText = QStringLiteral("数据库未连接");
        return false;
    }
    try {
        const QList<ChangeLogTarget> changed = ChangedLogs(logs);
        if (connection->Tag != 0)
            SaveDirect(connection, changed, batch);
        else if (!SaveThroughServer(connection, changed, batch, errorText))
            return false;
        for (const ChangeLogTarget &log : changed)
            log.data->qry->MergeChangeLog();
        return true;
    } catch (const std::exception &e) {
        errorText = EngineErrorText(e);
        LogDataError(errorText);
        return false;
    }
}
