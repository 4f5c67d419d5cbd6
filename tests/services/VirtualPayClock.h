#pragma once
#include "PayTestSupport.h"

#include "services/PayFlow.h"

#include <QList>
#include <QTimer>

#include <chrono>

// Time that jumps: a pause is noted and passes at once, so a loop of
// minutes runs in the time its requests take.
class VirtualPayClock : public PayClock {
public:
    qint64 NowMs() const override { return now; }
    void After(int ms, QObject *context, std::function<void()> function) override
    {
        pauses << ms;
        now += ms;
        QTimer::singleShot(0, context, std::move(function));
    }

    qint64 now = 0;
    QList<int> pauses;
};

// The shop database against the fake peer, on a virtual clock, answers
// waited for 1.5 s, the administrator logged in.
class VirtualClockPayTest : public PayServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    VirtualPayClock clock;
};
