/*
 * Recognizes and carries out three maintenance batches: BACKUP DATABASE ... TO DISK, RESTORE
 * FILELISTONLY, and a restore framed by ALTER DATABASE ... SET OFFLINE and SET ONLINE.
 * ParseMaintenanceStatement strips a leading set nocount and returns nothing unless the text
 * starts with BACKUP, RESTORE or ALTER. It then walks the tokens with TokenCursor and requires the
 * whole batch to match one form to its end. WriteBackupFile copies a live connection into a
 * temporary file, marks and checks it, and renames it into place. BackupFileList and
 * RestoreBackupFile reopen the file through openCheckedBackup first.
 */
#include "platform/sqlengine/Maintenance.h"

#include "platform/sqlengine/DatabaseFileHead.h"
#include "platform/sqlengine/SqliteValues.h"
#include "platform/sqlengine/Tokenizer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <sqlite3.h>

namespace {

// Marks a file as a backup of this engine ("TSVK" in the header's application id).
constexpr quint32 kBackupApplicationId = 0x5453564B;

// Reads tokens in order. The take functions advance only on a match and report whether they did.
// The expect functions throw a Syntax SqlError naming what was wanted and the token found, or "the
// end".
class TokenCursor {
public:
    explicit TokenCursor(const QString &tsql) : tokens_(TokenizeSql(tsql)) { }

    bool atEnd() const { return at_ >= tokens_.size(); }
    bool nextIsWord(const char *word) const { return !atEnd() && tokens_[at_].isWord(word); }
    bool takeWord(const char *word)
    {
        if (!nextIsWord(word))
            return false;
        ++at_;
        return true;
    }
    bool takeSymbol(const char *symbol)
    {
        if (atEnd() || !tokens_[at_].isSymbol(symbol))
            return false;
        ++at_;
        return true;
    }
    void expectWord(const char *word)
    {
        if (!takeWord(word))
            fail(QString::fromLatin1(word));
    }
    void expectSymbol(const char *symbol)
    {
        if (!takeSymbol(symbol))
            fail(QString::fromLatin1(symbol));
    }
    QString expect(SqlToken::Kind kind, const char *what)
    {
        if (atEnd() || tokens_[at_].kind != kind)
            fail(QString::fromLatin1(what));
        return tokens_[at_++].text;
    }
    QString databaseName()
    {
        if (!atEnd() && (tokens_[at_].kind == SqlToken::Name || tokens_[at_].kind == SqlToken::Word))
            return tokens_[at_++].text;
        fail(QStringLiteral("a database name"));
    }
    // "= 'text'" after a keyword, "\" read as "/".
    QString assignedPath()
    {
        expectSymbol("=");
        // "'a\b.bak'" becomes "a/b.bak".
        return expect(SqlToken::String, "a quoted file name").replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    [[noreturn]] void fail(const QString &expected) const
    {
        const QString found = atEnd() ? QStringLiteral("the end") : QStringLiteral("'%1'").arg(tokens_[at_].text);
        throw SqlError(QStringLiteral("Incorrect syntax near %1: %2 expected.").arg(found, expected),
                       ErrorKind::Syntax);
    }

private:
    QList<SqlToken> tokens_;
    int at_ = 0;
};

// Reads "= number" and drops it. STATS and FILE both pass through here, so their values have no
// effect.
void takeStatsOption(TokenCursor &cursor)
{
    cursor.expectSymbol("=");
    cursor.expect(SqlToken::Number, "a number");
}

void parseBackupOptions(TokenCursor &cursor)
{
    if (!cursor.takeWord("WITH"))
        return;
    // Options are separated by commas. The loop ends at the first token that is not a comma, and
    // the caller checks what follows.
    do {
        if (cursor.takeWord("STATS"))
            takeStatsOption(cursor);
        else if (!cursor.takeWord("INIT") && !cursor.takeWord("NOUNLOAD") && !cursor.takeWord("NOSKIP")
                 && !cursor.takeWord("NOFORMAT"))
            cursor.fail(QStringLiteral("a backup option (INIT, NOUNLOAD, NOSKIP, NOFORMAT, STATS)"));
    } while (cursor.takeSymbol(","));
}

void parseMove(TokenCursor &cursor, MaintenanceStatement &restore)
{
    const QString logical = cursor.expect(SqlToken::String, "a quoted logical name");
    cursor.expectWord("TO");
    const QString target = cursor.expect(SqlToken::String, "a quoted file name")
                               .replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Logical names are compared case-insensitively. A second MOVE for the same name overwrites
    // the earlier target.
    if (logical.compare(QLatin1String(kBackupDataLogicalName), Qt::CaseInsensitive) == 0)
        restore.dataMove = target;
    else if (logical.compare(QLatin1String(kBackupLogLogicalName), Qt::CaseInsensitive) == 0)
        restore.logMove = target;
    else
        throw SqlError(QStringLiteral("Logical file '%1' is not part of the backup.").arg(logical));
}

void parseRestoreOptions(TokenCursor &cursor, MaintenanceStatement &restore)
{
    cursor.expectWord("WITH");
    do {
        if (cursor.takeWord("STATS") || cursor.takeWord("FILE"))
            takeStatsOption(cursor);
        else if (cursor.takeWord("MOVE"))
            parseMove(cursor, restore);
        else if (!cursor.takeWord("NOUNLOAD") && !cursor.takeWord("REPLACE") && !cursor.takeWord("RECOVERY"))
            cursor.fail(QStringLiteral("a restore option (FILE, NOUNLOAD, REPLACE, STATS, RECOVERY, MOVE)"));
    } while (cursor.takeSymbol(","));
    // This is checked after all options are read, so MOVE may come anywhere in the list.
    if (restore.dataMove.isEmpty() || restore.logMove.isEmpty())
        throw SqlError(QStringLiteral("RESTORE needs MOVE for both '%1' and '%2'.")
                           .arg(QLatin1String(kBackupDataLogicalName), QLatin1String(kBackupLogLogicalName)));
}

// "ALTER DATABASE [N] SET OFFLINE WITH ROLLBACK IMMEDIATE" or "... SET ONLINE".
void parseAlterDatabase(TokenCursor &cursor, const QString &database, bool offline)
{
    // The semicolon between statements is optional.
    cursor.takeSymbol(";");
    cursor.expectWord("ALTER");
    cursor.expectWord("DATABASE");
    if (cursor.databaseName().compare(database, Qt::CaseInsensitive) != 0)
        throw SqlError(QStringLiteral("The restore batch names more than one database."));
    cursor.expectWord("SET");
    if (!offline) {
        cursor.expectWord("ONLINE");
        return;
    }
    cursor.expectWord("OFFLINE");
    cursor.expectWord("WITH");
    cursor.expectWord("ROLLBACK");
    cursor.expectWord("IMMEDIATE");
}

MaintenanceStatement parseRestoreBatch(TokenCursor &cursor)
{
    cursor.expectWord("ALTER");
    cursor.expectWord("DATABASE");
    // The first ALTER names the database. The RESTORE and the closing ALTER must name the same
    // one, ignoring case.
    MaintenanceStatement restore{MaintenanceStatement::Restore, cursor.databaseName(), {}, {}, {}};
    cursor.expectWord("SET");
    cursor.expectWord("OFFLINE");
    cursor.expectWord("WITH");
    cursor.expectWord("ROLLBACK");
    cursor.expectWord("IMMEDIATE");
    cursor.takeSymbol(";");
    cursor.expectWord("RESTORE");
    cursor.expectWord("DATABASE");
    if (cursor.databaseName().compare(restore.database, Qt::CaseInsensitive) != 0)
        throw SqlError(QStringLiteral("The restore batch names more than one database."));
    cursor.expectWord("FROM");
    cursor.expectWord("DISK");
    restore.disk = cursor.assignedPath();
    parseRestoreOptions(cursor, restore);
    parseAlterDatabase(cursor, restore.database, false);
    return restore;
}

MaintenanceStatement parseStatement(TokenCursor &cursor)
{
    // ALTER is only looked at here, not taken, because parseRestoreBatch expects to read it
    // itself.
    if (cursor.nextIsWord("ALTER"))
        return parseRestoreBatch(cursor);
    if (cursor.takeWord("RESTORE")) {
        cursor.expectWord("FILELISTONLY");
        cursor.expectWord("FROM");
        cursor.expectWord("DISK");
        return {MaintenanceStatement::FileListOnly, {}, cursor.assignedPath(), {}, {}};
    }
    cursor.expectWord("BACKUP");
    cursor.expectWord("DATABASE");
    MaintenanceStatement backup{MaintenanceStatement::Backup, cursor.databaseName(), {}, {}, {}};
    cursor.expectWord("TO");
    cursor.expectWord("DISK");
    backup.disk = cursor.assignedPath();
    parseBackupOptions(cursor);
    return backup;
}

// The statement after an optional "set nocount on|off", which the data set puts before every query.
// Whether a text can start with "set" as the pattern below reads it (after
// its blanks; the long s folds to "s"): most batches cannot, and skip it.
bool mayStartWithSet(const QString &tsql)
{
    for (const QChar c : tsql) {
        // Space and the characters tab through carriage return are skipped. The first other
        // character decides the answer.
        if (c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')))
            continue;
        return c == QLatin1Char('s') || c == QLatin1Char('S') || c == QChar(0x017F);
    }
    return false;
}

QStringView withoutNoCount(const QString &tsql)
{
    static const QRegularExpression noCount(QStringLiteral("^\\s*set\\s+nocount\\s+(on|off)\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    // What the data-access layer puts before every query, without the pattern.
    static const QLatin1String usualNoCount("set nocount on ");
    // This matches the exact lowercase prefix with its single trailing space, which avoids the
    // regular expression.
    if (tsql.startsWith(usualNoCount))
        return QStringView(tsql).mid(usualNoCount.size()).trimmed();
    if (!mayStartWithSet(tsql))
        return QStringView(tsql).trimmed();
    const QRegularExpressionMatch match = noCount.match(tsql);
    // The whole match includes the whitespace after on or off. Without a match the text is only
    // trimmed.
    return QStringView(tsql).mid(match.hasMatch() ? match.capturedLength() : 0).trimmed();
}

bool startsWithMaintenanceWord(QStringView text)
{
    for (const char *word : {"BACKUP", "RESTORE", "ALTER"}) {
        const qsizetype n = qsizetype(qstrlen(word));
        // A character must follow the word and must not continue a name. "BACKUP " counts, while
        // "BACKUPS" and a bare "BACKUP" do not.
        if (text.size() > n && text.left(n).compare(QLatin1String(word), Qt::CaseInsensitive) == 0
            && !text[n].isLetterOrNumber() && text[n] != QLatin1Char('_'))
            return true;
    }
    return false;
}

// --- files -------------------------------------------------------------

struct SqliteHandle {
    sqlite3 *db = nullptr;
    SqliteHandle() = default;
    // The handle is move-only, and a moved-from handle holds null. sqlite3_close_v2 does nothing
    // with null, so only one close happens.
    SqliteHandle(SqliteHandle &&other) noexcept : db(std::exchange(other.db, nullptr)) { }
    SqliteHandle &operator=(SqliteHandle &&) = delete;
    ~SqliteHandle() { sqlite3_close_v2(db); }
    [[noreturn]] void fail(const QString &what) const { throw SqliteError(db, ErrorKind::Failure, what); }
    void exec(const char *sql, const QString &what) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(what);
    }
    QString single(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        QString value;
        // Gives the first column of the first row, or an empty text on any failure. Callers
        // comparing it with "ok" therefore treat an error as damage.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }
};

SqliteHandle openFile(const QString &file, int flags, const QString &what)
{
    SqliteHandle handle;
    // sqlite3_open_v2 usually gives a handle even when it fails, so fail can report its error and
    // the destructor closes it.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle.db, flags, nullptr) != SQLITE_OK)
        handle.fail(what);
    // A locked file is waited on for up to 5000 ms before an error.
    sqlite3_busy_timeout(handle.db, 5000);
    return handle;
}

// The whole-file check of a backup: marked as ours, self-contained, and
// passing integrity_check.
SqliteHandle openCheckedBackup(const QString &backup)
{
    const QString refusal = QStringLiteral("The file \"%1\" is not a backup of this engine or is damaged.").arg(backup);
    // The chosen file may be a live database: read through SQLite, which keeps its locks.
    const DatabaseFileHead head = ReadDatabaseFileHead(backup);
    if (!head.opened)
        throw SqlError(QStringLiteral("Cannot open backup device \"%1\".").arg(backup));
    const QByteArray &header = head.header;
    // These are the 100-byte SQLite header with its 16-byte magic string. Bytes 18 and 19 are the
    // write and read format versions, where 1 means a rollback journal and not WAL.
    const bool selfContained = header.size() == 100 && header.startsWith(QByteArray("SQLite format 3", 16))
                               && header[18] == 1 && header[19] == 1;
    // Offset 68 of the header holds the application id. A -journal or -wal file beside the backup
    // means it has changes outside the main file, so it is refused.
    if (!selfContained || qFromBigEndian<quint32>(header.constData() + 68) != kBackupApplicationId
        || QFileInfo::exists(backup + QStringLiteral("-journal")) || QFileInfo::exists(backup + QStringLiteral("-wal")))
        throw SqlError(refusal, ErrorKind::Damaged);
    SqliteHandle handle = openFile(backup, SQLITE_OPEN_READONLY, refusal);
    if (handle.single("PRAGMA integrity_check") != QLatin1String("ok"))
        throw SqlError(refusal, ErrorKind::Damaged);
    return handle;
}

void syncFolderOf(const QString &file)
{
    // Syncing the folder makes a created or renamed entry survive a crash. If the folder cannot be
    // opened, the sync is skipped.
    const int folder = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

void copyInto(sqlite3 *destination, sqlite3 *source, const QString &what)
{
    sqlite3_backup *copy = sqlite3_backup_init(destination, "main", source, "main");
    if (!copy)
        throw SqliteError(destination, ErrorKind::Failure, what);
    // -1 copies all pages in one step. Any error from the step shows up in sqlite3_backup_finish.
    sqlite3_backup_step(copy, -1);
    if (sqlite3_backup_finish(copy) != SQLITE_OK)
        throw SqliteError(destination, ErrorKind::Failure, what);
}

void writeTemporaryCopy(sqlite3 *source, const QString &temporary)
{
    const QString what = QStringLiteral("BACKUP DATABASE is terminating abnormally");
    SqliteHandle copy = openFile(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
    copyInto(copy.db, source, what);
    // The copy took the source's WAL mark: back to a rollback journal, so the file stands alone.
    copy.exec("PRAGMA journal_mode=DELETE", what);
    copy.exec("PRAGMA synchronous=FULL", what);
    // This marks the file so openCheckedBackup accepts it later.
    copy.exec(QStringLiteral("PRAGMA application_id=%1").arg(kBackupApplicationId).toLatin1().constData(), what);
    if (copy.single("PRAGMA integrity_check") != QLatin1String("ok"))
        throw SqlError(what + QStringLiteral(": the copy failed its check."), ErrorKind::Damaged);
}

}   // namespace

std::optional<MaintenanceStatement> ParseMaintenanceStatement(const QString &tsql)
{
    const QStringView statement = withoutNoCount(tsql);
    if (!startsWithMaintenanceWord(statement))
        return std::nullopt;
    TokenCursor cursor(statement.toString());
    MaintenanceStatement parsed = parseStatement(cursor);
    cursor.takeSymbol(";");
    if (!cursor.atEnd())
        cursor.fail(QStringLiteral("the end of the batch"));
    return parsed;
}

void WriteBackupFile(sqlite3 *source, const QString &target)
{
    const QString temporary = target + QStringLiteral(".tmp");
    // A stale temporary file from an earlier attempt is removed first.
    QFile::remove(temporary);
    try {
        writeTemporaryCopy(source, temporary);
    } catch (const SqlError &) {
        QFile::remove(temporary);
        throw;
    }
    syncFolderOf(temporary);
    // The rename is done only after the copy passed its check. On POSIX it replaces the target in
    // one step, so the target is always either the old file or the complete new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        throw SqlError(QStringLiteral("Cannot open backup device \"%1\".").arg(target));
    }
    syncFolderOf(target);
}

ResultSet BackupFileList(const QString &backup)
{
    // This is only the check. The handle is closed again at once, and the two rows below are the
    // same for every backup.
    openCheckedBackup(backup);
    ResultSet list;
    list.columns = {{QStringLiteral("LogicalName"), QStringLiteral("NVARCHAR(128)"), ColumnType::Text},
                    {QStringLiteral("Type"), QStringLiteral("CHAR(1)"), ColumnType::Text}};
    list.rows = {{QString::fromLatin1(kBackupDataLogicalName), QStringLiteral("D")},
                 {QString::fromLatin1(kBackupLogLogicalName), QStringLiteral("L")}};
    return list;
}

void RestoreBackupFile(const QString &backup, const QString &liveFile)
{
    const SqliteHandle source = openCheckedBackup(backup);
    const QString what = QStringLiteral("RESTORE DATABASE is terminating abnormally");
    // The live file is opened without CREATE, so it must already exist. copyInto then replaces its
    // whole main database with the checked backup's pages.
    const SqliteHandle live = openFile(liveFile, SQLITE_OPEN_READWRITE, what);
    copyInto(live.db, source.db, what);
}
