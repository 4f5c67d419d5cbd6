// What a tessvik-server and tessvik-sql say of a data folder they cannot
// fully use: the cause by its name, each unusable database by its file, and
// the others served.
#include "CloudFixture.h"

#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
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
// shop database beside them is served.
TEST(DataFolderTest, TheServerNamesEachDatabaseItCannotOpenAndServesTheOthers)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_CUT"));
    InstallCopy(data, ShopDatabase::kShippedFile, QStringLiteral("SHOP_GONE"));
    QFile cut(data.filePath(QStringLiteral("SHOP_CUT.mdf")));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    ASSERT_TRUE(QFile::remove(data.filePath(QStringLiteral("SHOP_GONE.mdf"))));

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
        EXPECT_FALSE(said.contains("PV_TESSVIK cannot")) << said.toStdString();
    }

    EXPECT_FALSE(RawLogin(port).isEmpty());
    const struct {
        QByteArray database;
        QByteArray answer;
    } refused[] = {
        {"SHOP_CUT", "The database cannot be reached: the file \"SHOP_CUT.mdf\" is damaged"},
        {"SHOP_GONE", "The database cannot be reached: its file is missing or not a database file of the data folder"},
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
    const Finished tool = RunProgram(QStringLiteral("tessvik-sql"),
                                     {"-d", data.path(), "-D", "PV_TESSVIK", "-Q", "select count(*) from T_L_EMPLOY"});
    const Finished start = RunProgram(QStringLiteral("tessvik-server"), {"--data", data.path(), "--port", "0"});
    for (const Finished &run : {tool, start}) {
        EXPECT_EQ(run.status, 1) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(expected)) << run.said.toStdString();
        EXPECT_FALSE(run.said.contains("damaged")) << run.said.toStdString();
    }
}

// A restore through tessvik-sql while a server serves the database would
// drop the writes the server acknowledged since the backup: it is refused,
// naming the database and the server. Once the server has stopped it runs.
TEST(DataFolderTest, ARestoreThroughTessvikSqlWaitsUntilNoServerServesTheDatabase)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    const QString backup = data.filePath(QStringLiteral("shop.bak"));
    const auto sql = [&](const QString &database, const QString &statement) {
        return RunProgram(QStringLiteral("tessvik-sql"), {"-d", data.path(), "-D", database, "-Q", statement});
    };
    ASSERT_EQ(sql("PV_TESSVIK", QStringLiteral("BACKUP DATABASE [PV_TESSVIK] TO DISK = '%1'").arg(backup)).status, 0);
    const QString restore =
        QStringLiteral("ALTER DATABASE [PV_TESSVIK] SET OFFLINE WITH ROLLBACK IMMEDIATE RESTORE DATABASE [PV_TESSVIK] "
                       "FROM DISK = '%1' WITH FILE = 1, NOUNLOAD, REPLACE, STATS = 10, RECOVERY, "
                       "MOVE 'tessvik_data' TO '%2/PV_TESSVIK.MDF', MOVE 'tessvik_log' TO '%2/PV_TESSVIK.LDF' "
                       "ALTER database [PV_TESSVIK] set online")
            .arg(backup, data.path());
    // The count as tessvik-sql prints it, after its header line.
    const auto sold = [&] {
        return sql("PV_TESSVIK", QStringLiteral("select count(*) from T_L_SHOP where NAME='sold after the backup'"))
            .printed.split(QLatin1Char('\n'))
            .value(1)
            .toInt();
    };

    auto server = std::make_unique<ServerProcess>(data.path(), 0);
    const int port = server->Start();
    ASSERT_GT(port, 0);
    const QByteArray token = RawLogin(port);
    const RawAnswer write = RawPost(
        port, QStringLiteral("/method/Execsql_D"),
        ServerProtocol::PackFields({"PV_TESSVIK", "update T_L_SHOP set NAME='sold after the backup'"}), token);
    ASSERT_EQ(write.status, 200);
    ASSERT_EQ(write.fields.value(0), QByteArray()) << write.fields.value(0).toStdString();

    const Finished refused = sql("master", restore);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.said.contains(QStringLiteral("Database 'PV_TESSVIK' cannot be restored while the application "
                                                     "server on 127.0.0.1:%1 serves it")
                                          .arg(port)))
        << refused.said.toStdString();
    EXPECT_GT(sold(), 0);

    ExpectCleanStopOnTerm(*server);
    server.reset();
    const Finished restored = sql("master", restore);
    EXPECT_EQ(restored.status, 0) << restored.said.toStdString();
    EXPECT_EQ(sold(), 0);
}
