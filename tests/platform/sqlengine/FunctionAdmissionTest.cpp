// The functions of the database a statement uses are asked about as its
// procedures are, and a connection that only reads runs nothing that writes.
#include "EngineFixture.h"

namespace {

// Refuses FUN_DOUBLE and FUN_ITEMS_NAMED and notes every function asked about.
class FunctionAdmissionTest : public EngineTest {
protected:
    FunctionAdmissionTest()
    {
        // setWriteRefusal is called with "asking" and an empty second argument before the
        // admission callback is set. The callback records each name it is asked about. It returns
        // a refusal text only for names in refused; the empty QString it returns otherwise admits
        // the function.
        db->setWriteRefusal(QStringLiteral("asking"), {});
        db->setFunctionAdmission([this](const Routine &function) {
            asked << function.name;
            return refused.contains(function.name) ? QStringLiteral("no ") + function.name : QString();
        });
    }

    // Function names in the order the callback was asked about them.
    QStringList asked;
    const QStringList refused{QStringLiteral("FUN_DOUBLE"), QStringLiteral("FUN_ITEMS_NAMED")};
};

TEST_F(FunctionAdmissionTest, AFunctionIsRefusedWhereverTheStatementUsesIt)
{
    // Each use puts a refused function in a different place: qualified by schema, bracketed in
    // lower case, in a WHERE clause, in a subquery, in an UPDATE, and as a table function in FROM
    // or inside IN.
    const struct {
        const char *tsql;
        const char *refusal;
    } uses[] = {
        {"select dbo.FUN_DOUBLE(2) as X", "no FUN_DOUBLE"},
        {"select [dbo].[fun_double](2) as X", "no FUN_DOUBLE"},
        {"select NAME from T_ITEM where FUN_DOUBLE(QTY) > 0", "no FUN_DOUBLE"},
        {"select (select FUN_DOUBLE(1)) as X", "no FUN_DOUBLE"},
        {"update T_ITEM set QTY=FUN_DOUBLE(QTY) where ID='1'", "no FUN_DOUBLE"},
        {"select * from FUN_ITEMS_NAMED('pear', 0) X", "no FUN_ITEMS_NAMED"},
        {"select ID from T_ITEM where ID in (select ID from FUN_ITEMS_NAMED(NULL, 0) X)", "no FUN_ITEMS_NAMED"},
    };
    // Reading QTY for every row before and after shows that the refused update changed nothing.
    const QString before = first(QStringLiteral("select QTY from T_ITEM order by ID"));
    for (const auto &use : uses)
        EXPECT_EQ(failure(QString::fromUtf8(use.tsql)), QString::fromUtf8(use.refusal)) << use.tsql;
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM order by ID")), before);

    // The engine's own functions are no routines; an admitted function runs.
    asked.clear();
    // upper is the engine's own function and never reaches the callback. FUN_NOTZERO(3) is
    // admitted and returns 3.
    EXPECT_EQ(first(QStringLiteral("select upper(NAME), FUN_NOTZERO(QTY) from T_ITEM where ID='1'")),
              QStringLiteral("APPLE|3"));
    EXPECT_EQ(first(QStringLiteral("select ID from FUN_ITEMS(5) X")), QStringLiteral("2"));
    // Only the two routines appear, each once, in the order the statements used them.
    EXPECT_EQ(asked, QStringList({QStringLiteral("FUN_NOTZERO"), QStringLiteral("FUN_ITEMS")}));
}

TEST_F(FunctionAdmissionTest, TheRoutinesOwnStatementsAreNotAskedAbout)
{
    // This callback refuses every function it is asked about.
    db->setFunctionAdmission([this](const Routine &function) {
        asked << function.name;
        return QStringLiteral("no ") + function.name;
    });
    // PRO_READITEMS reads FUN_ITEMS; the procedure was admitted as itself.
    EXPECT_EQ(first(QStringLiteral("exec PRO_READITEMS 1")), QStringLiteral("1;2"));
    // The function used inside PRO_READITEMS's own query is never put to the callback, while the
    // same function used directly is refused.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(failure(QStringLiteral("select ID from FUN_ITEMS(1) X")), QStringLiteral("no FUN_ITEMS"));
}

TEST_F(EngineTest, AConnectionThatOnlyReadsRefusesEveryWriteBeforeItRuns)
{
    // With reads-only set, every write listed below must be refused before it changes anything and
    // must leave no transaction open.
    db->setReadsOnly(true);
    const QString before = first(QStringLiteral("select QTY from T_ITEM order by ID"));
    // In the second and fourth batches a read comes first, yet the whole batch is refused for the
    // write that follows.
    const struct {
        const char *tsql;
        const char *refusal;
    } writes[] = {
        {"update T_ITEM set QTY=0", "A query only reads: the batch holds a statement that changes data."},
        {"select ID from T_ITEM insert into T_ITEM(ID) values('9')",
         "A query only reads: the batch holds a statement that changes data."},
        {"exec PRO_ADDQTY '1', 1", "A query only reads: the procedure PRO_ADDQTY changes data."},
        {"exec PRO_READITEMS 0 exec PRO_ADDQTY '1', 1", "A query only reads: the procedure PRO_ADDQTY changes data."},
        // Marked a read, it fails at its write.
        {"exec PRO_SNEAKY '1'", "Procedure PRO_SNEAKY is marked read-only but runs a statement that changes data"},
    };
    for (const auto &write : writes) {
        // Only the start of the error text is compared, because the refusal may go on past the
        // quoted part.
        EXPECT_TRUE(failure(QString::fromUtf8(write.tsql)).startsWith(QString::fromUtf8(write.refusal))) << write.tsql;
        EXPECT_FALSE(db->inTransaction()) << write.tsql;
    }
    // QTY for every row is as before the refused writes.
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM order by ID")), before);
    // A procedure marked read-only still runs under reads-only. With 4 it returns only '2'.
    EXPECT_EQ(first(QStringLiteral("exec PRO_READITEMS 4")), QStringLiteral("2"));
    db->setReadsOnly(false);
    // Once reads-only is cleared, PRO_ADDQTY raises row '1' from 3 to 4.
    db->execute(QStringLiteral("exec PRO_ADDQTY '1', 1"));
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QStringLiteral("4"));
}

}   // namespace
