// tessvik-server: the application server of network mode.
//
//   tessvik-server --data RUN/Data [--listen 127.0.0.1] [--port 210]
//                  [--cert cert.pem --key key.pem] [--log Server.log] [--threads 8]
//   tessvik-server --config Server.ini
//
// Runs until SIGTERM or SIGINT, then finishes the running requests and exits.
#include "appserver/AppServer.h"
#include "database/ShopDatabase.h"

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

// Blocked in every thread, so that only the wait below receives them.
sigset_t StopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    return stopSignals;
}

// A run folder holds the shipped file until a first connect attaches it, as
// the standalone connect does.
bool AttachShippedDatabase(const QString &dataFolder, QString &error)
{
    const SqlServer server(dataFolder);
    if (!server.databaseFile(ShopDatabase::kName).isEmpty()
        || !QFileInfo::exists(dataFolder + QLatin1Char('/') + ShopDatabase::kShippedFile))
        return true;
    try {
        server.attachDatabase(ShopDatabase::kName, ShopDatabase::kShippedFile);
        return true;
    } catch (const SqlError &e) {
        error = e.text();
        return false;
    }
}

}

int main(int argc, char *argv[])
{
    CacheLocalTimeZone();
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    QCoreApplication app(argc, argv);

    ServerConfig config;
    QString error;
    if (!ParseServerConfig(app.arguments().mid(1), config, error)) {
        std::fprintf(stderr, "tessvik-server: %s\n", qPrintable(error));
        return 2;
    }
    ShopDatabase::RegisterRoutines();
    if (!AttachShippedDatabase(config.dataFolder, error)) {
        std::fprintf(stderr, "tessvik-server: %s\n", qPrintable(error));
        return 1;
    }
    AppServer server(config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "tessvik-server: %s\n", qPrintable(error));
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
