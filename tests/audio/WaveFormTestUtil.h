#pragma once
// What the wave-form view tests share.
#include "audio/Audio_SimpleFade.h"

namespace audiotest {

// A fade on a 30-second file: in from 1 s to 3 s at 20 %, out from 25 s to
// 28 s down to 10 % (stored: the out start 5 s before the end).
inline TSimpleFade SampleFade()
{
    TSimpleFade Fade;
    Fade.SetValue(TWaveMarkType::wmInStart, 1000);
    Fade.SetValue(TWaveMarkType::wmInLength, 2000);
    Fade.SetValue(TWaveMarkType::wmInVolume, 20000);
    Fade.SetValue(TWaveMarkType::wmOutStart, 5000);
    Fade.SetValue(TWaveMarkType::wmOutLength, 3000);
    Fade.SetValue(TWaveMarkType::wmOutVolume, 10000);
    return Fade;
}

} // namespace audiotest
