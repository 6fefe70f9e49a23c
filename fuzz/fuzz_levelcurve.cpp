// Arbitrary text as a level curve: a curve read never exceeds the largest
// count a text may name, and what it writes reads back to the same levels.
#include "audio/Audio_Sample.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TAudioSamples Curve;
    Curve.FromString(Text);
    if (Curve.Count() > TAudioSamples::MaxTextCount)
        __builtin_trap();
    // Round trips of the largest curves would only slow the run down.
    if (Curve.IsEmpty() || Curve.Count() > (1 << 16))
        return 0;
    for (const bool Zip : {false, true}) {
        TAudioSamples Again;
        Again.FromString(Curve.ToString(Zip));
        if (Again.Samples != Curve.Samples || Again.SamplesPerSecond != Curve.SamplesPerSecond)
            __builtin_trap();
    }
    return 0;
}
