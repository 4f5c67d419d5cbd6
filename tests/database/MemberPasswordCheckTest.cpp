// Members' passwords on the shipped database: whatever is written to
// PASSWORD is hashed unless it is the stored value written back; the check
// is slowed per member row, however its ID is spelled, and a session past
// its bound is refused with its own text.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/CheckPace.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using CheckPace::Clock;

class MemberPasswordCheckTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Db().execute(
            QStringLiteral("update T_F_ACCOPT set VALUE='init' where NAME='ClientPass' "
                           "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('m1', 'C1', 'Ann', 'abc') "
                           "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('m2', 'C2', 'Bo', 'xyz')"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    QString Stored(const QString &member)
    {
        return Scalar(QStringLiteral("select PASSWORD from T_L_CLIENT where ID='%1'").arg(member));
    }

    // One check by a session of its own unless one is named; MATCHED and
    // MSG, and when its answer may go.
    struct Answer {
        int matched = -1;
        QString message;
        std::optional<Clock::time_point> answerAt;
    };
    Answer Check(const QString &member, const QString &typed, const QString &session = {})
    {
        const CheckPace::PeerScope peer(session.isEmpty() ? QUuid::createUuid().toString() : session,
                                        CheckPace::PeerKind::Session);
        const CheckPace::AnswerHolding holding;
        const ResultSet rows = Db().query(
            QStringLiteral("exec PRO_CHECKCLIENTPASS %1, %2").arg(QuotedStr(member), QuotedStr(typed)));
        return {rows.rows.value(0).value(0).toInt(), rows.rows.value(0).value(1).toString(),
                CheckPace::AnswerHolding::Until()};
    }
};

}   // namespace

TEST_F(MemberPasswordCheckTest, EveryNewTextIsHashedAndTheStoredOneWrittenBackStays)
{
    const QString hashOfAbc = Stored("m1");
    ASSERT_TRUE(hashOfAbc.startsWith("pbkdf2-sha256$"));
    EXPECT_EQ(Check("m1", "ABC ").matched, 1);

    // A text shaped like a hash (here another member's stored one, or one
    // asking ten million iterations) is a password like any other.
    const QString hashShaped = QStringLiteral("pbkdf2-sha256$10000000$AAAAAAAAAAAAAAAAAAAAAA==$") + QString(43, 'A')
                               + QLatin1Char('=');
    for (const QString &written : {Stored("m2"), hashShaped}) {
        Db().execute(QStringLiteral("update T_L_CLIENT set PASSWORD=:p where ID='m1'"),
                     {{QStringLiteral("p"), written}});
        EXPECT_NE(Stored("m1"), written);
        EXPECT_EQ(Check("m1", written).matched, 1) << written.toStdString();
        EXPECT_EQ(Check("m1", "xyz").matched, 0);
    }
    Db().execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('m3', 'C3', 'Cy', :p)"),
                 {{QStringLiteral("p"), hashShaped}});
    EXPECT_NE(Stored("m3"), hashShaped);
    EXPECT_EQ(Check("m3", hashShaped).matched, 1);

    const QString kept = Stored("m1");
    Db().execute(QStringLiteral("update T_L_CLIENT set PASSWORD=PASSWORD, NAME='Ann B' where ID='m1'"));
    Db().execute(QStringLiteral("update T_L_CLIENT set PASSWORD=:p where ID='m1'"), {{QStringLiteral("p"), kept}});
    EXPECT_EQ(Stored("m1"), kept);

    // No password given: the account's initial one; an empty one stays empty.
    Db().execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME) values('m4', 'C4', 'Di') "
                                "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('m5', 'C5', 'Ed', '')"));
    EXPECT_EQ(Check("m4", "INIT").matched, 1);
    EXPECT_EQ(Stored("m5"), "");
    EXPECT_EQ(Check("m5", "").matched, 1);
}

// Spellings of one ID find one member row and share its pace: the second
// session's failure already waits as a second failure of that member.
TEST_F(MemberPasswordCheckTest, SpellingsOfAnIdShareOneMembersPace)
{
    for (const QStringList &spellings : {QStringList{"m1", "M1", " m1 "}, QStringList{"nobody", "NOBODY", "NoBody "}}) {
        for (qsizetype i = 0; i < spellings.size(); ++i) {
            const Clock::time_point before = Clock::now();
            const Answer failed = Check(spellings[i], "wrong");
            EXPECT_EQ(failed.matched, 0);
            EXPECT_TRUE(failed.message.isEmpty());
            ASSERT_TRUE(failed.answerAt);
            EXPECT_GE(*failed.answerAt - before, i == 0 ? CheckPace::kPausePerFailure : CheckPace::kSubjectCap)
                << spellings[i].toStdString();
        }
    }
    EXPECT_EQ(Check("M1", "abc").matched, 1);
}

// A session's own failures past the bound refuse its further checks,
// whatever member they name, with their own text; another session's right
// check goes on.
TEST_F(MemberPasswordCheckTest, ASessionPastItsBoundIsRefusedWithItsOwnText)
{
    const QString session = QUuid::createUuid().toString();
    for (int i = 0; i < CheckPace::kMostWaitingTurns; ++i)
        EXPECT_EQ(Check("m1", QStringLiteral("guess%1").arg(i), session).matched, 0);
    const Answer refused = Check("m2", "xyz", session);
    EXPECT_EQ(refused.matched, 0);
    EXPECT_EQ(refused.message, CheckPace::kRefusedText);
    EXPECT_FALSE(refused.answerAt);
    const Answer other = Check("m1", "abc");
    EXPECT_EQ(other.matched, 1);
    EXPECT_TRUE(other.message.isEmpty());
}

// A file of an older program kept texts shaped like a hash as written: its
// triggers are replaced when it is opened.
TEST_F(MemberPasswordCheckTest, AnOlderFileHashesEveryNewTextOnceOpened)
{
    Db().executeNative(QStringLiteral(
        "DROP TRIGGER T_L_CLIENT_PASSWORD_CHANGED; "
        "CREATE TRIGGER T_L_CLIENT_PASSWORD_CHANGED AFTER UPDATE OF PASSWORD ON T_L_CLIENT "
        "WHEN NEW.PASSWORD <> '' AND NEW.PASSWORD NOT LIKE 'pbkdf2-sha256$%' BEGIN "
        "UPDATE T_L_CLIENT SET PASSWORD = pwdencrypt(upper(rtrim(NEW.PASSWORD, ' '))) WHERE ID = NEW.ID; END;"));
    MainConn->Close();
    OpenStandaloneMainConn();
    const QString written = Stored("m2");
    Db().execute(QStringLiteral("update T_L_CLIENT set PASSWORD=:p where ID='m1'"), {{QStringLiteral("p"), written}});
    EXPECT_NE(Stored("m1"), written);
    EXPECT_EQ(Check("m1", written).matched, 1);
}
