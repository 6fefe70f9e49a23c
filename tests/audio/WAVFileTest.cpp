// The WAV header reader against files made by sox (checked by ffprobe) and
// hand-built headers.
#include "audio/WAVFile.h"
#include "audio/HeaderBytes.h"
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

using namespace audiotest;

namespace {

// In little-endian order the low half comes first, so the first two of the four bytes are the
// 16-bit value.
QByteArray LE16(quint16 Value)
{
    return headerbytes::LE32Bytes(Value).left(2);
}

QByteArray LE32(quint32 Value)
{
    return headerbytes::LE32Bytes(Value);
}

// A plain 44-byte header with each field open to change. Bytes() writes the header only: no sound
// follows, and the sizes are mere claims, so a test can describe a large file in 44 bytes.
struct THeader
{
    QByteArray Riff = "RIFF";
    // The RIFF size leaves out its own 8 bytes of id and size, hence 36 and not 44 on top of the
    // data.
    quint32 RiffSize = 36 + 1764044;
    QByteArray Wave = "WAVE";
    QByteArray Fmt = "fmt ";
    // Only the number changes with this field. Bytes() still writes 16 bytes of format, so a test
    // that sets 18 must supply the two extra bytes itself or accept that the next id is displaced.
    quint32 FormatSize = 16;
    quint16 FormatCode = 1;
    quint16 Channels = 2;
    quint32 Rate = 44100;
    quint16 Bits = 16;
    QByteArray Data = "data";
    // 10 s * 44100 * 4 bytes = 1764000, plus 44, which the reader takes off again for the
    // duration.
    quint32 DataSize = 1764044;

    QByteArray Bytes() const
    {
        // 2 channels * 16 bits / 8 = 4 bytes a frame, which makes the byte rate 44100 * 4 =
        // 176400.
        const quint16 Align = quint16(Channels * Bits / 8);
        return Riff + LE32(RiffSize) + Wave + Fmt + LE32(FormatSize) + LE16(FormatCode) +
               LE16(Channels) + LE32(Rate) + LE32(Rate * Align) + LE16(Align) + LE16(Bits) + Data +
               LE32(DataSize);
    }
};

// Result tells whether the read went through, Wav.Valid() whether the format is accepted. A
// complete but unsupported header gives true and then false.
struct TRead
{
    bool Result = false;
    TWAVFile Wav;
};

// The buffer is gone on return, so the checks see only what the reader stored while it ran.
std::unique_ptr<TRead> Read(const QByteArray &Bytes)
{
    auto R = std::make_unique<TRead>();
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    R->Result = R->Wav.ReadFromDevice(Buffer);
    return R;
}

struct TGenerated
{
    // GoogleTest finds this by argument lookup and shows the name in failure messages instead of
    // the raw bytes of the struct.
    friend void PrintTo(const TGenerated &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    int Rate;
    int Channels;
    int Bits;
};

class GeneratedWAV : public testing::TestWithParam<TGenerated>
{
};

TEST_P(GeneratedWAV, AgreesWithFfprobe)
{
    const TGenerated &Case = GetParam();
    const QString File = Sox(Case.Name,
                             {"-n", "-r", QString::number(Case.Rate), "-c",
                              QString::number(Case.Channels), "-b", QString::number(Case.Bits)},
                             {"synth", "3", "sine", "440"});
    const TProbe Probe = audiotest::Probe(File);
    TWAVFile Wav;
    ASSERT_TRUE(Wav.ReadFromFile(File));
    ASSERT_TRUE(Wav.Valid());
    EXPECT_EQ(Wav.SampleRate(), quint32(Probe.SampleRate));
    EXPECT_EQ(Wav.ChannelModeID(), Probe.Channels);
    EXPECT_EQ(Wav.BitsPerSample(), Case.Bits);
    EXPECT_EQ(Wav.GetBitRate(), Probe.StreamBitRate);
    // The 44 header bytes come off the data: that much shorter.
    const double HeaderSeconds = 44.0 * 8 / Wav.GetBitRate();
    // At 1411200 bit/s the header is worth 352 / 1411200, about 0.00025 s. That is far above the
    // tolerance, so a reader that forgot to subtract it would fail.
    EXPECT_NEAR(Wav.Duration(), Probe.Duration - HeaderSeconds, 1e-6);
    EXPECT_EQ(Wav.ChannelMode(), Case.Channels == 1 ? "Mono" : "Stereo");
}

INSTANTIATE_TEST_SUITE_P(Formats, GeneratedWAV,
                         testing::Values(TGenerated{"s16_stereo_44100.wav", 44100, 2, 16},
                                         TGenerated{"s16_mono_8000.wav", 8000, 1, 16},
                                         TGenerated{"u8_mono_22050.wav", 22050, 1, 8},
                                         TGenerated{"u8_stereo_11025.wav", 11025, 2, 8}),
                         [](const testing::TestParamInfo<TGenerated> &Info) {
                             // Test names may not hold a dot, so the extension goes:
                             // "s16_mono_8000.wav" becomes "s16_mono_8000".
                             return QString(Info.param.Name).section('.', 0, 0).toStdString();
                         });

TEST(WAVFile, FfmpegOutputWithATagListBeforeTheSound)
{
    const QString File = Ffmpeg("tagged_s16_stereo_44100.wav", Tone(3, 44100, 2),
                                {"-c:a", "pcm_s16le", "-metadata", "title=Title"});
    QFile Raw(File);
    ASSERT_TRUE(Raw.open(QIODevice::ReadOnly));
    // Makes sure the file poses the intended problem: offset 36, where a plain header has "data",
    // holds the tag list.
    ASSERT_EQ(Raw.read(40).mid(36), "LIST");
    const TProbe Probe = audiotest::Probe(File);
    TWAVFile Wav;
    ASSERT_TRUE(Wav.ReadFromFile(File));
    ASSERT_TRUE(Wav.Valid());
    EXPECT_EQ(Wav.SampleRate(), 44100u);
    EXPECT_EQ(Wav.ChannelModeID(), 2);
    // 3 s * 44100 frames * 4 bytes = 529200, the size of the sound alone without the list.
    EXPECT_EQ(Wav.DataSize(), 3 * 44100 * 4);
    EXPECT_EQ(Wav.FileSize(), QFileInfo(File).size());
    // The reader takes off 44 bytes here too, although the list puts the sound further back.
    EXPECT_NEAR(Wav.Duration(), Probe.Duration - 44.0 * 8 / Wav.GetBitRate(), 1e-6);
}

TEST(WAVFile, ChunksBetweenFormatAndSound)
{
    // The size field counts the body without its pad byte: a body of 601 bytes says 601 but takes
    // 8 + 601 + 1 = 610 bytes.
    const auto Chunk = [](const char *Id, const QByteArray &Body) {
        return QByteArray(Id) + LE32(quint32(Body.size())) + Body +
               (Body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // 12 bytes of RIFF and WAVE plus 24 of format chunk. The RIFF size still claims the default
    // length, which these cases show is not held against the real one.
    const QByteArray Format = THeader().Bytes().left(36);
    const QByteArray Sound = Chunk("data", QByteArray(4000, '\1'));
    // The explicit length is needed because the text holds zero bytes. 17 takes in the closing
    // zero of the literal, so this list is odd-sized as well and gets a pad byte.
    const QByteArray List = Chunk("LIST", QByteArray("INFOISFT\x05\0\0\0Lavf", 17));
    const QByteArray Bext = Chunk("bext", QByteArray(601, 'b'));
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        bool Valid;
    };
    const QList<TCase> Cases{
        {"a list", Format + List + Sound, true},
        // An odd size is followed by a pad byte.
        {"odd-sized chunks", Format + Bext + List + Sound, true},
        {"no sound", Format + List + Bext, false},
        {"odd size without its pad byte", Format + Bext.chopped(1) + Sound, false},
        {"too many chunks", Format + List.repeated(64) + Sound, false},
    };
    for (const TCase &Case : Cases) {
        const auto R = Read(Case.Bytes);
        // Failing to find sound is not a read error: the result stays true and only Valid() turns
        // false.
        ASSERT_TRUE(R->Result) << Case.Name;
        EXPECT_EQ(R->Wav.Valid(), Case.Valid) << Case.Name;
        EXPECT_EQ(R->Wav.DataSize(), Case.Valid ? 4000 : 0) << Case.Name;
    }
    // An 18-byte format may be followed by other chunks too.
    THeader Eighteen;
    Eighteen.FormatSize = 18;
    // The first 36 bytes hold 16 bytes of the format, and the two zeros complete its 18. The list
    // then starts exactly where the format chunk ends.
    const auto R = Read(Eighteen.Bytes().left(36) + QByteArray(2, '\0') + List + Sound);
    EXPECT_TRUE(R->Wav.Valid());
    EXPECT_EQ(R->Wav.DataSize(), 4000);
}

TEST(WAVFile, DataSizeLessTheHeaderGivesTheDuration)
{
    // 44 bytes more than 10 s of 16-bit stereo at 44100 Hz.
    const auto R = Read(THeader().Bytes());
    ASSERT_TRUE(R->Result);
    EXPECT_TRUE(R->Wav.Valid());
    EXPECT_DOUBLE_EQ(R->Wav.Duration(), 10.0);
    EXPECT_EQ(R->Wav.DataSize(), 1764044);
    // Comes from the RIFF size field plus 8, not from the device, which holds just 44 bytes.
    EXPECT_EQ(R->Wav.FileSize(), 1764044 + 44);
    EXPECT_EQ(R->Wav.GetBitRate(), 1411200);
}

TEST(WAVFile, DataChunkVariants)
{
    // After a padding chunk, and two bytes later behind an 18-byte format,
    // the RIFF size stands for the data size.
    THeader Pad;
    Pad.Data = "PAD ";
    THeader Shifted;
    Shifted.FormatSize = 18;
    // The two zeros stand where the 18-byte format ends, so "da" falls on the place of the next
    // id. The length is given because the text starts with zeros.
    Shifted.Data = QByteArray("\0\0da", 4);
    THeader Eighteen;
    Eighteen.FormatSize = 18;
    for (const THeader &H : {Pad, Shifted, Eighteen}) {
        const auto R = Read(H.Bytes());
        EXPECT_TRUE(R->Wav.Valid()) << H.Data.toStdString();
        EXPECT_EQ(R->Wav.DataSize(), R->Wav.FileSize());
        // Here 1764080 + 8 = 1764088, the whole file with its header.
        EXPECT_EQ(R->Wav.FileSize(), qint64(H.RiffSize) + 8);
    }
    // A RIFF size near 4 GiB does not wrap.
    THeader Huge;
    // 0xFFFFFFF8 + 8 is 0x100000000, which in 32 bits would come out as 0.
    Huge.RiffSize = 0xFFFFFFF8u;
    Huge.Data = "PAD ";
    EXPECT_EQ(Read(Huge.Bytes())->Wav.FileSize(), 0x100000000LL);
}

TEST(WAVFile, InvalidHeaders)
{
    // Each case starts from a good header and spoils one field, so a failure points at the check
    // for that field.
    const auto With = [](auto Change) {
        THeader H;
        Change(H);
        return H.Bytes();
    };
    const QList<std::pair<const char *, QByteArray>> Cases{
        {"floating point", With([](THeader &H) { H.FormatCode = 3; })},
        {"three channels", With([](THeader &H) { H.Channels = 3; })},
        {"no channels", With([](THeader &H) { H.Channels = 0; })},
        {"rate 0", With([](THeader &H) { H.Rate = 0; })},
        {"bits 0", With([](THeader &H) { H.Bits = 0; })},
        {"format size 40", With([](THeader &H) { H.FormatSize = 40; })},
        {"a list without sound after it", With([](THeader &H) { H.Data = "LIST"; })},
        {"not RIFF", With([](THeader &H) { H.Riff = "RIFX"; })},
        {"not WAVE", With([](THeader &H) { H.Wave = "AVI "; })},
    };
    for (const auto &[Name, Bytes] : Cases) {
        const auto R = Read(Bytes);
        EXPECT_TRUE(R->Result) << Name;
        EXPECT_FALSE(R->Wav.Valid()) << Name;
        EXPECT_EQ(R->Wav.Duration(), 0) << Name;
        // The header of most cases holds 44100, so a 0 here shows that a rejected format leaves
        // none of its values behind.
        EXPECT_EQ(R->Wav.SampleRate(), 0u) << Name;
    }
}

TEST(WAVFile, ShortOrMissingFiles)
{
    // One byte less than the 44-byte header makes the read itself fail, unlike a full header with
    // bad contents.
    EXPECT_FALSE(Read(THeader().Bytes().left(43))->Result);
    EXPECT_FALSE(Read(QByteArray())->Result);
    TWAVFile Wav;
    EXPECT_FALSE(Wav.ReadFromFile("/nonexistent/a.wav"));
    EXPECT_FALSE(Wav.LastError().isEmpty());
    // Less data than a header: no negative duration.
    THeader Tiny;
    // 10 - 44 would be -34 bytes, so the duration has to be held at 0.
    Tiny.DataSize = 10;
    EXPECT_EQ(Read(Tiny.Bytes())->Wav.Duration(), 0);
}

} // namespace
