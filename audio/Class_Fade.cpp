/*
 * Holds a fade, meaning its mix values, colours, extra marks and waveform, and the list of named
 * presets that fades refer to by ID. A fade that is not personal takes its values from the preset
 * of the same name, whereas a personal one keeps its own and takes only the colours. The hooks
 * give a fade access to the presets and user settings, and ValidateFade uses them to refresh it.
 * Fades are stored as key=value lines in two layouts, or as one semicolon-separated text.
 */
#include "audio/Class_Fade.h"

#include "core/Hooks.h"

// --- hooks -------------------------------------------------------------------

namespace FadeHooks {
namespace {
// Installed once at start-up, before any fade is read.
TPresetsLookup &PresetsHook()
{
    // Created on first use, so a hook can be installed during static initialisation whatever the
    // order of the source files.
    static TPresetsLookup Hook;
    return Hook;
}
TPersonalColorsLookup &ColorsHook()
{
    static TPersonalColorsLookup Hook;
    return Hook;
}
TReadWaveFormLookup &WaveFormHook()
{
    static TReadWaveFormLookup Hook;
    return Hook;
}
} // namespace

void SetPresets(TPresetsLookup Lookup)
{
    PresetsHook() = std::move(Lookup);
}

void SetPersonalColors(TPersonalColorsLookup Lookup)
{
    ColorsHook() = std::move(Lookup);
}

void SetReadWaveForm(TReadWaveFormLookup Lookup)
{
    WaveFormHook() = std::move(Lookup);
}

TFadeIDList *Presets()
{
    // Without a hook there are no presets: ValidateFade changes nothing and IsValidFade answers
    // false.
    return PresetsHook() ? PresetsHook()() : nullptr;
}

bool HasPersonalColors()
{
    return bool(ColorsHook());
}

TPersonalColors PersonalColors()
{
    return ColorsHook() ? ColorsHook()() : TPersonalColors{};
}

bool ReadWaveForm()
{
    // Waveforms are read unless a hook says otherwise.
    return WaveFormHook() ? WaveFormHook()() : true;
}
} // namespace FadeHooks

// --- TFade -------------------------------------------------------------------

namespace {
const QString WaveFormKey = QStringLiteral("WaveForm");

bool SameKey(const QString &A, QStringView B)
{
    return TStringTypeHelper::SameText(A, B);
}
} // namespace

const QString TFade::DefaultID = QStringLiteral("Default");

TFade::TFade()
{
    // Shared: every media item of a loaded archive holds a fade.
    static const QStringList ItemIDs{QStringLiteral("FadeID"), QStringLiteral("FilePropType")};
    Ini.Setup(QStringLiteral("[Fades]"), ItemIDs, false);
    Clear();
}

TFade::~TFade() = default;

void TFade::SetIsDefault(bool Value)
{
    // False does nothing; a fade stops being the default only by taking another ID.
    if (Value)
        AssignFadeID(DefaultID);
}

bool TFade::IsValidFadeID(const QString &AFadeID)
{
    // A semicolon separates items in the tag text and line breaks separate stored lines, so an ID
    // containing them could not be read back.
    return !AFadeID.contains(u';') && !AFadeID.contains(u'\r') && !AFadeID.contains(u'\n');
}

void TFade::CheckFadeID(const QString &AFadeID)
{
    if (!IsValidFadeID(AFadeID))
        throw EFadeIDError(
            Hooks::GetVarFormat(QStringLiteral("Fade_InvalidID"),
                                {QString(AFadeID).replace(u'\r', u' ').replace(u'\n', u' ')}));
}

void TFade::Clear()
{
    TColorProp::Clear();
    // Sets the name alone, without looking up the preset, so the values stay cleared until the
    // fade is validated.
    SetID(DefaultID);
    Color = DefaultColor;
    ColorFont = clBlack;
    IsPersonal = false;
    Simple.Clear();
    AudioSamples.Clear();
    WaveFormLink.clear();
    HasWaveForm = false;
    ExtraMarks.ClearValues(0);
}

void TFade::Assign(const TBasicProp &Value)
{
    TColorProp::Assign(Value);
    // From any other kind of property only the base part is copied.
    const auto *Source = dynamic_cast<const TFade *>(&Value);
    if (!Source)
        return;
    AssignFade(*Source);
    ExtraMarks.AssignValues(Source->ExtraMarks);
    AudioSamples = Source->AudioSamples;
    WaveFormLink = Source->WaveFormLink;
}

// Copies just what a preset determines. The ID, extra marks and waveform of this fade stay as they
// are.
void TFade::AssignFade(const TFade &Data)
{
    Simple = Data.Simple;
    AssignColors(Data);
    IsPersonal = Data.IsPersonal;
}

void TFade::AssignColors(const TFade &AFade)
{
    Color = AFade.Color;
    ColorFont = AFade.ColorFont;
}

void TFade::AssignFadeID(const QString &AFadeID)
{
    SetID(AFadeID);
    ValidateFade();
}

// Brings the fade in line with its preset. An unknown ID leaves the values alone, as the lookup
// does not fall back to the default. A preset that finds itself has nothing to copy.
void TFade::ValidateFade()
{
    TFadeIDList *Presets = FadeHooks::Presets();
    TFade *Preset = Presets ? Presets->FindFade(ID(), false) : nullptr;
    if (!Preset || Preset == this)
        return;
    if (IsPersonal)
        AssignColors(*Preset);
    else
        AssignFade(*Preset);
}

bool TFade::IsValidFade() const
{
    TFadeIDList *Presets = FadeHooks::Presets();
    return Presets && Presets->FindFade(ID(), false);
}

QString TFade::GetCaption() const
{
    QString Caption = IsDefault() ? Hooks::GetVar(QStringLiteral("Fade_Default")) : ID();
    if (IsPersonal)
        Caption += u'*';
    return Caption;
}

TColor TFade::GetColor() const
{
    if (IsPersonal && FadeHooks::HasPersonalColors()) {
        const TColor Personal = FadeHooks::PersonalColors().Color;
        // clNone means no personal colour is chosen, so the fade's own colour applies.
        if (Personal != clNone)
            return Personal;
    }
    return Color;
}

TColor TFade::GetFontColor() const
{
    if (IsPersonal && FadeHooks::HasPersonalColors())
        return FadeHooks::PersonalColors().FontColor;
    return ColorFont;
}

// --- values --------------------------------------------------------------------

TSimpleFade TFade::TrimmedSimple() const
{
    // Works on a copy, so asking for trimmed values does not alter the fade. ApplyTrimMarks below
    // makes the same change permanently.
    TSimpleFade Copy = Simple;
    if (!IsPersonal)
        Copy.ApplyTrimMarks(ExtraMarks, false);
    return Copy;
}

void TFade::ApplyTrimMarks()
{
    if (!IsPersonal)
        Simple.ApplyTrimMarks(ExtraMarks, false);
}

TDurationMs TFade::GetTrimValue(TWaveMarkType AType) const
{
    return TrimmedSimple().GetValue(AType);
}

TDurationMs TFade::GetMixDurationMs(TDurationMs ADuration) const
{
    return TrimmedSimple().GetMixDurationMs(ADuration);
}

namespace {
constexpr double MsPerDay = 86400000.0;
}

double TFade::GetMixDuration(double ADuration) const
{
    TDurationMs Ms = 0;
    // Durations here are fractions of a day: 0.5 becomes 43200000 ms, and the result is divided
    // back by the same factor.
    TDurationMsTypeHelper::FromMs(Ms, ADuration * MsPerDay);
    return double(GetMixDurationMs(Ms)) / MsPerDay;
}

void TFade::Check(double Duration)
{
    // A colour of 0 counts as not set.
    if (Color == 0)
        Color = DefaultColor;
    TDurationMs Ms = 0;
    Simple.Check(TDurationMsTypeHelper::FromMs(Ms, Duration * MsPerDay));
}

// --- key=value lines ---------------------------------------------------------

bool TFade::Read(const QString &Param, const QString &Value)
{
    // The second name is the one WriteVersion1 uses. A value of "*" stands for a personal fade
    // without a name: it starts from the default preset, and the lines that follow put in its own
    // values.
    if (SameKey(Param, u"FadeID") || SameKey(Param, u"FilePropType")) {
        if (Value == u"*") {
            SetIsDefault(true);
            IsPersonal = true;
        } else if (Value.isEmpty()) {
            SetIsDefault(true);
        } else {
            // The holder validates against the presets once it is read whole.
            SetID(Value);
        }
        return true;
    }
    if (SameKey(Param, u"Personal")) {
        TBooleanTypeHelper::FromString(IsPersonal, Value);
        return true;
    }
    if (SameKey(Param, u"FadeColor") || SameKey(Param, u"FilePropColor")) {
        TColorTypeHelper::FromString(Color, Value);
        return true;
    }
    if (Param == WaveFormKey) {
        // Records that the line was present even when the hook has its samples skipped.
        HasWaveForm = true;
        if (FadeHooks::ReadWaveForm())
            AudioSamples.FromString(Value);
        return true;
    }
    // The marks are offered the line only if the fade record does not accept it.
    return Simple.Read(Param, Value) || ExtraMarks.Read(Param, Value);
}

void TFade::Write(QStringList &SL, bool AddSection)
{
    WriteVersion(SL, AddSection, 0);
}

void TFade::WriteVersion(QStringList &SL, bool AddSection, int Version)
{
    Ini.WriteSection(SL, AddSection);
    if (Version == 1)
        WriteVersion1(SL);
    else
        WriteCurrent(SL);
}

void TFade::WriteCurrent(QStringList &SL)
{
    // An empty ID is stored as the default one.
    TStringTypeHelper::WriteParam(ID().isEmpty() ? DefaultID : ID(), SL, QStringLiteral("FadeID"));
    TColorTypeHelper::WriteParam(Color, SL, QStringLiteral("FadeColor"), DefaultColor);
    // IsFade is set while the preset list is being written; presets carry no personal flag.
    if (!IsFade && IsPersonal)
        TBooleanTypeHelper::WriteParam(true, SL, QStringLiteral("Personal"));
    // An ordinary fade stores its name without values, because validation fetches them from the
    // preset. Personal fades and the presets themselves must store them in full.
    if (IsPersonal || IsFade)
        Simple.Write(SL);
    ExtraMarks.Write(SL);
    if (!AudioSamples.IsEmpty())
        AudioSamples.Write(SL, WaveFormKey, false);
}

void TFade::WriteVersion1(QStringList &SL) const
{
    // A personal fade is named "*", the default one too: written as the
    // empty name, a personal default fade would read back as the preset and
    // lose its own values.
    QString TypeValue = ID();
    if (IsPersonal)
        TypeValue = QStringLiteral("*");
    else if (IsDefault())
        TypeValue.clear();
    TStringTypeHelper::WriteParam(TypeValue, SL, QStringLiteral("FilePropType"));
    TColorTypeHelper::WriteParam(Color, SL, QStringLiteral("FilePropColor"), DefaultColor);
    if (IsPersonal || IsFade)
        Simple.Write(SL);
}

// --- fade text -------------------------------------------------------------------

QString TFade::ToTagString() const
{
    // Throws before any text is built if the ID would break the separators.
    CheckFadeID(ID());
    QStringList Items;
    // The default name is left out. Any other goes first, because FromTagString loads the preset
    // on meeting it.
    if (ID() != DefaultID)
        TStringTypeHelper::WriteParam(ID(), Items, QStringLiteral("FadeID"));
    ExtraMarks.Write(Items);
    Simple.Write(Items);
    return TStringsTypeHelper::JoinText(Items, QStringLiteral(";"));
}

void TFade::FromTagString(const QString &TextFade)
{
    QStringList Items;
    TStringsTypeHelper::SplitText(Items, TextFade, QStringLiteral(";"));
    for (const QString &Item : Items) {
        QString Key, Value;
        TStringTypeHelper::SplitAt(Item, QStringLiteral("="), Key, Value);
        // For a fade not yet personal this replaces all the fade values with the preset's, so
        // items after the ID override the preset and items before it are lost.
        if (SameKey(Key, u"FadeID"))
            AssignFadeID(Value);
        if (!ExtraMarks.Read(Key, Value))
            Simple.Read(Key, Value);
    }
    // Set last: set earlier, it would make AssignFadeID take only the preset's colours. From here
    // on the values belong to this fade and validation no longer replaces them.
    IsPersonal = true;
}

// --- report variables --------------------------------------------------------

void TFade::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    for (const char *Name : {"Name", "Color", "ColorWWW", "Personal", "PersonalStr"})
        TStringsTypeHelper::AddKey(Fields, QLatin1String(Name), Prefix);
    Simple.ReportFields(Fields, Prefix);
    ExtraMarks.ReportFields(Fields, Prefix);
}

bool TFade::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    // VarName is passed by value because the prefix is cut off it before the names are compared.
    if (!RemovePrefix(VarName, Prefix))
        return false;
    if (TColorProp::ReportValue(VarName, Value, QString()))
        return true;
    if (SameName(VarName, QStringLiteral("Name")))
        Value = ID();
    else if (SameName(VarName, QStringLiteral("ColorWWW")))
        Value = TColorTypeHelper::ToHTML(Color);
    else if (SameName(VarName, QStringLiteral("Personal")))
        Value = IsPersonal;
    else if (SameName(VarName, QStringLiteral("PersonalStr")))
        Value = TBooleanTypeHelper::ToCaption(IsPersonal);
    else
        // The extra marks first: the fade record answers their names too,
        // always with 0, as it does not hold them.
        return ExtraMarks.ReportValue(VarName, Value, QString()) ||
               Simple.ReportValue(VarName, Value, QString());
    return true;
}

// --- TFadeIDList -----------------------------------------------------------------

namespace {
const QString RetransmitIDRussian = QStringLiteral("Ретрансляционный");
const QString RetransmitID = QStringLiteral("Retransmitting");
} // namespace

TFadeIDList::TFadeIDList(bool AOwnsObjects) : Base(AOwnsObjects)
{
    CreateDefaultFade();
    SetOnCompare([](TFade *Left, TFade *Right) {
        // The default fade sorts ahead of the others, whatever its name.
        if (Left->IsDefault() != Right->IsDefault())
            return Left->IsDefault() ? -1 : 1;
        return IDPropListDetail::CompareIDs(Left->ID(), Right->ID());
    });
}

TFadeIDList::~TFadeIDList()
{
    CloseRuns();
}

TFade *TFadeIDList::DefaultFade() const
{
    // Looked up rather than remembered: a read or a delete may have replaced it.
    for (TFade *Item : *this)
        if (Item->IsDefault())
            return Item;
    return nullptr;
}

TFade *TFadeIDList::CreateDefaultFade()
{
    auto Fade = std::make_unique<TFade>();
    Fade->SetID(TFade::DefaultID);
    Fade->ColorFont = clBlue;
    if (OwnsObjects())
        return Add(std::move(Fade), false, -1);
    // A list that does not own its items needs another owner for the default, and this member is
    // it. The assignment destroys the default kept before, so that one must no longer be in the
    // list.
    FOwnDefault = std::move(Fade);
    return Add(FOwnDefault.get(), false, -1);
}

TFade *TFadeIDList::GetDefault()
{
    // An empty list, or one without a default fade, leaves the choice to the base class.
    if (IsEmpty())
        return Base::GetDefault();
    TFade *Default = DefaultFade();
    return Default ? Default : Base::GetDefault();
}

TFade *TFadeIDList::FindFade(const QString &AFadeID, bool UseDefault)
{
    if (TFade *Found = FindByID(AFadeID, false))
        return Found;
    return UseDefault ? GetDefault() : nullptr;
}

TFade *TFadeIDList::FindRetransmitFade()
{
    // The preset may carry either name. The Russian one is tried first, and the default fade
    // serves if neither exists.
    if (TFade *Found = FindFade(RetransmitIDRussian, false))
        return Found;
    if (TFade *Found = FindFade(RetransmitID, false))
        return Found;
    return GetDefault();
}

bool TFadeIDList::FillFade(TFade &AFade)
{
    TFade *Preset = FindFade(AFade.ID(), false);
    if (!Preset)
        return false;
    // Takes over the whole preset, extra marks and waveform included, which ValidateFade does not
    // do.
    if (Preset != &AFade)
        AFade.Assign(*Preset);
    return true;
}

bool TFadeIDList::AllowDeleteFromPlayer() const
{
    for (TFade *Item : *this)
        if (Item->Simple.DeleteFromPlayer)
            return true;
    return false;
}

std::unique_ptr<TFade> TFadeIDList::NewItem()
{
    std::unique_ptr<TFade> Item = Base::NewItem();
    Item->SetID(Hooks::GetVar(QStringLiteral("Data_Fade")));
    return Item;
}

void TFadeIDList::SetIsFade(bool Value)
{
    for (TFade *Item : *this)
        Item->IsFade = Value;
}

void TFadeIDList::OnBeforeWrite(QStringList &SL)
{
    Base::OnBeforeWrite(SL);
    // Makes each item write its values in full. OnAfterWrite must lower the flag again, or a later
    // write of a single fade would be treated as a preset.
    SetIsFade(true);
}

void TFadeIDList::OnAfterWrite(QStringList &SL)
{
    Base::OnAfterWrite(SL);
    SetIsFade(false);
}

void TFadeIDList::OnCheckAfterRead()
{
    // What was read may hold no default fade, so one is added before the base class does its own
    // checks.
    if (!DefaultFade())
        CreateDefaultFade();
    Base::OnCheckAfterRead();
}
