#pragma once
#include <QString>

class DBPkg;

// The outcome of an update of one row by its key.
enum class RowUpdate { Saved, Failed, NoRow };

// Runs the update, then the query of its row: no row means the update met
// none and saved nothing (the row was deleted, or the key is no such row).
// Failed leaves the reason in the error text.
RowUpdate UpdateOneRow(DBPkg &data, const QString &updateSql, const QString &rowQuery, QString &errorText);
