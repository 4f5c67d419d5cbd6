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
    // Every row of the result, values joined by blanks, each row ended by " | ".
    QString RowsText(const QString &sql);

    TempProgramFolder home;
};

// Copies the shipped database into <folder>/Data and attaches it there.
void InstallShippedDatabase(const QString &programFolder);
