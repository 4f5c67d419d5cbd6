// The member list's queries on the shipped database with members in three
// shops: which members each operator gets from the find panel, a filter
// button and the advanced search, with and without FUN_GETSHOPPRI.
#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "members/MemberCriteria.h"
#include "members/MemberList.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 6, 1);

class MemberListQueryTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Four members in three shops: M1, M2 and M3 are stopped (ISSTOP=1) in S1, S2 and S3, and
        // M4 is active in S1. Only M1, M3 and M4 have names containing 甲, so a find by 甲 can only
        // return those three, and the stopped condition can only return M1 to M3.
        MainConn->Direct().execute(
            "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, ISSTOP) values"
            "('M1', 'C1', N'甲一', '13900000001', 'S1', 1), ('M2', 'C2', N'乙', '13900000002', 'S2', 1), "
            "('M3', 'C3', N'甲三', '13900000003', 'S3', 1), ('M4', 'C4', N'甲四', '13900000004', 'S1', 0)");
    }

    // Takes the first column of every row the query's SQL returns and sorts it, so the expected
    // lists do not depend on row order. A query that is not Ok is reported as a failure, but its
    // SQL is still run.
    static QStringList Ids(const ListQuery &query)
    {
        EXPECT_TRUE(query.Ok()) << query.error.toStdString();
        QStringList ids;
        for (const QVariantList &row : MainConn->Direct().query(query.sql).rows)
            ids << row.value(0).toString();
        ids.sort();
        return ids;
    }

    // A find-panel source for operator E1 that searches NAME as text in the member view, with the
    // view's catalogue columns and ordered by code.
    static ListQuerySource FindByName(const QString &name)
    {
        ListQuerySource source;
        source.module = "T_L_CLIENT";
        source.view = "VIW_T_L_CLIENT";
        source.viewColumns = CatalogueColumns("VIW_T_L_CLIENT");
        source.orderBy = "order by CODE";
        source.property = "CREATEUSER";   // no owner clause in the member list
        source.dictionaryHasProperty = true;
        source.userId = "E1";
        source.finds = {{"NAME", ListFindValue::Text, name, {}}};
        return source;
    }
};

// One operator and the sorted ids each of the three queries should give it: the find by 甲, and the
// filter and advanced search on the stopped condition.
struct OperatorCase {
    const char *who;
    MemberListOperator op;
    QStringList list;   // find by "甲"
    QStringList filter;   // the stopped members
    QStringList search;   // the stopped members
};

TEST_F(MemberListQueryTest, EachOperatorGetsTheMembersOfHisShops)
{
    // The condition is dereferenced without a check, so the stopped criterion must be one that
    // SearchCondition accepts for kToday.
    const QString stopped = CriteriaToText({{"cbxSTOP", QStringLiteral("已停用")}});
    const QString condition = *SearchCondition(stopped, kToday);
    // For example, the two-shop operator with the function sees M1 and M4 in the list because M3's
    // shop S3 is outside ('S1','S2'). Without the function, its search widens to all three stopped
    // members, while its filter still gives only M1 in S1.
    const QList<OperatorCase> cases{
        {"two shops, function", {"S1", "('S1','S2')", false, true}, {"M1", "M4"}, {"M1"}, {"M1", "M2"}},
        {"two shops, no function", {"S1", "", false, false}, {"M1", "M4"}, {"M1"}, {"M1", "M2", "M3"}},
        {"no shop", {"S1", "('')", false, true}, {}, {}, {}},
        {"administrator", {"-1", "", true, true}, {"M1", "M3", "M4"}, {"M1", "M2", "M3"}, {"M1", "M2", "M3"}},
        {"shop -1, function", {"-1", "('S2','S3')", false, true}, {"M3"}, {"M2", "M3"}, {"M2", "M3"}},
        {"shop -1, no function", {"-1", "", false, false}, {}, {"M1", "M2", "M3"}, {"M1", "M2", "M3"}},
    };
    for (const OperatorCase &c : cases) {
        // Labels every failure with the case, since all six cases share the same three
        // expectations.
        SCOPED_TRACE(c.who);
        EXPECT_EQ(Ids(ClientListQuery(FindByName("甲"), c.op)), c.list);
        EXPECT_EQ(Ids(ClientFilterQuery("VIW_T_L_CLIENT", CatalogueColumns("VIW_T_L_CLIENT"), c.op, condition)),
                  c.filter);
        EXPECT_EQ(Ids(ClientSearchQuery("VIW_T_L_CLIENT", CatalogueColumns("VIW_T_L_CLIENT"), c.op, condition)),
                  c.search);
    }
}

TEST_F(MemberListQueryTest, ABrokenShopListOrViewIsRefused)
{
    // A shop list with a statement separator, and a view name with a second statement appended,
    // both give a query that is not Ok rather than SQL to run.
    EXPECT_FALSE(ClientListQuery(FindByName("甲"), {"S1", "S1; drop", false, true}).Ok());
    EXPECT_FALSE(ClientFilterQuery("VIW_T_L_CLIENT; drop table T_L_CLIENT", {"ID"}, {"-1", "", true, true}, "").Ok());
}

TEST_F(MemberListQueryTest, TheShippedFiltersAreCriteriaAndOnlyCriteriaMakeButtons)
{
    QList<QStringList> rows;
    // Each shipped filter row is read as a name and its condition text. FilterButtons keeps only
    // the rows whose condition is a criterion, in the order given.
    for (const QVariantList &row : MainConn->Direct().query(ClientFiltersSql()).rows)
        rows << QStringList{row.value(0).toString(), row.value(1).toString()};
    QStringList names;
    for (const ClientFilterButton &button : FilterButtons(rows))
        names << button.name;
    EXPECT_EQ(names, (QStringList{"已停用", "30天内到期", "7天内生日", "超过90天未消费"}));

    // The first shipped condition serves as the good one. A bare SQL fragment and an empty
    // condition give no button, and both names are written to ErrorLog.txt.
    rows = {{"坏", " and 1=1"}, {"好", rows.first().at(1)}, {"空", ""}};
    const QList<ClientFilterButton> buttons = FilterButtons(rows);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first().name, "好");
    const QString logged = home.readText("ErrorLog.txt");
    EXPECT_TRUE(logged.contains("坏") && logged.contains("空"));
}

TEST_F(MemberListQueryTest, StopAndRestartTouchOnlyTheMemberAndQuoteItsId)
{
    MainConn->Direct().execute(SetClientStopSql("M4", true));
    MainConn->Direct().execute(SetClientStopSql("M1", false));
    // The quoted id must match no member. M1 to M3 started stopped, M4 is stopped and M1
    // restarted, which leaves M2, M3 and M4, so the count is 3. A quote that broke out of the id
    // would have stopped all four.
    MainConn->Direct().execute(SetClientStopSql("x' or '1'='1", true));
    EXPECT_EQ(Scalar(ClientStopStateSql("M4")), "1");
    EXPECT_EQ(Scalar(ClientStopStateSql("M1")), "0");
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ISSTOP=1"), 3);
}

TEST(MemberListSms, OnlyElevenCharacterNumbersEachWithAComma)
{
    // Only entries of exactly eleven characters are kept, and each is followed by a comma. The
    // ten- and twelve-character numbers are dropped, and no valid number gives an empty string.
    EXPECT_EQ(SmsMobileList({"13900000001", "", "1390000000", "139000000012", "13900000002"}),
              "13900000001,13900000002,");
    EXPECT_EQ(SmsMobileList({"123", ""}), "");
    EXPECT_TRUE(IsSmsMobile("13900000001"));
    EXPECT_FALSE(IsSmsMobile("1390000000"));
}

}   // namespace
