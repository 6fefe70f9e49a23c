/*
 * Checks how TSystemMixers builds a sorted list of sources from the controls it is given, finds
 * entries in it, and saves and restores their volume and mute state. TFixture supplies four
 * controls backed by TFakeControl objects. The tests and the model share these objects through
 * shared pointers, so a change made on one side can be read on the other. The last test instead
 * looks at the error given when no volume program can be found.
 */
#include "audio/SystemMixer.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A volume control that remembers what it was told.
class TFakeControl : public IAudioInterface
{
public:
    TFakeControl(qint32 AVolume, bool AMute) : Volume(AVolume), Muted(AMute) {}
    bool GetMute() override { return Muted; }
    qint32 GetVolume() override { return Volume; }
    void SetMute(bool Value) override { Muted = Value; }
    void SetVolume(qint32 Value) override { Volume = Value; }

    // Public so that a test can change the volume behind the model's back and read what the model
    // wrote.
    qint32 Volume;
    bool Muted;
};

struct TFixture
{
    std::shared_ptr<TFakeControl> Speakers = std::make_shared<TFakeControl>(80000, false);
    std::shared_ptr<TFakeControl> LineIn = std::make_shared<TFakeControl>(50000, true);
    std::shared_ptr<TFakeControl> Mic = std::make_shared<TFakeControl>(100000, false);
    std::shared_ptr<TFakeControl> Other = std::make_shared<TFakeControl>(1000, false);

    // Every call builds a new list around the same four control objects. The microphone stands
    // between the two outputs of its card on purpose of sorting: the model has to move it.
    std::vector<TAudioControl> Controls() const
    {
        using enum TAudioDestinationType;
        return {
            {"Card", adtOutput, "Speakers", "out.speakers", TAudioSourceType::astSpeakers,
             Speakers},
            {"Card", adtInput, "Mic", "in.mic", TAudioSourceType::astMicrophone, Mic},
            {"Card", adtOutput, "Speakers (Line In)", "out.speakers.{0A1B2C3D}",
             TAudioSourceType::astLine, LineIn},
            {"USB", adtOutput, "Headset", "usb.out", TAudioSourceType::astHeadphones, Other},
        };
    }
};

QStringList FullNames(const TSystemMixers &Mixers)
{
    QStringList Result;
    for (TAudioSource *Source : Mixers.AllSources)
        Result << Source->FullName;
    return Result;
}

} // namespace

TEST(SystemMixer, ModelNamesSortsAndFinds)
{
    TFixture Fixture;
    // The lambda keeps a reference to Fixture, which is therefore declared first and outlives
    // Mixers.
    TSystemMixers Mixers([&Fixture] { return Fixture.Controls(); });
    ASSERT_TRUE(Mixers.Ready());
    // A full name is card, direction and source name joined by backslashes. Sorting by it puts
    // Mic, given second, in third place, as [Playback] comes before [Record].
    EXPECT_EQ(FullNames(Mixers),
              QStringList({"Card\\[Playback]\\Speakers", "Card\\[Playback]\\Speakers (Line In)",
                           "Card\\[Record]\\Mic", "USB\\[Playback]\\Headset"}));
    // The live state is read at once.
    EXPECT_EQ(Mixers.AllSources.Items(1)->FStoredVolume, 50000);
    EXPECT_TRUE(Mixers.AllSources.Items(1)->FStoredMute);

    // Identifiers are matched without regard to case. In the next check a blank identifier leaves
    // the search to the full name, which ignores case too.
    EXPECT_EQ(Mixers.FindSource("OUT.SPEAKERS.{0a1b2c3d}", "")->Name, "Speakers (Line In)");
    EXPECT_EQ(Mixers.FindSource("  ", "card\\[RECORD]\\mic")->ID, "in.mic");
    // An identifier that is gone falls back to the full name.
    EXPECT_EQ(Mixers.FindSource("gone", "usb\\[playback]\\headset")->ID, "usb.out");
    EXPECT_EQ(Mixers.FindSource("gone", "nothing"), nullptr);

    using enum TAudioDestinationType;
    EXPECT_EQ(Mixers.FindSourceByType(adtOutput, TAudioSourceType::astLine, {"line"})->ID,
              "out.speakers.{0A1B2C3D}");
    // No name contains "zzz", yet the headset is found: the type alone is enough when the words
    // match nothing.
    EXPECT_EQ(Mixers.FindSourceByType(adtOutput, TAudioSourceType::astHeadphones, {"zzz"})->ID,
              "usb.out");
    // The only line source is an output, so asking for an input gives null in spite of the
    // matching word.
    EXPECT_EQ(Mixers.FindSourceByType(adtInput, TAudioSourceType::astLine, {"line"}), nullptr);
}

TEST(SystemMixer, EmptyServerGivesNoMixers)
{
    TSystemMixers Mixers;
    EXPECT_FALSE(Mixers.Ready());
    EXPECT_EQ(Mixers.AllSources.Count(), 0);
    EXPECT_EQ(Mixers.FindSource("x", "y"), nullptr);
}

TEST(SystemMixer, SettingsFileGoldenAndRestore)
{
    TFixture Fixture;
    TSystemMixers Mixers([&Fixture] { return Fixture.Controls(); });
    QTemporaryDir Folder;
    const QString File = Folder.filePath("Mixers.ini");
    // Changed after the model read 80000. The file must hold 70000, so saving has to read the live
    // control again.
    Fixture.Speakers->Volume = 70000;
    Mixers.SaveToFile(File, true);
    QFile Saved(File);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    // The source list keeps its own order (by name) in the file.
    const QByteArray Expected =
        "\xEF\xBB\xBF[Mixers]\r\n"
        "ID=usb.out\r\nFullName=USB\\[Playback]\\Headset\r\nVolume=1000\r\nMute=False\r\n\r\n"
        "ID=in.mic\r\nFullName=Card\\[Record]\\Mic\r\nVolume=100000\r\nMute=False\r\n\r\n"
        "ID=out.speakers\r\nFullName=Card\\[Playback]\\Speakers\r\nVolume=70000\r\nMute="
        "False\r\n\r\n"
        "ID=out.speakers.{0A1B2C3D}\r\nFullName=Card\\[Playback]\\Speakers (Line In)\r\n"
        "Volume=50000\r\nMute=True\r\n";
    // Compared byte for byte: a UTF-8 mark, CRLF line ends, and a blank line between entries but
    // not after the last.
    EXPECT_EQ(Saved.readAll(), Expected);

    // Changed since: loading puts the stored values back on the live controls.
    Fixture.Speakers->Volume = 1;
    Fixture.LineIn->Muted = false;
    Mixers.LoadFromFile(File, true);
    EXPECT_EQ(Fixture.Speakers->Volume, 70000);
    EXPECT_TRUE(Fixture.LineIn->Muted);
    // A missing file changes nothing.
    Fixture.Speakers->Volume = 5;
    Mixers.LoadFromFile(Folder.filePath("none.ini"), true);
    EXPECT_EQ(Fixture.Speakers->Volume, 5);
}

TEST(SystemMixer, MissingVolumeControlGivesAClearError)
{
    // With PATH pointing at a folder that does not exist, no helper program can be started by
    // name.
    const testutil::ScopedEnv NoPrograms("PATH", QByteArray("/nonexistent"));
    QString Error;
    EXPECT_FALSE(TSystemMixers::OpenSystemMixer(&Error));
    EXPECT_EQ(Error, Hooks::GetVar("Error.VolumeControlMissing"));
    // Without this check, an undefined text would pass the comparison above as two empty strings.
    EXPECT_FALSE(Error.isEmpty());
}
