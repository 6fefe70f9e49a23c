#pragma once
// The vocabulary of the tag model: the tag formats, the values a tag may
// carry, and the values of one tag.
//
// A year's archive keeps a tag set on every item (hundreds of thousands of
// tags), so the values of one tag live in one text block: the texts of its
// values in order, each ended by a NUL character (a value text never holds
// one), trailing empty values left out. A tag whose values are all empty
// allocates nothing.
#include "core/Sets.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

enum class TTagType
{
    tagID31,
    tagID32,
    tagOgg,
    tagWMA,
    tagFlac,
    tagAPE,
    tagDigiton
};
inline constexpr int TagTypeCount = 7;

enum class TTagValueType
{
    tvTitle,
    tvArtist,
    tvAlbum,
    tvYear,
    tvGenre,
    tvTrack,
    tvComment,
    tvComposer,
    tvEncoder,
    tvProducer,
    tvLyricist,
    tvLanguage,
    tvLink,
    tvCopyright,
    tvFade
};
inline constexpr int TagValueTypeCount = 15;

using TTagValueTypes = TSet<TTagValueType, 16>;

namespace TTagTypeHelper {
// The stored name, the key prefix after "Tag_" ("ID32").
QString ToString(const TTagType &self);
// The editor tab's caption ("ID3 v.2"), the same in every language.
QString ToCaption(const TTagType &self);
// The values the format carries.
TTagValueTypes ValueTypes(const TTagType &self);
} // namespace TTagTypeHelper

namespace TTagValueTypeHelper {
// The name in stored keys and report variables ("Publisher" for tvProducer).
QString ToString(const TTagValueType &self);
// The label in the interface language (the language key "Tag." + name).
QString ToCaption(const TTagValueType &self);
// The set as its 16 bits, bit n for value n.
quint16 ToBits(const TTagValueTypes &self);
TTagValueTypes FromBits(quint16 Bits);
} // namespace TTagValueTypeHelper

class TTagValues;

// One value of one tag: a handle on its slot in the tag's values. A null
// handle (no such value) answers empty texts and ignores writes.
class TTagValue
{
public:
    TTagValue() = default;

    explicit operator bool() const { return FOwner != nullptr; }
    TTagValueType ValueType() const;
    QString Text() const;
    // NUL characters dropped, then leading and trailing blanks and control
    // characters trimmed: every path into a tag value goes through here.
    void SetText(const QString &Value);
    void Clear() { SetText(QString()); }
    // Text and editors of the other value (its type stays this one's).
    void Assign(const TTagValue &Value);

    // The editor controls of the value in its tag's editor tab; not owned.
    QObject *Edit() const;
    QObject *Label() const;
    void SetEditors(QObject *AEdit, QObject *ALabel);

    // The text as the setter stores it.
    static QString CleanText(const QString &Value);

private:
    friend class TTagValues;
    TTagValue(TTagValues *AOwner, int ASlot) : FOwner(AOwner), FSlot(ASlot) {}

    TTagValues *FOwner = nullptr;
    int FSlot = -1;
};

// The values of one tag, at most one per type, in the order they were added.
class TTagValues
{
public:
    TTagValues() = default;
    TTagValues(const TTagValues &) = delete;
    TTagValues &operator=(const TTagValues &) = delete;

    // Appends an empty value of the type; a second value of a type raises.
    TTagValue Add(TTagValueType AValueType);
    // Appends every type of the set in enumeration order.
    void AddTypes(const TTagValueTypes &Types);
    // Becomes a copy of the source: its types in its order, with their texts
    // and editors.
    void AssignCopy(const TTagValues &AValues);
    // Every text empty; the values stay.
    void CleanValues();
    // No values.
    void Clear();

    int Count() const { return FCount; }
    TTagValueType TypeAt(int Index) const;
    TTagValue At(int Index) { return TTagValue(this, Index); }
    bool Has(TTagValueType ValueType) const { return SlotOf(ValueType) >= 0; }
    // The value of the type, a null handle when there is none.
    TTagValue GetTagValue(TTagValueType ValueType);
    TTagValueTypes Types() const { return FTypes; }

    // Empty when the type is not held.
    QString Text(TTagValueType ValueType) const;
    // Cleaned by the text setter; nothing when the type is not held.
    void SetText(TTagValueType ValueType, const QString &Value);
    bool IsEmpty() const { return FBlock.isEmpty(); }

private:
    friend class TTagValue;
    struct TEditors
    {
        std::array<QPointer<QObject>, TagValueTypeCount> Edit;
        std::array<QPointer<QObject>, TagValueTypeCount> Label;
    };

    // Slot order: four bits per slot, the type's ordinal.
    quint64 FOrder = 0;
    TTagValueTypes FTypes;
    quint8 FCount = 0;
    QString FBlock;
    // Only while an editor tab shows the tag.
    std::unique_ptr<TEditors> FEditors;

    int SlotOf(TTagValueType ValueType) const;
    QString SlotText(int Slot) const;
    void SetSlotText(int Slot, const QString &Clean);
    TEditors &Editors();
};
