/*
 * Keeps the marks of a fade (in, out, stop and automatic) in slots indexed by mark kind, next to a
 * few switches. In the stored form some positions count back from the end of the file; ToAbsolute
 * turns them into positions from the start and FromAbsolute turns them back, both needing the same
 * duration. The slots do not record which form they are in, so the caller has to keep track. Text,
 * report variables and volume envelopes are all produced from these slots, guided by the tables at
 * the top.
 */
#include "audio/Audio_SimpleFade.h"

#include <algorithm>
#include <span>

using enum TWaveMarkType;
namespace Ms = TDurationMsTypeHelper;

namespace {

// These slots hold a volume, not a time, so Check limits them to 0 .. WaveMarkVolumeMax whatever
// the duration.
constexpr TWaveMarkType VolumeKinds[] = {wmVolume, wmInVolume, wmAutoVolume, wmOutVolume,
                                         wmStopVolume};
// The time kinds Check keeps inside 0 .. Duration.
constexpr TWaveMarkType CheckedTimeKinds[] = {wmInStart,   wmInLength,    wmInMix,
                                              wmOutLength, wmOutStart,    wmStopLength,
                                              wmAutoDelay, wmAutoDelayOn, wmAutoLength};
// The positions counted back from the end of the file in the stored form.
constexpr TWaveMarkType FromEndKinds[] = {wmOutStart, wmOutMix, wmAutoLength};
// Computed or positions only: never written.
const TWaveMarkTypes UnwrittenKinds{wmNone, wmInEnd, wmOutEnd, wmStopStart, wmStopEnd};

struct TEnd
{
    // An end is computed as start plus length. Setting it through SetValue changes the length and
    // leaves the start alone.
    TWaveMarkType End, Start, Length;
};
constexpr TEnd Ends[] = {{wmInEnd, wmInStart, wmInLength},
                         {wmOutEnd, wmOutStart, wmOutLength},
                         {wmStopEnd, wmStopStart, wmStopLength}};

const TEnd *FindEnd(TWaveMarkType AType)
{
    const auto it = std::find_if(std::begin(Ends), std::end(Ends),
                                 [&](const TEnd &end) { return end.End == AType; });
    // nullptr tells the caller that the kind is no end and uses its own slot.
    return it == std::end(Ends) ? nullptr : it;
}

// The switches in the order of the text form; DeviceIndex has no flag.
struct TSwitch
{
    QStringView Key;       // in the text form
    QStringView ReportKey; // as a report variable; empty: none
    bool TSimpleFade::*Flag;
};
// Read, Write and ReportValue all walk this table, so a new row reaches all three; ReportFields
// takes its names from ReportSwitches below and needs its own entry.
constexpr TSwitch Switches[] = {
    {u"UseFileSettings", u"UseTagFade", &TSimpleFade::UseTagFade},
    {u"DoNotUsePlugins", u"DoNotUsePlugins", &TSimpleFade::DoNotUsePlugins},
    {u"DeviceIndex", u"DeviceIndex", nullptr},
    {u"DeleteFromPlayer", u"DeleteFromPlayer", &TSimpleFade::DeleteFromPlayer},
    {u"DeleteFromDisk", u"DeleteFromDisk", &TSimpleFade::DeleteFromDisk},
    {u"AutoFade", {}, &TSimpleFade::UseAutoFade},
};
// The order in which report fields list the switches.
constexpr QStringView ReportSwitches[] = {u"DoNotUsePlugins", u"DeleteFromPlayer",
                                          u"DeleteFromDisk", u"UseTagFade", u"DeviceIndex"};

bool SameKey(const QString &Param, QStringView Key)
{
    return TStringTypeHelper::SameText(Param, Key);
}

// One point of a volume envelope.
struct TEnvelopePoint
{
    TWaveMarkType At;    // the kind whose value is the position
    TWaveMarkType Level; // the kind whose value is the volume; wmNone: silence
    TWaveMarkType Kind;  // the kind of the mark
};

// Two points share the position at either end, which makes the volume jump instead of slide. With
// InStart 1000 and InLength 2000 the level steps from 0 to InVolume at 1000, then moves to Volume
// at 3000.
constexpr TEnvelopePoint FadePoints[] = {
    {wmInStart, wmNone, wmNone},       {wmInStart, wmInVolume, wmInStart},
    {wmInEnd, wmVolume, wmInEnd},      {wmOutStart, wmVolume, wmOutStart},
    {wmOutEnd, wmOutVolume, wmOutEnd}, {wmOutEnd, wmNone, wmNone},
};
constexpr TEnvelopePoint StopPoints[] = {
    {wmStopStart, wmNone, wmNone},
    {wmStopStart, wmVolume, wmStopStart},
    {wmStopEnd, wmStopVolume, wmStopEnd},
    {wmStopEnd, wmNone, wmNone},
};

} // namespace

const TWaveMarkTypes TSimpleFade::HeldTypes = [] {
    TWaveMarkTypes types;
    // Relies on the enum's order: a kind placed after wmAutoVolume is not held, so GetValue gives
    // 0 for it and SetValue ignores it.
    for (int i = 0; i <= int(wmAutoVolume); ++i)
        types.Include(static_cast<TWaveMarkType>(i));
    return types;
}();

std::array<TDurationMs, WaveMarkTypeCount> TSimpleFade::DefaultValues()
{
    // Kinds not named here start at 0. Write passes the same figures along as defaults, so
    // changing one also concerns the text form.
    std::array<TDurationMs, WaveMarkTypeCount> values{};
    values[std::size_t(wmVolume)] = WaveMarkVolumeMax;
    values[std::size_t(wmAutoDelay)] = 5000;
    values[std::size_t(wmAutoLength)] = 10000;
    values[std::size_t(wmAutoVolume)] = 15000;
    return values;
}

void TSimpleFade::Clear()
{
    *this = TSimpleFade();
}

void TSimpleFade::CopyValues(const TSimpleFade &AFade, std::initializer_list<TWaveMarkType> Types)
{
    // Copies raw slots without conversion, so both fades must be in the same form, stored or
    // absolute.
    for (TWaveMarkType type : Types)
        Slot(type) = AFade.Slot(type);
}

void TSimpleFade::AssignIn(const TSimpleFade &AFade)
{
    CopyValues(AFade, {wmInStart, wmInLength, wmInVolume, wmInMix});
}

void TSimpleFade::AssignOut(const TSimpleFade &AFade)
{
    CopyValues(AFade, {wmOutStart, wmOutLength, wmOutMix, wmOutVolume});
}

void TSimpleFade::AssignStop(const TSimpleFade &AFade)
{
    // StopStart is left out; ToAbsolute derives it from StopLength.
    CopyValues(AFade, {wmStopLength, wmStopMix, wmStopVolume});
}

void TSimpleFade::AssignOutStop(const TSimpleFade &AFade)
{
    AssignOut(AFade);
    AssignStop(AFade);
}

bool TSimpleFade::Contains(const TWaveMarkTypes &ATypes)
{
    return TWaveMarkTypesHelper::Intersects(ATypes, HeldTypes);
}

bool TSimpleFade::IsValid(const TWaveMarkTypes &ATypes)
{
    // Every kind must be held, whereas Contains is content with one; an empty set is therefore
    // valid.
    return ATypes.IsSubsetOf(HeldTypes);
}

// --- values ------------------------------------------------------------------

namespace {
bool IsHeld(TWaveMarkType AType)
{
    // The range is tested first, so a value cast from outside the enum never reaches the set or a
    // slot index.
    return int(AType) >= 0 && int(AType) < WaveMarkTypeCount &&
           TSimpleFade::HeldTypes.Contains(AType);
}
} // namespace

TDurationMs TSimpleFade::GetValue(TWaveMarkType AType) const
{
    if (!IsHeld(AType))
        return 0;
    // InStart 1000 and InLength 2000 give an InEnd of 3000.
    if (const TEnd *end = FindEnd(AType))
        return Ms::Plus(Slot(end->Start), Slot(end->Length));
    return Slot(AType);
}

void TSimpleFade::SetValue(TWaveMarkType AType, TDurationMs AValue)
{
    if (!IsHeld(AType))
        return;
    // The length is measured from the start as it is now, so set the start before the end: with
    // InStart 1000, an InEnd of 3500 gives a length of 2500.
    if (const TEnd *end = FindEnd(AType))
        Slot(end->Length) = Ms::Minus(AValue, Slot(end->Start));
    else
        Slot(AType) = AValue;
}

double TSimpleFade::GetValueSec(TWaveMarkType AType) const
{
    return Ms::ToSec(GetValue(AType));
}

void TSimpleFade::SetValueSec(TWaveMarkType AType, double ASeconds)
{
    TDurationMs value = 0;
    SetValue(AType, Ms::FromSec(value, ASeconds));
}

// --- forms -------------------------------------------------------------------

void TSimpleFade::Check(TDurationMs Duration)
{
    for (TWaveMarkType type : VolumeKinds)
        Slot(type) = std::clamp<TDurationMs>(Slot(type), 0, WaveMarkVolumeMax);
    // OutMix and StopMix are not in this list and pass unchanged.
    for (TWaveMarkType type : CheckedTimeKinds) {
        Slot(type) = std::max<TDurationMs>(Slot(type), 0);
        // A duration of 0 or less sets no upper limit; with 60000, a value of 75000 becomes 60000.
        if (Duration > 0 && Slot(type) >= Duration)
            Slot(type) = Duration;
    }
}

void TSimpleFade::CheckCrossMarks(TDurationMs Duration)
{
    // Compares OutStart with a position from the start of the file, so the fade must be in
    // absolute form. The fade-in's end is tested first and wins: with InEnd 3000 an OutStart of
    // 2000 moves to 3000.
    const TDurationMs inEnd = GetValue(wmInEnd);
    if (Slot(wmOutStart) < inEnd)
        Slot(wmOutStart) = inEnd;
    else if (Slot(wmOutStart) > Duration)
        Slot(wmOutStart) = Duration;
}

void TSimpleFade::ToAbsolute(TDurationMs Duration)
{
    // Without a duration nothing can be counted from the end, so these positions take the unknown
    // value itself. Their stored values are lost, and FromAbsolute later sets them to 0.
    if (Ms::IsUnknown(Duration)) {
        for (TWaveMarkType type : {wmOutStart, wmOutMix, wmAutoLength, wmStopStart})
            Slot(type) = Duration;
        return;
    }
    // With a duration of 180000 a stored OutStart of 5000 becomes 175000. The same subtraction
    // leads back, so calling this twice undoes it.
    for (TWaveMarkType type : FromEndKinds)
        Slot(type) = Ms::Minus(Duration, Slot(type));
    // StopLength stays a length; with 2000 and a duration of 180000 StopStart becomes 178000.
    Slot(wmStopStart) = Ms::Minus(Duration, Slot(wmStopLength));
    Slot(wmStopMix) = Ms::Minus(Duration, Slot(wmStopMix));
}

void TSimpleFade::FromAbsolute(TDurationMs Duration)
{
    if (Ms::IsUnknown(Duration)) {
        for (TWaveMarkType type : {wmOutStart, wmOutMix, wmAutoLength, wmStopStart})
            Slot(type) = 0;
    } else {
        Slot(wmStopMix) = Ms::Minus(Duration, Slot(wmStopMix));
        // Takes a StopStart changed in absolute form over into the length: 178000 of 180000 gives
        // 2000. The next line then arrives at 178000 again, so StopStart keeps its position from
        // the start.
        Slot(wmStopLength) = Ms::Minus(Duration, Slot(wmStopStart));
        Slot(wmStopStart) = Ms::Minus(Duration, Slot(wmStopLength));
        for (TWaveMarkType type : FromEndKinds)
            Slot(type) = Ms::Minus(Duration, Slot(type));
    }
    // Removes negative results, such as the -5000 from an OutStart of 185000 in a file of 180000.
    // The 0 means no upper limit.
    Check(0);
}

void TSimpleFade::ApplyTrimMarks(const TExtraMarks &TrimMarks, bool IsAbsolute)
{
    const TDurationMs trimStart = TrimMarks.GetValue(wmTrimStart);
    const TDurationMs trimEnd = TrimMarks.GetValue(wmTrimEnd);
    for (TWaveMarkType type : {wmInStart, wmInMix})
        Slot(type) = Ms::Plus(Slot(type), trimStart);
    // Trimming the end moves the fade-out earlier, which is a smaller position from the start but
    // a larger one from the end: with 3000 trimmed, 175000 becomes 172000 and 5000 becomes 8000.
    for (TWaveMarkType type : {wmOutStart, wmOutMix})
        Slot(type) = IsAbsolute ? Ms::Minus(Slot(type), trimEnd) : Ms::Plus(Slot(type), trimEnd);
}

TDurationMs TSimpleFade::GetMixDurationMs(TDurationMs ADurationMs) const
{
    // Expects OutMix in its stored form, counted from the end: 180000 less 1000 for InMix and 5000
    // for OutMix leaves 174000.
    const TDurationMs mix = Ms::Minus(ADurationMs, Ms::Plus(Slot(wmInMix), Slot(wmOutMix)));
    return std::max<TDurationMs>(mix, 0);
}

TDurationMs TSimpleFade::GetStopMixDelayMs() const
{
    // StopMix also has to be in its stored form: a StopLength of 2000 and a StopMix of 500 give a
    // delay of 1500.
    return std::max<TDurationMs>(Ms::Minus(Slot(wmStopLength), Slot(wmStopMix)), 0);
}

// --- envelopes ---------------------------------------------------------------

namespace {

void FillMarkList(const TSimpleFade &Fade, TWaveMarkList &AList, TDurationMs Duration,
                  std::span<const TEnvelopePoint> Points)
{
    // Duration only decides whether there is an envelope at all; the positions come from the fade,
    // which should be in absolute form by now.
    if (Duration == 0) {
        AList.ClearMarks(0);
        return;
    }
    // Marks already in the list are reused and overwritten below; only missing ones are added.
    while (AList.Count() < int(Points.size()))
        AList.Add(0, 0, wmNone);
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const TEnvelopePoint &point = Points[i];
        // GetValue rather than the slot is needed because InEnd, OutEnd and StopEnd are computed.
        const TDurationMs level = point.Level == wmNone ? 0 : Fade.GetValue(point.Level);
        AList.Items(int(i))->Setup(Fade.GetValue(point.At), level, point.Kind);
    }
}

} // namespace

void TSimpleFade::FadeToMarkList(TWaveMarkList &AList, TDurationMs Duration) const
{
    FillMarkList(*this, AList, Duration, FadePoints);
}

void TSimpleFade::StopFadeToMarkList(TWaveMarkList &AList, TDurationMs Duration) const
{
    FillMarkList(*this, AList, Duration, StopPoints);
}

// --- text form ---------------------------------------------------------------

bool TSimpleFade::Read(const QString &Param, const QString &Value)
{
    for (const TSwitch &sw : Switches) {
        if (!SameKey(Param, sw.Key))
            continue;
        // The row without a flag is DeviceIndex, the one integer among the switches.
        if (sw.Flag)
            TBooleanTypeHelper::FromString(this->*sw.Flag, Value);
        else
            TIntegerTypeHelper::FromString(DeviceIndex, Value, 0);
        return true;
    }
    const TWaveMarkType type = TWaveMarkTypeHelper::FromString(Param);
    // An unknown key changes nothing, and false lets the caller offer it elsewhere.
    if (type == wmNone || !IsHeld(type))
        return false;
    // The ends are read into their own slots, which GetValue never reads.
    double seconds = 0;
    // The text holds seconds and the slot milliseconds, so 2.5 is stored as 2500.
    Ms::FromSec(Slot(type), TDoubleTypeHelper::FromString(seconds, Value, 0));
    return true;
}

void TSimpleFade::Write(QStringList &SL) const
{
    const auto defaults = DefaultValues();
    (HeldTypes - UnwrittenKinds).ForEach([&](TWaveMarkType type) {
        // Writes the slots as they stand, so a fade in absolute form has to go through
        // FromAbsolute first.
        Ms::WriteParamSec(Slot(type), SL, TWaveMarkTypeHelper::ToString(type),
                          double(defaults[std::size_t(type)]));
    });
    for (const TSwitch &sw : Switches) {
        const QString key = sw.Key.toString();
        if (sw.Flag)
            TBooleanTypeHelper::WriteParam(this->*sw.Flag, SL, key, false);
        else
            TIntegerTypeHelper::WriteParam(DeviceIndex, SL, key, 0);
    }
}

QString TSimpleFade::ToString() const
{
    QStringList lines;
    Write(lines);
    return TStringsTypeHelper::JoinText(lines, QStringLiteral(";"));
}

void TSimpleFade::FromString(const QString &StrValue)
{
    QStringList items;
    TStringsTypeHelper::SplitText(items, StrValue, QStringLiteral(";"));
    // Nothing is cleared beforehand: a key absent from the text keeps its present value. Unknown
    // keys are skipped, as the result of Read is not used.
    for (const QString &item : items) {
        QString key, value;
        TStringTypeHelper::SplitAt(item, QStringLiteral("="), key, value);
        Read(key, value);
    }
}

// --- report variables --------------------------------------------------------

void TSimpleFade::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    for (QStringView name : ReportSwitches)
        TStringsTypeHelper::AddKey(Fields, name.toString(), Prefix);
    // Lists the computed ends as well, since ReportValue can supply them through GetValueSec.
    HeldTypes.ForEach([&](TWaveMarkType type) {
        TStringsTypeHelper::AddKey(Fields, TWaveMarkTypeHelper::ToString(type), Prefix);
    });
}

bool TSimpleFade::ReportValue(QString VarName, QVariant &AValue, const QString &Prefix) const
{
    // VarName is a copy because the prefix is cut off it here; a name without the prefix is not
    // ours.
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    for (const TSwitch &sw : Switches) {
        if (sw.ReportKey.isEmpty() || !SameKey(VarName, sw.ReportKey))
            continue;
        AValue = sw.Flag ? QVariant(this->*sw.Flag) : QVariant(DeviceIndex);
        return true;
    }
    const TWaveMarkType type = TWaveMarkTypeHelper::FromString(VarName);
    if (type == wmNone)
        return false;
    // Mark values are reported in seconds, volumes included, as GetValueSec makes no difference
    // between them.
    AValue = GetValueSec(type);
    return true;
}
