// Failed password checks wait per peer and per subject. A session with its
// checks' answers waiting is refused unchecked whatever it checks; an
// address only for the subject it failed, so another operator behind it is
// checked; another peer's failed check of the same subject waits at most
// the cap, and a right check is never held.
#include "platform/base/CheckPace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using CheckPace::Clock;
using CheckPace::PeerKind;

// One check of the subject by the peer: whether it was granted, and when
// its answer may go (none: at once).
struct Outcome {
    bool granted = false;
    std::optional<Clock::time_point> answerAt;
};

Outcome Check(const QString &peer, PeerKind kind, const QString &subject, bool matched)
{
    const CheckPace::PeerScope scope(peer, kind);
    const CheckPace::AnswerHolding holding;
    CheckPace::Turn turn(subject);
    const bool granted = turn.Granted();
    turn.End(matched);
    return {granted, CheckPace::AnswerHolding::Until()};
}

// Fails kMostWaitingTurns checks of the subject; when the first answer goes.
Clock::time_point FailUntilHeld(const QString &peer, PeerKind kind, const QString &subject)
{
    std::optional<Clock::time_point> firstAnswer;
    for (int i = 0; i < CheckPace::kMostWaitingTurns; ++i) {
        const Outcome failed = Check(peer, kind, subject, false);
        EXPECT_TRUE(failed.granted) << i;
        EXPECT_TRUE(failed.answerAt) << i;
        firstAnswer = firstAnswer.value_or(failed.answerAt.value_or(Clock::now()));
    }
    return *firstAnswer;
}

// A right check answered at once, and a wrong one waiting at most `cap`.
void ExpectCheckedAsUsual(const Outcome &right, const Outcome &wrong, std::chrono::milliseconds cap)
{
    EXPECT_TRUE(right.granted);
    EXPECT_FALSE(right.answerAt);
    EXPECT_TRUE(wrong.granted);
    ASSERT_TRUE(wrong.answerAt);
    EXPECT_LE(*wrong.answerAt - Clock::now(), cap);
}

}   // namespace

TEST(CheckPaceTest, ASessionWithItsAnswersWaitingIsRefusedWhateverItChecksAndAnotherSessionNever)
{
    const Clock::time_point firstAnswer = FailUntilHeld("session 1", PeerKind::Session, "DB/member/M1");
    for (const char *subject : {"DB/member/M1", "DB/member/M2", "DB/-1"}) {
        const Outcome refused = Check("session 1", PeerKind::Session, subject, true);
        // Checked only when the first answer had gone already (a stalled machine).
        if (Clock::now() < firstAnswer) {
            EXPECT_FALSE(refused.granted) << subject;
        }
        EXPECT_FALSE(refused.answerAt) << subject;
    }
    // Another session's right check of the same member is answered at once,
    // its wrong one waits at most the cap on the guesses' account.
    ExpectCheckedAsUsual(Check("session 2", PeerKind::Session, "DB/member/M1", true),
                         Check("session 3", PeerKind::Session, "DB/member/M1", false), CheckPace::kSubjectCap);
}

// Tills share their router's address with whoever guesses there: his
// guesses of one operator refuse only that operator's logins from there.
TEST(CheckPaceTest, AnAddressIsRefusedOnlyTheSubjectItFailed)
{
    const Clock::time_point firstAnswer = FailUntilHeld("10.0.0.1", PeerKind::Address, "DB/-1");
    const Outcome same = Check("10.0.0.1", PeerKind::Address, "DB/-1", true);
    if (Clock::now() < firstAnswer) {
        EXPECT_FALSE(same.granted);
    }
    // Another operator behind the address logs in at once; his mistyped
    // login waits at most the address's own pause.
    ExpectCheckedAsUsual(Check("10.0.0.1", PeerKind::Address, "DB/105", true),
                         Check("10.0.0.1", PeerKind::Address, "DB/106", false), CheckPace::kPeerCap);
    // The same operator's account of another database (another cloud
    // account) is another subject.
    EXPECT_TRUE(Check("10.0.0.1", PeerKind::Address, "OTHERDB/-1", true).granted);
}

// One subject's failures by one peer wait one after the other, each longer:
// the pace a guesser of one password meets.
TEST(CheckPaceTest, FailuresOfOneSubjectWaitLongerEachTime)
{
    std::optional<Clock::time_point> previous;
    for (int i = 1; i <= 3; ++i) {
        const Clock::time_point before = Clock::now();
        const Outcome failed = Check("session 4", PeerKind::Session, "DB/member/M4", false);
        ASSERT_TRUE(failed.answerAt) << i;
        EXPECT_GE(*failed.answerAt - std::max(before, previous.value_or(before)), i * CheckPace::kPausePerFailure) << i;
        previous = failed.answerAt;
    }
}

// An unknown name is a subject like any other: its failures wait as a
// known operator's do.
TEST(CheckPaceTest, UnknownNamesWaitAsKnownOnes)
{
    const Clock::time_point start = Clock::now();
    for (const auto &[peer, subject] : {std::pair{"10.0.1.1", "DB/-1"}, std::pair{"10.0.1.2", "DB/?NOBODY"}}) {
        const Outcome failed = Check(peer, PeerKind::Address, subject, false);
        EXPECT_TRUE(failed.granted) << subject;
        ASSERT_TRUE(failed.answerAt) << subject;
        EXPECT_GE(*failed.answerAt - start, CheckPace::kPausePerFailure) << subject;
    }
}

// Tills behind one address logging in together are checked side by side:
// only failed answers still waiting refuse.
TEST(CheckPaceTest, RightChecksRunningSideBySideAreNeverRefused)
{
    const CheckPace::PeerScope scope(QStringLiteral("10.0.2.1"), PeerKind::Address);
    std::vector<std::unique_ptr<CheckPace::Turn>> turns;
    for (int till = 0; till < 2 * CheckPace::kMostWaitingTurns; ++till) {
        turns.push_back(std::make_unique<CheckPace::Turn>(QStringLiteral("DB/T%1").arg(till % 2)));
        EXPECT_TRUE(turns.back()->Granted()) << till;
    }
    for (const auto &turn : turns)
        turn->End(true);
}
