/*
 * Turns PCM into a curve of peak levels and finds trim marks from such curves. A load gets a job
 * with its own reader and buffer, opens the file, reads it one curve step at a time and then
 * publishes the result into a block shared by the analyser and its loads. One mutex guards that
 * block; a generation number decides whether a finished load is still wanted, and an abort flag
 * per job ends the reading early. Trim marks come from the held curve if there is one, otherwise
 * from short windows decoded at both ends of the file on the calling thread.
 */
#include "audio/Audio_Analysis.h"

#include "audio/AudioReader.h"
#include "audio/Audio_BassDll.h"
#include "audio/BassFileReader.h"
#include "audio/DirectShowFileReader.h"
#include "core/Exception.h"
#include "core/Hooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr qint32 MinSampleCount = 512;
constexpr qint32 MinSamplesPerSecond = 20;
constexpr TDurationMs TrimWindowMs = 500;
// WaitForRunningLoad polls at this interval and stops waiting once WaitLimitMs has passed, even if
// the old load still runs.
constexpr int WaitStepMs = 100;
constexpr int WaitLimitMs = 5000;

// Sample i covers the frames [FrameOf(i), FrameOf(i + 1)) of a window: the
// rounding of each step does not add up, so the curve stays with the sound
// for any rate.
qint64 FrameOf(qint64 Index, quint32 Rate, qint32 SamplesPerSecond)
{
    // At 44100 Hz and 51 samples per second a step is 864.7 frames, so the borders fall at 0, 865,
    // 1729 and 2594 and the steps hold 865, 864 and 865 frames.
    return static_cast<qint64>(std::llround(static_cast<double>(Index) * Rate / SamplesPerSecond));
}

TDurationMs SampleTime(TDurationMs WindowStart, qint64 Index, qint32 SamplesPerSecond)
{
    return WindowStart + static_cast<TDurationMs>(
                             std::llround(static_cast<double>(Index) * 1000.0 / SamplesPerSecond));
}

// Ten seconds at 20 per second would give 200 samples, fewer than 512, so the rate becomes
// round(512 / 10) = 51 and the count 512. A minute gives 1200 samples and keeps its rate of 20.
void SetupCurve(TAudioSamples &Curve, qint32 SamplesPerSecond, TDurationMs DurationMs)
{
    Curve.DurationMs = DurationMs;
    // A zero duration would divide by zero below; the curve then keeps the rate and count it came
    // with.
    if (DurationMs <= 0)
        return;
    const double Seconds = static_cast<double>(DurationMs) / 1000.0;
    auto Count = static_cast<qint64>(Seconds * SamplesPerSecond);
    if (Count < MinSampleCount) {
        SamplesPerSecond = std::max<qint32>(
            MinSamplesPerSecond, static_cast<qint32>(std::lround(MinSampleCount / Seconds)));
        Count = MinSampleCount;
    }
    // The rate may differ from the one asked for, so later time and frame calculations must take
    // it from the curve and not from the setting.
    Curve.SamplesPerSecond = SamplesPerSecond;
    Curve.SetCount(static_cast<qint32>(std::min<qint64>(Count, INT32_MAX)));
}

bool Louder(const TAudioSample &Sample, qint32 Limit)
{
    return Sample.Maximum() > Limit;
}

// The time of the sample before the first louder one.
std::optional<TDurationMs> FindStart(const TAudioSamples &Curve, TDurationMs WindowStart,
                                     qint32 Limit)
{
    // The result lies one sample early, which keeps the onset of the sound. At 51 per second, a
    // first loud sample at index 10 gives i = 9 and 176 ms after the window start. Nothing is
    // found in a curve of fewer than two samples.
    for (qint32 i = 0; i + 1 < Curve.Count(); ++i)
        if (Louder(Curve.Samples[std::size_t(i) + 1], Limit))
            return SampleTime(WindowStart, i, Curve.SamplesPerSecond);
    return std::nullopt;
}

// The time of the sample after the last louder one.
std::optional<TDurationMs> FindEnd(const TAudioSamples &Curve, TDurationMs WindowStart,
                                   qint32 Limit)
{
    // Index i is where the loud sample i - 1 ends, so the mark falls behind the sound and does not
    // cut into it.
    for (qint32 i = Curve.Count() - 1; i >= 1; --i)
        if (Louder(Curve.Samples[std::size_t(i) - 1], Limit))
            return SampleTime(WindowStart, i, Curve.SamplesPerSecond);
    return std::nullopt;
}

qint16 AbsLevel(qint16 Value)
{
    // -32768 has no positive counterpart in 16 bits, so it is capped at 32767.
    return Value == INT16_MIN ? INT16_MAX : static_cast<qint16>(std::abs(Value));
}

// Lowest and highest value per channel of interleaved 16-bit PCM; a fixed
// stride lets the compiler vectorise the loop. Values is room for the copy,
// kept from step to step.
template <int Stride, int Channels>
void MinMax(const unsigned char *Bytes, qint64 Frames, std::vector<qint16> &Values,
            std::array<qint16, 2> &Low, std::array<qint16, 2> &High)
{
    const std::size_t Count = std::size_t(Frames) * Stride;
    if (Values.size() < Count)
        Values.resize(Count);
    // The bytes carry no alignment promise for 16-bit access; copying them first makes the typed
    // loop below valid.
    std::memcpy(Values.data(), Bytes, Count * sizeof(qint16));
    for (int c = 0; c < Channels; ++c) {
        // Both extremes start at zero, so Low never rises above it and High never falls below it,
        // and silence gives 0 for both.
        qint16 Lo = 0;
        qint16 Hi = 0;
        for (std::size_t i = std::size_t(c); i < Count; i += Stride) {
            Lo = std::min(Lo, Values[i]);
            Hi = std::max(Hi, Values[i]);
        }
        Low[std::size_t(c)] = Lo;
        High[std::size_t(c)] = Hi;
    }
}

// What reading peaks keeps between the steps of one decode, so that no step
// allocates: the frame for other formats than 16-bit PCM and the room for
// one step's values.
struct TPeakReader
{
    TAudioFrame Frame;
    std::vector<qint16> Values;

    TAudioSample Peaks(const unsigned char *Bytes, qint64 Size, const WAVEFORMATEX &Format);
};

// The peaks of the first two channels, as the frame would give them: the
// readers hand out 16-bit PCM, which is read here directly because the
// frame's per-sample copy would cost more than decoding a WAV file.
TAudioSample TPeakReader::Peaks(const unsigned char *Bytes, qint64 Size, const WAVEFORMATEX &Format)
{
    const int Channels = std::clamp<int>(Format.nChannels, 1, 2);
    // Samples of another width, or a block too small to hold the channels, go through the frame;
    // the direct paths below would read past such a block.
    if (Format.wBitsPerSample != 16 || Format.nBlockAlign < 2 * Channels) {
        Frame.FromBytes(Bytes, Size, Format, 1);
        return Frame.MaxVolume;
    }
    std::array<qint16, 2> Low{0, 0};
    std::array<qint16, 2> High{0, 0};
    const qint64 Frames = Size / Format.nBlockAlign;
    // Plain stereo and mono take the fast loops. A block of 2 bytes implies one channel here,
    // since two would have failed the test above. Wider blocks, such as 12 bytes for six channels,
    // are walked frame by frame and only their first two channels are read.
    if (Format.nBlockAlign == 4 && Channels == 2)
        MinMax<2, 2>(Bytes, Frames, Values, Low, High);
    else if (Format.nBlockAlign == 2)
        MinMax<1, 1>(Bytes, Frames, Values, Low, High);
    else
        for (int c = 0; c < Channels; ++c)
            for (qint64 f = 0; f < Frames; ++f) {
                qint16 Value;
                std::memcpy(&Value, Bytes + f * Format.nBlockAlign + 2 * c, sizeof Value);
                Low[std::size_t(c)] = std::min(Low[std::size_t(c)], Value);
                High[std::size_t(c)] = std::max(High[std::size_t(c)], Value);
            }
    TAudioSample Peak;
    // The peak is the larger distance from zero: a low of -12000 and a high of 9000 give 12000.
    for (std::size_t c = 0; c < 2; ++c)
        Peak.Channel[c] = std::max(AbsLevel(Low[c]), High[c]);
    // Mono fills both channels, so code that reads the second one finds the same level and not
    // silence.
    if (Channels == 1)
        Peak.Channel[1] = Peak.Channel[0];
    return Peak;
}

QString MessageOf(const std::exception &E)
{
    if (const auto *Own = dynamic_cast<const Exception *>(&E))
        return Own->Message();
    return QString::fromUtf8(E.what());
}

} // namespace

// Outlives the analyser for as long as a load holds it. Lock guards the plain fields and the
// CurrentAbort pointer; Running is atomic and is read without it.
struct TAudioAnalyzer::TShared
{
    mutable std::mutex Lock;
    TAudioSamples Samples;
    QString FileName;
    QString LastError;
    // Bumped by every load and Clear: only the load of the newest
    // generation may publish, and only while the analyser lives.
    quint64 Generation = 0;
    bool Alive = true;
    // The same flag object as in the newest job, so Abort reaches that job without knowing it.
    // Before the first load it belongs to no job.
    std::shared_ptr<std::atomic<bool>> CurrentAbort = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> Running{0};
};

// One decode of one file: reader, buffer, frame and curve of its own.
struct TAudioAnalyzer::TJob
{
    std::unique_ptr<TAudioReader> Reader;
    WAVEFORMATEX WaveFormat{};
    TAudioSamples Samples;
    // ReadWindow shrinks the curve to what it read; this keeps the full size for the next window.
    qint32 FullCount = 0;
    qint32 SamplesPerSecond = MinSamplesPerSecond;
    std::vector<unsigned char> Buffer;
    TPeakReader Peaks;
    std::shared_ptr<std::atomic<bool>> Aborted = std::make_shared<std::atomic<bool>>(false);
    QString Error;

    bool Open(const QString &FileName, bool PreferBass);
    bool OpenWith(const QString &FileName, bool Bass);
    void ReadWindow(TDurationMs StartMs, TDurationMs StopMs);
    // Samples is left alone, because a load publishes the curve after closing its reader.
    void Close()
    {
        Buffer = {};
        Peaks.Values = {};
        Reader.reset();
    }
    qint64 ReadFull(qint64 Size);
};

// Tries one kind of reader and prepares the curve and buffer for it. Success is judged by a
// positive duration and a usable format, both of which later divisions rely on. SamplesPerSecond
// keeps the requested rate, so a second attempt starts from the same setting.
bool TAudioAnalyzer::TJob::OpenWith(const QString &FileName, bool Bass)
{
    if (Bass)
        Reader = std::make_unique<TBassFileReader>();
    else
        Reader = std::make_unique<TDirectShowFileReader>();
    try {
        Reader->SetFileName(FileName);
    } catch (const std::exception &E) {
        // The reader then knows no duration, which tells the caller.
        Error = MessageOf(E);
    }
    WaveFormat = Reader->WaveFormat();
    const TDurationMs Duration = Reader->DurationMs();
    if (Duration <= 0 || WaveFormat.nBlockAlign == 0 || WaveFormat.nSamplesPerSec == 0) {
        Close();
        return false;
    }
    Samples = {};
    SetupCurve(Samples, SamplesPerSecond, Duration);
    if (Samples.SamplesPerSecond < 1)
        return false;
    FullCount = Samples.Count();
    // Rounding can make a later step one frame longer than the first, hence the extra frame: 866
    // frames of room for steps of 864 or 865.
    const qint64 StepFrames = FrameOf(1, WaveFormat.nSamplesPerSec, Samples.SamplesPerSecond) + 1;
    Buffer.resize(std::size_t(StepFrames) * WaveFormat.nBlockAlign);
    // Drops the message of an earlier attempt with the other reader, now that this one has worked.
    Error.clear();
    return true;
}

bool TAudioAnalyzer::TJob::Open(const QString &FileName, bool PreferBass)
{
    if (!QFileInfo(FileName).isFile()) {
        Error = Hooks::GetVarFormat(QStringLiteral("Audio.Error.FileNotFound"), {FileName});
        return false;
    }
    const bool Bass = PreferBass && IsBassFile(FileName);
    if (OpenWith(FileName, Bass))
        return true;
    // A file that BASS was expected to handle gets a second chance with the other reader; a file
    // that started there is not tried twice.
    if (Bass && OpenWith(FileName, false))
        return true;
    if (Error.isEmpty())
        Error = Hooks::GetVarFormat(QStringLiteral("Audio.Error.Undecodable"), {FileName});
    return false;
}

// A reader may hand out less than was asked for, so this repeats until the step is full or the
// source ends. A short or zero result therefore means the end, not a pause. Buffer must have room
// for Size bytes.
qint64 TAudioAnalyzer::TJob::ReadFull(qint64 Size)
{
    qint64 Done = 0;
    while (Done < Size) {
        const qint64 Got = Reader->ReadBytes(Buffer.data() + Done, Size - Done);
        if (Got <= 0)
            break;
        Done += Got;
    }
    return Done;
}

// Fills the curve from index 0 for the part between the two times, so sample times count from
// StartMs and not from the start of the file. A negative start means the beginning and a negative
// stop the end of the file. The abort flag is tested before each step.
void TAudioAnalyzer::TJob::ReadWindow(TDurationMs StartMs, TDurationMs StopMs)
{
    const TDurationMs Duration = Samples.DurationMs;
    const TDurationMs Start = StartMs < 0 ? 0 : std::clamp<TDurationMs>(StartMs, 0, Duration);
    const TDurationMs Stop =
        StopMs < 0 ? Duration : std::clamp<TDurationMs>(StopMs, Start, Duration);
    Reader->SetPositionMs(Start);
    Samples.SetCount(FullCount);
    Samples.LastSampleIndex = 0;
    const quint32 Rate = WaveFormat.nSamplesPerSec;
    const qint32 PerSecond = Samples.SamplesPerSecond;
    qint32 Read = 0;
    for (qint32 i = 0; i < Samples.Count() && !Aborted->load(); ++i) {
        const qint64 Frames = FrameOf(i + 1, Rate, PerSecond) - FrameOf(i, Rate, PerSecond);
        const qint64 Got = ReadFull(Frames * WaveFormat.nBlockAlign);
        if (Got <= 0)
            break;
        Samples.Samples[std::size_t(i)] = Peaks.Peaks(Buffer.data(), Got, WaveFormat);
        Samples.LastSampleIndex = i;
        Read = i + 1;
        // The sample that passes Stop is already stored, so the window overlaps its end slightly.
        // A window from 0 to 500 ms at 51 per second stops after index 26, at 510 ms, with 27
        // samples.
        if (Stop > 0 && SampleTime(Start, i, PerSecond) > Stop)
            break;
    }
    // Samples of an earlier window must not linger past the end.
    Samples.SetCount(Read);
}

TAudioAnalyzer::TAudioAnalyzer() : FShared(std::make_shared<TShared>()) {}

TAudioAnalyzer::~TAudioAnalyzer()
{
    // Abort takes the lock itself and the mutex is not recursive, so it must run before the guard
    // below. The destructor does not wait for the load; clearing Alive keeps the load from
    // publishing.
    Abort();
    const std::lock_guard Guard(FShared->Lock);
    FShared->Alive = false;
}

void TAudioAnalyzer::Clear()
{
    const std::lock_guard Guard(FShared->Lock);
    // Makes a load still under way outdated, so it cannot bring back a curve after the clearing.
    // The load itself reads on, as its abort flag is not set.
    ++FShared->Generation;
    FShared->FileName.clear();
    FShared->Samples = {};
}

void TAudioAnalyzer::Abort()
{
    const std::lock_guard Guard(FShared->Lock);
    FShared->CurrentAbort->store(true);
}

bool TAudioAnalyzer::IsAborted() const
{
    const std::lock_guard Guard(FShared->Lock);
    return FShared->CurrentAbort->load();
}

bool TAudioAnalyzer::IsRunning() const
{
    return FShared->Running.load() > 0;
}

QString TAudioAnalyzer::LastError() const
{
    const std::lock_guard Guard(FShared->Lock);
    return FShared->LastError;
}

QString TAudioAnalyzer::FileName() const
{
    const std::lock_guard Guard(FShared->Lock);
    return FShared->FileName;
}

TAudioSamples TAudioAnalyzer::Samples() const
{
    const std::lock_guard Guard(FShared->Lock);
    return FShared->Samples;
}

void TAudioAnalyzer::SetSamples(const TAudioSamples &Value)
{
    const std::lock_guard Guard(FShared->Lock);
    FShared->Samples = Value;
    FSamplesPerSecond = std::max(Value.SamplesPerSecond, MinSamplesPerSecond);
}

void TAudioAnalyzer::SetSamplesPerSecond(qint32 Value)
{
    FSamplesPerSecond = std::max(Value, MinSamplesPerSecond);
}

qint32 TAudioAnalyzer::ThresholdLevel(double TreshHoldPercent)
{
    // 15 percent gives round(0.15 * 32767) = 4915, and a sample counts as louder from 4916 on.
    return static_cast<qint32>(std::lround(TreshHoldPercent / 100.0 * 32767));
}

void TAudioAnalyzer::SetupSamples(const WAVEFORMATEX &WaveFormat, TDurationMs DurationMs)
{
    Q_UNUSED(WaveFormat);
    const std::lock_guard Guard(FShared->Lock);
    SetupCurve(FShared->Samples, FSamplesPerSecond, DurationMs);
}

// Works on a local curve and takes the lock only to publish it. A null buffer, an empty size or an
// unusable format publishes an empty curve.
void TAudioAnalyzer::LoadFromBuffer(const void *Buffer, qint64 Size, const WAVEFORMATEX &WaveFormat)
{
    Clear();
    TAudioSamples Curve;
    if (Buffer != nullptr && Size > 0 && WaveFormat.nBlockAlign > 0 &&
        WaveFormat.nSamplesPerSec > 0)
        SetupCurve(Curve, FSamplesPerSecond, TWaveFormatTypeHelper::BytesToMsInt(WaveFormat, Size));
    const auto *Bytes = static_cast<const unsigned char *>(Buffer);
    TPeakReader Peaks;
    // This also runs for a format without a block size, so the divisor is held at 1 or more.
    const qint64 Frames = Size / std::max<qint64>(WaveFormat.nBlockAlign, 1);
    for (qint32 i = 0; i < Curve.Count(); ++i) {
        const qint64 First = FrameOf(i, WaveFormat.nSamplesPerSec, Curve.SamplesPerSecond);
        const qint64 Last =
            std::min(FrameOf(i + 1, WaveFormat.nSamplesPerSec, Curve.SamplesPerSecond), Frames);
        // The buffer has no frames left for this step; LastSampleIndex stays at the last sample
        // that was filled.
        if (Last <= First)
            break;
        Curve.Samples[std::size_t(i)] =
            Peaks.Peaks(Bytes + First * WaveFormat.nBlockAlign,
                        (Last - First) * WaveFormat.nBlockAlign, WaveFormat);
        Curve.LastSampleIndex = i;
    }
    const std::lock_guard Guard(FShared->Lock);
    FShared->Samples = std::move(Curve);
}

bool TAudioAnalyzer::WaitForRunningLoad()
{
    if (!IsRunning())
        return true;
    // Sets the flag while the analyser certainly still exists; from here on only the shared block
    // is used.
    Abort();
    // Events are served meanwhile: the analyser's owner may go, and with it
    // the analyser. What the wait reads is held here, never through this.
    const std::shared_ptr<TShared> Shared = FShared;
    const auto Alive = [&Shared] {
        const std::lock_guard Guard(Shared->Lock);
        return Shared->Alive;
    };
    QElapsedTimer Timer;
    Timer.start();
    while (Shared->Running.load() > 0 && Timer.elapsed() < WaitLimitMs && Alive()) {
        if (TThreadUtil::IsMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, WaitStepMs);
        QThread::msleep(WaitStepMs);
    }
    // A timeout also answers true. The old load may then still run, but the next load raises the
    // generation and so shuts out its result.
    return Alive();
}

void TAudioAnalyzer::LoadFromFile(const QString &AFileName, bool Wait)
{
    if (!WaitForRunningLoad())
        return;
    auto Job = std::make_shared<TJob>();
    Job->SamplesPerSecond = FSamplesPerSecond;
    quint64 Generation = 0;
    {
        // Generation, abort flag and cleared results change under one lock, so no other thread
        // sees the new file name with the old curve.
        const std::lock_guard Guard(FShared->Lock);
        Generation = ++FShared->Generation;
        FShared->CurrentAbort = Job->Aborted;
        FShared->FileName = AFileName;
        FShared->Samples = {};
        FShared->LastError.clear();
    }
    // The work owns what it uses; the analyser may be gone when it ends.
    std::shared_ptr<TShared> Shared = FShared;
    const bool PreferBass = FPrefereBass;
    const std::function<void()> OnFinshed = FOnFinshed;
    // Counted before the work is handed over, so IsRunning is already true while the work waits
    // for a thread.
    ++Shared->Running;
    auto Work = [Shared, Job, Generation, PreferBass, OnFinshed, AFileName] {
        bool Loaded = false;
        try {
            if (Job->Open(AFileName, PreferBass)) {
                Job->ReadWindow(-1, -1);
                // An aborted read leaves a partial curve, which must not pass as a loaded one.
                Loaded = !Job->Aborted->load();
            }
        } catch (const std::exception &E) {
            Job->Error = MessageOf(E);
        }
        Job->Close();
        bool Current = false;
        {
            const std::lock_guard Guard(Shared->Lock);
            Current = Shared->Alive && Shared->Generation == Generation;
            if (Current) {
                Shared->Samples = Loaded ? std::move(Job->Samples) : TAudioSamples{};
                Shared->LastError = Loaded ? QString() : Job->Error;
                // A failed load gives up the file name, while an aborted one keeps it.
                if (!Loaded && !Job->Aborted->load())
                    Shared->FileName.clear();
            }
        }
        if (Current && Loaded && OnFinshed) {
            // A weak pointer, so a call still queued for the main thread does not keep the shared
            // block alive and WorkToken can expire.
            const std::weak_ptr<TShared> Weak = Shared;
            TThreadUtil::RunMain([Weak, Generation, OnFinshed] {
                const auto Alive = Weak.lock();
                bool Still = false;
                if (Alive) {
                    const std::lock_guard Guard(Alive->Lock);
                    // Checked a second time because a Clear, a newer load or the destructor may
                    // have run while the call was queued.
                    Still = Alive->Alive && Alive->Generation == Generation;
                }
                // The lock is released by now, so the handler may call Samples or start another
                // load without blocking itself.
                if (Still)
                    OnFinshed();
            });
        }
        // Comes last, so a waiting caller goes on only after the result is published and the call
        // to OnFinshed is handed over.
        --Shared->Running;
    };
    if (Wait)
        TThreadUtil::RunWait(Work, TThreadPriority::tpIdle);
    else
        TThreadUtil::Run(Work);
}

void TAudioAnalyzer::LoadFromFileAsyncWait(const QString &AFileName)
{
    LoadFromFile(AFileName, true);
}

void TAudioAnalyzer::LoadFromFileAsync(const QString &AFileName)
{
    LoadFromFile(AFileName, false);
}

void TAudioAnalyzer::FindTrimMarks(const QString &FileName, TDurationMs &TrimStart,
                                   TDurationMs &TrimEnd, double TreshHoldPercent,
                                   TDurationMs AnalyserLengthMs)
{
    const qint32 Limit = ThresholdLevel(TreshHoldPercent);
    // A held curve is used without comparing its file with FileName, and AnalyserLengthMs then
    // plays no part.
    TAudioSamples Held = Samples();
    TDurationMs Duration = 0;
    TDurationMs Start = 0;
    TDurationMs End = 0;
    if (!Held.IsEmpty()) {
        // A curve given through SetSamples may carry no rate, and SampleTime divides by it.
        if (Held.SamplesPerSecond < 1)
            Held.SamplesPerSecond = FSamplesPerSecond;
        Duration = Held.DurationMs;
        if (Duration == 0)
            Duration = SampleTime(0, Held.Count() - 1, Held.SamplesPerSecond);
        Start = FindStart(Held, 0, Limit).value_or(0);
        End = FindEnd(Held, 0, Limit).value_or(Duration);
    } else {
        // This job's flag is never made CurrentAbort, so Abort does not stop the search.
        TJob Job;
        Job.SamplesPerSecond = FSamplesPerSecond;
        try {
            if (!Job.Open(FileName, FPrefereBass))
                return;
            Duration = Job.Samples.DurationMs;
            const TDurationMs Length = std::min(AnalyserLengthMs, Duration);
            // Open accepts only positive durations, so the step is at least 1 ms and both loops
            // below advance.
            const TDurationMs Step = std::min(TrimWindowMs, Duration);
            std::optional<TDurationMs> Found;
            for (TDurationMs From = 0; From < Length && !Found; From += Step) {
                Job.ReadWindow(From, std::min(From + Step, Length));
                Found = FindStart(Job.Samples, From, Limit);
            }
            Start = Found.value_or(Length);
            Found.reset();
            // Walks back from the end: with 60000 ms and a length of 10000 the windows are 59500
            // to 60000, then 59000 to 59500, down to 50000. Without a find the end becomes 50000.
            for (TDurationMs To = Duration; To > Duration - Length && !Found; To -= Step) {
                const TDurationMs From = std::max(To - Step, Duration - Length);
                Job.ReadWindow(From, To);
                Found = FindEnd(Job.Samples, From, Limit);
            }
            End = Found.value_or(Duration - Length);
        } catch (const std::exception &) {
            // An unreadable file leaves the marks as they were.
            return;
        }
        Job.Close();
    }
    Start = std::max<TDurationMs>(Start, 0);
    // Keeps the end from falling before the start. A silent file of 4000 ms searched in full gives
    // a start of 4000 and an end of 0, which is raised to 4000, so TrimStart is 4000 and TrimEnd
    // 0.
    End = std::max(std::min(End, Duration), Start);
    TrimStart = Start;
    TrimEnd = Duration - End;
}
