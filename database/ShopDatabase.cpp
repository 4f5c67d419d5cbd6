#include "database/ShopDatabase.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QDir>
#include <QFile>

namespace {

QString readScript(const QString &folder, const QString &name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Cannot read \"%1\"").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Every script of a folder, in file-name order, so each part of the
// program adds its objects and rows in files of its own.
QStringList readScripts(const QString &sourceFolder, const QString &kind)
{
    const QDir dir(sourceFolder + QLatin1Char('/') + kind);
    QStringList scripts;
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << readScript(dir.path(), name);
    if (scripts.isEmpty())
        throw SqlError(QStringLiteral("No scripts in \"%1\"").arg(dir.path()));
    return scripts;
}

}  // namespace

void ShopDatabase::Build(const SqlServer &server, const QString &sourceFolder, const QString &databaseName)
{
    const QStringList schema = readScripts(sourceFolder, QStringLiteral("schema"));
    const QStringList views = readScripts(sourceFolder, QStringLiteral("views"));
    const QStringList seed = readScripts(sourceFolder, QStringLiteral("seed"));
    server.createDatabase(databaseName);
    auto db = server.connect(databaseName);
    SqlTransaction transaction(*db);
    for (const QString &script : schema)
        db->executeNative(script);
    for (const QString &script : views)
        db->executeNative(script);
    for (const QString &script : seed)
        db->execute(script);
    transaction.commit();
}

bool ShopDatabase::AttachCopy(const QString &databaseFile, const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    const QString target = dataFolder + QLatin1Char('/') + QLatin1String(kShippedFile);
    if (!QFile::copy(databaseFile, target))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(dataFolder).attachDatabase(QLatin1String(kName), QLatin1String(kShippedFile));
    return true;
}
