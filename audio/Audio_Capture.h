#pragma once
// Captures one input of the sound server (a monitor of an output included)
// into a ring of its own and hands out what arrived: on request, or every
// tick of its timer to the block callbacks.
#include "audio/Audio_MixerDevice.h"
#include "core/ThreadTimer.h"
#include "core/Type_Functions.h"
#include "platform/pulse/PulseRecord.h"

#include <QBuffer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

enum class TDSCaptureChannel
{
    ccStereo,
    // One side of a stereo capture, handed out as one channel.
    ccLeft,
    ccRight
};

using TCaptureBufferEvent = std::function<void(void *Buffer, qint32 Size)>;
using TCaptureStreamEvent = std::function<void(QBuffer &Stream)>;

class TDSCapture
{
public:
    // Result codes of the capture calls, with the texts users know them by.
    static constexpr quint32 ErrNoDriver = 0x88780078;
    static constexpr quint32 ErrAccessDenied = 0x80070005;
    static constexpr quint32 ErrBadFormat = 0x88780064;
    static constexpr quint32 ErrUnknown = 0xFFFFFFFF;

    TDSCapture();
    ~TDSCapture();
    TDSCapture(const TDSCapture &) = delete;
    TDSCapture &operator=(const TDSCapture &) = delete;

    // With WithCallBack the timer hands the blocks to the callbacks.
    bool Start(bool WithCallBack);
    void Stop();
    // Stops handing out blocks; capture goes on.
    void Pause();
    // What arrived since the last read, at most one buffer.
    qint32 CanReadBytes();
    qint32 ReadBuffer(void *Buffer, qint32 Size);
    void PerformCallBack(void *Buffer, qint32 Size);
    void FreeBuffers();
    // Whether the device takes WaveFormat.
    bool CheckFormat();
    // The rates the device takes with that layout, highest first.
    void FillSampleRates(QStringList &SampleRateList, int Channels, int BitsPerSample);
    bool OpenSystemMixer();
    void SetDevice(const QString &AFullID, const QString &AID, const QString &AName);

    // "(code) text" of a result code; empty for 0.
    static QString ResultText(quint32 Code);

    bool Active() const { return FActive; }
    qint32 BufferMs() const { return FBufferMs; }
    void SetBufferMs(qint32 Value) { FBufferMs = Value; }
    qint32 BufferSizeBytes() const;
    TDSCaptureChannel Channels() const { return FChannels; }
    void SetChannels(TDSCaptureChannel Value) { FChannels = Value; }
    TMixerDevice *Device() const { return FDevice; }
    void SetDevice(TMixerDevice *Value) { FDevice = Value; }
    int DeviceIndex() const;
    void SetDeviceIndex(int Value);
    QString LastError() const;
    int BitsPerSample() const { return WaveFormat.wBitsPerSample; }
    void SetBitsPerSample(int Value);
    int SamplesPerSec() const { return int(WaveFormat.nSamplesPerSec); }
    void SetSamplesPerSec(int Value);
    qint32 TimerMs() const { return FTimerMs; }
    void SetTimerMs(qint32 Value) { FTimerMs = Value; }
    void SetOnBufferFilled(const TCaptureBufferEvent &Value);
    void SetOnBufferFilled2(const TCaptureStreamEvent &Value);
    // The layout of the blocks handed out: one channel while extracting.
    WAVEFORMATEX OutputFormat() const;

    // The capture layout: PCM, 2 channels, 16 bits, 44100 Hz at creation.
    WAVEFORMATEX WaveFormat{};

private:
    std::atomic<bool> FActive{false};
    std::vector<unsigned char> FBuffer;
    qint32 FBufferMs = 1000;
    TDSCaptureChannel FChannels = TDSCaptureChannel::ccStereo;
    TMixerDevice *FDevice = nullptr;
    mutable std::mutex FErrorLock;
    QString FLastError;
    std::vector<unsigned char> FMonoBuffer;
    std::mutex FCallBackLock;
    TCaptureBufferEvent FOnBufferFilled;
    TCaptureStreamEvent FOnBufferFilled2;
    QBuffer FTempMemStream;
    std::unique_ptr<TThreadTimer> FTimer;
    qint32 FTimerMs = 100;

    // The ring the capture thread fills; counts say what was captured and
    // read, so that nothing new reads as nothing.
    std::mutex FRingLock;
    std::vector<unsigned char> FRing;
    quint64 FWritten = 0;
    quint64 FRead = 0;
    TPulseRecordStream FStream;
    std::thread FCaptureThread;
    std::atomic<bool> FStopCapture{false};

    void SetDefaultDevice();
    void SetResult(quint32 Code);
    void AddDeviceToError();
    bool CreateDirectCapture(TMixerDevice *&Real);
    quint32 OpenStream(const TMixerDevice &Real, const WAVEFORMATEX &Format);
    void CaptureLoop(qint32 FragmentBytes);
    void StopCaptureThread();
    void OnTimer();
    qint32 ExtractChannel(unsigned char *Buffer, qint32 Size);
};
