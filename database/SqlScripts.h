#pragma once
#include "platform/sqlengine/Routines.h"

#include <QString>
#include <QStringList>

// Every "*.sql" script of a folder, in file-name order, so each part of the
// program adds its objects and rows in files of its own. Raises SqlError when
// a script cannot be read or the folder holds none.
QStringList ReadSqlScripts(const QString &folder);

// The columns of "ALTER TABLE T ADD COLUMN C ...;" lines, each with its
// statement up to the ";". Raises SqlError for a line of another shape.
QList<AddedColumn> AddedColumnsOf(const QStringList &lines);
