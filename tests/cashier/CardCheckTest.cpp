// The member checks in the database, by card text and by member, for every
// business code; the re-check before a save; member passwords kept as hashes.
#include "cashier/CardCheck.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "database/MemberRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDate>

namespace {

// Fixture that seeds one member for each refusal case on top of the shop database; the walk-in
// member '-1' is not inserted here, only updated.
class CardCheckTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // past is yesterday, so OLD has expired. ORD's end date is today, and Expected accepts ORD
        // for every code, so a membership ending today still counts as valid.
        const QString past = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // NC is a level with NOTCHARGE=1, used by NOCH. TWIN1 and TWIN2 share a mobile to force
        // the ambiguous case. MOB's mobile equals ORD's card code C100, to test which lookup wins.
        // %1 and %2 take today and yesterday.
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE) values('NC', N'不充值', 1) "
                           "insert into T_L_CLIENT(ID, CODE, CARDBACKNO, NAME, MOBILE, ISSTOP, BBACK, ENDDATE, "
                           "T_L_CLIENTLEVEL_ID) values"
                           "('ORD', 'C100', 'B100', N'普通', '13900000000', 0, 0, '%1', NULL),"
                           "('STOP', 'C200', 'B200', N'停用', '13900000002', 1, 0, NULL, NULL),"
                           "('BACK', 'C300', 'B300', N'退卡', '13900000003', 0, 1, NULL, NULL),"
                           "('OLD', 'C400', 'B400', N'过期', '13900000004', 0, 0, '%2', NULL),"
                           "('NOCH', 'C500', 'B500', N'不充值', '13900000005', 0, 0, NULL, 'NC'),"
                           "('TWIN1', 'C600', 'B600', N'双一', '13911112222', 0, 0, NULL, NULL),"
                           "('TWIN2', 'C700', 'B700', N'双二', '13911112222', 0, 0, NULL, NULL),"
                           "('MOB', 'C100X', 'B800', N'手机', 'C100', 0, 0, NULL, NULL)")
                .arg(today, past));
        // The walk-in member is marked stopped, yet Expected accepts it for GOODSCOST and
        // FASTCOST, so the walk-in rule must be applied before the stopped refusal.
        MainConn->Direct().execute(QStringLiteral("update T_L_CLIENT set ISSTOP=1 where ID='-1'"));
    }

    // The MSG of a check, or "<none>" when it gives no row.
    QString Check(const QString &sql)
    {
        const ResultSet result = MainConn->Direct().query(sql);
        if (result.rows.isEmpty())
            return QStringLiteral("<none>");
        // Every row a check returns must carry an empty PASSWORD, so the stored password never
        // comes back with the member data.
        EXPECT_TRUE(result.value(0, QStringLiteral("PASSWORD")).toString().isEmpty());
        return result.value(0, QStringLiteral("MSG")).toString();
    }
};

// The fifteen business codes; the first test checks each one against every seeded member.
const QStringList kCodes = {"GOODSCOST",  "FASTCOST",      "CHARGE",   "JCCHARGE",  "JCCOST",
                            "JSCOST",     "JFDH",          "BACKCARD", "AMTCHANGE", "JFCHANGE",
                            "CHANGESHOP", "CHANGEENDDATE", "MOVEAMT",  "JCCHANGE",  "EDITCLIENT"};

// The refusal the member gets for the code; empty accepts.
QString Expected(const QString &member, const QString &code)
{
    // The rules apply in this order. The walk-in customer may only do GOODSCOST and FASTCOST;
    // EDITCLIENT is then allowed for anyone; stopped and returned cards refuse every other code.
    // An expired card still allows CHANGEENDDATE and BACKCARD, and NOCH refuses only the two
    // top-up codes. For example, OLD with CHANGEENDDATE falls through every rule to an empty
    // answer.
    if (member == "-1")
        return code == "GOODSCOST" || code == "FASTCOST" ? QString() : MemberCheckText::WalkIn;
    if (code == "EDITCLIENT")
        return {};
    if (member == "STOP")
        return MemberCheckText::Stopped;
    if (member == "BACK")
        return MemberCheckText::Returned;
    if (member == "OLD" && code != "CHANGEENDDATE" && code != "BACKCARD")
        return MemberCheckText::Expired;
    if (member == "NOCH" && (code == "CHARGE" || code == "JCCHARGE"))
        return MemberCheckText::NoCharge;
    return {};
}

}   // namespace

// For 15 codes and 6 members this makes 90 checks by member id and 75 by card text; the walk-in
// member has no card entry.
TEST_F(CardCheckTest, EveryMemberByEveryBusinessCodeByIdAndByCard)
{
    // Each card text tries another key: the code C100, the back number B200, BACK's mobile, a code
    // padded with spaces that must be trimmed, and a plain code.
    const QHash<QString, QString> cards = {
        {"ORD", "C100"}, {"STOP", "B200"}, {"BACK", "13900000003"}, {"OLD", " C400 "}, {"NOCH", "C500"}};
    for (const QString &code : kCodes) {
        for (const QString member : {"ORD", "STOP", "BACK", "OLD", "NOCH", "-1"}) {
            const QString expected = Expected(member, code);
            EXPECT_EQ(Check(CheckCardIdSql(member, code, false)), expected)
                << member.toStdString() << " " << code.toStdString();
            if (cards.contains(member)) {
                EXPECT_EQ(Check(CheckCardSql(cards[member], code, false)), expected)
                    << member.toStdString() << " " << code.toStdString();
            }
        }
    }
}

TEST_F(CardCheckTest, TheCardNumberComesBeforeTheFaceNumberAndTheMobileAndAmbiguityIsRefused)
{
    const ResultSet byCode = MainConn->Direct().query(CheckCardSql("C100", "CHARGE", false));
    ASSERT_EQ(byCode.rows.size(), 1);
    EXPECT_EQ(byCode.value(0, "T_L_CLIENT_ID").toString(), "ORD");   // not MOB, whose mobile is C100
    EXPECT_EQ(byCode.value(0, "NAME").toString(), QStringLiteral("普通"));
    // Two members share this mobile, so the check answers with the ambiguity refusal instead of
    // picking one.
    EXPECT_EQ(Check(CheckCardSql("13911112222", "CHARGE", false)), MemberCheckText::Ambiguous);
    EXPECT_EQ(Check(CheckCardSql("nobody", "CHARGE", false)), "<none>");
    // Input made only of spaces counts as no input and gives no row.
    EXPECT_EQ(Check(CheckCardSql("   ", "CHARGE", false)), "<none>");
    // Quotes in the card text must be matched as plain text and find no member.
    EXPECT_EQ(Check(CheckCardSql("x' or '1'='1", "CHARGE", false)), "<none>");
    EXPECT_EQ(Check(CheckCardIdSql("nobody", "CHARGE", false)), "<none>");
    // MatchingMembersSql trims the input and lists every member that matches by any key, before
    // any precedence is applied.
    EXPECT_EQ(MainConn->Direct().query(MatchingMembersSql(" C100 ")).rows.size(), 2);   // ORD's card, MOB's mobile
}

// CheckCardId takes its business code from Param's ModalType. It returns false and puts the
// refusal text in message, or MSG_READFAIL when no member has that id.
TEST_F(CardCheckTest, CheckCardIdAnswersForTheCurrentBusinessCode)
{
    QString message;
    Param.Insert("ModalType", "CHARGE");
    EXPECT_TRUE(CheckCardId("ORD", message));
    EXPECT_FALSE(CheckCardId("NOCH", message));
    EXPECT_EQ(message, MemberCheckText::NoCharge);
    EXPECT_FALSE(CheckCardId("nobody", message));
    EXPECT_EQ(message, MSG_READFAIL);
    Param.Insert("ModalType", "GOODSCOST");
    EXPECT_TRUE(CheckCardId("-1", message));
}

TEST_F(CardCheckTest, OnlyTheCardDialogSendsCardInputAndOnlyWhenDeclared)
{
    // Before the fake procedure is registered, the true flag adds nothing to the call.
    EXPECT_EQ(CheckCardSql("C100", "CHARGE", true), "EXEC PRO_CHECKCARD 'C100','CHARGE'");
    // A database whose procedure declares @CARDINPUT; the real one comes back
    // for the tests that follow, as the fake refers to this test's variable.
    QVariant received;
    // The destructor registers the real member routines again when the test's scope ends,
    // whichever way the test leaves it.
    struct RealRoutinesBack {
        ~RealRoutinesBack() { RegisterMemberRoutines(RoutineCatalog::global().database(ShopDatabase::kName)); }
    } realRoutinesBack;
    // The fake adds @CARDINPUT after the two usual parameters and stores whatever it is called
    // with in received.
    RoutineCatalog::global()
        .database(ShopDatabase::kName)
        .addProcedure("PRO_CHECKCARD",
                      {{"@CODE", "NVARCHAR(50)"}, {"@MODALTYPE", "NVARCHAR(50)"}, {"@CARDINPUT", "INT", true, 0}},
                      [&](RoutineCall &call) { received = call.arg("@CARDINPUT"); });
    MainConn->Close();   // a connection learns the routines when it opens
    MainConn->Open();
    EXPECT_EQ(CheckCardSql("C100", "CHARGE", true), "EXEC PRO_CHECKCARD 'C100','CHARGE',1");
    EXPECT_EQ(CheckCardSql("C100", "CHARGE", false), "EXEC PRO_CHECKCARD 'C100','CHARGE'");
    // Only PRO_CHECKCARD was replaced, so the id check's call still gets no card-input argument.
    EXPECT_EQ(CheckCardIdSql("ORD", "CHARGE", true), "EXEC PRO_CHECKCARDID 'ORD','CHARGE'");
    // Running the text calls the fake, which must have received 1.
    MainConn->Direct().query(CheckCardSql("C100", "CHARGE", true));
    EXPECT_EQ(received.toInt(), 1);
}

TEST_F(CardCheckTest, PasswordsAreStoredAsHashesAndCheckedByTheDatabase)
{
    // The initial password is set both in the database option table and in AccOpt.
    MainConn->Direct().execute("update T_F_ACCOPT set VALUE='8888' where NAME='ClientPass'");
    AccOpt.Insert("ClientPass", "8888");
    // NEW has no password, so it gets the initial one; OWN's password has a trailing space; NONE's
    // is empty.
    MainConn->Direct().execute("insert into T_L_CLIENT(ID, CODE, NAME) values('NEW', 'C900', 'n') "
                               "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('OWN', 'C901', 'o', 'Secret ') "
                               "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('NONE', 'C902', 'e', '')");
    // A plain insert stores the password as a hash, not as typed.
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_CLIENT where ID='NEW'").startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_CLIENT where ID='OWN'").startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(HasInitialPassword("NEW"));
    EXPECT_FALSE(HasInitialPassword("OWN"));

    struct Case {
        const char *member;
        const char *entry;
        bool matches;
    };
    // Matching ignores case and trailing spaces ('secret  ' matches 'Secret '), but a missing
    // character fails. An empty stored password matches only an empty entry, an unknown member
    // never matches, and NEW matches the initial 8888.
    const Case cases[] = {{"OWN", "Secret", true}, {"OWN", "SECRET", true}, {"OWN", "secret  ", true},
                          {"OWN", "Secre", false}, {"OWN", "", false},      {"NONE", "", true},
                          {"NONE", "x", false},    {"nobody", "", false},   {"NEW", "8888", true}};
    for (const Case &c : cases)
        EXPECT_EQ(MemberPasswordVerdict(c.member, c.entry).matched, c.matches) << c.member << " '" << c.entry << "'";

    // A plain update is hashed as well. Looking for "hanged" rather than "Changed" rules out the
    // plain text stored in either case.
    MainConn->Direct().execute("update T_L_CLIENT set PASSWORD='Changed' where ID='OWN'");
    EXPECT_TRUE(MemberPasswordVerdict("OWN", "changed").matched);
    EXPECT_FALSE(Scalar("select PASSWORD from T_L_CLIENT where ID='OWN'").contains("hanged"));
}

TEST(SwipeRuleTest, MoreThan800MillisecondsIsTyped)
{
    // A gap of exactly 800 ms between the two times still counts as a swipe; 801 ms counts as
    // typed by hand.
    EXPECT_FALSE(IsTypedByHand(1000, 1800));
    EXPECT_TRUE(IsTypedByHand(1000, 1801));
}
