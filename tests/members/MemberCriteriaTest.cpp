// The advanced search's criteria on the shipped database: the members each
// criterion finds with today fixed, and the criteria text read back.
#include "members/MemberCriteria.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QFile>
#include <QStringList>

namespace {

// The fixed "today" that the member rows are placed around.
const QDate kChristmas(2026, 12, 25);

class MemberCriteriaTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // M1 carries %, _ and a quote in its code, name and remark, to test literal matching.
        // Birthdays on 25 and 26 Dec of 2006 and 1995 straddle 20th and 31st birthdays. M5's 4 Jan
        // birthday tests a window over New Year, and M6 is born on 29 Feb.
        MainConn->Direct().execute(
            "insert into T_L_CLIENT(ID, CODE, NAME, SEX, BIRTHDAY, PHONE, MOBILE, EMAIL, CARDNO, ADDRESS, REMARK, "
            "T_L_CLIENTTYPE_ID, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, ENDDATE, BBACK, ISSTOP, LASTLINKTIME, LASTCOST, "
            "CREATEDATE, AMT, JF, COSTTIMES, COSTAMT) values"
            "('M1', '100%', 'a_b', N'男', '2006-12-25', '0571-1', '13800000001', 'x@y.cn', '3301', 'Road 1', "
            "'it''s', 'T1', 'L1', 'S1', '2026-12-24', 1, 0, '2026-12-20 10:00:00', '2026-11-01 12:00:00', "
            "'2026-12-20 23:59:00', 100, 50, 3, 300),"
            "('M2', '1000', 'axb', N'女', '2006-12-26', NULL, NULL, NULL, NULL, NULL, 'its', 'T2', 'L2', 'S2', "
            "'2026-12-25', 0, 1, NULL, NULL, '2026-12-21 00:00:00', 200, 10, 0, 0),"
            "('M3', '3000', 'c', NULL, '1995-12-25', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, '2026-12-25 08:00:00', '2025-01-01', 0, 0, 0, 0),"
            "('M4', '4000', 'd', NULL, '1995-12-26', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "'2027-01-05', NULL, NULL, NULL, '2026-11-25 09:00:00', '2025-01-01', 0, 0, 0, 0),"
            "('M5', '5000', 'e', NULL, '2000-01-04', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, '2026-11-26', 0, 0, 0, 0),"
            "('M6', '6000', 'f', NULL, '2004-02-29', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, '2026-01-01', 0, 0, 0, 0)");
    }

    // The members the criteria find (the walk-in customer left out).
    QString Found(const MemberCriteria &criteria, const QDate &today = kChristmas)
    {
        // The condition is appended after ID<>'-1'. Ids come back sorted and space-joined, or as
        // an empty string when nothing matches.
        const auto rows = MainConn->Direct().query("select ID from VIW_T_L_CLIENT where ID<>'-1'"
                                                   + CriteriaCondition(criteria, today) + " order by ID");
        QStringList ids;
        for (const auto &row : rows.rows)
            ids << row.value(0).toString();
        return ids.join(' ');
    }
};

// One row: label, criteria, the date used as today, and the expected ids.
struct Case {
    const char *what;
    MemberCriteria criteria;
    QDate today;
    const char *found;
};

}   // namespace

// Age 20 to 30 on 25 Dec: M1 turns 20 (in), M2 is still 19 (out), M3 turns 31 (out), M4 is still
// 30 (in). A day later M2 is in and M4 out. Text matches as given, so "t's " with its space misses
// "it's", while "road" finds "Road 1".
TEST_F(MemberCriteriaTest, EachCriterionFindsItsMembers)
{
    const QDate d = kChristmas;
    const QList<Case> cases = {
        {"nothing filled", {}, d, "M1 M2 M3 M4 M5 M6"},
        {"% literally", {{"edtCODE", "%"}}, d, "M1"},
        {"_ literally", {{"edtNAME", "_"}}, d, "M1"},
        {"' literally", {{"edtREMARK", "'"}}, d, "M1"},
        {"untrimmed text", {{"edtREMARK", "t's "}}, d, ""},
        {"type", {{"cbxTYPE", "T1"}}, d, "M1"},
        {"level", {{"cbxLEVEL", "L2"}}, d, "M2"},
        {"sex", {{"cbxSEX", QStringLiteral("女")}}, d, "M2"},
        {"shop", {{"cbxT_L_SHOP", "S2"}}, d, "M2"},
        {"age 20 to 30 on the 20th and 31st birthdays", {{"edtAGE1", 20}, {"edtAGE2", 30}}, d, "M1 M4 M5 M6"},
        {"age 20 to 30 a day later", {{"edtAGE1", 20}, {"edtAGE2", 30}}, d.addDays(1), "M1 M2 M5 M6"},
        {"age 20 to 30 a day earlier", {{"edtAGE1", 20}, {"edtAGE2", 30}}, d.addDays(-1), "M3 M4 M5 M6"},
        {"birthday window over New Year", {{"edtBIRTHDAY", 10}}, d, "M1 M2 M3 M4 M5"},
        {"birthday window ending the day before", {{"edtBIRTHDAY", 9}}, d, "M1 M2 M3 M4"},
        {"birthday today only", {{"edtBIRTHDAY", 0}}, d, "M1 M3"},
        {"29 February on 28 February 2025", {{"edtBIRTHDAY", 0}}, QDate(2025, 2, 28), "M6"},
        {"29 February not on 28 February 2028", {{"edtBIRTHDAY", 0}}, QDate(2028, 2, 28), ""},
        {"29 February on its day in 2028", {{"edtBIRTHDAY", 0}}, QDate(2028, 2, 29), "M6"},
        {"birthday window of a year", {{"edtBIRTHDAY", 400}}, d, "M1 M2 M3 M4 M5 M6"},
        {"phone", {{"edtPHONE", "0571"}}, d, "M1"},
        {"mobile", {{"edtMOBILE", "138"}}, d, "M1"},
        {"email", {{"edtEMAIL", "@y"}}, d, "M1"},
        {"certificate", {{"edtCARDNO", "33"}}, d, "M1"},
        {"address", {{"edtADDRESS", "road"}}, d, "M1"},
        {"expired", {{"cbxEND", QStringLiteral("已到期")}}, d, "M1"},
        {"not expired: ending today, later or never", {{"cbxEND", QStringLiteral("未到期")}}, d, "M2 M3 M4 M5 M6"},
        {"returned", {{"cbxBACK", QStringLiteral("已退卡")}}, d, "M1"},
        {"not returned", {{"cbxBACK", QStringLiteral("未退卡")}}, d, "M2 M3 M4 M5 M6"},
        {"stopped", {{"cbxSTOP", QStringLiteral("已停用")}}, d, "M2"},
        {"not stopped", {{"cbxSTOP", QStringLiteral("未停用")}}, d, "M1 M3 M4 M5 M6"},
        {"last call from", {{"edtLASTLINKTIME1", QDate(2026, 12, 20)}}, d, "M1"},
        {"last call to the day before", {{"edtLASTLINKTIME2", QDate(2026, 12, 19)}}, d, ""},
        {"last call to the same day", {{"edtLASTLINKTIME2", QDate(2026, 12, 20)}}, d, "M1"},
        {"last purchase from", {{"edtLASTCOST1", QDate(2026, 11, 25)}}, d, "M3 M4"},
        {"last purchase to", {{"edtLASTCOST2", QDate(2026, 11, 25)}}, d, "M1 M4"},
        {"registered from", {{"edtCREATEDATE1", QDate(2026, 12, 21)}}, d, "M2"},
        {"registered to, 23:59 of the end day", {{"edtCREATEDATE2", QDate(2026, 12, 20)}}, d, "M1 M3 M4 M5 M6"},
        {"balance from", {{"edtAMT1", 150}}, d, "M2"},
        {"balance to", {{"edtAMT2", 100}}, d, "M1 M3 M4 M5 M6"},
        {"points from", {{"edtJF1", 10}}, d, "M1 M2"},
        {"points to", {{"edtJF2", 10}}, d, "M2 M3 M4 M5 M6"},
        {"purchases from", {{"edtCOSTTIME1", 1}}, d, "M1"},
        {"purchases to", {{"edtCOSTTIME2", 2}}, d, "M2 M3 M4 M5 M6"},
        {"spent from", {{"edtCOSTAMT1", 300}}, d, "M1"},
        {"spent to", {{"edtCOSTAMT2", -1}}, d, ""},
        {"card ending today", {{"edtENDDATE", 0}}, d, "M2"},
        {"cards ending within 11 days", {{"edtENDDATE", 11}}, d, "M2 M4"},
        {"cards ending within 10 days", {{"edtENDDATE", 10}}, d, "M2"},
        {"30 days without purchase", {{"edtNOCOST", 30}}, d, "M1 M4 M6"},
        {"31 days without purchase", {{"edtNOCOST", 31}}, d, "M1 M6"},
        {"huge numbers stay dates", {{"edtNOCOST", 9007199254740991LL}, {"edtENDDATE", 9007199254740991LL}}, d, ""},
        {"criteria together",
         {{"edtAGE1", 20}, {"cbxBACK", QStringLiteral("未退卡")}, {"edtBIRTHDAY", 10}},
         d,
         "M3 M4 M5"},
    };
    QStringList controls;
    for (const Case &c : cases) {
        EXPECT_EQ(Found(c.criteria, c.today), QString::fromUtf8(c.found)) << c.what;
        controls << c.criteria.keys();
    }
    // Every criterion in the table must be used by at least one case.
    for (const Criterion &criterion : MemberCriteriaTable())
        EXPECT_TRUE(controls.contains(criterion.control)) << criterion.control.toStdString();
}

// DatabaseToday matches the local date. Plain SQL text yields no condition, only an error-log line
// quoting it.
TEST_F(MemberCriteriaTest, TheDatabaseGivesTodayAndAStoredSqlTextFindsNothingButALogLine)
{
    EXPECT_EQ(DatabaseToday(), QDate::currentDate());
    EXPECT_FALSE(SearchCondition(" and 1=1", kChristmas).has_value());
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(" and 1=1"));
}

// Padding, quotes, wildcards, a negative and a large integer, and a date all survive the text
// round trip, as does an empty set.
TEST(MemberCriteriaTextTest, CriteriaReadBackEqual)
{
    const MemberCriteria criteria{{"edtCODE", " 1'0%_ "},
                                  {"cbxTYPE", "T1"},
                                  {"cbxSEX", QStringLiteral("男")},
                                  {"edtAGE1", qlonglong(-3)},
                                  {"edtAMT2", qlonglong(9007199254740991LL)},
                                  {"edtCREATEDATE2", QDate(2026, 2, 28)}};
    EXPECT_EQ(CriteriaFromText(CriteriaToText(criteria)), criteria);
    EXPECT_EQ(CriteriaFromText(CriteriaToText({})), MemberCriteria());
}

// Refused: non-JSON, a wrong version, missing criteria, extra keys, unknown controls, mistyped or
// fractional numbers, blank text, empty or unlisted choices, impossible or non-ISO dates.
// SearchCondition refuses the same texts, and accepts a valid one such as " and JF>=10".
TEST(MemberCriteriaTextTest, AnythingElseIsRefused)
{
    const QStringList refused = {
        "",
        "{",
        "[]",
        " and 1=1) or (1=1",
        R"({"version":2,"criteria":{}})",
        R"({"version":1})",
        R"({"version":1,"criteria":{},"sql":" and 1=1"})",
        R"({"version":1,"criteria":{"edtCODE; drop table T_L_CLIENT":"1"}})",
        R"({"version":1,"criteria":{"edtAGE1":"20"}})",
        R"({"version":1,"criteria":{"edtAGE1":20.5}})",
        R"({"version":1,"criteria":{"edtAGE1":1e300}})",
        R"({"version":1,"criteria":{"edtCODE":7}})",
        R"({"version":1,"criteria":{"edtCODE":"  "}})",
        R"({"version":1,"criteria":{"cbxTYPE":""}})",
        R"({"version":1,"criteria":{"cbxSEX":"不限"}})",
        R"({"version":1,"criteria":{"cbxEND":"' or 1=1 --"}})",
        R"({"version":1,"criteria":{"edtLASTCOST1":"2026-02-30"}})",
        R"({"version":1,"criteria":{"edtLASTCOST1":"2026-12-01' or '1'='1"}})",
        R"({"version":1,"criteria":{"edtLASTCOST1":"20261201"}})",
    };
    for (const QString &text : refused) {
        EXPECT_FALSE(CriteriaFromText(text).has_value()) << text.toStdString();
        EXPECT_FALSE(SearchCondition(text, kChristmas).has_value()) << text.toStdString();
    }
    EXPECT_EQ(SearchCondition(R"({"version":1,"criteria":{"edtJF1":10}})", kChristmas), " and JF>=10");
}
