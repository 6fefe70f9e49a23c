// Media information, trims and level curves read from audio files that the
// tests make with ffmpeg, sox and id3v2.
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include "audio/AudioTestUtil.h"

#include "core/Hooks.h"
#include "core/Time_Functions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Three seconds of a tone as MP3, tagged by id3v2 as a station's tools do.
QString TaggedMp3()
{
    static const QString File = [] {
        const QString Path = audiotest::Ffmpeg(
            "tagged.mp3", audiotest::Tone(3, 44100, 2),
            {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0"});
        audiotest::Run("id3v2", {"-a", "The Band", "-t", "Evening Song", "-A", "Long Play", "-y",
                                 "2023", Path});
        return Path;
    }();
    return File;
}

// Two and a half seconds of a tone as 16-bit stereo WAV.
QString ToneWav()
{
    return audiotest::Sox("tone.wav", {"-n", "-r", "44100", "-c", "2", "-b", "16"},
                          {"synth", "2.5", "sine", "440"});
}

// One second of silence, two of a tone and one and a half of silence.
QString PaddedTone()
{
    return audiotest::Sox("padded.wav", {"-n", "-r", "44100", "-c", "1", "-b", "16"},
                          {"synth", "2", "sine", "440", "vol", "0.8", "pad", "1", "1.5"});
}

// Fifteen seconds of a tone: long enough that a curve of a few dozen samples
// per second is not raised to the analyser's least count of samples.
QString LongTone()
{
    return audiotest::Sox("long.wav", {"-n", "-r", "22050", "-c", "1", "-b", "16"},
                          {"synth", "15", "sine", "440"});
}

TDurationMs ProbeMs(const QString &File)
{
    return qRound64(audiotest::Probe(File).Duration * 1000);
}

// Points the media library at a settings object for one test.
class TScopedMediaSettings
{
public:
    explicit TScopedMediaSettings(const TCommonSettingsMedia &Settings)
    {
        SetMediaSettings(&Settings);
    }
    ~TScopedMediaSettings() { SetMediaSettings(nullptr); }
};

class TLowResolutionSettings : public TCommonSettingsMedia
{
public:
    TLowResolutionSettings() : TCommonSettingsMedia(QStringList()) {}
    int Mode_SamplesPerSecondLow() const override { return 40; }
};

} // namespace

TEST(MediaLoad, TaggedMp3FillsDurationTagsAndTitle)
{
    TMedia Item;
    Item.SetFileName(TaggedMp3());
    Item.LoadMediaInfo(TMediaReadMode(), false, true, false);
    EXPECT_FALSE(Item.Flag.IsDead);
    EXPECT_FALSE(Item.HasError());
    EXPECT_NEAR(Item.GetDurationMs(), ProbeMs(TaggedMp3()), 30);
    EXPECT_EQ(Item.InfoData.InfoType, TInfoType::infoMP3);
    EXPECT_EQ(Item.InfoData.Common.SampleRate, 44100);
    EXPECT_EQ(Item.TagData.GetStrValue(TTagValueType::tvArtist), "The Band");
    EXPECT_EQ(Item.Info.Artist, "The Band");
    EXPECT_EQ(Item.Info.Song, "Evening Song");
    EXPECT_EQ(Item.Info.Album, "Long Play");
    EXPECT_EQ(Item.Info.Year, "2023");
    EXPECT_EQ(Item.Title(), "The Band - Evening Song");

    // A title of its own stays unless the title is forced.
    TMedia Titled;
    Titled.SetFileName(TaggedMp3());
    Titled.SetTitle("Kept");
    Titled.Info.Artist = "Kept artist";
    Titled.LoadMediaInfo(TMediaReadMode(), false, true, false);
    EXPECT_EQ(Titled.Title(), "Kept");
    EXPECT_EQ(Titled.Info.Artist, "Kept artist");
    Titled.LoadMediaInfo(TMediaReadMode(), false, true, true);
    EXPECT_EQ(Titled.Title(), "The Band - Evening Song");
}

TEST(MediaLoad, WavFileAndANameOfAnotherLetterCase)
{
    const QString Wav = ToneWav();
    TMedia Item;
    // Another program wrote the name in capitals.
    Item.SetFileName(QFileInfo(Wav).absolutePath() + "/TONE.WAV");
    ASSERT_TRUE(Item.MediaExists());
    Item.LoadMediaInfo(TMediaReadMode(), false, true, false);
    EXPECT_NEAR(Item.GetDurationMs(), ProbeMs(Wav), 30);
    EXPECT_EQ(Item.InfoData.InfoType, TInfoType::infoWav);
    EXPECT_EQ(Item.Title(), "TONE");
    // The name stays as the other program wrote it.
    EXPECT_TRUE(Item.FileName().endsWith("/TONE.WAV"));
}

TEST(MediaLoad, MissingFileIsMarkedDeadAndZeroedOnRequest)
{
    for (const bool Zero : {true, false}) {
        TMedia Item;
        Item.SetFileName(QFileInfo(ToneWav()).absolutePath() + "/gone.wav");
        Item.SetDurationMs(5000);
        Item.Error = "old";
        Item.LoadMediaInfo(TMediaReadMode(), false, Zero, false);
        EXPECT_TRUE(Item.Flag.IsDead);
        EXPECT_TRUE(Item.HasError());
        EXPECT_EQ(Item.GetErrorText(), Hooks::GetVar("Error.FileNotFound"));
        EXPECT_EQ(Item.GetDurationMs(), Zero ? 0 : 5000);
    }
    // Existence is only tested when information is read.
    TMedia Unchecked;
    Unchecked.SetFileName("/nowhere/gone.wav");
    TMediaReadMode TagsOnly;
    TagsOnly.Info_ReadInfo = false;
    Unchecked.LoadMediaInfo(TagsOnly, false, true, false);
    EXPECT_FALSE(Unchecked.Flag.IsDead);
}

TEST(MediaLoad, TrimsAreFoundFromTheFileAndFromTheCurveAtHand)
{
    const QString File = PaddedTone();
    for (const bool Curve : {false, true}) {
        SCOPED_TRACE(Curve ? "curve" : "file");
        TMedia Item;
        Item.SetFileName(File);
        Item.LoadMediaInfo(TMediaReadMode(), false, true, false);
        if (Curve)
            Item.LoadWaveForm(false);
        Item.DetectTrimStartEnd(!Curve);
        EXPECT_NEAR(Item.Fade.ExtraMarks.GetValue(TWaveMarkType::wmTrimStart), 1000, 50);
        // The trim end counts back from the end of the file.
        EXPECT_NEAR(Item.Fade.ExtraMarks.GetValue(TWaveMarkType::wmTrimEnd), 1500, 50);
    }
    TMedia Missing;
    Missing.SetFileName("/nowhere/gone.wav");
    Missing.DetectTrimStartEnd(true);
    EXPECT_EQ(Missing.Fade.ExtraMarks.GetValue(TWaveMarkType::wmTrimStart), 0);
}

TEST(MediaLoad, LevelCurveAtTheSettingsLowResolution)
{
    TMedia Item;
    Item.SetFileName(LongTone());
    Item.LoadWaveForm(false);
    EXPECT_EQ(Item.Fade.AudioSamples.SamplesPerSecond, 100);
    EXPECT_NEAR(Item.Fade.AudioSamples.Count(), 1500, 3);

    // A curve at hand is kept unless forced.
    TLowResolutionSettings Settings;
    TScopedMediaSettings Scoped(Settings);
    Item.LoadWaveForm(false);
    EXPECT_EQ(Item.Fade.AudioSamples.SamplesPerSecond, 100);
    Item.LoadWaveForm(true);
    EXPECT_EQ(Item.Fade.AudioSamples.SamplesPerSecond, 40);
    EXPECT_NEAR(Item.Fade.AudioSamples.Count(), 600, 3);
}

TEST(MediaLoad, MediaDatabaseLookupThroughTheRegistryHook)
{
    MediaHooks::SetBasoranMedia([](const QString &FilePath, TMedia &Media) {
        Media.BasoranID = 77;
        Media.SetTitle("From the database");
        Media.Info.Artist = "DB artist";
        Media.SetDurationMs(61000);
        Media.FixedDuration = true;
        return FilePath.endsWith("tone.wav");
    });
    TMediaReadMode Mode;
    Mode.Basoran_Mini = true;
    Mode.Basoran_Title = true;
    Mode.Basoran_Fade = true;
    Mode.Tag_Title = false;

    TMedia Item;
    Item.SetFileName(ToneWav());
    Item.LoadMediaInfo(Mode, true, true, false);
    EXPECT_EQ(Item.BasoranID, 77);
    EXPECT_EQ(Item.Title(), "From the database");
    EXPECT_EQ(Item.Info.Artist, "DB artist");
    EXPECT_EQ(Item.GetDurationMs(), 61000);
    EXPECT_TRUE(Item.FixedDuration);

    // A personal fade is kept with its duration when asked to.
    Mode.Basoran_PreservePersonal = true;
    TMedia Personal;
    Personal.SetFileName(ToneWav());
    Personal.Fade.IsPersonal = true;
    Personal.LoadMediaInfo(Mode, true, true, false);
    EXPECT_EQ(Personal.BasoranID, 77);
    EXPECT_FALSE(Personal.FixedDuration);
    EXPECT_EQ(Personal.GetDurationMs(), 0);

    // Not found: the file itself is read.
    TMedia Other;
    Other.SetFileName(TaggedMp3());
    Other.LoadMediaInfo(Mode, true, true, false);
    EXPECT_EQ(Other.BasoranID, 0);
    EXPECT_NEAR(Other.GetDurationMs(), ProbeMs(TaggedMp3()), 30);
    MediaHooks::SetBasoranMedia({});

    // Without the hook nothing is found.
    TMedia Alone;
    EXPECT_FALSE(MediaHooks::GetBasoranMedia(ToneWav(), Alone));
}
