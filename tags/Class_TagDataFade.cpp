// The fade kept in the tags of a file: the fade text of the formats that
// carry one, and the older codes of an ID3v2 copyright or comment ("DATA"
// followed by two-letter codes with tenths of a second), read but never
// written.
#include "tags/Class_TagData.h"

#include "audio/Class_Fade.h"
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"

#include <array>
#include <utility>

namespace {

struct TLegacyCode
{
    const char *Code;
    TWaveMarkType Mark;
};

// "IS" sets the mix point of the fade-in too; "AS" also switches the
// automatic fade; "IT" and "OT" are the intro and outro marks.
constexpr std::array<TLegacyCode, 17> LegacyCodes{{
    {"TV", TWaveMarkType::wmVolume},
    {"IS", TWaveMarkType::wmInStart},
    {"IL", TWaveMarkType::wmInLength},
    {"IV", TWaveMarkType::wmInVolume},
    {"OS", TWaveMarkType::wmOutStart},
    {"OL", TWaveMarkType::wmOutLength},
    {"OV", TWaveMarkType::wmOutVolume},
    {"OM", TWaveMarkType::wmOutMix},
    {"SL", TWaveMarkType::wmStopLength},
    {"SV", TWaveMarkType::wmStopVolume},
    {"SM", TWaveMarkType::wmStopMix},
    {"AS", TWaveMarkType::wmAutoLength},
    {"AV", TWaveMarkType::wmAutoVolume},
    {"AD", TWaveMarkType::wmAutoDelay},
    {"AO", TWaveMarkType::wmAutoDelayOn},
    {"IT", TWaveMarkType::wmIntro},
    {"OT", TWaveMarkType::wmOutro},
}};

constexpr TDurationMs LegacyUnitMs = 100;

// Intro and outro marks are kept in ExtraMarks, so those two cases return at once. The other codes
// leave the switch and are stored in Simple by the last line, some after a side effect of their
// own.
void ApplyLegacyCode(TFade &Fade, const TLegacyCode &Code, TDurationMs Value)
{
    switch (Code.Mark) {
    case TWaveMarkType::wmIntro:
    case TWaveMarkType::wmOutro:
        Fade.ExtraMarks.SetValue(Code.Mark, Value);
        return;
    case TWaveMarkType::wmInStart:
        // One code sets two marks here: "IS25" gives 2500 ms to wmInMix, then the line after the
        // switch gives the same 2500 ms to wmInStart.
        Fade.Simple.SetValue(TWaveMarkType::wmInMix, Value);
        break;
    case TWaveMarkType::wmAutoLength:
        // "AS0" turns the automatic fade off, and its zero is still stored as the length below.
        Fade.Simple.UseAutoFade = Value > 0;
        break;
    default:
        break;
    }
    Fade.Simple.SetValue(Code.Mark, Value);
}

// An item is two letters followed directly by a whole number: "OL30" becomes 30 * 100 = 3000 ms
// for wmOutLength. Items that are too short, have no number or start with an unknown code are
// passed over, so one odd item does not stop the rest.
void ApplyLegacyItem(TFade &Fade, const QString &Item)
{
    if (Item.size() <= 2 || Item == QLatin1String("DATA"))
        return;
    bool IsNumber = false;
    const qint64 Number = Item.mid(2).toLongLong(&IsNumber);
    if (!IsNumber)
        return;
    const QStringView Code = QStringView(Item).left(2);
    for (const TLegacyCode &Legacy : LegacyCodes)
        if (Code == QLatin1String(Legacy.Code)) {
            ApplyLegacyCode(Fade, Legacy, Number * LegacyUnitMs);
            return;
        }
}

} // namespace

TFade &TTagData::Fade()
{
    if (!FFade)
        FFade = std::make_unique<TFade>();
    return *FFade;
}

// The return value tells that the text is of this kind, even when none of its items could be used;
// the caller sets HasFade from it.
bool TTagData::DecodeDataCodes(const QString &Text, bool ClearFirst)
{
    if (!Text.startsWith(QLatin1String("DATA"), Qt::CaseInsensitive))
        return false;
    if (ClearFirst)
        Fade().Clear();
    QStringList Items;
    TStringsTypeHelper::SplitText(Items, Text, QStringLiteral(" "), false, false, true);
    for (const QString &Item : Items)
        ApplyLegacyItem(Fade(), Item);
    return true;
}

void TTagData::DecodeLegacyFade()
{
    if (!Tag_ID32)
        return;
    if (DecodeDataCodes(Tag_ID32->GetStrValue(TTagValueType::tvCopyright), false))
        HasFade = true;
    if (DecodeDataCodes(Tag_ID32->GetStrValue(TTagValueType::tvComment), true))
        HasFade = true;
}

void TTagData::DecodeFade()
{
    HasFade = false;
    // Put-off tags whose keys carry no fade keep waiting.
    if (FTagsLater && !LaterKeysMayHoldFade())
        return;
    MakeLaterKeys();
    // The older codes are tried when the ID3v2 tag exists as an object but its own fade text is
    // empty. If they are found, the fade texts of the other formats are not looked at.
    if (Tag_ID32 && Tag_ID32->GetStrValue(TTagValueType::tvFade).isEmpty())
        DecodeLegacyFade();
    if (HasFade)
        return;
    const QString Text = GetStrValue(TTagValueType::tvFade);
    if (Text.isEmpty())
        return;
    HasFade = true;
    Fade().FromTagString(Text);
}

void TTagData::ApplyFade()
{
    // Fade() makes an empty fade when there is none yet, so this can be called at any time.
    const QString Text = Fade().ToTagString();
    HasFade = true;
    SetStrValue(TTagValueType::tvFade, Text);
}

void TTagData::ClearFade()
{
    HasFade = false;
    // Put-off tags may have keys waiting with a fade text, so they are made first and then emptied
    // like the others. TagExists is left as it is.
    MakeTags();
    for (TTag *Tag : std::as_const(*this).Tags())
        Tag->SetStrValue(TTagValueType::tvFade, QString());
}

void TTagData::AssignFade(const TTagData &Data)
{
    HasFade = Data.HasFade;
    // The marks are copied, so the two sets never share a fade object. Without a fade in Data the
    // own one is dropped, and Fade() makes a new one when asked.
    if (Data.FFade)
        Fade().Assign(*Data.FFade);
    else
        FFade.reset();
}

// --- the Digiton sidecar's marks ----------------------------------------------------

void TTagDigiton::LoadSidecarFade(const TIniFile32 &Ini, const QString &Section)
{
    const qint32 Intro = Ini.IntegerRead(Section, QStringLiteral("msIntro"), 0);
    const qint32 Duration = Ini.IntegerRead(Section, QStringLiteral("msDuration"), 0);
    const qint32 Outro = Ini.IntegerRead(Section, QStringLiteral("msOutro"), 0);
    TFade SidecarFade;
    SidecarFade.ExtraMarks.SetIntroSec(Intro / 1000.0);
    // The outro position counts from the start of the file, while the mark takes the time left to
    // the end: a duration of 200000 and an outro of 185000 give 15 seconds. The fade is then
    // stored as a text, so DecodeFade finds it as in the other formats.
    SidecarFade.ExtraMarks.SetOutroSec((double(Duration) - Outro) / 1000.0);
    SetStrValue(TTagValueType::tvFade, SidecarFade.ToTagString());
}
