#pragma once
// A back end that plays nothing and keeps what it was asked, and a world of
// fakes for the preview player: a hand-driven clock, a fixed wall clock, the
// back ends it made and the failures it logged.
#include "audio/Audio_UniPlayer.h"

#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace audiotest {

class TFakeMixer : public IMixerInterface
{
public:
    explicit TFakeMixer(TUniMixerVersion AKind, bool RealDevice = true);

    void CloseMedia() override;
    qint32 GetBufferMs() override { return 0; }
    qint32 GetBufferPercent() override { return 100; }
    TMixerDevices *GetDevices() override { return &Devices; }
    TDurationMs GetDurationMs() override;
    QString GetMediaName() override;
    void GetMeter(qint32 &Left, qint32 &Right) override;
    TAudioBufferCallBack GetOnAudioBuffer() override;
    TDurationMs GetPositionMs() override;
    TThreadPriority GetPriority() override { return TThreadPriority::tpNormal; }
    TPlayStatus GetStatus() override;
    qint32 GetVolume() override;
    WAVEFORMATEX GetWaveFormat() override { return {}; }
    void LoadMedia(const QString &Value) override;
    TMixerMeta &Meta() override { return FMeta; }
    void Pause() override;
    void Play() override;
    void Prepare(TDurationMs APositionMs) override;
    void RestartCapture() override {}
    void RestartMedia() override {}
    void SetBufferMs(qint32 Value) override;
    void SetDevice(const TMixerDevice *Value) override;
    void SetOnAudioBuffer(const TAudioBufferCallBack &Value) override;
    void SetPositionMs(TDurationMs MSec) override;
    void SetPriority(TThreadPriority Value) override { Q_UNUSED(Value); }
    void SetVolume(qint32 Value) override;
    void SetWaveFormat(const WAVEFORMATEX &Value) override { Q_UNUSED(Value); }
    void Stop() override;

    // Moves a playing back end on by Ms.
    void Advance(TDurationMs Ms);
    QStringList Calls() const;
    std::vector<qint32> Volumes() const;
    void ClearCalls();

    // Set up by the test before use.
    const TUniMixerVersion Kind;
    TMixerDevices Devices;
    // Non-empty: LoadMedia raises it.
    QString LoadError;
    // The name the back end answers for what it loaded (as given when empty).
    std::function<QString(const QString &)> Canonical;
    TDurationMs Duration = 6000;
    bool PositionRaises = false;
    bool VolumeRaises = false;
    qint32 MeterLeft = 0;
    qint32 MeterRight = 0;

private:
    mutable std::recursive_mutex FLock;
    TMixerMeta FMeta;
    QString FName;
    TDurationMs FPosition = 0;
    TPlayStatus FStatus = TPlayStatus::psStop;
    qint32 FVolume = 0;
    QStringList FCalls;
    std::vector<qint32> FVolumes;
    TAudioBufferCallBack FCallBack;

    void Call(const QString &Text);
};

class TFakeWorld
{
public:
    // 10:11:12.345 on a day in 2025.
    static constexpr double NowDays = 45678.0 + 36672345.0 / 86400000.0;

    std::atomic<qint64> Clock{5'000'000};
    bool BassLoaded = true;
    bool BassFile = false;
    // Made back ends may not offer a real device.
    bool RealDevices = true;
    // Run on every back end the world makes, before the player sees it.
    std::function<void(TFakeMixer &)> Setup;

    TUniPlayerEnvironment Env(bool OwnTicks = false);
    // The back end made for the kind; nullptr when none was.
    TFakeMixer *Made(TUniMixerVersion Kind) const;
    int MadeCount() const { return int(FMade.size()); }
    QStringList LoggedErrors() const;

private:
    std::map<TUniMixerVersion, std::shared_ptr<TFakeMixer>> FMade;
    mutable std::mutex FLock;
    QStringList FLogged;
};

// Moves the clock and a playing back end on by StepMs, then runs one tick
// of each timer, Count times.
void Tick(TUniPlayer &Player, TFakeWorld &World, TFakeMixer *Mixer, int Count = 1,
          int StepMs = 20);
// Ticks until the player's position reaches Ms or it stops (at most 400 s
// of play).
void PlayUntil(TUniPlayer &Player, TFakeWorld &World, TFakeMixer *Mixer, TDurationMs Ms);
// A file of Size bytes for the file checks (the fakes never read it).
QString FileOfSize(const QString &Name, int Size);

} // namespace audiotest
