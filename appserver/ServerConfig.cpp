/*
 * Builds a ServerConfig from arguments given as "--name value" pairs, where "--config" reads the
 * [Server] section of an ini file. File keys and options gather into two maps keyed by ini key;
 * the options then overwrite the file's values, whatever their order on the command line. Apply
 * parses each number within its range, checks that TLS has both files and that the data folder
 * exists, and stops at the first bad setting with its reason.
 */
#include "appserver/ServerConfig.h"

#include "platform/base/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

// Option name (without "--") -> ini key of [Server].
const QMap<QString, QString> &Keys()
{
    // Serves both as the list of ini keys read from a file and as the lookup from an option name,
    // so a setting unknown here is refused as an option and ignored in a file.
    static const QMap<QString, QString> keys{
        {QStringLiteral("data"), QStringLiteral("Data")},
        {QStringLiteral("listen"), QStringLiteral("Listen")},
        {QStringLiteral("port"), QStringLiteral("Port")},
        {QStringLiteral("cert"), QStringLiteral("Cert")},
        {QStringLiteral("key"), QStringLiteral("Key")},
        {QStringLiteral("log"), QStringLiteral("Log")},
        {QStringLiteral("threads"), QStringLiteral("Threads")},
        {QStringLiteral("statement-limit"), QStringLiteral("StatementLimit")},
        {QStringLiteral("session-workers"), QStringLiteral("SessionWorkers")},
        {QStringLiteral("long-workers"), QStringLiteral("LongWorkers")},
        {QStringLiteral("operator-long-calls"), QStringLiteral("OperatorLongCalls")},
        {QStringLiteral("memory-budget"), QStringLiteral("MemoryBudget")},
    };
    return keys;
}

bool ReadConfigFile(const QString &file, QMap<QString, QString> &values, QString &error)
{
    if (!QFileInfo(file).isFile()) {
        error = QStringLiteral("configuration file not found: ") + file;
        return false;
    }
    const IniFile ini(file);
    // Read as empty, such a file would start a server its keys never meant.
    if (ini.IsDamaged()) {
        error = QStringLiteral("the configuration file is not a text file: ") + file;
        return false;
    }
    const QDir base = QFileInfo(file).absoluteDir();
    // Iterating a QMap yields its values, the ini keys; an empty or absent key leaves the default
    // untouched.
    for (const QString &key : Keys()) {
        const QString value = ini.ReadString(QStringLiteral("Server"), key, QString());
        if (value.isEmpty())
            continue;
        // Relative paths in a file are taken from the file's own folder, not the current
        // directory: Data=db in conf/server.ini becomes the absolute path of conf/db.
        const bool isPath = key == QLatin1String("Data") || key == QLatin1String("Cert") || key == QLatin1String("Key")
                            || key == QLatin1String("Log");
        values.insert(key, isPath ? base.absoluteFilePath(value) : value);
    }
    return true;
}

// toInt fails on non-numeric or overflowing text, and out keeps its old value on any failure; for
// example, "70000" as a port fails against the high bound 65535.
bool ParseNumber(const QString &text, int low, int high, int &out)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A number setting when given; false with the reason when out of its range.
bool ApplyNumber(const QMap<QString, QString> &values, const char *key, int low, int high, int &out,
                 const QString &what, QString &error)
{
    const QString text = values.value(QLatin1String(key));
    // A key absent from the map gives a null string and keeps the default; an empty value given as
    // an option is not null and fails parsing.
    if (text.isNull() || ParseNumber(text, low, high, out))
        return true;
    error = what + QStringLiteral(": ") + text;
    return false;
}

bool Apply(const QMap<QString, QString> &values, ServerConfig &config, QString &error)
{
    config.dataFolder = values.value(QStringLiteral("Data"), config.dataFolder);
    config.host = values.value(QStringLiteral("Listen"), config.host);
    config.certFile = values.value(QStringLiteral("Cert"), config.certFile);
    config.keyFile = values.value(QStringLiteral("Key"), config.keyFile);
    config.logFile = values.value(QStringLiteral("Log"), config.logFile);
    if (values.contains(QStringLiteral("Port"))
        && !ParseNumber(values[QStringLiteral("Port")], 0, 65535, config.port)) {
        error = QStringLiteral("bad port: ") + values[QStringLiteral("Port")];
        return false;
    }
    if (values.contains(QStringLiteral("Threads"))
        && !ParseNumber(values[QStringLiteral("Threads")], 1, 256, config.threads)) {
        error = QStringLiteral("bad thread count: ") + values[QStringLiteral("Threads")];
        return false;
    }
    // Seeded from the current limit, so an absent key keeps the default; the accepted range is 1
    // to 86400 seconds.
    int seconds = int(config.statementLimit.count());
    if (values.contains(QStringLiteral("StatementLimit"))
        && !ParseNumber(values[QStringLiteral("StatementLimit")], 1, 24 * 3600, seconds)) {
        error = QStringLiteral("bad statement limit (seconds): ") + values[QStringLiteral("StatementLimit")];
        return false;
    }
    config.statementLimit = std::chrono::seconds(seconds);
    int budgetMegabytes = int(config.limits.memoryBudgetBytes >> 20);
    // The chain stops at the first failing setting, leaving later ones unapplied while earlier
    // ones are already written into config.
    if (!ApplyNumber(values, "SessionWorkers", 1, 256, config.limits.workersPerSession,
                     QStringLiteral("bad worker count of a session"), error)
        || !ApplyNumber(values, "LongWorkers", 1, 256, config.limits.longWorkers,
                        QStringLiteral("bad worker count for long calls"), error)
        || !ApplyNumber(values, "OperatorLongCalls", 1, 256, config.limits.longCallsPerOwner,
                        QStringLiteral("bad count of long calls of an operator"), error)
        || !ApplyNumber(values, "MemoryBudget", 16, 1024 * 1024, budgetMegabytes,
                        QStringLiteral("bad memory budget (MB)"), error))
        return false;
    // Megabytes to bytes by a shift of 20: 512 becomes 536870912.
    config.limits.memoryBudgetBytes = qsizetype(budgetMegabytes) << 20;
    // Either both TLS files or neither; one alone is refused.
    if (config.certFile.isEmpty() != config.keyFile.isEmpty()) {
        error = QStringLiteral("TLS needs both a certificate and a key");
        return false;
    }
    // Paths given as options are used as given, so a relative data folder is resolved against the
    // current directory here.
    if (config.dataFolder.isEmpty() || !QFileInfo(config.dataFolder).isDir()) {
        error = QStringLiteral("data folder not found: ") + config.dataFolder;
        return false;
    }
    return true;
}

}

bool ParseServerConfig(const QStringList &arguments, ServerConfig &config, QString &error)
{
    QMap<QString, QString> fromFile;
    QMap<QString, QString> fromOptions;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString option = arguments[i];
        // Every option needs a following value, so a trailing name alone is refused.
        if (!option.startsWith(QLatin1String("--")) || i + 1 >= arguments.size()) {
            error = QStringLiteral("bad option: ") + option;
            return false;
        }
        const QString name = option.mid(2);
        const QString value = arguments[++i];
        // A file is read when its option is met; a later "--config" overwrites keys that an
        // earlier one set.
        if (name == QLatin1String("config")) {
            if (!ReadConfigFile(value, fromFile, error))
                return false;
        } else if (Keys().contains(name)) {
            fromOptions.insert(Keys()[name], value);
        } else {
            error = QStringLiteral("unknown option: ") + option;
            return false;
        }
    }
    // Options overwrite file values regardless of where "--config" stood among them.
    for (auto it = fromOptions.cbegin(); it != fromOptions.cend(); ++it)
        fromFile.insert(it.key(), it.value());
    return Apply(fromFile, config, error);
}
