/*
 * Starts item-by-item runs over a property list, on a worker or synchronised to the main thread,
 * and checks which items were visited, on which thread, and what the display and the finish
 * callback were told. Each test starts a run and then waits in QTest, which keeps the event loop
 * turning so that work handed to the main thread can arrive. TVisits and TRecordingDisplay collect
 * what happened and live on the test's stack, so a test must see its run end before it returns.
 * The error test also records through global sinks installed with Hooks.
 */
#include "ListTestTypes.h"

#include "core/Hooks.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace listtest;

namespace {

// A display without a window that records what the run told it.
class TRecordingDisplay : public TProcessDisplayBase
{
public:
    std::atomic<int> Starts{0};
    std::atomic<int> Stops{0};

    void ProcessStart() override
    {
        ++Starts;
        TProcessDisplayBase::ProcessStart();
    }
    void ProcessStop() override
    {
        // The count is raised last, so a test waiting for Stops to reach 1 knows that the base
        // class has finished its own stop.
        TProcessDisplayBase::ProcessStop();
        ++Stops;
    }
    void ProcessName(const QString &AProcessName) override
    {
        {
            // The inner scope releases the lock before the base class is called; std::mutex is not
            // recursive, so a call from there back into Names() would otherwise hang.
            const std::lock_guard Lock(FLock);
            FNames.append(AProcessName);
        }
        TProcessDisplayBase::ProcessName(AProcessName);
    }
    QStringList Names() const
    {
        const std::lock_guard Lock(FLock);
        return FNames;
    }

private:
    mutable std::mutex FLock;
    QStringList FNames;
};

// The items a run visited, in order, from any thread.
class TVisits
{
public:
    void Add(const QString &ID)
    {
        const std::lock_guard Lock(FLock);
        FIDs.append(ID);
        // Both flags start true and can only fall. Without a visit both stay true, so the thread
        // checks mean something only next to a check of IDs().
        FAllOnMain = FAllOnMain && TThreadUtil::IsMainThread();
        FNoneOnMain = FNoneOnMain && !TThreadUtil::IsMainThread();
    }
    QString IDs() const
    {
        const std::lock_guard Lock(FLock);
        return FIDs.join(QLatin1Char(','));
    }
    bool AllOnMain() const
    {
        const std::lock_guard Lock(FLock);
        return FAllOnMain;
    }
    bool NoneOnMain() const
    {
        const std::lock_guard Lock(FLock);
        return FNoneOnMain;
    }

private:
    mutable std::mutex FLock;
    QStringList FIDs;
    bool FAllOnMain = true;
    bool FNoneOnMain = true;
};

QString NameOf(TItem *Item)
{
    return QStringLiteral("Item ") + Item->ID();
}

// Nothing resets these counters, so a further test that installs the sinks must compare with the
// values it starts from.
std::mutex gErrorLock;
QStringList gErrorDetails;
int gErrors = 0;
void RecordDetails(const QString &Detail)
{
    const std::lock_guard Lock(gErrorLock);
    gErrorDetails.append(Detail);
}
void RecordError(std::exception_ptr)
{
    const std::lock_guard Lock(gErrorLock);
    ++gErrors;
}

} // namespace

TEST(PropListRun, EveryItemIsWorkedOnAWorkerAndTheListIsHandedBack)
{
    TPlainList List;
    Fill(List, {"a", "b", "c"});
    TRecordingDisplay Display;
    TVisits Visits;
    IPropList *Finished = nullptr;
    bool FinishedOnMain = false;

    List.ProcessListAsync(
        &Display, &NameOf, [&](TItem *Item) { Visits.Add(Item->ID()); },
        [&](IPropList *L) {
            Finished = L;
            FinishedOnMain = TThreadUtil::IsMainThread();
        });
    // Finished can be a plain pointer because the callback arrives on this thread, from inside the
    // wait; FinishedOnMain confirms that below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished != nullptr; }, 10000));

    EXPECT_EQ(Visits.IDs(), "a,b,c");
    EXPECT_TRUE(Visits.NoneOnMain());
    EXPECT_EQ(Finished, List.AsList());
    EXPECT_TRUE(FinishedOnMain);
    EXPECT_EQ(Display.Starts, 1);
    EXPECT_EQ(Display.Stops, 1);
    EXPECT_EQ(Display.Names(), QStringList({"Item a", "Item b", "Item c"}));
    const TProcessDisplayParams Params = Display.ProcessParams();
    EXPECT_EQ(Params.Pos, 3);
    EXPECT_EQ(Params.Max, 3);
    EXPECT_TRUE(Params.IsFinished);
}

TEST(PropListRun, AnEmptyListRunsNothing)
{
    TPlainList List;
    TRecordingDisplay Display;
    bool Finished = false;
    List.ProcessListAsync(
        &Display, &NameOf, [](TItem *) {}, [&](IPropList *) { Finished = true; });
    // No callback is expected, so there is nothing to wait for; the fixed pause gives a run
    // started by mistake time to show itself.
    QTest::qWait(100);
    EXPECT_FALSE(Finished);
    EXPECT_EQ(Display.Starts, 0);
}

TEST(PropListRun, ACancelStopsBeforeTheNextItemAndStillFinishes)
{
    TPlainList List;
    Fill(List, {"a", "b", "c", "d"});
    TRecordingDisplay Display;
    TVisits Visits;
    std::atomic<bool> Finished{false};
    List.ProcessListAsync(
        &Display, &NameOf,
        [&](TItem *Item) {
            Visits.Add(Item->ID());
            // The cancel comes while "b" is being worked on, so "b" is completed and "c" is the
            // first item left out.
            if (Item->ID() == "b")
                Display.ProcessCancel();
        },
        [&](IPropList *) { Finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished.load(); }, 10000));
    EXPECT_EQ(Visits.IDs(), "a,b");
    EXPECT_EQ(Display.Stops, 1);
    EXPECT_TRUE(Display.ProcessIsCanceled());
}

TEST(PropListRun, AnErrorEndsTheRunAndIsReportedNotThrown)
{
    Hooks::SetErrorSink(&RecordDetails, &RecordError);
    TPlainList List;
    Fill(List, {"a", "b", "c"});
    TRecordingDisplay Display;
    TVisits Visits;
    std::atomic<bool> Finished{false};
    // This covers only the call that starts the run. The exception is raised later in the item
    // callback and has to reach the sinks instead.
    EXPECT_NO_THROW(List.ProcessListAsync(
        &Display, &NameOf,
        [&](TItem *Item) {
            Visits.Add(Item->ID());
            if (Item->ID() == "b")
                throw Exception(QStringLiteral("broken item"));
        },
        [&](IPropList *) { Finished = true; }));
    // The error counts are read right after this wait, so the error has to be reported before the
    // finish callback runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished.load(); }, 10000));
    EXPECT_EQ(Visits.IDs(), "a,b");
    EXPECT_EQ(Display.Stops, 1);
    {
        const std::lock_guard Lock(gErrorLock);
        EXPECT_EQ(gErrors, 1);
        EXPECT_EQ(gErrorDetails, QStringList({"DebugThread: TThreadUtil.PerformThread"}));
    }
    Hooks::SetErrorSink(nullptr, nullptr);
}

TEST(PropListRun, ASynchronisedRunWorksOnTheMainThreadAfterTheCallReturned)
{
    TPlainList List;
    Fill(List, {"a", "b", "c"});
    TRecordingDisplay Display;
    TVisits Visits;
    List.ProcessListSync(&Display, &NameOf, [&](TItem *Item) { Visits.Add(Item->ID()); });
    EXPECT_EQ(Visits.IDs(), "") << "the caller returns before the work";
    // No finish callback was passed, so the display's stop is the sign that the run is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display.Stops == 1; }, 10000));
    EXPECT_EQ(Visits.IDs(), "a,b,c");
    EXPECT_TRUE(Visits.AllOnMain());
}

// The run's item hands work to the main thread while the main thread destroys
// the list: the list waits for the item in progress, serving the hand-over,
// and the run stops there.
TEST(PropListRun, DestroyingTheListStopsARunWithoutDeadlock)
{
    auto List = std::make_unique<TPlainList>();
    Fill(*List, {"a", "b", "c", "d", "e", "f"});
    TRecordingDisplay Display;
    std::atomic<int> Started{0};
    std::atomic<bool> Finished{false};
    List->ProcessListAsync(
        &Display, &NameOf,
        [&](TItem *Item) {
            ++Started;
            // At 30 ms an item, six items need at least 180 ms, so the reset below falls inside
            // the run.
            QThread::msleep(30);
            TThreadUtil::Synchronize([] {});
            Item->A = QStringLiteral("seen"); // the item must still exist here
        },
        [&](IPropList *) { Finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started.load() >= 1; }, 10000));

    List.reset();
    const int StartedWhenGone = Started;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display.Stops == 1; }, 10000));
    // The pause is longer than one item's 30 ms sleep, so an item started too late would still be
    // counted.
    QTest::qWait(50);
    EXPECT_EQ(Started, StartedWhenGone) << "no item was started after the list was gone";
    EXPECT_LT(StartedWhenGone, 6);
    EXPECT_FALSE(Finished) << "a destroyed list is handed to nobody";
}

TEST(PropListRun, AListDestroyedByItsOwnRunIsLeftAtOnce)
{
    auto List = std::make_unique<TPlainList>();
    Fill(*List, {"a", "b", "c"});
    TRecordingDisplay Display;
    TVisits Visits;
    List->ProcessListSync(&Display, &NameOf, [&](TItem *Item) {
        Visits.Add(Item->ID());
        // The list owns its items, so this destroys Item as well and must be its last use. The
        // callback runs inside the item in progress: a destructor that waited for that item here
        // would wait for itself.
        if (Item->ID() == "b")
            List.reset();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display.Stops == 1; }, 10000));
    EXPECT_EQ(Visits.IDs(), "a,b");
}
