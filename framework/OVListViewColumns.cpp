// A list view's columns: the column set applied to the list columns and read
// back, automatic widths, sorting by the clicked column, and the column layout
// kept in a section of a settings file.
#include "framework/OVColumnsForm.h"
#include "framework/OVListView.h"
#include "framework/OVListViewModel.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QHeaderView>

#include <algorithm>

// --- Header
// -------------------------------------------------------------------------------------------

void TOVListView::ColumnsChanged()
{
    // The resizes below make the header report each new section size to HeaderSectionResized.
    // While this flag is set that handler ignores them, so column widths are not overwritten by
    // the header's own adjustments.
    FSyncingHeader = true;
    // The model goes first, because the header has sections only for columns the model reports.
    FModel->ColumnsChanged(FListColumns.Count());
    QHeaderView *head = header();
    // The model keeps one column even for an empty list, and that placeholder section must not
    // show.
    head->setSectionHidden(0, FListColumns.Count() == 0);
    for (int i = 0; i < FListColumns.Count(); ++i) {
        const TListColumn *column = FListColumns.Items(i);
        head->setSectionResizeMode(i, column->AutoSize ? QHeaderView::Stretch
                                                       : QHeaderView::Interactive);
        // A stretched section takes its width from the space left over, so only the others get
        // their stored width.
        if (!column->AutoSize)
            head->resizeSection(i, std::max(0, column->Width));
    }
    FSyncingHeader = false;
    head->viewport()->update();
    viewport()->update();
}

void TOVListView::HeaderSectionResized(int LogicalIndex, int OldSize, int NewSize)
{
    Q_UNUSED(OldSize);
    // The placeholder section has no list column, hence the null check.
    if (TListColumn *column = FListColumns.Items(LogicalIndex); column && !FSyncingHeader)
        column->Width = NewSize;
}

// --- Sorting
// --------------------------------------------------------------------------------------------

void TOVListView::HeaderSectionClicked(int LogicalIndex)
{
    TListColumn *column = FListColumns.Items(LogicalIndex);
    if (!column)
        return;
    if (FSortEnabled) {
        // Clicks cycle through states. With tag 3 ascending as the default, clicks on column 5
        // give 5 ascending, 5 descending, then 3 ascending again. Without a default the third
        // click returns to 5 ascending.
        if (column->Tag != FSortTag) {
            FSortTag = column->Tag;
            FSortUp = true;
        } else if (FSortUp) {
            FSortUp = false;
        } else if (FSortHasDefault) {
            FSortUp = FSortUpDefault;
            FSortTag = FSortTagDefault;
        } else {
            FSortUp = true;
        }
        Sort();
    }
    // Called after sorting, so the handler sees the new sort state; it runs even when sorting is
    // off.
    if (OnColumnClick)
        OnColumnClick(this, column);
}

TListColumn *TOVListView::ColumnOfTag(int Tag) const
{
    // Relies on the entry's VisualIndex being the position of its list column, which UpdateColumns
    // and ReadColumns establish.
    const TOVColumn *entry = FOVColumns.GetTagColumn(Tag);
    return entry ? FListColumns.Items(entry->VisualIndex) : nullptr;
}

void TOVListView::Sort()
{
    FListColumns.BeginUpdate();
    // Every arrow is cleared first, so at most one column carries one afterwards.
    for (int i = 0; i < FListColumns.Count(); ++i)
        FListColumns.Items(i)->ImageIndex = -1;
    TListColumn *column = ColumnOfTag(FSortTag);
    if (FSortEnabled && column)
        column->ImageIndex = FSortUp ? 1 : 0;
    FListColumns.Changed();
    FListColumns.EndUpdate();
    // The sort tag may belong to a column that is not showing. The owner is still asked to sort,
    // and then receives nullptr as the column.
    if (FSortEnabled && FSortTag >= 0 && OnColumnSort)
        OnColumnSort(this, column, FSortUp);
}

void TOVListView::SetSortEnabled(bool Value)
{
    FSortEnabled = Value;
    // Sorting needs header clicks, so switching it on enables them. Switching it off leaves them
    // as they were, since OnColumnClick may still depend on them.
    SetColumnClick(Value || ColumnClick());
    Sort();
}

void TOVListView::SetSortTag(int Value)
{
    FSortTag = Value;
    Sort();
}

void TOVListView::SetSortUp(bool Value)
{
    FSortUp = Value;
    Sort();
}

void TOVListView::SetSortTagDefault(int Value)
{
    FSortTagDefault = Value;
    // The default becomes the current sort tag only while none has been chosen.
    if (FSortTag == -1)
        FSortTag = Value;
    Sort();
}

void TOVListView::SetSortUpDefault(bool Value)
{
    // The current direction stays; the default direction is used when a header click returns to
    // the default sort.
    FSortUpDefault = Value;
    Sort();
}

// --- The column set
// -----------------------------------------------------------------------------------

TOVColumn *TOVListView::CreateColumn(int Tag, int Width, TAlignment Align, bool Visible,
                                     const QString &Caption, bool AutoSize, int VisualIndex)
{
    if (TOVColumn *existing = FOVColumns.GetTagColumn(Tag)) {
        // A repeated creation refreshes the caption (a language change); the default entry
        // follows so that a reset never brings back a caption of the former language.
        existing->Caption = Caption;
        if (TOVColumn *original = OVDefaultColumns.GetTagColumn(Tag))
            original->Caption = Caption;
        return existing;
    }
    auto *column = new TOVColumn;
    column->Tag = Tag;
    column->Width = Width;
    column->Alignment = Align;
    column->Visible = Visible;
    column->Caption = Caption;
    column->AutoSize = AutoSize;
    // Taken before the entry is added, so the first column created gets 0.
    column->CreateIndex = FOVColumns.Count();
    // Hidden entries have no place. A visible one without a given index goes behind the last:
    // after indexes 0 and 1 it gets 2.
    if (!Visible)
        column->VisualIndex = -1;
    else if (VisualIndex == -1)
        column->VisualIndex = FOVColumns.LastVisualIndex() + 1;
    else
        column->VisualIndex = VisualIndex;
    FOVColumns.Add(column);
    OVDefaultColumns.Add(new TOVColumn(*column));
    return column;
}

void TOVListView::UpdateColumns()
{
    // An empty set leaves the existing list columns alone instead of deleting them all.
    if (FOVColumns.IsEmpty())
        return;
    FListColumns.BeginUpdate();
    const int visible = FOVColumns.VisibleCount();
    // List columns are reused and only their number is adjusted, from the end: with five columns
    // and three visible entries, columns 4 and 3 go.
    while (FListColumns.Count() > visible)
        FListColumns.Delete(FListColumns.Count() - 1);
    while (FListColumns.Count() < visible)
        FListColumns.Add();
    // Must precede the loop, which gives the n-th visible entry to the n-th list column.
    FOVColumns.SortColumnsByVisualIndex();
    int i = 0;
    for (TOVColumn *entry : FOVColumns)
        if (entry->Visible)
            entry->Apply(this, FListColumns.Items(i++));
    FListColumns.EndUpdate();
    // A reused list column may now show another tag, so the arrow has to be placed again.
    Sort();
}

void TOVListView::ReadColumns(bool OriginalWidth)
{
    if (FOVColumns.IsEmpty())
        return;
    // Entries without a list column keep this -1; the loop numbers only those on display.
    FOVColumns.SetVisualIndex(-1);
    for (int i = 0; i < FListColumns.Count(); ++i) {
        const TListColumn *column = FListColumns.Items(i);
        if (TOVColumn *entry = FOVColumns.GetTagColumn(column->Tag)) {
            entry->VisualIndex = i;
            // Widths are stored in the set without DPI scaling, so they hold on a screen of
            // another resolution.
            entry->Width = UnscaleByDPI(this, OriginalWidth ? GetColumnWidth(i) : column->Width);
        }
    }
}

void TOVListView::ModifyColumns()
{
    // The dialog has to start from the widths and order now on screen. If it is cancelled, the
    // list columns are not rebuilt.
    ReadColumns(true);
    if (TColumnsForm::Execute(this))
        UpdateColumns();
}

void TOVListView::ClearOVColumns()
{
    FOVColumns.Clear();
    OVDefaultColumns.Clear();
}

void TOVListView::SetColumnCaption(int Tag, const QString &Caption)
{
    if (TOVColumn *entry = FOVColumns.GetTagColumn(Tag))
        entry->Caption = Caption;
}

bool TOVListView::ColumnVisible(int ATag) const
{
    return FOVColumns.IsShowingByTag(ATag);
}

void TOVListView::SetColumnVisible(int ATag, bool Value)
{
    TOVColumn *entry = FOVColumns.GetTagColumn(ATag);
    // Leaving early when nothing changes keeps a column that already shows in its place.
    if (!entry || entry->Visible == Value)
        return;
    entry->Visible = Value;
    // A column shown again goes to the end, not back to its former position.
    entry->VisualIndex = FOVColumns.LastVisualIndex() + 1;
    UpdateColumns();
}

