/*
 * Keeps a column set in two structures that must agree: a vector for the order and a hash for
 * finding an entry by tag. Insert, Remove and Clear change both, while sorting and exchanging
 * touch the vector alone. An entry's tag must therefore not change while it is in a set.
 */
#include "framework/OVColumns.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <algorithm>

void TOVColumn::Apply(const QWidget *AOwner, TListColumn *AColumn)
{
    AColumn->Tag = Tag;
    AColumn->Caption = Caption;
    AColumn->AutoSize = AutoSize;
    AColumn->Width = ScaleByDPI(AOwner, Width);
    AColumn->Alignment = Alignment;
    // Called once, after all the fields are set.
    AColumn->Changed();
    Column = AColumn;
}

// Tag and Column are copied too. Take the entry out of its set first, unless both tags are equal.
TOVColumn *TOVColumn::Assign(const TOVColumn &AColumn)
{
    *this = AColumn;
    return this;
}

TOVColumnList::TOVColumnList(bool AOwnsObjects, const TListColumns *AOwnerColumns)
    : FOwnsObjects(AOwnsObjects), FOwnerColumns(AOwnerColumns)
{}

TOVColumnList::~TOVColumnList()
{
    Clear();
}

int TOVColumnList::IndexOf(const TOVColumn *Value) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Value);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TOVColumnList::CheckNewTag(const TOVColumn *Value) const
{
    if (FTagHash.contains(Value->Tag))
        throw EListError(QStringLiteral("Duplicates not allowed: column tag %1").arg(Value->Tag));
}

void TOVColumnList::Add(TOVColumn *Value)
{
    Insert(Count(), Value);
}

void TOVColumnList::Insert(int Index, TOVColumn *Value)
{
    // Checked before anything changes: on a duplicate the set stays as it was and the caller still
    // holds Value, even with an owning set.
    CheckNewTag(Value);
    // In a set of 3, index 9 becomes 3 and -1 becomes 0.
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Value);
    FTagHash.insert(Value->Tag, Value);
}

// Looks for the very object, not its tag; an entry that is not in the set is left alone and not
// freed.
void TOVColumnList::Remove(TOVColumn *Value)
{
    const int i = IndexOf(Value);
    if (i < 0)
        return;
    FItems.erase(FItems.begin() + i);
    FTagHash.remove(Value->Tag);
    if (FOwnsObjects)
        delete Value;
}

void TOVColumnList::Delete(int I)
{
    // at() throws std::out_of_range for a bad index, a negative one included, as the cast makes it
    // huge.
    Remove(FItems.at(static_cast<std::size_t>(I)));
}

void TOVColumnList::Clear()
{
    std::vector<TOVColumn *> items;
    // The set is already empty while its entries are being freed.
    items.swap(FItems);
    FTagHash.clear();
    if (FOwnsObjects)
        for (TOVColumn *item : items)
            delete item;
}

// VisualIndex stays with each entry; only the positions change.
void TOVColumnList::Exchange(int I, int J)
{
    std::swap(FItems.at(static_cast<std::size_t>(I)), FItems.at(static_cast<std::size_t>(J)));
}

bool TOVColumnList::IsShowingByTag(int Tag) const
{
    return FOwnerColumns && FOwnerColumns->IndexOfTag(Tag) >= 0;
}

int TOVColumnList::LastVisualIndex() const
{
    int result = -1;
    for (const TOVColumn *item : FItems)
        result = std::max(result, item->VisualIndex);
    return result;
}

int TOVColumnList::VisibleCount() const
{
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                          [](const TOVColumn *item) { return item->Visible; }));
}

void TOVColumnList::SetVisible(bool Visible)
{
    for (TOVColumn *item : FItems)
        item->Visible = Visible;
}

void TOVColumnList::SetVisualIndex(int VisualIndex)
{
    for (TOVColumn *item : FItems)
        item->VisualIndex = VisualIndex;
}

void TOVColumnList::SortColumnsByCreateIndex()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const TOVColumn *a, const TOVColumn *b) {
        if (a->CreateIndex != b->CreateIndex)
            return a->CreateIndex < b->CreateIndex;
        return a->VisualIndex < b->VisualIndex;
    });
}

void TOVColumnList::SortColumnsByVisualIndex()
{
    // Entries at -1 come first: 2, -1, 0 becomes -1, 0, 2.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TOVColumn *a, const TOVColumn *b) {
        if (a->VisualIndex != b->VisualIndex)
            return a->VisualIndex < b->VisualIndex;
        return a->Tag < b->Tag;
    });
}
