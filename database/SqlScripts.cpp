#include "database/SqlScripts.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QDir>
#include <QFile>

namespace {

QString ReadScript(const QDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Cannot read \"%1\"").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QStringList ReadSqlScripts(const QString &folder)
{
    const QDir dir(folder);
    QStringList scripts;
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << ReadScript(dir, name);
    if (scripts.isEmpty())
        throw SqlError(QStringLiteral("No scripts in \"%1\"").arg(dir.path()));
    return scripts;
}
