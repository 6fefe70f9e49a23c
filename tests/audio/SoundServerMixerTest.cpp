// The system volume mixer against the test sound server (null sinks A and
// B, fixture "pulseaudio"), with a loopback from A's monitor into B.
#include "audio/SoundServerMixer.h"
#include "audio/AudioTestUtil.h"
#include "common/TestUtil.h"
#include "audio/TestSoundServer.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Trimmed, so that an answer such as a module number can go straight back to pactl as an argument.
QString Pactl(const QStringList &Arguments)
{
    return QString::fromUtf8(audiotest::Run("pactl", Arguments)).trimmed();
}

// Remembers A's state and the loopback's module number, so TearDown can undo what SetUp and the
// test changed on the server.
class SoundServerMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        ASSERT_FALSE(Address.isEmpty()) << "no test sound server (fixture \"pulseaudio\")";
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        // The daemon is shared: A's volume and mute go back as they were.
        const QRegularExpression Percent("(\\d+)%");
        // Takes the first percentage with its sign, in the form set-sink-volume accepts again.
        FVolumeA = Percent.match(Pactl({"get-sink-volume", "A"})).captured(0);
        FMuteA = Pactl({"get-sink-mute", "A"}).endsWith("yes") ? "1" : "0";
        ASSERT_FALSE(FVolumeA.isEmpty());
        FModule = Pactl({"load-module", "module-loopback", "source=A.monitor", "sink=B"});
        ASSERT_FALSE(FModule.isEmpty());
    }
    void TearDown() override
    {
        // Runs after a failed SetUp too. Without FServer nothing was changed, and the empty
        // strings tell which later steps were not reached.
        if (!FServer)
            return;
        if (!FModule.isEmpty())
            Pactl({"unload-module", FModule});
        if (!FVolumeA.isEmpty())
            Pactl({"set-sink-volume", "A", FVolumeA});
        Pactl({"set-sink-mute", "A", FMuteA});
    }

    std::unique_ptr<testutil::ScopedEnv> FServer;
    QString FVolumeA;
    QString FMuteA = "0";
    QString FModule;
};

} // namespace

TEST(SoundServerMixerCrc, KnownValue)
{
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(TextCrc32("123456789"), 0xCBF43926u);
}

TEST_F(SoundServerMixer, ModelListsSinksAndTheLoopbackLine)
{
    TSystemMixers Mixers(ReadSoundServerControls);
    ASSERT_TRUE(Mixers.Ready());
    // The line's ID is the sink's name and, in braces, the CRC of the source's name as eight hex
    // digits, padded with zeros.
    const QString LoopID =
        QStringLiteral("B.{%1}").arg(TextCrc32("A.monitor"), 8, 16, QLatin1Char('0')).toUpper();
    QStringList Rows;
    for (TAudioSource *Source : Mixers.AllSources)
        Rows << Source->FullName + "|" + Source->ID;
    EXPECT_TRUE(Rows.contains("A\\[Playback]\\A|A")) << Rows.join("\n").toStdString();
    EXPECT_TRUE(Rows.contains("B\\[Playback]\\B|B")) << Rows.join("\n").toStdString();
    // An empty ID makes the search go by full name; the mixed case shows that case does not
    // matter.
    TAudioSource *Line = Mixers.FindSource(QString(), "b\\[PLAYBACK]\\b (monitor of a)");
    ASSERT_NE(Line, nullptr) << Rows.join("\n").toStdString();
    EXPECT_EQ(Line->SourceType, TAudioSourceType::astLine);
    EXPECT_EQ(Line->ID.toUpper(), LoopID.toUpper());
    EXPECT_EQ(Mixers.FindSource(Line->ID.toLower(), ""), Line);

    TAudioSource *SinkA = Mixers.FindSourceByID("a");
    ASSERT_NE(SinkA, nullptr);
    SinkA->SetVolume(50000);
    // Volumes run to 100000, so 50000 is 50%. Asking pactl shows that the value reached the
    // server.
    EXPECT_TRUE(Pactl({"get-sink-volume", "A"}).contains("50%"));
    EXPECT_EQ(SinkA->Volume(), 50000);
    SinkA->SetMute(true);
    EXPECT_TRUE(SinkA->Mute());
    // The loopback's stream volume as an amplitude.
    Line->SetVolume(25000);
    // The volume makes a round trip through the server's own steps, so a small rounding difference
    // is allowed.
    EXPECT_NEAR(Line->Volume(), 25000, 100);
}
