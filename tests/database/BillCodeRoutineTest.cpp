// The bill numbers the saving procedures make inside their transaction.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/BillCodeRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Db() reaches the raw connection behind MainConn, so statements go straight to the shop database.
class BillCodeRoutineTest : public ShopDatabaseTest {
protected:
    SqlConnection &Db() { return MainConn->Direct(); }
    // prefix + from .. to, four digits each.
    static QStringList Run(const QString &prefix, int from, int to)
    {
        QStringList codes;
        for (int n = from; n <= to; ++n)
            codes << prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        return codes;
    }
    void TakeCodes(const QStringList &codes)
    {
        for (const QString &code : codes)
            Db().execute(QStringLiteral("insert into T_L_CHARGE(ID, BILLCODE) values(newid(), :code)"),
                         {{QStringLiteral("code"), code}});
    }
};

TEST_F(BillCodeRoutineTest, TheLowestFreeNumberOfThePeriodByTheTablesFormat)
{
    const QDate day(2026, 12, 14);
    const struct {
        const char *name;
        const char *format;   // HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM; empty: the shipped row
        QStringList taken;
        const char *expected;
    } cases[] = {
        {"first of the day", "", {}, "CZ20261214-0001"},
        {"after the day's last", "", {"CZ20261214-0001", "CZ20261214-0002"}, "CZ20261214-0003"},
        {"a gap is filled", "", {"CZ20261214-0001", "CZ20261214-0003"}, "CZ20261214-0002"},
        {"a long unbroken run", "", Run("CZ20261214-", 1, 300), "CZ20261214-0301"},
        {"a gap early in a long run", "", Run("CZ20261214-", 2, 300), "CZ20261214-0001"},
        {"a code of another shape does not hide a gap",
         "",
         {"CZ20261214-0001", "CZ20261214-00A2", "CZ20261214-0003"},
         "CZ20261214-0002"},
        {"letter case ignored", "", {"cz20261214-0001"}, "CZ20261214-0002"},
        {"another day does not count", "", {"CZ20261213-0001"}, "CZ20261214-0001"},
        {"monthly, no dash, suffix", "'M','X',1,0,3", {"M202612001X"}, "M202612002X"},
        {"another suffix does not hide a gap",
         "'M','X',1,0,3",
         {"M202612001X", "M202612002Y", "M202612003X"},
         "M202612002X"},
        {"a wildcard in the suffix is a plain character",
         "'U','_',0,0,2",
         {"U2026121401_", "U2026121402X", "U2026121403_"},
         "U2026121402_"},
        {"no digits: the counter unpadded", "'N','',0,0,0", {"N202612141"}, "N202612142"},
        {"past the digits the counter grows",
         "'W','',0,0,1",
         {"W202612141", "W202612142", "W202612143", "W202612144", "W202612145", "W202612146", "W202612147",
          "W202612148", "W202612149"},
         "W2026121410"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings row is replaced only when a case gives a format and is never restored in
        // this loop, so cases with an empty format must come first.
        Db().execute(QStringLiteral("delete from T_L_CHARGE"));
        if (*c.format) {
            Db().execute(QStringLiteral("delete from T_F_BILLCODE where MOD='T_L_CHARGE'"));
            Db().execute(QStringLiteral("insert into T_F_BILLCODE(MOD, HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM) "
                                        "values('T_L_CHARGE', %1)")
                             .arg(QString::fromUtf8(c.format)));
        }
        TakeCodes(c.taken);
        EXPECT_EQ(NextBillCode(Db(), QStringLiteral("T_L_CHARGE"), day).toStdString(), c.expected);
    }
}

// Saves one after another keep where the day's numbers run unbroken; whatever
// opens a gap below it must bring the lowest free number back.
TEST_F(BillCodeRoutineTest, SavesInARowStillTakeTheLowestFreeNumber)
{
    const QDate day(2026, 12, 14);
    const auto save = [&] {
        const QString code = NextBillCode(Db(), QStringLiteral("T_L_CHARGE"), day);
        TakeCodes({code});
        return code.toStdString();
    };
    const auto run = [&] {
        // Counts the rows of T_F_BILLCODE_RUN to show how many runs are currently kept.
        const ResultSet rows = Db().query(QStringLiteral("select count(*) from T_F_BILLCODE_RUN"));
        return rows.rows.first().value(0).toInt();
    };
    EXPECT_EQ(save(), "CZ20261214-0001");
    EXPECT_EQ(save(), "CZ20261214-0002");
    EXPECT_EQ(save(), "CZ20261214-0003");
    // Taken past the run by someone else: skipped.
    TakeCodes({QStringLiteral("CZ20261214-0004"), QStringLiteral("cz20261214-0005")});
    EXPECT_EQ(save(), "CZ20261214-0006");
    // Another day's bill removed: today's run stays.
    TakeCodes({QStringLiteral("CZ20261213-0001")});
    Db().execute(QStringLiteral("delete from T_L_CHARGE where BILLCODE='CZ20261213-0001'"));
    EXPECT_EQ(run(), 1);
    // A cancelled bill's number is free again.
    Db().execute(QStringLiteral("delete from T_L_CHARGE where BILLCODE='CZ20261214-0002'"));
    EXPECT_EQ(save(), "CZ20261214-0002");
    // Once 0002 is refilled, the next free number is 0007, just past the 0006 already taken.
    EXPECT_EQ(save(), "CZ20261214-0007");
    // So is a renumbered one's.
    Db().execute(QStringLiteral("update T_L_CHARGE set BILLCODE='MOVED' where BILLCODE='CZ20261214-0003'"));
    EXPECT_EQ(save(), "CZ20261214-0003");
    // Another shape starts its own run.
    Db().execute(QStringLiteral("update T_F_BILLCODE set SEQNUM=3 where MOD='T_L_CHARGE'"));
    // With three digits the codes have another shape, so no four-digit code counts and numbering
    // starts again at 001.
    EXPECT_EQ(save(), "CZ20261214-001");
    EXPECT_EQ(save(), "CZ20261214-002");
    Db().execute(QStringLiteral("update T_F_BILLCODE set SEQNUM=4 where MOD='T_L_CHARGE'"));
    // Back at four digits the earlier codes count again; 0001 to 0007 are all taken, so 0008
    // follows.
    EXPECT_EQ(save(), "CZ20261214-0008");
    // Clearing the bills clears the runs.
    Db().execute(QStringLiteral("delete from T_L_CHARGE"));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(save(), "CZ20261214-0001");
    // A cancelled bill is gone from its table, but its cancel record keeps the number.
    Db().execute(QStringLiteral("insert into T_L_CANCELBILL(KIND, BILLID, BILLCODE) values('CZCZ', 'x', "
                                "'CZ20261214-0002') delete from T_L_CHARGE"));
    // Only 0002 is held by the cancel record, so 0001 comes first and then 0003.
    EXPECT_EQ(save(), "CZ20261214-0001");
    EXPECT_EQ(save(), "CZ20261214-0003");
    Db().execute(QStringLiteral("insert into T_L_CANCELBILL(KIND, BILLID, BILLCODE) values('CZCZ', 'y', "
                                "'CZ20261214-0004')"));
    // 0004 is now held by a cancel record too, so with 0001 and 0003 taken the next free number is
    // 0005.
    EXPECT_EQ(save(), "CZ20261214-0005");
}

TEST_F(BillCodeRoutineTest, WithoutASettingsRowTheDateAndAnUnpaddedCounter)
{
    Db().execute(QStringLiteral("delete from T_F_BILLCODE where MOD='T_L_COST'"));
    // With no row for T_L_COST, the code is the date 20260102 followed by the counter 1.
    EXPECT_EQ(NextBillCode(Db(), QStringLiteral("T_L_COST"), QDate(2026, 1, 2)).toStdString(), "202601021");
}

TEST_F(BillCodeRoutineTest, TheTablesRefuseASecondBillWithTheSameNumber)
{
    for (const char *table : {"T_L_CHARGE", "T_L_COST"}) {
        SCOPED_TRACE(table);
        // The second insert differs only in letter case, so each table must compare bill codes
        // without regard to case and throw SqlError.
        Db().execute(QStringLiteral("insert into %1(ID, BILLCODE) values('a', 'X1')").arg(QLatin1String(table)));
        EXPECT_THROW(
            Db().execute(QStringLiteral("insert into %1(ID, BILLCODE) values('b', 'x1')").arg(QLatin1String(table))),
            SqlError);
    }
}

}   // namespace
