/*
 * Gives data objects a text form and, in the derived classes, an identifier and two colours.
 * Loading, saving and conversion to text go through the Ini member, which is constructed with a
 * pointer to its own object. The derived versions of Assign, Clear, Read, Write and ReportValue
 * run the base version first and then handle their own values. Read and ReportValue stop at the
 * first level that accepts a name. Before an identifier can be written, Ini.ItemIDs must hold at
 * least one name.
 */
#include "data/Class_BasicProp.h"

#include "core/Hooks.h"

// Compared exactly, case included, so "[all]" is an ordinary identifier.
const TDataID AllID = QStringLiteral("[ALL]");
const TDataID NoneID;

namespace TDataIDHelper {

bool IsAll(const TDataID &ID)
{
    return ID == AllID;
}

bool IsNone(const TDataID &ID)
{
    return ID.isEmpty();
}

TDataID SetAll(TDataID &ID)
{
    return ID = AllID;
}

TDataID SetNone(TDataID &ID)
{
    return ID = NoneID;
}

// The answer tells whether ID matched, not whether it changed: replacing "A" by "A" still gives
// true. Without a match ID stays as it was.
bool Replace(TDataID &ID, const TDataID &FromID, const TDataID &ToID)
{
    if (ID != FromID)
        return false;
    ID = ToID;
    return true;
}

// For display only: both special identifiers become bracketed words, so a text of "All" shows as
// "[ All ]", and any other identifier is shown unchanged.
QString ToCaption(const TDataID &ID)
{
    if (IsAll(ID))
        return QStringLiteral("[ %1 ]").arg(Hooks::GetVar(QStringLiteral("All")));
    if (IsNone(ID))
        return QStringLiteral("[ %1 ]").arg(Hooks::GetVar(QStringLiteral("None")));
    return ID;
}

bool ReadParam(TDataID &ID, const QString &Key, const QString &Param, const QString &Value)
{
    return TStringTypeHelper::ReadParam(ID, Key, Param, Value);
}

bool ReadParam(TDataID &ID, const QStringList &Keys, const QString &Param, const QString &Value)
{
    return TStringTypeHelper::ReadParam(ID, Keys, Param, Value);
}

void WriteParam(const TDataID &ID, QStringList &SL, const QString &Key)
{
    TStringTypeHelper::WriteParam(ID, SL, Key);
}

void WriteParam(const TDataID &ID, QStringList &SL, const QString &Key, const TDataID &Default)
{
    TStringTypeHelper::WriteParam(ID, SL, Key, Default);
}

} // namespace TDataIDHelper

namespace {
// The colours of the active visual style: the system colours that the
// palette resolves when an RGB value is needed.
constexpr TColor StyleWindowColor = clWindow;
constexpr TColor StyleWindowTextColor = clWindowText;
} // namespace

// --- TBasicProp -------------------------------------------------------------

TBasicProp::TBasicProp() : Ini(this) {}

TBasicProp::~TBasicProp() = default;

// Ini is not copied here, because it is tied to the object it was constructed with.
void TBasicProp::Assign(const TBasicProp &Value)
{
    TAbstractData::Assign(Value);
    Selected = Value.Selected;
}

TColor TBasicProp::GetColor() const
{
    return clWhite;
}

QString TBasicProp::GetDefaultFileName(const QString &AFolder) const
{
    Q_UNUSED(AFolder);
    throw Exception(QStringLiteral("GetDefaultFileName in not defined for ") + ClassName());
}

TColor TBasicProp::GetFontColor() const
{
    return StyleWindowTextColor;
}

bool TBasicProp::LoadFromFile(const QString &AFileName)
{
    // An empty name keeps the one already in DataFile, so the object can be loaded again without
    // repeating its path.
    if (!AFileName.isEmpty())
        SetDataFileName(AFileName);
    return Ini.DataLoadFromFile();
}

bool TBasicProp::LoadFromStrings(const QStringList &AStrings)
{
    return Ini.DataLoadFromStrings(AStrings);
}

bool TBasicProp::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    // No variables of its own and no parent to ask.
    Q_UNUSED(VarName);
    Q_UNUSED(Value);
    Q_UNUSED(Prefix);
    return false;
}

bool TBasicProp::GetReportValue(QString VarName, QVariant &Value)
{
    // Starts the lookup with an empty prefix; Value keeps its content when the name is not
    // answered.
    return ReportValue(std::move(VarName), Value, QString());
}

bool TBasicProp::LoadFromString(const QString &AString)
{
    return Ini.DataLoadFromString(AString);
}

void TBasicProp::SaveToDefaultFile(const QString &AFolder)
{
    // The name is worked out first, so if GetDefaultFileName throws, DataFile keeps its old name
    // and no save begins.
    SaveToFile(GetDefaultFileName(AFolder));
}

void TBasicProp::SaveToFile(const QString &AFileName)
{
    SetDataFileName(AFileName);
    // AppendToFile differs only in passing true here.
    Ini.DataSaveToFile(false);
}

// Ignores an empty name, which lets the save methods be called with one to use the current file.
void TBasicProp::SetDataFileName(const QString &AFileName)
{
    if (!AFileName.isEmpty())
        DataFile.SetFileName(AFileName);
}

// DataFile keeps its file name, so clearing does not detach the object from its file.
void TBasicProp::Clear()
{
    Selected = false;
}

void TBasicProp::Read(const QStringList &AStrings)
{
    Ini.DataReadStrings(AStrings);
}

void TBasicProp::Write(QStringList &AStrings, bool AddSection)
{
    Ini.WriteSection(AStrings, AddSection);
}

void TBasicProp::AppendToFile(const QString &AFileName)
{
    SetDataFileName(AFileName);
    Ini.DataSaveToFile(true);
}

// Returns this same object for chaining, not a new one, and drops the result of the load;
// LoadFromString reports it.
TBasicProp *TBasicProp::FromString(const QString &Value)
{
    Ini.DataLoadFromString(Value);
    return this;
}

QString TBasicProp::ToString()
{
    return Ini.DataToString();
}

std::unique_ptr<TBasicProp> TBasicProp::Clone() const
{
    std::unique_ptr<TAbstractData> Made = Create();
    // The cast is unchecked, so Create must make a TBasicProp. Copy owns the object before Assign
    // runs, so an exception there still destroys it.
    std::unique_ptr<TBasicProp> Copy(static_cast<TBasicProp *>(Made.release()));
    Copy->Assign(*this);
    return Copy;
}

TBasicIDProp *TBasicProp::AsIDProp()
{
    auto *Prop = dynamic_cast<TBasicIDProp *>(this);
    if (!Prop)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return Prop;
}

QVariant TBasicProp::ReportValue(const QString &VarName, const QString &Prefix)
{
    // Stays an invalid QVariant when no level answers the name.
    QVariant Value;
    ReportValue(VarName, Value, Prefix);
    return Value;
}

bool TBasicProp::RemovePrefix(QString &VarName, const QString &Prefix)
{
    return TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix);
}

bool TBasicProp::SameName(const QString &A, const QString &B)
{
    return TStringTypeHelper::SameText(A, B);
}

// --- TBasicIDProp -----------------------------------------------------------

TBasicIDProp::TBasicIDProp() : Color(StyleWindowColor), ColorFont(StyleWindowTextColor) {}

// Keeps one step of history: setting "A", "B" and then "C" leaves "C" with OldID "B". Read and
// Clear change FID directly and leave OldID alone.
void TBasicIDProp::SetID(const TDataID &Value)
{
    OldID = FID;
    FID = Value;
}

void TBasicIDProp::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    auto *Source = dynamic_cast<const TBasicIDProp *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Copied directly rather than through SetID, so OldID becomes that of the source and not the
    // identifier being replaced here.
    FID = Source->FID;
    OldID = Source->OldID;
    Color = Source->Color;
    ColorFont = Source->ColorFont;
}

void TBasicIDProp::Clear()
{
    TBasicProp::Clear();
    FID.clear();
    Color = clWhite;
    ColorFont = clBlack;
}

bool TBasicIDProp::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicProp::Read(AParam, AValue))
        return true;
    // With IgnoreID set the line is left unclaimed, so a derived class may still take it. Reading
    // passes all the names in ItemIDs, while writing uses only the first.
    return !Ini.IgnoreID && TDataIDHelper::ReadParam(FID, Ini.ItemIDs, AParam, AValue);
}

// Guards the calls to first() in both writers, which need a list that is not empty.
void TBasicIDProp::CheckItemIDs() const
{
    if (Ini.ItemIDs.isEmpty())
        throw Exception(ClassName() + QStringLiteral("Ini ItemIDs paramters is not set"));
}

void TBasicIDProp::Write(QStringList &AStrings, bool AddSection)
{
    TBasicProp::Write(AStrings, AddSection);
    // Runs even when IgnoreID is set, so the names are required in that case too.
    CheckItemIDs();
    if (!Ini.IgnoreID)
        TDataIDHelper::WriteParam(GetID(), AStrings, Ini.ItemIDs.first());
}

// Unlike Write, this writes the identifier even when IgnoreID is set, and adds no section line.
void TBasicIDProp::WriteID(QStringList &AStrings, bool AddSection)
{
    Q_UNUSED(AddSection);
    CheckItemIDs();
    TDataIDHelper::WriteParam(GetID(), AStrings, Ini.ItemIDs.first());
}

QString TBasicIDProp::GetCaption() const
{
    return TDataIDHelper::ToCaption(GetID());
}

TColor TBasicIDProp::GetColor() const
{
    const TDataID Id = GetID();
    // The special identifiers report no colour; the stored Color is unchanged and shows again once
    // the identifier is an ordinary one.
    return TDataIDHelper::IsAll(Id) || TDataIDHelper::IsNone(Id) ? clNone : Color;
}

bool TBasicIDProp::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!RemovePrefix(VarName, Prefix))
        return false;
    // The prefix is already off this call's own copy of VarName, so the base gets an empty one and
    // does not strip it twice.
    if (TBasicProp::ReportValue(VarName, Value, QString()))
        return true;
    // "ID" is answered even when IgnoreID is set; the names in ItemIDs are answered only when it
    // is not. With "Code" in ItemIDs, both "ID" and "Code" give the identifier.
    bool Own = SameName(VarName, QStringLiteral("ID"));
    if (!Own && !Ini.IgnoreID)
        for (const QString &Key : Ini.ItemIDs)
            Own = Own || SameName(VarName, Key);
    if (Own)
        Value = GetID();
    return Own;
}

// --- TColorProp -------------------------------------------------------------

TColorProp::TColorProp()
{
    // Must happen before the first Write, which throws while ItemIDs is empty.
    Ini.Setup(QStringLiteral("[Colors]"), QStringLiteral("ID"), false);
}

bool TColorProp::Read(const QString &AParam, const QString &AValue)
{
    // The first reader to accept the line ends the chain, so identifier names take precedence over
    // colour names.
    return TBasicIDProp::Read(AParam, AValue) ||
           TColorTypeHelper::ReadParam(Color, ColorIDParamName, AParam, AValue) ||
           TColorTypeHelper::ReadParam(ColorFont, QStringLiteral("FontColor"), AParam, AValue);
}

void TColorProp::Write(QStringList &AStrings, bool AddSection)
{
    TBasicIDProp::Write(AStrings, AddSection);
    // The defaults are the colours that Clear sets, not the style colours of a newly made object.
    TColorTypeHelper::WriteParam(Color, AStrings, ColorIDParamName, clWhite);
    TColorTypeHelper::WriteParam(ColorFont, AStrings, QStringLiteral("FontColor"), clBlack);
}

bool TColorProp::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!RemovePrefix(VarName, Prefix))
        return false;
    if (TBasicIDProp::ReportValue(VarName, Value, QString()))
        return true;
    // Colours are handed out as signed 32-bit integers, so the receiver of the QVariant needs no
    // knowledge of TColor.
    if (SameName(VarName, ColorIDParamName))
        Value = qint32(Color);
    else if (SameName(VarName, QStringLiteral("FontColor")))
        Value = qint32(ColorFont);
    else
        return false;
    return true;
}
