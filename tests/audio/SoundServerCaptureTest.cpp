// Capture from the test sound server (null sinks A and B, fixture
// "pulseaudio"): a tone played into A is captured from A's monitor.
#include "audio/AudioTestUtil.h"
#include "audio/Audio_Capture.h"
#include "audio/Audio_VolumeMixer.h"
#include "audio/DirectShowAudioRelay.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"
#include "core/SignalStack.h"
#include "core/ThreadTimer.h"
#include "core/Thread_Functions.h"
#include "data/Class_ListFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The byte sums below rest on this rate with stereo 16-bit frames of 4 bytes: one second is 44100
// * 4 = 176400 bytes. It has to agree with the rate PlayIntoA hands to pacat.
constexpr int Rate = 44100;
// Half of the 16-bit range. The level checks allow Amplitude / 20 = 819 either way, so a peak from
// 15565 to 17203 passes.
constexpr int Amplitude = 16384;

// Seconds of a 1 kHz stereo tone, each side at full Amplitude or silent.
QByteArray ToneBytes(double Seconds, bool Left, bool Right)
{
    // A fraction of a frame is dropped. 8 seconds give 352800 frames, or 1411200 bytes.
    const int Frames = int(Seconds * Rate);
    QByteArray Bytes(Frames * 4, '\0');
    auto *Samples = reinterpret_cast<qint16 *>(Bytes.data());
    for (int I = 0; I < Frames; ++I) {
        // One period is 44.1 samples, so sample 11 lies almost on the crest (11.025) and the peak
        // of the samples practically reaches Amplitude.
        const auto Value = qint16(std::lround(Amplitude * std::sin(2 * M_PI * 1000.0 * I / Rate)));
        Samples[2 * I] = Left ? Value : 0;
        Samples[2 * I + 1] = Right ? Value : 0;
    }
    return Bytes;
}

// Largest absolute sample of both sides together. Count is in bytes and must not exceed the size
// of Bytes; with fewer than 2 bytes the answer is 0, the same as for silence.
int Peak(const QByteArray &Bytes, int Count)
{
    const auto *Samples = reinterpret_cast<const qint16 *>(Bytes.constData());
    int Result = 0;
    for (int I = 0; I < Count / 2; ++I)
        Result = std::max(Result, std::abs(int(Samples[I])));
    return Result;
}

// Volume control without a device behind it. It starts loud and unmuted, so a test can tell from
// the fields that the mixer changed them.
class TFakeVolume : public IAudioInterface
{
public:
    bool GetMute() override { return Muted; }
    qint32 GetVolume() override { return Volume; }
    void SetMute(bool Value) override { Muted = Value; }
    void SetVolume(qint32 Value) override { Volume = Value; }

    qint32 Volume = 100000;
    bool Muted = false;
};

// Points the process at the test server for the length of one test and owns the player process.
// Tests play through PlayIntoA and read back through a capture, a relay or the mixer.
class SoundServerCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        ASSERT_FALSE(Address.isEmpty()) << "no test sound server (fixture \"pulseaudio\")";
        // The variable has to be set before the list is filled, or the list would describe
        // whatever server the environment named before.
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        FillDirectSoundDevices(DirectSoundCaptureDevices(), true);
    }
    void TearDown() override
    {
        // Also runs when SetUp gave up early; then there is no player and FServer is still null,
        // which reset() accepts. The environment has to be restored before the list is filled
        // again.
        if (FPlayer.state() != QProcess::NotRunning) {
            FPlayer.kill();
            FPlayer.waitForFinished();
        }
        FServer.reset();
        // The process-wide list goes back to what the environment offers.
        FillDirectSoundDevices(DirectSoundCaptureDevices(), true);
    }

    // Plays the bytes into sink A in the background.
    void PlayIntoA(const QByteArray &Bytes)
    {
        // Each call overwrites the same file and uses the same QProcess, so a test that plays
        // twice must end the first player before the second call.
        const QString File = FFolder.filePath("tone.raw");
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Bytes);
        // Closing flushes the buffered bytes, so pacat finds the whole tone when it opens the
        // file.
        Out.close();
        FPlayer.start("pacat", {"--playback", "--device=A", "--format=s16le", "--rate=44100",
                                "--channels=2", "--raw", File});
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(FPlayer.waitForStarted());
    }

    // Waits until half a second arrived (the server starts sending a new
    // monitor stream with a delay of its own).
    static void WaitForHalfSecond(TDSCapture &Capture)
    {
        const qint32 Half = Capture.BufferSizeBytes() / 2;
        // Gives up after about 5 seconds (100 * 50 ms) without failing, so callers must check how
        // much they got.
        for (int I = 0; I < 100 && Capture.CanReadBytes() < Half; ++I)
            QThread::msleep(50);
    }

    // Captures from A's monitor while a tone plays; answers half a second
    // of what arrived.
    QByteArray CaptureWhilePlaying(TDSCapture &Capture, const QByteArray &Tone)
    {
        Capture.SetDevice("A.monitor/Monitor of A", "A.monitor", "Monitor of A");
        EXPECT_EQ(Capture.Device()->ID, "A.monitor");
        // The tone starts before the capture, so that the captured half second holds tone and not
        // the silence ahead of it. It has to outlast the 300 ms and the wait of up to 5 seconds,
        // which is why callers pass 8 seconds.
        PlayIntoA(Tone);
        QThread::msleep(300);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(Capture.Start(false)) << Capture.LastError().toStdString();
        WaitForHalfSecond(Capture);
        QByteArray Bytes(Capture.BufferSizeBytes() / 2, '\0');
        // Cut to what was really read, so a short capture shows in the size instead of passing as
        // trailing silence.
        Bytes.resize(Capture.ReadBuffer(Bytes.data(), qint32(Bytes.size())));
        Capture.Stop();
        return Bytes;
    }

    std::unique_ptr<testutil::ScopedEnv> FServer;
    // Declared before FPlayer and so destroyed after it: the folder with the tone outlives the
    // process object.
    QTemporaryDir FFolder;
    QProcess FPlayer;
};

} // namespace

TEST_F(SoundServerCapture, ToneIsCapturedAtItsLevel)
{
    TDSCapture Capture;
    const QByteArray Bytes = CaptureWhilePlaying(Capture, ToneBytes(8, true, true));
    EXPECT_EQ(Bytes.size(), Capture.BufferSizeBytes() / 2);
    EXPECT_NEAR(Peak(Bytes, int(Bytes.size())), Amplitude, Amplitude / 20);
    EXPECT_EQ(Capture.LastError(), "");
}

// Only the left side carries the tone. The left channel must come at full level and the right one
// silent; an average of both sides would give about 8192 and fail either case.
TEST_F(SoundServerCapture, OneSideIsHandedOutAsOneChannel)
{
    struct Case
    {
        TDSCaptureChannel Channel;
        int ExpectedPeak;
    };
    for (const Case &C :
         {Case{TDSCaptureChannel::ccLeft, Amplitude}, Case{TDSCaptureChannel::ccRight, 0}}) {
        TDSCapture Capture;
        Capture.SetChannels(C.Channel);
        EXPECT_EQ(Capture.OutputFormat().nChannels, 1);
        EXPECT_EQ(Capture.OutputFormat().nBlockAlign, 2);
        // The device is still captured in stereo.
        EXPECT_EQ(Capture.WaveFormat.nChannels, 2);
        const QByteArray Bytes = CaptureWhilePlaying(Capture, ToneBytes(8, true, false));
        // Without this an empty capture would pass the right-hand case, whose expected peak is 0.
        ASSERT_GT(Bytes.size(), 1000);
        EXPECT_NEAR(Peak(Bytes, int(Bytes.size())), C.ExpectedPeak, Amplitude / 20);
        // The 8 second tone is still playing here, and the next round needs the player and its
        // file.
        FPlayer.kill();
        FPlayer.waitForFinished();
    }
}

TEST_F(SoundServerCapture, NothingCapturedReadsAsNothing)
{
    TDSCapture Capture;
    Capture.SetDevice("B.monitor/Monitor of B", "B.monitor", "Monitor of B");
    ASSERT_TRUE(Capture.Start(false)) << Capture.LastError().toStdString();
    // Holds because the server has not sent anything yet this soon after the start.
    EXPECT_EQ(Capture.CanReadBytes(), 0);
    QByteArray Bytes(4096, '\x55');
    EXPECT_EQ(Capture.ReadBuffer(Bytes.data(), 4096), 0);
    // Once read up to date, nothing is replayed.
    WaitForHalfSecond(Capture);
    const qint32 Available = Capture.CanReadBytes();
    // Nothing plays into B, but its monitor still delivers silence, so bytes arrive all the same.
    EXPECT_GT(Available, 0);
    QByteArray All(Capture.BufferSizeBytes(), '\0');
    // More may arrive between the two calls, hence at least Available. For the same reason the
    // rest is only expected to be smaller afterwards, not zero.
    EXPECT_GE(Capture.ReadBuffer(All.data(), qint32(All.size())), Available);
    EXPECT_LT(Capture.CanReadBytes(), Available);
    Capture.Stop();
}

TEST_F(SoundServerCapture, TimerHandsBlocksToBothCallbacks)
{
    TDSCapture Capture;
    Capture.SetDevice("B.monitor/Monitor of B", "B.monitor", "Monitor of B");
    // Atomic, so that the callbacks may count on another thread while the loop below reads.
    std::atomic<qint64> Bytes{0};
    std::atomic<qint64> StreamBytes{0};
    Capture.SetOnBufferFilled([&Bytes](void *, qint32 Size) { Bytes += Size; });
    Capture.SetOnBufferFilled2([&StreamBytes](QBuffer &Stream) {
        StreamBytes += Stream.size();
        // A stream not handed over at its start spoils the sum, so the comparison with Bytes at
        // the end fails.
        if (Stream.pos() != 0)
            StreamBytes = -1000000;
    });
    ASSERT_TRUE(Capture.Start(true)) << Capture.LastError().toStdString();
    // Half a second, 88200 bytes, with at most about 5 seconds to get there.
    for (int I = 0; I < 100 && Bytes < Rate * 4 / 2; ++I)
        QThread::msleep(50);
    // Stopped before the totals are compared, so that no block is counted by one callback and not
    // yet by the other.
    Capture.Stop();
    EXPECT_GE(Bytes.load(), Rate * 4 / 2);
    EXPECT_EQ(StreamBytes.load(), Bytes.load());
}

TEST_F(SoundServerCapture, MissingDeviceGivesTheMappedText)
{
    TMixerDevices &List = DirectSoundCaptureDevices();
    // A list entry for a source the server does not have: choosing it works, and only Start fails.
    auto *Gone = new TMixerDevice();
    Gone->ID = "Gone.monitor";
    Gone->Name = "Gone";
    List.Add(Gone);
    TDSCapture Capture;
    Capture.SetDevice(Gone);
    EXPECT_FALSE(Capture.Start(false));
    EXPECT_FALSE(Capture.Active());
    EXPECT_EQ(Capture.LastError(), "(-2005401480) No sound driver is available for use\r\n"
                                   "Device: Gone\r\nGUID: Gone.monitor");
    List.Remove(Gone);
}

TEST(CaptureResultText, CodesAndUnknownCodes)
{
    EXPECT_EQ(TDSCapture::ResultText(0), "");
    // Codes are shown as signed 32-bit numbers: 0x80070005 is 2147942405, less 4294967296 gives
    // -2147024891.
    EXPECT_EQ(TDSCapture::ResultText(0x80070005), "(-2147024891) Access is denied");
    EXPECT_EQ(TDSCapture::ResultText(0x88780064),
              "(-2005401500) The specified WAVE format is not supported");
    EXPECT_EQ(TDSCapture::ResultText(5), "(5) Unknown Error.");
}

TEST_F(SoundServerCapture, RelayReadsWhatWasCapturedAndSilenceBeyond)
{
    TDirectShowAudioRelay Relay;
    Relay.SetFileName("RELAY://B.monitor/Monitor of B/100");
    EXPECT_EQ(Relay.GetFileName(), "relay://B.monitor/Monitor of B/100");
    EXPECT_EQ(Relay.Capture().Device()->ID, "B.monitor");
    EXPECT_EQ(Relay.DurationMs(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Relay.SizeBytes(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Relay.GetPositionMs(), 0);
    Relay.Start();
    EXPECT_TRUE(Relay.Active());
    EXPECT_EQ(Relay.CanReadBytes(), 0);
    for (int I = 0; I < 100 && Relay.CanReadBytes() < 1000; ++I)
        QThread::msleep(50);
    const qint64 Available = Relay.CanReadBytes();
    ASSERT_GE(Available, 1000);
    // Ask for far more than arrived: the rest of the block is silence.
    const qint64 Asked = Available + 4096 * 4;
    // Filled with a value other than zero, so zeros behind the part read can only have been
    // written by the relay.
    QByteArray Bytes(int(Asked), '\x55');
    const qint64 Read = Relay.ReadBuffer(Bytes.data(), Asked);
    EXPECT_GE(Read, Available);
    EXPECT_LT(Read, Asked);
    EXPECT_EQ(Bytes.mid(int(Read)), QByteArray(int(Asked - Read), '\0'));
    EXPECT_GT(Relay.GetPositionMs(), 0);
    Relay.Stop();
    EXPECT_FALSE(Relay.Active());
    EXPECT_EQ(Relay.GetPositionMs(), 0);
}

TEST_F(SoundServerCapture, RelayOfOneSideHandsOutOneChannel)
{
    TDirectShowAudioRelay Relay;
    // Chosen before the file name is set; the one-channel format has to survive SetFileName.
    Relay.Capture().SetChannels(TDSCaptureChannel::ccLeft);
    Relay.SetFileName("relay://A.monitor/Monitor of A/100");
    EXPECT_EQ(Relay.WaveFormat().nChannels, 1);
    PlayIntoA(ToneBytes(8, true, false));
    Relay.Start();
    // With one 16-bit channel, Rate bytes are 22050 samples, half a second.
    for (int I = 0; I < 100 && Relay.CanReadBytes() < Rate; ++I)
        QThread::msleep(50);
    QByteArray Bytes(Rate, '\0');
    ASSERT_EQ(Relay.ReadBuffer(Bytes.data(), Rate), Rate);
    EXPECT_NEAR(Peak(Bytes, Rate), Amplitude, Amplitude / 20);
    Relay.Stop();
}

TEST_F(SoundServerCapture, SampleRatesTheDeviceTakes)
{
    TDSCapture Capture;
    Capture.SetDevice("B.monitor/Monitor of B", "B.monitor", "Monitor of B");
    QStringList Rates;
    Capture.FillSampleRates(Rates, 2, 16);
    // The server converts any of them.
    EXPECT_EQ(Rates, QStringList({"192000", "96000", "48000", "44100", "32000", "22050", "16000",
                                  "11025", "8000"}));
    // Filling the list leaves the capture at 8000, the last rate in it. Two channels of 2 bytes
    // make 4 bytes a frame, so 32000 bytes a second.
    EXPECT_EQ(Capture.SamplesPerSec(), 8000);
    EXPECT_EQ(Capture.WaveFormat.nAvgBytesPerSec, 8000u * 4);
    QStringList None;
    // 12 bits is refused at every rate, which leaves the list empty and the last error set to the
    // unsupported format code.
    Capture.FillSampleRates(None, 2, 12);
    EXPECT_TRUE(None.isEmpty());
    EXPECT_TRUE(Capture.LastError().startsWith("(-2005401500) "))
        << Capture.LastError().toStdString();
}

TEST_F(SoundServerCapture, VolumeMixerMetersTheCapturedLine)
{
    // Shared with the mixer, so the test can still look at the control after Stop.
    auto Control = std::make_shared<TFakeVolume>();
    TAudioVolumeMixer Mixer([Control] {
        return std::vector<TAudioControl>{{"A", TAudioDestinationType::adtOutput, "A", "A",
                                           TAudioSourceType::astSpeakers, Control}};
    });
    std::atomic<qint64> Delivered{0};
    Mixer.SetOnAudioBuffer([&Delivered](void *, quint32 Size, WAVEFORMATEX &Format) {
        // Only stereo buffers count, so a wrong format leaves Delivered at 0 and fails below.
        if (Format.nChannels == 2)
            Delivered += Size;
        return 0;
    });
    Mixer.LoadMedia("mixer://A.monitor/Monitor of A/A/A\\[Playback]\\A/100/True");
    EXPECT_EQ(Mixer.GetDevice()->ID, "A.monitor");
    PlayIntoA(ToneBytes(8, true, false));
    Mixer.Play();
    EXPECT_EQ(Mixer.GetStatus(), TPlayStatus::psPlay);
    qint32 Left = 0;
    qint32 Right = 0;
    for (int I = 0; I < 100 && Left < Amplitude / 2; ++I) {
        QThread::msleep(50);
        Mixer.GetMeter(Left, Right);
    }
    EXPECT_NEAR(Left, Amplitude, Amplitude / 20);
    // The silent right side must stay near zero, which shows that the sides are metered
    // separately.
    EXPECT_LT(Right, 100);
    EXPECT_GT(Delivered.load(), 0);
    Mixer.Stop();
    // The control began at 100000 and unmuted, so both values come from the mixer.
    EXPECT_EQ(Control->Volume, 0);
    EXPECT_TRUE(Control->Muted);
}

namespace {

struct TStartedThread
{
    std::string Name;
    bool OwnStack;
};
// Guards Started, which the observer fills from the starting threads while the test reads it.
std::mutex StartedLock;
std::vector<TStartedThread> Started;

void RecordStart(const char *Name, const TSignalStack &Stack)
{
    stack_t Current{};
    // With a null first argument this only asks, and it answers for the calling thread.
    // RecordStart therefore has to run on the new thread itself.
    sigaltstack(nullptr, &Current);
    const std::lock_guard Guard(StartedLock);
    // The object's own word is not enough: the system must also report an enabled stack, and at
    // the same base address.
    Started.push_back({Name, Stack.IsInstalled() && !(Current.ss_flags & SS_DISABLE) &&
                                 Current.ss_sp == Stack.Base()});
}

} // namespace

// Every thread the program starts runs on a signal stack of its own, so that
// a stack overflow there still leaves a crash report.
TEST_F(SoundServerCapture, EveryThreadOfTheProgramHasItsSignalStack)
{
    const struct
    {
        const char *Thread;
        std::function<void()> Start;
    } Threads[] = {
        {"ThreadUtil.Worker", [] { TThreadUtil::RunWait([] {}); }},
        {"ThreadTimer",
         [] {
             TThreadTimer Timer(QStringLiteral("ListedTimer"), false, 1000, [](QObject *) {});
             Timer.Start();
         }},
        {"ListFiles.Reader", [] { ListFiles::ForEachIndex(4, 2, [](qsizetype) {}); }},
        {"Capture",
         [] {
             TDSCapture Capture;
             Capture.SetDevice("B.monitor/Monitor of B", "B.monitor", "Monitor of B");
             // A failure here leaves only the lambda.
             ASSERT_TRUE(Capture.Start(false)) << Capture.LastError().toStdString();
             Capture.Stop();
         }},
    };
    for (const auto &Thread : Threads) {
        {
            // Emptied for each entry, so a thread of an earlier one cannot answer for this one.
            // The block ends the lock before Start, because RecordStart takes the same mutex.
            const std::lock_guard Guard(StartedLock);
            Started.clear();
        }
        SetThreadStartObserver(&RecordStart);
        Thread.Start();
        SetThreadStartObserver(nullptr);
        const std::lock_guard Guard(StartedLock);
        // Looked up by name, since other threads may start along the way; those must have their
        // own stack too, as the loop below checks.
        const auto Found = std::find_if(Started.begin(), Started.end(), [&](const auto &Seen) {
            return Seen.Name == Thread.Thread;
        });
        ASSERT_NE(Found, Started.end()) << Thread.Thread << " was not started as a program thread";
        for (const TStartedThread &Seen : Started)
            EXPECT_TRUE(Seen.OwnStack) << Seen.Name;
    }
}
