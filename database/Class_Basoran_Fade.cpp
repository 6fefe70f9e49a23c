/*
 * Maps fade rows to and from the database and hands the list's fades over as presets. The settings
 * live in the row's Fade object, while the row has its own Name; ToFade and FromFade copy the name
 * between the two and must be called explicitly. MarkColumns drives the column list, the writing
 * and the reading of the marks, whereas the remaining columns are handled by hand in each of the
 * three methods. Reading and filling both end by recording the key and the personal mark as the
 * old values.
 */
#include "database/Class_Basoran_Fade.h"

#include "core/Hooks.h"

// The one form in which a row keeps the default fade's name. GetCaption sends it through
// Hooks::GetVar for display, and ParseDataSet turns that displayed form back into this one.
const QString TBasoranFade::DefaultName = QStringLiteral("Default");

namespace {

// A mark column: read into one kind, written from another. Only the
// automatic fade's delay differs ("Fade_AFLength" is written from the delay
// switch-on mark, as the other programs of the suite store it).
struct TMarkColumn
{
    // A plain character pointer lets the table be constexpr, which a QString member would not;
    // Column() converts it at each use.
    const char *Column;
    TWaveMarkType Read;
    TWaveMarkType Write;
    TDurationMs Default;
};

using W = TWaveMarkType;

// A new entry is listed, written and read without further code, so its column must exist in the
// fade table.
constexpr TMarkColumn MarkColumns[] = {
    {"Fade_Volume", W::wmVolume, W::wmVolume, WaveMarkVolumeMax},
    {"Fade_InStart", W::wmInStart, W::wmInStart, 0},
    {"Fade_InLength", W::wmInLength, W::wmInLength, 0},
    {"Fade_InVolume", W::wmInVolume, W::wmInVolume, 0},
    {"Fade_InMix", W::wmInMix, W::wmInMix, 0},
    {"Fade_OutStart", W::wmOutStart, W::wmOutStart, 0},
    {"Fade_OutLength", W::wmOutLength, W::wmOutLength, 0},
    {"Fade_OutVolume", W::wmOutVolume, W::wmOutVolume, 0},
    {"Fade_OutMix", W::wmOutMix, W::wmOutMix, 0},
    {"Fade_StopLength", W::wmStopLength, W::wmStopLength, 0},
    {"Fade_StopVolume", W::wmStopVolume, W::wmStopVolume, 0},
    {"Fade_StopMix", W::wmStopMix, W::wmStopMix, 0},
    {"Fade_AFSTart", W::wmAutoLength, W::wmAutoLength, 0},
    {"Fade_AFVolume", W::wmAutoVolume, W::wmAutoVolume, 0},
    {"Fade_AFLength", W::wmAutoDelay, W::wmAutoDelayOn, 0},
};

const QString UseFile = QStringLiteral("Fade_UseFile");
const QString AFUse = QStringLiteral("Fade_AFUse");
const QString ColorColumn = QStringLiteral("Fade_Color");
const QString DeviceNumber = QStringLiteral("Fade_DeviceNumber");
const QString Personal = QStringLiteral("Fade_Personal");
const QString NoPlugin = QStringLiteral("Fade_NoPlugin");
const QString TagFade = QStringLiteral("Fade_TagFade");

constexpr TColor ReadDefaultColor = 0xFFFFFF;

QString Column(const TMarkColumn &Mark)
{
    return QString::fromLatin1(Mark.Column);
}

} // namespace

// ---- TBasoranFade -----------------------------------------------------------

TBasoranFade::TBasoranFade()
{
    // KeyColumn and NameColumn build their names from Table, so it has to be set before any column
    // is used.
    Table = TBasoranTableType::tblFade;
    TBasoranFade::Clear();
}

void TBasoranFade::Clear()
{
    TBasoranData::Clear();
    Fade.Clear();
}

void TBasoranFade::Assign(const TBasicProp &Value)
{
    TBasoranData::Assign(Value);
    const auto *Source = dynamic_cast<const TBasoranFade *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Fade.Assign(static_cast<const TBasicProp &>(Source->Fade));
    OldPersonal = Source->OldPersonal;
    OldDBID = Source->OldDBID;
}

QString TBasoranFade::GetCaption() const
{
    // A personal fade named "Jazz" shows as "Jazz*"; the star is part of the caption only, not of
    // Name.
    QString Caption = IsDefault() ? Hooks::GetVar(DefaultName) : Name.AsString();
    if (Fade.IsPersonal)
        Caption += u'*';
    return Caption;
}

void TBasoranFade::FillFields()
{
    TBasoranData::FillFields();
    Fields.Add(UseFile);
    for (const TMarkColumn &Mark : MarkColumns)
        Fields.Add(Column(Mark));
    Fields.Append({AFUse, ColorColumn, DeviceNumber, Personal, NoPlugin, TagFade});
}

bool TBasoranFade::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    const TSimpleFade &Simple = Fade.Simple;
    // Both this column and Fade_TagFade are written from UseTagFade, but ParseDataSet takes the
    // setting from Fade_TagFade alone.
    Query.ParamByName(UseFile).SetAsInteger(Simple.UseTagFade ? 1 : 0);
    for (const TMarkColumn &Mark : MarkColumns)
        Query.ParamByName(Column(Mark)).SetAsInteger(Simple.GetValue(Mark.Write));
    Query.ParamByName(AFUse).SetAsBoolean(Simple.UseAutoFade);
    // The column is a signed int, as the suite's colours are (system
    // colours have the top bit set).
    Query.ParamByName(ColorColumn).SetAsInteger(qint32(Fade.Color));
    Query.ParamByName(DeviceNumber).SetAsInteger(Simple.DeviceIndex);
    // Common fades are told apart by a NULL here (the select of the list).
    Query.ParamByName(Personal).SetValue(Fade.IsPersonal ? QVariant(1)
                                                         : QVariant::fromValue(nullptr));
    Query.ParamByName(NoPlugin).SetAsBoolean(Simple.DoNotUsePlugins);
    Query.ParamByName(TagFade).SetAsBoolean(Simple.UseTagFade);
    // The old values are replaced while the parameters are being set, so code that compares with
    // them must do so before calling FillQuery.
    StoreOldValues();
    return Result;
}

void TBasoranFade::ParseDataSet(const TDataSet &AData)
{
    TBasoranData::ParseDataSet(AData);
    const QString ReadName = Name.AsString();
    // Three stored forms of the default name are folded into DefaultName, so that IsDefault needs
    // a single comparison. Saving such a row later writes "Default" to the name column.
    if (ReadName == QStringLiteral("*") || ReadName.isEmpty() ||
        ReadName == Hooks::GetVar(DefaultName))
        Name = DefaultName;
    TSimpleFade &Simple = Fade.Simple;
    for (const TMarkColumn &Mark : MarkColumns)
        Simple.SetValue(Mark.Read, GetFieldValue(AData, Column(Mark), int(Mark.Default)));
    Simple.UseAutoFade = GetFieldValue(AData, AFUse, false);
    // The cast restores the bits FillQuery wrote as a signed number: colour 0x80000005 is stored
    // as -2147483643 and comes back as 0x80000005.
    Fade.Color = TColor(GetFieldValue(AData, ColorColumn, int(ReadDefaultColor)));
    Simple.DeviceIndex = GetFieldValue(AData, DeviceNumber, 0);
    Fade.IsPersonal = GetFieldValue(AData, Personal, false);
    Simple.DoNotUsePlugins = GetFieldValue(AData, NoPlugin, false);
    Simple.UseTagFade = GetFieldValue(AData, TagFade, false);
    StoreOldValues();
}

void TBasoranFade::StoreOldValues()
{
    OldDBID = DBID;
    OldPersonal = Fade.IsPersonal;
}

// DBID stays as it is, so the row still stands for the same database record after the reset.
void TBasoranFade::SetDefault()
{
    Name = DefaultName;
    Fade.Clear();
}

bool TBasoranFade::IsDefault() const
{
    // The comparison is exact, including case: a row named "default" does not count as the default
    // fade.
    return Name.AsString() == DefaultName;
}

void TBasoranFade::ToFade()
{
    Fade.SetID(Name.AsString());
}

void TBasoranFade::FromFade()
{
    Name = Fade.ID();
}

// ---- TBasoranFadeList -------------------------------------------------------

QString TBasoranFadeList::GetSelectSQL()
{
    // Only NULL passes this condition; a common fade stored with 0 would not be selected, which is
    // why FillQuery writes NULL and not 0.
    return QStringLiteral(
        "SELECT * FROM `:Table` WHERE `Fade_Personal` is Null ORDER BY `Fade_Id`");
}

TInteger TBasoranFadeList::GetDefaultFadeID() const
{
    if (IsEmpty())
        return TInteger(QVariant::fromValue(nullptr));
    // The first default row wins, otherwise the first row of the list. With keys 7 ("Jazz") and 3
    // ("Default") the result is 3; without the default row it is 7.
    for (TBasoranFade *Row : *this)
        if (Row->IsDefault())
            return Row->DBID;
    return Items(0)->DBID;
}

void TBasoranFadeList::UpdateCommonFades()
{
    TFadeIDList *Presets = FadeHooks::Presets();
    if (!Presets)
        return;
    // The presets are rebuilt from nothing, so a fade no longer in this list disappears from them
    // too.
    Presets->Clear();
    for (TBasoranFade *Row : *this) {
        // The preset is identified by the fade's own ID, so the row's name has to be copied into
        // it before it is added.
        Row->ToFade();
        // The try block sits inside the loop so that one refused fade does not keep the following
        // rows from being added.
        try {
            Presets->AddCopy(&Row->Fade, false, -1);
        } catch (const Exception &) {
            // A fade the list refuses (a second one of a name) is left out.
        }
    }
}
