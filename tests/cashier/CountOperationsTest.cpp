// The count forms' decisions without windows: end dates, due and counts,
// the call texts and the refusal orders; the call texts also run on the
// shipped database.
#include "cashier/CountOperations.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/Pkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

namespace {

TEST(CountEndDateTest, CountsFromTodayByUnit)
{
    const struct {
        const char *unit;
        int number;
        QDate today;
        QDate end;
    } cases[] = {
        {"永久", 5, QDate(2026, 3, 31), QDate()},          {"月", 1, QDate(2026, 3, 31), QDate(2026, 4, 30)},
        {"月", 1, QDate(2026, 1, 31), QDate(2026, 2, 28)}, {"年", 0, QDate(2026, 3, 31), QDate(2026, 3, 31)},
        {"年", 1, QDate(2024, 2, 29), QDate(2025, 2, 28)}, {"周", 2, QDate(2026, 12, 25), QDate(2027, 1, 8)},
        {"天", 3, QDate(2026, 12, 30), QDate(2027, 1, 2)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CountEndDate(QString::fromUtf8(c.unit), c.number, c.today), c.end) << c.unit << c.number;
        // An invalid date, the permanent unit's end, becomes an empty argument. Any other date
        // becomes yyyy-MM-dd.
        EXPECT_EQ(EndDateArgument(c.end), c.end.isValid() ? c.end.toString("yyyy-MM-dd") : QString());
    }
    // The units are offered permanent first, then from the largest unit down.
    EXPECT_EQ(EndDateUnits(), (QStringList{"永久", "年", "月", "周", "天"}));
}

TEST(TopUpDueTest, IsExactAndReadsAnUnreadableRuleAsZero)
{
    const struct {
        qint64 units;
        const char *amount;
        const char *counts;
        const char *due;
        qint64 total;
    } cases[] = {
        {3, "100", "10", "300", 30}, {3, "12.50", "10", "37.5", 30}, {3, "0.1", "1", "0.3", 3},
        {3, "", "", "0", 0},         {2, "abc", "5", "0", 10},       {0, "100", "10", "0", 0},
    };
    for (const auto &c : cases) {
        const TopUpDue due = ComputeTopUpDue(c.units, QLatin1String(c.amount), QLatin1String(c.counts));
        EXPECT_EQ(due.due.ToText().toStdString(), c.due) << c.amount;
        EXPECT_EQ(due.counts, c.total) << c.counts;
    }
}

// The checkout values as the checkout leaves them in its param. The apostrophes in the remark and
// coupon check quoting.
CheckoutValues Paid()
{
    Pkg param;
    param.Insert("ACTUALAMT", 37.5);
    param.Insert("CARDCOST", 10.0);
    param.Insert("JFCOST", 0.5);
    param.Insert("CASHCOST", 30.0);
    param.Insert("ZHAOLING", 3.0);
    param.Insert("OTHERREMARK", "it's");
    param.Insert("COSTJF", 50);
    param.Insert("COUPONCODE", "C'1");
    param.Insert("TRADENO", "T9");
    return CheckoutValues::FromParam(param);
}

// The declared parameters decide which named optionals a call text carries. kAllOptionals adds
// four more to the older set.
const DeclaredParameters kOldOptionals{"@TRADENO", "@ALIPAYCOST", "@WXPAYCOST", "@T_L_YEWUYUAN_ID", "@PAVLENCOST"};
const DeclaredParameters kAllOptionals = kOldOptionals
                                         + DeclaredParameters{"@ENDDATE", "@COSTJF", "@COUPONCODE", "@COUPONCOST"};

TEST(CountCallTextTest, QuotesTextsAndNamesEveryOptionalValue)
{
    const ChargeJcCall charge{
        "b1", "c1", "s1", "-1", "g1", "r1", Money("37.50"), 3, 30, "O'Neil", Paid(), "e1,e2", QDate(2027, 1, 2)};
    const std::string head = "exec PRO_SAVECHARGEJC 'b1','c1','s1','-1','g1','r1',37.5,3,30,'O''Neil',"
                             "37.5,10,0.5,30,0,'',0,'it''s',3,@TRADENO='T9',@ALIPAYCOST=0,@WXPAYCOST=0,"
                             "@T_L_YEWUYUAN_ID='e1,e2',@PAVLENCOST=0";
    // Positional values come first, the rule's text quoted with its apostrophe doubled. The
    // checkout values follow, then only the optionals the procedure declares.
    EXPECT_EQ(ChargeJcSql(charge, kOldOptionals).toStdString(), head);
    EXPECT_EQ(ChargeJcSql(charge, kOldOptionals + DeclaredParameters{"@ENDDATE"}).toStdString(),
              head + ",@ENDDATE='2027-01-02'");
    EXPECT_EQ(ChargeJcSql(charge, kAllOptionals).toStdString(),
              head + ",@ENDDATE='2027-01-02',@COSTJF=50,@COUPONCODE='C''1',@COUPONCOST=0");
    const ChargeJcPackageCall package{"t1", "c1", "s1", "-1", "p1", Money("150"), "", Paid(), "", QDate()};
    // An invalid end date is sent as an empty string when declared.
    EXPECT_EQ(ChargeJcPackageSql(package, kOldOptionals + DeclaredParameters{"@ENDDATE"}).toStdString(),
              "exec PRO_SAVECHARGEJC_TC 't1','c1','s1','-1','p1',150,'',37.5,10,0.5,30,0,'',0,'it''s',3,"
              "@TRADENO='T9',@ALIPAYCOST=0,@WXPAYCOST=0,@T_L_YEWUYUAN_ID='',@PAVLENCOST=0,@ENDDATE=''");
    // The consumption call has no optionals. Only texts are quoted, and the quantity stays a bare
    // 5.
    EXPECT_EQ(CostJcSql({"k1", "c1", "s1", "-1", "", "g'1", 5, "a,b"}).toStdString(),
              "exec PRO_SAVECOSTJC 'k1','c1','s1','-1','','g''1',5,'a,b'");
}

TEST(CountRefusalTest, EachFormRefusesInItsOrder)
{
    // The case lines read the three flags as card read, goods chosen and rule chosen, followed by
    // quantity and counts.
    const CountOkInput ready{true, true, true, 1, 10};
    const struct {
        const char *form;
        CountOkInput input;
        const char *text;   // empty: accepted
        const char *focus;
    } cases[] = {
        {"charge", {false, false, false, 0, 0}, "请先读卡！", ""},
        {"charge", {true, false, false, 0, 0}, "请输入正确的次数！", "edtQTY"},
        {"charge", {true, false, false, -1, 10}, "请输入正确的次数！", "edtQTY"},
        {"charge", {true, false, false, 1, 10}, "请选择计次商品！", "cbxGoods"},
        {"charge", {true, true, false, 1, 10}, "请选择计次商品规则！", "cbxRule"},
        {"charge", {true, true, true, 1, 0}, "请输入正确的次数！", "edtCiShu"},
        {"charge", {true, true, true, 1, -5}, "请输入正确的次数！", "edtCiShu"},
        {"charge", ready, "", ""},
        {"cost", {false, false, false, 0, 0}, "请先读卡！", ""},
        {"cost", {true, false, false, 0, 0}, "请选择计次商品！", "cbxGoods"},
        {"cost", {true, true, false, 0, 0}, "请输入正确的数量！", "edtQTY"},
        {"cost", {true, true, false, 1, 0}, "", ""},
        {"package", {false, true, false, 0, 0}, "请先读卡！", ""},
        {"package", {true, false, false, 0, 0}, "请选择计次商品！", "cbxGoods"},
        {"package", {true, true, false, 0, 0}, "", ""},
    };
    for (const auto &c : cases) {
        const std::string form = c.form;
        const std::optional<CountRefusal> refusal = form == "charge" ? ChargeJcRefusal(c.input)
                                                    : form == "cost" ? CostJcRefusal(c.input)
                                                                     : ChargeJcPackageRefusal(c.input);
        EXPECT_EQ(refusal ? refusal->text.toStdString() : std::string(), c.text) << c.form;
        EXPECT_EQ(refusal ? refusal->focus.toStdString() : std::string(), c.focus) << c.form;
    }
}

TEST(CountLinesTest, NameTheBalanceAndTheItem)
{
    // With no balance, the line gives 0 and no end date. An empty end date reads as permanent.
    EXPECT_EQ(CostJcBalanceLine(std::nullopt, ""), "剩余次数：0");
    EXPECT_EQ(CostJcBalanceLine(5, ""), "剩余次数：5，到期日期：永久");
    EXPECT_EQ(CostJcBalanceLine(5, "2027/1/2"), "剩余次数：5，到期日期：2027/1/2");
    EXPECT_EQ(ChargeJcBalanceLine(0), "此计次商品剩余次数：0");
    EXPECT_EQ(CountItemText("XC", "洗车"), "[XC]洗车");
    EXPECT_EQ(CountItemText("", "洗车"), "洗车");
}

// The texts as the forms send them run on the shipped procedures.
class CountCallOnDatabaseTest : public ShopDatabaseTest { };

TEST_F(CountCallOnDatabaseTest, TheProbedTextsAreAcceptedByTheProcedures)
{
    MainConn->Direct().execute(
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '001', 'Ann', 50, 100) "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'g1', N'10次卡', 12.5, 10) "
        "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX'");
    // The shipped PRO_SAVECHARGEJC declares every optional, so the probe returns the full set.
    EXPECT_EQ(ProbeCountParameters("PRO_SAVECHARGEJC"), kAllOptionals);
    ChargeJcCall charge{
        "b1", "c1", "-1", "-1", "g1", "r1", Money("37.50"), 3, 30, "O'Neil", Paid(), "", QDate(2027, 1, 2)};
    charge.checkout.tradeNo.clear();
    MainConn->Direct().execute(ChargeJcSql(charge, ProbeCountParameters("PRO_SAVECHARGEJC")));
    // The consumption spends 5 of the 30 counts the charge credited.
    MainConn->Direct().execute(CostJcSql({"k1", "c1", "-1", "-1", "", "g1", 5, "it's"}));
    EXPECT_EQ(RowsText("select TIMES, convert(varchar(10), ENDDATE, 120) from T_L_JC_LAST").toStdString(),
              "25 2027-01-02 | ");
    // The member's 50 drops by the card part 10, and points drop from 100 by COSTJF 50.
    EXPECT_EQ(RowsText("select AMT, JF from T_L_CLIENT where ID='c1'").toStdString(), "40 50 | ");
}

}   // namespace
