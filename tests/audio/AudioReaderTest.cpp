/*
 * Checks audio reading on two levels. A small in-memory source exercises what TAudioReader builds
 * on ReadBuffer: conversion to 16-bit values, events and levels. TDirectShowFileReader is then run
 * on files encoded by ffmpeg, and its length, samples and peaks are compared with what the ffmpeg
 * and ffprobe programs say. The remaining tests cover seeking, damaged files, error texts with
 * their codes, and the codec description.
 */
#include "audio/AudioReader.h"
#include "audio/AudioTestUtil.h"
#include "audio/DirectShowFileReader.h"
#include "common/TestUtil.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A source of fixed bytes in a given format, counting its reads.
class TBytesReader : public TAudioReader
{
public:
    TBytesReader(QByteArray Bytes, quint16 Channels, quint16 Bits) : FBytes(std::move(Bytes))
    {
        TWaveFormatTypeHelper::Init(FFormat, Channels, Bits, 8000);
    }

    // Lets a test tell whether the source was touched at all, apart from what the call returned.
    int Reads = 0;

    qint64 ReadBuffer(void *Buffer, qint64 Size) override
    {
        ++Reads;
        // Hands out no more than what is left. At the end this is 0, which the reading methods
        // take as the end of the data.
        const qint64 Count = std::min<qint64>(Size, FBytes.size() - FAt);
        std::memcpy(Buffer, FBytes.constData() + FAt, static_cast<size_t>(Count));
        FAt += Count;
        return Count;
    }
    // The conversions under test need the bytes and the format, so names, positions and durations
    // are mere stubs.
    QString GetFileName() const override { return QString(); }
    TDurationMs GetPositionMs() const override { return 0; }
    void SetFileName(const QString &) override {}
    void SetPositionMs(TDurationMs) override {}
    TDurationMs DurationMs() const override { return 0; }
    qint64 SizeBytes() const override { return FBytes.size(); }
    WAVEFORMATEX WaveFormat() const override { return FFormat; }

private:
    QByteArray FBytes;
    qint64 FAt = 0;
    WAVEFORMATEX FFormat{};
};

// Every frame of a file as 16-bit values.
TWaveDataArray ReadAll(TAudioReader &Reader)
{
    TWaveDataArray All;
    TWaveDataArray Block;
    // Reads on from where the reader stands, in blocks of 4000 frames. Block is replaced by each
    // call, so it must be appended before the next one.
    while (Reader.ReadData(Block, 4000) > 0)
        All.insert(All.end(), Block.begin(), Block.end());
    return All;
}

int Peak(const TWaveDataArray &Values)
{
    int Result = 0;
    for (qint16 Value : Values)
        Result = std::max(Result, std::abs(static_cast<int>(Value)));
    return Result;
}

// What the ffmpeg program decodes, as 16-bit values: the independent view.
TWaveDataArray FfmpegSamples(const QString &File)
{
    // Raw samples without a header go to standard output. No rate or channel count is given, so
    // the file's own are kept and the number of values can be compared with the reader's.
    const QByteArray Raw = audiotest::Run("ffmpeg", {"-nostdin", "-v", "error", "-i", File, "-f",
                                                     "s16le", "-acodec", "pcm_s16le", "-"});
    TWaveDataArray Result(static_cast<size_t>(Raw.size() / 2));
    std::memcpy(Result.data(), Raw.constData(), Result.size() * 2);
    return Result;
}

// Three seconds at 44100 Hz, so 132300 frames before encoding.
QString ToneFile(const QString &Name, int Channels, const QStringList &Codec)
{
    return audiotest::Ffmpeg(Name, audiotest::Tone(3.0, 44100, Channels), Codec);
}

// Turns a thrown EAudioReadError into its text. Without an error it gives a marker text, so a
// missing exception fails the comparison too. Code is written only when an error was caught; other
// exceptions pass through.
QString ErrorOf(const std::function<void()> &Action, qint32 *Code = nullptr)
{
    try {
        Action();
    } catch (const EAudioReadError &Error) {
        if (Code)
            *Code = Error.ErrorCode;
        return Error.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(AudioReader, ConvertsBytesToSixteenBitValues)
{
    // 8-bit samples are widened around their middle; depths other than 8
    // and 16 bits give zeros.
    TBytesReader Eight(QByteArray("\x00\x80\xff\x01", 4), 2, 8);
    TWaveDataArray Data;
    qint64 Reported = -1;
    Eight.SetOnReadData([&](const TWaveDataArray &, qint64 Size) { Reported = Size; });
    // Asked for in frames, answered in values: 2 stereo frames give 4, while the event reports 2.
    EXPECT_EQ(Eight.ReadData(Data, 2), 4);
    // A byte b becomes (b - 128) * 256: 0xff gives 127 * 256 = 32512, and 0x01 gives -127 * 256 =
    // -32512.
    EXPECT_EQ(Data, TWaveDataArray({-32768, 0, 32512, -32512}));
    EXPECT_EQ(Reported, 2);
    EXPECT_EQ(Eight.ReadData(Data, 2), 0);
    // At the end the array is emptied, so old values can't be taken for new ones.
    EXPECT_TRUE(Data.empty());

    TBytesReader Sixteen(QByteArray("\x01\x00\xff\xff\x00\x80", 6), 1, 16);
    // Ten frames are asked for and three are there: a short read gives what exists.
    EXPECT_EQ(Sixteen.ReadData(Data, 10), 3);
    EXPECT_EQ(Data, TWaveDataArray({1, -1, -32768}));

    TBytesReader TwentyFour(QByteArray(12, '\x7f'), 2, 24);
    // 12 bytes are 2 frames of 6 bytes. The count stays right although the values are zeros, so
    // the return value doesn't show that the depth is unsupported.
    EXPECT_EQ(TwentyFour.ReadData(Data, 2), 4);
    EXPECT_EQ(Data, TWaveDataArray(4, 0));
}

TEST(AudioReader, ReadBytesWithoutABufferLeavesTheSourceAlone)
{
    TBytesReader Reader(QByteArray(8, '\x10'), 1, 16);
    int Events = 0;
    Reader.SetOnReadBytes([&](const void *, qint64) { ++Events; });
    // A null buffer is turned away before both the source and the event.
    EXPECT_EQ(Reader.ReadBytes(nullptr, 8), 0);
    EXPECT_EQ(Reader.Reads, 0);
    EXPECT_EQ(Events, 0);
    char Buffer[8];
    EXPECT_EQ(Reader.ReadBytes(Buffer, 8), 8);
    EXPECT_EQ(Events, 1);
}

TEST(AudioReader, ReadFrameFillsTheLevels)
{
    QByteArray Bytes;
    for (qint16 Value : {qint16(1000), qint16(-3000), qint16(-2000), qint16(500)})
        Bytes.append(reinterpret_cast<const char *>(&Value), 2);
    TBytesReader Reader(Bytes, 2, 16);
    TAudioFrame Frame;
    // Returns values, 4 for two stereo frames, whereas the frame's own count is 2.
    EXPECT_EQ(Reader.ReadFrame(Frame, 2), 4);
    EXPECT_EQ(Frame.Samples.Count(), 2);
    // Levels are magnitudes per channel: left has 1000 and -2000, right has -3000 and 500.
    EXPECT_EQ(Frame.MaxVolume.Channel[0], 2000);
    EXPECT_EQ(Frame.MaxVolume.Channel[1], 3000);
}

TEST(DirectShowFileReader, DecodesEachFormatToItsLengthAndPeak)
{
    struct TCase
    {
        QString Name;
        int Channels;
        QStringList Codec;
        // Samples of one coded frame: the decoded length may differ from
        // what ffprobe tells by that much.
        int FrameSamples;
    };
    // The cases mix 8-bit and 16-bit, mono, stereo and six channels, lossless and lossy coding.
    // The last number widens the tolerances where the decoded length may differ.
    const TCase Cases[] = {
        {"tone8.wav", 2, {"-c:a", "pcm_u8"}, 0},
        {"tone16.wav", 2, {"-c:a", "pcm_s16le"}, 0},
        {"tone6.wav", 6, {"-c:a", "pcm_s16le"}, 0},
        // ffprobe counts the encoder's delay and padding, which the decoder
        // drops: the decoded tone is 3 s, ffprobe says about 3.03 s.
        {"tone.mp3", 2, {"-c:a", "libmp3lame", "-b:a", "128k"}, 2 * 1152},
        {"tone.ogg", 2, {"-c:a", "libvorbis"}, 2048},
        {"tone.flac", 1, {"-c:a", "flac"}, 4608},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        const QString File = ToneFile(Case.Name, Case.Channels, Case.Codec);
        const audiotest::TProbe Probe = audiotest::Probe(File);
        TDirectShowFileReader Reader;
        Reader.SetFileName(File);
        const WAVEFORMATEX Format = Reader.WaveFormat();
        EXPECT_EQ(Format.nChannels, Case.Channels);
        EXPECT_EQ(Format.nSamplesPerSec, 44100u);
        // The output is 16-bit for the 8-bit file too, and six channels stay six, with 12 bytes a
        // frame.
        EXPECT_EQ(Format.wBitsPerSample, 16);
        EXPECT_EQ(Format.nBlockAlign, 2 * Case.Channels);
        // One millisecond for rounding plus the coded frames: for mp3 2304 / 44100 s, about 52 ms.
        EXPECT_NEAR(static_cast<double>(Reader.DurationMs()), Probe.Duration * 1000,
                    1 + Case.FrameSamples * 1000.0 / 44100);
        // The size is held to one frame even for mp3, so it has to follow the length ffprobe
        // reports and not the shorter decoded data.
        EXPECT_NEAR(
            static_cast<double>(Reader.SizeBytes()),
            static_cast<double>(TWaveFormatTypeHelper::MsToBytes(Format, Probe.Duration * 1000)),
            Format.nBlockAlign);

        const TWaveDataArray All = ReadAll(Reader);
        const double Frames = static_cast<double>(All.size()) / Case.Channels;
        // Lossless files still get a tolerance of one frame for the rounding of the probed
        // duration.
        EXPECT_NEAR(Frames, Probe.Duration * 44100, std::max(Case.FrameSamples, 1));
        // The position follows the frames handed out: 132300 * 1000 / 44100 = 3000 ms.
        EXPECT_EQ(Reader.PositionMs(), static_cast<TDurationMs>(Frames) * 1000 / 44100);
        // The same samples the ffmpeg program decodes (8-bit ones widened
        // alike), so the same peak.
        const TWaveDataArray Expected = FfmpegSamples(File);
        EXPECT_EQ(All.size(), Expected.size());
        EXPECT_NEAR(Peak(All), Peak(Expected), Peak(Expected) / 100 + 1);
        // Keeps two silent results from passing as equal.
        EXPECT_GT(Peak(All), 2000);
        char Byte;
        // Reading on at the end gives 0 and no error.
        EXPECT_EQ(Reader.ReadBuffer(&Byte, 1), 0);
    }
}

TEST(DirectShowFileReader, ReadDataGivesTwoValuesPerStereoFrame)
{
    TDirectShowFileReader Reader;
    Reader.SetFileName(ToneFile("tone16.wav", 2, {"-c:a", "pcm_s16le"}));
    TWaveDataArray Data;
    EXPECT_EQ(Reader.ReadData(Data, 100), 200);
    EXPECT_EQ(Data.size(), 200u);
    // An odd byte count is handed out as asked; the next read goes on from there.
    char Bytes[3];
    // Three bytes and then one make up a 4-byte stereo frame, so the ReadData that follows starts
    // on a frame boundary again.
    EXPECT_EQ(Reader.ReadBuffer(Bytes, 3), 3);
    EXPECT_EQ(Reader.ReadBuffer(Bytes, 1), 1);
    EXPECT_EQ(Reader.ReadData(Data, 1), 2);
}

TEST(DirectShowFileReader, SeeksToTheExactSample)
{
    for (const QString &Name :
         {QStringLiteral("tone16.wav"), QStringLiteral("tone.flac"), QStringLiteral("tone.ogg")}) {
        SCOPED_TRACE(Name.toStdString());
        const int Channels = Name.endsWith(".flac") ? 1 : 2;
        const QString File = ToneFile(Name, Channels,
                                      Name.endsWith(".flac")  ? QStringList{"-c:a", "flac"}
                                      : Name.endsWith(".ogg") ? QStringList{"-c:a", "libvorbis"}
                                                              : QStringList{"-c:a", "pcm_s16le"});
        TDirectShowFileReader Whole;
        Whole.SetFileName(File);
        // A straight decode of the whole file is the reference: after a seek the reader has to
        // give these very values, for the lossy ogg file too.
        const TWaveDataArray All = ReadAll(Whole);
        // Counts in frames; the factor Channels turns them into positions among the interleaved
        // values.
        auto At = [&](qint64 Frame, qint64 Count) {
            return TWaveDataArray(All.begin() + Frame * Channels,
                                  All.begin() + (Frame + Count) * Channels);
        };

        TDirectShowFileReader Reader;
        Reader.SetFileName(File);
        TWaveDataArray Data;
        Reader.SetPositionMs(1500);
        EXPECT_EQ(Reader.PositionMs(), 1500);
        ASSERT_EQ(Reader.ReadData(Data, 1000), 1000 * Channels);
        // 1500 ms * 44100 / 1000 = frame 66150.
        EXPECT_EQ(Data, At(66150, 1000));

        // Asking for the position it stands at changes nothing: it does not
        // go back to the millisecond's first sample.
        const TDurationMs Here = Reader.PositionMs();
        // 67150 * 1000 / 44100 is 1522.67, cut to 1522. The first frame of that millisecond is
        // about 67120, so a real seek would repeat some 30 frames.
        EXPECT_EQ(Here, (66150 + 1000) * 1000 / 44100);
        Reader.SetPositionMs(Here);
        ASSERT_EQ(Reader.ReadData(Data, 10), 10 * Channels);
        EXPECT_EQ(Data, At(67150, 10));

        // Backwards, and Stop rewinds.
        Reader.SetPositionMs(250);
        ASSERT_EQ(Reader.ReadData(Data, 10), 10 * Channels);
        // 250 ms is frame 11025.
        EXPECT_EQ(Data, At(11025, 10));
        Reader.Stop();
        EXPECT_EQ(Reader.PositionMs(), 0);
        ASSERT_EQ(Reader.ReadData(Data, 10), 10 * Channels);
        EXPECT_EQ(Data, At(0, 10));

        // Past the end: nothing more to read.
        Reader.SetPositionMs(10000);
        EXPECT_EQ(Reader.ReadData(Data, 10), 0);
    }
}

TEST(DirectShowFileReader, DamagedAndTruncatedFilesEndWithoutAnError)
{
    const QString Source = ToneFile("tone.mp3", 2, {"-c:a", "libmp3lame", "-b:a", "128k"});
    const QByteArray Bytes = testutil::ReadBytes(Source);
    // Three seconds at 128 kbit/s are about 48000 bytes. The damage below reaches up to byte 21499
    // and has to lie well inside.
    ASSERT_GT(Bytes.size(), 40000);
    TDirectShowFileReader Reference;
    Reference.SetFileName(Source);
    // Counts values of both channels, hence the factor 2 in the limits below.
    const qint64 Full = static_cast<qint64>(ReadAll(Reference).size());

    // A run of garbage in the middle costs a few frames, no more.
    QByteArray Damaged = Bytes;
    // A fixed formula in place of random bytes, so a failure can be repeated.
    for (int I = 20000; I < 21500; ++I)
        Damaged[I] = static_cast<char>((I * 7919) & 0xff);
    const QString DamagedFile = audiotest::NewPath("damaged.mp3");
    testutil::WriteBytes(DamagedFile, Damaged);
    TDirectShowFileReader Reader;
    Reader.SetFileName(DamagedFile);
    const qint64 Decoded = static_cast<qint64>(ReadAll(Reader).size());
    EXPECT_LT(Decoded, Full);
    // An mp3 frame takes about 418 bytes here, so 1500 bad bytes touch four or five. Eight leave
    // room for neighbours lost while the decoder finds its way back.
    EXPECT_GT(Decoded, Full - 8 * 1152 * 2);

    // Cut in the middle: what is there is decoded, then the data ends.
    const QString TruncatedFile = audiotest::NewPath("truncated.mp3");
    testutil::WriteBytes(TruncatedFile, Bytes.left(Bytes.size() / 2));
    // The same reader takes a new file without a Close in between.
    Reader.SetFileName(TruncatedFile);
    const qint64 Half = static_cast<qint64>(ReadAll(Reader).size());
    EXPECT_NEAR(static_cast<double>(Half), Full / 2.0, 4 * 1152 * 2);
    char Byte;
    EXPECT_EQ(Reader.ReadBuffer(&Byte, 1), 0);
}

TEST(DirectShowFileReader, OpeningErrors)
{
    const QString Text = audiotest::NewPath("notes.txt");
    testutil::WriteBytes(Text, "These are notes, not sound.\n");
    // A valid file with a picture stream and no sound, so it is the search for an audio stream
    // that fails, not the opening.
    const QString Video = audiotest::Ffmpeg(
        "video.mkv", {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=5"},
        {"-c:v", "ffv1"});
    struct TCase
    {
        QString File;
        QString Message;
        qint32 Code;
    };
    // 0x80040403 is above the largest signed 32-bit value, and braces refuse a narrowing
    // conversion, hence the cast.
    const TCase Cases[] = {
        {Text, "Invalid data found when processing input", -0x41444e49},
        {Video, "No stream can be found with the specified attributes.",
         static_cast<qint32>(0x80040403)},
        {audiotest::NewPath("missing.wav"), "No such file or directory", -2},
    };
    for (const TCase &Case : Cases) {
        TDirectShowFileReader Reader;
        qint32 Code = 0;
        EXPECT_EQ(ErrorOf([&] { Reader.SetFileName(Case.File); }, &Code), Case.Message);
        EXPECT_EQ(Code, Case.Code) << Case.Message.toStdString();
        // Nothing stays open.
        EXPECT_EQ(Reader.CodecInfo(), "");
        char Byte;
        // After a failed SetFileName the reader acts as if none had been opened: reading throws
        // and doesn't pretend to be at the end.
        EXPECT_EQ(ErrorOf([&] { Reader.ReadBuffer(&Byte, 1); }, &Code),
                  "The object can't accept the call because its initialize function or "
                  "equivalent has not been called.");
    }
}

TEST(DirectShowFileReader, ReadBufferRefusesAnEmptyBuffer)
{
    TDirectShowFileReader Reader;
    Reader.SetFileName(ToneFile("tone16.wav", 2, {"-c:a", "pcm_s16le"}));
    char Byte;
    // Zero is refused like a negative size, so it can't be mixed up with the 0 that marks the end
    // of the data.
    for (qint64 Size : {0, -5}) {
        qint32 Code = 0;
        EXPECT_EQ(ErrorOf([&] { Reader.ReadBuffer(&Byte, Size); }, &Code), "Invalid buffer size.");
        EXPECT_EQ(Code, 0x08000001);
    }
    // The reader is still usable.
    EXPECT_EQ(Reader.ReadBuffer(&Byte, 1), 1);
}

TEST(DirectShowFileReader, ErrorTexts)
{
    struct TCase
    {
        quint32 Code;
        QString Text;
    };
    // Covers codes with and without the top bit, a negative error number, and an unknown code,
    // which gets a general text and not an empty one.
    const TCase Cases[] = {
        {0x00040003, "Reached the end of the stream; the sample wasn't updated."},
        {0x8004040A, "The IMultiMediaStream object is not in running state."},
        {0x80070057, "One of the parameters is invalid."},
        {static_cast<quint32>(-12), "Cannot allocate memory"},
        {0x00012345, "Unrecognized error value."},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TDirectShowFileReader::ErrorText(static_cast<qint32>(Case.Code)), Case.Text);
    // Zero means success and must not throw.
    EXPECT_NO_THROW(TDirectShowFileReader::CheckResult(0));
}

TEST(DirectShowFileReader, CodecInfoNamesDemuxerAndDecoderWithTheirLibraries)
{
    TDirectShowFileReader Reader;
    Reader.SetFileName(ToneFile("tone.flac", 1, {"-c:a", "flac"}));
    const QStringList Lines = Reader.CodecInfo().split("\r\n");
    // Both lines end with a line break, so splitting gives a third, empty item.
    ASSERT_EQ(Lines.size(), 3) << Reader.CodecInfo().toStdString();
    EXPECT_EQ(Lines[2], "");
    EXPECT_TRUE(Lines[0].startsWith("raw FLAC")) << Lines[0].toStdString();
    // The line has to end with the library's absolute path in square brackets; digits and dots may
    // follow ".so".
    EXPECT_TRUE(Lines[0].contains(QRegularExpression(R"( \[/\S*libavformat\.so[.\d]*\]$)")))
        << Lines[0].toStdString();
    EXPECT_TRUE(Lines[1].startsWith("FLAC")) << Lines[1].toStdString();
    EXPECT_TRUE(Lines[1].contains(QRegularExpression(R"( \[/\S*libavcodec\.so[.\d]*\]$)")))
        << Lines[1].toStdString();
    Reader.Close();
    // Closing drops the description along with the file.
    EXPECT_EQ(Reader.CodecInfo(), "");
}
