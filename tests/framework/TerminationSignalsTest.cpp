#include "framework/TerminationSignals.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> gEarlierHandlerCalls{0};

void EarlierHandler(int)
{
    ++gEarlierHandlerCalls;
}

// Serves events until Seen holds Wanted signals or five seconds have passed.
bool WaitFor(const QList<int> &Seen, int Wanted)
{
    QElapsedTimer Clock;
    Clock.start();
    while (Seen.size() < Wanted && Clock.elapsed() < 5000)
        QTest::qWait(10);
    return Seen.size() >= Wanted;
}

} // namespace

TEST(TerminationSignals, EachSignalReachesTheHandlerOnTheMainThreadAndTheOldDispositionReturns)
{
    struct sigaction Earlier
    {
    };
    Earlier.sa_handler = &EarlierHandler;
    sigemptyset(&Earlier.sa_mask);
    struct sigaction SavedTerm, SavedInt;
    sigaction(SIGTERM, &Earlier, &SavedTerm);
    sigaction(SIGINT, &Earlier, &SavedInt);
    gEarlierHandlerCalls = 0;
    {
        QList<int> Seen;
        const TTerminationSignals Signals([&Seen](int Signal) { Seen << Signal; });
        // Only one hand-over at a time: a second would steal the first one's signals.
        EXPECT_THROW(TTerminationSignals([](int) {}), Exception);
        std::raise(SIGTERM);
        std::raise(SIGINT);
        // Nothing runs inside the signal handler itself.
        EXPECT_TRUE(Seen.isEmpty());
        ASSERT_TRUE(WaitFor(Seen, 2));
        EXPECT_EQ(Seen, QList<int>({SIGTERM, SIGINT}));
        EXPECT_EQ(gEarlierHandlerCalls, 0);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(gEarlierHandlerCalls, 1);
    sigaction(SIGTERM, &SavedTerm, nullptr);
    sigaction(SIGINT, &SavedInt, nullptr);
}
