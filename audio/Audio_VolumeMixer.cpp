/*
 * Plays a mixer line by raising and lowering a system volume control, while a capture of the same
 * input supplies levels and sample blocks. LoadMedia must come first: it finds the control and
 * chooses the capture device. Play then starts the capture, whose blocks arrive in OnBufferFilled,
 * and Stop ends it and turns the control to 0. FLock guards the meter frame and the buffer
 * callback, which the capture shares with callers.
 */
#include "audio/Audio_VolumeMixer.h"

#include "audio/SoundServerMixer.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"

#include <cmath>
#include <limits>

TAudioVolumeMixer::TAudioVolumeMixer(TSystemMixers::TControlReader AReader)
    : FMixers(AReader ? std::move(AReader) : TSystemMixers::TControlReader(ReadSoundServerControls))
{
    TWaveFormatTypeHelper::Init(FWaveFormat, 2, 16, 44100);
    FCapture.SetOnBufferFilled([this](void *Buffer, qint32 Size) { OnBufferFilled(Buffer, Size); });
}

TAudioVolumeMixer::~TAudioVolumeMixer()
{
    // The callback holds this object's address, so it is detached and the capture stopped before
    // the members are destroyed.
    FCapture.SetOnBufferFilled({});
    FCapture.Stop();
}

TDurationMs TAudioVolumeMixer::GetDurationMs()
{
    return std::numeric_limits<qint64>::max();
}

void TAudioVolumeMixer::GetMeter(qint32 &Left, qint32 &Right)
{
    const std::lock_guard Guard(FLock);
    Left = FVolumeFrame.MaxVolume.Channel[0];
    Right = FVolumeFrame.MaxVolume.Channel[1];
}

TAudioBufferCallBack TAudioVolumeMixer::GetOnAudioBuffer()
{
    const std::lock_guard Guard(FLock);
    return FOnAudioBuffer;
}

void TAudioVolumeMixer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    const std::lock_guard Guard(FLock);
    FOnAudioBuffer = Value;
}

TDurationMs TAudioVolumeMixer::GetPositionMs()
{
    return FStartMs == 0 ? 0 : TSysUtil::GetTimeMSec() - FStartMs;
}

qint32 TAudioVolumeMixer::GetVolume()
{
    return FSource ? FSource->Volume() : 0;
}

void TAudioVolumeMixer::SetVolume(qint32 Value)
{
    if (!FSource)
        return;
    FSource->SetVolume(Value);
    // Any value other than 0 also lifts the mute.
    FSource->SetMute(Value == 0 && FLine.Mute());
}

void TAudioVolumeMixer::LoadMedia(const QString &Value)
{
    FLastError.clear();
    FLine.SetFullID(Value);
    FSource = FMixers.FindSource(FLine.Mixer().ID, FLine.Mixer().Name);
    // After a failed load FSource stays null, so GetVolume answers 0 and SetVolume does nothing.
    if (!FSource) {
        FLastError =
            Hooks::GetVar(QStringLiteral("Error.MixerNotFound")) + QStringLiteral("\r\n") + Value;
        throw Exception(FLastError);
    }
    const TMixerDevice &Device = FLine.Capture();
    FCapture.SetDevice(Device.FullID(), Device.ID, Device.Name);
}

void TAudioVolumeMixer::Play()
{
    // Limits the meter to 50 ms of sound; at 44100 Hz, 16 bit stereo that is 8820 bytes.
    FMeterBytes = qint32(TWaveFormatTypeHelper::MsToBytes(FCapture.OutputFormat(), 50));
    FStartMs = TSysUtil::GetTimeMSec();
    FStatus = TPlayStatus::psPlay;
    FCapture.Start(true);
}

void TAudioVolumeMixer::Stop()
{
    FStatus = TPlayStatus::psStop;
    FCapture.Stop();
    SetVolume(0);
}

void TAudioVolumeMixer::RestartCapture()
{
    if (FStatus != TPlayStatus::psPlay)
        return;
    FCapture.Stop();
    FCapture.Start(true);
}

void TAudioVolumeMixer::SetDevice(const TMixerDevice *Value)
{
    FCapture.SetDevice(const_cast<TMixerDevice *>(Value));
}

qint32 TAudioVolumeMixer::CalcVolume(qint32 Value) const
{
    // A line at 50 percent turns 80 into 40.
    return qint32(std::lround(FLine.MixerVolumePercent() / 100.0 * Value));
}

void TAudioVolumeMixer::OnBufferFilled(void *Buffer, qint32 Size)
{
    try {
        TAudioBufferCallBack CallBack;
        {
            const std::lock_guard Guard(FLock);
            FVolumeFrame.FromBytes(Buffer, std::min(FMeterBytes, Size), FWaveFormat, 1.0);
            // The callback is copied under the lock and called outside it, because a handler that
            // called SetOnAudioBuffer would otherwise deadlock on the mutex.
            CallBack = FOnAudioBuffer;
        }
        if (CallBack)
            CallBack(Buffer, quint32(Size), FWaveFormat);
    } catch (...) {
        // The capture thread goes on with the next block.
    }
}
