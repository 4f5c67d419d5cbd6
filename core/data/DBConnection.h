#pragma once
#include "core/data/LinkErrors.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class SqlConnection;
class ServerLink;

// The one database connection of the process (MainConn). Its Tag chooses the
// back end on every call: non-zero sends SQL directly to the embedded engine
// (standalone mode), zero to the application server (network and cloud).
// Parameter names match in any letter case ("HostName", "User_Name",
// "Password", "Database", "Port", ...).
class DBConnection {
public:
    DBConnection();
    ~DBConnection();

    QString DriverName;
    QString ConnectionName;
    int Tag = 0;

    void SetParam(const QString &name, const QString &value);
    QString Param(const QString &name) const;
    void ClearParams();

    bool Connected() const;
    // Connects with the current parameters; raises ConnectionError. With
    // Tag zero a failed login leaves the server session that was open, and
    // a new one ends it on the server.
    void Open();
    void Close();
    // A server session was opened once: a link lost since may be made again
    // with the same login.
    bool WasLoggedIn() const { return loggedIn_; }

    // The direct back end; only while connected with a non-zero Tag.
    SqlConnection &Direct() const;
    // The application-server link; only while connected with Tag zero.
    ServerLink &Server() const;

    // Sees every statement text sent through the direct back end, with the
    // names of its blob parameters; for diagnostics. A save's statements
    // are seen with their values written in as literals.
    using StatementObserver = std::function<void(const QString &sql, const QStringList &blobParameters)>;
    void SetStatementObserver(StatementObserver observer) { observer_ = std::move(observer); }
    void Observe(const QString &sql, const QStringList &blobParameters) const;
    // The observer of a save, or none (a save then writes no literal texts).
    StatementObserver SaveObserver() const;

private:
    QMap<QString, QPair<QString, QString>> params_;   // upper-cased name -> (name, value)
    std::unique_ptr<SqlConnection> direct_;
    std::unique_ptr<ServerLink> server_;
    StatementObserver observer_;
    bool loggedIn_ = false;
};
