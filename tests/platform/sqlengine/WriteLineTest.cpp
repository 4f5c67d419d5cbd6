// Writers of one file wait for its write lock in line: served in the order
// they came, woken when the holder ends its transaction however it ends,
// failing past their bound with SQLite's own error, and still served after
// a holder the line cannot see (another program's handle).
#include "platform/sqlengine/WriteLine.h"
#include "EngineFixture.h"

#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Keeps the write lock of SHOP (a row of it changed) until letGo().
class Holder {
public:
    virtual ~Holder() = default;
    virtual void letGo() = 0;
};

// A connection of the engine: a holder the line knows.
class EngineHolder : public Holder {
public:
    explicit EngineHolder(const SqlServer &server) : db_(server.connect(QStringLiteral("SHOP")))
    {
        transaction_.emplace(*db_);
        db_->execute(QStringLiteral("update T_ITEM set QTY=QTY+100 where ID='1'"));
    }
    void letGo() override { transaction_->commit(); }

    std::unique_ptr<SqlConnection> db_;
    std::optional<SqlTransaction> transaction_;
};

// A plain SQLite handle on the file, as another program holds it.
class RawHolder : public Holder {
public:
    explicit RawHolder(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &raw_, SQLITE_OPEN_READWRITE, nullptr);
        exec("BEGIN IMMEDIATE");
        exec("UPDATE T_ITEM SET QTY=QTY+100 WHERE ID='1'");
    }
    ~RawHolder() override { sqlite3_close_v2(raw_); }
    void letGo() override { exec("COMMIT"); }

private:
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(raw_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    sqlite3 *raw_ = nullptr;
};

enum class HolderKind { Engine, Raw };

std::shared_ptr<WriteLine> LineOfShop(const SqlServer &server)
{
    return WriteLine::Of(QFileInfo(server.databaseFile(QStringLiteral("SHOP"))).canonicalFilePath());
}

// A bound on a wait, generous for a loaded machine: not a benchmark.
constexpr int kWaitMs = 10000;

bool LineReaches(WriteLine &line, int count)
{
    return QTest::qWaitFor([&] { return line.waiting() == count; }, kWaitMs);
}

class WriteLineTest : public EngineTest, public ::testing::WithParamInterface<HolderKind> {
protected:
    WriteLineTest() : line(LineOfShop(server)) { }

    std::unique_ptr<Holder> holder()
    {
        if (GetParam() == HolderKind::Engine)
            return std::make_unique<EngineHolder>(server);
        return std::make_unique<RawHolder>(server.databaseFile(QStringLiteral("SHOP")));
    }

    std::shared_ptr<WriteLine> line;
};

// Each writer adds its row numbered by the rows written before it.
void WriteInTurn(SqlConnection &db, const QString &id)
{
    db.execute(QStringLiteral("insert into T_ITEM(ID, QTY) select :id, count(*) from T_ITEM where ID like 'w%'"),
               {{QStringLiteral("id"), id}});
}

TEST_P(WriteLineTest, ServesWritersInTheOrderTheyCameOnceTheHolderLetsGo)
{
    constexpr int kWriters = 6;
    std::vector<std::unique_ptr<SqlConnection>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(server.connect(QStringLiteral("SHOP")));
    const std::unique_ptr<Holder> held = holder();
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            try {
                WriteInTurn(*writers[w], QStringLiteral("w%1").arg(w));
            } catch (const SqlError &) {
                ++failures;
            }
        });
        if (!LineReaches(*line, w + 1)) {
            ADD_FAILURE() << "writer " << w << " did not queue";
            break;
        }
    }
    held->letGo();
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where ID like 'w%' order by QTY")),
              QStringLiteral("w0;w1;w2;w3;w4;w5"));
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QStringLiteral("103"));
    EXPECT_EQ(line->waiting(), 0);
}

TEST_P(WriteLineTest, AWaitPastItsBoundFailsAsBeforeAndLeavesTheLine)
{
    auto writer = server.connect(QStringLiteral("SHOP"));
    const std::unique_ptr<Holder> held = holder();
    writer->setLockWait(200ms);
    try {
        WriteInTurn(*writer, QStringLiteral("w0"));
        ADD_FAILURE() << "the write did not wait for the lock";
    } catch (const SqlError &error) {
        EXPECT_EQ(error.kind(), ErrorKind::Busy);
        EXPECT_EQ(error.text(), QStringLiteral("database is locked"));
    }
    EXPECT_EQ(line->waiting(), 0);
    held->letGo();
    WriteInTurn(*writer, QStringLiteral("w0"));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where ID like 'w%'")), QStringLiteral("w0"));
}

INSTANTIATE_TEST_SUITE_P(Holders, WriteLineTest, ::testing::Values(HolderKind::Engine, HolderKind::Raw),
                         [](const auto &info) {
                             return std::string(info.param == HolderKind::Engine ? "InTheLine" : "OutsideTheLine");
                         });

// Holds its batch's transaction until the first row, then fails it.
class FailingAfterWait : public RowSink {
public:
    explicit FailingAfterWait(std::function<void()> wait) : wait_(std::move(wait)) { }
    void begin(const QList<ResultColumn> &) override { }
    void row(const SqlRow &) override
    {
        wait_();
        throw SqlError(QStringLiteral("no room"));
    }

private:
    std::function<void()> wait_;
};

// A waiter does not look again while a holder of the process keeps the
// lock: only the end of the holder's transaction wakes it (its own bound,
// set far beyond the test's wait, would let it try once more).
TEST_F(EngineTest, AWaiterIsWokenHoweverTheHolderEndsItsTransaction)
{
    const auto line = LineOfShop(server);
    const QString update = QStringLiteral("update T_ITEM set QTY=QTY+100 where ID='1'");
    // Each takes the lock, lets the writer queue (queue()) and ends.
    const struct {
        const char *end;
        std::function<void(SqlConnection &, const std::function<void()> &)> hold;
        const char *heldRow;
    } cases[] = {
        {"commit",
         [&](SqlConnection &holder, const auto &queue) {
             SqlTransaction transaction(holder);
             holder.execute(update);
             queue();
             transaction.commit();
         },
         "103"},
        {"rollback",
         [&](SqlConnection &holder, const auto &queue) {
             SqlTransaction transaction(holder);
             holder.execute(update);
             queue();
             transaction.rollback();
         },
         "3"},
        {"transaction dropped",
         [&](SqlConnection &holder, const auto &queue) {
             const SqlTransaction transaction(holder);
             holder.execute(update);
             queue();
         },
         "3"},
        {"batch failed",
         [&](SqlConnection &holder, const auto &queue) {
             FailingAfterWait sink(queue);
             EXPECT_THROW(holder.execute(update + QStringLiteral(" select ID from T_ITEM"), {}, &sink), SqlError);
         },
         "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        db->execute(QStringLiteral("update T_ITEM set QTY=3 where ID='1' delete from T_ITEM where ID like 'w%'"));
        auto holder = server.connect(QStringLiteral("SHOP"));
        auto writer = server.connect(QStringLiteral("SHOP"));
        writer->setLockWait(30s);
        QString failed;
        std::atomic<bool> served = false;
        std::thread waiter;
        const auto queue = [&] {
            waiter = std::thread([&] {
                try {
                    WriteInTurn(*writer, QStringLiteral("w0"));
                } catch (const SqlError &error) {
                    failed = error.text();
                }
                served = true;
            });
            EXPECT_TRUE(LineReaches(*line, 1));
        };
        c.hold(*holder, queue);
        EXPECT_TRUE(QTest::qWaitFor([&] { return served.load(); }, kWaitMs)) << "the waiter was not woken";
        waiter.join();
        EXPECT_EQ(failed, QString());
        EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where ID like 'w%'")), QStringLiteral("w0"));
        EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QLatin1String(c.heldRow));
    }
}

}   // namespace
