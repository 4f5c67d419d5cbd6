/*
 * Tests MakeBillCode and MakeItemCode. Each reads the T_F_BILLCODE row whose [MOD] is the table
 * name and builds a code from HEAD, a date part (yyyyMMdd when DAYSEQ is 0, yyyyMM when it is 1),
 * a '-' when SPACEBAR is 1, a running number padded to SEQNUM digits, and BUTTOM. The running
 * number is the lowest one not yet used in the table's code column for that prefix. SetFormat
 * replaces the format row, and NextBill files each code it gets so the next call sees it taken.
 * ExpectRefused checks that a refusal leaves the code untouched and fills the error text.
 */
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "tests/support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// The fixed day behind most cases. Its date part reads 20190508 in daily formats and 201905 in
// monthly ones.
const QDate kDay(2019, 5, 8);

class BillCodeTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Both code columns use nocase collation, so a code stored in lower case still matches the
        // upper-case one that is built.
        MainConn->Direct().executeNative(
            "create table T_TEST_BILL (ID nvarchar(36) primary key, BILLCODE nvarchar(40) collate nocase);"
            "create table T_TEST_GOODS (ID nvarchar(36) primary key, CODE nvarchar(40) collate nocase);");
    }

    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // Deleting first leaves exactly one format row per table. Text values go through QuotedStr,
    // and numbers are spliced in as they are.
    void SetFormat(const QString &mod, const QString &head, int daySeq, int spaceBar, int seqNum,
                   const QString &buttom = QString())
    {
        Run("delete from T_F_BILLCODE where [MOD]=" + QuotedStr(mod));
        Run(QStringLiteral(
                "insert into T_F_BILLCODE ([MOD],HEAD,BUTTOM,DAYSEQ,SPACEBAR,SEQNUM) values(%1,%2,%3,%4,%5,%6)")
                .arg(QuotedStr(mod), QuotedStr(head), QuotedStr(buttom))
                .arg(daySeq)
                .arg(spaceBar)
                .arg(seqNum));
    }

    void AddBill(const QString &code)
    {
        // NewRecordId gives each row its own primary key, so only BILLCODE decides whether a
        // number is taken.
        Run("insert into T_TEST_BILL (ID,BILLCODE) values(" + QuotedStr(NewRecordId()) + "," + QuotedStr(code) + ")");
    }

    // Makes the next number for the date and files a bill with it.
    QString NextBill(const QDate &date)
    {
        QString code;
        QString error;
        EXPECT_TRUE(MakeBillCode("T_TEST_BILL", code, date, error)) << error.toStdString();
        AddBill(code);
        return code;
    }

    void ExpectRefused(const QString &table, const QDate &date = kDay)
    {
        // The preset text shows that a refusal never writes into the out parameter.
        QString code = "unchanged";
        QString error;
        EXPECT_FALSE(MakeBillCode(table, code, date, error)) << table.toStdString();
        EXPECT_EQ(code, "unchanged");
        EXPECT_FALSE(error.isEmpty());
    }
};

}

// The first format gives CG + 20190508 + '-' + 0001. That code does not match the later pattern
// with no separator and 3 digits, so the 25 bills after it run from 001, and codes[8] is 009.
// Padding holds past 9 (010), and the next day restarts at 001.
TEST_F(BillCodeTest, DailyNumbersWithSeparatorAndPadding)
{
    SetFormat("T_TEST_BILL", "CG", 0, 1, 4);
    EXPECT_EQ(NextBill(kDay), "CG20190508-0001");

    SetFormat("T_TEST_BILL", "CG", 0, 0, 3);
    QStringList codes;
    for (int i = 0; i < 25; ++i)
        codes << NextBill(kDay);
    EXPECT_EQ(codes[8], "CG20190508009");
    EXPECT_EQ(codes[9], "CG20190508010");
    EXPECT_EQ(codes[24], "CG20190508025");
    EXPECT_EQ(NextBill(kDay.addDays(1)), "CG20190509001");
}

// Monthly: 30 and 31 May share the part 201905, so the second bill gets 002. BUTTOM '-A' comes
// after the number, and June starts again at 001.
TEST_F(BillCodeTest, MonthlyNumberingRestartsWithTheMonth)
{
    SetFormat("T_TEST_BILL", "RK", 1, 1, 3, "-A");
    EXPECT_EQ(NextBill(QDate(2019, 5, 30)), "RK201905-001-A");
    EXPECT_EQ(NextBill(QDate(2019, 5, 31)), "RK201905-002-A");
    EXPECT_EQ(NextBill(QDate(2019, 6, 1)), "RK201906-001-A");
    EXPECT_EQ(NextBill(QDate(2019, 6, 1)), "RK201906-002-A");
}

// With 001 to 003 filed, deleting 002 makes it the lowest free number again. The lower-case 004
// then counts as taken, so the next number is 005.
TEST_F(BillCodeTest, LowestFreeNumberIsReusedIgnoringCase)
{
    SetFormat("T_TEST_BILL", "CG", 0, 1, 3);
    for (int i = 0; i < 3; ++i)
        NextBill(kDay);
    Run("delete from T_TEST_BILL where BILLCODE='CG20190508-002'");
    EXPECT_EQ(NextBill(kDay), "CG20190508-002");
    AddBill("cg20190508-004");
    EXPECT_EQ(NextBill(kDay), "CG20190508-005");
}

// MakeItemCode looks in the CODE column. In the monthly format with 2 digits, SP201905 01 is
// taken, so 8 May gives SP20190502.
TEST_F(BillCodeTest, ItemCodesAreUniqueInTheCodeColumn)
{
    SetFormat("T_TEST_GOODS", "SP", 1, 0, 2);
    Run("insert into T_TEST_GOODS (ID,CODE) values('1','SP20190501')");
    QString code;
    QString error;
    ASSERT_TRUE(MakeItemCode("T_TEST_GOODS", code, kDay, error)) << error.toStdString();
    EXPECT_EQ(code, "SP20190502");
}

// SEQNUM 0 has no number to give. With 1 digit, the nine codes 1 to 9 fill the day, and the width
// is never widened. The CG bills left in the table do not block the RK pattern afterwards.
TEST_F(BillCodeTest, RefusesRatherThanGiveANumberThatExists)
{
    SetFormat("T_TEST_BILL", "CG", 0, 0, 0);
    ExpectRefused("T_TEST_BILL");   // no running number

    SetFormat("T_TEST_BILL", "CG", 0, 0, 1);
    for (int n = 1; n <= 9; ++n)
        AddBill(QStringLiteral("CG20190508%1").arg(n));
    ExpectRefused("T_TEST_BILL");   // the day's nine numbers are taken
    EXPECT_EQ(NextBill(kDay.addDays(1)), "CG201905091");

    SetFormat("T_TEST_BILL", "RK", 0, 1, 3);
    // Fills RK20190508-001 to -998 (IDs R1 to R998), so 999 is the only free 3-digit number and
    // the call after it is refused.
    MainConn->Direct().executeNative("with recursive n(i) as (select 1 union all select i + 1 from n where i < 998) "
                                     "insert into T_TEST_BILL select 'R' || i, printf('RK20190508-%03d', i) from n");
    EXPECT_EQ(NextBill(kDay), "RK20190508-999");
    ExpectRefused("T_TEST_BILL");

    Run("delete from T_F_BILLCODE where [MOD]='T_TEST_BILL'");
    ExpectRefused("T_TEST_BILL");   // no settings row
}

TEST_F(BillCodeTest, UnreadableOrHostileTablesAreRefused)
{
    // A format row exists, but the table itself cannot be read, so the call is refused.
    SetFormat("T_NO_SUCH_TABLE", "CG", 0, 0, 3);
    ExpectRefused("T_NO_SUCH_TABLE");

    SetFormat("T_TEST_BILL", "CG", 0, 0, 3);
    AddBill("CG20190508001");
    for (const QString &hostile : {QStringLiteral("T_TEST_BILL; delete from T_TEST_BILL"),
                                   QStringLiteral("T_TEST_BILL' or '1'='1"), QStringLiteral("T_TEST_BILL--")})
        ExpectRefused(hostile);
    // After the refusals, the one filed bill and both format rows are still in place, so none of
    // the table-name texts changed any data.
    EXPECT_EQ(Count("select count(*) from T_TEST_BILL"), 1);
    EXPECT_EQ(Count("select count(*) from T_F_BILLCODE where [MOD] in ('T_NO_SUCH_TABLE', 'T_TEST_BILL')"), 2);
}
