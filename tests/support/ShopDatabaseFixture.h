#pragma once
#include "TempProgramFolder.h"

#include <gtest/gtest.h>

// A temporary program folder with a fresh copy of the shipped shop database
// in Data, attached; the global objects exist and MainConn is connected in
// standalone mode. The packages start empty but for AppInfo UserID, the
// administrator "-1".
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
    // Adds an operator of the shop holding the privileges and works as him
    // (AppInfo UserID).
    void LogInAs(const QString &id, const QStringList &privileges = {}, const QString &shopId = QStringLiteral("-1"));

    TempProgramFolder home;
};

// Copies the shipped database into <folder>/Data and attaches it there.
void InstallShippedDatabase(const QString &programFolder);

// Opens MainConn on the engine of this program folder (standalone mode).
void OpenStandaloneMainConn();

// Empties the process-wide packages (Param, AppInfo, AccOpt), so a test does
// not inherit what an earlier test of the same program, or the program it
// started, left in them.
void ClearProcessPackages();
