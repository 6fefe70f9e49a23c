#pragma once
#include <gtest/gtest.h>

namespace testutil {

// Many tests share one process: a test that hangs would hold up every test
// after it, and a crash would end the process with only gtest's last "[ RUN ]"
// line to tell which test it was. The watch gives each test a time limit of
// its own (TALLYVOX_TEST_TIMEOUT seconds, 300 unless set) and names the test
// that ran over it, or that was running when the process crashed, on
// standard error before the process ends.
class TTestWatch : public testing::EmptyTestEventListener
{
public:
    // Starts the watching thread and the crash reporting; once per process.
    static TTestWatch *Install();

    void OnTestProgramStart(const testing::UnitTest &) override;
    void OnTestStart(const testing::TestInfo &Info) override;
    void OnTestEnd(const testing::TestInfo &Info) override;

    // The time limit of one test in seconds.
    static int TimeLimit();

private:
    TTestWatch() = default;
};

} // namespace testutil
