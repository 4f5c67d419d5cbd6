#pragma once
#include "platform/base/ErrorKind.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/Packet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class DataSet;
class SqlConnection;

// The engine-side work of the data operations, shared by the direct back end
// of DBPkg and the application server so that both answer alike.

// The query text a result is fetched with.
QString NoCountQuery(QString sql);

// Runs a batch and replaces the data set's content with its first result
// set, filled straight from the engine's rows; raises SqlError when there is
// none or it cannot be loaded.
void LoadQuery(SqlConnection &db, const QString &sql, DataSet &target);

// The result packet of a batch's first result set, written straight from
// the engine's rows: byte for byte what WriteDataPacket writes of the data
// set LoadQuery fills (compressed: what CompressPacket makes of that; null
// when compression fails), and the size of the plain packet in plainBytes.
// Raises SqlError as LoadQuery does.
QByteArray QueryPacket(SqlConnection &db, const QString &sql, PacketForm form = PacketForm::Plain,
                       qsizetype *plainBytes = nullptr);

// The message and the kind of an engine, connection or data-set error.
QString EngineErrorText(const std::exception &e);
ErrorKind EngineErrorKind(const std::exception &e);

// Sees each statement a save sends, with the names of its blob parameters.
using StatementObserver = std::function<void(const QString &sql, const QStringList &blobParameters)>;

// The key value by which a save finds the stored row of a modified row (its
// key before the change, or after it when that was null) or of a deleted one
// (`before` null): the value its statement binds, a text trimmed. Whoever
// decides on the stored rows a save will touch finds them by it.
QVariant SavedRowKey(const QVariant &before, const QVariant &after);
// The value a save writes for a field's value into a column that keeps text:
// a text trimmed, a number's text, a bit 1 or 0; null when not written.
QVariant SavedText(FieldType type, const QVariant &value);

// Writes a change log to one table, rows found by the key field, in one
// transaction: all or nothing, and a modified or deleted row that no longer
// exists fails it. beforeCommit runs last inside the transaction. Raises
// SqlError.
void ApplyDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField,
                const StatementObserver &observe = {}, const std::function<void()> &beforeCommit = {});
// ApplyDelta's statements without a transaction of their own, for a caller
// that decides and writes more in the same transaction.
void WriteDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField);
// ApplyDelta of a data set's change log as it stands, read in place
// (GetDelta copies it). Post first.
void ApplyChanges(SqlConnection &db, const DataSet &rows, const QString &table, const QString &keyField,
                  const StatementObserver &observe = {});
// Its statements without a transaction of their own, for a caller that
// writes more in the same transaction.
void WriteChanges(SqlConnection &db, const DataSet &rows, const QString &table, const QString &keyField,
                  const StatementObserver &observe = {});
// The statement texts of a change log for a table with those columns, to
// be sent as one batch; raises SqlError for a name that is not plain, a
// missing key field and a change of a blob (which needs parameters).
QStringList DeltaStatementTexts(const Delta &delta, const QString &table, const QString &keyField,
                                const QStringList &tableColumns);
