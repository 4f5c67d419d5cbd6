// The dictionary caches on the shipped database: hits that ignore case and
// blanks, failures that are not cached, lookup data built only from names
// the catalogue knows, and sort clauses parsed into columns.
#include "core/data/Dictionary.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each test asks for modules of its own: the caches live for the process.
class DictionaryTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
        AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
        AppInfo.Insert(QStringLiteral("bAccess"), false);
        MainConn->SetStatementObserver([this](const QString &sql, const QStringList &) { statements << sql; });
    }

    // Runs setup SQL and data changes straight on the main connection, behind the dictionary's
    // caches, as the refresh and not-cached tests need.
    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // A table with a CODE and a NAME, and its column dictionary.
    void MakeModule(const QString &module, int codeLookup, int nameLookup, const QString &orderBy = QString())
    {
        // Rows go in as CODE 'B' then 'A', so a sort on CODE in either direction shows plainly in
        // the order the lookup returns.
        MainConn->Direct().executeNative(
            QStringLiteral("create table %1 (ID NVARCHAR(50) PRIMARY KEY, CODE NVARCHAR(50), NAME NVARCHAR(50))")
                .arg(module));
        MainConn->Direct().executeNative(
            QStringLiteral("insert into %1 values('1','B','b'),('2','A','a')").arg(module));
        // A null orderBy stores SQL NULL in ORDERBY; any other clause is passed through QuotedStr,
        // so its text is stored as data and reaches the lookup only through the sort parser.
        Run(QStringLiteral("insert into T_DD_MOD_TABLE(MOD, LBL, ORDERBY) values('%1', 'x', %2)")
                .arg(module, orderBy.isNull() ? QStringLiteral("NULL") : QuotedStr(orderBy)));
        // ID always gets ISCMB 1, so with (1, 2) all three columns count as lookup columns; SEQ
        // 10, 20, 30 fixes their order as ID, CODE, NAME.
        AddColumn(module, QStringLiteral("ID"), 1, 10);
        AddColumn(module, QStringLiteral("CODE"), codeLookup, 20);
        AddColumn(module, QStringLiteral("NAME"), nameLookup, 30);
        // Reloads the module dictionary after the module row was inserted above.
        LoadModDict();
    }

    // The column name goes through QuotedStr, so a name holding spaces or comment text, as the
    // catalogue test uses, is stored whole and never runs.
    void AddColumn(const QString &module, const QString &column, int lookup, int seq)
    {
        Run(QStringLiteral(
                "insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, ISCMB, SEQ) values(newid(), '%1', %2, 'x', %3, %4)")
                .arg(module, QuotedStr(column))
                .arg(lookup)
                .arg(seq));
    }

    // Walks the data set from First to Eof, reading one field per row as a string; it moves the
    // data set's cursor and leaves it at Eof.
    static QStringList Column(DBPkg *data, const QString &field)
    {
        QStringList values;
        DataSet *rows = data->GetDS();
        for (rows->First(); !rows->Eof(); rows->Next())
            values << rows->FieldByName(field).AsString();
        return values;
    }

    // The SQL text of every statement the observer saw since SetUp, in the order run; a test that
    // sets its own observer stops this filling.
    QStringList statements;
};

}   // namespace

TEST_F(DictionaryTest, CacheHitsIgnoreCaseAndBlanksAndQueryOnce)
{
    // Lower case and blanks at both ends; the same pointer returned for the later spellings shows
    // the cache key is trimmed and case-folded.
    DBPkg *first = GetColumnDict(QStringLiteral(" t_l_shop "));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Column(first, QStringLiteral("COL")).mid(0, 3), (QStringList{"ID", "CODE", "NAME"}));
    // Count taken after the first load; the two later calls must add no statement, so both are
    // served from the cache.
    const int queries = statements.size();
    EXPECT_EQ(GetColumnDict(QStringLiteral("T_L_SHOP")), first);
    EXPECT_EQ(GetColumnDict(QStringLiteral("T_l_Shop\t")), first);
    EXPECT_EQ(statements.size(), queries);

    // Grid styles and edit layout for one module hold different rows: the grid's rows leave out
    // PASSWORD and the edit layout's rows keep it.
    DBPkg *styles = GetGridStyles(QStringLiteral("t_l_employ"));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(GetGridStyles(QStringLiteral("T_L_EMPLOY ")), styles);
    EXPECT_FALSE(Column(styles, QStringLiteral("COL")).contains(QStringLiteral("PASSWORD")));
    ASSERT_NE(GetEditLayout(QStringLiteral("T_L_EMPLOY")), nullptr);
    EXPECT_TRUE(
        Column(GetEditLayout(QStringLiteral("t_l_employ")), QStringLiteral("COL")).contains(QStringLiteral("PASSWORD")))
        << "the editor's own password box";
    // The find dictionary must give exactly these three columns, in this order.
    EXPECT_EQ(Column(GetFindDict(QStringLiteral("T_L_EMPLOY")), QStringLiteral("COL")),
              (QStringList{"CODE", "NAME", "MOBILE"}));
}

TEST_F(DictionaryTest, AFailedDictionaryQueryIsNotCachedAndIsTriedAgain)
{
    // Points the column dictionary at a table the database lacks, so the query fails, null comes
    // back and LastErrMsg is set.
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_MISSING"));
    EXPECT_EQ(GetColumnDict(QStringLiteral("T_L_RESERVE")), nullptr);
    EXPECT_FALSE(LastErrMsg.isEmpty());
    // With the name restored the next call must query again; a failure cached as null would make
    // it return null once more.
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
    DBPkg *columns = GetColumnDict(QStringLiteral("T_L_RESERVE"));
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(Column(columns, QStringLiteral("COL")).contains(QStringLiteral("RESERVEDATE")));
}

TEST_F(DictionaryTest, RefusesADictionaryTableNameThatIsNotAPlainName)
{
    // A name with a statement appended is refused before any query is built from it.
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE; delete from T_L_EMPLOY"));
    EXPECT_EQ(GetColumnDict(QStringLiteral("T_L_DD_PLAIN")), nullptr);
    // A where clause after the table name is refused too, and LoadModDict reports false.
    AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE where 1=0 or 1=1"));
    EXPECT_FALSE(LoadModDict());
    // Still one employee row, so neither appended delete ran.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_EMPLOY")), 1);
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("字典表名无效")));
}

TEST_F(DictionaryTest, HostileModuleNamesStayLiteralsInTheDictionaryQueries)
{
    // Each name carries quotes, a statement separator, a comment or a bracket; the four getters
    // below must use it only as a literal value and so match no row.
    const QString hostile[] = {QStringLiteral("T_L_SHOP' or '1'='1"), QStringLiteral("x'; delete from T_L_EMPLOY --"),
                               QStringLiteral("]\"'); drop table T_L_LOG")};
    for (const QString &module : hostile) {
        // Each getter must hand back a data set, not null, holding zero rows.
        for (DBPkg *rows : {GetColumnDict(module), GetFindDict(module), GetEditLayout(module), GetGridStyles(module)}) {
            ASSERT_NE(rows, nullptr) << module.toStdString();
            EXPECT_EQ(rows->GetDS()->RecordCount(), 0) << module.toStdString();
        }
        // GetLookupData gives null for these names where the four getters above give an empty set.
        EXPECT_EQ(GetLookupData(module), nullptr) << module.toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_EMPLOY")), 1);
    // T_L_LOG must still exist after the third name's drop table.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from sysobjects where name='T_L_LOG'")), 1);
}

TEST_F(DictionaryTest, AccessModeQuotesTheModuleWithDoubleQuotesInThreeQueries)
{
    // With bAccess on, the find query must quote the module with double quotes while the column
    // dictionary query keeps single quotes.
    AppInfo.Insert(QStringLiteral("bAccess"), true);
    ASSERT_NE(GetFindDict(QStringLiteral("T_L_CLIENT")), nullptr);
    ASSERT_NE(GetColumnDict(QStringLiteral("T_L_CLIENT")), nullptr);
    // filter matches substrings, so each check needs exactly one recorded statement containing
    // that text.
    EXPECT_TRUE(statements.filter(QStringLiteral("T_DD_LISTFIND where [MOD]=\"T_L_CLIENT\"")).size() == 1)
        << statements.join('\n').toStdString();
    EXPECT_TRUE(statements.filter(QStringLiteral("T_DD_COL_TABLE where [MOD]='T_L_CLIENT'")).size() == 1);
    EXPECT_EQ(Column(GetFindDict(QStringLiteral("T_L_CLIENT")), QStringLiteral("COL")),
              (QStringList{"CODE", "NAME", "MOBILE", "CARDBACKNO"}));
}

TEST_F(DictionaryTest, LookupDataHoldsTheLookupColumnsInTheModulesOrder)
{
    // ID and CODE get ISCMB 1 and NAME 2, all lookup columns, sorted by CODE descending; the
    // module is later asked for with a leading blank and in lower case.
    MakeModule(QStringLiteral("T_X_LOOKUP"), 1, 2, QStringLiteral("order by CODE desc"));
    DBPkg *lookup = GetLookupData(QStringLiteral(" t_x_lookup"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetDS()->FieldCount(), 3);
    // B then A: the module's ORDERBY applied to the lookup query.
    EXPECT_EQ(Column(lookup, QStringLiteral("CODE")), (QStringList{"B", "A"}));
    ASSERT_NE(lookup->pDD, nullptr);
    // pDD holds the column dictionary rows for the lookup's columns, in SEQ order.
    EXPECT_EQ(Column(lookup->pDD, QStringLiteral("COL")), (QStringList{"ID", "CODE", "NAME"}));
    // BuildLookupData for a module already cached returns the same object.
    EXPECT_EQ(BuildLookupData(QStringLiteral("T_X_LOOKUP")), lookup);

    Run(QStringLiteral("insert into T_X_LOOKUP values('3','C','c')"));
    // The refresh reloads the object already cached, so the pointer read earlier now shows C, B,
    // A.
    RefreshLookupData(QStringLiteral("t_x_lookup "));
    EXPECT_EQ(Column(lookup, QStringLiteral("CODE")), (QStringList{"C", "B", "A"}));
}

TEST_F(DictionaryTest, AFailedLookupQueryIsReportedAndNotCachedAsEmpty)
{
    MakeModule(QStringLiteral("T_X_FAILING"), 1, 2);
    bool failLookup = true;
    // Replaces SetUp's observer; while failLookup is true, any statement reading from
    // [T_X_FAILING] throws as a lost connection would.
    MainConn->SetStatementObserver([&](const QString &sql, const QStringList &) {
        if (failLookup && sql.contains(QStringLiteral("from [T_X_FAILING]")))
            throw std::runtime_error("connection lost");
    });
    QString shown;
    // ModalAnswer hands over the message box shown during the call; the handler copies its text
    // and closes it so the test is not left waiting.
    ModalAnswer answer([&](QWidget *box) {
        shown = MessageBoxText(box);
        box->close();
    });
    EXPECT_EQ(GetLookupData(QStringLiteral("T_X_FAILING")), nullptr);
    EXPECT_TRUE(answer.answered());
    // The message must begin with the failure prefix and the full SELECT, its columns bracketed in
    // SEQ order.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("打开外键失败：select [ID],[CODE],[NAME] from [T_X_FAILING]")))
        << shown.toStdString();

    // With the failure off, the next call queries again and finds both rows, so the failed load
    // was not cached.
    failLookup = false;
    DBPkg *lookup = GetLookupData(QStringLiteral("T_X_FAILING"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetDS()->RecordCount(), 2);
}

TEST_F(DictionaryTest, AModuleWithoutLookupColumnsGivesNoLookupDataAndALogLine)
{
    // ID still gets ISCMB 1 from MakeModule, so the update below is what leaves the module with no
    // lookup column.
    MakeModule(QStringLiteral("T_X_NOLOOKUP"), 0, 0);
    Run(QStringLiteral("update T_DD_COL_TABLE set ISCMB=0 where MOD='T_X_NOLOOKUP'"));
    EXPECT_EQ(GetLookupData(QStringLiteral("T_X_NOLOOKUP")), nullptr);
    // "select  from", with two blanks, is the text an empty column list would give; no statement
    // may contain it.
    EXPECT_TRUE(statements.filter(QStringLiteral("select  from")).isEmpty());
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("T_X_NOLOOKUP")));

    // Not cached as empty: once the dictionary names a lookup column it works.
    Run(QStringLiteral("update T_DD_COL_TABLE set ISCMB=1 where MOD='T_X_NOLOOKUP' and COL='ID'"));
    DBPkg *lookup = GetLookupData(QStringLiteral("T_X_NOLOOKUP"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetDS()->RecordCount(), 2);
}

TEST_F(DictionaryTest, LookupColumnsAndModulesMustBeInTheCatalogue)
{
    // Adds a dictionary row whose column name is not in the table's catalogue; the whole lookup is
    // refused and none of that text reaches a statement.
    MakeModule(QStringLiteral("T_X_BADCOL"), 1, 2);
    AddColumn(QStringLiteral("T_X_BADCOL"), QStringLiteral("NAME from T_L_EMPLOY --"), 1, 40);
    EXPECT_EQ(GetLookupData(QStringLiteral("T_X_BADCOL")), nullptr);
    EXPECT_TRUE(statements.filter(QStringLiteral("from T_L_EMPLOY --")).isEmpty());

    // A dictionary row for a table that does not exist, and a procedure.
    Run(QStringLiteral("insert into T_DD_COL_TABLE(ID, MOD, COL, ISCMB, SEQ) values(newid(), 'T_X_GONE', 'ID', 1, 1)"));
    // Both calls give null, and the log must name each refused module.
    EXPECT_EQ(GetLookupData(QStringLiteral("T_X_GONE")), nullptr);
    EXPECT_EQ(GetLookupData(QStringLiteral("PRO_GETMAINCHART")), nullptr);
    const QString log = home.readText(QStringLiteral("ErrorLog.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("T_X_BADCOL"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("T_X_GONE")));
}

TEST_F(DictionaryTest, ASortClauseTheTableCannotTakeIsLeftOutAndLogged)
{
    // The first clause has a statement after it and the second names a column the table lacks;
    // each lookup must still load both rows, no statement may hold the delete, and the
    // invalid-sort line is logged.
    MakeModule(QStringLiteral("T_X_BADORDER"), 1, 2, QStringLiteral("order by CODE; delete from T_L_EMPLOY"));
    MakeModule(QStringLiteral("T_X_UNKNOWNORDER"), 1, 2, QStringLiteral("order by PRICE"));
    for (const QString &module : {QStringLiteral("T_X_BADORDER"), QStringLiteral("T_X_UNKNOWNORDER")}) {
        DBPkg *lookup = GetLookupData(module);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->GetDS()->RecordCount(), 2);
    }
    EXPECT_TRUE(statements.filter(QStringLiteral("delete from T_L_EMPLOY")).isEmpty());
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("排序无效")));
}

TEST_F(DictionaryTest, RefreshRereadsTheCachedRowsInPlace)
{
    // Loads the module dictionary first, so the refresh below has module rows to reread.
    ASSERT_TRUE(LoadModDict());
    DBPkg *columns = GetColumnDict(QStringLiteral("T_L_SHOP"));
    DBPkg *styles = GetGridStyles(QStringLiteral("T_L_SHOP"));
    ASSERT_TRUE(columns && styles);
    const int columnCount = columns->GetDS()->RecordCount();
    // Adds a column row and relabels the module behind the caches.
    Run(QStringLiteral("insert into T_DD_COL_TABLE(ID, MOD, COL, SEQ) values(newid(), 'T_L_SHOP', 'EXTRA', 999)"));
    Run(QStringLiteral("update T_DD_MOD_TABLE set LBL=N'店' where MOD='T_L_SHOP'"));
    RefreshDictCaches();
    // After RefreshDictCaches the cached pointer is unchanged and now holds one more row.
    EXPECT_EQ(GetColumnDict(QStringLiteral("T_L_SHOP")), columns);
    EXPECT_EQ(columns->GetDS()->RecordCount(), columnCount + 1);
    // LocateModule leaves ModDictDB on the found row, so LBL reads that module's new label.
    ASSERT_TRUE(LocateModule(QStringLiteral("t_l_shop")));
    EXPECT_EQ(ModDictDB->GetDS()->FieldByName(QStringLiteral("LBL")).AsString(), QStringLiteral("店"));

    Run(QStringLiteral("delete from T_L_STYLE where MOD='T_L_SHOP'"));
    // Reloading one module's grid styles also keeps the pointer, now holding no rows.
    ReloadGridStyles(QStringLiteral("T_L_SHOP"));
    EXPECT_EQ(GetGridStyles(QStringLiteral("T_L_SHOP")), styles);
    EXPECT_EQ(styles->GetDS()->RecordCount(), 0);
}

TEST_F(DictionaryTest, LoadsTheModuleDictionaryAndLocatesModulesIgnoringCase)
{
    ASSERT_TRUE(LoadModDict());
    // Blanks and lower case still find the module, and the cursor stays on it for the LBL read
    // below.
    EXPECT_TRUE(LocateModule(QStringLiteral(" t_l_employ ")));
    EXPECT_EQ(ModDictDB->GetDS()->FieldByName(QStringLiteral("LBL")).AsString(), QStringLiteral("员工档案"));
    EXPECT_FALSE(LocateModule(QStringLiteral("T_L_NOTHING")));
}

TEST(ParseOrderBy, ReadsColumnsAndDirections)
{
    // Each case pairs a clause with the columns and directions it must parse to.
    struct Case {
        const char *text;
        QList<SortColumn> columns;
    };
    // Empty or blank text parses to an empty list, not a failure; "order by" is optional and free
    // in case and spacing; brackets are dropped; asc and no direction both mean ascending.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"order by CODE", {{"CODE", false}}},
        {" ORDER  BY [NAME] desc , CODE asc", {{"NAME", true}, {"CODE", false}}},
        {"SEQ,CODE DESC", {{"SEQ", false}, {"CODE", true}}},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseOrderBy(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        ASSERT_EQ(parsed->size(), c.columns.size()) << c.text;
        for (int i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ(parsed->at(i).Column, c.columns[i].Column) << c.text;
            EXPECT_EQ(parsed->at(i).Descending, c.columns[i].Descending) << c.text;
        }
    }
    // OrderByClause writes a leading blank, brackets each column and writes desc only where set;
    // an empty list gives an empty string.
    EXPECT_EQ(OrderByClause(*ParseOrderBy(QStringLiteral("order by [NAME] desc,CODE"))),
              QStringLiteral(" order by [NAME] desc,[CODE]"));
    EXPECT_EQ(OrderByClause({}), QString());
}

TEST(ParseOrderBy, RefusesAnythingButColumnNames)
{
    // Refused: a bare "order by", a trailing statement, a dangling comma, a qualified name, an
    // extra word, a subquery, a stray bracket, a quote, a function call and a comment.
    const char *const refused[] = {"order by",        "order by CODE;delete from T_L_SHOP",
                                   "CODE,",           "A.CODE",
                                   "CODE desc nulls", "(select 1)",
                                   "[CODE]] --",      "order by CODE'",
                                   "newid()",         "CODE -- x"};
    for (const char *text : refused)
        EXPECT_FALSE(ParseOrderBy(QString::fromUtf8(text)).has_value()) << text;
}
