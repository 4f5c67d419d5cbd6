#include "database/ShopDatabase.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QFile>

namespace {

QString readScript(const QString &folder, const QString &name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Cannot read \"%1\"").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void ShopDatabase::Build(const SqlServer &server, const QString &sourceFolder, const QString &databaseName)
{
    const QString schema = readScript(sourceFolder, QStringLiteral("schema.sql"));
    const QString views = readScript(sourceFolder, QStringLiteral("views.sql"));
    const QString seed = readScript(sourceFolder, QStringLiteral("seed.sql"));
    server.createDatabase(databaseName);
    auto db = server.connect(databaseName);
    SqlTransaction transaction(*db);
    db->executeNative(schema);
    db->executeNative(views);
    db->execute(seed);
    transaction.commit();
}
