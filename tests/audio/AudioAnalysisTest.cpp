/*
 * Feeds TAudioAnalyzer sounds whose layout is known in advance and checks where the loud parts
 * land in its curve. Files are made with sox, one PCM buffer is built in memory, and results are
 * read back through Samples(), LastError() and the trim marks. Further tests replace, abort or
 * destroy an analyser while a load runs and watch the finish callback and the work token. The last
 * test swaps in a BASS function table that refuses to open streams.
 */
#include "audio/Audio_Analysis.h"
#include "audio/Audio_BassDll.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

using audiotest::Sox;

namespace {

// 3 s of silence, 5 s of a tone at half scale, 2 s of silence.
QString Framed(const QString &Name, int Rate)
{
    // -D turns sox's dither off, so the padding is exact zeros and tests may compare silence with
    // 0.
    return Sox(Name, {"-D", "-n", "-r", QString::number(Rate), "-c", "2", "-b", "16"},
               {"synth", "5", "sine", "440", "vol", "0.5", "pad", "3", "2"});
}

// Ten minutes of 22.05 kHz mono, silent but for one second at minute 9.
QString LongBurst()
{
    return Sox("analysis-burst.wav", {"-D", "-n", "-r", "22050", "-c", "1", "-b", "16"},
               {"synth", "1", "sine", "1000", "vol", "0.5", "pad", "540", "59"});
}

// Pumps events while waiting, so a notice still queued for this thread gets its chance to arrive.
// The limit of 10 s turns a stuck worker into a failed check, not a hang.
void WaitUntilGone(const std::weak_ptr<const void> &Token)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Token.expired() && Timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(Token.expired()) << "a load outlived its analyser";
}

// Gives the curve's size when no sample is louder than Limit.
qint32 FirstLouder(const TAudioSamples &Curve, qint32 Limit)
{
    const auto It = std::find_if(Curve.Samples.begin(), Curve.Samples.end(),
                                 [Limit](const TAudioSample &S) { return S.Maximum() > Limit; });
    return static_cast<qint32>(It - Curve.Samples.begin());
}

TEST(AudioAnalyzer, CurveSizeFollowsTheDuration)
{
    struct TCase
    {
        TDurationMs DurationMs;
        qint32 Count;
        qint32 PerSecond;
    };
    // The curve has at least 512 samples and at least 20 per second. Ten seconds give 512 and 512
    // / 10 = 51 after truncation; two hours give 7200 * 20 = 144000. At 25.6 s both rules meet:
    // 25.6 * 20 = 512.
    for (const TCase &Case : {TCase{10000, 512, 51}, TCase{7200000, 144000, 20},
                              TCase{25600, 512, 20}, TCase{1000, 512, 512}}) {
        TAudioAnalyzer Analyzer;
        Analyzer.SetupSamples(WAVEFORMATEX{}, Case.DurationMs);
        const TAudioSamples Curve = Analyzer.Samples();
        EXPECT_EQ(Curve.Count(), Case.Count) << Case.DurationMs;
        EXPECT_EQ(Curve.SamplesPerSecond, Case.PerSecond) << Case.DurationMs;
        EXPECT_EQ(Curve.DurationMs, Case.DurationMs);
    }
}

TEST(AudioAnalyzer, ThresholdIsAPercentage)
{
    // 15 % of 32767 is 4915.05; 1 % is 327.67 and is rounded up to 328.
    EXPECT_EQ(TAudioAnalyzer::ThresholdLevel(15), 4915);
    // Small percentages stay small: they are not taken as fractions.
    EXPECT_EQ(TAudioAnalyzer::ThresholdLevel(1), 328);
    EXPECT_EQ(TAudioAnalyzer::ThresholdLevel(0.5), 164);
}

TEST(AudioAnalyzer, CurvePeaksFollowTheSound)
{
    TAudioAnalyzer Analyzer;
    Analyzer.LoadFromFileAsyncWait(Framed("analysis-framed.wav", 44100));
    ASSERT_TRUE(Analyzer.LastError().isEmpty()) << Analyzer.LastError().toStdString();
    const TAudioSamples Curve = Analyzer.Samples();
    ASSERT_EQ(Curve.SamplesPerSecond, 51);
    // Guards the fixed indices below, the highest of which is 500.
    ASSERT_GE(Curve.Count(), 510);
    // Well inside the tone the peak is half scale; inside the silence 0.
    for (qint32 i : {170, 250, 390}) {
        EXPECT_NEAR(Curve.Samples[std::size_t(i)].Channel[0], 16384, 200) << i;
        EXPECT_NEAR(Curve.Samples[std::size_t(i)].Channel[1], 16384, 200) << i;
    }
    // At about 51 samples per second the tone covers roughly 153 to 409, so 150 and 420 lie just
    // outside it.
    for (qint32 i : {0, 100, 150, 420, 500})
        EXPECT_EQ(Curve.Samples[std::size_t(i)].Maximum(), 0) << i;
}

// The mark is the time of the quiet sample before the first loud one, so it
// lies up to two steps (of about 20 ms here) before the sound.
TEST(AudioAnalyzer, TrimMarksThroughTheFileAndThroughAHeldCurve)
{
    for (const QString &File :
         {Framed("analysis-framed.wav", 44100), Framed("analysis-framed-22k.wav", 22050)}) {
        // This analyser holds no curve, so the marks have to come from the file itself.
        TAudioAnalyzer Windows;
        TDurationMs Start = -1;
        TDurationMs End = -1;
        Windows.FindTrimMarks(File, Start, End, 15, 10000);
        EXPECT_NEAR(Start, 3000 - 20, 21) << File.toStdString();
        // End is counted back from the end of the file: the 2 s of trailing silence, not the
        // position at 8 s.
        EXPECT_NEAR(End, 2000 - 20, 21) << File.toStdString();

        TAudioAnalyzer Held;
        Held.LoadFromFileAsyncWait(File);
        // Reset, so that the first search's results can't pass for the second's.
        Start = End = -1;
        Held.FindTrimMarks(File, Start, End, 15, 10000);
        EXPECT_NEAR(Start, 3000 - 20, 21) << File.toStdString();
        EXPECT_NEAR(End, 2000 - 20, 21) << File.toStdString();
    }
}

TEST(AudioAnalyzer, CurveStaysAlignedWhenStepsDoNotDivideTheRate)
{
    TAudioAnalyzer Analyzer;
    Analyzer.LoadFromFileAsyncWait(LongBurst());
    const TAudioSamples Curve = Analyzer.Samples();
    // 22050 / 20 is 1102.5 frames a step. Steps of 1102 would put the burst at 540 * 22050 / 1102,
    // about 10805, so the fraction has to be carried along.
    ASSERT_EQ(Curve.SamplesPerSecond, 20);
    ASSERT_EQ(Curve.Count(), 12000);
    // 540 s at 20 per second; steps of whole frames would put it 5 late.
    EXPECT_EQ(FirstLouder(Curve, 1000), 10800);
    // One second of tone fills 20 samples, 10800 to 10819.
    EXPECT_LT(Curve.Samples[10820].Maximum(), 1000);
    EXPECT_GT(Curve.Samples[10819].Maximum(), 1000);
}

TEST(AudioAnalyzer, BufferCurveCoversEveryFrame)
{
    // 1 s of 22.05 kHz mono: a full-scale negative peak, and a lone peak in
    // the very last frame.
    WAVEFORMATEX Format{};
    Format.wFormatTag = 1;
    Format.nChannels = 1;
    Format.nSamplesPerSec = 22050;
    Format.wBitsPerSample = 16;
    Format.nBlockAlign = 2;
    Format.nAvgBytesPerSec = 44100;
    std::vector<qint16> Pcm(22050, 0);
    Pcm.back() = 12000;
    Pcm[100] = -32768;
    TAudioAnalyzer Analyzer;
    // The size is in bytes, two for each mono frame.
    Analyzer.LoadFromBuffer(Pcm.data(), qint64(Pcm.size() * 2), Format);
    const TAudioSamples Curve = Analyzer.Samples();
    ASSERT_EQ(Curve.Count(), 512);
    EXPECT_EQ(Curve.Samples.back().Maximum(), 12000);
    // A step is 22050 / 512, about 43.07 frames, so frame 100 falls into sample 2. Steps of 43
    // frames would end at 22016 and miss the peak in the last frame.
    EXPECT_EQ(FirstLouder(Curve, 0), 2);
    // The magnitude of -32768 doesn't fit a qint16 and is held at 32767; mono fills both channels.
    EXPECT_EQ(Curve.Samples[2].Channel, (std::array<qint16, 2>{32767, 32767}));
    EXPECT_EQ(FirstLouder(Curve, 32767), 512);
}

TEST(AudioAnalyzer, UndecodableFilesGiveAnEmptyCurveAndAnError)
{
    const QString Garbage = audiotest::NewPath("garbage.mp3");
    QFile Out(Garbage);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(QByteArray(4096, 'z'));
    Out.close();
    for (const QString &File : {Garbage, audiotest::NewPath("missing.wav")}) {
        TAudioAnalyzer Analyzer;
        Analyzer.LoadFromFileAsyncWait(File);
        EXPECT_TRUE(Analyzer.Samples().IsEmpty());
        EXPECT_FALSE(Analyzer.LastError().isEmpty());
        EXPECT_FALSE(Analyzer.IsRunning());
        // Arbitrary values: a failed search has to leave the caller's marks as they were.
        TDurationMs Start = 123;
        TDurationMs End = 456;
        Analyzer.FindTrimMarks(File, Start, End, 15, 10000);
        EXPECT_EQ(Start, 123);
        EXPECT_EQ(End, 456);
    }
}

TEST(AudioAnalyzer, ANewLoadAbortsTheRunningOneAndOnlyTheNewestPublishes)
{
    const QString Long = LongBurst();
    const QString Short = Framed("analysis-framed.wav", 44100);
    int Finished = 0;
    TAudioAnalyzer Analyzer;
    Analyzer.SetOnFinshed([&Finished] { ++Finished; });
    Analyzer.LoadFromFileAsync(Long);
    // Starts while the long load may still be running. The two are told apart by rate: 51 per
    // second for the short file, 20 for the long one.
    Analyzer.LoadFromFileAsyncWait(Short);
    EXPECT_FALSE(Analyzer.IsRunning());
    EXPECT_EQ(Analyzer.FileName(), Short);
    EXPECT_EQ(Analyzer.Samples().SamplesPerSecond, 51);
    EXPECT_NEAR(Analyzer.Samples().Count(), 510, 1);
    QElapsedTimer Timer;
    Timer.start();
    // The notice and any stray one of the first load would arrive meanwhile.
    while (Timer.elapsed() < 1500) {
        QCoreApplication::processEvents();
        TThreadUtil::ServeHandOvers();
        QThread::msleep(5);
    }
    EXPECT_EQ(Finished, 1);
}

TEST(AudioAnalyzer, AbortEndsTheLoadWithAnEmptyCurve)
{
    TAudioAnalyzer Analyzer;
    Analyzer.LoadFromFileAsync(LongBurst());
    Analyzer.Abort();
    QElapsedTimer Timer;
    Timer.start();
    // No events are pumped here, so the load has to end without help from this thread's event
    // loop.
    while (Analyzer.IsRunning() && Timer.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_FALSE(Analyzer.IsRunning());
    EXPECT_TRUE(Analyzer.Samples().IsEmpty());
}

TEST(AudioAnalyzer, DestroyedWhileLoadingLeavesTheWorkerNothingFreed)
{
    bool Called = false;
    std::weak_ptr<const void> Token;
    {
        TAudioAnalyzer Analyzer;
        Analyzer.SetOnFinshed([&Called] { Called = true; });
        Analyzer.LoadFromFileAsync(LongBurst());
        // A weak pointer, so the test itself doesn't keep the load's shared state alive after the
        // analyser is gone.
        Token = Analyzer.WorkToken();
    }
    WaitUntilGone(Token);
    EXPECT_FALSE(Called);
}

} // namespace

namespace {

// A global, because a plain function pointer can't carry a capture.
int Refused = 0;

Bass::HSTREAM RefuseStream(Bass::BOOL, const void *, Bass::QWORD, Bass::QWORD, Bass::DWORD)
{
    ++Refused;
    // BASS reports a failed stream creation with handle 0.
    return 0;
}

TEST(AudioAnalyzer, FallsBackToTheMediaLibraryWhenTheBassReaderFails)
{
    TBassApi Api;
    Api.Core.BASS_StreamCreateFile = RefuseStream;
    Refused = 0;
    BassUseApi(&Api);
    const QString File = Framed("analysis-framed.wav", 44100);
    // Together with PrefereBass() below, this makes sure BASS is tried first; otherwise the test
    // would pass without any fallback.
    ASSERT_TRUE(IsBassFile(File));
    TAudioAnalyzer Analyzer;
    ASSERT_TRUE(Analyzer.PrefereBass());
    Analyzer.LoadFromFileAsyncWait(File);
    TDurationMs Start = -1;
    TDurationMs End = -1;
    TAudioAnalyzer Windows;
    Windows.FindTrimMarks(File, Start, End, 15, 10000);
    BassUseApi(nullptr);
    // One refusal from the load and one from the trim search.
    EXPECT_EQ(Refused, 2);
    EXPECT_NEAR(Analyzer.Samples().Count(), 510, 1);
    // A failed first reader isn't reported once the second one succeeds.
    EXPECT_TRUE(Analyzer.LastError().isEmpty()) << Analyzer.LastError().toStdString();
    EXPECT_NEAR(Start, 3000 - 20, 21);
    EXPECT_NEAR(End, 2000 - 20, 21);
}

} // namespace
