/*
 * Answers questions about a play type from one table indexed by its ordinal: caption key, ini
 * name, file extension and two colours. Conversion to and from text runs through the ini names;
 * the set functions apply it item by item, and the Read and Write pairs wrap the result as
 * Key=Value lines. A value outside the table gets a fallback from the caption, extension and
 * colour lookups but raises in PlayTypeToString, so every function that writes a kind raises as
 * well. The report functions and the property classes at the end build on the same lookups.
 */
#include "media/Class_PlayType.h"

#include "core/Exception.h"
#include "core/Hooks.h"

#include <array>
#include <memory>

namespace {

struct TPlayTypeInfo
{
    const char *CaptionKey;
    const char *IniName;
    const char *Ext;
    // The lowest byte is red: 0xAAAAFF for music is blue 170, green 170, red 255, a light red.
    TColor Color;
    TColor ColorLight;
};

// In ordinal order.
constexpr std::array<TPlayTypeInfo, PlayTypeCount> PlayTypeInfos{{
    {"None", "", ".fpl", 0xFFFFFF, 0xFFFFFF},
    {"ListType_File", "File", ".fpl", 0xDDDDDD, 0xEEEEEE},
    {"ListType_Music", "Mus", ".mpl", 0xAAAAFF, 0xDDDDFF},
    {"ListType_Program", "Prg", ".ppl", 0xAAFFAA, 0xDDFFDD},
    {"ListType_Advertise", "Jin", ".jpl", 0xFFAAAA, 0xFFDDDD},
    {"ListType_News", "News", ".npl", 0xFFFFAA, 0xFFFFDD},
    {"ListType_Jingle", "Hot", ".hpl", 0xFFAAFF, 0xFFDDFF},
    {"ListType_Source", "Src", ".spl", 0xAAFFFF, 0xDDFFFF},
}};

// Gives the kind's table row, or null for an ordinal of 8 or more. The enumeration's base type is
// unsigned, so no value can be negative and the upper bound is the only test needed.
const TPlayTypeInfo *FindInfo(TPlayType PlayType)
{
    const auto Ordinal = static_cast<std::size_t>(PlayType);
    return Ordinal < PlayTypeInfos.size() ? &PlayTypeInfos[Ordinal] : nullptr;
}

// Report layouts and HTML pages of the suite carry the play-type colours in
// lower case.
QString HtmlColor(TColor Color)
{
    return TColorTypeHelper::ToHTML(Color).toLower();
}

// Does not check its argument; the caller passes an index that lies inside the table.
TPlayType PlayTypeOf(std::size_t Ordinal)
{
    return static_cast<TPlayType>(Ordinal);
}

} // namespace

QString GetPlayTypeCaption(TPlayType PlayType)
{
    const TPlayTypeInfo *Info = FindInfo(PlayType);
    return Info ? Hooks::GetVar(QLatin1String(Info->CaptionKey)) : QString();
}

QString PlayTypeToString(TPlayType PlayType)
{
    const TPlayTypeInfo *Info = FindInfo(PlayType);
    // Raises instead of falling back to an empty text, because an empty name reads back as ptNone
    // and a bad value would be stored as a different kind.
    if (!Info)
        throw Exception(QStringLiteral("No ToString for TPlayType = ") +
                        QString::number(static_cast<int>(PlayType)));
    return QLatin1String(Info->IniName);
}

bool PlayTypeFromString(const QString &Text, TPlayType &PlayType)
{
    for (std::size_t i = 0; i < PlayTypeInfos.size(); ++i)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(PlayTypeInfos[i].IniName))) {
            PlayType = PlayTypeOf(i);
            return true;
        }
    // PlayType is overwritten on failure too, so a caller that wants to keep its old value must
    // read into a separate variable.
    PlayType = TPlayType::ptNone;
    return false;
}

TPlayType PlayTypeFromString(const QString &Text)
{
    TPlayType Result = TPlayType::ptNone;
    // The answer is dropped here, so an empty text and an unknown name both come back as ptNone.
    // Use the two-argument form where the difference matters.
    PlayTypeFromString(Text, Result);
    return Result;
}

QString GetPlayTypeExt(TPlayType PlayType)
{
    const TPlayTypeInfo *Info = FindInfo(PlayType);
    return QLatin1String(Info ? Info->Ext : ".fpl");
}

TColor GetPlayTypeColor(TPlayType PlayType, bool Light)
{
    const TPlayTypeInfo *Info = FindInfo(PlayType);
    if (!Info)
        return clWhite;
    return Light ? Info->ColorLight : Info->Color;
}

bool ReadPlayType(TPlayType &PlayType, const QString &Key, const QString &Param,
                  const QString &Value)
{
    if (!TStringTypeHelper::SameText(Key, Param))
        return false;
    // True means that the key was recognised, not that the value was: an unknown name still
    // overwrites PlayType with ptNone.
    PlayType = PlayTypeFromString(Value);
    return true;
}

void WritePlayType(TPlayType PlayType, QStringList &Lines, const QString &Key)
{
    // The name is looked up before the append, so when PlayTypeToString raises, Lines is left as
    // it was.
    Lines.append(Key + u'=' + PlayTypeToString(PlayType));
}

TPlayTypeSet PlayTypeSetFromString(const QString &Text)
{
    TPlayTypeSet Result;
    // "Mus,Jin" includes ordinals 2 and 4, the byte 4 + 16 = 20, while "Mus, Jin" gives only 4
    // because " Jin" matches no name. PlayType needs no starting value, since the call sets it
    // whether or not it finds a match.
    for (const QString &Item : Text.split(u','))
        if (TPlayType PlayType; PlayTypeFromString(Item, PlayType))
            Result.Include(PlayType);
    return Result;
}

bool ReadPlayTypeSet(TPlayTypeSet &PlayTypes, const QString &Key, const QString &Param,
                     const QString &Value)
{
    if (!TStringTypeHelper::SameText(Key, Param))
        return false;
    // The old set is replaced, not extended: kinds that Value does not name are gone afterwards.
    PlayTypes = PlayTypeSetFromString(Value);
    return true;
}

QString PlayTypeSetToString(const TPlayTypeSet &PlayTypes)
{
    QStringList Names;
    // ptNone adds an empty name, so the set of ptNone and ptMusic becomes ",Mus", which
    // PlayTypeSetFromString turns back into the same two kinds.
    PlayTypes.ForEach([&Names](TPlayType PlayType) { Names.append(PlayTypeToString(PlayType)); });
    return Names.join(u',');
}

void WritePlayTypeSet(const TPlayTypeSet &PlayTypes, QStringList &Lines, const QString &Key)
{
    Lines.append(Key + u'=' + PlayTypeSetToString(PlayTypes));
}

void PlayTypeReportFields(QStringList &Lines, const QString &Prefix)
{
    // These names must match the ones PlayTypeReportValue compares with; a field added here
    // without a branch there would be offered to reports but never answered.
    TStringsTypeHelper::AddKeys(Lines,
                                {QStringLiteral("Name"), QStringLiteral("Color"),
                                 QStringLiteral("ColorLight"), QStringLiteral("ColorWWW"),
                                 QStringLiteral("ColorLightWWW")},
                                Prefix);
}

bool PlayTypeReportValue(TPlayType PlayType, QString VarName, QVariant &Value,
                         const QString &Prefix)
{
    using TStringTypeHelper::SameText;
    // Cuts the prefix off the local copy, which is why VarName is passed by value. With the prefix
    // "Type", the name "Type" leaves an empty text and gives the ordinal, and "Type.Color" leaves
    // "Color". Value stays untouched whenever the answer is false.
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    if (VarName.isEmpty())
        Value = static_cast<int>(PlayType);
    else if (SameText(VarName, u"Name"))
        Value = GetPlayTypeCaption(PlayType);
    else if (SameText(VarName, u"Color"))
        Value = static_cast<int>(GetPlayTypeColor(PlayType, false));
    else if (SameText(VarName, u"ColorLight"))
        Value = static_cast<int>(GetPlayTypeColor(PlayType, true));
    else if (SameText(VarName, u"ColorWWW"))
        Value = HtmlColor(GetPlayTypeColor(PlayType, false));
    else if (SameText(VarName, u"ColorLightWWW"))
        Value = HtmlColor(GetPlayTypeColor(PlayType, true));
    else
        return false;
    return true;
}

// --- TPlayTypeProp ------------------------------------------------------------

TPlayTypeProp::TPlayTypeProp(TPlayType APlayType) : PlayType(APlayType)
{
    // Raises for a value outside the enumeration, so an object cannot be constructed with such a
    // kind.
    SetID(PlayTypeToString(APlayType));
    Color = GetPlayTypeColor(APlayType, false);
}

void TPlayTypeProp::Assign(const TBasicProp &Value)
{
    TColorProp::Assign(Value);
    // A source of another class passes on only what the base class copies; the kind then stays as
    // it was.
    if (const auto *Source = dynamic_cast<const TPlayTypeProp *>(&Value))
        PlayType = Source->PlayType;
}

QString TPlayTypeProp::GetCaption() const
{
    return GetPlayTypeCaption(PlayType);
}

// --- TPlayTypeProps -------------------------------------------------------------

TPlayTypeProps::TPlayTypeProps(bool AOwnsObjects, TPlayTypeSet PlayTypes)
    : TBasicIDPropList<TPlayTypeProp>(AOwnsObjects)
{
    PlayTypes.ForEach([this, AOwnsObjects](TPlayType PlayType) {
        auto Item = std::make_unique<TPlayTypeProp>(PlayType);
        // Item still holds the object while the list takes the pointer, so an exception from Add
        // does not leak it. Ownership is settled only afterwards.
        Add(Item.get());
        // A list that does not own its items still frees the ones it made.
        if (AOwnsObjects)
            Item.release();
        else
            FMadeItems.push_back(std::move(Item));
    });
}
