/*
 * Turns the engine's view of an attached database file into a short text. DatabaseFileProblem
 * gives the text said to peers. UnusableDatabases gives the lines for the server's own log.
 */
#include "appserver/DatabaseFiles.h"

#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QFileInfo>

namespace {

QString FileProblem(const QString &file)
{
    // Only the file name is used, so the text shows no server folder.
    const QString named = QStringLiteral("the file \"%1\" ").arg(QFileInfo(file).fileName());
    switch (SqlServer::databaseFileState(file)) {
    case DatabaseFileState::Usable:
        return {};
    case DatabaseFileState::Missing:
        return named + QStringLiteral("is missing");
    case DatabaseFileState::NotWritable:
        return named + QStringLiteral("cannot be read and written");
    case DatabaseFileState::Damaged:
        return named + QStringLiteral("is damaged");
    }
    return {};
}

}   // namespace

QString DatabaseFileProblem(const SqlServer &server, const QString &database)
{
    const QString diskFull = QStringLiteral("the disk of the data folder is full");
    try {
        const QString problem = FileProblem(server.databaseFile(database));
        // A full disk is reported only when the file itself looks usable; a missing or damaged
        // file is named first.
        return problem.isEmpty() && server.diskFull() ? diskFull : problem;
    } catch (const SqlError &) {
        // A full disk keeps the catalogue from opening too; the engine's
        // text may name the server's folder.
        return server.diskFull() ? diskFull
                                 : QStringLiteral("its file is missing or not a database file of the data folder");
    }
}

QStringList UnusableDatabases(const SqlServer &server)
{
    QStringList lines;
    // The first entry of databases() is skipped; every other database gets a line when its file
    // has a problem.
    for (const QString &database : server.databases().mid(1)) {
        QString problem;
        try {
            problem = FileProblem(server.databaseFile(database));
        } catch (const SqlError &error) {
            // The engine's own text is kept here, because these lines go only to the server's log.
            problem = error.text();
        }
        if (!problem.isEmpty())
            lines << QStringLiteral("database %1 cannot be opened: %2").arg(database, problem);
    }
    return lines;
}
