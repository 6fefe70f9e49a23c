// The fade page's play buttons sounding through the test sound server (a
// null sink, fixture "pulseaudio"); the suite's name takes the server's lock,
// as the audio tests listen to that sink.
#include "app/Frame_VisualFadeWidgets.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "SoundServerUse.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"

#include "audio/Audio_MixerDevice.h"
#include "audio/Control_WaveFormViewWidgets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace {

using enum TWaveMarkType;

// Serves the main thread while the player's ticks hand it their events.
void Serve(int Ms)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

class SoundServerVisualFadePlay : public apptest::TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        apptest::TSettingsWindowTest::SetUp();
        ASSERT_TRUE(FSound.Start()) << "no test sound server (fixture \"pulseaudio\")";
    }
    void TearDown() override
    {
        FSound.Stop();
        apptest::TSettingsWindowTest::TearDown();
    }

private:
    apptest::TSoundServerUse FSound;
};

TEST_F(SoundServerVisualFadePlay, PlayEndStartsOneSecondBeforeTheStoredFadeOut)
{
    // Three minutes of a quiet tone: small enough as 8 kHz mono.
    const QString Song = Folder.filePath(QStringLiteral("three-minutes.wav"));
    ASSERT_TRUE(apptest::MakeAudio(Song, "sine=f=440:r=8000:d=180", {"-af", "volume=0.2"}));
    TFrameVisualFade Page(nullptr);
    Page.SetCreateMode();
    Page.SetFileName(Song);
    Page.SetDuration(180000);
    TFade Preset;
    Preset.SetID(QStringLiteral("Evening"));
    Preset.Simple.SetValue(wmOutStart, 5000);
    Preset.Simple.SetValue(wmOutLength, 3000);
    Page.SetFade(Preset);

    Page.ToolButton_Play_End->click();
    Serve(400);
    TUniPlayer &Player = Page.WaveFormView->UniPlayer();
    EXPECT_TRUE(Page.WaveFormView->IsPlaying());
    // 400 ms in: past 174 s, well short of where the fade-out itself starts.
    EXPECT_GE(Player.PositionMs(), 174000);
    EXPECT_LT(Player.PositionMs(), 174900);

    Page.ToolButton_Stop->click();
    Serve(100);
    EXPECT_FALSE(Page.WaveFormView->IsPlaying());
}

} // namespace
