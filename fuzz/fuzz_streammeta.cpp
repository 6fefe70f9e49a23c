// Arbitrary bytes as the metadata a network stream announces: parsing never
// fails, and every value it keeps is cut before any ";" and holds no line
// break.
#include "audio/Audio_BassMixer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Text(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TMixerMeta Meta;
    TBassMixer::ParseMeta(Text, Meta);
    const QString Title = Meta.Info_StreamTitle();
    if (Title.contains(u';') || Title.contains(u'\n') || Title.contains(u'\r'))
        __builtin_trap();
    if (Text.isEmpty() && Meta.Count() != 0)
        __builtin_trap();
    return 0;
}
