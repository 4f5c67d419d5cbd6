// The list's and the tree's delete in network mode, as an operator holding
// only the delete rights sends it: a record that only its own detail rows
// and its history name goes with those rows; one that carries money, counts,
// stock or bills stays.
#include "ServerFixture.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "screens/ListQuery.h"
#include "screens/RecordChecks.h"
#include "stock/StockBill.h"
#include "support/Money.h"

#include <gtest/gtest.h>

namespace {

// Fixture whose session runs at a network workstation as operator B2 (ID 102), who holds only the
// listed delete rights and the purchase-bill rights, so each delete below passes the server's
// checks as that operator's would.
class DeleteRuleServerTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // The seed rows go in through the main connection's direct path before it is reopened as
        // B2: the operator and his rights, a second shop S2, a level, category t1 with goods g1
        // and g2, and job item j1.
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('102', 'B2', 'Clerk', "
            "PWDENCRYPT('PB'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) select newid(), '102', PRI from T_L_PRI where PRI in "
            "('T_L_SHOP_DELETE', 'T_L_EMPLOY_DELETE', 'T_L_GOODS_DELETE', 'T_L_CLIENT_DELETE', "
            "'T_L_GOODSTYPE_DELETE', 'T_B_P_BILL', 'T_B_P_BILL_NEW', 'T_B_P_BILL_DELETE') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('S2', '002', N'分店') "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('lv', 'L1', N'金卡') "
            "insert into T_L_GOODSTYPE(ID, CODE, NAME) values('t1', '01', N'饮料') "
            "insert into T_L_GOODS(ID, CODE, NAME, T_L_GOODSTYPE_ID) values('g1', 'G1', N'茶', 't1'), "
            "('g2', 'G2', N'水', 't1') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'J1', N'洗车')");
        // A second connection straight to the shop database, so the assertions read tables without
        // passing through B2's rights.
        direct = SqlServer(home.path() + QStringLiteral("/Data")).connect(QString::fromLatin1(ShopDatabase::kName));
        // The main connection is reopened with B2's login, so every later statement on it runs as
        // that operator in network mode.
        MainConn->Close();
        SetNetworkParams(*MainConn, QStringLiteral("B2"), QStringLiteral("PB"));
        MainConn->Open();
        // WorkDB is pointed at the reopened connection because ListDelete and the bill saves below
        // run through WorkDB.
        WorkDB->SetConn(MainConn);
        AppInfo.Insert("UserID", "102");
    }

    void TearDown() override
    {
        // Released before the base teardown runs, so no connection opened here outlives the
        // fixture.
        direct.reset();
        AppServerTest::TearDown();
    }

    void Direct(const QString &sql) { direct->execute(sql); }
    // Reads the first column of the first row; value() on an empty result gives an invalid
    // QVariant, which toInt turns into 0.
    int DirectCount(const QString &sql) { return direct->query(sql).rows.value(0).value(0).toInt(); }

    // What the list does on 删除 for one row: the rule, then the delete.
    QString ListDelete(const QString &module, const QString &id)
    {
        // A refusal by the rule returns "held" without sending any delete. Otherwise the result is
        // "deleted", or the server's error text, so a failed delete shows its reason in the
        // expectation's message.
        if (!CanDeleteRecord(module, id))
            return QStringLiteral("held");
        QString error;
        return WorkDB->doSQL(DeleteRowsBatch(module, QString(), {id}), error) ? QStringLiteral("deleted") : error;
    }

    std::unique_ptr<SqlConnection> direct;
};

}   // namespace

TEST_F(DeleteRuleServerTest, ARecordOnlyItsDetailRowsAndHistoryNameGoesWithThoseRows)
{
    // The goods editor's per-shop rows, an operator's right to the shop, a
    // level's price there and its discount for the category; a login, a call
    // and an SMS of an operator who created nothing; a member's unused coupon.
    Direct("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('g1', '-1', 1), ('g1', 'S2', 1) "
           "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID) values('j1', 'S2') "
           "insert into T_L_EMPLOY(ID, CODE, NAME) values('E5', 'E5', N'新人') "
           "insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values('S2', 'E5'), ('-1', 'E5') "
           "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID) values('lv', 'S2') "
           "insert into T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID) values('lv', 't1') "
           "insert into T_L_LOG(ID, T_L_EMPLOY_ID, CREATEDATE) values('log1', 'E5', getdate()) "
           "insert into T_L_CALLRECORD(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('call1', 'm1', 'S2', 'E5') "
           "insert into T_L_SMSLOG(CREATEUSER) values('E5') "
           "insert into T_L_CLIENT(ID, CODE, NAME) values('m1', '0001', N'甲') "
           "insert into T_L_COUPON_TYPE(ID, NAME, QTY, AMT, AMTLIMIT) values('ct', N'券', 5, 10, 10) "
           "insert into T_L_COUPON(ID, T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID) values('cp1', 'ct', 'C1', 1, "
           "'m1')");
    // A receipt of g2 cancelled: its stock went back to 0, no line is left.
    const StockBillKind &receipt = *FindStockBillKind(QStringLiteral("T_B_P_BILL"));
    const BillMaster bill{QStringLiteral("b1"),
                          QStringLiteral("RK1"),
                          QDate::currentDate(),
                          QDateTime::currentDateTime(),
                          QStringLiteral("102"),
                          QStringLiteral("-1"),
                          QString(),
                          QStringLiteral("采购入库"),
                          QString()};
    QString error;
    // The receipt is saved and then cancelled as operator 102. That leaves g2 with a stock row at
    // QTY 0 and no bill line, and the g2 case below must take that zero row with it.
    ASSERT_TRUE(WorkDB->doSQL(
        SaveStockBillSql(receipt, bill, {{QStringLiteral("l1"), QStringLiteral("g2"), Money("3"), Money("1")}}, true),
        error))
        << error.toStdString();
    ASSERT_TRUE(
        WorkDB->doSQL(CancelBillSql(QStringLiteral("T_B_P_BILL"), QStringLiteral("b1"), QStringLiteral("102")), error))
        << error.toStdString();
    ASSERT_EQ(DirectCount("select count(*) from T_L_STOCK where T_L_GOODS_ID='g2' and QTY=0"), 1);

    // Each case names the record to delete, a gone query whose every count must be 0, and a kept
    // query whose every count must be nonzero. With union all, each count comes back as its own
    // row and is checked on its own.
    const struct {
        const char *module;
        const char *id;
        const char *gone;   // what went with it
        const char *kept;   // what stays
    } cases[] = {
        {"T_L_SHOP", "S2",
         "select count(*) from T_L_GOODS_SHOP where T_L_SHOP_ID='S2' union all select count(*) from "
         "T_L_GOODS_JC_SHOP union all select count(*) from T_L_SHOP_PRI where T_L_SHOP_ID='S2' union all select "
         "count(*) from T_L_CLIENTLEVEL_DETAIL",
         "select count(*) from T_L_GOODS_SHOP where T_L_SHOP_ID='-1' union all select count(*) from T_L_CALLRECORD"},
        {"T_L_EMPLOY", "E5", "select count(*) from T_L_SHOP_PRI",
         "select count(*) from T_L_LOG where ID='log1' union all select count(*) from T_L_SMSLOG"},
        {"T_L_GOODS", "g2", "select count(*) from T_L_STOCK", "select count(*) from T_L_GOODS"},
        {"T_L_GOODS", "g1", "select count(*) from T_L_GOODS_SHOP", "select count(*) from T_L_GOODSTYPE"},
        {"T_L_GOODSTYPE", "t1", "select count(*) from T_L_CLIENTLEVEL_GOODSTYPE",
         "select count(*) from T_L_CLIENTLEVEL"},
        {"T_L_CLIENT", "m1", "select count(*) from T_L_COUPON", "select count(*) from T_L_COUPON_TYPE"},
    };
    // The category holds its goods until they are gone.
    EXPECT_EQ(ListDelete("T_L_GOODSTYPE", "t1"), "held");
    // The order of the cases matters. The '-1' row of T_L_GOODS_SHOP, kept in the shop case, goes
    // only with g1 later. t1 is deleted only after g1 and g2, which held it in the check above.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(ListDelete(c.module, c.id).toStdString(), "deleted");
        // The record itself must be gone, read over the direct connection.
        EXPECT_EQ(DirectCount(QStringLiteral("select count(*) from %1 where ID='%2'")
                                  .arg(QLatin1String(c.module), QLatin1String(c.id))),
                  0);
        for (const QVariantList &row : direct->query(QLatin1String(c.gone)).rows)
            EXPECT_EQ(row.value(0).toInt(), 0) << c.gone;
        for (const QVariantList &row : direct->query(QLatin1String(c.kept)).rows)
            EXPECT_NE(row.value(0).toInt(), 0) << c.kept;
    }
}

TEST_F(DeleteRuleServerTest, StockMoneyCountsAndBillsHoldTheirRecords)
{
    // Each seeded row holds one record. m2 carries AMT 5, m3 a job-item count of 2, and m4 a used
    // coupon. One stock row of QTY 3 names both S2 and g1, and E6 created a cost record.
    Direct("insert into T_L_EMPLOY(ID, CODE, NAME) values('E6', 'E6', N'收银') "
           "insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('m2', '0002', N'乙', 5) "
           "insert into T_L_CLIENT(ID, CODE, NAME) values('m3', '0003', N'丙'), ('m4', '0004', N'丁') "
           "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('jl', 'm3', 'j1', 2) "
           "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('S2', 'g1', 3) "
           "insert into T_L_COUPON_TYPE(ID, NAME, QTY, AMT, AMTLIMIT) values('ct', N'券', 5, 10, 10) "
           "insert into T_L_COUPON(ID, T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID, ISUSED) values('cp2', 'ct', "
           "'C2', 1, 'm4', 1) "
           "insert into T_L_COST(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, AMT) values('k1', 'X1', '-1', "
           "'-1', 'E6', 1)");
    const struct {
        const char *module;
        const char *id;
    } held[] = {{"T_L_GOODS", "g1"},  {"T_L_SHOP", "S2"},   {"T_L_CLIENT", "m2"},
                {"T_L_CLIENT", "m3"}, {"T_L_CLIENT", "m4"}, {"T_L_EMPLOY", "E6"}};
    // Every held record must come back "held" and still be there afterwards, counted over the
    // direct connection.
    for (const auto &h : held) {
        EXPECT_EQ(ListDelete(h.module, h.id).toStdString(), "held") << h.module << ' ' << h.id;
        EXPECT_EQ(DirectCount(QStringLiteral("select count(*) from %1 where ID='%2'")
                                  .arg(QLatin1String(h.module), QLatin1String(h.id))),
                  1);
    }
    // The used coupon stays as well, since its member m4 was not deleted.
    EXPECT_EQ(DirectCount("select count(*) from T_L_COUPON where ID='cp2'"), 1);
}
