#include "appserver/AppServer.h"

#include "appserver/AnswerStore.h"
#include "appserver/CloudDirectory.h"
#include "appserver/DatabaseFiles.h"
#include "appserver/DatabaseScope.h"
#include "appserver/MethodRunner.h"
#include "appserver/RequestGate.h"
#include "appserver/RequestLog.h"
#include "appserver/RoutineRights.h"
#include "appserver/SessionStore.h"
#include "appserver/WriteRules.h"
#include "core/data/ServerProtocol.h"
#include "core/data/SqlLogText.h"
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"
#include "platform/base/CheckPace.h"
#include "platform/net/HttpServerThread.h"
#include "platform/sqlengine/ServingMark.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <httplib.h>
#include <malloc.h>
#include <sys/socket.h>

#include <cstdio>
#include <mutex>

namespace {

constexpr qsizetype kLoggedTextLimit = 1000;
constexpr std::chrono::seconds kStartLimit(10);
// How often a stop that waits for running requests says so in the log.
constexpr std::chrono::seconds kStopNotice(10);

// Inputs of each method: their count, and which one holds the SQL text.
struct MethodShape {
    qsizetype inputs;
    int sqlField;   // -1: none
};

const QHash<QString, MethodShape> &Methods()
{
    static const QHash<QString, MethodShape> methods{
        {QStringLiteral("GetData_D"), {2, 1}},
        {QStringLiteral("Execsql_D"), {2, 1}},
        {QStringLiteral("SaveData_D"), {4, -1}},
    };
    return methods;
}

void Answer(httplib::Response &response, int status, const QList<QByteArray> &fields)
{
    response.status = status;
    const QByteArray body = ServerProtocol::PackFields(fields);
    response.set_content(body.constData(), size_t(body.size()), ServerProtocol::kContentType);
}

void Refuse(httplib::Response &response, int status, const QString &reason)
{
    Answer(response, status, {reason.toUtf8()});
}

QByteArray BearerToken(const httplib::Request &request)
{
    const QByteArray header = QByteArray::fromStdString(request.get_header_value("Authorization"));
    return header.startsWith("Bearer ") ? header.mid(7).trimmed() : QByteArray();
}

// The server's own statement on the directory for one of a cloud session's
// directory statements, sent through the method of its kind.
std::optional<CloudDirectory::Statement> DirectoryStatementOf(const QString &method, const Session &session,
                                                              const QString &sql)
{
    if (session.account.isEmpty() || method == QLatin1String("SaveData_D"))
        return std::nullopt;
    auto statement = CloudDirectory::SessionStatement(sql, session.account, session.database);
    if (!statement || statement->reads != (method == QLatin1String("GetData_D")))
        return std::nullopt;
    return statement;
}

// A client's name as the log writes it: one line, at most 64 characters.
QString LoggedText(const QString &text, qsizetype limit = 64)
{
    QString line = text.left(limit);
    for (QChar &c : line) {
        if (!c.isPrint())
            c = u'?';
    }
    return line;
}

// An engine failure as the log writes it: SQLite's code (0 for the
// engine's own) and the text, on one line. The statements of the login and
// the session check bind their values: no password reaches the text.
QString EngineNote(const SqlError &error)
{
    return QStringLiteral("engine error %1: %2").arg(error.code()).arg(LoggedText(error.text(), kLoggedTextLimit));
}

// The cloud account of a login or session, for the log.
QString AccountNote(const QString &account)
{
    return account.isEmpty() ? QString() : QStringLiteral(" account=") + LoggedText(account);
}

// SQLite ends a text at a NUL: such a field would be judged on one text
// and run as another.
bool HoldsNul(const QList<QByteArray> &fields)
{
    return std::any_of(fields.cbegin(), fields.cend(), [](const QByteArray &field) { return field.contains('\0'); });
}

bool IsRequestId(const QByteArray &id)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z_-]{8,64}$"));
    return shape.match(QString::fromLatin1(id)).hasMatch();
}

// The body read into one buffer of its announced size: false when it does
// not come whole (the response then holds httplib's refusal, or 400).
bool ReadBody(const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &read,
              qsizetype limit, QByteArray &body)
{
    const qsizetype announced = QByteArray::fromStdString(request.get_header_value("Content-Length")).toLongLong();
    body.reserve(std::clamp<qsizetype>(announced, 0, limit));
    if (read([&body](const char *data, size_t length) {
            body.append(data, qsizetype(length));
            return true;
        }))
        return true;
    response.status = std::max(response.status, 400);
    return false;
}

// A method's inputs with its statement, if it has one, as text.
struct MethodCall {
    QList<QByteArray> inputs;   // the statement's field is empty
    QString sql;
};

// What a request id stands for: the method and its whole body.
QByteArray BodyDigest(const QString &method, const QByteArray &body)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(method.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(body);
    return hash.result().toHex();
}

// A request id the database recorded for another body.
struct RequestReused { };

// A method's answer with only its result text: a refusal.
QByteArray RefusalAnswer(const QString &method, const QString &text)
{
    QList<QByteArray> fields{text.toUtf8(), QByteArray()};
    if (method == QLatin1String("GetData_D"))
        fields << QByteArray();
    return ServerProtocol::PackFields(fields);
}

// The port is this server's alone: httplib's own socket options share it
// (SO_REUSEPORT) with any later process, whose logins then go to either.
// Its listen queue is deepened past httplib's compiled-in 5, which made
// tills that connect together wait for the kernel's second SYN.
int BindExclusively(httplib::Server &http, const QString &host, int port)
{
    constexpr int kListenBacklog = 128;
    const auto bound = std::make_shared<socket_t>(-1);
    http.set_socket_options([bound](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *bound = socket;
    });
    const std::string address = host.toStdString();
    const int listening = port == 0 ? http.bind_to_any_port(address) : (http.bind_to_port(address, port) ? port : -1);
    // Listening again on the bound socket only sets its queue's length.
    if (listening > 0 && ::listen(*bound, kListenBacklog) != 0)
        return -1;
    return listening;
}

}

struct AppServer::Impl {
    explicit Impl(ServerConfig c)
        : config(std::move(c)), runner(SqlServer(config.dataFolder), config.maxRequestBytes, config.statementLimit),
          sessions(config.sessionIdle), answers(config.answerKeep, config.answerStoreBytes)
    {
        DirectoryDatabase::RegisterRoutines();
    }

    void MakeHttpServer();
    void Route();
    void Login(const httplib::Request &request, httplib::Response &response);
    void Logout(const httplib::Request &request, httplib::Response &response);
    void DirectoryProbe(const httplib::Request &request, httplib::Response &response);
    void DirectoryRow(const httplib::Request &request, httplib::Response &response);
    bool HoldsDirectory() const;
    QString UnreachableText(const QString &database) const;
    bool ReportUnusableDatabases(QString &error);
    bool DirectoryPlacesAccount(const QString &account, const QString &database);
    void PrepareAccountDatabase(const QString &database);
    void Method(const httplib::Request &request, QByteArray body, httplib::Response &response);
    QList<QByteArray> Run(const QString &method, const QString &database, MethodCall call, const WriteRequest &request,
                          const Session &session, QStringList &passwordsSet) const;
    bool SessionStillValid(const httplib::Request &request, const QByteArray &token, const Session &session,
                           httplib::Response &response);
    void RestampOwnSession(const QByteArray &token, const Session &session);
    bool StaysInItsDatabase(const httplib::Request &request, const QString &method, const Session &session,
                            const MethodCall &call, httplib::Response &response);
    void Log(const httplib::Request &request, const QString &text);

    ServerConfig config;
    std::mutex routinesMutex;
    MethodRunner runner;
    SessionStore sessions;
    AnswerStore answers;
    RequestLog log;
    ServingMark serving;
    std::unique_ptr<GatedHttpServer> http;
    std::unique_ptr<HttpServerThread> listener;
    int port = 0;
};

void AppServer::Impl::MakeHttpServer()
{
    ConnectionLimits limits = config.limits;
    limits.maxBodyBytes = config.maxRequestBytes;
    http = std::make_unique<GatedHttpServer>(
        limits, config.threads, [this](const QString &line) { log.Write(line); }, config.certFile, config.keyFile);
    http->SetOwnerOf([this](const QByteArray &token) {
        const std::optional<Session> session = sessions.Find(token);
        if (!session)
            return QByteArray();
        return session->account.isEmpty()
                   ? "operator " + session->database.toUpper().toUtf8() + '/' + session->operatorId.toUtf8()
                   : "account " + session->account.toUpper().toUtf8();
    });
}

void AppServer::Impl::Route()
{
    http->set_payload_max_length(size_t(config.maxRequestBytes));
    http->set_tcp_nodelay(true);
    http->Post(ServerProtocol::kLoginPath,
               [this](const httplib::Request &request, httplib::Response &response) { Login(request, response); });
    http->Post(ServerProtocol::kLogoutPath,
               [this](const httplib::Request &request, httplib::Response &response) { Logout(request, response); });
    http->Get(ServerProtocol::kDirectoryPath, [this](const httplib::Request &request, httplib::Response &response) {
        DirectoryProbe(request, response);
    });
    http->Post(ServerProtocol::kDirectoryPath, [this](const httplib::Request &request, httplib::Response &response) {
        DirectoryRow(request, response);
    });
    // A method's body is read by its handler: into one buffer, let go once
    // its fields are taken apart.
    http->Post(
        std::string(ServerProtocol::kMethodPath) + "([A-Za-z_0-9]+)",
        [this](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &read) {
            QByteArray body;
            if (ReadBody(request, response, read, config.maxRequestBytes, body))
                Method(request, std::move(body), response);
        });
    http->set_error_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (!response.body.empty())
            return;
        Log(request, QStringLiteral("refused %1").arg(response.status));
        Refuse(response, response.status, QStringLiteral("Request refused (HTTP %1)").arg(response.status));
    });
    http->set_exception_handler(
        [this](const httplib::Request &request, httplib::Response &response, std::exception_ptr error) {
            QString text = QStringLiteral("unknown error");
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                text = QString::fromUtf8(e.what());
            } catch (...) {
            }
            Log(request, QStringLiteral("internal error: ") + text);
            Refuse(response, 500, QStringLiteral("Internal error of the application server"));
        });
}

void AppServer::Impl::Login(const httplib::Request &request, httplib::Response &response)
{
    QList<QByteArray> fields;
    const QByteArray body = QByteArray::fromStdString(request.body);
    // A cloud login names the account as a fourth field.
    if (!ServerProtocol::UnpackFields(body, 3, fields) && !ServerProtocol::UnpackFields(body, 4, fields)) {
        Log(request, QStringLiteral("login malformed"));
        return Refuse(response, 400, QStringLiteral("Malformed login"));
    }
    if (HoldsNul(fields)) {
        Log(request, QStringLiteral("login refused: a field holds a NUL character"));
        return Refuse(response, 400, QStringLiteral("Login refused: a field holds a NUL character"));
    }
    const QString database = QString::fromUtf8(fields[0]);
    const QString code = QString::fromUtf8(fields[1]);
    const QString account = fields.size() == 4 ? QString::fromUtf8(fields[3]) : QString();
    // A server of the directory serves accounts' databases alone: a session
    // is opened only where the directory places its account.
    if (account.trimmed().isEmpty() && HoldsDirectory()) {
        Log(request, QStringLiteral("login db=%1 refused: no account on a cloud server").arg(LoggedText(database)));
        return Refuse(response, 401, ServerProtocol::kCloudAccountsOnly);
    }
    CheckedOperator checked;
    QString shop;
    // The directory is reached only through its fixed calls, and the
    // server's catalogue not at all: never by a session.
    try {
        if (database.compare(QLatin1String(DirectoryDatabase::kName), Qt::CaseInsensitive) != 0
            && database.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0
            && runner.server().databases().contains(database, Qt::CaseInsensitive)) {
            if (fields.size() == 4 && (account.isEmpty() || !DirectoryPlacesAccount(account, database))) {
                Log(request, QStringLiteral("login db=%1%2 refused: not the account's database")
                                 .arg(LoggedText(database), AccountNote(account)));
                return Refuse(response, 401, QStringLiteral("Login refused: unknown database, operator or password"));
            }
            PrepareAccountDatabase(database);
            const CheckPace::PeerScope peer(QString::fromStdString(request.remote_addr), CheckPace::PeerKind::Address);
            checked = runner.CheckOperator(database, code, QString::fromUtf8(fields[2]));
            shop = checked.id.isEmpty() ? QString() : runner.OperatorShop(database, checked.id);
        }
    } catch (const SqlError &error) {
        Log(request, QStringLiteral("login db=%1%2 failed: %3")
                         .arg(LoggedText(database), AccountNote(account), EngineNote(error)));
        return Refuse(response, 503, UnreachableText(database));
    }
    if (checked.refusedUnchecked) {
        Log(request, QStringLiteral("login db=%1%2 refused unchecked: too many failed attempts")
                         .arg(LoggedText(database), AccountNote(account)));
        return Refuse(response, 429, ServerProtocol::kTooManyAttempts);
    }
    if (checked.id.isEmpty()) {
        // The code is not written: a password typed into the code box would be.
        Log(request, QStringLiteral("login db=%1%2 refused").arg(LoggedText(database), AccountNote(account)));
        return Refuse(response, 401, QStringLiteral("Login refused: unknown database, operator or password"));
    }
    Log(request, QStringLiteral("login db=%1%2 op=%3 ok").arg(database, AccountNote(account), checked.id));
    const Session session{
        database, checked.id, account, shop, checked.passwordStamp, QUuid::createUuid().toString(QUuid::WithoutBraces)};
    Answer(response, 200, {sessions.Open(session), checked.id.toUtf8()});
}

// The operator switch ends the old session once the new one is open.
void AppServer::Impl::Logout(const httplib::Request &request, httplib::Response &response)
{
    const QByteArray token = BearerToken(request);
    const std::optional<Session> session = sessions.Find(token);
    if (!session) {
        Log(request, QStringLiteral("logout refused: no valid session"));
        return Refuse(response, 401, QStringLiteral("No valid session"));
    }
    sessions.Close(token);
    Log(request, QStringLiteral("logout db=%1 op=%2").arg(session->database, session->operatorId));
    Answer(response, 200, {});
}

// A database that cannot be reached, with its file named when the file is
// the cause, so that the till shows what to mend.
QString AppServer::Impl::UnreachableText(const QString &database) const
{
    const QString problem = DatabaseFileProblem(runner.server(), database);
    return QStringLiteral("The database cannot be reached")
           + (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
}

bool AppServer::Impl::HoldsDirectory() const
{
    try {
        return !runner.server().databaseFile(QLatin1String(DirectoryDatabase::kName)).isEmpty();
    } catch (const SqlError &) {
        return false;
    }
}

bool AppServer::Impl::DirectoryPlacesAccount(const QString &account, const QString &database)
{
    if (!HoldsDirectory())
        return false;
    return runner.Finds(QLatin1String(DirectoryDatabase::kName),
                        CloudDirectory::AccountDatabaseQuery(account, database));
}

// An account database is a copy of the shop database under another name:
// its procedures are the shop database's.
void AppServer::Impl::PrepareAccountDatabase(const QString &database)
{
    const std::lock_guard lock(routinesMutex);
    if (!RoutineCatalog::global().find(database))
        ShopDatabase::RegisterRoutines(RoutineCatalog::global(), database);
}

void AppServer::Impl::DirectoryProbe(const httplib::Request &request, httplib::Response &response)
{
    if (!HoldsDirectory()) {
        Log(request, QStringLiteral("directory refused: none here"));
        return Refuse(response, 404, QStringLiteral("This server holds no cloud directory"));
    }
    Answer(response, 200, {});
}

void AppServer::Impl::DirectoryRow(const httplib::Request &request, httplib::Response &response)
{
    QList<QByteArray> fields;
    if (!ServerProtocol::UnpackFields(QByteArray::fromStdString(request.body), 2, fields)) {
        Log(request, QStringLiteral("directory malformed"));
        return Refuse(response, 400, QStringLiteral("Malformed request"));
    }
    if (HoldsNul(fields)) {
        Log(request, QStringLiteral("directory refused: a field holds a NUL character"));
        return Refuse(response, 400, QStringLiteral("Request refused: a field holds a NUL character"));
    }
    if (!HoldsDirectory()) {
        Log(request, QStringLiteral("directory refused: none here"));
        return Refuse(response, 404, QStringLiteral("This server holds no cloud directory"));
    }
    const QString account = QString::fromUtf8(fields[0]);
    const QList<QByteArray> answer = runner.GetData_D(
        QLatin1String(DirectoryDatabase::kName),
        CloudDirectory::AccountRowQuery(account, QString::fromUtf8(fields[1])));
    Log(request, (answer[0].isEmpty() ? QStringLiteral("directory row") : QStringLiteral("directory row failed"))
                     + AccountNote(account));
    Answer(response, 200, {answer[0], answer[2]});
}

void AppServer::Impl::Method(const httplib::Request &request, QByteArray body, httplib::Response &response)
{
    QElapsedTimer timer;
    timer.start();
    const QString method = QString::fromStdString(request.matches[1]);
    const QByteArray token = BearerToken(request);
    const std::optional<Session> session = sessions.Find(token);
    if (!session) {
        Log(request, QStringLiteral("%1 refused: no valid session").arg(method));
        return Refuse(response, 401, QStringLiteral("No valid session"));
    }
    if (!SessionStillValid(request, token, *session, response))
        return;
    // The password checks of the session's procedures count for the session.
    const CheckPace::PeerScope peer(session->peer, CheckPace::PeerKind::Session);
    const auto shape = Methods().constFind(method);
    if (shape == Methods().cend()) {
        Log(request, QStringLiteral("unknown method refused"));
        return Refuse(response, 404, QStringLiteral("Unknown method"));
    }
    const QByteArray requestId = QByteArray::fromStdString(request.get_header_value(ServerProtocol::kRequestIdHeader));
    const QByteArray digest = BodyDigest(method, body);
    MethodCall call;
    const bool unpacked = IsRequestId(requestId) && ServerProtocol::UnpackFields(body, shape->inputs, call.inputs);
    body = QByteArray();   // each field holds its own copy
    if (!unpacked) {
        Log(request, QStringLiteral("%1 malformed").arg(method));
        return Refuse(response, 400, QStringLiteral("Malformed request"));
    }
    if (QString::fromUtf8(call.inputs[0]).compare(session->database, Qt::CaseInsensitive) != 0) {
        Log(request, QStringLiteral("%1 op=%2 refused: another database").arg(method, session->operatorId));
        return Refuse(response, 403, QStringLiteral("The session is bound to another database"));
    }
    if (shape->sqlField >= 0)
        call.sql = QString::fromUtf8(std::exchange(call.inputs[shape->sqlField], QByteArray()));
    QString database = session->database;
    if (const auto directory = DirectoryStatementOf(method, *session, call.sql)) {
        database = QLatin1String(DirectoryDatabase::kName);
        call.sql = directory->sql;
        const WriteRules::DirectoryDecision decision = WriteRules::DecideDirectory(
            directory->secrets,
            [&](const QString &code) { return runner.Holds(session->database, session->operatorId, code); });
        if (decision != WriteRules::DirectoryDecision::AsAsked) {
            if (decision == WriteRules::DirectoryDecision::Refused) {
                Log(request, QStringLiteral("%1 op=%2%3 refused: WeChat settings without their privilege")
                                 .arg(method, session->operatorId, AccountNote(session->account)));
                return Answer(response, 200, {RoutineRights::kNoRight.toUtf8(), QByteArray()});
            }
            try {
                call.sql = CloudDirectory::OwnRowWithoutSecretsQuery(
                    session->account, session->database, runner.ColumnsOf(database, QStringLiteral("T_L_DBINFO")));
            } catch (const SqlError &) {
                return Refuse(response, 503, QStringLiteral("The database cannot be reached"));
            }
        }
    } else if (!StaysInItsDatabase(request, method, *session, call, response)) {
        return;
    }
    // Taken before the run, which takes the statement.
    const QString what = shape->sqlField >= 0 ? SqlWithoutLiterals(call.sql)
                                              : QString::fromUtf8(call.inputs[2] + ' ' + call.inputs[3]);
    const QByteArray requestKey = session->operatorId.toUtf8() + '/' + session->database.toUpper().toUtf8() + '/'
                                  + requestId;
    QStringList passwordsSet;
    std::optional<QByteArray> answer;
    QString outcome;
    try {
        answer = answers.RunOnce(requestKey, digest, [&] {
            const QList<QByteArray> fields = Run(method, database, std::move(call),
                                                 {QString::fromUtf8(requestKey), QString::fromLatin1(digest)}, *session,
                                                 passwordsSet);
            outcome = CallOutcome(QString::fromUtf8(fields.value(0)));
            // Not kept as this body's answer: the key stays the first body's.
            if (fields.value(0) == kRequestReused.toUtf8())
                throw RequestReused();
            return ServerProtocol::PackFields(fields);
        });
    } catch (const RequestReused &) {
    }
    // Another operator's password set: his sessions end; the setter's stays.
    for (const QString &operatorId : passwordsSet) {
        sessions.CloseOperator(session->database, operatorId, token);
        if (operatorId == session->operatorId)
            RestampOwnSession(token, *session);
    }
    const QByteArray answered = answer.value_or(RefusalAnswer(method, kRequestReused));
    response.status = 200;
    response.set_content(answered.constData(), size_t(answered.size()), ServerProtocol::kContentType);
    Log(request, QStringLiteral("%1 id=%2 op=%3 db=%4 %5 %6ms queued %7ms %8")
                     .arg(method, QString::fromLatin1(requestId), session->operatorId, database,
                          !answer              ? QStringLiteral("refused: the id was used for another request")
                          : !outcome.isEmpty() ? outcome
                                               : QStringLiteral("repeated"))
                     .arg(timer.elapsed())
                     .arg(GatedHttpServer::QueuedFor().count())
                     .arg(what.left(kLoggedTextLimit)));
}

QList<QByteArray> AppServer::Impl::Run(const QString &method, const QString &database, MethodCall call,
                                       const WriteRequest &request, const Session &session,
                                       QStringList &passwordsSet) const
{
    if (method == QLatin1String("GetData_D")) {
        // A read is charged at its rows' plain size, not at its packet's: a
        // value of 40 MB may pack into a few bytes after taking many times that.
        qsizetype plainBytes = 0;
        QList<QByteArray> fields = runner.GetData_D(database, std::move(call.sql), session.operatorId, session.shop,
                                                    &plainBytes);
        GatedHttpServer::HoldForAnswer(plainBytes);
        return fields;
    }
    if (method == QLatin1String("Execsql_D"))
        return runner.Execsql_D(database, std::move(call.sql), request, session.operatorId, session.shop,
                                &passwordsSet);
    return runner.SaveData_D(database, std::move(call.inputs[1]), QString::fromUtf8(call.inputs[2]),
                             QString::fromUtf8(call.inputs[3]), request, session.operatorId, session.shop);
}

// A session ends with its operator: stopped or deleted, the token is
// refused; his password changed by any program, the session is gone as
// those a password set through the server ends.
bool AppServer::Impl::SessionStillValid(const httplib::Request &request, const QByteArray &token,
                                        const Session &session, httplib::Response &response)
{
    std::optional<QByteArray> stamp;
    bool placed = true;
    try {
        stamp = runner.PasswordStampOf(session.database, session.operatorId);
        // A cloud account taken out of the directory, or moved to another
        // database, keeps no session on the old one.
        placed = session.account.isEmpty() || DirectoryPlacesAccount(session.account, session.database);
    } catch (const SqlError &error) {
        Log(request, QStringLiteral("session check db=%1 failed: %2").arg(session.database, EngineNote(error)));
        Refuse(response, 503, UnreachableText(session.database));
        return false;
    }
    if (!placed) {
        sessions.Close(token);
        Log(request, QStringLiteral("session of op=%1%2 ended: the directory no longer places the account on db=%3")
                         .arg(session.operatorId, AccountNote(session.account), session.database));
        Refuse(response, 401, QStringLiteral("No valid session"));
        return false;
    }
    if (stamp == session.passwordStamp)
        return true;
    sessions.Close(token);
    if (!stamp) {
        Log(request,
            QStringLiteral("session of op=%1 ended: the operator is stopped or deleted").arg(session.operatorId));
        Refuse(response, 401, ServerProtocol::kOperatorGone);
    } else {
        Log(request, QStringLiteral("session of op=%1 ended: his password was changed").arg(session.operatorId));
        Refuse(response, 401, QStringLiteral("No valid session"));
    }
    return false;
}

// A failed read leaves the old stamp: the session then ends at its next call.
void AppServer::Impl::RestampOwnSession(const QByteArray &token, const Session &session)
{
    try {
        if (const std::optional<QByteArray> stamp = runner.PasswordStampOf(session.database, session.operatorId))
            sessions.Restamp(token, *stamp);
    } catch (const SqlError &) {
    }
}

bool AppServer::Impl::StaysInItsDatabase(const httplib::Request &request, const QString &method, const Session &session,
                                         const MethodCall &call, httplib::Response &response)
{
    const QString names = Methods()[method].sqlField >= 0 ? call.sql
                                                          : QString::fromUtf8(call.inputs[2] + '.' + call.inputs[3]);
    bool reachesOut = false;
    bool reachesEngine = false;
    try {
        // A cloud server holds other accounts' databases: their names and
        // files stay out of a cloud session's reach.
        reachesOut = config.checksNamesByText
                     && (!OtherDatabaseNamed(names, session.database).isEmpty()
                         || (!session.account.isEmpty() && NamesServerCatalogue(names)));
        reachesEngine = NamesEngineInternals(names);
    } catch (const SqlError &) {
        return true;   // the engine refuses the same text with its own reason
    }
    if (!reachesOut && !reachesEngine)
        return true;
    const QString why = reachesOut ? QStringLiteral("names another database")
                                   : QStringLiteral("names the engine's own tables");
    Log(request,
        QStringLiteral("%1 op=%2%3 refused: %4").arg(method, session.operatorId, AccountNote(session.account), why));
    Refuse(response, 403,
           reachesOut ? QStringLiteral("The session is bound to another database")
                      : QStringLiteral("SQLite's own tables and pragma functions are not served"));
    return false;
}

// Each attached database whose file cannot be opened is named at start, on
// the console too, and the others are served; false when the catalogue
// itself cannot be read.
bool AppServer::Impl::ReportUnusableDatabases(QString &error)
{
    QStringList lines;
    try {
        lines = UnusableDatabases(runner.server());
    } catch (const SqlError &e) {
        error = e.text();
        return false;
    }
    for (const QString &line : lines) {
        log.Write(line);
        if (!config.logFile.isEmpty())
            std::fprintf(stderr, "tessvik-server: %s\n", qPrintable(line));
    }
    return true;
}

void AppServer::Impl::Log(const httplib::Request &request, const QString &text)
{
    log.Write(QString::fromStdString(request.remote_addr) + QLatin1Char(' ') + text);
}

AppServer::AppServer(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) { }

AppServer::~AppServer()
{
    Stop();
}

bool AppServer::Start(QString &error)
{
    // Each packet needs zlib's deflate state (about 256 KB); handing it back
    // to the kernel after every request costs more than the query itself.
    // What a large read grew a worker's heap by goes back once freed: a
    // threshold as large as a thread's heap (64 MB) kept it for good.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    const ServerConfig &config = impl_->config;
    if (!impl_->log.Open(config.logFile)) {
        error = QStringLiteral("cannot open the log file ") + config.logFile;
        return false;
    }
    if (!impl_->ReportUnusableDatabases(error) || !impl_->serving.Hold(config.dataFolder, error))
        return false;
    impl_->MakeHttpServer();
    if (!impl_->http->is_valid()) {
        error = QStringLiteral("the TLS certificate or key cannot be loaded");
        return false;
    }
    impl_->Route();
    impl_->port = BindExclusively(*impl_->http, config.host, config.port);
    if (impl_->port <= 0) {
        error = QStringLiteral("cannot listen on %1:%2").arg(config.host).arg(config.port);
        return false;
    }
    impl_->serving.Publish(QStringLiteral("%1:%2").arg(config.host).arg(impl_->port));
    impl_->listener = std::make_unique<HttpServerThread>(*impl_->http);
    if (!impl_->listener->Start(kStartLimit)) {
        error = QStringLiteral("the server did not start serving on %1:%2").arg(config.host).arg(impl_->port);
        return false;
    }
    impl_->log.Write(QStringLiteral("listening on %1:%2%3")
                         .arg(config.host)
                         .arg(impl_->port)
                         .arg(config.UsesTls() ? QStringLiteral(" (TLS)") : QString()));
    return true;
}

void AppServer::Stop()
{
    if (!impl_->listener)
        return;
    impl_->runner.StopStatements();
    // Running requests are the gate's to wait for (Close); this waits for the accepting loop.
    while (!impl_->listener->Stop(kStopNotice))
        impl_->log.Write(QStringLiteral("stopping: waiting for the listener"));
    impl_->listener.reset();
    impl_->http->Close();
    impl_->log.Write(QStringLiteral("stopped"));
}

int AppServer::Port() const
{
    return impl_->port;
}
