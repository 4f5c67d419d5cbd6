#pragma once
#include "ServerFixture.h"
#include "support/TempProgramFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A copy of a shipped database attached to a data folder under a name.
void InstallCopy(const QTemporaryDir &data, const QString &shippedFile, const QString &name);
// A directory row of an account of the product database PV_TESSVIK.
void AddAccountRow(const QTemporaryDir &data, const QString &account, int port, const QString &dbName,
                   const QString &hint, int hideMenu);

// Cloud mode on two tessvik-servers of 127.0.0.1. Server 1 holds the
// directory PV_YUNINFO and account A's database TESSVIK_A (its row names it
// in lower case, HideMenu 1, a HINT); server 2 holds account B's database
// TESSVIK_B and a directory of its own with B's row, which its logins check.
// Both account databases are copies of the shipped one; the notice
// definitions are A's "SPXF" and B's "SPXF". The program folder's Config.ini
// is in cloud mode with server 1 as the directory; the globals exist.
class CloudServersTest : public ::testing::Test {
protected:
    static inline const QString kAccountA = QStringLiteral("A001");
    static inline const QString kAccountB = QStringLiteral("B001");
    static inline const QString kDatabaseA = QStringLiteral("TESSVIK_A");
    static inline const QString kDatabaseB = QStringLiteral("TESSVIK_B");
    static inline const QString kHintA = QStringLiteral("Width=320 Height=200 TYPE=TEXT TEXT=A");

    void SetUp() override;
    void TearDown() override;

    // The first column of the first row of a query on a server's database.
    QString Scalar(const QTemporaryDir &data, const QString &database, const QString &sql) const;
    int Count(const QTemporaryDir &data, const QString &database, const QString &sql) const
    {
        return Scalar(data, database, sql).toInt();
    }

    TempProgramFolder home;
    QTemporaryDir data1;
    QTemporaryDir data2;
    std::unique_ptr<ServerProcess> server1;
    std::unique_ptr<ServerProcess> server2;
    int port1 = 0;
    int port2 = 0;
};
