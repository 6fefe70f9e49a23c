#pragma once
// The output back end of "relay://" lines over the optional BASS library:
// an input is recorded and its blocks pushed at once into a stream on an
// output, which starts once nearly a buffer is queued and pauses to refill
// when the queue runs low.
#include "audio/Audio_BassDll.h"
#include "audio/Audio_MixerInterface.h"

#include <QString>

#include <atomic>
#include <mutex>

class TBassRelayMixer : public IMixerInterface
{
public:
    // How far below a full buffer the queue may fall before the output
    // pauses, and how close to full it must be to start.
    static constexpr int PauseBelowFullMs = 200;
    static constexpr int StartBelowFullMs = 50;

    TBassRelayMixer();
    ~TBassRelayMixer() override;

    void CloseMedia() override;
    qint32 GetBufferMs() override { return FBufferMs; }
    // The queue as a share of the buffer, 0..100.
    qint32 GetBufferPercent() override;
    TMixerDevices *GetDevices() override { return &BassPlayDevices(); }
    TDurationMs GetDurationMs() override;
    QString GetMediaName() override;
    void GetMeter(qint32 &Left, qint32 &Right) override;
    TAudioBufferCallBack GetOnAudioBuffer() override;
    TDurationMs GetPositionMs() override;
    TThreadPriority GetPriority() override { return FDummyThreadPriority; }
    TPlayStatus GetStatus() override { return FStatus; }
    qint32 GetVolume() override;
    WAVEFORMATEX GetWaveFormat() override;
    // Raises when the input records in another layout than the output
    // stream takes; nothing stays open then.
    void LoadMedia(const QString &Value) override;
    TMixerMeta &Meta() override { return FMeta; }
    // The output pauses; recording goes on queueing.
    void Pause() override;
    void Play() override;
    void Prepare(TDurationMs APositionMs) override { Q_UNUSED(APositionMs); }
    void RestartCapture() override {}
    void RestartMedia() override {}
    void SetBufferMs(qint32 Value) override;
    void SetDevice(const TMixerDevice *Value) override;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value) override;
    void SetPositionMs(TDurationMs MSec) override { Q_UNUSED(MSec); }
    void SetPriority(TThreadPriority Value) override { FDummyThreadPriority = Value; }
    void SetVolume(qint32 Value) override;
    // The recording layout of the next load.
    void SetWaveFormat(const WAVEFORMATEX &Value) override;
    void Stop() override;

    // What the output stream is doing: psPlay also while it starves.
    TPlayStatus GetRealStatus();
    const TMixerDevice *GetDevice() const { return &FPlayDevice; }
    TMixerDevices *PlayDevices() { return &BassPlayDevices(); }
    TMixerDevices *RecordDevices() { return &BassRecordDevices(); }
    qint64 ByteToMsec(qint64 Bytes);
    qint64 MsecToBytes(qint64 Ms);
    void Lock();
    void Unlock();
    bool IsBuffering() const { return false; }
    bool GetIsRestarting() const { return false; }
    bool IsValid() const;
    // Bytes the output stream still holds, in whole blocks.
    qint64 QueueBytes();
    void UpdateRealDevice();

private:
    std::atomic<qint32> FBufferMs{1000};
    std::atomic<TThreadPriority> FDummyThreadPriority{TThreadPriority::tpNormal};
    QString FMediaName;
    TMixerMeta FMeta;
    TAudioBufferCallBack FOnAudioBuffer;
    TMixerDevice FPlayDevice;
    std::atomic<Bass::HSTREAM> FPlayHandle{0};
    std::atomic<TPlayStatus> FStatus{TPlayStatus::psStop};
    WAVEFORMATEX FWaveFormat{};
    WAVEFORMATEX FPlayWaveFormat{};
    std::atomic<Bass::HRECORD> FRecordHandle{0};
    WAVEFORMATEX FRecordWaveFormat{};
    std::atomic<qint64> FStartTimeMs{0};
    // Guards the name, the formats, the device and the callback.
    mutable std::recursive_mutex FLock;

    const TBassCoreApi &Api() const;
    qint64 BufferBytes() const;
    static Bass::BOOL RecordProc(Bass::HRECORD Handle, const void *Buffer, Bass::DWORD Length,
                                 void *User);
    void OnRecord(const void *Buffer, Bass::DWORD Length);
};
