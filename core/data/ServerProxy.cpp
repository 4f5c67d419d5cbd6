/*
 * Maps the three server methods onto ServerLink calls and keeps one proxy per thread. Each method
 * converts its texts to UTF-8 and calls the connection's link with the field count it expects. It
 * then splits the answer into the result text, Rcmdstr and, for GetData_D, the data packet.
 * TheServerProxy returns the thread's proxy, making a new one for a different connection, and
 * FreeServerProxy drops it.
 */
#include "core/data/ServerProxy.h"

#include "core/data/DBConnection.h"
#include "core/data/ServerLink.h"

#include <QUuid>

#include <memory>

namespace {

// One per thread: a second thread on its own connection (a second
// workstation in one process) must not replace the client the first is using.
thread_local std::unique_ptr<ServerProxy> theProxy;
// Records the connection that the thread's proxy was made for, so a request with another
// connection replaces the proxy.
thread_local const DBConnection *theProxyConnection = nullptr;

}

QString ServerProxy::GetData_D(const QString &DBName, const QString &Cmdstr, QByteArray &OutDelta, QString &Rcmdstr,
                               const QByteArray &requestId)
{
    // Asking for 3 fields makes Call throw unless the answer holds exactly result, Rcmdstr and
    // packet, so the indexing below stays in range.
    const QList<QByteArray> answer = connection_.Server().Call(QStringLiteral("GetData_D"),
                                                               {DBName.toUtf8(), Cmdstr.toUtf8()}, requestId, 3);
    Rcmdstr = QString::fromUtf8(answer[1]);
    OutDelta = answer[2];
    return QString::fromUtf8(answer[0]);
}

QString ServerProxy::Execsql_D(const QString &DBName, const QString &Cmdstr, QString &Rcmdstr,
                               const QByteArray &requestId)
{
    const QList<QByteArray> answer = connection_.Server().Call(QStringLiteral("Execsql_D"),
                                                               {DBName.toUtf8(), Cmdstr.toUtf8()}, requestId, 2);
    Rcmdstr = QString::fromUtf8(answer[1]);
    return QString::fromUtf8(answer[0]);
}

QString ServerProxy::SaveData_D(const QString &DBName, const QByteArray &InDelta, const QString &Tablename,
                                const QString &KeyField, QString &Rcmdstr, const QByteArray &requestId)
{
    const QList<QByteArray> answer = connection_.Server().Call(
        QStringLiteral("SaveData_D"), {DBName.toUtf8(), InDelta, Tablename.toUtf8(), KeyField.toUtf8()}, requestId, 2);
    Rcmdstr = QString::fromUtf8(answer[1]);
    return QString::fromUtf8(answer[0]);
}

QByteArray NewRequestId()
{
    // Id128 gives the UUID's digits without braces or dashes.
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

ServerProxy &TheServerProxy(DBConnection &connection)
{
    if (!theProxy || theProxyConnection != &connection) {
        // Replacing the proxy destroys the old one, so a reference taken before a switch of
        // connection must not be kept past it.
        theProxy = std::make_unique<ServerProxy>(connection);
        theProxyConnection = &connection;
    }
    return *theProxy;
}

void FreeServerProxy()
{
    theProxy.reset();
    theProxyConnection = nullptr;
}
