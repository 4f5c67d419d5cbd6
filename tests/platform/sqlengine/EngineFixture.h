#pragma once
#include "platform/sqlengine/SqlConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A server on a temporary data folder with the small database SHOP:
// table T_ITEM (three rows), view VIW_ITEM and a few routines.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    // The rows of a result set as "a|b;c|d"; NULL as "NULL".
    static QString render(const ResultSet &rows);
    QString first(const QString &tsql) { return render(db->query(tsql)); }
    // The error text of a batch that must fail.
    QString failure(const QString &tsql);

    QTemporaryDir folder;
    RoutineCatalog routines;
    SqlServer server;
    std::unique_ptr<SqlConnection> db;
};
