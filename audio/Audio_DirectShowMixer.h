#pragma once
// The output back end that plays decoded files (and relayed input lines)
// through the sound server. A channel decodes with an audio reader and keeps
// one server playback stream topped up from a timer thread, half a buffer at
// a time; the stream plays the role of a looping output buffer.
#include "audio/AudioReader.h"
#include "audio/Audio_MixerInterface.h"
#include "audio/Audio_Sample.h"
#include "core/Exception.h"
#include "core/ThreadTimer.h"
#include "platform/pulse/PulsePlayback.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TDirectShowAudioRelay;
class TDirectShowMixer;

// A sound-output failure with the result code it maps to.
class EDXError : public Exception
{
public:
    // Codes the sound-server failures are reported under.
    static constexpr quint32 ErrNoDriver = 0x88780078;
    static constexpr quint32 ErrAccessDenied = 0x80070005;
    static constexpr quint32 ErrBadFormat = 0x88780064;
    static constexpr quint32 ErrGeneric = 0x80004005;

    explicit EDXError(qint32 ErrorCode);
    // The text of the code, then Detail on a line of its own.
    EDXError(qint32 ErrorCode, const QString &Detail);
    QString ClassName() const override { return QStringLiteral("EDXError"); }

    qint32 ErrorCode() const { return FErrorCode; }
    // Raises for every code but 0.
    static void Check(qint32 Value);
    static QString DSErrorString(qint32 Value);
    // Raises the nearest code for a sound-server failure.
    [[noreturn]] static void Raise(const TPulseFailure &Failure);

private:
    qint32 FErrorCode;
};

enum class TacahBitsPerSample
{
    bs8Bit,
    bs16Bit
};

class TDirectShowChannel
{
public:
    explicit TDirectShowChannel(TDirectShowMixer &AMixer);
    ~TDirectShowChannel();
    TDirectShowChannel(const TDirectShowChannel &) = delete;
    TDirectShowChannel &operator=(const TDirectShowChannel &) = delete;

    QString MediaName() const;
    // Loads: an existing file, a "relay://" line, or (any other name) no
    // reader at all. Opening failures raise and leave nothing loaded.
    void SetMediaName(const QString &Value);
    void CloseMedia();
    void Play();
    void Pause();
    void Stop();
    void PrepareBuffer(TDurationMs APositionMs);
    // Clock time since the start plus the position started from; a paused
    // or stopped channel holds its position.
    TDurationMs PositionMs() const;
    void SetPositionMs(TDurationMs Value);
    TDurationMs GetDurationMs() const;
    // Peaks of the 100 ms being heard now; 0 while not playing.
    void GetMeter(qint32 &Left, qint32 &Right);
    void SetVolume(qint32 Value);
    qint32 GetVolume() const { return FVolume; }
    TPlayStatus GetStatus() const { return FStatus; }
    bool HasBuffer() const;
    bool IsRelay() const { return FAudioRelay != nullptr; }
    WAVEFORMATEX WaveFormat() const;
    TMixerMeta &Meta() { return FMeta; }
    TThreadTimer &UpdateTimer() { return *FUpdateTimer; }
    // Drops the stream; the next play opens one on the current output.
    void FreeBuffers();
    qint32 BufferSizeBytes() const { return FBufferSizeBytes; }

    // A monotonic clock in whole milliseconds: positions do not jump when
    // the wall clock is set.
    static qint64 SystemTimeMSec();

private:
    TDirectShowMixer &FMixer;
    mutable std::recursive_mutex FCritSect;
    std::vector<unsigned char> FBuffer;
    QString FMediaName;
    TMixerMeta FMeta;
    TAudioFrame FMeterAnalyser;
    std::vector<unsigned char> FMeterBuffer;
    qint32 FMeterBufferSizeBytes = 0;
    std::atomic<bool> FPrepared{false};
    std::unique_ptr<TPulsePlayStream> FSecondaryBuffer;
    std::atomic<qint64> FStartPositionMs{0};
    std::atomic<qint64> FStartTimeMs{0};
    std::atomic<TPlayStatus> FStatus{TPlayStatus::psStop};
    std::unique_ptr<TThreadTimer> FUpdateTimer;
    std::atomic<qint32> FVolume{0};
    std::unique_ptr<TAudioReader> AudioReader;
    TDirectShowAudioRelay *FAudioRelay = nullptr;
    qint32 FBufferSizeBytes = 0;
    // Once the reader ends, only silence is written.
    bool FReaderEnded = false;
    // What was written since the stream was last emptied, the newest part
    // kept in a ring, so that the meter can find what is heard now.
    std::vector<unsigned char> FHistory;
    quint64 FWrittenBytes = 0;
    // Counts loads and closes, so that a wait can tell its media went away.
    std::atomic<quint64> FLoadCount{0};

    void Reset();
    void CreateSecondaryBuffer();
    void OpenReader(const QString &Value);
    void FillBuffer(qint32 Count);
    void Remember(const unsigned char *Data, qint32 Size);
    void EmptyStream();
    void OnUpdateTimer();
    void WaitForRelay();
    bool CopyHeardBlock();
};

class TDirectShowMixer : public IMixerInterface
{
public:
    TDirectShowMixer();
    ~TDirectShowMixer() override;

    void CloseMedia() override { Channel->CloseMedia(); }
    qint32 GetBufferMs() override { return FBufferMs; }
    qint32 GetBufferPercent() override { return 100; }
    TMixerDevices *GetDevices() override { return &DirectSoundPlayDevices(); }
    TDurationMs GetDurationMs() override { return Channel->GetDurationMs(); }
    QString GetMediaName() override { return Channel->MediaName(); }
    void GetMeter(qint32 &Left, qint32 &Right) override { Channel->GetMeter(Left, Right); }
    TAudioBufferCallBack GetOnAudioBuffer() override;
    TDurationMs GetPositionMs() override { return Channel->PositionMs(); }
    TThreadPriority GetPriority() override;
    TPlayStatus GetStatus() override { return Channel->GetStatus(); }
    qint32 GetVolume() override { return Channel->GetVolume(); }
    WAVEFORMATEX GetWaveFormat() override { return Channel->WaveFormat(); }
    void LoadMedia(const QString &Value) override { Channel->SetMediaName(Value); }
    TMixerMeta &Meta() override { return Channel->Meta(); }
    void Pause() override { Channel->Pause(); }
    void Play() override { Channel->Play(); }
    void Prepare(TDurationMs APositionMs) override { Channel->PrepareBuffer(APositionMs); }
    void RestartCapture() override {}
    void RestartMedia() override;
    // 100..100000 ms; applies from the next load.
    void SetBufferMs(qint32 Value) override;
    void SetDevice(const TMixerDevice *Value) override;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value) override;
    void SetPositionMs(TDurationMs MSec) override { Channel->SetPositionMs(MSec); }
    void SetPriority(TThreadPriority Value) override;
    // Hundredths of a decibel, -10000 (silence) to 0.
    void SetVolume(qint32 Value) override { Channel->SetVolume(Value); }
    void SetWaveFormat(const WAVEFORMATEX &Value) override { Q_UNUSED(Value); }
    void Stop() override { Channel->Stop(); }

    // The server connection, made on first use; raises when there is no
    // device or no server.
    TPulsePlayConnection &DirectSound();
    void DestroyDirectSound();
    TacahBitsPerSample BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(TacahBitsPerSample Value) { FBitsPerSample = Value; }
    const TMixerDevice *Device() const { return FDevice; }
    // The output's own sample rate once connected.
    qint32 Frequency() const { return FSamplesPerSec; }
    void SetFrequency(qint32 Value);
    // The output's format, read when connecting.
    WAVEFORMATEX PrimaryWaveFormat();
    qint32 TimerMs() const { return FTimerMs; }
    void SetTimerMs(qint32 Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // The server's name of the chosen output; empty for its default.
    QString SinkName() const;
    TAudioBufferCallBack OnAudioBuffer() const { return GetOnAudioBufferLocked(); }

    // The one channel.
    std::unique_ptr<TDirectShowChannel> Channel;

private:
    TacahBitsPerSample FBitsPerSample = TacahBitsPerSample::bs16Bit;
    std::atomic<qint32> FBufferMs{1000};
    const TMixerDevice *FDevice = nullptr;
    std::unique_ptr<TPulsePlayConnection> FDirectSound;
    bool FEnabled = true;
    mutable std::mutex FCallBackLock;
    TAudioBufferCallBack FOnAudioBuffer;
    WAVEFORMATEX FPrimaryWaveFormat{};
    qint32 FSamplesPerSec = 44100;
    std::atomic<qint32> FTimerMs{50};
    mutable std::recursive_mutex FDeviceLock;

    TAudioBufferCallBack GetOnAudioBufferLocked() const;
    void CreateDirectSound();
};
