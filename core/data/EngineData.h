#pragma once
#include "platform/dataset/Delta.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class DataSet;
class SqlConnection;
struct BatchResult;

// The engine-side work of the data operations, shared by the direct back end
// of DBPkg and the application server so that both answer alike.

// The query text a result is fetched with.
QString NoCountQuery(const QString &sql);

// Replaces the data set's content with the first result set of a batch,
// whose values it takes over; raises SqlError when there is none or it cannot be loaded.
void LoadBatchResult(BatchResult &&result, DataSet &target);

// The message of an engine, connection or data-set error.
QString EngineErrorText(const std::exception &e);

// Sees each statement a save sends, with the names of its blob parameters.
using StatementObserver = std::function<void(const QString &sql, const QStringList &blobParameters)>;

// Writes a change log to one table, rows found by the key field, in one
// transaction: all or nothing, and a modified or deleted row that no longer
// exists fails it. beforeCommit runs last inside the transaction. Raises
// SqlError.
void ApplyDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField,
                const StatementObserver &observe = {}, const std::function<void()> &beforeCommit = {});
