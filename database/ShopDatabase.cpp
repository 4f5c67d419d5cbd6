#include "database/ShopDatabase.h"
#include "database/SqlScripts.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList readScripts(const QString &sourceFolder, const QString &kind)
{
    return ReadSqlScripts(sourceFolder + QLatin1Char('/') + kind);
}

// The default receipt templates: templates/<print view>.rpt, files of the
// program's own template designer, named in the store like the view's print
// module, or filling the empty row of that ID the seed made.
void addDefaultTemplates(SqlConnection &db, const QString &sourceFolder)
{
    const QDir dir(sourceFolder + QStringLiteral("/templates"));
    for (const QString &name : dir.entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw SqlError(QStringLiteral("Cannot read \"%1\"").arg(file.fileName()));
        const QString view = QFileInfo(name).completeBaseName();
        const SqlParameters values{{QStringLiteral("view"), view}, {QStringLiteral("Bobvalue1"), file.readAll()}};
        // A system template the seed names ahead, still without bytes, gets them.
        const QString fill = QStringLiteral("update T_F_PRINT set data=:Bobvalue1 where ID=:view and data is null");
        if (db.execute(fill, values).rowsAffected > 0)
            continue;
        // Shown as the module: the print module's name, as the edit dialog stores it.
        db.execute(QStringLiteral("insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) select :view, :view, "
                                  "isnull(max(NAME), :view), isnull(max(NAME), :view), 1, :Bobvalue1 from T_F_PRINTMOD "
                                  "where MOD=:view"),
                   values);
    }
}

}   // namespace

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
    addDefaultTemplates(*db, sourceFolder);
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
