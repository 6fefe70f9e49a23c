// Date-time texts of every pattern letter in the two interface languages'
// locales, as report layouts and the HTML pages use them.
#include "core/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Adds the whole days of the date to the day fraction of the time: 14:07:09.045 is 50829.045 of
// 86400 seconds, about 0.5883. A failed encoding is reported by EXPECT_TRUE but does not stop the
// test, so both parts start at 0 and the sum is defined even then.
TDateTime At(int y, int m, int d, int h, int n, int s, int ms)
{
    TDateTime Date = 0, Time = 0;
    EXPECT_TRUE(TryEncodeDate(y, m, d, Date));
    EXPECT_TRUE(TryEncodeTime(h, n, s, ms, Time));
    return Date + Time;
}

// One pattern and the text it must give for the same moment in either locale. The texts are UTF-8
// bytes and have to pass through QString::fromUtf8 before they are compared.
struct TCase
{
    const char *Pattern;
    const char *English;
    const char *Russian;
};

// Tuesday 5 March 2024, 14:07:09.045.
const TCase Afternoon[] = {
    {"d dd ddd dddd", "5 05 Tue Tuesday", "5 05 вт вторник"},
    {"ddddd", "3/5/24", "05.03.2024"},
    {"dddddd", "Tuesday, March 5, 2024", "вторник, 5 марта 2024 г."},
    {"ddddd (dddd)", "3/5/24 (Tuesday)", "05.03.2024 (вторник)"},
    {"m mm mmm mmmm yy yyyy", "3 03 Mar March 24 2024", "3 03 мар. марта 24 2024"},
    {"h hh n nn s ss z zzz", "14 14 7 07 9 09 45 045", "14 14 7 07 9 09 45 045"},
    {"hh:mm", "14:07", "14:07"},
    {"yyyy/mm/dd", "2024/03/05", "2024.03.05"},
    {"c", "3/5/24 2:07:09 PM", "05.03.2024 14:07:09"},
    {"t", "2:07 PM", "14:07"},
    {"tt", "2:07:09 PM", "14:07:09"},
    {"C T", "3/5/24 2:07:09 PM 2:07 PM", "05.03.2024 14:07:09 14:07"},
    {"hh:nn am/pm", "02:07 pm", "02:07 pm"},
    {"h:nn AM/PM", "2:07 PM", "2:07 PM"},
    {"h a/p, h A/P", "2 p, 2 P", "2 p, 2 P"},
    {"h:nn ampm", "2:07 PM", "2:07 PM"},
    {"\"dd/mm\" 'c t' dd", "dd/mm c t 05", "dd/mm c t 05"},
    {"'at' hh:nn \"o'clock\"", "at 14:07 o'clock", "at 14:07 o'clock"},
    // Text that marks no 12-hour clock stays text.
    {"hh a", "14 a", "14 a"},
};

// Monday 1 January 2024 at midnight, and at 00:30 on the 12-hour clock.
const TCase Midnight[] = {
    {"c", "1/1/24", "01.01.2024"},
    {"tt", "12:00:00 AM", "00:00:00"},
    {"h:nn am/pm a/p", "12:00 am a", "12:00 am a"},
};

// The parameter picks the locale: true is US English, false is Russian.
class FormatDateTimeText : public testing::TestWithParam<bool>
{
protected:
    static TFormatSettings Settings(bool English)
    {
        return FormatSettingsOf(English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                        : QLocale(QLocale::Russian, QLocale::Russia));
    }
    static QString Expected(const TCase &Case, bool English)
    {
        return QString::fromUtf8(English ? Case.English : Case.Russian);
    }
};

// The letter m depends on what stands before it: "hh:mm" gives 14:07 because m after an hour means
// minutes, while "yyyy/mm/dd" gives month 03.
TEST_P(FormatDateTimeText, EveryLetterInTheLocale)
{
    const bool English = GetParam();
    const TFormatSettings S = Settings(English);
    const TDateTime Value = At(2024, 3, 5, 14, 7, 9, 45);
    for (const TCase &Case : Afternoon)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(Case.Pattern), Value, S),
                  Expected(Case, English))
            << Case.Pattern;
    // A time of exactly zero is a case of its own: "c" then gives the date alone, while "tt" still
    // writes the midnight time out.
    const TDateTime NewYear = At(2024, 1, 1, 0, 0, 0, 0);
    for (const TCase &Case : Midnight)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(Case.Pattern), NewYear, S),
                  Expected(Case, English))
            << Case.Pattern;
}

// The name generator replaces the index in the test name, so a failure shows its locale.
// GoogleTest accepts letters, digits and underscores there, hence "en_US" rather than "en-US".
INSTANTIATE_TEST_SUITE_P(Locales, FormatDateTimeText, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &Info) {
                             return std::string(Info.param ? "en_US" : "ru_RU");
                         });

TEST(FormatDateTimeSeparators, SlashAndColonAreTheSettingsOwn)
{
    TFormatSettings S = FormatSettingsOf(QLocale(QLocale::Russian, QLocale::Russia));
    S.DateSeparator = u'-';
    S.TimeSeparator = u'.';
    const TDateTime Value = At(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", Value, S), "05-03-2024 14.07.09");
    // Inside the locale's patterns too; other characters stay.
    EXPECT_EQ(FormatDateTime("c", Value, S), "05.03.2024 14.07.09");
    // A locale pattern naming itself ends.
    S.ShortDateFormat = "ddddd/mm";
    // The pattern is expanded twice and then stops: the innermost "ddddd" gives nothing, and each
    // of the two levels adds "/mm" as "-03".
    EXPECT_EQ(FormatDateTime("ddddd", Value, S), "-03-03");
}

} // namespace
