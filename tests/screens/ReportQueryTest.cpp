// The report query's placeholders, filled by kind and run on the shipped
// database with hostile values, and the cancel statements.
#include "ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "screens/ReportQuery.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kMay8(QDate(2019, 5, 8), QTime(10, 0));

// Each placeholder appears twice in the query, so every occurrence must be filled, not only the
// first. A DateTime value for a name ending in _E comes out one day earlier than kMay8 at the same
// time, while _B keeps kMay8 as it is. The Date kind keeps only the day. An empty value gives ''
// for both date kinds. Text doubles a single quote, so O'Brien becomes 'O''Brien'.
TEST(ReportQuery, FillsEachKindOfControl)
{
    struct Case {
        ReportFindValue find;
        QString expected;
    } cases[] = {
        {{"CREATEDATE_E", ReportFindValue::DateTime, {}, kMay8}, "'2019-05-07 10:00:00'"},
        {{"CREATEDATE_B", ReportFindValue::DateTime, {}, kMay8}, "'2019-05-08 10:00:00'"},
        {{"CREATEDATE_E", ReportFindValue::Date, {}, kMay8}, "'2019-05-08'"},
        {{"CREATEDATE_E", ReportFindValue::Date, {}, {}}, "''"},
        {{"CREATEDATE_E", ReportFindValue::DateTime, {}, {}}, "''"},
        {{"NAME", ReportFindValue::Text, "O'Brien", {}}, "'O''Brien'"},
        {{"T_L_SHOP", ReportFindValue::Key, "shop-1", {}}, "'shop-1'"},
    };
    for (const Case &c : cases) {
        // The control name is streamed on failure so a broken case can be told from the others in
        // one loop.
        const ReportQuery query = MakeReportQuery("select {" + c.find.name + "} x, {" + c.find.name + "} y", {c.find});
        EXPECT_EQ(query.sql, "select " + c.expected + " x, " + c.expected + " y") << c.find.name.toStdString();
    }
}

// Only Text, Key and the date kinds are filled here. The Other kind and a name with no value leave
// their braces in the SQL, and Ok() then turns false.
TEST(ReportQuery, RefusesAPlaceholderLeftOver)
{
    // A check box gives nothing, so its placeholder stays and the query is refused.
    const ReportQuery query = MakeReportQuery(
        "select * from T where A={NAME} and B={ISVIP}",
        {{"NAME", ReportFindValue::Text, "x", {}}, {"ISVIP", ReportFindValue::Other, "1", {}}});
    EXPECT_FALSE(query.Ok());
    EXPECT_TRUE(query.error.contains("{ISVIP}"));
    // With no value given at all, any placeholder is a leftover.
    EXPECT_FALSE(MakeReportQuery("select * from T where A={NOCONTROL}", {}).Ok());
    // SQL that is only blanks is refused as well.
    EXPECT_FALSE(MakeReportQuery("  ", {}).Ok());
    // Braces that hold a function escape rather than a placeholder name are not counted as a
    // leftover.
    EXPECT_TRUE(MakeReportQuery("select {fn now()}", {}).Ok());
}

TEST(ReportQuery, CancelStatementsQuoteValuesAndRefuseNames)
{
    // Every argument is put in single quotes with inner quotes doubled, so a' becomes 'a''b' and
    // it's becomes 'it''s wrong'.
    EXPECT_EQ(CancelBillStatement("T_L_SALE", "a'b", "-1", "it's wrong"),
              "exec PRO_DELETE_T_L_SALE 'a''b','-1','it''s wrong'");
    // A table name that carries a semicolon gives an empty statement rather than a quoted one.
    EXPECT_TRUE(CancelBillStatement("T_L_SALE;drop table T_L_LOG", "1", "-1", "").isEmpty());
    // The moment is written to the second and the shop id is quoted with its quote doubled, as in
    // the cancel statement.
    EXPECT_EQ(ShiftClosedQuery(kMay8, "s'1"),
              "select 1 from T_L_JBSUM where enddate>='2019-05-08 10:00:00' and T_L_SHOP_ID='s''1'");
    // The question is compared after splitting on CRLF, so the empty lines between its paragraphs
    // must be there as well.
    EXPECT_EQ(CancelBillQuestion().split("\r\n"),
              QStringList({"确定要执行单据删除操作？", "", "此操作会撤销单据生成之时的所有操作，可能带来的影响包括：",
                           "", "1.会员余额变化，甚至可能为负值。", "2.交易金额发生变化，现金收款之类的。",
                           "3.会员积分变化，甚至可能变为负值。", "4.其它未提及的影响……"}));
    EXPECT_EQ(CancelBillLogText("XS1", "错单"), "用户撤销了单据，单据编号为【XS1】，原因是【错单】");
}

class ReportQueryDatabaseTest : public ScreensDatabaseTest { };

// Runs the filled query on the real database. c1 is created before kMay8 and c2 after, so the
// CREATEDATE bound can only ever leave c1. The quote-breaking texts find nothing because they stay
// inside one quoted string. "%" is a LIKE wildcard that matches both names, yet still gives one
// row.
TEST_F(ReportQueryDatabaseTest, HostileFindTextsOnlyFind)
{
    Run("insert into T_L_CLIENT(ID, CODE, NAME, CREATEDATE) values('c1', '001', 'O''Brien', '2019-05-07 09:00:00')");
    Run("insert into T_L_CLIENT(ID, CODE, NAME, CREATEDATE) values('c2', '002', 'Smith', '2019-05-09 09:00:00')");
    const QString rptSql = "select * from T_L_CLIENT where NAME like {NAME} and CREATEDATE<={CREATEDATE_E}";
    struct Case {
        QString name;
        int rows;
    } cases[] = {{"O'Brien", 1}, {"x' or '1'='1", 0}, {"'; delete from T_L_CLIENT; --", 0}, {"%", 1}};
    for (const Case &c : cases) {
        const ReportQuery query = MakeReportQuery(rptSql, {{"NAME", ReportFindValue::Text, c.name, {}},
                                                           {"CREATEDATE_E", ReportFindValue::DateTime, {}, kMay8}});
        // ASSERT ends the loop at the first failure, so no later case runs on a broken query.
        ASSERT_TRUE(query.Ok());
        QString error;
        ASSERT_TRUE(WorkDB->DBSQL(query.sql, error)) << error.toStdString();
        EXPECT_EQ(WorkDB->GetDS()->RecordCount(), c.rows) << c.name.toStdString();
    }
    // Both clients are still there, so the delete text in the third case was only searched for and
    // never run.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

}   // namespace
