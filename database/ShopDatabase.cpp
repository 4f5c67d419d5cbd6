#include "database/ShopDatabase.h"
#include "database/SqlScripts.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QDir>
#include <QFile>

namespace {

QStringList readScripts(const QString &sourceFolder, const QString &kind)
{
    return ReadSqlScripts(sourceFolder + QLatin1Char('/') + kind);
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
