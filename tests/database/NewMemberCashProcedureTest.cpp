// PRO_SAVENEWCLIENTCASH on the shipped database: what a registration takes
// under the options, recorded once and only by the member's creator; every
// other call leaves the card and the till as they were.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/MemberRoutines.h"
#include "database/NewMemberCashRoutines.h"
#include "database/kit/Texts.h"
#include "platform/base/ErrorKind.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

class NewMemberCashProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // A single batch of three inserts. c2 is given a NULL creator, which is why every call for
        // c2 is refused in the last test.
        Db().execute(
            QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
                           "insert into T_L_CLIENT(ID, CODE, NAME, CREATEUSER) values('c1', '001', 'Ann', 'u1') "
                           "insert into T_L_CLIENT(ID, CODE, NAME, CREATEUSER) values('c2', '002', 'Bea', NULL)"));
        SetOptions("1", "20.00", "1", "5.5");
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // Updates the existing T_F_ACCOPT row of each name, so the options must already be seeded.
    // Values go in as text, which lets the cases feed empty, negative and non-numeric amounts to
    // the procedure.
    void SetOptions(const char *deposit, const char *depositAmount, const char *sale, const char *saleAmount)
    {
        for (const auto &[name, value] : {std::pair{"YAJIN", deposit},
                                          {"YAJINAMT", depositAmount},
                                          {"SALECARD", sale},
                                          {"SALECARDAMT", saleAmount}})
            Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                         {{QStringLiteral("v"), QString::fromUtf8(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }

    // Covers both members' YAJIN plus every cash row. The tests compare it whole, so a stray row,
    // a wrong amount or a second recording for either member shows up as a mismatch.
    QString State()
    {
        return RowsText({QStringLiteral("select ID, YAJIN from T_L_CLIENT where ID in ('c1', 'c2') order by ID"),
                         QStringLiteral("select ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEUSER from "
                                        "T_D_COSTCASH order by ID")});
    }

    // Returns the server's message with its prefix removed, or an empty string when the call went
    // through. A call that should have been refused therefore fails the comparison with its
    // expected text.
    QString Refusal(const QString &call)
    {
        try {
            Db().execute(call);
        } catch (const SqlError &error) {
            return StripServerErrorPrefix(error.text()).trimmed();
        }
        return {};
    }
};

}   // namespace

// Each cash row's ID is the member ID joined to its call type, and the member's YAJIN takes the
// deposit amount recorded.
TEST_F(NewMemberCashProcedureTest, TheCreatorRecordsTheDepositAndTheCardsPriceOnce)
{
    Db().execute(QStringLiteral("exec PRO_SAVENEWCLIENTCASH 'c1','s1','u1'"));
    const QString recorded = State();
    EXPECT_EQ(recorded.toStdString(), "c1 20 | c2 0 | c1-CARDSALE c1 CARDSALE CASH 5.5 s1 u1 | "
                                      "c1-NEWCLIENT c1 NEWCLIENT CASH 20 s1 u1 | ");
    // A second call, even under other options, records nothing more.
    SetOptions("1", "30", "1", "9");
    Db().execute(QStringLiteral("exec PRO_SAVENEWCLIENTCASH 'c1','s1','u1'"));
    EXPECT_EQ(State(), recorded);
}

// Each case starts from an unrecorded c1. An option that is off, or an empty, zero, negative or
// non-numeric amount, records nothing. A deposit of 1.005 or 0.5 records no deposit row, while the
// card's price still records.
TEST_F(NewMemberCashProcedureTest, EachOptionTakesOnlyItsOwnPositiveAmount)
{
    const struct {
        const char *options[4];
        const char *recorded;
    } cases[] = {
        {{"0", "20", "0", "5"}, "c1 0 | c2 0 | "},
        {{"1", "20", "0", "5"}, "c1 20 | c2 0 | c1-NEWCLIENT c1 NEWCLIENT CASH 20 s1 u1 | "},
        {{"0", "20", "1", "5"}, "c1 0 | c2 0 | c1-CARDSALE c1 CARDSALE CASH 5 s1 u1 | "},
        {{"1", "", "1", "0"}, "c1 0 | c2 0 | "},
        {{"1", "-20", "1", "abc"}, "c1 0 | c2 0 | "},
        {{"1", "1.005", "1", "5"}, "c1 0 | c2 0 | c1-CARDSALE c1 CARDSALE CASH 5 s1 u1 | "},
        // The deposit is whole yuan, as a return pays it back (a setting with fen from
        // before takes its whole yuan); the card's price takes fen.
        {{"1", "12.5", "1", "5.5"},
         "c1 12 | c2 0 | c1-CARDSALE c1 CARDSALE CASH 5.5 s1 u1 | c1-NEWCLIENT c1 NEWCLIENT CASH 12 s1 u1 | "},
        {{"1", "0.5", "0", "0"}, "c1 0 | c2 0 | "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recorded);
        // Clears what the previous case recorded. Without this, the once-only rule would make
        // every case after the first recording one record nothing.
        Db().execute(QStringLiteral("update T_L_CLIENT set YAJIN=0 where ID='c1' delete from T_D_COSTCASH"));
        SetOptions(c.options[0], c.options[1], c.options[2], c.options[3]);
        Db().execute(QStringLiteral("exec PRO_SAVENEWCLIENTCASH 'c1','s1','u1'"));
        EXPECT_EQ(State().toStdString(), c.recorded);
    }
}

// Covers a user other than the creator, an empty user, a member with no creator, the walk-in ID,
// an unknown member and an unknown shop. Each must return its own message and change neither the
// card nor the cash rows.
TEST_F(NewMemberCashProcedureTest, NoOneButTheCreatorRecordsAnything)
{
    const QString before = State();
    const std::pair<const char *, QString> refused[] = {
        {"exec PRO_SAVENEWCLIENTCASH 'c1','s1','u2'", NewMemberCashText::NotCreator},
        {"exec PRO_SAVENEWCLIENTCASH 'c1','s1',''", NewMemberCashText::NotCreator},
        {"exec PRO_SAVENEWCLIENTCASH 'c2','s1','u1'", NewMemberCashText::NotCreator},
        {"exec PRO_SAVENEWCLIENTCASH '-1','s1','-1'", MemberCheckText::WalkIn},
        {"exec PRO_SAVENEWCLIENTCASH 'nobody','s1','u1'", ConsumptionText::UnknownMember},
        {"exec PRO_SAVENEWCLIENTCASH 'c1','nowhere','u1'", ConsumptionText::UnknownShop},
    };
    for (const auto &[call, text] : refused) {
        EXPECT_EQ(Refusal(QString::fromUtf8(call)), text) << call;
        EXPECT_EQ(State(), before) << call;
    }
}
