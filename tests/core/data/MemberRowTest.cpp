// The one loader of the member row the forms show: by ID, quoted, and a
// failed or empty read never leaves the member read before it.
#include "core/data/MemberRow.h"
#include "support/ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// Each test starts from the fixture's shop database with two members added, one of whose IDs holds
// a single quote.
class MemberRowTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The doubled quote in 'O''1' stores the ID O'1, so loading that member shows the loader
        // does its own quoting.
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', 'C1', N'张三', 100, 5) "
                           "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('O''1', 'C2', N'李四', 0, 0)"));
        // member reads through the main connection, and each LoadMemberRow call refills it in
        // place.
        member.SetConn(MainConn);
    }

    DBPkg member;
    QString error;
};

TEST_F(MemberRowTest, LoadsTheMemberByIdWithQuotesAndNothingForAnUnknownOrHostileId)
{
    ASSERT_TRUE(LoadMemberRow(member, QStringLiteral("M1"), error)) << error.toStdString();
    EXPECT_TRUE(HasMemberRow(member));
    EXPECT_EQ(MemberColumn(member, QStringLiteral("NAME")), QStringLiteral("张三"));
    EXPECT_EQ(MemberColumn(member, QStringLiteral("NO_SUCH_COLUMN")), QString());

    // This load reuses the DBPkg that already holds M1, so reading C2 shows the old row was
    // replaced.
    ASSERT_TRUE(LoadMemberRow(member, QStringLiteral("O'1"), error)) << error.toStdString();
    EXPECT_EQ(MemberColumn(member, QStringLiteral("CODE")), QStringLiteral("C2"));

    // Unknown, injection-shaped and empty IDs still count as a successful read, but they leave no
    // row, so every column reads back empty.
    for (const char *id : {"nobody", "x' or '1'='1", ""}) {
        ASSERT_TRUE(LoadMemberRow(member, QString::fromLatin1(id), error)) << id;
        EXPECT_FALSE(HasMemberRow(member)) << id;
        EXPECT_EQ(MemberColumn(member, QStringLiteral("CODE")), QString()) << id;
    }
}

TEST_F(MemberRowTest, AFailedReadLeavesNoMemberAndGivesTheReason)
{
    ASSERT_TRUE(LoadMemberRow(member, QStringLiteral("M1"), error));
    // Dropping this view makes the next load fail after M1 had loaded, so the checks below show
    // the earlier row is not kept.
    MainConn->Direct().executeNative(QStringLiteral("DROP VIEW VIW_T_L_CLIENT"));
    EXPECT_FALSE(LoadMemberRow(member, QStringLiteral("M1"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(HasMemberRow(member));
    EXPECT_EQ(MemberColumn(member, QStringLiteral("NAME")), QString());
}

}   // namespace
