/*
 * Fade, cue and volume points are kept here as marks and looked up by kind, by name or by
 * position. One table turns a text name into a kind; TSimpleWaveMarkList uses the kind as an index
 * to its single mark of that kind, and the mark converts seconds to stored milliseconds.
 * TWaveMarkList may hold several marks of one kind and works on their order in time, so its
 * position lookups expect sorted marks. There, list and mark point at each other: Append, Release
 * and Forget change both sides together, so that a freed mark leaves the lists that hold it.
 */
#include "audio/Class_WaveMarks.h"

#include "core/Hooks.h"

#include <algorithm>
#include <functional>

namespace {

// Neither name can be derived from the other or from the enumerator: wmOutMix is stored as "Mix"
// but captioned through "WaveMark_OutMix", and wmAutoLength is stored as "AFadeStart".
struct TWaveMarkInfo
{
    QStringView IniName;
    QStringView CaptionKey;
};

// In ordinal order.
constexpr std::array<TWaveMarkInfo, WaveMarkTypeCount> WaveMarkInfo{{
    {u"", u""},
    {u"Volume", u"WaveMark_Volume"},
    {u"InStart", u"WaveMark_InStart"},
    {u"InLength", u"WaveMark_InLength"},
    {u"InEnd", u"WaveMark_InEnd"},
    {u"InVolume", u"WaveMark_InVolume"},
    {u"InMix", u"WaveMark_InMix"},
    {u"OutStart", u"WaveMark_OutStart"},
    {u"OutLength", u"WaveMark_OutLength"},
    {u"OutEnd", u"WaveMark_OutEnd"},
    {u"Mix", u"WaveMark_OutMix"},
    {u"OutVolume", u"WaveMark_OutVolume"},
    {u"StopStart", u"WaveMark_StopStart"},
    {u"StopLength", u"WaveMark_StopLength"},
    {u"StopEnd", u"WaveMark_StopEnd"},
    {u"StopMix", u"WaveMark_StopMix"},
    {u"StopVolume", u"WaveMark_StopVolume"},
    {u"AFadeDelay", u"WaveMark_AutoDelay"},
    {u"AFadeDelayOn", u"WaveMark_AutoDelayOn"},
    {u"AFadeStart", u"WaveMark_AutoLength"},
    {u"AFadeVolume", u"WaveMark_AutoVolume"},
    {u"TrimStart", u"WaveMark_TrimStart"},
    {u"TrimEnd", u"WaveMark_TrimEnd"},
    {u"Intro", u"WaveMark_Intro"},
    {u"Outro", u"WaveMark_Outro"},
}};

int Ordinal(TWaveMarkType Type)
{
    return static_cast<int>(Type);
}

// An enum variable can carry a cast number outside 0..24; this test has to come before a kind is
// used as an index into WaveMarkInfo or FPlace.
bool IsKind(TWaveMarkType Type)
{
    return Ordinal(Type) >= 0 && Ordinal(Type) < WaveMarkTypeCount;
}

// Operation only fills the message, so that the error tells which conversion was asked for.
const TWaveMarkInfo &Info(TWaveMarkType Type, const char *Operation)
{
    if (!IsKind(Type))
        throw Exception(QStringLiteral("No %1 for TWaveMarkType = %2")
                            .arg(QLatin1String(Operation))
                            .arg(Ordinal(Type)));
    return WaveMarkInfo[std::size_t(Ordinal(Type))];
}

// For example -5 becomes 0 and 120000 becomes 100000.
TDurationMs ClampVolume(TDurationMs Value)
{
    return std::clamp<TDurationMs>(Value, 0, WaveMarkVolumeMax);
}

} // namespace

// --- kinds -----------------------------------------------------------------

namespace TWaveMarkTypeHelper {

QString ToString(const TWaveMarkType &self)
{
    return Info(self, "ToString").IniName.toString();
}

// An outside value is reported under the name ToCaption, because ToCaption gets its key, and so
// its error, from here.
QString CaptionKey(const TWaveMarkType &self)
{
    return Info(self, "ToCaption").CaptionKey.toString();
}

QString ToCaption(const TWaveMarkType &self)
{
    const QString key = CaptionKey(self);
    // Only wmNone has an empty key; it gets an empty caption without a lookup in the language
    // texts.
    return key.isEmpty() ? QString() : Hooks::GetVar(key);
}

TWaveMarkType FromString(const QString &Text)
{
    // wmNone's empty name matches the empty text, which gives wmNone anyway.
    for (int i = 1; i < WaveMarkTypeCount; ++i)
        if (TStringTypeHelper::SameText(Text, WaveMarkInfo[std::size_t(i)].IniName))
            return static_cast<TWaveMarkType>(i);
    return TWaveMarkType::wmNone;
}

// self is overwritten in either case: a text that names no kind sets it to wmNone instead of
// keeping the old kind.
TWaveMarkType FromString(TWaveMarkType &self, const QString &Text)
{
    self = FromString(Text);
    return self;
}

} // namespace TWaveMarkTypeHelper

namespace TWaveMarkTypesHelper {

bool Intersects(const TWaveMarkTypes &self, const TWaveMarkTypes &Other)
{
    return !(self * Other).IsEmpty();
}

} // namespace TWaveMarkTypesHelper

// --- TSimpleWaveMark ---------------------------------------------------------

TSimpleWaveMark::TSimpleWaveMark(TWaveMarkType AMarkType) : MarkType(AMarkType) {}

TSimpleWaveMark::~TSimpleWaveMark() = default;

void TSimpleWaveMark::SetValue(TDurationMs AValue)
{
    FValue = AValue;
}

double TSimpleWaveMark::DoubleValue() const
{
    return TDurationMsTypeHelper::ToSec(FValue);
}

// Goes through the virtual SetValue, so a derived mark applies its own limits: 150.0 s becomes
// 150000, which a TWaveMark then cuts to 100000.
void TSimpleWaveMark::SetDoubleValue(double AValue)
{
    TDurationMs value = 0;
    SetValue(TDurationMsTypeHelper::FromSec(value, AValue));
}

// Writes the fields directly, past the virtual setter, so nothing is clamped. The kind must not
// change while a TSimpleWaveMarkList holds this mark, because the list files it under the kind it
// had on entry.
TSimpleWaveMark &TSimpleWaveMark::Assign(const TSimpleWaveMark &AMark)
{
    FValue = AMark.FValue;
    MarkType = AMark.MarkType;
    return *this;
}

bool TSimpleWaveMark::Read(const QString &AParam, const QString &AValue)
{
    // An unknown name also reads as wmNone, so without the first test a mark without kind would
    // accept every unknown key.
    if (MarkType == TWaveMarkType::wmNone || TWaveMarkTypeHelper::FromString(AParam) != MarkType)
        return false;
    double seconds = 0;
    SetDoubleValue(TDoubleTypeHelper::FromString(seconds, AValue, 0));
    return true;
}

void TSimpleWaveMark::Write(QStringList &SL) const
{
    if (MarkType != TWaveMarkType::wmNone)
        TDurationMsTypeHelper::WriteParamSec(FValue, SL, TWaveMarkTypeHelper::ToString(MarkType),
                                             0);
}

// VarName is taken by value because RemoveKeyPrefix cuts the prefix off it in place. AValue is
// written only on a match, so a caller can try one mark after another with the same variable.
bool TSimpleWaveMark::ReportValue(QString VarName, QVariant &AValue, const QString &Prefix) const
{
    // A mark without kind answers no name: every unknown name reads as wmNone.
    if (MarkType == TWaveMarkType::wmNone || !TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix) ||
        TWaveMarkTypeHelper::FromString(VarName) != MarkType)
        return false;
    AValue = DoubleValue();
    return true;
}

// --- TSimpleWaveMarkList -----------------------------------------------------

TSimpleWaveMarkList::TSimpleWaveMarkList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TSimpleWaveMarkList::~TSimpleWaveMarkList()
{
    Clear();
}

// The index follows the order of adding, not the kind, and shifts down when an earlier mark is
// removed.
TSimpleWaveMark *TSimpleWaveMarkList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EWaveMarkListError(QStringLiteral("TSimpleWaveMarkList: index %1 outside 0..%2")
                                     .arg(Index)
                                     .arg(Count() - 1));
    return FItems[std::size_t(Index)];
}

// The common way in for owned, foreign and member marks. All checks and the possible allocation
// come before the first change, so a refused mark leaves both FItems and FPlace untouched.
void TSimpleWaveMarkList::Enter(TSimpleWaveMark *Value)
{
    if (!Value)
        throw EWaveMarkListError(QStringLiteral("TSimpleWaveMarkList: no mark to add"));
    if (!IsKind(Value->MarkType))
        throw EWaveMarkListError(
            QStringLiteral("TSimpleWaveMarkList: no mark kind %1").arg(Ordinal(Value->MarkType)));
    std::int8_t &place = FPlace[std::size_t(Ordinal(Value->MarkType))];
    if (place >= 0)
        throw EWaveMarkListError(
            QStringLiteral("TSimpleWaveMarkList: a mark of the kind \"%1\" is held already")
                .arg(TWaveMarkTypeHelper::ToString(Value->MarkType)));
    // Room first, so that a failure leaves the list as it was.
    if (FItems.size() == FItems.capacity())
        FItems.reserve(std::max<std::size_t>(4, FItems.size() * 2));
    // With one mark per kind the index is at most 24, so it fits the 8-bit place. The room was
    // reserved above, so the push_back that follows cannot fail and leave a place pointing at
    // nothing.
    place = std::int8_t(FItems.size());
    FItems.push_back(Value);
}

TSimpleWaveMark *TSimpleWaveMarkList::Add(std::unique_ptr<TSimpleWaveMark> Value)
{
    if (!FOwnsObjects)
        throw EWaveMarkListError(
            QStringLiteral("TSimpleWaveMarkList: a list that does not own its marks takes no mark "
                           "to own"));
    // Enter works on the plain pointer while Value still owns the mark: if it throws, the
    // unique_ptr frees the refused mark. Ownership passes only after success.
    Enter(Value.get());
    return Value.release();
}

TSimpleWaveMark *TSimpleWaveMarkList::Add(TSimpleWaveMark *Value)
{
    if (FOwnsObjects)
        throw EWaveMarkListError(
            QStringLiteral("TSimpleWaveMarkList: a list that owns its marks takes them as owned"));
    Enter(Value);
    return Value;
}

// Skips the ownership test of Add, since these marks sit in an owning list without being heap
// objects. The address range is widened only after Enter accepted the mark. Members must lie
// together, as the array in TExtraMarks does, because Free treats every address inside the range
// as a member.
void TSimpleWaveMarkList::AddMember(TSimpleWaveMark *Value)
{
    Enter(Value);
    if (!FMembersBegin || Value < FMembersBegin)
        FMembersBegin = Value;
    if (!FMembersEnd || Value + 1 > FMembersEnd)
        FMembersEnd = Value + 1;
}

void TSimpleWaveMarkList::Free(TSimpleWaveMark *Value) const
{
    // The built-in < gives no dependable order for pointers into unrelated objects; std::less
    // does. In a list without members both bounds are null, so no address can pass both tests and
    // Member is false.
    const std::less<const TSimpleWaveMark *> Before;
    const bool Member = !Before(Value, FMembersBegin) && Before(Value, FMembersEnd);
    if (FOwnsObjects && !Member)
        delete Value;
}

// Compares addresses, not kinds: another mark of the same kind is not found and gives -1. The mark
// is freed last, when the list no longer refers to it.
int TSimpleWaveMarkList::Remove(TSimpleWaveMark *Value)
{
    const auto it = std::find(FItems.begin(), FItems.end(), Value);
    if (it == FItems.end())
        return -1;
    const int index = int(it - FItems.begin());
    FItems.erase(it);
    // Places behind the gap move down by one. With marks at 0, 1 and 2, removing index 1 sets its
    // own place to -1 and turns 2 into 1.
    for (std::int8_t &place : FPlace)
        if (place == index)
            place = -1;
        else if (place > index)
            --place;
    Free(Value);
    return index;
}

// The list is already empty when the first mark is freed. A second call finds nothing to do, which
// lets a derived destructor clear the list before the base destructor does so again.
void TSimpleWaveMarkList::Clear()
{
    FPlace.fill(-1);
    std::vector<TSimpleWaveMark *> items;
    items.swap(FItems);
    for (TSimpleWaveMark *mark : items)
        Free(mark);
}

void TSimpleWaveMarkList::Assign(const TSimpleWaveMarkList &AList)
{
    // Clear would otherwise free the marks that are about to be copied.
    if (&AList == this)
        return;
    if (!FOwnsObjects)
        throw EWaveMarkListError(
            QStringLiteral("TSimpleWaveMarkList: a list that does not own its marks cannot copy "
                           "marks"));
    // Member marks are dropped here as well, without being freed, and heap copies take their
    // place. Use AssignValues to keep the present marks and change only their values.
    Clear();
    for (const TSimpleWaveMark *mark : AList.FItems) {
        auto copy = std::make_unique<TSimpleWaveMark>();
        // The kind has to be set before Add, which files the mark under it; a default mark would
        // go in as wmNone.
        copy->Assign(*mark);
        Add(std::move(copy));
    }
}

// Kinds that AList lacks keep their value here, and kinds that this list lacks are skipped. No
// mark is created or freed, so it works with either ownership.
void TSimpleWaveMarkList::AssignValues(const TSimpleWaveMarkList &AList)
{
    for (const TSimpleWaveMark *mark : AList.FItems)
        SetValue(mark->MarkType, mark->Value());
}

void TSimpleWaveMarkList::ClearValues(TDurationMs AValue)
{
    for (TSimpleWaveMark *mark : FItems)
        mark->SetValue(AValue);
}

bool TSimpleWaveMarkList::ContainsType(TWaveMarkType AType) const
{
    return GetMark(AType) != nullptr;
}

// One array access instead of a search. A number outside the enumeration gives nullptr rather than
// an exception, and the getters and setters below rely on that.
TSimpleWaveMark *TSimpleWaveMarkList::GetMark(TWaveMarkType MarkType) const
{
    if (!IsKind(MarkType))
        return nullptr;
    const std::int8_t place = FPlace[std::size_t(Ordinal(MarkType))];
    return place < 0 ? nullptr : FItems[std::size_t(place)];
}

// A result of 0 can mean a held mark with value 0 or a kind that is not held; ContainsType tells
// them apart.
TDurationMs TSimpleWaveMarkList::GetValue(TWaveMarkType MarkType) const
{
    const TSimpleWaveMark *mark = GetMark(MarkType);
    return mark ? mark->Value() : 0;
}

double TSimpleWaveMarkList::GetDoubleValue(TWaveMarkType MarkType) const
{
    const TSimpleWaveMark *mark = GetMark(MarkType);
    return mark ? mark->DoubleValue() : 0;
}

void TSimpleWaveMarkList::SetValue(TWaveMarkType MarkType, TDurationMs Value)
{
    if (TSimpleWaveMark *mark = GetMark(MarkType))
        mark->SetValue(Value);
}

void TSimpleWaveMarkList::SetDoubleValue(TWaveMarkType MarkType, double Value)
{
    if (TSimpleWaveMark *mark = GetMark(MarkType))
        mark->SetDoubleValue(Value);
}

// An empty set gives false. ForEach visits the whole set, but once a held kind is found the ||
// skips further lookups.
bool TSimpleWaveMarkList::IsValid(const TWaveMarkTypes &ATypes) const
{
    bool held = false;
    ATypes.ForEach([&](TWaveMarkType type) { held = held || ContainsType(type); });
    return held;
}

bool TSimpleWaveMarkList::Read(const QString &AParam, const QString &AValue)
{
    // A mark takes only the name of its own kind: the name is looked up once,
    // not once for every mark (an item of a play log offers each of its keys).
    const TWaveMarkType type = TWaveMarkTypeHelper::FromString(AParam);
    if (type == TWaveMarkType::wmNone)
        return false;
    // The kind is compared first, so the mark's own Read, which looks the name up again, runs for
    // at most one mark.
    return std::any_of(FItems.begin(), FItems.end(), [&](TSimpleWaveMark *mark) {
        return mark->MarkType == type && mark->Read(AParam, AValue);
    });
}

void TSimpleWaveMarkList::Write(QStringList &SL) const
{
    for (const TSimpleWaveMark *mark : FItems)
        mark->Write(SL);
}

bool TSimpleWaveMarkList::ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const
{
    // Each mark receives its own copy of VarName, so the prefix that one mark strips is still
    // there for the next.
    return std::any_of(FItems.begin(), FItems.end(), [&](const TSimpleWaveMark *mark) {
        return mark->ReportValue(VarName, Value, Prefix);
    });
}

// --- TExtraMarks -------------------------------------------------------------

TExtraMarks::TExtraMarks() : TSimpleWaveMarkList(true)
{
    // The base is built before FMarks, so the marks can be entered only here, in the constructor
    // body. They get places 0 to 3 in the order of the array.
    for (TSimpleWaveMark &mark : FMarks)
        AddMember(&mark);
}

// FMarks is destroyed after this body but before the base destructor runs; clearing here keeps
// that one from meeting pointers to dead marks.
TExtraMarks::~TExtraMarks()
{
    Clear();
}

// Intro and outro do not count, and a negative trim value does.
bool TExtraMarks::HasTrimFade() const
{
    return GetValue(TWaveMarkType::wmTrimStart) != 0 || GetValue(TWaveMarkType::wmTrimEnd) != 0;
}

// These names must stay equal to the ini names in WaveMarkInfo, since ReportValue answers by
// those.
void TExtraMarks::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    TStringsTypeHelper::AddKeys(Fields,
                                {QStringLiteral("Intro"), QStringLiteral("Outro"),
                                 QStringLiteral("TrimStart"), QStringLiteral("TrimEnd")},
                                Prefix);
}

// --- TWaveMark ---------------------------------------------------------------

TWaveMark::TWaveMark(TWaveMarkType AMarkType) : TSimpleWaveMark(AMarkType) {}

// Forget removes all entries of one list from FHolders, so the loop ends: a mark held twice by one
// list and once by another takes two passes.
TWaveMark::~TWaveMark()
{
    // No list may keep pointing at a freed mark.
    while (!FHolders.isEmpty())
        FHolders.back()->Forget(this);
}

double TWaveMark::PositionDouble() const
{
    return TDurationMsTypeHelper::ToSec(FPosition);
}

void TWaveMark::SetPositionDouble(double Value)
{
    TDurationMsTypeHelper::FromSec(FPosition, Value);
}

void TWaveMark::SetValue(TDurationMs AValue)
{
    FValue = ClampVolume(AValue);
}

// SetMark, ClearMarks and the edge marks of CropMarks come through here, so a value above 100000
// is kept there, while Add and UpdateMark clamp it.
void TWaveMark::Setup(TDurationMs APosition, TDurationMs AValue, TWaveMarkType AWaveMarkType)
{
    FPosition = APosition;
    FValue = AValue;
    MarkType = AWaveMarkType;
}

// The mark stays in its lists, and Point keeps its last value.
void TWaveMark::Clear()
{
    FPosition = 0;
    SetValue(0);
    MarkType = TWaveMarkType::wmNone;
}

TWaveMark &TWaveMark::Assign(const TSimpleWaveMark &AMark)
{
    TSimpleWaveMark::Assign(AMark);
    // A plain TSimpleWaveMark has no position, so the present one stays. FHolders is not copied
    // either: membership belongs to this object's address.
    if (const auto *mark = dynamic_cast<const TWaveMark *>(&AMark))
        FPosition = mark->FPosition;
    return *this;
}

// Counts in the list that added the mark last. For a mark shown in a cropped list this is the
// index there, not in the source; IsFirst, Next and the others follow the same list.
int TWaveMark::Index() const
{
    const TWaveMarkList *owner = Owner();
    return owner ? owner->IndexOf(this) : -1;
}

bool TWaveMark::IsFirst() const
{
    const TWaveMarkList *owner = Owner();
    // First raises an exception on an empty list, so emptiness is tested before it.
    return owner && !owner->IsEmpty() && owner->First() == this;
}

bool TWaveMark::IsLast() const
{
    const TWaveMarkList *owner = Owner();
    return owner && !owner->IsEmpty() && owner->Last() == this;
}

TWaveMark *TWaveMark::Next() const
{
    const TWaveMarkList *owner = Owner();
    const int index = Index();
    if (!owner || owner->Count() < 2 || index < 0 || index + 1 >= owner->Count())
        return nullptr;
    return owner->Items(index + 1);
}

TWaveMark *TWaveMark::Previous() const
{
    const TWaveMarkList *owner = Owner();
    const int index = Index();
    if (!owner || owner->Count() < 2 || index < 1)
        return nullptr;
    return owner->Items(index - 1);
}

// Size 3 around (10, 10) gives the corners (7, 7) and (13, 13), a square 7 pixels wide.
QRect TWaveMark::PointRect(int Size) const
{
    return QRect(QPoint(Point.x() - Size, Point.y() - Size),
                 QPoint(Point.x() + Size, Point.y() + Size));
}

// With a duration of 180000 a position of 5000, counted from the end, becomes 175000; a second
// call with the same duration turns it back. The list is not sorted again.
TWaveMark *TWaveMark::ToAbsolute(TDurationMs Duration)
{
    FPosition = TDurationMsTypeHelper::Minus(Duration, FPosition);
    return this;
}

// --- TWaveMarkList -----------------------------------------------------------

TWaveMarkList::TWaveMarkList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TWaveMarkList::~TWaveMarkList()
{
    Clear();
}

void TWaveMarkList::CheckOwnsObjects(bool Wanted, const char *Operation) const
{
    if (FOwnsObjects == Wanted)
        return;
    throw EWaveMarkListError(
        QStringLiteral("TWaveMarkList.%1: %2")
            .arg(QLatin1String(Operation),
                 Wanted ? QStringLiteral("a list that does not own its marks cannot make or take "
                                         "a mark to own")
                        : QStringLiteral("a list that owns its marks cannot show another list's")));
}

TWaveMark *TWaveMarkList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EWaveMarkListError(
            QStringLiteral("TWaveMarkList: index %1 outside 0..%2").arg(Index).arg(Count() - 1));
    return FItems[std::size_t(Index)];
}

TWaveMark *TWaveMarkList::First() const
{
    return Items(0);
}

TWaveMark *TWaveMarkList::Last() const
{
    return Items(Count() - 1);
}

int TWaveMarkList::IndexOf(const TWaveMark *AMark) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), AMark);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Adds at the end whatever the position, so callers add in time order or call SortMarks
// afterwards. The same mark may be entered twice; each occurrence then has its own entry in
// FHolders.
TWaveMark *TWaveMarkList::Append(TWaveMark *AMark)
{
    if (!AMark)
        throw EWaveMarkListError(QStringLiteral("TWaveMarkList: no mark to add"));
    // Room is made first: if this or the FHolders entry fails, neither side has changed, and the
    // push_back can no longer fail.
    FItems.reserve(FItems.size() + 1);
    AMark->FHolders.append(this);
    FItems.push_back(AMark);
    return AMark;
}

TWaveMark *TWaveMarkList::Add(std::unique_ptr<TWaveMark> AMark)
{
    if (AMark && !AMark->FHolders.isEmpty()) {
        // Held by a list already, so owned elsewhere: never free it here.
        AMark.release();
        throw EWaveMarkListError(
            QStringLiteral("TWaveMarkList.Add: the mark belongs to another list"));
    }
    // Comes after the test for holders: a mark refused here is in no list, so letting the
    // unique_ptr free it is right.
    CheckOwnsObjects(true, "Add");
    return Append(AMark.release());
}

TWaveMark *TWaveMarkList::Add(TWaveMark *AMark)
{
    CheckOwnsObjects(false, "Add");
    return Append(AMark);
}

TWaveMark *TWaveMarkList::NewMark(TWaveMarkType AMarkType)
{
    CheckOwnsObjects(true, "Add");
    return Append(new TWaveMark(AMarkType));
}

TWaveMark *TWaveMarkList::Add(TDurationMs Position, TDurationMs Value, TWaveMarkType AMarkType)
{
    TWaveMark *mark = NewMark(AMarkType);
    mark->SetPosition(Position);
    mark->SetValue(Value);
    return mark;
}

// Undoes one occurrence only. The holders are searched from the back, so of [A, B, A] list A
// leaves [A, B], and Owner becomes B.
TWaveMark *TWaveMarkList::Release(int Index)
{
    TWaveMark *mark = Items(Index);
    FItems.erase(FItems.begin() + Index);
    auto &holders = mark->FHolders;
    for (qsizetype i = holders.size() - 1; i >= 0; --i)
        if (holders[i] == this) {
            holders.remove(i);
            break;
        }
    return mark;
}

// Called from the mark's destructor, so it must neither free the mark nor leave an entry on either
// side.
void TWaveMarkList::Forget(TWaveMark *AMark)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AMark), FItems.end());
    AMark->FHolders.removeAll(this);
}

void TWaveMarkList::Delete(int Index)
{
    // Unlinked before it is freed, so the destructor only has to visit the other lists that still
    // show the mark.
    TWaveMark *mark = Release(Index);
    if (FOwnsObjects)
        delete mark;
}

void TWaveMarkList::Assign(const TWaveMarkList &AList)
{
    if (&AList == this)
        return;
    CheckOwnsObjects(true, "Assign");
    Clear();
    // Assign copies position and value unclamped; order and repeated kinds are kept as in AList.
    for (const TWaveMark *mark : AList.FItems)
        NewMark(mark->MarkType)->Assign(*mark);
}

void TWaveMarkList::Clear()
{
    // Taken from the back, so no remaining marks have to move. A list without ownership only lets
    // go of them here.
    while (!FItems.empty())
        Delete(Count() - 1);
    // The list's own edge marks are freed separately, as Delete spares them in a list without
    // ownership. Another list that shows one of them loses it now.
    FEdgeMarks.clear();
}

void TWaveMarkList::ClearMarks(TDurationMs AValue)
{
    for (TWaveMark *mark : FItems)
        mark->Setup(AValue, 0, mark->MarkType);
}

// A new mark goes to the end, not to its place in time. In a list without ownership an existing
// mark is changed for its owner too, while a missing kind raises an exception from NewMark.
void TWaveMarkList::SetMark(TDurationMs APosition, TDurationMs AValue, TWaveMarkType AMarkType)
{
    TWaveMark *mark = Find(AMarkType);
    if (!mark)
        mark = NewMark(AMarkType);
    mark->Setup(APosition, AValue, AMarkType);
}

void TWaveMarkList::SetMark(const TWaveMark &AMark)
{
    SetMark(AMark.Position(), AMark.Value(), AMark.MarkType);
}

void TWaveMarkList::SetList(const TWaveMarkList &AList)
{
    // A copy of the pointers: setting marks of this very list may append.
    const std::vector<TWaveMark *> marks = AList.FItems;
    // Marks are matched by kind, so the last of a kind wins: two wmNone marks at 0 and 5000 set
    // into an empty list leave one mark at 5000.
    for (const TWaveMark *mark : marks)
        SetMark(*mark);
}

// The mark keeps its index even if the new position passes a neighbour; call SortMarks then.
void TWaveMarkList::UpdateMark(int Index, TDurationMs NewPosition, TDurationMs NewValue)
{
    TWaveMark *mark = Items(Index);
    mark->SetPosition(NewPosition);
    mark->SetValue(NewValue);
}

TWaveMark *TWaveMarkList::Find(TWaveMarkType AMarkType) const
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const TWaveMark *mark) {
        return mark->MarkType == AMarkType;
    });
    return it == FItems.end() ? nullptr : *it;
}

int TWaveMarkList::FindMarkIndex(TDurationMs Position) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)]->Position() == Position)
            return i;
    return -1;
}

TWaveMark *TWaveMarkList::FindMark(TDurationMs Position) const
{
    const int index = FindMarkIndex(Position);
    return index < 0 ? nullptr : FItems[std::size_t(index)];
}

// Searching from the back picks the last of several marks at one position. With positions 0, 1000,
// 1000 and 3000, both 1000 and 2999 give index 2, and -1 gives -1.
int TWaveMarkList::FindMarkIndex_Previous(TDurationMs Position) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[std::size_t(i)]->Position() <= Position)
            return i;
    return -1;
}

TWaveMark *TWaveMarkList::FindMark_Previous(TDurationMs Position) const
{
    const int index = FindMarkIndex_Previous(Position);
    return index < 0 ? nullptr : FItems[std::size_t(index)];
}

int TWaveMarkList::FindMarkIndex_Delta(TDurationMs FromPosition, TDurationMs ToPosition,
                                       TDurationMs FromValue, TDurationMs ToValue) const
{
    for (int i = 0; i < Count(); ++i) {
        const TWaveMark *mark = FItems[std::size_t(i)];
        if (FromPosition <= mark->Position() && mark->Position() <= ToPosition &&
            FromValue <= mark->Value() && mark->Value() <= ToValue)
            return i;
    }
    return -1;
}

void TWaveMarkList::DeleteMark(TDurationMs Position)
{
    const int index = FindMarkIndex(Position);
    if (index >= 0)
        Delete(index);
}

// Stops at the first mark from the end that is not after Position, so the list must be sorted. A
// mark exactly at Position stays.
void TWaveMarkList::DeleteMarks_After(TDurationMs Position)
{
    while (!FItems.empty() && FItems.back()->Position() > Position)
        Delete(Count() - 1);
}

TDurationMs TWaveMarkList::MaxPosition() const
{
    TDurationMs result = 0;
    for (const TWaveMark *mark : FItems)
        result = std::max(result, mark->Position());
    return result;
}

// Between marks (0, 0) and (1000, 100000), position 250 gives part 0.25 and the value 25000.
// Behind the last mark its value simply continues.
TDurationMs TWaveMarkList::GetMarkValue(TDurationMs Position, TDurationMs DefaultValue) const
{
    const int c = FindMarkIndex_Previous(Position);
    if (c < 0)
        return DefaultValue;
    const TWaveMark *from = FItems[std::size_t(c)];
    if (c == Count() - 1)
        return from->Value();
    // c is the last index not after Position, so this neighbour lies after it.
    const TWaveMark *to = FItems[std::size_t(c) + 1];
    // In 64 bits and floating point throughout: positions past 24.8 days and
    // the missing duration interpolate as well as short ones.
    if (from->Position() == to->Position())
        return DefaultValue;
    const double span = double(to->Position()) - double(from->Position());
    const double part = (double(Position) - double(from->Position())) / span;
    const double a = double(from->Value());
    TDurationMs value = 0;
    return TDurationMsTypeHelper::FromMs(value, a + (double(to->Value()) - a) * part);
}

// The marks inside the window are shared, not copied: a change made through this list shows in
// Source, and Owner of those marks becomes this list. Source must be a different list, since this
// one is emptied before Source is read.
void TWaveMarkList::CropMarks(const TWaveMarkList &Source, TDurationMs StartDuration,
                              TDurationMs StopDuration)
{
    CheckOwnsObjects(false, "CropMarks");
    Clear();
    if (Source.IsEmpty())
        return;
    const auto edge = [&](TDurationMs Position) {
        auto mark = std::make_unique<TWaveMark>();
        // The value is taken from the whole Source envelope. With marks (0, 0) and (10000,
        // 100000), a window of 2000 to 8000 gets the edges (2000, 20000) and (8000, 80000). Before
        // the first mark the edge value is 0.
        mark->Setup(Position, Source.GetMarkValue(Position, 0), TWaveMarkType::wmNone);
        // With room reserved, storing the mark after Append cannot fail; if Append itself throws,
        // the unique_ptr still frees it.
        FEdgeMarks.reserve(FEdgeMarks.size() + 1);
        Append(mark.get());
        FEdgeMarks.push_back(std::move(mark));
    };
    // Start edge, inner marks, stop edge: this order keeps the result sorted when Source is.
    if (Source.First()->Position() != StartDuration)
        edge(StartDuration);
    for (TWaveMark *mark : Source.FItems)
        if (StartDuration <= mark->Position() && mark->Position() <= StopDuration)
            Append(mark);
    if (Source.Last()->Position() != StopDuration)
        edge(StopDuration);
}

// Needed after positions were changed or marks added out of order. The sort is stable because
// order matters at equal positions: with values 100000 and then 0 both at 1000, GetMarkValue
// returns 0 there, the later mark's value.
void TWaveMarkList::SortMarks()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const TWaveMark *a, const TWaveMark *b) {
        return a->Position() < b->Position();
    });
}
