#pragma once
// Level curves: per time step the peak level of the left and the right
// channel on the 16-bit scale, with the compact text form that fades and the
// media database store, and the conversion of decoded PCM blocks to levels.
#include "core/Type_Functions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

struct TAudioSample
{
    // Index 0 the left, 1 the right channel.
    std::array<qint16, 2> Channel{};

    friend bool operator==(const TAudioSample &, const TAudioSample &) = default;

    void Clear() { Channel = {}; }
    // Channel by channel: an empty (0) channel takes the other's value, any
    // other the integer mean. Merging many samples this way gives a running
    // pairwise mean, which is how stored curves of the suite were made.
    void Avg(const TAudioSample &Sample);
    qint16 Maximum() const;
    double MaximumDb() const;
    double LeftdB() const { return TodB(Channel[0]); }
    double RightdB() const { return TodB(Channel[1]); }
    // -91 dB for silence.
    static double TodB(double Amplitude);
    // 32767 for 0 dB.
    static qint32 FromdB(double dBValue);
};

using TWaveDataArray = std::vector<qint16>;

struct TAudioSamples
{
    // Texts announcing more samples than this (2 hours at 2205 per second)
    // are malformed: their count alone would ask for gigabytes.
    static constexpr qint32 MaxTextCount = 1 << 24;

    TDurationMs DurationMs = 0;
    qint32 LastSampleIndex = 0;
    std::vector<TAudioSample> Samples;
    qint32 SamplesPerSecond = 0;

    friend bool operator==(const TAudioSamples &, const TAudioSamples &) = default;

    // Keeps DurationMs and LastSampleIndex.
    void Clear();
    // Zeroes every sample, keeping the count.
    void Empty();
    qint32 Count() const { return static_cast<qint32>(Samples.size()); }
    void SetCount(qint32 Value);
    bool IsEmpty() const { return Samples.empty(); }
    double DurationSec() const { return static_cast<double>(DurationMs) / 1000.0; }
    void Assign(const TAudioSamples &Data) { *this = Data; }

    // Dest may be this curve. A target count of 0 leaves Dest empty.
    void ResampleTo(TAudioSamples &Dest, qint32 NewSamplesPerSecond) const;
    void ResizeTo(TAudioSamples &Dest, qint32 NewSize) const;

    // Settles SamplesPerSecond first (from the duration when unknown, at
    // least 20): the text always names the rate it was written with.
    QString ToString(bool UseZip);
    // A malformed text leaves the curve empty; nothing raises.
    void FromString(const QString &AValue);
    bool Read(const QString &ID, const QString &Param, const QString &Value);
    void Write(QStringList &SL, const QString &ID, bool UseZip);

private:
    void MergeInto(TAudioSamples &Dest, qint32 NewCount, double IndexScale) const;
    bool ParseText(const QString &AValue);
};

class TAudioFrame
{
public:
    TAudioSample AvgVolume;
    TAudioSample MaxVolume;
    // One entry per PCM frame; its storage is kept between blocks.
    TAudioSamples Samples;
    WAVEFORMATEX WaveFormat{};

    // PCM of 8, 16, 24 or 32 bits; mono is copied to both channels, of more
    // channels the first two count. VolumePercent below 1 scales the values.
    void FromBytes(const void *Buffer, qint64 Size, const WAVEFORMATEX &AWaveFormat,
                   double VolumePercent);
    // 16-bit values: pairs with 2 channels, else one value per sample.
    void FromWaveData(const TWaveDataArray &WaveData, const WAVEFORMATEX &AWaveFormat);

private:
    void Clear();
    void ReadFrame(const unsigned char *Frame, TAudioSample &Sample, double VolumePercent) const;
    void ComputeLevels();
};
