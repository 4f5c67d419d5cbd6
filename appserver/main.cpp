// tessvik-server: the application server of network mode.
//
//   tessvik-server --data RUN/Data [--listen 127.0.0.1] [--port 210]
//                  [--cert cert.pem --key key.pem] [--log Server.log] [--threads 8]
//                  [--statement-limit 300] [--session-workers 2]
//   tessvik-server --config Server.ini
//
// Runs until SIGTERM or SIGINT, then stops the running statements, answers
// their requests and exits.
#include "appserver/AppServer.h"
#include "appserver/RequestLog.h"
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"

#include "platform/base/ProgramOptions.h"
#include "platform/base/TimeZone.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

const char kUsage[] = "Usage: tessvik-server --data FOLDER [--listen ADDRESS] [--port N] [--cert FILE --key FILE]\n"
                      "                      [--log FILE] [--threads N] [--statement-limit S] [--session-workers N]\n"
                      "                      [--long-workers N] [--operator-long-calls N] [--memory-budget MB]\n"
                      "       tessvik-server --config FILE [options]\n"
                      "  --data FOLDER    the data folder (databases and master.mdf)\n"
                      "  --listen ADDRESS address to listen on (default 127.0.0.1)\n"
                      "  --port N         port (default 210; 0: any free port)\n"
                      "  --cert, --key    PEM certificate and key: HTTPS instead of HTTP\n"
                      "  --log FILE       request log (default: standard error)\n"
                      "  --threads N      worker threads (default 8)\n"
                      "  --statement-limit S  seconds the statements of one call may run (default 300)\n"
                      "  --session-workers N  workers one session holds at once (default 2)\n"
                      "  --long-workers N     workers beside the threads for calls past a second (default 6)\n"
                      "  --operator-long-calls N  such calls of one operator or cloud account (default 2)\n"
                      "  --memory-budget MB   memory for requests and answers held at once (default 1024)\n"
                      "  --config FILE    an ini file whose [Server] keys give the same options\n"
                      "  --help, --version\n";

// Blocked in every thread, so that only the wait below receives them.
sigset_t StopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    return stopSignals;
}

// A run folder holds the shipped files until a first start attaches them, as
// the standalone connect does: the shop database and, for a cloud directory,
// PV_YUNINFO. Also reads the catalogue once: a damaged one is reported with
// its file. An attached database whose file is gone is named by the start
// and the others are served.
bool AttachShippedDatabase(const SqlServer &server, const QString &name, const QString &file, QString &error)
{
    try {
        if (server.databases().contains(name, Qt::CaseInsensitive)
            || !QFileInfo::exists(server.dataFolder() + QLatin1Char('/') + file))
            return true;
        server.attachDatabase(name, file);
        return true;
    } catch (const SqlError &e) {
        error = e.text();   // names the file or the folder
        return false;
    }
}

bool AttachShippedDatabases(const QString &dataFolder, QString &error)
{
    const SqlServer server(dataFolder);
    return AttachShippedDatabase(server, ShopDatabase::kName, ShopDatabase::kShippedFile, error)
           && AttachShippedDatabase(server, DirectoryDatabase::kName, DirectoryDatabase::kShippedFile, error);
}

// Why the start stopped, on the console and in the log, where the one who
// looks for a silent server looks first.
int StartStopped(const ServerConfig &config, const QString &error)
{
    std::fprintf(stderr, "tessvik-server: %s\n", qPrintable(error));
    if (!config.logFile.isEmpty()) {
        RequestLog log;
        if (log.Open(config.logFile))
            log.Write(QStringLiteral("cannot start: ") + error);
    }
    return 1;
}
}

int main(int argc, char *argv[])
{
    CacheLocalTimeZone();
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    QCoreApplication app(argc, argv);

    if (const auto status = AnswerHelpOrVersion(app.arguments().mid(1), kUsage, "tessvik-server " TESSVIK_VERSION))
        return *status;
    ServerConfig config;
    QString error;
    if (!ParseServerConfig(app.arguments().mid(1), config, error))
        return RefuseOptions(QStringLiteral("tessvik-server: ") + error, kUsage);
    ShopDatabase::RegisterRoutines();
    if (!AttachShippedDatabases(config.dataFolder, error))
        return StartStopped(config, error);
    AppServer server(config);
    if (!server.Start(error))
        return StartStopped(config, error);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
