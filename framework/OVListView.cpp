/*
 * Shows rows and columns in a flat Qt tree view whose cell texts come from the owner through
 * OnCellData. The model holds the row count, and the selection lives in Qt's selection model:
 * SelectRows changes it, and SelectedRanges reads it back as sorted row ranges on which counting,
 * storing and moving rest. Moving rows asks the owner, through OnSwap, to exchange neighbouring
 * entries, after which the selection is set on the new places. A mouse press chooses a drag mode
 * that later moves follow until release, while drags between lists are decided by OnDragOver and
 * carried out by OnDragDrop.
 */
#include "framework/OVListView.h"

#include "core/Key_Functions.h"
#include "core/Thread_Functions.h"
#include "framework/OVListViewModel.h"
#include "framework/OVPopupMenu.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QDrag>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Qt's header cuts a caption wider than its section at the section's edges
// (a right-aligned one loses its start); narrow columns under long captions
// are common here, so the caption ends with "…" instead.
class TElidingHeaderStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget) const override
    {
        const auto *Header = qstyleoption_cast<const QStyleOptionHeader *>(Option);
        if (Element != CE_HeaderLabel || !Header) {
            QProxyStyle::drawControl(Element, Option, Painter, Widget);
            return;
        }
        // The option arrives const, so the shortened caption goes into a copy. With a margin of 4,
        // a label 60 wide may use 68 pixels; an icon of 16 takes itself and one margin off,
        // leaving 48.
        QStyleOptionHeader Copy(*Header);
        // The label may use the section's margins: a caption that fits there stays whole.
        int Width = Copy.rect.width() + 2 * pixelMetric(PM_HeaderMargin, Option, Widget);
        if (!Copy.icon.isNull())
            Width -= pixelMetric(PM_SmallIconSize, Option, Widget) +
                     pixelMetric(PM_HeaderMargin, Option, Widget);
        Copy.text = Copy.fontMetrics.elidedText(Copy.text, Qt::ElideRight, std::max(Width, 0));
        QProxyStyle::drawControl(Element, &Copy, Painter, Widget);
    }
};

// The mime type of rows dragged between list views; the data travels as the source widget.
const QString RowsMimeType = QStringLiteral("application/x-tallyvox-listview-rows");

// A triangle of 7, 5, 3 and 1 pixels on rows 3 to 6, centred on column 4 (down), or the
// same upside down (up), on a transparent 10 by 10 square scaled to Size.
QPixmap SortArrow(bool Up, int Size)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int line = 0; line < 4; ++line) {
        const int half = Up ? line : 3 - line;
        for (int x = 4 - half; x <= 4 + half; ++x)
            image.setPixel(x, 3 + line, qRgb(0, 0, 0));
    }
    return QPixmap::fromImage(
        image.scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// Drops the keypad and group-switch flags, so that callers can compare the result with == against
// an exact combination of keys.
Qt::KeyboardModifiers ShiftState(const QInputEvent *Event)
{
    return Event->modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// --- TOVCellParams
// --------------------------------------------------------------------------------

namespace {

// Slot by slot written out: as a loop or a fill the compiler makes string
// instructions of it, which cost more than the rest of a list's cell request.
template <std::size_t... Slot>
void ClearSlots(TOVCellParams &Params, std::index_sequence<Slot...>)
{
    ((Params.ImageIndex[Slot] = -1), ...);
    ((Params.ImageList[Slot] = nullptr), ...);
    ((Params.Image[Slot] = nullptr), ...);
}

} // namespace

// Run before a cell is requested, so that a handler need set just what differs from the defaults
// and nothing of the previous cell shows through. Without a list the font style is plain.
void TOVCellParams::Clear(const TOVListView *AListView)
{
    Text.clear();
    BGColor = clWindow;
    FontColor = clWindowText;
    FontStyle = AListView ? AListView->ListFontStyle() : TFontStyles();
    FontSize = 0;
    Selected = false;
    BoxWidth = 0;
    BoxColor = clNone;
    ClearSlots(*this, std::make_index_sequence<ImageSlots>());
}

// --- Construction and properties
// ---------------------------------------------------------------------

TOVListView::TOVListView(QWidget *Parent) : QTreeView(Parent)
{
    FModel = new TOVListModel(this);
    setModel(FModel);
    setItemDelegate(new TOVListViewDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Lets Qt take the height of one row for the others; ItemHeight and VisibleRowCount measure a
    // single row and depend on this.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *HeaderStyle = new TElidingHeaderStyle;
    // A widget does not take ownership of a style given to setStyle, so the header is made its
    // parent and deletes it.
    HeaderStyle->setParent(header());
    header()->setStyle(HeaderStyle);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int LogicalIndex) { HeaderSectionClicked(LogicalIndex); });
    connect(header(), &QHeaderView::sectionResized, this,
            [this](int LogicalIndex, int OldSize, int NewSize) {
                HeaderSectionResized(LogicalIndex, OldSize, NewSize);
            });

    const int arrow = ScaleByDPI(this, 10);
    // The order sets the image numbers: 0 is the down arrow, 1 the up arrow.
    FSortImages = std::make_unique<TImageList>(arrow, arrow);
    FSortImages->Add(SortArrow(false, arrow));
    FSortImages->Add(SortArrow(true, arrow));

    FInternalMenu = new TOVPopupMenu(this);
    // The menu opens over the rows (positions of the viewport) and over the header.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { ShowPopupMenu(viewport()->mapToGlobal(At)); });
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { ShowPopupMenu(header()->mapToGlobal(At)); });

    FListFontStyle = StyleOfFont(font());
    FListColumns.OnChanged = [this] { ColumnsChanged(); };
    // Called once by hand, since the handler has just been attached and has seen no change yet.
    ColumnsChanged();
}

TOVListView::~TOVListView()
{
    // Detached first: a change reported while the columns are being cleared or destroyed would
    // otherwise call ColumnsChanged on a list that is going away.
    FListColumns.OnChanged = nullptr;
    FOVColumns.Clear();
}

void TOVListView::SetSelectionColor(TColor Value)
{
    FSelectionColor = Value;
    viewport()->update();
}

void TOVListView::SetSelectionTransparency(int Value)
{
    FSelectionTransparency = std::clamp(Value, 0, 100);
    viewport()->update();
}

void TOVListView::SetSolidFocus(bool Value)
{
    FSolidFocus = Value;
    viewport()->update();
}

void TOVListView::SetHideFocus(bool Value)
{
    FHideFocus = Value;
    viewport()->update();
}

void TOVListView::SetShowTextEllipses(bool Value)
{
    FShowTextEllipses = Value;
    viewport()->update();
}

bool TOVListView::MultiSelect() const
{
    // There is no field of its own for this; Qt's selection mode is the single place where the
    // setting is kept.
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TOVListView::SetMultiSelect(bool Value)
{
    setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

bool TOVListView::ColumnClick() const
{
    return header()->sectionsClickable();
}

void TOVListView::SetColumnClick(bool Value)
{
    header()->setSectionsClickable(Value);
}

bool TOVListView::ShowColumnHeaders() const
{
    return !isHeaderHidden();
}

void TOVListView::SetShowColumnHeaders(bool Value)
{
    setHeaderHidden(!Value);
}

void TOVListView::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::FontChange) {
        // Clear hands this style to the cells, so it must follow the widget's font; the cached
        // cell font is marked stale for the same reason.
        FListFontStyle = StyleOfFont(font());
        FCellFontValid = false;
    }
    QTreeView::changeEvent(Event);
}

// --- Rows
// -----------------------------------------------------------------------------------------

int TOVListView::RowCount() const
{
    return FModel->rowCount();
}

void TOVListView::SetRowCount(int Value)
{
    // The model and the viewport belong to the GUI thread, so the change goes through Synchronize,
    // which lets a worker thread set the count too.
    TThreadUtil::Synchronize([this, Value] {
        ApplyRowCount(Value);
        viewport()->update();
    });
}

// Brings the model to Value rows, with a negative value counting as 0. With FOwnerData set the
// model just grows or shrinks. Otherwise a cut that removes more rows than twice the remainder's
// half is not shrunk but reset: from 100 rows, 30 is below 100 - 30 = 70 and resets, while 60 is
// not below 40 and shrinks.
void TOVListView::ApplyRowCount(int Value)
{
    const int n = std::max(0, Value);
    const int current = RowCount();
    if (n == 0) {
        if (current > 0)
            FModel->ResetTo(0);
        return;
    }
    if (n == current)
        return;
    if (FOwnerData) {
        n > current ? FModel->GrowTo(n) : FModel->ShrinkTo(n);
        return;
    }
    if (n > current)
        FModel->GrowTo(n);
    else if (n < current - n)
        FModel->ResetTo(n);
    else
        FModel->ShrinkTo(n);
    // A list that was empty has no focused row yet, so the first one gets the focus and the
    // keyboard has a place to start from.
    if (current == 0)
        FocuseFirstItem();
}

void TOVListView::RepaintRow(int ARow)
{
    const int top = FirstVisibleRow();
    if (!IsValidIndex(ARow) || ARow < top || ARow > top + VisibleRowCount() + 1)
        return;
    // The rectangle belongs to column 0 alone; widening it by the viewport's width on both sides
    // covers the whole row, however far the list is scrolled sideways.
    viewport()->update(
        visualRect(RowIndex(ARow)).adjusted(-viewport()->width(), 0, viewport()->width(), 0));
}

void TOVListView::RepaintVisibleRows()
{
    for (int row = FirstVisibleRow(), last = LastVisibleRow(); row >= 0 && row <= last; ++row)
        RepaintRow(row);
}

void TOVListView::RepaintHeader()
{
    header()->show();
    header()->viewport()->update();
    updateGeometries();
}

int TOVListView::FirstVisibleRow() const
{
    // The row at the top left corner. If no item is found there, a list with rows answers 0 and an
    // empty one -1, which the loops over visible rows test for.
    const QModelIndex index = indexAt(QPoint(0, 0));
    if (index.isValid())
        return index.row();
    return RowCount() > 0 ? 0 : -1;
}

int TOVListView::LastVisibleRow() const
{
    // Reaches past the full rows to take in one cut off at the bottom. With row 10 on top and 20
    // full rows, 10 to 29 are whole, 30 may be partly shown and the result is 31, limited to the
    // last row.
    return std::min(RowCount() - 1, FirstVisibleRow() + VisibleRowCount() + 1);
}

int TOVListView::VisibleRowCount() const
{
    const int height = ItemHeight();
    return height > 0 ? viewport()->height() / height : 0;
}

int TOVListView::ItemHeight() const
{
    const int top = FirstVisibleRow();
    if (top < 0)
        return 0;
    return std::max(0, visualRect(RowIndex(top)).height());
}

int TOVListView::GetRealRowHeight() const
{
    // A height of 0 or less means none has been set, and the font's pixel size stands in for it.
    if (FRowHeight > 0)
        return FRowHeight - 1;
    return std::abs(QFontInfo(font()).pixelSize());
}

int TOVListView::GetHeaderHeight() const
{
    const int height = isHeaderHidden() ? 0 : header()->height();
    return height > 0 ? height : GetRealRowHeight();
}

bool TOVListView::IsHeader(const QPoint &Point) const
{
    return Point.y() < GetHeaderHeight();
}

bool TOVListView::IsHeaderFromScreen(const QPoint &Point) const
{
    // The header's top is the top of the list's client area.
    return IsHeader(header()->mapFromGlobal(Point));
}

int TOVListView::FullHeaderWidth() const
{
    int width = 0;
    for (int i = 0; i < FListColumns.Count(); ++i)
        width += GetColumnWidth(i);
    return width;
}

int TOVListView::GetColumnWidth(int Index) const
{
    return IsValidColumn(Index) ? header()->sectionSize(Index) : 0;
}

void TOVListView::MakeVisible(int Index)
{
    if (IsValidIndex(Index))
        scrollTo(RowIndex(Index), QAbstractItemView::EnsureVisible);
}

void TOVListView::MakeVisibleFirst()
{
    MakeVisible(0);
}

void TOVListView::MakeVisibleLast()
{
    MakeVisible(RowCount() - 1);
}

void TOVListView::MakeVisibleSelected()
{
    if (HasSelection())
        MakeVisible(SelectedIndex());
}

void TOVListView::SetTopItemIndex(int Value)
{
    if (Value >= 0 && Value < RowCount())
        MakeVisible(std::min(Value + VisibleRowCount(), RowCount() - 1));
}

void TOVListView::SetRowHeight(int Value)
{
    if (Value == FRowHeight)
        return;
    FRowHeight = Value;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Works upwards only: an equal or smaller height returns at once, so repeated requests for the
// same height do not schedule layout after layout.
void TOVListView::RaiseRowHeight(int Height) const
{
    if (Height <= FRowHeight)
        return;
    FRowHeight = Height;
    const_cast<TOVListView *>(this)->scheduleDelayedItemsLayout();
}

void TOVListView::FontChanged()
{
    FListFontStyle = StyleOfFont(font());
    FCellFontValid = false;
    // RaiseRowHeight cannot lower the height, so it is forgotten here; otherwise the rows would
    // stay tall after a change to a smaller font.
    FRowHeight = -1;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Builds the text from a line of captions and one line per row, asking the owner for the cells
// just as drawing would need them. Without OnCellData the result is empty, captions included.
QString TOVListView::AsText(const QString &RowDelimeter, const QString &ColumnDelimeter)
{
    if (!OnCellData)
        return QString();
    QString result;
    const auto addCell = [&ColumnDelimeter](QString &Line, const QString &Cell) {
        if (!Line.isEmpty())
            Line += ColumnDelimeter;
        Line += Cell;
    };
    const auto addLine = [&result, &RowDelimeter](const QString &Line) {
        if (!result.isEmpty())
            result += RowDelimeter;
        result += Line;
    };
    QString line;
    for (int c = 0; c < FListColumns.Count(); ++c)
        addCell(line, FListColumns.Items(c)->Caption);
    addLine(line);
    for (int row = 0; row < RowCount(); ++row) {
        line.clear();
        for (int c = 0; c < FListColumns.Count(); ++c) {
            // The same FCellParams serves all cells, so it is cleared before each request; a
            // handler that sets no text then yields an empty cell and not the previous one's text.
            FCellParams.Clear(this);
            OnCellData(this, row, c, FListColumns.Items(c)->Tag, FCellParams);
            addCell(line, FCellParams.Text);
        }
        addLine(line);
    }
    return result;
}

// --- Selection
// --------------------------------------------------------------------------------------

QModelIndex TOVListView::RowIndex(int Row) const
{
    return FModel->index(Row, 0);
}

// Adds rows to the selection or takes them out, leaving rows outside the range as they are. The
// ends are clipped to the list: with 10 rows, -3 to 20 becomes 0 to 9. A range that is empty after
// clipping does nothing, which covers SelectAll on an empty list.
void TOVListView::SelectRows(int FromIndex, int ToIndex, bool Select)
{
    FromIndex = std::max(FromIndex, 0);
    ToIndex = std::min(ToIndex, RowCount() - 1);
    if (ToIndex < FromIndex)
        return;
    // The range spans the columns up to the last, because the selection model marks exactly the
    // cells it is given; the view's whole-row behaviour applies to user input.
    const QItemSelection range(FModel->index(FromIndex, 0),
                               FModel->index(ToIndex, FModel->columnCount() - 1));
    selectionModel()->select(range,
                             Select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Qt keeps the selection as pieces in no useful order. They are sorted and joined where they
// overlap or touch, so 5-7, 1-2 and 3-4 come back as 1-7. Callers rely on this: the front holds
// the first selected row, the back the last, and no row is counted twice.
std::vector<std::pair<int, int>> TOVListView::SelectedRanges() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

void TOVListView::SetSelected(int Row, bool ASelected, bool AFocused, bool AMakeVisible)
{
    // A row already in the wanted state ends the call here, so it is neither focused nor scrolled
    // to.
    if (!IsValidIndex(Row) || IsSelected(Row) == ASelected)
        return;
    SelectRows(Row, Row, ASelected);
    if (AFocused)
        SetFocusedIndex(Row);
    if (AMakeVisible)
        MakeVisible(Row);
}

void TOVListView::SelectItem(int Index)
{
    if (IsValidIndex(Index))
        SelectRows(Index, Index, true);
}

void TOVListView::SelectSingleItem(int Index, bool MakeVisible)
{
    // Done before the index is checked, so an invalid index leaves nothing selected;
    // SelectSinglePrevious builds on this.
    ClearSelection();
    if (!IsValidIndex(Index))
        return;
    SelectRows(Index, Index, true);
    SetFocusedIndex(Index);
    // The parameter hides the method of the same name, hence the call through this.
    if (MakeVisible)
        this->MakeVisible(Index);
}

void TOVListView::SelectFirst()
{
    SelectSingleItem(0, true);
}

void TOVListView::SelectLast()
{
    SelectSingleItem(RowCount() - 1, true);
}

void TOVListView::SelectFirstIfNoSelection()
{
    if (!HasSelection())
        SelectFirst();
}

void TOVListView::SelectSingleOrFirst(int Index)
{
    // An index outside the list selects nothing, and the first row is then taken instead.
    ClearSelection();
    SelectItem(Index);
    SelectFirstIfNoSelection();
}

void TOVListView::SelectRange(int FromIndex, int ToIndex)
{
    SelectRows(FromIndex, ToIndex, true);
    viewport()->update();
}

void TOVListView::SelectAll()
{
    SelectRows(0, RowCount() - 1, true);
    viewport()->update();
}

void TOVListView::ClearSelection()
{
    selectionModel()->clearSelection();
}

bool TOVListView::HasSelection() const
{
    return selectionModel()->hasSelection();
}

bool TOVListView::IsSelected(int Index) const
{
    return IsValidIndex(Index) && selectionModel()->isSelected(RowIndex(Index));
}

int TOVListView::SelectedCount() const
{
    int count = 0;
    for (const auto &range : SelectedRanges())
        count += range.second - range.first + 1;
    return count;
}

int TOVListView::SelectedIndex() const
{
    const auto ranges = SelectedRanges();
    return ranges.empty() ? -1 : ranges.front().first;
}

void TOVListView::SetSelectedIndex(int Value)
{
    ClearSelection();
    SelectItem(Value);
}

int TOVListView::LastSelectedIndex() const
{
    const auto ranges = SelectedRanges();
    return ranges.empty() ? -1 : ranges.back().second;
}

int TOVListView::FocusedIndex() const
{
    const QModelIndex index = selectionModel()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TOVListView::SetFocusedIndex(int Value)
{
    // NoUpdate moves the focus without touching the selection; callers set the two separately.
    if (IsValidIndex(Value))
        selectionModel()->setCurrentIndex(RowIndex(Value), QItemSelectionModel::NoUpdate);
}

void TOVListView::FocuseFirstItem()
{
    if (FocusedIndex() < 0 && RowCount() > 0)
        SetFocusedIndex(0);
}

void TOVListView::StoreSelection()
{
    // Remembers row numbers, not the entries behind them, so after a reorder the same positions
    // are restored.
    FStoredSelection = SelectedRanges();
}

void TOVListView::RestoreSelection()
{
    ClearSelection();
    const int last = RowCount() - 1;
    QItemSelection selection;
    // Stored ranges are cut to the rows that exist now: with 6 rows left, 3-8 becomes 3-5 and 7-9
    // is dropped. They are gathered first so that the model is changed in one call.
    for (const auto &[from, to] : FStoredSelection) {
        const int top = std::max(from, 0);
        const int bottom = std::min(to, last);
        if (top <= bottom)
            selection.select(FModel->index(top, 0),
                             FModel->index(bottom, FModel->columnCount() - 1));
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Selects the row above the stored selection, for instance 3 after 4-6 was stored. If the stored
// selection began at row 0, the index is -1, which clears the selection, and the first row is
// taken instead.
void TOVListView::SelectSinglePrevious()
{
    if (!FStoredSelection.empty())
        SelectSingleItem(FStoredSelection.front().first - 1, true);
    SelectFirstIfNoSelection();
}

// --- Moving rows
// -----------------------------------------------------------------------------------------

void TOVListView::SwapRows(int From, int To, bool Last)
{
    if (!IsValidIndex(To))
        return;
    if (OnSwap)
        OnSwap(this, From, To);
    // Steps on the way just exchange entries; the row is selected once it has arrived. Going from
    // 2 to 5 swaps 2 with 3, 3 with 4 and 4 with 5, then selects 5.
    if (!Last)
        return;
    const bool focused = FocusedIndex() == From;
    SelectRows(To, To, true);
    if (focused)
        SetFocusedIndex(To);
}

bool TOVListView::MoveSelectedRows(int ChangeDelta)
{
    if (RowCount() < 2 || !HasSelection())
        return false;
    const auto ranges = SelectedRanges();
    int delta = ChangeDelta;
    // The distance is cut so that the outermost selected row stops at the list's edge and the gaps
    // between selected rows survive: rows 2 and 4 moved by -5 go up by 2, to 0 and 2.
    if (delta < 0)
        delta = std::max(delta, -ranges.front().first);
    else
        delta = std::min(delta, RowCount() - 1 - ranges.back().second);
    if (delta == 0)
        return false;
    std::vector<int> rows;
    for (const auto &[from, to] : ranges)
        for (int row = from; row <= to; ++row)
            rows.push_back(row);
    // The old places are recorded in rows, and SwapRows selects the new ones, so the old selection
    // must go first.
    ClearSelection();
    const int steps = std::abs(delta);
    const int step = delta < 0 ? -1 : 1;
    // The row in front must move first. With A, B, X on rows 1 to 3 and A and B selected, moving
    // down by 1 swaps 2 with 3, then 1 with 2, giving X, A, B; starting with row 1 would give B,
    // X, A.
    if (delta > 0)
        std::reverse(rows.begin(), rows.end());
    for (const int row : rows)
        for (int s = 0; s < steps; ++s)
            SwapRows(row + s * step, row + (s + 1) * step, s == steps - 1);
    ScrollRows(delta);
    viewport()->update();
    return true;
}

void TOVListView::ScrollRows(int Count)
{
    if (Count == 0 || RowCount() < VisibleRowCount())
        return;
    const int top = FirstVisibleRow();
    // Scrolls when the selection comes close to the edge it moves towards. With row 10 on top and
    // 20 full rows, that is from a last selected row of 28 downwards, or a first one of 11
    // upwards. The scroll bar counts in rows because the list scrolls per item.
    const bool scroll =
        Count > 0 ? LastSelectedIndex() > top + VisibleRowCount() - 3 : SelectedIndex() <= top + 1;
    if (scroll)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + Count);
}

// --- Keys
// ---------------------------------------------------------------------------------------------------

void TOVListView::keyPressEvent(QKeyEvent *Event)
{
    const Qt::KeyboardModifiers shift = ShiftState(Event);
    const bool ctrl = shift == Qt::ControlModifier;
    const bool shiftCtrl = shift == (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = Event->key();
    // With single selection this branch is skipped and the key goes on to Qt.
    if (ctrl && key == Qt::Key_A && MultiSelect()) {
        SelectAll();
        Event->accept();
        return;
    }
    if (ctrl && key == Qt::Key_D) {
        ClearSelection();
        Event->accept();
        return;
    }
    if (shiftCtrl && key == Qt::Key_F)
        OnSelectFont(this);
    else if (shiftCtrl && key == Qt::Key_C)
        ModifyColumns();
    else if (ctrl && key == Qt::Key_J)
        AutoSizeColumns();
    QTreeView::keyPressEvent(Event);
}

void TOVListView::OnSelectFont(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (ChooseControlFont(this, true))
        FontChanged();
}

// --- Mouse
// ----------------------------------------------------------------------------------------------------

void TOVListView::ResetDragState()
{
    FDragMode = TOVListViewDragMode::dmNone;
    FDragStartRow = -1;
    FDragStartPoint = QPoint(-1, -1);
}

int TOVListView::ColumnAt(int X) const
{
    int sum = 0;
    // Column widths are summed from the content's left edge, so the scrolled distance is added
    // first: with widths 50 and 80, X 30 scrolled by 40 is 70 and lies in column 1. Beyond the
    // last column the result is -1.
    const int x = X + horizontalOffset();
    for (int i = 0; i < FListColumns.Count(); ++i) {
        sum += GetColumnWidth(i);
        if (sum >= x)
            return i;
    }
    return -1;
}

int TOVListView::RowAt(const QPoint &Point) const
{
    // Rows are selected whole: a point right of the last column still lies on its row.
    const int right = std::min(viewport()->width(), header()->length() - header()->offset()) - 1;
    // The inner max keeps the upper bound from falling below 0, which clamp does not allow.
    // Point.y() is left as it is, so a point below the last row still gives -1.
    const QModelIndex index =
        indexAt(QPoint(std::clamp(Point.x(), 0, std::max(0, right)), Point.y()));
    return index.isValid() ? index.row() : -1;
}

void TOVListView::mousePressEvent(QMouseEvent *Event)
{
    // Qt goes first, so its own handling of the press is done before a drag mode is chosen.
    QTreeView::mousePressEvent(Event);
    FDragStartPoint = Event->position().toPoint();
    const int row = RowAt(FDragStartPoint);
    if (row < 0) {
        ResetDragState();
        return;
    }
    FDragStartRow = row;
    FDragMode = TOVListViewDragMode::dmNone;
    // Presses with Shift, Ctrl, Alt or Meta stay without a drag mode, and the moves that follow
    // are left to Qt.
    if (ShiftState(Event) != Qt::NoModifier)
        return;
    if (Event->buttons() == Qt::LeftButton) {
        const int width = viewport()->width();
        // A press right of the columns or in a strip at the right edge starts selecting: a third
        // of the width, at most 200 pixels. At width 900 that is x above 700, at 300 x above 200.
        // Elsewhere the left button moves rows if OnSwap is set, and otherwise no mode is chosen.
        const int strip = std::min(width / 3, 200);
        const int x = FDragStartPoint.x();
        if (x > FullHeaderWidth() - horizontalOffset() || x > width - strip)
            FDragMode = TOVListViewDragMode::dmSelect;
        else if (OnSwap)
            FDragMode = TOVListViewDragMode::dmSwap;
    } else if (Event->buttons() == Qt::RightButton) {
        FDragMode = TOVListViewDragMode::dmSelect;
    }
}

// Selects the visible rows between the start row and Row and deselects the other visible ones, so
// dragging back shrinks the selection: from 5 to 8 and back to 6 frees 7 and 8. Rows out of view
// keep their state.
void TOVListView::DragSelectTo(int Row)
{
    const int from = std::min(FDragStartRow, Row);
    const int to = std::max(FDragStartRow, Row);
    for (int row = FirstVisibleRow(), last = LastVisibleRow(); row >= 0 && row <= last; ++row)
        SetSelected(row, row >= from && row <= to, false, false);
}

void TOVListView::mouseMoveEvent(QMouseEvent *Event)
{
    const int row = RowAt(Event->position().toPoint());
    // Without a drag mode Qt handles the move; otherwise it is kept from Qt, whose own drag
    // selection would interfere.
    if (FDragMode == TOVListViewDragMode::dmNone || FDragStartRow < 0 || row < 0) {
        QTreeView::mouseMoveEvent(Event);
        return;
    }
    const Qt::MouseButtons buttons = Event->buttons();
    if (FDragMode == TOVListViewDragMode::dmSwap) {
        if (buttons != Qt::LeftButton) {
            ResetDragState();
        } else if (row != FDragStartRow) {
            const int delta = row - FDragStartRow;
            // The next move is measured from here: dragging from row 4 to 6 moves by 2, then on to
            // 7 by 1. When selecting, the start row stays put as the fixed end.
            FDragStartRow = row;
            MoveSelectedRows(delta);
        }
        return;
    }
    if (buttons == Qt::LeftButton || buttons == Qt::RightButton)
        DragSelectTo(row);
    else
        ResetDragState();
}

void TOVListView::mouseReleaseEvent(QMouseEvent *Event)
{
    QTreeView::mouseReleaseEvent(Event);
    ResetDragState();
}

void TOVListView::enterEvent(QEnterEvent *Event)
{
    QTreeView::enterEvent(Event);
    // The button may have been released where this list did not see it; entering with no button
    // down therefore ends a drag mode left over.
    if (!IsMouseButtonDown())
        ResetDragState();
}

// --- Drag and drop between lists
// ----------------------------------------------------------------------------

void TOVListView::startDrag(Qt::DropActions SupportedActions)
{
    Q_UNUSED(SupportedActions);
    if (!HasSelection())
        return;
    // The drag takes over the mouse until the drop, so the release may not reach mouseReleaseEvent
    // to do this.
    ResetDragState();
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // The data is empty and just names the type; the target gets the rows' list from the event's
    // source.
    data->setData(RowsMimeType, QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

bool TOVListView::DragAcceptedFrom(QDropEvent *Event, TOVListView **Source) const
{
    *Source = qobject_cast<TOVListView *>(Event->source());
    if (!OnDragOver)
        return false;
    // Refusal is the default: without OnDragOver, or if the handler leaves accept alone, nothing
    // can be dropped. Source is null when the drag does not come from such a list, and the handler
    // is asked even then.
    bool accept = false;
    OnDragOver(const_cast<TOVListView *>(this), *Source, Event->position().toPoint(), accept);
    return accept;
}

void TOVListView::dragEnterEvent(QDragEnterEvent *Event)
{
    TOVListView *source = nullptr;
    if (DragAcceptedFrom(Event, &source))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TOVListView::dragMoveEvent(QDragMoveEvent *Event)
{
    // Asked again on each move, since the answer may depend on the point under the mouse.
    TOVListView *source = nullptr;
    if (DragAcceptedFrom(Event, &source))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TOVListView::dropEvent(QDropEvent *Event)
{
    TOVListView *source = nullptr;
    // The base class is not called, so Qt does not try to insert the data into the model; the
    // owner's OnDragDrop changes the entries.
    if (!DragAcceptedFrom(Event, &source)) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    if (OnDragDrop)
        OnDragDrop(this, source, Event->position().toPoint());
}
