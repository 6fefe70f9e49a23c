// The MPEG header reader against files made by ffmpeg (checked by ffprobe)
// and against hand-built frame streams for what an encoder does not make.
#include "audio/MPEGaudio.h"
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

using namespace audiotest;

namespace {

// A frame header from its fields (see the layout of ISO/IEC 11172-3).
struct THeaderBits
{
    // The defaults give the bytes FF FB 90 00, a header the reader accepts. As the tests use them,
    // VersionID 3, 2 and 0 stand for MPEG 1, 2 and 2.5, and LayerID runs backwards: 3 is layer I,
    // 2 layer II, 1 layer III.
    int VersionID = 3;
    int LayerID = 1;
    bool Crc = false;
    int BitRateID = 9;
    int SampleRateID = 0;
    bool Padding = false;
    int ModeID = 0;
    bool Copyright = false;
    bool Original = false;
    int Emphasis = 0;
};

QByteArray Header(const THeaderBits &B)
{
    QByteArray H(4, '\0');
    H[0] = char(0xFF);
    H[1] = char(0xE0 | (B.VersionID << 3) | (B.LayerID << 1) | (B.Crc ? 0 : 1));
    H[2] = char((B.BitRateID << 4) | (B.SampleRateID << 2) | (B.Padding ? 2 : 0));
    H[3] = char((B.ModeID << 6) | (B.Copyright ? 8 : 0) | (B.Original ? 4 : 0) | B.Emphasis);
    return H;
}

// Count frames of Length bytes, each a header and Fill bytes.
QByteArray Frames(const QByteArray &Head, int Length, int Count, char Fill = '\0')
{
    // Length counts the four header bytes, so it must be at least 4. For a stream that is to be
    // found it must also equal the length the header implies, or the next header will not sit
    // where the reader looks for it.
    QByteArray Frame = Head + QByteArray(Length - 4, Fill);
    return Frame.repeated(Count);
}

// MPEG 1 layer III, 128 kbit/s, 44100 Hz, stereo: 417 bytes a frame.
const QByteArray Cbr128 = Header({});
// 144 x 128000 / 44100 = 417.96, cut to 417 because the header has no padding bit set.
constexpr int Cbr128Length = 417;

// Seven bits go into each byte, lowest last, so the top bit stays clear and a size never looks
// like a frame sync. 4086 = 31 x 128 + 118 becomes 00 00 1F 76. Bits above the 28th are lost.
QByteArray Synchsafe(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    for (int i = 3; i >= 0; --i, Value >>= 7)
        Bytes[i] = char(Value & 0x7F);
    return Bytes;
}

// An ID3v2 tag of Size bytes in all, frames followed by zero padding.
QByteArray Id3v2Tag(int Size, const QByteArray &Frames = QByteArray(), char Version = 3)
{
    // The size field leaves out the ten header bytes: three letters, version, revision, flags and
    // the four size bytes. Size must therefore be at least 10 plus the length of Frames.
    QByteArray Tag =
        QByteArray("ID3") + Version + '\0' + '\0' + Synchsafe(quint32(Size - 10)) + Frames;
    return Tag + QByteArray(Size - Tag.size(), '\0');
}

QByteArray Id3v1Tag()
{
    QByteArray Tag = QByteArray("TAG") + QByteArray(125, '\0');
    Tag.replace(3, 5, "Title");
    return Tag;
}

// A first frame carrying a Xing or VBRI header Offset bytes after its start.
QByteArray VbrFrame(const QByteArray &Head, int Length, int Offset, const QByteArray &Vbr)
{
    QByteArray Frame = Head + QByteArray(Length - 4, '\0');
    // As many bytes are replaced as put in, so the frame keeps its length and the next header
    // stays in place. The 129 bytes of XingHeader at offset 36 end at 165, inside even the
    // shortest frame used, 208.
    Frame.replace(Offset, Vbr.size(), Vbr);
    return Frame;
}

QByteArray BE32(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    qToBigEndian(Value, reinterpret_cast<uchar *>(Bytes.data()));
    return Bytes;
}

QByteArray XingHeader(quint32 FrameCount, quint32 ByteCount, const QByteArray &Vendor)
{
    // Flags 0x0F announce all four optional parts, so the frame count, the byte count, a 100-byte
    // table and a last number must follow in that order. The vendor text then starts 120 bytes in,
    // padded with zeros to nine.
    QByteArray Xing = QByteArray("Xing") + BE32(0x0F) + BE32(FrameCount) + BE32(ByteCount);
    Xing += QByteArray(100, '\0') + BE32(57);
    return Xing + Vendor.leftJustified(9, '\0');
}

QByteArray VbriHeader(quint32 FrameCount, quint32 ByteCount)
{
    // The explicit length 6 is needed because the literal holds zero bytes, at which a plain
    // conversion would stop. The byte count comes before the frame count here, the reverse of the
    // Xing order.
    return QByteArray("VBRI") + QByteArray("\x00\x01\x00\x00\x00\x4B", 6) + BE32(ByteCount) +
           BE32(FrameCount);
}

struct TRead
{
    std::unique_ptr<TMPEGaudio> Reader = std::make_unique<TMPEGaudio>();
    bool Result = false;
};

TRead ReadBytes(const QByteArray &Bytes)
{
    // The buffer is gone when the caller looks at the reader, so the getters have to work from
    // what ReadFromDevice stored. Result says that reading went through, not that audio was found;
    // Valid answers that.
    TRead Read;
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    Read.Result = Read.Reader->ReadFromDevice(Buffer);
    return Read;
}

// ---------------------------------------------------------------------------
// Files made by ffmpeg.

struct TGenerated
{
    friend void PrintTo(const TGenerated &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    QStringList Input;
    QStringList Options;
    const char *Version;
    const char *Layer;
    const char *Mode;
    bool Vbr;
};

class GeneratedMP3 : public testing::TestWithParam<TGenerated>
{
};

TEST_P(GeneratedMP3, AgreesWithFfprobe)
{
    const TGenerated &Case = GetParam();
    const QString File = Ffmpeg(Case.Name, Case.Input, Case.Options);
    const TProbe Probe = audiotest::Probe(File);
    TMPEGaudio Mpeg;
    ASSERT_TRUE(Mpeg.ReadFromFile(File));
    ASSERT_TRUE(Mpeg.Valid());
    EXPECT_EQ(Mpeg.Version(), Case.Version);
    EXPECT_EQ(Mpeg.Layer(), Case.Layer);
    EXPECT_EQ(Mpeg.ChannelMode(), Case.Mode);
    EXPECT_EQ(Mpeg.SampleRate(), Probe.SampleRate);
    // A constant-rate file can carry an information frame too, so the check asks for the ID Xing
    // and not just for Found.
    EXPECT_EQ(Mpeg.VBR().Found && Mpeg.VBR().ID == "Xing", Case.Vbr);
    // The formulas count every frame and, without a frame count, the bytes
    // of the encoder's information frame: a frame or two of difference.
    EXPECT_NEAR(Mpeg.Duration(), Probe.Duration, 0.06) << Case.Name;
    // With a variable rate 3 percent of the probe's value is allowed, in kbit/s: 200000 bit/s
    // would give 200 with 6 either way. A constant rate must match exactly.
    if (Case.Vbr)
        EXPECT_NEAR(Mpeg.BitRate(), Probe.StreamBitRate / 1000.0, Probe.StreamBitRate * 0.03e-3);
    else
        EXPECT_EQ(Mpeg.BitRate() * 1000, Probe.StreamBitRate);
}

// The sample rates span the three versions: 32000 Hz and up is MPEG 1, 22050 and 24000 Hz MPEG 2,
// 8000 and 11025 Hz MPEG 2.5. Version, layer and mode are stated by hand, as the comparison with
// the probe covers just sample rate, duration and bit rate.
INSTANTIATE_TEST_SUITE_P(
    Encoders, GeneratedMP3,
    testing::Values(TGenerated{"cbr128_stereo.mp3",
                               Tone(5, 44100, 2),
                               {"-c:a", "libmp3lame", "-b:a", "128k", "-joint_stereo", "0"},
                               "MPEG 1",
                               "Layer III",
                               "Stereo",
                               false},
                    // ffmpeg's information frame, the first one, says stereo.
                    TGenerated{"cbr128_id3v1.mp3",
                               Noise(4, 44100, 2),
                               {"-c:a", "libmp3lame", "-b:a", "128k", "-write_id3v1", "1"},
                               "MPEG 1",
                               "Layer III",
                               "Stereo",
                               false},
                    TGenerated{"cbr320_no_tags.mp3",
                               Noise(3, 48000, 2),
                               {"-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "0",
                                "-write_xing", "0"},
                               "MPEG 1",
                               "Layer III",
                               "Joint Stereo",
                               false},
                    TGenerated{"vbr_q2.mp3",
                               Noise(5, 44100, 2),
                               {"-c:a", "libmp3lame", "-q:a", "2", "-write_id3v1", "1"},
                               "MPEG 1",
                               "Layer III",
                               "Stereo",
                               true},
                    TGenerated{"vbr_mono_32000.mp3",
                               Noise(3, 32000, 1),
                               {"-c:a", "libmp3lame", "-q:a", "5"},
                               "MPEG 1",
                               "Layer III",
                               "Mono",
                               true},
                    TGenerated{"mpeg2_22050.mp3",
                               Tone(4, 22050, 1),
                               {"-c:a", "libmp3lame", "-b:a", "64k"},
                               "MPEG 2",
                               "Layer III",
                               "Mono",
                               false},
                    TGenerated{"mpeg2_24000_vbr.mp3",
                               Noise(3, 24000, 2),
                               {"-c:a", "libmp3lame", "-q:a", "4", "-id3v2_version", "3"},
                               "MPEG 2",
                               "Layer III",
                               "Stereo",
                               true},
                    TGenerated{"mpeg25_11025.mp3",
                               Tone(4, 11025, 2),
                               {"-c:a", "libmp3lame", "-b:a", "32k", "-joint_stereo", "0"},
                               "MPEG 2.5",
                               "Layer III",
                               "Stereo",
                               false},
                    // Without the information frame: at 16 kbit/s it would not fit one
                    // frame, so ffmpeg writes it at a higher bit rate, which a reader of
                    // the first frame's table bit rate takes for the stream's.
                    TGenerated{"mpeg25_8000.mp3",
                               Tone(3, 8000, 1),
                               {"-c:a", "libmp3lame", "-b:a", "16k", "-write_xing", "0"},
                               "MPEG 2.5",
                               "Layer III",
                               "Mono",
                               false},
                    TGenerated{"layer2_48000.mp2",
                               Tone(4, 48000, 2),
                               {"-c:a", "mp2", "-b:a", "192k"},
                               "MPEG 1",
                               "Layer II",
                               "Stereo",
                               false}),
    [](const testing::TestParamInfo<TGenerated> &Info) {
        return QString::fromLatin1(Info.param.Name).section('.', 0, 0).toStdString();
    });

TEST(MPEGaudio, GeneratedTagsMoveTheAudioBounds)
{
    // No information frame is written, so there is no frame count and the duration has to come
    // from the byte count.
    const QString File = Ffmpeg("tagged.mp3", Tone(3, 44100, 2),
                                {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                                 "-write_id3v1", "1", "-id3v2_version", "3", "-metadata",
                                 "title=Заголовок", "-metadata", "artist=Someone"});
    TMPEGaudio Mpeg;
    ASSERT_TRUE(Mpeg.ReadFromFile(File));
    EXPECT_TRUE(Mpeg.ID3v1().Exists());
    EXPECT_TRUE(Mpeg.ID3v2().Exists());
    // Version 3 tags of ffmpeg carry texts beyond ASCII as UTF-16.
    EXPECT_EQ(Mpeg.ID3v2().Title(), QStringLiteral("Заголовок"));
    EXPECT_EQ(Mpeg.ID3v2().Artist(), "Someone");
    EXPECT_EQ(Mpeg.ID3v1().Artist(), "Someone");
    // Position counts from the end of the ID3v2 tag, so both are taken off, together with the 128
    // bytes of the ID3v1 tag. At 128000 bit/s, 48000 bytes would be 3 s. The frame count below is
    // a whole division that drops a partial frame.
    const qint64 Audio = Mpeg.FileLength() - Mpeg.ID3v2().Size() - 128 - Mpeg.Frame().Position;
    EXPECT_DOUBLE_EQ(Mpeg.Duration(), Audio * 8 / 128000.0);
    EXPECT_EQ(Mpeg.Frames(), Audio / Mpeg.Frame().Size);
}

// ---------------------------------------------------------------------------
// Hand-built streams.

TEST(MPEGaudio, SearchStartsAfterTheID3v2Tag)
{
    // A frame pair inside the tag's padding is not audio.
    QByteArray Tag = Id3v2Tag(4096);
    // The headers overwrite padding in place, one frame length apart, so that a search starting
    // inside the tag would find a convincing pair. The tag stays 4096 bytes long.
    Tag.replace(200, 4, Cbr128);
    Tag.replace(200 + Cbr128Length, 4, Cbr128);
    const QByteArray File = Tag + Frames(Cbr128, Cbr128Length, 20);
    const TRead Read = ReadBytes(File);
    ASSERT_TRUE(Read.Result);
    EXPECT_EQ(Read.Reader->ID3v2().Size(), 4096);
    EXPECT_TRUE(Read.Reader->Frame().Found);
    EXPECT_EQ(Read.Reader->Frame().Position, 0u);
    EXPECT_EQ(Read.Reader->Frame().Size, Cbr128Length);
    EXPECT_DOUBLE_EQ(Read.Reader->Duration(), 20.0 * Cbr128Length * 8 / 128000);
}

TEST(MPEGaudio, ConstantBitRateDurationCountsFromTheFirstFrame)
{
    // 13 bytes of junk before the first frame, an ID3v1 tag at the end.
    const QByteArray Junk(13, '\x11');
    const QByteArray File = Id3v2Tag(100) + Junk + Frames(Cbr128, Cbr128Length, 30) + Id3v1Tag();
    const TRead Read = ReadBytes(File);
    const TMPEGaudio &M = *Read.Reader;
    ASSERT_TRUE(M.Valid());
    EXPECT_EQ(M.Frame().Position, 13u);
    EXPECT_TRUE(M.ID3v1().Exists());
    EXPECT_DOUBLE_EQ(M.Duration(), (File.size() - 100 - 128 - 13) * 8 / 128000.0);
    EXPECT_EQ(M.Frames(), 30);
    EXPECT_EQ(M.BitRate(), 128);
}

struct TVbrCase
{
    friend void PrintTo(const TVbrCase &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    THeaderBits Bits;
    int FrameLength;
    int Deviation;
    double Seconds; // of 1000 frames
};

class XingFrames : public testing::TestWithParam<TVbrCase>
{
};

// The Xing header sits after the side information, whose size depends on
// version and mode; 1000 frames give the duration whatever the file's size.
TEST_P(XingFrames, ThousandFramesGiveTheirDuration)
{
    const TVbrCase &Case = GetParam();
    const QByteArray Head = Header(Case.Bits);
    // The stream holds 11 frames while its header claims 1000, so a count taken from the file size
    // would show at once. The ten plain frames supply the second header that confirms the first.
    const QByteArray File =
        VbrFrame(Head, Case.FrameLength, Case.Deviation, XingHeader(1000, 1000 * 300, "")) +
        Frames(Head, Case.FrameLength, 10);
    const TRead Read = ReadBytes(File);
    ASSERT_TRUE(Read.Reader->VBR().Found) << Case.Name;
    EXPECT_EQ(Read.Reader->Frames(), 1000);
    EXPECT_NEAR(Read.Reader->Duration(), Case.Seconds, 0.005);
}

// Offsets are 4 header bytes plus 32, 17 or 9 of side information: 36, 21 or 13. MPEG 1 has 1152
// samples a frame, so 1000 x 1152 / 44100 = 26.12 s; the others have 576, giving 26.12 s at 22050
// Hz and 72 s at 8000 Hz.
INSTANTIATE_TEST_SUITE_P(
    Deviations, XingFrames,
    testing::Values(TVbrCase{"Mpeg1Stereo", {}, 417, 36, 26.12},
                    TVbrCase{"Mpeg1Mono", {.ModeID = 3}, 417, 21, 26.12},
                    TVbrCase{"Mpeg2Stereo", {.VersionID = 2, .BitRateID = 8}, 208, 21, 26.12},
                    TVbrCase{
                        "Mpeg2Mono", {.VersionID = 2, .BitRateID = 8, .ModeID = 3}, 208, 13, 26.12},
                    TVbrCase{"Mpeg25Mono",
                             {.VersionID = 0, .BitRateID = 4, .SampleRateID = 2, .ModeID = 3},
                             288,
                             13,
                             72.0}),
    [](const testing::TestParamInfo<TVbrCase> &Info) { return std::string(Info.param.Name); });

TEST(MPEGaudio, XingBitRateIsTheMeanFrame)
{
    // 1000 frames of 300 bytes at 44100 Hz: 300 x 44100 / 144 / 1000 = 91.875.
    const QByteArray File = VbrFrame(Cbr128, Cbr128Length, 36, XingHeader(1000, 300000, "")) +
                            Frames(Cbr128, Cbr128Length, 10);
    // The mean of 91.875 is rounded up to 92, not cut.
    EXPECT_EQ(ReadBytes(File).Reader->BitRate(), 92);
}

TEST(MPEGaudio, VbriHeaderGivesFramesAndFhG)
{
    const QByteArray File = VbrFrame(Cbr128, Cbr128Length, 36, VbriHeader(2000, 2000 * 417)) +
                            Frames(Cbr128, Cbr128Length, 10);
    const TRead Read = ReadBytes(File);
    EXPECT_EQ(Read.Reader->VBR().ID, "VBRI");
    EXPECT_EQ(Read.Reader->Frames(), 2000);
    EXPECT_NEAR(Read.Reader->Duration(), 2000 * 1152 / 44100.0, 1e-9);
    // 417 x 44100 / 144 / 1000 = 127.7, rounded to 128.
    EXPECT_EQ(Read.Reader->BitRate(), 128);
    EXPECT_EQ(Read.Reader->Encoder(), "FhG");
}

// Index 0 names no bit rate, so no frame length follows from the header and the next header cannot
// be predicted, even though these frames are evenly spaced. Reading still succeeds, and the texts
// fall back to their unknown forms.
TEST(MPEGaudio, FreeFormatIsNeverAFrame)
{
    const QByteArray Free = Header({.BitRateID = 0});
    const QByteArray File = Frames(Free, 400, 20);
    const TRead Read = ReadBytes(File);
    EXPECT_TRUE(Read.Result);
    EXPECT_FALSE(Read.Reader->Frame().Found);
    EXPECT_FALSE(Read.Reader->Valid());
    EXPECT_EQ(Read.Reader->Duration(), 0);
    EXPECT_EQ(Read.Reader->Version(), "MPEG ?");
    EXPECT_EQ(Read.Reader->Layer(), "Layer ?");
    EXPECT_EQ(Read.Reader->ChannelMode(), "Unknown");
    EXPECT_EQ(Read.Reader->Emphasis(), "Unknown");
}

TEST(MPEGaudio, HeaderWithoutASecondOneFrameLaterIsSkipped)
{
    // A lone header whose next frame would start in junk.
    QByteArray File = Cbr128 + QByteArray(600, '\x22');
    // 4 + 600 = 604 is the first real frame. The lone header predicts its successor at 417, in the
    // middle of the junk.
    File += Frames(Cbr128, Cbr128Length, 10);
    const TRead Read = ReadBytes(File);
    EXPECT_EQ(Read.Reader->Frame().Position, 604u);
}

TEST(MPEGaudio, RejectedHeaderFields)
{
    // Reserved version, layer 0, bit-rate index 15, sample-rate index 3,
    // emphasis 2: none of them starts a frame.
    for (QByteArray Head :
         {Header({.VersionID = 1}), Header({.LayerID = 0}), Header({.BitRateID = 15}),
          Header({.SampleRateID = 3}), Header({.Emphasis = 2})}) {
        // The bad header is repeated at an even distance, so a lone header without a successor is
        // not what keeps it from being found.
        const TRead Read = ReadBytes(Frames(Head, 417, 12));
        EXPECT_FALSE(Read.Reader->Frame().Found) << Head.toHex().toStdString();
    }
}

TEST(MPEGaudio, SecondSearchFromTheMiddle)
{
    // No frame in the first 3458 bytes; frames around the middle of the file.
    const QByteArray File = QByteArray(6000, '\x33') + Frames(Cbr128, Cbr128Length, 20);
    // The frame that starts at 6834 lies across the middle, so the search meets the rest of its
    // data first and then finds 7251, confirmed by the header at 7668.
    const TRead Read = ReadBytes(File);
    ASSERT_TRUE(Read.Reader->Frame().Found);
    // The position counts in the buffer read from (6000 + 8340) / 2 = 7170;
    // the first whole frame there starts at 6000 + 3 x 417 = 7251.
    EXPECT_EQ(Read.Reader->Frame().Position, 7251u - 7170u);
}

TEST(MPEGaudio, LayerOneFramesUseFourBytePadding)
{
    // 288 kbit/s at 44100 Hz: 48 x 288000 / 44100 = 313, 317 with padding.
    const QByteArray Padded = Header({.LayerID = 3, .Padding = true});
    const TRead Read = ReadBytes(Frames(Padded, 317, 20));
    ASSERT_TRUE(Read.Reader->Valid());
    EXPECT_EQ(Read.Reader->Frame().Size, 317);
    EXPECT_EQ(Read.Reader->Layer(), "Layer I");
    EXPECT_EQ(Read.Reader->BitRate(), 288);
}

TEST(MPEGaudio, TableTexts)
{
    const TRead Read = ReadBytes(Frames(Header({.ModeID = 2, .Emphasis = 3}), 417, 12));
    EXPECT_EQ(Read.Reader->ChannelMode(), "Dual Channel");
    EXPECT_EQ(Read.Reader->Emphasis(), "CCIT J.17");
    const TRead Other = ReadBytes(Frames(Header({.Emphasis = 1}), 417, 12));
    EXPECT_EQ(Other.Reader->Emphasis(), "50/15 ms");
}

struct TEncoderCase
{
    friend void PrintTo(const TEncoderCase &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    QByteArray File;
    int ID;
    const char *Encoder;
};

class EncoderGuess : public testing::TestWithParam<TEncoderCase>
{
};

TEST_P(EncoderGuess, FollowsTheLadder)
{
    const TRead Read = ReadBytes(GetParam().File);
    EXPECT_EQ(Read.Reader->EncoderID(), GetParam().ID);
    EXPECT_EQ(Read.Reader->Encoder(), GetParam().Encoder);
}

QByteArray WithXingVendor(const QByteArray &Vendor)
{
    // 41700 bytes over 100 frames is again 417 a frame, so the vendor text is what sets these
    // cases apart.
    return VbrFrame(Cbr128, Cbr128Length, 36, XingHeader(100, 41700, Vendor)) +
           Frames(Cbr128, Cbr128Length, 10);
}

// Frames whose data is not zero, so that only the header bits speak.
QByteArray Filled(const THeaderBits &Bits, int Length)
{
    return Frames(Header(Bits), Length, 12, '\x55');
}

QByteArray WithTextAtTheEnd(const QByteArray &Text)
{
    QByteArray File = Filled({.BitRateID = 11}, 626);
    // 12 frames of 626 bytes are 7512, so the text lands at 7390, inside the last frame. Equal
    // lengths are exchanged, so the file does not grow.
    File.replace(File.size() - 122, Text.size(), Text);
    return File;
}

// Frame lengths follow from the bit rate: 144 x 192000 / 44100 gives 626, 160 kbit/s gives 522 and
// layer II's 224 kbit/s gives 731. A wrong length would leave the guess without a frame to work
// on. The vendor "LAME3.99r" loses its last letter in the result, and the unfamiliar "Lavc59.3"
// counts as "Xing".
INSTANTIATE_TEST_SUITE_P(
    Encoders, EncoderGuess,
    testing::Values(
        TEncoderCase{"XingLame", WithXingVendor("LAME3.99r"), 3, "LAME 3.99"},
        TEncoderCase{"XingLameShort", WithXingVendor("LAME"), 3, "LAME"},
        TEncoderCase{"XingGogo", WithXingVendor("GOGO"), 5, "GoGo"},
        TEncoderCase{"XingMpge", WithXingVendor("MPGE"), 5, "GoGo"},
        TEncoderCase{"XingOther", WithXingVendor("Lavc59.3"), 1, "Xing"},
        // 192 kbit/s frames (no Blade guess) with the bits of each rule.
        TEncoderCase{"Default", Filled({.BitRateID = 11}, 626), 2, "FhG"},
        TEncoderCase{"OriginalProtected",
                     Filled({.Crc = true, .BitRateID = 11, .Original = true}, 626), 3, "LAME"},
        TEncoderCase{"StereoUpTo160", Filled({.BitRateID = 10}, 522), 4, "Blade"},
        TEncoderCase{"CopyrightOriginal",
                     Filled({.BitRateID = 11, .Copyright = true, .Original = true}, 626), 1,
                     "Xing"},
        TEncoderCase{"ZerosAfterHeader",
                     Frames(Header({.BitRateID = 11, .ModeID = 1, .Original = true}), 626, 12), 1,
                     "Xing"},
        TEncoderCase{"LayerII", Filled({.LayerID = 2, .BitRateID = 11}, 731), 7, "QDesign"},
        TEncoderCase{"DualChannelProtected",
                     Filled({.Crc = true, .BitRateID = 11, .ModeID = 2}, 626), 6, "Shine"},
        TEncoderCase{"LameTextAtTheEnd", WithTextAtTheEnd("LAME3.98"), 3, "LAME 3.98"},
        TEncoderCase{"GogoTextAtTheEnd", WithTextAtTheEnd("GOGO"), 5, "GoGo"}),
    [](const testing::TestParamInfo<TEncoderCase> &Info) { return std::string(Info.param.Name); });

TEST(MPEGaudio, BadInputIsCalm)
{
    TMPEGaudio Mpeg;
    // A file that cannot be opened makes the result false and sets LastError, while the unusable
    // bytes below still return true.
    EXPECT_FALSE(Mpeg.ReadFromFile("/nonexistent/file.mp3"));
    EXPECT_FALSE(Mpeg.LastError().isEmpty());
    // The 3458 bytes of FF carry the sync bits everywhere but also invalid fields. The bare
    // headers lie 4 bytes apart, and 417 is no multiple of 4, so no header stands one frame length
    // on. The last input has two whole frames and 66 bytes of a third, which is still not valid.
    for (const QByteArray &Bytes :
         {QByteArray(), QByteArray("ID3"), Id3v2Tag(64), QByteArray(3458, '\xFF'),
          Cbr128.repeated(2000), Frames(Cbr128, Cbr128Length, 3).left(900)}) {
        const TRead Read = ReadBytes(Bytes);
        EXPECT_TRUE(Read.Result);
        EXPECT_FALSE(Read.Reader->Valid());
    }
}

} // namespace
