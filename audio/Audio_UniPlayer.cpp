/*
 * Plays one media item at a time through a back end picked from the item's name. LoadMedia closes
 * what was loaded, chooses and sets up the back end, and reads the duration that the fade marks
 * are built from; playing, seeking and fading then act on that back end and on the marks. The
 * recursive lock lets these operations call one another and lets event handlers call back in on
 * the same thread. Position, clock anchor and marks live together in FFileProp, while FPreloaded
 * and FMixed keep the preload and mix events from firing twice in one playback. ResetMixState arms
 * both again, and has to run before new play marks can be built.
 */
#include "audio/Audio_UniPlayer.h"

#include "audio/Audio_BassDll.h"
#include "audio/Audio_BassMixer.h"
#include "audio/Audio_BassRelayMixer.h"
#include "audio/Audio_DirectShowMixer.h"
#include "audio/Audio_VolumeMixer.h"
#include "audio/Class_InfoData.h"
#include "core/Exception.h"
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "framework/Exception_Functions.h"

#include <QFileInfo>

#include <chrono>

using enum TWaveMarkType;
namespace Ms = TDurationMsTypeHelper;

namespace {

TMixerInterfacePtr MakeSystemMixer(TUniMixerVersion Value)
{
    switch (Value) {
    case TUniMixerVersion::uniDirectShow:
        return std::make_shared<TDirectShowMixer>();
    case TUniMixerVersion::uniBass:
    case TUniMixerVersion::uniStream:
        return std::make_shared<TBassMixer>();
    case TUniMixerVersion::uniBassRelay:
        return std::make_shared<TBassRelayMixer>();
    case TUniMixerVersion::uniVolumeMixer:
        return std::make_shared<TAudioVolumeMixer>();
    case TUniMixerVersion::uniNone:
        break;
    }
    return nullptr;
}

// SetMixerVersion refuses these kinds while BASS is not loaded, leaving the player without a back
// end.
bool NeedsBass(TUniMixerVersion Value)
{
    return Value == TUniMixerVersion::uniBass || Value == TUniMixerVersion::uniStream ||
           Value == TUniMixerVersion::uniBassRelay;
}

// Fills what the caller left empty with the program's own.
void Complete(TUniPlayerEnvironment &Env)
{
    // A caller may replace a single function, say the clock, and still get a full set. OwnTicks is
    // not touched: a bool has no empty state to detect.
    const TUniPlayerEnvironment System = TUniPlayerEnvironment::System();
    if (!Env.ClockMs)
        Env.ClockMs = System.ClockMs;
    if (!Env.Now)
        Env.Now = System.Now;
    if (!Env.MakeMixer)
        Env.MakeMixer = System.MakeMixer;
    if (!Env.BassLoaded)
        Env.BassLoaded = System.BassLoaded;
    if (!Env.BassFile)
        Env.BassFile = System.BassFile;
    if (!Env.LogError)
        Env.LogError = System.LogError;
}

} // namespace

TUniPlayerEnvironment TUniPlayerEnvironment::System()
{
    TUniPlayerEnvironment Env;
    // A steady clock does not jump when the system time is changed; the play position is computed
    // as a difference against it.
    Env.ClockMs = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    // Milliseconds over the milliseconds of a day give days: 129,600,000 becomes 1.5.
    Env.Now = [] { return TSysUtil::GetTimeMSec() / 86400000.0; };
    Env.MakeMixer = &MakeSystemMixer;
    Env.BassLoaded = &IsBassLoaded;
    Env.BassFile = &IsBassFile;
    Env.LogError = [](std::exception_ptr Error, const QString &Detail) {
        ExceptionUtil().Details(Detail);
        ExceptionUtil().Log(Error);
    };
    return Env;
}

TUniPlayerMediaType TUniPlayerMediaTypeHelper::FromMediaName(const QString &AMediaName)
{
    static const std::pair<QLatin1StringView, TUniPlayerMediaType> Starts[] = {
        {QLatin1StringView("mixer://"), TUniPlayerMediaType::dsmMixer},
        {QLatin1StringView("relay://"), TUniPlayerMediaType::dsmRelay},
        {QLatin1StringView("http"), TUniPlayerMediaType::dsmURL},
    };
    for (const auto &[Start, Type] : Starts)
        if (AMediaName.startsWith(Start, Qt::CaseInsensitive))
            return Type;
    // An empty name ends here as well; ChooseMixer tests for it before it looks at the type.
    return TUniPlayerMediaType::dsmFile;
}

// Holds the lock and keeps the ticks idle for the life of a public operation.
class TUniPlayer::TSuspendTimers
{
public:
    explicit TSuspendTimers(TUniPlayer &APlayer)
        : FPlayer(APlayer), FGuard(APlayer.FLock), FWas(APlayer.FEnableTimers.exchange(false))
    {
    }
    // The body runs before the members are destroyed, so the flag is restored while the lock is
    // still held. In a nested use FWas is false, which keeps the ticks idle until the outermost
    // operation ends.
    ~TSuspendTimers() { FPlayer.FEnableTimers = FWas; }
    TSuspendTimers(const TSuspendTimers &) = delete;
    TSuspendTimers &operator=(const TSuspendTimers &) = delete;

private:
    // Members are initialised in this order, whatever the constructor's list says: the lock must
    // be taken before the flag is exchanged, so FWas has to stay below FGuard.
    TUniPlayer &FPlayer;
    std::lock_guard<std::recursive_mutex> FGuard;
    bool FWas;
};

TUniPlayer::TUniPlayer(TUniPlayerEnvironment AEnvironment) : FEnv(std::move(AEnvironment))
{
    // Later code calls the environment's functions without testing them, so the gaps are filled
    // first.
    Complete(FEnv);
    FTimers = std::make_unique<TThreadTimers>();
    FMixTimer = FTimers->NewTimer(QStringLiteral("TUniPlayer.FMixTimer"), false, TimerIntervalMs,
                                  [this](QObject *) { MixTimerTick(); });
    FPositionTimer =
        FTimers->NewTimer(QStringLiteral("TUniPlayer.FPositionTimer"), false, TimerIntervalMs,
                          [this](QObject *) { PositionTimerTick(); }, true);
    FDebugList << QString(50, u'=');
}

TUniPlayer::~TUniPlayer()
{
    // An exception that left a destructor would end the program.
    try {
        Fire(OnDestroy);
        // Needs FTimers, so it precedes their reset. If something is still playing, the Stop
        // inside it raises the preload, mix and stop events even now.
        CloseMedia();
    } catch (...) {
        // Going away regardless.
    }
    // A tick may be waiting for the main thread: the timers go first, while
    // everything that tick may touch still exists.
    FTimers.reset();
    std::lock_guard Guard(FLock);
    // The back ends go with their threads before anything their buffer
    // callback reaches.
    for (TMixerInterfacePtr *Mixer :
         {&FIMixerBass, &FIMixerBassRelay, &FIMixerDirectShow, &FIMixerVolume, &FIMixer}) {
        // The buffer callback captures this player. FIMixer shares its object with one of the
        // cached pointers, so that object is released only after both are reset.
        if (*Mixer)
            (*Mixer)->SetOnAudioBuffer({});
        Mixer->reset();
    }
}

// --- back ends -----------------------------------------------------------------

TMixerInterfacePtr &TUniPlayer::CachedMixer(TUniMixerVersion Value)
{
    // Returns the slot itself so that the caller can fill it. uniNone would land on the DirectShow
    // slot, but SetMixerVersion returns before asking for it.
    switch (Value) {
    case TUniMixerVersion::uniBass:
    case TUniMixerVersion::uniStream:
        return FIMixerBass;
    case TUniMixerVersion::uniBassRelay:
        return FIMixerBassRelay;
    case TUniMixerVersion::uniVolumeMixer:
        return FIMixerVolume;
    default:
        return FIMixerDirectShow;
    }
}

void TUniPlayer::SetMixerVersion(TUniMixerVersion Value)
{
    const std::lock_guard Guard(FLock);
    // Asking for the kind already in use changes nothing; uniNone goes on, to drop the current
    // back end.
    if (Value != TUniMixerVersion::uniNone && Value == FMixerVersion)
        return;
    // The outgoing back end stays cached and would go on calling this player. The callback is set
    // again by SetupMixer, which therefore has to follow a change of back end.
    if (FIMixer)
        FIMixer->SetOnAudioBuffer({});
    // Cleared before the checks below, so that each early return leaves a consistent state: no
    // back end and uniNone.
    FIMixer.reset();
    FMixerVersion = TUniMixerVersion::uniNone;
    if (Value == TUniMixerVersion::uniNone)
        return;
    if (NeedsBass(Value) && !FEnv.BassLoaded())
        return;
    TMixerInterfacePtr &Cached = CachedMixer(Value);
    if (!Cached)
        Cached = FEnv.MakeMixer(Value == TUniMixerVersion::uniStream ? TUniMixerVersion::uniBass
                                                                     : Value);
    if (!Cached)
        return;
    FIMixer = Cached;
    FMixerVersion = Value;
    // Device indexes refer to this list, so they are meaningful for the current back end only.
    FDevices.Assign(*FIMixer->GetDevices(), true);
}

void TUniPlayer::CreateMixerBass()
{
    // Fills the cache without selecting the back end; a later SetMixerVersion finds the object
    // there.
    const std::lock_guard Guard(FLock);
    if (!FIMixerBass && FEnv.BassLoaded())
        FIMixerBass = FEnv.MakeMixer(TUniMixerVersion::uniBass);
}

TUniMixerVersion TUniPlayer::ChooseMixer() const
{
    if (FMediaName.isEmpty())
        return TUniMixerVersion::uniNone;
    switch (FMediaType) {
    case TUniPlayerMediaType::dsmFile:
        // A listed extension goes to DirectShow even if BASS could play the file. BassFile is
        // asked last, and only with BASS loaded.
        return TExtension::FileIn(FMediaName, FDirectShowTypes) || !FEnv.BassLoaded() ||
                       !FEnv.BassFile(FMediaName)
                   ? TUniMixerVersion::uniDirectShow
                   : TUniMixerVersion::uniBass;
    case TUniPlayerMediaType::dsmMixer:
        return TUniMixerVersion::uniVolumeMixer;
    case TUniPlayerMediaType::dsmRelay:
        return BassRelay && FEnv.BassLoaded() ? TUniMixerVersion::uniBassRelay
                                              : TUniMixerVersion::uniDirectShow;
    case TUniPlayerMediaType::dsmURL:
        // Not checked for BASS here: without it SetMixerVersion selects nothing and LoadMedia
        // returns without an error.
        return TUniMixerVersion::uniStream;
    }
    return TUniMixerVersion::uniNone;
}

void TUniPlayer::SetDevice(const TMixerDevice *Value)
{
    if (!Value)
        return;
    const std::lock_guard Guard(FLock);
    // Remembered even with no back end present; SetupMixer applies it at the next load.
    FDevice.Assign(*Value);
    SetRealMixerDevice();
}

int TUniPlayer::DeviceIndex() const
{
    const std::lock_guard Guard(FLock);
    return FDevices.IndexOfDevice(&FDevice, false);
}

void TUniPlayer::SetDeviceIndex(int Value)
{
    const std::lock_guard Guard(FLock);
    if (Value >= 0 && Value < FDevices.Count())
        SetDevice(FDevices.Items(Value));
}

void TUniPlayer::SetRealMixerDevice()
{
    const std::lock_guard Guard(FLock);
    if (!IMixer())
        return;
    // If this back end's list has no match, its device is left alone and FDevice keeps the wish
    // for a back end that does.
    if (const TMixerDevice *Found = FDevices.FindDevice(&FDevice, true, true))
        IMixer()->SetDevice(Found);
}

void TUniPlayer::SetupMixer()
{
    const std::lock_guard Guard(FLock);
    if (!IMixer())
        return;
    // Runs at each load because SetMixerVersion takes the callback away. Buffer length and
    // priority are handed over here too: their setters merely store the value, so a change waits
    // for the next SetupMixer.
    IMixer()->SetOnAudioBuffer([this](void *Data, quint32 Size, WAVEFORMATEX &WaveFormat) {
        return InternalAudioBuffer(Data, Size, WaveFormat);
    });
    IMixer()->SetBufferMs(FBufferMs);
    IMixer()->SetPriority(FPriority);
    SetRealMixerDevice();
}

void TUniPlayer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    // A lock of its own, so that the audio thread does not wait for an operation holding FLock.
    const std::lock_guard Guard(FCallBackLock);
    FOnAudioBuffer = Value;
}

TAudioBufferCallBack TUniPlayer::GetOnAudioBuffer() const
{
    const std::lock_guard Guard(FCallBackLock);
    return FOnAudioBuffer;
}

qint32 TUniPlayer::InternalAudioBuffer(void *Data, quint32 Size, WAVEFORMATEX &WaveFormat)
{
    // Works on a copy, so the callback runs with no lock held and may itself replace the callback.
    const TAudioBufferCallBack CallBack = GetOnAudioBuffer();
    if (!CallBack)
        return qint32(Size);
    try {
        // An exception must not escape into the back end's thread; it is logged and the block is
        // reported at its full size, as with no callback.
        return CallBack(Data, Size, WaveFormat);
    } catch (...) {
        DebugLog(QStringLiteral("ERROR: OnInternalAudioBuffer: ") +
                 ErrorMessage(std::current_exception()));
        return qint32(Size);
    }
}

// --- loading -------------------------------------------------------------------

void TUniPlayer::LoadMedia(const QString &AMediaName)
{
    const TSuspendTimers Suspend(*this);
    // When Play reloads, AMediaName is a reference to FMediaName itself. It survives this call
    // because CloseMedia leaves the name alone when nothing is loaded.
    CloseMedia();
    DebugLog(QStringLiteral("LoadMedia: ") + AMediaName);
    FMediaName = AMediaName;
    // With this empty IsLoaded answers false, so a load that fails before LoadMediaImpl stores a
    // new name leaves the player unloaded.
    FLoadedMixerName.clear();
    FMediaType = TUniPlayerMediaTypeHelper::FromMediaName(AMediaName);
    SetMixerVersion(ChooseMixer());
    if (!IMixer())
        return;
    if (!FDevices.HasReal())
        throw Exception(Hooks::GetVar(QStringLiteral("Error.NoSoundDevices")));
    if (FMediaType == TUniPlayerMediaType::dsmFile)
        CheckMediaFile();
    try {
        LoadMediaImpl();
    } catch (...) {
        // Only a file that BASS failed on gets a second try, with DirectShow; a failure there goes
        // to the caller.
        if (FMediaType != TUniPlayerMediaType::dsmFile || FMixerVersion != TUniMixerVersion::uniBass)
            throw;
        SetMixerVersion(TUniMixerVersion::uniDirectShow);
        LoadMediaImpl();
    }
    DebugLog(QStringLiteral("Duration: ") + Ms::ToString(FFileDurationMs));
    SetTimersEnabled(true);
}

void TUniPlayer::CheckMediaFile() const
{
    const QFileInfo Info(FMediaName);
    // False for a folder too, which is then reported as not found.
    if (!Info.isFile())
        throw Exception(Hooks::GetVar(QStringLiteral("Error.FileNotFound")));
    if (TFileUtil::GetSize(FMediaName) == 0)
        throw Exception(Hooks::GetVar(QStringLiteral("Error.ZeroFileSize")));
}

void TUniPlayer::LoadMediaImpl()
{
    try {
        // Reached when the retry with DirectShow could not get a back end.
        if (!IMixer())
            throw Exception(QStringLiteral("Mixer is not set"));
        SetupMixer();
        IMixer()->LoadMedia(FMediaName);
        FLoadedMixerName = IMixer()->GetMediaName();
        TDurationMs Duration = IMixer()->GetDurationMs();
        // For a file the back end gives no length for, the length is read from the file, in
        // seconds: 12.5 becomes 12500.
        if (FMediaType == TUniPlayerMediaType::dsmFile && Duration == 0)
            Duration = TDurationMs(GetFileDurationSec(FMediaName, false) * 1000);
        FFileDurationMs = Duration;
        // Uses FFileDurationMs, so it must come after the assignment above.
        CreatePlayMarks(0);
    } catch (...) {
        DebugLog(QStringLiteral("ERROR: LoadMediaImpl: ") + ErrorMessage(std::current_exception()));
        throw;
    }
}

bool TUniPlayer::IsLoaded() const
{
    const std::lock_guard Guard(FLock);
    // If the back end has since closed or changed its media and answers another name, the player
    // counts as unloaded, and Play loads again.
    return !FMediaName.isEmpty() && IMixer() && !FLoadedMixerName.isEmpty() &&
           IMixer()->GetMediaName() == FLoadedMixerName;
}

bool TUniPlayer::IsMaxDuration() const
{
    // Looks at the file's own length; a fixed duration set by the owner does not change the
    // answer.
    return Ms::IsUnknown(FFileDurationMs);
}

void TUniPlayer::CloseMedia()
{
    const std::lock_guard Guard(FLock);
    if (!IsLoaded())
        return;
    DebugLog(QStringLiteral("CloseMedia: ") + FMediaName);
    // Cleared before Stop, so a handler of the stop events that calls Play finds no media and gets
    // nothing started. Stop itself needs only the back end, not the name.
    FMediaName.clear();
    SetTimersEnabled(false);
    Stop();
    IMixer()->CloseMedia();
    FLoadedMixerName.clear();
}

void TUniPlayer::SetTimersEnabled(bool Value)
{
    // Recorded even when the owner does the ticking, so that TimersEnabled still tells whether
    // ticks are wanted.
    FTimersWanted = Value;
    if (FEnv.OwnTicks)
        FTimers->SetEnabled(Value);
}

// --- playing -------------------------------------------------------------------

void TUniPlayer::SetStatus(TPlayStatus Value, bool Notify)
{
    // The exchange yields the old status, so setting the same one again raises no event.
    if (FStatus.exchange(Value) != Value && Notify)
        Fire(OnStatusChanged);
}

void TUniPlayer::Fire(const TEvent &Event)
{
    if (Event)
        Event(this);
}

void TUniPlayer::ResetPlayState()
{
    ResetSilenceDetected();
    for (int Channel = 0; Channel < 2; ++Channel) {
        FMeter[Channel] = 0;
        FMaxMeter[Channel] = 0;
    }
    FPrevPositionMs = 0;
    FFileProp.StartTime_Stored = TAudioFileProp::NotAnchored;
    FFileProp.PositionMs = 0;
    FVolume = 0;
    IsPlayed = false;
}

void TUniPlayer::ResetMixState()
{
    FPreloaded = false;
    IsMixing = false;
    FMixed = false;
    ResetSilenceDetected();
}

void TUniPlayer::CreatePlayMarks(TDurationMs CurPosition)
{
    // While mixing, the marks are those of the fade-out under way and must not be replaced.
    if (IsMixing)
        return;
    // A fixed duration other than 0 wins: 30000 set on a file of 180000 gives marks for 30
    // seconds.
    const TDurationMs Duration = FFixedDurationMs != 0 ? FFixedDurationMs.load()
                                                       : FFileDurationMs.load();
    FFileProp.CreatePlayMarks(CurPosition, Duration, true);
}

void TUniPlayer::Play(TDurationMs AStartPositionMs)
{
    const std::lock_guard Guard(FLock);
    if (!IsLoaded()) {
        if (FMediaName.isEmpty())
            return;
        LoadMedia(FMediaName);
        // A name no back end takes loads nothing.
        if (!IsLoaded())
            return;
    }
    const TSuspendTimers Suspend(*this);
    ResetPlayState();
    // Must precede CreatePlayMarks, which does nothing while IsMixing is still set from the last
    // playback.
    ResetMixState();
    SetStatus(TPlayStatus::psPlay);
    CreatePlayMarks(0);
    VolumeStep();
    DebugLog(QStringLiteral("Play: ") + FMediaName);
    DebugLog(QStringLiteral("Duration: ") + (Ms::IsUnknown(DurationMs())
                                                 ? QStringLiteral("Max")
                                                 : Ms::ToString(DurationMs())));
    FFileProp.SetRealStartNow(FEnv.Now(), FEnv.ClockMs());
    ApplyPosition(AStartPositionMs);
    IMixer()->Play();
    // Handlers run with the lock held and the ticks idle, after the back end has started.
    Fire(OnPlay);
}

void TUniPlayer::ApplyPosition(TDurationMs Value)
{
    FPrevPositionMs = Value;
    FFileProp.PositionMs = Value;
    // A start of -1 is kept as the position, but the back end is sent to 0.
    IMixer()->SetPositionMs(std::max<TDurationMs>(Value, 0));
    // The anchor is the clock time at which position 0 would have been: at clock 500000 and
    // position 30000 it is 470000, so at clock 501000 the position works out as 31000.
    FFileProp.StartTime_Stored = FEnv.ClockMs() - Value;
    VolumeStep();
}

void TUniPlayer::Pause()
{
    const std::lock_guard Guard(FLock);
    if (!IsLoaded() || FStatus != TPlayStatus::psPlay)
        return;
    DebugLog(QStringLiteral("Pause: "));
    const TSuspendTimers Suspend(*this);
    // Past the fade-out end the back end is left running, silent.
    if (PositionMs() < FFileProp.MixFade.GetValue(wmOutEnd))
        IMixer()->Pause();
    SetStatus(TPlayStatus::psPause);
    Fire(OnPause);
}

void TUniPlayer::UnPause()
{
    const std::lock_guard Guard(FLock);
    if (!IsLoaded() || FStatus != TPlayStatus::psPause)
        return;
    DebugLog(QStringLiteral("UnPause: "));
    const TSuspendTimers Suspend(*this);
    IMixer()->Play();
    SetStatus(TPlayStatus::psPlay);
    Fire(OnUnPause);
}

void TUniPlayer::Stop()
{
    const std::lock_guard Guard(FLock);
    if (FStatus == TPlayStatus::psStop)
        return;
    DebugLog(QStringLiteral("Stop: "));
    const TSuspendTimers Suspend(*this);
    FFileProp.SetRealStopNow(FEnv.Now());
    if (IMixer()) {
        IMixer()->Stop();
        if (FAutoCloseFile)
            IMixer()->CloseMedia();
    }
    // An early stop still raises the preload and mix events, in this order and before OnStop,
    // unless they have fired already or DisableOnMix was called. Their handlers still see the last
    // position, since it is reset afterwards.
    DoPreload();
    Mix();
    ResetPlayState();
    SetStatus(TPlayStatus::psStop);
    Fire(OnStop);
    // Left set, a fade handed over before the next play would be ignored.
    ResetMixState();
}

void TUniPlayer::DoPreload()
{
    const std::lock_guard Guard(FLock);
    if (FPreloaded)
        return;
    // Set before the event, so a handler that leads back here does not raise it twice.
    FPreloaded = true;
    DebugLog(QStringLiteral("DoPreload: "));
    Fire(OnPreloadNext);
}

void TUniPlayer::Mix()
{
    const std::lock_guard Guard(FLock);
    if (FMixed)
        return;
    // Stays set until ResetMixState; until then SetSimpleFade and CreatePlayMarks have no effect.
    IsMixing = true;
    FMixed = true;
    DebugLog(QStringLiteral("Mix: "));
    FFileProp.SetRealStopNow(FEnv.Now());
    Fire(OnMix);
}

void TUniPlayer::DisableOnMix()
{
    // Marks both events as already fired. Play and FadeIn reset these flags, so the call has to
    // come after them.
    FPreloaded = true;
    FMixed = true;
}

void TUniPlayer::DoPauseOnEnd()
{
    const std::lock_guard Guard(FLock);
    if (!IsLoaded() || FStatus != TPlayStatus::psPlay)
        return;
    DebugLog(QStringLiteral("DoPauseOnEnd: "));
    const TSuspendTimers Suspend(*this);
    // Good for one pause; cleared before the event so that a handler can ask for the next one.
    FPauseOnEnd = false;
    Fire(OnPauseOnEnd);
    ResetMixState();
    // Announced by OnPauseOnEnd alone: OnStatusChanged is not raised, and the back end is not told
    // to pause here.
    SetStatus(TPlayStatus::psPause, false);
}

void TUniPlayer::SetPositionMs(TDurationMs Value)
{
    const std::lock_guard Guard(FLock);
    // The guard is on where playback stands, not on where it is sent: right
    // after a play from the start (-1) nothing moves.
    const TDurationMs Current = PositionMs();
    if (!IsLoaded() || Current < 0 || Current > DurationMs())
        return;
    DebugLog(QStringLiteral("SetPositionMs ") + Ms::ToString(Value));
    const TSuspendTimers Suspend(*this);
    ApplyPosition(Value);
    // The back end may have stopped by itself at the end of the media while the player still
    // counts as playing; after a seek it has to be started again.
    if (FStatus == TPlayStatus::psPlay && IMixer()->GetStatus() != TPlayStatus::psPlay)
        IMixer()->Play();
}

void TUniPlayer::SetPositionSec(double Value)
{
    TDurationMs Ms = 0;
    // The variable and the namespace alias share the name Ms; before "::" the language looks up
    // only namespaces and types, so the alias is found.
    SetPositionMs(Ms::FromSec(Ms, Value));
}

void TUniPlayer::Prepare(TDurationMs APositionMs)
{
    const std::lock_guard Guard(FLock);
    if (IMixer())
        IMixer()->Prepare(APositionMs);
}

void TUniPlayer::RestartMedia()
{
    const std::lock_guard Guard(FLock);
    if (IMixer())
        IMixer()->RestartMedia();
}

// --- fades ---------------------------------------------------------------------

TSimpleFade TUniPlayer::GetSimpleFade() const
{
    const std::lock_guard Guard(FLock);
    return FFileProp.SimpleFade;
}

void TUniPlayer::SetSimpleFade(const TSimpleFade &Value)
{
    const std::lock_guard Guard(FLock);
    if (IsMixing)
        return;
    FFileProp.SimpleFade = Value;
    // Builds the marks from position 0, whereas FadeIn builds them from the current position.
    CreatePlayMarks(0);
}

TSimpleFade TUniPlayer::GetMixFade() const
{
    const std::lock_guard Guard(FLock);
    return FFileProp.MixFade;
}

void TUniPlayer::FadeIn()
{
    const std::lock_guard Guard(FLock);
    DebugLog(QStringLiteral("FadeIn: "));
    const TSuspendTimers Suspend(*this);
    // With no known end the fade-in marks a new start, so the real start time is taken again.
    if (IsMaxDuration())
        FFileProp.SetRealStartNow(FEnv.Now(), FEnv.ClockMs());
    // Ends a fade-out under way; otherwise CreatePlayMarks below would return without building
    // anything.
    ResetMixState();
    ClockStep();
    CreatePlayMarks(PositionMs());
}

void TUniPlayer::FadeOut(bool AMix)
{
    const std::lock_guard Guard(FLock);
    DebugLog(QStringLiteral("FadeOut: "));
    // Set with or without AMix, as it keeps the marks made below from being rebuilt by
    // CreatePlayMarks.
    IsMixing = true;
    if (AMix)
        FMixed = false;
    const TSuspendTimers Suspend(*this);
    const TDurationMs Current = PositionMs();
    // The fade starts from the envelope's value at this position, so a fade-out called halfway
    // through a fade-in goes on from that level without a jump.
    FFileProp.CreateFadeOutMarks(FFileProp.VolumeMarks.GetMarkValue(Current, 0), Current);
}

// --- small properties ----------------------------------------------------------

TMixerMeta &TUniPlayer::Meta()
{
    const std::lock_guard Guard(FLock);
    // With no back end the caller gets the player's own empty record and needs no null check.
    return IMixer() ? IMixer()->Meta() : FEmptyMeta;
}

TPlayStatus TUniPlayer::MixerStatus() const
{
    const std::lock_guard Guard(FLock);
    return IsLoaded() ? IMixer()->GetStatus() : TPlayStatus::psStop;
}

void TUniPlayer::SetIntroSec(double Value)
{
    TDurationMs Ms = 0;
    FIntroMs = Ms::FromSec(Ms, Value);
}

void TUniPlayer::SetOutroSec(double Value)
{
    TDurationMs Ms = 0;
    FOutroMs = Ms::FromSec(Ms, Value);
}

double TUniPlayer::IntroLeftSec() const
{
    const TDurationMs Intro = FIntroMs;
    const TDurationMs Position = PositionMs();
    // With an intro of 15000, position 12000 gives 3.0 seconds left and 15000 or later gives 0.
    if (!IsLoaded() || FStatus == TPlayStatus::psStop || Intro == 0 || Position >= Intro)
        return 0;
    return (Intro - Position) / 1000.0;
}

double TUniPlayer::OutroLeftSec() const
{
    const TDurationMs Outro = FOutroMs;
    const TDurationMs Duration = DurationMs();
    const TDurationMs Position = PositionMs();
    // An unknown duration is ruled out before it is used in arithmetic. With 200000 long and an
    // outro of 20000, position 179999 gives 0, 180000 gives 20.0 and 195000 gives 5.0.
    if (!IsLoaded() || FStatus == TPlayStatus::psStop || Outro == 0 || Ms::IsUnknown(Duration) ||
        Position < Duration - Outro || Position > Duration)
        return 0;
    return (Duration - Position) / 1000.0;
}

QString TUniPlayer::ErrorMessage(std::exception_ptr Error)
{
    QString ClassName;
    QString Message;
    // Describe fills both texts; the class name is dropped and only the message is returned.
    TExceptionUtil::Describe(Error, ClassName, Message);
    return Message;
}
