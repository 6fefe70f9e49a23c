// Arbitrary bytes as a WAV file: a valid header gives a finite duration.
#include "audio/WAVFile.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    QBuffer Buffer;
    Buffer.setData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Buffer.open(QIODevice::ReadOnly);
    TWAVFile Wav;
    const bool Read = Wav.ReadFromDevice(Buffer);
    if (Read != (Size >= 44))
        __builtin_trap();
    const double Duration = Wav.Duration();
    if (!std::isfinite(Duration) || Duration < 0 || (!Wav.Valid() && Duration != 0))
        __builtin_trap();
    Wav.GetBitRate();
    Wav.ChannelMode();
    return 0;
}
