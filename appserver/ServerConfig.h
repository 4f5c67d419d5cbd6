#pragma once
#include <QString>
#include <QStringList>

#include <chrono>

// What a peer may send and how long it may take; the refusals are listed in
// docs/appserver.md. Fixed in service, shorter in tests.
struct ConnectionLimits {
    qsizetype maxHeaderBytes = 16 * 1024;   // request line and headers
    int maxHeaderLines = 100;
    qsizetype maxWaitingBodyBytes = 64 * 1024;   // a body up to this comes within the header deadline
    qsizetype maxLoginBytes = 8 * 1024;   // a login's body
    qsizetype maxBodyBytes = qsizetype(64) * 1024 * 1024;   // larger: refused (413) before it is read
    // Bodies larger than maxWaitingBodyBytes are read by the gate too, while
    // all of them held take less than this; a body must arrive within
    // bodyDeadline plus its size at the floor rate, from its headers on.
    qsizetype maxHeldBodyBytes = qsizetype(256) * 1024 * 1024;
    qsizetype bodyFloorBytesPerSecond = 64 * 1024;
    std::chrono::milliseconds headerDeadline{10'000};   // from the first byte of a request to its last header
    std::chrono::milliseconds bodyDeadline{10'000};
    std::chrono::milliseconds writeTimeout{10'000};   // for each piece of an answer
    std::chrono::milliseconds keepAliveIdle{5'000};   // a kept-alive connection without a new request
    int maxIdleConnections = 32;   // kept-alive connections between requests
    int maxWaitingConnections = 512;   // connections without a whole request yet
    int requestsPerConnection = 100;
    // Requests of one session (one bearer token) on workers or with their
    // answers on the way at once; its further requests wait whole in the
    // gate, holding no worker.
    int workersPerSession = 2;
    // A call whose worker has run it for longCallAfter (processor time) is
    // long and leaves its place among the server's threads to short calls;
    // the calls of a session with a long call running (or whose last call
    // ran long) start only while fewer than longWorkers calls are long and
    // fewer than longCallsPerOwner of its operator's (or cloud account's)
    // (docs/appserver.md, "Long work is shared").
    std::chrono::milliseconds longCallAfter{1'000};
    // A call not yet long that has held its worker this long (wall time:
    // waiting for the write lock, say) no longer counts among the short
    // calls: the next one takes a spare worker of the pool.
    std::chrono::milliseconds shortCallHeld{200};
    int longWorkers = 6;
    int longCallsPerOwner = 2;
    // What the workers may hold at once for statements and answers
    // (MemoryBudget): a request that does not fit waits in the gate, one
    // larger than all of it is refused (413). Enough for the largest read,
    // the 1M-member list, on its own.
    qsizetype memoryBudgetBytes = qsizetype(1) << 30;
};

// What the application server serves and where it listens.
struct ServerConfig {
    QString dataFolder;   // the databases, as the standalone program's Data folder
    QString host = QStringLiteral("127.0.0.1");
    int port = 210;   // 0: any free port
    QString certFile;   // TLS when both are given
    QString keyFile;
    QString logFile;   // empty: standard error
    int threads = 8;   // workers, each with its own engine connections
    // How long the statements of one call may run: longer than any call of
    // the program on a large database (docs/appserver.md, Limits).
    std::chrono::seconds statementLimit{300};
    qsizetype maxRequestBytes = qsizetype(64) * 1024 * 1024;
    std::chrono::seconds sessionIdle{12 * 3600};
    std::chrono::seconds answerKeep{600};   // how long a repeated request id gets its stored answer
    qsizetype answerStoreBytes = qsizetype(64) * 1024 * 1024;
    ConnectionLimits limits;
    // The server's own check of the database names a statement reaches; tests
    // switch it off to show that the engine alone keeps a session in its database.
    bool checksNamesByText = true;

    bool UsesTls() const { return !certFile.isEmpty() || !keyFile.isEmpty(); }
};

// Reads "--config FILE" (an ini file, section [Server], keys Data, Listen,
// Port, Cert, Key, Log, Threads, StatementLimit (seconds), SessionWorkers,
// LongWorkers, OperatorLongCalls, MemoryBudget (MB)) and then the options
// "--data", "--listen", "--port", "--cert", "--key", "--log", "--threads",
// "--statement-limit", "--session-workers", "--long-workers",
// "--operator-long-calls", "--memory-budget", which win over the file.
// Relative paths of the file are relative to the file's folder. False with a
// reason for an unknown option, a bad value or a missing data folder.
bool ParseServerConfig(const QStringList &arguments, ServerConfig &config, QString &error);
