/*
 * Checks how TPlayListsLoader picks playlists from a source and adds copies of them to a target.
 * LoadForTime takes a range of date and time and times one copy per matching day, LoadForDate
 * takes one date, LoadForDay goes by the stored weekday kind, and Nearest looks for the list
 * running at this moment. The source must stay as it was throughout, also when a corrector changes
 * the copies. The helpers build lists from short descriptions and turn results into strings that
 * are easy to compare.
 */
#include "reports/Class_PlayListsLoader.h"

#include "core/FormatSettings.h"
#include "core/Sys_Functions.h"
#include "core/Time_Functions.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>

namespace {

// TDateTime counts days from 30.12.1899, so 04.03.2024 gives 45355. A time of day is the fraction
// added to that number.
TDateTime Day(int Year, int Month, int DayOfMonth)
{
    return QDate(1899, 12, 30).daysTo(QDate(Year, Month, DayOfMonth));
}

TDateTime Time(int Hour, int Minute, int Second = 0)
{
    // The divisor is a floating-point number on purpose: 8:00 is 28800 / 86400.0, a third of a
    // day, where whole-number division would give 0.
    return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

QString Text(TDateTime Value)
{
    // Adds about 86 microseconds. A sum of date and fraction may fall just below the full minute,
    // and 08:00 would then be printed as 07:59. In the format "nn" stands for minutes, because
    // "mm" is the month.
    return FormatDateTime("dd.mm.yyyy hh:nn", Value + 1e-9, StorageFormatSettings());
}

// The defaults describe a daily music list that starts by itself at midnight, so a test names just
// the fields it is about. The values are given by position, so a new field belongs at the end.
struct TListShape
{
    QString Title;
    TDayType WeekDay = TDayType::dtEvery;
    TDateTime Date = 0;
    TDateTime At = 0;
    TPlayType PlayType = TPlayType::ptMusic;
    bool AutoStart = true;
    bool Reserve = false;
    bool AutoJingles = false;
};

void Add(TPlayLists &Lists, const TListShape &Shape)
{
    auto List = std::make_unique<TPlayList>();
    TPlayListHeader &H = List->Header;
    H.Title = Shape.Title;
    // A date takes precedence over the weekday. Zero means that no date was given, which leaves
    // the list repeating by its weekday kind.
    if (Shape.Date > 0)
        H.Start.SetDate(Shape.Date);
    else
        H.Start.SetDay(Shape.WeekDay);
    H.Start.SetTime(Shape.At);
    H.PlayType = Shape.PlayType;
    H.AutoStart = Shape.AutoStart;
    H.IsReserve = Shape.Reserve;
    H.IsAutoJingles = Shape.AutoJingles;
    // One hour for each list. Only the test of Nearest depends on the duration and sets its own.
    H.Duration = Time(1, 0);
    Lists.Add(std::move(List));
}

// "title@real start" of every list, in order.
QStringList Picked(const TPlayLists &Lists)
{
    QStringList Result;
    for (const TPlayList *L : Lists)
        Result << L->Header.Title + u'@' + Text(L->Header.RealStart.GetDateTime());
    return Result;
}

QStringList Titles(const TPlayLists &Lists)
{
    QStringList Result;
    for (const TPlayList *L : Lists)
        Result << L->Header.Title;
    return Result;
}

// The usual choice of the tests: neither reserve lists nor automatic jingles.
const TListCriteriaSet Plain{TListCriteria::lcNotReserve, TListCriteria::lcNotAutoJingle};

} // namespace

// 04.03.2024 is a Monday.
TEST(PlayListsLoader, EachDayOfTheRangeTimesItsOwnCopiesOfDailyWeeklyAndDatedLists)
{
    TPlayLists All;
    Add(All, {"daily", TDayType::dtEvery, 0, Time(8, 0)});
    Add(All, {"mondays", TDayType::dtMonday, 0, Time(9, 0)});
    Add(All, {"tuesdays", TDayType::dtTuesday, 0, Time(9, 0)});
    Add(All, {"dated", TDayType::dtEvery, Day(2024, 3, 5), Time(7, 0)});
    Add(All, {"dated elsewhere", TDayType::dtEvery, Day(2024, 3, 12), Time(7, 0)});
    const TPlayLists &Source = All;
    // A snapshot of the source's own start times, compared again after loading to show that the
    // loader timed its copies and not the originals.
    const QStringList Before = Picked(Source);

    TPlayLists Due;
    // The range runs from Sunday 00:00 to Tuesday 23:59. That makes three copies of the daily list
    // and one each of the Monday, Tuesday and dated lists, six in total. The list dated 12.03.
    // lies outside.
    TPlayListsLoader(All).LoadForTime(Due, {TPlayType::ptMusic}, Day(2024, 3, 3),
                                      Day(2024, 3, 5) + Time(23, 59), Plain);
    // Every day once, each copy timed on its own day; the dated list only on
    // its date, the weekday lists only on their weekday. The result is in the
    // playlists' own order (start time first), equal lists in day order.
    EXPECT_EQ(Picked(Due), (QStringList{"dated@05.03.2024 07:00", "daily@03.03.2024 08:00",
                                        "daily@04.03.2024 08:00", "daily@05.03.2024 08:00",
                                        "mondays@04.03.2024 09:00", "tuesdays@05.03.2024 09:00"}));
    // Copies: the source keeps its own timing.
    EXPECT_EQ(Picked(Source), Before);
    // Compares addresses: the result must hold objects of its own.
    EXPECT_NE(Due[0], All[0]);
}

TEST(PlayListsLoader, CriteriaDecideOnAutomaticStartReserveAndAutoJingleLists)
{
    // The four lists start at midnight and differ only in the flags that the criteria look at.
    TPlayLists All;
    Add(All, {"auto"});
    Add(All, {"manual", TDayType::dtEvery, 0, 0, TPlayType::ptMusic, false});
    Add(All, {"reserve", TDayType::dtEvery, 0, 0, TPlayType::ptMusic, true, true});
    Add(All, {"jingles", TDayType::dtEvery, 0, 0, TPlayType::ptMusic, true, false, true});
    const TPlayListsLoader Loader(All);
    const TDateTime From = Day(2024, 3, 4);
    const TDateTime To = From + Time(23, 59, 59);
    // An empty set of criteria filters nothing, so reserve and jingle lists come along. The row
    // for automatic start keeps the plain criteria as well, because the reserve and jingle lists
    // also start by themselves and would otherwise be taken.
    const struct
    {
        const char *Name;
        TListCriteriaSet Criteria;
        QStringList Expected;
    } Rows[] = {
        {"plain: every list starting in the range", {}, {"auto", "manual", "reserve", "jingles"}},
        {"no reserve, no auto-jingles", Plain, {"auto", "manual"}},
        {"started automatically", Plain + TListCriteriaSet{TListCriteria::lcStart}, {"auto"}},
        {"reserve only", {TListCriteria::lcReserve}, {"reserve"}},
        {"auto-jingles only", {TListCriteria::lcAutoJingle}, {"jingles"}},
        {"folder lists only", {TListCriteria::lcFolderLists}, {}},
    };
    for (const auto &Row : Rows) {
        TPlayLists Due;
        Loader.LoadForTime(Due, {TPlayType::ptMusic}, From, To, Row.Criteria);
        QStringList Got = Titles(Due);
        // The lists share one start time, so their order is not what is tested here. Both sides
        // are sorted before comparing.
        Got.sort();
        QStringList Expected = Row.Expected;
        Expected.sort();
        EXPECT_EQ(Got, Expected) << Row.Name;
    }

    // A start outside the range does not count, whatever the criteria.
    TPlayLists Due;
    // The range now begins at 00:01 and ends at 23:59:59, so this day's midnight start is too
    // early and the next one too late.
    Loader.LoadForTime(Due, {TPlayType::ptMusic}, From + Time(0, 1), To, Plain);
    EXPECT_TRUE(Due.IsEmpty());
}

TEST(PlayListsLoader, TypesArePassedOneByOneUnlessNoneAsksForAllInOnePass)
{
    TPlayLists All;
    // The three lists are added out of time order, so a result in order of start shows that the
    // target was sorted.
    Add(All, {"news 8", TDayType::dtEvery, 0, Time(8, 0), TPlayType::ptNews});
    Add(All, {"music 9", TDayType::dtEvery, 0, Time(9, 0), TPlayType::ptMusic});
    Add(All, {"ads 7", TDayType::dtEvery, 0, Time(7, 0), TPlayType::ptAdvertise});
    const TPlayListsLoader Loader(All);
    const TDateTime From = Day(2024, 3, 4);
    const TDateTime To = From + Time(23, 0);

    // Only the types asked for, the whole result in the playlists' own order.
    TPlayLists ByType;
    Loader.LoadForTime(ByType, {TPlayType::ptNews, TPlayType::ptMusic}, From, To, Plain);
    EXPECT_EQ(Titles(ByType), (QStringList{"news 8", "music 9"}));

    // ptNone: every type in one pass, so nothing is taken twice.
    TPlayLists AllTypes;
    // The advertising list appears although its type is not named, and the music list appears once
    // although it is covered by both ptNone and ptMusic.
    Loader.LoadForTime(AllTypes, {TPlayType::ptNone, TPlayType::ptMusic}, From, To, Plain);
    EXPECT_EQ(Titles(AllTypes), (QStringList{"ads 7", "news 8", "music 9"}));
}

TEST(PlayListsLoader, AnEmptySourceLeavesTheTargetAsItWas)
{
    TPlayLists Empty;
    TPlayLists Target;
    // The target is deliberately out of order. An early return must come before any clearing or
    // sorting, otherwise "early" would move to the front or the lists would vanish.
    Add(Target, {"late", TDayType::dtEvery, 0, Time(20, 0)});
    Add(Target, {"early", TDayType::dtEvery, 0, Time(6, 0)});
    const TPlayListsLoader Loader(Empty);
    Loader.LoadForTime(Target, {TPlayType::ptNone}, Day(2024, 3, 4), Day(2024, 3, 6), {});
    Loader.LoadForDate(Target, {TPlayType::ptNone}, Day(2024, 3, 4));
    Loader.LoadForDay(Target, {TPlayType::ptNone}, {});
    EXPECT_EQ(Titles(Target), (QStringList{"late", "early"}));
}

TEST(PlayListsLoader, DateAndWeekdaySelectionsCallTheCorrectorForEveryCopy)
{
    TPlayLists All;
    Add(All, {"daily"});
    Add(All, {"mondays", TDayType::dtMonday});
    Add(All, {"dated tuesday", TDayType::dtEvery, Day(2024, 3, 5)});
    Add(All, {"news mondays", TDayType::dtMonday, 0, 0, TPlayType::ptNews});
    QStringList Corrected;
    // The corrector receives the header of the copy and may change it. It holds a reference to
    // Corrected, which therefore has to outlive the loader.
    const TPlayListsLoader Loader(All, [&Corrected](TPlayListHeader &H) {
        Corrected << H.Title;
        H.Title += QStringLiteral(" (copy)");
    });

    TPlayLists Monday;
    // The news list for Mondays fits the date but not the type, so two lists remain.
    Loader.LoadForDate(Monday, {TPlayType::ptMusic}, Day(2024, 3, 4));
    EXPECT_EQ(Titles(Monday), (QStringList{"daily (copy)", "mondays (copy)"}));
    TPlayLists Tuesday;
    Loader.LoadForDate(Tuesday, {TPlayType::ptNone}, Day(2024, 3, 5));
    EXPECT_EQ(Titles(Tuesday), (QStringList{"daily (copy)", "dated tuesday (copy)"}));

    // By weekday kind: the empty set means every kind, dated lists included
    // by their stored kind.
    TPlayLists Mondays;
    // The daily list is not taken, although it plays on Mondays too: this call compares the stored
    // kind and does not work out the days a list falls on.
    Loader.LoadForDay(Mondays, {TPlayType::ptNone}, {TDayType::dtMonday});
    EXPECT_EQ(Titles(Mondays), (QStringList{"mondays (copy)", "news mondays (copy)"}));
    TPlayLists Any;
    Loader.LoadForDay(Any, {TPlayType::ptMusic}, {});
    // Three music lists of whatever kind: the daily one, the Monday one and the dated one.
    EXPECT_EQ(Any.Count(), 3);

    // The daily list was copied for Monday, for Tuesday and for the empty set of kinds, but not
    // for the Monday kind. Its source title is still bare, so the suffix does not pile up from one
    // load to the next.
    EXPECT_EQ(Corrected.count("daily"), 3);
    EXPECT_EQ(All[0]->Header.Title, "daily");
}

TEST(PlayListsLoader, NearestFindsTheListRunningNow)
{
    // Milliseconds become days, the unit of TDateTime. The test depends on the real clock, so the
    // start times below are derived from it.
    const TDateTime Now = double(TSysUtil::GetTimeMSec()) / 86400000.0;
    const TDateTime TimeOfDay = Now - std::floor(Now);
    // Started an hour ago (yesterday's copy when that was before midnight),
    // an hour to go.
    const TDateTime HourAgo = std::fmod(TimeOfDay - Time(1, 0) + 1, 1.0);
    TPlayLists All;
    // Times of day wrap at midnight: at 23:00 this list starts at 01:00. In the same way HourAgo
    // adds a whole day before taking the remainder, because std::fmod keeps the sign and would
    // otherwise give a negative time before 01:00.
    Add(All, {"in two hours", TDayType::dtEvery, 0, std::fmod(TimeOfDay + Time(2, 0), 1.0)});
    Add(All, {"running", TDayType::dtEvery, 0, HourAgo});
    All[1]->Header.Duration = Time(2, 0);
    All[0]->Header.Duration = Time(0, 30);

    TPlayList Found;
    ASSERT_TRUE(TPlayListsLoader(All).Nearest(Found, {TPlayType::ptNone}, {}, false, -1));
    EXPECT_EQ(Found.Header.Title, "running");

    // Started an hour ago and half an hour long, the list is over by now, and the other one begins
    // in two hours. Nothing is running, so the search has to fail.
    All[1]->Header.Duration = Time(0, 30);
    TPlayList Untouched;
    // A failed search must leave the caller's list alone, which the title shows.
    Untouched.Header.Title = QStringLiteral("as it was");
    EXPECT_FALSE(TPlayListsLoader(All).Nearest(Untouched, {TPlayType::ptNone}, {}, false, -1));
    EXPECT_EQ(Untouched.Header.Title, "as it was");
}
