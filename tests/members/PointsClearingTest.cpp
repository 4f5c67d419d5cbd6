// PRO_SAVECLEARJF on the shipped database: the change from the stored
// points, its ledger row, the refusals and a repeated ID.
#include "database/PointsClearing.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "members/PointsClearing.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture with M1 holding 120 points, M2 holding 7, and shop S1.
class PointsClearingTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Run("insert into T_L_CLIENT(ID, CODE, NAME, JF) values('M1', 'C1', N'甲', 120), ('M2', 'C2', N'乙', 7) "
            "insert into T_L_SHOP(ID, CODE, NAME) values('S1', 'S1', 'one')");
    }

    // Runs SQL directly on the main connection; a failure arrives as SqlError, which Call catches.
    static void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // The call's refusal text, empty when it succeeded.
    static QString Call(const ClearJFCall &call)
    {
        // A refusal from the procedure arrives as an SqlError whose what() holds the text in
        // UTF-8.
        try {
            Run(SaveClearJFSql(call));
            return {};
        } catch (const SqlError &e) {
            return QString::fromUtf8(e.what());
        }
    }

    // The ledger's first row with its fields joined by ':', or an empty string when there are no
    // rows.
    static QString Ledger()
    {
        QStringList values;
        for (const QVariant &value :
             MainConn->Direct()
                 .query("select T_L_CLIENT_ID, JF, JFTYPE, REMARK, T_L_SHOP_ID, CREATEUSER from RPT_T_L_JF")
                 .rows.value(0))
            values << value.toString();
        return values.join(':');
    }
};

TEST_F(PointsClearingTest, TheCallSendsOldNewAndChangeAsWholeNumbers)
{
    // The quote in the ID is doubled, and the change is new minus old: 0 - 120 = -120.
    EXPECT_EQ(SaveClearJFSql({"J'1", "M1", "S1", "U1", 120, 0}),
              "exec PRO_SAVECLEARJF 'J''1','M1','S1','U1',120,0,-120,'积分清零操作'");
    // An old value of 10.6 is rounded to 11, so the change is 30 - 11 = 19.
    EXPECT_EQ(SaveClearJFSql({"J2", "M1", "S1", "U1", 10.6, 30}),
              "exec PRO_SAVECLEARJF 'J2','M1','S1','U1',11,30,19,'积分清零操作'");
}

TEST_F(PointsClearingTest, TheChangeIsTakenFromTheStoredPointsAndRecordedOnce)
{
    // The caller's old value of 50 is ignored: the ledger records -120, taken from M1's stored
    // 120.
    EXPECT_EQ(Call({"J1", "M1", "S1", "U1", 50, 0}), "");   // stale old points
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M1'"), "0");
    EXPECT_EQ(Ledger(), "M1:-120:积分清零:积分清零操作:S1:U1");
    // Repeating the same call with ID J1 succeeds but adds no second ledger row.
    EXPECT_EQ(Call({"J1", "M1", "S1", "U1", 50, 0}), "");   // the same call again
    EXPECT_EQ(Count("select count(*) from T_L_JF"), 1);
    // Reusing J1 with other values, or for another member, is refused, and both members' points
    // and the ledger stay as they were.
    EXPECT_NE(Call({"J1", "M1", "S1", "U1", 0, 5}), "");
    EXPECT_NE(Call({"J1", "M2", "S1", "U1", 7, 0}), "");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M1'"), "0");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M2'"), "7");
    EXPECT_EQ(Count("select count(*) from T_L_JF"), 1);
}

// A clearing sent again after the member's points moved is the same
// clearing, answered as saved; points are whole, a fraction is refused.
TEST_F(PointsClearingTest, ARepeatAfterThePointsMovedIsAnsweredAndFractionsAreRefused)
{
    EXPECT_EQ(Call({"J1", "M1", "S1", "U1", 120, 0}), "");
    // A points change from 0 to 15 after the clearing.
    Run("exec PRO_SAVECHANGEJF 'A1','M1','S1','U1',0,15,15,''");
    // The repeat is answered as saved and does not clear the 15 points again.
    EXPECT_EQ(Call({"J1", "M1", "S1", "U1", 120, 0}), "");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M1'"), "15");
    EXPECT_EQ(Count("select count(*) from T_L_JF where JFTYPE=N'积分清零'"), 1);
    // A fractional new value of 12.5 is refused and M2 keeps 7.
    EXPECT_ANY_THROW(Run("exec PRO_SAVECLEARJF 'J2','M2','S1','U1',7,12.5,5.5,''"));
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M2'"), "7");
}

TEST_F(PointsClearingTest, BelowZeroAndUnknownMembersAreRefused)
{
    const QList<std::pair<ClearJFCall, QString>> cases{
        {{"J1", "M1", "S1", "U1", 120, -1}, PointsClearingText::BelowZero},
        {{"J2", "nobody", "S1", "U1", 0, 0}, PointsClearingText::UnknownMember},
    };
    for (const auto &[call, refusal] : cases)
        EXPECT_TRUE(Call(call).contains(refusal)) << refusal.toStdString();
    // Clearing zero points to zero is accepted.
    EXPECT_TRUE(Call({"J3", "M1", "S1", "U1", 0, 0}).isEmpty());
    // A non-numeric new value throws, and M2's points stay at 7.
    EXPECT_ANY_THROW(Run("exec PRO_SAVECLEARJF 'J4','M2','S1','U1',0,'x',0,''"));
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M2'"), "7");
}

TEST_F(PointsClearingTest, TheQueryFindsByTypeRangeAndVisibleShopsButNeverTheWalkInCustomer)
{
    Run("update T_L_CLIENT set T_L_CLIENTTYPE_ID='T1', T_L_SHOP_ID='S1' where ID='M1'");
    // Builds the query for a find and a shop restriction, expects it to be valid, runs it ordered
    // by ID and returns the IDs found.
    const auto ids = [&](const ClearJFFind &find, const QString &shopPri) {
        const ListQuery query = ClearJFQuery(find, shopPri);
        EXPECT_TRUE(query.Ok()) << query.error.toStdString();
        QStringList found;
        for (const QVariantList &row : MainConn->Direct().query(query.sql + " order by ID").rows)
            found << row.value(0).toString();
        return found;
    };
    EXPECT_EQ(ids({}, ""), (QStringList{"M1", "M2"}));
    EXPECT_EQ(ids({{"T1"}, "", "", "", "", ""}, ""), QStringList{"M1"});
    // The restriction ('S2') hides M1, whose shop is S1.
    EXPECT_EQ(ids({{"T1"}, "", "", "", "", ""}, "('S2')"), QStringList{});
    // " 10 " in the fifth field is read with its spaces trimmed and keeps only M1 with 120 points;
    // "7" in the sixth keeps only M2 with 7.
    EXPECT_EQ(ids({{}, "", "", "", " 10 ", ""}, ""), QStringList{"M1"});
    EXPECT_EQ(ids({{}, "", "", "", "", "7"}, ""), QStringList{"M2"});
    // A quote in the text finds nothing instead of breaking the query.
    EXPECT_EQ(ids({{}, "C'", "", "", "", ""}, ""), QStringList{});
    // Text that is not a whole number, such as "1 or 1=1" or 1.5, makes the query invalid instead
    // of being run.
    EXPECT_FALSE(ClearJFQuery({{}, "", "", "", "1 or 1=1", ""}, "").Ok());
    EXPECT_FALSE(ClearJFQuery({{}, "", "", "", "", "1.5"}, "").Ok());
}

}   // namespace
