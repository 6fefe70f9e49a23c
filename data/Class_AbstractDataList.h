#pragma once
// The root of every list of data objects: an ordered list of items of one
// element class T that owns its items (each held by a std::unique_ptr) unless
// it was made non-owning, with a file record for the list as a whole, the
// class new items are made of, a default item that never belongs to the list
// and a reversed view. Reading, writing and sorting do nothing at this level;
// the property lists give them their behaviour.
#include "core/Exception.h"
#include "data/Class_AbstractData.h"
#include "data/Class_IniParser.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// An index outside the items of a list.
TALLYVOX_DECLARE_EXCEPTION(EArgumentOutOfRangeException, Exception)

namespace DataListErrors {
[[noreturn]] void RaiseIndexError(int Index, int Count);
[[noreturn]] void RaiseInvalidCast(const QString &AClassName, const QString &ATarget);
// A list that does not own its items was handed one to own.
[[noreturn]] void RaiseNotOwner();
} // namespace DataListErrors

template <class T> class TAbstractDataList : public IIniParserList<T>
{
    static_assert(std::is_base_of_v<TAbstractData, T>, "a data list holds data objects");

public:
    // Makes the objects that NewItem hands out: T or a class derived from it.
    using TItemClass = std::function<std::unique_ptr<TAbstractData>()>;

    // Walks the items in index order as plain pointers.
    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T *const *;
        using reference = T *;

        const_iterator() = default;
        explicit const_iterator(Base It) : FIt(It) {}
        T *operator*() const { return FIt->get(); }
        const_iterator &operator++()
        {
            ++FIt;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator Old = *this;
            ++FIt;
            return Old;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        Base FIt;
    };

    explicit TAbstractDataList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects)
    {
        DataFile.Clear();
        if constexpr (!std::is_abstract_v<T>)
            FItemClass = [] { return std::unique_ptr<TAbstractData>(std::make_unique<T>()); };
    }
    TAbstractDataList(const TAbstractDataList &) = delete;
    TAbstractDataList &operator=(const TAbstractDataList &) = delete;
    ~TAbstractDataList() override
    {
        FReverseList.clear();
        FEmptyProp.reset();
        ReleaseUnowned();
    }

    // The class name that error texts show; a list class of its own answers its own.
    virtual QString ClassName() const
    {
        return QStringLiteral("TAbstractDataList<%1>").arg(T::StaticClassName());
    }

    // The list's own file record: one file for the whole list, or the folder
    // and the file mask when every item has a file of its own.
    TDataFile DataFile;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const override { return static_cast<int>(FItems.size()); }
    // The item at Index; an index outside the list raises.
    T *Items(int Index) const override
    {
        if (!IsValidIndex(Index))
            DataListErrors::RaiseIndexError(Index, Count());
        return FItems[static_cast<size_t>(Index)].get();
    }
    T *operator[](int Index) const { return Items(Index); }
    const_iterator begin() const { return const_iterator(FItems.cbegin()); }
    const_iterator end() const { return const_iterator(FItems.cend()); }
    // The position of the very object, -1 when it is not in the list.
    int IndexOf(const T *Value) const
    {
        for (size_t I = 0; I < FItems.size(); ++I)
            if (FItems[I].get() == Value)
                return static_cast<int>(I);
        return -1;
    }
    TDataFile &ListDataFile() override { return DataFile; }

    // Hands a new item to the list; the item is destroyed when the call raises
    // before the list took it.
    T *Add(std::unique_ptr<T> Value, bool DoSort = false, int Index = -1) override
    {
        if (!FOwnsObjects)
            DataListErrors::RaiseNotOwner();
        T *Raw = Value.release();
        try {
            return Add(Raw, DoSort, Index);
        } catch (...) {
            if (IndexOf(Raw) < 0)
                delete Raw;
            throw;
        }
    }
    // Inserts Value at Index, or appends it when Index is not valid, then sorts
    // when DoSort. An owning list takes the object over (it destroys it when
    // the item leaves); a non-owning list only refers to it.
    virtual T *Add(T *Value, bool DoSort = false, int Index = -1)
    {
        if (!Value)
            return nullptr;
        if (FItems.size() == FItems.capacity()) // so that nothing below allocates or throws
            FItems.reserve(std::max<size_t>(16, FItems.capacity() * 2));
        const auto Where = IsValidIndex(Index) ? FItems.begin() + Index : FItems.end();
        FItems.insert(Where, std::unique_ptr<T>(Value));
        if (DoSort)
            Sort();
        return Value;
    }
    // The item at Index, or null when Index is not valid.
    T *ByIndex(int Index) const
    {
        return IsValidIndex(Index) ? FItems[static_cast<size_t>(Index)].get() : nullptr;
    }
    void Clear() override
    {
        FReverseList.clear();
        std::vector<std::unique_ptr<T>> Old = TakeItems();
        DisposeAll(Old);
    }
    void Delete(int Index) { Remove(Index); }
    // The default item: made on first request, never part of the list.
    T *EmptyProp()
    {
        if (!FEmptyProp)
            FEmptyProp = NewItem();
        return FEmptyProp.get();
    }
    virtual void Exchange(int Index1, int Index2)
    {
        if (!IsValidIndex(Index1))
            DataListErrors::RaiseIndexError(Index1, Count());
        if (!IsValidIndex(Index2))
            DataListErrors::RaiseIndexError(Index2, Count());
        std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    }
    // Removes Value without destroying it; answers it, or null when it was
    // not in the list. When the list owned it, the caller does now.
    virtual T *Extract(T *Value)
    {
        const int Index = IndexOf(Value);
        if (Index < 0)
            return nullptr;
        FItems[static_cast<size_t>(Index)].release();
        FItems.erase(FItems.begin() + Index);
        return Value;
    }
    virtual T *GetDefault() { return EmptyProp(); }
    // Index bounded to the items, the lower bound first: an empty list gives
    // 0 for a negative index and -1 for any other.
    int GetValidIndex(int Index) const
    {
        if (Index < 0)
            return 0;
        return Index > Count() - 1 ? Count() - 1 : Index;
    }
    bool IsValidIndex(int Index) const { return Index >= 0 && Index < Count(); }
    // A new item that is not in the list; it knows the list's file record.
    std::unique_ptr<T> NewItem() override
    {
        std::unique_ptr<TAbstractData> Made = FItemClass ? FItemClass() : nullptr;
        if (!Made)
            DataListErrors::RaiseInvalidCast(QStringLiteral("nil"), T::StaticClassName());
        T *Typed = dynamic_cast<T *>(Made.get());
        if (!Typed)
            DataListErrors::RaiseInvalidCast(Made->ClassName(), T::StaticClassName());
        Made.release();
        std::unique_ptr<T> Result(Typed);
        Result->DataFile.Assign(DataFile);
        return Result;
    }
    // Removal by index goes through the virtual Remove, so the rules of the
    // derived lists hold for it too.
    void Remove(int Index) { Remove(Items(Index)); }
    // Removes the first occurrence of the very object (destroyed when owned);
    // nothing when it is not in the list.
    virtual void Remove(T *Value)
    {
        const int Index = IndexOf(Value);
        if (Index < 0)
            return;
        std::unique_ptr<T> Item = std::move(FItems[static_cast<size_t>(Index)]);
        FItems.erase(FItems.begin() + Index);
        Dispose(std::move(Item));
    }
    // All items in reverse order. The vector is the list's own and is
    // refilled by every call; the items may be removed from the list while
    // walking it.
    const std::vector<T *> &ReverseList()
    {
        FReverseList.clear();
        FReverseList.reserve(FItems.size());
        for (auto It = FItems.rbegin(); It != FItems.rend(); ++It)
            FReverseList.push_back(It->get());
        return FReverseList;
    }

    bool IsDuplicate(T *Value) override = 0;
    void OnAfterRead(const QStringList &SL) override { Q_UNUSED(SL); }
    void OnAfterWrite(QStringList &SL) override { Q_UNUSED(SL); }
    void OnBeforeRead(const QStringList &SL, bool &Loaded) override
    {
        Q_UNUSED(SL);
        Q_UNUSED(Loaded);
    }
    void OnBeforeWrite(QStringList &SL) override { Q_UNUSED(SL); }
    void OnCheckAfterRead() override {}
    void OnCheckBeforeWrite() override {}
    void Read(const QStringList &SL) override { Q_UNUSED(SL); }
    void SetDefaultIni() override {}
    virtual void Sort() {}
    virtual void Write(QStringList &SL, bool AddSection)
    {
        Q_UNUSED(SL);
        Q_UNUSED(AddSection);
    }
    virtual void WriteIDs(QStringList &SL, bool AddSection)
    {
        Q_UNUSED(SL);
        Q_UNUSED(AddSection);
    }

protected:
    std::unique_ptr<T> FEmptyProp;
    TItemClass FItemClass;

    // A derived list makes its new items of a class derived from T.
    template <class U> void SetItemClass()
    {
        static_assert(std::is_base_of_v<T, U>, "items are made of T or a class derived from it");
        FItemClass = [] { return std::unique_ptr<TAbstractData>(std::make_unique<U>()); };
    }

    // Storage for the derived layers: all items taken out (still owned by the
    // vector when the list owned them) and put back in a new order.
    std::vector<std::unique_ptr<T>> TakeItems()
    {
        FReverseList.clear();
        return std::exchange(FItems, {});
    }
    void PutItems(std::vector<std::unique_ptr<T>> Items)
    {
        for (auto &Item : Items)
            FItems.push_back(std::move(Item));
    }
    // Lets go of an item that left the list: destroyed when owned.
    void Dispose(std::unique_ptr<T> Item)
    {
        if (!FOwnsObjects)
            Item.release();
    }
    void DisposeAll(std::vector<std::unique_ptr<T>> &Items)
    {
        if (!FOwnsObjects)
            for (auto &Item : Items)
                Item.release();
        Items.clear();
    }
    // Empties the list without destroying any item.
    void ReleaseAll()
    {
        FReverseList.clear();
        for (auto &Item : FItems)
            Item.release();
        FItems.clear();
    }
    // Reorders the items by a comparison answering whether Left goes first.
    template <class Less> void SortItems(Less &&LessThan)
    {
        // A merge sort: a comparison that is not a strict weak order can only
        // give an odd order, never a walk outside the items.
        std::stable_sort(FItems.begin(), FItems.end(),
                         [&](const std::unique_ptr<T> &Left, const std::unique_ptr<T> &Right) {
                             return LessThan(Left.get(), Right.get());
                         });
    }
    // Puts the items into the order Order gives (a permutation of the indexes).
    void ApplyOrder(const std::vector<int> &Order)
    {
        std::vector<std::unique_ptr<T>> Sorted;
        Sorted.reserve(FItems.size());
        for (int Index : Order)
            Sorted.push_back(std::move(FItems[static_cast<size_t>(Index)]));
        FItems = std::move(Sorted);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
    std::vector<T *> FReverseList;
    bool FOwnsObjects;

    void ReleaseUnowned()
    {
        if (!FOwnsObjects)
            ReleaseAll();
    }
};
