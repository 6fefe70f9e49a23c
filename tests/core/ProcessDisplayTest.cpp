/*
 * Checks the progress state that running work writes and a display reads: maximum, name, position
 * and the cancelled and finished flags. TCountingDisplay takes the place of a window and counts
 * the calls to its overrides, which shows when the base asks for a redraw or reports a cancel. A
 * run goes from ProcessStart through ProcessInc to ProcessStop, and a cancel only raises a flag
 * that the work has to notice itself. The last test writes from one thread while another takes
 * snapshots with ProcessParams.
 */
#include "core/Class_ProcessDisplay.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

// Counts what a window would do on top of the shared state.
class TCountingDisplay : public TProcessDisplayBase
{
public:
    // Plain integers without a lock, so the callbacks have to stay on the thread that reads the
    // counters.
    int Cancels = 0;
    int Updates = 0;

    void ProcessUpdate() override { ++Updates; }

protected:
    void CancelRequested() override { ++Cancels; }
};

// Each field differs from its idle value, so a Clear that forgets one of them is noticed.
TProcessDisplayParams Busy()
{
    TProcessDisplayParams p;
    p.Max = 10;
    p.Name = "Loading";
    p.Pos = 4;
    p.IsCanceled = true;
    p.IsFinished = false;
    return p;
}

} // namespace

TEST(ProcessDisplayParams, ClearGivesTheIdleState)
{
    TProcessDisplayParams p = Busy();
    p.Clear();
    EXPECT_EQ(p.Max, 0);
    EXPECT_TRUE(p.Name.isEmpty());
    EXPECT_EQ(p.Pos, 0);
    EXPECT_FALSE(p.IsCanceled);
    EXPECT_TRUE(p.IsFinished);
    EXPECT_EQ(p, TProcessDisplayParams());

    // Start turns the finished flag off, so Clear has to turn it on again as well as empty the
    // other values.
    TProcessDisplayState state;
    state.Start();
    state.SetMax(5);
    state.SetName("x");
    state.Inc(2);
    state.Cancel();
    state.Clear();
    EXPECT_EQ(state.Params(), TProcessDisplayParams());
}

TEST(ProcessDisplay, StartResetsCancelAndPositionButKeepsMaxAndName)
{
    TCountingDisplay display;
    EXPECT_TRUE(display.ProcessIsFinished()) << "a new display runs nothing";
    // These calls come before the start on purpose: the maximum and name may be prepared early,
    // while position 7 and the cancel must not leak into the new run.
    display.ProcessMax(10);
    display.ProcessName("Reading");
    display.ProcessPosition(7);
    display.ProcessCancel();

    display.ProcessStart();
    const TProcessDisplayParams p = display.ProcessParams();
    EXPECT_EQ(p.Max, 10);
    EXPECT_EQ(p.Name, "Reading");
    EXPECT_EQ(p.Pos, 0);
    EXPECT_FALSE(p.IsCanceled);
    EXPECT_FALSE(p.IsFinished);

    display.ProcessInc(3);
    display.ProcessStop();
    EXPECT_TRUE(display.ProcessIsFinished());
    EXPECT_EQ(display.ProcessParams().Pos, 3) << "stopping leaves the position";
}

TEST(ProcessDisplay, ASecondCancelChangesNothing)
{
    TCountingDisplay display;
    display.ProcessStart();
    display.ProcessCancel();
    const TProcessDisplayParams afterFirst = display.ProcessParams();
    display.ProcessCancel();
    // CancelRequested runs only when the flag goes from off to on, so two calls in one run count
    // once. ProcessStart lowers the flag, which lets the later cancel raise the count to 2.
    EXPECT_EQ(display.Cancels, 1);
    EXPECT_EQ(display.ProcessParams(), afterFirst);
    EXPECT_TRUE(display.ProcessIsCanceled());
    EXPECT_FALSE(display.ProcessIsFinished()) << "a cancel does not stop the work";

    // A new run can be cancelled again.
    display.ProcessStart();
    EXPECT_FALSE(display.ProcessIsCanceled());
    display.ProcessCancel();
    EXPECT_EQ(display.Cancels, 2);
}

TEST(ProcessDisplay, OnlyAStepLandingExactlyOnMaxRedrawsAtOnce)
{
    TCountingDisplay display;
    display.ProcessStart();
    display.ProcessMax(3);
    // With Max 3 the position goes 0 + 2 = 2, no redraw, then 2 + 1 = 3, one redraw, then 3 + 5 =
    // 8, none.
    display.ProcessInc(2);
    EXPECT_EQ(display.Updates, 0);
    display.ProcessInc(1);
    EXPECT_EQ(display.Updates, 1);
    display.ProcessInc(5); // past Max: the timer shows it later
    EXPECT_EQ(display.Updates, 1);
    EXPECT_EQ(display.ProcessParams().Pos, 8) << "nothing is clamped";
    display.ProcessInc(-8);
    EXPECT_EQ(display.ProcessParams().Pos, 0) << "a negative step is passed on";
}

TEST(ProcessDisplay, PositionWrapsLikeA32BitInteger)
{
    TCountingDisplay display;
    display.ProcessPosition(std::numeric_limits<int32_t>::max());
    // 2147483647 + 1 must give -2147483648. Signed overflow is undefined in plain C++ arithmetic,
    // so the sum has to be formed in a way that wraps, such as an unsigned or atomic addition.
    display.ProcessInc(1);
    EXPECT_EQ(display.ProcessParams().Pos, std::numeric_limits<int32_t>::min());
}

// A worker writing the state while the main thread polls it, as a progress
// window's timer does; ThreadSanitizer builds check that nothing races.
TEST(ProcessDisplay, WorkerWritesWhileTheMainThreadPolls)
{
    constexpr int Calls = 1000000;
    TCountingDisplay display;
    display.ProcessStart();
    display.ProcessMax(Calls + 1); // never landed on: ProcessUpdate stays on the main thread

    // The texts differ in length so that a half-written name would match none of them. The empty
    // entry also covers a poll made before the worker sets its first name.
    const QStringList names{"Reading A", "Reading B with a longer name", QString()};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < Calls; ++i) {
            display.ProcessName(names.at(i % names.size()));
            display.ProcessInc(1);
        }
        // The stop comes before the done flag, so the polling loop ends only after the state is
        // final.
        display.ProcessStop();
        done.store(true);
    });

    int32_t last = 0;
    int polls = 0;
    bool sawBadName = false;
    while (!done.load()) {
        const TProcessDisplayParams p = display.ProcessParams();
        // One writer adding 1 at a time means that a later snapshot can't show a smaller position.
        EXPECT_GE(p.Pos, last);
        last = p.Pos;
        sawBadName = sawBadName || !names.contains(p.Name);
        ++polls;
    }
    worker.join();

    EXPECT_FALSE(sawBadName);
    EXPECT_GT(polls, 0);
    const TProcessDisplayParams p = display.ProcessParams();
    EXPECT_EQ(p.Pos, Calls);
    // The last index is 999999, and 999999 % 3 = 0, so the first name remains.
    EXPECT_EQ(p.Name, names.at((Calls - 1) % names.size()));
    EXPECT_TRUE(p.IsFinished);
    EXPECT_EQ(display.Updates, 0);
}
