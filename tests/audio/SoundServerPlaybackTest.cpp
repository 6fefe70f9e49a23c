// Playback through the test sound server (null sinks A and B, fixture
// "pulseaudio"): what the back end plays is recorded from the sinks'
// monitors by parec and measured.
#include "audio/AudioTestUtil.h"
#include "audio/Audio_DirectShowMixer.h"
#include "common/TestUtil.h"
#include "audio/SoundRecorder.h"
#include "audio/TestSoundServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using audiotest::TRecorder;

// 0.5 of full scale, as the file is made.
constexpr double ToneLevel = 0.5 * 32767;

// 2 s of a 1 kHz tone at half scale, 2 s of silence, 2 s of tone, stereo.
QString ToneGapTone()
{
    // The comma is escaped because ffmpeg would otherwise read it as the start of the next filter.
    // between() includes both ends, so the gap stops one sample short of 4 s and the sample at
    // exactly 4 s belongs to the tone again. The expression stands twice, once for each channel.
    return audiotest::Ffmpeg(QStringLiteral("tone-gap-tone.wav"),
                             {"-f", "lavfi", "-i",
                              "aevalsrc=exprs=0.5*sin(2*PI*1000*t)*not(between(t\\,2\\,4-1/44100))|"
                              "0.5*sin(2*PI*1000*t)*not(between(t\\,2\\,4-1/44100)):s=44100:d=6"},
                             {"-c:a", "pcm_s16le"});
}

// Each test gets its own mixer on sink A and its own folder for recordings. SetUp has to succeed
// before a test body runs, but TearDown also runs after a failed SetUp, when FServer and FMixer
// may still be null; resetting a null pointer does nothing.
class SoundServerPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        ASSERT_FALSE(Address.isEmpty()) << "no test sound server (fixture \"pulseaudio\")";
        // PulseAudio clients take their server from this variable, so it is set before the device
        // list is filled and the mixer is made.
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
        FMixer = std::make_unique<TDirectShowMixer>();
        FMixer->SetDevice(Sink("A"));
    }
    void TearDown() override
    {
        // The mixer goes while the variable still names the test server; the lists are refilled
        // only after the variable is restored.
        FMixer.reset();
        FServer.reset();
        // The process-wide lists go back to what the environment offers.
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
        FillDirectSoundDevices(DirectSoundCaptureDevices(), true);
    }

    static const TMixerDevice *Sink(const QString &Name)
    {
        return DirectSoundPlayDevices().FindDevice(Name + "/" + Name, Name, Name, true, false);
    }
    std::unique_ptr<TRecorder> Record(const QString &Sink)
    {
        // PulseAudio names a sink's monitor source after the sink with ".monitor" added. The raw
        // file is named after the sink too, so A and B can be recorded side by side.
        return std::make_unique<TRecorder>(Sink + ".monitor", FFolder.filePath(Sink + ".raw"));
    }
    void PlayFrom(TDurationMs Position)
    {
        FMixer->LoadMedia(ToneGapTone());
        FMixer->SetVolume(0);
        FMixer->SetPositionMs(Position);
        FMixer->Play();
        // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
        // failures.
        ASSERT_EQ(FMixer->GetStatus(), TPlayStatus::psPlay);
    }

    std::unique_ptr<testutil::ScopedEnv> FServer;
    QTemporaryDir FFolder;
    std::unique_ptr<TDirectShowMixer> FMixer;
};

// Highest sample value that still passes for silence, about 0.3 % of ToneLevel (50 of 16383.5).
constexpr int Silent = 50;

} // namespace

TEST_F(SoundServerPlayback, ToneIsHeardAtItsLevelAndVolumeScalesIt)
{
    const auto A = Record("A");
    PlayFrom(0);
    QThread::msleep(300);
    EXPECT_NEAR(A->PeakOfNext(600), ToneLevel, ToneLevel * 0.02);
    // Volume is in hundredths of a decibel: -6.02 dB is a factor of 10^(-6.02/20), or 0.5, so the
    // peak falls from about 16384 to 8192. At -10000 (-100 dB) less than one sample step is left.
    FMixer->SetVolume(-602);
    EXPECT_EQ(FMixer->GetVolume(), -602);
    QThread::msleep(150);
    EXPECT_NEAR(A->PeakOfNext(500), ToneLevel / 2, ToneLevel * 0.02);
    FMixer->SetVolume(-10000);
    QThread::msleep(150);
    EXPECT_LT(A->PeakOfNext(300), Silent);
}

TEST_F(SoundServerPlayback, MoveGivesTheNewPlaceAtOnce)
{
    const auto A = Record("A");
    // 2300 ms lies inside the gap. The wait and the window together take about a second, so
    // listening ends near 3300, well before the tone returns at 4000.
    PlayFrom(2300);
    QThread::msleep(200);
    EXPECT_LT(A->PeakOfNext(800), Silent);
    FMixer->SetPositionMs(4000);
    EXPECT_NEAR(FMixer->GetPositionMs(), 4000, 50);
    QThread::msleep(150);
    EXPECT_NEAR(A->PeakOfNext(500), ToneLevel, ToneLevel * 0.02);
    // Back into the gap while playing, and to a place past the end.
    FMixer->SetPositionMs(2100);
    QThread::msleep(150);
    EXPECT_LT(A->PeakOfNext(500), Silent);
    FMixer->SetPositionMs(60000);
    // A place past the end is cut to the length of the file, 6000 ms.
    EXPECT_NEAR(FMixer->GetPositionMs(), 6000, 50);
}

TEST_F(SoundServerPlayback, PauseSilencesAndPlayResumesWhereItWas)
{
    const auto A = Record("A");
    PlayFrom(0);
    QThread::msleep(700);
    FMixer->Pause();
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psPause);
    const TDurationMs Paused = FMixer->GetPositionMs();
    EXPECT_NEAR(Paused, 700, 150);
    QThread::msleep(150);
    EXPECT_LT(A->PeakOfNext(500), Silent);
    // Compared exactly, with no tolerance: the position must stand still for as long as the pause
    // lasts.
    EXPECT_EQ(FMixer->GetPositionMs(), Paused);
    // Starting from -1 shows that the zero read below was really written by GetMeter.
    qint32 Left = -1;
    qint32 Right = -1;
    FMixer->GetMeter(Left, Right);
    EXPECT_EQ(Left, 0);
    FMixer->Play();
    EXPECT_NEAR(FMixer->GetPositionMs(), Paused, 50);
    QThread::msleep(150);
    // Playback is now near 1300 ms, still inside the first tone, which ends at 2000.
    EXPECT_NEAR(A->PeakOfNext(400), ToneLevel, ToneLevel * 0.02);
    FMixer->Stop();
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psStop);
    EXPECT_EQ(FMixer->GetPositionMs(), 0);
    QThread::msleep(150);
    EXPECT_LT(A->PeakOfNext(300), Silent);
}

TEST_F(SoundServerPlayback, AfterTheEndOnlySilenceIsHeard)
{
    const auto A = Record("A");
    // Half a second of tone is left; the buffer holds a whole second.
    PlayFrom(5500);
    // The tone runs out after 500 ms. The silent window of 2.5 s is longer than two rounds of the
    // buffer, so old tone left in it and played again would be heard.
    QThread::msleep(1000);
    EXPECT_LT(A->PeakOfNext(2500), Silent);
    // Reaching the end does not change the mixer's status; it stays in psPlay until it is told
    // otherwise.
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psPlay);
}

TEST_F(SoundServerPlayback, MeterFollowsWhatIsHeard)
{
    PlayFrom(1000);
    qint32 Left = 0;
    qint32 Right = 0;
    // The output's own delay lets the meter lag the position a little.
    for (int I = 0; I < 40 && Left < ToneLevel * 0.9; ++I) {
        // At most 40 rounds of 25 ms, one second, which is what remains of the tone from 1000 ms
        // on.
        QThread::msleep(25);
        FMixer->GetMeter(Left, Right);
    }
    EXPECT_NEAR(Left, ToneLevel, ToneLevel * 0.02);
    EXPECT_NEAR(Right, ToneLevel, ToneLevel * 0.02);
    EXPECT_LT(FMixer->GetPositionMs(), 2000);
    // Silence is metered while the gap is being played.
    while (FMixer->GetPositionMs() < 3700 && (Left >= Silent || FMixer->GetPositionMs() < 2200)) {
        QThread::msleep(25);
        FMixer->GetMeter(Left, Right);
    }
    EXPECT_LT(Left, Silent);
    EXPECT_LT(Right, Silent);
    // The loop gives up at 3700, so a lower position means that silence was metered before the gap
    // ended, not that time ran out. It also runs to at least 2200, past the start of the gap.
    EXPECT_LT(FMixer->GetPositionMs(), 3700);
}

TEST_F(SoundServerPlayback, AnotherOutputWhilePlayingGoesOnThere)
{
    const auto A = Record("A");
    const auto B = Record("B");
    PlayFrom(0);
    QThread::msleep(600);
    const TDurationMs Before = FMixer->GetPositionMs();
    FMixer->SetDevice(Sink("B"));
    EXPECT_EQ(FMixer->Device()->ID, "B");
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psPlay);
    EXPECT_NEAR(FMixer->GetPositionMs(), Before, 150);
    QThread::msleep(150);
    // Marks A's recording before B is measured, so that both peaks cover the same stretch of time:
    // while B carries the tone, A must be silent.
    const qint64 FromA = A->Now();
    EXPECT_NEAR(B->PeakOfNext(500), ToneLevel, ToneLevel * 0.02);
    EXPECT_LT(A->PeakSince(FromA), Silent);
    // Choosing the same output again changes nothing.
    FMixer->SetDevice(Sink("B"));
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psPlay);
}

TEST_F(SoundServerPlayback, OutputFormatAndCallbackBlocks)
{
    std::atomic<qint64> Delivered{0};
    std::atomic<int> Channels{0};
    // Set before playback starts so that the prefill is counted too. The counters are atomic
    // because the callback may run on another thread than the loop that reads them.
    FMixer->SetOnAudioBuffer([&](void *, quint32 Size, WAVEFORMATEX &Format) {
        Delivered += Size;
        Channels = Format.nChannels;
        return 0;
    });
    PlayFrom(0);
    EXPECT_EQ(FMixer->PrimaryWaveFormat().nSamplesPerSec, 44100u);
    EXPECT_EQ(FMixer->Frequency(), 44100);
    EXPECT_EQ(FMixer->BitsPerSample(), TacahBitsPerSample::bs16Bit);
    EXPECT_EQ(FMixer->GetDurationMs(), 6000);
    EXPECT_EQ(FMixer->GetWaveFormat().nChannels, 2);
    EXPECT_TRUE(FMixer->Meta().Info_Codec().contains("WAV"))
        << FMixer->Meta().Info_Codec().toStdString();
    // Topped up as it plays: more than the prefill of one second.
    for (int I = 0; I < 60 && Delivered < TRecorder::Rate * TRecorder::FrameBytes * 3 / 2; ++I)
        QThread::msleep(50);
    // One and a half seconds of data, more than the prefill alone can deliver. The loop above
    // waits up to 3 s for it.
    EXPECT_GE(Delivered.load(), TRecorder::Rate * TRecorder::FrameBytes * 3 / 2);
    EXPECT_EQ(Channels.load(), 2);
    FMixer->CloseMedia();
    EXPECT_EQ(FMixer->GetMediaName(), "");
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psStop);
}

TEST_F(SoundServerPlayback, InputLineIsRelayedToTheOutput)
{
    // SetUp fills only the list of outputs; a test that reads an input line fills the capture list
    // itself.
    FillDirectSoundDevices(DirectSoundCaptureDevices(), true);
    // A tone played into B is relayed from B's monitor to A.
    const QString Tone = audiotest::Ffmpeg(
        "relay-tone.wav",
        {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t):s=44100:c=stereo:d=8"},
        {"-c:a", "pcm_s16le"});
    QProcess IntoB;
    // paplay inherits this process's environment, PULSE_SERVER included, and so reaches the test
    // server.
    IntoB.start("paplay", {"--device=B", Tone});
    ASSERT_TRUE(IntoB.waitForStarted());
    const auto A = Record("A");
    FMixer->LoadMedia("relay://B.monitor/Monitor of B/100");
    // A live line has no end, so its duration is the largest value the type holds.
    EXPECT_EQ(FMixer->GetDurationMs(), std::numeric_limits<qint64>::max());
    FMixer->Play();
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psPlay);
    QThread::msleep(1000);
    EXPECT_NEAR(A->PeakOfNext(500), ToneLevel, ToneLevel * 0.02);
    FMixer->Stop();
    // The 8 s tone is still playing here, so paplay is ended by force and then waited for before
    // its QProcess is destroyed.
    IntoB.kill();
    IntoB.waitForFinished();
}

TEST_F(SoundServerPlayback, RelayWaitEndsWhenTheLineIsClosedOrCannotStart)
{
    FillDirectSoundDevices(DirectSoundCaptureDevices(), true);
    // Five seconds to capture before playing: a close ends the wait at once.
    FMixer->SetBufferMs(5000);
    FMixer->LoadMedia("relay://B.monitor/Monitor of B/100");
    std::atomic<bool> Done{false};
    // Play blocks while the buffer fills, so it runs on its own thread and leaves this one free to
    // close the line.
    std::thread Player([&] {
        FMixer->Play();
        Done = true;
    });
    QThread::msleep(300);
    EXPECT_FALSE(Done.load());
    FMixer->CloseMedia();
    for (int I = 0; I < 100 && !Done; ++I)
        QThread::msleep(20);
    // The loop waits 2 s at most, while about 4.7 s of the buffer time were left at the close. A
    // wait that ran its full length would fail here.
    EXPECT_TRUE(Done.load()) << "the wait outlived the close";
    // Reached even after a failed check, since EXPECT does not return; destroying a thread that
    // was not joined would end the whole program.
    Player.join();
    EXPECT_EQ(FMixer->GetStatus(), TPlayStatus::psStop);

    // A capture that cannot start does not hold the player either.
    TMixerDevices &Inputs = DirectSoundCaptureDevices();
    // An entry in the list with no source of that name behind it on the server, so the capture has
    // nothing to open.
    auto *Gone = new TMixerDevice();
    Gone->ID = "Gone.monitor";
    Gone->Name = "Gone";
    Inputs.Add(Gone);
    FMixer->LoadMedia("relay://Gone.monitor/Gone/100");
    Done = false;
    std::thread Again([&] {
        FMixer->Play();
        Done = true;
    });
    for (int I = 0; I < 100 && !Done; ++I)
        QThread::msleep(20);
    // The buffer is still set to 5000 ms, so returning within 2 s means that the failed start
    // ended the wait.
    EXPECT_TRUE(Done.load()) << "the wait outlived a capture that cannot start";
    Again.join();
    FMixer->CloseMedia();
    // The list is shared by the whole process, so the made-up entry is taken out once the media
    // that used it is closed.
    Inputs.Remove(Gone);
}
