// Procedures marked read-only: they run without the write lock, and one
// that tries to change data anyway fails and changes nothing.
#include "EngineFixture.h"

namespace {

TEST_F(EngineTest, AReadOnlyProcedureRunsWhileAnotherConnectionHoldsTheWriteLock)
{
    const std::unique_ptr<SqlConnection> writer = server.connect(QStringLiteral("SHOP"));
    SqlTransaction writing(*writer);
    writer->execute(QStringLiteral("update T_ITEM set QTY=0 where ID='1'"));

    // A writer would wait for the lock and fail; the reader sees the last commit.
    EXPECT_EQ(render(db->execute(QStringLiteral("exec PRO_READITEMS 1")).resultSets.value(0)), QStringLiteral("1;2"));
    EXPECT_FALSE(db->inTransaction());
    writing.commit();
    EXPECT_EQ(render(db->execute(QStringLiteral("exec PRO_READITEMS 1")).resultSets.value(0)), QStringLiteral("2"));
}

TEST_F(EngineTest, AReadOnlyProcedureThatChangesDataFailsAndChangesNothing)
{
    const QString before = first(QStringLiteral("select * from T_ITEM order by ID"));
    const char *const breaking[] = {"exec PRO_SNEAKY '1'", "exec PRO_SNEAKY_EXEC",
                                    "exec PRO_READITEMS 0 exec PRO_SNEAKY '2'"};
    for (const char *tsql : breaking) {
        SCOPED_TRACE(tsql);
        EXPECT_TRUE(
            failure(QString::fromUtf8(tsql)).contains(QStringLiteral("is marked read-only but runs a statement")));
        EXPECT_EQ(first(QStringLiteral("select * from T_ITEM order by ID")), before);
        EXPECT_FALSE(db->inTransaction());
    }

    // Inside the caller's transaction only the procedure's own work is refused.
    SqlTransaction transaction(*db);
    db->execute(QStringLiteral("update T_ITEM set QTY=10 where ID='1'"));
    EXPECT_TRUE(failure(QStringLiteral("exec PRO_SNEAKY '2'")).contains(QStringLiteral("PRO_SNEAKY")));
    db->execute(QStringLiteral("exec PRO_ADDQTY '2', 1"));
    transaction.commit();
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID in ('1','2') order by ID")),
              QStringLiteral("10;6"));
}

TEST_F(EngineTest, OnlyARegisteredProcedureCanBeMarkedReadOnly)
{
    RoutineSet &set = routines.database(QStringLiteral("SHOP"));
    EXPECT_THROW(set.markReadOnly(QStringLiteral("PRO_NOSUCH")), SqlError);
    EXPECT_THROW(set.markReadOnly(QStringLiteral("FUN_DOUBLE")), SqlError);
}

}   // namespace
