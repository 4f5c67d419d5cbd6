/*
 * Tests DBPkg: DBSQL loads a query into its DataSet (qry, also reached through GetDS) with typed
 * fields and keeps the query text in SelfSQL. SaveData turns the data set's change log into one
 * statement per changed row and sends it through the connection. The fixture's statement observer
 * appends each sent statement and its blob parameter names to `sent`, and Open clears it so only
 * what a save sends remains. Other tests cover the packet writer, the literal helpers, the schema
 * probes, the operation log and HasPrivilege.
 */
#include "core/data/DBPkg.h"
#include "core/data/DBConnection.h"
#include "core/data/DataUtils.h"
#include "core/data/EngineData.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDateTime>

namespace {

// One sent statement with the names of its bound blob parameters. == lets EXPECT_EQ compare whole
// lists, and operator<< lets gtest print a mismatch.
struct Sent {
    QString sql;
    QStringList blobs;
    bool operator==(const Sent &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Sent &s)
{
    return out << s.sql.toStdString() << " [" << s.blobs.join(',').toStdString() << "]";
}

// A table with the field kinds a save writes, and a few rows.
class DBPkgTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // One column of each field kind a save writes. The three IMAGE columns serve the test that
        // writes only two blobs.
        MainConn->Direct().executeNative(
            "CREATE TABLE T_TEST (ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50) COLLATE NOCASE, "
            "AMT MONEY, QTY INT, FLAG BIT, DAY DATETIME, PIC IMAGE, PIC2 IMAGE, PIC3 IMAGE)");
        // Row A has non-zero values and row B has zeros, so updates and deletes can be told apart.
        MainConn->Direct().execute("insert into T_TEST(ID,NAME,AMT,QTY,FLAG) values('A','甲',12.5,3,1) "
                                   "insert into T_TEST(ID,NAME,AMT,QTY,FLAG) values('B','乙',0,0,0)");
        db.SetConn(MainConn);
        // The lambda captures this, so it appends to this fixture's `sent`.
        MainConn->SetStatementObserver([this](const QString &sql, const QStringList &blobs) {
            sent.push_back({sql, blobs});
        });
    }

    // The default query adds SHOPNAME, which is not a column of T_TEST, so saves can be checked to
    // leave it out.
    void Open(const QString &sql =
                  "select T.*, S.NAME as SHOPNAME from T_TEST T left join T_L_SHOP S on S.ID='-1' order by T.ID")
    {
        QString error;
        ASSERT_TRUE(db.DBSQL(sql, error)) << error.toStdString();
        // Clearing here drops the load's own statement from `sent`.
        sent.clear();
    }

    DBPkg db;
    std::vector<Sent> sent;
};

}

TEST_F(DBPkgTest, DBSQLFillsTypedFieldsAndKeepsTheQuery)
{
    Open("select * from T_TEST order by ID");
    DataSet *ds = db.GetDS();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("AMT").DataType(), FieldType::Currency);
    // MONEY loads as Currency: 12.5 is 1250 fen.
    EXPECT_EQ(ds->FieldByName("AMT").AsCurrency(), Currency::FromFen(1250));
    EXPECT_EQ(ds->FieldByName("FLAG").DataType(), FieldType::Boolean);
    EXPECT_TRUE(ds->FieldByName("FLAG").AsBoolean());
    EXPECT_EQ(ds->FieldByName("QTY").AsInteger(), 3);
    EXPECT_TRUE(ds->FieldByName("DAY").IsNull());
    EXPECT_EQ(db.SelfSQL, "select * from T_TEST order by ID");
    EXPECT_TRUE(db.IsNotNull());
}

// The rows go straight from the engine into the columns; values in storage
// classes other than a column's usual one read as the engine types them.
TEST_F(DBPkgTest, ValuesInAnyStorageReadAsTheEngineTypesThem)
{
    // Values stored in storage classes other than their column's usual one: text in number
    // columns, a number in NAME, a NUL inside text, integer limits, and blobs in IMAGE.
    MainConn->Direct().executeNative(
        "INSERT INTO T_TEST(ID,NAME,AMT,QTY,FLAG,DAY,PIC) VALUES"
        "('C', 42, '7.5', '12', '1', '2024/01/02', 'abc'),"
        "('D', 'x' || char(0) || '名', 0.1, 2147483647, 0, '2024-02-29 23:59:59.999', X'00FF'),"
        "('E', '', 900000000000000, -2147483648, 7, '1900-01-01 00:00:00.000', X''),"
        "('G', 'g', 1, 1, 1, '2024-03-01 08:15:30', NULL)");
    Open("select * from T_TEST order by ID");
    const ResultSet engine = MainConn->Direct().query("select * from T_TEST order by ID");
    ASSERT_EQ(db.qry->RecordCount(), engine.rows.size());
    for (int row = 0; row < db.qry->RecordCount(); ++row) {
        for (int f = 0; f < db.qry->FieldCount(); ++f) {
            QVariant expected;
            // The expected value is the engine's raw cell converted for the field type the loader
            // chose, so the check covers the conversion, not just the type.
            ASSERT_TRUE(ToFieldValue(db.qry->Fields()[size_t(f)].type, engine.rows[row][f], expected));
            EXPECT_TRUE(SameValue(db.qry->ValueAt(row, f), expected)) << row << " " << f;
        }
    }

    MainConn->Direct().executeNative("INSERT INTO T_TEST(ID, DAY) VALUES('F', 'no date')");
    QString error;
    EXPECT_FALSE(db.DBSQL("select * from T_TEST order by ID", error));
    // In ID order A, B, C, D, E, F, G, the bad row F is row 6.
    EXPECT_EQ(error, "Row 6: 'no date' is not a valid value for field 'DAY'");
    // The six rows loaded before F was added stay, so a failed load keeps the earlier result.
    EXPECT_EQ(db.qry->RecordCount(), 6);
}

// The server writes a result's packet straight from the engine's rows: the
// same bytes as written from a data set loaded by the same query, or the
// same refusal.
TEST_F(DBPkgTest, APacketWrittenFromTheEnginesRowsEqualsOneWrittenFromTheLoadedRows)
{
    SqlConnection &engine = MainConn->Direct();
    // One column per kind, with rows at both limits, an all-null row, values stored as other
    // kinds, and a 1 MB zero blob in row 5.
    engine.executeNative(
        "CREATE TABLE T_KINDS (ID NVARCHAR(10) PRIMARY KEY, S SMALLINT, I INT, L BIGINT, F FLOAT, M MONEY, B BIT, "
        "D DATE, T TIME, DT DATETIME, TX NTEXT, BL IMAGE);"
        "INSERT INTO T_KINDS VALUES"
        "('1', -32768, -2147483648, -9223372036854775808, -1.5e300, -214748.3648, 0, '0001-01-01', "
        "'00:00:00.000', '1753-01-01 00:00:00.000', '', X''),"
        "('2', 32767, 2147483647, 9223372036854775807, 2.5, 214748.3647, 1, '9999-12-31', "
        "'23:59:59.999', '9999-12-31 23:59:59.999', '会员' || char(0) || 'x', X'00FF'),"
        "('3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        "('4', '12', '7', 3.0, '0.1', '12.5', '1', '2024/01/02', '08:30:00.000', '2024/02/29 10:00', 42, 'abc'),"
        "('5', 1, 2, 3, 4, 5, 0, '2024-01-02', '08:30:00.000', '2024-02-29 10:00:00.000', "
        "CAST(X'41C328FF' AS TEXT), zeroblob(1048576))");
    const char *queries[] = {
        "select * from T_KINDS order by ID",
        "select * from T_KINDS where 1=0",
        "select K.ID, K.ID, K.TX from T_KINDS K order by K.ID",
        // Expression columns: a data set takes them as they come and types
        // them after the last row, a packet from the engine's whole result.
        "select count(*), max(DT) as LAST from T_KINDS",
        "select 0 as SEL, ID, S * 2, F + 1, ID + 'x', NULL, dateadd(day, 1, DT), dateadd(hour, 1, '2024-01-01'), BL "
        "from T_KINDS order by ID",
        "select case when ID = '3' then NULL else 7 end, case when ID = '1' then 'a' end from T_KINDS order by ID",
        "select case when ID = '0' then 5 else 2.5 end as MIXED from T_KINDS order by ID",
        // Written as they come until a value changes the kind taken from the first.
        "select ID, case when ID = '1' then 5 else 2.5 end, case when ID > '1' then BL end from T_KINDS order by ID",
        "select case when ID = '2' then '2024-01-02 00:00:00' end, case ID when '4' then 'x' else TX end from T_KINDS",
        "select case when ID = '1' then '2024-01-02 00:00:00' else 'x' end, 7 from T_KINDS order by ID",
        "select case when ID < '3' then 7 when ID = '4' then '8' end from T_KINDS order by ID",
        "select case when ID = '3' then 2 else 1.5 end, ID + 'x' from T_KINDS order by ID",
        "select 0 as SEL, * from T_KINDS where 1=0",
        "select * from T_KINDS order by ID select * from T_TEST",
        // Past 2 MB: deflated in pieces while written.
        "select K.* from T_KINDS K, T_KINDS N order by N.ID, K.ID",
        "select K.*, case when N.ID = '5' then 0.5 else 1 end from T_KINDS K, T_KINDS N order by N.ID, K.ID",
    };
    for (const char *query : queries) {
        // Each query is first passed through NoCountQuery. The packet written from the loaded data
        // set must equal the one QueryPacket writes directly, both plain and compressed.
        const QString sql = NoCountQuery(QString::fromUtf8(query));
        DataSet loaded;
        LoadQuery(engine, sql, loaded);
        const QByteArray written = WriteDataPacket(loaded);
        EXPECT_EQ(QueryPacket(engine, sql), written) << query;
        QByteArray compressed;
        ASSERT_TRUE(CompressPacket(written, compressed));
        EXPECT_EQ(QueryPacket(engine, sql, PacketForm::Compressed), compressed) << query;
    }
    // These fail on load: a syntax error, an update with no result, and columns whose values mix
    // kinds that cannot be joined. QueryPacket must throw an SqlError with the same text.
    for (const char *query : {"select * from T_TEST where", "update T_KINDS set S=1 where ID='0'",
                              "select ID, case when ID = '1' then 1 else 'a' end from T_KINDS order by ID",
                              "select case when ID = '3' then 'x' else 1.5 end, S from T_KINDS order by ID"}) {
        DataSet loaded;
        QString loadError;
        try {
            LoadQuery(engine, QString::fromUtf8(query), loaded);
        } catch (const SqlError &e) {
            loadError = e.text();
        }
        EXPECT_FALSE(loadError.isEmpty()) << query;
        try {
            QueryPacket(engine, QString::fromUtf8(query));
            ADD_FAILURE() << query;
        } catch (const SqlError &e) {
            EXPECT_EQ(e.text(), loadError) << query;
        }
    }
    engine.executeNative("INSERT INTO T_KINDS(ID, DT) VALUES('6', 'no date')");
    // A date that does not parse makes QueryPacket throw, just as DBSQL refuses it.
    EXPECT_THROW(QueryPacket(engine, "select * from T_KINDS"), SqlError);
}

TEST_F(DBPkgTest, RepeatedAndUnnamedColumnsGetUsableNames)
{
    // The repeated ID becomes ID_1, and the unnamed third column is named COLUMN3 after its
    // 1-based position.
    Open("select A.ID, B.ID, count(*) from T_TEST A join T_TEST B on A.ID=B.ID group by A.ID, B.ID");
    EXPECT_GE(db.qry->FindField("ID"), 0);
    EXPECT_GE(db.qry->FindField("ID_1"), 0);
    EXPECT_GE(db.qry->FindField("COLUMN3"), 0);
}

TEST_F(DBPkgTest, AFailedQueryKeepsTheResultAndLogsTheError)
{
    Open("select * from T_TEST");
    QString error;
    // The failure keeps both the two loaded rows and SelfSQL, and the error text is also written
    // to ErrorLog.txt.
    EXPECT_FALSE(db.DBSQL("select * from NO_SUCH_TABLE", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.qry->RecordCount(), 2);
    EXPECT_EQ(db.SelfSQL, "select * from T_TEST");
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains(error));
}

// The loader keeps the fields of recent column lists: columns of the same
// names but another kind, or another name, get their own fields each time.
TEST_F(DBPkgTest, ColumnsOfTheSameNamesButOtherKindsGetTheirOwnFields)
{
    const std::pair<const char *, std::vector<FieldType>> cases[] = {
        {"select ID as A, AMT as B from T_TEST", {FieldType::String, FieldType::Currency}},
        {"select QTY as A, AMT as B from T_TEST", {FieldType::Integer, FieldType::Currency}},
        {"select QTY as A, DAY as B from T_TEST", {FieldType::Integer, FieldType::DateTime}},
        {"select QTY as A, DAY as b from T_TEST", {FieldType::Integer, FieldType::DateTime}},
        {"select QTY as A, QTY as A from T_TEST", {FieldType::Integer, FieldType::Integer}},
    };
    // The second round meets every column list again, so reused fields must still get the right
    // kind.
    for (int round = 0; round < 2; ++round) {
        for (const auto &[sql, types] : cases) {
            Open(sql);
            std::vector<FieldType> loaded;
            for (const FieldDef &field : db.qry->Fields())
                loaded.push_back(field.type);
            EXPECT_EQ(loaded, types) << sql;
        }
    }
    Open("select QTY as A, QTY as A from T_TEST");
    // A repeated name gets a suffix, while a name differing only in case keeps its own case ("b").
    EXPECT_EQ(db.qry->Fields()[1].name, "A_1");
    Open("select QTY as A, DAY as b from T_TEST");
    EXPECT_EQ(db.qry->Fields()[1].name, "b");
}

// A procedure's rows stream into the data set; a failure after they began
// keeps the result there was, with none of the new rows.
TEST_F(DBPkgTest, AProcedureFailingAfterItsRowsStreamedKeepsTheResult)
{
    // Registers a procedure with the engine's catalog for this database. It selects row A and then
    // refuses when its argument is 1.
    RoutineCatalog::global()
        .database(MainConn->Direct().databaseName())
        .addProcedure("PRO_TEST_ROWS_THEN_REFUSE", {{"@REFUSE", "INT"}}, [](RoutineCall &call) {
            call.addSelect("select ID, NAME from T_TEST where ID='A'");
            if (call.arg(0).toInt() == 1)
                call.refuse("refused after the rows");
        });
    Open("select * from T_TEST");
    QString error;
    EXPECT_FALSE(db.DBSQL("exec PRO_TEST_ROWS_THEN_REFUSE 1", error));
    EXPECT_TRUE(error.contains("refused after the rows")) << error.toStdString();
    EXPECT_EQ(db.qry->RecordCount(), 2);
    // Nine fields are the columns of T_TEST. The streamed two-column result was dropped entirely.
    EXPECT_EQ(db.qry->FieldCount(), 9);
    ASSERT_TRUE(db.DBSQL("exec PRO_TEST_ROWS_THEN_REFUSE 0", error)) << error.toStdString();
    EXPECT_EQ(db.qry->RecordCount(), 1);
    EXPECT_EQ(db.qry->FieldByName("NAME").AsString(), "甲");
}

TEST_F(DBPkgTest, AClosedConnectionTouchesNeitherResultNorErrorText)
{
    Open("select * from T_TEST");
    // With the connection closed, none of the calls sends, logs or writes the error text. The old
    // rows stay, but the data set is inactive and IsNotNull is false.
    MainConn->Close();
    QString error = "unchanged";
    EXPECT_FALSE(db.DBSQL("select 1", error));
    EXPECT_FALSE(db.doSQL("delete T_TEST", error));
    EXPECT_FALSE(db.SaveData("T_TEST", "ID", error));
    EXPECT_EQ(error, "unchanged");
    EXPECT_EQ(db.qry->RecordCount(), 2);
    EXPECT_FALSE(db.GetDS()->Active());
    EXPECT_FALSE(db.IsNotNull());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(home.readText("ErrorLog.txt").isEmpty());
}

TEST_F(DBPkgTest, SaveSendsOneStatementPerRowKindInOrder)
{
    Open();
    DataSet &ds = *db.qry;
    ASSERT_TRUE(ds.Locate("ID", {"A"}));
    ds.Edit();
    ds.FieldByName("NAME").SetValue(" O'Neil ");
    ds.FieldByName("AMT").SetValue(Currency::FromFen(99));
    ds.FieldByName("SHOPNAME").SetValue("not a column");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetValue("C");
    ds.FieldByName("QTY").SetValue(7);
    ds.FieldByName("DAY").SetValue(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    ds.FieldByName("PIC").SetValue(QByteArray("\x00\x01\x02", 3));
    ds.Post();
    ASSERT_TRUE(ds.Locate("ID", {"B"}));
    ds.Delete();

    QString error;
    ASSERT_TRUE(db.SaveData("T_TEST", "ID", error)) << error.toStdString();
    // The NAME value is trimmed with its quote doubled, and 99 fen is written as '0.99'. SHOPNAME
    // is left out, the insert names only the fields that were set, and the blob is bound as
    // :Bobvalue1. The leading spaces are part of the exact text.
    const std::vector<Sent> expected = {
        {" update T_TEST set NAME = 'O''Neil',AMT = '0.99' where ID = 'A'", {}},
        {" Insert into T_TEST(ID,QTY,DAY,PIC) values('C','7','2026-12-14 09:05:07',:Bobvalue1)", {"Bobvalue1"}},
        {"Delete T_TEST where ID='B'", {}},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='A'"), "O'Neil");
    EXPECT_EQ(Scalar("select len(PIC) from T_TEST where ID='C'"), "3");
    EXPECT_EQ(Count("select count(*) from T_TEST where ID='B'"), 0);

    sent.clear();
    // A second save sends nothing, so a successful save empties the change log.
    EXPECT_TRUE(db.SaveData("T_TEST", "ID", error));
    EXPECT_TRUE(sent.empty());
}

// A save sends its values bound in the places of their literals: the table
// ends up as the literal statements leave a copy of it, value for value and
// storage class for storage class.
TEST_F(DBPkgTest, ASaveStoresWhatItsLiteralStatementsStore)
{
    // Both tables get the same rows, plus a view that reports typeof and quote for every column.
    // One table is changed by the literal statements and the other by SaveData, and the two views
    // must match.
    for (const char *table : {"T_SAVED", "T_LITERAL"}) {
        MainConn->Direct().executeNative(
            QStringLiteral(
                "CREATE TABLE %1 (ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50), AMT MONEY, "
                "JF FLOAT, QTY INT, FLAG BIT, DAY DATETIME);"
                "INSERT INTO %1 VALUES('A', '甲', 12.5, 1.5, 3, 1, '2026-01-02 03:04:05.000'), "
                "('B', '乙', 0, 0, 0, 0, NULL), ('D', '丁', 1, 1, 1, 1, NULL), ('E', '戊', 2, 2, 2, 1, NULL);"
                "CREATE VIEW V_%1 AS SELECT ID, typeof(NAME) || typeof(AMT) || typeof(JF) || typeof(QTY) "
                "|| typeof(FLAG) || typeof(DAY) AS KINDS, quote(NAME) || quote(AMT) || quote(JF) || "
                "quote(QTY) || quote(FLAG) || quote(DAY) AS VALS FROM %1")
                .arg(QLatin1String(table)));
    }
    Open("select * from T_SAVED order by ID");
    DataSet &ds = *db.qry;
    ASSERT_TRUE(ds.Locate("ID", {"A"}));
    ds.Edit();
    // The surrounding spaces are trimmed on save, as the last check shows, and the inner quotes
    // are kept.
    ds.FieldByName("NAME").SetValue("  it's 'quoted'  ");
    ds.FieldByName("AMT").SetValue(Currency::FromUnits(9999));
    ds.FieldByName("JF").SetValue(-0.1);
    ds.FieldByName("FLAG").SetValue(false);
    ds.Post();
    // The same fields as the row before: the same statement, other values.
    ASSERT_TRUE(ds.Locate("ID", {"E"}));
    ds.Edit();
    ds.FieldByName("NAME").SetValue("戊'");
    ds.FieldByName("AMT").SetValue(Currency::FromFen(5));
    ds.FieldByName("JF").SetValue(2.5);
    ds.FieldByName("FLAG").SetValue(false);
    ds.Post();
    ASSERT_TRUE(ds.Locate("ID", {"B"}));
    ds.Edit();
    // Clear makes NAME null, which must be stored as NULL.
    ds.FieldByName("NAME").Clear();
    ds.FieldByName("QTY").SetValue(2147483647);
    ds.FieldByName("DAY").SetValue(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetValue("C");
    ds.FieldByName("NAME").SetValue("丙");
    ds.FieldByName("AMT").SetValue(Currency::FromFen(-1));
    ds.FieldByName("JF").SetValue(1e-7);
    ds.Post();
    // Floats whose exact decimal has at most the literal's 15 digits, and
    // floats that need more, or nearly.
    const double floats[] = {0.0625,
                             -1234.5,
                             999999999999999.0,
                             4503599627370497.0,
                             0.1 + 0.2,
                             2.0 / 3,
                             1e300 / 3,
                             0.9999999999999999,
                             123456789012345.6,
                             1e15 + 0.5,
                             1.0 / 1024,
                             0.000030517578125,
                             5e-324};
    // Each float goes into its own new row, F0 to F12.
    for (size_t f = 0; f < std::size(floats); ++f) {
        ds.Append();
        ds.FieldByName("ID").SetValue(QStringLiteral("F%1").arg(f));
        ds.FieldByName("JF").SetValue(floats[f]);
        ds.Post();
    }
    ASSERT_TRUE(ds.Locate("ID", {"D"}));
    ds.Delete();

    // Runs the literal statements built from the same change log against T_LITERAL, for the listed
    // columns.
    for (const QString &sql :
         DeltaStatementTexts(ds.GetDelta(), "T_LITERAL", "ID", {"ID", "NAME", "AMT", "JF", "QTY", "FLAG", "DAY"}))
        MainConn->Direct().execute(sql);
    QString error;
    ASSERT_TRUE(db.SaveData("T_SAVED", "ID", error)) << error.toStdString();

    EXPECT_EQ(RowsText("select * from V_T_SAVED order by ID"), RowsText("select * from V_T_LITERAL order by ID"));
    // Four rows A, B, D, E, minus D, plus C, leaves four, plus the thirteen float rows.
    EXPECT_EQ(Count("select count(*) from T_SAVED"), 4 + int(std::size(floats)));
    EXPECT_EQ(Scalar("select NAME from T_SAVED where ID='E'"), "戊'");
    EXPECT_EQ(Scalar("select NAME from T_SAVED where ID='A'"), "it's 'quoted'");
}

TEST_F(DBPkgTest, OnlyTwoBlobsOfARowAreWritten)
{
    Open("select * from T_TEST");
    DataSet &ds = *db.qry;
    ds.Append();
    ds.FieldByName("ID").SetValue("P");
    // All three blobs are set, but the insert binds only PIC and PIC2, and PIC3 is left out.
    for (const char *pic : {"PIC", "PIC2", "PIC3"})
        ds.FieldByName(pic).SetValue(QByteArray(pic));
    ds.Post();
    QString error;
    ASSERT_TRUE(db.SaveData("T_TEST", "ID", error)) << error.toStdString();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0],
              (Sent{" Insert into T_TEST(ID,PIC,PIC2) values('P',:Bobvalue1,:Bobvalue2)", {"Bobvalue1", "Bobvalue2"}}));
    EXPECT_EQ(Scalar("select PIC2 from T_TEST where ID='P'"), "PIC2");
}

TEST_F(DBPkgTest, ChangesOfNonColumnsOnlyWriteNothingAndSucceed)
{
    // Only SHOPNAME changes, so nothing is sent, the save succeeds, and the change count drops to
    // 0.
    Open();
    db.qry->Edit();
    db.qry->FieldByName("SHOPNAME").SetValue("x");
    db.qry->Post();
    QString error;
    EXPECT_TRUE(db.SaveData("T_TEST", "ID", error));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(db.qry->ChangeCount(), 0);
}

TEST_F(DBPkgTest, ANullOldKeyUsesTheNewKey)
{
    MainConn->Direct().execute("insert into T_TEST(ID,NAME) values('N', NULL)");
    // ID is read from NAME, which is NULL at load time. The table is changed afterwards, so the
    // row's old key is null.
    Open("select NAME as ID, ID as REALID from T_TEST where ID='N'");
    MainConn->Direct().execute("update T_TEST set NAME='K' where ID='N'");
    MainConn->Direct().executeNative("CREATE TABLE T_KEYED (ID NVARCHAR(50), REALID NVARCHAR(50))");
    MainConn->Direct().execute("insert into T_KEYED(ID, REALID) values('K', 'N')");
    db.qry->Edit();
    db.qry->FieldByName("ID").SetValue("K");
    db.qry->FieldByName("REALID").SetValue("M");
    db.qry->Post();
    QString error;
    ASSERT_TRUE(db.SaveData("T_KEYED", "ID", error)) << error.toStdString();
    // Because the old key is null, the where clause uses the new key 'K'.
    EXPECT_EQ(sent.back().sql, " update T_KEYED set ID = 'K',REALID = 'M' where ID = 'K'");
    EXPECT_EQ(Scalar("select REALID from T_KEYED where ID='K'"), "M");
}

TEST_F(DBPkgTest, AFailedSaveLeavesTheTableAndTheChangeLog)
{
    Open("select * from T_TEST order by ID");
    DataSet &ds = *db.qry;
    ds.Edit();
    ds.FieldByName("NAME").SetValue("changed");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetValue("B");   // duplicate key: the insert fails
    ds.Post();
    QString error;
    // The duplicate B fails the insert. A's name stays unchanged, so none of the save's statements
    // takes effect, and both changes stay in the log.
    EXPECT_FALSE(db.SaveData("T_TEST", "ID", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='A'"), "甲");
    EXPECT_EQ(db.qry->ChangeCount(), 2);
}

TEST_F(DBPkgTest, ARowThatNoLongerExistsFailsTheSave)
{
    Open("select * from T_TEST order by ID");
    MainConn->Direct().execute("delete T_TEST where ID='A'");
    db.qry->Edit();
    db.qry->FieldByName("NAME").SetValue("late");
    db.qry->Post();
    ASSERT_TRUE(db.qry->Locate("ID", {"B"}));
    db.qry->Delete();
    QString error;
    // The update matches no row because A is gone, and that fails the save. B is not deleted
    // either.
    EXPECT_FALSE(db.SaveData("T_TEST", "ID", error));
    // The statement is named with its values, not the parameters it was sent with.
    EXPECT_TRUE(error.contains("update T_TEST set NAME = 'late' where ID = 'A'")) << error.toStdString();
    EXPECT_FALSE(error.contains(':')) << error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_TEST where ID='B'"), 1);
}

TEST_F(DBPkgTest, SavingToAnUnknownTableFails)
{
    Open("select * from T_TEST");
    db.qry->Edit();
    db.qry->FieldByName("NAME").SetValue("x");
    db.qry->Post();
    QString error;
    EXPECT_FALSE(db.SaveData("NO_SUCH", "ID", error));
    // The error is the engine's own message, unchanged.
    EXPECT_EQ(error, "Invalid object name 'NO_SUCH'.");
}

TEST(DBPkgLiterals, KeyAndFieldValuesBecomeQuotedLiterals)
{
    const struct {
        QVariant value;
        const char *literal;
    } keys[] = {
        {QVariant(), "NULL"},
        {12, "'12'"},
        {12.5, "'12.5'"},
        {true, "1"},
        {QString(" a\"b'c "), "'a\"b''c'"},
        {QString("'; drop table T_L_LOG --"), "'''; drop table T_L_LOG --'"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "'2026-01-02 03:04:05'"},
    };
    // Null becomes NULL and booleans become unquoted 1 or 0. Other values become quoted text:
    // strings are trimmed with single quotes doubled, while double quotes are left as they are.
    for (const auto &k : keys)
        EXPECT_EQ(DBPkg::vartosql(k.value), k.literal) << k.literal;

    const struct {
        FieldType type;
        QVariant value;
        const char *literal;
    } fields[] = {
        {FieldType::String, QString("  x'y  "), "'x''y'"},
        {FieldType::Integer, 42, "'42'"},
        {FieldType::Float, 0.1, "'0.1'"},
        {FieldType::Currency, QVariant::fromValue(Currency::FromFen(-1205)), "'-12.05'"},
        {FieldType::Boolean, false, "0"},
        {FieldType::Date, QDate(2026, 2, 3), "'2026-02-03'"},
        {FieldType::Time, QTime(23, 5, 9), "'23:05:09'"},
        {FieldType::DateTime, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), "'2026-02-03 00:00:00'"},
        {FieldType::Memo, QString("多行\n文本 "), "'多行\n文本'"},
        {FieldType::Integer, QVariant(), "NULL"},
    };
    // Currency -1205 fen becomes '-12.05'. Memo text keeps its newline but loses its trailing
    // space, and a null value of any type becomes NULL.
    for (const auto &f : fields)
        EXPECT_EQ(DBPkg::GetValueByType(f.type, f.value), QString::fromUtf8(f.literal)) << f.literal;
}

TEST_F(DBPkgTest, SchemaProbesAndTheOperationLog)
{
    EXPECT_TRUE(ObjectExists("T_L_EMPLOY"));
    // The lower-case name is still found.
    EXPECT_TRUE(ObjectExistsAux("t_l_employ"));
    EXPECT_FALSE(ObjectExists("VIW_NO_SUCH"));
    // WorkDB holds no result after the probes.
    EXPECT_FALSE(WorkDB->IsNotNull());
    EXPECT_TRUE(ColumnExists("T_L_EMPLOY", "ISSTOP"));
    // A column name with quotes in it is looked up as a plain name and is not found.
    EXPECT_FALSE(ColumnExists("T_L_EMPLOY", "x' or '1'='1"));

    AppInfo.Insert("UserID", "-1");
    // The log row takes the type, the text (its quotes doubled in the stored value) and the user
    // from AppInfo's UserID.
    WriteOperLog(3, "改了'价格'");
    EXPECT_EQ(
        Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION='改了''价格''' and T_L_EMPLOY_ID='-1'"), 1);
    MainConn->Close();
    // With the connection closed, the entry's text goes to ErrorLog.txt.
    WriteOperLog(1, "登陆系统");
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains("登陆系统"));
}

TEST_F(DBPkgTest, HasPrivilegeFollowsTheCatalogueAndRefusesOnFailure)
{
    // Lists TEST_PRI_CODE in the catalogue and grants it only to user 7.
    MainConn->Direct().execute("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('TEST_PRI_CODE','测试',1,'99',1) "
                               "insert into T_L_USERPRI(ID,USERID,PRI) values('u1','7','TEST_PRI_CODE')");
    const struct {
        const char *user;
        const char *code;
        bool granted;
    } cases[] = {
        {"-1", "TEST_PRI_CODE", true},   {"-2", "TEST_PRI_CODE", true},
        {"7", "TEST_PRI_CODE", true},    {"8", "TEST_PRI_CODE", false},
        {"8", "NOT_LISTED", true},       {"8", "x' or '1'='1", true},   // not listed: quoting keeps it a plain code
        {"abc", "TEST_PRI_CODE", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasPrivilege(c.user, c.code), c.granted) << c.user << " " << c.code;
    MainConn->Close();
    // On a closed connection the check refuses even an unlisted code, yet -1 is still granted, so
    // the administrator is decided without a query.
    EXPECT_FALSE(HasPrivilege("8", "NOT_LISTED"));
    EXPECT_TRUE(HasPrivilege("-1", "anything"));
}
