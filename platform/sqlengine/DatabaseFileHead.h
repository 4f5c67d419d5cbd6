#pragma once
#include <QByteArray>
#include <QString>

// The start and the size of a file that may be a live database, read
// through SQLite's own handle of it. A descriptor of our own, once closed,
// would drop every POSIX lock this process holds on the file, SQLite's
// included: another process would then take the database for unused,
// checkpoint it and delete the -wal our connections still write into.
struct DatabaseFileHead {
    bool opened = false;   // false when missing or not readable
    bool writable = false;
    QByteArray header;   // the first 100 bytes, fewer when the file is shorter
    qint64 size = 0;
};

DatabaseFileHead ReadDatabaseFileHead(const QString &file);
