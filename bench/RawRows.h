#pragma once
// The raw baseline of a query read into Qt values: every row stepped through,
// each value by its storage class as the engine's own reader gives it.
#include "platform/sqlengine/SqliteValues.h"

#include <QList>
#include <QVariant>

#include <sqlite3.h>

inline QList<QVariantList> StepRowsAsQtValues(sqlite3_stmt *statement)
{
    QList<QVariantList> rows;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(ColumnFromSqlite(statement, c));
        rows.append(std::move(row));
    }
    return rows;
}
