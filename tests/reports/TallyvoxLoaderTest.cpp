/*
 * Runs the loader on play logs and playlists written into a temporary folder and checks the rows
 * it leaves in Medias, their order and times, and the calls it makes to its host. A test sets
 * period and options, writes its files, calls LoadReport and reads the result as soon as that
 * returns. A fake host notes the calls with their thread and supplies the progress display, whose
 * hooks run on the loader's worker and let a test cancel or fail at a chosen step.
 */
#include "reports/Class_TallyvoxLoader.h"

#include "common/ErrorRecorder.h"
#include "common/TestUtil.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "core/Thread_Functions.h"
#include "framework/Form_ProcessDisplay.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_PlayLists.h"
#include "reports/Class_TallyvoxSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using testutil::WriteBytes;

// Counts days from 30 December 1899, the zero day of TDateTime, so 1 January 1900 is 2. The result
// is a whole number, to which Time() adds the time of day.
TDateTime Day(int Year, int Month, int DayOfMonth)
{
    return QDate(1899, 12, 30).daysTo(QDate(Year, Month, DayOfMonth));
}

// Gives the time as a fraction of a day: 12:00 is 43200 / 86400 = 0.5.
TDateTime Time(int Hour, int Minute, int Second = 0)
{
    return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

// Day fractions such as 10:03 have no exact binary form and may lie a hair below the second.
// Adding 1e-9 of a day, less than a tenth of a millisecond, keeps such a value from being written
// as the second before.
QString Text(TDateTime Value)
{
    return FormatDateTime("dd.mm.yyyy hh:nn:ss", Value + 1e-9, StorageFormatSettings());
}

// One line of a play log: what was played, when, as which play type.
struct TLogItem
{
    QString Path;
    TDateTime Start = 0;
    TDateTime Stop = 0;
    // An empty type or list name leaves its line out of the log, which is not the same as writing
    // the key without a value.
    QString Type = QStringLiteral("Mus");
    QString ListName;
};

// The file name of an item without folder and extension, whichever slash
// its path uses.
QString BaseName(const TMedia *Item)
{
    // QFileInfo does not take a backslash as a separator on every platform, so without the
    // replacement a path from a Windows log could come back whole.
    return QFileInfo(QString(Item->FileName()).replace(u'\\', u'/')).completeBaseName();
}

// Puts one [Files] header first and then a block of lines for each item, ended by an empty line.
// Items are written in the order given, so a test can hand them over unsorted to see whether the
// loader sorts.
QString LogText(const QList<TLogItem> &Items)
{
    QString Result = QStringLiteral("[Files]\r\n");
    for (const TLogItem &Item : Items) {
        Result += QStringLiteral("Path=%1\r\n").arg(Item.Path);
        Result += QStringLiteral("StartTime=%1\r\nStopTime=%2\r\n")
                      .arg(Text(Item.Start), Text(Item.Stop));
        if (!Item.Type.isEmpty())
            Result += QStringLiteral("PlayListType=%1\r\n").arg(Item.Type);
        if (!Item.ListName.isEmpty())
            Result += QStringLiteral("PlayListName=%1\r\n").arg(Item.ListName);
        Result += QStringLiteral("\r\n");
    }
    return Result;
}

void WriteLog(const QString &Path, const QList<TLogItem> &Items)
{
    // The leading bytes are the UTF-8 byte order mark. Tests that need a log without it call
    // WriteBytes themselves.
    WriteBytes(Path, "\xEF\xBB\xBF" + LogText(Items).toUtf8());
}

// The progress state the loader writes, with hooks for the tests that
// cancel or fail at a given moment. Inc runs on the worker.
class TTestDisplay : public TProcessDisplayBase
{
public:
    // Called after the base class has counted the step, so the position a hook reads already
    // includes the current item.
    std::function<void(TTestDisplay &)> OnInc;
    // Atomic because a hook may set it on a worker while another thread is about to set a maximum.
    std::atomic<bool> FailOnMax{false};

    void ProcessInc(int Step) override
    {
        TProcessDisplayBase::ProcessInc(Step);
        if (OnInc)
            OnInc(*this);
    }
    void ProcessMax(int Max) override
    {
        // Thrown before the base class is called, so the old maximum stays in place when the step
        // fails.
        if (FailOnMax)
            throw Exception(QStringLiteral("the progress window went away"));
        TProcessDisplayBase::ProcessMax(Max);
    }
};

// The main window as the loader sees it: every call is noted with the row
// count of the loaded list at that moment, and whether it came on the main
// thread.
class TFakeHost : public ITallyvoxLoaderHost
{
public:
    TTestDisplay Display;
    // When set, InitProgress answers it instead of Display.
    IProcessDisplay *Window = nullptr;
    // Must be set before a load starts, as UpdateMediaView reads the row count through it.
    TTallyvoxLoader *Loader = nullptr;
    QStringList Calls;
    // Once a single call has come from another thread this stays false, so checking it after the
    // load covers every noted call.
    bool AllOnMainThread = true;
    bool MixTime = false;
    // True from the first InitProgress until ClearProgress.
    bool Open = false;

    // Opens the window when none is open, else renames it.
    IProcessDisplay *InitProgress(const QString &ATitle) override
    {
        Note(QStringLiteral("InitProgress ") + ATitle);
        IProcessDisplay *Shown = Window ? Window : &Display;
        // The loader calls InitProgress again for its second step. Starting the display only when
        // it is closed makes that second call a mere change of title.
        if (!Open)
            Shown->ProcessStart();
        Open = true;
        Shown->ProcessName(ATitle);
        return Shown;
    }
    void ClearProgress() override
    {
        Note(QStringLiteral("ClearProgress"));
        (Window ? Window : &Display)->ProcessStop();
        Open = false;
    }
    void UpdateMediaView() override
    {
        // The count in the text shows when the view was refreshed: 0 after the old rows were
        // cleared, the final number at the end.
        Note(QStringLiteral("UpdateMediaView %1").arg(Loader->Medias.Count()));
    }
    void UpdateFadeList() override { Note(QStringLiteral("UpdateFadeList")); }
    void SortMedias() override { Note(QStringLiteral("SortMedias")); }
    // The view's order as work for the loader, when a test gives one.
    std::function<void(TMediaList &)> Sorter;
    // Noted only when a sorter is set, so the expected call lists of the other tests need no entry
    // for it. The empty function returned otherwise makes the loader fall back to SortMedias.
    std::function<void(TMediaList &)> MediaSorter() override
    {
        if (Sorter)
            Note(QStringLiteral("MediaSorter"));
        return Sorter;
    }
    bool UseMixTime() const override { return MixTime; }

private:
    void Note(const QString &Call)
    {
        AllOnMainThread = AllOnMainThread && TThreadUtil::IsMainThread();
        Calls << Call;
    }
};

// Fixes the user's locale for one test.
class TScopedLocale
{
public:
    // Lasts as long as the object does. Copying is ruled out because the destructor of a copy
    // would reset the locale while the original is still in use.
    explicit TScopedLocale(QLocale::Language Language) { SetUserLocale(QLocale(Language)); }
    ~TScopedLocale() { ResetUserLocale(); }
    TScopedLocale(const TScopedLocale &) = delete;
    TScopedLocale &operator=(const TScopedLocale &) = delete;
};

class TallyvoxLoaderTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    TFakeHost Host;
    // Has to be declared after Host: it receives the host on construction, and members are
    // destroyed in reverse order, so the host outlives it.
    TTallyvoxLoader Loader{Host};
    TTallyvoxSettings Settings;
    // Log names contain the month in the user's language, so the tests that write "January" need a
    // fixed locale.
    TScopedLocale English{QLocale::English};

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Host.Loader = &Loader;
        // Starting point for every test: play logs, read from the temporary folder, with all play
        // types let through. The period is not set here, so each test has to call Period() before
        // it loads.
        Settings.SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
        Settings.SourceFolder = Dir.path();
        Settings.PlayTypes = AllPlayTypes;
    }

    QString Path(const QString &Relative) const { return Dir.filePath(Relative); }

    // The stop date counts as a whole day: with a period ending at Day(2024, 1, 2), an item that
    // starts at 23:00 on that day is still loaded.
    void Period(TDateTime From, TDateTime To)
    {
        Settings.StartDate = From;
        Settings.StopDate = To;
    }

    // Keeps the order of Medias, so comparing the result checks the sorting as well as the
    // selection.
    QStringList Loaded() const
    {
        QStringList Result;
        for (TMedia *Item : Loader.Medias)
            Result << BaseName(Item);
        return Result;
    }

    QString Caption(TPlayType Type) const { return GetPlayTypeCaption(Type); }
};

} // namespace

TEST_F(TallyvoxLoaderTest, ProbesTwoNamesADayInDateOrderWithStandaloneMonthNames)
{
    // The stop value lies at noon, yet its day counts in full: four days with two names each give
    // eight paths. For each day the name with the month in words comes before the one in digits.
    const QStringList English = TTallyvoxLoader::LogFileNames("/logs/", Day(2023, 12, 30),
                                                              Day(2024, 1, 2) + Time(12, 0));
    EXPECT_EQ(English, (QStringList{
                           "/logs/2023/December/30_December_2023.log",
                           "/logs/2023/12/2023_12_30.log",
                           "/logs/2023/December/31_December_2023.log",
                           "/logs/2023/12/2023_12_31.log",
                           "/logs/2024/January/01_January_2024.log",
                           "/logs/2024/01/2024_01_01.log",
                           "/logs/2024/January/02_January_2024.log",
                           "/logs/2024/01/2024_01_02.log",
                       }));
    // One hour within one day still needs both names of that day.
    EXPECT_EQ(TTallyvoxLoader::LogFileNames("/logs/", Day(2024, 3, 5) + Time(8, 0),
                                            Day(2024, 3, 5) + Time(9, 0))
                  .size(),
              2);

    // Not the genitive form Qt uses inside dates ("января").
    const TScopedLocale Russian(QLocale::Russian);
    // Only the name with the month in words changes with the locale, and it is the first of the
    // pair.
    EXPECT_EQ(TTallyvoxLoader::LogFileNames("/logs/", Day(2024, 1, 2), Day(2024, 1, 2)).first(),
              QStringLiteral("/logs/2024/Январь/02_Январь_2024.log"));
}

TEST_F(TallyvoxLoaderTest, ReadsEveryDayOfThePeriodFromEitherNameAndInTimeOrder)
{
    // 30.12: the locale name, its folder and file written on Windows in other
    // letter case; 31.12: the settings name; 01.01: both, the locale one
    // first; 02.01: the locale name in other letter case.
    WriteLog(Path("2023/DECEMBER/30_december_2023.LOG"),
             {{"C:\\a.mp3", Day(2023, 12, 30) + Time(10, 0), Day(2023, 12, 30) + Time(10, 3)}});
    WriteLog(Path("2023/12/2023_12_31.log"),
             {{"C:\\b.mp3", Day(2023, 12, 31) + Time(10, 0), Day(2023, 12, 31) + Time(10, 3)}});
    // The later item is written first, so c1 before c2 in the result can only come from sorting.
    WriteLog(Path("2024/January/01_January_2024.log"),
             {{"C:\\c2.mp3", Day(2024, 1, 1) + Time(9, 0), Day(2024, 1, 1) + Time(9, 3)},
              {"C:\\c1.mp3", Day(2024, 1, 1) + Time(8, 0), Day(2024, 1, 1) + Time(8, 3)}});
    // This item starts at the same moment as c2 from the other file of that day, which makes c2
    // and c3 the pair that tests the order of equal times.
    WriteLog(Path("2024/01/2024_01_01.log"),
             {{"C:\\c3.mp3", Day(2024, 1, 1) + Time(9, 0), Day(2024, 1, 1) + Time(9, 3)}});
    WriteLog(Path("2024/January/02_JANUARY_2024.log"),
             {{"C:\\d.mp3", Day(2024, 1, 2) + Time(23, 0), Day(2024, 1, 2) + Time(23, 3)},
              // The log of a day may run past midnight: outside the period.
              {"C:\\late.mp3", Day(2024, 1, 3) + Time(0, 1), Day(2024, 1, 3) + Time(0, 4)}});
    // A day after the period, so this file must add nothing.
    WriteLog(Path("2024/01/2024_01_03.log"),
             {{"C:\\e.mp3", Day(2024, 1, 3) + Time(10, 0), Day(2024, 1, 3) + Time(10, 3)}});
    Period(Day(2023, 12, 30), Day(2024, 1, 2));

    Loader.LoadReport(&Settings);

    // Equal start times keep the order of the files.
    EXPECT_EQ(Loaded(), (QStringList{"a", "b", "c1", "c2", "c3", "d"}));
    // The loader keeps the pointer it was given and not a copy, so the settings object must stay
    // alive as long as RepSettings is used.
    EXPECT_EQ(Loader.RepSettings, &Settings);
    for (TMedia *Item : Loader.Medias) {
        // In a plain list every play has its own row, hence a count of one. The log names no
        // playlist, so the caption of the play type is used as title.
        EXPECT_EQ(Item->SpotsCount, 1);
        EXPECT_EQ(Item->ListTitle, Caption(TPlayType::ptMusic));
    }
    // The order matters: the view is refreshed with the emptied list before reading starts, and
    // gets the finished rows only after sorting and after the progress window is closed.
    EXPECT_EQ(Host.Calls, (QStringList{
                              "InitProgress " + Hooks::GetVar("InfoLoadingData"),
                              "UpdateMediaView 0",
                              "UpdateFadeList",
                              "InitProgress " + Hooks::GetVar("InfoUpdateMediaInfo"),
                              "SortMedias",
                              "ClearProgress",
                              "UpdateMediaView 6",
                          }));
    EXPECT_TRUE(Host.AllOnMainThread);
    // The last maximum set belongs to the media information step, which counts rows and not files:
    // a, b, c1, c2, c3 and d.
    EXPECT_EQ(Host.Display.ProcessParams().Max, 6);
}

// A host that gives the view's order has the list sorted by the loader's
// worker (a year sorted on the main thread froze the window); the view is
// then only refreshed.
TEST_F(TallyvoxLoaderTest, TheViewsOrderIsSortedOnTheWorker)
{
    const TDateTime D = Day(2024, 1, 1);
    // By time the items run a, c, b. The expected c, b, a is neither that order nor its reverse,
    // so only the sorter can produce it.
    WriteLog(Path("2024/01/2024_01_01.log"), {{"C:\\a.mp3", D + Time(8, 0), D + Time(8, 3)},
                                              {"C:\\c.mp3", D + Time(9, 0), D + Time(9, 3)},
                                              {"C:\\b.mp3", D + Time(10, 0), D + Time(10, 3)}});
    Period(D, D);
    // Starts as true so that the test also fails if the sorter is never called.
    bool SortedOnMainThread = true;
    Host.Sorter = [&SortedOnMainThread](TMediaList &List) {
        SortedOnMainThread = TThreadUtil::IsMainThread();
        List.SortAlpha(true);
    };

    Loader.LoadReport(&Settings);

    EXPECT_EQ(Loaded(), (QStringList{"c", "b", "a"}));
    EXPECT_FALSE(SortedOnMainThread);
    EXPECT_TRUE(Host.AllOnMainThread);
    // MediaSorter takes the place of SortMedias. The host is asked for the sorter on the main
    // thread, and only the function it returns runs on the worker.
    EXPECT_EQ(Host.Calls.mid(Host.Calls.size() - 3),
              (QStringList{"MediaSorter", "ClearProgress", "UpdateMediaView 3"}));
}

TEST_F(TallyvoxLoaderTest, PlayTypeAndFileNameFiltersKeepOnlyWhatTheSettingAsksFor)
{
    // All items start at the same moment, so they keep the order of the log and the expected lists
    // can be written in that order.
    const TDateTime At = Day(2024, 3, 5) + Time(10, 0);
    QList<TLogItem> Items;
    const char *Types[] = {"File", "Mus", "Prg", "Jin", "News", "Hot", "Src"};
    // Each file is named after its type, which makes the name in the result tell which types
    // passed.
    for (const char *Type : Types)
        Items.append({QStringLiteral("C:\\Media\\%1.mp3").arg(Type), At, At + Time(0, 1), Type});
    Items.append({"C:\\Jingles\\Station JINGLE.mp3", At, At + Time(0, 1), "Mus"});
    Items.append({"C:\\News\\news jingle.mp3", At, At + Time(0, 1), "Mus"});
    Items.append({"C:\\News\\Morning news.mp3", At, At + Time(0, 1), "File"});
    WriteLog(Path("2024/03/2024_03_05.log"), Items);
    Period(Day(2024, 3, 5), Day(2024, 3, 5));

    // In the row where exclude wins, " News " becomes "news" and lets through News, news jingle
    // and Morning news; "jingle" then removes the second of them. In the last row "mp3" would
    // remove every item if the switched-off list were still used.
    const struct
    {
        const char *Name;
        TPlayTypeSet Types;
        QStringList Include;
        QStringList Exclude;
        bool UseInclude;
        bool UseExclude;
        QStringList Expected;
    } Rows[] = {
        {"files and music only",
         {TPlayType::ptFile, TPlayType::ptMusic},
         {},
         {},
         false,
         false,
         {"File", "Mus", "Station JINGLE", "news jingle", "Morning news"}},
        {"an exclude line matches the lower-cased path",
         AllPlayTypes,
         {},
         {"jingle"},
         false,
         true,
         {"File", "Mus", "Prg", "Jin", "News", "Hot", "Src", "Morning news"}},
        {"exclude wins over include",
         AllPlayTypes,
         {" News "},
         {"JINGLE"},
         true,
         true,
         {"News", "Morning news"}},
        {"an include list of blanks lets every path pass",
         {TPlayType::ptMusic},
         {"", "   "},
         {},
         true,
         false,
         {"Mus", "Station JINGLE", "news jingle"}},
        {"a list that is switched off counts as empty",
         {TPlayType::ptMusic},
         {"nothing like it"},
         {"mp3"},
         false,
         false,
         {"Mus", "Station JINGLE", "news jingle"}},
    };
    for (const auto &Row : Rows) {
        Settings.PlayTypes = Row.Types;
        Settings.Include = Row.Include;
        Settings.Exclude = Row.Exclude;
        Settings.UseInclude = Row.UseInclude;
        Settings.UseExclude = Row.UseExclude;
        // The same loader is used for every row, so each load must start by clearing the rows of
        // the one before.
        Loader.LoadReport(&Settings);
        EXPECT_EQ(Loaded(), Row.Expected) << Row.Name;
    }
}

TEST(TallyvoxLoaderFilter, FilterLinesAndPaths)
{
    // Lines are trimmed and lower-cased, and blank ones are dropped. A blank line that was kept
    // would match every path, since every string contains the empty one.
    const QStringList Include = TTallyvoxLoader::PrepareFilterLines({" News ", "", "  "});
    EXPECT_EQ(Include, QStringList{"news"});
    const QStringList Exclude = TTallyvoxLoader::PrepareFilterLines({"JINGLE"});
    // The third path contains both "news" and "jingle" and is refused, because an exclude match
    // outweighs an include match.
    const struct
    {
        const char *Path;
        bool Pass;
    } Rows[] = {
        {"C:\\News\\Morning.mp3", true},
        {"C:\\Music\\song.mp3", false},
        {"C:\\News\\Jingle.mp3", false},
        {"/Новости/NEWS.mp3", true},
    };
    for (const auto &Row : Rows)
        EXPECT_EQ(TTallyvoxLoader::PassFileFilter(Row.Path, Include, Exclude), Row.Pass) << Row.Path;
    // With no include lines nothing is demanded of a path, and with no exclude lines nothing is
    // refused.
    EXPECT_TRUE(TTallyvoxLoader::PassFileFilter("anything", {}, {}));
    // Cyrillic lines compare lower-cased as well.
    EXPECT_FALSE(TTallyvoxLoader::PassFileFilter(
        "D:\\ДЖИНГЛЫ\\a.mp3", {}, TTallyvoxLoader::PrepareFilterLines({"Джинглы"})));
}

TEST_F(TallyvoxLoaderTest, MixTimeStopsAnItemWhereTheNextOneStarts)
{
    const TDateTime D = Day(2024, 3, 5);
    // The later item comes first in the log, so stop times can be cut correctly only after
    // sorting.
    WriteLog(Path("2024/03/2024_03_05.log"),
             {{"C:\\second.mp3", D + Time(10, 3), D + Time(10, 5)},
              {"C:\\first.mp3", D + Time(10, 0), D + Time(10, 3, 30), "Mus", "Morning show"}});
    Period(D, D);
    // One log is loaded twice. With mix time the first item ends at 10:03:00, where the second
    // starts, and without it at the logged 10:03:30. The second has no item after it and keeps
    // 10:05:00 either way.
    for (const bool Mix : {true, false}) {
        Host.MixTime = Mix;
        Loader.LoadReport(&Settings);
        ASSERT_EQ(Loaded(), (QStringList{"first", "second"}));
        EXPECT_EQ(Text(Loader.Medias[0]->LogStopTime),
                  Mix ? "05.03.2024 10:03:00" : "05.03.2024 10:03:30");
        EXPECT_EQ(Text(Loader.Medias[1]->LogStopTime), "05.03.2024 10:05:00");
        // A playlist title from the log stays; none gives the play type's caption.
        EXPECT_EQ(Loader.Medias[0]->ListTitle, "Morning show");
        EXPECT_EQ(Loader.Medias[1]->ListTitle, Caption(TPlayType::ptMusic));
    }
}

TEST_F(TallyvoxLoaderTest, StatisticsFoldPlaysOfOneFileIntoOneRow)
{
    const TDateTime D = Day(2024, 3, 5);
    // Three plays of x in two folders and in different letter case, and one of y. Without full
    // paths only the file name counts, regardless of case, so two rows are left.
    WriteLog(Path("2024/03/2024_03_05.log"),
             {{"C:\\A\\x.mp3", D + Time(10, 0), D + Time(10, 3, 0)},
              {"C:\\A\\y.mp3", D + Time(10, 5), D + Time(10, 6, 0)},
              {"C:\\A\\x.mp3", D + Time(11, 0), D + Time(11, 3, 10)},
              {"D:\\B\\X.MP3", D + Time(12, 0), D + Time(12, 3, 20)}});
    Period(D, D);
    Settings.ReportType = TReportType::rtStatistic;

    Loader.LoadReport(&Settings);
    ASSERT_EQ(Loader.Medias.Count(), 2);
    TMedia *X = Loader.Medias[0];
    EXPECT_EQ(X->SpotsCount, 3);
    // The plays last 180, 190 and 200 seconds. The expected 190 is their mean, 570 / 3, and
    // differs from the sum and from the first and last play. Rounding removes the error of the day
    // fractions.
    EXPECT_EQ(qRound64(X->GetLogDuration() * 86400), 190); // 3:10
    EXPECT_EQ(X->PlayType, TPlayType::ptMusic);
    EXPECT_EQ(Loader.Medias[1]->SpotsCount, 1);

    // By full path the two folders stay apart.
    Settings.UseStatFullPath = true;
    // With full paths x in C:\A has two plays, X in D:\B one and y one, which makes three rows.
    Loader.LoadReport(&Settings);
    QStringList Rows;
    for (TMedia *Item : Loader.Medias)
        Rows << QStringLiteral("%1 x%2").arg(Item->FileName()).arg(Item->SpotsCount);
    EXPECT_EQ(Rows.size(), 3) << Rows.join(", ").toStdString();
    EXPECT_TRUE(Rows.contains(QString("%1 x2").arg(Loader.Medias[0]->FileName()))) << Rows.join(", ").toStdString();

    // Plays of another play type make the row's type ptNone.
    Settings.UseStatFullPath = false;
    // Replaces the log of the same day, so the next load sees only these two plays, which differ
    // in their type.
    WriteLog(Path("2024/03/2024_03_05.log"),
             {{"C:\\A\\x.mp3", D + Time(10, 0), D + Time(10, 3), "Mus"},
              {"C:\\A\\x.mp3", D + Time(11, 0), D + Time(11, 3), "Hot"}});
    Loader.LoadReport(&Settings);
    ASSERT_EQ(Loader.Medias.Count(), 1);
    EXPECT_EQ(Loader.Medias[0]->PlayType, TPlayType::ptNone);
    EXPECT_EQ(Loader.Medias[0]->SpotsCount, 2);
}

TEST_F(TallyvoxLoaderTest, DamagedAndOlderLogsAreReadAsFarAsTheyGo)
{
    const TDateTime D = Day(2024, 3, 4);
    // Binary rubbish, a log cut off in the middle of an item, an older
    // program's log in Windows-1251, then a sound one.
    QByteArray Rubbish(4096, '\0');
    // A fixed formula fills the buffer, so every run reads the same bytes.
    for (int I = 0; I < Rubbish.size(); ++I)
        Rubbish[I] = char((I * 7919) & 0xFF);
    WriteBytes(Path("2024/03/2024_03_04.log"), Rubbish);
    const QByteArray Whole =
        LogText({{"C:\\cut.mp3", D + Time(11, 0), D + Time(11, 3)},
                 {"C:\\lost.mp3", D + Time(12, 0), D + Time(12, 3)}})
            .toUtf8();
    // Cuts the text four characters into the second path, leaving "C:\l" with no times behind it.
    // The first item is complete and must survive.
    WriteBytes(Path("2024/03/2024_03_05.log"), Whole.left(Whole.indexOf("C:\\lost") + 4));
    WriteBytes(Path("2024/03/2024_03_06.log"),
               EncodeCodePage(LogText({{"C:\\Песни\\Звезда.mp3", D + 2 + Time(10, 0),
                                                    D + 2 + Time(10, 3)}}),
                              1251));
    WriteLog(Path("2024/03/2024_03_07.log"),
             {{"C:\\sound.mp3", D + 3 + Time(10, 0), D + 3 + Time(10, 3)}});
    Period(D, D + 3);
    // Kept to prove after the load that reading does not repair or rewrite a damaged log.
    const QByteArray Before = testutil::ReadBytes(Path("2024/03/2024_03_05.log"));

    const testutil::ErrorRecorder Errors;
    Loader.LoadReport(&Settings);
    const QStringList Got = Loaded();
    EXPECT_TRUE(Got.contains("cut")) << Got.join(", ").toStdString();
    EXPECT_TRUE(Got.contains("Звезда")) << Got.join(", ").toStdString();
    // The sound log is the last day of the period, so its item at the end shows that the damaged
    // files before it did not stop the reading.
    EXPECT_EQ(Got.last(), "sound");
    EXPECT_EQ(Errors.Count(), 0);
    // Nothing is written to the archive.
    EXPECT_EQ(testutil::ReadBytes(Path("2024/03/2024_03_05.log")), Before);
    // Still the four files written above: the load must not leave a new one beside them.
    EXPECT_EQ(QDir(Path("2024/03")).entryList(QDir::Files).size(), 4);
}

TEST_F(TallyvoxLoaderTest, AMissingFolderLoadsNothingAndStillClosesTheWindow)
{
    Settings.SourceFolder = Path("no such folder");
    Period(Day(2024, 3, 4), Day(2024, 3, 5));
    Loader.LoadReport(&Settings);
    EXPECT_TRUE(Loader.Medias.IsEmpty());
    // With no rows there is no second InitProgress and no sorting, but ClearProgress and the last
    // refresh still come.
    EXPECT_EQ(Host.Calls, (QStringList{"InitProgress " + Hooks::GetVar("InfoLoadingData"),
                                       "UpdateMediaView 0", "UpdateFadeList", "ClearProgress",
                                       "UpdateMediaView 0"}));
}

TEST_F(TallyvoxLoaderTest, AFailureInTheWorkIsReportedAndTheWindowStillClosed)
{
    const TDateTime D = Day(2024, 3, 5);
    WriteLog(Path("2024/03/2024_03_05.log"), {{"C:\\kept.mp3", D + Time(10, 0), D + Time(10, 3)}});
    Period(D, D);
    // The media-information step sets the maximum of the renamed window.
    Host.Display.OnInc = [](TTestDisplay &Display) { Display.FailOnMax = true; };

    const testutil::ErrorRecorder Errors;
    Loader.LoadReport(&Settings);
    ASSERT_EQ(Errors.Count(), 1);
    EXPECT_EQ(Errors.Reports().first().Message, "the progress window went away");
    // The row was read before the failure and is not thrown away.
    EXPECT_EQ(Loaded(), QStringList{"kept"});
    ASSERT_GE(Host.Calls.size(), 2);
    EXPECT_EQ(Host.Calls.mid(Host.Calls.size() - 2),
              (QStringList{"ClearProgress", "UpdateMediaView 1"}));
    // Sorting comes after the step that failed, so it is skipped, while closing the window and
    // refreshing the view are not.
    EXPECT_FALSE(Host.Calls.contains("SortMedias"));
}

TEST_F(TallyvoxLoaderTest, CancelDuringMediaInformationKeepsEveryRow)
{
    const TDateTime D = Day(2024, 3, 5);
    QList<TLogItem> Items;
    // None of these files exists, so a row whose information was looked up gets marked as dead.
    // That mark later shows how far the step had come.
    for (int I = 0; I < 6; ++I)
        Items.append({QStringLiteral("C:\\missing %1.mp3").arg(I), D + Time(10, I),
                      D + Time(10, I + 1)});
    WriteLog(Path("2024/03/2024_03_05.log"), Items);
    Period(D, D);
    // The third item of the media-information step (the only step whose
    // maximum is the row count): two items have their information by then.
    Host.Display.OnInc = [](TTestDisplay &Display) {
        const TProcessDisplayParams Params = Display.ProcessParams();
        if (Params.Max == 6 && Params.Pos == 3)
            Display.ProcessCancel();
    };
    Loader.LoadReport(&Settings);

    // The cancel arrives while the third item is counted, so rows 0 and 1 are marked and rows 2 to
    // 5 are not. All six stay in the list.
    ASSERT_EQ(Loader.Medias.Count(), 6);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Loader.Medias[I]->Flag.IsDead, I < 2) << I;
    // The rows are still sorted and shown.
    EXPECT_TRUE(Host.Calls.contains("SortMedias"));
    EXPECT_EQ(Host.Calls.last(), "UpdateMediaView 6");
}

namespace {

// The progress window of the main window, holding the reading workers from
// a given step on until the user has pressed Cancel, so that the cancel
// lands in the middle of the reading.
class THoldingWindow : public TFormProcessDisplay
{
public:
    THoldingWindow() : TFormProcessDisplay(nullptr, QStringLiteral("Loading"), false, true) {}

    // The position from which workers are held; 0 or less never holds them.
    int HoldFrom = 0;
    // Set on a worker and polled by a timer on the main thread, hence atomic.
    std::atomic<bool> Holding{false};

    void ProcessInc(int Step) override
    {
        TFormProcessDisplay::ProcessInc(Step);
        if (HoldFrom <= 0 || ProcessParams().Pos < HoldFrom)
            return;
        Holding = true;
        // Waits at most 2000 times 5 ms, about ten seconds, so a cancel that never arrives makes
        // the test fail and not hang. Once the user has cancelled, later calls pass straight
        // through.
        for (int Wait = 0; Wait < 2000 && !ProcessIsCanceled(); ++Wait)
            QThread::msleep(5);
    }
};

} // namespace

TEST_F(TallyvoxLoaderTest, CancelInTheProgressWindowKeepsTheDaysReadSoFarSortedAndClipped)
{
    // A month of logs (the settings' names only), items 7 minutes apart and
    // 7:30 long, each day's log in reverse time order.
    const TDateTime First = Day(2024, 1, 1);
    // 150 items at 7 minutes fill each day until 17:30:30, so none runs past midnight. The whole
    // month has 31 * 150 = 4650 rows.
    const int Days = 31, PerDay = 150;
    for (int D = 0; D < Days; ++D) {
        QList<TLogItem> Items;
        for (int I = PerDay - 1; I >= 0; --I) {
            const TDateTime Start = First + D + I * Time(0, 7);
            Items.append({QStringLiteral("C:\\Music\\%1-%2.mp3").arg(D).arg(I), Start,
                          Start + Time(0, 7, 30)});
        }
        WriteLog(TCommonSettingsMedia::GetLogFileName(Dir.path(), First + D), Items);
    }
    Period(First, First + Days - 1);
    // Each item overlaps the next by 30 seconds, so mix time has to shorten it from 7:30 to 7:00.
    Host.MixTime = true;
    THoldingWindow Window;
    // Past the 31 missing names and ten of the existing files.
    Window.HoldFrom = Days + 10;
    Host.Window = &Window;

    // Counts timer events during the load. They can only arrive if LoadReport lets the main thread
    // handle events while the workers read.
    int Ticks = 0;
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&Ticks] { ++Ticks; });
    Ticker.start(10);
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (!Window.Holding)
            return;
        // Stopped before the click is queued, so Cancel is pressed once. The queued call runs the
        // click after this handler has returned.
        Watch.stop();
        QMetaObject::invokeMethod(Window.CancelButton(), "click", Qt::QueuedConnection);
    });
    Watch.start(1);

    Loader.LoadReport(&Settings);
    Ticker.stop();

    EXPECT_GT(Ticks, 0);
    EXPECT_TRUE(Host.AllOnMainThread);
    // Whole days from the first on, as reading them one by one gives.
    const int Count = Loader.Medias.Count();
    ASSERT_GT(Count, 0);
    // Fewer rows than the full month proves that the cancel took effect during the reading.
    ASSERT_LT(Count, Days * PerDay);
    // A day is either kept whole or left out; a remainder would mean that part of a log got in.
    ASSERT_EQ(Count % PerDay, 0);
    for (int I = 0; I < Count; ++I) {
        TMedia *Item = Loader.Medias[I];
        // Row 151 must be "1-1", the second item of the second day. This fails if a day is missing
        // in between or left in its reversed order.
        EXPECT_EQ(BaseName(Item), QStringLiteral("%1-%2").arg(I / PerDay).arg(I % PerDay));
        // The last item of a day is passed over, because the next row starts at midnight of the
        // following day or does not exist.
        if ((I + 1) % PerDay != 0) {
            EXPECT_EQ(Item->LogStopTime, Loader.Medias[I + 1]->LogStartTime) << I;
        }
    }
    // The steps after the reading still ran.
    EXPECT_TRUE(Host.Calls.contains("SortMedias"));
    EXPECT_EQ(Host.Calls.last(), QStringLiteral("UpdateMediaView %1").arg(Count));
}

namespace {

// The shape of one playlist to write. A date above 0 takes precedence over WeekDay, which is then
// ignored.
struct TListFile
{
    QString File;
    TDayType WeekDay = TDayType::dtEvery;
    TDateTime Date = 0;
    TDateTime At = 0;
    bool AutoStart = true;
    bool Reserve = false;
    // Item names, each three minutes long.
    QStringList Items;
};

// Builds a playlist from the shape and saves it under Path. The File field supplies only the
// title, so the same name can be used in several folders.
void WritePlayList(const QString &Path, const TListFile &Shape)
{
    TPlayList List;
    TPlayListHeader &H = List.Header;
    H.Title = QFileInfo(Shape.File).completeBaseName();
    H.PlayType = TPlayType::ptMusic;
    if (Shape.Date > 0)
        H.Start.SetDate(Shape.Date);
    else
        H.Start.SetDay(Shape.WeekDay);
    H.Start.SetTime(Shape.At);
    H.AutoStart = Shape.AutoStart;
    H.IsReserve = Shape.Reserve;
    for (const QString &Name : Shape.Items) {
        auto Item = std::make_unique<TMedia>();
        Item->SetFileName(QStringLiteral("/music/%1.mp3").arg(Name));
        // The length is set by hand because the named music files are not made here. The start of
        // each following item depends on it.
        Item->SetDuration(Time(0, 3));
        List.Medias().Add(std::move(Item));
    }
    // Creates the folder first, since tests name subfolders that do not exist yet.
    QDir().mkpath(QFileInfo(Path).path());
    List.SaveToFile(Path);
}

} // namespace

TEST_F(TallyvoxLoaderTest, PlaylistsDueInThePeriodGiveTheirItemsOnTheirDay)
{
    const TDateTime Tuesday = Day(2024, 3, 5);
    // 5 March 2024 is a Tuesday, so the dated and the Tuesday list are due. The others each fail
    // for one reason: not started automatically, meant for Monday, or a reserve list.
    const TListFile Lists[] = {
        {"dated.mpl", TDayType::dtEvery, Tuesday, Time(10, 0), true, false, {"a", "b"}},
        {"manual.mpl", TDayType::dtEvery, 0, Time(12, 0), false, false, {"m"}},
        // A weekly list carries no date: its items are timed on the day it
        // was selected for.
        {"weekly.mpl", TDayType::dtTuesday, 0, Time(15, 0), true, false, {"w1", "w2"}},
        {"mondays.mpl", TDayType::dtMonday, 0, Time(15, 0), true, false, {"x"}},
        {"reserve.mpl", TDayType::dtEvery, 0, Time(11, 0), true, true, {"r"}},
    };
    for (const TListFile &Shape : Lists)
        WritePlayList(Path(QStringLiteral("Lists/") + Shape.File), Shape);
    Settings.SourceType = TTallyvoxSourceType::tsPelmaroPlayList;
    Settings.SourceFolder = Path("Lists");
    Period(Tuesday, Tuesday);

    // Writes the start as time only but the stop with its date, which shows that the items of the
    // undated weekly list were placed on 5 March.
    const auto Timed = [this] {
        QStringList Result;
        for (TMedia *Item : Loader.Medias)
            Result << BaseName(Item) + u'@' +
                          FormatDateTime("hh:nn", Item->LogStartTime + 1e-9,
                                         StorageFormatSettings()) +
                          u'-' +
                          FormatDateTime("dd.mm hh:nn", Item->LogStopTime + 1e-9,
                                         StorageFormatSettings());
        return Result;
    };
    Loader.LoadReport(&Settings);
    EXPECT_EQ(Timed(), (QStringList{"a@10:00-05.03 10:03", "b@10:03-05.03 10:06",
                                    "w1@15:00-05.03 15:03", "w2@15:03-05.03 15:06"}));
    // Items taken from a playlist have the same start in both fields.
    for (TMedia *Item : Loader.Medias)
        EXPECT_EQ(Item->LogStartTime, Item->FileStartTime);

    // Lists that were not started automatically count as well when asked for.
    Settings.InactivePlaylists = true;
    Loader.LoadReport(&Settings);
    EXPECT_EQ(Timed(),
              (QStringList{"a@10:00-05.03 10:03", "b@10:03-05.03 10:06", "m@12:00-05.03 12:03",
                           "w1@15:00-05.03 15:03", "w2@15:03-05.03 15:06"}));
}

TEST_F(TallyvoxLoaderTest, DayFoldersOfPlaylistsAreReadForTheDaysOfThePeriodOnly)
{
    // Both lists have the same file name, time and weekday setting, so only the date in the folder
    // name can decide which one is read.
    WritePlayList(Path("2024-03-05/day.mpl"),
                  {"day.mpl", TDayType::dtEvery, 0, Time(9, 0), true, false, {"fifth"}});
    WritePlayList(Path("2024-03-06/day.mpl"),
                  {"day.mpl", TDayType::dtEvery, 0, Time(9, 0), true, false, {"sixth"}});
    Settings.SourceType = TTallyvoxSourceType::tsAdrivanePlayList;
    // SourceFolder is still the temporary folder from SetUp, the parent of the two day folders.
    Period(Day(2024, 3, 5), Day(2024, 3, 5));
    Loader.LoadReport(&Settings);
    EXPECT_EQ(Loaded(), QStringList{"fifth"});
    ASSERT_EQ(Loader.Medias.Count(), 1);
    // The list itself holds no date, yet its item is timed at 09:00 on the day being read.
    EXPECT_EQ(Text(Loader.Medias[0]->LogStartTime), "05.03.2024 09:00:00");
}
