// Arbitrary bytes as a WMA file: the header walk ends, and a valid header
// gives values inside the ranges that made it valid.
#include "audio/WMAfile.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    QBuffer Buffer;
    Buffer.setData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Buffer.open(QIODevice::ReadOnly);
    TWMAfile Wma;
    Wma.ReadFromDevice(Buffer);
    if (Wma.Valid()) {
        if (!std::isfinite(Wma.Duration()) || Wma.Duration() < 0 || Wma.SampleRate() < 8000 ||
            Wma.SampleRate() > 96000 || Wma.ChannelModeID() < 1 || Wma.ChannelModeID() > 2)
            __builtin_trap();
        for (const QString &Text : {Wma.Title(), Wma.Artist(), Wma.Album(), Wma.Track(), Wma.Year(),
                                    Wma.Genre(), Wma.Comment()})
            if (Text.size() > TWMAfile::MaxTextLength)
                __builtin_trap();
    } else if (Wma.Duration() != 0 || !Wma.Title().isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
