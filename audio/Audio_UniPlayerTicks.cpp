// What the preview player's two timers do every 20 ms, its meters, its
// silence detector and its debug log.
#include "audio/Audio_UniPlayer.h"

#include "core/FormatSettings.h"
#include "core/Type_Functions.h"

#include <algorithm>
#include <cmath>

using enum TWaveMarkType;
namespace Ms = TDurationMsTypeHelper;

// What a mix-timer tick read under the lock, and what its report shows.
struct TUniPlayer::TTickReport
{
    // P is the play position with the mix correction added, O the wmOutMix value, M the mix
    // position and S the stop position. The steps and the log work on these copies, so both see
    // the same numbers even if playback moves on.
    TDurationMs P = 0;
    TDurationMs O = 0;
    TDurationMs M = 0;
    TDurationMs S = 0;
    QString MediaName;
    TPlayStatus Status = TPlayStatus::psStop;
    QString FadeText;
    bool Silence = false;
    bool HasMixer = false;
    TPlayStatus MixerStatus = TPlayStatus::psStop;
    TDurationMs MixerPos = 0;
};

namespace {

constexpr qint32 FullScale = 32768;
constexpr TDurationMs MinSilenceDelayMs = 100;

} // namespace

// --- position timer ------------------------------------------------------------

void TUniPlayer::PositionTimerTick()
{
    // Carries the result out of the locked block, so the event handlers run after this tick has
    // released FLock.
    bool SilenceChanged = false;
    {
        // A tick that finds the lock taken is dropped instead of waiting. Little is lost, because
        // ClockStep derives the position from an anchor time and does not add up ticks.
        const std::unique_lock Guard(FLock, std::try_to_lock);
        if (!Guard.owns_lock() || !FEnableTimers || FStatus == TPlayStatus::psStop || !IsLoaded())
            return;
        try {
            if (!FFileProp.IsUpdating) {
                // The inner try keeps a failure in the clock or volume step from costing this tick
                // its meter and silence steps.
                try {
                    if (FStatus == TPlayStatus::psPlay) {
                        ClockStep();
                        VolumeStep();
                    } else if (FStatus == TPlayStatus::psPause) {
                        // While paused the anchor moves along with the clock, so clock minus
                        // anchor stays equal to the position. At position 5000 and clock 90000 the
                        // anchor is 85000, and 20 ms later it is 85020, so resuming causes no
                        // jump.
                        FFileProp.StartTime_Stored = FEnv.ClockMs() - PositionMs();
                    }
                } catch (...) {
                    DebugLog(QStringLiteral("ERROR: SetPositionAndPlayMarks: ") +
                             ErrorMessage(std::current_exception()));
                }
            }
            if (FStatus == TPlayStatus::psPlay)
                MeterStep();
            if (IMixer()->GetStatus() != TPlayStatus::psLoad)
                SilenceChanged = SilenceStep();
        } catch (...) {
            DebugLog(QStringLiteral("ERROR: PositionTimer: ") +
                     ErrorMessage(std::current_exception()));
        }
    }
    if (SilenceChanged) {
        try {
            OnMainThread([this] { DoOnSilenceDetector(); });
        } catch (...) {
            DebugLog(QStringLiteral("ERROR: PositionTimer: ") +
                     ErrorMessage(std::current_exception()));
        }
    }
}

// Turns the time since the anchor into the play position, then moves the anchor to match what was
// accepted. With an anchor of 10000, a clock of 15020 and a previous position of 5000, T becomes
// 5020.
void TUniPlayer::ClockStep()
{
    const qint64 Anchor = FFileProp.StartTime_Stored;
    if (Anchor == TAudioFileProp::NotAnchored || !IMixer())
        return;
    const qint64 Now = FEnv.ClockMs();
    const TDurationMs Prev = FPrevPositionMs;
    TDurationMs T = std::max<TDurationMs>(Now - Anchor, 0);
    // A clock that stalled or leapt (the machine slept, a tick came late)
    // carries on from the last accepted position.
    if (T < Prev || T > Prev + ClockJumpMs)
        T = Prev;
    if (!IsMaxDuration()) {
        try {
            const TDurationMs B = std::max<TDurationMs>(IMixer()->GetPositionMs(), 0);
            // The back end can only pull the clock forward, by at most BackEndLeadMs; a position
            // behind the clock is ignored. For T = 5020, a back end at 4900 leaves 5020.
            T = std::clamp(B, T, T + BackEndLeadMs);
        } catch (...) {
            // The back end's view is only a check on the clock.
        }
    }
    FPrevPositionMs = T;
    // Anchoring anew makes a held or advanced position the base of the next tick. Without it the
    // same stall or lead would have to be corrected again each time.
    FFileProp.StartTime_Stored = Now - T;
    FFileProp.PositionMs = std::max<TDurationMs>(T, 0);
    if (T > 0)
        IsPlayed = true;
}

// Computes the volume afresh from the envelope at the current position, so changes of FMuted or
// FMaxVolumePercent take effect at the next playing tick. An envelope value of 80 with
// FMaxVolumePercent at 0.5 gives 40.
void TUniPlayer::VolumeStep()
{
    if (!IsLoaded() || FStatus == TPlayStatus::psStop)
        return;
    const double Envelope = double(FFileProp.VolumeMarks.GetMarkValue(PositionMs(), 0));
    qint32 V = qint32(std::clamp<double>(std::round(Envelope * FMaxVolumePercent), 0,
                                         double(WaveMarkVolumeMax)));
    if (FMuted)
        V = 0;
    FVolume = V;
    if (FMixerVersion != TUniMixerVersion::uniDirectShow) {
        IMixer()->SetVolume(V);
        return;
    }
    // The sound server's output takes an attenuation in hundredths of a decibel.
    IMixer()->SetVolume(V == 0 ? -10000
                               : qint32(std::trunc(2000 * std::log10(V / double(WaveMarkVolumeMax)))));
}

// FMeter follows the current level, while FMaxMeter only rises here and so keeps the peak.
void TUniPlayer::MeterStep()
{
    qint32 Levels[2] = {0, 0};
    IMixer()->GetMeter(Levels[0], Levels[1]);
    for (int Channel = 0; Channel < 2; ++Channel) {
        FMeter[Channel] = Levels[Channel];
        if (Levels[Channel] > FMaxMeter[Channel])
            FMaxMeter[Channel] = Levels[Channel];
    }
}

// Measures how long the level has stayed on the other side of the threshold and flips
// FSilenceDetected once the delay has passed. One timer serves both directions; its value is the
// clock time at which counting began, with 0 for not counting. Returns true only on a flip.
bool TUniPlayer::SilenceStep()
{
    if (FFileProp.IsUpdating)
        return false;
    const TSimpleFade &Fade = FFileProp.SimpleFade;
    const qint32 L = (FMeter[0] + FMeter[1]) / 2;
    // The threshold is a percentage of FullScale: 5 gives 1638.
    const qint32 H = qint32(std::round(Fade.GetValueSec(wmAutoVolume) * FullScale / 100));
    const bool Detected = FSilenceDetected;
    TDurationMs D = std::max(Fade.GetValue(wmAutoDelay), MinSilenceDelayMs);
    // The return of sound has a delay of its own if one is set; otherwise wmAutoDelay serves both
    // ways. Neither goes below MinSilenceDelayMs.
    if (Detected && Fade.GetValue(wmAutoDelayOn) > 0)
        D = std::max(Fade.GetValue(wmAutoDelayOn), MinSilenceDelayMs);

    const qint64 N0 = FEnv.ClockMs();
    const qint64 N1 = FEnv.ClockMs();
    const qint64 Previous = FLastMeasureTimeMs.exchange(N1);
    qint64 Timer = FSilenceDetectorTimeMs;
    // The comparison is strict both ways, so a level equal to the threshold never counts towards a
    // change. When the condition fails, the start time moves forward: with 300 ms counted, a 20 ms
    // tick shifts it by 40 and leaves 280. The limit of N1 keeps it out of the future.
    const bool Holds = Detected ? L > H : L < H;
    if (Holds && Timer == 0)
        Timer = N1;
    else if (!Holds && Timer != 0)
        // Sound in between winds the timer back at twice the time it lasted.
        Timer = std::min(Timer + 2 * (N0 - Previous), N1);
    bool Changed = false;
    // Also strict: with a delay of 100 and a start at 1000, a tick at 1100 does nothing and one at
    // 1120 flips the state. Clearing the timer lets the opposite condition start from nothing.
    if (Timer != 0 && Timer + D < N1) {
        FSilenceDetected = !Detected;
        Timer = 0;
        Changed = true;
    }
    FSilenceDetectorTimeMs = Timer;
    double Percent = Timer != 0 ? double(N1 - Timer) / double(D) : 0;
    // Uses the state after a possible flip, so the figure climbs to 1 as silence is confirmed and
    // sinks back to 0 as sound returns. With 1500 of 2000 ms counted it is 0.75 before detection
    // and 0.25 after.
    if (FSilenceDetected)
        Percent = 1 - Percent;
    FSilenceDetectorPercent = Percent;
    return Changed;
}

void TUniPlayer::ResetSilenceDetected()
{
    FSilenceDetected = false;
    FSilenceDetectorTimeMs = 0;
    FSilenceDetectorPercent = 0;
}

// Fires the event even if the value does not change, unlike ResetSilenceDetected, which fires
// none.
void TUniPlayer::SetSilenceDetected(bool Value)
{
    FSilenceDetected = Value;
    FSilenceDetectorTimeMs = 0;
    OnMainThread([this] { DoOnSilenceDetector(); });
}

void TUniPlayer::DoOnSilenceDetector()
{
    Fire(OnSilenceDetector);
}

// --- mix timer -----------------------------------------------------------------

void TUniPlayer::MixTimerTick()
{
    TTickReport Report;
    {
        const std::unique_lock Guard(FLock, std::try_to_lock);
        if (!Guard.owns_lock() || !FEnableTimers || FStatus != TPlayStatus::psPlay ||
            FFileProp.IsUpdating || !IsLoaded())
            return;
        const TAudioFileProp::TUpdating Reading(FFileProp);
        const TDurationMs Correction = std::max<TDurationMs>(FMixCorrectionMs, 0);
        // The correction makes the steps come early by that much. The last position accepted by
        // ClockStep is the lower limit.
        Report.P = std::max<TDurationMs>(PositionMs() + Correction, FPrevPositionMs);
        Report.O = FFileProp.MixFade.GetValue(wmOutMix);
        Report.M = FFileProp.MixPositionMs;
        Report.S = FFileProp.StopPositionMs;
        Report.MediaName = FMediaName;
        // The mixer is queried and the fade turned into text only for the log, which spares that
        // work on ordinary ticks.
        if (FUseDebugLog) {
            Report.Status = FStatus;
            Report.FadeText = FFileProp.SimpleFade.ToString();
            Report.Silence = FSilenceDetected;
            Report.HasMixer = true;
            Report.MixerStatus = IMixer()->GetStatus();
            Report.MixerPos = IMixer()->GetPositionMs();
        }
    }
    if (Report.P <= 0)
        return;
    try {
        MixTimerSteps(Report);
    } catch (...) {
        const std::exception_ptr Error = std::current_exception();
        DebugLog(QStringLiteral("ERROR: StopFadeMix: ") + ErrorMessage(Error));
        FEnv.LogError(Error, Report.MediaName);
        try {
            // A failed step ends playback. This call has its own try so that a failing Stop is
            // logged too and does not leave the timer tick.
            OnMainThread([this] { Stop(); });
        } catch (...) {
            DebugLog(QStringLiteral("ERROR: StopFadeMix: ") +
                     ErrorMessage(std::current_exception()));
        }
    }
}

void TUniPlayer::MixTimerSteps(const TTickReport &Report)
{
    const TDurationMs Preload = std::max<TDurationMs>(FPreloadMs, 0);
    // The earlier of the two mix points counts: with O = 180000, M = 175000 and a preload of 5000
    // ms, loading starts at 170000. The conditions below read the flags again, so a late tick can
    // preload, mix and stop in one pass.
    if (!FPreloaded && Report.P >= Ms::Minus(std::min(Report.O, Report.M), Preload)) {
        DebugTick(QStringLiteral("Preload"), Report);
        OnMainThread([this] { DoPreload(); });
    }
    // A wmOutMix value of 0 means no mix is started here. FMixed is set only after Mix() returns,
    // and from then on it blocks a second mix.
    if (FPreloaded && !FMixed && Report.O > 0 && Report.P >= Report.O && !FPauseOnEnd) {
        IsMixing = true;
        DebugTick(QStringLiteral("Mix"), Report);
        OnMainThread([this] { Mix(); });
        FMixed = true;
    }
    // A tick with the pause at the end pending goes on to it here, also when
    // it has passed the mix point.
    if ((FStopOnFadeOut || FPauseOnEnd) && Report.P >= Report.S) {
        // The pause wins when both flags are set.
        if (FPauseOnEnd) {
            DebugTick(QStringLiteral("PauseOnEnd"), Report);
            OnMainThread([this] { DoPauseOnEnd(); });
        } else {
            DebugTick(QStringLiteral("Stop"), Report);
            OnMainThread([this] { Stop(); });
        }
    }
}

void TUniPlayer::OnMainThread(const std::function<void()> &Work)
{
    TThreadTimer::Synchronize(Work);
}

// --- meters --------------------------------------------------------------------

qint32 TUniPlayer::GetMeter(int Channel, bool UseVolume) const
{
    // Channels are 0 and 1; any other reads as silence, which the decibel methods report as -91.
    if (Channel < 0 || Channel > 1)
        return 0;
    return qint32(std::trunc(FMeter[Channel] * (UseVolume ? VolumePercent() : 1.0)));
}

qint32 TUniPlayer::GetMaxMeter(int Channel, bool UseVolume) const
{
    if (Channel < 0 || Channel > 1)
        return 0;
    return qint32(std::trunc(FMaxMeter[Channel] * (UseVolume ? VolumePercent() : 1.0)));
}

namespace {
double ToDb(qint32 Value)
{
    // The floor keeps the logarithm away from 0. The scale has a step there: 10 gives about -70.3,
    // 9 gives -91. Half of FullScale is about -6.
    return Value > 9 ? 20 * std::log10(Value / double(FullScale)) : -91;
}
} // namespace

double TUniPlayer::GetMeterDb(int Channel, bool UseVolume) const
{
    return ToDb(GetMeter(Channel, UseVolume));
}

double TUniPlayer::GetMaxMeterDb(int Channel, bool UseVolume) const
{
    return ToDb(GetMaxMeter(Channel, UseVolume));
}

// --- debug log -----------------------------------------------------------------

QStringList TUniPlayer::DebugList() const
{
    // Returns a copy made under FDebugLock. The log has its own lock because ticks write to it
    // while they hold FLock.
    const std::lock_guard Guard(FDebugLock);
    return FDebugList;
}

void TUniPlayer::ClearDebugLog()
{
    const std::lock_guard Guard(FDebugLock);
    FDebugList.clear();
}

void TUniPlayer::DebugLog(const QString &Text)
{
    DebugLogLines({Text});
}

// The first line carries the time, the others blanks of its width.
void TUniPlayer::DebugLogLines(const QStringList &Lines)
{
    if (!FUseDebugLog || Lines.isEmpty())
        return;
    const QString Time =
        FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), FEnv.Now(), StorageFormatSettings());
    const QString Blank(Time.size(), u' ');
    // Held for the whole block, so lines from another thread cannot land between those of one
    // event.
    const std::lock_guard Guard(FDebugLock);
    for (qsizetype I = 0; I < Lines.size(); ++I)
        FDebugList << (I == 0 ? Time : Blank) + QStringLiteral(" | ") + Lines[I];
}

void TUniPlayer::DebugTick(const QString &Event, const TTickReport &Report)
{
    if (!FUseDebugLog)
        return;
    QStringList Lines{
        QStringLiteral("[") + Event + QStringLiteral("]: ") + Report.MediaName,
        QStringLiteral("  PlayPos=") + Ms::ToString(Report.P),
        QStringLiteral("  MixPos=") + Ms::ToString(Report.O),
        QStringLiteral("  DeltaPos=") + Ms::ToString(Report.P - Report.O),
        QStringLiteral("  MixPosition=") + Ms::ToString(Report.M),
        QStringLiteral("  StopPosition=") + Ms::ToString(Report.S),
        QStringLiteral("  Status=") + TPlayStatusTypeHelper::ToString(Report.Status),
        QStringLiteral("  Fade=") + Report.FadeText,
        QStringLiteral("  Silence=") + TBooleanTypeHelper::ToString(Report.Silence),
    };
    // False if the log was switched on after the snapshot was taken; the mixer lines are then left
    // out.
    if (Report.HasMixer) {
        Lines << QStringLiteral("  MixerStatus=") + TPlayStatusTypeHelper::ToString(Report.MixerStatus)
              << QStringLiteral("  MixerPos=") + Ms::ToString(Report.MixerPos);
    }
    DebugLogLines(Lines);
}
