#include "core/FormatSettingsCache.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// A hold spares the question to the system's locale, never a locale the
// program sets: the settings window may set one between two passes of a list.
TEST(UserFormatSettingsHold, ALocaleSetByHandCountsAtOnce)
{
    {
        const TUserFormatSettingsHold Outer;
        const TUserFormatSettingsHold Inner;
        SetUserLocale(QLocale(QLocale::Finnish, QLocale::Finland));
        EXPECT_EQ(UserFormatSettingsRef().TimeSeparator, u'.');
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(UserFormatSettingsRef().TimeSeparator, u':');
        ResetUserLocale();
        EXPECT_EQ(UserFormatSettingsRef().ShortDateFormat,
                  FormatSettingsOf(QLocale::system()).ShortDateFormat);
        SetUserLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    }
    EXPECT_EQ(UserFormatSettingsRef().TimeSeparator, u'.');
    ResetUserLocale();
}

} // namespace
