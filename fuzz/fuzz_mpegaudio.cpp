// Arbitrary bytes as an MPEG audio file with its ID3 tags: the reader answers
// within the bytes it was given and its derived values stay in range.
#include "audio/MPEGaudio.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    QBuffer Buffer;
    Buffer.setData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Buffer.open(QIODevice::ReadOnly);
    TMPEGaudio Mpeg;
    if (!Mpeg.ReadFromDevice(Buffer))
        __builtin_trap();
    const double Duration = Mpeg.Duration();
    if (!std::isfinite(Duration) || Duration < 0 || Mpeg.Frames() < 0)
        __builtin_trap();
    if (Mpeg.Valid() && (!Mpeg.Frame().Found || Mpeg.SampleRate() == 0))
        __builtin_trap();
    if (Mpeg.ID3v2().Size() > qint64(Size))
        __builtin_trap();
    Mpeg.Encoder();
    Mpeg.Version();
    Mpeg.Layer();
    Mpeg.ChannelMode();
    Mpeg.Emphasis();
    Mpeg.BitRate();
    Mpeg.ID3v1().Genre();
    return 0;
}
