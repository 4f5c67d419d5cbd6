#pragma once
#include "platform/base/ErrorKind.h"

#include <QList>
#include <QString>

class DBConnection;
class DBPkg;

// A data set's change log and the table it is written to.
struct ChangeLogTarget {
    DBPkg *data = nullptr;
    QString table;
    QString keyField = QStringLiteral("ID");
};

// Writes the change logs in their order, then the statement batch, in one
// transaction on either back end: all of it or nothing. On success the
// change logs are merged; on failure they stay as edited and the reason is
// in the error text (and in ErrorLog.txt), its kind in kind when given. An
// editor saves a master row with its detail rows through this.
bool SaveChangesWithBatch(DBConnection *connection, const QList<ChangeLogTarget> &logs, const QString &batch,
                          QString &errorText, ErrorKind *kind = nullptr);
