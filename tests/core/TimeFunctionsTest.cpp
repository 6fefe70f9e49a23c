/*
 * Fixes how times, dates, durations and accuracies turn into text and numbers and back. A
 * TDateTime counts days, with the time of day as the fraction, while TDurationMs counts whole
 * milliseconds. TimeTexts runs under several user locales and passes expected texts with a
 * fraction through Dec, because the decimal sign depends on the locale. Texts cut surplus digits
 * but the Round methods round ties to even, so the two can differ for one input: 1.96 s reads as
 * 1.9 with one digit.
 */
#include "core/Time_Functions.h"
#include "core/Time_FunctionsWidgets.h"

#include "UserLocaleFixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double Sec = 1.0 / 86400;
constexpr double Hour = 1.0 / 24;
constexpr double Day = 1;

// Builds a moment from whole days plus a fraction of a day: noon on 15 January 2024 is 45306 +
// 0.5. Values that cannot be encoded fail the calling test.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int msec = 0)
{
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(TryEncodeDate(year, month, day, date));
    EXPECT_TRUE(TryEncodeTime(hour, minute, second, msec, time));
    return date + time;
}
} // namespace

class TimeTexts : public UserLocaleTest
{
protected:
    // GoogleTest creates a new fixture object for each test, so a changed AccuracyShow does not
    // carry over into the next one.
    TTimeUtil Util;
};
INSTANTIATE_FOR_USER_LOCALES(TimeTexts);

TEST_P(TimeTexts, GeneralTimeText)
{
    struct
    {
        TDateTime Time;
        TTimeAccuracy Accuracy;
        // Forces the hours to be shown. Without it they appear when the time reaches an hour or a
        // day count is shown: 90 s gives "01:30", but 1000 days and 30 s give "[1000] 00:00:30".
        bool UseHMS;
        const char *English;
    } const cases[] = {
        {0, TTimeAccuracy::taSec, false, "00:00"},
        {0, TTimeAccuracy::taDSec, false, "00:00.0"},
        {0, TTimeAccuracy::taMSec, true, "00:00:00.000"},
        {90 * Sec, TTimeAccuracy::taSec, true, "00:01:30"},
        {90 * Sec, TTimeAccuracy::taSec, false, "01:30"},
        {1.5 * Hour, TTimeAccuracy::taSec, false, "01:30:00"},
        // Fraction digits are cut after rounding to the millisecond.
        {1.96 * Sec, TTimeAccuracy::taDSec, false, "00:01.9"},
        {1.999 * Sec, TTimeAccuracy::taSSec, false, "00:01.99"},
        {1.9996 * Sec, TTimeAccuracy::taSec, false, "00:02"},
        {-1.5 * Sec, TTimeAccuracy::taMSec, false, "-00:01.500"},
        {2 * Day + 3 * Hour, TTimeAccuracy::taSec, false, "[2] 03:00:00"},
        {1000 * Day + 30 * Sec, TTimeAccuracy::taSec, false, "[1000] 00:00:30"},
        // Days beyond 1000 are dropped, not shown.
        {1001 * Day + 3 * Hour, TTimeAccuracy::taSec, false, "03:00:00"},
        {1001 * Day + 30 * Sec, TTimeAccuracy::taSec, false, "00:30"},
        // A time that rounds up to midnight carries into the day.
        {1 - 0.0004 * Sec, TTimeAccuracy::taMSec, false, "[1] 00:00:00.000"},
        // Beyond 100000 days the value is no time.
        {100001, TTimeAccuracy::taSec, false, "--:--"},
        {100001, TTimeAccuracy::taSSec, true, "--:--.--"},
    };
    // Two steps explain the fraction rows: round to the millisecond, then cut. 1.9996 s becomes
    // 2000 ms and reads "00:02", while 1.999 s stays 1999 ms and is cut to "00:01.99".
    for (const auto &c : cases)
        EXPECT_EQ(Util.ToStr(c.Time, c.Accuracy, c.UseHMS), Dec(c.English)) << c.English;
}

TEST_P(TimeTexts, MinimumValueAndNaNGiveTheEmptyText)
{
    EXPECT_EQ(Util.ToStrShow(0, 0), "");
    // The minimum is compared with the value itself, not with its text: 1 ms is above 0 and is
    // shown, although it reads as zero.
    EXPECT_EQ(Util.ToStrShow(0.001 * Sec, 0), "00:00");
    EXPECT_EQ(Util.ToStrShow(-1 * Sec, 0), "");
    EXPECT_EQ(Util.ToStr(NAN, TTimeAccuracy::taSec), "");
    EXPECT_EQ(Util.ToStr(1, TTimeAccuracy::taSec, false, NAN), "");
    // With no minimum given, negative times are shown with their sign.
    EXPECT_EQ(Util.ToStr(-5 * Sec, TTimeAccuracy::taSec), "-00:05");
    EXPECT_EQ(Util.SecToStrShow(0, 0), "");
    EXPECT_EQ(Util.SecToStrShow(90, 0), "01:30");
}

TEST_P(TimeTexts, ShownAccuracyIsReadAtEveryCall)
{
    EXPECT_EQ(Util.ToStrShow(1.5 * Sec), "00:01");
    EXPECT_EQ(Util.ToStrShowHMS(1.5 * Sec), "00:00:01");
    // Changed on the object already in use: the next calls must follow it. 1.5 s, given as days,
    // milliseconds or seconds, then gives the same text.
    Util.AccuracyShow = TTimeAccuracy::taDSec;
    EXPECT_EQ(Util.ToStrShow(1.5 * Sec), Dec("00:01.5"));
    EXPECT_EQ(Util.MSecToStrShow(1500), Dec("00:01.5"));
    EXPECT_EQ(Util.SecToStrShow(1.5), Dec("00:01.5"));
}

TEST_P(TimeTexts, MillisecondCounts)
{
    // The marker for a missing duration gives dashes, with as many after the decimal sign as the
    // accuracy has digits.
    const TDurationMs missing = TDurationMsTypeHelper::Unknown();
    EXPECT_EQ(Util.MSecToStrSec(missing), "--:--");
    EXPECT_EQ(Util.MSecToStrDSec(missing), Dec("--:--.-"));
    EXPECT_EQ(Util.MSecToStrMSec(missing), Dec("--:--.---"));
    // Other negative counts are shown as zero, whereas ToStr keeps the minus sign.
    EXPECT_EQ(Util.MSecToStrSec(-5000), "00:00");
    EXPECT_EQ(Util.MSecToStrMSec(61234), Dec("01:01.234"));
    // 3723400 ms is 3600000 + 2 * 60000 + 3 * 1000 + 400, hence one hour, two minutes and 3.4
    // seconds.
    EXPECT_EQ(Util.MSecToStr(3723400, TTimeAccuracy::taDSec), Dec("01:02:03.4"));
    EXPECT_EQ(Util.SecToStr(1.5), Dec("00:01.500"));
    EXPECT_EQ(Util.ToStrSec(59.6 * Sec), "00:59"); // seconds are cut too
    EXPECT_EQ(Util.ToStrDSec(59.96 * Sec), Dec("00:59.9"));
    // 59999.6 ms rounds to 60000 and carries into the minute; the line above has exactly 59960 ms,
    // so its last digit is simply cut.
    EXPECT_EQ(Util.ToStrMSec(59.9996 * Sec), Dec("01:00.000"));
    EXPECT_EQ(Util.ToStrHMS(26 * Hour), "[1] 02:00:00");
}

TEST_P(TimeTexts, MinutesAndSecondsCountAllMinutes)
{
    // Minutes do not carry into hours and are not padded to two digits, while seconds are.
    EXPECT_EQ(Util.ToStrMinSec(75 * 60 * Sec + 30 * Sec), "75:30");
    EXPECT_EQ(Util.ToStrMinSec(75 * 60 * Sec), "75:00");
    EXPECT_EQ(Util.ToStrMinSec(3 * Sec), "0:03");
    EXPECT_EQ(Util.ToStrMinSec(-65 * Sec), "-1:05");
    // The value rounds to zero, and the minus sign goes with it.
    EXPECT_EQ(Util.ToStrMinSec(-0.0001 * Sec), "0:00");
}

TEST_P(TimeTexts, DatesInTheUsersShortFormat)
{
    const TDateTime t = At(2024, 1, 15, 14, 30, 5);
    const QString date = IsRussian() ? "15.01.2024" : "1/15/24";
    EXPECT_EQ(Util.ToStrDate(t), date);
    // A value below one day has no date part, so the date text is empty; ToStrDateTime then shows
    // the time alone.
    EXPECT_EQ(Util.ToStrDate(0.75), "");
    EXPECT_EQ(Util.ToStrDateTime(t), date + " 14:30:05");
    EXPECT_EQ(Util.ToStrDateTime(0.5), "12:00:00");
    // The second argument is a minimum the value must exceed, so a time equal to it gives an empty
    // text. NoMinTime on the next line lifts the limit and lets a negative time through.
    EXPECT_EQ(Util.ToStrDateTime(t, t), "");
    EXPECT_EQ(Util.ToStrDateTime(-0.5, NoMinTime), "-12:00:00");
    // 5 s plus 1.5 s is 6.5 s, and the half second is cut rather than rounded up.
    EXPECT_EQ(Util.ToStrDateTime(t + 1.5 * Sec), date + " 14:30:06");
    // Stored date-time texts are the same in every locale.
    EXPECT_EQ(Util.MSecToDateTimeStr(0), "");
    // Day 0 is 30 December 1899, so 90000 ms is a minute and a half into that day.
    EXPECT_EQ(Util.MSecToDateTimeStr(90000), "30.12.1899 00:01:30");
    EXPECT_EQ(Util.SecToDateTimeStr(0), "");
    // The product can miss a whole second by a floating-point error, so it is rounded before use.
    EXPECT_EQ(Util.SecToDateTimeStr(std::round(t * 86400)), "15.01.2024 14:30:05");
}

// Dates of one day are kept between calls: a change of the user's locale
// (set by hand, or back to the system's) must show at the next call.
TEST(TimeTextsLocale, DatesFollowALocaleChangeAtOnce)
{
    // One object is used throughout, so a date text it kept from an earlier locale would show up
    // in the later checks.
    const TTimeUtil util;
    const TDateTime t = At(2024, 1, 15, 14, 30, 5);
    SetUserLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(util.ToStrDateTime(t), "1/15/24 14:30:05");
    SetUserLocale(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(util.ToStrDate(t), "15.01.2024");
    EXPECT_EQ(util.ToStrDateTime(t), "15.01.2024 14:30:05");
    ResetUserLocale();
    // The machine's own locale is not known in advance, so the expected text is built from its
    // settings instead of being written out.
    const TFormatSettings system = FormatSettingsOf(QLocale::system());
    EXPECT_EQ(util.ToStrDate(t), FormatDateTime(system.ShortDateFormat, std::trunc(t), system));
    SetUserLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(util.ToStrDate(t), "1/15/24");
    // The user locale is shared by the whole process, so it is put back for the tests that follow.
    ResetUserLocale();
}

TEST_P(TimeTexts, TextsToSeconds)
{
    EXPECT_DOUBLE_EQ(Util.StrToSec("1:30"), 90);
    // A comma is accepted as the decimal sign under each tested locale, as is the point below.
    EXPECT_NEAR(Util.StrToSec("2,5"), 2.5, 1e-9);
    EXPECT_EQ(Util.StrToSecInt("2.5"), 2); // whole seconds, ties to even
    EXPECT_EQ(Util.StrToSecInt("1:30.6"), 91);
    // The bracketed day count adds 86400 s to the one second of the time.
    EXPECT_EQ(Util.StrToSecInt("[1] 00:00:01"), 86401);
    // Unreadable text gives 0, which the caller cannot tell from a real zero.
    EXPECT_EQ(Util.StrToSecInt("not a time"), 0);
}

TEST(TimeUtil, WrapsRoundMidnight)
{
    TTimeUtil util;
    // The sum stays within one day: 23 h + 2 h is 25 h and wraps to 1 h; below, 1 h - 2 h wraps to
    // 23 h.
    EXPECT_NEAR(util.AddTime24(23 * Hour, 2 * Hour), 1 * Hour, 1e-12);
    EXPECT_NEAR(util.AddTime24(1 * Hour, -2 * Hour), 23 * Hour, 1e-12);
    EXPECT_NEAR(util.AddTime24(10 * Hour, 2 * Hour), 12 * Hour, 1e-12);
}

TEST(TimeUtil, NextWeekdayAndNextTimeOfDay)
{
    TTimeUtil util;
    const TDateTime wednesday = At(2024, 1, 17, 10);
    // Weekdays run from 1 for Monday to 7 for Sunday. From Wednesday the 17th, Monday is the 22nd
    // and Sunday the 21st; asking for Wednesday returns the start itself. The time of day is kept.
    EXPECT_EQ(util.NextTime(wednesday, 1), At(2024, 1, 22, 10));
    EXPECT_EQ(util.NextTime(wednesday, 3), wednesday);
    EXPECT_EQ(util.NextTime(wednesday, 2), At(2024, 1, 23, 10));
    EXPECT_EQ(util.NextTime(wednesday, 7), At(2024, 1, 21, 10));

    const TDateTime nine = 9 * Hour;
    // With a TDateTime as second argument the search is for a time of day, not a weekday. At 10:00
    // nine o'clock has passed, so the next day is taken; at 8:00 or exactly 9:00 it is still the
    // same day.
    EXPECT_NEAR(util.NextTime(At(2024, 1, 17, 10), nine), At(2024, 1, 18, 9), 1e-9);
    EXPECT_NEAR(util.NextTime(At(2024, 1, 17, 8), nine), At(2024, 1, 17, 9), 1e-9);
    EXPECT_NEAR(util.NextTime(At(2024, 1, 17, 9), nine), At(2024, 1, 17, 9), 1e-9);
    // Only the time of day of ATime counts.
    EXPECT_NEAR(util.NextTime(At(2024, 1, 17, 8), At(2000, 5, 5, 9)), At(2024, 1, 17, 9), 1e-9);
}

TEST(TimeUtil, RoundingTiesGoToEven)
{
    TTimeUtil util;
    struct
    {
        TDurationMs Ms;
        TTimeAccuracy Accuracy;
        TDurationMs Expected;
    } const cases[] = {
        {1250, TTimeAccuracy::taDSec, 1200},
        {1350, TTimeAccuracy::taDSec, 1400},
        {1251, TTimeAccuracy::taDSec, 1300},
        {-1250, TTimeAccuracy::taDSec, -1200},
        {-1350, TTimeAccuracy::taDSec, -1400},
        {1500, TTimeAccuracy::taSec, 2000},
        {2500, TTimeAccuracy::taSec, 2000},
        {25, TTimeAccuracy::taSSec, 20},
        {1234, TTimeAccuracy::taMSec, 1234},
        // The missing-duration marker stays what it is.
        {TDurationMsTypeHelper::Unknown(), TTimeAccuracy::taSec, TDurationMsTypeHelper::Unknown()},
    };
    // The result stays in milliseconds. 1250 / 100 is 12.5, a tie, and goes to the even 12, giving
    // 1200; 1350 gives 13.5 and goes to 14; 1251 is no tie and rounds up to 1300. Negative values
    // mirror this.
    for (const auto &c : cases)
        EXPECT_EQ(util.MsRound(c.Ms, c.Accuracy), c.Expected) << c.Ms;

    EXPECT_NEAR(util.RoundDSec(1.25 * Sec), 1.2 * Sec, 1e-15);
    EXPECT_NEAR(util.RoundSec(2.5 * Sec), 2 * Sec, 1e-15);
    EXPECT_NEAR(util.RoundSSec(1.234 * Sec), 1.23 * Sec, 1e-15);
    EXPECT_NEAR(util.RoundMSec(1.2344 * Sec), 1.234 * Sec, 1e-15);
    EXPECT_NEAR(util.RoundMin(90 * Sec), 2.0 / 1440, 1e-15);  // 1.5 min
    EXPECT_NEAR(util.RoundMin(150 * Sec), 2.0 / 1440, 1e-15); // 2.5 min
    EXPECT_EQ(util.ToSecInt(2.5 * Sec), 2);
    EXPECT_EQ(util.ToSecInt(3.5 * Sec), 4);
    EXPECT_EQ(util.ToMSecInt(1.5 * Sec), 1500);
}

TEST(TimeUtil, PartsAndComparisons)
{
    TTimeUtil util;
    const TDateTime t = At(2024, 1, 15, 14, 30, 5, 250);
    EXPECT_EQ(util.GetHour(t), 14);
    EXPECT_EQ(util.GetMinute(t), 30);
    EXPECT_EQ(util.GetSecond(t), 5);
    EXPECT_EQ(util.GetMSecond(t), 250);
    EXPECT_EQ(util.ToYear(t), 2024);
    // 5.999 s plus 0.6 ms is 5.9996 s, which rounds to the full second before the part is taken.
    EXPECT_EQ(util.GetSecond(At(2024, 1, 15, 14, 30, 5, 999) + 0.0006 / 86400), 6);
    // The second argument decides whether milliseconds count: 200 ms past the hour still passes
    // with false but not with true. A whole second past the hour fails even with false.
    EXPECT_TRUE(util.IsNewHour(At(2024, 1, 15, 15, 0, 0, 200), false));
    EXPECT_FALSE(util.IsNewHour(At(2024, 1, 15, 15, 0, 0, 200), true));
    EXPECT_TRUE(util.IsNewHour(At(2024, 1, 15, 15), true));
    EXPECT_FALSE(util.IsNewHour(At(2024, 1, 15, 15, 0, 1), false));

    // What counts is the distance, not the second shown: 5.25 s and 6.15 s show different seconds
    // but lie less than one second apart.
    EXPECT_TRUE(util.SameSec(t, t + 0.9 * Sec));
    EXPECT_FALSE(util.SameSec(t, t + 1.1 * Sec));
    EXPECT_TRUE(util.SameMSec(t, t + 0.0009 * Sec));
    EXPECT_FALSE(util.SameMSec(t, t + 0.0011 * Sec));
    EXPECT_TRUE(util.SameDate(At(2024, 1, 15), At(2024, 1, 15, 23, 59, 59)));
    EXPECT_FALSE(util.SameDate(At(2024, 1, 15), At(2024, 1, 16)));

    EXPECT_DOUBLE_EQ(util.SecToTime(43200), 0.5);
    EXPECT_DOUBLE_EQ(util.MSecToTime(43200000), 0.5);
    EXPECT_EQ(util.MSecToTime(0), 0);
    // Negative counts give zero instead of a negative time.
    EXPECT_EQ(util.MSecToTime(-5), 0);
    EXPECT_DOUBLE_EQ(util.ToSec(0.5), 43200);
    EXPECT_DOUBLE_EQ(util.ToMSec(0.5), 43200000);
}

TEST(TimeAccuracy, StoredNamesAndSteps)
{
    using namespace TTimeAccuracyHelper;
    struct
    {
        TTimeAccuracy Accuracy;
        // Mask has a comma whatever the locale, while the stored Name has a point.
        const char *Name, *Mask;
        int Digits;
        qint64 StepMs;
    } const table[] = {
        {TTimeAccuracy::taSec, "1.0", "00:00", 0, 1000},
        {TTimeAccuracy::taDSec, "0.1", "00:00,0", 1, 100},
        {TTimeAccuracy::taSSec, "0.01", "00:00,00", 2, 10},
        {TTimeAccuracy::taMSec, "0.001", "00:00,000", 3, 1},
    };
    for (const auto &row : table) {
        EXPECT_EQ(ToString(row.Accuracy), row.Name);
        // Starts at a value other than the expected one, except in the last row, so an argument
        // that FromString left unset would show. The call both sets it and returns it.
        TTimeAccuracy back = TTimeAccuracy::taMSec;
        EXPECT_EQ(FromString(back, row.Name), row.Accuracy);
        EXPECT_EQ(back, row.Accuracy);
        EXPECT_EQ(EditMask(row.Accuracy), row.Mask);
        EXPECT_EQ(Digits(row.Accuracy), row.Digits);
        EXPECT_EQ(StepMs(row.Accuracy), row.StepMs);
        EXPECT_DOUBLE_EQ(StepSec(row.Accuracy) * 1000, double(row.StepMs));
        EXPECT_DOUBLE_EQ(StepDays(row.Accuracy), StepSec(row.Accuracy) / 86400);
    }
}

TEST(TimeAccuracy, FromStringNeverFails)
{
    struct
    {
        // Besides the stored names, the ordinals 1 to 3 are understood. Names are compared as
        // text, not as numbers, so "0.10" is not "0.1" and falls back to taSec.
        const char *Text;
        TTimeAccuracy Expected;
    } const cases[] = {
        {"1", TTimeAccuracy::taDSec},  {"2", TTimeAccuracy::taSSec},
        {"3", TTimeAccuracy::taMSec},  {"0", TTimeAccuracy::taSec},
        {"7", TTimeAccuracy::taSec},   {"", TTimeAccuracy::taSec},
        {"abc", TTimeAccuracy::taSec}, {"0.10", TTimeAccuracy::taSec},
        {"1.0", TTimeAccuracy::taSec},
    };
    for (const auto &c : cases) {
        // Differs from the fallback taSec, so returning the argument unchanged would fail the
        // fallback rows.
        TTimeAccuracy accuracy = TTimeAccuracy::taMSec;
        EXPECT_EQ(TTimeAccuracyHelper::FromString(accuracy, c.Text), c.Expected) << c.Text;
    }
}

TEST(TimeAccuracy, ToStringOfAnUnknownValueRaises)
{
    try {
        // The cast makes a value that no enumerator has; its number must appear in the message.
        TTimeAccuracyHelper::ToString(static_cast<TTimeAccuracy>(7));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "No ToString for TTimeAccuracy = 7");
    }
}

TEST(TimeAccuracy, ComboBoxIndexIsTheOrdinal)
{
    using namespace TTimeAccuracyHelper;
    QComboBox combo;
    FillCombo(&combo);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(3), "00:00,000");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.maxVisibleItems(), 4);
    TTimeAccuracy accuracy = TTimeAccuracy::taMSec;
    EXPECT_EQ(FromCombo(accuracy, &combo), TTimeAccuracy::taSec);
    ToCombo(TTimeAccuracy::taSSec, &combo);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(FromCombo(accuracy, &combo), TTimeAccuracy::taSSec);
    // Index -1 is Qt's "nothing selected"; it reads as taSec although accuracy holds taSSec from
    // the previous call.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(FromCombo(accuracy, &combo), TTimeAccuracy::taSec);
}

TEST(TimeAccuracy, TheGlobalUtilityStartsWithItsDefaults)
{
    // This object is shared by all callers, so these checks hold only while no earlier test in the
    // process leaves it changed. The tests above use TTimeUtil objects of their own.
    EXPECT_EQ(TimeUtil().AccuracyEdit, TTimeAccuracy::taDSec);
    EXPECT_EQ(TimeUtil().AccuracyShow, TTimeAccuracy::taSec);
    EXPECT_EQ(&TimeUtil(), &TimeUtil());
}
