/*
 * Holds the process's database connection and its parameters, whose names match in any letter
 * case. By Tag, Open starts either an application-server session or an embedded-engine connection.
 * After Open, at most one of the two back-end pointers is set. Direct and Server throw
 * ConnectionError while their back end is closed. Statements pass through Observe to an optional
 * diagnostic observer.
 */
#include "core/data/DBConnection.h"

#include "core/data/ServerLink.h"
#include "platform/base/ProgramFolder.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QPair>

DBConnection::DBConnection() = default;
DBConnection::~DBConnection() = default;

void DBConnection::SetParam(const QString &name, const QString &value)
{
    // The key is the trimmed, upper-cased name, so "hostname" and "HostName" are one parameter and
    // the last value set wins. The name as given is kept for the engine.
    params_.insert(name.trimmed().toUpper(), qMakePair(name, value));
}

QString DBConnection::Param(const QString &name) const
{
    // An unknown name gives an empty string.
    return params_.value(name.trimmed().toUpper()).second;
}

void DBConnection::ClearParams()
{
    params_.clear();
}

bool DBConnection::Connected() const
{
    return direct_ || server_;
}

void DBConnection::Open()
{
    if (Tag == 0) {
        // A refused login leaves the session that was open.
        std::unique_ptr<ServerLink> link = ServerLink::Connect(
            {Param(QStringLiteral("HostName")), Param(QStringLiteral("Port")), Param(QStringLiteral("Database")),
             Param(QStringLiteral("Password")), Param(QStringLiteral("OperatorPassword")),
             Param(QStringLiteral("ServerCA")), Param(QStringLiteral("Account")),
             Param(QStringLiteral("ConnectTimeOut")), Param(QStringLiteral("CommunicationTimeOut"))});
        // The session replaced (an operator switch) ends on the server too.
        if (server_)
            server_->Logout();
        // Logout runs before Close because Close drops the pointer. If Connect throws, both are
        // skipped and the old session stays open.
        Close();
        server_ = std::move(link);
        loggedIn_ = true;
        return;
    }
    Close();
    QMap<QString, QString> named;
    // The engine gets the names as they were set, not the upper-cased keys.
    for (const auto &[name, value] : params_)
        named.insert(name, value);
    try {
        // The embedded engine keeps its databases in the Data folder.
        direct_ = SqlServer(ProgramPath(QStringLiteral("Data"))).connect(ConnectionParams::fromNamed(named));
        // The maintenance forms back up and restore through this connection.
        direct_->setMaintenanceAllowed(true);
    } catch (const SqlError &e) {
        // Engine errors leave as ConnectionError carrying the engine's kind, so callers catch one
        // type for both back ends.
        throw ConnectionError(e.text(), LinkFailure::Connection, e.kind());
    }
}

void DBConnection::Close()
{
    direct_.reset();
    server_.reset();
}

SqlConnection &DBConnection::Direct() const
{
    if (!direct_)
        throw ConnectionError(QStringLiteral("Connection is closed"));
    return *direct_;
}

ServerLink &DBConnection::Server() const
{
    if (!server_)
        throw ConnectionError(QStringLiteral("Connection is closed"));
    return *server_;
}

void DBConnection::Observe(const QString &sql, const QStringList &blobParameters) const
{
    if (observer_)
        observer_(sql, blobParameters);
}

DBConnection::StatementObserver DBConnection::SaveObserver() const
{
    if (!observer_)
        return {};
    // Captures this, so the returned function must not outlive the connection. It checks observer_
    // again each time it runs.
    return [this](const QString &sql, const QStringList &blobParameters) { Observe(sql, blobParameters); };
}
