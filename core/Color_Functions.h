#pragma once
// Colour shades for drawing (darker and lighter tones, the mix of two colours,
// the colour of a level meter) and the colours that new identified items
// receive: a walk round the hue circle that gives successive items clearly
// different colours, with a similarity test to avoid near-duplicates.
#include "core/Type_Functions.h"

class TColorUtil
{
public:
    // Starts the walk at a random hue.
    TColorUtil();

    // The hue of the colour walk, in degrees.
    double NextHue = 0;

    // Each channel loses Percent (0..100) of itself, halves rounded away from zero.
    TColor Darker(TColor Color, int Percent) const;
    // Each channel gains Percent of its distance to 255, rounded the same way.
    TColor Lighter(TColor Color, int Percent) const;
    TColor SlightlyDark(TColor Color) const { return Darker(Color, 25); }
    TColor Dark(TColor Color) const { return Darker(Color, 50); }
    TColor VeryDark(TColor Color) const { return Darker(Color, 75); }
    TColor SlightlyLight(TColor Color) const { return Lighter(Color, 25); }
    TColor Light(TColor Color) const { return Lighter(Color, 50); }
    TColor VeryLight(TColor Color) const { return Lighter(Color, 75); }

    // StartTransparencyPercent 100 gives StartColor, 0 gives EndColor, both
    // unchanged (a system colour stays one); between them the RGB mix.
    TColor Mix(TColor StartColor, TColor EndColor, int StartTransparencyPercent) const;
    // A level meter: ColorLow at 0, ColorMid from LevelMid to LevelHigh,
    // ColorHigh at 100, mixed in between.
    TColor PercentColor(double Percent, int LevelMid, int LevelHigh, TColor ColorLow,
                        TColor ColorMid, TColor ColorHigh) const;

    // Hue in whole degrees, saturation and value from 0 to 1; a negative hue gives black.
    TColor HSVColor(int HueDegree, double Saturation, double Value) const;
    // Advances the hue by 37.37 degrees and gives a slightly varied colour there.
    TColor NextHSVColor();
    // Restarts the walk at a random whole hue.
    TColor RandomHSVColor();
    // Each channel a random multiple of 256 / Steps, at least Start steps.
    TColor RandomColor(int Steps, int Start) const;
    // Every one of the three low bytes differs by less than DeltaPercent of 256.
    // System colours are compared as they are, not resolved.
    bool SameColor(TColor C1, TColor C2, int DeltaPercent) const;
};

// The process's one colour utility.
TColorUtil &ColorUtil();
