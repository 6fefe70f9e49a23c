#pragma once
// The back end of "mixer://" lines: the sound card's own mixer plays the
// input, and playing means turning that system control up and down. The
// same input is captured only to feed the meter and the buffer callback.
#include "audio/Audio_Capture.h"
#include "audio/Audio_MixerInterface.h"
#include "audio/Audio_MixerLine.h"
#include "audio/Audio_Sample.h"
#include "audio/SystemMixer.h"
#include "core/Exception.h"

#include <mutex>

class TAudioVolumeMixer : public IMixerInterface
{
public:
    // AReader lists the system controls (the sound server's when empty).
    explicit TAudioVolumeMixer(TSystemMixers::TControlReader AReader = {});
    ~TAudioVolumeMixer() override;

    void CloseMedia() override {}
    qint32 GetBufferMs() override { return 0; }
    qint32 GetBufferPercent() override { return 100; }
    TMixerDevices *GetDevices() override { return &DirectSoundCaptureDevices(); }
    TDurationMs GetDurationMs() override;
    QString GetMediaName() override { return FLine.FullID(); }
    void GetMeter(qint32 &Left, qint32 &Right) override;
    TAudioBufferCallBack GetOnAudioBuffer() override;
    TDurationMs GetPositionMs() override;
    TThreadPriority GetPriority() override { return TThreadPriority::tpNormal; }
    TPlayStatus GetStatus() override { return FStatus; }
    qint32 GetVolume() override;
    WAVEFORMATEX GetWaveFormat() override { return FWaveFormat; }
    void LoadMedia(const QString &Value) override;
    TMixerMeta &Meta() override { return FMeta; }
    void Pause() override { Stop(); }
    void Play() override;
    void Prepare(TDurationMs APositionMs) override { Q_UNUSED(APositionMs); }
    void RestartCapture() override;
    void RestartMedia() override {}
    void SetBufferMs(qint32 Value) override { Q_UNUSED(Value); }
    void SetDevice(const TMixerDevice *Value) override;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value) override;
    void SetPositionMs(TDurationMs MSec) override { Q_UNUSED(MSec); }
    void SetPriority(TThreadPriority Value) override { Q_UNUSED(Value); }
    // Leaves the line muted at 0 when the line asks for it.
    void SetVolume(qint32 Value) override;
    void SetWaveFormat(const WAVEFORMATEX &Value) override { FWaveFormat = Value; }
    // Turns the source down to 0: the card's mixer would go on playing it.
    void Stop() override;

    TMixerDevice *GetDevice() const { return FCapture.Device(); }
    qint32 CalcVolume(qint32 Value) const;
    QString LastError() const { return FLastError; }
    TDSCapture &Capture() { return FCapture; }
    TSystemMixers &Mixers() { return FMixers; }
    TAudioSource *Source() const { return FSource; }

private:
    TDSCapture FCapture;
    QString FLastError;
    TMixerLine FLine{TMixerLineType::mltMixer};
    TMixerMeta FMeta;
    qint32 FMeterBytes = 0;
    TSystemMixers FMixers;
    std::mutex FLock;
    TAudioBufferCallBack FOnAudioBuffer;
    TAudioSource *FSource = nullptr;
    TDurationMs FStartMs = 0;
    TPlayStatus FStatus = TPlayStatus::psStop;
    TAudioFrame FVolumeFrame;
    WAVEFORMATEX FWaveFormat{};

    void OnBufferFilled(void *Buffer, qint32 Size);
};
