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
