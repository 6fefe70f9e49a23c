// What a playlist answers on top of its file (its real start and stop for a
// day, its report variables, saving under its default name with undo) and
// the list of playlists that the playlist road of the reports filters and sorts.
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "data/Class_KeyReaders.h"
#include "framework/MessageBox_Functions.h"
#include "media/Class_PlayListSettings.h"
#include "media/Class_PlayLists.h"

#include <algorithm>
#include <cmath>

namespace {

// A TDateTime counts days, so seconds become one by division: 90 seconds are 90 / 86400, about
// 0.00104. The constant is a double, which keeps the fraction.
constexpr double SecondsPerDay = 86400;

// The first date from ADay on that falls on the weekday kind; every day and
// an unknown kind take ADay itself.
TDateTime NextDayOf(TDateTime ADay, TDayType Kind)
{
    // The range test relies on the weekdays lying next to each other in TDayType, from dtMonday to
    // dtSunday. Moving an enumerator changes what counts as a weekday here.
    if (Kind < TDayType::dtMonday || Kind > TDayType::dtSunday)
        return ADay;
    // The enumerator's ordinal is handed over as the weekday number, so the values of TDayType
    // matter here as well as their order.
    return TimeUtil().NextTime(ADay, static_cast<int>(Kind));
}

// The end of every day: blocks that stop only when told to.
TDateTime OpenEnd()
{
    // Day and time are encoded apart and then added: the whole part of a TDateTime is the day, the
    // fraction the time of day.
    TDateTime Date = 0;
    TDateTime Time = 0;
    TryEncodeDate(9999, 12, 31, Date);
    TryEncodeTime(23, 59, 59, 0, Time);
    return Date + Time;
}

// Gives -1, 0 or 1, without any tolerance for nearly equal times. Whole numbers and booleans pass
// through it too, false coming before true.
int CompareValues(double A, double B)
{
    return A < B ? -1 : (A > B ? 1 : 0);
}

} // namespace

// --- header ---------------------------------------------------------------------

bool TPlayListHeader::IsDelayStartStop() const
{
    // A retransmission never waits, so note and detector types left in its header are ignored.
    if (IsRetransmit())
        return false;
    // A note or detector type alone is not enough: it counts only while the matching AutoStart or
    // AutoStop is on.
    const bool DelayedStart = AutoStart && (StartType == TListStartType::lstartNote ||
                                            StartType == TListStartType::lstartDetector);
    const bool DelayedStop = AutoStop && (StopType == TListStopType::lstopNote ||
                                          StopType == TListStopType::lstopDetector);
    return DelayedStart || DelayedStop;
}

bool TPlayListHeader::IsDetectorTimedStop() const
{
    // The answer rests on the stop type and the play type. AutoStop has no part in it, unlike in
    // IsDelayStartStop.
    return !IsRetransmit() && StopType == TListStopType::lstopDetector &&
           DetectorStopType != TDetectorStopType::chkStopAtTime;
}

TDateTime TPlayListHeader::DurationFree() const
{
    // A DurationMax of 0 means no maximum. With a maximum of one hour, 45 minutes of items leave
    // 15 minutes, while 70 minutes leave 0 and not a negative time.
    if (DurationMax == 0 || DurationMax - Duration < 0)
        return 0;
    return DurationMax - Duration;
}

TDateTime TPlayListHeader::StartWait() const
{
    // Both operands are 32-bit, so the difference is taken in 64 bits and cannot overflow. A start
    // type other than note or detector leaves it at 0.
    qint64 Seconds = 0;
    if (StartType == TListStartType::lstartNote)
        Seconds = qint64(NoteStart.DelaySec) - NoteStart.TimeSec;
    else if (StartType == TListStartType::lstartDetector)
        Seconds = qint64(DetectorStart.DelaySec) - DetectorStart.TimeSec;
    // A delay of 30 seconds with a TimeSec of 10 gives a wait of 20 seconds. A delay of 5 with the
    // same TimeSec would give -5, which becomes 0, so the wait cannot pull a start forward.
    return static_cast<double>(std::max<qint64>(Seconds, 0)) / SecondsPerDay;
}

// A weekly or daily start happens on the first matching day from ADay on; a
// stop without AutoStop comes when the block has played (or never, for the
// blocks that run until something else takes over).
void TPlayListHeader::SetRealTime(TDateTime ADay)
{
    // Only the day matters: a moment in the afternoon gives the same result as midnight of that
    // day.
    const TDateTime Day = std::trunc(ADay);
    // The work is done on a copy, so Start keeps its weekday or daily form and the method can be
    // called again for another day.
    RealStart = Start;
    // A dated start keeps its own date, even when that is not ADay. An undated one keeps its time
    // and gets only a date.
    if (!RealStart.IsDated())
        RealStart.SetDate(NextDayOf(Day, Start.Day()));
    RealStop = Stop;
    if (AutoStop) {
        // A dated stop is already a real moment, and the copy made above stands as it is.
        if (Stop.IsDated())
            return;
        // A stop on a given weekday is searched from ADay. A daily stop follows the real start
        // instead: from 22:00 to 02:00 it falls on the next day, from 10:00 to 12:00 on the same
        // day. Equal times also stay on the same day.
        if (Stop.Day() != TDayType::dtEvery)
            RealStop.SetDate(NextDayOf(Day, Stop.Day()));
        else
            RealStop.SetDate(RealStart.Date() + (RealStart.Time() > Stop.Time() ? 1 : 0));
        return;
    }
    // Without AutoStop the stored stop does not count, so the copy is emptied before a computed
    // moment goes in.
    RealStop.Clear();
    if (IsRetransmit() || IsAutoJingles || IsReserve) {
        RealStop.SetDateTime(OpenEnd());
        return;
    }
    // A start at no fixed time counts from the start of its day.
    const TDateTime StartAt = RealStart.Date() + std::max<TDateTime>(RealStart.Time(), 0);
    // A start at 10:00 with a duration of 30 minutes and a wait of 20 seconds ends at 10:30:20.
    // Duration is taken from the header as it stands, so changed items show here only after
    // UpdateMediaTimes has renewed it.
    RealStop.SetDateTime(StartAt + Duration + StartWait());
}

// Title, play type, durations, file count, sorting, fade, jingle and reserve fields stay those of
// the target. RealStart and RealStop are not copied or recomputed either, so they belong to the
// old start and stop until SetRealTime runs again. A new setting in the header is carried over
// only if it gets a line here.
void TPlayListHeader::CopySettings(const TPlayListHeader &Source, bool WithAutoStartStop)
{
    if (WithAutoStartStop) {
        AutoStart = Source.AutoStart;
        AutoStop = Source.AutoStop;
    }
    Start = Source.Start;
    StartType = Source.StartType;
    StartSplitSameType = Source.StartSplitSameType;
    NoteStart = Source.NoteStart;
    Stop = Source.Stop;
    StopType = Source.StopType;
    NoteStop = Source.NoteStop;
    StartLastFileOnStop = Source.StartLastFileOnStop;
    PlayLockedFilesOnStop = Source.PlayLockedFilesOnStop;
    AutoDeleteStart = Source.AutoDeleteStart;
    AutoDeleteStop = Source.AutoDeleteStop;
    DeletePlayedFiles = Source.DeletePlayedFiles;
    DeleteSameType = Source.DeleteSameType;
    DeleteSameType_Lists = Source.DeleteSameType_Lists;
    DeleteListFilesOnStop = Source.DeleteListFilesOnStop;
    DisableDelete = Source.DisableDelete;
    FileRepeat = Source.FileRepeat;
    FileRepeatHours = Source.FileRepeatHours;
    RandomCount = Source.RandomCount;
    RandomTime = Source.RandomTime;
    RandomDelete = Source.RandomDelete;
    UsePreload = Source.UsePreload;
    PreloadTime = Source.PreloadTime;
    DetectorStart = Source.DetectorStart;
    DetectorStop = Source.DetectorStop;
    DetectorStopType = Source.DetectorStopType;
}

int TPlayListHeader::DaysFromStart() const
{
    if (!Start.IsDated())
        return 0;
    // A start three days ago gives 3, one tomorrow gives -1, so a caller has to expect negative
    // numbers. A 0 can mean today as well as an undated start.
    return static_cast<int>(PeriodToday() - std::trunc(Start.Date()));
}

// --- playlist -------------------------------------------------------------------

void TPlayList::LoadMediaInfo(const TMediaReadMode &ReadMode)
{
    FMedias->LoadMediaInfo(ReadMode, ReadMode.UseBasoranInfo());
    // This must follow the reading of the media information, because the items are laid back to
    // back from it. Beginning at 0 makes the times offsets from the start of the list, not times
    // of day.
    UpdateMediaTimes(0);
}

void TPlayList::UpdateListID()
{
    // An identifier that is already set is kept, even if the file name has changed since. The
    // title serves only a list that has no file name yet.
    if (ListID.isEmpty())
        ListID = DataFile.FileName();
    if (ListID.isEmpty())
        ListID = GetListTitle();
    // The items are stamped on every call, also when ListID itself did not change, so items added
    // since the last call get it too.
    for (TMedia *Item : *FMedias)
        Item->ListID = ListID;
}

bool TPlayList::SaveToDefaultFile(QWidget *AOwner, const QString &ListFolder, bool IsCreate,
                                  TUndoOperations *AUndo)
{
    const QString Target = GetDefaultFileName(ListFolder);
    const bool OtherFile = !IsOwnFile(Target);
    // Saving an existing list over its own file needs no question. A new list asks whenever the
    // target exists, and an existing list asks when it would land on a different file. The other
    // list's header is enough, since the question shows only its title.
    if (TFileUtil::FileExists(Target) && (IsCreate || OtherFile)) {
        TPlayList Existing;
        Existing.LoadHeader(Target);
        if (!TMessageBox::YesNo(AOwner, Hooks::GetVarFormat(QStringLiteral("WarningListReplace"),
                                                            {Existing.GetListTitle()})))
            return false;
    }
    // The step is recorded apart until the save has worked: a failed save
    // puts back what the record took away, so no file is lost to it.
    const QString OwnName = DataFile.FileName();
    // Without AUndo nothing is recorded, and this stays empty through the whole save.
    TUndoOperations Step;
    try {
        // The record has to be made before SaveToFile, while the old target is still there to be
        // kept. A new list has no earlier file, so its first name is empty.
        if (AUndo)
            Step.Save(IsCreate ? QString() : OwnName, Target);
        SaveToFile(Target);
    } catch (...) {
        // The list gets its former name back, so that after a failure it does not point at Target.
        // The exception then goes on to the caller.
        RestoreFileName(OwnName);
        Step.Restore();
        throw;
    }
    // Only a finished save reaches the caller's undo list. The operations are moved, as a
    // unique_ptr cannot be copied, and keep their order behind those already there.
    if (AUndo)
        for (std::unique_ptr<TUndoOperation> &Operation : Step.Operations)
            AUndo->Operations.push_back(std::move(Operation));
    return true;
}

void TPlayList::RewriteHeader()
{
    // The save writes the whole file and not just its header. A list read with LoadHeader holds no
    // items, and saving it like that would drop them from the file.
    if (FMedias->IsEmpty())
        LoadMedias(QString());
    SaveToFile(DataFile.FileName());
}

bool TPlayList::ReplaceFadeID(const QString &FromID, const QString &ToID)
{
    // In each of the following lines the replacement stands to the left of the "or". With Changed
    // first, an earlier hit would skip the later replacements.
    bool Changed = FMedias->ReplaceFadeID(FromID, ToID);
    Changed = TDataIDHelper::Replace(Header.DefaultFadeID, FromID, ToID) || Changed;
    Changed = TDataIDHelper::Replace(FRetransmitSource->FadeID, FromID, ToID) || Changed;
    if (Changed)
        SaveToFile(DataFile.FileName());
    return Changed;
}

void TPlayList::SetDefaultType(TPlayType APlayType)
{
    // Assign and Clear replace the whole object, so the file name is set aside first and put back
    // at the end.
    const QString OwnName = DataFile.FileName();
    // Without any templates the list falls back to the default header with just the play type set.
    if (TPlayListSettingsList *Templates = PlayListSettings()) {
        Assign(Templates->GetData(TPlayListSettingsType::pstDefault).GetData(APlayType));
    } else {
        Clear();
        Header.PlayType = APlayType;
    }
    RestoreFileName(OwnName);
}

void TPlayList::FilterMedias(bool RemoveJingles, bool RemoveAddons)
{
    // Going from the end means that a removal does not shift the items still to be visited. Times
    // and duration are not recalculated in this method.
    for (TMedia *Item : FMedias->ReverseList())
        if ((RemoveJingles && Item->Origin == TMediaOrigin::foJingle) ||
            (RemoveAddons && Item->Origin == TMediaOrigin::foAddOn))
            FMedias->Remove(Item);
}

int TPlayList::SortPriority() const
{
    // Day number 46000 gives -46000, and weekday number 2 gives -2. Later dates are therefore
    // lower, and DefaultCompare swaps its two arguments to get ascending order.
    if (Header.Start.IsDated())
        return -static_cast<int>(std::trunc(Header.Start.Date()));
    return -static_cast<int>(Header.Start.GetDay());
}

int TPlayList::GetDurationPercent(int MaxRange) const
{
    // This also keeps the division below from dividing by zero.
    if (Header.DurationMax == 0)
        return 0;
    const double Percent = std::round(Header.Duration / Header.DurationMax * 100);
    // MaxRange is a limit, not a scale: 45 of 60 minutes give 75 with a MaxRange of 100, but 50
    // with a MaxRange of 50. A negative MaxRange counts as 0, because clamp needs its lower bound
    // not above the upper. Clamping before the cast keeps a huge percentage from overflowing the
    // int.
    return static_cast<int>(std::clamp(Percent, 0.0, static_cast<double>(std::max(MaxRange, 0))));
}

// --- report variables -------------------------------------------------------------

namespace {

// The return type is QVariant on purpose: table rows whose lambda names no return type deduce it
// from these helpers, and it must match the function pointer of the table.
QVariant Caption(bool Value)
{
    return TBooleanTypeHelper::ToCaption(Value);
}

QVariant TimeText(TDateTime Value)
{
    return TimeUtil().ToStrShow(Value);
}

// An event without a fixed time has no clock time to format and shows its caption instead.
QVariant EventTimeText(const TTimeEvent &Event)
{
    return Event.IsAnyTime() ? Event.TimeCaption() : TimeUtil().ToStrShow(Event.Time());
}

// "dd.mm.yyyy", or the weekday caption of an undated event.
QVariant EventDateText(const TTimeEvent &Event)
{
    if (!Event.IsDated())
        return TDayTypeHelper::ToCaption(Event.Day());
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Event.Date(), StorageFormatSettings());
}

// A block that starts at 10:00 and lasts 30 minutes gives 10:30 when it has no automatic stop. The
// stored fields are used and not RealStop, so reports do not depend on an earlier SetRealTime.
TDateTime StopTime(const TPlayListHeader &H)
{
    return H.AutoStop ? H.Stop.Time() : H.Start.Time() + H.Duration;
}

// One row per variable. Get is a plain function pointer, so its lambdas cannot capture and must
// take everything from the list passed in.
struct TListReportName
{
    const char *Name;
    QVariant (*Get)(const TPlayList &List);
    // Answered, but not offered to report designers.
    bool Listed = true;
};

// The playlist's own names in the order report designers see them.
const TListReportName ListReportNames[] = {
    {"FilePath", [](const TPlayList &L) -> QVariant { return L.DataFile.FileName(); }},
    {"FileName",
     [](const TPlayList &L) -> QVariant { return TFileUtil::GetFileName(L.DataFile.FileName()); }},
    {"FileFolder",
     [](const TPlayList &L) -> QVariant { return TFileUtil::GetFolder(L.DataFile.FileName()); }},
    {"AutoJingles", [](const TPlayList &L) -> QVariant { return L.Header.IsAutoJingles; }},
    {"AutoJinglesStr", [](const TPlayList &L) { return Caption(L.Header.IsAutoJingles); }},
    {"Reserve", [](const TPlayList &L) -> QVariant { return L.Header.IsReserve; }},
    {"ReserveStr", [](const TPlayList &L) { return Caption(L.Header.IsReserve); }},
    {"ReserveLevel", [](const TPlayList &L) -> QVariant { return L.Header.ReserveLevel; }, false},
    {"Title", [](const TPlayList &L) -> QVariant { return L.Header.Title; }},
    {"Description", [](const TPlayList &L) -> QVariant { return L.Header.Title; }, false},
    {"StartTime", [](const TPlayList &L) -> QVariant { return L.Header.Start.Time(); }},
    {"StartTimeStr", [](const TPlayList &L) { return EventTimeText(L.Header.Start); }},
    {"StartDate", [](const TPlayList &L) -> QVariant { return L.Header.Start.Date(); }},
    {"StartDateStr", [](const TPlayList &L) { return EventDateText(L.Header.Start); }},
    {"AutoStart", [](const TPlayList &L) -> QVariant { return L.Header.AutoStart; }},
    {"AutoStartStr", [](const TPlayList &L) { return Caption(L.Header.AutoStart); }},
    {"StartType",
     [](const TPlayList &L) -> QVariant {
         // The plain variable gives the name as the file stores it, the one ending in Str gives
         // the caption for people.
         return TListStartTypeHelper::ToString(L.Header.StartType);
     }},
    {"StartTypeStr",
     [](const TPlayList &L) -> QVariant {
         return TListStartTypeHelper::ToCaption(L.Header.StartType);
     }},
    {"StopTime", [](const TPlayList &L) -> QVariant { return StopTime(L.Header); }},
    {"StopTimeStr",
     [](const TPlayList &L) {
         // With an automatic stop the event itself is shown, so a stop at any time appears as its
         // caption. The computed stop is always formatted as a time.
         return L.Header.AutoStop ? EventTimeText(L.Header.Stop) : TimeText(StopTime(L.Header));
     }},
    {"StopDate", [](const TPlayList &L) -> QVariant { return L.Header.Stop.Date(); }},
    {"StopDateStr", [](const TPlayList &L) { return EventDateText(L.Header.Stop); }},
    {"AutoStop", [](const TPlayList &L) -> QVariant { return L.Header.AutoStop; }},
    {"AutoStopStr", [](const TPlayList &L) { return Caption(L.Header.AutoStop); }},
    {"StopType",
     [](const TPlayList &L) -> QVariant {
         return TListStopTypeHelper::ToString(L.Header.StopType);
     }},
    {"StopTypeStr",
     [](const TPlayList &L) -> QVariant {
         return TListStopTypeHelper::ToCaption(L.Header.StopType);
     }},
    {"Duration", [](const TPlayList &L) -> QVariant { return L.Header.Duration; }},
    {"DurationStr", [](const TPlayList &L) { return TimeText(L.Header.Duration); }},
    {"DurationMax", [](const TPlayList &L) -> QVariant { return L.Header.DurationMax; }},
    {"DurationMaxStr", [](const TPlayList &L) { return TimeText(L.Header.DurationMax); }},
    {"DurationFree", [](const TPlayList &L) -> QVariant { return L.Header.DurationFree(); }},
    {"DurationFreeStr", [](const TPlayList &L) { return TimeText(L.Header.DurationFree()); }},
    {"HeaderFilesCount", [](const TPlayList &L) -> QVariant { return L.Header.FilesCount; }},
    {"AutoDelete", [](const TPlayList &L) -> QVariant { return L.Header.AutoDeleteStart; }},
    {"AutoDeleteStr", [](const TPlayList &L) { return Caption(L.Header.AutoDeleteStart); }},
    {"AutoDeleteStop", [](const TPlayList &L) -> QVariant { return L.Header.AutoDeleteStop; }},
    {"AutoDeleteStopStr", [](const TPlayList &L) { return Caption(L.Header.AutoDeleteStop); }},
    {"DisableDelete", [](const TPlayList &L) -> QVariant { return L.Header.DisableDelete; }},
    {"UsePreload", [](const TPlayList &L) -> QVariant { return L.Header.UsePreload; }},
    {"PreloadTime", [](const TPlayList &L) -> QVariant { return L.Header.PreloadTime; }},
    {"StartLastFileOnStop",
     [](const TPlayList &L) -> QVariant { return L.Header.StartLastFileOnStop; }},
    {"DeleteListFilesOnStop",
     [](const TPlayList &L) -> QVariant { return L.Header.DeleteListFilesOnStop; }},
    {"FilesCount", [](const TPlayList &L) -> QVariant { return L.Header.FilesCount; }},
};

// Built at the first call and kept. Names go in by table order, since ReportValue uses the
// position found as an index into ListReportNames. Unlisted rows are added too, which is why they
// are still answered.
const TKeyIndex &ListReportIndex()
{
    static const TKeyIndex Index = [] {
        TKeyIndex Made;
        for (const TListReportName &Name : ListReportNames)
            Made.Add(QString::fromLatin1(Name.Name));
        return Made;
    }();
    return Index;
}

} // namespace

void TPlayList::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    for (const TListReportName &Name : ListReportNames)
        if (Name.Listed)
            TStringsTypeHelper::AddKey(Fields, QString::fromLatin1(Name.Name), Prefix);
    // The play type's fields hang under a "PlayType" key of their own, which ReportValue uses
    // again when it passes a name on.
    PlayTypeReportFields(Fields, TStringTypeHelper::JoinKey(Prefix, QStringLiteral("PlayType")));
}

// VarName is taken by value because the prefix is cut from it. A name without the prefix belongs
// to somebody else and is refused at once.
bool TPlayList::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!RemovePrefix(VarName, Prefix))
        return false;
    // The prefix is already gone, so the base class gets an empty one. Its answer comes before the
    // table, so a row with a name the base class knows would never be reached.
    if (TBasicProp::ReportValue(VarName, Value, QString()))
        return true;
    // Position 0 is a valid hit, hence the test for 0 or more.
    if (const int Entry = ListReportIndex().Find(VarName); Entry >= 0) {
        Value = ListReportNames[Entry].Get(*this);
        return true;
    }
    return PlayTypeReportValue(Header.PlayType, VarName, Value, QStringLiteral("PlayType"));
}

// --- list of playlists ---------------------------------------------------------------

TPlayLists::TPlayLists(bool AOwnsObjects) : TBasicPropList<TPlayList>(AOwnsObjects)
{
    DataFile.FileMask = TExtension::GetMask(TExtensionType::extPelmaroList);
}

TPlayLists::~TPlayLists()
{
    // This is called here and not left to the base destructor, because virtual calls no longer
    // reach this class's overrides once its own destructor has finished.
    CloseRuns();
}

int TPlayLists::DefaultCompare(TPlayList *PlayList1, TPlayList *PlayList2) const
{
    const TPlayListHeader &H1 = PlayList1->Header;
    const TPlayListHeader &H2 = PlayList2->Header;
    const bool TimeFirst = FSortOrder == TPlayListsSortOrder::psoTimeDate;
    // By time first, all lists of 08:00 stand together whatever their day. In the other order the
    // time only separates lists that agree in day and date.
    if (TimeFirst)
        if (const int R = CompareValues(H1.Start.Time(), H2.Start.Time()))
            return R;
    if (const int R = TDayTypeHelper::Compare(H1.Start.GetDay(), H2.Start.GetDay()))
        return R;
    // Ascending by date or weekday number: undated templates before dated
    // lists, earlier dates first.
    if (const int R = CompareValues(PlayList2->SortPriority(), PlayList1->SortPriority()))
        return R;
    if (!TimeFirst)
        if (const int R = CompareValues(H1.Start.Time(), H2.Start.Time()))
            return R;
    if (const int R = CompareValues(int(H1.PlayType), int(H2.PlayType)))
        return R;
    // False counts as 0, so the ordinary list comes before the reserve list. Lists equal in
    // everything compared give 0.
    return CompareValues(H1.IsReserve, H2.IsReserve);
}

void TPlayLists::Sort()
{
    // The sort order is read during the comparison. SetSortOrder alone moves nothing; Sort has to
    // be called after it.
    Sort([this](TPlayList *A, TPlayList *B) { return DefaultCompare(A, B); });
}

void TPlayLists::SortByRealStartTime()
{
    Sort([](TPlayList *A, TPlayList *B) {
        // RealStart is filled by SetRealTime, so that must have run for every list before this
        // sort means anything.
        return CompareValues(A->Header.RealStart.GetDateTime(), B->Header.RealStart.GetDateTime());
    });
}

void TPlayLists::DeleteByFileName(const QString &AFileName)
{
    // Removing from the end leaves the lists not yet visited in place, and the loop goes on after
    // a hit because the same file may occur more than once.
    for (TPlayList *List : ReverseList())
        if (TStringTypeHelper::SameText(List->DataFile.FileName(), AFileName))
            Remove(List);
}

void TPlayLists::FilterLists(const TPlayTypeSet &Types, const TDayTypeSet &ADays,
                             const TPeriod &APeriod, bool UsePeriod)
{
    // An empty set is not the same as a set of only ptNone: it contains no type and so removes
    // every list.
    const bool AnyType = Types == TPlayTypeSet{TPlayType::ptNone};
    for (TPlayList *List : ReverseList()) {
        const TPlayListHeader &H = List->Header;
        const bool OtherType = !AnyType && !Types.Contains(H.PlayType);
        // With the period, a dated list is judged by its date alone: a Monday list outside the
        // period goes even if ADays holds Monday. An undated list stays when its day kind is in
        // ADays. Without the period, GetDay decides for dated and undated lists alike.
        const bool OtherDay = UsePeriod ? (H.Start.IsDated() || !ADays.Contains(H.Start.Day())) &&
                                              !APeriod.ContainsDate(H.Start.Date())
                                        : !ADays.Contains(H.Start.GetDay());
        if (OtherType || OtherDay)
            Remove(List);
    }
}

void TPlayLists::FilterMedias(bool RemoveJingles, bool RemoveAddons)
{
    for (TPlayList *List : *this)
        List->FilterMedias(RemoveJingles, RemoveAddons);
}

bool TPlayLists::FindDeadMedias(TMediaList &AMedias)
{
    // Results of an earlier search are dropped, so AMedias holds only what this run finds.
    AMedias.Clear();
    for (TPlayList *List : *this) {
        // Without its file a list cannot vouch for any of its items.
        const bool Reloaded =
            TFileUtil::FileExists(List->DataFile.FileName()) && List->LoadMedias(QString());
        // If the reload failed, these are the items already in memory, and all of them are
        // reported. A list that holds none then adds nothing. The copies leave the lists' own
        // items where they are.
        for (TMedia *Item : List->Medias())
            if (!Reloaded || !TFileUtil::FileExistsOrURL(Item->FileName()))
                AMedias.AddCopy(Item);
    }
    return !AMedias.IsEmpty();
}

void TPlayLists::LoadMedias()
{
    for (TPlayList *List : *this)
        List->LoadMedias(QString());
}

bool TPlayLists::ReloadItem(TPlayList *Data, const QString &FileName)
{
    // Only the header part is read; the items follow when LoadMedias is called.
    return Data->LoadHeader(FileName);
}

bool TPlayLists::ReplaceFadeID(const QString &FromID, const QString &ToID)
{
    bool Changed = false;
    // The call stands before the "or", so every list is processed even after one has changed. Each
    // changed list saves its own file.
    for (TPlayList *List : *this)
        Changed = List->ReplaceFadeID(FromID, ToID) || Changed;
    return Changed;
}

void TPlayLists::UpdateMediaTimes()
{
    // The times here count from the list's start, whereas LoadMediaInfo counts them from 0.
    for (TPlayList *List : *this)
        List->UpdateMediaTimes(List->Header.Start.GetDateTime());
}

void TPlayLists::OnCheckAfterRead()
{
    // The base class finishes its own check first, and the loop then tests the lists that are
    // present after it.
    TBasicPropList<TPlayList>::OnCheckAfterRead();
    for (TPlayList *List : *this)
        List->TestPlayList();
}
