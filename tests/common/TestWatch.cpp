#include "common/TestWatch.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

// g++ says so with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TALLYVOX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLYVOX_TEST_ASAN 1
#endif
#endif
#if defined(TALLYVOX_TEST_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace testutil {

namespace {

// What a signal handler may read: a plain buffer written only between tests.
char gRunning[1024];
std::atomic<bool> gIsRunning{false};
std::atomic<long long> gStartedMs{0};
std::atomic<bool> gReported{false};

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteText(const char *Text)
{
    const std::size_t Length = std::strlen(Text);
    std::size_t Done = 0;
    while (Done < Length) {
        const ssize_t Written = ::write(STDERR_FILENO, Text + Done, Length - Done);
        if (Written <= 0)
            return;
        Done += static_cast<std::size_t>(Written);
    }
}

// Names the running test once, whatever ends the process first.
void ReportRunning(const char *What)
{
    if (!gIsRunning.load() || gReported.exchange(true))
        return;
    WriteText("\n[ ");
    WriteText(What);
    WriteText(" ] ");
    WriteText(gRunning);
    WriteText("\n");
}

void OnFatalSignal(int Signal)
{
    ReportRunning("CRASHED ");
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

#if defined(TALLYVOX_TEST_ASAN)
void OnSanitizerDeath()
{
    ReportRunning("CRASHED ");
}
#endif

// A handler that is already there (the sanitizers' own) prints the better
// report; the test is then named by the sanitizers' death callback.
void CatchFatalSignals()
{
    for (const int Signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction Current
        {};
        if (sigaction(Signal, nullptr, &Current) != 0 || Current.sa_handler != SIG_DFL)
            continue;
        struct sigaction Action
        {};
        Action.sa_handler = &OnFatalSignal;
        sigemptyset(&Action.sa_mask);
        sigaction(Signal, &Action, nullptr);
    }
#if defined(TALLYVOX_TEST_ASAN)
    __sanitizer_set_death_callback(&OnSanitizerDeath);
#endif
}

[[noreturn]] void Watch()
{
    const long long LimitMs = TTestWatch::TimeLimit() * 1000LL;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (gIsRunning.load() && NowMs() - gStartedMs.load() > LimitMs) {
            ReportRunning("TIMEOUT ");
            WriteText("the test ran over its time limit (TALLYVOX_TEST_TIMEOUT)\n");
            std::abort();
        }
    }
}

} // namespace

TTestWatch *TTestWatch::Install()
{
    CatchFatalSignals();
    std::thread(&Watch).detach();
    return new TTestWatch;
}

int TTestWatch::TimeLimit()
{
    const char *Text = std::getenv("TALLYVOX_TEST_TIMEOUT");
    const int Seconds = Text ? std::atoi(Text) : 0;
    return Seconds > 0 ? Seconds : 300;
}

// gtest has chosen this shard's tests by now. A test that starts the test
// program again (one test alone, at another DPI) wants that test run, not
// the part of it that falls to this shard.
void TTestWatch::OnTestProgramStart(const testing::UnitTest &)
{
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
}

void TTestWatch::OnTestStart(const testing::TestInfo &Info)
{
    std::snprintf(gRunning, sizeof gRunning, "%s.%s", Info.test_suite_name(), Info.name());
    gStartedMs.store(NowMs());
    gIsRunning.store(true);
}

void TTestWatch::OnTestEnd(const testing::TestInfo &)
{
    gIsRunning.store(false);
}

} // namespace testutil
