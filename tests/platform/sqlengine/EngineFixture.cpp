/*
 * Builds the fixture every engine test starts from. The constructor registers SHOP's routines with
 * the catalog, then the server creates SHOP and connects to it, and the native fixture script
 * loads one table with three rows and a view. registerRoutines defines procedures, a table
 * function, an inline table function and scalar functions that the tests call by name, and several
 * of them work back through the calling connection. render and cell turn a result set into one
 * string the tests compare, and failure turns a batch that throws SqlError into its error text.
 */
#include "EngineFixture.h"

#include "platform/sqlengine/DateText.h"

#include <QDateTime>

namespace {

// A native SQLite script run through executeNative, so it is SQLite syntax rather than the T-SQL
// dialect. The NOCASE collation on ID and NAME makes lookups ignore case, and the stored BDATE
// values carry milliseconds as ".000".
const char *const kFixture = R"(
CREATE TABLE T_ITEM(ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50) COLLATE NOCASE, QTY INT,
    PRICE MONEY, RATE DECIMAL(18,6), BDATE DATETIME, ISSTOP BIT, PIC IMAGE, NOTE NTEXT);
INSERT INTO T_ITEM VALUES('1', 'Apple', 3, 2.5, 0.9, '1990-05-20 00:00:00.000', 0, NULL, 'n1');
INSERT INTO T_ITEM VALUES('2', 'pear', 5, 1.25, 1, '2000-02-29 10:30:00.000', 1, NULL, NULL);
INSERT INTO T_ITEM VALUES('3', 'O''Brien', 0, 0, NULL, NULL, NULL, NULL, NULL);
CREATE VIEW VIW_ITEM AS SELECT ID, NAME FROM T_ITEM;
)";

// Every routine here runs its statements through call.connection(), the connection that invoked
// it, so those statements see and change the caller's SHOP data.
void registerRoutines(RoutineSet &set)
{
    set.addProcedure(
        QStringLiteral("PRO_ADDQTY"),
        {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}, {QStringLiteral("@N"), QStringLiteral("INT")}},
        [](RoutineCall &call) {
            // The id and n values are bound as named parameters rather than pasted into the text,
            // so the same map serves both the update and the read that follows.
            const SqlParameters p{{QStringLiteral("id"), call.arg(QStringLiteral("@ID"))},
                                  {QStringLiteral("n"), call.arg(QStringLiteral("@N"))}};
            call.connection().execute(QStringLiteral("update T_ITEM set QTY=QTY+:n where ID=:id"), p);
            // The result set is QTY after the update. For example, '1' with @N=7 turns the
            // fixture's 3 into 10.
            call.addResultSet(call.connection().query(QStringLiteral("select QTY from T_ITEM where ID=:id"), p));
        });
    // Refuses with the message it is given; ErrorKindTest expects this as
    // ErrorKind::ProcedureRefusal.
    set.addProcedure(QStringLiteral("PRO_REFUSE"), {{QStringLiteral("@MSG"), QStringLiteral("NVARCHAR(100)")}},
                     [](RoutineCall &call) { call.refuse(call.text(QStringLiteral("MSG"))); });
    set.addProcedure(QStringLiteral("PRO_HALF"), {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}},
                     [](RoutineCall &call) {
                         // The update to 999 runs before the refusal, so the procedure refuses
                         // after it has already written a row.
                         call.connection().execute(QStringLiteral("update T_ITEM set QTY=999 where ID=:id"),
                                                   {{QStringLiteral("id"), call.arg(0)}});
                         call.refuse(QStringLiteral("half done"));
                     });
    set.addProcedure(QStringLiteral("PRO_OPT"),
                     {{QStringLiteral("@A"), QStringLiteral("NVARCHAR(10)")},
                      {QStringLiteral("@B"), QStringLiteral("NVARCHAR(10)"), true, QStringLiteral("d")}},
                     [](RoutineCall &call) {
                         // Builds the result set by hand with two Text columns and one row that
                         // echoes the first two arguments as received.
                         ResultSet r;
                         r.columns = {{QStringLiteral("A"), QString(), ColumnType::Text},
                                      {QStringLiteral("B"), QString(), ColumnType::Text}};
                         r.rows = {{call.arg(0), call.arg(1)}};
                         call.addResultSet(r);
                     });
    // Read-only procedures: one that only reads (through a table function and
    // the catalogue too), and two that break their mark.
    set.addProcedure(
        QStringLiteral("PRO_READITEMS"), {{QStringLiteral("@MINQTY"), QStringLiteral("INT")}}, [](RoutineCall &call) {
            // The minimum quantity is put into the text as an integer through toLongLong instead
            // of being bound. The object_id condition makes the query read the catalogue as well
            // as the table function. FunctionAdmissionTest expects "1;2" for 1 and "2" for 4.
            call.addResultSet(call.connection().query(
                QStringLiteral("select ID from FUN_ITEMS(%1) where object_id('T_ITEM') is not null order by ID")
                    .arg(call.arg(0).toLongLong())));
        });
    // Marked read-only below, yet it runs an update. The read-only connection test expects it to
    // fail at that write.
    set.addProcedure(QStringLiteral("PRO_SNEAKY"), {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}},
                     [](RoutineCall &call) {
                         call.connection().execute(QStringLiteral("update T_ITEM set QTY=-1 where ID=:id"),
                                                   {{QStringLiteral("id"), call.arg(0)}});
                     });
    // Also marked read-only, yet its only statement executes PRO_ADDQTY, which writes.
    set.addProcedure(QStringLiteral("PRO_SNEAKY_EXEC"), {},
                     [](RoutineCall &call) { call.connection().execute(QStringLiteral("exec PRO_ADDQTY '1', 7")); });
    // The read-only marks are applied by name after all three procedures are added.
    for (const char *name : {"PRO_READITEMS", "PRO_SNEAKY", "PRO_SNEAKY_EXEC"})
        set.markReadOnly(QLatin1String(name));
    // Runs one query per call and returns only its rows, whose order matches the declared ID and
    // NAME columns. With 5 it yields only '2', because pear alone has QTY of at least 5.
    set.addTableFunction(QStringLiteral("FUN_ITEMS"), {{QStringLiteral("@MINQTY"), QStringLiteral("INT")}},
                         {{QStringLiteral("ID"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text},
                          {QStringLiteral("NAME"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text}},
                         [](RoutineCall &call) {
                             return call.connection()
                                 .query(QStringLiteral("select ID, NAME from T_ITEM where QTY>=:q"),
                                        {{QStringLiteral("q"), call.arg(0)}})
                                 .rows;
                         });
    // The body is SQL text with positional parameters. "?1 IS NULL" lets a NULL name match every
    // row, and ?2 sets the lowest QTY kept.
    set.addInlineTableFunction(QStringLiteral("FUN_ITEMS_NAMED"),
                               {{QStringLiteral("@NAME"), QStringLiteral("NVARCHAR(50)")},
                                {QStringLiteral("@MINQTY"), QStringLiteral("INT"), true, 0}},
                               {{QStringLiteral("ID"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text},
                                {QStringLiteral("NAME"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text}},
                               QStringLiteral("SELECT ID, NAME FROM T_ITEM WHERE (NAME=?1 OR ?1 IS NULL) AND QTY>=?2"));
    // Returns twice the argument as a 64-bit integer, so 2 gives 4.
    set.addScalarFunction(QStringLiteral("FUN_DOUBLE"), {{QStringLiteral("@X"), QStringLiteral("INT")}},
                          [](RoutineCall &call) { return QVariant(call.arg(0).toLongLong() * 2); });
    set.addScalarFunction(QStringLiteral("FUN_NOTZERO"), {{QStringLiteral("@X"), QStringLiteral("INT")}},
                          [](RoutineCall &call) {
                              // Refuses on zero and otherwise returns the argument unchanged. Row
                              // '3' has QTY 0, so calling it on that row refuses.
                              if (call.arg(0).toLongLong() == 0)
                                  call.refuse(QStringLiteral("zero"));
                              return call.arg(0);
                          });
}

// Text form of one cell for render: "NULL" for a null variant, dates through FormatSqlDateTime,
// doubles with up to 15 significant digits so 2.5 prints as "2.5", and booleans as 1 or 0.
QString cell(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return FormatSqlDateTime(v.toDateTime());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

}   // namespace

// server is built from folder.path() and &routines. This relies on folder and routines being
// declared before server in the class, so that they exist first.
EngineTest::EngineTest() : server(folder.path(), &routines)
{
    // Routines are registered before createDatabase and connect, so the first connection already
    // finds them.
    registerRoutines(routines.database(QStringLiteral("SHOP")));
    server.createDatabase(QStringLiteral("SHOP"));
    db = server.connect(QStringLiteral("SHOP"));
    db->executeNative(QString::fromUtf8(kFixture));
}

// Joins cells with '|' and rows with ';'. An empty result gives an empty string.
QString EngineTest::render(const ResultSet &rows)
{
    QStringList lines;
    for (const QVariantList &row : rows.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells.append(cell(v));
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines.join(QLatin1Char(';'));
}

// Returns "(no error)" when the batch succeeds, so comparing it with an expected error text fails
// visibly instead of throwing. Exceptions other than SqlError pass through.
QString EngineTest::failure(const QString &tsql)
{
    try {
        db->execute(tsql);
    } catch (const SqlError &error) {
        return error.text();
    }
    return QStringLiteral("(no error)");
}
