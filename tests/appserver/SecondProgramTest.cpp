// A second program (tessvik-sql) opening, reading and closing the database
// while a tessvik-server keeps its connections open: the server's journal
// stays in place and every write it answered survives a kill -9.
#include "ServerFixture.h"

#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test gets its own program folder with the shipped database installed, a server started on
// it and a token from a raw login. A failed ASSERT in SetUp stops the test before its body runs.
class SecondProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database has to be in the folder before the server starts, because the server is
        // pointed at its Data subfolder.
        InstallShippedDatabase(home.path());
        server = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0);
        // Start's result is the port every later raw request uses. Zero counts as a failed start.
        port = server->Start();
        ASSERT_NE(port, 0);
        token = RawLogin(port);
        ASSERT_FALSE(token.isEmpty());
    }

    // Ten log rows through the server, each answered with success.
    void WriteThroughServer(int first)
    {
        // Each call writes IDs first to first+9. For example, WriteThroughServer(10) writes wal-10
        // to wal-19, so the test's two calls give twenty distinct rows, all matched by kCount's
        // 'wal-%'.
        for (int i = first; i < first + 10; ++i) {
            const QByteArray sql = QStringLiteral(
                                       "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) "
                                       "values('wal-%1', 1, '-1', getdate(), 'row %1')")
                                       .arg(i)
                                       .toUtf8();
            // Every request carries its own request ID, built from the row number, so no two
            // writes share one.
            const RawAnswer answer = RawPost(port, QStringLiteral("/method/Execsql_D"),
                                             ServerProtocol::PackFields({ShopDatabase::kName, sql}), token,
                                             "second-program-" + QByteArray::number(i));
            ASSERT_EQ(answer.status, 200) << i;
            // An empty first answer field means the statement succeeded. Otherwise that field
            // holds the server's error text, which is printed.
            ASSERT_TRUE(answer.fields.value(0).isEmpty()) << answer.fields.value(0).toStdString();
        }
    }

    // Returns -1 when the status is not 200 or the packet in the third field cannot be
    // decompressed or loaded, so the caller's EXPECT_EQ fails instead of reading an empty dataset.
    // The ++reads keeps each count's request ID distinct.
    int CountThroughServer()
    {
        const RawAnswer answer = RawPost(port, QStringLiteral("/method/GetData_D"),
                                         ServerProtocol::PackFields({ShopDatabase::kName, kCount.toUtf8()}), token,
                                         "second-program-count-" + QByteArray::number(++reads));
        QByteArray packet;
        DataSet rows;
        QString error;
        if (answer.status != 200 || !DecompressPacket(answer.fields.value(2), packet)
            || !LoadDataPacket(packet, rows, error))
            return -1;
        // count(*) yields exactly one row, and First positions the dataset on it before N is read.
        rows.First();
        return rows.FieldByName(QStringLiteral("N")).AsInteger();
    }

    // The count as tessvik-sql, a program of its own, reads it.
    int CountInSecondProgram()
    {
        QProcess sql;
        sql.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
                  {QStringLiteral("-d"), home.file(QStringLiteral("Data")), QStringLiteral("-D"), ShopDatabase::kName,
                   QStringLiteral("-Q"), kCount});
        // A timeout or a nonzero exit code gives -1.
        if (!sql.waitForFinished(kProcessWaitMs) || sql.exitCode() != 0)
            return -1;
        // Trimming drops the trailing newline before the split.
        const QList<QByteArray> lines = sql.readAllStandardOutput().trimmed().split('\n');
        // The output must be exactly two lines, a header and then the value; any other shape gives
        // -1.
        return lines.size() == 2 ? lines[1].trimmed().toInt() : -1;
    }

    // The files the server holds open that are no longer in the data folder.
    QStringList DeletedFilesHeldByServer() const
    {
        QStringList deleted;
        // On Linux, each entry under /proc/<pid>/fd is a link to a file the process has open.
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(server->process().processId()));
        for (const QString &fd : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target,
                                              sizeof target);
            // readlink does not add a terminating NUL, so only the returned length is read. A
            // failed call (-1) yields an empty string.
            const QString text = QString::fromUtf8(target, length > 0 ? int(length) : 0);
            // Linux appends " (deleted)" to the link target of a file that was unlinked while
            // still open.
            if (text.endsWith(QStringLiteral(" (deleted)")))
                deleted << text;
        }
        return deleted;
    }

    const QString kCount = QStringLiteral("select count(*) as N from T_L_LOG where ID like 'wal-%'");
    TempProgramFolder home;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    QByteArray token;
    // Counts the reads made through the server, only to number their request IDs.
    int reads = 0;
};

TEST_F(SecondProgramTest, ASecondProgramReadingTheDatabaseLosesNoCommittedWriteOfTheServer)
{
    const QString wal = home.file(QStringLiteral("Data/PV_TESSVIK.mdf-wal"));
    WriteThroughServer(0);
    // The journal has to exist before the second program runs, otherwise the later checks that it
    // is still there would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(wal));
    EXPECT_EQ(CountInSecondProgram(), 10);
    EXPECT_TRUE(QFileInfo::exists(wal));
    WriteThroughServer(10);
    EXPECT_TRUE(QFileInfo::exists(wal));
    // An empty list means the second program removed no file that the server still writes through.
    EXPECT_EQ(DeletedFilesHeldByServer(), QStringList());
    EXPECT_EQ(CountThroughServer(), 20);
    EXPECT_EQ(CountInSecondProgram(), 20);

    // Once the server is killed, only the files on disk remain, so a count of 20 here shows that
    // all twenty answered writes reached them.
    server->Kill();
    EXPECT_EQ(CountInSecondProgram(), 20);
}

}   // namespace
