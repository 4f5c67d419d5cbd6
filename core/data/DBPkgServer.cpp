// The application-server back end of DBPkg.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProxy.h"
#include "core/data/SqlLogText.h"
#include "core/data/Utils.h"
#include "platform/base/CheckPace.h"
#include "platform/base/LogFile.h"
#include "platform/base/UserNotice.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"

namespace {

void ShowConnectFailure()
{
    NotifyUser(NoticeKind::Error, QStringLiteral("与服务器连接失败，请检查网络！"), QStringLiteral("提示"));
}

// Raised when a packet the server returned cannot be loaded.
class PacketError : public SqlError {
public:
    explicit PacketError(const QString &message) : SqlError(message, ErrorKind::Damaged) { }
};

QString MessageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

void LoadPacket(const QByteArray &compressed, DataSet &target)
{
    thread_local PacketInflater inflater;
    const QByteArray *packet = inflater.Inflate(compressed);
    QString error;
    const bool loaded = packet && LoadDataPacket(*packet, target, error);
    // The rows are in the data set now (or not to be had): a large packet
    // must not stay beside them.
    inflater.Loaded();
    if (!packet)
        throw PacketError(QStringLiteral("The data packet of the server is corrupt or truncated"));
    if (!loaded)
        throw PacketError(error);
}

// The session's operator was stopped or deleted: the network is fine.
void ShowOperatorGone()
{
    NotifyUser(NoticeKind::Error, QStringLiteral("当前操作员已被删除或停用，请联系管理员！"), QStringLiteral("提示"));
}

// Closes and reopens the connection (a new session, logged in with the
// connection's login as at start); the proxy of the old link goes with it.
// A refused login says so: the operator is gone or his password changed.
bool Reconnect(DBConnection &connection, QString &errorText)
{
    try {
        connection.Close();
        connection.Open();
        FreeServerProxy();
        return true;
    } catch (const LoginRefusedError &e) {
        errorText = MessageOf(e);
        NotifyUser(NoticeKind::Error,
                   e.TooManyAttempts() ? CheckPace::kRefusedText
                                       : QStringLiteral("当前操作员已被删除、停用或密码已修改，请重新登录！"),
                   QStringLiteral("提示"));
        return false;
    } catch (const std::exception &e) {
        errorText = MessageOf(e);
        ShowConnectFailure();
        return false;
    }
}

// False, with the kind of the server's error text: the one place a method's
// result text is classified.
bool Refused(const QString &errorText, ErrorKind &kind)
{
    kind = KindOfErrorText(errorText);
    return false;
}

// Runs attempt(false); when it raises a failure of the link itself, reconnects and runs
// attempt(true) once, showing the two messages of a failed reconnection or
// retry. The retry keeps the request id, so the server runs it only once.
template <typename Attempt>
bool WithReconnect(DBConnection &connection, QString &errorText, ErrorKind &kind, Attempt attempt)
{
    try {
        return attempt(false);
    } catch (const LinkError &e) {
        errorText = e.Message();
        kind = e.kind();
        if (e.Kind() == LinkFailure::OperatorGone)
            ShowOperatorGone();
        if (e.Kind() == LinkFailure::None || e.Kind() == LinkFailure::OperatorGone)
            return false;
    } catch (const std::exception &e) {
        errorText = MessageOf(e);
        kind = EngineErrorKind(e);
        return false;
    }
    if (!Reconnect(connection, errorText))
        return false;
    try {
        return attempt(true);
    } catch (const PacketError &e) {
        errorText = MessageOf(e);
        kind = e.kind();
        return false;
    } catch (const std::exception &e) {
        NotifyUser(NoticeKind::Error, QStringLiteral("网络连接异常，请检查网络！"), QStringLiteral("错误"));
        errorText = MessageOf(e);
        kind = ErrorKind::Network;
        return false;
    }
}

}

bool DBPkg::ReachServer(QString &errorText)
{
    if (Conn->Connected() || !Conn->WasLoggedIn())
        return true;
    return Reconnect(*Conn, errorText);
}

bool DBPkg::DBSQL_M(const QString &sql, QString &errorText)
{
    errorText.clear();
    qry->Close();
    const QByteArray requestId = NewRequestId();
    return WithReconnect(*Conn, errorText, failureKind_, [&](bool) {
        QByteArray packet;
        QString answer;
        errorText = TheServerProxy(*Conn).GetData_D(Conn->Param(QStringLiteral("Database")), sql, packet, answer,
                                                    requestId);
        if (!errorText.isEmpty()) {
            LogDataError(errorText);
            return Refused(errorText, failureKind_);
        }
        LoadPacket(packet, *qry);
        SelfSQL = sql;
        return true;
    });
}

bool DBPkg::doSQL_M(const QString &sql, QString &errorText)
{
    errorText.clear();
    const QByteArray requestId = NewRequestId();
    return WithReconnect(*Conn, errorText, failureKind_, [&](bool retry) {
        QString answer;
        errorText = TheServerProxy(*Conn).Execsql_D(Conn->Param(QStringLiteral("Database")), sql, answer, requestId);
        if (retry) {
            if (errorText.isEmpty())
                return true;
            LogDataError(errorText);
            return Refused(errorText, failureKind_);
        }
        if (errorText.trimmed().isEmpty())
            return true;
        // The statement's literals may hold passwords: only its shape is logged.
        LogDataError(QLatin1Char('[') + ActiveWindowCaption() + QStringLiteral("][sql:") + SqlWithoutLiterals(sql)
                     + QStringLiteral("][") + errorText + QLatin1Char(']'));
        return Refused(errorText, failureKind_);
    });
}

bool DBPkg::SaveData_M(const QString &tableName, const QString &keyField, QString &errorText)
{
    try {
        ServerProxy &proxy = TheServerProxy(*Conn);
        qry->CheckBrowseMode();
        if (qry->ChangeCount() == 0)
            return true;
        QByteArray packet;
        if (!CompressPacket(WriteDeltaPacket(qry->GetDelta()), packet))
            throw PacketError(QStringLiteral("The changes could not be packed"));
        QString answer;
        errorText = proxy.SaveData_D(Conn->Param(QStringLiteral("Database")), packet, tableName, keyField, answer,
                                     NewRequestId());
        if (!errorText.isEmpty())
            return Refused(errorText, failureKind_);
        qry->MergeChangeLog();
        return true;
    } catch (const std::exception &e) {
        errorText = MessageOf(e);
        failureKind_ = EngineErrorKind(e);
        return false;
    }
}
