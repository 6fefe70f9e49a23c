/*
 * Keeps an owned, ordered list of columns and reports changes through OnChanged. Every change ends
 * in TListColumns::Changed, which either calls back at once or, inside an update, only notes that
 * a report is due.
 */
#include "framework/ListColumns.h"

int TListColumn::Index() const
{
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void TListColumn::Changed()
{
    if (FOwner)
        FOwner->Changed();
}

TListColumn *TListColumns::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[static_cast<std::size_t>(Index)].get();
}

TListColumn *TListColumns::Add()
{
    FItems.push_back(std::make_unique<TListColumn>(this));
    Changed();
    return FItems.back().get();
}

// Destroys the column, so pointers obtained from Items or Add become invalid; an index outside the
// list does nothing and reports nothing.
void TListColumns::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TListColumns::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

int TListColumns::IndexOfTag(int Tag) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)]->Tag == Tag)
            return i;
    return -1;
}

int TListColumns::IndexOf(const TListColumn *Column) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == Column)
            return i;
    return -1;
}

// Only the outermost end reports: two BeginUpdate calls, three Add calls and two EndUpdate calls
// give one OnChanged. An EndUpdate without a matching begin is ignored.
void TListColumns::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending)
        Changed();
}

void TListColumns::Changed()
{
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    // Reset before the callback, so a change made inside OnChanged starts from a clear flag.
    FPending = false;
    if (OnChanged)
        OnChanged();
}
