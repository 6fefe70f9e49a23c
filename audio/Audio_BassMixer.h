#pragma once
// The output back end over the optional BASS library: local files and
// network streams ("http..." names). A stream keeps its announced metadata,
// reports an opening failure instead of raising, waits for its download
// buffer before playing and is reopened by a watchdog when it stops
// delivering data.
#include "audio/Audio_BassDll.h"
#include "audio/Audio_MixerInterface.h"
#include "core/ThreadTimer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TBassMixer : public IMixerInterface
{
public:
    // Milliseconds of a monotonic clock.
    using TClock = std::function<qint64()>;

    // The watchdog's step and how long a stream may go without data.
    static constexpr int ReconnectIntervalMs = 1000;
    static constexpr qint64 ReconnectLimitMs = 10000;
    static inline const char *NetAgent = "WinampMPEG/5.60";

    // Made only while the library is loaded.
    TBassMixer();
    ~TBassMixer() override;

    void CloseMedia() override;
    qint32 GetBufferMs() override { return FBufferMs; }
    qint32 GetBufferPercent() override;
    TMixerDevices *GetDevices() override { return &BassPlayDevices(); }
    TDurationMs GetDurationMs() override { return FDurationMs; }
    QString GetMediaName() override;
    void GetMeter(qint32 &Left, qint32 &Right) override;
    TAudioBufferCallBack GetOnAudioBuffer() override;
    TDurationMs GetPositionMs() override;
    TThreadPriority GetPriority() override { return TThreadPriority::tpNormal; }
    // What was set while the library plays the stream; psStop for a
    // paused, stalled or finished one.
    TPlayStatus GetStatus() override;
    qint32 GetVolume() override;
    WAVEFORMATEX GetWaveFormat() override;
    // A file the library cannot open raises; a stream that cannot be
    // opened is reported in the metadata and retried by the watchdog.
    void LoadMedia(const QString &Value) override;
    TMixerMeta &Meta() override { return FMeta; }
    void Pause() override;
    void Play() override;
    void Prepare(TDurationMs APositionMs) override;
    void RestartCapture() override {}
    void RestartMedia() override;
    // 100..10000 ms; applies from the next load.
    void SetBufferMs(qint32 Value) override;
    void SetDevice(const TMixerDevice *Value) override;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value) override;
    void SetPositionMs(TDurationMs MSec) override;
    void SetPriority(TThreadPriority Value) override { Q_UNUSED(Value); }
    void SetVolume(qint32 Value) override;
    void SetWaveFormat(const WAVEFORMATEX &Value) override { Q_UNUSED(Value); }
    void Stop() override;

    TMixerDevices *MixerDevices() { return &BassPlayDevices(); }
    void UpdateCodecInfo();
    // Reads the stream's announced metadata into the dictionary.
    void UpdateMeta();
    // Moves the open stream to the chosen output.
    void UpdateRealDevice();
    // One look of the watchdog (its timer calls it every second).
    void CheckReconnect();
    TThreadTimer &ReconnectTimer() { return *FReconnectTimer; }
    // For tests: the clock the watchdog measures with.
    void SetClock(const TClock &Value) { FClock = Value; }

    // A network stream: a name beginning with "http", in any case.
    static bool IsStreamName(const QString &Name);
    // Metadata lines (key=value, the value up to its first ";", one pair
    // of "'" taken off) into the dictionary; nothing for empty text.
    static void ParseMeta(const QByteArray &Text, TMixerMeta &Meta);

private:
    // How a play request goes: from the player, or a restart that must
    // give way to the player's stop.
    struct TPlayMode
    {
        bool MoveAndWait = true;
        bool OnlyIfRunning = false;
    };

    std::atomic<qint32> FBufferMs{1000};
    std::atomic<Bass::DWORD> FChannelHandle{0};
    TMixerDevice FDevice;
    std::atomic<qint64> FDurationMs{0};
    // When the library last handed a block over (0 = not yet); clock ms.
    std::atomic<qint64> FLastBufferReadTime{0};
    QString FMediaName;
    TMixerMeta FMeta;
    Bass::HSYNC FMetaSyncHandle = 0;
    TAudioBufferCallBack FOnAudioBuffer;
    std::unique_ptr<TThreadTimer> FReconnectTimer;
    std::atomic<qint64> FStartTimeMs{0};
    std::atomic<TPlayStatus> FStatus{TPlayStatus::psStop};
    WAVEFORMATEX FWaveFormat{};
    TClock FClock;
    // Guards the name, the handle's changes, the device and the callback;
    // never held while the library opens a stream.
    mutable std::recursive_mutex FLock;
    // Counts loads and closes: work begun for one load ends when another
    // one took its place.
    std::atomic<quint64> FLoadCount{0};

    const TBassCoreApi &Api() const;
    qint64 Now() const { return FClock(); }
    bool IsStream() const { return IsStreamName(GetMediaNameLocked()); }
    QString GetMediaNameLocked() const;
    void CloseLocked();
    // Loads Value; with Expected, only while that load is still current and
    // not stopped. Answers whether a stream was opened.
    bool InternalLoad(const QString &Value, const quint64 *Expected, quint64 &Load);
    Bass::HSTREAM OpenStream(const QString &Value);
    void SetupStream(Bass::HSTREAM Handle, bool Stream);
    // Frees a stream (its metadata notification first); failures do not
    // stop what follows.
    void FreeStream(Bass::HSTREAM Handle, Bass::HSYNC Sync);
    void InternalPlay(quint64 Load, TPlayMode Mode);
    bool WaitForBuffer(quint64 Load);
    void StopChannel();
    void RestartStream(quint64 Load);
    bool Current(quint64 Load) const;

    static void BufferProc(Bass::HDSP Handle, Bass::DWORD Channel, void *Buffer, Bass::DWORD Length,
                           void *User);
    static void MetaProc(Bass::HSYNC Handle, Bass::DWORD Channel, Bass::DWORD Data, void *User);
    void OnBuffer(void *Buffer, Bass::DWORD Length);
    // The callback and the format it is handed, for the library's thread.
    mutable std::mutex FCallBackLock;
};
