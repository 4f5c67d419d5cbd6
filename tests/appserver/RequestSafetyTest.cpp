// What the server does with requests the program never sends, and with
// repeated request ids.
#include "ServerFixture.h"

#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlServer.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray RequestFields(const QList<QByteArray> &fields)
{
    return ServerProtocol::PackFields(fields);
}

QByteArray Statement(const QByteArray &sql)
{
    return RequestFields({ShopDatabase::kName, sql});
}

const QString kExec = QStringLiteral("/method/Execsql_D");

}

TEST_F(AppServerTest, CallsWithoutAValidSessionAreRefused)
{
    const QByteArray sql = "update T_TEST set QTY=QTY+1 where ID='A'";
    // A statement with no token and one with an unknown token of plausible form both get 401, and
    // QTY keeps its seeded 3, so neither statement ran.
    EXPECT_EQ(RawPost(port, kExec, Statement(sql)).status, 401);
    EXPECT_EQ(RawPost(port, kExec, Statement(sql), "0123456789abcdef").status, 401);
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 3);
}

TEST_F(AppServerTest, BrokenRequestsGetAnErrorAnswerAndChangeNothing)
{
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    const QByteArray good = Statement("update T_TEST set QTY=QTY+1 where ID='A'");
    QByteArray badDelta;
    // The ASSERT stops the test if compression fails; this packet passes decompression, unlike the
    // raw "not zlib" body below, so the server fails only on its content.
    ASSERT_TRUE(CompressPacket("TVDP\x01\x00\x02garbage", badDelta));
    struct Case {
        const char *what;
        QString path;
        QByteArray body;
        QByteArray requestId;
        int status;
    };
    // Each case pairs one broken request with the status it must get; only the path, the body or
    // the request id differs from a good call.
    const QList<Case> cases{
        {"unknown method", "/method/DropEverything", good, "request-1", 404},
        {"unknown path", "/admin", good, "request-2", 404},
        {"truncated fields", kExec, good.left(good.size() - 3), "request-3", 400},
        {"extra bytes", kExec, good + "x", "request-4", 400},
        {"too few fields", kExec, RequestFields({ShopDatabase::kName}), "request-5", 400},
        {"field length past the end", kExec, QByteArray("\xff\xff\xff\x7f", 4) + "abc", "request-6", 400},
        {"no request id", kExec, good, "", 400},
        {"bad request id", kExec, good, "x' or 1=1", 400},
        {"another database", kExec, RequestFields({"master", "update T_TEST set QTY=0"}), "request-7", 403},
    };
    // The cases use distinct request ids, so no answer comes back from an earlier case's id.
    for (const Case &c : cases) {
        const RawAnswer answer = RawPost(port, c.path, c.body, token, c.requestId);
        EXPECT_EQ(answer.status, c.status) << c.what;
        // Every error answer still carries exactly one field, so a client reading field 0 finds
        // the error text.
        EXPECT_EQ(answer.fields.size(), 1) << c.what;
    }
    // A corrupt or truncated change packet is a method error: a result text.
    for (const QByteArray &packet : {QByteArray("not zlib"), badDelta, badDelta.left(badDelta.size() / 2)}) {
        // SaveData_D takes database, packet, table and key field; a bad packet is answered 200
        // with a non-empty first field, the result text, rather than with an HTTP error status.
        const RawAnswer answer = RawPost(port, "/method/SaveData_D",
                                         RequestFields({ShopDatabase::kName, packet, "T_TEST", "ID"}), token,
                                         "request-save");
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(answer.fields.value(0).isEmpty());
    }
    // Names from the peer cannot forge log lines.
    const RawAnswer forged = RawPost(port, "/method/SaveData_D",
                                     RequestFields({ShopDatabase::kName, badDelta, "T_TEST\nforged line", "ID"}), token,
                                     "request-forge");
    EXPECT_EQ(forged.status, 200);
    EXPECT_FALSE(home.readText("Server.log").contains("\nforged line"));
    // QTY still 3 shows that none of the requests above touched the row.
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 3);
    // The server still serves.
    const RawAnswer after = RawPost(port, kExec, good, token, "request-last");
    EXPECT_EQ(after.status, 200);
    EXPECT_TRUE(after.fields.value(0).isEmpty());
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);
}

TEST_F(AppServerTest, OversizedRequestsAreRefused)
{
    StopServer();
    ServerConfig config = Config();
    // With a limit of 64 KiB, the statement below, over 100 KiB of 'x', is too large and gets 413.
    config.maxRequestBytes = 64 * 1024;
    StartServer(config);
    const QByteArray token = RawLogin(port);
    const QByteArray huge = "update T_TEST set NAME='" + QByteArray(100 * 1024, 'x') + "' where ID='A'";
    EXPECT_EQ(RawPost(port, kExec, Statement(huge), token).status, 413);
    // A small request right after is served and sets QTY to 5, so only the oversized body was
    // refused.
    EXPECT_EQ(RawPost(port, kExec, Statement("update T_TEST set QTY=5 where ID='A'"), token).status, 200);
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 5);
}

TEST_F(AppServerTest, ARepeatedRequestIdRunsOnceAndGetsTheSameAnswer)
{
    const QByteArray token = RawLogin(port);
    const QByteArray add = Statement("update T_TEST set QTY=QTY+10 where ID='A'");
    // The first call adds 10 (3 to 13); the repeat with the same id gets byte-equal fields and
    // leaves 13.
    const RawAnswer first = RawPost(port, kExec, add, token, "money-0001");
    const RawAnswer repeated = RawPost(port, kExec, add, token, "money-0001");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(repeated.fields, first.fields);
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 13);
    // Also from a new session of the same operator, as after a reconnection.
    RawPost(port, kExec, add, RawLogin(port), "money-0001");
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 13);
    // A new id runs again: 13 + 10 = 23.
    RawPost(port, kExec, add, token, "money-0002");
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 23);
    // The repeat is logged with its id, operator and database, followed by the word repeated.
    EXPECT_TRUE(home.readText("Server.log").contains("id=money-0001 op=-1 db=PV_TESSVIK repeated"));
}

TEST_F(AppServerTest, AWriteDoneBeforeARestartIsNotRunAgain)
{
    const QByteArray add = Statement("update T_TEST set QTY=QTY+10 where ID='A'");
    EXPECT_EQ(RawPost(port, kExec, add, RawLogin(port), "money-0003").status, 200);
    // A new server knows no answer in memory; the record in the database remains.
    StopServer();
    StartServer(Config());
    // After the restart the answer is empty and QTY stays 13, so the repeat was not run.
    const RawAnswer repeated = RawPost(port, kExec, add, RawLogin(port), "money-0003");
    EXPECT_EQ(repeated.status, 200);
    EXPECT_TRUE(repeated.fields.value(0).isEmpty());
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 13);
    // A failed statement is not recorded: its repeat runs.
    const QByteArray failing = Statement("update T_TEST set NO_SUCH_COLUMN=1");
    // The failing statement's answer is a non-empty error text.
    EXPECT_FALSE(RawPost(port, kExec, failing, RawLogin(port), "money-0004").fields.value(0).isEmpty());
    StopServer();
    StartServer(Config());
    EXPECT_FALSE(RawPost(port, kExec, failing, RawLogin(port), "money-0004").fields.value(0).isEmpty());
}

// Records are kept for a day: a worker opening its connection deletes older ones.
TEST_F(AppServerTest, RequestRecordsOlderThanADayGoWhenAWorkerConnects)
{
    // The rows go in while the server is stopped; 'old' has DONEAT 1, decades back in seconds, and
    // 'recent' is one hour old.
    StopServer();
    MainConn->Direct().executeNative(QStringLiteral("INSERT INTO T_S_REQUESTDONE(ID, DONEAT) VALUES('old', 1), "
                                                    "('recent', %1)")
                                         .arg(QDateTime::currentSecsSinceEpoch() - 3600));
    StartServer(Config());
    // The login makes a worker connect, which deletes the rows older than a day; only 'recent' is
    // left.
    ASSERT_FALSE(RawLogin(port).isEmpty());
    EXPECT_EQ(Scalar("select ID from T_S_REQUESTDONE where ID in ('old', 'recent')"), "recent");
}

// A text that only reads is recorded as done after it ran, as a write is:
// its repeat is answered without running, its id is not taken by another.
TEST_F(AppServerTest, AReadDoneBeforeARestartIsNotRunAgain)
{
    // The table exists only for the first run, so a second run of the same read fails.
    MainConn->Direct().executeNative(QStringLiteral("CREATE TABLE T_READONCE(ID TEXT)"));
    const QByteArray read = Statement("select count(*) from T_READONCE");
    const RawAnswer first = RawPost(port, kExec, read, RawLogin(port), "read-0001");
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(first.fields.value(0).isEmpty()) << first.fields.value(0).toStdString();
    // Run again, it would now fail.
    MainConn->Direct().executeNative(QStringLiteral("DROP TABLE T_READONCE"));
    StopServer();
    StartServer(Config());
    const QByteArray token = RawLogin(port);
    // A fresh id runs the read and fails, proving the table is gone; the old id is then answered
    // empty from its record, without running.
    EXPECT_FALSE(RawPost(port, kExec, read, token, "read-0002").fields.value(0).isEmpty());
    EXPECT_TRUE(RawPost(port, kExec, read, token, "read-0001").fields.value(0).isEmpty());
    // The same id with other text is refused even though that text would succeed.
    EXPECT_EQ(RawPost(port, kExec, Statement("select count(*) from T_L_SHOP"), token, "read-0001").fields.value(0),
              "The request id was used for another request");
}

// Also behind a read, or in quotes: a read runs, a refused request is not
// recorded as done.
TEST_F(AppServerTest, ASessionAttachesNoDatabaseToTheServer)
{
    // The spare database file is copied into the data folder, so an attach of extra.mdf would find
    // it.
    const QString spare = SqlServer(home.file("Data")).createDatabase("SPARE");
    ASSERT_TRUE(QFile::copy(spare, home.file("Data/extra.mdf")));
    struct Case {
        QByteArray sql;
        int status;
        const char *refusal;   // empty: it runs
    };
    // In the fourth case the doubled quotes keep the exec inside one string literal, so it is a
    // plain read. In the fifth the quote before extra.mdf ends the literal and the one after it
    // opens another that never closes.
    const Case cases[] = {
        {"exec sp_attach_db [EXTRA], @filename1=N'extra.mdf'", 200, "serves only 'PV_TESSVIK'"},
        {"select count(*) from T_L_SHOP exec sp_attach_db [EXTRA], @filename1=N'extra.mdf'", 200, "sp_attach_db"},
        {"select count(*) from SPARE.dbo.T_L_SHOP", 403, "bound to another database"},
        {"select count(*) from T_L_SHOP where NAME='x'' exec sp_attach_db [EXTRA], @filename1=N''extra.mdf'", 200, ""},
        {"select count(*) from T_L_SHOP where NAME='x'' exec sp_attach_db [EXTRA], @filename1=N'extra.mdf'", 200,
         "Unclosed string"},
    };
    const QByteArray token = RawLogin(port);
    int request = 0;
    for (const Case &c : cases) {
        const QByteArray id = "outside-" + QByteArray::number(++request);
        const RawAnswer answer = RawPost(port, kExec, Statement(c.sql), token, id);
        EXPECT_EQ(answer.status, c.status) << c.sql.toStdString();
        const QByteArray result = answer.fields.value(0);
        if (*c.refusal) {
            EXPECT_TRUE(result.contains(c.refusal)) << c.sql.toStdString() << ": " << result.toStdString();
        } else {
            EXPECT_TRUE(result.isEmpty()) << c.sql.toStdString() << ": " << result.toStdString();
        }
        // Recorded ids end in "/" plus the request id; a refused case must leave no record, a run
        // exactly one.
        EXPECT_EQ(Count("select count(*) from T_S_REQUESTDONE where ID like '%/" + id + "'"), *c.refusal ? 0 : 1)
            << c.sql.toStdString();
    }
    // After all cases the server knows no database named EXTRA.
    EXPECT_TRUE(SqlServer(home.file("Data")).databaseFile("EXTRA").isEmpty());
}

TEST_F(AppServerTest, BackupAndRestoreAreRefusedThroughTheServer)
{
    const QByteArray token = RawLogin(port);
    QTemporaryDir elsewhere;
    const QByteArray file = QFile::encodeName(elsewhere.filePath(QStringLiteral("x.bak")));
    const QByteArray statements[] = {
        "BACKUP DATABASE [PV_TESSVIK] TO DISK = '" + file + "' WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT",
        "restore filelistonly from disk='" + file + "'",
        "ALTER DATABASE [PV_TESSVIK] SET OFFLINE WITH ROLLBACK IMMEDIATE RESTORE DATABASE [PV_TESSVIK] FROM DISK = '"
            + file
            + "' WITH FILE = 1, MOVE 'tessvik_data' TO 'PV_TESSVIK.MDF',MOVE 'tessvik_log' TO 'PV_TESSVIK.LDF'"
              " ALTER database [PV_TESSVIK] set online",
    };
    int id = 0;
    for (const QByteArray &sql : statements) {
        // Each maintenance text is tried through both methods, each under its own id.
        for (const QString &method : {kExec, QStringLiteral("/method/GetData_D")}) {
            const RawAnswer answer = RawPost(port, method, Statement(sql), token,
                                             "maintenance-" + QByteArray::number(++id));
            // A refusal is either a non-200 status or a 200 with a non-empty result text.
            EXPECT_TRUE(answer.status != 200 || !answer.fields.value(0).isEmpty())
                << sql.constData() << ": " << answer.status << " " << answer.fields.value(0).toStdString();
        }
    }
    // No backup file was written, and the row is untouched.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(file)));
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 3);
}
