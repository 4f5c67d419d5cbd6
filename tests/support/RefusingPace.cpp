#include "support/RefusingPace.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <thread>

namespace {

using CheckPace::Clock;

// Fails checks of one subject until the answers still waiting refuse the
// next check and the first of them goes no sooner than `ahead` from now.
// The pauses grow with each failure, so this ends within seconds.
void FailUntilRefusing(std::chrono::milliseconds ahead)
{
    std::deque<Clock::time_point> waiting;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        std::erase_if(waiting, [](Clock::time_point at) { return at <= Clock::now(); });
        if (std::ssize(waiting) >= CheckPace::kMostWaitingTurns
            && *std::min_element(waiting.cbegin(), waiting.cend()) >= Clock::now() + ahead)
            return;
        const CheckPace::AnswerHolding holding;
        CheckPace::Turn turn(QStringLiteral("TEST/guessed"));
        if (turn.Granted()) {
            turn.End(false);
            waiting.push_back(*CheckPace::AnswerHolding::Until());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));   // until the next answer goes
        }
    }
    ADD_FAILURE() << "the checks were never refused";
}

}   // namespace

RefusingPace::RefusingPace()
    : scope_(QStringLiteral("test workstation ") + QUuid::createUuid().toString(), CheckPace::PeerKind::Session)
{
    FailUntilRefusing(std::chrono::seconds(1));
}
