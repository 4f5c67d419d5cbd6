// What broke, as a caller reads it: the same kind from the engine directly
// and from the application server, whose answer is only text.
#include "ServerFixture.h"

#include "appserver/WriteRules.h"
#include "core/data/Globals.h"

#include "platform/sqlengine/SqlConnection.h"

namespace {

// Chooses how RunFailing sends a case's SQL: Query goes through DBPkg::DBSQL, which reads rows,
// and Statement goes through DBPkg::doSQL.
enum class CallKind { Query, Statement };

// One failing call: a trace name, the DBPkg call that sends it, its SQL and the ErrorKind that
// LastErrorKind must report once it has failed.
struct FailureCase {
    const char *name;
    CallKind call;
    const char *sql;
    ErrorKind kind;
};

// Every entry must fail on both connections. The duplicate key counts on T_TEST already holding a
// row with ID 'A'. The procedure's refusal counts on the trigger that the server test puts on
// T_REFUSED before the loop runs.
const FailureCase kFailures[] = {
    {"unknown table", CallKind::Query, "select * from NO_SUCH_TABLE", ErrorKind::Syntax},
    {"unknown column", CallKind::Statement, "update T_TEST set NAME='x' where NO_SUCH_COLUMN=1", ErrorKind::Syntax},
    {"unclosed bracket", CallKind::Query, "select [NAME from T_TEST", ErrorKind::Syntax},
    {"construct the engine refuses", CallKind::Query, "select top 10 percent * from T_TEST", ErrorKind::Syntax},
    {"unknown procedure", CallKind::Statement, "exec PRO_NO_SUCH_PROCEDURE", ErrorKind::Syntax},
    {"duplicate key", CallKind::Statement, "insert into T_TEST(ID) values('A')", ErrorKind::Constraint},
    {"procedure's refusal", CallKind::Statement, "insert into T_REFUSED(ID) values('1')", ErrorKind::ProcedureRefusal},
    {"conversion", CallKind::Query, "select convert(int, 'abc')", ErrorKind::Failure},
};

struct KindOutcome {
    bool ok = false;
    QString text;
    ErrorKind kind = ErrorKind::None;
};

// Runs one case on a fresh DBPkg bound to the given connection, so no kind is left over from an
// earlier case. When ok is false, text holds the error message.
KindOutcome RunFailing(DBConnection &connection, const FailureCase &c)
{
    DBPkg db;
    db.SetConn(&connection);
    KindOutcome outcome;
    const QString sql = QString::fromUtf8(c.sql);
    outcome.ok = c.call == CallKind::Query ? db.DBSQL(sql, outcome.text) : db.doSQL(sql, outcome.text);
    outcome.kind = db.LastErrorKind();
    return outcome;
}

}

TEST_F(AppServerTest, EveryFailureHasTheSameKindDirectlyAndThroughTheServer)
{
    const WriteRules::Who anyone{WriteRules::kAnyOperator};
    // T_REFUSED is declared with the same any-operator holder for each of its three rights, so the
    // insert reaches the trigger instead of stopping at an operator's rights.
    WriteRules::DeclareOwnTable({QStringLiteral("T_REFUSED"), WriteRules::Kind::AnyOperator, anyone, anyone, anyone});
    // The table and trigger are made in the engine's own dialect. The trigger's message carries an
    // SQL state and an error code in its text, and the expected ProcedureRefusal has to be read
    // from that text on both paths.
    MainConn->Direct().executeNative("CREATE TABLE T_REFUSED (ID NVARCHAR(50)); "
                                     "CREATE TRIGGER TR_REFUSED BEFORE INSERT ON T_REFUSED BEGIN "
                                     "SELECT RAISE(ABORT, 'SQL State: 42000, SQL Error Code: 50000 不许'); END");
    for (const FailureCase &c : kFailures) {
        SCOPED_TRACE(c.name);
        const KindOutcome direct = RunFailing(*MainConn, c);
        const KindOutcome network = RunFailing(net, c);
        EXPECT_FALSE(direct.ok);
        EXPECT_EQ(direct.kind, c.kind) << direct.text.toStdString();
        EXPECT_FALSE(network.ok);
        EXPECT_EQ(network.kind, c.kind) << network.text.toStdString();
        // The server's error text must match the engine's word for word, so the kind derived on
        // the network side comes from the same message.
        EXPECT_EQ(network.text, direct.text);
    }
}

// A single DBPkg is reused for a failed query and then a good one. Its last kind must go back to
// None after the success, on the direct connection and on the server session alike.
TEST_F(AppServerTest, ASuccessAfterAFailureHasNoKind)
{
    for (DBConnection *connection : {MainConn, &net}) {
        DBPkg db;
        db.SetConn(connection);
        QString error;
        EXPECT_FALSE(db.DBSQL("select * from NO_SUCH_TABLE", error));
        EXPECT_TRUE(db.DBSQL("select * from T_TEST", error)) << error.toStdString();
        EXPECT_EQ(db.LastErrorKind(), ErrorKind::None);
    }
}
