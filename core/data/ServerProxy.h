#pragma once
#include <QByteArray>
#include <QString>

class DBConnection;

// The client of the application server's methods (the server class
// "TDsSerModule"): each gives the method's result text, empty on success and
// the error text otherwise. Packets are zlib-compressed data packets. A
// failure of the link raises ServerLinkError. The request id names the
// call: the server runs a repeated id once and answers it again.
class ServerProxy {
public:
    explicit ServerProxy(DBConnection &connection) : connection_(connection) { }

    QString GetData_D(const QString &DBName, const QString &Cmdstr, QByteArray &OutDelta, QString &Rcmdstr,
                      const QByteArray &requestId);
    QString Execsql_D(const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, const QByteArray &requestId);
    QString SaveData_D(const QString &DBName, const QByteArray &InDelta, const QString &Tablename,
                       const QString &KeyField, QString &Rcmdstr, const QByteArray &requestId);

private:
    DBConnection &connection_;
};

// A new request id: 32 hexadecimal digits of a random UUID.
QByteArray NewRequestId();

// The process-wide client on a connection (one per thread), made on first
// use; FreeServerProxy discards it so that the next call makes a new one
// (after a reconnection).
ServerProxy &TheServerProxy(DBConnection &connection);
void FreeServerProxy();
