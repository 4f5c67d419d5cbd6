#include "appserver/MethodRunner.h"

#include "appserver/RoutineRights.h"
#include "appserver/WriteRules.h"
#include "core/data/EngineData.h"
#include "database/DirectoryDatabase.h"
#include "database/OperatorRoutines.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An engine or packet failure of a method, answered as its result text.
QList<QByteArray> Failure(const QString &text, qsizetype outputs)
{
    QList<QByteArray> answer{text.toUtf8()};
    while (answer.size() < outputs)
        answer.append(QByteArray());
    return answer;
}

// Keys of the requests whose work is committed, with the digest of each
// request's body, kept for a day.
void PrepareDoneTable(SqlConnection &db)
{
    db.executeNative(QStringLiteral("CREATE TABLE IF NOT EXISTS T_S_REQUESTDONE "
                                    "(ID NVARCHAR(200) PRIMARY KEY, DONEAT BIGINT NOT NULL, DIGEST NVARCHAR(64))"));
    if (db.query(QStringLiteral("select * from T_S_REQUESTDONE where 1=0")).columnIndex(QStringLiteral("DIGEST")) < 0)
        db.executeNative(QStringLiteral("ALTER TABLE T_S_REQUESTDONE ADD COLUMN DIGEST NVARCHAR(64)"));
    // Looked for first: a connection opening takes no write lock when nothing
    // is old, so it never waits behind a long statement of another.
    const QString old = QStringLiteral(" from T_S_REQUESTDONE where DONEAT < ")
                        + QString::number(QDateTime::currentSecsSinceEpoch() - 24 * 3600);
    db.runAsRoutine([&db, &old] {
        if (!db.query(QStringLiteral("select top 1 ID") + old).rows.isEmpty())
            db.execute(QStringLiteral("delete") + old);
    });
}

enum class Recorded { No, Done, ForAnotherBody };

// A key recorded before the digests were is taken for another body: no
// repeat of it runs again.
Recorded RecordOf(SqlConnection &db, const WriteRequest &request)
{
    const ResultSet rows = db.query(QStringLiteral("select DIGEST from T_S_REQUESTDONE where ID=")
                                    + QuotedStr(request.key));
    if (rows.rows.isEmpty())
        return Recorded::No;
    return rows.rows.first().value(0).toString() == request.digest ? Recorded::Done : Recorded::ForAnotherBody;
}

// Written by the server alone (WriteRules: T_S_REQUESTDONE).
void MarkDone(SqlConnection &db, const WriteRequest &request)
{
    db.runAsRoutine([&] {
        db.execute(QStringLiteral("insert into T_S_REQUESTDONE(ID, DONEAT, DIGEST) values(") + QuotedStr(request.key)
                   + QLatin1Char(',') + QString::number(QDateTime::currentSecsSinceEpoch()) + QLatin1Char(',')
                   + QuotedStr(request.digest) + QLatin1Char(')'));
    });
}

// The names in `source` (a table and its alias) whose tables' rows have an
// ID; a name that is no table gets no row check (SqlConnection::RowCheck).
QStringList TablesWithId(SqlConnection &db, const QString &name, const QString &source)
{
    const ResultSet rows = db.query(QStringLiteral("select %1 from %2 where exists (select 1 from syscolumns C "
                                                   "where C.id=object_id(%1) and C.name='ID')")
                                        .arg(name, source));
    QStringList tables;
    for (const QVariantList &row : rows.rows)
        tables << row.value(0).toString().trimmed();
    return tables;
}

// The tables of the dictionary's modules, whose rows the delete rule keeps.
QStringList DictionaryModules(SqlConnection &db)
{
    return TablesWithId(db, QStringLiteral("M.MOD"), QStringLiteral("T_DD_MOD_TABLE M"));
}

// Every table whose rows have an ID: no statement of a session deletes or
// renumbers a system row of one.
QStringList TablesWithId(SqlConnection &db)
{
    return TablesWithId(db, QStringLiteral("O.name"), QStringLiteral("sysobjects O"));
}

// The change log of a compressed packet, or why it cannot be read. The
// packet and its inflated bytes are let go as soon as the next form holds
// what they held.
QString ReadChangePacket(QByteArray packet, qsizetype limit, Delta &delta)
{
    QByteArray bytes;
    if (!DecompressPacket(packet, bytes, limit))
        return QStringLiteral("The change packet is corrupt, truncated or inflates past %1 bytes").arg(limit);
    packet = QByteArray();
    QString error;
    if (!ReadDeltaPacket(bytes, delta, error))
        return QStringLiteral("The change packet cannot be read: ") + error;
    return QString();
}

}

// What an operator holds, read once for the connection and kept until the
// rights' version moves; `key` names it for the statement cache.
struct KnownRights {
    WriteRules::Holder holder;
    QString key;
};

// A worker's connection to one database and what it read of its operators,
// all of it as of the rights' version it read last.
struct WorkerConnection {
    std::unique_ptr<SqlConnection> db;
    bool rightsVersioned = false;   // a shop database: the triggers count its rights' writes
    std::optional<qint64> rightsVersion;
    QHash<QString, KnownRights> rights;   // by operator ID
    QHash<QString, std::optional<QByteArray>> passwordStamps;   // by operator ID; none: stopped or deleted

    void Forget()
    {
        rights.clear();
        passwordStamps.clear();
    }
};

namespace {

// Moved by the database's triggers on every write of T_L_USERPRI, T_L_PRI
// and T_L_EMPLOY, by any connection or program (schema/12-rights-version.sql):
// a rights save, PRO_COPYUSERPRI, a change of the catalogue, a password set,
// a stop or a delete has them read again; a sale does not.
const QString kRightsVersion = QStringLiteral("SELECT VERSION FROM main.T_S_RIGHTSVERSION WHERE ID=1");

// What tells one stored password from another, without keeping the hash.
QByteArray PasswordStamp(const QVariant &storedHash)
{
    return QCryptographicHash::hash(storedHash.toString().toUtf8(), QCryptographicHash::Sha256);
}

// Worker threads keep their connections; a connection is never shared.
using ConnectionPool = std::map<std::pair<QString, QString>, WorkerConnection>;

ConnectionPool &ThreadConnections()
{
    thread_local ConnectionPool connections;
    return connections;
}

// Passwords stay in the server: sessions read the stored hashes as NULL and
// compare none (PRO_CHECKEMPLOYPASS and PRO_CHECKCLIENTPASS compare them).
SqlConnection::Secrets SessionSecrets()
{
    return {{{QStringLiteral("T_L_EMPLOY"), QStringLiteral("PASSWORD")},
             {QStringLiteral("T_L_CLIENT"), QStringLiteral("PASSWORD")}},
            {QStringLiteral("PWDCOMPARE")}};
}

// Whether a connection whose request failed still answers.
bool Answers(SqlConnection &db)
{
    try {
        db.query(QStringLiteral("select 1 as ONE"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// One request on a worker's connection, for the session's operator: the
// procedures its statements call are admitted for that operator alone. No
// request ends with a transaction open on the connection (its snapshot
// would outlive the request); such a connection, and one that no longer
// answers after a failure, is dropped and opened anew by the next call.
class RequestScope {
public:
    // The engine's guard answers from the operator's privileges while it
    // prepares the request's statements; they are read again only when
    // their tables may have changed, so a revoked right holds from the next call.
    RequestScope(WorkerConnection &slot, SqlConnection::StatementLimit limit, const QString &operatorId,
                 const QString &loginShop = {})
        : slot_(slot)
    {
        slot_.db->setStatementLimit(limit);
        ForgetOnNewRights();
        if (operatorId.isEmpty()) {
            slot_.db->setWriteRefusal(QString(), {});
            return;
        }
        // Read before any check is set: a failed read leaves none pointing at this scope.
        const KnownRights &rights = RightsOf(operatorId);
        holder_ = rights.holder;
        slot_.db->setRoutineAdmission([this, loginShop](const Routine &routine, const RoutineCall &call) {
            RoutineRights::Admitted admitted;
            // The admission's reads are the server's own, inside the call's
            // batch: they start no batch of their own.
            call.connection().runAsRoutine([&] {
                admitted = RoutineRights::Admit({holder_, loginShop}, routine, call);
            });
            if (!admitted.passwordOf.isEmpty())
                passwordsSet_ << admitted.passwordOf;
        });
        SetThreadSessionAnswer(WriteRules::SessionAnswerOf(holder_, loginShop));
        slot_.db->setFunctionAdmission(
            [holder = holder_](const Routine &function) { return RoutineRights::FunctionRefusal(holder, function); });
        slot_.db->setWriteRefusal(
            rights.key, [holder = holder_](SqlConnection::WriteKind kind, const QString &table, const QString &column) {
                return WriteRules::Refusal(holder, kind, table, column);
            });
    }
    ~RequestScope()
    {
        slot_.db->setStatementLimit({});
        slot_.db->setRoutineAdmission({});
        slot_.db->setFunctionAdmission({});
        SetThreadSessionAnswer({});
        if (slot_.db->inTransaction() || (std::uncaught_exceptions() > 0 && !Answers(*slot_.db))) {
            slot_.db.reset();
            slot_.Forget();
            slot_.rightsVersion.reset();
        }
    }
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;
    SqlConnection &db() const { return *slot_.db; }
    const WriteRules::Holder &holder() const { return holder_; }
    // The operators whose passwords the request's procedures set.
    const QStringList &passwordsSet() const { return passwordsSet_; }
    // The stamp of the operator's stored password; none when he is stopped or deleted.
    const std::optional<QByteArray> &PasswordStampOf(const QString &operatorId)
    {
        if (const auto known = slot_.passwordStamps.constFind(operatorId); known != slot_.passwordStamps.cend())
            return *known;
        ResultSet rows;
        // The server's own read of the hash, which sessions read as NULL.
        db().runAsRoutine([&] {
            rows = db().query(QStringLiteral("select PASSWORD from T_L_EMPLOY where ID=:id and ISNULL(ISSTOP,0)=0"),
                              {{QStringLiteral("id"), operatorId}});
        });
        std::optional<QByteArray> stamp;
        if (!rows.rows.isEmpty())
            stamp = PasswordStamp(rows.rows.first().value(0));
        return *slot_.passwordStamps.insert(operatorId, stamp);
    }

private:
    // One cheap read before anything of the request: what the connection
    // knows of its operators holds until the version moves.
    void ForgetOnNewRights()
    {
        if (!slot_.rightsVersioned)
            return;
        const std::optional<qint64> version = slot_.db->readCount(kRightsVersion);
        if (!version || version != slot_.rightsVersion)
            slot_.Forget();
        slot_.rightsVersion = version;
    }

    const KnownRights &RightsOf(const QString &operatorId)
    {
        if (const auto known = slot_.rights.constFind(operatorId); known != slot_.rights.cend())
            return *known;
        WriteRules::Holder holder = WriteRules::HolderOf(*slot_.db, operatorId);
        QString key = operatorId + QLatin1Char('/') + holder.Fingerprint();
        return *slot_.rights.insert(operatorId, {std::move(holder), std::move(key)});
    }

    WorkerConnection &slot_;
    WriteRules::Holder holder_;
    QStringList passwordsSet_;
};

}

WorkerConnection &MethodRunner::SlotOf(const QString &database) const
{
    WorkerConnection &slot = ThreadConnections()[{server_.dataFolder(), database.toUpper()}];
    if (slot.db)
        return slot;
    // Made whole before it is kept: a connection that failed half-way is not.
    std::unique_ptr<SqlConnection> made = server_.connect(database);
    if (database.compare(QLatin1String(DirectoryDatabase::kName), Qt::CaseInsensitive) != 0) {
        made->setOwnDatabaseOnly(true);
        PrepareDoneTable(*made);
        made->guardWrites(WriteRules::RowChecks(DictionaryModules(*made), TablesWithId(*made)));
        made->keepSecrets(SessionSecrets());
    } else {
        PrepareDoneTable(*made);
    }
    slot.rightsVersioned = made->readCount(QStringLiteral("SELECT count(*) FROM main.sqlite_schema "
                                                          "WHERE type='table' AND name='T_S_RIGHTSVERSION'"))
                           > 0;
    slot.db = std::move(made);
    slot.Forget();
    slot.rightsVersion.reset();
    return slot;
}

CheckedOperator MethodRunner::CheckOperator(const QString &database, const QString &code, const QString &password) const
{
    const RequestScope request(SlotOf(database), Limit(), {});
    CheckedOperator checked;
    // The server's own check reads the stored hash, which sessions read as NULL.
    request.db().runAsRoutine([&] {
        // Read before the check: a password set in between ends the new
        // session at its first call, never keeps it past the change.
        const ResultSet stored = request.db().query(QStringLiteral("select PASSWORD from T_L_EMPLOY where CODE=:c"),
                                                    {{QStringLiteral("c"), code}});
        const OperatorMatch match = MatchingOperator(request.db(), OperatorKey::Code, code, password);
        checked.id = match.id;
        checked.refusedUnchecked = match.refused;
        checked.passwordStamp = PasswordStamp(stored.rows.value(0).value(0));
    });
    return checked;
}

SqlConnection::StatementLimit MethodRunner::Limit() const
{
    return {std::chrono::steady_clock::now() + statementLimit_, &stopping_};
}

std::optional<QByteArray> MethodRunner::PasswordStampOf(const QString &database, const QString &operatorId) const
{
    RequestScope request(SlotOf(database), Limit(), {});
    return request.PasswordStampOf(operatorId);
}

QString MethodRunner::OperatorShop(const QString &database, const QString &operatorId) const
{
    const RequestScope request(SlotOf(database), Limit(), {});
    const ResultSet rows = request.db().query(QStringLiteral("select T_L_SHOP_ID from T_L_EMPLOY where ID=:id"),
                                              {{QStringLiteral("id"), operatorId}});
    return rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
}

bool MethodRunner::Finds(const QString &database, const QString &sql) const
{
    const RequestScope request(SlotOf(database), Limit(), {});
    return !request.db().query(sql).rows.isEmpty();
}

QStringList MethodRunner::ColumnsOf(const QString &database, const QString &table) const
{
    const RequestScope request(SlotOf(database), Limit(), {});
    QStringList names;
    const ResultSet rows = request.db().query(
        QStringLiteral("select name from syscolumns where id=object_id(:t) order by colid"),
        {{QStringLiteral("t"), table}});
    for (const QVariantList &row : rows.rows)
        names << row.value(0).toString();
    return names;
}

bool MethodRunner::Holds(const QString &database, const QString &operatorId, const QString &code) const
{
    try {
        // The rights the worker keeps for the operator, as his statements are decided.
        const RequestScope request(SlotOf(database), Limit(), operatorId);
        return request.holder().Holds(code);
    } catch (const SqlError &) {
        return false;
    }
}

QList<QByteArray> MethodRunner::GetData_D(const QString &database, QString sql, const QString &operatorId,
                                          const QString &loginShop, qsizetype *plainBytes) const
{
    try {
        const RequestScope request(SlotOf(database), Limit(), operatorId, loginShop);
        // A query commits nothing: only reads and procedures declared as reads run.
        request.db().setReadsOnly(true);
        const auto readsDone = qScopeGuard([&request] { request.db().setReadsOnly(false); });
        const QByteArray packet = QueryPacket(request.db(), NoCountQuery(std::move(sql)), PacketForm::Compressed,
                                              plainBytes);
        if (packet.isNull())
            return Failure(QStringLiteral("The result could not be packed"), 3);
        return {QByteArray(), QByteArray(), packet};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 3);
    }
}

QList<QByteArray> MethodRunner::Execsql_D(const QString &database, QString sql, const WriteRequest &request,
                                          const QString &operatorId, const QString &loginShop,
                                          QStringList *passwordsSet) const
{
    try {
        const RequestScope scope(SlotOf(database), Limit(), operatorId, loginShop);
        SqlConnection &db = scope.db();
        if (const Recorded recorded = RecordOf(db, request); recorded != Recorded::No)
            return recorded == Recorded::Done ? QList<QByteArray>{QByteArray(), QByteArray()}
                                              : Failure(kRequestReused, 2);
        // A session's connection runs nothing the engine runs only outside a
        // transaction (system procedures, other databases): all of it is recorded.
        SqlTransaction transaction(db);
        db.execute(sql);
        MarkDone(db, request);
        transaction.commit();
        if (passwordsSet)
            *passwordsSet = scope.passwordsSet();
        return {QByteArray(), QByteArray()};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 2);
    }
}

QList<QByteArray> MethodRunner::SaveData_D(const QString &database, QByteArray packet, const QString &table,
                                           const QString &keyField, const WriteRequest &request,
                                           const QString &operatorId, const QString &loginShop) const
{
    try {
        Delta delta;
        const QString unreadable = ReadChangePacket(std::move(packet), packetBytes_, delta);
        if (!unreadable.isEmpty())
            return Failure(unreadable, 2);
        const RequestScope scope(SlotOf(database), Limit(), operatorId, loginShop);
        SqlConnection &db = scope.db();
        if (delta.IsEmpty())
            return {QByteArray(), QByteArray()};
        if (const Recorded recorded = RecordOf(db, request); recorded != Recorded::No)
            return recorded == Recorded::Done ? QList<QByteArray>{QByteArray(), QByteArray()}
                                              : Failure(kRequestReused, 2);
        // Decided and saved under one write lock: the rows the decision reads
        // are the ones the save writes. A refusal rolls back nothing written.
        SqlTransaction transaction(db);
        if (const QString refusal = WriteRules::PacketRefusal(db, scope.holder(), table, keyField, delta);
            !refusal.isEmpty())
            return Failure(refusal, 2);
        // The row checks know the packet's rows were decided above (RequestScope resets the answer).
        SetThreadSessionAnswer(WriteRules::SessionAnswerOf(scope.holder(), loginShop, true));
        const auto write = [&] { WriteDelta(db, delta, table, keyField); };
        // A table of checked packets was decided row by row: saved past the engine's guard.
        if (const WriteRules::Rule *rule = WriteRules::Of(table); rule && rule->byPacket)
            db.runAsRoutine(write);
        else
            write();
        MarkDone(db, request);
        transaction.commit();
        return {QByteArray(), QByteArray()};
    } catch (const std::exception &e) {
        return Failure(EngineErrorText(e), 2);
    }
}
