// The timed items desk's statements, each run on the shipped database: the
// list query with its filters, the check-in, cancel and remark.
#include "cashier/TimedDesk.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the desk's SQL builders DeskListSql, CheckInSql, CancelCheckInSql and RemarkSql directly on
// the shipped database against fixed rows. SetUp seeds shop s2, three members whose names hold a
// quote, a percent sign with an underscore, and Chinese text, and two one-hour items. It adds open
// rows r1 to r4, with r4 in s2, and r5, which is already ended. The list test compares the IDs in
// the first column of each filtered query, and the other test checks cancel, remark and check-in
// statements through the table's rows.
class TimedDeskTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '02', N'二店') "
            "insert into T_L_CLIENT(ID, CODE, NAME) values('c1', '1001', N'O''Neil'), ('c2', '1002', N'50%_off'), "
            "('c3', '2001', N'李雷') "
            "insert into T_L_GOODS_JS(ID, CODE, NAME, LEN1, UNIT1, COST1) values('a', 'A', N'台球', 1, N'小时', 10), "
            "('b', 'B', N'棋牌', 1, N'小时', 10) "
            "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) values"
            "('r1', 'c1', '2026-01-01 10:00:00', 'a', '-1'), ('r2', 'c2', '2026-01-01 09:00:00', 'b', '-1'), "
            "('r3', 'c3', '2026-01-01 08:00:00', 'a', '-1'), ('r4', 'c1', '2026-01-01 08:00:00', 'a', 's2') "
            "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, ENDDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) values"
            "('r5', 'c1', '2026-01-01 07:00:00', '2026-01-01 07:30:00', 'a', '-1')"));
    }
    SqlConnection &Db() { return MainConn->Direct(); }
};

TEST_F(TimedDeskTest, TheListShowsTheShopsOpenRowsByTheFilters)
{
    const struct {
        const char *what;
        DeskFilter filter;
        const char *ids;
    } cases[] = {
        {"no filter: the open rows of this shop by check-in", {QStringLiteral("-1"), {}, {}, {}}, "r3 r2 r1"},
        {"blanks are no filter", {QStringLiteral("-1"), QStringLiteral("  "), QStringLiteral(" "), {}}, "r3 r2 r1"},
        {"another shop", {QStringLiteral("s2"), {}, {}, {}}, "r4"},
        {"any part of the card number", {QStringLiteral("-1"), QStringLiteral("00"), {}, {}}, "r3 r2 r1"},
        {"a card number", {QStringLiteral("-1"), QStringLiteral("2001"), {}, {}}, "r3"},
        {"a quote in the name", {QStringLiteral("-1"), {}, QStringLiteral("O'N"), {}}, "r1"},
        {"the percent sign itself", {QStringLiteral("-1"), {}, QStringLiteral("0%_"), {}}, "r2"},
        {"an underscore is no wildcard", {QStringLiteral("-1"), {}, QStringLiteral("_"), {}}, "r2"},
        {"an item", {QStringLiteral("-1"), {}, {}, QStringLiteral("a")}, "r3 r1"},
        {"every filter", {QStringLiteral("-1"), QStringLiteral("100"), QStringLiteral("'"), QStringLiteral("a")}, "r1"},
    };
    for (const auto &c : cases) {
        QStringList ids;
        // The first column of each result row is the row ID.
        for (const QVariantList &row : Db().query(DeskListSql(c.filter)).rows)
            ids << row.value(0).toString();
        EXPECT_EQ(ids.join(QLatin1Char(' ')).toStdString(), c.ids) << c.what;
    }
}

TEST_F(TimedDeskTest, CancelDeletesOnlyAnOpenRowAndTheRemarkKeepsQuotes)
{
    // r5 has an end date, so this cancel must leave it in place.
    Db().execute(CancelCheckInSql(QStringLiteral("r5")));
    Db().execute(CancelCheckInSql(QStringLiteral("r1")));
    Db().execute(RemarkSql(QStringLiteral("VIP's; room 3"), QStringLiteral("r2")));
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_COST_JS order by ID")).join(QLatin1Char(' ')),
              QStringLiteral("r2 r3 r4 r5"));
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_L_COST_JS where ID='r2'")), QStringLiteral("VIP's; room 3"));
    // A member ID holding a quote must be stored as typed, hence c''x in the check below.
    Db().execute(CheckInSql(QStringLiteral("-1"), QStringLiteral("c'x"), QStringLiteral("a"), QStringLiteral("-1")));
    // Checks that the new row is open, got an ID of 36 characters and got a begin time.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST_JS where T_L_CLIENT_ID='c''x' and ENDDATE is null "
                                   "and LEN(ID)=36 and BEGINDATE is not null")),
              1);
}

}   // namespace
