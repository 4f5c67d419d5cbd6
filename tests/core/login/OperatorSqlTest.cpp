// The operator dialogs' SQL, run on the shop database with hostile values.
#include "core/login/OperatorSql.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "platform/base/SqlLiteral.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the SQL builders' output through WorkDB on the shop database fixture.
class OperatorSqlTest : public ShopDatabaseTest {
protected:
    // On failure, the test reports the database's error together with the statement that failed.
    void Run(const QString &sql)
    {
        QString error;
        ASSERT_TRUE(WorkDB->doSQL(sql, error)) << error.toStdString() << "\n" << sql.toStdString();
    }
};

// A value with a quote, a tautology and a comment marker, used as an employee id; each check shows
// it matches only its own rows.
const QString kHostile = QStringLiteral("x') or 1=1 --");

}

TEST_F(OperatorSqlTest, GrantedShopsAreReplacedWholeAndValuesStayLiterals)
{
    // S'2 puts a quote in a shop id too; granting to E9 next must leave the hostile id's two rows
    // untouched.
    Run(GrantShopsSql(kHostile, {QStringLiteral("S1"), QStringLiteral("S'2")}));
    Run(GrantShopsSql(QStringLiteral("E9"), {QStringLiteral("S1")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + QuotedStr(kHostile)), 2);
    // A new grant replaces the whole list, so only S3 remains for the hostile id.
    Run(GrantShopsSql(kHostile, {QStringLiteral("S3")}));
    QString error;
    ASSERT_TRUE(WorkDB->DBSQL(GrantedShopsQuery(kHostile), error)) << error.toStdString();
    EXPECT_EQ(WorkDB->GetDS()->RecordCount(), 1);
    EXPECT_EQ(Count("select count(*) from T_L_SHOP_PRI where T_L_EMPLOY_ID='E9'"), 1);
    ASSERT_TRUE(WorkDB->DBSQL(OtherShopsQuery(kHostile), error)) << error.toStdString();
    // OtherShopsQuery returns as many rows as T_L_SHOP holds.
    EXPECT_EQ(WorkDB->GetDS()->RecordCount(), Count("select count(*) from T_L_SHOP"));
}

TEST_F(OperatorSqlTest, PrivilegesAreGrantedAndRevokedForOneUserOnly)
{
    Run(SavePrivilegesSql(kHostile, {QStringLiteral("T_L_GOODS"), QStringLiteral("T_L_SHOP")}, {}));
    Run(SavePrivilegesSql(QStringLiteral("E9"), {QStringLiteral("T_L_GOODS")}, {}));
    QString error;
    ASSERT_TRUE(WorkDB->DBSQL(PrivilegeTreeQuery(kHostile), error)) << error.toStdString();
    ASSERT_TRUE(WorkDB->GetDS()->Locate(QStringLiteral("PRI"), {QStringLiteral("T_L_GOODS")}));
    EXPECT_EQ(WorkDB->GetDS()->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    // This call grants T_L_SHOP and revokes T_L_GOODS for the hostile id only. E9's T_L_GOODS row
    // remains, and T_L_SHOP is granted once, not twice.
    Run(SavePrivilegesSql(kHostile, {QStringLiteral("T_L_SHOP")}, {QStringLiteral("T_L_GOODS")}));
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where PRI='T_L_GOODS'"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where PRI='T_L_SHOP'"), 1);
}

TEST_F(OperatorSqlTest, AChangedPasswordIsFoundByItsOwnerOnly)
{
    // -1's password is set with no old one given; the quote in the new value is kept as text.
    Run(PasswordChangeSql(QStringLiteral("-1"), QStringLiteral("新'密码")));
    const auto matches = [](const QString &id, const QString &typed) {
        QString error;
        EXPECT_TRUE(WorkDB->DBSQL(OperatorIdCheckSql(id, typed), error)) << error.toStdString();
        return CheckAnswerMatched();
    };
    EXPECT_TRUE(matches(QStringLiteral("-1"), QStringLiteral("新'密码")));
    EXPECT_FALSE(matches(kHostile, QStringLiteral("新'密码")));
    EXPECT_FALSE(matches(QStringLiteral("-1"), QStringLiteral("306142")));

    // One's own password changes only with the old one, and never to a blank one.
    QString error;
    // When an old password is given it must match; kHostile as the old one fails with the
    // old-password message.
    EXPECT_FALSE(WorkDB->doSQL(PasswordChangeSql(QStringLiteral("-1"), QStringLiteral("x"), kHostile), error));
    EXPECT_TRUE(error.contains(QStringLiteral("旧密码不正确，请重新输入！"))) << error.toStdString();
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        EXPECT_FALSE(WorkDB->doSQL(PasswordChangeSql(QStringLiteral("-1"), blank, QStringLiteral("新'密码")), error));
        EXPECT_TRUE(error.contains(QStringLiteral("新密码不能为空，请输入！"))) << error.toStdString();
    }
    // Trailing blanks in the new value are not kept; THIRD then matches the stored third, since
    // case is ignored.
    Run(PasswordChangeSql(QStringLiteral("-1"), QStringLiteral("third"), QStringLiteral("新'密码  ")));
    EXPECT_TRUE(matches(QStringLiteral("-1"), QStringLiteral("THIRD")));
}
