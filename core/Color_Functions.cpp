/*
 * Computes shades, mixes and hue-based colours on separate red, green and blue channels. Shades
 * and mixes resolve system colours first, work on integers from 0 to 255 and pack the clamped
 * result again. The colour walk keeps its position in NextHue, which the random start sets and
 * each further step advances, so successive calls depend on each other.
 */
#include "core/Color_Functions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

struct TRGB
{
    int R, G, B;
};

TRGB Channels(TColor rgb)
{
    // Red sits in the lowest byte, then green, then blue; the top byte is dropped.
    const quint32 c = quint32(rgb);
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

TColor FromChannels(int r, int g, int b)
{
    const auto limit = [](int c) { return quint32(std::clamp(c, 0, 255)); };
    return TColor(limit(r) | (limit(g) << 8) | (limit(b) << 16));
}

int RoundHalfAway(double v)
{
    return int(std::round(v));
}

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

template <typename F> TColor PerChannel(TColor color, F f)
{
    const TRGB c = Channels(ColorToRGB(color));
    return FromChannels(f(c.R), f(c.G), f(c.B));
}

// The mix weight, kept to 0..100 also where a level range is empty.
int LimitWeight(double w)
{
    // With LevelMid 0 and Percent 0 the weight is 0 / 0. NaN would pass through the clamp, and
    // converting it to int is undefined.
    if (std::isnan(w))
        return 0;
    return RoundHalfEven(std::clamp(w, 0.0, 100.0));
}

} // namespace

TColorUtil::TColorUtil()
{
    // Called for the start hue it stores; the colour is not needed.
    RandomHSVColor();
}

TColor TColorUtil::Darker(TColor Color, int Percent) const
{
    // For 25 percent, 200 becomes 150, and 50 loses 12.5, rounded to 13, leaving 37.
    return PerChannel(Color, [Percent](int c) { return c - RoundHalfAway(c * Percent / 100.0); });
}

TColor TColorUtil::Lighter(TColor Color, int Percent) const
{
    return PerChannel(Color,
                      [Percent](int c) { return c + RoundHalfAway((255 - c) * Percent / 100.0); });
}

TColor TColorUtil::Mix(TColor StartColor, TColor EndColor, int StartTransparencyPercent) const
{
    const int p = std::clamp(StartTransparencyPercent, 0, 100);
    if (p == 100)
        return StartColor;
    if (p == 0)
        return EndColor;
    const TRGB s = Channels(ColorToRGB(StartColor));
    const TRGB e = Channels(ColorToRGB(EndColor));
    // Integer division drops the fraction: 100 and 201 at weight 50 give 150.
    const auto mix = [p](int start, int end) { return (end * (100 - p) + start * p) / 100; };
    return FromChannels(mix(s.R, e.R), mix(s.G, e.G), mix(s.B, e.B));
}

TColor TColorUtil::PercentColor(double Percent, int LevelMid, int LevelHigh, TColor ColorLow,
                                TColor ColorMid, TColor ColorHigh) const
{
    // The weight belongs to the lower colour. With levels 60 and 80, Percent 90 mixes ColorMid and
    // ColorHigh evenly; Percent 70 gives -17, limited to 0, which is pure ColorMid.
    if (Percent > LevelHigh) {
        const double w = 100 - std::nearbyint((Percent - LevelHigh) / (100 - LevelHigh) * 100);
        return Mix(ColorMid, ColorHigh, LimitWeight(w));
    }
    const double w = 100 - std::nearbyint(Percent / LevelMid * 100);
    return Mix(ColorLow, ColorMid, LimitWeight(w));
}

TColor TColorUtil::HSVColor(int HueDegree, double Saturation, double Value) const
{
    const int whole = HueDegree / 60;
    const double f = HueDegree / 60.0 - whole;
    const double v = Value;
    const double p = v * (1 - Saturation);
    const double q = v * (1 - Saturation * f);
    const double t = v * (1 - Saturation * (1 - f));
    const struct
    {
        double R, G, B;
    } sectors[6] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    // Hue 360 lands in sector 0 like hue 0. Hue 90 is the middle of sector 1: at full saturation
    // and value, red is 128, green 255 and blue 0.
    const int i = whole % 6;
    if (i < 0)
        return FromChannels(0, 0, 0);
    const auto &s = sectors[i];
    return FromChannels(RoundHalfEven(s.R * 255), RoundHalfEven(s.G * 255),
                        RoundHalfEven(s.B * 255));
}

TColor TColorUtil::NextHSVColor()
{
    // Wraps past the full circle, 350 going on to 27.37. The random parts keep saturation within
    // 0.50 to 0.69 and value within 0.90 to 0.99.
    NextHue += 37.37;
    while (NextHue > 360)
        NextHue -= 360;
    auto *random = QRandomGenerator::global();
    const int r1 = int(random->bounded(20));
    const int r2 = int(random->bounded(10));
    return HSVColor(int(std::trunc(NextHue)), 0.5 + r1 / 100.0, 0.9 + r2 / 100.0);
}

TColor TColorUtil::RandomHSVColor()
{
    NextHue = QRandomGenerator::global()->bounded(360);
    return HSVColor(int(NextHue), 0.6, 0.9);
}

TColor TColorUtil::RandomColor(int Steps, int Start) const
{
    // A grid needs at least one step.
    const int steps = std::max(Steps, 1);
    const int k = 256 / steps;
    auto *random = QRandomGenerator::global();
    const auto channel = [&] {
        // With 4 steps k is 64 and the top step would be 256, hence the cap at 255. Start 2 lifts
        // every channel to at least 128.
        return std::min(255, k * std::max(int(random->bounded(steps + 1)), Start));
    };
    // Separate statements fix the order of the draws, which function arguments would leave open.
    const int r = channel();
    const int g = channel();
    const int b = channel();
    return FromChannels(r, g, b);
}

bool TColorUtil::SameColor(TColor C1, TColor C2, int DeltaPercent) const
{
    // 10 percent gives 25, so a difference of 24 still counts as the same and 25 does not. At 0
    // percent even identical colours differ.
    const int d = DeltaPercent * 256 / 100;
    const quint32 a = quint32(C1), b = quint32(C2);
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) >= d)
            return false;
    }
    return true;
}

TColorUtil &ColorUtil()
{
    // Constructed at the first call, so the random start hue is drawn then.
    static TColorUtil util;
    return util;
}
