/*
 * Turns PCM blocks into level curves, merges curves to another rate or size, and converts them to
 * and from a comma-separated text. A TAudioFrame first fills one sample per PCM frame and then
 * reduces them to a peak and a mean per channel. ResampleTo and ResizeTo differ only in what they
 * derive, the count or the rate, and share MergeInto. The text keeps one byte per level, in steps
 * of 128, so a round trip drops the low seven bits. Parsing may stop halfway; FromString then
 * empties the curve.
 */
#include "audio/Audio_Sample.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qint32 MinTextSamplesPerSecond = 20;
constexpr qint32 LevelByteScale = 128;

// Ties to even, as the stored curves were computed.
qint64 RoundHalfEven(double Value)
{
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(Value));
}

// A count or rate computed from a caller's figures, kept inside 0 .. 2^31-1.
qint32 ToCount(double Value)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends as 0.
    if (!(Value > 0))
        return 0;
    return static_cast<qint32>(
        std::min<qint64>(RoundHalfEven(std::min(Value, 2147483647.0)), 2147483647));
}

qint16 AbsLevel(qint16 Value)
{
    // -32768 has no positive counterpart in 16 bits, so its magnitude is taken as 32767.
    return Value == std::numeric_limits<qint16>::min() ? std::numeric_limits<qint16>::max()
                                                       : static_cast<qint16>(std::abs(Value));
}

// Inflates one zlib stream, producing at most Limit bytes: a stream that
// would inflate further is cut there, so a small text cannot claim gigabytes.
bool InflateBounded(const QByteArray &Stream, qsizetype Limit, QByteArray &Out)
{
    Out.resize(Limit);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Stream.constData()));
    zs.avail_in = static_cast<uInt>(Stream.size());
    zs.next_out = reinterpret_cast<Bytef *>(Out.data());
    zs.avail_out = static_cast<uInt>(Limit);
    int rc = Z_OK;
    // The whole input is handed over at once, so the loop ends at the stream's end, on an error or
    // with a full buffer. A truncated stream makes no more progress, gives Z_BUF_ERROR with room
    // left, and counts as a failure.
    while (rc == Z_OK && zs.avail_out > 0)
        rc = inflate(&zs, Z_NO_FLUSH);
    const bool ok = rc == Z_STREAM_END || (rc == Z_OK && zs.avail_out == 0) ||
                    (rc == Z_BUF_ERROR && zs.avail_out == 0);
    // A stream shorter than Limit shrinks Out to the bytes really produced.
    Out.resize(Limit - static_cast<qsizetype>(zs.avail_out));
    inflateEnd(&zs);
    return ok;
}

} // namespace

// --- TAudioSample ----------------------------------------------------------

void TAudioSample::Avg(const TAudioSample &Sample)
{
    // Merging 100, 200 and 400 into an empty channel gives 100, then 150, then 275, so later
    // samples weigh more and the order of merging matters. The sum is formed in int because two
    // 16-bit values can exceed 16 bits.
    for (std::size_t i = 0; i < Channel.size(); ++i)
        Channel[i] = Channel[i] == 0
                         ? Sample.Channel[i]
                         : static_cast<qint16>((int(Channel[i]) + Sample.Channel[i]) / 2);
}

qint16 TAudioSample::Maximum() const
{
    return std::max(Channel[0], Channel[1]);
}

double TAudioSample::MaximumDb() const
{
    return std::max(LeftdB(), RightdB());
}

double TAudioSample::TodB(double Amplitude)
{
    // The logarithm of 0 is minus infinity; -91 lies just below the smallest level, 1, which gives
    // about -90.3 dB.
    if (Amplitude <= 0)
        return -91;
    return 20 * std::log10(Amplitude / 32768.0);
}

qint32 TAudioSample::FromdB(double dBValue)
{
    // The formula would give 32768 here, one more than a 16-bit sample holds. By comparison, -6 dB
    // gives 16422.
    if (dBValue == 0)
        return 32767;
    return static_cast<qint32>(std::pow(10.0, dBValue / 20) * 32768);
}

// --- TAudioSamples ---------------------------------------------------------

void TAudioSamples::Clear()
{
    Samples.clear();
    SamplesPerSecond = 0;
}

void TAudioSamples::Empty()
{
    LastSampleIndex = 0;
    std::fill(Samples.begin(), Samples.end(), TAudioSample{});
}

void TAudioSamples::SetCount(qint32 Value)
{
    Samples.resize(static_cast<std::size_t>(std::max(Value, 0)));
}

void TAudioSamples::MergeInto(TAudioSamples &Dest, qint32 NewCount, double IndexScale) const
{
    // The result grows in a separate vector and replaces Dest's samples only at the end, because
    // Dest may be the curve being read.
    std::vector<TAudioSample> merged(static_cast<std::size_t>(std::max(NewCount, 0)));
    if (!merged.empty()) {
        const qint64 last = static_cast<qint64>(merged.size()) - 1;
        for (std::size_t i = 0; i < Samples.size(); ++i) {
            // With four samples and a scale of 0.5 the indexes 0, 1, 2, 3 go to 0, 0, 1 and 2; the
            // last is clamped to 1, since only two slots exist.
            const qint64 target =
                std::clamp(RoundHalfEven(IndexScale * double(i)), qint64(0), last);
            merged[static_cast<std::size_t>(target)].Avg(Samples[i]);
        }
    }
    Dest.Samples = std::move(merged);
}

void TAudioSamples::ResampleTo(TAudioSamples &Dest, qint32 NewSamplesPerSecond) const
{
    // Without samples or a known rate there is no ratio to work with, and Dest stays as it was.
    if (IsEmpty() || SamplesPerSecond == 0)
        return;
    // Going from 50 to 20 per second gives a scale of 0.4, so 100 samples become 40.
    const double scale = double(NewSamplesPerSecond) / SamplesPerSecond;
    const qint32 newCount = ToCount(Count() * scale);
    MergeInto(Dest, newCount, scale);
    Dest.SamplesPerSecond = NewSamplesPerSecond;
}

void TAudioSamples::ResizeTo(TAudioSamples &Dest, qint32 NewSize) const
{
    if (IsEmpty() || SamplesPerSecond == 0)
        return;
    // The playing time is kept: 1000 samples at 50 per second resized to 200 give a rate of 10. It
    // must be computed before the merge, which changes Count() when Dest is this curve.
    const qint32 newRate = ToCount(double(NewSize) * SamplesPerSecond / Count());
    MergeInto(Dest, NewSize, double(NewSize) / Count());
    Dest.SamplesPerSecond = newRate;
}

QString TAudioSamples::ToString(bool UseZip)
{
    // 300 samples over 6000 ms give 50 per second. The result stays in the curve, which is why
    // this method is not const.
    if (SamplesPerSecond == 0 && DurationMs > 0)
        SamplesPerSecond = ToCount(Count() / DurationSec());
    SamplesPerSecond = std::max(SamplesPerSecond, MinTextSamplesPerSecond);
    if (IsEmpty())
        return {};
    QByteArray bytes(static_cast<qsizetype>(Samples.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < Samples.size(); ++i) {
        // Left and right bytes alternate. A level of 1000 is stored as 7 and read back as 896;
        // 32767 is stored as 255 and read back as 32640.
        bytes[qsizetype(2 * i)] =
            static_cast<char>(static_cast<quint8>(Samples[i].Channel[0] / LevelByteScale));
        bytes[qsizetype(2 * i + 1)] =
            static_cast<char>(static_cast<quint8>(Samples[i].Channel[1] / LevelByteScale));
    }
    const QString head = QString::number(Count()) + u',' + QString::number(SamplesPerSecond) + u',';
    if (UseZip)
        return QStringLiteral("Z,") + head + TBytesTypeHelper::ToBase64Compressed(bytes);
    return head + TBytesTypeHelper::ToBase64(bytes);
}

// Writes straight into the curve and may fail after setting the rate, so the caller has to clear
// up after false or an exception.
bool TAudioSamples::ParseText(const QString &AValue)
{
    QStringList items;
    for (const QString &item : AValue.split(u','))
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            items << trimmed;
    if (items.size() != 3 && items.size() != 4)
        return false;
    const bool compressed = items.size() == 4 && items[0] == QStringLiteral("Z");
    if (compressed)
        items.removeFirst();
    const qint32 count = items[0].toInt();
    // toInt gives 0 for a text that is no number, so that is refused here too. The upper limit
    // must be tested before the count sizes any buffer.
    if (count <= 0 || count > MaxTextCount)
        return false;
    SamplesPerSecond = std::max(items[1].toInt(), MinTextSamplesPerSecond);
    QByteArray bytes;
    TBytesTypeHelper::FromBase64(bytes, items[2]);
    if (compressed) {
        QByteArray inflated;
        if (!InflateBounded(bytes, qsizetype(count) * 2, inflated))
            return false;
        bytes = std::move(inflated);
    }
    Samples.assign(static_cast<std::size_t>(count), TAudioSample{});
    // Missing data leaves the remaining samples at 0, and surplus bytes are ignored.
    const qsizetype have = std::min<qsizetype>(bytes.size() / 2, count);
    for (qsizetype i = 0; i < have; ++i)
        Samples[std::size_t(i)].Channel = {
            static_cast<qint16>(quint8(bytes[2 * i]) * LevelByteScale),
            static_cast<qint16>(quint8(bytes[2 * i + 1]) * LevelByteScale)};
    return true;
}

void TAudioSamples::FromString(const QString &AValue)
{
    Clear();
    bool ok = false;
    try {
        ok = ParseText(AValue);
    } catch (const EDecodingError &) {
        ok = false;
    }
    if (!ok)
        Clear();
}

bool TAudioSamples::Read(const QString &ID, const QString &Param, const QString &Value)
{
    if (Param.compare(ID, Qt::CaseInsensitive) != 0)
        return false;
    // A matching key counts as handled even when its text is malformed; the curve is then empty.
    FromString(Value);
    return true;
}

void TAudioSamples::Write(QStringList &SL, const QString &ID, bool UseZip)
{
    SL << ID + u'=' + ToString(UseZip);
}

// --- TAudioFrame -----------------------------------------------------------

void TAudioFrame::Clear()
{
    AvgVolume.Clear();
    MaxVolume.Clear();
    Samples.Clear();
}

namespace {

qint16 ReadChannelValue(const unsigned char *p, quint16 Bits)
{
    auto le16 = [](const unsigned char *b) {
        return static_cast<qint16>(quint16(b[0]) | quint16(b[1]) << 8);
    };
    switch (Bits) {
    case 8:
        // 8-bit PCM is unsigned with its middle at 128: 0 gives -32768, 128 gives 0 and 255 gives
        // 32512.
        return static_cast<qint16>(int(p[0]) * 256 - 32768);
    case 16:
        return le16(p);
    case 24:
        // Samples are little-endian, so skipping the low bytes keeps the upper 16 bits of a 24-bit
        // or 32-bit value.
        return le16(p + 1);
    case 32:
        return le16(p + 2);
    default:
        return 0;
    }
}

qint16 ScaleValue(qint16 Value, double VolumePercent)
{
    // The negated test lets NaN through unscaled, along with factors of 1 and more.
    if (!(VolumePercent < 1))
        return Value;
    const double scaled = std::trunc(Value * VolumePercent);
    // A negative factor can lead out of the 16-bit range, where the cast would be undefined; such
    // a value becomes 0.
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<qint16>::min() ||
        scaled > std::numeric_limits<qint16>::max())
        return 0;
    return static_cast<qint16>(scaled);
}

} // namespace

void TAudioFrame::ReadFrame(const unsigned char *Frame, TAudioSample &Sample,
                            double VolumePercent) const
{
    const quint16 bytesPerValue = WaveFormat.wBitsPerSample / 8;
    const int channels = std::clamp<int>(WaveFormat.nChannels, 1, 2);
    for (int c = 0; c < channels; ++c) {
        // A header whose block is smaller than its channels claim is read
        // only within the block.
        const int offset = c * bytesPerValue;
        if (offset + bytesPerValue > WaveFormat.nBlockAlign)
            break;
        Sample.Channel[std::size_t(c)] =
            ScaleValue(ReadChannelValue(Frame + offset, WaveFormat.wBitsPerSample), VolumePercent);
    }
    if (channels == 1)
        Sample.Channel[1] = Sample.Channel[0];
}

void TAudioFrame::FromBytes(const void *Buffer, qint64 Size, const WAVEFORMATEX &AWaveFormat,
                            double VolumePercent)
{
    Clear();
    // On unusable input the frame is left empty, while WaveFormat keeps its former value.
    if (Buffer == nullptr || Size <= 0 || AWaveFormat.nBlockAlign == 0)
        return;
    WaveFormat = AWaveFormat;
    // An incomplete frame at the end is dropped: 10 bytes in blocks of 4 give 2 frames.
    const qint64 frames = Size / WaveFormat.nBlockAlign;
    // Clear has emptied the vector, so resize creates zeroed samples and a channel that ReadFrame
    // skips stays silent.
    Samples.Samples.resize(static_cast<std::size_t>(frames));
    const auto *bytes = static_cast<const unsigned char *>(Buffer);
    for (qint64 i = 0; i < frames; ++i)
        ReadFrame(bytes + i * WaveFormat.nBlockAlign, Samples.Samples[std::size_t(i)],
                  VolumePercent);
    ComputeLevels();
}

void TAudioFrame::FromWaveData(const TWaveDataArray &WaveData, const WAVEFORMATEX &AWaveFormat)
{
    Clear();
    WaveFormat = AWaveFormat;
    // For other channel counts the right channel stays 0, unlike in FromBytes, which copies mono
    // to both. An odd last value of stereo data is dropped.
    const bool stereo = AWaveFormat.nChannels == 2;
    const std::size_t count = stereo ? WaveData.size() / 2 : WaveData.size();
    Samples.Samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        Samples.Samples[i].Channel =
            stereo ? std::array<qint16, 2>{WaveData[2 * i], WaveData[2 * i + 1]}
                   : std::array<qint16, 2>{WaveData[i], 0};
    ComputeLevels();
}

void TAudioFrame::ComputeLevels()
{
    const std::size_t frames = Samples.Samples.size();
    if (frames == 0)
        return;
    // The sums need 64 bits: about 65,500 full-scale frames would already fill 32. The maxima
    // start from the zeros that Clear left.
    std::array<qint64, 2> sum{};
    for (const TAudioSample &s : Samples.Samples)
        for (std::size_t c = 0; c < 2; ++c) {
            const qint16 level = AbsLevel(s.Channel[c]);
            MaxVolume.Channel[c] = std::max(MaxVolume.Channel[c], level);
            sum[c] += level;
        }
    for (std::size_t c = 0; c < 2; ++c)
        AvgVolume.Channel[c] = static_cast<qint16>(sum[c] / qint64(frames));
}
