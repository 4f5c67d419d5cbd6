// Failed password checks wait per peer and per subject: a peer with its
// checks' answers waiting is refused unchecked, another peer never is, and
// his failed check of the same operator waits at most the cap.
#include "platform/base/CheckPace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using CheckPace::Clock;

// One check of the subject by the peer: whether it was granted, and when
// its answer may go (none: at once).
struct Outcome {
    bool granted = false;
    std::optional<Clock::time_point> answerAt;
};

Outcome Check(const QString &peer, const QString &subject, bool matched)
{
    const CheckPace::PeerScope scope(peer);
    const CheckPace::AnswerHolding holding;
    CheckPace::Turn turn(subject);
    const bool granted = turn.Granted();
    turn.End(matched);
    return {granted, CheckPace::AnswerHolding::Until()};
}

}   // namespace

TEST(CheckPaceTest, APeerWithItsAnswersWaitingIsRefusedUncheckedAndAnotherPeerNever)
{
    std::optional<Clock::time_point> firstAnswer;
    for (int i = 0; i < CheckPace::kMostWaitingTurns; ++i) {
        const Outcome failed = Check("10.0.0.1", "DB/-1", false);
        EXPECT_TRUE(failed.granted) << i;
        ASSERT_TRUE(failed.answerAt) << i;
        firstAnswer = firstAnswer.value_or(*failed.answerAt);
    }
    const Outcome fifth = Check("10.0.0.1", "DB/-1", true);
    // Checked only when the first answer had gone already (a stalled machine).
    if (Clock::now() < *firstAnswer) {
        EXPECT_FALSE(fifth.granted);
    }
    EXPECT_FALSE(fifth.answerAt);

    // Another peer's right check of the same operator is answered at once,
    // his wrong one waits at most the cap on the guesses' account.
    const Outcome right = Check("10.0.0.2", "DB/-1", true);
    EXPECT_TRUE(right.granted);
    EXPECT_FALSE(right.answerAt);
    const Outcome wrong = Check("10.0.0.3", "DB/-1", false);
    EXPECT_TRUE(wrong.granted);
    ASSERT_TRUE(wrong.answerAt);
    EXPECT_LE(*wrong.answerAt - Clock::now(), CheckPace::kSubjectCap);
}

// An unknown name is a subject like any other: its failures wait as a
// known operator's do.
TEST(CheckPaceTest, UnknownNamesWaitAsKnownOnes)
{
    const Clock::time_point start = Clock::now();
    for (const auto &[peer, subject] : {std::pair{"10.0.1.1", "DB/-1"}, std::pair{"10.0.1.2", "DB/?NOBODY"}}) {
        const Outcome failed = Check(peer, subject, false);
        EXPECT_TRUE(failed.granted) << subject;
        ASSERT_TRUE(failed.answerAt) << subject;
        EXPECT_GE(*failed.answerAt - start, CheckPace::kPausePerFailure) << subject;
    }
}

// Tills behind one address logging in together are checked side by side:
// only failed answers still waiting refuse a peer.
TEST(CheckPaceTest, RightChecksRunningSideBySideAreNeverRefused)
{
    const CheckPace::PeerScope scope(QStringLiteral("10.0.2.1"));
    std::vector<std::unique_ptr<CheckPace::Turn>> turns;
    for (int till = 0; till < 2 * CheckPace::kMostWaitingTurns; ++till) {
        turns.push_back(std::make_unique<CheckPace::Turn>(QStringLiteral("DB/T%1").arg(till)));
        EXPECT_TRUE(turns.back()->Granted()) << till;
    }
    for (const auto &turn : turns)
        turn->End(true);
}
