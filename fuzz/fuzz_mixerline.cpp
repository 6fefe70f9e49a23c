// Arbitrary text as the media name of an input line and as its stored key
// lines: reading never fails, and what a line writes reads back to the same
// media name and the same key lines.
#include "audio/Audio_MixerLine.h"

#include <cstddef>
#include <cstdint>

namespace {

QStringList Written(const TMixerLine &Line)
{
    QStringList SL;
    Line.Write(SL);
    return SL;
}

void ReadLines(TMixerLine &Line, const QStringList &Lines)
{
    for (const QString &Text : Lines) {
        const qsizetype At = Text.indexOf(u'=');
        if (At >= 0)
            Line.Read(Text.left(At), Text.mid(At + 1));
    }
}

// A name or key ending in a backslash cannot be told from an escaped "/"
// once joined: such lines are read, not compared.
bool Unambiguous(const TMixerLine &Line)
{
    for (const QString &Part :
         {Line.Capture().ID, Line.Capture().Name, Line.Mixer().ID, Line.Mixer().Name})
        if (Part.contains(u'\\'))
            return false;
    return true;
}

void CheckRoundTrip(const TMixerLine &Line)
{
    if (!Unambiguous(Line))
        return;
    TMixerLine Again(Line.LineType());
    Again.SetMixerVolumePercent(Line.MixerVolumePercent());
    Again.SetFullID(Line.FullID());
    if (Again.FullID() != Line.FullID())
        __builtin_trap();
    TMixerLine FromKeys(TMixerLineType::mltNone);
    ReadLines(FromKeys, Written(Line));
    if (Written(FromKeys) != Written(Line))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (const TMixerLineType Type :
         {TMixerLineType::mltMixer, TMixerLineType::mltRelay, TMixerLineType::mltNone}) {
        TMixerLine Line(Type);
        Line.SetFullID(Text);
        CheckRoundTrip(Line);
        TMixerLine Keys(Type);
        ReadLines(Keys, Text.split(u'\n'));
        CheckRoundTrip(Keys);
    }
    return 0;
}
