#include "audio/Audio_VolumeMixer.h"
#include "core/Hooks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class TFakeControl : public IAudioInterface
{
public:
    bool GetMute() override { return Muted; }
    qint32 GetVolume() override { return Volume; }
    void SetMute(bool Value) override { Muted = Value; }
    void SetVolume(qint32 Value) override { Volume = Value; }

    qint32 Volume = 60000;
    bool Muted = false;
};

struct TFixture
{
    // Shared with the entry the reader returns, so a test sees at once what the mixer wrote.
    std::shared_ptr<TFakeControl> LineIn = std::make_shared<TFakeControl>();

    TSystemMixers::TControlReader Reader()
    {
        // The closure keeps a pointer to the fixture, so the fixture must outlive the mixer; the
        // tests declare it first for that.
        return [this] {
            return std::vector<TAudioControl>{{"Card", TAudioDestinationType::adtOutput,
                                               "Speakers (Line In)", "out.speakers.{0A1B2C3D}",
                                               TAudioSourceType::astLine, LineIn}};
        };
    }
};

// Ends just before the mute flag, which each test appends as "True" or "False". The 80 is the
// percentage for scaling.
const QString LineName =
    "mixer://in.line/Line In/out.speakers.{0A1B2C3D}/Card\\[Playback]\\Speakers (Line In)/80/";

} // namespace

TEST(VolumeMixer, LoadsInAnyCaseAndAnswersTheCanonicalName)
{
    TFixture Fixture;
    TAudioVolumeMixer Mixer(Fixture.Reader());
    Mixer.LoadMedia(QString(LineName).replace("mixer://", "MIXER://") + "True");
    EXPECT_EQ(Mixer.GetMediaName(), LineName + "True");
    ASSERT_NE(Mixer.Source(), nullptr);
    EXPECT_EQ(Mixer.Source()->ID, "out.speakers.{0A1B2C3D}");
    EXPECT_EQ(Mixer.GetVolume(), 60000);
    // The 80 in the name scales the request: 50000 * 80 / 100 = 40000.
    EXPECT_EQ(Mixer.CalcVolume(50000), 40000);
    EXPECT_EQ(Mixer.GetDurationMs(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Mixer.GetPositionMs(), 0);
    EXPECT_EQ(Mixer.GetBufferPercent(), 100);
    EXPECT_EQ(Mixer.GetStatus(), TPlayStatus::psStop);
}

TEST(VolumeMixer, FindsTheSourceByFullNameWhenItsIDChanged)
{
    TFixture Fixture;
    TAudioVolumeMixer Mixer(Fixture.Reader());
    // No entry has the ID old.id, so the match rests on the card and line name, here in lower
    // case.
    Mixer.LoadMedia("mixer://in/In/old.id/card\\[playback]\\speakers (line in)/100/False");
    ASSERT_NE(Mixer.Source(), nullptr);
    EXPECT_EQ(Mixer.Source()->ID, "out.speakers.{0A1B2C3D}");
}

TEST(VolumeMixer, MutesAtZeroOnlyWhenTheLineAsks)
{
    struct Case
    {
        QString Mute;
        qint32 Volume;
        bool ExpectMuted;
    };
    const Case Cases[] = {
        {"True", 0, true}, {"True", 1, false}, {"False", 0, false}, {"False", 100000, false}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Mute.toStdString() + " " + std::to_string(C.Volume));
        TFixture Fixture;
        // Starts from the opposite state, so the check passes only if SetVolume really wrote the
        // flag, also when it has to unmute.
        Fixture.LineIn->Muted = !C.ExpectMuted;
        TAudioVolumeMixer Mixer(Fixture.Reader());
        Mixer.LoadMedia(LineName + C.Mute);
        Mixer.SetVolume(C.Volume);
        EXPECT_EQ(Fixture.LineIn->Volume, C.Volume);
        EXPECT_EQ(Fixture.LineIn->Muted, C.ExpectMuted);
    }
}

TEST(VolumeMixer, StopLeavesTheSourceSilent)
{
    TFixture Fixture;
    TAudioVolumeMixer Mixer(Fixture.Reader());
    Mixer.LoadMedia(LineName + "True");
    Mixer.SetVolume(90000);
    Mixer.Stop();
    EXPECT_EQ(Fixture.LineIn->Volume, 0);
    EXPECT_TRUE(Fixture.LineIn->Muted);
    EXPECT_EQ(Mixer.GetStatus(), TPlayStatus::psStop);
}

TEST(VolumeMixer, UnknownLineRaisesTheTranslatedText)
{
    TFixture Fixture;
    TAudioVolumeMixer Mixer(Fixture.Reader());
    const QString Name = "mixer://in/In/none/Nothing\\[Playback]\\None/100/False";
    // The message ends with the name exactly as it was passed in.
    const QString Expected = Hooks::GetVar("Error.MixerNotFound") + "\r\n" + Name;
    try {
        Mixer.LoadMedia(Name);
        FAIL() << "no exception";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), Expected);
    }
    EXPECT_EQ(Mixer.LastError(), Expected);
    EXPECT_EQ(Mixer.Source(), nullptr);
    // Without a source the volume calls change nothing.
    Mixer.SetVolume(5);
    EXPECT_EQ(Mixer.GetVolume(), 0);
}
