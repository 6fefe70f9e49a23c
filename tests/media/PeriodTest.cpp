/*
 * Checks how a TPeriod turns a kind, an offset, a size and optional limits into a first and a last
 * day, a containment test and a caption. Periods are measured from today, so a test pins the day
 * behind PeriodToday() with TFixedToday, which gives the system clock back at the end of its
 * scope. That clock is shared state, as is the user locale the PeriodTest fixture sets for the
 * captions. Day() and DayText() translate between calendar dates and TDateTime day numbers, so
 * expected results read as plain dates.
 */
#include "media/Period.h"

#include "core/Sys_Functions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Days count from 30 December 1899, the zero of TDateTime, so Day(1900, 1, 1) is 2, and adding
// 0.75 to a result means 18:00 on that day.
TDateTime Day(int Year, int Month, int DayOfMonth)
{
    return QDate(1899, 12, 30).daysTo(QDate(Year, Month, DayOfMonth));
}

QString DayText(TDateTime Value)
{
    // The cast drops the time of day, so a bound at 18:00 prints the same date as one at midnight.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(Value)).toString(Qt::ISODate);
}

// Fixes today for one test, then brings back the system clock.
class TFixedToday
{
public:
    explicit TFixedToday(TDateTime Today)
    {
        // The day is captured by value because the clock is called after this constructor's
        // parameter is gone.
        SetPeriodTodayClock([Today] { return Today; });
    }
    ~TFixedToday() { SetPeriodTodayClock({}); }
    // A destroyed copy would reset the clock while the first object's test still counts on the
    // fixed day.
    TFixedToday(const TFixedToday &) = delete;
    TFixedToday &operator=(const TFixedToday &) = delete;
};

class PeriodTest : public ::testing::Test
{
protected:
    // The captions expected below write dates as day.month.year, so the locale is pinned instead
    // of taken from the machine. It outlives the fixture object, which is why TearDown() has to
    // undo it.
    void SetUp() override { SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { ResetUserLocale(); }
};

struct TRangeRow
{
    const char *Name;
    TDateTime Today;
    // Braced periods read as kind, start date, offset in units from the current one, and size in
    // units.
    TPeriod Period;
    const char *Start;
    const char *Stop;
};

TPeriod Clamped(TPeriod Period, TDateTime MinStart, TDateTime MaxStop)
{
    // Period is a copy, so the caller's value stays as it was. A bound of 0 sets no limit, which
    // lets a row test one side alone.
    Period.FMinStartDate = MinStart;
    Period.FMaxStopDate = MaxStop;
    return Period;
}

} // namespace

TEST_F(PeriodTest, FirstAndLastDayOfEveryKindOfPeriod)
{
    using enum TPeriodType;
    // Both bounds are inclusive. With today on 31 January 2023, a month offset of 1 and a size of
    // 2 begin on 1 February and end on 31 March: whole months are moved, so a day 31 need not
    // exist in the target month.
    const TRangeRow Rows[] = {
        {"week asked on a Sunday", Day(2024, 3, 17), {ptWeek, 0, 0, 1}, "2024-03-11", "2024-03-17"},
        {"week asked on a Monday", Day(2024, 3, 11), {ptWeek, 0, 0, 1}, "2024-03-11", "2024-03-17"},
        {"last week and this one, across a month",
         Day(2024, 3, 1),
         {ptWeek, 0, -1, 2},
         "2024-02-19",
         "2024-03-03"},
        {"last month from mid-March of a leap year",
         Day(2024, 3, 15),
         {ptMonth, 0, -1, 1},
         "2024-02-01",
         "2024-02-29"},
        {"last month from the 31st",
         Day(2024, 3, 31),
         {ptMonth, 0, -1, 1},
         "2024-02-01",
         "2024-02-29"},
        {"two months ahead from the 31st of January",
         Day(2023, 1, 31),
         {ptMonth, 0, 1, 2},
         "2023-02-01",
         "2023-03-31"},
        {"three months back across a year",
         Day(2024, 1, 10),
         {ptMonth, 0, -3, 1},
         "2023-10-01",
         "2023-10-31"},
        {"two years from 2023", Day(2023, 6, 15), {ptYear, 0, 0, 2}, "2023-01-01", "2024-12-31"},
        {"last year from the 29th of February",
         Day(2024, 2, 29),
         {ptYear, 0, -1, 1},
         "2023-01-01",
         "2023-12-31"},
        {"a date period ignores its offset",
         Day(2024, 6, 1),
         {ptDate, Day(2024, 5, 10), 7, 3},
         "2024-05-10",
         "2024-05-12"},
        {"a date period's start time of day is dropped",
         Day(2024, 6, 1),
         {ptDate, Day(2024, 5, 10) + 0.75, 0, 1},
         "2024-05-10",
         "2024-05-10"},
        {"a date period without a date starts today",
         Day(2024, 6, 1),
         {ptDate, 0, -4, 2},
         "2024-06-01",
         "2024-06-02"},
        {"the day before yesterday",
         Day(2024, 3, 1),
         {ptToday, 0, -2, 1},
         "2024-02-28",
         "2024-02-28"},
        {"today and the next two days",
         Day(2024, 12, 30),
         {ptToday, 0, 0, 3},
         "2024-12-30",
         "2025-01-01"},
        {"a size of 0 is one unit",
         Day(2024, 3, 15),
         {ptMonth, 0, 0, 0},
         "2024-03-01",
         "2024-03-31"},
        {"a negative size is one unit",
         Day(2024, 3, 15),
         {ptToday, 0, 0, -5},
         "2024-03-15",
         "2024-03-15"},
        {"a later minimum start replaces the start", Day(2024, 3, 15),
         Clamped({ptMonth, 0, 0, 1}, Day(2024, 3, 10), 0), "2024-03-10", "2024-03-31"},
        {"an earlier minimum start does nothing", Day(2024, 3, 15),
         Clamped({ptMonth, 0, 0, 1}, Day(2024, 2, 10), 0), "2024-03-01", "2024-03-31"},
        {"an earlier maximum stop replaces the stop", Day(2024, 3, 15),
         Clamped({ptMonth, 0, 0, 1}, 0, Day(2024, 3, 20)), "2024-03-01", "2024-03-20"},
        {"a later maximum stop does nothing", Day(2024, 3, 15),
         Clamped({ptMonth, 0, 0, 1}, 0, Day(2024, 4, 20)), "2024-03-01", "2024-03-31"},
        {"a minimum and a maximum on the bounds themselves", Day(2024, 3, 15),
         Clamped({ptMonth, 0, 0, 1}, Day(2024, 3, 1), Day(2024, 3, 31)), "2024-03-01",
         "2024-03-31"},
    };
    for (const TRangeRow &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The periods in Rows were built before this line, so their bounds must be worked out from
        // the clock when the calls below are made, not at construction.
        const TFixedToday Today(Row.Today);
        EXPECT_EQ(DayText(Row.Period.PeriodStart()), Row.Start);
        EXPECT_EQ(DayText(Row.Period.PeriodStop()), Row.Stop);
    }
}

TEST_F(PeriodTest, ContainsTheWholeFirstAndLastDayAndNothingAround)
{
    const TFixedToday Today(Day(2024, 3, 15));
    const TPeriod Week(TPeriodType::ptWeek, 0, 0, 1); // 11 to 17 March
    // 0.999 of a day is about 23:58:34. The last day has to count as a whole, so a time late on 17
    // March is inside although it is greater than that day's number.
    EXPECT_FALSE(Week.ContainsDate(Day(2024, 3, 10) + 0.999));
    EXPECT_TRUE(Week.ContainsDate(Day(2024, 3, 11)));
    EXPECT_TRUE(Week.ContainsDate(Day(2024, 3, 17) + 0.999));
    EXPECT_FALSE(Week.ContainsDate(Day(2024, 3, 18)));
}

TEST_F(PeriodTest, ClearAndTheDefaultAreTodayOnly)
{
    const TFixedToday Today(Day(2024, 3, 15));
    // Each field gets a value other than its cleared one, so a field left out by Clear() would
    // show below.
    TPeriod Period(TPeriodType::ptYear, Day(2020, 1, 1), -3, 4);
    Period.FMinStartDate = Day(2020, 1, 1);
    Period.FMaxStopDate = Day(2030, 1, 1);
    Period.Clear();
    EXPECT_EQ(Period.FPeriodType, TPeriodType::ptToday);
    EXPECT_EQ(Period.FSize, 1);
    EXPECT_EQ(Period.FStart, 0);
    EXPECT_EQ(Period.FStartDate, 0);
    EXPECT_EQ(Period.FMinStartDate, 0);
    EXPECT_EQ(Period.FMaxStopDate, 0);
    EXPECT_EQ(Period.PeriodStart(), Day(2024, 3, 15));
    EXPECT_EQ(Period.PeriodStop(), Day(2024, 3, 15));
    EXPECT_TRUE(Period.IsDynamicPeriod());
    // A ptDate period is not dynamic even without a start date, although its first day is then
    // today.
    EXPECT_FALSE(TPeriod(TPeriodType::ptDate, 0, 0, 1).IsDynamicPeriod());
}

TEST_F(PeriodTest, CaptionNamesUnitsOrShowsTheDates)
{
    using enum TPeriodType;
    const TFixedToday Today(Day(2024, 3, 15));
    const struct
    {
        TPeriod Period;
        bool ShowDates;
        const char *Caption;
    } Rows[] = {
        // Without a language the lookups answer their keys.
        {{ptToday, 0, -2, 1}, false, "Period_Today - 2"},
        {{ptToday, 0, 0, 1}, false, "Period_Today"},
        {{ptWeek, 0, 1, 3}, false, "Period_Week + 1 ... Period_Week + 3"},
        {{ptMonth, 0, 0, 2}, false, "Period_Month ... Period_Month + 2"},
        {{ptYear, 0, -10, 1}, false, "Period_Year - 10"},
        {{ptMonth, 0, -1, 1}, true, "01.02.2024 ... 29.02.2024"},
        {{ptToday, 0, -1, 1}, true, "14.03.2024"},
        // A date period always shows its dates, its offset ignored.
        {{ptDate, Day(2024, 5, 10), 5, 3}, false, "10.05.2024 ... 12.05.2024"},
        {{ptDate, Day(2024, 5, 10), 0, 1}, false, "10.05.2024"},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Caption);
        // A period of one day shows a single date and a longer one a range: seen from 15 March
        // 2024, last month gives 01.02.2024 ... 29.02.2024, yesterday just 14.03.2024.
        EXPECT_EQ(Row.Period.Caption(Row.ShowDates), Row.Caption);
    }
}

TEST_F(PeriodTest, CaptionOfTheDatesClampedByMinimumAndMaximum)
{
    const TFixedToday Today(Day(2024, 3, 15));
    TPeriod Period(TPeriodType::ptMonth, 0, 0, 1);
    // Both limits fall on 5 March, so the month shrinks to one day and the caption must follow the
    // clamped bounds, not the size in months.
    Period.FMinStartDate = Day(2024, 3, 5);
    Period.FMaxStopDate = Day(2024, 3, 5);
    EXPECT_EQ(Period.Caption(true), "05.03.2024");
}

TEST(PeriodToday, TheSystemClockGivesTheLocalDateAndASetClockLosesItsTimeOfDay)
{
    // Midnight may pass while the test runs, so the date read before the call and the one read
    // after it are both accepted.
    const TDateTime Before =
        Day(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day());
    const TDateTime Today = PeriodToday();
    const QDate After = QDate::currentDate();
    EXPECT_TRUE(Today == Before || Today == Day(After.year(), After.month(), After.day()));
    {
        const TFixedToday Fixed(Day(2024, 3, 15) + 0.99);
        EXPECT_EQ(PeriodToday(), Day(2024, 3, 15));
    }
    // The inner scope has ended, so the system clock must be back: one still fixed in March 2024
    // would give a day before Before. A later day is allowed, as midnight may have passed.
    EXPECT_GE(PeriodToday(), Before);
}

TEST(PeriodToday, ExtremeOffsetsStayOnTheCalendarWithoutOverflow)
{
    const TFixedToday Today(Day(2024, 3, 15));
    for (const TPeriodType Type :
         {TPeriodType::ptToday, TPeriodType::ptWeek, TPeriodType::ptMonth, TPeriodType::ptYear}) {
        for (const int Start : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            // With the largest size, the smallest offset puts the last unit at -2147483648 +
            // 2147483647 - 1 = -2, just before today, while the largest offset takes the same sum
            // out of the range of int. Neither period may contain today.
            const TPeriod Period(Type, 0, Start, std::numeric_limits<int>::max());
            const TDateTime First = Period.PeriodStart();
            const TDateTime Last = Period.PeriodStop();
            EXPECT_TRUE(std::isfinite(First));
            EXPECT_TRUE(std::isfinite(Last));
            EXPECT_FALSE(Period.ContainsDate(Day(2024, 3, 15)));
        }
    }
}
