// A bill stands in a shop the operator works in, through a real server: the
// desktop's bills name the session's login shop exactly, a stock bill is of
// a shop the operator sees (a transfer may go to any shop), and a cancel is
// of a bill of a shop he sees. Each refusal beside the road that stays open.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "database/ShopAdmission.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"

#include <gtest/gtest.h>

namespace {

QString Sale(const char *bill, const char *shop, const char *user)
{
    // A card sale, bill `bill` for member M1 in `shop` by operator `user`, with a fixed amount of
    // 10 and every other argument fixed.
    return QStringLiteral("exec PRO_SAVECOSTAMT '%1','M1','%2','%3','',10,'',10,10,0,0,0,0,'',0,'',0")
        .arg(QLatin1String(bill), QLatin1String(shop), QLatin1String(user));
}

QString GoodsSale(const char *bill, const char *shop, const char *user)
{
    // A sale of one g1 at 5 out of `shop`'s stock. The detail insert is a quoted argument, so its
    // quotes are doubled, and its line ID is the bill ID with "-1" added.
    return QStringLiteral("exec PRO_SAVECOSTGOODSAMT '%1','M1','%2','%3','',' insert into T_L_COSTD(ID, MID, "
                          "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''g1'',5,1,1,5,"
                          "5)',5,'',5,0,0,0,5,0,'',0,'',0")
        .arg(QLatin1String(bill), QLatin1String(shop), QLatin1String(user));
}

// A receipt into the shop, or a transfer out of the first into the second.
QString StockBill(const char *table, const char *bill, const char *user, const char *shop, const char *inShop = "")
{
    // A non-empty `inShop` (its first character tested) picks the transfer's out and in shop
    // columns; otherwise the receipt's single T_L_SHOP_ID is used. The bill ID doubles as the bill
    // code. The quotes are doubled because `master` is spliced into the quoted statement argument
    // below.
    const QString master =
        *inShop ? QStringLiteral("T_L_SHOP_ID_OUT,T_L_SHOP_ID_IN,MOVETYPE) values(''%1'',''%1'',''2026-12-14'',"
                                 "''%2'',''%3'',''%4'',N''缺货调拨'')")
                      .arg(QLatin1String(bill), QLatin1String(user), QLatin1String(shop), QLatin1String(inShop))
                : QStringLiteral("T_L_SHOP_ID,INTYPE) values(''%1'',''%1'',''2026-12-14'',''%2'',''%3'',N''采购入库'')")
                      .arg(QLatin1String(bill), QLatin1String(user), QLatin1String(shop));
    // The detail table is the master's name with "D" added, for example T_B_P_BILLD. Each bill has
    // one line of g1, quantity 1.
    return QStringLiteral("exec PRO_SAVESTOCKBILL '%1','%2',0,'insert into %1(BILLID,BILLCODE,BILLDATE,CREATEUSER,%3 "
                          "insert into %1D(ID,BILLID,T_L_GOODS_ID,QTY,PRICE,BILLAMT) values(''%2-1'',''%2'',''g1'',1,"
                          "1,0)'")
        .arg(QLatin1String(table), QLatin1String(bill), master);
}

// Besides 总店 ('-1'), the fixture adds shops 分店 (s2) and 三店 (s3), member M1, and g1 stocked 10 in
// '-1' and s2. It adds cashier 201, whose shop is s2, and clerk 202 of '-1', who is granted s2
// through T_L_SHOP_PRI.
class BillShopServerTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // 分店's cashier sees 分店 alone; the stock clerk of 总店 sees 分店 too.
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店'), ('s3', '003', N'三店') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', 'C1', 'Ann', 100, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 10), ('s2', 'g1', 10) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('201', 'K1', 'Cashier', "
            "PWDENCRYPT('PK'), 0, 's2'), ('202', 'K2', 'Clerk', PWDENCRYPT('PC'), 0, '-1') "
            "insert into T_L_SHOP_PRI(T_L_EMPLOY_ID, T_L_SHOP_ID) values('202', 's2')"));
        // Both operators hold the same six rights, so each refusal below comes from the shop rules
        // and not from a missing right.
        for (const char *right :
             {"TfrmF_FastCost", "TfrmF_Cost", "CancelBill", "T_B_P_BILL_NEW", "T_B_I_MOVE_NEW", "T_B_P_BILL_DELETE"})
            for (const char *user : {"201", "202"})
                MainConn->Direct().execute(
                    QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), :u, :p)"),
                    {{QStringLiteral("u"), QLatin1String(user)}, {QStringLiteral("p"), QLatin1String(right)}});
    }

    QString State()
    {
        // Snapshot of members, points, sales, stock and stock bills. ExpectEach compares it before
        // and after each refused call.
        return RowsText({QStringLiteral("select ID, AMT, JF from T_L_CLIENT order by ID"),
                         QStringLiteral("select T_L_CLIENT_ID, T_L_SHOP_ID, JF from T_L_JF order by T_L_CLIENT_ID"),
                         QStringLiteral("select ID, T_L_SHOP_ID from T_L_COST order by ID"),
                         QStringLiteral("select T_L_SHOP_ID, QTY from T_L_STOCK order by T_L_SHOP_ID"),
                         QStringLiteral("select BILLID from T_B_P_BILL union all select BILLID from T_B_I_MOVE")});
    }

    // The refusal of each call, or its save; a refused call changes nothing.
    void ExpectEach(Workstation &station, const char *who,
                    std::initializer_list<std::tuple<const char *, QString, QString>> cases)
    {
        for (const auto &[what, sql, refusal] : cases) {
            const QString before = State();
            // Each call runs against the state the earlier cases left, so the order of `cases`
            // matters.
            const bool saved = station.Exec(sql);
            EXPECT_EQ(saved, refusal.isEmpty()) << who << ", " << what << ": " << station.error.toStdString();
            if (saved)
                continue;
            EXPECT_TRUE(station.error.contains(refusal)) << who << ", " << what << ": " << station.error.toStdString();
            EXPECT_EQ(State().toStdString(), before.toStdString()) << who << ", " << what;
        }
    }
};

}   // namespace

TEST_F(BillShopServerTest, ABillStandsInAShopTheOperatorWorksIn)
{
    auto cashier = LogIn("K1", "PK");
    auto clerk = LogIn("K2", "PC");
    auto admin = LogIn("001", "306142");
    // Written straight into the database by the administrator, so a bill of 总店 exists for the
    // cancel attempts without passing through the server's checks.
    MainConn->Direct().execute(Sale("head", "-1", "-1"));
    using ShopAdmissionText::NotLoginShop;
    using ShopAdmissionText::NotVisibleShop;
    // The login shop must match exactly: "s2 " with a trailing blank is refused like a shop that
    // does not exist.
    ExpectEach(*cashier, "分店's cashier",
               {{"goods out of 总店's stock", GoodsSale("g-1", "-1", "201"), NotLoginShop},
                {"a card sale to no shop", Sale("x-1", "NOSUCHSHOP", "201"), NotLoginShop},
                {"a card sale in his shop with a blank", Sale("x-2", "s2 ", "201"), NotLoginShop},
                {"a card sale in his own shop", Sale("own", "s2", "201"), {}},
                {"goods out of his own shop's stock", GoodsSale("g-2", "s2", "201"), {}},
                {"a receipt into 总店", StockBill("T_B_P_BILL", "r-1", "201", "-1"), NotVisibleShop},
                {"a receipt into his shop", StockBill("T_B_P_BILL", "r-2", "201", "s2"), {}},
                {"cancelling 总店's sale", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'head','201'"), NotVisibleShop},
                {"cancelling his own sale", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'own','201'"), {}}});
    // Only a transfer's out shop must be one the clerk sees, so sending to 三店 passes while taking
    // from it is refused. g-2, the cashier's goods sale in 分店, may be cancelled because 分店 is
    // granted to him.
    ExpectEach(*clerk, "总店's clerk",
               {{"a receipt into 三店", StockBill("T_B_P_BILL", "r-3", "202", "s3"), NotVisibleShop},
                {"a receipt into 分店, his second shop", StockBill("T_B_P_BILL", "r-4", "202", "s2"), {}},
                {"a transfer out of 三店", StockBill("T_B_I_MOVE", "m-1", "202", "s3", "-1"), NotVisibleShop},
                {"a transfer to 三店", StockBill("T_B_I_MOVE", "m-2", "202", "-1", "s3"), {}},
                {"a transfer to no shop", StockBill("T_B_I_MOVE", "m-3", "202", "-1", "NOSUCHSHOP"),
                 ConsumptionText::UnknownShop},
                {"cancelling 分店's sale for 分店", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'g-2','202'"), {}}});
    // Even the administrator cannot sell in a shop that does not exist, since it is not his login
    // shop.
    ExpectEach(*admin, "the administrator",
               {{"a sale in a shop that does not exist", Sale("a-1", "NOSUCHSHOP", "-1"), NotLoginShop},
                {"a sale in his own shop", Sale("a-2", "-1", "-1"), {}},
                {"cancelling 分店's receipt", QStringLiteral("exec PRO_CANCELSTOCKBILL 'T_B_P_BILL','r-2','-1'"), {}},
                {"cancelling 总店's sale", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'head','-1'"), {}}});
    // Of the four sales, head, own and g-2 were cancelled along the way, so only the
    // administrator's own sale is left.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, T_L_SHOP_ID from T_L_COST order by ID")).toStdString(), "a-2 -1 | ");
}

// 会员期初's points reset and the member import's balances name the login
// shop: in another shop they are refused and write nothing.
TEST_F(BillShopServerTest, OpeningPointsAndImportedBalancesStandInTheLoginShop)
{
    // M1 gets an opening record of 30 points. The cashier gets the opening and import rights,
    // which the fixture did not give.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values('o1', 'M1', 30) "
        "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '201', 'TfrmF_Start'), (newid(), '201', "
        "'T_L_CLIENT_IMPORT')"));
    // Inserts the member and imports it in one batch, with a balance of 10 and 5 points, so only
    // the shop decides the outcome.
    const auto import = [](const char *member, const char *shop) {
        return QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME) values('%1', '%1', 'New') exec "
                              "PRO_IMPORTCLIENTAMT '%1',10,5,'%2','201'")
            .arg(QLatin1String(member), QLatin1String(shop));
    };
    auto cashier = LogIn("K1", "PK");
    using ShopAdmissionText::NotLoginShop;
    ExpectEach(*cashier, "分店's cashier",
               {{"opening points in 总店", QStringLiteral("exec PRO_RESETJF 'M1','-1','201'"), NotLoginShop},
                {"opening points in his shop", QStringLiteral("exec PRO_RESETJF 'M1','s2','201'"), {}},
                {"an import into 总店", import("N1", "-1"), NotLoginShop},
                {"an import into his shop", import("N2", "s2"), {}}});
    // Only the two calls made in 分店 wrote points: the opening 30 for M1 and the imported 5 for N2.
    EXPECT_EQ(RowsText(QStringLiteral("select T_L_CLIENT_ID, T_L_SHOP_ID, JF from T_L_JF order by T_L_CLIENT_ID"))
                  .toStdString(),
              "M1 s2 30 | N2 s2 5 | ");
}

// Every shop is the shipped administrator's alone: an operator with another
// negative ID holds every right but sees only his shop and those granted.
TEST_F(BillShopServerTest, ANegativeOperatorOtherThanTheAdministratorSeesHisOwnShops)
{
    // The keeper's shop is s2, and no T_L_SHOP_PRI row grants him another shop.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('-5', 'N5', 'Keeper', "
        "PWDENCRYPT('PN'), 0, 's2')"));
    MainConn->Direct().execute(Sale("head", "-1", "-1"));
    auto keeper = LogIn("N5", "PN");
    // Refusals name the shop as not visible, as for the cashier, while a receipt into his own shop
    // is saved.
    ExpectEach(*keeper, "the negative operator of 分店",
               {{"a receipt into 三店", StockBill("T_B_P_BILL", "r-1", "-5", "s3"), ShopAdmissionText::NotVisibleShop},
                {"cancelling 总店's sale", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'head','-5'"),
                 ShopAdmissionText::NotVisibleShop},
                {"a receipt into his shop", StockBill("T_B_P_BILL", "r-2", "-5", "s2"), {}}});
}
