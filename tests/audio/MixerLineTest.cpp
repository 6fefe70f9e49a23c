/*
 * Checks the playback status texts, the keyed metadata that two threads share, and the mixer line,
 * which joins a capture device, a mixer device, a volume and a mute flag under one type. A line
 * has two text forms: the identifier of FullID and SetFullID, and the key=value lines of Write and
 * Read. The type decides what is written: a mixer line uses all parts, a relay leaves out the
 * mixer device and mute, and a line without a type writes nothing.
 */
#include "audio/Audio_MixerInterface.h"
#include "audio/Audio_MixerLine.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList Written(const TMixerLine &Line)
{
    QStringList SL;
    Line.Write(SL);
    return SL;
}

void ReadAll(TMixerLine &Line, const QStringList &Lines)
{
    for (const QString &Text : Lines) {
        // Split at the first equals sign, so a value may hold more of them.
        const qsizetype At = Text.indexOf(u'=');
        Line.Read(Text.left(At), Text.mid(At + 1));
    }
}

void SetDevices(TMixerLine &Line, const QString &CaptureID, const QString &CaptureName,
                const QString &MixerID, const QString &MixerName)
{
    Line.Capture().ID = CaptureID;
    Line.Capture().Name = CaptureName;
    Line.Mixer().ID = MixerID;
    Line.Mixer().Name = MixerName;
}

} // namespace

TEST(PlayStatus, TextsAndOutOfRange)
{
    EXPECT_EQ(TPlayStatusTypeHelper::ToString(TPlayStatus::psStop), "Stop");
    EXPECT_EQ(TPlayStatusTypeHelper::ToString(TPlayStatus::psPlay), "Play");
    EXPECT_EQ(TPlayStatusTypeHelper::ToString(TPlayStatus::psPause), "Pause");
    EXPECT_EQ(TPlayStatusTypeHelper::ToString(TPlayStatus::psLoad), "Load");
    EXPECT_EQ(TPlayStatusTypeHelper::ToString(static_cast<TPlayStatus>(7)), "");
}

TEST(MixerMeta, ReplacesValuesAndAnswersEmptyForMissingKeys)
{
    TMixerMeta Meta;
    EXPECT_EQ(Meta.Info_StreamTitle(), "");
    Meta.SetInfo_Codec("MP3 128 kbit/s");
    Meta.SetInfo_Error("Timeout");
    // SetParam and the named setter reach the same entry, so the title set twice counts once:
    // CodecInfo, Error and StreamTitle make 3.
    Meta.SetParam("StreamTitle", "Song A");
    Meta.SetInfo_StreamTitle("Song B");
    EXPECT_EQ(Meta.GetParam("CodecInfo"), "MP3 128 kbit/s");
    EXPECT_EQ(Meta.GetParam("Error"), "Timeout");
    EXPECT_EQ(Meta.Info_StreamTitle(), "Song B");
    EXPECT_EQ(Meta.Count(), 3);
    Meta.Clear();
    EXPECT_EQ(Meta.Info_Codec(), "");
}

// A worker updates the title while the player's timer reads it.
TEST(MixerMeta, ConcurrentReadsAndUpdates)
{
    TMixerMeta Meta;
    std::thread Writer([&Meta] {
        for (int I = 0; I < 2000; ++I)
            Meta.SetInfo_StreamTitle(QString::number(I));
    });
    // The values read here depend on timing and are ignored; the loop only keeps both threads busy
    // with Meta at once.
    for (int I = 0; I < 2000; ++I)
        Meta.Info_StreamTitle();
    // Joining first makes certain that the last write, 1999, is done before the final read.
    Writer.join();
    EXPECT_EQ(Meta.Info_StreamTitle(), "1999");
}

// Playlists hold these exact texts.
TEST(MixerLine, FullIdentifierGoldenTextsAndRoundTrip)
{
    TMixerLine Mixer(TMixerLineType::mltMixer);
    SetDevices(Mixer, "X", "Line In", "Y", "Speakers");
    Mixer.SetMixerVolumePercent(80);
    Mixer.SetMute(true);
    EXPECT_EQ(Mixer.FullID(), "mixer://X/Line In/Y/Speakers/80/True");

    // The type must match, since SetFullID ignores a text with another type's prefix.
    TMixerLine Back(TMixerLineType::mltMixer);
    Back.SetFullID(Mixer.FullID());
    EXPECT_EQ(Back.Capture().ID, "X");
    EXPECT_EQ(Back.Capture().Name, "Line In");
    EXPECT_EQ(Back.Mixer().ID, "Y");
    EXPECT_EQ(Back.Mixer().Name, "Speakers");
    EXPECT_EQ(Back.MixerVolumePercent(), 80);
    EXPECT_TRUE(Back.Mute());

    TMixerLine Relay(TMixerLineType::mltRelay);
    SetDevices(Relay, "alsa_input.pci/analog", "Mic/Line", "unused", "unused");
    // The mixer device set above doesn't appear in a relay's text; 100 is the volume of a new
    // line.
    EXPECT_EQ(Relay.FullID(), "relay://alsa_input.pci\\/analog/Mic\\/Line/100");
    EXPECT_EQ(Relay.MediaName(), "Relay/Mic\\/Line");
    TMixerLine RelayBack(TMixerLineType::mltRelay);
    RelayBack.SetFullID(Relay.FullID());
    EXPECT_EQ(RelayBack.Capture().ID, "alsa_input.pci/analog");
    EXPECT_EQ(RelayBack.Capture().Name, "Mic/Line");

    EXPECT_EQ(TMixerLine(TMixerLineType::mltNone).FullID(), "");
}

TEST(MixerLine, ReadingFullIdentifiers)
{
    struct Case
    {
        TMixerLineType Type;
        QString Text;
        QString CaptureID, CaptureName, MixerID, MixerName;
        qint32 Volume;
        bool Mute;
    };
    // Every line starts from capture C/c, mixer M/m, volume 55, mute on.
    const Case Cases[] = {
        // The prefix is compared without regard to case.
        {TMixerLineType::mltMixer, "MIXER://a/b/c/d/7/false", "a", "b", "c", "d", 7, false},
        {TMixerLineType::mltMixer, "mixer://a/b/c/d/x/TRUE", "a", "b", "c", "d", 100, true},
        // Volume as the settings read integers: "$" is hexadecimal.
        {TMixerLineType::mltMixer, "mixer://a/b/c/d/$10", "a", "b", "c", "d", 16, true},
        // Too few parts leave the rest alone; empty parts are kept.
        {TMixerLineType::mltMixer, "mixer://a", "C", "c", "M", "m", 55, true},
        {TMixerLineType::mltMixer, "mixer://a/", "a", "", "M", "m", 55, true},
        {TMixerLineType::mltMixer, "mixer://a/b/c", "a", "b", "M", "m", 55, true},
        {TMixerLineType::mltMixer, "mixer://a//c/ d ", "a", "", "c", " d ", 55, true},
        {TMixerLineType::mltMixer, "mixer://\\/a\\//b", "/a/", "b", "M", "m", 55, true},
        // Another type's prefix or none: nothing changes.
        {TMixerLineType::mltMixer, "relay://a/b/c", "C", "c", "M", "m", 55, true},
        {TMixerLineType::mltMixer, "a/b/c/d", "C", "c", "M", "m", 55, true},
        // A relay needs the volume part too before it takes the device.
        {TMixerLineType::mltRelay, "relay://a/b", "C", "c", "M", "m", 55, true},
        {TMixerLineType::mltRelay, "Relay://a/b/9", "a", "b", "M", "m", 55, true},
        {TMixerLineType::mltNone, "mixer://a/b/c/d/1/True", "C", "c", "M", "m", 55, true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        TMixerLine Line(C.Type);
        // The starting values differ from a fresh line's volume 100 and mute off, so a part left
        // alone can be told from one that was reset.
        SetDevices(Line, "C", "c", "M", "m");
        Line.SetMixerVolumePercent(55);
        Line.SetMute(true);
        Line.SetFullID(C.Text);
        EXPECT_EQ(Line.Capture().ID, C.CaptureID);
        EXPECT_EQ(Line.Capture().Name, C.CaptureName);
        EXPECT_EQ(Line.Mixer().ID, C.MixerID);
        EXPECT_EQ(Line.Mixer().Name, C.MixerName);
        EXPECT_EQ(Line.MixerVolumePercent(), C.Volume);
        EXPECT_EQ(Line.Mute(), C.Mute);
    }
}

TEST(MixerLine, StoredKeysGolden)
{
    TMixerLine Line(TMixerLineType::mltMixer);
    SetDevices(Line, "X", "Line/In", "Y", "Speakers");
    // Full volume and no mute: three keys.
    EXPECT_EQ(Written(Line),
              QStringList({"MixerType=Mixer", "CaptureID=X/Line\\/In", "MixerID=Y/Speakers"}));
    Line.SetMute(true);
    // Zero is still written; only the full volume of 100 is left out.
    Line.SetMixerVolumePercent(0);
    const QStringList Full = {"MixerType=Mixer", "CaptureID=X/Line\\/In", "MixerID=Y/Speakers",
                              "MixerMute=True", "MixerVolume=0"};
    EXPECT_EQ(Written(Line), Full);

    // The line starts without a type, so the MixerType key alone has to make it a mixer.
    TMixerLine Back(TMixerLineType::mltNone);
    ReadAll(Back, Full);
    EXPECT_EQ(Back.LineType(), TMixerLineType::mltMixer);
    EXPECT_EQ(Back.FullID(), Line.FullID());
    EXPECT_EQ(Written(Back), Full);

    TMixerLine Relay(TMixerLineType::mltRelay);
    SetDevices(Relay, "R", "Mic", "Y", "Speakers");
    // Mute and volume are set to show that a relay stores neither.
    Relay.SetMute(true);
    Relay.SetMixerVolumePercent(30);
    EXPECT_EQ(Written(Relay), QStringList({"MixerType=Relay", "CaptureID=R/Mic"}));
}

TEST(MixerLine, ReadingTheTypeKey)
{
    TMixerLine Line(TMixerLineType::mltMixer);
    EXPECT_TRUE(Line.Read("mixertype", "rElAy"));
    EXPECT_EQ(Line.LineType(), TMixerLineType::mltRelay);
    EXPECT_TRUE(Line.Read("MixerType", "Mixer"));
    EXPECT_EQ(Line.LineType(), TMixerLineType::mltMixer);
    // An unknown type name doesn't make the key unknown: Read returns true and the type falls back
    // to none.
    EXPECT_TRUE(Line.Read("MixerType", "Loopback"));
    EXPECT_EQ(Line.LineType(), TMixerLineType::mltNone);
    SetDevices(Line, "X", "Line In", "Y", "Speakers");
    EXPECT_TRUE(Written(Line).isEmpty());
    EXPECT_FALSE(Line.Read("Volume", "5"));
    EXPECT_TRUE(Line.Read("MixerVolume", "12"));
    EXPECT_EQ(Line.MixerVolumePercent(), 12);
}

TEST(MixerLine, AssignAndClearKeepTheType)
{
    TMixerLine Source(TMixerLineType::mltMixer);
    SetDevices(Source, "X", "Line In", "Y", "Speakers");
    Source.SetMixerVolumePercent(40);
    Source.SetMute(true);
    // With a different type in the target, the test shows that Assign copies devices, volume and
    // mute but not the type.
    TMixerLine Copy(TMixerLineType::mltRelay);
    Copy.Assign(Source);
    EXPECT_EQ(Copy.LineType(), TMixerLineType::mltRelay);
    EXPECT_EQ(Copy.FullID(), "relay://X/Line In/40");
    EXPECT_EQ(Copy.Mixer().FullID(), "Y/Speakers");
    EXPECT_TRUE(Copy.Mute());
    Copy.Clear();
    EXPECT_EQ(Copy.LineType(), TMixerLineType::mltRelay);
    EXPECT_EQ(Copy.FullID(), "relay:////100");
    EXPECT_FALSE(Copy.Mute());
}
