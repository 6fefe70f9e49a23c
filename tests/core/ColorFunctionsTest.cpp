/*
 * Checks the colour arithmetic of TColorUtil against values worked out by hand. Expected colours
 * come from a local RGB helper, and the results are compared as whole TColor values. Most tests
 * share the object that ColorUtil() returns, but the hue walk builds its own because it overwrites
 * NextHue. The rounding differs by method and is pinned by ties: Darker and Lighter round halves
 * away from zero, Mix cuts, HSVColor rounds halves to even.
 */
#include "core/Color_Functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {
// Red sits in the low byte and blue in the third. The parts are not masked, so a value above 255
// would spill into the next channel.
constexpr TColor RGB(int r, int g, int b)
{
    return TColor(r | (g << 8) | (b << 16));
}
} // namespace

TEST(ColorUtil, DarkerAndLighterRoundHalvesAwayFromZero)
{
    TColorUtil &util = ColorUtil();
    EXPECT_EQ(util.Darker(clWhite, 50), RGB(127, 127, 127)); // 127.5 -> 128 taken off
    EXPECT_EQ(util.Lighter(clBlack, 50), RGB(128, 128, 128));
    // 0.5, 1.5 and 2.5 all round up: ties to even would give (1, 1, 3).
    EXPECT_EQ(util.Darker(RGB(1, 3, 5), 50), RGB(0, 1, 2));
    // Lighter adds a share of the distance to 255: the distances 1, 3 and 5 halve to 0.5, 1.5 and
    // 2.5 and round to 1, 2 and 3.
    EXPECT_EQ(util.Lighter(RGB(254, 252, 250), 50), RGB(255, 254, 253));
    EXPECT_EQ(util.Darker(RGB(200, 100, 0), 0), RGB(200, 100, 0));
    EXPECT_EQ(util.Darker(RGB(200, 100, 8), 100), clBlack);

    // The named shades are fixed steps of 25, 50 and 75 percent: 200 loses 50, 100 or 150.
    EXPECT_EQ(util.SlightlyDark(RGB(200, 100, 0)), RGB(150, 75, 0));
    EXPECT_EQ(util.Dark(RGB(200, 100, 0)), RGB(100, 50, 0));
    EXPECT_EQ(util.VeryDark(RGB(200, 100, 0)), RGB(50, 25, 0));
    EXPECT_EQ(util.SlightlyLight(RGB(55, 155, 255)), RGB(105, 180, 255));
    EXPECT_EQ(util.Light(RGB(55, 155, 255)), RGB(155, 205, 255));
    EXPECT_EQ(util.VeryLight(RGB(55, 155, 255)), RGB(205, 230, 255));

    // A system colour is resolved to its RGB value first.
    EXPECT_EQ(util.Darker(clWindow, 0), ColorToRGB(clWindow));
    EXPECT_EQ(util.Darker(clWindow, 0) >> 24, 0u);
}

TEST(ColorUtil, MixWeighsTheStartColour)
{
    TColorUtil &util = ColorUtil();
    EXPECT_EQ(util.Mix(clBtnFace, clWhite, 100), clBtnFace); // returned unresolved
    EXPECT_EQ(util.Mix(clWhite, clWindow, 0), clWindow);
    // Percentages beyond either end act like 100 and 0.
    EXPECT_EQ(util.Mix(clRed, clBlue, 150), clRed);
    EXPECT_EQ(util.Mix(clRed, clBlue, -5), clBlue);
    EXPECT_EQ(util.Mix(clBlack, clWhite, 50), RGB(127, 127, 127));
    // Channels are cut: 63.75 and 191.25.
    EXPECT_EQ(util.Mix(clRed, clBlue, 25), RGB(63, 0, 191));
    // Equal colours still pass through the blend, so the result is resolved, unlike at 100
    // percent.
    EXPECT_EQ(util.Mix(clBtnFace, clBtnFace, 50), ColorToRGB(clBtnFace));
}

TEST(ColorUtil, LevelColourRunsLowMidHigh)
{
    TColorUtil &util = ColorUtil();
    const TColor low = clLime, mid = clYellow, high = clRed;
    const auto level = [&](double percent) {
        return util.PercentColor(percent, 60, 80, low, mid, high);
    };
    EXPECT_EQ(level(0), low);
    // 30 lies halfway between 0 and the lower limit 60, hence an even mix; 90 lies halfway between
    // 80 and 100.
    EXPECT_EQ(level(30), util.Mix(low, mid, 50));
    EXPECT_EQ(level(60), mid);
    EXPECT_EQ(level(70), mid);
    EXPECT_EQ(level(80), mid);
    EXPECT_EQ(level(90), util.Mix(mid, high, 50));
    EXPECT_EQ(level(100), high);
    // Outside the documented ranges nothing fails.
    util.PercentColor(0, 0, 100, low, mid, high);
    // The upper ramp has no width here (100 - 100), as the lower one has none in the call before,
    // so a plain division by the width would divide by zero.
    util.PercentColor(100, 0, 100, low, mid, high);
}

TEST(ColorUtil, HsvToRgbRoundsTiesToEven)
{
    TColorUtil &util = ColorUtil();
    struct
    {
        int Hue;
        double S, V;
        TColor Expected;
    } const cases[] = {
        {0, 1, 1, clRed},
        {120, 1, 1, clLime},
        {240, 1, 1, clBlue},
        {360, 1, 1, clRed},
        {60, 0.5, 1, RGB(255, 255, 128)}, // 127.5 -> 128
        {0, 0, 0.5, RGB(128, 128, 128)},  // 127.5 -> 128
        {0, 0, 0.3, RGB(76, 76, 76)},     // 76.5 -> 76, not 77
        {300, 1, 1, clFuchsia},
        {30, 1, 1, RGB(255, 128, 0)},
        {-60, 1, 1, clBlack},
    };
    for (const auto &c : cases)
        EXPECT_EQ(util.HSVColor(c.Hue, c.S, c.V), c.Expected) << c.Hue << " " << c.S << " " << c.V;
}

TEST(ColorUtil, TheWalkAdvancesTheHueAndVariesSaturationAndValue)
{
    TColorUtil util;
    EXPECT_GE(util.NextHue, 0);
    EXPECT_LT(util.NextHue, 360);
    EXPECT_EQ(util.NextHue, std::trunc(util.NextHue));

    std::set<TColor> possible;
    // Saturation may be 0.50 to 0.69 and value 0.90 to 0.99, which gives 200 combinations. The hue
    // 27.37 is cut to 27.
    for (int r1 = 0; r1 < 20; ++r1)
        for (int r2 = 0; r2 < 10; ++r2)
            possible.insert(util.HSVColor(27, 0.5 + r1 / 100.0, 0.9 + r2 / 100.0));
    std::set<TColor> seen;
    for (int i = 0; i < 200; ++i) {
        // One step adds 37.37 degrees and wraps: 350 + 37.37 - 360 = 27.37.
        util.NextHue = 350;
        const TColor color = util.NextHSVColor();
        EXPECT_NEAR(util.NextHue, 27.37, 1e-9);
        EXPECT_TRUE(possible.count(color)) << std::hex << color;
        seen.insert(color);
    }
    EXPECT_GT(seen.size(), 1u);

    util.NextHue = 10;
    util.NextHSVColor();
    util.NextHSVColor();
    EXPECT_NEAR(util.NextHue, 84.74, 1e-9);

    // A restart picks a whole hue again and uses fixed saturation and value.
    const TColor restarted = util.RandomHSVColor();
    EXPECT_EQ(util.NextHue, std::trunc(util.NextHue));
    EXPECT_EQ(restarted, util.HSVColor(int(util.NextHue), 0.6, 0.9));
}

TEST(ColorUtil, RandomColourStaysOnItsGrid)
{
    TColorUtil &util = ColorUtil();
    // The fourth step would be 256 and is held at 255; zero is absent because of the minimum of
    // one step.
    const std::set<int> grid{64, 128, 192, 255}; // 256 / 4 steps, at least one step
    for (int i = 0; i < 200; ++i) {
        const TColor c = util.RandomColor(4, 1);
        for (int shift : {0, 8, 16})
            EXPECT_TRUE(grid.count(int((c >> shift) & 0xFF))) << std::hex << c;
        EXPECT_EQ(c >> 24, 0u);
    }
    util.RandomColor(0, 0); // no division by zero
}

TEST(ColorUtil, SameColorBoundaryAt15Percent)
{
    TColorUtil &util = ColorUtil();
    // 15 % of 256 cut is 38: a difference of 37 is alike, 38 is not, in every channel.
    const TColor base = RGB(100, 100, 100);
    EXPECT_TRUE(util.SameColor(base, RGB(137, 63, 137), 15));
    EXPECT_FALSE(util.SameColor(base, RGB(138, 100, 100), 15));
    EXPECT_FALSE(util.SameColor(base, RGB(100, 62, 100), 15));
    EXPECT_FALSE(util.SameColor(base, RGB(100, 100, 138), 15));
    EXPECT_TRUE(util.SameColor(base, base, 15));
    // The difference must be below the limit, so with a limit of 0 a colour does not even match
    // itself.
    EXPECT_FALSE(util.SameColor(base, base, 0));
    // System colours are compared as they are: only their index differs here.
    EXPECT_TRUE(util.SameColor(clWindow, clBtnFace, 15));
}
