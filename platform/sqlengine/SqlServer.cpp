/*
 * Keeps a data folder of SQLite database files listed in a catalogue file, master.mdf, whose
 * sysdatabases table maps each database name to a file path relative to the folder. Each call that
 * reads or writes the catalogue opens it afresh through openMaster. openMaster creates the folder
 * and table on first use and turns a failure into a message about the folder, its permissions, the
 * disk or damage. connect maps a name to its file, refuses a damaged file, and builds a
 * SqlConnection for it. attachDatabase and createDatabase check the name and the file before
 * adding a catalogue row. databaseFileState judges a file from its 100-byte header, asking SQLite
 * itself only when the file looks cut short.
 */
#include "platform/sqlengine/SqlServer.h"

#include "platform/sqlengine/DatabaseFileHead.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqliteValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The catalogue's own entry, the row with dbid 1; callers compare names to it without regard to
// case.
const QLatin1String kMaster("master");

// A plain SQLite handle on one file, closed with the object.
class RawDatabase {
public:
    // A failed open throws an error built from the handle; the busy timeout makes calls wait for
    // locks held by other connections instead of failing at once.
    RawDatabase(const QString &file, int flags)
    {
        const QByteArray path = file.toUtf8();
        if (sqlite3_open_v2(path.constData(), &db_, flags, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot open \"%1\"").arg(file));
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~RawDatabase() { sqlite3_close_v2(db_); }
    // Closing this handle then neither checkpoints nor deletes the WAL, so a check run through it
    // leaves the files beside the database as they were.
    void keepWalOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // sqlite3_exec runs every statement in the text, which lets one call both create the catalogue
    // table and insert its first row.
    void exec(const char *sql, const QString &context)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(context);
    }

    // The rows of a statement with positional parameters.
    QList<QVariantList> rows(const char *sql, const QVariantList &params = {},
                             const QString &context = QStringLiteral("Cannot use the server catalogue"))
    {
        // Parameters bind from position 1 to match ?1, ?2 in the SQL. A statement without result
        // rows, such as an INSERT, returns an empty list. Any step result other than SQLITE_DONE
        // throws only after the statement is finalized.
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail(context);
        for (int i = 0; i < params.size(); ++i)
            BindToSqlite(stmt, i + 1, params[i]);
        QList<QVariantList> out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row.append(ColumnFromSqlite(stmt, c));
            out.append(row);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(context);
        return out;
    }

private:
    // The error is read from the handle, so fail must come straight after the SQLite call that
    // went wrong.
    [[noreturn]] void fail(const QString &context) { throw SqliteError(db_, ErrorKind::Failure, context); }

    sqlite3 *db_ = nullptr;
};

// One file under two names: the same device and inode (a hard link, or a
// symbolic one resolved).
bool SameFile(const QString &a, const QString &b)
{
    // If either path cannot be stat'ed the answer is false, so a missing file never matches
    // another.
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// Rejects a blank name, one longer than the catalogue's 128-character column, and any name holding
// whitespace or a listed character. For example "sales_2" passes, while "sales 2" and "a/b" fail.
// With no slashes allowed, createDatabase's name + ".mdf" stays directly in the data folder.
bool validDatabaseName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\"/\\[].:*?<>|'");
    if (name.trimmed().isEmpty() || name.size() > 128)
        return false;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.isSpace())
            return false;
    return true;
}

}   // namespace

// Keys are trimmed and lowercased and unknown keys are ignored. QMap walks its keys in sorted
// order, so when "Database" and "database" are both given, "database" comes later and wins.
ConnectionParams ConnectionParams::fromNamed(const QMap<QString, QString> &named)
{
    ConnectionParams params;
    for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
        const QString key = it.key().trimmed().toLower();
        if (key == QLatin1String("hostname"))
            params.host = it.value();
        else if (key == QLatin1String("user_name") || key == QLatin1String("username"))
            params.user = it.value();
        else if (key == QLatin1String("password"))
            params.password = it.value();
        else if (key == QLatin1String("database"))
            params.database = it.value();
    }
    return params;
}

// The folder is made absolute and cleaned once, so masterFile and the paths built by appending to
// it agree with one another.
SqlServer::SqlServer(QString dataFolder, const RoutineCatalog *routines)
    : dataFolder_(QDir::cleanPath(QDir(dataFolder).absolutePath())), routines_(routines)
{
}

QString SqlServer::masterFile() const
{
    return dataFolder_ + QStringLiteral("/master.mdf");
}

// The host is trimmed and lowercased first, so "LOCALHOST " and an empty host both count as local.
// Any other name or address is refused, including the machine's own name.
bool SqlServer::isLocalHost(const QString &host)
{
    static const QStringList local{QString(),
                                   QStringLiteral("."),
                                   QStringLiteral("(local)"),
                                   QStringLiteral("localhost"),
                                   QStringLiteral("127.0.0.1"),
                                   QStringLiteral("::1")};
    return local.contains(host.trimmed().toLower());
}

namespace {

// The page size of a database header, 0 when it is not a valid one.
quint32 headerPageSize(const QByteArray &header)
{
    // The page size is a big-endian 16-bit field at byte 16, where 1 stands for 65536. Any other
    // value must be a power of two from 512 to 32768: 4096 & 4095 is 0 and passes, while 3000
    // gives 0. The caller has already made sure the header holds 100 bytes.
    const quint32 size = qFromBigEndian<quint16>(header.constData() + 16);
    if (size == 1)
        return 65536;
    return size >= 512 && size <= 32768 && (size & (size - 1)) == 0 ? size : 0;
}

bool Accessible(const QString &path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

bool DiskFull(const QString &folder)
{
    struct statvfs disk { };
    // Full means no blocks left for unprivileged use; if statvfs fails, the disk is not reported
    // full.
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0;
}

// Why the catalogue did not open, named as the operator can mend it: the
// folder missing or not writable, the file not writable, a full disk; the
// catalogue is called damaged only when SQLite finds it so.
SqlError CatalogueFailure(const QString &dataFolder, const QString &masterFile, const SqlError &error)
{
    // The first matching cause wins, from folder to file to disk to damage, so a folder that
    // cannot be written is reported even when SQLite gave another error. If none applies, the
    // original error passes through.
    if (!QFileInfo(dataFolder).isDir())
        return SqlError(QStringLiteral("The data folder \"%1\" is missing").arg(dataFolder));
    if (!Accessible(dataFolder, W_OK | X_OK))
        return SqlError(QStringLiteral("The data folder \"%1\" cannot be written").arg(dataFolder));
    if (QFileInfo::exists(masterFile) && !Accessible(masterFile, R_OK | W_OK))
        return SqlError(QStringLiteral("The server catalogue \"%1\" cannot be read and written").arg(masterFile));
    // Masking with 0xff reduces an extended SQLite result code to its primary code, so extended
    // variants of SQLITE_FULL also match.
    if ((error.code() & 0xff) == SQLITE_FULL || DiskFull(dataFolder))
        return SqlError(QStringLiteral("The disk of the data folder \"%1\" is full").arg(dataFolder));
    if (error.kind() == ErrorKind::Damaged)
        return SqlError(QStringLiteral("The server catalogue is damaged: \"%1\"").arg(masterFile), ErrorKind::Damaged);
    return error;
}

std::unique_ptr<RawDatabase> openMasterFile(const QString &dataFolder, const QString &masterFile)
{
    if (!QDir().mkpath(dataFolder))
        throw SqlError(QStringLiteral("Cannot make the data folder \"%1\"").arg(dataFolder));
    // An empty file is a catalogue not filled yet; anything else must be whole.
    if (QFileInfo(masterFile).size() > 0 && SqlServer::databaseFileState(masterFile) == DatabaseFileState::Damaged)
        throw SqlError(QStringLiteral("The server catalogue is damaged: \"%1\"").arg(masterFile), ErrorKind::Damaged);
    const QString context = QStringLiteral("Cannot open the server catalogue \"%1\"").arg(masterFile);
    // SQLITE_OPEN_CREATE makes an empty catalogue file when none exists yet.
    auto master = std::make_unique<RawDatabase>(masterFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // synchronous is a per-connection setting, so it is set on every open, not only on the first.
    master->exec("PRAGMA synchronous=FULL", context);
    // Written only the first time, so that connecting takes no write lock.
    if (!master->rows("SELECT 1 FROM sqlite_schema WHERE name = 'sysdatabases'", {}, context).isEmpty())
        return master;
    // WAL mode is stored in the database file, so later opens need not set it again.
    master->exec("PRAGMA journal_mode=WAL", context);
    // IF NOT EXISTS and INSERT OR IGNORE let a first run cut short between the two steps run again
    // without error. The NOCASE collation on the unique name makes "Sales" and "sales" the same
    // database.
    master->exec("CREATE TABLE IF NOT EXISTS sysdatabases(dbid INTEGER PRIMARY KEY, "
                 "name NVARCHAR(128) COLLATE NOCASE NOT NULL UNIQUE, filename NVARCHAR(260) NOT NULL, "
                 "crdate DATETIME);"
                 "INSERT OR IGNORE INTO sysdatabases(dbid, name, filename, crdate) "
                 "VALUES(1, 'master', 'master.mdf', strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))",
                 QStringLiteral("Cannot prepare the server catalogue"));
    return master;
}

// Opens the server catalogue, making the data folder and master.mdf with
// its sysdatabases table on first use.
std::unique_ptr<RawDatabase> openMaster(const QString &dataFolder, const QString &masterFile)
{
    try {
        // Any SqlError raised while opening is replaced by the diagnosis of CatalogueFailure.
        return openMasterFile(dataFolder, masterFile);
    } catch (const SqlError &error) {
        throw CatalogueFailure(dataFolder, masterFile, error);
    }
}

// A checkpoint cut short (a full disk, a crash) leaves the main file shorter
// than its header says while the WAL beside it still holds the missing
// pages, which SQLite reads from there: such a file is judged by SQLite's
// own check. The check's handle leaves the WAL as it finds it.
bool WholeWithItsWal(const QString &file)
{
    // With no WAL, or an empty one, a cut file has nowhere to hold its missing pages, so it is
    // judged damaged.
    if (QFileInfo(file + QStringLiteral("-wal")).size() <= 0)
        return false;
    try {
        RawDatabase database(file, SQLITE_OPEN_READWRITE);
        database.keepWalOnClose();
        const QList<QVariantList> check = database.rows("PRAGMA quick_check");
        // quick_check returns the single row "ok" when it finds nothing wrong; a list of problems,
        // or an error while opening or checking, counts as not whole.
        return check.size() == 1 && check[0].value(0).toString() == QLatin1String("ok");
    } catch (const SqlError &) {
        return false;
    }
}

}   // namespace

std::unique_ptr<SqlConnection> SqlServer::connect(const ConnectionParams &params) const
{
    // A remote host is refused before the catalogue is touched.
    if (!isLocalHost(params.host))
        throw SqlError(QStringLiteral("The database engine serves only this computer, not \"%1\".").arg(params.host));
    return connect(params.database);
}

std::unique_ptr<SqlConnection> SqlServer::connect(const QString &database) const
{
    // A blank name means the catalogue itself.
    const QString name = database.trimmed().isEmpty() ? QString(kMaster) : database.trimmed();
    // Called only for its effects: creating the folder and catalogue, or throwing a diagnosed
    // error. The handle is dropped at once and databaseFile opens its own.
    openMaster(dataFolder_, masterFile());
    const QString file = databaseFile(name);
    // An empty path means the catalogue has no row for the name.
    if (file.isEmpty())
        throw SqlError(
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(name));
    // Only a damaged file is refused here; Missing and NotWritable files go on to the connection.
    if (databaseFileState(file) == DatabaseFileState::Damaged)
        throw SqlError(QStringLiteral("Cannot open database \"%1\": the file \"%2\" is damaged.").arg(name, file),
                       ErrorKind::Damaged);
    // Only "master" gets one fixed spelling. Since the lookup ignores case, "SALES" finds the row
    // "Sales", but the connection keeps "SALES".
    const QString canonicalName = name.compare(kMaster, Qt::CaseInsensitive) == 0 ? QString(kMaster) : name;
    return std::unique_ptr<SqlConnection>(new SqlConnection(*this, canonicalName, file));
}

DatabaseFileState SqlServer::databaseFileState(const QString &file)
{
    if (!QFileInfo::exists(file))
        return DatabaseFileState::Missing;
    // A file that cannot be opened, or only for reading, is reported before its header is
    // examined.
    const DatabaseFileHead head = ReadDatabaseFileHead(file);
    if (!head.opened || !head.writable)
        return DatabaseFileState::NotWritable;
    // The length 16 takes in the NUL after the 15 visible characters, so the whole magic string of
    // the format is compared.
    static const QByteArray kMagic("SQLite format 3", 16);
    const QByteArray &header = head.header;
    // The 100-byte minimum also keeps the later reads, up to byte 96, inside the buffer.
    if (header.size() < 100 || !header.startsWith(kMagic))
        return DatabaseFileState::Damaged;
    const quint32 pageSize = headerPageSize(header);
    if (pageSize == 0)
        return DatabaseFileState::Damaged;
    // The page count of the header holds only when its check field matches the change counter.
    const quint32 changeCounter = qFromBigEndian<quint32>(header.constData() + 24);
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    const bool pagesValid = pages > 0 && qFromBigEndian<quint32>(header.constData() + 92) == changeCounter;
    // With a 4096-byte page and a valid count of 10 pages, a 32768-byte file is cut because it
    // needs 40960 bytes. The qint64 cast keeps pages × pageSize from overflowing 32 bits. A file
    // longer than its header says is not counted as cut.
    const bool cut = head.size % pageSize != 0 || (pagesValid && head.size < qint64(pages) * pageSize);
    return cut && !WholeWithItsWal(file) ? DatabaseFileState::Damaged : DatabaseFileState::Usable;
}

bool SqlServer::diskFull() const
{
    return DiskFull(dataFolder_);
}

QStringList SqlServer::databases() const
{
    QStringList names;
    // Rows come in dbid order, so master, at dbid 1, is listed first.
    for (const QVariantList &row :
         openMaster(dataFolder_, masterFile())->rows("SELECT name FROM sysdatabases ORDER BY dbid"))
        names.append(row.value(0).toString());
    return names;
}

QString SqlServer::databaseFile(const QString &name) const
{
    const QList<QVariantList> rows = openMaster(dataFolder_, masterFile())
                                         ->rows("SELECT filename FROM sysdatabases WHERE name = ?1", {name});
    if (rows.isEmpty())
        return {};
    // The catalogue's own row is only a marker; its stored filename is never used.
    if (name.compare(kMaster, Qt::CaseInsensitive) == 0)
        return masterFile();
    // Checked at every opening: the catalogue row is not trusted to stay
    // what attaching wrote.
    return resolveDatabaseFile(rows[0].value(0).toString());
}

QString SqlServer::resolveInDataFolder(const QString &file) const
{
    // Backslashes become slashes so Windows-style relative names work; a relative name resolves
    // against the data folder, while an absolute one is kept as it is.
    const QString path = QDir(dataFolder_).absoluteFilePath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfo info(path);
    if (!info.exists())
        throw SqlError(QStringLiteral("Unable to open the physical file \"%1\". The file does not exist.").arg(file));
    // Canonical paths resolve symbolic links and "..", and the file's own folder must be the data
    // folder itself. So "sub/a.mdf" fails because its folder is …/sub, and a directory fails as
    // well.
    const QString folder = QFileInfo(dataFolder_).canonicalFilePath();
    if (info.canonicalPath() != folder || !info.isFile())
        throw SqlError(QStringLiteral("The file \"%1\" is not in the data folder \"%2\".").arg(file, dataFolder_));
    return info.canonicalFilePath();
}

QString SqlServer::resolveDatabaseFile(const QString &file) const
{
    const QString path = resolveInDataFolder(file);
    // Comparing device and inode also catches a hard link to master.mdf under another name.
    if (SameFile(path, masterFile()))
        throw SqlError(QStringLiteral("The file \"%1\" is the server catalogue, not a database to attach.").arg(file));
    static const QStringList engineFileEndings{QStringLiteral("-wal"), QStringLiteral("-shm"),
                                               QStringLiteral("-journal")};
    // Matching ignores case, so "x.mdf-WAL" is refused too.
    for (const QString &ending : engineFileEndings)
        if (path.endsWith(ending, Qt::CaseInsensitive))
            throw SqlError(
                QStringLiteral("The file \"%1\" is a journal file of the engine, not a database.").arg(file));
    return path;
}

QString SqlServer::attachedNameOf(const QString &path) const
{
    const QList<QVariantList> rows = openMaster(dataFolder_, masterFile())
                                         ->rows("SELECT name, filename FROM sysdatabases WHERE dbid <> 1");
    for (const QVariantList &row : rows) {
        const QFileInfo attached(QDir(dataFolder_).absoluteFilePath(row.value(1).toString()));
        if (attached.exists() && SameFile(attached.filePath(), path))
            return row.value(0).toString();
    }
    return {};
}

void SqlServer::attachDatabase(const QString &name, const QString &file) const
{
    // "master" passes validDatabaseName, so it has to be refused separately here.
    if (!validDatabaseName(name) || name.compare(kMaster, Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("\"%1\" is not a valid database name.").arg(name));
    auto master = openMaster(dataFolder_, masterFile());
    // Because of NOCASE, an existing "Sales" also blocks "SALES".
    if (!master->rows("SELECT 1 FROM sysdatabases WHERE name = ?1", {name}).isEmpty())
        throw SqlError(QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(name));
    const QString path = resolveDatabaseFile(file);
    if (const QString attached = attachedNameOf(path); !attached.isEmpty())
        throw SqlError(QStringLiteral("The file \"%1\" is already attached as database '%2'.").arg(file, attached));
    {
        // The handle is read-only and lives in its own scope, so it is closed before the catalogue
        // row is written.
        RawDatabase candidate(path, SQLITE_OPEN_READONLY);
        const QList<QVariantList> check = candidate.rows(
            "PRAGMA quick_check", {}, QStringLiteral("The file \"%1\" is not a usable database").arg(file));
        // An empty report or a first row other than "ok" counts as damage, and the message quotes
        // that first row.
        if (check.isEmpty() || check[0].value(0).toString() != QLatin1String("ok"))
            throw SqlError(
                QStringLiteral("The file \"%1\" is damaged: %2").arg(file, check.value(0).value(0).toString()),
                ErrorKind::Damaged);
    }
    // The file is stored relative to the data folder, which for a resolved path is its bare file
    // name. crdate takes the same local-time millisecond format as the master row, and dbid is
    // left for SQLite to assign.
    master->rows("INSERT INTO sysdatabases(name, filename, crdate) VALUES(?1, ?2, ?3)",
                 {name, QDir(dataFolder_).relativeFilePath(path),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))});
}

QString SqlServer::createDatabase(const QString &name) const
{
    if (!validDatabaseName(name))
        throw SqlError(QStringLiteral("\"%1\" is not a valid database name.").arg(name));
    // The catalogue opens first so that the folder exists. For the name "master", master.mdf then
    // already exists, and the check below throws.
    openMaster(dataFolder_, masterFile());
    const QString path = dataFolder_ + QLatin1Char('/') + name + QStringLiteral(".mdf");
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("The file \"%1\" already exists.").arg(path));
    {
        // WAL mode is set while creating the file, and the scope closes the handle before
        // attachDatabase checks and registers the file.
        RawDatabase created(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        created.exec("PRAGMA journal_mode=WAL", QStringLiteral("Cannot make the database file"));
    }
    attachDatabase(name, path);
    // The path is returned as built here, not in the canonical form stored by attachDatabase.
    return path;
}
