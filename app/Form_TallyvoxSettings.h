#pragma once
// The dialog that edits one report setting: what the dialog decides apart
// from its controls (the period buttons, the play-type boxes, the source a
// typed folder selects). The dialog itself lives in Form_TallyvoxSettingsWidgets.
#include "core/FormatSettings.h"
#include "media/Class_PlayType.h"

#include <QString>

#include <array>

class TTallyvoxSource;
class TTallyvoxSourceList;

// The quick buttons of the period, in the order of the dialog.
enum class TPeriodButton
{
    pbToday,
    pbDayMinus,
    pbDayPlus,
    pbWeek,
    pbWeekMinus,
    pbWeekPlus,
    pbMonth,
    pbMonthMinus,
    pbMonthPlus,
    pbYear,
    pbYearMinus,
    pbYearPlus
};

// Whole days.
struct TPeriodDates
{
    TDateTime Start = 0;
    TDateTime Stop = 0;
};

// The dates a button sets. Today is the current day; Shown the dates the
// dialog shows now (the neighbour buttons start from them). Weeks begin on
// Monday.
TPeriodDates PeriodOfButton(TPeriodButton Button, TDateTime Today, const TPeriodDates &Shown);

// The play-type boxes, in the order of the dialog.
enum class TPlayTypeBox
{
    ptbFiles,
    ptbPrograms,
    ptbMusic,
    ptbAds,
    ptbNews,
    ptbJingles
};

inline constexpr int PlayTypeBoxCount = 6;
using TPlayTypeBoxStates = std::array<bool, PlayTypeBoxCount>;

// The set the checked boxes stand for. The files box brings ptNone with it, so
// that every kind of playlist is considered; nothing sets ptSource.
TPlayTypeSet PlayTypesOfBoxes(const TPlayTypeBoxStates &Checked);
TPlayTypeBoxStates BoxesOfPlayTypes(const TPlayTypeSet &PlayTypes);

// The source the dialog selects when the user types Folder while Selected is
// selected: a user folder takes the text itself; the archive of a sibling
// program hands it to the user folder of its own group (play logs or
// playlists), which becomes the choice. Null when the list lacks that folder.
TTallyvoxSource *SourceForTypedFolder(TTallyvoxSourceList &Sources, TTallyvoxSource *Selected,
                                      const QString &Folder);
