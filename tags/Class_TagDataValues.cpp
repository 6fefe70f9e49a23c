/*
 * Packs the values of one tag into an order number, a set of the types held and one text block,
 * and reads or writes single texts by slot. Add gives a type the next slot; text access by type
 * then finds it through SlotOf and goes on to SlotText or SetSlotText. TTagValue forwards to the
 * same two methods through a plain pointer, so a handle works only while its owner lives. New
 * texts pass CleanText first, because a stray terminator would shift the texts behind it. Constant
 * tables supply the names, captions and value sets.
 */
#include "tags/Class_TagDataValues.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

namespace {

struct TTagTypeInfo
{
    const char *IniName;
    const char *Caption;
    quint16 Values;
};

// Indexed by the ordinal of TTagType, so the rows must stay in the order of the enum. 0x007F sets
// bits 0 to 6, Title to Comment; 0x7FFF sets all 15; 0x4093 sets bits 0, 1, 4, 7 and 14: Title,
// Artist, Genre, Composer and Fade.
constexpr std::array<TTagTypeInfo, TagTypeCount> TagTypeInfo{{
    {"ID31", "ID3 v.1", 0x007F},
    {"ID32", "ID3 v.2", 0x7FFF},
    {"OGG", "OGG", 0x7FFF},
    {"WMA", "WMA", 0x007F},
    {"FLAC", "FLAC", 0x7FFF},
    {"APE", "APE", 0x7FFF},
    {"DIG", "Digiton", 0x4093},
}};

constexpr std::array<const char *, TagValueTypeCount> TagValueNames{
    "Title",   "Artist",    "Album",    "Year",     "Genre", "Track",     "Comment", "Composer",
    "Encoder", "Publisher", "Lyricist", "Language", "Link",  "Copyright", "Fade"};

// A negative value becomes a huge size_t in the cast, so one comparison turns away ordinals on
// either side of the table. Callers answer null with an empty text or set.
const TTagTypeInfo *InfoOf(TTagType Type)
{
    const auto Index = static_cast<size_t>(Type);
    return Index < TagTypeInfo.size() ? &TagTypeInfo[Index] : nullptr;
}

const char *NameOf(TTagValueType Type)
{
    const auto Index = static_cast<size_t>(Type);
    return Index < TagValueNames.size() ? TagValueNames[Index] : nullptr;
}

constexpr QChar Terminator = QChar(0);

} // namespace

QString TTagTypeHelper::ToString(const TTagType &self)
{
    const TTagTypeInfo *Info = InfoOf(self);
    return Info ? QString::fromLatin1(Info->IniName) : QString();
}

QString TTagTypeHelper::ToCaption(const TTagType &self)
{
    const TTagTypeInfo *Info = InfoOf(self);
    return Info ? QString::fromLatin1(Info->Caption) : QString();
}

TTagValueTypes TTagTypeHelper::ValueTypes(const TTagType &self)
{
    const TTagTypeInfo *Info = InfoOf(self);
    return TTagValueTypeHelper::FromBits(Info ? Info->Values : 0);
}

QString TTagValueTypeHelper::ToString(const TTagValueType &self)
{
    const char *Name = NameOf(self);
    return Name ? QString::fromLatin1(Name) : QString();
}

QString TTagValueTypeHelper::ToCaption(const TTagValueType &self)
{
    const char *Name = NameOf(self);
    return Name ? Hooks::GetVar(QStringLiteral("Tag.") + QLatin1String(Name)) : QString();
}

quint16 TTagValueTypeHelper::ToBits(const TTagValueTypes &self)
{
    quint16 Bits = 0;
    for (int I = 0; I < TagValueTypeCount; ++I)
        if (self.Contains(static_cast<TTagValueType>(I)))
            Bits |= quint16(1u << I);
    return Bits;
}

TTagValueTypes TTagValueTypeHelper::FromBits(quint16 Bits)
{
    TTagValueTypes Types;
    for (int I = 0; I < TagValueTypeCount; ++I)
        if (Bits & (1u << I))
            Types.Include(static_cast<TTagValueType>(I));
    return Types;
}

// --- TTagValue ---------------------------------------------------------------

TTagValueType TTagValue::ValueType() const
{
    return FOwner ? FOwner->TypeAt(FSlot) : TTagValueType::tvTitle;
}

QString TTagValue::Text() const
{
    return FOwner ? FOwner->SlotText(FSlot) : QString();
}

void TTagValue::SetText(const QString &Value)
{
    if (FOwner)
        FOwner->SetSlotText(FSlot, CleanText(Value));
}

// A null source blanks this text, and its missing controls replace the ones held here.
void TTagValue::Assign(const TTagValue &Value)
{
    SetText(Value.Text());
    SetEditors(Value.Edit(), Value.Label());
}

QObject *TTagValue::Edit() const
{
    return FOwner && FOwner->FEditors ? FOwner->FEditors->Edit[size_t(FSlot)].data() : nullptr;
}

QObject *TTagValue::Label() const
{
    return FOwner && FOwner->FEditors ? FOwner->FEditors->Label[size_t(FSlot)].data() : nullptr;
}

void TTagValue::SetEditors(QObject *AEdit, QObject *ALabel)
{
    // Clearing the controls of a tag that has none must not allocate the editor block.
    if (!FOwner || (!AEdit && !ALabel && !FOwner->FEditors))
        return;
    TTagValues::TEditors &Editors = FOwner->Editors();
    Editors.Edit[size_t(FSlot)] = AEdit;
    Editors.Label[size_t(FSlot)] = ALabel;
}

QString TTagValue::CleanText(const QString &Value)
{
    if (!Value.contains(Terminator))
        return TStringTypeHelper::Trim(Value);
    QString Text = Value;
    // NULs go before the trim, so that a blank in front of a trailing NUL is trimmed too.
    Text.remove(Terminator);
    return TStringTypeHelper::Trim(Text);
}

// --- TTagValues --------------------------------------------------------------

TTagValue TTagValues::Add(TTagValueType AValueType)
{
    const auto Ordinal = static_cast<unsigned>(AValueType);
    if (Ordinal >= unsigned(TagValueTypeCount))
        throw Exception(QStringLiteral("TTagValues: no tag value of type %1").arg(Ordinal));
    if (FTypes.Contains(AValueType))
        throw Exception(QStringLiteral("TTagValues: the tag already holds the value ") +
                        TTagValueTypeHelper::ToString(AValueType));
    // Each ordinal takes the four bits above the earlier ones: adding 0, 1, 4, 7 and 14 in turn
    // gives 0xE7410. Fifteen values need 60 of the 64 bits. FBlock needs no change, as a slot
    // without text reads as empty.
    FOrder |= quint64(Ordinal) << (4 * FCount);
    FTypes.Include(AValueType);
    return TTagValue(this, FCount++);
}

void TTagValues::AddTypes(const TTagValueTypes &Types)
{
    for (int I = 0; I < TagValueTypeCount; ++I)
        if (Types.Contains(static_cast<TTagValueType>(I)))
            Add(static_cast<TTagValueType>(I));
}

void TTagValues::AssignCopy(const TTagValues &AValues)
{
    if (&AValues == this)
        return;
    FOrder = AValues.FOrder;
    FTypes = AValues.FTypes;
    FCount = AValues.FCount;
    FBlock = AValues.FBlock;
    // The copy gets its own block of pointers, but both tags then point at the same controls.
    FEditors = AValues.FEditors ? std::make_unique<TEditors>(*AValues.FEditors) : nullptr;
}

void TTagValues::CleanValues()
{
    FBlock.clear();
}

void TTagValues::Clear()
{
    FOrder = 0;
    FTypes = TTagValueTypes();
    FCount = 0;
    FBlock.clear();
    FEditors.reset();
}

TTagValueType TTagValues::TypeAt(int Index) const
{
    if (Index < 0 || Index >= FCount)
        throw Exception(
            QStringLiteral("TTagValues: index %1 outside 0..%2").arg(Index).arg(FCount - 1));
    return static_cast<TTagValueType>((FOrder >> (4 * Index)) & 0xF);
}

TTagValue TTagValues::GetTagValue(TTagValueType ValueType)
{
    const int Slot = SlotOf(ValueType);
    return Slot < 0 ? TTagValue() : TTagValue(this, Slot);
}

QString TTagValues::Text(TTagValueType ValueType) const
{
    const int Slot = SlotOf(ValueType);
    return Slot < 0 ? QString() : SlotText(Slot);
}

void TTagValues::SetText(TTagValueType ValueType, const QString &Value)
{
    const int Slot = SlotOf(ValueType);
    if (Slot >= 0)
        SetSlotText(Slot, TTagValue::CleanText(Value));
}

int TTagValues::SlotOf(TTagValueType ValueType) const
{
    const auto Ordinal = static_cast<unsigned>(ValueType);
    if (Ordinal >= unsigned(TagValueTypeCount) || !FTypes.Contains(ValueType))
        return -1;
    // The search stops at FCount because unused slots hold 0, which is also the ordinal of
    // tvTitle.
    for (int Slot = 0; Slot < FCount; ++Slot)
        if (((FOrder >> (4 * Slot)) & 0xF) == Ordinal)
            return Slot;
    return -1;
}

// Skips one terminator per earlier slot. With "A", NUL, NUL, "B", NUL, slot 1 is empty, slot 2
// starts at position 3 and gives "B", and slot 3 finds no terminator and reads as empty.
QString TTagValues::SlotText(int Slot) const
{
    qsizetype Start = 0;
    for (int I = 0; I < Slot; ++I) {
        const qsizetype End = FBlock.indexOf(Terminator, Start);
        if (End < 0)
            return QString();
        Start = End + 1;
    }
    const qsizetype End = FBlock.indexOf(Terminator, Start);
    return End < 0 ? QString() : FBlock.mid(Start, End - Start);
}

void TTagValues::SetSlotText(int Slot, const QString &Clean)
{
    // Cut the block into its texts, replace one, join again without the
    // empty texts at the end.
    QStringList Texts = FBlock.split(Terminator);
    // The piece behind the last terminator is no value; for an empty block it is the only piece,
    // which leaves no texts.
    Texts.removeLast();
    while (Texts.size() <= Slot)
        Texts.append(QString());
    if (Texts[Slot] == Clean)
        return;
    Texts[Slot] = Clean;
    // Setting "C" in slot 2 of "A", NUL gives "A", NUL, NUL, "C", NUL; clearing it again drops
    // both empty texts and leaves "A", NUL.
    while (!Texts.isEmpty() && Texts.last().isEmpty())
        Texts.removeLast();
    QString Block;
    for (const QString &Text : Texts)
        Block += Text + Terminator;
    Block.squeeze();
    FBlock = Block;
}

TTagValues::TEditors &TTagValues::Editors()
{
    if (!FEditors)
        FEditors = std::make_unique<TEditors>();
    return *FEditors;
}
