#pragma once
// The preview player: plays one media item through the output back end its
// name calls for, applies the item's fade as a volume envelope every 20 ms,
// keeps the play position on a monotonic clock checked against the back end,
// and stops (or mixes, preloads, pauses) by itself at the points of the fade.
//
// Threads: two timers tick on threads of their own. The player's lock keeps
// them apart from the main thread's operations: a tick that finds it taken
// does nothing, so a tick never sees the marks half rebuilt. Every event and
// status change a tick causes runs on the main thread, the tick waiting for
// it without holding the lock.
#include "audio/Audio_FileProp.h"
#include "audio/Audio_MixerDevice.h"
#include "audio/Audio_MixerInterface.h"
#include "audio/Audio_PlayStatus.h"
#include "core/ThreadTimer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

enum class TUniPlayerMediaType
{
    dsmFile,
    dsmMixer,
    dsmRelay,
    dsmURL
};

enum class TUniMixerVersion
{
    uniNone,
    uniDirectShow,
    uniBass,
    uniBassRelay,
    uniVolumeMixer,
    // The BASS back end's object, playing a network stream.
    uniStream
};

struct TFileInfo
{
    qint32 BitsPerSample = 0;
    qint32 BlockAlign = 0;
    // The only field the player fills.
    TDurationMs DurationMs = 0;
    qint32 NumChannels = 0;
    qint32 SamplesPerSec = 0;
};

// What the player takes from its surroundings; tests replace any of it.
struct TUniPlayerEnvironment
{
    // Milliseconds of a monotonic clock: the play clock and the silence
    // detector run on it.
    std::function<qint64()> ClockMs;
    // The local date and time: start and stop times, debug log lines.
    std::function<TDateTime()> Now;
    // A new back end of the kind (uniStream is never asked: it shares the
    // BASS object); nullptr when none can be had.
    std::function<TMixerInterfacePtr(TUniMixerVersion)> MakeMixer;
    std::function<bool()> BassLoaded;
    std::function<bool(const QString &)> BassFile;
    // Writes a failure of the mix timer to the error log, without a window.
    std::function<void(std::exception_ptr Error, const QString &Detail)> LogError;
    // False: the timers never tick by themselves; the owner calls
    // PositionTimerTick and MixTimerTick.
    bool OwnTicks = true;

    // The program's clocks, back ends and error log.
    static TUniPlayerEnvironment System();
};

namespace TUniPlayerMediaTypeHelper {
// By the name's start, ignoring case: "mixer://", "relay://", "http" (so
// "https" too), in this order; anything else is a file.
TUniPlayerMediaType FromMediaName(const QString &AMediaName);
} // namespace TUniPlayerMediaTypeHelper

class TUniPlayer
{
public:
    using TEvent = std::function<void(TUniPlayer *Sender)>;

    static constexpr int TimerIntervalMs = 20;
    // How far the play clock may run from the last accepted position before
    // it is re-anchored there, and how far the back end may lead it.
    static constexpr TDurationMs ClockJumpMs = 1000;
    static constexpr TDurationMs BackEndLeadMs = 250;

    explicit TUniPlayer(TUniPlayerEnvironment AEnvironment = TUniPlayerEnvironment::System());
    ~TUniPlayer();
    TUniPlayer(const TUniPlayer &) = delete;
    TUniPlayer &operator=(const TUniPlayer &) = delete;

    // --- operations ---------------------------------------------------------
    // An empty name loads nothing. Raises the language texts
    // "Error.NoSoundDevices", "Error.FileNotFound", "Error.ZeroFileSize", or
    // what the back end raised; the player is then unloaded.
    void LoadMedia(const QString &AMediaName);
    void CloseMedia();
    // A negative start plays from the beginning, the position reading -1
    // until the first tick.
    void Play(TDurationMs AStartPositionMs);
    void Pause();
    void UnPause();
    void Stop();
    void SetPositionMs(TDurationMs Value);
    void Prepare(TDurationMs APositionMs);
    void RestartMedia();
    // The envelope restarts from the current position.
    void FadeIn();
    // The stop fade from the current position; with AMix the mix event fires
    // again at its mix point.
    void FadeOut(bool AMix);
    void Mix();
    // Neither the preload nor the mix event fires for this playback.
    void DisableOnMix();
    void ResetMixState();
    void ResetSilenceDetected();
    void SetSilenceDetected(bool Value);
    void DoOnSilenceDetector();
    void SetupMixer();
    void SetRealMixerDevice();
    void CreateMixerBass();
    void ClearDebugLog();

    // What the position timer does every 20 ms.
    void PositionTimerTick();
    // What the mix timer does every 20 ms.
    void MixTimerTick();

    // --- queries ------------------------------------------------------------
    bool IsLoaded() const;
    bool IsValidMixer() const { return IMixer() != nullptr; }
    bool IsStream() const { return FMediaType == TUniPlayerMediaType::dsmURL; }
    bool IsMaxDuration() const;
    TDurationMs FileDurationMs() const { return FFileDurationMs; }
    TFileInfo FileInfo() const
    {
        TFileInfo Result;
        Result.DurationMs = FFileDurationMs;
        return Result;
    }
    TMixerMeta &Meta();
    TPlayStatus MixerStatus() const;
    TSimpleFade GetSimpleFade() const;
    // Ignored while a fade-out or mix is under way.
    void SetSimpleFade(const TSimpleFade &Value);
    TSimpleFade GetMixFade() const;
    TDurationMs GetMixPositionMs() const { return FFileProp.MixPositionMs; }
    TDateTime GetRealStartTime() const { return FFileProp.RealStartTime; }
    TDateTime GetRealStopTime() const { return FFileProp.RealStopTime; }
    TDurationMs BackPositionMs() const { return DurationMs() - PositionMs(); }
    double BackPositionSec() const { return BackPositionMs() / 1000.0; }
    // Peaks on the 16-bit scale, scaled by the volume with UseVolume.
    qint32 GetMeter(int Channel, bool UseVolume) const;
    qint32 GetMaxMeter(int Channel, bool UseVolume) const;
    double GetMeterDb(int Channel, bool UseVolume) const;
    double GetMaxMeterDb(int Channel, bool UseVolume) const;
    double VolumePercent() const { return Volume() / 100000.0; }

    // --- properties ---------------------------------------------------------
    bool AutoCloseFile() const { return FAutoCloseFile; }
    void SetAutoCloseFile(bool Value) { FAutoCloseFile = Value; }
    qint32 BufferMs() const { return FBufferMs; }
    void SetBufferMs(qint32 Value) { FBufferMs = Value; }
    QStringList DebugList() const;
    const TMixerDevice &Device() const { return FDevice; }
    void SetDevice(const TMixerDevice *Value);
    int DeviceIndex() const;
    void SetDeviceIndex(int Value);
    const TMixerDevices &Devices() const { return FDevices; }
    QString DirectShowTypes() const { return FDirectShowTypes; }
    void SetDirectShowTypes(const QString &Value) { FDirectShowTypes = Value; }
    TDateTime Duration() const { return DurationMs() / 86400000.0; }
    TDurationMs DurationMs() const { return FFileProp.DurationMs; }
    double DurationSec() const { return DurationMs() / 1000.0; }
    TDurationMs FixedDurationMs() const { return FFixedDurationMs; }
    void SetFixedDurationMs(TDurationMs Value) { FFixedDurationMs = Value; }
    double IntroSec() const { return FIntroMs / 1000.0; }
    void SetIntroSec(double Value);
    double OutroSec() const { return FOutroMs / 1000.0; }
    void SetOutroSec(double Value);
    double IntroLeftSec() const;
    double OutroLeftSec() const;
    bool IsMixed() const { return FMixed; }
    void SetIsMixed(bool Value) { FMixed = Value; }
    bool IsPreloaded() const { return FPreloaded; }
    void SetIsPreloaded(bool Value) { FPreloaded = Value; }
    bool IsSilenceDetected() const { return FSilenceDetected; }
    double MaxVolumePercent() const { return FMaxVolumePercent; }
    void SetMaxVolumePercent(double Value) { FMaxVolumePercent = Value; }
    QString MediaName() const { return FMediaName; }
    TUniPlayerMediaType MediaType() const { return FMediaType; }
    TDurationMs MixCorrectionMs() const { return FMixCorrectionMs; }
    void SetMixCorrectionMs(TDurationMs Value) { FMixCorrectionMs = Value; }
    TUniMixerVersion MixerVersion() const { return FMixerVersion; }
    void SetMixerVersion(TUniMixerVersion Value);
    bool Muted() const { return FMuted; }
    void SetMuted(bool Value) { FMuted = Value; }
    bool PauseOnEnd() const { return FPauseOnEnd; }
    void SetPauseOnEnd(bool Value) { FPauseOnEnd = Value; }
    TDateTime Position() const { return PositionMs() / 86400000.0; }
    TDurationMs PositionMs() const { return FFileProp.PositionMs; }
    double PositionSec() const { return PositionMs() / 1000.0; }
    void SetPositionSec(double Value);
    TDurationMs PreloadMs() const { return FPreloadMs; }
    void SetPreloadMs(TDurationMs Value) { FPreloadMs = Value; }
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority Value) { FPriority = Value; }
    double SilenceDetectorPercent() const { return FSilenceDetectorPercent; }
    TDurationMs StartPositionMs() const { return FStartPositionMs; }
    void SetStartPositionMs(TDurationMs Value) { FStartPositionMs = Value; }
    TPlayStatus Status() const { return FStatus; }
    bool StopOnFadeOut() const { return FStopOnFadeOut; }
    void SetStopOnFadeOut(bool Value) { FStopOnFadeOut = Value; }
    bool UseClearDSPSamples() const { return FUseClearDSPSamples; }
    void SetUseClearDSPSamples(bool Value) { FUseClearDSPSamples = Value; }
    bool UseDebugLog() const { return FUseDebugLog; }
    void SetUseDebugLog(bool Value) { FUseDebugLog = Value; }
    qint32 Volume() const { return FVolume; }
    // The timers, for their names and state.
    const TThreadTimers &Timers() const { return *FTimers; }
    // Whether the timers are meant to tick (they do on their own only with
    // the environment's OwnTicks).
    bool TimersEnabled() const { return FTimersWanted; }

    // Relay lines go to the BASS relay while BASS is loaded.
    std::atomic<bool> BassRelay{true};
    // A fade-out or mix is under way.
    std::atomic<bool> IsMixing{false};
    // The position has passed 0 in this playback.
    std::atomic<bool> IsPlayed{false};

    // Handed every block the back end plays, on the back end's thread.
    TAudioBufferCallBack GetOnAudioBuffer() const;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value);

    // --- events (the player as sender) --------------------------------------
    TEvent OnDestroy;
    TEvent OnMix;
    TEvent OnPause;
    TEvent OnPauseOnEnd;
    TEvent OnPlay;
    TEvent OnPreloadNext;
    TEvent OnSilenceDetector;
    TEvent OnStatusChanged;
    TEvent OnStop;
    TEvent OnUnPause;

private:
    class TSuspendTimers;
    struct TTickReport;

    TUniPlayerEnvironment FEnv;
    mutable std::recursive_mutex FLock;
    TAudioFileProp FFileProp;
    QString FMediaName;
    // What the back end called the media right after loading it: the volume
    // mixer answers a name in its own form.
    QString FLoadedMixerName;
    TUniPlayerMediaType FMediaType = TUniPlayerMediaType::dsmFile;
    TMixerInterfacePtr FIMixer;
    TMixerInterfacePtr FIMixerBass;
    TMixerInterfacePtr FIMixerBassRelay;
    TMixerInterfacePtr FIMixerDirectShow;
    TMixerInterfacePtr FIMixerVolume;
    TUniMixerVersion FMixerVersion = TUniMixerVersion::uniNone;
    TMixerDevice FDevice;
    TMixerDevices FDevices;
    std::atomic<TDurationMs> FFileDurationMs{0};
    std::unique_ptr<TThreadTimers> FTimers;
    TThreadTimer *FMixTimer = nullptr;
    TThreadTimer *FPositionTimer = nullptr;
    std::atomic<bool> FEnableTimers{true};
    std::array<std::atomic<qint32>, 2> FMeter{};
    std::array<std::atomic<qint32>, 2> FMaxMeter{};
    std::atomic<bool> FSilenceDetected{false};
    std::atomic<qint64> FSilenceDetectorTimeMs{0};
    std::atomic<qint64> FLastMeasureTimeMs{0};
    std::atomic<double> FSilenceDetectorPercent{0};
    std::atomic<TDurationMs> FPrevPositionMs{0};
    std::atomic<bool> FPreloaded{false};
    std::atomic<bool> FMixed{false};
    std::atomic<TPlayStatus> FStatus{TPlayStatus::psStop};
    TMixerMeta FEmptyMeta;
    mutable std::mutex FDebugLock;
    QStringList FDebugList;
    mutable std::mutex FCallBackLock;
    TAudioBufferCallBack FOnAudioBuffer;
    std::atomic<bool> FTimersWanted{false};

    std::atomic<bool> FAutoCloseFile{false};
    std::atomic<qint32> FBufferMs{1000};
    QString FDirectShowTypes;
    std::atomic<TDurationMs> FFixedDurationMs{0};
    std::atomic<TDurationMs> FIntroMs{0};
    std::atomic<TDurationMs> FOutroMs{0};
    std::atomic<double> FMaxVolumePercent{1.0};
    std::atomic<TDurationMs> FMixCorrectionMs{0};
    std::atomic<bool> FMuted{false};
    std::atomic<bool> FPauseOnEnd{false};
    std::atomic<TDurationMs> FPreloadMs{0};
    std::atomic<TThreadPriority> FPriority{TThreadPriority::tpNormal};
    std::atomic<TDurationMs> FStartPositionMs{0};
    std::atomic<bool> FStopOnFadeOut{true};
    std::atomic<bool> FUseClearDSPSamples{false};
    std::atomic<bool> FUseDebugLog{false};
    std::atomic<qint32> FVolume{0};

    IMixerInterface *IMixer() const { return FIMixer.get(); }
    TMixerInterfacePtr &CachedMixer(TUniMixerVersion Value);
    TUniMixerVersion ChooseMixer() const;
    void LoadMediaImpl();
    void CheckMediaFile() const;
    void SetTimersEnabled(bool Value);
    void SetStatus(TPlayStatus Value, bool Notify = true);
    void Fire(const TEvent &Event);
    void ResetPlayState();
    void CreatePlayMarks(TDurationMs CurPosition);
    void ApplyPosition(TDurationMs Value);
    void DoPreload();
    void DoPauseOnEnd();
    qint32 InternalAudioBuffer(void *Data, quint32 Size, WAVEFORMATEX &WaveFormat);

    // Tick steps; the caller holds the lock.
    void ClockStep();
    void VolumeStep();
    void MeterStep();
    // True when the silence flag changed and its event is due.
    bool SilenceStep();
    // Runs on the main thread and waits; the lock must not be held.
    void OnMainThread(const std::function<void()> &Work);
    void MixTimerSteps(const TTickReport &Report);

    static QString ErrorMessage(std::exception_ptr Error);
    void DebugLog(const QString &Text);
    void DebugLogLines(const QStringList &Lines);
    void DebugTick(const QString &Event, const TTickReport &Report);
};
