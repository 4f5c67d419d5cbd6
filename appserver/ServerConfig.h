#pragma once
#include <QString>
#include <QStringList>

#include <chrono>

// What the application server serves and where it listens.
struct ServerConfig {
    QString dataFolder;                 // the databases, as the standalone program's Data folder
    QString host = QStringLiteral("127.0.0.1");
    int port = 210;                     // 0: any free port
    QString certFile;                   // TLS when both are given
    QString keyFile;
    QString logFile;                    // empty: standard error
    int threads = 8;                    // workers, each with its own engine connections
    qsizetype maxRequestBytes = qsizetype(64) * 1024 * 1024;
    std::chrono::seconds sessionIdle{12 * 3600};
    std::chrono::seconds answerKeep{600};   // how long a repeated request id gets its stored answer

    bool UsesTls() const { return !certFile.isEmpty() || !keyFile.isEmpty(); }
};

// Reads "--config FILE" (an ini file, section [Server], keys Data, Listen,
// Port, Cert, Key, Log, Threads) and then the options "--data", "--listen",
// "--port", "--cert", "--key", "--log", "--threads", which win over the file.
// Relative paths of the file are relative to the file's folder. False with a
// reason for an unknown option, a bad value or a missing data folder.
bool ParseServerConfig(const QStringList &arguments, ServerConfig &config, QString &error);
