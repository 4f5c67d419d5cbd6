#pragma once
#include "TempProgramFolder.h"

#include <gtest/gtest.h>

// A temporary program folder with a fresh copy of the shipped shop database
// in Data, attached; the global objects exist and MainConn is connected in
// standalone mode. AppInfo UserID is the administrator "-1".
class ShopDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a batch on MainConn and gives the first column of the first row.
    QString Scalar(const QString &sql);
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    // The first column of every row.
    QStringList Column(const QString &sql);
    // Every row of the queries in turn, its values joined by blanks and
    // followed by " | ".
    QString RowsText(const QStringList &queries);
    QString RowsText(const QString &sql) { return RowsText(QStringList{sql}); }

    TempProgramFolder home;
};

// Copies the shipped database into <folder>/Data and attaches it there.
void InstallShippedDatabase(const QString &programFolder);
