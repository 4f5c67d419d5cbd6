#pragma once
#include <QString>
#include <QStringList>

class SqlServer;

// What keeps an attached database's file from opening, judged from its
// header and length (and, for a file a checkpoint left short, SQLite's
// quick check): "the file "X.mdf" is damaged", "... is missing", "... cannot
// be written", or, for a file that looks whole, "the disk of the data folder
// is full"; empty when nothing is seen. Said to peers: the file is named
// without the server's folder.
QString DatabaseFileProblem(const SqlServer &server, const QString &database);

// For the server's own log, one line for each attached database that cannot
// be opened: "database X cannot be opened: the file ...".
QStringList UnusableDatabases(const SqlServer &server);
