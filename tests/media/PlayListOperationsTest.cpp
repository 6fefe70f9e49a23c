/*
 * Checks playlists from their headers up to their files: sort order, real start and stop times,
 * filters, report values, and the saving, undoing and loading of lists. Small builders make
 * events, lists and items in memory, and tables of rows run one method over many cases. Tests that
 * touch the disk use PlayListFilesTest and build their paths with Path(). Where a save may ask a
 * question, a TAnswer has to exist before the call, because the message box blocks the test until
 * a button is pressed. The clock for today and the settings hook are shared state, so the tests
 * that set them also reset them.
 */
#include "media/Class_PlayListSettings.h"
#include "media/Class_PlayLists.h"

#include "EnglishDataFolder.h"
#include "common/TestUtil.h"
#include "framework/Dialog_Message.h"
#include "framework/Language_Functions.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

TDateTime Day(int Year, int Month, int DayOfMonth)
{
    return QDate(1899, 12, 30).daysTo(QDate(Year, Month, DayOfMonth));
}

TDateTime Time(int Hour, int Minute, int Second = 0)
{
    // The result is a fraction of a day, so Time(6, 0) is 0.25 and can be added to a Day() or used
    // as a duration.
    return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

QString DateTimeText(TDateTime Value)
{
    // Sums of day fractions can land just below a full second and would then print the second
    // before. The added 1e-9 of a day, under a tenth of a millisecond, lifts them over it without
    // changing a correct time. In this format nn stands for minutes, since mm is the month.
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", Value + 1e-9, StorageFormatSettings());
}

// An undated start (weekday or every day) or a dated one, at a time.
TTimeEvent Event(TDayType Day, TDateTime At)
{
    TTimeEvent Result;
    Result.SetDay(Day);
    Result.SetTime(At);
    return Result;
}

TTimeEvent DatedEvent(TDateTime Date, TDateTime At)
{
    // A dated start still has a weekday: the filter test below finds a list dated 11 March 2024
    // among the Mondays.
    TTimeEvent Result;
    Result.SetDate(Date);
    Result.SetTime(At);
    return Result;
}

// Fills only the header fields that sorting, filtering and file naming need here. The list has no
// file name and no items until a test gives it some, and the caller owns it until it is moved into
// a TPlayLists.
std::unique_ptr<TPlayList> List(const QString &Title, const TTimeEvent &Start,
                                TPlayType PlayType = TPlayType::ptMusic, bool Reserve = false)
{
    auto Result = std::make_unique<TPlayList>();
    Result->Header.Title = Title;
    Result->Header.Start = Start;
    Result->Header.PlayType = PlayType;
    Result->Header.IsReserve = Reserve;
    return Result;
}

// Gives the titles in the present order of the collection, so one comparison checks both which
// lists are left and how they are sorted.
QStringList Titles(const TPlayLists &Lists)
{
    QStringList Result;
    for (const TPlayList *L : Lists)
        Result << L->Header.Title;
    return Result;
}

// Fixes today for one test, then brings back the system clock.
class TFixedToday
{
public:
    explicit TFixedToday(TDateTime Today)
    {
        // Captured by value, since the clock is called after the constructor has returned and its
        // parameter is gone.
        SetPeriodTodayClock([Today] { return Today; });
    }
    ~TFixedToday() { SetPeriodTodayClock({}); }
    // With two owners, the first one destroyed would bring back the system clock too early for the
    // other.
    TFixedToday(const TFixedToday &) = delete;
    TFixedToday &operator=(const TFixedToday &) = delete;
};

// Presses the button Index (0: Yes, 1: No) of the next message box and keeps
// its text.
class TAnswer
{
public:
    explicit TAnswer(int Index)
    {
        // The modal box runs its own event loop inside the tested call, so the test cannot press a
        // button itself. A timer started beforehand still fires in that loop and looks for the box
        // every 5 ms.
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this, Index] {
            // The cast gives null when there is no modal widget or when it is of another class.
            // The timer then keeps running and tries again at the next tick.
            auto *Box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
            if (!Box || !Box->isVisible())
                return;
            // Stopping here makes one object answer one box. A further question would need its own
            // TAnswer, or the call would wait on it.
            FPoll.stop();
            ++Asked;
            // The text is taken before the click, while the box is certain to exist, so the test
            // can check it after the box has closed.
            if (const auto *Label = Box->findChild<QLabel *>(QStringLiteral("Label_Message")))
                Message = Label->text();
            Box->ButtonList().at(Index)->click();
        });
        FPoll.start();
    }

    // Stays 0 when no box appeared, which is how a test proves that nothing was asked.
    int Asked = 0;
    QString Message;

private:
    // The timer's handler holds a pointer to this object. As a member, the timer ends with the
    // object, so no tick can reach it afterwards.
    QTimer FPoll;
};

} // namespace

TEST(PlayListOrder, DefaultCompareOrdersByTimeWeekdayDateTypeAndReserve)
{
    using enum TDayType;
    const TDateTime Monday = Day(2024, 3, 11);
    const struct
    {
        const char *Name;
        TPlayListsSortOrder Order;
        // The lists are built when the row runs, because each one is handed over to the collection
        // and could not be kept in the table.
        std::function<void(TPlayLists &)> Fill;
        QStringList Sorted;
    } Rows[] = {
        {"a Monday template before a dated list of a Monday",
         TPlayListsSortOrder::psoTimeDate,
         [&](TPlayLists &L) {
             // The lists go in against the expected order, here and in the other rows, so a Sort()
             // that did nothing would fail.
             L.Add(List("dated", DatedEvent(Monday, Time(7, 0))));
             L.Add(List("template", Event(dtMonday, Time(7, 0))));
         },
         {"template", "dated"}},
        {"the non-reserve list first",
         TPlayListsSortOrder::psoTimeDate,
         [&](TPlayLists &L) {
             L.Add(List("reserve", Event(dtMonday, Time(7, 0)), TPlayType::ptMusic, true));
             L.Add(List("main", Event(dtMonday, Time(7, 0))));
         },
         {"main", "reserve"}},
        {"play types in their order",
         TPlayListsSortOrder::psoTimeDate,
         [&](TPlayLists &L) {
             L.Add(List("news", Event(dtMonday, Time(7, 0)), TPlayType::ptNews));
             L.Add(List("music", Event(dtMonday, Time(7, 0)), TPlayType::ptMusic));
         },
         {"music", "news"}},
        {"time first: the earlier time before the earlier date",
         TPlayListsSortOrder::psoTimeDate,
         [&](TPlayLists &L) {
             // Monday + 7 is 18 March. With the time compared first, 07:00 on the 18th comes
             // before 20:00 on the 11th.
             L.Add(List("first Monday, evening", DatedEvent(Monday, Time(20, 0))));
             L.Add(List("next Monday, morning", DatedEvent(Monday + 7, Time(7, 0))));
         },
         {"next Monday, morning", "first Monday, evening"}},
        {"date first: the earlier date before the earlier time",
         TPlayListsSortOrder::psoDateTime,
         [&](TPlayLists &L) {
             // The same two lists under psoDateTime come out the other way round, as the date now
             // decides before the time.
             L.Add(List("next Monday, morning", DatedEvent(Monday + 7, Time(7, 0))));
             L.Add(List("first Monday, evening", DatedEvent(Monday, Time(20, 0))));
         },
         {"first Monday, evening", "next Monday, morning"}},
        {"weekdays before dates, every day equal to any weekday",
         TPlayListsSortOrder::psoTimeDate,
         [&](TPlayLists &L) {
             L.Add(List("Tuesday", Event(dtTuesday, Time(7, 0))));
             L.Add(List("every day", Event(dtEvery, Time(7, 0))));
             L.Add(List("Monday", Event(dtMonday, Time(7, 0))));
         },
         {"every day", "Monday", "Tuesday"}},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TPlayLists Lists;
        Lists.SetSortOrder(Row.Order);
        Row.Fill(Lists);
        Lists.Sort();
        EXPECT_EQ(Titles(Lists), Row.Sorted);
    }
}

TEST(PlayListTiming, RealStartAndStopForADay)
{
    using enum TDayType;
    const TDateTime Wednesday = Day(2024, 3, 13);
    const struct
    {
        const char *Name;
        // Changes a fresh default header, so a row states only the fields that matter to it and
        // leaves the rest at their defaults.
        std::function<void(TPlayListHeader &)> Set;
        TDateTime AskedOn;
        const char *RealStart;
        const char *RealStop;
    } Rows[] = {
        {"every day at 23:00 for two hours, without a stop",
         [](TPlayListHeader &H) {
             // The row asks at Wednesday + 0.4, which is 09:36, and that time of day must not leak
             // into the result. The start is 23:00 on the same date, and two hours more carry the
             // stop over midnight to 01:00 on the 14th.
             H.Start = Event(dtEvery, Time(23, 0));
             H.Duration = Time(2, 0);
         },
         Wednesday + 0.4, "2024-03-13 23:00:00", "2024-03-14 01:00:00"},
        {"a Friday template asked on a Wednesday",
         [](TPlayListHeader &H) {
             // The template moves forward to the first Friday from the asked day on: from
             // Wednesday the 13th to the 15th. A weekday equal to the asked day stays on it, and
             // one already past waits for next week, so Tuesday becomes the 19th.
             H.Start = Event(dtFriday, Time(9, 0));
             H.Duration = Time(0, 30);
         },
         Wednesday, "2024-03-15 09:00:00", "2024-03-15 09:30:00"},
        {"a Wednesday template asked on that Wednesday",
         [](TPlayListHeader &H) { H.Start = Event(dtWednesday, Time(9, 0)); }, Wednesday,
         "2024-03-13 09:00:00", "2024-03-13 09:00:00"},
        {"a Tuesday template asked on a Wednesday takes the next Tuesday",
         [](TPlayListHeader &H) { H.Start = Event(dtTuesday, Time(9, 0)); }, Wednesday,
         "2024-03-19 09:00:00", "2024-03-19 09:00:00"},
        {"a dated list keeps its date",
         [](TPlayListHeader &H) { H.Start = DatedEvent(Day(2024, 1, 2), Time(6, 0)); }, Wednesday,
         "2024-01-02 06:00:00", "2024-01-02 06:00:00"},
        {"a note start waits its delay less the note's time",
         [](TPlayListHeader &H) {
             // The wait is 90 - 30 = 60 seconds. It moves only the stop, to 10:00 plus 1 minute
             // plus the 10 minutes of duration, while the real start stays at 10:00.
             H.Start = Event(dtEvery, Time(10, 0));
             H.Duration = Time(0, 10);
             H.StartType = TListStartType::lstartNote;
             H.NoteStart.DelaySec = 90;
             H.NoteStart.TimeSec = 30;
         },
         Wednesday, "2024-03-13 10:00:00", "2024-03-13 10:11:00"},
        {"a detector start never waits a negative time",
         [](TPlayListHeader &H) {
             // Here 10 - 30 would be -20 seconds. The wait is held at 0, otherwise the stop would
             // fall before the start.
             H.Start = Event(dtEvery, Time(10, 0));
             H.StartType = TListStartType::lstartDetector;
             H.DetectorStart.DelaySec = 10;
             H.DetectorStart.TimeSec = 30;
         },
         Wednesday, "2024-03-13 10:00:00", "2024-03-13 10:00:00"},
        {"a stop at a time of every day passes midnight",
         [](TPlayListHeader &H) {
             // 01:00 on the starting day would lie before 23:00, so the stop moves to the next
             // day. In the next row 23:30 is already later than 22:00 and stays on the same day.
             H.Start = Event(dtEvery, Time(23, 0));
             H.AutoStop = true;
             H.Stop = Event(dtEvery, Time(1, 0));
         },
         Wednesday, "2024-03-13 23:00:00", "2024-03-14 01:00:00"},
        {"a stop later on the same day",
         [](TPlayListHeader &H) {
             H.Start = Event(dtEvery, Time(22, 0));
             H.AutoStop = true;
             H.Stop = Event(dtEvery, Time(23, 30));
         },
         Wednesday, "2024-03-13 22:00:00", "2024-03-13 23:30:00"},
        {"a weekday stop takes that weekday from the day on",
         [](TPlayListHeader &H) {
             // Both weekdays are resolved to dates: Friday is the 15th, and the Sunday that
             // follows is the 17th, so this list runs over more than one midnight.
             H.Start = Event(dtFriday, Time(22, 0));
             H.AutoStop = true;
             H.Stop = Event(dtSunday, Time(6, 0));
         },
         Wednesday, "2024-03-15 22:00:00", "2024-03-17 06:00:00"},
        {"a reserve list runs until told to stop",
         [](TPlayListHeader &H) {
             // The duration of one hour is set on purpose: a reserve list must ignore it and get
             // the last second of the year 9999 as its stop.
             H.Start = Event(dtEvery, Time(0, 0));
             H.IsReserve = true;
             H.Duration = Time(1, 0);
         },
         Wednesday, "2024-03-13 00:00:00", "9999-12-31 23:59:59"},
        {"so does a retransmission block",
         [](TPlayListHeader &H) {
             // The play type alone is enough for the open end here, without IsReserve.
             H.Start = Event(dtEvery, Time(12, 0));
             H.PlayType = TPlayType::ptSource;
         },
         Wednesday, "2024-03-13 12:00:00", "9999-12-31 23:59:59"},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TPlayListHeader Header;
        Row.Set(Header);
        // Both real times are worked out in this call from the fields as they are now, so it has
        // to come after Set. Changing Start or Duration later calls for another SetRealTime().
        Header.SetRealTime(Row.AskedOn);
        EXPECT_EQ(DateTimeText(Header.RealStart.GetDateTime()), Row.RealStart);
        EXPECT_EQ(DateTimeText(Header.RealStop.GetDateTime()), Row.RealStop);
    }
}

TEST(PlayListTiming, DurationsPercentagesAndDaysFromStart)
{
    // Only DaysFromStart() at the end needs a fixed day; the percentages depend on the two
    // durations alone.
    const TFixedToday Today(Day(2024, 3, 13));
    const struct
    {
        TDateTime Duration;
        TDateTime DurationMax;
        // The upper limit of the percentage. An hour and a half in a list of at most one hour is
        // 150 percent, which is cut to 100 in one row and passes under the limit of 200 in the
        // next.
        int MaxRange;
        int Percent;
        TDateTime Free;
    } Rows[] = {
        {Time(0, 30), 0, 100, 0, 0},
        {Time(0, 30), Time(1, 0), 100, 50, Time(0, 30)},
        {Time(1, 30), Time(1, 0), 100, 100, 0},
        {Time(1, 30), Time(1, 0), 200, 150, 0},
        {Time(0, 20), Time(1, 0), 100, 33, Time(0, 40)},
    };
    for (const auto &Row : Rows) {
        TPlayList L;
        L.Header.Duration = Row.Duration;
        L.Header.DurationMax = Row.DurationMax;
        // A maximum of 0 means that no length is set, and the answer is then 0 instead of a
        // division by zero. Parts of a percent are lost: 20 of 60 minutes give 33.
        EXPECT_EQ(L.GetDurationPercent(Row.MaxRange), Row.Percent);
        // The free time does not go below 0 for a list that is too long. Day fractions are not
        // exact in binary, hence the small tolerance.
        EXPECT_NEAR(L.Header.DurationFree(), Row.Free, 1e-9);
    }
    TPlayListHeader Header;
    Header.Start = DatedEvent(Day(2024, 3, 10), Time(7, 0));
    // From 10 to 13 March are three days. A start on a weekday has no date to count from and gives
    // 0.
    EXPECT_EQ(Header.DaysFromStart(), 3);
    Header.Start = Event(TDayType::dtSunday, Time(7, 0));
    EXPECT_EQ(Header.DaysFromStart(), 0);
}

TEST(PlayListFilter, FilterListsByPlayTypeDayAndPeriod)
{
    using enum TDayType;
    const TFixedToday Today(Day(2024, 3, 13));
    const TPeriod ThisWeek(TPeriodType::ptWeek, 0, 0, 1); // 11 to 17 March
    // Two dated Mondays, one inside the week of the period and one a day after its end, show
    // whether a row judges a dated list by its weekday or by its date.
    const auto Fill = [](TPlayLists &L) {
        L.Add(List("Monday music", Event(dtMonday, Time(7, 0))));
        L.Add(List("Tuesday news", Event(dtTuesday, Time(7, 0)), TPlayType::ptNews));
        L.Add(List("every day music", Event(dtEvery, Time(7, 0))));
        L.Add(List("dated Monday in the week", DatedEvent(Day(2024, 3, 11), Time(7, 0))));
        L.Add(List("dated Monday after it", DatedEvent(Day(2024, 3, 18), Time(7, 0))));
    };
    const TDayTypeSet AllDays = TDayTypeSetHelper::All();
    const struct
    {
        const char *Name;
        TPlayTypeSet Types;
        // Matched against the day type of a start that has no date. An every-day list does not
        // count as a Monday list, so a set holding just dtMonday drops it.
        TDayTypeSet Days;
        // When true, a dated list is kept for lying in the period, whatever the weekday set says.
        // This is why the list of 11 March survives the row with no weekday, while the one of 18
        // March falls out even when Mondays are wanted.
        bool UsePeriod;
        QStringList Kept;
    } Rows[] = {
        {"only ptNone keeps every play type",
         {TPlayType::ptNone},
         AllDays,
         false,
         {"Monday music", "Tuesday news", "every day music", "dated Monday in the week",
          "dated Monday after it"}},
        {"music only",
         {TPlayType::ptMusic},
         AllDays,
         false,
         {"Monday music", "every day music", "dated Monday in the week", "dated Monday after it"}},
        {"Mondays by the start's day",
         {TPlayType::ptNone},
         {dtMonday},
         false,
         {"Monday music", "dated Monday in the week", "dated Monday after it"}},
        {"Mondays and the dates of the period",
         {TPlayType::ptNone},
         {dtMonday},
         true,
         {"Monday music", "dated Monday in the week"}},
        {"no weekday: only the dates of the period",
         {TPlayType::ptNone},
         {},
         true,
         {"dated Monday in the week"}},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The filter takes lists out of the collection itself, so each row starts with a newly
        // filled one.
        TPlayLists Lists;
        Fill(Lists);
        Lists.FilterLists(Row.Types, Row.Days, ThisWeek, Row.UsePeriod);
        EXPECT_EQ(Titles(Lists), Row.Kept);
    }
}

namespace {

// Adds nothing to its base and only gives the playlist tests a suite name of their own.
class PlayListFilesTest : public EnglishDataFolderTest
{
};

// Sets nothing but the name and does not need the file to exist, which lets a test list a missing
// file.
std::unique_ptr<TMedia> Item(const QString &FileName)
{
    auto Result = std::make_unique<TMedia>();
    Result->SetFileName(FileName);
    return Result;
}

} // namespace

TEST_F(PlayListFilesTest, SaveToDefaultFileAsksBeforeReplacingAnotherListAndRecordsTheStep)
{
    const QString Folder = Path("Lists");
    auto Other = List("Morning show", Event(TDayType::dtMonday, Time(7, 0)));
    // The two lists differ in title but share start and play type, and that leads them to the same
    // default file name. This clash is what makes the save ask.
    const QString Target = Other->GetDefaultFileName(Folder);
    Other->SaveToFile(Target);
    const QByteArray OtherBytes = ReadBytes(Target);

    auto Mine = List("Replacement", Event(TDayType::dtMonday, Time(7, 0)));
    const QString Own = Path("Lists/draft.mpl");
    Mine->SaveToFile(Own);
    // The bytes of both files are kept so that a refusal and an undo can be checked for leaving or
    // restoring them exactly.
    const QByteArray OwnBytes = ReadBytes(Own);

    {
        TUndoOperations Step;
        // Must exist before the call below, which does not return until the box has been answered.
        const TAnswer No(1);
        // On No the call returns false and is as good as not made: both files, the list's own file
        // name and the undo step stay as they were.
        EXPECT_FALSE(Mine->SaveToDefaultFile(nullptr, Folder, false, &Step));
        EXPECT_EQ(No.Asked, 1);
        // The question names the list stored in the file about to be replaced, so the user can
        // tell what would be lost.
        EXPECT_TRUE(No.Message.contains("Morning show")) << No.Message.toStdString();
        EXPECT_FALSE(Step.HasUndo());
        EXPECT_EQ(ReadBytes(Target), OtherBytes);
        EXPECT_EQ(ReadBytes(Own), OwnBytes);
        EXPECT_EQ(Mine->DataFile.FileName(), Own);
    }

    TUndoOperations Step;
    const TAnswer Yes(0);
    EXPECT_TRUE(Mine->SaveToDefaultFile(nullptr, Folder, false, &Step));
    EXPECT_EQ(Yes.Asked, 1);
    // After Yes the list belongs to the default file, and its former draft is removed, so the
    // playlist does not remain on disk twice.
    EXPECT_EQ(Mine->DataFile.FileName(), Target);
    EXPECT_FALSE(QFileInfo::exists(Own));
    TPlayList Saved;
    Saved.LoadFromFile(Target);
    EXPECT_EQ(Saved.Header.Title, "Replacement");
    ASSERT_EQ(Step.Operations.size(), 3U);

    // Undo has to bring back two things at once: the overwritten file with its old content and the
    // draft that was removed.
    Step.Restore();
    EXPECT_EQ(ReadBytes(Target), OtherBytes);
    EXPECT_EQ(ReadBytes(Own), OwnBytes);
}

TEST_F(PlayListFilesTest, SaveToDefaultFileOnItsOwnOrAFreeNameAsksNothing)
{
    const QString Folder = Path("Lists");
    auto Mine = List("Evening", Event(TDayType::dtFriday, Time(19, 0)));
    const QString Target = Mine->GetDefaultFileName(Folder);
    // Set to press No in case a question does appear. The test would then fail on Asked instead of
    // hanging in the box.
    const TAnswer Watch(1);

    TUndoOperations Create;
    EXPECT_TRUE(Mine->SaveToDefaultFile(nullptr, Folder, true, &Create));
    ASSERT_EQ(Create.Operations.size(), 1U);
    // A file that did not exist before is recorded as undoNew, so undoing this step means deleting
    // it.
    EXPECT_EQ(Create.Operations[0]->UndoType, TUndoType::undoNew);

    TUndoOperations Resave;
    EXPECT_TRUE(Mine->SaveToDefaultFile(nullptr, Folder, false, &Resave));
    EXPECT_TRUE(QFileInfo::exists(Target));
    // Gives a due timer tick the chance to run before the count is read.
    QApplication::processEvents();
    EXPECT_EQ(Watch.Asked, 0);

    // The steps are undone from the last to the first. The second one goes back to the file as
    // first saved, and the first one then removes it.
    Resave.Restore();
    Create.Restore();
    EXPECT_FALSE(QFileInfo::exists(Target));
}

TEST_F(PlayListFilesTest, AFailedSaveToDefaultFileLeavesTheOldFileInPlace)
{
    auto Mine = List("Night", Event(TDayType::dtSunday, Time(2, 0)));
    const QString Own = Path("draft.mpl");
    Mine->SaveToFile(Own);
    const QByteArray OwnBytes = ReadBytes(Own);
    // An ordinary file takes the name of the parent folder, so the folder Lists cannot be made
    // below it and the save has to throw.
    WriteBytes(Path("blocked"), "a file where the list folder should be");
    TUndoOperations Step;
    EXPECT_ANY_THROW(Mine->SaveToDefaultFile(nullptr, Path("blocked/Lists"), false, &Step));
    // The failure must come before anything is given up: the draft keeps its bytes, the list still
    // points to it, and no undo step offers to restore a change that never happened.
    EXPECT_EQ(ReadBytes(Own), OwnBytes);
    EXPECT_EQ(Mine->DataFile.FileName(), Own);
    EXPECT_FALSE(Step.HasUndo());
}

TEST_F(PlayListFilesTest, DeadMediasAreTheMissingFilesAndEveryItemOfAMissingList)
{
    WriteBytes(Path("there.mp3"), "x");
    TPlayLists Lists;
    auto Present = List("present", Event(TDayType::dtMonday, Time(7, 0)));
    Present->Medias().Add(Item(Path("there.mp3")));
    Present->Medias().Add(Item(Path("gone.mp3")));
    Present->SaveToFile(Path("present.mpl"));
    auto Missing = List("missing", Event(TDayType::dtMonday, Time(8, 0)));
    // This media file exists. It is still expected among the dead ones, because the playlist that
    // holds it has no file any more.
    Missing->Medias().Add(Item(Path("there.mp3")));
    Missing->SaveToFile(Path("missing.mpl"));
    // Saving first and deleting afterwards leaves a list that knows its file name while the file
    // is gone.
    QFile::remove(Path("missing.mpl"));
    Lists.Add(std::move(Present));
    Lists.Add(std::move(Missing));

    TMediaList Dead;
    // An entry from an earlier search. It must not be in the result, so FindDeadMedias() has to
    // empty the list before filling it.
    Dead.Add(Item(Path("left over.mp3")));
    EXPECT_TRUE(Lists.FindDeadMedias(Dead));
    QStringList Files;
    for (const TMedia *M : Dead)
        Files << TFileUtil::GetFileName(M->FileName());
    EXPECT_EQ(Files, (QStringList{"gone.mp3", "there.mp3"}));

    // Removes the list without a file, so Items(0) is the only one left and its two items decide
    // the second search.
    Lists.Remove(1);
    QFile::remove(Path("present.mpl"));
    WriteBytes(Path("gone.mp3"), "x");
    Lists.Items(0)->SaveToFile(Path("present.mpl"));
    EXPECT_FALSE(Lists.FindDeadMedias(Dead));
    // Dead still held the two entries of the first search, so being empty shows that a search
    // without findings clears it too.
    EXPECT_TRUE(Dead.IsEmpty());
}

TEST_F(PlayListFilesTest, ReplaceFadeIDSavesOnlyWhenSomethingChanged)
{
    auto Mine = List("faded", Event(TDayType::dtMonday, Time(7, 0)));
    Mine->Header.DefaultFadeID = "Soft";
    Mine->SaveToFile(Path("faded.mpl"));
    // With the file deleted, its return or absence shows whether ReplaceFadeID() has saved, which
    // file times could not show reliably.
    QFile::remove(Path("faded.mpl"));
    // The list does not use "Hard", so the answer is false and no file is written.
    EXPECT_FALSE(Mine->ReplaceFadeID("Hard", "Default"));
    EXPECT_FALSE(QFileInfo::exists(Path("faded.mpl")));
    EXPECT_TRUE(Mine->ReplaceFadeID("Soft", "Default"));
    TPlayList Saved;
    Saved.LoadFromFile(Path("faded.mpl"));
    EXPECT_EQ(Saved.Header.DefaultFadeID, "Default");
}

TEST_F(PlayListFilesTest, SetDefaultTypeCopiesTheTemplateAndKeepsTheFileName)
{
    TPlayListSettingsList Templates;
    // These are references into Templates, so the changes below edit the template itself and not a
    // copy.
    TPlayList &News =
        Templates.GetData(TPlayListSettingsType::pstDefault).GetData(TPlayType::ptNews);
    News.Header.Title = "News template";
    News.Header.DurationMax = Time(0, 5);
    // The hook returns a pointer to a local object and has to be cleared before this test ends, or
    // later callers would get a dangling pointer.
    SetPlayListSettingsHook([&Templates] { return &Templates; });
    TPlayList Mine;
    // Set before the type is chosen, to show that copying a template does not take the file name
    // from the list.
    Mine.SetDataFileName(Path("mine.npl"));
    Mine.SetDefaultType(TPlayType::ptNews);
    SetPlayListSettingsHook({});
    EXPECT_EQ(Mine.Header.Title, "News template");
    EXPECT_EQ(Mine.Header.PlayType, TPlayType::ptNews);
    EXPECT_EQ(Mine.DataFile.FileName(), Path("mine.npl"));

    // With the hook cleared there is no template to copy. The header goes back to its defaults
    // plus the play type, so the title and maximum duration taken from the news template must be
    // gone.
    Mine.SetDefaultType(TPlayType::ptJingle);
    TPlayListHeader Cleared;
    Cleared.PlayType = TPlayType::ptJingle;
    EXPECT_EQ(Mine.Header, Cleared);
    EXPECT_EQ(Mine.DataFile.FileName(), Path("mine.npl"));
}

TEST(PlayListReports, EveryListedNameAnswersWithAndWithoutAPrefix)
{
    // The order counts as well: the fields offered by ReportFields() must begin with exactly this
    // sequence.
    const QStringList ListedNames{"FilePath",
                                  "FileName",
                                  "FileFolder",
                                  "AutoJingles",
                                  "AutoJinglesStr",
                                  "Reserve",
                                  "ReserveStr",
                                  "Title",
                                  "StartTime",
                                  "StartTimeStr",
                                  "StartDate",
                                  "StartDateStr",
                                  "AutoStart",
                                  "AutoStartStr",
                                  "StartType",
                                  "StartTypeStr",
                                  "StopTime",
                                  "StopTimeStr",
                                  "StopDate",
                                  "StopDateStr",
                                  "AutoStop",
                                  "AutoStopStr",
                                  "StopType",
                                  "StopTypeStr",
                                  "Duration",
                                  "DurationStr",
                                  "DurationMax",
                                  "DurationMaxStr",
                                  "DurationFree",
                                  "DurationFreeStr",
                                  "HeaderFilesCount",
                                  "AutoDelete",
                                  "AutoDeleteStr",
                                  "AutoDeleteStop",
                                  "AutoDeleteStopStr",
                                  "DisableDelete",
                                  "UsePreload",
                                  "PreloadTime",
                                  "StartLastFileOnStop",
                                  "DeleteListFilesOnStop",
                                  "FilesCount"};
    TPlayList L;
    // Nothing is read from disk here, the path only serves the file name fields.
    L.SetDataFileName("/lists/morning.mpl");
    L.Header.Title = "Morning";
    L.Header.Start = DatedEvent(Day(2024, 3, 5), Time(7, 0));
    L.Header.Duration = Time(1, 30);
    L.Header.DurationMax = Time(2, 0);
    L.Header.FilesCount = 12;
    L.Header.IsReserve = true;
    L.Header.ReserveLevel = 2;
    L.Header.AutoStart = true;
    L.Header.StartType = TListStartType::lstartNow;
    L.Header.Stop = Event(TDayType::dtFriday, Time(9, 0));
    L.Header.PlayType = TPlayType::ptMusic;

    for (const QString &Prefix : {QString(), QStringLiteral("PlayList")}) {
        SCOPED_TRACE(Prefix.toStdString());
        QStringList Fields;
        L.ReportFields(Fields, Prefix);
        QStringList Own;
        for (const QString &Name : ListedNames)
            Own << (Prefix.isEmpty() ? Name : Prefix + "." + Name);
        // What follows the listed names comes from the play type. Having at least one such field
        // keeps the loop below from passing on nothing.
        ASSERT_GT(Fields.size(), Own.size());
        EXPECT_EQ(Fields.mid(0, Own.size()), Own);
        for (const QString &Field : Fields.mid(Own.size()))
            EXPECT_TRUE(Field.startsWith(Prefix.isEmpty() ? "PlayType." : Prefix + ".PlayType."))
                << Field.toStdString();
        for (const QString &Field : Fields) {
            QVariant Value;
            // ReportFields() and ReportValue() have to agree: a field that is offered but not
            // answered would leave a report without its value.
            EXPECT_TRUE(L.ReportValue(Field, Value, Prefix)) << Field.toStdString();
            EXPECT_TRUE(Value.isValid()) << Field.toStdString();
        }
    }
    // Description, ReserveLevel and PlayType are answered although they are not among the listed
    // names, so the offered fields are not the limit of what can be asked.
    const struct
    {
        const char *Name;
        QVariant Value;
    } Rows[] = {
        {"FilePath", "/lists/morning.mpl"},
        {"FileName", "morning.mpl"},
        {"FileFolder", "/lists/"},
        {"Title", "Morning"},
        {"Description", "Morning"},
        {"StartTime", Time(7, 0)},
        {"StartDate", Day(2024, 3, 5)},
        {"StartDateStr", "05.03.2024"},
        {"StopDateStr", TDayTypeHelper::ToCaption(TDayType::dtFriday)},
        // Without AutoStop the stop comes when the list has played.
        {"StopTime", Time(7, 0) + Time(1, 30)},
        {"StartType", TListStartTypeHelper::ToString(TListStartType::lstartNow)},
        {"StartTypeStr", TListStartTypeHelper::ToCaption(TListStartType::lstartNow)},
        {"Reserve", true},
        {"ReserveStr", TBooleanTypeHelper::ToCaption(true)},
        {"ReserveLevel", 2},
        {"AutoStop", false},
        {"DurationFree", Time(0, 30)},
        {"HeaderFilesCount", 12},
        {"FilesCount", 12},
        {"PlayType", int(TPlayType::ptMusic)},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QVariant Value;
        ASSERT_TRUE(L.ReportValue(QStringLiteral("PlayList.") + Row.Name, Value, "PlayList"));
        // Times are sums of day fractions and may differ in the last bits, as in 2:00 - 1:30
        // against 0:30. The other values must match exactly.
        if (Row.Value.typeId() == QMetaType::Double)
            EXPECT_NEAR(Value.toDouble(), Row.Value.toDouble(), 1e-9);
        else
            EXPECT_EQ(Value, Row.Value);
    }
    QVariant Value;
    // Once a prefix is given, a bare name is refused, so lists reported under different prefixes
    // cannot answer for each other.
    EXPECT_FALSE(L.ReportValue("Title", Value, "PlayList"));
    EXPECT_FALSE(L.ReportValue("PlayList.NoSuchName", Value, "PlayList"));
    EXPECT_TRUE(L.ReportValue("PlayList.PlayType.Name", Value, "PlayList"));
}

TEST_F(PlayListFilesTest, AFolderOfPlaylistsLoadsTheSevenKindsSortedAndDeletesByFileName)
{
    const struct
    {
        const char *File;
        TTimeEvent Start;
        TPlayType PlayType;
    } Files[] = {
        {"c.mpl", Event(TDayType::dtEvery, Time(9, 0)), TPlayType::ptMusic},
        {"a.jpl", Event(TDayType::dtEvery, Time(7, 0)), TPlayType::ptAdvertise},
        {"b.spl", Event(TDayType::dtEvery, Time(8, 0)), TPlayType::ptSource},
    };
    // The file name also serves as the title, so the order after loading can be read from
    // Titles(). The files are written in the order c, a, b, while their start times ask for a, b,
    // c.
    for (const auto &F : Files)
        List(F.File, F.Start, F.PlayType)->SaveToFile(Path(QStringLiteral("Lists/") + F.File));
    // It has a header section like a playlist, so it is the extension that has to keep it out of
    // the loaded lists.
    WriteBytes(Path("Lists/notes.txt"), "[Header]\r\nDescription=not a playlist\r\n");
    WriteBytes(Path("Lists/old.pro"), "not a playlist either");

    TPlayLists Lists;
    EXPECT_TRUE(Lists.LoadFromFolder(Path("Lists"), false, false));
    EXPECT_EQ(Titles(Lists), (QStringList{"a.jpl", "b.spl", "c.mpl"}));
    // A retransmission block starts and stops at once, whatever its file says.
    EXPECT_EQ(Lists.Items(1)->Header.StartType, TListStartType::lstartNow);

    // The indexes follow the order just checked: a, b, c. List a has the earliest time of day but
    // the latest date, so it comes last only when date and time are compared together.
    Lists.Items(0)->Header.RealStart = DatedEvent(Day(2024, 3, 2), Time(0, 0));
    Lists.Items(1)->Header.RealStart = DatedEvent(Day(2024, 3, 1), Time(23, 0));
    Lists.Items(2)->Header.RealStart = DatedEvent(Day(2024, 3, 1), Time(22, 0));
    Lists.SortByRealStartTime();
    EXPECT_EQ(Titles(Lists), (QStringList{"c.mpl", "b.spl", "a.jpl"}));

    // File names written by the suite's Windows programs differ in case only.
    Lists.DeleteByFileName(Path("Lists/B.SPL"));
    EXPECT_EQ(Titles(Lists), (QStringList{"c.mpl", "a.jpl"}));
}

TEST(PlayListKinds, DelayedStartsAndDetectorStops)
{
    const struct
    {
        const char *Name;
        std::function<void(TPlayListHeader &)> Set;
        // Expected from IsDelayStartStop(): whether the start or the stop has to wait for a note
        // or a detector.
        bool DelayStartStop;
        bool DetectorTimedStop;
    } Rows[] = {
        {"plain", [](TPlayListHeader &) {}, false, false},
        {"note start", [](TPlayListHeader &H) { H.StartType = TListStartType::lstartNote; }, true,
         false},
        {"note start without AutoStart",
         [](TPlayListHeader &H) {
             // AutoStart is on in a default header, as the row before relies on. Without it, the
             // note start type alone causes no waiting.
             H.AutoStart = false;
             H.StartType = TListStartType::lstartNote;
         },
         false, false},
        {"detector stop with AutoStop",
         [](TPlayListHeader &H) {
             // AutoStop is off by default and has to be switched on for the detector stop to
             // count, both as a delay and as a timed stop.
             H.AutoStop = true;
             H.StopType = TListStopType::lstopDetector;
         },
         true, true},
        {"detector stop at a time",
         [](TPlayListHeader &H) {
             H.StopType = TListStopType::lstopDetector;
             H.DetectorStopType = TDetectorStopType::chkStopAtTime;
         },
         false, false},
        {"a retransmission block never waits",
         [](TPlayListHeader &H) {
             // Both ends are set to a detector, and still the play type overrules them.
             H.PlayType = TPlayType::ptSource;
             H.StartType = TListStartType::lstartDetector;
             H.StopType = TListStopType::lstopDetector;
         },
         false, false},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TPlayListHeader H;
        Row.Set(H);
        EXPECT_EQ(H.IsDelayStartStop(), Row.DelayStartStop);
        EXPECT_EQ(H.IsDetectorTimedStop(), Row.DetectorTimedStop);
    }
}

TEST_F(PlayListFilesTest, ItemsTakeTheListIDAndLoseTheirJinglesAndAddOnsOnRequest)
{
    auto Mine = List("Day", Event(TDayType::dtEvery, Time(6, 0)));
    const struct
    {
        const char *File;
        TMediaOrigin Origin;
    } Items[] = {
        {"song.mp3", TMediaOrigin::foNone},
        {"jingle.mp3", TMediaOrigin::foJingle},
        {"addon.mp3", TMediaOrigin::foAddOn},
        {"card.mp3", TMediaOrigin::foCard},
    };
    for (const auto &I : Items) {
        auto M = Item(Path(I.File));
        M->Origin = I.Origin;
        Mine->Medias().Add(std::move(M));
    }
    // Reads the items anew at each call, so it shows what each filter step has left.
    const auto Files = [&] {
        QStringList Names;
        for (const TMedia *M : Mine->Medias())
            Names << TFileUtil::GetFileName(M->FileName());
        return Names;
    };

    Mine->UpdateListID();
    // Before the first save there is no file name, so the title serves as the ID.
    EXPECT_EQ(Mine->ListID, Mine->GetListTitle());
    // Emptied so that the file name found below can only come from the second UpdateListID().
    Mine->ListID.clear();
    Mine->SaveToFile(Path("day.mpl"));
    Mine->UpdateListID();
    EXPECT_EQ(Mine->ListID, Path("day.mpl"));
    for (const TMedia *M : Mine->Medias())
        EXPECT_EQ(M->ListID, Path("day.mpl"));

    // The first argument drops jingles and the second drops add-ons. The other origins, such as
    // the card, stay in both calls.
    Mine->FilterMedias(false, true);
    EXPECT_EQ(Files(), (QStringList{"song.mp3", "jingle.mp3", "card.mp3"}));
    Mine->FilterMedias(true, false);
    EXPECT_EQ(Files(), (QStringList{"song.mp3", "card.mp3"}));

    // Rewriting a list whose items were not read keeps its items.
    TPlayList HeaderOnly;
    // Reads the header but not the items. The file was saved before the filtering above, so it
    // still holds all four.
    HeaderOnly.LoadHeader(Path("day.mpl"));
    // Without an empty item list the check below would prove nothing, as the items could have been
    // written from memory.
    ASSERT_TRUE(HeaderOnly.Medias().IsEmpty());
    HeaderOnly.Header.Title = "Day, renamed";
    HeaderOnly.RewriteHeader();
    TPlayList Reread;
    Reread.LoadFromFile(Path("day.mpl"));
    EXPECT_EQ(Reread.Header.Title, "Day, renamed");
    // Four items are left in the file, although HeaderOnly knew of none: only the header part was
    // replaced.
    EXPECT_EQ(Reread.Medias().Count(), 4);
}

TEST(PlayListKinds, CopySettingsTakesTimingAndHandlingButNotWhatTheListIs)
{
    TPlayListHeader Source;
    // AutoStart and AutoStop get the opposite of their defaults, so a copied value can be told
    // from an untouched one.
    Source.AutoStart = false;
    Source.AutoStop = true;
    Source.Start = Event(TDayType::dtFriday, Time(18, 0));
    Source.Stop = Event(TDayType::dtFriday, Time(20, 0));
    Source.StartType = TListStartType::lstartNote;
    Source.DisableDelete = true;
    Source.FileRepeatHours = 6;
    Source.UsePreload = true;
    Source.DetectorStopType = TDetectorStopType::chkStopAtTime;
    Source.Title = "source";
    Source.PlayType = TPlayType::ptNews;

    for (const bool WithAuto : {false, true}) {
        TPlayListHeader Target;
        Target.Title = "target";
        Target.PlayType = TPlayType::ptMusic;
        // The flag covers AutoStart and AutoStop alone. With false the target keeps its defaults,
        // true and false, and with true it takes the source's false and true, while the other
        // settings are copied either way.
        Target.CopySettings(Source, WithAuto);
        EXPECT_EQ(Target.Start, Source.Start);
        EXPECT_EQ(Target.Stop, Source.Stop);
        EXPECT_EQ(Target.StartType, Source.StartType);
        EXPECT_TRUE(Target.DisableDelete);
        EXPECT_EQ(Target.FileRepeatHours, 6);
        EXPECT_TRUE(Target.UsePreload);
        EXPECT_EQ(Target.DetectorStopType, TDetectorStopType::chkStopAtTime);
        EXPECT_EQ(Target.AutoStart, !WithAuto);
        EXPECT_EQ(Target.AutoStop, WithAuto);
        // Title and play type say which list this is, so they must survive taking over another
        // list's settings.
        EXPECT_EQ(Target.Title, "target");
        EXPECT_EQ(Target.PlayType, TPlayType::ptMusic);
    }
}
