/*
 * Tests the folder monitor at three depths: the mask conversion and the queue filter as plain
 * functions, the queue driven by hand, and real watches on temporary folders. Notify puts a report
 * into the queue unless it is unwanted, a repeat or comes during a pause, and a tick hands the
 * queue's events to OnChange. Real watches work only while the event loop runs, so those tests
 * call Serve after each change on disk. Handler, folder and intervals are set first, because
 * switching the mode to mmAuto starts the watch.
 */
#include "common/TestUtil.h"
#include "media/Class_CommonData.h"
#include "media/Class_DiskMonitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using testutil::WriteBytes;

namespace {

using CT = TChangeEventType;

// Serves events for Ms milliseconds, or until Done says so.
void Serve(int Ms, const std::function<bool()> &Done = {})
{
    // Waiting in steps of 10 ms keeps timers and file reports coming and lets Done be asked
    // between steps. Running out of time is no failure here; the callers check the outcome. With
    // an empty Done the full time is served.
    QDeadlineTimer Deadline(Ms);
    while (!Deadline.hasExpired() && !(Done && Done()))
        QTest::qWait(10);
}

struct TSeen
{
    std::vector<TChangeEvent> Events;
    TDiskMonitor::TChangeHandler Handler()
    {
        // The handler keeps a pointer to this object, which must therefore stay where it is while
        // the monitor can still call it.
        return [this](QObject *, const TChangeEvent &Event) { Events.push_back(Event); };
    }
};

// A registry that counts the changes its monitor hands it.
class TCountingData : public TCommonData
{
public:
    int Changes = 0;

protected:
    void DoDiskChange(QObject *, const TChangeEvent &) override { ++Changes; }
};

} // namespace

TEST(DiskMonitorTest, EventTypeSetIsTheBitsOfTheOrdinals)
{
    const TChangeEventTypes Registry{CT::ctCreate,    CT::ctDelete,    CT::ctRenameItem,
                                     CT::ctRmDir,     CT::ctUpdateDir, CT::ctUpdateItem,
                                     CT::ctUpdateFile};
    // Each type sets the bit of its ordinal. Seven types give the seven bits 4, 5, 15, 16, 18, 20
    // and 21, which add up to 0x358030.
    EXPECT_EQ(ChangeEventTypesToMask(Registry), 0x358030u);
    EXPECT_EQ(ChangeEventTypesFromMask(0x358030), Registry);
    // 0x3FFFFF has its lower 22 bits set, one for each type; the mask further below starts at bit
    // 22 and so names none.
    EXPECT_EQ(ChangeEventTypesToMask(AllChangeEventTypes()), 0x3FFFFFu);
    // Bits beyond the types are no types.
    EXPECT_EQ(ChangeEventTypesFromMask(0xFFC00000), TChangeEventTypes());
}

TEST(DiskMonitorTest, RegistryConfigurationWatchesNothing)
{
    QTemporaryDir Dir;
    TCountingData Registry;
    TDiskMonitor &Monitor = Registry.DiskMonitor;
    EXPECT_TRUE(Monitor.Recursive());
    EXPECT_EQ(ChangeEventTypesToMask(Monitor.EventTypes()), 0x358030u);
    EXPECT_EQ(Monitor.Interval(), 30000);
    EXPECT_EQ(Monitor.IntervalAuto(), 2000);
    EXPECT_EQ(Monitor.Filter(), TChangeEventFilter::cefPreferFolder);
    EXPECT_TRUE(Monitor.Paused());
    EXPECT_EQ(Monitor.Folder(), "");
    EXPECT_EQ(Monitor.MonitorMode(), TDiskMonitorMode::mmNone);
    EXPECT_FALSE(Monitor.IsWatching());

    // Reports that reach it anyway are dropped, and no tick hands anything out.
    Monitor.Notify(CT::ctCreate, Dir.filePath("a.txt"));
    Monitor.TimerTick();
    WriteBytes(Dir.filePath("b.txt"), "b");
    // Gives a watch that should not exist the time to report the file just written.
    Serve(100);
    EXPECT_EQ(Monitor.QueuedCount(), 0);
    EXPECT_EQ(Registry.Changes, 0);
    EXPECT_FALSE(Monitor.IsWatching());
}

TEST(DiskMonitorTest, QueueFilterFoldsChangesIntoFolders)
{
    QTemporaryDir Dir;
    const QString A = Dir.filePath("A") + "/";
    const QString B = Dir.filePath("B") + "/";
    // The filter looks at the disk to tell folders from files, so these must exist. A/Sub gets its
    // closing slash even in a file update, while B/Old is not there and keeps its path as given.
    QDir().mkpath(A + "Sub");
    QDir().mkpath(B);
    WriteBytes(A + "x.txt", "x");

    struct TCase
    {
        const char *Name;
        TChangeEventFilter Filter;
        TChangeEvents In;
        TChangeEvents Out;
    };
    // In the second case new.txt becomes an update of A. In path order A/ stands before A/Sub/,
    // and since the next path begins with it, the update of A is dropped. In the third case two
    // changes in B and one in A become three folder updates, and the two equal ones collapse,
    // leaving A and B.
    const std::vector<TCase> Cases = {
        {"a created file is an update of its folder",
         TChangeEventFilter::cefPreferFolder,
         {{CT::ctCreate, A + "x.txt"}},
         {{CT::ctUpdateDir, A}}},
        {"a folder update followed by a change inside it goes",
         TChangeEventFilter::cefPreferFolder,
         {{CT::ctMkDir, A + "Sub"}, {CT::ctCreate, A + "new.txt"}},
         {{CT::ctMkDir, A + "Sub/"}}},
        {"deletes, renames and file updates fold too; repeats collapse",
         TChangeEventFilter::cefPreferFolder,
         {{CT::ctUpdateFile, B + "y.txt"},
          {CT::ctDelete, B + "gone.txt"},
          {CT::ctRenameItem, A + "old.txt", A + "x.txt"}},
         {{CT::ctUpdateDir, A}, {CT::ctUpdateDir, B}}},
        {"changes of folders stay",
         TChangeEventFilter::cefPreferFolder,
         {{CT::ctRmDir, B + "Old"}, {CT::ctUpdateFile, A + "Sub"}},
         {{CT::ctUpdateFile, A + "Sub/"}, {CT::ctRmDir, B + "Old"}}},
        {"without a filter only redundant folder updates go, in path order",
         TChangeEventFilter::cefNone,
         {{CT::ctCreate, B + "z.txt"}, {CT::ctUpdateDir, A}, {CT::ctCreate, A + "x.txt"}},
         {{CT::ctCreate, A + "x.txt"}, {CT::ctCreate, B + "z.txt"}}},
        {"the prefix test keeps letter case",
         TChangeEventFilter::cefNone,
         {{CT::ctUpdateDir, "/m/a/"}, {CT::ctCreate, "/m/A/x"}},
         {{CT::ctUpdateDir, "/m/a/"}, {CT::ctCreate, "/m/A/x"}}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TChangeEvents Events = Case.In;
        // The filter works in place, hence the copy. In the last case /m/a/ is expected before
        // /m/A/x although the capital has the lower character code, so the order is not by code,
        // while the prefix test does tell the letters apart.
        FilterChangeEvents(Events, Case.Filter);
        ASSERT_EQ(Events.size(), Case.Out.size());
        for (size_t I = 0; I < Events.size(); ++I) {
            EXPECT_EQ(Events[I].EventType, Case.Out[I].EventType) << I;
            EXPECT_EQ(Events[I].Path1, Case.Out[I].Path1) << I;
        }
    }
}

TEST(DiskMonitorTest, HistoryDropsRepeatedUpdatesAndNamesWhatWasUpdated)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("a.txt");
    WriteBytes(File, "a");
    TDiskMonitor Monitor;
    TSeen Seen;
    Monitor.OnChange = Seen.Handler();
    // The set filters what comes in, not what goes out: ctUpdateItem is asked for and is later
    // handed out as ctUpdateFile or ctUpdateDir.
    Monitor.SetEventTypes({CT::ctCreate, CT::ctUpdateItem});

    Monitor.Notify(CT::ctCreate, File);
    // Same last-write time as recorded by the create: a repeat.
    Monitor.Notify(CT::ctUpdateItem, File);
    ASSERT_EQ(Monitor.QueuedCount(), 1);
    {
        QFile Touched(File);
        ASSERT_TRUE(Touched.open(QIODevice::ReadWrite));
        // A full minute ahead, so the time differs from the recorded one however coarse the file
        // system's clock is.
        ASSERT_TRUE(Touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                        QFileDevice::FileModificationTime));
    }
    // The first of these sees the new time and is queued, the second repeats it and is dropped,
    // and the third is about the folder and is queued. With the create that makes three.
    Monitor.Notify(CT::ctUpdateItem, File);
    Monitor.Notify(CT::ctUpdateItem, File);
    Monitor.Notify(CT::ctUpdateItem, Dir.path());
    // Not asked for.
    Monitor.Notify(CT::ctDelete, File);
    ASSERT_EQ(Monitor.QueuedCount(), 3);

    // One event a tick, in the order they came.
    for (int I = 0; I < 3; ++I)
        Monitor.TimerTick();
    ASSERT_EQ(Seen.Events.size(), 3u);
    EXPECT_EQ(Seen.Events[0].EventType, CT::ctCreate);
    EXPECT_EQ(Seen.Events[1].EventType, CT::ctUpdateFile);
    EXPECT_EQ(Seen.Events[1].Path1, File);
    EXPECT_EQ(Seen.Events[2].EventType, CT::ctUpdateDir);
    EXPECT_EQ(Seen.Events[2].Path1, Dir.path() + "/");
}

TEST(DiskMonitorTest, IntervalModeHandsOutTheIntervalEventUnlessPaused)
{
    TDiskMonitor Monitor;
    TSeen Seen;
    Monitor.OnChange = Seen.Handler();
    Monitor.SetMonitorMode(TDiskMonitorMode::mmInterval);
    Monitor.TimerTick();
    Monitor.Pause();
    Monitor.TimerTick();
    Monitor.SetMonitorMode(TDiskMonitorMode::mmNone);
    // The tick before the pause hands out the event, the one after it nothing.
    ASSERT_EQ(Seen.Events.size(), 1u);
    EXPECT_EQ(Seen.Events[0].EventType, CT::ctInterval);
}

TEST(DiskMonitorTest, RealWatchReportsACreatedFileAsItsFolderAndNothingWhilePaused)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + "/";
    TDiskMonitor Monitor;
    TSeen Seen;
    Monitor.OnChange = Seen.Handler();
    Monitor.SetEventTypes(ChangeEventTypesFromMask(0x358030));
    Monitor.SetFilter(TChangeEventFilter::cefPreferFolder);
    Monitor.SetRecursive(true);
    // Far shorter than the registry's 2000 ms, to keep the waits below short.
    Monitor.SetIntervalAuto(100);
    Monitor.SetFolder(Dir.path());
    Monitor.SetMonitorMode(TDiskMonitorMode::mmAuto);
    ASSERT_TRUE(Monitor.IsWatching());
    EXPECT_EQ(Monitor.Folder(), Folder);

    WriteBytes(Folder + "a.txt", "some bytes");
    Serve(3000, [&] { return !Seen.Events.empty(); });
    // The first wait ends with the first event. This one goes on for four more intervals, so that
    // a second event for the same file would be noticed.
    Serve(400);
    ASSERT_EQ(Seen.Events.size(), 1u);
    EXPECT_EQ(Seen.Events[0].EventType, CT::ctUpdateDir);
    EXPECT_EQ(Seen.Events[0].Path1, Folder);

    Seen.Events.clear();
    Monitor.Pause();
    WriteBytes(Folder + "b.txt", "more bytes");
    QFile::remove(Folder + "a.txt");
    // The system's reports have to arrive while the pause is on. Resuming at once would let them
    // in late, and they would count as new changes.
    Serve(400);
    Monitor.Resume();
    Serve(400);
    EXPECT_TRUE(Seen.Events.empty());
    EXPECT_EQ(Monitor.QueuedCount(), 0);
}

TEST(DiskMonitorTest, SubfoldersAreWatchedAndAVanishedOneIsDropped)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + "/";
    // Made before the watch starts, so that the first list of watched folders already has it.
    QDir().mkpath(Folder + "Old");
    TDiskMonitor Monitor;
    TSeen Seen;
    Monitor.OnChange = Seen.Handler();
    Monitor.SetRecursive(true);
    Monitor.SetIntervalAuto(100);
    Monitor.SetFolder(Dir.path());
    Monitor.SetMonitorMode(TDiskMonitorMode::mmAuto);
    EXPECT_EQ(Monitor.WatchedFolders(), QStringList({Folder, Folder + "Old/"}));

    // A new subfolder is watched as it appears, and what happens inside it is seen.
    QDir().mkpath(Folder + "New");
    // The file is written once the new folder is watched, so that its creation is seen by that
    // watch.
    Serve(3000, [&] { return Monitor.WatchedFolders().contains(Folder + "New/"); });
    WriteBytes(Folder + "New/n.txt", "n");
    QDir(Folder + "Old").removeRecursively();
    Serve(3000, [&] { return Seen.Events.size() >= 3; });
    Serve(300);
    EXPECT_EQ(Monitor.WatchedFolders(), QStringList({Folder, Folder + "New/"}));
    std::vector<std::pair<CT, QString>> Got;
    for (const TChangeEvent &Event : Seen.Events)
        Got.emplace_back(Event.EventType, Event.Path1);
    const std::vector<std::pair<CT, QString>> Want = {{CT::ctMkDir, Folder + "New/"},
                                                      {CT::ctCreate, Folder + "New/n.txt"},
                                                      {CT::ctRmDir, Folder + "Old"}};
    // The wanted events are searched for and not compared in order, since other events may come
    // between them. The removed folder has no closing slash, unlike the created one.
    for (const auto &One : Want)
        EXPECT_NE(std::find(Got.begin(), Got.end(), One), Got.end()) << One.second.toStdString();

    // The watched folder itself goes: its watch is dropped and the removal reported.
    Seen.Events.clear();
    Dir.remove();
    Serve(3000, [&] { return !Monitor.IsWatching() && !Seen.Events.empty(); });
    EXPECT_FALSE(Monitor.IsWatching());
    ASSERT_FALSE(Seen.Events.empty());
    // The removal of the folder comes last, after reports about what was in it.
    EXPECT_EQ(Seen.Events.back().EventType, CT::ctRmDir);
}

TEST(DiskMonitorTest, EndOfSessionStopsWatchingUnlessRefused)
{
    QTemporaryDir Dir;
    TDiskMonitor Monitor;
    Monitor.OnChange = [](QObject *, const TChangeEvent &) {};
    Monitor.SetFolder(Dir.path());
    Monitor.SetMonitorMode(TDiskMonitorMode::mmAuto);
    Monitor.OnEndSessionQuery = [](QObject *, bool &CanEnd) { CanEnd = false; };
    EXPECT_FALSE(Monitor.QueryEndSession());
    EXPECT_TRUE(Monitor.IsWatching());
    // With no handler to refuse, the session may end, and the query itself stops the watch.
    Monitor.OnEndSessionQuery = {};
    EXPECT_TRUE(Monitor.QueryEndSession());
    EXPECT_FALSE(Monitor.IsWatching());
}
