// The opening-balance resets on the shipped database: the balance and points
// follow the opening as the editors and imports send it, other changes stay,
// and a refused batch leaves every row as it was.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/CountRoutines.h"
#include "database/OpeningBalanceRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Sets up shop s1 and member c1 with a balance of 50 and 100 points, the points set by an update
// after the insert. A second member's ID contains a quote, to show the procedures take IDs as
// data.
class OpeningResetTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Db().execute(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
                                    "insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c1', '001', 'Ann', 50) "
                                    "update T_L_CLIENT set JF=100 where ID='c1' "
                                    "insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('O''Brien', '002', 'Bo', 0)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // Balance, counted opening and opening rows of a member, then its points
    // with their counted opening and ledger rows.
    QString State(const QString &member = QStringLiteral("c1"))
    {
        QString text;
        const QVariantMap id{{QStringLiteral("id"), member}};
        // Each query binds the member as :id, so State can read an ID such as O'Brien without
        // quoting it. The points ledger is ordered by JF, which orders its rows by amount.
        for (const char *sql : {"select AMT, STARTAMT, JF, STARTJF from T_L_CLIENT where ID=:id",
                                "select 'amt', AMT from T_L_STARTAMT where T_L_CLIENT_ID=:id",
                                "select 'jf', JF from T_L_STARTJF where T_L_CLIENT_ID=:id",
                                "select JFTYPE, JF, SOURCEID from T_L_JF where T_L_CLIENT_ID=:id order by JF"})
            for (const QVariantList &row : Db().query(QLatin1String(sql), id).rows) {
                QStringList values;
                for (const QVariant &value : row)
                    values << value.toString();
                text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
            }
        return text;
    }
};

// An editor's batch: its opening is written by routine (removed for 0), then the reset.
QString EditorBatch(const char *saving, const char *removing, const char *member, const char *value, const char *reset,
                    const char *resetTail = "")
{
    // Value "0" is matched as text, so only that exact spelling takes the removing routine with
    // the member alone. For example, AmountBatch("30") gives exec PRO_SAVESTARTAMT 'c1',30 exec
    // PRO_RESETAMT 'c1'.
    const QString write = QLatin1String(value) == QLatin1String("0")
                              ? QStringLiteral("exec %1 %2").arg(QLatin1String(removing), QLatin1String(member))
                              : QStringLiteral("exec %1 %2,%3")
                                    .arg(QLatin1String(saving), QLatin1String(member), QLatin1String(value));
    return write
           + QStringLiteral(" exec %1 %2%3").arg(QLatin1String(reset), QLatin1String(member), QLatin1String(resetTail));
}

QString AmountBatch(const char *value, const char *member = "'c1'")
{
    return EditorBatch("PRO_SAVESTARTAMT", "PRO_CLEARSTARTAMT", member, value, "PRO_RESETAMT");
}

QString PointsBatch(const char *value, const char *member = "'c1'")
{
    // Points resets also take a shop and an operator, which the ledger row records.
    // PointsBatch("40") therefore ends with exec PRO_RESETJF 'c1','s1','e1'.
    return EditorBatch("PRO_SAVESTARTJF", "PRO_CLEARSTARTJF", member, value, "PRO_RESETJF", ",'s1','e1'");
}

// Steps in order: each batch on the state the step before left; "activity"
// stands for another operation moving the balance and points meanwhile.
TEST_F(OpeningResetTest, BalanceAndPointsFollowTheOpeningAndKeepEveryOtherChange)
{
    // Each reset moves the balance by the change of the opening. From 50, opening 30 gives 80;
    // after a spend to 10, opening 45.25 gives 10+15.25=25.25; after 19.99, opening 0 gives
    // 19.99+10.01=30 and removes the opening row. Points add one ledger row per change: 40, then
    // -10 writes -50 and takes JF from 140 to 90, then 0 writes +10.
    const struct {
        QString batch;
        const char *state;
    } steps[] = {
        {AmountBatch("30"), "80 30 100 0 | amt 30 | "},
        {AmountBatch("30"), "80 30 100 0 | amt 30 | "},
        {QStringLiteral("update T_L_CLIENT set AMT=AMT-70 where ID='c1'"), "10 30 100 0 | amt 30 | "},
        {AmountBatch("45.25"), "25.25 45.25 100 0 | amt 45.25 | "},
        {AmountBatch("20"), "0 20 100 0 | amt 20 | "},
        {QStringLiteral("update T_L_CLIENT set AMT=AMT+50 where ID='c1'"), "50 20 100 0 | amt 20 | "},
        {AmountBatch("-10.01"), "19.99 -10.01 100 0 | amt -10.01 | "},
        {AmountBatch("0"), "30 0 100 0 | "},
        {QStringLiteral("exec PRO_RESETAMT 'c1'"), "30 0 100 0 | "},
        {PointsBatch("40"), "30 0 140 40 | jf 40 | 期初积分 40 c1 | "},
        {PointsBatch("40"), "30 0 140 40 | jf 40 | 期初积分 40 c1 | "},
        {PointsBatch("-10"), "30 0 90 -10 | jf -10 | 期初积分 -50 c1 | 期初积分 40 c1 | "},
        {PointsBatch("0"), "30 0 100 0 | 期初积分 -50 c1 | 期初积分 10 c1 | 期初积分 40 c1 | "},
    };
    // The steps run in order on one member, so each expected state depends on all the steps before
    // it.
    for (const auto &step : steps) {
        Db().execute(step.batch);
        EXPECT_EQ(State().toStdString(), step.state) << step.batch.toStdString();
    }
}

TEST_F(OpeningResetTest, RefusesTheWholeBatchAndLeavesEveryRow)
{
    // Builds the state every case must leave: balance 80-70=10 on an opening of 30, and points
    // 140-130=10 on an opening of 40.
    Db().execute(AmountBatch("30") + QLatin1Char(' ') + PointsBatch("40"));
    Db().execute(QStringLiteral("update T_L_CLIENT set AMT=AMT-70, JF=JF-130 where ID='c1'"));
    // Lowering the opening from 30 to 19.99 would take the balance from 10 to -0.01, and points 29
    // would take 10 to -1, so both are refused. Non-numbers, fractional points, unknown or walk-in
    // members and quote-built IDs are refused too.
    const struct {
        QString batch;
        QString refusal;
    } cases[] = {
        {AmountBatch("19.99"), ConsumptionText::BalanceTooSmall},
        {AmountBatch("-5"), ConsumptionText::BalanceTooSmall},
        {PointsBatch("29"), ConsumptionText::PointsTooFew},
        {AmountBatch("12.5", "'nobody'"), ConsumptionText::UnknownMember},
        {AmountBatch("12.5", "'-1'"), OpeningText::WalkIn},
        {PointsBatch("5", "'-1'"), OpeningText::WalkIn},
        {AmountBatch("'abc'"), ConsumptionText::NotANumber},
        {AmountBatch("'1e3'"), ConsumptionText::NotANumber},
        {PointsBatch("'x'"), ConsumptionText::NotANumber},
        {PointsBatch("2.5"), ConsumptionText::NotANumber},
        {PointsBatch("5", "'nobody'"), ConsumptionText::UnknownMember},
        {QStringLiteral("exec PRO_RESETAMT 'c1'' or ''1''=''1'"), ConsumptionText::UnknownMember},
        {AmountBatch("5", "'c1'' or ''1''=''1'"), ConsumptionText::UnknownMember},
        {AmountBatch("0", "'nobody'"), ConsumptionText::UnknownMember},
        {AmountBatch("0", "'-1'"), OpeningText::WalkIn},
        {QStringLiteral("exec PRO_CLEARSTARTJF '-1'"), OpeningText::WalkIn},
    };
    const QString before = State();
    // Every case is checked against this state, including the opening row its save step wrote
    // before the reset was refused. A refusal must therefore undo the whole batch.
    ASSERT_EQ(before.toStdString(), "10 30 10 40 | amt 30 | jf 40 | 期初积分 40 c1 | ");
    for (const auto &c : cases) {
        try {
            Db().execute(c.batch);
            // Reached only when the batch went through, which counts as a failure.
            ADD_FAILURE() << "saved: " << c.batch.toStdString();
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(c.refusal)) << error.text().toStdString();
        }
        EXPECT_EQ(State().toStdString(), before.toStdString()) << c.batch.toStdString();
    }
}

TEST_F(OpeningResetTest, AMemberIdWithAQuoteIsOnlyData)
{
    // The doubled quote is the SQL literal for O'Brien. That member gets its openings, balances
    // and ledger entry under exactly that ID.
    Db().execute(AmountBatch("12.5", "'O''Brien'") + QLatin1Char(' ') + PointsBatch("7", "'O''Brien'"));
    EXPECT_EQ(State(QStringLiteral("O'Brien")).toStdString(),
              "12.5 12.5 7 7 | amt 12.5 | jf 7 | 期初积分 7 O'Brien | ");
    // c1 keeps its fixture values, which shows the quote matched no other member.
    EXPECT_EQ(State().toStdString(), "50 0 100 0 | ");
}

// The list's delete goes by the row's ID, whatever member the row names
// (one long gone too), and resets nothing.
TEST_F(OpeningResetTest, TheListsDeleteTakesOneRowByItsId)
{
    // Gives c1 an opening of 30 and a balance of 80 before the deletes.
    Db().execute(AmountBatch("30"));
    Db().execute(QStringLiteral("insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values('gone-row', 'gone', 5)"));
    const QString kept = State();
    // The missing ID and the quote-built ID delete nothing. The third call removes the orphan row
    // of member gone, which has no member row to reset.
    for (const char *id : {"'nothing'", "'gone-row'' or ''1''=''1'", "'gone-row'"})
        Db().execute(QStringLiteral("exec PRO_DELETESTARTAMT %1").arg(QLatin1String(id)));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_STARTAMT where ID='gone-row'")), 0);
    EXPECT_EQ(State().toStdString(), kept.toStdString());
    const QString row = Scalar(QStringLiteral("select ID from T_L_STARTAMT where T_L_CLIENT_ID='c1'"));
    // Deleting c1's own opening row by its ID leaves AMT at 80 and STARTAMT at 30, because the
    // list's delete runs no reset.
    Db().execute(QStringLiteral("exec PRO_DELETESTARTAMT '%1'").arg(row));
    EXPECT_EQ(State().toStdString(), "80 30 100 0 | ");
}

// Count openings: one row per member and count goods, its ID kept when the
// value changes; bad calls refused with the row left; the list's delete
// moves no balance.
TEST_F(OpeningResetTest, CountOpeningsAreKeptPerCountGoodsByTheirProcedures)
{
    Db().execute(QStringLiteral("insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'J1', 'wash'), "
                                "('g2', 'J2', 'wax')"));
    // Lists c1's count openings as goods=times, ordered by goods.
    const auto rows = [this] {
        QStringList text;
        for (const QVariantList &row :
             Db().query(QStringLiteral("select T_L_GOODS_JC_ID, TIMES from T_L_STARTJC where T_L_CLIENT_ID='c1' "
                                       "order by T_L_GOODS_JC_ID"))
                 .rows)
            text << row.value(0).toString() + QLatin1Char('=') + row.value(1).toString();
        return text.join(QLatin1Char(' '));
    };
    const auto idOf = [this](const char *goods) {
        return Db()
            .query(QStringLiteral("select ID from T_L_STARTJC where T_L_CLIENT_ID='c1' and T_L_GOODS_JC_ID=:g"),
                   {{QStringLiteral("g"), QLatin1String(goods)}})
            .rows.value(0)
            .value(0)
            .toString();
    };
    Db().execute(QStringLiteral("exec PRO_SAVESTARTJC 'c1','g1',5 exec PRO_SAVESTARTJC 'c1','g2',3"));
    const QString first = idOf("g1");
    // Saving again for g1 updates the same row, which the next two checks confirm by value and by
    // ID.
    Db().execute(QStringLiteral("exec PRO_SAVESTARTJC 'c1','g1',8"));
    EXPECT_EQ(rows().toStdString(), "g1=8 g2=3");
    EXPECT_EQ(idOf("g1"), first);
    const QString untouched = State();
    // Each call must be refused, including fractional times of 1.5, and the count openings must
    // stay g1=8 g2=3.
    for (const auto &[call, refusal] : {std::pair{"exec PRO_SAVESTARTJC 'c1','nothing',5", CountText::UnknownGoods},
                                        {"exec PRO_SAVESTARTJC '-1','g1',5", OpeningText::WalkIn},
                                        {"exec PRO_SAVESTARTJC 'nobody','g1',5", ConsumptionText::UnknownMember},
                                        {"exec PRO_SAVESTARTJC 'c1','g1',1.5", ConsumptionText::NotANumber},
                                        {"exec PRO_CLEARSTARTJC '-1','g1'", OpeningText::WalkIn}}) {
        try {
            Db().execute(QLatin1String(call));
            ADD_FAILURE() << "saved: " << call;
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(refusal)) << error.text().toStdString();
        }
        EXPECT_EQ(rows().toStdString(), "g1=8 g2=3") << call;
    }
    Db().execute(QStringLiteral("exec PRO_CLEARSTARTJC 'c1','g1'"));
    EXPECT_EQ(rows().toStdString(), "g2=3");
    // The list's delete goes by the row's ID, whatever member it names.
    Db().execute(QStringLiteral("update T_L_STARTJC set T_L_CLIENT_ID='gone' where T_L_GOODS_JC_ID='g2'"));
    Db().execute(QStringLiteral("exec PRO_DELETESTARTJC '%1'").arg(idOf("g2")));
    EXPECT_EQ(rows().toStdString(), "");
    // Count openings never touch the balance or points that State reads.
    EXPECT_EQ(State(), untouched) << "a count opening moves no balance";
}

// The count balance of each goods follows its opening as the editor and
// the import send it (save or clear, then PRO_RESETJC), keeps every other
// change, and a lowering the balance cannot take is refused whole.
TEST_F(OpeningResetTest, CountBalancesFollowTheirOpeningAndKeepEveryOtherChange)
{
    Db().execute(QStringLiteral("insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'J1', 'wash'), "
                                "('g2', 'J2', 'wax')"));
    // Times 0 clears the opening and any other value saves it; PRO_RESETJC then follows for that
    // goods.
    const auto batch = [](const char *goods, int times) {
        const QString write =
            times == 0 ? QStringLiteral("exec PRO_CLEARSTARTJC 'c1','%1'").arg(QLatin1String(goods))
                       : QStringLiteral("exec PRO_SAVESTARTJC 'c1','%1',%2").arg(QLatin1String(goods)).arg(times);
        return write + QStringLiteral(" exec PRO_RESETJC 'c1','%1'").arg(QLatin1String(goods));
    };
    const auto balances = [this] {
        return RowsText(QStringLiteral("select T_L_GOODS_JC_ID, TIMES, STARTTIMES from T_L_JC_LAST where "
                                       "T_L_CLIENT_ID='c1' order by T_L_GOODS_JC_ID"));
    };
    // TIMES moves by the change of the opening. After spending 4 of 5, g1 is at 1; opening 8 gives
    // 1+3=4, and opening 4 gives 4-4=0. Clearing g2 takes its 3 to 0.
    const struct {
        QString batch;
        const char *balances;
    } steps[] = {
        {batch("g1", 5), "g1 5 5 | "},
        {batch("g1", 5), "g1 5 5 | "},
        {batch("g2", 3), "g1 5 5 | g2 3 3 | "},
        {QStringLiteral("update T_L_JC_LAST set TIMES=TIMES-4 where T_L_GOODS_JC_ID='g1'"), "g1 1 5 | g2 3 3 | "},
        {batch("g1", 8), "g1 4 8 | g2 3 3 | "},
        {batch("g1", 4), "g1 0 4 | g2 3 3 | "},
        {batch("g2", 0), "g1 0 4 | g2 0 0 | "},
    };
    for (const auto &step : steps) {
        Db().execute(step.batch);
        EXPECT_EQ(balances().toStdString(), step.balances) << step.batch.toStdString();
    }
    // Only g1's opening is left by now, so deleting it by ID empties the table while the balances
    // stay as they are.
    Db().execute(QStringLiteral("exec PRO_DELETESTARTJC '%1'")
                     .arg(Scalar(QStringLiteral("select ID from T_L_STARTJC where T_L_GOODS_JC_ID='g1'"))));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_STARTJC")), 0);
    EXPECT_EQ(balances().toStdString(), "g1 0 4 | g2 0 0 | ");
    EXPECT_EQ(State().toStdString(), "50 0 100 0 | ");

    // The openings table is now empty and is part of the compared state, so a refused save must
    // not leave a new opening row behind.
    const QString before = balances() + RowsText(QStringLiteral("select T_L_GOODS_JC_ID, TIMES from T_L_STARTJC"));
    // Opening 3 for g1 would take its balance from 0 to 0+(3-4)=-1, hence the NotEnough refusal.
    for (const auto &[call, refusal] :
         {std::pair{batch("g1", 3), CountText::NotEnough},
          {QStringLiteral("exec PRO_RESETJC '-1','g1'"), OpeningText::WalkIn},
          {QStringLiteral("exec PRO_RESETJC 'nobody','g1'"), ConsumptionText::UnknownMember},
          {QStringLiteral("exec PRO_RESETJC 'c1'' or ''1''=''1','g1'"), ConsumptionText::UnknownMember}}) {
        try {
            Db().execute(call);
            ADD_FAILURE() << "saved: " << call.toStdString();
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(refusal)) << error.text().toStdString();
        }
        EXPECT_EQ(balances() + RowsText(QStringLiteral("select T_L_GOODS_JC_ID, TIMES from T_L_STARTJC")), before)
            << call.toStdString();
    }
}

// The points' ledger row of a reset stands under the operator and shop sent.
TEST_F(OpeningResetTest, ThePointsLedgerRowCarriesTheOperatorAndShop)
{
    // The tail 's1','e1' of PointsBatch supplies the shop and operator that the ledger row shows.
    Db().execute(PointsBatch("40"));
    EXPECT_EQ(RowsText(QStringLiteral("select JFTYPE, JF, CREATEUSER, T_L_SHOP_ID from T_L_JF")),
              "期初积分 40 e1 s1 | ");
}

// Resets on one workstation while another tops the card up: each saved
// change counts once, whichever way they interleave.
TEST_F(OpeningResetTest, AResetBesideATopUpOnAnotherConnectionKeepsBoth)
{
    constexpr int kRounds = 30;
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    // Each thread opens its own connection to the same data folder and ignores refused batches, so
    // only saved changes count.
    const auto run = [&](const std::function<QString(int)> &batch) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (int i = 0; i < kRounds; ++i) {
            try {
                own->execute(batch(i));
            } catch (const SqlError &) {
            }
        }
    };
    // Openings alternate between 25 on even rounds and 10 on odd ones.
    std::thread resets(run, [](int i) { return AmountBatch(i % 2 ? "10" : "25"); });
    std::thread topUps(run, [](int i) {
        return QStringLiteral("exec PRO_SAVECHARGEAMT 't%1','c1','-1','-1',1,0,1,'',1,1,0,'',0,'',0").arg(i);
    });
    resets.join();
    topUps.join();
    // Each saved top-up leaves one T_L_CHARGE row, so this count is the number of top-ups that
    // went through.
    const int topUpsSaved = Count(QStringLiteral("select count(*) from T_L_CHARGE"));
    EXPECT_GT(topUpsSaved, 0);
    // Each reset moves AMT by the change of STARTAMT, and each top-up is expected to add 1. AMT
    // minus STARTAMT must therefore equal the starting 50 plus the saved top-ups, however the two
    // threads interleaved.
    EXPECT_EQ(Scalar(QStringLiteral("select AMT-STARTAMT from T_L_CLIENT where ID='c1'")),
              QString::number(50 + topUpsSaved));
    // The member's STARTAMT must match the single opening row left by the last reset.
    EXPECT_EQ(Scalar(QStringLiteral("select STARTAMT from T_L_CLIENT where ID='c1'")),
              Scalar(QStringLiteral("select AMT from T_L_STARTAMT")));
}

}   // namespace
