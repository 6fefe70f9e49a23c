#pragma once
// A running total of durations for the totals the user reads (statistics,
// selected rows). An item whose duration is unknown carries the largest
// 64-bit count of milliseconds (or no number at all); summing that would
// turn every total into nonsense, so such a duration adds nothing.
#include "core/FormatSettings.h"

class TDurationSum
{
public:
    // False for a value that is no number or lies beyond 100000 days.
    static bool IsKnown(TDateTime Duration);

    void Add(TDateTime Duration)
    {
        if (IsKnown(Duration))
            FValue += Duration;
    }
    TDateTime Value() const { return FValue; }

private:
    TDateTime FValue = 0;
};
