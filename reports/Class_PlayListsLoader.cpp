/*
 * Selects playlists by type, weekday, date or time window and appends copies of them to the
 * caller's list. LoadForTime goes through the types, LoadForTimeType through the days of the
 * window, LoadForDate finds the lists of one day, and PassCriteria judges the copies by their real
 * times. Nearest runs this chain over the last 24 hours to find a list that is running now. Real
 * times are set on the day's copies, so they must be set before PassCriteria is asked.
 */
#include "reports/Class_PlayListsLoader.h"

#include "core/FormatSettings.h"
#include "core/Sys_Functions.h"
#include "core/Time_Functions.h"
#include "media/Class_CommonSettings_Media.h"

#include <cmath>

namespace {

// Every weekday kind a list can start on.
TDayTypeSet EveryDayKind()
{
    return TDayTypeSetHelper::All();
}

// Monday is dtMonday ... Sunday is dtSunday, for any calendar date.
TDayType DayKindOf(TDateTime Date)
{
    return static_cast<TDayType>(DayOfTheWeek(Date));
}

bool AllowedAutoStart(TPlayType ListType)
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    // Without media settings every type may start by itself.
    return !Settings || Settings->List_AllowAutoStart(ListType);
}

} // namespace

TPlayListsLoader::TPlayListsLoader(const TPlayLists &AAllPlaylists, TListCorrector ACorrector)
    : FCorrector(std::move(ACorrector)), FAllPlayLists(AAllPlaylists)
{
}

TPlayList *TPlayListsLoader::AddCopy(TPlayLists &PlayLists, const TPlayList *Source) const
{
    TPlayList *Copy = PlayLists.AddCopy(Source, false, -1);
    // The corrector changes the header of the copy, not of the source. LoadForTimeType copies a
    // list twice, so a corrector has to stand being applied to its own result.
    if (Copy && FCorrector)
        FCorrector(Copy->Header);
    return Copy;
}

void TPlayListsLoader::SelectByTypesAndDays(TPlayLists &PlayLists, const TPlayTypeSet &Types,
                                            TDateTime Date, const TDayTypeSet &Days) const
{
    if (FAllPlayLists.IsEmpty())
        return;
    // ptNone in the set stands for all types, and likewise an empty set of days below stands for
    // every weekday kind.
    const TPlayTypeSet AnyTypes = Types.Contains(TPlayType::ptNone) ? AllPlayTypes : Types;
    const TDayTypeSet AnyDays = Days.IsEmpty() ? EveryDayKind() : Days;
    const TDateTime Day = std::trunc(Date);
    for (const TPlayList *List : FAllPlayLists) {
        const TTimeEvent &Start = List->Header.Start;
        if (!AnyTypes.Contains(List->Header.PlayType))
            continue;
        // Either match is enough. Day 0 means that no date was asked for; without that test, lists
        // that have no date would match it, since their date is 0 too.
        if (AnyDays.Contains(Start.Day()) || (Day != 0 && std::trunc(Start.Date()) == Day))
            AddCopy(PlayLists, List);
    }
}

void TPlayListsLoader::LoadForDay(TPlayLists &PlayLists, const TPlayTypeSet &Types,
                                  const TDayTypeSet &Days) const
{
    SelectByTypesAndDays(PlayLists, Types, 0, Days);
}

void TPlayListsLoader::LoadForDate(TPlayLists &PlayLists, const TPlayTypeSet &Types,
                                   TDateTime Date) const
{
    const TDateTime Day = std::trunc(Date);
    const TDayType DayKind = DayKindOf(Day);
    // Copies from this index on are new. The loop below runs backwards so that a deletion does not
    // shift those still to be checked.
    const int Before = PlayLists.Count();
    // The selection accepts weekday or date, while a list for this day has to fit both. A Monday
    // list dated a week later is selected on this Monday by its weekday and then deleted for its
    // date.
    SelectByTypesAndDays(PlayLists, Types, Day, {TDayType::dtEvery, DayKind});
    // Only the copies just added: what the caller had is not ours to judge.
    for (int I = PlayLists.Count() - 1; I >= Before; --I) {
        const TTimeEvent &Start = PlayLists[I]->Header.Start;
        const bool OtherDay = Start.Day() != TDayType::dtEvery && Start.Day() != DayKind;
        const bool OtherDate = Start.Date() != 0 && std::trunc(Start.Date()) != Day;
        if (OtherDay || OtherDate)
            PlayLists.Delete(I);
    }
}

// All criteria given must hold together; once one has failed, the later ones are not evaluated.
// The header needs its real times set for the day in question.
bool TPlayListsLoader::PassCriteria(const TPlayListHeader &H, TDateTime FromTime,
                                    TDateTime ToTime, const TListCriteriaSet &Criteria)
{
    const auto InRange = [&](const TTimeEvent &Event) {
        const TDateTime At = Event.GetDateTime();
        // Both ends belong to the window.
        return At >= FromTime && At <= ToTime;
    };
    const bool Allowed = AllowedAutoStart(H.PlayType);
    const bool AutoStarts = H.AutoStart && Allowed && InRange(H.RealStart);
    bool Pass = true;
    if (Criteria.Contains(TListCriteria::lcStart))
        Pass = AutoStarts;
    if (Pass && Criteria.Contains(TListCriteria::lcStop))
        Pass = H.AutoStop && Allowed && InRange(H.RealStop);
    // Either end in the window will do here, and the stop counts even for a list that does not
    // stop by itself.
    if (Pass && Criteria.Contains(TListCriteria::lcPeriod))
        Pass = AutoStarts || InRange(H.RealStop);
    const TListCriteriaSet Timing{TListCriteria::lcStart, TListCriteria::lcStop,
                                  TListCriteria::lcPeriod};
    // When no timing criterion is given, the start must lie in the window, whether or not the list
    // starts by itself. With lcReserve alone, a reserve list outside the window is still refused.
    if (Pass && (Criteria * Timing).IsEmpty())
        Pass = InRange(H.RealStart);

    struct TKindTest
    {
        TListCriteria Criterion;
        bool (*Holds)(const TPlayListHeader &);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Asking for a kind
    // and its opposite lets no list pass.
    static const TKindTest KindTests[] = {
        {TListCriteria::lcReserve, [](const TPlayListHeader &A) { return A.IsReserve; }},
        {TListCriteria::lcNotReserve, [](const TPlayListHeader &A) { return !A.IsReserve; }},
        {TListCriteria::lcAutoJingle, [](const TPlayListHeader &A) { return A.IsAutoJingles; }},
        {TListCriteria::lcNotAutoJingle,
         [](const TPlayListHeader &A) { return !A.IsAutoJingles; }},
        {TListCriteria::lcFolderLists,
         [](const TPlayListHeader &A) { return A.ContentType == TContentType::ctFolders; }},
    };
    for (const TKindTest &Test : KindTests)
        if (Pass && Criteria.Contains(Test.Criterion))
            Pass = Test.Holds(H);
    return Pass;
}

void TPlayListsLoader::LoadForTimeType(TPlayLists &PlayLists, TPlayType AType, TDateTime FromTime,
                                       TDateTime ToTime, const TListCriteriaSet &Criteria) const
{
    if (FAllPlayLists.IsEmpty())
        return;
    TPlayLists DayLists(true);
    // Goes by whole days: a window from 23:00 to 01:00 visits two days. A list for every day is
    // tested on both and can be added once for each.
    for (TDateTime Day = std::trunc(FromTime); Day <= std::trunc(ToTime); Day += 1) {
        DayLists.Clear();
        LoadForDate(DayLists, {AType}, Day);
        for (TPlayList *List : DayLists) {
            // Changes only this day's copy, so the next day starts again from the source list.
            List->Header.SetRealTime(Day);
            if (PassCriteria(List->Header, FromTime, ToTime, Criteria))
                AddCopy(PlayLists, List);
        }
    }
    // Sorts the caller's whole list, including what was in it before the call.
    PlayLists.Sort();
}

void TPlayListsLoader::LoadForTime(TPlayLists &PlayLists, const TPlayTypeSet &ListTypes,
                                   TDateTime FromTime, TDateTime ToTime,
                                   const TListCriteriaSet &Criteria) const
{
    // One pass already covers all types, so it replaces the loop; otherwise a set of ptNone and
    // another type could add the same list twice.
    if (ListTypes.Contains(TPlayType::ptNone)) {
        LoadForTimeType(PlayLists, TPlayType::ptNone, FromTime, ToTime, Criteria);
        return;
    }
    for (int Ord = 0; Ord < PlayTypeCount; ++Ord)
        if (ListTypes.Contains(TPlayType(Ord)))
            LoadForTimeType(PlayLists, TPlayType(Ord), FromTime, ToTime, Criteria);
}

bool TPlayListsLoader::Nearest(TPlayList &PlayList, const TPlayTypeSet &ListTypes,
                               const TListCriteriaSet &Criteria, bool NoDelayStart,
                               int AReserveLevel) const
{
    // Turns milliseconds into days: 43,200,000 gives 0.5, which is noon.
    const TDateTime Now = TimeUtil().RoundSec(double(TSysUtil::GetTimeMSec()) / 86400000.0);
    TPlayLists Due(true);
    // Reaches back one day because a list that is still running may have started yesterday.
    LoadForTime(Due, ListTypes, Now - 1, Now, Criteria);
    Due.SortByRealStartTime();
    // Runs from the end of the order by real start, and the first list to pass the tests below is
    // taken.
    for (int I = Due.Count() - 1; I >= 0; --I) {
        TPlayListHeader &H = Due[I]->Header;
        if (NoDelayStart && H.IsDelayStartStop())
            continue;
        if (Criteria.Contains(TListCriteria::lcReserve) && H.ReserveLevel != AReserveLevel)
            continue;
        // Such a list has no stop time of its own, so its end is its start plus its length: 22:00
        // and an hour and a half give 23:30. The kinds excluded here keep the stop they have.
        if (!H.AutoStop && !H.IsRetransmit() && !H.IsReserve && !H.IsAutoJingles)
            H.RealStop.SetDateTime(H.RealStart.GetDateTime() + H.Duration);
        // Strict on both sides: a list that starts or ends exactly at Now is not running.
        if (!(H.RealStart.GetDateTime() < Now && Now < H.RealStop.GetDateTime()))
            continue;
        // The caller gets a copy, as Due ends with this method. Without a hit PlayList stays
        // untouched.
        PlayList.Assign(*Due[I]);
        return true;
    }
    return false;
}
