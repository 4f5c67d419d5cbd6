#pragma once
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

struct WorkerConnection;

// A writing request: its key (operator, database and request id) and the
// digest of its body. A key already recorded for another body is refused
// with kRequestReused: a request id names one request.
struct WriteRequest {
    QString key;
    QString digest;
};
inline const QString kRequestReused = QStringLiteral("The request id was used for another request");

// A login's operator check: the operator's ID (empty: refused), whether it
// was refused unchecked (too many failed checks of that operator from the
// address) and the stamp of the password it was checked against
// (MethodRunner::PasswordStampOf).
struct CheckedOperator {
    QString id;
    bool refusedUnchecked = false;
    QByteArray passwordStamp;
};

// The server's methods on the engine, each on the calling thread's own
// connection to the database. An answer is the list of the method's output
// fields, its result text first: empty on success, the error text otherwise.
//
// A session's connection serves only its own database and holds the write
// guard of WriteRules and the routine admission of RoutineRights; the
// methods run for the session's operator (the empty operator only for the
// server's own queries).
class MethodRunner {
public:
    // A change packet inflates to at most packetBytes.
    // The statements of one call run at most `statementLimit`.
    MethodRunner(SqlServer server, qsizetype packetBytes, std::chrono::milliseconds statementLimit)
        : server_(std::move(server)), packetBytes_(packetBytes), statementLimit_(statementLimit)
    {
    }

    // Stops the running statements of every call, and those of the calls to
    // come, as the server stops.
    void StopStatements() { stopping_ = true; }

    const SqlServer &server() const { return server_; }

    // The ID of the operator whose code and password match a hash in
    // T_L_EMPLOY and who is not stopped; empty when refused
    // (MatchingOperator: an empty password never matches, an unknown code
    // costs as much as a known one), with the stamp of his stored password.
    // Raises SqlError when the database cannot be reached.
    CheckedOperator CheckOperator(const QString &database, const QString &code, const QString &password) const;
    // The stamp of the operator's stored password (a digest, never the
    // hash); none when he no longer exists or is stopped. Read again only
    // when the rights' version moved. Raises SqlError when the database
    // cannot be reached.
    std::optional<QByteArray> PasswordStampOf(const QString &database, const QString &operatorId) const;
    // The operator's shop as stored (T_L_EMPLOY.T_L_SHOP_ID), empty when none.
    // Raises SqlError when the database cannot be reached.
    QString OperatorShop(const QString &database, const QString &operatorId) const;

    // Whether a query of the server's own gives a row. Raises SqlError.
    bool Finds(const QString &database, const QString &sql) const;
    // The column names of a table, in order. Raises SqlError.
    QStringList ColumnsOf(const QString &database, const QString &table) const;
    // Whether the operator holds the privilege in the database, by the rights
    // his requests are decided by (WriteRules::Holder); false when they cannot be read.
    bool Holds(const QString &database, const QString &operatorId, const QString &code) const;

    // The statement and the packet are taken: let go as soon as they are read.
    // `loginShop` is the session's shop, the one its bills must name.
    // plainBytes: the size of the rows' packet before it was deflated.
    QList<QByteArray> GetData_D(const QString &database, QString sql, const QString &operatorId = {},
                                const QString &loginShop = {}, qsizetype *plainBytes = nullptr) const;
    // The two writing methods record the request key in the database in the
    // transaction of their work, and answer a recorded key with success
    // without running again: a repeat is recognised also after a restart.
    // A statement that writes nothing runs in a read transaction, holding
    // no write lock, and is recorded in a write of its own after it.
    // Execsql_D gives the operators whose passwords its procedures set.
    QList<QByteArray> Execsql_D(const QString &database, QString sql, const WriteRequest &request,
                                const QString &operatorId, const QString &loginShop,
                                QStringList *passwordsSet = nullptr) const;
    // A row whose CREATEUSER is another operator than the session's is refused.
    QList<QByteArray> SaveData_D(const QString &database, QByteArray packet, const QString &table,
                                 const QString &keyField, const WriteRequest &request, const QString &operatorId,
                                 const QString &loginShop) const;

private:
    // The calling thread's connection to the database, opened on first use.
    WorkerConnection &SlotOf(const QString &database) const;

    // The limit of a call that starts now.
    SqlConnection::StatementLimit Limit() const;

    SqlServer server_;
    qsizetype packetBytes_;
    std::chrono::milliseconds statementLimit_;
    std::atomic<bool> stopping_ = false;
};
