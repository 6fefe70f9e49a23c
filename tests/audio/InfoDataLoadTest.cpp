/*
 * Checks that TInfoData::LoadFromFile fills a record from real audio files and that
 * GetFileDurationSec finds a length by several routes. The parameterised suite has ffmpeg make a
 * file per case, loads it and compares the record with the case and with a second reading of the
 * same file. Single tests then cover repeated loads, a damaged file and the duration fallbacks.
 * The last test plugs fake functions into a TBassApi through BassUseApi, a setting that would
 * outlive the test and therefore has to be withdrawn at its end.
 */
#include "audio/Audio_BassDll.h"
#include "audio/Class_InfoData.h"
#include "audio/WMAfile.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using audiotest::Ffmpeg;
using audiotest::Noise;
using audiotest::Tone;
using enum TInfoType;
using enum TChannelType;

namespace {

struct TFileCase
{
    friend void PrintTo(const TFileCase &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    QStringList Input;
    QStringList Options;
    TInfoType Type;
    TChannelType Channels;
    qint32 SampleRate;
    // kbit/s; 0 checks only that there is one.
    qint32 BitRate;
    bool Vbr;
};

class InfoDataLoad : public testing::TestWithParam<TFileCase>
{
};

TEST_P(InfoDataLoad, FillsTheRecordFromTheHeader)
{
    const TFileCase &Case = GetParam();
    const QString File = Ffmpeg(Case.Name, Case.Input, Case.Options);
    TInfoData Info;
    Info.LoadFromFile(File);
    // IsLoaded is expected even for the FLAC case, whose type stays infoUnknown: it tells that the
    // load took place, not that a reader recognised the file.
    EXPECT_TRUE(Info.IsLoaded);
    EXPECT_EQ(Info.FileName(), File);
    EXPECT_EQ(Info.FileSize, QFileInfo(File).size());
    EXPECT_EQ(Info.InfoType, Case.Type);
    EXPECT_TRUE(Info.LastError.isEmpty()) << Info.LastError.toStdString();
    // An unrecognised file must leave Common at its defaults, so the comparisons below, which need
    // a rate and a duration, are skipped for it.
    if (Case.Type == infoUnknown) {
        EXPECT_EQ(Info.Common, TInfoCommon{});
        return;
    }
    EXPECT_EQ(Info.Common.ChannelType, Case.Channels);
    EXPECT_EQ(Info.Common.SampleRate, Case.SampleRate);
    if (Case.BitRate > 0)
        EXPECT_EQ(Info.Common.BitRate, Case.BitRate);
    else
        EXPECT_GT(Info.Common.BitRate, 0);
    if (Case.Type == infoWMA) {
        // That reader estimates it from the size at the maximum bit rate.
        TWMAfile Wma;
        ASSERT_TRUE(Wma.ReadFromFile(File));
        EXPECT_DOUBLE_EQ(Info.Common.DurationSec, Wma.Duration());
    } else {
        // An MP3 frame of 1152 samples lasts 26 ms at 44100 Hz, so 0.1 s leaves room for three
        // frames of difference between the two ways of counting.
        EXPECT_NEAR(Info.Common.DurationSec, audiotest::Probe(File).Duration, 0.1);
    }
    EXPECT_EQ(Info.MP3.Exists, Case.Type == infoMP3);
    EXPECT_EQ(Info.MP3.VBR, Case.Vbr);
    if (Case.Type == infoMP3) {
        EXPECT_EQ(Info.MP3.Version, "MPEG 1");
        EXPECT_EQ(Info.MP3.Layer, "Layer III");
        EXPECT_FALSE(Info.MP3.Encoder.isEmpty());
    }
    EXPECT_EQ(Info.OGG.Exists, Case.Type == infoOGG);
    if (Case.Type == infoOGG) {
        EXPECT_FALSE(Info.OGG.Vendor.isEmpty());
    }
}

const QStringList Lame = {"-c:a", "libmp3lame"};

// Expected bit rates are whole kbit/s, cut and not rounded for PCM: 22050 Hz x 16 bits x 1 channel
// is 352800 bit/s, which gives 352.
INSTANTIATE_TEST_SUITE_P(
    Generated, InfoDataLoad,
    testing::Values(
        TFileCase{"load-cbr.mp3", Tone(4, 44100, 2),
                  Lame + QStringList{"-b:a", "128k", "-joint_stereo", "1", "-write_xing", "0"},
                  infoMP3, ctJointStereo, 44100, 128, false},
        TFileCase{"load-vbr.mp3", Noise(4, 44100, 1), Lame + QStringList{"-q:a", "2"}, infoMP3,
                  ctMono, 44100, 0, true},
        TFileCase{"load-tagged.mp3", Tone(4, 44100, 1),
                  Lame + QStringList{"-b:a", "64k", "-write_xing", "0", "-id3v2_version", "3",
                                     "-write_id3v1", "1", "-metadata", "title=Title"},
                  infoMP3, ctMono, 44100, 64, false},
        TFileCase{"load.ogg",
                  Noise(4, 48000, 2),
                  {"-c:a", "libvorbis", "-b:a", "128k"},
                  infoOGG,
                  ctStereo,
                  48000,
                  128,
                  false},
        TFileCase{"load.wav",
                  Tone(4, 22050, 1),
                  {"-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact"},
                  infoWav,
                  ctMono,
                  22050,
                  352,
                  false},
        // ffmpeg's own output puts a tag list between format and sound.
        TFileCase{"load-tagged.wav",
                  Tone(4, 22050, 1),
                  {"-c:a", "pcm_s16le", "-metadata", "title=Title"},
                  infoWav,
                  ctMono,
                  22050,
                  352,
                  false},
        // RIFF around MPEG frames: the WAV reader rejects it, the MPEG one
        // finds the frames.
        TFileCase{"load-riff-mp3.wav", Tone(4, 44100, 2), Lame + QStringList{"-b:a", "128k"},
                  infoMP3, ctJointStereo, 44100, 128, false},
        TFileCase{"load.wma",
                  Noise(4, 44100, 2),
                  {"-c:a", "wmav2", "-b:a", "128k"},
                  infoWMA,
                  ctStereo,
                  44100,
                  0,
                  false},
        TFileCase{
            "load.flac", Tone(4, 44100, 2), {"-c:a", "flac"}, infoUnknown, ctUnknown, 0, 0, false}),
    [](const testing::TestParamInfo<TFileCase> &Info) {
        // googletest accepts only letters, digits and underscores here and wants unique names:
        // "load-riff-mp3.wav" becomes "loadriffmp3wav". Two files whose names differ just in dots
        // or hyphens would clash.
        return QString::fromLatin1(Info.param.Name).remove('.').remove('-').toStdString();
    });

TEST(InfoDataLoadOnce, ASecondCallReadsOnlyWhenForced)
{
    const QString File = audiotest::CopyOf(
        Ffmpeg("load-cbr.mp3", Tone(4, 44100, 2),
               Lame + QStringList{"-b:a", "128k", "-joint_stereo", "1", "-write_xing", "0"}));
    TInfoData Info;
    Info.LoadFromFile(File);
    const TInfoData First = Info;
    ASSERT_EQ(First.InfoType, infoMP3);
    // The file is gone: a load that read it again would clear the values.
    ASSERT_TRUE(QFile::remove(File));
    Info.LoadFromFile(File);
    EXPECT_EQ(Info, First);
    // The forced load does go to the missing file, and the earlier values give way to an unknown
    // type and a size of 0.
    Info.LoadFromFile(File, true);
    EXPECT_EQ(Info.InfoType, infoUnknown);
    EXPECT_EQ(Info.FileSize, 0);
}

TEST(InfoDataLoadOnce, DamagedFilesGiveOnlyTheSize)
{
    const QString File = audiotest::NewPath("broken.ogg");
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    // The page signature is right but the 300 bytes after it are no valid page, so the type ends
    // as infoUnknown although SetFileName maps .ogg to infoOGG. The size still comes out as 4 +
    // 300 = 304.
    Out.write(QByteArray("OggS") + QByteArray(300, '\x01'));
    Out.close();
    TInfoData Info;
    Info.LoadFromFile(File);
    EXPECT_EQ(Info.InfoType, infoUnknown);
    EXPECT_EQ(Info.FileSize, 304);
    EXPECT_EQ(Info.Common, TInfoCommon{});
}

TEST(FileDuration, HeaderReadersFirstThenTheMediaProbeWithoutTheLibrary)
{
    const QString Flac = Ffmpeg("load.flac", Tone(4, 44100, 2), {"-c:a", "flac"});
    const QString Wav =
        Ffmpeg("load.wav", Tone(4, 22050, 1),
               {"-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact"});
    const QString Mp3 =
        Ffmpeg("load-cbr.mp3", Tone(4, 44100, 2),
               Lame + QStringList{"-b:a", "128k", "-joint_stereo", "1", "-write_xing", "0"});
    const QString Empty = audiotest::NewPath("empty.mp3");
    QFile(Empty).open(QIODevice::WriteOnly);
    EXPECT_NEAR(GetFileDurationSec(Wav), 4.0, 0.001);
    const QString TaggedWav = Ffmpeg("load-tagged.wav", Tone(4, 22050, 1),
                                     {"-c:a", "pcm_s16le", "-metadata", "title=Title"});
    EXPECT_NEAR(GetFileDurationSec(TaggedWav), 4.0, 0.001);
    EXPECT_NEAR(GetFileDurationSec(Mp3), 4.0, 0.1);
    // GetFileDuration returns days, so 4 s is 4 / 86400, about 4.63e-5. The tolerance has to be
    // tiny against that.
    EXPECT_NEAR(GetFileDuration(Mp3), GetFileDurationSec(Mp3) / 86400.0, 1e-12);
    // No header reader knows FLAC, and with no library set the media probe answers even when the
    // second argument is left out.
    EXPECT_NEAR(GetFileDurationSec(Flac), 4.0, 0.01);
    EXPECT_NEAR(GetFileDurationSec(Flac, true), 4.0, 0.01);
    for (const QString &Nothing : {Empty, audiotest::NewPath("missing.mp3")})
        for (bool Probe : {false, true})
            EXPECT_EQ(GetFileDurationSec(Nothing, Probe), 0.0) << Nothing.toStdString();
}

} // namespace

namespace {

// A stand-in library whose every stream lasts 10 s of 44.1 kHz stereo.
struct TFakeStreams
{
    int Opened = 0;
    int Freed = 0;
};
// The fake functions take no context argument, so their counters live here, and the test resets
// them before use.
TFakeStreams Streams;

Bass::HSTREAM OpenStream(Bass::BOOL, const void *, Bass::QWORD, Bass::QWORD, Bass::DWORD Flags)
{
    ++Streams.Opened;
    // Only a decoding stream gets a handle; 0 is the library's sign of failure, so a caller that
    // omits the flag would get no duration.
    return (Flags & Bass::STREAM_DECODE) ? 7 : 0;
}
Bass::QWORD StreamLength(Bass::DWORD, Bass::DWORD)
{
    // 10 s x 44100 Hz x 2 channels x 2 bytes = 1764000, which StreamSeconds divides by 176400
    // bytes a second to get 10 again.
    return 1764000;
}
double StreamSeconds(Bass::DWORD, Bass::QWORD Bytes)
{
    return double(Bytes) / 176400;
}
Bass::BOOL FreeStream(Bass::HSTREAM)
{
    ++Streams.Freed;
    return 1;
}

TEST(FileDuration, TheLoadedLibraryAnswersAfterTheWavReader)
{
    TBassApi Api;
    Api.Core.BASS_StreamCreateFile = OpenStream;
    Api.Core.BASS_ChannelGetLength = StreamLength;
    Api.Core.BASS_ChannelBytes2Seconds = StreamSeconds;
    Api.Core.BASS_StreamFree = FreeStream;
    Streams = {};
    const QString Garbage = audiotest::NewPath("unknown.mp3");
    QFile Out(Garbage);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(QByteArray(2048, 'q'));
    Out.close();
    const QString Wav =
        Ffmpeg("load.wav", Tone(4, 22050, 1),
               {"-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact"});
    // Without the library nothing can make sense of 2048 equal bytes, so the result is 0. The 10 s
    // below can then only come from the fake streams.
    EXPECT_EQ(GetFileDurationSec(Garbage), 0.0);
    BassUseApi(&Api);
    EXPECT_DOUBLE_EQ(GetFileDurationSec(Garbage), 10.0);
    EXPECT_EQ(Streams.Opened, 1);
    EXPECT_EQ(Streams.Freed, 1);
    // A valid PCM header answers without the library.
    EXPECT_NEAR(GetFileDurationSec(Wav), 4.0, 0.001);
    EXPECT_EQ(Streams.Opened, 1);
    // With the library loaded, a file it cannot open goes to the media probe
    // only when the caller asks for it.
    const QString Flac = Ffmpeg("load.flac", Tone(4, 44100, 2), {"-c:a", "flac"});
    Api.Core.BASS_StreamCreateFile = [](Bass::BOOL, const void *, Bass::QWORD, Bass::QWORD,
                                        Bass::DWORD) -> Bass::HSTREAM { return 0; };
    EXPECT_EQ(GetFileDurationSec(Flac), 0.0);
    EXPECT_NEAR(GetFileDurationSec(Flac, true), 4.0, 0.01);
    // Api is a local variable, so its address must not stay behind when the test returns. The
    // checks since BassUseApi(&Api) are EXPECTs, which carry on after a failure and so reach this
    // line.
    BassUseApi(nullptr);
}

} // namespace
