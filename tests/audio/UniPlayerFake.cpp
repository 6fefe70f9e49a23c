/*
 * Supplies a scripted mixer and a clock moved by hand, so that a TUniPlayer can be tested without
 * sound or real time. TFakeWorld::Env gives the player its clock, mixer factory and error log, and
 * keeps each mixer made so that a test can reach it through Made. The mixer notes the calls it
 * gets, and its position does not run by itself: Tick moves the clock and the mixer, then fires
 * the player's timers. Mixer and log state are guarded by locks.
 */
#include "audio/UniPlayerFake.h"

#include "audio/AudioTestUtil.h"
#include "core/Exception.h"

#include <QFile>

#include <gtest/gtest.h>

namespace audiotest {

TFakeMixer::TFakeMixer(TUniMixerVersion AKind, bool RealDevice) : Kind(AKind)
{
    Devices.AddDefault();
    // Without this entry the list holds just the default device.
    if (RealDevice) {
        auto *Device = new TMixerDevice();
        Device->ID = QStringLiteral("out");
        Device->Name = QStringLiteral("Out");
        Devices.Add(Device);
    }
}

// Takes FLock although most callers already hold it, so FLock has to be a recursive mutex; a plain
// one would deadlock here.
void TFakeMixer::Call(const QString &Text)
{
    const std::lock_guard Guard(FLock);
    FCalls << Text;
}

QStringList TFakeMixer::Calls() const
{
    const std::lock_guard Guard(FLock);
    return FCalls;
}

std::vector<qint32> TFakeMixer::Volumes() const
{
    const std::lock_guard Guard(FLock);
    return FVolumes;
}

void TFakeMixer::ClearCalls()
{
    const std::lock_guard Guard(FLock);
    FCalls.clear();
    FVolumes.clear();
}

void TFakeMixer::CloseMedia()
{
    const std::lock_guard Guard(FLock);
    Call(QStringLiteral("CloseMedia"));
    // The position is left as it was; the next successful LoadMedia sets it to 0.
    FName.clear();
    FStatus = TPlayStatus::psStop;
}

TDurationMs TFakeMixer::GetDurationMs()
{
    const std::lock_guard Guard(FLock);
    return Duration;
}

QString TFakeMixer::GetMediaName()
{
    const std::lock_guard Guard(FLock);
    return FName;
}

void TFakeMixer::GetMeter(qint32 &Left, qint32 &Right)
{
    const std::lock_guard Guard(FLock);
    Left = MeterLeft;
    Right = MeterRight;
}

TAudioBufferCallBack TFakeMixer::GetOnAudioBuffer()
{
    const std::lock_guard Guard(FLock);
    return FCallBack;
}

TDurationMs TFakeMixer::GetPositionMs()
{
    const std::lock_guard Guard(FLock);
    if (PositionRaises)
        throw Exception(QStringLiteral("no position"));
    return FPosition;
}

TPlayStatus TFakeMixer::GetStatus()
{
    const std::lock_guard Guard(FLock);
    return FStatus;
}

qint32 TFakeMixer::GetVolume()
{
    const std::lock_guard Guard(FLock);
    return FVolume;
}

void TFakeMixer::LoadMedia(const QString &Value)
{
    const std::lock_guard Guard(FLock);
    // Noted before the error is thrown, so a failed load still shows in Calls. The former name and
    // position survive it.
    Call(QStringLiteral("LoadMedia ") + Value);
    if (!LoadError.isEmpty())
        throw Exception(LoadError);
    // With Canonical set, GetMediaName returns a different name from the one passed in, as its
    // function decides.
    FName = Canonical ? Canonical(Value) : Value;
    FPosition = 0;
}

void TFakeMixer::Pause()
{
    const std::lock_guard Guard(FLock);
    Call(QStringLiteral("Pause"));
    FStatus = TPlayStatus::psPause;
}

void TFakeMixer::Play()
{
    const std::lock_guard Guard(FLock);
    Call(QStringLiteral("Play"));
    FStatus = TPlayStatus::psPlay;
}

void TFakeMixer::Prepare(TDurationMs APositionMs)
{
    Call(QStringLiteral("Prepare %1").arg(APositionMs));
}

void TFakeMixer::SetBufferMs(qint32 Value)
{
    Call(QStringLiteral("SetBufferMs %1").arg(Value));
}

void TFakeMixer::SetDevice(const TMixerDevice *Value)
{
    Call(QStringLiteral("SetDevice ") + (Value ? Value->ID : QStringLiteral("-")));
}

void TFakeMixer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    const std::lock_guard Guard(FLock);
    // Removing the callback is noted with its own text, so a test can tell it from setting one.
    Call(Value ? QStringLiteral("SetOnAudioBuffer") : QStringLiteral("SetOnAudioBuffer empty"));
    FCallBack = Value;
}

void TFakeMixer::SetPositionMs(TDurationMs MSec)
{
    const std::lock_guard Guard(FLock);
    Call(QStringLiteral("SetPositionMs %1").arg(MSec));
    FPosition = MSec;
}

void TFakeMixer::SetVolume(qint32 Value)
{
    const std::lock_guard Guard(FLock);
    // A refused volume is neither kept nor added to FVolumes. Volumes are not noted in Calls at
    // all.
    if (VolumeRaises)
        throw Exception(QStringLiteral("volume refused"));
    FVolume = Value;
    FVolumes.push_back(Value);
}

void TFakeMixer::Stop()
{
    const std::lock_guard Guard(FLock);
    Call(QStringLiteral("Stop"));
    FStatus = TPlayStatus::psStop;
}

void TFakeMixer::Advance(TDurationMs Ms)
{
    const std::lock_guard Guard(FLock);
    // Moves only while playing and stops at Duration: from 5990 with a step of 20 and a duration
    // of 6000 it lands on 6000. The status stays psPlay there.
    if (FStatus == TPlayStatus::psPlay)
        FPosition = std::min(FPosition + Ms, Duration);
}

TUniPlayerEnvironment TFakeWorld::Env(bool OwnTicks)
{
    TUniPlayerEnvironment Result;
    // This function and others below hold a pointer to the world, which must outlive any player
    // using them.
    Result.ClockMs = [this] { return Clock.load(); };
    Result.Now = [] { return NowDays; };
    Result.MakeMixer = [this](TUniMixerVersion Kind) {
        auto Mixer = std::make_shared<TFakeMixer>(Kind, RealDevices);
        // Runs before the player sees the mixer, so errors or durations set here already apply to
        // its first call.
        if (Setup)
            Setup(*Mixer);
        // A second mixer of the same kind replaces the first here. Shared ownership keeps the
        // mixer alive for the test after the player lets go of it.
        FMade[Kind] = Mixer;
        return Mixer;
    };
    Result.BassLoaded = [this] { return BassLoaded; };
    Result.BassFile = [this](const QString &) { return BassFile; };
    Result.LogError = [this](std::exception_ptr Error, const QString &Detail) {
        QString Message;
        try {
            // Rethrowing is the way to reach the message inside an exception_ptr. Types other than
            // Exception are logged as "?".
            std::rethrow_exception(Error);
        } catch (const Exception &E) {
            Message = E.Message();
        } catch (...) {
            Message = QStringLiteral("?");
        }
        const std::lock_guard Guard(FLock);
        FLogged << Detail + QStringLiteral(": ") + Message;
    };
    Result.OwnTicks = OwnTicks;
    return Result;
}

TFakeMixer *TFakeWorld::Made(TUniMixerVersion Kind) const
{
    const auto Found = FMade.find(Kind);
    // Null when no mixer of this kind was made. The pointer does not own the mixer.
    return Found == FMade.end() ? nullptr : Found->second.get();
}

QStringList TFakeWorld::LoggedErrors() const
{
    const std::lock_guard Guard(FLock);
    return FLogged;
}

void Tick(TUniPlayer &Player, TFakeWorld &World, TFakeMixer *Mixer, int Count, int StepMs)
{
    for (int I = 0; I < Count; ++I) {
        // Clock and mixer advance by the same step before the timers fire, so the player sees both
        // at the same moment. With a null Mixer only the clock moves.
        World.Clock += StepMs;
        if (Mixer)
            Mixer->Advance(StepMs);
        Player.PositionTimerTick();
        Player.MixTimerTick();
    }
}

void PlayUntil(TUniPlayer &Player, TFakeWorld &World, TFakeMixer *Mixer, TDurationMs Ms)
{
    // The limit of 20000 rounds ends the loop when the position never gets there. Nothing is
    // reported then, so the caller has to check where the player stands.
    for (int I = 0; I < 20000 && Player.PositionMs() < Ms && Player.Status() != TPlayStatus::psStop;
         ++I)
        Tick(Player, World, Mixer);
}

QString FileOfSize(const QString &Name, int Size)
{
    const QString Path = NewPath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    // The content is no audio, only a given number of bytes; TFakeMixer does not open the files it
    // is told to load.
    File.write(QByteArray(Size, 'x'));
    return Path;
}

} // namespace audiotest
