/*
 * Checks that a procedure's select can be handed to a caller's RowSink row by row instead of being
 * kept in the batch's answer. The fixture registers procedures on SHOP that build their rows with
 * addSelect or with addResultSet over a query, and some that write, fail or refuse after writing.
 * RecordingSink records begin and each row, so a test can compare what streamed with the result
 * set the same select gives. The tests fix which result set streams, which sinks take an
 * expression column, and that a failure once rows have streamed fails the whole call and undoes
 * it.
 */
#include "EngineFixture.h"

namespace {

// Keeps what the engine hands it, rendered as EngineTest::render does.
class RecordingSink : public RowSink {
public:
    // The flag is what takesUndeclaredColumns reports; a default sink is declined PRO_EXPRESSION's
    // computed column, and that result set then stays in the answer.
    explicit RecordingSink(bool undeclared = false) : undeclared_(undeclared) { }

    bool takesUndeclaredColumns() const override { return undeclared_; }
    void begin(const QList<ResultColumn> &columns) override
    {
        // Counts offers, so a test can tell one streamed result set from none.
        ++begun;
        received.columns = columns;
    }
    void row(const SqlRow &row) override
    {
        QVariantList values;
        // Reads as many values as begin declared, so it relies on begin having come first.
        for (int c = 0; c < received.columns.size(); ++c)
            values.append(row.value(c));
        received.rows.append(values);
    }

    int begun = 0;
    ResultSet received;

private:
    bool undeclared_;
};

// Pairs each column's name with its declared type, so a comparison also catches a streamed column
// whose type differs while its rendered values agree.
QStringList Names(const ResultSet &rows)
{
    QStringList names;
    for (const ResultColumn &column : rows.columns)
        names << column.name + QLatin1Char(':') + column.declaredType;
    return names;
}

class StreamedProcedureTest : public EngineTest {
protected:
    StreamedProcedureTest()
    {
        RoutineSet &set = routines.database(QStringLiteral("SHOP"));
        // With the fixture's quantities 3, 5 and 0, QTY>=1 keeps IDs 1 and 2 only.
        const SqlParameters atLeast{{QStringLiteral("q"), 1}};
        set.addProcedure(QStringLiteral("PRO_ITEMS"), {}, [atLeast](RoutineCall &call) {
            call.addSelect(QStringLiteral("select ID, NAME, PRICE, BDATE from T_ITEM where QTY>=:q order by ID"),
                           atLeast);
        });
        // Same select as PRO_ITEMS, but run by the procedure and added whole: the reference the
        // streamed rows are compared with.
        set.addProcedure(QStringLiteral("PRO_ITEMS_AS_RESULT"), {}, [atLeast](RoutineCall &call) {
            call.addResultSet(call.connection().query(
                QStringLiteral("select ID, NAME, PRICE, BDATE from T_ITEM where QTY>=:q order by ID"), atLeast));
        });
        set.addProcedure(QStringLiteral("PRO_TWO"), {}, [](RoutineCall &call) {
            call.addSelect(QStringLiteral("select ID from T_ITEM order by ID"));
            call.addSelect(QStringLiteral("select NAME from T_ITEM where ID='2'"));
        });
        // Its first result set is added whole, so nothing streams and both sets stay in the
        // answer.
        set.addProcedure(QStringLiteral("PRO_SET_THEN_SELECT"), {}, [](RoutineCall &call) {
            call.addResultSet(call.connection().query(QStringLiteral("select count(*) as N from T_ITEM")));
            call.addSelect(QStringLiteral("select ID from T_ITEM order by ID"));
        });
        set.addProcedure(QStringLiteral("PRO_EXPRESSION"), {}, [](RoutineCall &call) {
            call.addSelect(QStringLiteral("select ID, QTY * 2 as TWICE from T_ITEM order by ID"));
        });
        // Breaks on its third row after the update, and hides the failure.
        set.addProcedure(QStringLiteral("PRO_BREAKS"), {}, [](RoutineCall &call) {
            // QTY becomes 103, 105 and 100, so QTY-100 is 0 on ID 3 and the select fails there
            // after two rows; the expected failure text contains "zero".
            call.connection().execute(QStringLiteral("update T_ITEM set QTY=QTY+100"));
            // The catch keeps the call going only when nothing streamed: with a sink the call
            // still fails and its update is undone.
            try {
                call.addSelect(QStringLiteral("select ID, FUN_NOTZERO(QTY-100) as Q from T_ITEM order by ID"));
            } catch (const SqlError &) {
            }
        });
        set.addProcedure(QStringLiteral("PRO_STREAM_THEN_REFUSE"), {}, [](RoutineCall &call) {
            call.connection().execute(QStringLiteral("update T_ITEM set QTY=-7"));
            call.addSelect(QStringLiteral("select ID from T_ITEM"));
            // The refusal comes after the rows have streamed, and the QTY=-7 update must still be
            // undone.
            call.refuse(QStringLiteral("after the rows"));
        });
        set.addProcedure(QStringLiteral("PRO_READ_ONLY_ITEMS"), {}, [](RoutineCall &call) {
            call.addSelect(QStringLiteral("select ID from T_ITEM order by ID"));
        });
        set.markReadOnly(QStringLiteral("PRO_READ_ONLY_ITEMS"));
    }

    QString Quantities() { return first(QStringLiteral("select QTY from T_ITEM order by ID")); }
};

}   // namespace

// A procedure's select goes to the caller's sink with the columns and values
// the same select hands back as a result set.
TEST_F(StreamedProcedureTest, AProceduresSelectReachesTheSinkAsItsResultSetWould)
{
    const ResultSet asResult = db->query(QStringLiteral("exec PRO_ITEMS_AS_RESULT"));
    ASSERT_EQ(render(asResult),
              QStringLiteral("1|Apple|2.5|1990-05-20 00:00:00.000;2|pear|1.25|2000-02-29 10:30:00.000"));
    EXPECT_EQ(render(db->query(QStringLiteral("exec PRO_ITEMS"))), render(asResult));
    // The second batch shows that a leading set nocount on does not stop PRO_ITEMS's select from
    // being the first result set.
    for (const char *batch : {"exec PRO_ITEMS", "set nocount on exec PRO_ITEMS", "exec PRO_READ_ONLY_ITEMS"}) {
        RecordingSink sink;
        const BatchResult answer = db->execute(QString::fromUtf8(batch), {}, &sink);
        EXPECT_EQ(sink.begun, 1) << batch;
        // A streamed result set is not also returned in the answer.
        EXPECT_TRUE(answer.resultSets.isEmpty()) << batch;
        if (QByteArrayView(batch).endsWith("PRO_ITEMS")) {
            EXPECT_EQ(render(sink.received), render(asResult));
            EXPECT_EQ(Names(sink.received), Names(asResult));
        }
    }
}

// Only the batch's first result set is offered; the others stay in the
// answer in their order.
TEST_F(StreamedProcedureTest, OnlyTheBatchsFirstResultSetIsStreamed)
{
    struct Case {
        const char *batch;
        const char *streamed;   // null: the sink gets nothing
        QStringList answered;
    };
    // In the third case the plain select comes first and streams, so both PRO_TWO sets go to the
    // answer; where PRO_OPT or PRO_ADDQTY comes first, nothing streams.
    const Case cases[] = {
        {"exec PRO_TWO", "1;2;3", {"pear"}},
        {"exec PRO_SET_THEN_SELECT", nullptr, {"3", "1;2;3"}},
        {"select NAME from T_ITEM where ID='1' exec PRO_TWO", "Apple", {"1;2;3", "pear"}},
        {"exec PRO_OPT 'a' exec PRO_ITEMS",
         nullptr,
         {"a|d", "1|Apple|2.5|1990-05-20 00:00:00.000;2|pear|1.25|2000-02-29 10:30:00.000"}},
        {"exec PRO_ADDQTY '3', 0 exec PRO_TWO", nullptr, {"0", "1;2;3", "pear"}},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        const BatchResult answer = db->execute(QString::fromUtf8(c.batch), {}, &sink);
        // The sink is begun once when the first set streams, and not at all otherwise.
        EXPECT_EQ(sink.begun, c.streamed ? 1 : 0) << c.batch;
        if (c.streamed) {
            EXPECT_EQ(render(sink.received), QString::fromUtf8(c.streamed)) << c.batch;
        }
        QStringList answered;
        for (const ResultSet &rows : answer.resultSets)
            answered << render(rows);
        EXPECT_EQ(answered, c.answered) << c.batch;
    }
}

// A sink that cannot settle an expression column does not get one: the
// result set is in the answer as before.
TEST_F(StreamedProcedureTest, AnExpressionColumnGoesOnlyToASinkThatSettlesIt)
{
    RecordingSink declaredOnly;
    BatchResult answer = db->execute(QStringLiteral("exec PRO_EXPRESSION"), {}, &declaredOnly);
    // Declining leaves the sink unbegun; the set is answered with QTY 3, 5 and 0 doubled to 6, 10
    // and 0.
    EXPECT_EQ(declaredOnly.begun, 0);
    ASSERT_EQ(answer.resultSets.size(), 1);
    EXPECT_EQ(render(answer.resultSets.first()), QStringLiteral("1|6;2|10;3|0"));

    RecordingSink settling(true);
    answer = db->execute(QStringLiteral("exec PRO_EXPRESSION"), {}, &settling);
    EXPECT_EQ(settling.begun, 1);
    EXPECT_TRUE(answer.resultSets.isEmpty());
    EXPECT_EQ(settling.received.rows.size(), 3);
}

// A failure while the rows stream, or after them, fails the whole call and
// undoes its changes, even when the procedure's own code caught it.
TEST_F(StreamedProcedureTest, AFailureDuringOrAfterTheStreamFailsTheCallAndUndoesIt)
{
    const std::pair<const char *, const char *> cases[] = {{"exec PRO_BREAKS", "zero"},
                                                           {"exec PRO_STREAM_THEN_REFUSE", "after the rows"}};
    for (const auto &[batch, reason] : cases) {
        // Passing true lets PRO_BREAKS's expression column Q stream, so the failure happens
        // mid-stream.
        RecordingSink sink(true);
        QString error;
        try {
            db->execute(QString::fromUtf8(batch), {}, &sink);
        } catch (const SqlError &e) {
            error = e.text();
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << batch << ": " << error.toStdString();
        // A begun count of 1 shows the rows had started to stream before the call failed.
        EXPECT_EQ(sink.begun, 1) << batch;
        EXPECT_EQ(Quantities(), QStringLiteral("3;5;0")) << batch;
    }
    // Without a sink nothing streams: the caught failure stays the procedure's own affair.
    EXPECT_TRUE(db->execute(QStringLiteral("exec PRO_BREAKS")).resultSets.isEmpty());
    // 103;105;100 is the procedure's update, kept because its caught failure did not fail the
    // call.
    EXPECT_EQ(Quantities(), QStringLiteral("103;105;100"));
}
