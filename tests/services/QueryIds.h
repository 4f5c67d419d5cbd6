#pragma once
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

#include <QStringList>

#include <gtest/gtest.h>

// The ID column of a query the program builds, run through the data-access
// object as the windows run it; a failing query fails the test.
inline QStringList QueryIds(const QString &sql)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    EXPECT_TRUE(data.DBSQL(sql, error)) << error.toStdString() << sql.toStdString();
    QStringList ids;
    DataSet *rows = data.GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("ID")).AsString();
    return ids;
}
