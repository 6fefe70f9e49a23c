/*
 * Exercises the system helpers for event serving, waiting, the wait cursor, the environment,
 * processor affinity, priority, versions, clocks and process exit. Several helpers act differently
 * on the main thread and on others, so the tests queue an event, call the helper directly or on a
 * short-lived worker, and look whether the event was served. They expect an application object
 * whose events are handled on the main thread. The wait cursor and the processor affinity outlast
 * a single test, so the tests that change them set them back at the end.
 */
#include "core/Sys_Functions.h"

#include "core/Exception.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Posts an event and tells whether it has been served yet.
class PostedProbe
{
public:
    PostedProbe()
    {
        // The queued connection delays the call until events are processed, even though the caller
        // is on the same thread. The lambda keeps the address of this probe, so a probe must not
        // be copied or moved in place of the original.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { FServed = true; }, Qt::QueuedConnection);
    }
    // Serves an event that is still pending while FServed exists; otherwise it would later write
    // into a destroyed probe.
    ~PostedProbe() { QCoreApplication::processEvents(); }
    bool Served() const { return FServed; }

private:
    bool FServed = false;
};

// Runs the work on a new thread and joins it before returning. Locals captured by reference
// therefore stay alive, and their results can be read right after the call.
void RunOnWorker(const std::function<void()> &work)
{
    std::thread(work).join();
}

bool WaitCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

TEST(SysUtil, ProcessMessagesServesOnEveryIntervalthCallOfTheMainThread)
{
    {
        PostedProbe probe;
        // An interval of 0 never serves events.
        TSysUtil::ProcessMessages(0);
        EXPECT_FALSE(probe.Served());
    }
    {
        PostedProbe probe;
        TSysUtil::ProcessMessages(1);
        EXPECT_TRUE(probe.Served());
    }
    {
        // The counter is shared: the third call serves, whoever makes it;
        // calls from a worker neither serve nor count.
        PostedProbe probe;
        // First counted call. The five worker calls that follow are ignored, the next main-thread
        // call is the second and the last one is the third, which serves.
        TSysUtil::ProcessMessages(3);
        RunOnWorker([] {
            for (int i = 0; i < 5; ++i)
                TSysUtil::ProcessMessages(3);
        });
        TSysUtil::ProcessMessages(3);
        EXPECT_FALSE(probe.Served());
        TSysUtil::ProcessMessages(3);
        EXPECT_TRUE(probe.Served());
    }
}

TEST(SysUtil, WaitSleepsAtLeastTheDelayAndServesEvents)
{
    PostedProbe probe;
    QElapsedTimer clock;
    clock.start();
    TSysUtil::Wait(500);
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_TRUE(probe.Served());

    clock.restart();
    // Also tries a delay much shorter than the first, which must not be cut to nothing.
    TSysUtil::Wait(5);
    EXPECT_GE(clock.elapsed(), 5);
}

TEST(SysUtil, WaitWithNothingToWaitReturnsWithoutServing)
{
    PostedProbe probe;
    TSysUtil::Wait(0);
    // A negative delay is treated like zero: the call returns and the queued event stays pending.
    TSysUtil::Wait(-10);
    EXPECT_FALSE(probe.Served());
}

TEST(SysUtil, WaitOnAWorkerOnlySleeps)
{
    PostedProbe probe;
    qint64 elapsed = 0;
    RunOnWorker([&] {
        // The clock starts inside the worker, so the time needed to create the thread does not
        // count towards the 60 ms.
        QElapsedTimer clock;
        clock.start();
        TSysUtil::Wait(60);
        elapsed = clock.elapsed();
    });
    EXPECT_GE(elapsed, 60);
    // The event belongs to the main thread, which was blocked in the join, so it must still be
    // waiting.
    EXPECT_FALSE(probe.Served());
}

TEST(SysUtil, WaitForPollsEveryHundredMillisecondsUpToTenSeconds)
{
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    // The condition holds from the start, yet at least 100 ms pass with a single call: the pause
    // comes before the first check.
    TSysUtil::WaitFor(
        [&] {
            ++calls;
            return true;
        },
        5000);
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(calls, 1);

    clock.restart();
    calls = 0;
    // The condition never holds, and even with 1 as the last argument the wait lasts ten seconds.
    // This test is slow for that reason.
    TSysUtil::WaitFor(
        [&] {
            ++calls;
            return false;
        },
        1);
    EXPECT_GE(clock.elapsed(), 10000);
    // Ten seconds at 100 ms apart allow about 100 polls; half of that leaves room for a loaded
    // machine.
    EXPECT_GE(calls, 50);
}

TEST(SysUtil, TheWaitCursorNestsAndUnwinds)
{
    // A cursor left over from an earlier test would spoil the checks below, so the test stops here
    // in that case.
    ASSERT_FALSE(WaitCursorShown());
    TSysUtil::ReleaseWait(); // unmatched: stays idle
    EXPECT_EQ(TSysUtil::WaitCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    TSysUtil::SetWait();
    TSysUtil::SetWait();
    EXPECT_EQ(TSysUtil::WaitCount(), 2);
    EXPECT_TRUE(WaitCursorShown());
    // One of two requests is still open, so the cursor has to stay until the second release.
    TSysUtil::ReleaseWait();
    EXPECT_TRUE(WaitCursorShown());
    TSysUtil::ReleaseWait();
    EXPECT_EQ(TSysUtil::WaitCount(), 0);
    // One override, not a stack of them.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SysUtil, AWorkersWaitCursorIsShownByTheMainThread)
{
    RunOnWorker([] { TSysUtil::SetWait(); });
    // The count changes at once on the worker, but the cursor only when the main thread handles
    // its events, hence the waiting checks.
    EXPECT_EQ(TSysUtil::WaitCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return WaitCursorShown(); }));
    RunOnWorker([] { TSysUtil::ReleaseWait(); });
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::overrideCursor() == nullptr; }));

    // The main thread releases before the worker's request to show the cursor
    // has been served: the late request must not leave the cursor on.
    RunOnWorker([] { TSysUtil::SetWait(); });
    TSysUtil::ReleaseWait();
    // Serves the late request, which now finds a count of 0 and must show nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(TSysUtil::WaitCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SysUtil, EnvironmentVariablesComeFromTheProcessEnvironment)
{
    const testutil::ScopedEnv var("TALLYVOX_TEST_VAR", "value");
    const testutil::ScopedEnv empty("TALLYVOX_TEST_EMPTY", "");
    ASSERT_FALSE(qEnvironmentVariableIsSet("TALLYVOX_TEST_MISSING"));
    // The current-user and local-machine roots read the process environment, while the other two
    // roots tested give the default. A variable that is set but empty gives the empty text; a
    // missing one or an empty name gives the default.
    struct Case
    {
        TRegRootKey Root;
        const char *Name;
        QString Expected;
    };
    const Case cases[] = {
        {TRegRootKey::HKEY_CURRENT_USER, "TALLYVOX_TEST_VAR", "value"},
        {TRegRootKey::HKEY_LOCAL_MACHINE, "TALLYVOX_TEST_VAR", "value"},
        {TRegRootKey::HKEY_CLASSES_ROOT, "TALLYVOX_TEST_VAR", "default"},
        {TRegRootKey::HKEY_USERS, "TALLYVOX_TEST_VAR", "default"},
        {TRegRootKey::HKEY_CURRENT_USER, "TALLYVOX_TEST_MISSING", "default"},
        {TRegRootKey::HKEY_CURRENT_USER, "TALLYVOX_TEST_EMPTY", ""},
        {TRegRootKey::HKEY_CURRENT_USER, "", "default"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSysUtil::EnvironmentVariable(c.Root, c.Name, "default"), c.Expected) << c.Name;
    EXPECT_EQ(TSysUtil::EnvironmentVariable("TALLYVOX_TEST_VAR"), "value");

    const testutil::ScopedEnv path("PATH", "/usr/bin:/bin");
    EXPECT_EQ(TSysUtil::SystemPath(), "/usr/bin:/bin");
}

TEST(SysUtil, ProcessorMasksAndTheirTexts)
{
    // Each set bit becomes one character, 0 to 9 and then A to V for bits 10 to 31. 0x401 has bits
    // 0 and 10 set, which gives "0A".
    EXPECT_EQ(TSysUtil::AffinityTextOfMask(0x401), "0A");
    EXPECT_EQ(TSysUtil::AffinityTextOfMask(0), "");
    EXPECT_EQ(TSysUtil::AffinityTextOfMask(0xFFFFFFFFull), "0123456789ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(TSysUtil::MaskOfAffinityText("0A"), 0x401u);
    // Order and repetition do not matter, but lower-case letters are not recognised and add no
    // bit.
    EXPECT_EQ(TSysUtil::MaskOfAffinityText("A0A"), 0x401u);
    EXPECT_EQ(TSysUtil::MaskOfAffinityText("a"), 0u);
    EXPECT_EQ(TSysUtil::ProcessorsOfMask(0x0F), 4u);
    // The result is the position of the highest set bit plus one, not the number of set bits: 0x10
    // has one bit set and gives 5.
    EXPECT_EQ(TSysUtil::ProcessorsOfMask(0x10), 5u);
    EXPECT_EQ(TSysUtil::ProcessorsOfMask(0), 0u);
}

TEST(SysUtil, TheProcessAffinityCanBeNarrowedAndWidened)
{
    // With false the count is that of the system, with true that of the processors this process
    // may use.
    const quint32 system = TSysUtil::GetProcessors(false);
    ASSERT_GE(system, 1u);
    // Asking for one processor more than exist throws; the call is repeated below to look at the
    // message.
    EXPECT_THROW(TSysUtil::SetProcessors(system + 1), Exception);
    try {
        TSysUtil::SetProcessors(system + 1);
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Wrong processors count.");
    }
    TSysUtil::SetProcessAffinity("0");
    EXPECT_EQ(TSysUtil::GetProcessAffinity(), "0");
    EXPECT_EQ(TSysUtil::GetProcessors(true), 1u);
    // A thread started now inherits it.
    QString onWorker;
    RunOnWorker([&] {
        // The worker asks for its own mask, as 0 means the calling thread, and reports "0" only if
        // processor 0 is the sole one in it.
        cpu_set_t set;
        sched_getaffinity(0, sizeof(set), &set);
        onWorker = CPU_COUNT(&set) == 1 && CPU_ISSET(0, &set) ? "0" : "other";
    });
    EXPECT_EQ(onWorker, "0");
    TSysUtil::SetProcessAffinity("a"); // nothing to set: unchanged
    EXPECT_EQ(TSysUtil::GetProcessAffinity(), "0");
    // Widens the mask again, so that later tests and their threads are not confined to one
    // processor.
    TSysUtil::SetProcessors(system);
    EXPECT_EQ(TSysUtil::GetProcessors(true), system);
}

TEST(SysUtil, SetProcessPriorityLowersTheCallingThread)
{
    // On Linux the nice value belongs to a thread, and raising priority again may be refused. A
    // worker takes the lowered priority with it when it ends.
    RunOnWorker([] {
        // Lowering is always allowed; raising may need a privilege.
        if (getpriority(PRIO_PROCESS, id_t(gettid())) <= 5) {
            TSysUtil::SetProcessPriority(TThreadPriority::tpLower);
            EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), 5);
        }
        // Nice value 19 is the lowest priority there is, so this step is possible from any
        // starting point.
        TSysUtil::SetProcessPriority(TThreadPriority::tpIdle);
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), 19);
    });
    // Only the calling thread changed.
    EXPECT_LT(getpriority(PRIO_PROCESS, id_t(gettid())), 19);
}

TEST(SysUtil, OSVersionNamesTheSystemAndItsWordSize)
{
    const QString text = TSysUtil::GetOSVersion();
    // Expects a name, one word in parentheses and then the word size, separated by single blanks.
    EXPECT_TRUE(QRegularExpression(R"(^\S.* \(\S+\) (32|64)bit$)").match(text).hasMatch())
        << text.toStdString();
    EXPECT_FALSE(text.contains(" )"));
}

TEST(SysUtil, DLLVersionComesFromTheVersionedFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates an empty file, which is enough because the version is taken from the name. The
    // assertion inside leaves only this lambda, not the test.
    const auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("libfull.so.1.2.3");
    touch("libone.so.7");
    touch("libplain.so");
    ASSERT_TRUE(QFile::link(dir.filePath("libfull.so.1.2.3"), dir.filePath("libfull.so")));
    struct Case
    {
        const char *Name;
        const char *Expected;
    };
    const Case cases[] = {
        {"libfull.so.1.2.3", "1.2.3.0"}, {"libfull.so", "1.2.3.0"},   {"libone.so.7", "7.0.0.0"},
        {"libplain.so", "Unknown"},      {"missing.so.1", "Unknown"}, {"", "Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSysUtil::GetDLLVersion(dir.filePath(c.Name)), c.Expected) << c.Name;
    EXPECT_EQ(TSysUtil::GetDLLVersion(dir.path()), "Unknown");
}

TEST(SysUtil, TheBuildTimeIsThatOfTheRunningProgram)
{
    const TDateTime built = TSysUtil::GetAppBuildTime();
    const QDateTime linked =
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toLocalTime();
    // A TDateTime counts days from 30 December 1899, with the time of day as the fraction.
    const TDateTime expected = QDate(1899, 12, 30).daysTo(linked.date()) +
                               linked.time().msecsSinceStartOfDay() / 86400000.0;
    // The tolerance of 1e-6 day is about 86 ms.
    EXPECT_NEAR(built, expected, 1e-6);
    EXPECT_LE(built * 86400000.0, double(TSysUtil::GetTimeMSec()));
}

TEST(SysUtil, TheClockCountsMillisecondsSinceTheDateTimeEpoch)
{
    // The reference time is taken between two readings of the clock and must lie between them, so
    // no tolerance is needed. It is local time, which means the count follows changes of the wall
    // clock.
    const qint64 before = TSysUtil::GetTimeMSec();
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 after = TSysUtil::GetTimeMSec();
    const qint64 expected =
        QDate(1899, 12, 30).daysTo(now.date()) * 86400000 + now.time().msecsSinceStartOfDay();
    EXPECT_LE(before, expected);
    EXPECT_GE(after, expected);
}

TEST(SysUtil, UserNameAndWorkArea)
{
    EXPECT_FALSE(TSysUtil::GetWindowsUserName().isEmpty());
    QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(TSysUtil::GetWorkAreaRect(), primary->availableGeometry());
    EXPECT_FALSE(TSysUtil::GetWorkAreaRect().isEmpty());
}

TEST(SysUtilDeathTest, ExitProcessEndsAtOnceWithoutExitHandlers)
{
    // The statement runs in a child process. The handler would print to its error output, and the
    // pattern "^$" demands that this stays empty, so a normal exit that runs handlers fails even
    // with code 3.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran", stderr); });
            TSysUtil::ExitProcess(3);
        },
        testing::ExitedWithCode(3), "^$");
}
