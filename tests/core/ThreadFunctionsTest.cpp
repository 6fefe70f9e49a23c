/*
 * Runs work through TThreadUtil and checks which thread it lands on, when the caller gets control
 * back and where its exceptions are reported. A worker's hand-overs need the main thread to serve
 * them, so the tests keep it inside RunWait or QTest::qWaitFor while work is under way. Results
 * come back through locals captured by reference, so a test has to outwait its work before it
 * returns. ErrorRecorder collects the reports and is created before anything raises.
 */
#include "core/Thread_Functions.h"

#include "common/ErrorRecorder.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using testutil::ErrorRecorder;

namespace {

bool OnMainThread()
{
    // On Linux the main thread's id equals the process id, which gives an answer independent of
    // TThreadUtil::IsMainThread.
    return gettid() == getpid();
}

// Spins on a worker until the condition holds (or 10 s have passed).
bool SpinUntil(const std::function<bool()> &condition)
{
    // Without a limit, a hand-over that never arrives would keep the worker spinning and RunWait
    // would never return; with it the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ThreadUtil, RunWaitServesTheWorkersHandOversWhileItWaits)
{
    std::atomic<bool> workRanOnWorker{false};
    std::atomic<bool> synchronizedOnMain{false};
    std::atomic<bool> queuedOnMain{false};
    // A plain bool is enough here: the worker writes it before it ends, and the test reads it
    // after RunWait has returned.
    bool queuedArrivedDuringWait = false;
    TThreadUtil::RunWait([&] {
        workRanOnWorker = !OnMainThread();
        // No spin follows this call, unlike Queue below: the result of Synchronize is expected to
        // be there without further waiting.
        TThreadUtil::Synchronize([&] { synchronizedOnMain = OnMainThread(); });
        TThreadUtil::Queue([&] { queuedOnMain = OnMainThread(); });
        // The queued call must arrive while this worker still runs.
        queuedArrivedDuringWait = SpinUntil([&] { return queuedOnMain.load(); });
    });
    EXPECT_TRUE(workRanOnWorker);
    EXPECT_TRUE(synchronizedOnMain);
    EXPECT_TRUE(queuedArrivedDuringWait);
}

TEST(ThreadUtil, RunWaitServesOtherEventsAndReturnsOnlyAfterTheWork)
{
    bool timerFired = false;
    QObject scope;
    // A zero timer still needs an event loop to fire, and the only one in this test is the one
    // inside RunWait.
    QTimer::singleShot(0, &scope, [&] { timerFired = true; });
    std::atomic<bool> done{false};
    TThreadUtil::RunWait([&] {
        // The pause makes an early return visible: RunWait would come back with done still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(timerFired);
}

TEST(ThreadUtil, ExceptionsOfTheWorkAreReportedAndRunWaitReturns)
{
    // One raiser for each kind of exception: the project's own, a standard one, and a bare int,
    // which carries no text and is therefore reported as "(unknown)".
    const std::vector<std::function<void()>> raisers = {
        [] { throw Exception("platform"); },
        [] { throw std::runtime_error("standard"); },
        [] { throw 42; },
    };
    const QStringList messages = {"platform", "standard", "(unknown)"};
    ErrorRecorder errors;
    // Each RunWait ends before the next starts, so the reports arrive in the order of the raisers
    // and can be compared by index. An exception that escaped RunWait would fail the test here.
    for (const auto &raise : raisers)
        TThreadUtil::RunWait(raise);
    ASSERT_EQ(errors.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto report = errors.Reports().at(i);
        EXPECT_EQ(report.Details, QStringList{"DebugThread: TThreadUtil.PerformThread"});
        EXPECT_EQ(report.Message, messages.at(i));
        EXPECT_FALSE(report.OnMainThread);
    }
}

TEST(ThreadUtil, HandOverExceptionsAreReportedOnTheMainThreadNotPassedBack)
{
    ErrorRecorder errors;
    std::atomic<bool> workerWentOn{false};
    std::atomic<bool> queuedRan{false};
    TThreadUtil::RunWait([&] {
        // If this exception came back to the worker, the rest of the lambda would be skipped and
        // workerWentOn would stay false.
        TThreadUtil::Synchronize([] { throw Exception("in synchronize"); });
        TThreadUtil::Queue([&] {
            queuedRan = true;
            throw Exception("in queue");
        });
        SpinUntil([&] { return queuedRan.load(); });
        workerWentOn = true;
    });
    EXPECT_TRUE(workerWentOn);
    // queuedRan is set before the queued call throws, so RunWait may return before that second
    // report exists. The count has to be waited for, not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.Count() == 2; }));
    const auto reports = errors.Reports();
    EXPECT_EQ(reports.at(0).Details, QStringList{"DebugThread: TThreadUtil.Synchronize"});
    EXPECT_EQ(reports.at(0).Message, "in synchronize");
    EXPECT_EQ(reports.at(1).Details, QStringList{"DebugThread: TThreadUtil.Queue"});
    EXPECT_EQ(reports.at(1).Message, "in queue");
    EXPECT_TRUE(reports.at(0).OnMainThread);
    EXPECT_TRUE(reports.at(1).OnMainThread);
}

TEST(ThreadUtil, OnTheMainThreadSynchronizeRunsInPlaceAndRaisesToTheCaller)
{
    ErrorRecorder errors;
    bool ran = false;
    TThreadUtil::Synchronize([&] { ran = true; });
    // No events are served between the call and this check, so the work must have run inside
    // Synchronize itself.
    EXPECT_TRUE(ran);
    EXPECT_THROW(TThreadUtil::Synchronize([] { throw Exception("to caller"); }), Exception);
    // Queue on the main thread also runs at once, but reports its error.
    bool queued = false;
    TThreadUtil::Queue([&] {
        queued = true;
        throw Exception("reported");
    });
    EXPECT_TRUE(queued);
    // A count of one also shows that the exception thrown to the caller above was not reported as
    // well.
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Reports().at(0).Details, QStringList{"DebugThread: TThreadUtil.Queue"});
}

TEST(ThreadUtil, RunWithADelayStartsTheWorkNoEarlierThanTheDelay)
{
    QElapsedTimer clock;
    clock.start();
    // Zero would be a valid elapsed time, so -1 marks work that has not started.
    std::atomic<qint64> startedAfter{-1};
    TThreadUtil::Run([&] { startedAfter = clock.elapsed(); }, false, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startedAfter.load() >= 0; }, 10000));
    // The clock starts before Run is called and a busy machine may start the work late, so only
    // the lower bound is checked.
    EXPECT_GE(startedAfter.load(), 500);
}

TEST(ThreadUtil, RunMainRunsTheWorkThenTheNotificationOnTheMainThread)
{
    QStringList order;
    bool workOnMain = false;
    bool finishedOnMain = false;
    // A dummy non-null pointer, never dereferenced: finding nullptr at the end proves the
    // notification really passed null.
    QObject *sender = reinterpret_cast<QObject *>(1);
    TThreadUtil::RunMain(
        [&] {
            workOnMain = OnMainThread();
            order << "work";
        },
        0,
        [&](QObject *s) {
            finishedOnMain = OnMainThread();
            sender = s;
            order << "finished";
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"work", "finished"}));
    EXPECT_TRUE(workOnMain);
    EXPECT_TRUE(finishedOnMain);
    EXPECT_EQ(sender, nullptr);
}

TEST(ThreadUtil, TheNotificationFollowsOnlyWorkThatDidNotRaiseOnTheWorker)
{
    ErrorRecorder errors;
    std::atomic<int> finishedOnWorkerRun{0};
    std::atomic<int> finishedOnMainRun{0};
    // The exception reaches the worker's own handling, which reports it as PerformThread and sends
    // no notification. In the RunMain call below, Synchronize has already dealt with the
    // exception, so the worker sees a normal end and notifies.
    TThreadUtil::Run([] { throw Exception("worker"); }, false, 0,
                     [&](QObject *) { ++finishedOnWorkerRun; });
    // Synchronised work raises inside the hand-over, which reports it itself.
    TThreadUtil::RunMain([] { throw Exception("main"); }, 0,
                         [&](QObject *) { ++finishedOnMainRun; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.Count() == 2 && finishedOnMainRun == 1; }));
    // Give a wrongly sent notification of the first run time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(finishedOnWorkerRun, 0);
    QStringList details;
    for (const auto &report : errors.Reports())
        details << report.Details;
    // The two runs are independent, so their reports can come in either order; sorting makes the
    // comparison stable.
    details.sort();
    EXPECT_EQ(details, (QStringList{"DebugThread: TThreadUtil.PerformThread",
                                    "DebugThread: TThreadUtil.Synchronize"}));
}

TEST(ThreadUtil, ANestedRunWaitFromAnEventServedDuringTheWaitCompletes)
{
    EXPECT_EQ(TThreadUtil::RunWaitDepth(), 0);
    std::atomic<bool> release{false};
    bool nestedDone = false;
    int depthInNested = -1;
    // A "command" that fires while the outer wait serves events.
    QObject scope;
    // The outer worker spins until release is set, and release is set after the nested RunWait
    // returns, so the nested wait has to finish inside the outer one. The depth is read before
    // nesting and so counts just the outer wait: 1.
    QTimer::singleShot(50, &scope, [&] {
        depthInNested = TThreadUtil::RunWaitDepth();
        TThreadUtil::RunWait([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        nestedDone = true;
        release = true;
    });
    TThreadUtil::RunWait([&] { SpinUntil([&] { return release.load(); }); });
    EXPECT_TRUE(nestedDone);
    EXPECT_EQ(depthInNested, 1);
    EXPECT_EQ(TThreadUtil::RunWaitDepth(), 0);
}

TEST(ThreadUtil, RunWaitOffTheMainThreadWaitsWithoutServingEvents)
{
    std::atomic<bool> innerDone{false};
    std::atomic<bool> innerFinishedFirst{false};
    std::atomic<bool> synchronized{false};
    // Three threads take part: the main thread in the outer wait, a worker blocked in the inner
    // wait, and a second worker whose Synchronize must reach the main thread past the blocked one.
    TThreadUtil::RunWait([&] {
        TThreadUtil::RunWait([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The main thread still serves: it is in the outer wait.
            TThreadUtil::Synchronize([&] { synchronized = true; });
            innerDone = true;
        });
        innerFinishedFirst = innerDone.load();
    });
    EXPECT_TRUE(innerFinishedFirst);
    EXPECT_TRUE(synchronized);
}

TEST(ThreadUtil, IsMainThreadTellsTheThreads)
{
    EXPECT_TRUE(TThreadUtil::IsMainThread());
    // Starts as true so that a false result can only have come from the worker.
    std::atomic<bool> onWorker{true};
    TThreadUtil::RunWait([&] { onWorker = TThreadUtil::IsMainThread(); });
    EXPECT_FALSE(onWorker);
}
