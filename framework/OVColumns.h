#pragma once
// Column sets: every column a list view can show is one entry keyed by an
// integer tag that the list's owner chooses (its cell handler receives it).
// An entry remembers its creation order, the user's order, its width at 96
// DPI, alignment, caption and visibility; the set finds entries by tag and
// orders them by creation or by the user's order.
#include "core/Exception.h"
#include "framework/ListColumns.h"

#include <QHash>
#include <QString>

#include <vector>

class QWidget;

// Raised when a set is given a second entry with a tag it already holds.
TALLYVOX_DECLARE_EXCEPTION(EListError, Exception)

class TOVColumn
{
public:
    int CreateIndex = 0;
    // Position among the shown columns; -1 when hidden or not yet placed.
    int VisualIndex = -1;
    int Tag = 0;
    // Pixels at 96 DPI.
    int Width = 0;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool Visible = true;
    // The list column this entry was last applied to (not owned).
    TListColumn *Column = nullptr;
    QString Caption;
    bool AutoSize = false;

    // Gives the list column this entry's tag, caption, auto-size flag, width scaled to the
    // DPI of AOwner and alignment, and remembers it.
    void Apply(const QWidget *AOwner, TListColumn *AColumn);
    // Copies every field of AColumn; returns this entry.
    TOVColumn *Assign(const TOVColumn &AColumn);
};

class TOVColumnList
{
public:
    // AOwnerColumns: the list columns of the list view the set belongs to (none: nullptr).
    explicit TOVColumnList(bool AOwnsObjects, const TListColumns *AOwnerColumns = nullptr);
    ~TOVColumnList();
    TOVColumnList(const TOVColumnList &) = delete;
    TOVColumnList &operator=(const TOVColumnList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TOVColumn *Items(int Index) const { return FItems[static_cast<std::size_t>(Index)]; }
    TOVColumn *operator[](int Index) const { return Items(Index); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    int IndexOf(const TOVColumn *Value) const;

    // Raises EListError (and appends nothing) when the tag is already in the set.
    void Add(TOVColumn *Value);
    // Places the entry at Index (0 .. Count); the same duplicate rule as Add.
    void Insert(int Index, TOVColumn *Value);
    // Takes the entry out of the set; frees it when the set owns it.
    void Remove(TOVColumn *Value);
    void Delete(int I);
    void Clear();
    // Exchanges the entries at two positions.
    void Exchange(int I, int J);

    TOVColumn *GetTagColumn(int Tag) const { return FTagHash.value(Tag, nullptr); }
    TOVColumn *TagColumns(int Tag) const { return GetTagColumn(Tag); }
    bool HasColumnByTag(int Tag) const { return FTagHash.contains(Tag); }
    bool HasColumnByTag(const TOVColumn *Column) const { return IndexOf(Column) >= 0; }
    bool IsEmpty() const { return FItems.empty(); }
    // Whether the bound list columns show a column with that tag (false when unbound).
    bool IsShowingByTag(int Tag) const;
    bool IsShowing(const TOVColumn *Column) const { return IsShowingByTag(Column->Tag); }
    // The highest visual index, -1 for an empty set.
    int LastVisualIndex() const;
    int VisibleCount() const;
    void SetVisible(bool Visible);
    void SetVisualIndex(int VisualIndex);
    // By creation index, ties by visual index.
    void SortColumnsByCreateIndex();
    // By visual index, ties by tag.
    void SortColumnsByVisualIndex();

private:
    void CheckNewTag(const TOVColumn *Value) const;

    bool FOwnsObjects;
    const TListColumns *FOwnerColumns;
    std::vector<TOVColumn *> FItems;
    QHash<int, TOVColumn *> FTagHash;
};
