// The price rows, the member's rates, the pricing of a new line and the
// goods picker's query, on the shipped database with its routines.
#include "cashier/GoodsPricing.h"
#include "cashier/GoodsQuery.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ShopAccess.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/ShopDatabaseFixture.h"
#include "tests/support/Money.h"

#include <QFile>
#include <QStringList>

// PrintTo sits in Qt's namespace so gtest finds it by argument-dependent lookup and prints a
// failed QString comparison as text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// Each test starts from the shop database fixture plus the rows that Fill inserts, so every
// pricing branch has a goods, shop and member to hit.
class GoodsPricingTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first so that MainConn is open on the fixture's database
        // before Fill writes to it.
        ShopDatabaseTest::SetUp();
        Fill();
    }

    // The rows are laid out per branch. G1 has a 0.9 goods rate and type T1, which level L1 rates
    // at 0.7. G2 has a member price of 6.5. G3 is shop-restricted (SHOPPRI=1) with a shown S1
    // price of 4.5. G4's S2 row has SHOWSPRICE 0. M1 is on L1 (0.95 overall, 0.8 in S1), and M2
    // has no level. Fill is static so the derived fixture can call it after switching databases.
    static void Fill()
    {
        // G3's code holds the LIKE wildcards % and _ and a bracket, and the doubled quote in its
        // name stores one apostrophe, so the picker tests can search for each of these literally.
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('S1', '101', N'一店'), ('S2', '102', N'二店') "
            "insert into T_L_GOODSTYPE(ID, CODE, NAME) values('T1', '01', N'饮料'), ('T2', '02', N'零食') "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE, BTEJIA, TEJIA, CANJF, SHOPPRI, "
            "T_L_GOODSTYPE_ID) values"
            "('G1', '1001', N'可乐', '690001', 10, 0.9, 0, 0, 1, 0, 'T1'),"
            "('G2', '1002', N'雪碧', '690002', 8, 1, 1, 6.5, 0, 0, 'T2'),"
            "('G3', '50%_[x', N'特价''s', '690003', 5, 1, 0, 0, 1, 1, NULL),"
            "('G4', '1004', N'百分之百', '690004', 3, 1, 0, 0, 1, 0, NULL) "
            "insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) values"
            "('G3', 'S1', 1, 4.5, 1), ('G4', 'S2', 1, 2.5, 0) "
            "insert into T_L_CLIENTLEVEL(ID, NAME, DISCRATE) values('L1', N'金卡', 0.95) "
            "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE) values('L1', 'S1', 0.8) "
            "insert into T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE) values('L1', 'T1', "
            "0.7) "
            "insert into T_L_CLIENT(ID, CODE, NAME, T_L_CLIENTLEVEL_ID) values('M1', 'C1', N'金', 'L1'), "
            "('M2', 'C2', N'无级别', NULL)"));
    }

    // LookupGoodsPrice takes no shop argument, so the tests set the current shop here before each
    // lookup.
    void InShop(const QString &shop) { AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), shop); }

    QStringList PickerIds(const GoodsQueryInput &input) { return Ids(GoodsPickerSql(input)); }

    // The appended " order by ID" makes the result comparable with sorted expected lists. It also
    // requires that the given SQL ends without its own ordering and returns an ID column.
    QStringList Ids(const QString &sql)
    {
        QString error;
        // A failing query is reported together with the database's error text, so the test output
        // shows why the query failed.
        EXPECT_TRUE(WorkDB->DBSQL(sql + QStringLiteral(" order by ID"), error)) << error.toStdString();
        QStringList ids;
        DataSet *rows = WorkDB->GetDS();
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->Value(rows->FindField(QStringLiteral("ID"))).toString();
        return ids;
    }
};

// Each case gives the member, shop and goods, followed by the expected base price, rate and price.
// For example, M1 in S1 buying G1 takes L1's type rate: 10 × 0.7 = 7. The same member buying G4 in
// S2 finds no S1 shop rate, so L1's own rate applies: 3 × 0.95 = 2.85.
TEST_F(GoodsPricingTest, NewLinesArePricedFromTheMemberAndShopRow)
{
    struct Case {
        const char *member, *shop, *goods, *scrprice, *discrate, *price;
    };
    const Case cases[] = {
        {"M1", "S1", "G1", "10", "0.7", "7"},   // the level's goods-type rate
        {"M1", "S1", "G2", "6.5", "1", "6.5"},   // member price enabled
        {"M1", "S1", "G4", "3", "0.8", "2.4"},   // the level's shop rate
        {"M1", "S2", "G4", "3", "0.95", "2.85"},   // the level's own rate; shop price not in force
        {"M1", "S1", "G3", "4.5", "0.8", "3.6"},   // the shop's price in force
        {"M2", "S1", "G1", "10", "0.9", "9"},   // no level: the goods' rate
        {"-1", "S1", "G1", "10", "0.9", "9"},   // walk-in customer
        {"", "S1", "G2", "8", "1", "8"},   // no member: the shop function's row
    };
    // The expectations above assume pricing through both database functions, so the test stops
    // unless the probe finds both in the shipped database.
    const PriceFunctions functions = ProbePriceFunctions();
    ASSERT_TRUE(functions.memberShop && functions.shop);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.member, c.shop, c.goods).toStdString());
        InShop(QLatin1String(c.shop));
        const std::optional<PriceRow> row = LookupGoodsPrice(QLatin1String(c.goods), QLatin1String(c.member),
                                                             functions);
        ASSERT_TRUE(row);
        // No picker rate is passed, so the line is priced from the looked-up row and the probed
        // functions alone.
        const LinePrice line = PriceNewLine(*row, functions);
        EXPECT_EQ(line.scrprice, Money(c.scrprice));
        EXPECT_EQ(line.discrate, Money(c.discrate));
        EXPECT_EQ(line.price, Money(c.price));
    }
    // An unknown goods ID yields no row at all, not a zero-priced one.
    EXPECT_FALSE(LookupGoodsPrice(QStringLiteral("nothing"), QStringLiteral("M1"), functions));
}

// The same database without its C++ routines: no price or rate functions.
class GoodsPricingWithoutFunctionsTest : public GoodsPricingTest {
protected:
    // A copy of the data file is attached as PV_BARE. The test below expects the probe to find
    // neither price function there. QFile::copy does not overwrite, so the copy fails if
    // PV_BARE.mdf already exists.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        const QString data = home.path() + QStringLiteral("/Data");
        ASSERT_TRUE(QFile::copy(data + QStringLiteral("/PV_TESSVIK.mdf"), data + QStringLiteral("/PV_BARE.mdf")));
        SqlServer(data).attachDatabase(QStringLiteral("PV_BARE"), QStringLiteral("PV_BARE.mdf"));
        // The connection is closed, renamed and reopened so that it points at PV_BARE. Fill runs
        // only afterwards, so the rows land in the copy.
        MainConn->Close();
        MainConn->SetParam(QStringLiteral("Database"), QStringLiteral("PV_BARE"));
        MainConn->Open();
        Fill();
        // Every lookup in this test runs in shop S1.
        InShop(QStringLiteral("S1"));
    }
};

TEST_F(GoodsPricingWithoutFunctionsTest, PricesComeFromTheViewAndRatesFromTheLevel)
{
    const PriceFunctions functions = ProbePriceFunctions();
    EXPECT_FALSE(functions.memberShop || functions.shop);
    // Without the functions, GetDiscountRate gives M1 a rate of 1 in S1 (0.8 when the functions
    // exist). GetClientRate, given the level, falls back to L1's own 0.95.
    EXPECT_EQ(GetDiscountRate(QStringLiteral("M1"), QStringLiteral("S1")), Money("1"));
    EXPECT_EQ(GetClientRate(QStringLiteral("M1"), QStringLiteral("L1"), QStringLiteral("S1")), Money("0.95"));
    EXPECT_EQ(GetClientRate(QStringLiteral("M2"), QString(), QStringLiteral("S1")), Money("1"));
    const std::optional<PriceRow> memberPrice = LookupGoodsPrice(QStringLiteral("G2"), QStringLiteral("M1"), functions);
    ASSERT_TRUE(memberPrice);
    // G2's member price of 6.5 still reaches the line without any function.
    EXPECT_EQ(PriceNewLine(*memberPrice, functions).price, Money("6.5"));
    const std::optional<PriceRow> shopPrice = LookupGoodsPrice(QStringLiteral("G3"), QStringLiteral("M1"), functions);
    ASSERT_TRUE(shopPrice);
    // G3 keeps the goods' own 5 instead of S1's 4.5.
    EXPECT_EQ(shopPrice->sprice, Money("5"));   // the shop's price needs the shop function
}

TEST_F(GoodsPricingTest, PricingRuleBySourceAndPath)
{
    // The rows are built by position. Going by the values, the fields are goods ID, base price,
    // rate, member-price flag and member price.
    const PriceRow memberPrice{QStringLiteral("G2"), Money("8"), Money("0.9"), true, Money("6.5")};
    const PriceRow plain{QStringLiteral("G1"), Money("10"), Money("0.9"), false, Money("0")};
    struct Case {
        const char *name;
        PriceRow row;
        PriceFunctions functions;
        std::optional<Currency> pickerRate;
        const char *scrprice, *discrate, *price;
    };
    // A member-price row is priced at its member price with rate 1, unless the member function
    // exists, in which case 8 × 0.9 = 7.2. The picker rate counts only with the shop function and
    // without the member function, and the larger rate wins: max(0.9, 0.95) = 0.95 gives 9.5,
    // while 0.85 leaves 0.9 and 9.
    const Case cases[] = {
        {"member price without functions", memberPrice, {false, false}, std::nullopt, "6.5", "1", "6.5"},
        {"member price, shop function only", memberPrice, {false, true}, std::nullopt, "6.5", "1", "6.5"},
        {"member function takes the row", memberPrice, {true, true}, std::nullopt, "8", "0.9", "7.2"},
        {"picker raises to the member's rate", plain, {false, true}, Money("0.95"), "10", "0.95", "9.5"},
        {"picker keeps the larger row rate", plain, {false, true}, Money("0.85"), "10", "0.9", "9"},
        {"picker with the member function", plain, {true, true}, Money("0.95"), "10", "0.9", "9"},
        {"picker without shop function", plain, {false, false}, Money("0.95"), "10", "0.9", "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinePrice line = PriceNewLine(c.row, c.functions, c.pickerRate);
        EXPECT_EQ(line.scrprice, Money(c.scrprice));
        EXPECT_EQ(line.discrate, Money(c.discrate));
        EXPECT_EQ(line.price, Money(c.price));
    }
    // LineAmount is price times quantity, and Money keeps the result exact: 9.99 × 3 = 29.97 with
    // no float drift.
    EXPECT_EQ(LineAmount(Money("10"), Money("1.5")), Money("15"));
    EXPECT_EQ(LineAmount(Money("9.99"), Money("3")), Money("29.97"));
    // The rate is derived as the edited price over the base price: 8 / 10 = 0.8.
    const LinePrice edited = PriceFromEditedPrice(Money("10"), Money("8"));
    EXPECT_EQ(edited.discrate, Money("0.8"));
    // A zero base price leaves no ratio, so the edited price becomes the base and the rate is 1.
    const LinePrice fromZero = PriceFromEditedPrice(Money("0"), Money("8"));
    EXPECT_EQ(fromZero.scrprice, Money("8"));
    EXPECT_EQ(fromZero.discrate, Money("1"));
}

// M1 gets L1's S1 detail rate of 0.8 in S1 and L1's own 0.95 in S2. A member without a level, the
// walk-in "-1" and an unknown ID all get 1. GetClientRate with an empty level must agree with
// GetDiscountRate in every case.
TEST_F(GoodsPricingTest, DiscountRatesOfMembersInShops)
{
    struct Case {
        const char *member, *shop, *rate;
    };
    const Case cases[] = {
        {"M1", "S1", "0.8"}, {"M1", "S2", "0.95"}, {"M2", "S1", "1"}, {"-1", "S1", "1"}, {"nobody", "S1", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(GetDiscountRate(QLatin1String(c.member), QLatin1String(c.shop)), Money(c.rate));
        EXPECT_EQ(GetClientRate(QLatin1String(c.member), QString(), QLatin1String(c.shop)), Money(c.rate));
    }
    // A level with no member yields 1, so the member is required for any rate.
    EXPECT_EQ(GetClientRate(QString(), QStringLiteral("L1"), QStringLiteral("S1")), Money("1"));
    // Storing 0.87654 shows that the rate comes back kept to four decimal places, as 0.8765.
    MainConn->Direct().execute(QStringLiteral("update T_L_CLIENTLEVEL set DISCRATE=0.87654 where ID='L1'"));
    EXPECT_EQ(GetDiscountRate(QStringLiteral("M1"), QStringLiteral("S2")), Money("0.8765"));
}

TEST_F(GoodsPricingTest, ShopFilterIsAppliedAgainAfterAReload)
{
    // The permitted shops are given as the text ('S1'). Of the two T_L_GOODS_SHOP rows, only the
    // S1 row may remain.
    AppInfo.Insert(QStringLiteral("ShopPri"), QStringLiteral("('S1')"));
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    // Loading twice checks that each fresh query result gets the filter again, rather than only
    // the first one.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_GOODS_SHOP"), error)) << error.toStdString();
        ApplyShopFilter(&data, QStringLiteral("T_L_SHOP_ID"));
        EXPECT_EQ(data.GetDS()->RecordCount(), 1) << load;
    }
}

// GoodsQueryInput is given by position: text, member, shop, points-only, shop restriction, then
// functions. A blank text adds no search clause. The shop restriction adds the SHOPPRI clause for
// a real shop but nothing for "-1". The source is the member function (with a member), else the
// shop function, else the plain view.
TEST_F(GoodsPricingTest, PickerQueryBySourceTextShopAndPoints)
{
    struct Case {
        const char *name;
        GoodsQueryInput input;
        const char *sql;
    };
    const Case cases[] = {
        {"member function",
         {"kl", "M1", "S1", false, false, {true, true}},
         "select * from DBO.FUN_VIW_SELGOODS_ALL('M1','S1') where (CODE LIKE '%kl%' escape '\\' or NAME LIKE "
         "'%kl%' escape '\\' OR BARCODE LIKE '%kl%' escape '\\' or (dbo.FUN_F_GETHZPY(NAME) like '%kl%' escape "
         "'\\'))"},
        {"no member", {"", "", "S1", false, false, {true, true}}, "select * from DBO.FUN_VIW_SELGOODS('S1') where 1=1"},
        {"member ignored without the member function",
         {" ", "M1", "S1", false, false, {false, true}},
         "select * from DBO.FUN_VIW_SELGOODS('S1') where 1=1"},
        {"no functions", {"", "M1", "S1", false, false, {false, false}}, "select * from VIW_SELGOODS where 1=1"},
        {"all shops",
         {"", "", "-1", true, true, {false, false}},
         "select * from VIW_SELGOODS where 1=1 and ISNULL(CANJF,0)=1"},
        {"shop operator",
         {"", "", "S1", false, true, {false, false}},
         "select * from VIW_SELGOODS where 1=1 and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT "
         "T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID='S1' AND ISNULL(SHOW,0)=1))) "},
    };
    // Both sides are compared as std::string so that a mismatch prints both SQL texts.
    for (const Case &c : cases)
        EXPECT_EQ(GoodsPickerSql(c.input).toStdString(), c.sql) << c.name;
}

// The goods sale probes its shop once; its searches then show the goods
// the shop may sell.
TEST_F(GoodsPricingTest, SaleSearchFollowsTheShopSwitchProbedForItsShop)
{
    struct Case {
        const char *shop;
        bool shopSwitch;
        QStringList ids;
    };
    // "6900" is a prefix of every barcode. G3 is shop-restricted and has a shown row only for S1,
    // so S2 loses it. The head office, "-1", probes no shop switch and sees all goods.
    const Case cases[] = {
        {"S1", true, {"G1", "G2", "G3", "G4"}},   // G3 shown in S1
        {"S2", true, {"G1", "G2", "G4"}},
        {"-1", false, {"G1", "G2", "G3", "G4"}},   // the head office
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shop);
        // The probe runs once per shop, and the search then uses the switch value that this probe
        // returned.
        const GoodsSaleProbes probes = ProbeGoodsSale(QLatin1String(c.shop));
        EXPECT_TRUE(probes.functions.memberShop && probes.functions.shop);
        EXPECT_EQ(probes.goodsHaveShopSwitch, c.shopSwitch);
        EXPECT_EQ(Ids(GoodsSearchSql(QStringLiteral("6900"), QLatin1String(c.shop), probes.goodsHaveShopSwitch)),
                  c.ids);
    }
}

TEST_F(GoodsPricingTest, PickerFindsTextsLiterallyAndByPinyin)
{
    struct Case {
        const char *text, *shop;
        bool pointsOnly;
        QStringList ids;
    };
    // "kl" can match G1 only through the name function, since G1's code and barcode hold no
    // letters. Points-only drops G2, whose CANJF is 0. The wildcard, bracket and quote texts match
    // only G3, so they are taken literally. The quote-and-comment text matches nothing.
    const Case cases[] = {
        {"kl", "S1", false, {"G1"}},
        {"", "S1", false, {"G1", "G2", "G3", "G4"}},
        {"", "S2", false, {"G1", "G2", "G4"}},
        {"", "S1", true, {"G1", "G3", "G4"}},
        {"%", "S1", false, {"G3"}},
        {"_", "S1", false, {"G3"}},
        {"[x", "S1", false, {"G3"}},
        {"'s", "S1", false, {"G3"}},
        {"x' or 1=1 --", "S1", false, {}},
        {"6900", "S1", false, {"G1", "G2", "G3", "G4"}},
    };
    // Each case runs with both functions and with none, and both runs must return the same goods.
    for (const PriceFunctions functions : {PriceFunctions{true, true}, PriceFunctions{false, false}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            GoodsQueryInput input{
                QString::fromUtf8(c.text), QStringLiteral("M1"), QLatin1String(c.shop), c.pointsOnly, true, functions};
            EXPECT_EQ(PickerIds(input), c.ids);
        }
    }
}

}   // namespace
