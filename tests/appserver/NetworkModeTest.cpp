// The three methods through DBPkg in network mode against the direct back end.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// What one DBSQL call gave; rows stays empty when the query fails.
struct Outcome {
    bool ok = false;
    QString error;
    QByteArray rows;   // the result as a data packet, for an exact comparison
};

// A new DBPkg is made on each call, so the direct MainConn and the network connection go through
// the same code with no state left over from an earlier query.
Outcome Query(DBConnection &connection, const QString &sql)
{
    DBPkg db;
    db.SetConn(&connection);
    Outcome outcome;
    outcome.ok = db.DBSQL(sql, outcome.error);
    if (outcome.ok)
        outcome.rows = WriteDataPacket(*db.qry);
    return outcome;
}

}

// (A session reads the stored passwords as NULL: the operators without them.)
TEST_F(AppServerTest, QueriesGiveTheSameResultsAsTheDirectBackEnd)
{
    // The queries cover a full table, a join with two columns both named ID, an aggregate with an
    // N literal holding a doubled quote, an empty result, a procedure call and a missing table;
    // failures must match in their error text too.
    const QStringList queries{
        "select * from T_TEST order by ID",
        "select ID, CODE, NAME, T_L_SHOP_ID, ISSTOP from T_L_EMPLOY",
        "select T.ID, T.NAME as N, T.AMT * 2, count(*) from T_TEST T where T.NAME like N'%''s' group by T.ID, T.NAME, "
        "T.AMT",
        "select * from T_TEST where 1=0",
        "select A.ID, B.ID from T_TEST A join T_TEST B on A.ID=B.ID",
        "exec sp_who_is_this",
        "select * from NO_SUCH_TABLE",
    };
    for (const QString &sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        const Outcome direct = Query(*MainConn, sql);
        const Outcome network = Query(net, sql);
        EXPECT_EQ(network.ok, direct.ok);
        EXPECT_EQ(network.error, direct.error);
        EXPECT_EQ(network.rows, direct.rows);
    }
    // A statement sent as a query gives no rows either way; the server does not run it.
    const QString statement = QStringLiteral("update T_TEST set QTY=QTY where 1=0");
    // The direct back end fails here as well; on the network side only the text is checked,
    // because it is the server's own refusal.
    EXPECT_FALSE(Query(*MainConn, statement).ok);
    const Outcome network = Query(net, statement);
    EXPECT_FALSE(network.ok);
    EXPECT_TRUE(network.error.contains(QStringLiteral("A query only reads"))) << network.error.toStdString();
}

TEST_F(AppServerTest, AFailedQueryLeavesTheResultClosedAndLogsTheServerText)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    // A query that succeeds first gives the later failure an open result to close and a SelfSQL to
    // keep.
    ASSERT_TRUE(db.DBSQL("select * from T_TEST", error));
    EXPECT_FALSE(db.DBSQL("select * from NO_SUCH_TABLE", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.qry->Active());
    // SelfSQL still holds the last query that succeeded, not the failed one.
    EXPECT_EQ(db.SelfSQL, "select * from T_TEST");
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains(error));
}

TEST_F(AppServerTest, StatementsRunOnTheServerAndErrorsComeBackAsText)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    ASSERT_TRUE(db.doSQL("update T_TEST set NAME=N'丙' where ID='B'", error)) << error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='B'"), "丙");

    DBPkg direct;
    direct.SetConn(MainConn);
    QString directError;
    // The literal 'secret-password' lets the test check that neither log holds the statement's
    // values.
    const QString bad = "update T_TEST set NAME='secret-password' where NO_SUCH_COLUMN=1";
    EXPECT_FALSE(direct.doSQL(bad, directError));
    EXPECT_FALSE(db.doSQL(bad, error));
    EXPECT_EQ(error, directError);
    // The bracketed line of a failed statement holds its shape, not its literals.
    const QString log = home.readText("ErrorLog.txt");
    // Literals become ? and spacing around = is normalized, so the logged shape differs from the
    // sent text.
    EXPECT_TRUE(log.contains("[sql:update T_TEST set NAME = ? where NO_SUCH_COLUMN = ?][" + error + "]"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("secret-password"));
    EXPECT_FALSE(home.readText("Server.log").contains("secret-password"));
}

TEST_F(AppServerTest, ABatchThatFailsChangesNothing)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    // The insert repeats the existing ID 'A' and fails; QTY staying at 3 shows the update before
    // it in the batch was undone too.
    EXPECT_FALSE(db.doSQL("update T_TEST set QTY=99 where ID='A' insert into T_TEST(ID) values('A')", error));
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 3);
}

TEST_F(AppServerTest, SaveAppliesUpdateInsertWithBlobAndDelete)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    ASSERT_TRUE(db.DBSQL("select T.*, S.NAME as SHOPNAME from T_TEST T left join T_L_SHOP S on S.ID='-1' order by T.ID",
                         error));
    DataSet &ds = *db.qry;
    ds.First();
    ds.Edit();
    // The value is expected back from the table as O'Brien, without the trailing space.
    ds.FieldByName("NAME").SetValue(QStringLiteral("O'Brien "));
    // SHOPNAME comes from the join, not from T_TEST; its change must not stop the save.
    ds.FieldByName("SHOPNAME").SetValue(QStringLiteral("not a column"));
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetValue(QStringLiteral("C"));
    ds.FieldByName("QTY").SetValue(7);
    // The length is given explicitly because the literal holds a NUL, which a plain C string would
    // stop at; with 0xff, the blob must come back byte for byte.
    const QByteArray picture("\x89PNG\0\x01\x02\xff", 8);
    ds.FieldByName("PIC").SetValue(picture);
    ds.Post();
    ds.Locate("ID", {"B"});
    ds.Delete();
    ASSERT_TRUE(db.SaveData("T_TEST", "ID", error)) << error.toStdString();

    // A successful save leaves no pending changes in the data set.
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='A'"), "O'Brien");
    EXPECT_EQ(MainConn->Direct().query("select PIC from T_TEST where ID='C'").rows.value(0).value(0).toByteArray(),
              picture);
    EXPECT_EQ(Count("select QTY from T_TEST where ID='C'"), 7);
    EXPECT_EQ(Count("select count(*) from T_TEST where ID='B'"), 0);
    // Nothing left to save: the second save sends nothing and succeeds.
    EXPECT_TRUE(db.SaveData("T_TEST", "ID", error));
}

// Row B is deleted behind the data set's back, so the pending delete finds no row; the whole save
// fails, the append of D included, and the changes stay pending.
TEST_F(AppServerTest, ASaveOverARowChangedMeanwhileFailsWhole)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    ASSERT_TRUE(db.DBSQL("select * from T_TEST order by ID", error));
    DataSet &ds = *db.qry;
    ds.Append();
    ds.FieldByName("ID").SetValue(QStringLiteral("D"));
    ds.Post();
    ds.Locate("ID", {"B"});
    ds.Delete();
    MainConn->Direct().execute("delete from T_TEST where ID='B'");

    EXPECT_FALSE(db.SaveData("T_TEST", "ID", error));
    EXPECT_TRUE(error.startsWith("记录已被修改或删除")) << error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_TEST where ID='D'"), 0);
    EXPECT_GT(ds.ChangeCount(), 0);
}

// Each pair has trailing SQL in the table, an expression as the key, an unknown table, or a key
// that is not a column of T_TEST; none may write, so QTY stays 3.
TEST_F(AppServerTest, SaveRefusesNamesThatAreNotPlainCatalogueNames)
{
    DBPkg db;
    db.SetConn(&net);
    QString error;
    ASSERT_TRUE(db.DBSQL("select * from T_TEST order by ID", error));
    db.qry->Edit();
    db.qry->FieldByName("QTY").SetValue(5);
    db.qry->Post();
    for (const auto &[table, key] : {std::pair{"T_TEST where 1=1 --", "ID"}, std::pair{"T_TEST", "ID=ID or 1=1 --"},
                                     std::pair{"T_NONE", "ID"}, std::pair{"T_TEST", "SHOPNAME"}}) {
        EXPECT_FALSE(db.SaveData(table, key, error)) << table << " / " << key;
    }
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 3);
}

// The cases are a wrong password, an operator with ISSTOP=1, an unknown database, and code and
// password carrying quoted conditions.
TEST_F(AppServerTest, LoginRefusesWrongPasswordStoppedOperatorAndUnknownDatabase)
{
    MainConn->Direct().execute(
        "insert into T_L_EMPLOY(ID,CODE,NAME,PASSWORD,ISSTOP) values('9','009','x',PWDENCRYPT('PW9'),1)");
    struct Case {
        const char *code;
        const char *password;
        const char *database;
    };
    for (const Case &c : {Case{"001", "wrong", "PV_TESSVIK"}, Case{"009", "PW9", "PV_TESSVIK"},
                          Case{"001", "306142", "OTHER_DB"}, Case{"001' or '1'='1", "x' or '1'='1", "PV_TESSVIK"}}) {
        DBConnection connection;
        SetNetworkParams(connection, c.code, c.password);
        connection.SetParam("Database", c.database);
        EXPECT_THROW(connection.Open(), LoginRefusedError) << c.code;
        EXPECT_FALSE(connection.Connected());
    }
    // The password of the refused attempts must never reach the server log.
    EXPECT_FALSE(home.readText("Server.log").contains("306142"));
}

// The server is stopped after the parameters are set; the refused-login handler comes first so a
// refusal is reported as such whatever the relation of the two error types.
TEST_F(AppServerTest, NoServerListeningIsAConnectionError)
{
    DBConnection connection;
    SetNetworkParams(connection);
    StopServer();
    try {
        connection.Open();
        FAIL() << "connected without a server";
    } catch (const LoginRefusedError &) {
        FAIL() << "a missing server is not a refused login";
    } catch (const ConnectionError &e) {
        EXPECT_TRUE(e.Message().contains("Connection"));
    }
}

TEST_F(AppServerTest, StatementsSucceedAndFailAsOnTheDirectBackEnd)
{
    // Explicit transactions both committed and rolled back, a batch that inserts and deletes, a
    // duplicate key and a missing table.
    const QStringList statements{
        "update T_TEST set QTY=QTY+1 where ID='A'",
        "begin tran update T_TEST set QTY=QTY+1 where ID='A' commit tran",
        "begin transaction update T_TEST set QTY=QTY+1 where ID='A' rollback",
        "insert into T_TEST(ID,NAME) values('Z',N'乙') delete from T_TEST where ID='Z'",
        "insert into T_TEST(ID) values('A')",
        "update NO_SUCH_TABLE set X=1",
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        DBPkg direct;
        direct.SetConn(MainConn);
        DBPkg network;
        network.SetConn(&net);
        QString directError;
        QString networkError;
        const bool directOk = direct.doSQL(sql, directError);
        EXPECT_EQ(network.doSQL(sql, networkError), directOk);
        // On success the network error must be empty; on failure it must equal the direct text.
        EXPECT_EQ(networkError, directOk ? QString() : directError);
    }
}
