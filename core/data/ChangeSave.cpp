/*
 * Saves the change logs of several data sets, plus a statement batch, in one transaction on the
 * back end that the connection's Tag selects. Only logs that hold changes are kept. On the direct
 * path they are written through the engine connection; on the server path they become statement
 * texts sent together with the batch. Direct failures arrive as exceptions and server failures as
 * a false return with a kind. The logs are merged only once either path has succeeded.
 */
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
        // Called before ChangeCount and GetDelta, so both are read after the data set has been put
        // in browse mode.
        rows->CheckBrowseMode();
        if (rows->ChangeCount() > 0 && !rows->GetDelta().IsEmpty())
            changed << log;
    }
    return changed;
}

void SaveDirect(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch)
{
    SqlConnection &db = connection->Direct();
    SqlTransaction transaction(db);
    for (const ChangeLogTarget &log : logs)
        WriteChanges(db, *log.data->qry, log.table, log.keyField, connection->SaveObserver());
    // A blank batch is neither observed nor executed; only the change logs are written.
    if (!batch.trimmed().isEmpty()) {
        connection->Observe(batch, {});
        db.execute(batch);
    }
    // Reached only if every write and the batch ran without throwing. A throw skips the commit and
    // goes on to SaveChangesWithBatch's catch.
    transaction.commit();
}

// The server runs one batch in one transaction: the change logs go as
// statement texts in front of the batch.
bool SaveThroughServer(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch,
                       QString &errorText, ErrorKind &kind)
{
    QStringList statements;
    for (const ChangeLogTarget &log : logs)
        statements << DeltaStatementTexts(log.data->qry->GetDelta(), log.table, log.keyField,
                                          CatalogueColumns(log.table));
    statements << batch;
    DBPkg runner;
    runner.SetConn(connection);
    // The logs' statement texts and the batch are joined with spaces into one request text, logs
    // first.
    const bool saved = runner.doSQL(statements.join(QLatin1Char(' ')), errorText);
    kind = runner.LastErrorKind();
    return saved;
}

}   // namespace

bool SaveChangesWithBatch(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch,
                          QString &errorText, ErrorKind *kind)
{
    ErrorKind failure = ErrorKind::None;
    // True for None; the kind goes to the caller who asked for it.
    const auto outcome = [kind](ErrorKind what) {
        if (kind)
            *kind = what;
        return what == ErrorKind::None;
    };
    if (!connection || !connection->Connected()) {
        errorText = QStringLiteral("数据库未连接");
        return outcome(ErrorKind::Failure);
    }
    try {
        const QList<ChangeLogTarget> changed = ChangedLogs(logs);
        // A non-zero Tag means the embedded engine; zero means the application server.
        if (connection->Tag != 0)
            SaveDirect(connection, changed, batch);
        else if (!SaveThroughServer(connection, changed, batch, errorText, failure))
            return outcome(failure);
        // Merging only after success means a failure on either path keeps the edits for another
        // attempt.
        for (const ChangeLogTarget &log : changed)
            log.data->qry->MergeChangeLog();
        return outcome(ErrorKind::None);
    } catch (const std::exception &e) {
        errorText = EngineErrorText(e);
        LogDataError(errorText);
        return outcome(EngineErrorKind(e));
    }
}
