// The kind each failure of the engine carries, named where the engine reads
// SQLite's result or raises its own refusal.
#include "EngineFixture.h"

#include <QFile>

namespace {

// One batch and the kind its failure must carry.
struct KindCase {
    const char *tsql;
    ErrorKind kind;
};

// Every entry must fail on a fresh fixture. ID '1' already exists, so the insert breaks the
// primary key. Unknown tables and procedures count as Syntax, while a conversion that fails at run
// time counts as Failure.
const KindCase kKinds[] = {
    {"exec PRO_REFUSE 'no way'", ErrorKind::ProcedureRefusal},
    {"insert into T_ITEM(ID, NAME) values('1', 'again')", ErrorKind::Constraint},
    {"select [NAME from T_ITEM", ErrorKind::Syntax},
    {"select NAME from T_ITEM where", ErrorKind::Syntax},
    {"select * from T_NOSUCH", ErrorKind::Syntax},
    {"select top 10 percent * from T_ITEM", ErrorKind::Syntax},
    {"exec PRO_NOSUCH", ErrorKind::Syntax},
    {"select convert(int, 'abc')", ErrorKind::Failure},
};

// Runs work and returns the kind of the SqlError it throws, or ErrorKind::None when it completes.
ErrorKind KindOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const SqlError &error) {
        return error.kind();
    }
    return ErrorKind::None;
}

}

TEST_F(EngineTest, EveryFailureCarriesItsKind)
{
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.tsql);
        // The streamed failure() call only runs when the kind differs; it executes the batch again
        // to show its error text.
        EXPECT_EQ(KindOf([&] { db->execute(QString::fromUtf8(c.tsql)); }), c.kind) << failure(c.tsql).toStdString();
    }
}

TEST_F(EngineTest, ATriggerRaisingTheProcedurePrefixIsARefusalAndAnyOtherIsAConstraint)
{
    // The first trigger's message begins with the "SQL State: 42000, SQL Error Code: 50000"
    // prefix, which the engine reads as a procedure refusal. The second message has no such prefix
    // and reads as Constraint.
    db->executeNative(QStringLiteral("CREATE TABLE T_GUARDED(ID NVARCHAR(50)); "
                                     "CREATE TRIGGER TR_REFUSING BEFORE INSERT ON T_GUARDED WHEN NEW.ID='p' BEGIN "
                                     "SELECT RAISE(ABORT, 'SQL State: 42000, SQL Error Code: 50000 不许'); END; "
                                     "CREATE TRIGGER TR_LIMITING BEFORE INSERT ON T_GUARDED WHEN NEW.ID<>'p' BEGIN "
                                     "SELECT RAISE(ABORT, '电子券已发完！'); END"));
    EXPECT_EQ(KindOf([&] { db->execute(QStringLiteral("insert into T_GUARDED values('p')")); }),
              ErrorKind::ProcedureRefusal);
    EXPECT_EQ(KindOf([&] { db->execute(QStringLiteral("insert into T_GUARDED values('x')")); }), ErrorKind::Constraint);
}

TEST_F(EngineTest, ASecondTransactionIsATransactionFailureAndADamagedFileIsDamaged)
{
    SqlTransaction open(*db);
    // While one transaction is open on the connection, a second SqlTransaction on it throws. The
    // rollback then ends the first.
    EXPECT_EQ(KindOf([&] { SqlTransaction second(*db); }), ErrorKind::Transaction);
    open.rollback();

    const QString file = folder.filePath(QStringLiteral("BROKEN.mdf"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' carry no valid SQLite header, so attaching the file must fail as Damaged.
    broken.write(QByteArray(8192, 'x'));
    broken.close();
    EXPECT_EQ(KindOf([&] { server.attachDatabase(QStringLiteral("BROKEN"), file); }), ErrorKind::Damaged);
}
