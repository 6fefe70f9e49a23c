// The preview player sounding through the test sound server (null sink A,
// fixture "pulseaudio"): what it plays is recorded from the sink's monitor
// by parec and judged over windows, with room for a busy machine.
#include "audio/AudioTestUtil.h"
#include "audio/Audio_DirectShowMixer.h"
#include "audio/Audio_UniPlayer.h"
#include "audio/SoundRecorder.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using audiotest::TRecorder;
using enum TWaveMarkType;

namespace {

constexpr double Full = 0.5 * 32767;
constexpr int Silent = 50;

// 6 s of a 1 kHz tone at half scale, stereo; with Seconds below 6, silence
// after the first Seconds.
QString Tone(int Seconds)
{
    const QString Channel = QStringLiteral("0.5*sin(2*PI*1000*t)*lt(t\\,%1)").arg(Seconds);
    return audiotest::Ffmpeg(
        QStringLiteral("player-tone-%1.wav").arg(Seconds),
        {"-f", "lavfi", "-i", "aevalsrc=exprs=" + Channel + "|" + Channel + ":s=44100:d=6"},
        {"-c:a", "pcm_s16le"});
}

class SoundServerUniPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        ASSERT_FALSE(Address.isEmpty()) << "no test sound server (fixture \"pulseaudio\")";
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
        FRecorder = std::make_unique<TRecorder>("A.monitor", FFolder.filePath("A.raw"));
        FPlayer = std::make_unique<TUniPlayer>();
        const TMixerDevice *A =
            DirectSoundPlayDevices().FindDevice(QStringLiteral("A/A"), "A", "A", true, false);
        ASSERT_NE(A, nullptr);
        FPlayer->SetDevice(A);
    }
    void TearDown() override
    {
        FPlayer.reset();
        FRecorder.reset();
        FServer.reset();
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
    }

    // Where the sound begins in the recording, from Origin on: the first
    // 5 ms that are not silent.
    qint64 Onset(qint64 Origin) const
    {
        for (qint64 From = Origin; From < FRecorder->Mark(); From = TRecorder::MarkAfter(From, 5))
            if (FRecorder->Peak(From, TRecorder::MarkAfter(From, 5)) > 200)
                return From;
        ADD_FAILURE() << "no sound recorded";
        return Origin;
    }
    // Peak between two times (ms) after the onset, as a share of the tone.
    double Level(qint64 Onset, double FromMs, double ToMs) const
    {
        return FRecorder->Peak(TRecorder::MarkAfter(Onset, FromMs),
                               TRecorder::MarkAfter(Onset, ToMs)) /
               Full;
    }
    double PeakOfNext(int Ms) const
    {
        const qint64 From = FRecorder->Now();
        testutil::ServeEvents(Ms);
        return FRecorder->PeakSince(From) / Full;
    }
    // Everything played until now is in the recording before it is read.
    void CatchUp() const { ASSERT_TRUE(FRecorder->WaitFor(FRecorder->Now())); }

    std::unique_ptr<testutil::ScopedEnv> FServer;
    QTemporaryDir FFolder;
    std::unique_ptr<TRecorder> FRecorder;
    std::unique_ptr<TUniPlayer> FPlayer;
};

} // namespace

TEST_F(SoundServerUniPlayer, FadeIsHeardAndThePlayerStopsItselfAtTheEnd)
{
    TSimpleFade Fade;
    Fade.SetValue(wmInLength, 1000);
    Fade.SetValue(wmOutStart, 2000);
    Fade.SetValue(wmOutLength, 2000);
    FPlayer->LoadMedia(Tone(6));
    ASSERT_EQ(FPlayer->MixerVersion(), TUniMixerVersion::uniDirectShow);
    FPlayer->SetSimpleFade(Fade);
    int Stops = 0;
    qint64 StopMark = 0;
    TDurationMs MixAt = -1;
    FPlayer->OnStop = [&](TUniPlayer *) {
        ++Stops;
        StopMark = FRecorder->Now();
    };
    FPlayer->OnMix = [&](TUniPlayer *Player) { MixAt = Player->PositionMs(); };

    const qint64 Origin = FRecorder->Now();
    FPlayer->Play(0);
    // The position against the time recorded since the start.
    std::vector<double> Drift;
    QElapsedTimer Timer;
    Timer.start();
    while (Stops == 0 && Timer.elapsed() < 12000) {
        testutil::ServeEvents(100);
        const TDurationMs Position = FPlayer->PositionMs();
        const double Recorded = TRecorder::MsBetween(Origin, FRecorder->Now());
        if (FPlayer->Status() == TPlayStatus::psPlay && Position > 0)
            Drift.push_back(std::abs(double(Position) - Recorded));
    }
    testutil::ServeEvents(700);
    ASSERT_EQ(Stops, 1);
    EXPECT_EQ(FPlayer->Status(), TPlayStatus::psStop);
    EXPECT_GE(MixAt, 6000);
    EXPECT_LT(MixAt, 6200);
    ASSERT_GT(Drift.size(), 30u);
    std::sort(Drift.begin(), Drift.end());
    EXPECT_LT(Drift[Drift.size() / 2], 100) << "median drift";
    EXPECT_LT(Drift[Drift.size() * 9 / 10], 100) << "90th percentile drift";
    CatchUp();

    const qint64 Start = Onset(Origin);
    EXPECT_LT(TRecorder::MsBetween(Origin, Start), 200) << "output delay";
    EXPECT_NEAR(TRecorder::MsBetween(Start, StopMark), 6000, 300);
    // Rising over the first second (the window's peak is its latest level).
    const double Rise[] = {Level(Start, 100, 200), Level(Start, 400, 500), Level(Start, 700, 800)};
    EXPECT_LT(Rise[0], 0.32);
    EXPECT_NEAR(Rise[1], 0.5, 0.15);
    EXPECT_NEAR(Rise[2], 0.8, 0.15);
    EXPECT_LT(Rise[0], Rise[1]);
    EXPECT_LT(Rise[1], Rise[2]);
    // Holding at the file's level, every 250 ms of it.
    for (int At = 1250; At < 3750; At += 250)
        EXPECT_NEAR(Level(Start, At, At + 250), 1.0, 0.05) << At;
    // Falling over the last two.
    const double Fall[] = {Level(Start, 4400, 4500), Level(Start, 4900, 5000),
                           Level(Start, 5600, 5700)};
    EXPECT_NEAR(Fall[0], 0.8, 0.15);
    EXPECT_NEAR(Fall[1], 0.55, 0.15);
    EXPECT_NEAR(Fall[2], 0.2, 0.15);
    EXPECT_GT(Fall[0], Fall[1]);
    EXPECT_GT(Fall[1], Fall[2]);
    EXPECT_LT(Level(Start, 6150, 6600) * Full, Silent);
}

TEST_F(SoundServerUniPlayer, PauseLeavesAGapOfItsLength)
{
    FPlayer->LoadMedia(Tone(6));
    const qint64 Origin = FRecorder->Now();
    FPlayer->Play(0);
    testutil::ServeEvents(1500);
    QElapsedTimer Paused;
    FPlayer->Pause();
    Paused.start();
    const TDurationMs PausedAt = FPlayer->PositionMs();
    testutil::ServeEvents(1000);
    EXPECT_EQ(FPlayer->PositionMs(), PausedAt);
    FPlayer->UnPause();
    const qint64 PausedMs = Paused.elapsed();
    testutil::ServeEvents(500);
    EXPECT_NEAR(FPlayer->PositionMs(), PausedAt + 500, 150);
    testutil::ServeEvents(500);
    FPlayer->Stop();
    testutil::ServeEvents(200);
    CatchUp();

    // The first silent stretch after the start, in 10 ms steps.
    const qint64 Start = Onset(Origin);
    double GapFrom = -1;
    double GapTo = -1;
    for (double At = 200; At < 4000 && GapTo < 0; At += 10) {
        const double Level = this->Level(Start, At, At + 10) * Full;
        if (GapFrom < 0 && Level < Silent)
            GapFrom = At;
        else if (GapFrom >= 0 && Level > Full * 0.5)
            GapTo = At;
    }
    ASSERT_GE(GapFrom, 0);
    ASSERT_GE(GapTo, 0);
    EXPECT_NEAR(GapFrom, PausedAt, 150);
    EXPECT_NEAR(GapTo - GapFrom, double(PausedMs), 100);
}

TEST_F(SoundServerUniPlayer, SetPositionWhilePlayingMovesTheSound)
{
    // Tone for 3 s, then silence.
    FPlayer->LoadMedia(Tone(3));
    FPlayer->Play(0);
    testutil::ServeEvents(600);
    EXPECT_NEAR(PeakOfNext(300), 1.0, 0.05);
    FPlayer->SetPositionMs(4000);
    EXPECT_EQ(FPlayer->PositionMs(), 4000);
    testutil::ServeEvents(150);
    EXPECT_LT(PeakOfNext(500) * Full, Silent);
    EXPECT_NEAR(FPlayer->PositionMs(), 4650, 150);
    FPlayer->SetPositionMs(1000);
    testutil::ServeEvents(150);
    EXPECT_NEAR(PeakOfNext(400), 1.0, 0.05);
    EXPECT_NEAR(FPlayer->PositionMs(), 1550, 150);
}
