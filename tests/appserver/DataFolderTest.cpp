// What a tessvik-server and tessvik-sql say of a data folder they cannot
// fully use: the cause by its name, each unusable database by its file, and
// the others served.
#include "CloudFixture.h"

#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "support/SmallDisk.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

struct Finished {
    int status = -1;
    QString said;   // standard error
    QString printed;   // standard output
};

Finished RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/") + program, arguments);
    if (!process.waitForFinished(kProcessWaitMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            QString::fromUtf8(process.readAllStandardOutput())};
}

QString ReadLog(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A folder that not even root may write (the immutable attribute), undone
// when it goes; false where the file system has no such attribute.
class ImmutableFolder {
public:
    explicit ImmutableFolder(QString path) : path_(std::move(path))
    {
        set_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    }
    ~ImmutableFolder()
    {
        if (set_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    }
    bool set() const { return set_; }

private:
    QString path_;
    bool set_ = false;
};

}   // namespace

TEST(DataFolderTest, AServerIniThatIsNotTextStopsTheStartNamingIt)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString ini = data.filePath(QStringLiteral("Server.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[Server]\nPort=2\0\x01\x02\xff", 20));
    file.close();
    const Finished start = RunProgram(QStringLiteral("tessvik-server"), {"--config", ini, "--data", data.path()});
    EXPECT_EQ(start.status, 2) << start.said.toStdString();
    EXPECT_FALSE(start.said.contains("listening")) << start.said.toStdString();
    EXPECT_TRUE(start.said.contains(QStringLiteral("not a text file: ") + ini)) << start.said.toStdString();
}

// Each attached database is looked at when the server starts (its header
// and length): the ones it cannot open are named in the log and on the
// console, a login to one of them is answered 503 with its file, and the
// database beside them is served. The shipped PV_TESSVIK.mdf deleted after
// its attach is one of them, not a reason to stop.
TEST(DataFolderTest, TheServerNamesEachDatabaseItCannotOpenAndServesTheOthers)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_OK"));
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_CUT"));
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_GONE"));
    QFile cut(data.filePath(QStringLiteral("SHOP_CUT.mdf")));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    ASSERT_TRUE(QFile::remove(data.filePath(QStringLiteral("SHOP_GONE.mdf"))));
    ASSERT_TRUE(QFile::remove(data.filePath(QStringLiteral("PV_TESSVIK.mdf"))));
    ShopDatabase::RegisterRoutines(RoutineCatalog::global(), QStringLiteral("SHOP_OK"));

    const QString log = data.filePath(QStringLiteral("Server.log"));
    QProcess server;
    server.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"),
                 {"--data", data.path(), "--port", "0", "--log", log});
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QString console;
    for (QDeadlineTimer deadline(kProcessWaitMs);
         !listening.match(ReadLog(log)).hasMatch() && !deadline.hasExpired();) {
        server.waitForReadyRead(100);
        console += QString::fromUtf8(server.readAllStandardError());
    }
    const int port = listening.match(ReadLog(log)).captured(1).toInt();
    ASSERT_GT(port, 0);
    for (const QString &said : {console, ReadLog(log)}) {
        EXPECT_TRUE(said.contains("database SHOP_CUT cannot be opened: the file \"SHOP_CUT.mdf\" is damaged"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("database SHOP_GONE cannot be opened: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("database PV_TESSVIK cannot be opened: ")) << said.toStdString();
        EXPECT_FALSE(said.contains("SHOP_OK cannot")) << said.toStdString();
    }

    const RawAnswer served = RawPost(port, QStringLiteral("/login"),
                                     ServerProtocol::PackFields({"SHOP_OK", "001", "306142"}));
    EXPECT_EQ(served.status, 200) << served.fields.value(0).toStdString();
    const struct {
        QByteArray database;
        QByteArray answer;
    } refused[] = {
        {"SHOP_CUT", "The database cannot be reached: the file \"SHOP_CUT.mdf\" is damaged"},
        {"SHOP_GONE", "The database cannot be reached: its file is missing or not a database file of the data folder"},
        {"PV_TESSVIK", "The database cannot be reached: its file is missing or not a database file of the data folder"},
    };
    for (const auto &c : refused) {
        const RawAnswer login = RawPost(port, QStringLiteral("/login"),
                                        ServerProtocol::PackFields({c.database, "001", "306142"}));
        EXPECT_EQ(login.status, 503) << c.database.constData();
        EXPECT_EQ(login.fields.value(0), c.answer) << login.fields.value(0).toStdString();
    }
    server.kill();
    server.waitForFinished();
}

// A data folder that cannot be written is said to be so, by the server and
// by tessvik-sql, not taken for a damaged catalogue.
TEST(DataFolderTest, AFolderThatCannotBeWrittenIsNamedSoNotDamaged)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    ImmutableFolder frozen(data.path());
    if (!frozen.set())
        GTEST_SKIP() << "the file system has no immutable attribute";
    const QString expected = QStringLiteral("The data folder \"%1\" cannot be written").arg(data.path());
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("Server.log"));
    const Finished tool = RunProgram(QStringLiteral("tessvik-sql"),
                                     {"-d", data.path(), "-D", "PV_TESSVIK", "-Q", "select count(*) from T_L_EMPLOY"});
    const Finished start = RunProgram(QStringLiteral("tessvik-server"),
                                      {"--data", data.path(), "--port", "0", "--log", log});
    for (const Finished &run : {tool, start}) {
        EXPECT_EQ(run.status, 1) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(expected)) << run.said.toStdString();
        EXPECT_FALSE(run.said.contains("damaged")) << run.said.toStdString();
    }
    EXPECT_TRUE(ReadLog(log).contains(QStringLiteral("cannot start: ") + expected)) << ReadLog(log).toStdString();
}

// A start that stops on a port in use says why in its log as well as on the
// console: the log is where one looks for a server that does not answer.
TEST(DataFolderTest, AStartThatStopsWritesItsReasonToTheLog)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    ServerProcess holder(first.path(), 0);
    const int port = holder.Start();
    ASSERT_GT(port, 0);
    const QString log = second.filePath(QStringLiteral("Server.log"));
    const Finished start = RunProgram(QStringLiteral("tessvik-server"),
                                      {"--data", second.path(), "--port", QString::number(port), "--log", log});
    const QString expected = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
    EXPECT_EQ(start.status, 1);
    EXPECT_TRUE(start.said.contains(expected)) << start.said.toStdString();
    EXPECT_TRUE(ReadLog(log).contains(QStringLiteral("cannot start: ") + expected)) << ReadLog(log).toStdString();
}

// On a full disk a worker whose connection is open answers reads; what must
// open a connection first is answered 503 naming the full disk, and served
// again once room is made. A server started on the full disk stops naming it.
TEST(DataFolderTest, AFullDiskIsNamedToTheTillsAndAtStart)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    SmallDisk disk(data.path(), 24);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (mount -t tmpfs needs root)";
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_B"));
    ShopDatabase::RegisterRoutines(RoutineCatalog::global(), QStringLiteral("SHOP_B"));
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("Server.log"));
    const QByteArray full = "The database cannot be reached: the disk of the data folder is full";
    {
        ServerProcess server(data.path(), 0, {"--threads", "1", "--log", log});
        const int port = server.Start();
        ASSERT_GT(port, 0);
        const QByteArray token = RawLogin(port);
        const auto read = [&](const QByteArray &id) {
            return RawPost(port, QStringLiteral("/method/GetData_D"),
                           ServerProtocol::PackFields({"PV_TESSVIK", "select NAME from T_L_SHOP"}), token, id);
        };
        // Which worker takes a call is the pool's choice: enough reads before
        // and after the disk fills that an open worker is met either way.
        constexpr int kTries = 40;
        for (int n = 0; n < kTries; ++n)
            ASSERT_EQ(read("request-warm-" + QByteArray::number(n)).fields.value(0), QByteArray());
        disk.Fill();
        bool answered = false;
        for (int n = 0; n < kTries && !answered; ++n) {
            const RawAnswer answer = read("request-read-" + QByteArray::number(n));
            answered = answer.status == 200;
            EXPECT_EQ(answer.fields.value(0), answered ? QByteArray() : full) << answer.fields.value(0).toStdString();
        }
        EXPECT_TRUE(answered) << "no worker with an open connection answered";
        const auto login = [&] {
            return RawPost(port, QStringLiteral("/login"), ServerProtocol::PackFields({"SHOP_B", "001", "306142"}));
        };
        const RawAnswer refused = login();
        EXPECT_EQ(refused.status, 503);
        EXPECT_EQ(refused.fields.value(0), full) << refused.fields.value(0).toStdString();
        disk.Free();
        EXPECT_EQ(login().status, 200);
    }
    disk.Fill();
    const Finished start = RunProgram(QStringLiteral("tessvik-server"), {"--data", data.path(), "--port", "0"});
    EXPECT_EQ(start.status, 1) << start.said.toStdString();
    EXPECT_TRUE(start.said.contains(QStringLiteral("The disk of the data folder \"%1\" is full").arg(data.path())))
        << start.said.toStdString();
}

namespace {

// A data folder with the shop database and a backup of it, and the tools
// that work on it beside a server: tessvik-sql's backup, restore and reads.
class ServedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShopDatabase::RegisterRoutines();
        ASSERT_TRUE(data.isValid());
        InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
        ASSERT_EQ(Sql("PV_TESSVIK", QStringLiteral("BACKUP DATABASE [PV_TESSVIK] TO DISK = '%1'").arg(Backup())).status,
                  0);
    }

    QString Backup() const { return data.filePath(QStringLiteral("shop.bak")); }
    QString Mark() const { return data.filePath(QStringLiteral("tessvik-server.lock")); }

    Finished Sql(const QString &database, const QString &statement) const
    {
        return RunProgram(QStringLiteral("tessvik-sql"), {"-d", data.path(), "-D", database, "-Q", statement});
    }

    Finished Restore() const
    {
        return Sql("master",
                   QStringLiteral(
                       "ALTER DATABASE [PV_TESSVIK] SET OFFLINE WITH ROLLBACK IMMEDIATE RESTORE DATABASE [PV_TESSVIK] "
                       "FROM DISK = '%1' WITH FILE = 1, NOUNLOAD, REPLACE, STATS = 10, RECOVERY, "
                       "MOVE 'tessvik_data' TO '%2/PV_TESSVIK.MDF', MOVE 'tessvik_log' TO '%2/PV_TESSVIK.LDF' "
                       "ALTER database [PV_TESSVIK] set online")
                       .arg(Backup(), data.path()));
    }

    // The count as tessvik-sql prints it, after its header line.
    int Sold() const
    {
        return Sql("PV_TESSVIK", QStringLiteral("select count(*) from T_L_SHOP where NAME='sold after the backup'"))
            .printed.split(QLatin1Char('\n'))
            .value(1)
            .toInt();
    }

    // A write through the server that the backup does not hold.
    void Sell(int port) const
    {
        const RawAnswer write = RawPost(
            port, QStringLiteral("/method/Execsql_D"),
            ServerProtocol::PackFields({"PV_TESSVIK", "update T_L_SHOP set NAME='sold after the backup'"}),
            RawLogin(port));
        ASSERT_EQ(write.status, 200);
        ASSERT_EQ(write.fields.value(0), QByteArray()) << write.fields.value(0).toStdString();
    }

    static void ExpectRefusedNaming(const Finished &restore, int port)
    {
        EXPECT_EQ(restore.status, 1);
        EXPECT_TRUE(restore.said.contains(QStringLiteral("Database 'PV_TESSVIK' cannot be restored while the "
                                                         "application server on 127.0.0.1:%1 serves it")
                                              .arg(port)))
            << restore.said.toStdString();
    }

    QTemporaryDir data;
};

}   // namespace

// A restore through tessvik-sql while a server serves the database would
// drop the writes the server acknowledged since the backup: it is refused,
// naming the database and the server. Once the server has stopped it runs.
TEST_F(ServedFolderTest, ARestoreThroughTessvikSqlWaitsUntilNoServerServesTheDatabase)
{
    auto server = std::make_unique<ServerProcess>(data.path(), 0);
    const int port = server->Start();
    ASSERT_GT(port, 0);
    Sell(port);
    ExpectRefusedNaming(Restore(), port);
    EXPECT_GT(Sold(), 0);

    ExpectCleanStopOnTerm(*server);
    server.reset();
    EXPECT_FALSE(QFileInfo::exists(Mark()));
    const Finished restored = Restore();
    EXPECT_EQ(restored.status, 0) << restored.said.toStdString();
    EXPECT_EQ(Sold(), 0);
}

// The mark is what users delete as a stale lock: the server's lock is on the
// folder itself, so a restore is still refused, and the mark comes back.
TEST_F(ServedFolderTest, TheMarkDeletedUnderARunningServerLetsNoRestoreIn)
{
    ServerProcess server(data.path(), 0);
    const int port = server.Start();
    ASSERT_GT(port, 0);
    Sell(port);
    ASSERT_TRUE(QFile::remove(Mark()));
    const Finished refused = Restore();
    EXPECT_EQ(refused.status, 1) << refused.said.toStdString();
    EXPECT_GT(Sold(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Mark()); }, 10000));
    ExpectRefusedNaming(Restore(), port);
    EXPECT_GT(Sold(), 0);
}

// A second server on a served folder stops at start naming the first, in
// its log too, and leaves the first's mark as it is.
TEST_F(ServedFolderTest, ASecondServerOnTheSameFolderIsRefusedNamingTheFirst)
{
    ServerProcess first(data.path(), 0);
    const int port = first.Start();
    ASSERT_GT(port, 0);
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("Server.log"));
    const Finished second = RunProgram(QStringLiteral("tessvik-server"),
                                       {"--data", data.path(), "--port", "0", "--log", log});
    const QString expected = QStringLiteral("the data folder \"%1\" is held by the application server on 127.0.0.1:%2")
                                 .arg(data.path())
                                 .arg(port);
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.said.contains(expected)) << second.said.toStdString();
    EXPECT_TRUE(ReadLog(log).contains(QStringLiteral("cannot start: ") + expected)) << ReadLog(log).toStdString();
    EXPECT_FALSE(ReadLog(log).contains("listening")) << ReadLog(log).toStdString();
    Sell(port);
    ExpectRefusedNaming(Restore(), port);
}

// Reading and backing up never touch the server's lock.
TEST_F(ServedFolderTest, BackupAndReadsRunBesideARunningServer)
{
    ServerProcess server(data.path(), 0);
    const int port = server.Start();
    ASSERT_GT(port, 0);
    Sell(port);
    const QString beside = data.filePath(QStringLiteral("beside.bak"));
    const Finished backup = Sql("PV_TESSVIK",
                                QStringLiteral("BACKUP DATABASE [PV_TESSVIK] TO DISK = '%1'").arg(beside));
    EXPECT_EQ(backup.status, 0) << backup.said.toStdString();
    EXPECT_TRUE(QFileInfo(beside).size() > 0);
    EXPECT_GT(Sold(), 0);
    EXPECT_FALSE(RawLogin(port).isEmpty());
}

// A killed server leaves its mark behind, and with it no lock: a restore
// runs, and a new server starts and serves.
TEST_F(ServedFolderTest, AMarkAKilledServerLeftBehindHoldsNothing)
{
    {
        ServerProcess killed(data.path(), 0);
        const int port = killed.Start();
        ASSERT_GT(port, 0);
        Sell(port);
        killed.Kill();   // SIGKILL
    }
    ASSERT_TRUE(QFileInfo::exists(Mark()));
    const Finished restored = Restore();
    EXPECT_EQ(restored.status, 0) << restored.said.toStdString();
    EXPECT_EQ(Sold(), 0);
    EXPECT_FALSE(QFileInfo::exists(Mark()));
    ServerProcess next(data.path(), 0);
    const int port = next.Start();
    ASSERT_GT(port, 0);
    EXPECT_FALSE(RawLogin(port).isEmpty());
    EXPECT_TRUE(ReadLog(Mark()).startsWith(QStringLiteral("127.0.0.1:%1").arg(port)));
}
