/*
 * Reads a folder's SQL scripts as UTF-8 text and parses added-column statements with one anchored
 * pattern; both raise SqlError rather than return a partial list.
 */
#include "database/SqlScripts.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Reads the whole file as UTF-8; a file that cannot be opened raises SqlError naming its path.
QString ReadScript(const QDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Cannot read \"%1\"").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

}   // namespace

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

QList<AddedColumn> AddedColumnsOf(const QStringList &lines)
{
    // Group 2 takes an optional double quote and \2 requires the same quote after the name, so C
    // and "C" match while "C alone does not; [^;]* ends captured(0) before the semicolon. For
    // ALTER TABLE T ADD COLUMN "X" INT; the table is T, the column X, the statement everything up
    // to INT.
    static const QRegularExpression shape(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\"?)(\\w+)\\2 [^;]*"));
    QList<AddedColumn> columns;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = shape.match(line);
        if (!match.hasMatch())
            throw SqlError(QStringLiteral("Not a column added to a table: \"%1\"").arg(line));
        columns << AddedColumn{match.captured(1), match.captured(3), match.captured(0)};
    }
    return columns;
}
