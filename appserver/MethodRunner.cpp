#include "appserver/MethodRunner.h"

#include "core/EngineData.h"
#include "core/OperatorLogin.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"

#include <map>
#include <memory>
#include <utility>

namespace {

// An engine or packet failure of a method, answered as its result text.
QList<QByteArray> Failure(const QString &text, qsizetype outputs)
{
    QList<QByteArray> answer{text.toUtf8()};
    while (answer.size() < outputs)
        answer.append(QByteArray());
    return answer;
}

}

SqlConnection &MethodRunner::ConnectionTo(const QString &database) const
{
    // Worker threads keep their connections; a connection is never shared.
    thread_local std::map<std::pair<QString, QString>, std::unique_ptr<SqlConnection>> connections;
    std::unique_ptr<SqlConnection> &slot = connections[{server_.dataFolder(), database.toUpper()}];
    if (!slot)
        slot = server_.connect(database);
    return *slot;
}

QString MethodRunner::CheckOperator(const QString &database, const QString &code, const QString &password) const
{
    // The same test as the login dialogs make.
    const ResultSet rows = ConnectionTo(database).query(OperatorLoginSql(code, password));
    return rows.rows.size() == 1 ? rows.value(0, QStringLiteral("ID")).toString() : QString();
}

QList<QByteArray> MethodRunner::GetData_D(const QString &database, const QString &sql) const
{
    try {
        DataSet result;
        LoadBatchResult(ConnectionTo(database).execute(NoCountQuery(sql)), result);
        QByteArray packet;
        if (!CompressPacket(WriteDataPacket(result), packet))
            return Failure(QStringLiteral("The result could not be packed"), 3);
        return {QByteArray(), QByteArray(), packet};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 3);
    }
}

QList<QByteArray> MethodRunner::Execsql_D(const QString &database, const QString &sql) const
{
    try {
        ConnectionTo(database).execute(sql);
        return {QByteArray(), QByteArray()};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 2);
    }
}

QList<QByteArray> MethodRunner::SaveData_D(const QString &database, const QByteArray &packet, const QString &table,
                                           const QString &keyField) const
{
    try {
        QByteArray bytes;
        Delta delta;
        QString error;
        if (!DecompressPacket(packet, bytes))
            return Failure(QStringLiteral("The change packet is corrupt or truncated"), 2);
        if (!ReadDeltaPacket(bytes, delta, error))
            return Failure(QStringLiteral("The change packet cannot be read: ") + error, 2);
        if (!delta.IsEmpty())
            ApplyDelta(ConnectionTo(database), delta, table, keyField);
        return {QByteArray(), QByteArray()};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 2);
    }
}
