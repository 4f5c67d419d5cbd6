// A guarded connection: statements may not write the guarded tables and
// columns, registered procedures may, and the caller admits each procedure
// a statement runs.
#include "EngineFixture.h"

namespace {

class WriteGuardTest : public EngineTest {
protected:
    WriteGuardTest()
    {
        db->executeNative(QStringLiteral("CREATE TABLE T_LEDGER(ID NVARCHAR(50) PRIMARY KEY, AMT MONEY);"
                                         "INSERT INTO T_LEDGER VALUES('a', 1);"
                                         "CREATE TRIGGER T_ITEM_LEDGER_GONE AFTER DELETE ON T_ITEM BEGIN "
                                         "DELETE FROM T_LEDGER WHERE ID = OLD.ID; END;"));
        db->guardWrites({{QStringLiteral("T_ITEM"),
                          SqlConnection::WriteKind::Insert,
                          {},
                          QStringLiteral("ifnull(NEW.QTY,0)<>0"),
                          QStringLiteral("The columns QTY of T_ITEM are written only by procedures.")}});
        db->setWriteRefusal(QStringLiteral("clerk"), Ledger(QStringLiteral("written only")));
    }

    // Refuses the ledger and the items' QTY with the text.
    static SqlConnection::WriteRefusal Ledger(const QString &text)
    {
        return [text](SqlConnection::WriteKind, const QString &table, const QString &column) {
            if (table.compare(QLatin1String("T_LEDGER"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("The table T_LEDGER is ") + text;
            if (column.compare(QLatin1String("QTY"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("The column QTY of T_ITEM is ") + text;
            return QString();
        };
    }

    QString items() { return first(QStringLiteral("select ID, QTY from T_ITEM order by ID")); }
};

TEST_F(WriteGuardTest, StatementsWriteNeitherGuardedTablesNorGuardedColumns)
{
    const QString before = items();
    const struct {
        const char *sql;
        const char *refusal;
    } refused[] = {
        {"update T_ITEM set QTY=9 where ID='1'", "The column QTY of T_ITEM is written only"},
        {"update [t_item] set NAME='x', [qty]=QTY+1", "The column QTY of T_ITEM is written only"},
        {"insert into T_ITEM(ID, NAME, QTY) values('9', 'rich', 5)", "The columns QTY of T_ITEM are written only"},
        {"insert into T_LEDGER(ID, AMT) values('b', 1)", "The table T_LEDGER is written only"},
        {"update T_LEDGER set AMT=0", "The table T_LEDGER is written only"},
        {"delete from T_LEDGER", "The table T_LEDGER is written only"},
        {"update T_ITEM set NAME='x' where ID='1' delete from T_LEDGER", "The table T_LEDGER is written only"},
        // A conflict resolved by replacing deletes the other row unseen by the guard.
        {"update or replace T_ITEM set ID='1' where ID='2'", "Not supported by the SQL engine: UPDATE OR"},
        {"UPDATE/**/Or Replace [T_ITEM] set ID='1'", "Not supported by the SQL engine: UPDATE OR"},
        {"insert or replace into T_ITEM(ID, NAME) values('1', 'x')", "syntax error"},
        {"replace into T_ITEM(ID, NAME) values('1', 'x')", "Not supported by the SQL engine: REPLACE"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(failure(QString::fromUtf8(c.sql)).contains(QLatin1String(c.refusal)));
    }
    EXPECT_EQ(items(), before);
    EXPECT_EQ(first(QStringLiteral("select count(*) from T_LEDGER")), QStringLiteral("1"));
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM where ID='1'")), QStringLiteral("Apple"));

    // The other columns, and new rows without a guarded value, are free.
    db->execute(QStringLiteral("update T_ITEM set NAME='Apples' where ID='1'"));
    db->execute(QStringLiteral("insert into T_ITEM(ID, NAME, QTY) values('8', 'none', 0)"));
    db->execute(QStringLiteral("delete from T_ITEM where ID='8'"));
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM where ID='1'")), QStringLiteral("Apples"));
}

TEST_F(WriteGuardTest, AProcedureWritesWhatItsStatementsMayNotAndOnlyTheOutermostIsAdmitted)
{
    QStringList admitted;
    db->setRoutineAdmission([&](const Routine &routine, const RoutineCall &call) {
        admitted << routine.name;
        if (call.arg(QStringLiteral("@N")).toInt() > 100)
            call.refuse(QStringLiteral("too much"));
    });
    EXPECT_EQ(render(db->execute(QStringLiteral("exec PRO_ADDQTY '1', 2")).resultSets.value(0)), QStringLiteral("5"));
    EXPECT_TRUE(failure(QStringLiteral("exec PRO_ADDQTY '1', 1000")).contains(QStringLiteral("too much")));
    EXPECT_EQ(admitted, (QStringList{QStringLiteral("PRO_ADDQTY"), QStringLiteral("PRO_ADDQTY")}));
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QStringLiteral("5"));

    // The very statement the procedure ran, prepared by it, is refused to the session.
    EXPECT_THROW(db->execute(QStringLiteral("update T_ITEM set QTY=QTY+:n where ID=:id"),
                             {{QStringLiteral("n"), 1}, {QStringLiteral("id"), QStringLiteral("1")}}),
                 SqlError);
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QStringLiteral("5"));

    // Work the caller admitted as a routine of its own writes too.
    db->runAsRoutine([&] { db->execute(QStringLiteral("update T_LEDGER set AMT=2")); });
    EXPECT_EQ(first(QStringLiteral("select AMT from T_LEDGER")), QStringLiteral("2"));
    db->setRoutineAdmission({});
}

// The database's own trigger removes what goes with a row the statement may
// delete; a trigger added to the connection afterwards writes nothing guarded.
TEST_F(WriteGuardTest, OnlyTheDatabasesOwnTriggersWriteGuardedTables)
{
    db->execute(QStringLiteral("insert into T_ITEM(ID, NAME) values('a', 'spare')"));
    db->executeNative(QStringLiteral("CREATE TEMP TRIGGER LATE_LEDGER AFTER UPDATE OF NAME ON main.T_ITEM BEGIN "
                                     "UPDATE T_LEDGER SET AMT = 99; END;"));
    EXPECT_TRUE(failure(QStringLiteral("update T_ITEM set NAME='x' where ID='a'"))
                    .contains(QLatin1String("The table T_LEDGER is written only")));
    EXPECT_EQ(first(QStringLiteral("select AMT from T_LEDGER")), QStringLiteral("1"));
    db->executeNative(QStringLiteral("DROP TRIGGER temp.LATE_LEDGER"));

    db->execute(QStringLiteral("delete from T_ITEM where ID='a'"));
    EXPECT_EQ(first(QStringLiteral("select count(*) from T_LEDGER")), QStringLiteral("0"));
}

// A statement's common table named like the database's trigger or a row
// check's reads a secret as any statement does: as NULL.
TEST_F(WriteGuardTest, ACommonTableNamedLikeATriggerReadsNoSecret)
{
    db->keepSecrets({{{QStringLiteral("T_LEDGER"), QStringLiteral("AMT")}}, {}});
    for (const char *sql : {"with T_ITEM_LEDGER_GONE as (select AMT from T_LEDGER) select AMT from T_ITEM_LEDGER_GONE",
                            "select * from (with [guard_0_T_ITEM] as (select AMT from T_LEDGER) "
                            "select AMT from [guard_0_T_ITEM]) X"})
        EXPECT_EQ(first(QString::fromUtf8(sql)), QStringLiteral("NULL")) << sql;
}

// A statement prepared (and so authorized) for one operator is prepared
// anew for the next, whose decision differs.
TEST_F(WriteGuardTest, AStatementAuthorizedForOneOperatorIsJudgedAgainForAnother)
{
    const QString pay = QStringLiteral("update T_LEDGER set AMT=AMT+1");
    db->setWriteRefusal(QStringLiteral("owner"),
                        [](SqlConnection::WriteKind, const QString &, const QString &) { return QString(); });
    db->execute(pay);
    db->setWriteRefusal(QStringLiteral("clerk"), Ledger(QStringLiteral("not the clerk's")));
    EXPECT_TRUE(failure(pay).contains(QStringLiteral("not the clerk's")));
    db->setWriteRefusal(QStringLiteral("nobody"), {});
    EXPECT_TRUE(failure(QStringLiteral("update T_ITEM set NAME='x'")).contains(QStringLiteral("not written")));
    EXPECT_EQ(first(QStringLiteral("select AMT from T_LEDGER")), QStringLiteral("2"));
}

// A statement stays prepared for its operator while a check without an
// operator (which writes nothing) and another operator's statements run in
// between: the judged write is not judged again when he comes back, the
// other operator's is, and reads are never judged.
TEST_F(WriteGuardTest, AStatementIsKeptForItsOperatorAcrossOthersRequests)
{
    const QString rename = QStringLiteral("update T_ITEM set NAME='x' where ID='1'");
    QStringList judged;
    const auto counting = [&judged](const QString &who) {
        return [&judged, who](SqlConnection::WriteKind, const QString &table, const QString &) {
            judged << who + QLatin1Char(':') + table;
            return QString();
        };
    };
    for (const char *key : {"clerk", "", "clerk", "owner", "", "clerk", "owner"}) {
        const QString who = QString::fromLatin1(key);
        db->setWriteRefusal(who, who.isEmpty() ? SqlConnection::WriteRefusal() : counting(who));
        items();
        if (!who.isEmpty())
            db->execute(rename);
    }
    EXPECT_EQ(judged, (QStringList{"clerk:T_ITEM", "owner:T_ITEM", "clerk:T_ITEM", "owner:T_ITEM"}));
}

TEST_F(EngineTest, AConnectionServingOnlyItsDatabaseSeesOnlyItsRowOfTheCatalogue)
{
    server.createDatabase(QStringLiteral("OTHER"));
    EXPECT_EQ(first(QStringLiteral("select name from sysdatabases order by name")),
              QStringLiteral("master;OTHER;SHOP"));
    db->setOwnDatabaseOnly(true);
    EXPECT_EQ(first(QStringLiteral("select name, filename from sysdatabases")), QStringLiteral("SHOP|SHOP.mdf"));
    EXPECT_EQ(first(QStringLiteral("Select 1 From sysdatabases where name='shop'")), QStringLiteral("1"));
    EXPECT_TRUE(failure(QStringLiteral("select * from OTHER.dbo.T_ITEM")).contains(QStringLiteral("serves only")));
    EXPECT_TRUE(failure(QStringLiteral("delete from sysdatabases")).contains(QStringLiteral("cannot be changed")))
        << failure(QStringLiteral("delete from sysdatabases")).toStdString();
}

}   // namespace
