#pragma once
// Which of the stored playlists of the playout program were due: playlists
// are schedules (a date or a weekday, a time, automatic or not), so a report
// on playlists first picks the lists of a date, of weekdays, of a time range
// under criteria, or the one running now. Picked lists are deep copies; the
// source list is never changed.
#include "core/Sets.h"
#include "core/Type_Functions.h"
#include "media/Class_PlayLists.h"

#include <cstdint>
#include <functional>

// The ordinals are a one-byte set: never reorder.
enum class TListCriteria : std::uint8_t
{
    // Starts automatically within the range.
    lcStart,
    // Stops automatically within the range.
    lcStop,
    // Starts automatically, or stops, within the range.
    lcPeriod,
    lcReserve,
    lcNotReserve,
    lcAutoJingle,
    lcNotAutoJingle,
    // Only lists whose content is folders.
    lcFolderLists
};

using TListCriteriaSet = TSet<TListCriteria, 8>;

// Receives the header of every copy the loader adds, so the caller may adjust it.
using TListCorrector = std::function<void(TPlayListHeader &Header)>;

class TPlayListsLoader
{
public:
    // AAllPlaylists is read, never changed, and must outlive the loader.
    explicit TPlayListsLoader(const TPlayLists &AAllPlaylists, TListCorrector ACorrector = {});

    // Appends copies of the lists of Types due on Date (dated that day, every
    // day, or that weekday).
    void LoadForDate(TPlayLists &PlayLists, const TPlayTypeSet &Types, TDateTime Date) const;
    // Appends copies of the lists of Types whose start weekday is in Days
    // (empty: every weekday kind).
    void LoadForDay(TPlayLists &PlayLists, const TPlayTypeSet &Types,
                    const TDayTypeSet &Days) const;
    // Appends copies of the lists due from FromTime to ToTime (both whole days
    // walked) that meet Criteria, each timed for its day, then sorts PlayLists.
    // The copies are grouped by play type unless ListTypes holds ptNone.
    void LoadForTime(TPlayLists &PlayLists, const TPlayTypeSet &ListTypes, TDateTime FromTime,
                     TDateTime ToTime, const TListCriteriaSet &Criteria) const;
    // Copies into PlayList the list running now; false (PlayList unchanged)
    // when none is.
    bool Nearest(TPlayList &PlayList, const TPlayTypeSet &ListTypes,
                 const TListCriteriaSet &Criteria, bool NoDelayStart, int AReserveLevel) const;
    // The criteria test of a header timed for its day, FromTime and ToTime included.
    static bool PassCriteria(const TPlayListHeader &H, TDateTime FromTime, TDateTime ToTime,
                             const TListCriteriaSet &Criteria);

private:
    TListCorrector FCorrector;
    const TPlayLists &FAllPlayLists;

    void SelectByTypesAndDays(TPlayLists &PlayLists, const TPlayTypeSet &Types, TDateTime Date,
                              const TDayTypeSet &Days) const;
    void LoadForTimeType(TPlayLists &PlayLists, TPlayType AType, TDateTime FromTime,
                         TDateTime ToTime, const TListCriteriaSet &Criteria) const;
    TPlayList *AddCopy(TPlayLists &PlayLists, const TPlayList *Source) const;
};
