// A statement stops at its limit: the request's deadline or the server's
// stop, with a text of its own, its batch undone; the next request runs.
#include "EngineFixture.h"

#include <atomic>

namespace {

const QString kLong = QStringLiteral(
    "with N(X) as (select 1 union all select X + 1 from N where X < 100000000) select count(*) from N");

TEST_F(EngineTest, AStatementPastItsDeadlineStopsAndItsBatchIsUndone)
{
    db->setStatementLimit({std::chrono::steady_clock::now(), nullptr});
    EXPECT_EQ(failure(QStringLiteral("update T_ITEM set QTY=99 where ID='1' ") + kLong),
              SqlConnection::kStatementLimitText);
    db->setStatementLimit({});
    EXPECT_EQ(first(QStringLiteral("select QTY from T_ITEM where ID='1'")), QStringLiteral("3"));
    EXPECT_EQ(first(QStringLiteral(
                  "with N(X) as (select 1 union all select X + 1 from N where X < 100000) select count(*) from N")),
              QStringLiteral("100000"));
}

TEST_F(EngineTest, AStatementStopsWhenItsServerStops)
{
    std::atomic<bool> stopping = true;
    db->setStatementLimit({std::chrono::steady_clock::time_point::max(), &stopping});
    EXPECT_EQ(failure(kLong), SqlConnection::kStatementLimitText);
}

}   // namespace
