#include "app/Class_DurationSum.h"

#include <cmath>

bool TDurationSum::IsKnown(TDateTime Duration)
{
    // The time texts show nothing beyond 100000 days either: the missing
    // duration marker is far above that, and no real duration comes near it.
    constexpr double Limit = 100000;
    return std::isfinite(Duration) && std::fabs(Duration) <= Limit;
}
