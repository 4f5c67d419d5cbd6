// The T-SQL front: every construct the program sends, with what it returns
// on the fixture database, and the constructs it refuses.
#include "EngineFixture.h"

#include "platform/sqlengine/Translator.h"

namespace {

// In kConstructs, expected is the result as first() renders it: columns joined by '|', rows by
// ';', no rows as an empty string. In kRefusals it is a fragment the error must contain, and in
// the translation test it is the exact SQLite text.
struct Case {
    const char *tsql;
    const char *expected;
};

// datediff counts boundaries crossed, not time elapsed: 2024-01-01 23:59 to 2024-01-02 is 1 day,
// and BDATE 1990-05-20 to 2024-01-01 is 34 years. 2024-01-01 to 2024-03-01 is 31 + 29 = 60 days in
// the leap year. dateadd of a year to 2024-02-29 falls back to 2025-02-28. 2000-02-29, a Tuesday,
// is weekday 3 counting Sunday as 1.
const Case kConstructs[] = {
    {"set nocount on select NAME from T_ITEM where ID='1'", "Apple"},
    {"SET NOCOUNT ON; SELECT NAME FROM T_ITEM WHERE ID='1';", "Apple"},
    {"select NAME from T_ITEM where NAME='APPLE'", "Apple"},   // letter case ignored
    {"select NAME from T_ITEM where NAME like 'PE%'", "pear"},
    {"select top 2 ID from T_ITEM order by ID desc", "3;2"},
    {"select TOP (1) ID from T_ITEM order by ID", "1"},
    {"select distinct top 1 QTY from T_ITEM order by QTY desc", "5"},
    {"select ID from T_ITEM where ID in (select top 1 ID from T_ITEM order by QTY desc)", "2"},
    {"select isnull(RATE, -1) from T_ITEM where ID='3'", "-1"},
    {"select len('ab  '), len(NAME) from T_ITEM where ID='1'", "2|5"},
    {"select datediff(dd, '2024-01-01', '2024-03-01'), datediff(day, '2024-01-01 23:59', '2024-01-02')", "60|1"},
    {"select datediff(year, BDATE, '2024-01-01'), datediff(mm, BDATE, '1990-07-01') from T_ITEM where ID='1'", "34|2"},
    {"select datediff(hh, '2024-01-01 10:59', '2024-01-01 11:00'), datediff(d, NULL, '2024-01-01')", "1|NULL"},
    {"select dateadd(day, 1, '2024-02-28'), dateadd(year, 1, '2024-02-29')",
     "2024-02-29 00:00:00.000|2025-02-28 00:00:00.000"},
    {"select dateadd(year, year('2024-06-01')-year(BDATE), BDATE) from T_ITEM where ID='1'", "2024-05-20 00:00:00.000"},
    {"select convert(varchar(10), BDATE, 120), convert(varchar(8), BDATE, 112) from T_ITEM where ID='2'",
     "2000-02-29|20000229"},
    {"select convert(int, '12'), convert(decimal(18,2), 2.346), cast('2024-01-02' as datetime)",
     "12|2.35|2024-01-02 00:00:00.000"},
    {"select cast(QTY as varchar(30)) + 'x', cast(year(BDATE)as varchar(30))+right('2024-05-01',6) from T_ITEM where "
     "ID='1'",
     "3x|1990-05-01"},
    {"select datediff(dd, cast(year(BDATE)as varchar(30))+right(convert(varchar(10),'2024-05-01',120),6), BDATE)"
     " from T_ITEM where ID='1'",
     "19"},
    {"select year(BDATE), month(BDATE), day(BDATE), datepart(weekday, BDATE) from T_ITEM where ID='2'", "2000|2|29|3"},
    {"select 'a' + NAME + 'b', QTY + 1 from T_ITEM where ID='1'", "aAppleb|4"},
    {"select N'价' + NAME from T_ITEM where NAME = 'O''Brien'", "价O'Brien"},
    {"select [NAME] from dbo.[T_ITEM] where [ID]='1'", "Apple"},
    {"select NAME from SHOP.dbo.T_ITEM where ID='1'", "Apple"},
    {"select NAME from [shop]..[T_ITEM] with (nolock) where ID=N'1'", "Apple"},
    {"select A.NAME from T_ITEM A with(nolock) left join VIW_ITEM B on A.ID=B.ID where B.ID='2'", "pear"},
    {"select left(NAME, 2), right(NAME, 3), substring(NAME, 2, 3), charindex('PP', NAME) from T_ITEM where ID='1'",
     "Ap|ple|ppl|2"},
    {"select CASE(ISNULL(RATE,'')) WHEN '' THEN 0 ELSE 1 END from T_ITEM order by ID", "1;1;0"},
    {"select 0 AS SEL,* from VIW_ITEM where ID='1'", "0|1|Apple"},
    {"select count(*), sum(QTY), max(NAME) from T_ITEM", "3|8|pear"},
    {"select * from DBO.[FUN_ITEMS](4)", "2|pear"},
    {"select F.NAME from FUN_ITEMS(0) F order by F.NAME", "Apple;O'Brien;pear"},
    {"select FUN_ITEMS.ID from dbo.FUN_ITEMS('3') where FUN_ITEMS.ID > '1'", "2"},
    // An inline function: its select stands in FROM with the arguments as literals.
    {"select * from DBO.FUN_ITEMS_NAMED('pear', 1) where ID='2'", "2|pear"},
    {"select count(*) from FUN_ITEMS_NAMED(NULL)", "3"},
    {"select NAME from FUN_ITEMS_NAMED('O''Brien')", "O'Brien"},
    {"select count(*) from FUN_ITEMS_NAMED('?2'' or 1=1 --', 0)", "0"},
    {"select FUN_DOUBLE(QTY), dbo.FUN_DOUBLE(21) from T_ITEM where ID='1'", "6|42"},
    {"select name from [sysobjects] where name='t_item'", "T_ITEM"},
    {"select [name] from [sysobjects] where [type] = 'v' and NAME='VIW_ITEM'", "VIW_ITEM"},
    {"select 1 from sysobjects where xtype='P' and name='PRO_ADDQTY'", "1"},
    {"select xtype from dbo.sysobjects where name in ('FUN_ITEMS', 'FUN_DOUBLE') order by xtype", "FN;TF"},
    {"select 1 from [syscolumns] where id=object_id('T_ITEM') and name='qty'", "1"},
    {"select 1 from [syscolumns] where id=object_id(N'dbo.[PRO_ADDQTY]') and name='@N'", "1"},
    {"select 1 from [syscolumns] where id=object_id('VIW_ITEM') and name='QTY'", ""},
    {"select name from sysdatabases where name='shop'", "SHOP"},
    {"exec PRO_ADDQTY '1', 2", "5"},
    {"EXECUTE dbo.PRO_ADDQTY @ID='2', @N=-1", "4"},
    {"exec PRO_OPT 'x'", "x|d"},
    {"exec PRO_OPT @B=N'y', @A='it''s'", "it's|y"},
    {"exec PRO_OPT NULL, 12.5", "NULL|12.5"},
    // Common tables, at the head of a batch, after a statement and inside an expression.
    {"with Q as (select NAME from T_ITEM where ID='1') select NAME from Q", "Apple"},
    {"set nocount on with Q (N, [K]) as (select NAME, ID from T_ITEM) select top 1 N from Q where K > '1' order by K",
     "pear"},
    {"select (with Q as (select ID from T_ITEM), R as (select count(*) as S from Q) select S from R) as T", "3"},
    {"with [T_ITEM] as (select 'shadow' as NAME) select NAME from T_ITEM", "shadow"},
};

// Each error is caught and reported for its own case, so one refused construct does not hide the
// others.
TEST_F(EngineTest, RunsEveryConstructOfTheFront)
{
    for (const Case &c : kConstructs) {
        SCOPED_TRACE(c.tsql);
        try {
            // len ignores trailing blanks, so 'ab  ' is 2, and 2.346 as decimal(18,2) rounds to
            // 2.35. '1990' + right('2024-05-01',6) gives 1990-05-01, which is 19 days before BDATE
            // 1990-05-20. VIW_ITEM's select * yields ID and NAME only, so the syscolumns lookup of
            // QTY finds no row. The quoted FUN_ITEMS_NAMED argument stays one literal, which
            // matches nothing.
            EXPECT_EQ(first(QString::fromUtf8(c.tsql)), QString::fromUtf8(c.expected));
        } catch (const SqlError &error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Procedure, database and conversion errors give full messages; the rest name the refused
// construct. An EXEC with a return variable and an EXEC of a string are both reported as an EXEC
// without a procedure name.
const Case kRefusals[] = {
    {"select NAME from T_ITEM where NAME='abc", "Unclosed string"},
    {"select [NAME from T_ITEM", "Unclosed bracket"},
    {"select NAME] from T_ITEM", "Unbalanced bracket"},
    {"select (1", "Unbalanced parentheses"},
    {"select 1) from T_ITEM", "Unbalanced parentheses"},
    {"select 1 /* open", "Unclosed comment"},
    {"select top NAME from T_ITEM", "SELECT TOP needs a whole number"},
    {"select top 1.5 NAME from T_ITEM", "SELECT TOP needs a whole number"},
    {"select top 10 percent * from T_ITEM", "TOP ... PERCENT"},
    {"select top 1 ID from T_ITEM union select ID from T_ITEM", "SELECT TOP in a UNION"},
    {"exec PRO_NOSUCH", "Could not find stored procedure 'PRO_NOSUCH'."},
    {"exec PRO_ADDQTY '1'", "Procedure or function 'PRO_ADDQTY' expects parameter '@N', which was not supplied."},
    {"exec PRO_ADDQTY '1', 2, 3", "Procedure or function PRO_ADDQTY has too many arguments specified."},
    {"exec PRO_ADDQTY '1', getdate()", "argument 2 of PRO_ADDQTY that is not a literal"},
    {"exec PRO_ADDQTY @X=1, @N=2", "@X is not a parameter for procedure PRO_ADDQTY."},
    {"exec @r = PRO_ADDQTY '1', 2", "EXEC without a procedure name"},
    {"exec ('select 1')", "EXEC without a procedure name"},
    {"exec PRO_REFUSE 'no way'", "SQL State: 42000, SQL Error Code: 50000 no way"},
    {"declare @x int", "DECLARE statement"},
    {"begin tran", "BEGIN statement"},
    {"if exists (select 1 from T_ITEM) delete T_ITEM", "IF statement"},
    {"set rowcount 5", "SET ROWCOUNT"},
    {"select @x", "variable @x"},
    {"select soundex(NAME) from T_ITEM", "function soundex"},
    {"select * from T_ITEM with (tablock)", "table hint tablock"},
    {"with Q as (select 1 as X) delete from T_ITEM", "WITH ... DELETE"},
    {"with Q as (select 1 as X)", "WITH ... without a statement"},
    {"with Q as select 1 as X", "WITH Q without AS (...)"},
    {"with Q (1) as (select 1) select * from Q", "a common table's column list that is not names"},
    {"with Q as (select 1 as X) select X into T_COPY from Q", "WITH ... SELECT ... INTO"},
    {"select * into T_COPY from T_ITEM", "SELECT ... INTO"},
    {"update T_ITEM set QTY=1 from T_ITEM", "UPDATE ... FROM"},
    {"delete T_ITEM from T_ITEM join VIW_ITEM on 1=1", "DELETE ... FROM ... (a join)"},
    {"select * from #tmp", "temporary table #tmp"},
    {"select convert(xml, NAME) from T_ITEM", "conversion to XML"},
    {"select datediff(fortnight, BDATE, BDATE) from T_ITEM", "date part in DATEDIFF"},
    {"select * from FUN_ITEMS(QTY)", "argument of FUN_ITEMS that is not a literal"},
    {"select * from OTHER.dbo.T_ITEM", "Database 'OTHER' does not exist."},
    {"select * from T_NOSUCH", "no such table: T_NOSUCH"},
    {"select convert(int, 'abc')", "Conversion failed when converting the value 'abc' to data type int."},
    {"select datediff(dd, 'not a date', BDATE) from T_ITEM", "Conversion failed when converting date"},
};

TEST_F(EngineTest, RefusesWhatItDoesNotHandleWithANamedError)
{
    for (const Case &c : kRefusals) {
        SCOPED_TRACE(c.tsql);
        // The statement runs a second time only to print its error text when the check fails.
        EXPECT_TRUE(failure(QString::fromUtf8(c.tsql)).contains(QString::fromUtf8(c.expected)))
            << failure(QString::fromUtf8(c.tsql)).toStdString();
    }
}

TEST_F(EngineTest, SplitsABatchAtStatementKeywordsOutsideStringsAndParentheses)
{
    // The three lines hold five statements. The 'select 1' inside a string and the parenthesized
    // subquery do not split the batch, and insert ... select stays one statement.
    const BatchResult r = db->execute(
        QStringLiteral("select 'select 1' select ID from T_ITEM where ID in (select ID from T_ITEM where ID='2')\n"
                       "insert into T_ITEM(ID, NAME) select '4', NAME from T_ITEM where ID='1'\n"
                       "update T_ITEM set NAME='x' where ID='4' select NAME from T_ITEM where ID='4'"));
    // Only the three selects give result sets. The insert and update give none, and the update's
    // change to row 4 is visible to the select after it.
    ASSERT_EQ(r.resultSets.size(), 3);
    EXPECT_EQ(render(r.resultSets[0]), QStringLiteral("select 1"));
    EXPECT_EQ(render(r.resultSets[1]), QStringLiteral("2"));
    EXPECT_EQ(render(r.resultSets[2]), QStringLiteral("x"));
}

// Runs the translator alone, without a connection, and compares the SQLite text it produces.
TEST(TsqlTranslation, GivesThisSqliteText)
{
    // TOP becomes a trailing LIMIT and brackets become double quotes. isnull becomes ifnull and +
    // becomes ||, while the dbo. prefix and the nolock hint are dropped. DELETE gains FROM, N'1'
    // loses its N, and getdate() passes through unchanged.
    const Case cases[] = {
        {"select top 5 * from [T] order by X", "select * from \"T\" order by X LIMIT 5"},
        {"select isnull(A,'') + 'x' from dbo.T with (nolock)", "select ifnull(A, '') || 'x' from T"},
        {"delete T where ID=N'1'", "DELETE FROM T where ID = '1'"},
        {"select getdate()", "select getdate()"},
    };
    // Only the database name is given; the second member is null.
    const TranslationContext context{QStringLiteral("SHOP"), nullptr};
    for (const Case &c : cases) {
        const BatchPlan plan = TranslateBatch(QString::fromUtf8(c.tsql), context);
        // Each case must translate to exactly one statement before its text is compared.
        ASSERT_EQ(plan.statements.size(), 1);
        EXPECT_EQ(plan.statements[0].sql, QString::fromUtf8(c.expected));
    }
}

}   // namespace
