// Arbitrary text as a level curve and as a fade text: a curve read never
// exceeds the largest count a text may name, and what it writes reads back
// to the same levels; a fade read from the text writes a fade text that reads
// back to the same text, or refuses its ID for a reason.
#include "audio/Audio_Sample.h"
#include "audio/Class_Fade.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void FuzzLevelCurve(const QString &Text)
{
    TAudioSamples Curve;
    Curve.FromString(Text);
    if (Curve.Count() > TAudioSamples::MaxTextCount)
        __builtin_trap();
    // Round trips of the largest curves would only slow the run down.
    if (Curve.IsEmpty() || Curve.Count() > (1 << 16))
        return;
    for (const bool Zip : {false, true}) {
        TAudioSamples Again;
        Again.FromString(Curve.ToString(Zip));
        if (Again.Samples != Curve.Samples || Again.SamplesPerSecond != Curve.SamplesPerSecond)
            __builtin_trap();
    }
}

// Presets to validate against, so that a "FadeID" item takes one.
TFadeIDList &Presets()
{
    static TFadeIDList *List = [] {
        auto *Made = new TFadeIDList;
        auto Jingle = std::make_unique<TFade>();
        Jingle->SetID(QStringLiteral("Jingle"));
        Jingle->Simple.SetValue(TWaveMarkType::wmInLength, 2000);
        Made->Add(std::move(Jingle), true, -1);
        FadeHooks::SetPresets([Made] { return Made; });
        return Made;
    }();
    return *List;
}

// Seconds texts of values beyond a few decades of milliseconds lose digits
// in the 15 significant digits of the stored format.
bool ValuesRoundTrip(const TFade &Fade)
{
    constexpr TDurationMs Bound = 1'000'000'000'000;
    for (TDurationMs Value : Fade.Simple.FValues)
        if (std::llabs(Value) >= Bound)
            return false;
    for (int I = 0; I < Fade.ExtraMarks.Count(); ++I)
        if (std::llabs(Fade.ExtraMarks.Items(I)->Value()) >= Bound)
            return false;
    return true;
}

void FuzzFadeText(const QString &Text)
{
    Presets();
    TFade Fade;
    Fade.FromTagString(Text);
    if (!Fade.IsPersonal)
        __builtin_trap();
    QString Written;
    try {
        Written = Fade.ToTagString();
    } catch (const EFadeIDError &) {
        if (TFade::IsValidFadeID(Fade.ID()))
            __builtin_trap();
        return;
    }
    // Against a preset, values equal to the defaults are not written and
    // read back as the preset's: only other fades are compared.
    if (!ValuesRoundTrip(Fade) || Fade.IsValidFade())
        return;
    TFade Again;
    Again.FromTagString(Written);
    if (Again.ID() != Fade.ID() || Again.ToTagString() != Written)
        __builtin_trap();

    // The same text as the key=value lines of a media item.
    TFade Lines;
    Lines.LoadFromString(Text);
    Lines.ToString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    FuzzLevelCurve(Text);
    FuzzFadeText(Text);
    return 0;
}
