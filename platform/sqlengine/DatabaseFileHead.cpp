#include "platform/sqlengine/DatabaseFileHead.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kHeaderBytes = 100;

}   // namespace

DatabaseFileHead ReadDatabaseFileHead(const QString &file)
{
    DatabaseFileHead head;
    sqlite3 *db = nullptr;
    // Opening reads nothing yet; SQLite shares the file's locks among its
    // handles and keeps a closed handle's descriptor while another holds a lock.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return head;
    }
    sqlite3_file *handle = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK && handle
        && handle->pMethods) {
        head.opened = true;
        head.writable = sqlite3_db_readonly(db, "main") == 0;
        sqlite3_int64 size = 0;
        if (handle->pMethods->xFileSize(handle, &size) == SQLITE_OK) {
            head.size = size;
            QByteArray header(int(std::min<sqlite3_int64>(size, kHeaderBytes)), '\0');
            if (!header.isEmpty() && handle->pMethods->xRead(handle, header.data(), int(header.size()), 0) == SQLITE_OK)
                head.header = header;
        }
    }
    sqlite3_close(db);
    return head;
}
