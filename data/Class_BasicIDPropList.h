#pragma once
// The list of objects that carry an identifier: beside the list it keeps a
// dictionary from identifier to item, so that finding an item by its ID never
// walks the list; it refuses a second item with an identifier already present,
// drops later duplicates after every read and sorts by identifier unless told
// otherwise. Items with an empty identifier are neither tested nor looked up.
#include "core/Color_Functions.h"
#include "data/Class_BasicPropList.h"

#include <QHash>

namespace IDPropListDetail {
// The dictionary key of an identifier: itself, or with only A to Z lowered.
TDataID HashKey(const TDataID &ID, bool CaseSensitive);
// Ordinal comparison of the UTF-16 characters.
int CompareIDs(const TDataID &Left, const TDataID &Right);
// EPropDuplicateError with the language text of "DuplicateValue".
[[noreturn]] void RaiseDuplicate(const TDataID &ID);
// A colour of the colour walk that differs from every taken colour, if one
// comes up within a few draws.
TColor RandomColor(const std::function<bool(TColor)> &IsTaken);
} // namespace IDPropListDetail

template <class T> class TBasicIDPropList : public TBasicPropList<T>, public IIDPropList
{
    static_assert(std::is_base_of_v<TBasicIDProp, T>, "an ID list holds identified objects");
    using Base = TBasicPropList<T>;

public:
    explicit TBasicIDPropList(bool AOwnsObjects = true) : Base(AOwnsObjects)
    {
        FIDComparer = [](T *Left, T *Right) {
            return IDPropListDetail::CompareIDs(Left->ID(), Right->ID());
        };
        this->SetOnCompare(FIDComparer);
    }
    ~TBasicIDPropList() override { this->CloseRuns(); }

    QString ClassName() const override
    {
        return QStringLiteral("TBasicIDPropList<%1>").arg(T::StaticClassName());
    }

    // Whether the list keeps the dictionary up to date and refuses duplicates.
    bool UseIDHash = true;

    // With false, identifiers that differ only in the case of A to Z are the
    // same key. Keys already recorded change at the next UpdateHash.
    bool CaseSensitiveHash() const { return FCaseSensitiveHash; }
    void SetCaseSensitiveHash(bool Value) { FCaseSensitiveHash = Value; }

    using Base::Add;
    using Base::Remove;
    // Refuses a non-empty identifier the list already holds (EPropDuplicateError;
    // Value stays the caller's) and records the item under its identifier.
    T *Add(T *Value, bool DoSort = false, int Index = -1) override
    {
        if (!Value)
            return nullptr;
        const TDataID ID = Value->ID();
        const bool Hashed = UseIDHash && !ID.isEmpty();
        if (Hashed && HasID(ID))
            IDPropListDetail::RaiseDuplicate(ID);
        Base::Add(Value, false, Index);
        if (Hashed)
            FIDHash.insert(Key(ID), Value);
        if (DoSort)
            this->Sort();
        return Value;
    }
    bool HasID(const TDataID &ID) const override
    {
        return !ID.isEmpty() && FIDHash.contains(Key(ID));
    }
    // The item with the identifier; otherwise the default item when NotNull, else null.
    virtual T *FindByID(const TDataID &ID, bool NotNull = false)
    {
        if (HasID(ID))
            return FIDHash.value(Key(ID));
        return NotNull ? this->GetDefault() : nullptr;
    }
    TBasicIDProp *PropByID(const TDataID &ID) override { return FindByID(ID, false); }
    int IndexOfID(const TDataID &ID) const override
    {
        return HasID(ID) ? this->IndexOf(FIDHash.value(Key(ID))) : -1;
    }
    // Index 0 answers the default item, not the first item; so does any index
    // outside 1 .. Count-1.
    T *FindByIndex(int Index)
    {
        return Index >= 1 && Index <= this->Count() - 1 ? this->Items(Index) : this->GetDefault();
    }
    bool IsDuplicate(T *Value) override { return HasID(Value->ID()); }
    void Remove(T *Value) override
    {
        if (!this->AllowEmpty() && this->Count() == 1)
            return;
        if (Value)
            Unhash(Value);
        Base::Remove(Value);
    }
    // Removes the item with the identifier; answers whether there was one.
    bool Remove(const TDataID &ID)
    {
        const bool Had = HasID(ID);
        if (Had)
            Remove(FindByID(ID, false));
        return Had;
    }
    T *Extract(T *Value) override
    {
        if (Value && this->IndexOf(Value) >= 0)
            Unhash(Value);
        return Base::Extract(Value);
    }
    void ExtractAll() override
    {
        Base::ExtractAll();
        FIDHash.clear();
    }
    void Clear() override
    {
        FIDHash.clear();
        Base::Clear();
    }
    void Assign(const TBasicPropList<T> &List, bool Copy) override;
    // Rebuilds the dictionary and drops later duplicates: of every key (the
    // empty identifier included) the first item stays.
    void UpdateHash() override;
    void DisableHash() { UseIDHash = false; }
    void EnableHash() { UseIDHash = true; }

    // While a text is read the dictionary is off; afterwards it is rebuilt,
    // which drops the later duplicates of the text.
    void OnBeforeRead(const QStringList &SL, bool &Loaded) override
    {
        DisableHash();
        Base::OnBeforeRead(SL, Loaded);
    }
    void OnAfterRead(const QStringList &SL) override
    {
        Base::OnAfterRead(SL);
        UpdateHash();
    }
    // A folder load that ends without its after-read hook (nothing changed,
    // loaded by the hook, or an exception) rebuilds the dictionary too.
    bool LoadFromFolder(const QString &AFolder, bool Recurse, bool Append) override
    {
        bool Changed = false;
        try {
            Changed = Base::LoadFromFolder(AFolder, Recurse, Append);
        } catch (...) {
            UpdateHash();
            throw;
        }
        if (!UseIDHash)
            UpdateHash();
        return Changed;
    }
    // Each item writes only its identifier line.
    void WriteIDs(QStringList &AStrings, bool AddSection) override
    {
        this->Ini.ListSaveToStrings(AStrings, AddSection, true);
    }
    void SortByID() { this->Sort(FIDComparer); }
    // The identifiers in list order joined by Delimeter.
    QString GetIDList(const QString &Delimeter) const override
    {
        QString Result;
        for (T *Item : *this) {
            if (!Result.isEmpty())
                Result += Delimeter;
            Result += Item->ID();
        }
        return Result;
    }
    // Refills the list with the items of Values named by an identifier text,
    // in the order of the text. The list must not own its items.
    void ReRead(const QStringList &AStrings, TBasicIDPropList<T> &Values);
    // Sets the identifier of the item with FromID. The dictionary keeps the
    // old key until UpdateHash, which the caller runs after a rename.
    bool ReplaceID(const TDataID &FromID, const TDataID &ToID)
    {
        T *Item = FindByID(FromID, false);
        if (!Item)
            return false;
        Item->SetID(ToID);
        return true;
    }
    // A colour for a new item that differs from the colours of all items.
    TColor RandomColor()
    {
        return IDPropListDetail::RandomColor([this](TColor Color) {
            for (T *Item : *this)
                if (ColorUtil().SameColor(Item->Color, Color, 15))
                    return true;
            return false;
        });
    }
    void RandomizeColors()
    {
        for (T *Item : *this)
            Item->Color = RandomColor();
    }
    IPropList *AsList() override { return Base::AsList(); }

private:
    bool FCaseSensitiveHash = true;
    typename Base::TComparison FIDComparer;
    QHash<TDataID, T *> FIDHash;

    TDataID Key(const TDataID &ID) const
    {
        return IDPropListDetail::HashKey(ID, FCaseSensitiveHash);
    }
    // Drops the dictionary entry of the very object, wherever its identifier
    // has gone since it was recorded; an entry of another object stays.
    void Unhash(T *Value)
    {
        const auto It = FIDHash.find(Key(Value->ID()));
        if (It != FIDHash.end() && It.value() == Value) {
            FIDHash.erase(It);
            return;
        }
        FIDHash.removeIf([Value](const auto &Entry) { return Entry.value() == Value; });
    }
};

// The untyped list of identified objects handed to shared code.
class TIDPropList : public TBasicIDPropList<TBasicIDProp>
{
public:
    using TBasicIDPropList<TBasicIDProp>::TBasicIDPropList;
};

// --- implementation ----------------------------------------------------------

template <class T> void TBasicIDPropList<T>::Assign(const TBasicPropList<T> &List, bool Copy)
{
    const bool WasHashed = UseIDHash;
    UseIDHash = false;
    try {
        Base::Assign(List, Copy);
    } catch (...) {
        if (WasHashed)
            UpdateHash();
        throw;
    }
    if (WasHashed)
        UpdateHash();
}

template <class T> void TBasicIDPropList<T>::UpdateHash()
{
    FIDHash.clear();
    UseIDHash = false;
    std::vector<std::unique_ptr<T>> Items = this->TakeItems();
    std::vector<std::unique_ptr<T>> Kept;
    Kept.reserve(Items.size());
    size_t I = 0;
    try {
        for (; I < Items.size(); ++I) {
            const TDataID ItemKey = Key(Items[I]->ID());
            if (FIDHash.contains(ItemKey)) {
                this->Dispose(std::move(Items[I]));
                continue;
            }
            FIDHash.insert(ItemKey, Items[I].get());
            Kept.push_back(std::move(Items[I]));
        }
    } catch (...) {
        for (; I < Items.size(); ++I)
            Kept.push_back(std::move(Items[I]));
        this->PutItems(std::move(Kept));
        UseIDHash = true;
        throw;
    }
    this->PutItems(std::move(Kept));
    UseIDHash = true;
}

template <class T>
void TBasicIDPropList<T>::ReRead(const QStringList &AStrings, TBasicIDPropList<T> &Values)
{
    if (this->OwnsObjects())
        throw Exception(QStringLiteral("ReRead needs a list that does not own its items"));
    this->Clear();
    TBasicIDPropList<T> Named(true);
    Named.Read(AStrings);
    for (T *Item : Named)
        if (T *Value = Values.FindByID(Item->ID(), false); Value && !HasID(Value->ID()))
            Add(Value, false, -1);
}
