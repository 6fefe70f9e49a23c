#pragma once
// Level curves and trim marks of audio files: a file is decoded once, step by
// step, keeping per step the peak level of each channel. Loads may run on a
// worker; each load works on state of its own and only the newest publishes
// its curve, so a load that outlives its analyser touches nothing freed.
#include "audio/Audio_Sample.h"
#include "core/Thread_Functions.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TAudioAnalyzer
{
public:
    TAudioAnalyzer();
    // Aborts a running load; it ends on its own without touching this.
    ~TAudioAnalyzer();
    TAudioAnalyzer(const TAudioAnalyzer &) = delete;
    TAudioAnalyzer &operator=(const TAudioAnalyzer &) = delete;

    void Clear();
    // A running load stops at its next step.
    void Abort();
    bool IsAborted() const;
    bool IsRunning() const;
    QString LastError() const;

    // Blocks until the curve is loaded; on the main thread events are
    // served meanwhile. The work runs at idle priority.
    void LoadFromFileAsyncWait(const QString &AFileName);
    // Starts the load and returns; OnFinshed follows on the main thread.
    void LoadFromFileAsync(const QString &AFileName);
    // A curve from PCM in memory.
    void LoadFromBuffer(const void *Buffer, qint64 Size, const WAVEFORMATEX &WaveFormat);
    // Sizes the curve for a duration: at least 512 samples.
    void SetupSamples(const WAVEFORMATEX &WaveFormat, TDurationMs DurationMs);
    // TreshHoldPercent is a percentage (15 for 15 %). TrimEnd comes back as
    // the distance from the end of the file. An unreadable file leaves both.
    void FindTrimMarks(const QString &FileName, TDurationMs &TrimStart, TDurationMs &TrimEnd,
                       double TreshHoldPercent, TDurationMs AnalyserLengthMs);

    QString FileName() const;
    bool PrefereBass() const { return FPrefereBass; }
    void SetPrefereBass(bool Value) { FPrefereBass = Value; }
    // A copy: a load on a worker may publish at any time.
    TAudioSamples Samples() const;
    // Copies the curve and takes its samples per second.
    void SetSamples(const TAudioSamples &Value);
    qint32 SamplesPerSecond() const { return FSamplesPerSecond; }
    // Never below 20.
    void SetSamplesPerSecond(qint32 Value);
    const std::function<void()> &OnFinshed() const { return FOnFinshed; }
    void SetOnFinshed(const std::function<void()> &Value) { FOnFinshed = Value; }

    // Expires once the analyser is gone and none of its loads runs any
    // more: what shutdown (and a test) waits for.
    std::weak_ptr<const void> WorkToken() const { return FShared; }

    // The level limit of a threshold in percent on the 16-bit scale.
    static qint32 ThresholdLevel(double TreshHoldPercent);

    struct TShared;
    struct TJob;

private:
    std::shared_ptr<TShared> FShared;
    bool FPrefereBass = true;
    qint32 FSamplesPerSecond = 20;
    std::function<void()> FOnFinshed;

    void LoadFromFile(const QString &AFileName, bool Wait);
    // Aborts a running load and waits for it to end, serving events on the
    // main thread; false when the analyser was freed meanwhile (nothing of
    // it may be touched then).
    bool WaitForRunningLoad();
};
