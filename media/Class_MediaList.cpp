/*
 * Carries out the work that concerns a media list as a whole: checks after a read, setters,
 * removal, sums of durations, and sorting. Removal and spot grouping take all items out of the
 * list, divide them into kept and gone, put the kept ones back and dispose of the others last. The
 * sorts hand three-way comparisons to the base list, and the duration and log-time orders settle
 * their ties through DefaultCompare. That tie-break reads each item's SortIndex, which SortLogTime
 * fills for its own run and must clear again.
 */
#include "media/Class_MediaList.h"

#include <QPartialOrdering>
#include <QRandomGenerator>

namespace {

int CompareOrdinal(const QString &Left, const QString &Right)
{
    return QString::compare(Left, Right, Qt::CaseSensitive);
}

// Needs only operator<; two values of which neither is less than the other count as equal.
template <class V> int CompareValues(const V &Left, const V &Right)
{
    return Left < Right ? -1 : (Right < Left ? 1 : 0);
}

// Values that cannot be ordered count as "less", as the stored sort settings
// of existing reports expect.
int OrderOfValues(const QVariant &Left, const QVariant &Right)
{
    const QPartialOrdering Order = QVariant::compare(Left, Right);
    if (Order == QPartialOrdering::Equivalent)
        return 0;
    if (Order == QPartialOrdering::Greater)
        return 1;
    return -1;
}

// The names are tried in turn and the first that differs decides. With "-A" and "B", items whose A
// is 1 and 2 compare as -1, flipped to 1, so the larger A comes first; B is read only when the A
// values are equal. A result of 0 means equal in every name, which is what GroupEqualSpots takes
// as the same spot.
int CompareByReportValues(const QStringList &Names, TMedia *Left, TMedia *Right)
{
    for (const QString &Name : Names) {
        const bool Descending = Name.startsWith(u'-');
        const QString Var = Descending ? Name.mid(1) : Name;
        const int Result = OrderOfValues(Left->ReportValue(Var, QString()),
                                           Right->ReportValue(Var, QString()));
        if (Result != 0)
            return Descending ? -Result : Result;
    }
    return 0;
}

} // namespace

TMediaList::TMediaList(bool AOwnsObjects)
    : Base(AOwnsObjects), FDefaultMedia(std::make_unique<TMedia>())
{
}

TMediaList::~TMediaList()
{
    CloseRuns();
}

void TMediaList::OnCheckAfterRead()
{
    Base::OnCheckAfterRead();
    ValidatePlayType();
    ValidateFade();
    UpdateTitle(true);
}

bool TMediaList::LoadFromFolder(const QString &AFolder, bool Recurse, bool Append)
{
    Q_UNUSED(AFolder);
    Q_UNUSED(Recurse);
    Q_UNUSED(Append);
    return false;
}

QString TMediaList::ToString()
{
    for (TMedia *Item : *this)
        Item->SetWriteFullPath(true);
    // The guard's destructor runs after the text is built, and also when Base::ToString throws, so
    // the items do not go on writing full paths afterwards. It sets the flag to false whatever it
    // was before the call.
    struct TRestore
    {
        TMediaList *List;
        ~TRestore()
        {
            for (TMedia *Item : *List)
                Item->SetWriteFullPath(false);
        }
    } Restore{this};
    return Base::ToString();
}

// --- file-name index ----------------------------------------------------------

void TMediaList::UpdateFileNameHash()
{
    // The index stores bare pointers to the list's items, so an entry is valid only as long as its
    // item lives. Keys are in lower case, as in MediaByFileName.
    FFileNameHash.clear();
    FFileNameHash.reserve(Count());
    for (TMedia *Item : *this) {
        const QString Key = Item->FileName().toLower();
        // A plain insert would overwrite the earlier entry; the test keeps the first of several
        // items with the same file name.
        if (!FFileNameHash.contains(Key))
            FFileNameHash.insert(Key, Item);
    }
}

TMedia *TMediaList::MediaByFileName(const QString &FileName) const
{
    return FFileNameHash.value(FileName.toLower(), nullptr);
}

// --- whole-list setters -------------------------------------------------------

void TMediaList::SetPlayType(TPlayType APlayType)
{
    for (TMedia *Item : *this)
        Item->PlayType = APlayType;
}

void TMediaList::SetReserve(bool IsReserve)
{
    for (TMedia *Item : *this)
        Item->Flag.IsReserve = IsReserve;
}

void TMediaList::SetSpotCount(int ASpotsCount)
{
    for (TMedia *Item : *this)
        Item->SpotsCount = ASpotsCount;
}

void TMediaList::SetDefaultFade(const QString &FadeID)
{
    for (TMedia *Item : *this)
        if (!Item->Fade.IsPersonal && Item->Fade.IsDefault())
            Item->SetFadeID(FadeID);
}

bool TMediaList::ReplaceFadeID(const QString &FromID, const QString &ToID)
{
    bool Replaced = false;
    // The call stands left of the ||, because the other way round the first success would
    // short-circuit the rest and leave later items with the old ID.
    for (TMedia *Item : *this)
        Replaced = Item->ReplaceFadeID(FromID, ToID) || Replaced;
    return Replaced;
}

void TMediaList::UpdateDuration(bool ForceReload)
{
    for (TMedia *Item : *this)
        Item->UpdateDuration(ForceReload);
}

void TMediaList::UpdateTitle(bool EmptyOnly)
{
    for (TMedia *Item : *this)
        Item->UpdateTitle(EmptyOnly);
}

void TMediaList::DetectTrimStartEnd(bool EmptyOnly)
{
    for (TMedia *Item : *this)
        Item->DetectTrimStartEnd(EmptyOnly);
}

void TMediaList::LoadMediaInfo(const TMediaReadMode &ReadMode, bool UseBasoranLookup)
{
    for (TMedia *Item : *this)
        Item->LoadMediaInfo(ReadMode, UseBasoranLookup, true, false);
}

void TMediaList::ValidatePlayType()
{
    for (TMedia *Item : *this)
        if (Item->PlayType == TPlayType::ptNone)
            Item->PlayType = TPlayType::ptFile;
}

void TMediaList::ValidateFade()
{
    for (TMedia *Item : *this) {
        // The fade from the tags is decoded first, so that ValidateFade works on the fade the item
        // ends up with.
        Item->TagData.DecodeFade();
        Item->ValidateFade();
    }
}

// --- removal ------------------------------------------------------------------

void TMediaList::RemoveNotExistingFiles()
{
    RemoveWhere([](const TMedia &Item) { return !Item.MediaExists(); });
}

void TMediaList::CropByLogTime(TDateTime FromTime, TDateTime ToTime)
{
    RemoveWhere([FromTime, ToTime](const TMedia &Item) {
        return Item.LogStartTime < FromTime || Item.LogStartTime > ToTime;
    });
}

// One pass: removing item by item would look every item up again, which a
// year of logs cannot afford.
void TMediaList::RemoveWhere(const std::function<bool(const TMedia &)> &Doomed)
{
    std::vector<std::unique_ptr<TMedia>> Kept;
    std::vector<std::unique_ptr<TMedia>> Gone;
    // Both groups keep the list's order. The removed items stay alive in Gone until the list has
    // its kept items back, and only then are they disposed of.
    for (auto &Item : TakeItems())
        (Doomed(*Item) ? Gone : Kept).push_back(std::move(Item));
    PutItems(std::move(Kept));
    DisposeAll(Gone);
}

// --- durations ------------------------------------------------------------------

TDateTime TMediaList::GetDuration() const
{
    TDateTime Sum = 0;
    for (TMedia *Item : *this)
        Sum += Item->Duration();
    return Sum;
}

TDateTime TMediaList::GetMixDuration() const
{
    TDateTime Sum = 0;
    for (TMedia *Item : *this)
        Sum += Item->GetMixDuration();
    return Sum;
}

TDateTime TMediaList::GetAverageDuration() const
{
    // An empty list answers 0 instead of dividing by a count of zero.
    return IsEmpty() ? 0 : GetDuration() / Count();
}

TDateTime TMediaList::GetAverageMixDuration() const
{
    return IsEmpty() ? 0 : GetMixDuration() / Count();
}

// Each item starts where the mix duration of the one before ends. With a first start of 10 and mix
// durations of 3 and 4, the items run from 10 to 13 and from 13 to 17, while ListStartTime is 10
// on both.
void TMediaList::CalcStartStopTime(TDateTime FirstStartTime)
{
    TDateTime Start = FirstStartTime;
    for (TMedia *Item : *this) {
        Item->ListStartTime = FirstStartTime;
        Item->FileStartTime = Start;
        Item->FileStopTime = Start + Item->GetMixDuration();
        Start = Item->FileStopTime;
    }
}

// --- sorting ----------------------------------------------------------------------

int TMediaList::DefaultCompare(TMedia *Left, TMedia *Right)
{
    if (const int Result = CompareValues(Left->SortIndex, Right->SortIndex))
        return Result;
    if (const int Result = CompareOrdinal(Left->Title(), Right->Title()))
        return Result;
    return CompareOrdinal(Left->FileName(), Right->FileName());
}

// Negating the result also turns the tie-breaks round, so a reversed sort is the mirror image of
// the comparison, not just of its main value.
void TMediaList::SortWith(const TComparison &Compare, bool Reverse)
{
    if (Reverse)
        Sort([&](TMedia *Left, TMedia *Right) { return -Compare(Left, Right); });
    else
        Sort(Compare);
}

void TMediaList::SortAlpha(bool Reverse)
{
    SortWith(
        [](TMedia *Left, TMedia *Right) {
            // Titles that differ only in letter case compare as 0 and there is no further
            // tie-break, so their order is left to the base list's Sort.
            return QString::compare(Left->Title(), Right->Title(), Qt::CaseInsensitive);
        },
        Reverse);
}

void TMediaList::SortDuration(bool Reverse)
{
    SortWith(
        [](TMedia *Left, TMedia *Right) {
            if (const int Result = CompareValues(Left->Duration(), Right->Duration()))
                return Result;
            return DefaultCompare(Left, Right);
        },
        Reverse);
}

void TMediaList::SortLogTime(bool Reverse)
{
    // The present positions become the first tie-break in DefaultCompare, ahead of title and file
    // name.
    for (int I = 0; I < Count(); ++I)
        Items(I)->SortIndex = I;
    SortWith(
        [](TMedia *Left, TMedia *Right) {
            if (const int Result = CompareValues(Left->LogStartTime, Right->LogStartTime))
                return Result;
            return DefaultCompare(Left, Right);
        },
        Reverse);
    // Left in place, the old positions would decide the ties of a later SortDuration before the
    // titles were looked at.
    for (TMedia *Item : *this)
        Item->SortIndex = 0;
}

void TMediaList::SortByReportValue(const QString &SortBy, bool GroupSpots)
{
    // Without names there is nothing to compare by, so the list stays as it is and GroupSpots has
    // no effect either.
    if (SortBy.isEmpty())
        return;
    const QStringList Names = SortBy.split(u';');
    Sort([&Names](TMedia *Left, TMedia *Right) {
        return CompareByReportValues(Names, Left, Right);
    });
    // Grouping compares neighbours only, so it relies on the sort by the same names having brought
    // equal items together.
    if (GroupSpots)
        GroupEqualSpots(Names);
}

// One pass over the sorted items: each run of equal items folds into its
// first item; removing them one by one would look each up again.
void TMediaList::GroupEqualSpots(const QStringList &Names)
{
    std::vector<std::unique_ptr<TMedia>> Kept;
    std::vector<std::unique_ptr<TMedia>> Gone;
    for (auto &Item : TakeItems()) {
        // The last kept item is the one the current run folds into; it already carries the spots
        // and duration merged so far.
        TMedia *Previous = Kept.empty() ? nullptr : Kept.back().get();
        if (!Previous || CompareByReportValues(Names, Previous, Item.get()) != 0) {
            Kept.push_back(std::move(Item));
            continue;
        }
        // The merged duration is the average weighted by spots. A duration of 10 with 2 spots and
        // one of 40 with 1 spot give (20 + 40) / 3 = 20 with 3 spots. SpotsCount is overwritten
        // only after that, because the formula still needs the old count.
        const int Spots = Previous->SpotsCount + Item->SpotsCount;
        // A sum of no spots keeps the first item's duration rather than
        // dividing by zero.
        if (Spots != 0)
            Previous->SetDuration((Previous->Duration() * Previous->SpotsCount +
                                   Item->Duration() * Item->SpotsCount) /
                                  Spots);
        Previous->SpotsCount = Spots;
        Gone.push_back(std::move(Item));
    }
    PutItems(std::move(Kept));
    DisposeAll(Gone);
}

void TMediaList::SortRandom()
{
    const int N = Count();
    // Bounded(N) answers 0 to N - 1, so both indexes stay inside the list; on an empty list the
    // loop body is not reached.
    for (int I = 0; I < N; ++I)
        Exchange(I, static_cast<int>(QRandomGenerator::global()->bounded(N)));
}
