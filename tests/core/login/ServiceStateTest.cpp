/*
 * Checks the local database service helpers: before StartDatabaseService the service reads as
 * stopped but present, and afterwards the Data folder exists and the service reads as running.
 */
#include "core/data/StandaloneConnect.h"
#include "support/TempProgramFolder.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(DatabaseService, RunsWhenTheDataFolderIsUsable)
{
    TempProgramFolder home;
    EXPECT_EQ(GetServiceState("", "MSSQLSERVER"), SERVICE_STOPPED);
    EXPECT_FALSE(IsServiceMissing("", "MSSQLSERVER"));
    EXPECT_FALSE(IsServiceRunning("", "MSSQLSERVER"));

    ASSERT_TRUE(StartDatabaseService());
    EXPECT_TRUE(QDir(home.file("Data")).exists());
    // Each local spelling of the machine, with a lower-case service name, must give the same
    // running state.
    for (const char *machine : {"", ".", "localhost", "127.0.0.1"})
        EXPECT_EQ(GetServiceState(machine, "mssqlserver"), SERVICE_RUNNING) << machine;
    EXPECT_TRUE(IsServiceRunning("", "MSSQLSERVER"));
}

TEST(DatabaseService, OtherComputersAndServicesCannotBeOpened)
{
    TempProgramFolder home;
    ASSERT_TRUE(StartDatabaseService());
    // Another machine or another instance name reads as state 0.
    EXPECT_EQ(GetServiceState("shop-pc", "MSSQLSERVER"), 0);
    EXPECT_EQ(GetServiceState("", "MSSQL$SQLEXPRESS"), 0);
    EXPECT_TRUE(IsServiceMissing("10.0.0.5", "MSSQLSERVER"));
}
