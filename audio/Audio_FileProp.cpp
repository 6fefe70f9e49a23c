/*
 * Turns a fade description into the volume envelope and the mix and stop times of one playback.
 * CreatePlayMarks copies the owner's SimpleFade into MixFade, makes it absolute and builds the
 * marks from it. CreateFadeOutMarks later rewrites the end of that plan from the stop values of
 * SimpleFade, and limits the new times by the DurationMs that CreatePlayMarks left. The methods
 * that rebuild marks hold a TUpdating, so IsUpdating stays raised until they return.
 */
#include "audio/Audio_FileProp.h"

#include "core/Type_Functions.h"

#include <algorithm>

using enum TWaveMarkType;
namespace Ms = TDurationMsTypeHelper;

TAudioFileProp::TAudioFileProp()
{
    Clear();
}

void TAudioFileProp::Clear()
{
    const TUpdating updating(*this);
    VolumeMarks.Clear();
    MixFade.Clear();
    SimpleFade.Clear();
    PositionMs = 0;
    DurationMs = 0;
    MixPositionMs = 0;
    StopPositionMs = 0;
    RealStartTime = 0;
    RealStopTime = 0;
}

void TAudioFileProp::CreatePlayMarks(TDurationMs CurPosition, TDurationMs ADuration,
                                     bool SkipOnUpdating)
{
    // Tested before TUpdating raises the same flag, otherwise the call would find its own mark and
    // skip itself.
    if (SkipOnUpdating && IsUpdating) {
        DebugOutput(QStringLiteral("Skip CreatePlayMarks"));
        return;
    }
    const TUpdating updating(*this);
    // -1 has to become the unknown length before the clamp below, which would turn it into 0.
    if (ADuration == -1)
        ADuration = Ms::Unknown();
    VolumeMarks.Clear();
    TDurationMs duration = std::max<TDurationMs>(ADuration, 0);
    MixFade = SimpleFade;
    MixFade.ToAbsolute(duration);
    // Out marks past the given length stretch it: 5000 ms with an out end at 6000 gives 6000.
    if (!Ms::IsUnknown(duration))
        duration = std::max({duration, MixFade.GetValue(wmOutMix), MixFade.GetValue(wmOutEnd)});
    DurationMs = duration;
    MixPositionMs = duration;
    StopPositionMs = duration;

    const auto add = [this](TDurationMs Position, TDurationMs Value) {
        VolumeMarks.Add(Position, Value, wmNone);
    };
    // Two marks at one position make a step, from silence straight to the start level.
    add(Ms::Plus(CurPosition, MixFade.GetValue(wmInStart)), 0);
    add(Ms::Plus(CurPosition, MixFade.GetValue(wmInStart)), SimpleFade.GetValue(wmInVolume));
    add(Ms::Plus(CurPosition, MixFade.GetValue(wmInEnd)), SimpleFade.GetValue(wmVolume));
    if (Ms::IsUnknown(duration))
        return;
    add(MixFade.GetValue(wmOutStart), SimpleFade.GetValue(wmVolume));
    add(MixFade.GetValue(wmOutEnd), MixFade.GetValue(wmOutVolume));
    if (MixFade.GetValue(wmOutVolume) > 0)
        add(MixFade.GetValue(wmOutEnd), 0);
}

void TAudioFileProp::CreateFadeOutMarks(TDurationMs CurrentVolume, TDurationMs CurPosition)
{
    const TUpdating updating(*this);
    const TDurationMs stopLength = SimpleFade.GetValue(wmStopLength);
    const TDurationMs stopMix = SimpleFade.GetValue(wmStopMix);
    // The longer of the two stop times sets the end. At position 10000 with a stop length of 1000
    // and a stop mix of 3000, the end is 13000, the mix point 10000 and the fade starts at 12000;
    // until then the volume is held.
    const TDurationMs end = Ms::Plus(CurPosition, std::max(stopLength, stopMix));
    MixFade.SetValue(wmOutLength, stopLength);
    MixFade.SetValue(wmOutStart, Ms::Minus(end, stopLength));
    MixFade.SetValue(wmOutMix, Ms::Minus(end, stopMix));
    MixFade.SetValue(wmOutVolume, SimpleFade.GetValue(wmStopVolume));
    const TDurationMs outEnd = MixFade.GetValue(wmOutEnd);
    MixPositionMs = std::min<TDurationMs>(DurationMs, std::max(outEnd, MixFade.GetValue(wmOutMix)));
    StopPositionMs = std::min<TDurationMs>(outEnd, DurationMs);
    MixFade.SetValue(wmAutoLength, 0);
    MixFade.UseAutoFade = false;

    VolumeMarks.DeleteMarks_After(CurPosition);
    VolumeMarks.Add(CurPosition, CurrentVolume, wmNone);
    VolumeMarks.Add(MixFade.GetValue(wmOutStart), CurrentVolume, wmNone);
    VolumeMarks.Add(outEnd, MixFade.GetValue(wmOutVolume), wmNone);
    if (MixFade.GetValue(wmOutVolume) > 0)
        VolumeMarks.Add(outEnd, 0, wmNone);
}

void TAudioFileProp::SetRealStartNow(TDateTime Now, qint64 ClockMs)
{
    RealStartTime = Now;
    RealStopTime = 0;
    StartTime_Stored = ClockMs;
    PositionMs = 0;
}

void TAudioFileProp::SetRealStopNow(TDateTime Now)
{
    if (RealStopTime == 0)
        RealStopTime = Now;
}
