#pragma once
#include "platform/dataset/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

class RoutineCall;

// The one repeat rule of the saving procedures. A call whose ID is already
// saved is a repeat when everything it would store is stored: the head row,
// and each kind of its rows (tenders, lines) by content, in any order, never
// by the rows' own IDs. An identical repeat is answered with success before
// any other check (the saved call was checked; its member may since be
// stopped); any difference is refused with the procedure's text for a
// reused ID.
namespace Procedure {

enum class Value { Text, Number, Moment };

struct StoredColumn {
    QString name;
    Value value = Value::Text;
};

// Rows of one table that a call stores under its ID (keyColumn), as the call
// would store them: a QString for a text, a Currency or qint64 for a number.
struct StoredRows {
    QString table;
    QString keyColumn;
    QList<StoredColumn> columns;
    QList<QVariantList> rows;
};

// The rows a call stores, its head first (one row in the bill's table).
struct Record {
    QString key;
    QList<StoredRows> parts;
};

// True for an identical repeat (the caller returns), false when nothing is
// saved under the key; refuses with `taken` when something else is, also
// another member bill (a bill ID is unique across the bill tables).
bool AnswerRepeat(RoutineCall &call, const Record &record, const QString &taken);

}   // namespace Procedure
