// The duration a media item takes from its file, for every format a station
// keeps, without the optional BASS library, against ffprobe's.
#include "media/Class_Media.h"

#include "audio/AudioTestUtil.h"
#include "audio/Audio_BassDll.h"
#include "audio/Class_InfoData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

using enum TInfoType;

// A Monkey's Audio header (version 3.99) announcing one frame of Blocks
// stereo samples at 44.1 kHz, followed by silence in place of coded audio:
// no tool here writes the format, and the duration lives in the header.
QByteArray ApeFile(quint32 Blocks)
{
    QByteArray Bytes;
    const auto Add16 = [&](quint16 V) { Bytes.append(reinterpret_cast<const char *>(&V), 2); };
    const auto Add32 = [&](quint32 V) { Bytes.append(reinterpret_cast<const char *>(&V), 4); };
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    Bytes += "MAC ";
    Add16(3990);
    Add16(0);
    for (quint32 V : {52u, 24u, 4u, 0u, 4000u, 0u, 0u}) // descriptor: lengths
        Add32(V);
    Bytes += QByteArray(16, '\0'); // MD5
    Add16(2000);                   // compression level
    Add16(0);
    Add32(73728 * 4); // blocks per frame
    Add32(Blocks);    // blocks of the last frame
    Add32(1);         // frames
    Add16(16);
    Add16(2);
    Add32(44100);
    Add32(52 + 24 + 4); // seek table: the one frame
    return Bytes + QByteArray(4000, '\0');
}

struct TDurationCase
{
    friend void PrintTo(const TDurationCase &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    QStringList Input;
    QStringList Options;
    // What the header readers make of the file: they keep their own rules.
    TInfoType HeaderType;
};

class MediaDuration : public testing::TestWithParam<TDurationCase>
{
};

TEST_P(MediaDuration, IsTheProbedLengthWithoutTheBassLibrary)
{
    ASSERT_FALSE(IsBassLoaded());
    const TDurationCase &Case = GetParam();
    QString File;
    if (Case.Input.isEmpty()) {
        File = audiotest::NewPath(Case.Name);
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(ApeFile(44100 * 3 + 12345));
    } else {
        File = audiotest::Ffmpeg(Case.Name, Case.Input, Case.Options);
    }
    const double Expected = audiotest::Probe(File).Duration;
    ASSERT_GT(Expected, 1.0);

    TMedia Item;
    Item.SetFileName(File);
    Item.UpdateDuration(true);
    EXPECT_NEAR(Item.GetDurationMs() / 1000.0, Expected, 0.05);

    TInfoData Info;
    Info.LoadFromFile(File);
    EXPECT_EQ(Info.InfoType, Case.HeaderType);
}

const QStringList Stereo = audiotest::Noise(3.5, 44100, 2);

INSTANTIATE_TEST_SUITE_P(
    Generated, MediaDuration,
    testing::Values(
        TDurationCase{"probe.ogg", Stereo, {"-c:a", "libvorbis", "-q:a", "3"}, infoOGG},
        TDurationCase{"probe.flac", Stereo, {"-c:a", "flac"}, infoUnknown},
        TDurationCase{"probe.wma", Stereo, {"-c:a", "wmav2", "-b:a", "128k"}, infoWMA},
        TDurationCase{"probe.ape", {}, {}, infoUnknown},
        TDurationCase{"probe.mp3", Stereo, {"-c:a", "libmp3lame", "-b:a", "128k"}, infoMP3},
        // The header path answers for plain PCM itself.
        TDurationCase{"probe16.wav", Stereo, {"-c:a", "pcm_s16le"}, infoWav},
        // The rest are written in the extensible format, which only the
        // probe reads.
        TDurationCase{"probe24.wav", Stereo, {"-c:a", "pcm_s24le"}, infoUnknown},
        TDurationCase{"probefloat.wav", Stereo, {"-c:a", "pcm_f32le"}, infoUnknown},
        TDurationCase{
            "probe6ch.wav", audiotest::Noise(3.5, 48000, 6), {"-c:a", "pcm_s16le"}, infoUnknown}),
    [](const testing::TestParamInfo<TDurationCase> &Info) {
        return QString::fromLatin1(Info.param.Name).remove('.').toStdString();
    });

// Files without sound last nothing, though the library reads some of them
// (a ".txt" file is shown as text art).
TEST(MediaDurationProbe, FilesWithoutSoundLastNothing)
{
    for (const char *Name : {"notes.ogg", "notes.txt"}) {
        SCOPED_TRACE(Name);
        const QString Text = audiotest::NewPath(Name);
        QFile Out(Text);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(QByteArray("Not audio at all\r\n").repeated(2000));
        Out.close();
        EXPECT_EQ(GetFileDurationSec(Text), 0.0);
        TMedia Item;
        Item.SetFileName(Text);
        Item.UpdateDuration(true);
        EXPECT_EQ(Item.GetDurationMs(), 0);
    }
}

} // namespace
