/*
 * Checks the arithmetic of single samples, of curves and of PCM frames against values worked out
 * by hand. Curves are written to a comma-separated text, plain or zlib-compressed, and read back,
 * with malformed and oversized texts among the input. They are also resampled to other rates and
 * counts. Raw blocks in several layouts are turned into samples, from which the maximum and
 * average levels follow. Many targets are filled beforehand, so that leftovers would show.
 */
#include "audio/Audio_Sample.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

namespace {

TAudioSample S(qint16 Left, qint16 Right)
{
    TAudioSample s;
    s.Channel = {Left, Right};
    return s;
}

// DurationMs keeps its default, so tests that depend on it set it themselves.
TAudioSamples Curve(std::initializer_list<TAudioSample> Samples, qint32 Rate)
{
    TAudioSamples c;
    c.Samples = Samples;
    c.SamplesPerSecond = Rate;
    return c;
}

// A zlib stream of Size zero bytes, deflated in pieces so that the test
// never holds the inflated data.
QString ZerosStreamBase64(qint64 Size)
{
    // Zeroed fields make zlib use its own allocation functions.
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < Size; done += zeros.size()) {
        // The same block of zeros is fed in every round. zlib's input pointer isn't const, though
        // deflate only reads from it.
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        zs.avail_in = static_cast<uInt>(zeros.size());
        // The stream is closed with the last piece; finishing earlier would end it too soon.
        const int flush = done + zeros.size() >= Size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means more may be waiting, so deflate is called again until it
        // leaves room.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
            zs.avail_out = static_cast<uInt>(chunk.size());
            deflate(&zs, flush);
            out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return QString::fromLatin1(out.toBase64());
}

} // namespace

TEST(AudioSampleTest, AvgTreatsZeroAsEmptyAndGivesARunningPairwiseMean)
{
    TAudioSample a = S(0, 100);
    // Zero counts as empty on the held side only: left takes 300 whole, while right becomes (100 +
    // 0) / 2 = 50.
    a.Avg(S(300, 0));
    EXPECT_EQ(a, S(300, 50));
    // Three merged samples: ((0<-8) + 4)/2 = 6, then (6 + 2)/2 = 4, not the mean 4.67.
    TAudioSample b;
    for (qint16 v : {8, 4, 2})
        b.Avg(S(v, v));
    EXPECT_EQ(b, S(4, 4));
    EXPECT_EQ(S(-3, 7).Maximum(), 7);
}

TEST(AudioSampleTest, DecibelConversions)
{
    // Measured against 32768, so the largest sample lies just below 0 dB.
    EXPECT_NEAR(TAudioSample::TodB(32767), -0.000265, 0.00001);
    // Silence has no logarithm and gets a fixed floor.
    EXPECT_EQ(TAudioSample::TodB(0), -91);
    EXPECT_EQ(TAudioSample::FromdB(0), 32767);
    // -6 dB is a factor of about 0.5012.
    EXPECT_EQ(TAudioSample::FromdB(-6), 16422);
    EXPECT_NEAR(S(16384, 32767).MaximumDb(), -0.000265, 0.00001);
}

TEST(AudioSamplesTest, OneSampleTextIsGoldenAndReadsBackAtByteScale)
{
    TAudioSamples c = Curve({S(32767, 0)}, 10);
    // Each channel is stored as one byte, the value divided by 128: 32767 gives 255 and 0 gives 0,
    // and the bytes ff 00 are "/wA=" in Base64.
    EXPECT_EQ(c.ToString(false), QStringLiteral("1,20,/wA="));
    EXPECT_EQ(c.SamplesPerSecond, 20); // settled in the record itself

    TAudioSamples back;
    back.FromString(QStringLiteral("1,20,/wA="));
    // 255 * 128 = 32640: the low bits are lost in the text.
    EXPECT_EQ(back.Samples, std::vector<TAudioSample>{S(32640, 0)});
    EXPECT_EQ(back.SamplesPerSecond, 20);
}

TEST(AudioSamplesTest, RateIsSettledFromTheDurationWhenUnknown)
{
    TAudioSamples c;
    c.SetCount(3000);
    c.DurationMs = 60000;
    const QString text = c.ToString(false);
    // 3000 samples in 60 s are 50 per second.
    EXPECT_EQ(c.SamplesPerSecond, 50);
    ASSERT_TRUE(text.startsWith(QStringLiteral("3000,50,")));
    // 3000 samples take 6000 bytes, and Base64 makes 4 characters of 3 bytes.
    EXPECT_EQ(text.size() - QStringLiteral("3000,50,").size(), 8000);

    TAudioSamples empty;
    EXPECT_EQ(empty.ToString(true), QString());
    // The rate is settled even though an empty curve gives no text.
    EXPECT_EQ(empty.SamplesPerSecond, 20);
}

TEST(AudioSamplesTest, CompressedTextMatchesAnOutsideZlibStream)
{
    // Made once with Python: base64.b64encode(zlib.compress(bytes(
    // [255,0,128,64,1,2,10,20,0,255]))).
    const QString fixture = QStringLiteral("Z,5,25,eJz7z9DgwMjEJcLwHwARMwLg");
    TAudioSamples c;
    c.FromString(fixture);
    // Two bytes make a sample, left first: 128 and 64 become 16384 and 8192.
    const std::vector<TAudioSample> expected{S(32640, 0), S(16384, 8192), S(128, 256),
                                             S(1280, 2560), S(0, 32640)};
    EXPECT_EQ(c.Samples, expected);
    EXPECT_EQ(c.SamplesPerSecond, 25);
    // Compares the compressed characters themselves, so another compression level would fail here
    // although the text stayed readable.
    EXPECT_EQ(c.ToString(true), fixture);

    TAudioSamples plain;
    plain.FromString(c.ToString(false));
    EXPECT_EQ(plain.Samples, expected);
}

TEST(AudioSamplesTest, TextEdgeCases)
{
    const std::vector<TAudioSample> one{S(32640, 0)};
    const std::vector<TAudioSample> padded{S(32640, 0), S(0, 0), S(0, 0)};
    // What remains after trimming and dropping empty items is count, rate and data, with "Z" in
    // front or behind for compressed data. "/wA=" holds the two bytes of one sample, so a count of
    // 3 leaves two samples to be padded.
    struct Case
    {
        const char *Text;
        std::vector<TAudioSample> Samples;
        qint32 Rate;
    } cases[] = {
        {"", {}, 0},
        {" 1 , 5 , /wA= ", one, 20},   // items trimmed, rate raised to 20
        {"1,,20,,/wA=,", one, 20},     // empty items dropped
        {"1,44,/wA=,extra", one, 44},  // a fourth item other than "Z" is ignored
        {"z,1,20,/wA=", {}, 0},        // lower-case "z" is the count
        {"3,20,/wA=", padded, 20},     // short data padded with zero samples
        {"1,20", {}, 0},               // too few items
        {"1,20,/wA=,a,b", {}, 0},      // too many items
        {"x,20,/wA=", {}, 0},          // count no number
        {"-1,20,/wA=", {}, 0},         // negative count
        {"1,20,@@@@", {}, 0},          // not Base64
        {"Z,1,20,/wA=", {}, 0},        // not a zlib stream
        {"Z,2,20,eJz7zw==", {}, 0},    // truncated zlib stream
        {"2000000000,20,AA==", {}, 0}, // count beyond any real curve
        {"16777217,20,AA==", {}, 0},   // 2^24 + 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts out filled, so a refused text must be seen to clear both samples and rate.
        TAudioSamples curve = Curve({S(1, 1)}, 99);
        curve.FromString(QString::fromLatin1(c.Text));
        EXPECT_EQ(curve.Samples, c.Samples);
        EXPECT_EQ(curve.SamplesPerSecond, c.Rate);
    }
}

TEST(AudioSamplesTest, LargestCountIsPaddedAndCompressedDataIsInflatedOnlyToTheCount)
{
    TAudioSamples c;
    // 2^24 is the largest count accepted; the cases above refuse one more.
    c.FromString(QStringLiteral("16777216,20,/wA="));
    ASSERT_EQ(c.Count(), 1 << 24);
    EXPECT_EQ(c.Samples.front(), S(32640, 0));

    // One gigabyte of zeros behind a count of 4: inflating stops at 8 bytes.
    c.FromString(QStringLiteral("Z,4,20,") + ZerosStreamBase64(qint64(1) << 30));
    EXPECT_EQ(c.Samples, std::vector<TAudioSample>(4));
    EXPECT_EQ(c.SamplesPerSecond, 20);
}

TEST(AudioSamplesTest, ReadMatchesIdIgnoringCaseAndWriteAddsEmptyText)
{
    TAudioSamples c;
    EXPECT_FALSE(
        c.Read(QStringLiteral("WaveForm"), QStringLiteral("Wave"), QStringLiteral("1,20,/wA=")));
    EXPECT_TRUE(c.Read(QStringLiteral("WaveForm"), QStringLiteral("waveform"),
                       QStringLiteral("1,20,/wA=")));
    EXPECT_EQ(c.Count(), 1);
    // True means that the name matched, not that the text was good: junk still counts as read and
    // empties the curve.
    EXPECT_TRUE(
        c.Read(QStringLiteral("WaveForm"), QStringLiteral("WaveForm"), QStringLiteral("junk")));
    EXPECT_TRUE(c.IsEmpty());

    QStringList sl;
    // The curve is empty after the junk, so this adds the name with nothing behind the equals
    // sign.
    c.Write(sl, QStringLiteral("WaveForm"), false);
    Curve({S(32767, 0)}, 20).Write(sl, QStringLiteral("WaveForm"), false);
    EXPECT_EQ(sl, QStringList({QStringLiteral("WaveForm="), QStringLiteral("WaveForm=1,20,/wA=")}));
}

TEST(AudioSamplesTest, ResampleAndResizeMergeIntoTheTargetCount)
{
    const TAudioSamples src = Curve({S(100, 8), S(200, 4), S(300, 2), S(400, 0)}, 20);
    // Arg is the new rate for ResampleTo and the new count for ResizeTo. Samples that fall on the
    // same target are merged with Avg, so at one target the left channel runs 100, 150, 225, 312.
    // Going up, targets that no source sample hits stay zero: with five, the indices are 0, 1, 2
    // and 4. The rate scales with the count, 20 * 5 / 4 = 25.
    struct Case
    {
        bool Resize;
        qint32 Arg;
        std::vector<TAudioSample> Samples;
        qint32 Rate;
    } cases[] = {
        // 10 per second: index round(0.5 i) = 0,0,1,2 (ties to even), clamped to 1.
        {false, 10, {S(150, 6), S(350, 1)}, 10},
        {false, 1, {}, 1}, // rounds to 0 samples: nothing written
        {false, 0, {}, 0},
        {false, 40, {S(100, 8), {}, S(200, 4), {}, S(300, 2), {}, S(400, 0), {}}, 40},
        {true, 0, {}, 0},
        {true, 1, {S(312, 2)}, 5}, // all clamped to the one target
        {true, 2, {S(150, 6), S(350, 1)}, 10},
        {true, 5, {S(100, 8), S(200, 4), S(300, 2), {}, S(400, 0)}, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Resize ? "resize " : "resample ") << c.Arg);
        // Old contents that must not show up in the result.
        TAudioSamples dest = Curve({S(9, 9)}, 7);
        if (c.Resize)
            src.ResizeTo(dest, c.Arg);
        else
            src.ResampleTo(dest, c.Arg);
        EXPECT_EQ(dest.Samples, c.Samples);
        EXPECT_EQ(dest.SamplesPerSecond, c.Rate);
    }

    TAudioSamples self = src; // the curve may be its own target
    // The source has to be read before the target is cleared, or nothing would be left to merge.
    self.ResampleTo(self, 10);
    EXPECT_EQ(self.Samples, (std::vector<TAudioSample>{S(150, 6), S(350, 1)}));
    TAudioSamples untouched = Curve({S(9, 9)}, 7);
    // An empty source leaves the target alone, unlike a result of 0 samples, which empties it.
    TAudioSamples().ResampleTo(untouched, 10);
    EXPECT_EQ(untouched, Curve({S(9, 9)}, 7));
}

namespace {

WAVEFORMATEX Format(quint16 Channels, quint16 Bits)
{
    WAVEFORMATEX f{};
    TWaveFormatTypeHelper::Init(f, Channels, Bits, 44100);
    return f;
}

} // namespace

TEST(AudioFrameTest, FromBytesReadsEveryLayout)
{
    // 8-bit values are unsigned around 128, while 24 and 32 bits keep their upper 16: the 0x99
    // bytes must vanish. Mono fills both channels. Of six channels the first two are taken, so no
    // 0x63 may appear, and the next frame starts 12 bytes on.
    struct Case
    {
        const char *Name;
        quint16 Channels;
        quint16 Bits;
        QByteArray Bytes;
        std::vector<TAudioSample> Samples;
    } cases[] = {
        {"8-bit stereo", 2, 8, QByteArray("\x00\xff\x80\x81", 4), {S(-32768, 32512), S(0, 256)}},
        {"8-bit mono", 1, 8, QByteArray("\xc0", 1), {S(16384, 16384)}},
        {"16-bit stereo", 2, 16, QByteArray("\x01\x02\x00\x80", 4), {S(0x0201, -32768)}},
        {"16-bit mono", 1, 16, QByteArray("\xff\x7f", 2), {S(32767, 32767)}},
        {"24-bit stereo", 2, 24, QByteArray("\x99\x34\x12\x00\x00\xc0", 6), {S(0x1234, -16384)}},
        {"32-bit stereo",
         2,
         32,
         QByteArray("\x99\x99\x34\x12\x00\x00\x00\xc0", 8),
         {S(0x1234, -16384)}},
        {"6 channels, 16-bit",
         6,
         16,
         QByteArray("\x01\x00\x02\x00\x63\x00\x63\x00\x63\x00\x63\x00"
                    "\x03\x00\x04\x00\x63\x00\x63\x00\x63\x00\x63\x00",
                    24),
         {S(1, 2), S(3, 4)}},
        {"odd bit depth", 2, 12, QByteArray(4, '\x7f'), {S(0, 0), S(0, 0)}},
    };
    // Shared by the cases, so each call has to replace the samples of the one before.
    TAudioFrame frame;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        frame.FromBytes(c.Bytes.constData(), c.Bytes.size(), Format(c.Channels, c.Bits), 1.0);
        EXPECT_EQ(frame.Samples.Samples, c.Samples);
    }
}

TEST(AudioFrameTest, LevelsScalingAndEmptyInput)
{
    // Three stereo frames: (-32768, 100), (32767, -300) and (0, 200).
    const qint16 pcm[] = {-32768, 100, 32767, -300, 0, 200};
    TAudioFrame frame;
    frame.FromBytes(pcm, sizeof pcm, Format(2, 16), 1.0);
    // Levels use magnitudes, and 32768 is held at 32767 to fit a qint16.
    EXPECT_EQ(frame.MaxVolume, S(32767, 300));
    EXPECT_EQ(frame.AvgVolume, S(21844, 200)); // (32767 + 32767 + 0) div 3

    frame.FromBytes(pcm, sizeof pcm, Format(2, 16), 0.5);
    // The last argument scales the samples: half of -32768 and of 100.
    EXPECT_EQ(frame.Samples.Samples.front(), S(-16384, 50));

    // A block shorter than one frame, no buffer, or no block size: nothing.
    frame.FromBytes(pcm, 3, Format(2, 16), 1.0);
    EXPECT_TRUE(frame.Samples.IsEmpty());
    // The levels of the previous block are cleared too.
    EXPECT_EQ(frame.MaxVolume, S(0, 0));
    frame.FromBytes(nullptr, 4, Format(2, 16), 1.0);
    EXPECT_TRUE(frame.Samples.IsEmpty());
    WAVEFORMATEX noAlign = Format(2, 16);
    // The number of frames is the size divided by this field, so zero must be caught first.
    noAlign.nBlockAlign = 0;
    frame.FromBytes(pcm, sizeof pcm, noAlign, 1.0);
    EXPECT_TRUE(frame.Samples.IsEmpty());
}

TEST(AudioFrameTest, HeaderClaimingMoreThanItsBlockIsReadWithinTheBlock)
{
    WAVEFORMATEX f = Format(2, 32);
    // Two 32-bit channels would need 8 bytes. Trusting the channel count would read 4 bytes past
    // the end at the last block, so the right channel stays 0.
    f.nBlockAlign = 4; // one 32-bit value per block, though two channels are claimed
    const qint32 pcm[] = {0x12340000, 0x56780000};
    TAudioFrame frame;
    frame.FromBytes(pcm, sizeof pcm, f, 1.0);
    EXPECT_EQ(frame.Samples.Samples, (std::vector<TAudioSample>{S(0x1234, 0), S(0x5678, 0)}));
}

TEST(AudioFrameTest, FromWaveDataPairsStereoAndLeavesMonoRightEmpty)
{
    TAudioFrame frame;
    frame.FromWaveData({10, -20, 30, 40, 99}, Format(2, 16));
    // The fifth value has no partner and is dropped.
    EXPECT_EQ(frame.Samples.Samples, (std::vector<TAudioSample>{S(10, -20), S(30, 40)}));
    EXPECT_EQ(frame.MaxVolume, S(30, 40));
    frame.FromWaveData({-5, 7}, Format(1, 16));
    // Unlike FromBytes, which copies mono to both sides.
    EXPECT_EQ(frame.Samples.Samples, (std::vector<TAudioSample>{S(-5, 0), S(7, 0)}));
    // Magnitudes again: (5 + 7) / 2 = 6.
    EXPECT_EQ(frame.AvgVolume, S(6, 0));
}
