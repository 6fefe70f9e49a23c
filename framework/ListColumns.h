#pragma once
// The columns a list view shows: caption, tag, width in pixels, alignment, the
// image of the header (the sort arrows) and whether the column takes the free
// width. The list view owns one collection and mirrors it in its header; the
// collection only records and reports changes, it draws nothing.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

class TListColumns;

class TListColumn
{
public:
    explicit TListColumn(TListColumns *Owner) : FOwner(Owner) {}

    int Tag = 0;
    QString Caption;
    // Pixels on the screen (not at 96 DPI).
    int Width = 50;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool AutoSize = false;
    // Header image of the list view's small-image list; -1 for none.
    int ImageIndex = -1;

    TListColumns *Owner() const { return FOwner; }
    // Position in the collection.
    int Index() const;
    // Tells the collection that a field changed.
    void Changed();

private:
    TListColumns *FOwner;
};

class TListColumns
{
public:
    TListColumns() = default;
    TListColumns(const TListColumns &) = delete;
    TListColumns &operator=(const TListColumns &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // The column at Index; nullptr outside the collection.
    TListColumn *Items(int Index) const;
    TListColumn *Add();
    void Delete(int Index);
    void Clear();
    // Index of the first column with that tag, -1 when none.
    int IndexOfTag(int Tag) const;
    int IndexOf(const TListColumn *Column) const;

    // Changes inside an update are reported once, when the outermost update ends.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

    // Called after every change outside an update (the owner refreshes its header).
    std::function<void()> OnChanged;

private:
    std::vector<std::unique_ptr<TListColumn>> FItems;
    int FUpdateCount = 0;
    bool FPending = false;
};
