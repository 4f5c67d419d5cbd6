/*
 * Drives CheckPace into refusing a peer: checks granted under an AnswerHolding are ended failed
 * and their Until() times kept, until enough still wait. RefusingPace does this for a fresh
 * workstation peer and keeps its scope for its lifetime.
 */
#include "support/RefusingPace.h"

#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using CheckPace::Clock;

void FailUntilRefusing(const QString &peer, CheckPace::PeerKind kind, const QString &subject)
{
    // The pauses grow with each failure, so this ends within seconds.
    const CheckPace::PeerScope scope(peer, kind);
    const std::chrono::seconds ahead(1);
    std::deque<Clock::time_point> waiting;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    // Returns once at least kMostWaitingTurns held answers are pending and the earliest of them
    // lasts at least one more second; after 60 s it fails the test.
    while (Clock::now() < deadline) {
        // Held answers whose time has passed no longer count toward the bound.
        std::erase_if(waiting, [](Clock::time_point at) { return at <= Clock::now(); });
        if (std::ssize(waiting) >= CheckPace::kMostWaitingTurns
            && *std::min_element(waiting.cbegin(), waiting.cend()) >= Clock::now() + ahead)
            return;
        const CheckPace::AnswerHolding holding;
        CheckPace::Turn turn(subject);
        if (turn.Granted()) {
            turn.End(false);
            waiting.push_back(*CheckPace::AnswerHolding::Until());
        } else {
            // Until the next held answer goes.
            const Clock::time_point next = waiting.empty() ? Clock::now()
                                                           : *std::min_element(waiting.cbegin(), waiting.cend());
            // A refused turn waits, for at most one second, until the earliest held answer lapses,
            // then tries again.
            static_cast<void>(QTest::qWaitFor([next] { return Clock::now() >= next; }, 1000));
        }
    }
    ADD_FAILURE() << "the checks were never refused";
}

// The peer name carries a fresh UUID, so failures another test caused for another workstation are
// not counted.
RefusingPace::RefusingPace()
    : peer_(QStringLiteral("test workstation ") + QUuid::createUuid().toString()),
      scope_(peer_, CheckPace::PeerKind::Session)
{
    FailUntilRefusing(peer_, CheckPace::PeerKind::Session, QStringLiteral("TEST/guessed"));
}
