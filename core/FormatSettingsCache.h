#pragma once
// The user's format settings as each thread keeps them (defined with the rest
// of the user settings in FormatSettings.cpp), for code that makes texts in
// bulk: a list of a year of time texts should not copy the settings, with all
// their month and day names, for every text.
#include "core/FormatSettings.h"

// What UserFormatSettings() returns, without the copy: valid on this thread
// until its next call. Serial, when given, changes whenever the settings were
// built anew (another locale), so that texts made from them can be kept.
const TFormatSettings &UserFormatSettingsRef(unsigned *Serial = nullptr);

// While one lives, this thread's user settings are taken as they were at its
// start: the system's locale is not asked again for every text. A locale set
// by hand (SetUserLocale, ResetUserLocale) still counts at once. For a pass
// that makes texts in bulk without running the event loop, such as fitting a
// list's columns to a year of rows.
class TUserFormatSettingsHold
{
public:
    TUserFormatSettingsHold();
    ~TUserFormatSettingsHold();
    TUserFormatSettingsHold(const TUserFormatSettingsHold &) = delete;
    TUserFormatSettingsHold &operator=(const TUserFormatSettingsHold &) = delete;
};
