/*
 * Checks timers that tick on their own thread or on the main thread: spacing of ticks, restarts,
 * error reports, destruction at awkward moments, and lists that own timers. Handlers record into a
 * TickLog or atomics while the test serves events, which main-thread ticks depend on; a few tests
 * sleep without serving events to keep a hand-over pending. Tick times are checked against lower
 * bounds, since a loaded machine can delay a tick. Logs and counters are declared before the
 * timers that use them, so they are destroyed later.
 */
#include "core/ThreadTimer.h"

#include "common/ErrorRecorder.h"
#include "core/Exception.h"
#include "core/Hooks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using testutil::ErrorRecorder;

namespace {

bool OnMainThread()
{
    return gettid() == getpid();
}

// Tick times (ms since the clock's start) and the threads they came on.
class TickLog
{
public:
    // Now() and the tick times share this clock, so they can be subtracted from each other.
    TickLog() { FClock.start(); }

    TNotifyEvent Handler()
    {
        // The handler keeps a pointer to the log, so the log must outlive the timer. Filling all
        // three vectors under one lock keeps index i of each describing the same tick.
        return [this](QObject *sender) {
            std::lock_guard lock(FLock);
            FTimes.push_back(FClock.elapsed());
            FSenders.push_back(sender);
            FOnMain.push_back(OnMainThread());
        };
    }
    int Count() const
    {
        std::lock_guard lock(FLock);
        return int(FTimes.size());
    }
    std::vector<qint64> Times() const
    {
        // The copy is made under the lock, so the caller can walk through it while ticks still
        // arrive.
        std::lock_guard lock(FLock);
        return FTimes;
    }
    std::vector<bool> OnMain() const
    {
        std::lock_guard lock(FLock);
        return FOnMain;
    }
    std::vector<QObject *> Senders() const
    {
        std::lock_guard lock(FLock);
        return FSenders;
    }
    // Needs no lock, because the clock is not changed after the constructor.
    qint64 Now() const { return FClock.elapsed(); }
    // Serves events (main-thread ticks need it) until n ticks have come.
    bool WaitFor(int n) const
    {
        // More than n ticks also satisfy the wait, so callers can rely on at least n entries but
        // not on an exact count. It gives up with false after 10 s.
        return QTest::qWaitFor([&] { return Count() >= n; }, 10000);
    }

private:
    mutable std::mutex FLock;
    QElapsedTimer FClock;
    std::vector<qint64> FTimes;
    std::vector<QObject *> FSenders;
    std::vector<bool> FOnMain;
};

} // namespace

// The parameter is the timer's useMainThread, so each test body covers both ways of ticking.
class ThreadTimerTicks : public testing::TestWithParam<bool>
{
};

TEST_P(ThreadTimerTicks, TheFirstTickComesOneIntervalAfterTheStartThenEveryInterval)
{
    const bool useMainThread = GetParam();
    TickLog log;
    TThreadTimer timer("Test.Timer", useMainThread, 150, log.Handler());
    QTest::qWait(200); // created stopped: nothing ticks
    EXPECT_EQ(log.Count(), 0);
    // Taken just before Start, so the measured gap cannot come out shorter than the real one. With
    // a start at 200 ms, the ticks may come no earlier than 350, 500 and 650.
    const qint64 started = log.Now();
    timer.Start();
    ASSERT_TRUE(log.WaitFor(3));
    timer.Stop();
    const auto times = log.Times();
    EXPECT_GE(times[0] - started, 150);
    EXPECT_GE(times[1] - times[0], 150);
    EXPECT_GE(times[2] - times[1], 150);
    for (bool onMain : log.OnMain())
        EXPECT_EQ(onMain, useMainThread);
    for (QObject *sender : log.Senders())
        EXPECT_EQ(sender, &timer);
}

INSTANTIATE_TEST_SUITE_P(OwnThreadAndMainThread, ThreadTimerTicks, testing::Bool());

TEST(ThreadTimer, StopBetweenTicksGivesNoFurtherTickAndStartWaitsAFullInterval)
{
    TickLog log;
    TThreadTimer timer("Test.Stop", false, 100, log.Handler());
    timer.Start();
    ASSERT_TRUE(log.WaitFor(2));
    // The second tick has just come and the next is about 100 ms away, so this stop falls between
    // ticks.
    timer.Stop();
    const int stoppedAt = log.Count();
    // Long enough for about four ticks of a timer that had not really stopped.
    QTest::qWait(400);
    EXPECT_EQ(log.Count(), stoppedAt);
    EXPECT_FALSE(timer.Enabled());

    const qint64 restarted = log.Now();
    timer.Start();
    timer.Start(); // a second start starts nothing twice
    ASSERT_TRUE(log.WaitFor(stoppedAt + 1));
    // Indexes count from zero, so the entry at stoppedAt is the first tick after the restart: with
    // two ticks before the stop it is Times()[2].
    EXPECT_GE(log.Times()[size_t(stoppedAt)] - restarted, 100);
    timer.Stop();
}

TEST(ThreadTimer, ANewIntervalStartsAnewWhileTheSameOneChangesNothing)
{
    TickLog log;
    TThreadTimer timer("Test.Interval", false, 5000, log.Handler());
    timer.Start();
    QTest::qWait(100);
    const qint64 changed = log.Now();
    // The change meets a timer in the middle of its 5000 ms wait. The new interval counts from the
    // change, not from the first start: changed at 100 ms, the tick may come no earlier than 400.
    timer.SetInterval(300);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 300);
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_GE(log.Times()[0] - changed, 300);

    // Restart: the next tick comes one full interval from now.
    const qint64 restarted = log.Now();
    timer.Restart();
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_GE(log.Times()[1] - restarted, 300);
    timer.Stop();
}

TEST(ThreadTimer, IntervalZeroTicksOnlyWhenAllowed)
{
    TickLog log;
    TThreadTimer timer("Test.Zero", false, 0, log.Handler());
    timer.Start();
    // Enabled tells that the timer was started, not that it ticks: with interval zero it is
    // enabled and idle.
    EXPECT_TRUE(timer.Enabled());
    QTest::qWait(200);
    EXPECT_EQ(log.Count(), 0);

    timer.Stop();
    timer.SetAllowZero(true);
    timer.Start();
    ASSERT_TRUE(log.WaitFor(50));
    timer.Stop();

    // An enabled but idle timer starts when it gets an interval that may run.
    TickLog later;
    TThreadTimer idle("Test.Idle", false, 0, later.Handler());
    idle.Start();
    // No second Start is needed: the timer is already enabled and begins ticking as soon as the
    // interval permits.
    idle.SetInterval(50);
    EXPECT_TRUE(later.WaitFor(1));
}

namespace {
// One error route: how the timer is set up, whether reporting is switched on, and whether a report
// is then expected. Name becomes the suffix of the test's name.
struct RaiseCase
{
    const char *Name;
    bool UseMainThread;
    bool NoDebug;
    bool Active;
    bool Reported;
};

// The hook gets the address of a plain function, which cannot capture the test parameter, so the
// value passes through this global.
bool gActive = true;
bool ActiveSwitch()
{
    return gActive;
}
} // namespace

class ThreadTimerErrors : public testing::TestWithParam<RaiseCase>
{
};

TEST_P(ThreadTimerErrors, ARaisingHandlerIsReportedAsTheTimersAndTheTimerKeepsTicking)
{
    const RaiseCase c = GetParam();
    ErrorRecorder errors;
    gActive = c.Active;
    Hooks::SetErrorActive(&ActiveSwitch);
    std::atomic<int> ticks{0};
    TThreadTimer timer(
        "Test.Raising", c.UseMainThread, 30,
        [&](QObject *) {
            // Non-standard exceptions, too, never end the thread or the process.
            if (++ticks % 2)
                throw Exception("tick failed");
            throw 7;
        },
        c.NoDebug);
    timer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 4; }, 10000));
    timer.Stop();
    // ticks is counted before the throw, so the last report may lag behind the count. The pause
    // lets it arrive while the switch is still installed.
    QTest::qWait(50);
    Hooks::SetErrorActive(nullptr);
    if (!c.Reported) {
        EXPECT_EQ(errors.Count(), 0);
        return;
    }
    const auto reports = errors.Reports();
    // At least four, because further ticks can land between the end of the wait and Stop.
    ASSERT_GE(reports.size(), 4);
    EXPECT_EQ(reports[0].Message, "tick failed");
    EXPECT_EQ(reports[1].Message, "(unknown)");
    for (const auto &report : reports) {
        EXPECT_EQ(report.Details, QStringList{"DebugTimer: Test.Raising"});
        // The report is made by the timer's thread, where the tick came back.
        EXPECT_FALSE(report.OnMainThread);
    }
}

// Each later case differs from the first in one setting. NoDebug silences this timer alone, while
// ReportingOff silences it through the global switch.
INSTANTIATE_TEST_SUITE_P(Routes, ThreadTimerErrors,
                         testing::Values(RaiseCase{"OwnThread", false, false, true, true},
                                         RaiseCase{"MainThread", true, false, true, true},
                                         RaiseCase{"NoDebug", false, true, true, false},
                                         RaiseCase{"ReportingOff", false, false, false, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(ThreadTimer, AnUnnamedTimerReportsAsTheWorkerThread)
{
    ErrorRecorder errors;
    std::atomic<bool> raised{false};
    TThreadTimer timer("", false, 20, [&](QObject *) {
        // exchange returns the previous value, so the first tick raises and later ones do not; the
        // count stays at one while the timer goes on.
        if (!raised.exchange(true))
            throw Exception("unnamed");
    });
    timer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.Count() == 1; }));
    timer.Stop();
    EXPECT_EQ(errors.Reports()[0].Details, QStringList{"DebugTimer: ThreadTimer.WorkerThread"});
}

TEST(ThreadTimer, DestroyingATimerFromInsideItsOwnTickIsClean)
{
    for (const bool useMainThread : {false, true}) {
        std::atomic<int> ticks{0};
        std::atomic<bool> destroyed{false};
        // Created without a handler because the handler needs the timer's address, which exists
        // only after construction.
        auto *timer = new TThreadTimer("Test.SelfDestroy", useMainThread, 20, nullptr);
        timer->SetOnTimer([&, timer](QObject *sender) {
            ++ticks;
            EXPECT_EQ(sender, timer);
            // Here the destructor runs inside the tick. If it waited for the running tick to end,
            // it would wait for itself.
            delete timer;
            destroyed = true;
        });
        timer->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed.load(); }, 10000));
        // Room for several 20 ms intervals, so a tick that outlived the timer would raise the
        // count above one.
        QTest::qWait(150);
        EXPECT_EQ(ticks, 1) << useMainThread;
    }
}

TEST(ThreadTimer, DestroyingATimerWaitsForTheTickRunningOnItsThread)
{
    std::atomic<bool> inTick{false};
    std::atomic<bool> tickDone{false};
    auto timer = std::make_unique<TThreadTimer>("Test.Busy", false, 10, [&](QObject *) {
        inTick = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tickDone = true;
    });
    timer->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inTick.load(); }));
    // The tick is still asleep at this point. If the destructor returned early, tickDone would be
    // false, and the tick would go on using locals of a test that may have ended.
    timer.reset();
    EXPECT_TRUE(tickDone);
}

TEST(ThreadTimer, DestroyingATimerWhoseTickWaitsForTheMainThreadDoesNotDeadlock)
{
    std::atomic<bool> inTick{false};
    std::atomic<bool> synchronized{false};
    auto timer = std::make_unique<TThreadTimer>("Test.Waiting", false, 10, [&](QObject *) {
        inTick = true;
        // Gives the main thread time to enter the destructor before the hand-over is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TThreadTimer::Synchronize([&] { synchronized = true; });
    });
    timer->Start();
    // Not serving events: the tick's hand-over can only run inside the destructor.
    while (!inTick)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The destructor waits for the tick while the tick waits for the main thread. Unless the
    // destructor serves hand-overs while it waits, neither can go on.
    timer.reset();
    EXPECT_TRUE(synchronized);
}

TEST(ThreadTimer, AMainThreadTickPendingWhenTheTimerIsDestroyedNeverRuns)
{
    std::atomic<int> ticks{0};
    auto timer =
        std::make_unique<TThreadTimer>("Test.Pending", true, 10, [&](QObject *) { ++ticks; });
    timer->Start();
    // Not serving events: the first tick waits for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timer.reset();
    // Serves whatever is still pending: a tick left over from the destroyed timer would run now
    // and be counted.
    QTest::qWait(50);
    EXPECT_EQ(ticks, 0);
}

TEST(ThreadTimer, TimerSynchronizeRunsOnTheMainThreadAndPassesTheErrorBack)
{
    ErrorRecorder errors;
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> caught{false};
    std::atomic<bool> done{false};
    TThreadTimer timer("Test.Sync", false, 20, [&](QObject *) {
        // The timer keeps ticking until Stop, so later ticks must not repeat the work. done is set
        // last, so once the test sees it the other flags are final.
        if (done)
            return;
        TThreadTimer::Synchronize([&] { ranOnMain = OnMainThread(); });
        try {
            // Unlike TThreadUtil::Synchronize, which reports the exception itself when called from
            // a worker, this one throws it back into the tick. The handler catches it, so no
            // report is made.
            TThreadTimer::Synchronize([] { throw Exception("back"); });
        } catch (const Exception &) {
            caught = true;
        }
        done = true;
    });
    timer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }));
    timer.Stop();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(caught);
    EXPECT_EQ(errors.Count(), 0);
}

TEST(ThreadTimers, TheListSwitchesAndOwnsItsTimers)
{
    TickLog log;
    {
        TThreadTimers timers;
        // The list owns the timers it creates: the pointers must not be deleted here and are
        // invalid once the block ends.
        TThreadTimer *a = timers.NewTimer("Test.A", false, 30, log.Handler());
        TThreadTimer *b = timers.NewTimer("Test.B", true, 30, log.Handler());
        EXPECT_EQ(timers.Count(), 2);
        EXPECT_EQ(timers.Items(1), b);
        timers.SetEnabled(true);
        EXPECT_TRUE(timers.Enabled());
        EXPECT_TRUE(a->Enabled() && b->Enabled());
        // Both timers write into the same log, so four is the sum of their ticks.
        ASSERT_TRUE(log.WaitFor(4));
        timers.SetEnabled(false);
        EXPECT_FALSE(a->Enabled() || b->Enabled());
        // Switched on again so that the list is destroyed with its timers running.
        timers.SetEnabled(true);
    }
    // Freed with the list, while running: nothing ticks any more.
    const int count = log.Count();
    QTest::qWait(150);
    EXPECT_EQ(log.Count(), count);
}

TEST(ThreadTimers, StopAllTimersStopsEveryExistingTimer)
{
    TickLog log;
    TThreadTimer first("Test.First", false, 30, log.Handler());
    TThreadTimers list;
    TThreadTimer *second = list.NewTimer("Test.Second", true, 30, log.Handler());
    first.Start();
    second->Start();
    ASSERT_TRUE(log.WaitFor(2));
    // A static call that reaches the timer standing alone as well as the one owned by a list.
    TThreadTimers::StopAllTimers();
    EXPECT_FALSE(first.Enabled());
    EXPECT_FALSE(second->Enabled());
    QTest::qWait(30); // a tick already under way may still land
    const int count = log.Count();
    QTest::qWait(150);
    EXPECT_EQ(log.Count(), count);
}

TEST(ThreadTimer, PropertiesKeepTheirValues)
{
    TThreadTimer timer("Test.Props", false, 100, nullptr, true);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.AllowZero());
    EXPECT_FALSE(timer.NoDebug()); // the property does not reflect ANoDebug
    EXPECT_EQ(timer.ThreadPriority(), TThreadPriority::tpNormal);
    timer.SetThreadPriority(TThreadPriority::tpLowest);
    EXPECT_EQ(timer.ThreadPriority(), TThreadPriority::tpLowest);
    timer.SetUseMainThread(true);
    EXPECT_TRUE(timer.UseMainThread());
    // A timer without a handler ticks harmlessly.
    timer.SetInterval(10);
    timer.Start();
    // The timer now ticks on the main thread, so its ticks need events served; at 10 ms several
    // fall into this wait.
    QTest::qWait(50);
    timer.Stop();
}
