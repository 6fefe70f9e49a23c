/*
 * Checks how dates and times, held as a TDateTime day count with the time of day as its fraction,
 * are turned into stored texts and read back. Readers accept the fixed storage format under each
 * tested locale, then try the user's own format, and finally fall back to a value the caller
 * supplies. Expected values are built with TryEncodeDate and TryEncodeTime, which
 * CalendarArithmetic ties to known day numbers. The user locale is shared state, so a test that
 * sets it has to reset it afterwards.
 */
#include "core/Type_Functions.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// One millisecond as a fraction of a day: 24 * 60 * 60 * 1000 = 86400000.
constexpr double Ms = 1.0 / 86400000;

// Uses EXPECT because an ASSERT can't stand in a function that returns a value; a bad date is
// reported and the test goes on.
TDateTime Date(int y, int m, int d)
{
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDate(y, m, d, v));
    return v;
}

// Gives a fraction of a day to be added to a Date value: 06:00 is 0.25.
TDateTime Time(int h, int n, int s, int ms = 0)
{
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeTime(h, n, s, ms, v));
    return v;
}

// Every test fixes the user's locale itself.
class StoredDateTime : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { SetUserLocale(QLocale(QString::fromLatin1(GetParam()))); }
    // GoogleTest calls this even after a failed assertion, so a locale can't leak into the next
    // test.
    void TearDown() override { ResetUserLocale(); }
};

INSTANTIATE_TEST_SUITE_P(Locales, StoredDateTime, ::testing::Values("en_US", "ru_RU", "de_DE"));

TEST_P(StoredDateTime, CalendarArithmetic)
{
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and earlier dates are negative.
    EXPECT_EQ(Date(1899, 12, 30), 0);
    EXPECT_EQ(Date(1900, 1, 1), 2);
    EXPECT_EQ(Date(2024, 12, 31), 45657);
    EXPECT_EQ(Date(1899, 12, 29), -1);
    TDateTime v = 0;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    int y, m, d, h, n, s, z;
    DecodeDate(45657.99, y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 12, 31));
    // A time that rounds up to midnight is the next day, not hour 24.
    DecodeDate(45657 + 1 - 0.1 * Ms, y, m, d);
    // The value lies 0.1 ms before day 45658 and rounds to it. DecodeDate and DecodeTime must
    // round alike, or the pair would be a whole day off.
    DecodeTime(45657 + 1 - 0.1 * Ms, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(2025, 1, 1));
    EXPECT_EQ(h + n + s + z, 0);
    // Days are numbered from Monday as 1 to Sunday as 7.
    EXPECT_EQ(DayOfTheWeek(Date(2025, 1, 6)), 1);
    EXPECT_EQ(DayOfTheWeek(Date(2025, 1, 5)), 7);
}

TEST_P(StoredDateTime, FixedDateTextsReadTheSameUnderEveryLocale)
{
    // The value -7 is the fallback passed to the reader and marks texts that must be refused. As a
    // date it would be 23 December 1899, which no text here names.
    struct Case
    {
        const char *Text;
        TDateTime Value;
    } dates[] = {
        {"31.12.2024", Date(2024, 12, 31)},
        {"01.01.1900", Date(1900, 1, 1)},
        {"1.2.2024", Date(2024, 2, 1)},
        {" 29.02.2024 ", Date(2024, 2, 29)},
        {"31.02.2024", -7},
        {"31.12", -7},
        {"2024-12-31", -7},
        {"31.12.2024 10:00", -7},
        {"", -7},
    };
    for (const Case &c : dates) {
        // The start value shows that the variable is always written: it receives what the function
        // returns, the fallback included.
        TDateTime v = 123;
        EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, c.Text, -7), c.Value) << c.Text;
        EXPECT_EQ(v, c.Value);
    }

    struct DateTimeCase
    {
        const char *Text;
        TDateTime Value;
    } dateTimes[] = {
        {"31.12.2024 23:59:58", Date(2024, 12, 31) + Time(23, 59, 58)},
        {"31.12.2024 08:05", Date(2024, 12, 31) + Time(8, 5, 0)},
        {"31.12.2024", Date(2024, 12, 31)},
        {"31.12.2024 24:00:00", -7},
        {"31.12.2024 12:60", -7},
        {"31.12.202410:00", -7},
    };
    for (const DateTimeCase &c : dateTimes) {
        TDateTime v = 0;
        // Adding a day number and a fraction rounds in binary, so the sums are compared with a
        // small tolerance.
        EXPECT_DOUBLE_EQ(TDateTimeTypeHelper::FromDateTimeString(v, c.Text, -7), c.Value) << c.Text;
    }

    QStringList sl;
    // The date writer drops the 0.75, which is 18:00. The next call cuts the 600 ms off instead of
    // rounding 9 seconds up to 10.
    TDateTimeTypeHelper::WriteParamDate(Date(2024, 3, 5) + 0.75, sl, "Day");
    TDateTimeTypeHelper::WriteParamDateTime(Date(2024, 3, 5) + Time(7, 8, 9, 600), sl, "At");
    TDateTimeTypeHelper::WriteParamDateTime(0.0, sl, "Skipped", 0.0);
    EXPECT_EQ(sl, (QStringList{"Day=05.03.2024", "At=05.03.2024 07:08:09"}));

    TDateTime read = 5;
    // True means that the key matched, not that the text was readable: an unreadable value still
    // returns true and sets 0.
    EXPECT_TRUE(TDateTimeTypeHelper::ReadParamDate(read, "Day", "DAY", "garbage"));
    EXPECT_EQ(read, 0);
    read = 5;
    EXPECT_TRUE(TDateTimeTypeHelper::ReadParamDateTime(read, "At", "at", "05.03.2024 07:08:09"));
    EXPECT_DOUBLE_EQ(read, Date(2024, 3, 5) + Time(7, 8, 9));
    EXPECT_FALSE(TDateTimeTypeHelper::ReadParamDateTime(read, "At", "Other", "01.01.2000"));
}

TEST_P(StoredDateTime, TimeTextsReadTheSameUnderEveryLocale)
{
    // Brackets hold whole days, two numbers are minutes and seconds, and one number is seconds
    // with a comma or dot. After hh:mm:ss, .1 means 100 ms and .030 means 30 ms, but .1234 counts
    // as 1234 ms, so 1 second becomes 2.234 seconds.
    struct Case
    {
        const char *Text;
        TDateTime Value;
    } cases[] = {
        {"[2] 01:00:00", 2 + Time(1, 0, 0)},
        {"[1] 12:00:00.030", 1.5 + 30 * Ms},
        {"2,5", Time(0, 0, 2, 500)},
        {"2.5", Time(0, 0, 2, 500)},
        {"12:34", Time(0, 12, 34)},
        {"1:30", Time(0, 1, 30)},
        {"5", Time(0, 0, 5)},
        {"23:59:59", Time(23, 59, 59)},
        {"00:00:00.1", 100 * Ms},
        {"00:00:01.1234", Time(0, 0, 2, 234)}, // a longer run of digits counts whole
        {"01:02:03.x", Time(1, 2, 3)},         // milliseconds that are no number count 0
        {"[x] 01:00:00", Time(1, 0, 0)},
        {" 01:00:00", Time(1, 0, 0)},
        {"25:00:00", -7},
        {"12:60:00", -7},
        {"[1 01:00:00", -7},
        {"ab", -7},
        {"", -7},
    };
    for (const Case &c : cases) {
        TDateTime v = 42;
        // The tolerance of 1e-12 days is about 86 nanoseconds, far below one millisecond.
        EXPECT_NEAR(TDateTimeTypeHelper::FromTimeString(v, c.Text, -7), c.Value, 1e-12) << c.Text;
        EXPECT_NEAR(v, c.Value, 1e-12);
    }
}

TEST(StoredTime, WrittenWithDaysAndMilliseconds)
{
    // Milliseconds appear only when they are not zero. Rounding has to come before the days are
    // split off: 1 - 0.2 * Ms becomes exactly 1 and is written as day 1 at midnight.
    struct Case
    {
        TDateTime Value;
        const char *Text;
    } cases[] = {
        {0, "00:00:00"},
        {1.5 + 30 * Ms, "[1] 12:00:00.030"},
        {2 + Time(1, 0, 0), "[2] 01:00:00"},
        {Time(23, 59, 59, 999), "23:59:59.999"},
        {1000.25, "[1000] 06:00:00"},
        {1001.25, "06:00:00"},                             // more than 1000 days: no prefix
        {Date(2024, 6, 1) + Time(13, 14, 15), "13:14:15"}, // a date-time gives its time of day
        {1 - 0.2 * Ms, "[1] 00:00:00"},                    // rounds up into the next day
        {Time(0, 0, 1, 500) + 0.4 * Ms, "00:00:01.500"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDateTimeTypeHelper::ToTimeString(c.Value), c.Text) << c.Text;

    // What the writer produces reads back.
    for (const Case &c : cases) {
        TDateTime back = 0;
        TDateTimeTypeHelper::FromTimeString(back, c.Text, -1);
        // Compares texts, not numbers, because 1001.25 loses its days when written and comes back
        // as 0.25.
        EXPECT_EQ(TDateTimeTypeHelper::ToTimeString(back), c.Text);
    }

    QStringList sl;
    TDateTimeTypeHelper::WriteParamTime(1.5, sl, "Length");
    TDateTimeTypeHelper::WriteParamTime(0.5, sl, "Skipped", 0.5);
    EXPECT_EQ(sl, QStringList{"Length=[1] 12:00:00"});
    TDateTime t = 9;
    EXPECT_TRUE(TDateTimeTypeHelper::ReadParamTime(t, "Length", "length", "25:00:00"));
    EXPECT_EQ(t, 0);
    // The lower bound belongs to the range, since 0 lies within 0 to 1.
    EXPECT_TRUE(TDateTimeTypeHelper::InRange(t, 0, 1));
    EXPECT_FALSE(TDateTimeTypeHelper::InRange(t, 0.1, 1));
}

TEST(StoredDateTimeLocale, UserShortDateFormatIsTheSecondAttempt)
{
    SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    TDateTime v = 0;
    // The fixed dotted format fails on this text, so the month-first order of the US locale
    // decides.
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "12/31/2024", -1), Date(2024, 12, 31));
    // Two-digit years are taken in the current century.
    const int century = QDate::currentDate().year() / 100 * 100;
    // The century comes from the clock, so the expectation moves with it: in a year 20xx, 24 means
    // 2024.
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "3/7/24", -1), Date(century + 24, 3, 7));
    // Month 31 is refused; day and month are not swapped to make the text fit.
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "31/12/2024", -1), -1);
    EXPECT_DOUBLE_EQ(TDateTimeTypeHelper::FromDateTimeString(v, "12/31/2024 1:30 PM", -1),
                     Date(2024, 12, 31) + Time(13, 30, 0));
    // In the 12-hour clock 12 AM is hour 0, while 1:30 PM above is 13:30.
    EXPECT_DOUBLE_EQ(TDateTimeTypeHelper::FromDateTimeString(v, "12/31/2024 12:05:01 AM", -1),
                     Date(2024, 12, 31) + Time(0, 5, 1));
    EXPECT_DOUBLE_EQ(TDateTimeTypeHelper::FromTimeString(v, "1:30 PM", -1), Time(13, 30, 0));

    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "12/31/2024", -1), -1);
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "31.12.2024", -1), Date(2024, 12, 31));

    SetUserLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The tests above refuse this same text under their three locales. It is read here because
    // year-month-day is the Swedish short date.
    EXPECT_EQ(TDateTimeTypeHelper::FromDateString(v, "2024-12-31", -1), Date(2024, 12, 31));
    // This test does not use the fixture, so it has to reset the locale itself. EXPECT checks let
    // it get here even after a failure.
    ResetUserLocale();
}

TEST(FormatSettings, StorageAndUserSettings)
{
    const TFormatSettings &s = StorageFormatSettings();
    EXPECT_EQ(s.DecimalSeparator, u',');
    EXPECT_EQ(s.ThousandSeparator, QChar(0));
    EXPECT_EQ(s.DateSeparator, u'.');
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_EQ(s.ListSeparator, u';');
    EXPECT_EQ(s.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(s.LongTimeFormat, "hh:nn:ss");
    EXPECT_TRUE(s.TimeAMString.isEmpty());
    // The name arrays start at 0, so index 11 is December. Day names begin with Sunday, unlike
    // DayOfTheWeek, where Monday is 1.
    EXPECT_EQ(s.ShortMonthNames[11], "Dec");
    EXPECT_EQ(s.LongMonthNames[0], "January");
    EXPECT_EQ(s.ShortDayNames[0], "Sun");
    EXPECT_EQ(s.LongDayNames[6], "Saturday");

    // The single-digit day, month, minute and second, and the 45 ms, make padding visible.
    const TDateTime v = Date(2024, 3, 5) + Time(14, 7, 9, 45);
    // A doubled letter pads and a single one does not: day 5 is 05 with dd and 5 with d, and 45 ms
    // is 045 with zzz. Quoted text is copied without its quotes.
    struct Case
    {
        const char *Pattern;
        const char *Text;
    } cases[] = {
        {"dd.mm.yyyy hh:nn:ss.zzz", "05.03.2024 14:07:09.045"},
        {"d/m/yy h:n:s z", "5.3.24 14:7:9 45"}, // "/" is the date separator
        {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
        {"hh:mm", "14:07"}, // "m" after an hour is minutes
        {"\"dd\" 'mm' dd", "dd mm 05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(c.Pattern, v, s), c.Text) << c.Pattern;

    const TFormatSettings us = FormatSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, u'.');
    EXPECT_EQ(us.DateSeparator, u'/');
    EXPECT_EQ(us.TimeSeparator, u':');
    EXPECT_EQ(us.ShortDateFormat, "m/d/yy");
    EXPECT_EQ(us.ShortTimeFormat, "h:nn ampm");
    // The ampm mark switches h to the 12-hour clock, so 14:07 becomes 2:07 PM.
    EXPECT_EQ(FormatDateTime(us.ShortTimeFormat, v, us), "2:07 PM");
    const TFormatSettings ru = FormatSettingsOf(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.DecimalSeparator, u',');
    EXPECT_EQ(ru.DateSeparator, u'.');
    EXPECT_EQ(ru.ShortDateFormat, "dd.mm.yyyy");
    // Russian month names change their ending with the grammatical case, so only the common first
    // four letters are compared.
    EXPECT_EQ(ru.LongMonthNames[2].left(4), QString::fromUtf8("март"));
}

} // namespace
