#pragma once
#include "platform/sqlengine/Routines.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class SqlConnection;

// What can be told about a database file without reading its pages.
enum class DatabaseFileState {
    Usable,
    Missing,
    NotWritable,
    Damaged,   // not a database, a broken header, or shorter than its header says
};

// The connection parameters of the standalone connect: host, user,
// password and database. The embedded engine serves only this computer and
// needs no login: user and password are accepted and not checked.
struct ConnectionParams {
    QString host;
    QString user;
    QString password;
    QString database;   // empty means "master"

    // From named parameters, names in any letter case: "HostName",
    // "User_Name" or "UserName", "Password", "Database" / "DataBase".
    static ConnectionParams fromNamed(const QMap<QString, QString> &named);
};

// The SQL Server stand-in: a data folder that holds the databases, one
// SQLite file each, and the file "master.mdf" with the table sysdatabases
// listing the attached ones. The virtual database "master" is that file.
//
//   SqlServer server(ProgramPath("Data"));
//   auto master = server.connect({"127.0.0.1", "sa", "", "master"});
//   if (master->query("select 1 from sysdatabases where name='PV_TESSVIK'").rows.isEmpty())
//       master->execute("exec sp_attach_db [PV_TESSVIK], @filename1=N'" + dataPath + "/PV_TESSVIK.mdf'");
//   auto db = server.connect({"127.0.0.1", "sa", "", "PV_TESSVIK"});
//
// A SqlServer is a small value; copies refer to the same folder. Its
// methods may be called from any thread; each connection belongs to one
// thread at a time.
class SqlServer {
public:
    explicit SqlServer(QString dataFolder, const RoutineCatalog *routines = &RoutineCatalog::global());

    const QString &dataFolder() const { return dataFolder_; }
    QString masterFile() const;
    const RoutineCatalog &routines() const { return *routines_; }

    // Opens a connection; raises SqlError for a host other than this
    // computer, a database that is not attached, or a file that is missing,
    // damaged (also cut short) or not a database. A damaged server catalogue
    // is refused as it is, never made anew.
    std::unique_ptr<SqlConnection> connect(const ConnectionParams &params) const;
    std::unique_ptr<SqlConnection> connect(const QString &database) const;

    // Names of the attached databases, "master" first.
    QStringList databases() const;
    // The file of an attached database (absolute); empty when not attached.
    // Raises SqlError when the recorded file is no longer a database file
    // of the data folder (see resolveDatabaseFile).
    QString databaseFile(const QString &name) const;
    // Records a database file of the data folder under a name, after
    // checking that it is an undamaged database (what sp_attach_db does).
    // A path may use "\" or "/"; a relative one is relative to the data folder.
    // Refuses master.mdf, the engine's -wal, -shm and -journal files and a
    // file already attached under another name.
    void attachDatabase(const QString &name, const QString &file) const;
    // Makes an empty database file "<name>.mdf" in the data folder and
    // attaches it; returns its path.
    QString createDatabase(const QString &name) const;

    static DatabaseFileState databaseFileState(const QString &file);
    // Whether the disk of the data folder has no room left (for a program
    // that is not the administrator's): the cause to name when a write or
    // an opening failed there.
    bool diskFull() const;

    // True for the names that mean this computer ("", ".", "(local)",
    // "localhost", "127.0.0.1", "::1").
    static bool isLocalHost(const QString &host);

private:
    QString resolveInDataFolder(const QString &file) const;
    // The canonical path of a file of the data folder that may be opened as
    // a database: not master.mdf, not a journal file.
    QString resolveDatabaseFile(const QString &file) const;
    // The name a file (canonical path) is attached under; empty when none.
    QString attachedNameOf(const QString &path) const;

    QString dataFolder_;
    const RoutineCatalog *routines_;
};
