// Statements that differ only in literal values share one translation with
// the literals bound; the results must be those of the literals written in
// the text. And a lone statement inside a transaction runs without a
// savepoint, which is only sound when SQLite undoes it by itself.
#include "EngineFixture.h"

#include "platform/sqlengine/LruCache.h"
#include "platform/sqlengine/Translator.h"

namespace {

// Every row of T_ITEM with the storage class of each value, so that a text
// '5' and a number 5 differ.
QString storedRows(SqlConnection &db)
{
    db.executeNative(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS STORED(ID TEXT, ROWTEXT TEXT); DELETE FROM temp.STORED;"
        "INSERT INTO temp.STORED SELECT ID, typeof(NAME) || ' ' || quote(NAME) || '|' || typeof(QTY) || ' ' || "
        "quote(QTY) || '|' || quote(PRICE) || '|' || quote(BDATE) || '|' || quote(NOTE) FROM T_ITEM"));
    QStringList rows;
    for (const QVariantList &row : db.query(QStringLiteral("select ID, ROWTEXT from STORED order by ID")).rows)
        rows.append(row[0].toString() + QLatin1Char('|') + row[1].toString());
    return rows.join(QLatin1Char(';'));
}

// Two texts of one shape: %1 and %2 take each pair of literals.
struct LiteralCase {
    const char *shape;
    const char *first[2];
    const char *second[2];
    bool shares;   // the second text runs on the translation of the first

    QString earlier() const { return filled(first); }
    QString later() const { return filled(second); }
    QString filled(const char *const literals[2]) const
    {
        return QString::fromUtf8(shape).arg(QString::fromUtf8(literals[0]), QString::fromUtf8(literals[1]));
    }
};

class SharedTranslationTest : public EngineTest {
protected:
    SharedTranslationTest()
    {
        routines.database(QStringLiteral("COPY"))
            .addScalarFunction(QStringLiteral("FUN_DOUBLE"), {{QStringLiteral("@X"), QStringLiteral("INT")}},
                               [](RoutineCall &call) { return QVariant(call.arg(0).toLongLong() * 2); });
        server.createDatabase(QStringLiteral("COPY"));
        reference = server.connect(QStringLiteral("COPY"));
        const QString table = db->query(QStringLiteral("select sql from sqlite_master where name = 'T_ITEM'"))
                                  .rows.value(0)
                                  .value(0)
                                  .toString();
        reference->executeNative(table);
        reference->executeNative(QStringLiteral("ATTACH DATABASE '%1' AS src; INSERT INTO T_ITEM "
                                                "SELECT * FROM src.T_ITEM; DETACH DATABASE src")
                                     .arg(server.databaseFile(QStringLiteral("SHOP"))));
    }

    // Runs the batch through the engine and, translated with its literals
    // written in the text, natively on the reference copy.
    void runBoth(const QString &tsql)
    {
        db->execute(tsql);
        for (const PlannedStatement &statement : TranslateBatch(tsql, shop()).statements)
            reference->executeNative(statement.sql);
    }

    TranslationContext shop() const { return {QStringLiteral("SHOP"), routines.find(QStringLiteral("SHOP"))}; }

    bool sharesTranslation(const QString &earlier, const QString &later) const
    {
        const ShapedBatch a = ShapeBatch(earlier, shop().routines);
        const ShapedBatch b = ShapeBatch(later, shop().routines);
        return !a.shapeKey.isEmpty() && a.shapeKey == b.shapeKey && TranslateShaped(later, b, shop()).sharesShape;
    }

    std::unique_ptr<SqlConnection> reference;
};

TEST_F(SharedTranslationTest, BoundLiteralsGiveTheResultsOfLiteralsInTheText)
{
    const LiteralCase cases[] = {
        {"update T_ITEM set NAME = %1 where ID = %2", {"'x'", "'1'"}, {"'O''Hara'", "'2'"}, true},
        {"update T_ITEM set NAME = %1, QTY = %2 where ID = '3'", {"5", "'7'"}, {"6", "'0012'"}, true},
        {"update T_ITEM set QTY = QTY + %1 where NAME = %2", {"1", "'apple'"}, {"2", "'PEAR'"}, true},
        {"update T_ITEM set QTY = QTY + %1 where QTY = %2", {"'2'", "'5'"}, {"'3'", "'0'"}, true},
        {"update T_ITEM set NAME = %1 + NAME + %2 where ID = '1'", {"'<'", "'>'"}, {"'['", "']'"}, true},
        {"update T_ITEM set NAME = %1 + %2 where ID = '2'", {"1", "2"}, {"3", "4"}, true},
        {"update T_ITEM set NAME = left(NAME, %1) + isnull(NOTE, %2) where ID = '2'", {"3", "'-'"}, {"2", "'+'"}, true},
        {"update T_ITEM set BDATE = dateadd(day, %1, BDATE) where ID = %2", {"1", "'1'"}, {"40", "'2'"}, true},
        {"update T_ITEM set NOTE = convert(varchar(%1), BDATE, %2) where ID = '1'", {"10", "120"}, {"7", "23"}, false},
        {"update T_ITEM set QTY = FUN_DOUBLE(%1) where QTY > %2", {"4", "'1'"}, {"3", "'0'"}, true},
        {"update T_ITEM set PRICE = %1 where ID = %2", {"1.1", "'1'"}, {"0.30000000000000004", "'1'"}, false},
        {"update T_ITEM set QTY = %1 where ID = %2",
         {"9223372036854775807", "'3'"},
         {"9223372036854775808", "'3'"},
         false},
        {"insert into T_ITEM(ID, NAME, QTY) values(%1, N%2, %1)", {"'10'", "'ten'"}, {"'11'", "'elf'"}, true},
        {"delete T_ITEM where ID = %1 or NAME like %2", {"'10'", "'%x'"}, {"'11'", "'O''%'"}, true},
        {"set nocount on update T_ITEM set QTY = %1 where ID = %2 update T_ITEM set NOTE = %2 where ID = %1",
         {"2", "'3'"},
         {"3", "'2'"},
         true},
    };
    for (const LiteralCase &c : cases) {
        SCOPED_TRACE(c.later().toStdString());
        runBoth(c.earlier());
        runBoth(c.later());
        EXPECT_EQ(storedRows(*db), storedRows(*reference));
        EXPECT_EQ(sharesTranslation(c.earlier(), c.later()), c.shares);
    }
}

// In a query only a literal compared with a value or an argument of an
// inline table function is bound; one that names a column or orders by
// position stays in the text, and so does an argument filled in by C++.
TEST_F(SharedTranslationTest, QueriesBindOnlyComparedLiteralsAndInlineArguments)
{
    const LiteralCase cases[] = {
        {"select ID, NAME from T_ITEM where QTY > %1 and NAME <> %2 order by ID",
         {"0", "'pear'"},
         {"4", "'APPLE'"},
         true},
        {"select ID from T_ITEM where BDATE between %1 and %2",
         {"'1990-05-20'", "'2000-01-01'"},
         {"'1990-1-1'", "'2000-02-29 10:30'"},
         true},
        {"select ID, NAME from FUN_ITEMS_NAMED(%1, %2) order by ID", {"'Apple'", "1"}, {"'PEAR'", "5"}, true},
        {"select ID from FUN_ITEMS_NAMED(%1, -%2) where ID <> '9'", {"'Apple'", "1"}, {"'pear'", "1"}, true},
        {"select top 2 ID, NAME from T_ITEM where QTY >= %1 order by %2", {"0", "2"}, {"3", "2"}, true},
        {"select ID, %1 from T_ITEM where ID = %2", {"'a'", "'1'"}, {"'b'", "'2'"}, false},
        {"select ID from FUN_ITEMS(%1) where NAME <> %2", {"1", "'x'"}, {"4", "'pear'"}, false},
        {"select count(*) from T_ITEM where NAME like %1 and QTY < %2", {"'%p%'", "5"}, {"'O''%'", "9"}, false},
    };
    for (const LiteralCase &c : cases) {
        SCOPED_TRACE(c.later().toStdString());
        db->query(c.earlier());
        const QString shared = render(db->query(c.later()));
        // the literals written in the text, run natively
        db->executeNative(QStringLiteral("DROP TABLE IF EXISTS temp.WRITTEN; CREATE TEMP TABLE WRITTEN AS ")
                          + TranslateBatch(c.later(), shop()).statements.first().sql);
        EXPECT_EQ(shared, first(QStringLiteral("select * from WRITTEN")));
        EXPECT_EQ(sharesTranslation(c.earlier(), c.later()), c.shares);
    }
}

TEST_F(SharedTranslationTest, QueriesAndProcedureCallsKeepTheirLiteralsInTheText)
{
    const char *const batches[] = {
        "select 'x', 5 from T_ITEM",
        "select top 2 ID from T_ITEM order by 1",
        "exec PRO_ADDQTY '1', 2",
        "insert into T_ITEM(ID) select ID + 'b' from T_ITEM where QTY > 1",
        "update T_ITEM set QTY = (select top 1 QTY from T_ITEM) where ID = '1'",
    };
    for (const char *tsql : batches) {
        SCOPED_TRACE(tsql);
        EXPECT_TRUE(ShapeBatch(QString::fromUtf8(tsql)).shapeKey.isEmpty());
    }
    // an unnamed literal column still has no name, and a number orders by position
    const ResultSet r = db->query(QStringLiteral("select 'x', 5"));
    EXPECT_EQ(r.columns[0].name, QString());
    EXPECT_EQ(r.columns[1].name, QString());
    EXPECT_EQ(first(QStringLiteral("select ID, NAME from T_ITEM order by 2")),
              QStringLiteral("1|Apple;3|O'Brien;2|pear"));
}

TEST_F(SharedTranslationTest, AFailingStatementInsideATransactionUndoesOnlyItself)
{
    SqlTransaction transaction(*db);
    db->execute(QStringLiteral("update T_ITEM set NOTE = 'kept' where ID = '1' insert into T_ITEM(ID) values('30')"));
    const char *const failing[] = {
        "update T_ITEM set ID = ID + '0' where QTY is not null",   // rows 1 and 2 change, then 3 breaks the key
        "update T_ITEM set QTY = FUN_NOTZERO(QTY)",   // C++ refuses the third row
        "exec PRO_HALF '1'",   // writes, then refuses
        "insert into T_ITEM(ID) values('8') insert into T_ITEM(ID) values('1')",
    };
    const QString before = first(QStringLiteral("select * from T_ITEM order by ID"));
    for (const char *tsql : failing) {
        SCOPED_TRACE(tsql);
        EXPECT_NE(failure(QString::fromUtf8(tsql)), QStringLiteral("(no error)"));
        EXPECT_TRUE(db->inTransaction());
        EXPECT_EQ(first(QStringLiteral("select * from T_ITEM order by ID")), before);
    }
    transaction.commit();
    EXPECT_EQ(first(QStringLiteral("select ID, QTY, NOTE from T_ITEM order by ID")),
              QStringLiteral("1|3|kept;2|5|NULL;3|0|NULL;30|NULL|NULL"));
}

// Translations and prepared statements (the transactions' own among them)
// are kept by text: a replaced view is read as it now is, and a transaction
// still begins and ends after the schema changed.
TEST_F(SharedTranslationTest, KeptStatementsFollowAReplacedView)
{
    db->executeNative(QStringLiteral("CREATE VIEW V_ITEM AS SELECT ID FROM T_ITEM"));
    const QString query = QStringLiteral("select ID from V_ITEM order by ID");
    const auto batchInTransaction = [this](const QString &tsql) {
        SqlTransaction transaction(*db);
        db->execute(tsql);
        transaction.commit();
    };
    EXPECT_EQ(first(query), QStringLiteral("1;2;3"));
    batchInTransaction(QStringLiteral("update T_ITEM set NOTE = 'a' where ID = '1'"));
    db->executeNative(QStringLiteral("DROP VIEW V_ITEM; CREATE VIEW V_ITEM AS SELECT NAME AS ID FROM T_ITEM"));
    EXPECT_EQ(first(query), QStringLiteral("Apple;O'Brien;pear"));
    batchInTransaction(QStringLiteral("update T_ITEM set NOTE = 'b' where ID = '1'"));
    EXPECT_EQ(first(QStringLiteral("select NOTE from T_ITEM where ID = '1'")), QStringLiteral("b"));
    EXPECT_FALSE(db->inTransaction());
}

// A kept "select *" gives the columns the view has now, by name and kind,
// also when their number is the same.
TEST_F(SharedTranslationTest, AKeptSelectStarReadsTheColumnsAReplacedViewNowHas)
{
    const QString query = QStringLiteral("select * from V_ITEM where ID = '2'");
    const auto columns = [this, &query] {
        QStringList names;
        for (const ResultColumn &column : db->query(query).columns)
            names.append(column.name + QLatin1Char(':') + column.declaredType);
        return names.join(QLatin1Char(','));
    };
    db->executeNative(QStringLiteral("CREATE VIEW V_ITEM AS SELECT ID, NAME FROM T_ITEM"));
    EXPECT_EQ(columns(), QStringLiteral("ID:NVARCHAR(50),NAME:NVARCHAR(50)"));
    db->executeNative(QStringLiteral("DROP VIEW V_ITEM; CREATE VIEW V_ITEM AS SELECT ID, QTY FROM T_ITEM"));
    EXPECT_EQ(columns(), QStringLiteral("ID:NVARCHAR(50),QTY:INT"));
    EXPECT_EQ(first(query), QStringLiteral("2|5"));
    db->executeNative(QStringLiteral("DROP VIEW V_ITEM; CREATE VIEW V_ITEM AS SELECT ID, QTY, NOTE FROM T_ITEM"));
    EXPECT_EQ(first(query), QStringLiteral("2|5|NULL"));
}

TEST(LruCache, DropsTheEntryUsedLeastRecently)
{
    LruCache<int> cache(2);
    cache.insert(QStringLiteral("a"), 1);
    cache.insert(QStringLiteral("b"), 2);
    ASSERT_NE(cache.find(QStringLiteral("a")), nullptr);   // b is now the oldest
    cache.insert(QStringLiteral("c"), 3);
    EXPECT_EQ(cache.find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(*cache.find(QStringLiteral("a")), 1);
    EXPECT_EQ(*cache.find(QStringLiteral("c")), 3);
    cache.insert(QStringLiteral("a"), 4);   // replaces, drops nothing
    EXPECT_EQ(*cache.find(QStringLiteral("a")), 4);
    EXPECT_EQ(*cache.find(QStringLiteral("c")), 3);
}

// The entry found last is found again by the same string without a lookup:
// never after the string changed in place or the entry was dropped.
TEST(LruCache, FindsTheLastEntryAgainOnlyWhileItIsThatText)
{
    LruCache<int> cache(1);
    QString key = QString::number(12345);   // allocated, as a built statement is
    cache.insert(key, 1);
    ASSERT_NE(cache.find(key), nullptr);
    key[0] = u'9';
    EXPECT_EQ(cache.find(key), nullptr);
    key[0] = u'1';
    ASSERT_NE(cache.find(key), nullptr);
    cache.insert(QStringLiteral("other"), 2);   // drops 12345
    EXPECT_EQ(cache.find(key), nullptr);
    cache.insert(key, 3);
    ASSERT_NE(cache.find(key), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find(key), nullptr);
}

}   // namespace
