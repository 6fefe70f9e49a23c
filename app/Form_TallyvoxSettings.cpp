/*
 * Turns the dialog's choices into plain values without touching a control. A period button yields
 * whole first and last days, counted from today or from the dates shown. Play-type boxes convert
 * to a set and back through one table. Typed folder text is stored in a source of the list, the
 * one step here that changes an object it is given.
 */
#include "app/Form_TallyvoxSettings.h"

#include "reports/Class_TallyvoxSource.h"

#include <cmath>

namespace {

TDateTime EncodeDay(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    TryEncodeDate(Year, Month, Day, Result);
    return Result;
}

TDateTime MondayOf(TDateTime Day)
{
    // Day 1 of the week is Monday, so a Wednesday, day 3, goes back two days.
    return std::floor(Day) - (DayOfTheWeek(Day) - 1);
}

TPeriodDates WeekOf(TDateTime Day)
{
    const TDateTime Monday = MondayOf(Day);
    return {Monday, Monday + 6};
}

// The month Delta months away from Day's month, whole.
TPeriodDates MonthOf(TDateTime Day, int Delta)
{
    int Year, Month, DayOfMonth;
    DecodeDate(Day, Year, Month, DayOfMonth);
    // Months are counted from year 0 so that a step crosses the year by itself: January 2024 with
    // Delta -1 gives 24287, which splits into 2023 and month 12. One more gives January 2024, and
    // the day before its first is December 31.
    int Index = Year * 12 + (Month - 1) + Delta;
    Year = Index / 12;
    Month = Index % 12 + 1;
    Index += 1;
    const TDateTime First = EncodeDay(Year, Month, 1);
    const TDateTime NextFirst = EncodeDay(Index / 12, Index % 12 + 1, 1);
    return {First, NextFirst - 1};
}

TPeriodDates YearOf(TDateTime Day, int Delta)
{
    int Year, Month, DayOfMonth;
    DecodeDate(Day, Year, Month, DayOfMonth);
    return {EncodeDay(Year + Delta, 1, 1), EncodeDay(Year + Delta, 12, 31)};
}

// Members each box stands for; the first is the one reading looks at too.
struct TBoxTypes
{
    TPlayType Main;
    bool WithNone;
};

// Indexed by box number, so the order must match TPlayTypeBox.
constexpr std::array<TBoxTypes, PlayTypeBoxCount> BoxTypes{{
    {TPlayType::ptFile, true},
    {TPlayType::ptProgram, false},
    {TPlayType::ptMusic, false},
    {TPlayType::ptAdvertise, false},
    {TPlayType::ptNews, false},
    {TPlayType::ptJingle, false},
}};

} // namespace

TPeriodDates PeriodOfButton(TPeriodButton Button, TDateTime Today, const TPeriodDates &Shown)
{
    using enum TPeriodButton;
    const TDateTime Day = std::floor(Today);
    const TDateTime D = std::floor(Shown.Start);
    switch (Button) {
    case pbToday:
        return {Day, Day};
    case pbDayMinus:
        // Both ends move, so the period keeps its length; the week, month and year neighbours
        // below start from D alone and replace it with one whole unit.
        return {D - 1, std::floor(Shown.Stop) - 1};
    case pbDayPlus:
        return {D + 1, std::floor(Shown.Stop) + 1};
    case pbWeek:
        return WeekOf(Day);
    case pbWeekMinus:
        return WeekOf(D - 7);
    case pbWeekPlus:
        return WeekOf(D + 7);
    case pbMonth:
        return MonthOf(Day, 0);
    case pbMonthMinus:
        return MonthOf(D, -1);
    case pbMonthPlus:
        return MonthOf(D, 1);
    case pbYear:
        return YearOf(Day, 0);
    case pbYearMinus:
        return YearOf(D, -1);
    case pbYearPlus:
        return YearOf(D, 1);
    }
    return Shown;
}

TPlayTypeSet PlayTypesOfBoxes(const TPlayTypeBoxStates &Checked)
{
    TPlayTypeSet Set;
    for (int I = 0; I < PlayTypeBoxCount; ++I) {
        if (!Checked[I])
            continue;
        Set.Include(BoxTypes[I].Main);
        if (BoxTypes[I].WithNone)
            Set.Include(TPlayType::ptNone);
    }
    return Set;
}

TPlayTypeBoxStates BoxesOfPlayTypes(const TPlayTypeSet &PlayTypes)
{
    TPlayTypeBoxStates Checked{};
    // A set holding only ptNone ticks the files box, and converting back then adds ptFile as well.
    for (int I = 0; I < PlayTypeBoxCount; ++I)
        Checked[I] = PlayTypes.Contains(BoxTypes[I].Main) ||
                     (BoxTypes[I].WithNone && PlayTypes.Contains(TPlayType::ptNone));
    return Checked;
}

TTallyvoxSource *SourceForTypedFolder(TTallyvoxSourceList &Sources, TTallyvoxSource *Selected,
                                      const QString &Folder)
{
    if (Selected && IsUserFolderSource(Selected->SourceType)) {
        Selected->SourceFolder = Folder;
        return Selected;
    }
    // Without a selection this is false and the text goes to the play-log folder.
    const bool Playlists = Selected && IsPlaylistSource(Selected->SourceType);
    TTallyvoxSource *UserFolder = Sources.GetByType(
        Playlists ? TTallyvoxSourceType::tsFolderPlaylist : TTallyvoxSourceType::tsFolderHistory);
    if (UserFolder)
        UserFolder->SourceFolder = Folder;
    return UserFolder;
}
