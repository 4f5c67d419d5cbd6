// Connections: typed results, parameters, rows affected, atomicity,
// explicit transactions, several databases, threads.
#include "EngineFixture.h"

#include <QDateTime>

#include <thread>

namespace {

TEST_F(EngineTest, GivesColumnsTypedByTheirDeclaredType)
{
    const ResultSet r = db->query(
        QStringLiteral("select ID, QTY, PRICE, RATE, BDATE, ISSTOP, PIC, NOTE, QTY*2 AS TWICE "
                       "from T_ITEM where ID='2'"));
    // Each column's type follows its declared type, and the expression QTY*2 still comes back as
    // Integer.
    const QList<ColumnType> expected{ColumnType::Text,  ColumnType::Integer,  ColumnType::Money,
                                     ColumnType::Float, ColumnType::DateTime, ColumnType::Bit,
                                     ColumnType::Blob,  ColumnType::Memo,     ColumnType::Integer};
    ASSERT_EQ(r.columns.size(), expected.size());
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(r.columns[c].type, expected[c]) << r.columns[c].name.toStdString();
    // The declared type text is kept alongside the mapped type.
    EXPECT_EQ(r.columns[2].declaredType, QStringLiteral("MONEY"));
    // value() finds a column by name ignoring case, so "qty" finds QTY.
    EXPECT_EQ(r.value(0, QStringLiteral("qty")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.value(0, QStringLiteral("PRICE")).toDouble(), 1.25);
    // Row 2 is dated on a leap day, 2000-02-29 at 10:30.
    EXPECT_EQ(r.value(0, QStringLiteral("BDATE")).toDateTime(), QDateTime(QDate(2000, 2, 29), QTime(10, 30)));
    EXPECT_EQ(r.value(0, QStringLiteral("ISSTOP")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(r.value(0, QStringLiteral("PIC")).isNull());
    EXPECT_TRUE(r.value(0, QStringLiteral("NOTE")).isNull());

    // Unaliased expressions get an empty column name. A bracketed alias keeps its space; a plain
    // column keeps its own name.
    const ResultSet unnamed = db->query(
        QStringLiteral("select getdate(), 1, QTY+1, 'a' AS [Some Name], NAME from T_ITEM where ID='1'"));
    QStringList names;
    for (const ResultColumn &column : unnamed.columns)
        names.append(column.name);
    EXPECT_EQ(names,
              (QStringList{QString(), QString(), QString(), QStringLiteral("Some Name"), QStringLiteral("NAME")}));
    EXPECT_EQ(unnamed.columns[0].type, ColumnType::DateTime);
    EXPECT_EQ(unnamed.rows[0][0].typeId(), QMetaType::QDateTime);
}

TEST_F(EngineTest, BindsNamedBlobParametersAndCountsRowsAffected)
{
    // Ten bytes that include a zero byte. The explicit length keeps the bytes after the zero,
    // which a length read up to the first zero would drop.
    const QByteArray picture("\x00\x01\xFFpicture", 10);
    // The statement has a leading space and parameters written as :Name right after '='. Both the
    // blob and the memo must bind.
    const BatchResult update = db->execute(
        QStringLiteral(" update T_ITEM set PIC =:Bobvalue1 ,NOTE =:Bobvalue2  where ID = '1'"),
        {{QStringLiteral("Bobvalue1"), picture}, {QStringLiteral("Bobvalue2"), QByteArray("memo")}});
    EXPECT_EQ(update.rowsAffected, 1);
    EXPECT_EQ(db->query(QStringLiteral("select PIC from T_ITEM where ID='1'")).rows[0][0].toByteArray(), picture);
    // A match of no rows gives 0. A select gives -1, since it affects no rows.
    EXPECT_EQ(db->execute(QStringLiteral("update T_ITEM set QTY=QTY where ID='none'")).rowsAffected, 0);
    EXPECT_EQ(db->execute(QStringLiteral("Delete T_ITEM where ID='3'")).rowsAffected, 1);
    EXPECT_EQ(db->execute(QStringLiteral("select 1")).rowsAffected, -1);
    // Leaving a parameter out fails, and the error names the parameter.
    EXPECT_TRUE(failure(QStringLiteral("update T_ITEM set PIC=:Bobvalue1")).contains(QStringLiteral(":Bobvalue1")));
}

// A caller that sends one map of parameters row after row (as a save does)
// gets each time the values it holds then; a name matches exactly before
// it matches ignoring case, whichever keys came before.
TEST_F(EngineTest, ParametersSentAgainBindTheirValuesOfTheMoment)
{
    const QString update = QString::fromLatin1("update T_ITEM set NAME=:v where ID=:id");
    const QString lower = QString::fromLatin1("v");
    const QString upper = QString::fromLatin1("V");
    const QString id = QString::fromLatin1("id");
    // One map is reused, and its values are overwritten before each execute. Each call must bind
    // the values held at that moment, not those of an earlier call.
    SqlParameters row{{lower, QString()}, {id, QString()}};
    for (const char *item : {"1", "2", "3"}) {
        row[lower] = QStringLiteral("name of %1").arg(QLatin1String(item));
        row[id] = QString::fromLatin1(item);
        EXPECT_EQ(db->execute(update, row).rowsAffected, 1) << item;
    }
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM order by ID")),
              QStringLiteral("name of 1;name of 2;name of 3"));
    // Only "V" is given, and it still binds :v ignoring case.
    EXPECT_EQ(db->execute(update, {{upper, QStringLiteral("any case")}, {id, QStringLiteral("1")}}).rowsAffected, 1);
    // Both "v" and "V" are given. The exact "v" wins, so row 2 gets "exact".
    EXPECT_EQ(
        db->execute(update,
                    {{lower, QStringLiteral("exact")}, {upper, QStringLiteral("case")}, {id, QStringLiteral("2")}})
            .rowsAffected,
        1);
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM where ID in ('1', '2') order by ID")),
              QStringLiteral("any case;exact"));
    // With no parameters at all the error names :v.
    EXPECT_TRUE(failure(update).contains(QStringLiteral(":v")));
    row.remove(id);
    // With id removed from the map, :id has nothing to bind and the call throws.
    EXPECT_THROW(db->execute(update, row), SqlError);
}

TEST_F(EngineTest, AFailingBatchOrProcedureLeavesEveryRowAsItWas)
{
    const QString before = first(QStringLiteral("select * from T_ITEM order by ID"));
    // In each batch a statement changes rows before a later part fails. The whole batch must still
    // be undone.
    const char *const failing[] = {
        "update T_ITEM set QTY=100 where ID='1' insert into T_ITEM(ID) values('2')",
        "delete T_ITEM exec PRO_REFUSE 'stop'",
        "exec PRO_HALF '1'",
        "insert into T_ITEM(ID, NAME) values('9', 'new') select * from T_NOSUCH",
    };
    for (const char *tsql : failing) {
        SCOPED_TRACE(tsql);
        EXPECT_NE(failure(QString::fromUtf8(tsql)), QStringLiteral("(no error)"));
        EXPECT_EQ(first(QStringLiteral("select * from T_ITEM order by ID")), before);
        // The automatic transaction is closed after the failure, not left open.
        EXPECT_FALSE(db->inTransaction());
    }
}

TEST_F(EngineTest, AnExplicitTransactionCommitsOrRollsBackAllItsStatements)
{
    {
        // Leaving this scope without commit undoes both updates, so QTY stays 3 and 5.
        SqlTransaction transaction(*db);
        db->execute(QStringLiteral("update T_ITEM set QTY=10 where ID='1'"));
        db->execute(QStringLiteral("update T_ITEM set QTY=20 where ID='2'"));
    }   // not committed
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID in ('1','2') order by ID")), QStringLiteral("3;5"));

    SqlTransaction transaction(*db);
    db->execute(QStringLiteral("update T_ITEM set QTY=10 where ID='1'"));
    // a failing batch inside undoes only itself
    EXPECT_NE(failure(QStringLiteral("update T_ITEM set QTY=30 where ID='2' exec PRO_REFUSE 'x'")),
              QStringLiteral("(no error)"));
    // The failing batch undid only its own update of row 2. The explicit transaction stays open,
    // so the commit keeps row 1 at 10.
    EXPECT_TRUE(db->inTransaction());
    transaction.commit();
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID in ('1','2') order by ID")),
              QStringLiteral("10;5"));
    // The transaction is already committed, so a second commit throws.
    EXPECT_THROW(transaction.commit(), SqlError);
}

// Decided before anything runs, as execute() decides to take the write lock.
TEST_F(EngineTest, WhetherABatchWritesIsKnownBeforeItRuns)
{
    // A literal that only contains "update" does not count as a write. A procedure counts as
    // writing when it writes: PRO_READITEMS does not, PRO_ADDQTY does. Attaching a database and
    // BACKUP also count as writes.
    const struct {
        const char *tsql;
        bool writes;
    } cases[] = {
        {"select QTY from T_ITEM where ID='1'", false},
        {"set nocount on select count(*) from T_ITEM select 1", false},
        {"exec PRO_READITEMS 1", false},
        {"select count(*) from T_ITEM where NAME='x'' update T_ITEM set QTY=0'", false},
        {"update T_ITEM set QTY=0 where ID='1'", true},
        {"select count(*) from T_ITEM delete from T_ITEM", true},
        {"exec PRO_READITEMS 1 exec PRO_ADDQTY '1', 7", true},
        {"exec sp_attach_db [X], @filename1=N'x.mdf'", true},
        {"BACKUP DATABASE [SHOP] TO DISK = 'x.bak' WITH INIT", true},
    };
    const QString before = first(QStringLiteral("select * from T_ITEM order by ID"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql);
        EXPECT_EQ(db->batchWrites(QString::fromUtf8(c.tsql)), c.writes);
        EXPECT_FALSE(db->inTransaction());
    }
    // batchWrites only inspects the text. The rows are unchanged after every case, including those
    // that would write.
    EXPECT_EQ(first(QStringLiteral("select * from T_ITEM order by ID")), before);
    // The text must still parse: an unclosed quote throws.
    EXPECT_THROW(db->batchWrites(QStringLiteral("select 'unclosed")), SqlError);
}

TEST_F(EngineTest, ReadsAndWritesAnotherAttachedDatabaseByThreePartNames)
{
    server.createDatabase(QStringLiteral("OTHER"));
    // The table is made in the other database through a connection named in lower case, with the
    // engine's own SQL.
    server.connect(QStringLiteral("other"))
        ->executeNative(QStringLiteral("CREATE TABLE T_LOG(ID INT, TEXT NVARCHAR(20))"));
    // A three-part name works with brackets and with the schema in any letter case.
    db->execute(QStringLiteral("insert into [OTHER].DBO.T_LOG(ID, TEXT) VALUES (1, 'a')"));
    EXPECT_EQ(first(QStringLiteral("select TEXT from OTHER.dbo.T_LOG where ID=1")), QStringLiteral("a"));
    // Databases are listed with master first, then in the order they were made.
    EXPECT_EQ(server.databases(),
              (QStringList{QStringLiteral("master"), QStringLiteral("SHOP"), QStringLiteral("OTHER")}));
}

TEST_F(EngineTest, ConnectionsOnSeveralThreadsWriteWithoutLosingRows)
{
    constexpr int kThreads = 4;
    constexpr int kRows = 50;
    std::vector<std::thread> threads;
    // Failures are counted inside the threads and checked only after every thread has joined.
    std::atomic<int> failures = 0;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                // Each thread uses its own connection.
                auto own = server.connect(QStringLiteral("SHOP"));
                for (int i = 0; i < kRows; ++i)
                    own->execute(QStringLiteral("insert into T_ITEM(ID, QTY) values(:id, 1)"),
                                 {{QStringLiteral("id"), QStringLiteral("t%1-%2").arg(t).arg(i)}});
            } catch (const SqlError &) {
                ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // 4 threads × 50 rows gives 200 rows whose IDs start with 't'. The fixture's own IDs do not
    // start with 't', so it adds none to this count.
    EXPECT_EQ(first(QStringLiteral("select count(*) from T_ITEM where ID like 't%'")),
              QString::number(kThreads * kRows));
}

}   // namespace

namespace {

// Gives up after its first row, as a sink that runs out of room does.
class FailingSink : public RowSink {
public:
    void begin(const QList<ResultColumn> &) override { }
    // Throws on the first row, after begin() has run.
    void row(const SqlRow &) override { throw std::runtime_error("no room"); }
};

}   // namespace

TEST_F(EngineTest, ASinkThatFailsMidStreamLeavesNoReadSnapshotBehind)
{
    FailingSink sink;
    // The sink's exception comes out of execute as std::runtime_error. It is not turned into an
    // SqlError.
    EXPECT_THROW(db->execute(QStringLiteral("select ID, NAME from T_ITEM order by ID"), {}, &sink), std::runtime_error);
    EXPECT_FALSE(db->inTransaction());
    // Another connection's commit is seen at once, and this one still writes.
    server.connect(QStringLiteral("SHOP"))->execute(QStringLiteral("update T_ITEM set NAME='Quince' where ID='1'"));
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM where ID='1'")), QStringLiteral("Quince"));
    db->execute(QStringLiteral("update T_ITEM set NAME='Apple' where ID='1'"));
    EXPECT_EQ(
        render(server.connect(QStringLiteral("SHOP"))->query(QStringLiteral("select NAME from T_ITEM where ID='1'"))),
        QStringLiteral("Apple"));
}
