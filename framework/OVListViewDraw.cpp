// The model behind a list view and the painting of its rows and cells.
#include "framework/OVListView.h"
#include "framework/OVListViewModel.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Each channel: (T x channel of Color + (100 - T) x channel of Selection) div 100.
QColor Blend(TColor Color, TColor Selection, int Transparency)
{
    // System colours such as clHighlight must be resolved to real channel values before they can
    // be mixed.
    const TColor a = ColorToRGB(Color);
    const TColor b = ColorToRGB(Selection);
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        // The lowest byte is red, so channels 0, 1 and 2 are already in the order QColor expects.
        const int ca = static_cast<int>((a >> (8 * i)) & 0xFF);
        const int cb = static_cast<int>((b >> (8 * i)) & 0xFF);
        // Integer division rounds down: at 50, channels 255 and 0 give 127. At 100 only Color
        // remains, at 0 only Selection.
        channels[i] = (Transparency * ca + (100 - Transparency) * cb) / 100;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

} // namespace

TFontStyles StyleOfFont(const QFont &Font)
{
    TFontStyles styles;
    if (Font.bold())
        styles.Include(TFontStyle::fsBold);
    if (Font.italic())
        styles.Include(TFontStyle::fsItalic);
    if (Font.underline())
        styles.Include(TFontStyle::fsUnderline);
    if (Font.strikeOut())
        styles.Include(TFontStyle::fsStrikeOut);
    return styles;
}

void SetFontStyles(QFont &Font, TFontStyles Styles)
{
    // Each attribute is set either way, so styles the font had before but Styles lacks are
    // switched off.
    Font.setBold(Styles.Contains(TFontStyle::fsBold));
    Font.setItalic(Styles.Contains(TFontStyle::fsItalic));
    Font.setUnderline(Styles.Contains(TFontStyle::fsUnderline));
    Font.setStrikeOut(Styles.Contains(TFontStyle::fsStrikeOut));
}

namespace {

Qt::Alignment ToQtAlignment(TAlignment Alignment)
{
    switch (Alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// --- Model
// ------------------------------------------------------------------------------------------

TOVListModel::TOVListModel(TOVListView *View) : QAbstractTableModel(View), FView(View) {}

int TOVListModel::rowCount(const QModelIndex &Parent) const
{
    // Only the invisible root has rows, which keeps the tree flat.
    return Parent.isValid() ? 0 : FRowCount;
}

int TOVListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FColumnCount;
}

QVariant TOVListModel::data(const QModelIndex &Index, int Role) const
{
    Q_UNUSED(Index);
    Q_UNUSED(Role);
    // The model supplies no cell values; the delegate has DrawCell ask the owner for them while
    // painting.
    return QVariant();
}

QVariant TOVListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // The placeholder section of an empty list has no list column and therefore no header data.
    const TListColumn *column = FView->Columns().Items(Section);
    if (Orientation != Qt::Horizontal || !column)
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
        return column->Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(column->Alignment) | Qt::AlignVCenter);
    case Qt::DecorationRole:
        // Sort sets this index on the sorted column and -1 on the others, so only that header
        // shows an arrow.
        if (column->ImageIndex >= 0)
            return FView->SmallImages().Image(column->ImageIndex);
        break;
    default:
        break;
    }
    return QVariant();
}

Qt::ItemFlags TOVListModel::flags(const QModelIndex &Index) const
{
    // The area below the last row has an invalid index; this lets it take drops too.
    if (!Index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

void TOVListModel::GrowTo(int Count)
{
    // Count must exceed the present count. Growing from 5 to 8 announces rows 5 to 7. Unlike a
    // reset, an insertion leaves the selection of the existing rows intact.
    beginInsertRows(QModelIndex(), FRowCount, Count - 1);
    FRowCount = Count;
    endInsertRows();
}

void TOVListModel::ShrinkTo(int Count)
{
    // Count must be below the present count. Shrinking from 8 to 5 announces rows 5 to 7, and the
    // view drops just those from its selection.
    beginRemoveRows(QModelIndex(), Count, FRowCount - 1);
    FRowCount = Count;
    endRemoveRows();
}

void TOVListModel::ResetTo(int Count)
{
    // Works for any count, but a reset makes the view lose its selection and current row.
    beginResetModel();
    FRowCount = Count;
    endResetModel();
}

void TOVListModel::ColumnsChanged(int Count)
{
    // With no column at all, no row would have a valid index to select or focus, so one is always
    // kept.
    const int wanted = std::max(1, Count);
    if (wanted > FColumnCount) {
        beginInsertColumns(QModelIndex(), FColumnCount, wanted - 1);
        FColumnCount = wanted;
        endInsertColumns();
    } else if (wanted < FColumnCount) {
        beginRemoveColumns(QModelIndex(), wanted, FColumnCount - 1);
        FColumnCount = wanted;
        endRemoveColumns();
    }
    // Sent even when the count is unchanged, because captions, alignments or arrows may differ.
    // The last index is at least 0, as one column always remains.
    emit headerDataChanged(Qt::Horizontal, 0, FColumnCount - 1);
}

// --- Delegate
// ---------------------------------------------------------------------------------------------

TOVListViewDelegate::TOVListViewDelegate(TOVListView *View) : QStyledItemDelegate(View), FView(View)
{}

void TOVListViewDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                const QModelIndex &Index) const
{
    // The placeholder column becomes -1, for which DrawCell paints only a background and asks the
    // owner nothing.
    const int column = FView->IsValidColumn(Index.column()) ? Index.column() : -1;
    FView->DrawCell(*Painter, Option.rect, Index.row(), column,
                    Option.state.testFlag(QStyle::State_Selected));
}

QSize TOVListViewDelegate::sizeHint(const QStyleOptionViewItem &Option,
                                    const QModelIndex &Index) const
{
    Q_UNUSED(Option);
    const int width = FView->GetColumnWidth(Index.column());
    // A known row height wins; until there is one, the height of the list's font plus a small
    // scaled gap serves.
    if (FView->RowHeight() > 0)
        return QSize(width, FView->RowHeight());
    return QSize(width, QFontMetrics(FView->font()).height() + ScaleByDPI(FView, 2));
}

// --- Rows
// ------------------------------------------------------------------------------------------------------

int TOVListView::CellMargin() const
{
    return ScaleByDPI(this, 4);
}

void TOVListView::drawRow(QPainter *Painter, const QStyleOptionViewItem &Options,
                          const QModelIndex &Index) const
{
    // An automatic row height is worked out while painting: the text's need is passed on here,
    // that of the pictures in DrawCell.
    if (FRowHeightAuto)
        RaiseRowHeight(ControlTextHeight(this, QStringLiteral("X")) + ScaleByDPI(this, 2));
    const int row = Index.row();
    // Selection is looked up once per row, so all cells of a row agree.
    const bool selected = selectionModel()->isSelected(RowIndex(row));
    const QHeaderView *head = header();
    const int viewWidth = viewport()->width();
    QStyleOptionViewItem option = Options;
    option.state.setFlag(QStyle::State_Selected, selected);
    for (int c = 0; c < FListColumns.Count(); ++c) {
        const int left = head->sectionViewportPosition(c);
        // Stopping here relies on the sections lying in index order: once one starts beyond the
        // right edge, all later ones do too.
        if (left > viewWidth)
            break;
        const int width = head->sectionSize(c);
        // Skips columns scrolled out to the left. One at -150 with width 100 ends at -50 and is
        // skipped; with width 200 it still shows 50 pixels.
        if (left + width <= 0)
            continue;
        option.rect = QRect(left, Options.rect.y(), width, Options.rect.height());
        const QModelIndex cell = FModel->index(row, c);
        itemDelegateForIndex(cell)->paint(Painter, option, cell);
    }
    // Drawn after the cells, whose backgrounds would otherwise cover it. It spans all columns and
    // scrolls with them. With FHideFocus it shows only while the list has the keyboard focus.
    if (row == selectionModel()->currentIndex().row() && !(FHideFocus && !hasFocus()))
        DrawFocusFrame(*Painter, QRect(head->sectionViewportPosition(0), Options.rect.y(),
                                       std::max(FullHeaderWidth(), 1), Options.rect.height()));
}

void TOVListView::DrawFocusFrame(QPainter &Painter, const QRect &RowRect) const
{
    QPen pen(ColorToQColor(FSelectionColor));
    pen.setStyle(FSolidFocus ? Qt::SolidLine : Qt::DotLine);
    Painter.setPen(pen);
    Painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so the frame is
    // reduced to stay inside the row.
    Painter.drawRect(RowRect.adjusted(0, 0, -1, -1));
    // The painter goes on to later rows, which must not inherit the dotted pen.
    Painter.setPen(Qt::SolidLine);
}

// --- Cells
// --------------------------------------------------------------------------------------------------------

void TOVListView::DrawCell(QPainter &Painter, const QRect &R, int Row, int Col, bool Selected) const
{
    // The owner is not asked about cells that lie wholly outside the control.
    if (R.right() < 0 || R.left() > width() || R.bottom() < 0 || R.top() > height())
        return;
    TOVCellParams &params = FCellParams;
    // The object is shared by all cells; without clearing, whatever the handler leaves unset would
    // show the previous cell's values.
    params.Clear(this);
    params.Selected = Selected;
    const TListColumn *column = FListColumns.Items(Col);
    const int tag = column ? column->Tag : 0;
    // Painting is const, but the events take a non-const sender.
    auto *self = const_cast<TOVListView *>(this);
    if (Col >= 0 && Row >= 0 && OnCellData)
        OnCellData(self, Row, Col, tag, params);
    // An image list raises the row height as soon as it is set, even if its ImageIndex is -1.
    if (FRowHeightAuto)
        for (int i = 0; i < TOVCellParams::ImageSlots; ++i) {
            if (params.ImageList[i])
                RaiseRowHeight(ScaleByDPI(this, params.ImageList[i]->Height()));
            if (params.Image[i])
                RaiseRowHeight(ScaleByDPI(this, params.Image[i]->height()));
        }
    const TColor selection = hasFocus() ? FSelectionColor : clInactiveCaption;
    // Reads the parameters after OnCellData, so a handler can change the background or even
    // whether the cell looks selected.
    Painter.fillRect(R, params.Selected ? Blend(params.BGColor, selection, FSelectionTransparency)
                                        : ColorToQColor(params.BGColor));
    QRect textRect;
    if (Col != -1) {
        int x = 0;
        DrawCellContents(Painter, R, Col, x);
        if (!params.Text.isEmpty())
            DrawCellText(Painter, R, Col, x, textRect);
    }
    // Runs last, so the owner can draw over the finished cell. It gets the text's rectangle, or
    // the whole cell when there is no text.
    if (Col >= 0 && Row >= 0 && OnAfterCellData)
        OnAfterCellData(self, Row, Col, tag, params, Painter, textRect.isNull() ? R : textRect);
}

void TOVListView::DrawCellContents(QPainter &Painter, const QRect &R, int Col, int &X) const
{
    TOVCellParams &params = FCellParams;
    const int m = CellMargin();
    // A row 20 high with a margin of 4 gives a box of 16. If there is no text or no box colour, -1
    // stays and becomes 0 below, so no box is drawn.
    if (params.BoxWidth == -1 && !params.Text.isEmpty() && params.BoxColor != clNone)
        params.BoxWidth = R.height() - m;
    const int box = std::max(0, params.BoxWidth);
    const TListColumn *column = FListColumns.Items(Col);
    const bool centred = column && column->Alignment == TAlignment::taCenter;
    // X is an offset from the cell's left edge and returns where the text may start. Only a
    // centred column's cell without text has its pictures centred; otherwise they begin at the
    // margin.
    if (!params.Text.isEmpty() || !centred) {
        X = m;
    } else {
        int contents = 0;
        for (int i = 0; i < TOVCellParams::ImageSlots; ++i) {
            if (params.Image[i])
                contents += ScaleByDPI(this, params.Image[i]->width()) + m / 2;
            if (params.ImageList[i] && params.ImageIndex[i] != -1)
                contents += ScaleByDPI(this, params.ImageList[i]->Width()) + m / 2;
        }
        // For example, at a scale of 1, one picture 16 wide with margin 4 counts as 18; in a cell
        // 100 wide without a box it starts at 41.
        X = (R.width() - (contents + box)) / 2;
    }
    // No row height may be known yet, in which case the cell's own height stands in.
    const int rowHeight = FRowHeight > 0 ? FRowHeight : R.height();
    for (int i = 0; i < TOVCellParams::ImageSlots; ++i) {
        if (const QPixmap *image = params.Image[i]) {
            Painter.drawPixmap(R.left() + X, R.top() + (R.height() - image->height()) / 2, *image);
            // A picture 16 wide with margin 4 moves X from 4 to 24.
            X += image->width() + m;
        }
        const TImageList *list = params.ImageList[i];
        if (!list || params.ImageIndex[i] < 0)
            continue;
        const QPoint at(R.left() + X, R.top() + (R.height() - list->Height()) / 2);
        const QPixmap image = list->Image(params.ImageIndex[i]);
        // Pictures of a PNG list are scaled to a square that fits the row, 16 pixels for a height
        // of 20 and margin 4; others keep their size.
        if (list->IsPng())
            Painter.drawPixmap(QRect(at, QSize(rowHeight - m, rowHeight - m)), image);
        else
            Painter.drawPixmap(at, image);
        // Each list picture takes a slot as wide as the row is high, whatever its own width.
        X += rowHeight;
    }
    if (box != 0) {
        // Half a margin from the top centres an automatically sized box: 16 in a row of 20 leaves
        // 2 above and 2 below.
        DrawColorBox(Painter, R.left() + X, R.top() + m / 2, box, box, params.BoxColor);
        X += m + box;
    }
}

void TOVListView::DrawCellText(QPainter &Painter, const QRect &R, int Col, int X,
                               QRect &TextRect) const
{
    const TOVCellParams &params = FCellParams;
    const TListColumn *column = FListColumns.Items(Col);
    TAlignment alignment = column ? column->Alignment : TAlignment::taLeftJustify;
    // The first column takes its alignment from the column set's entry, which may differ from the
    // list column's. Without an entry the list column's alignment stands.
    if (Col == 0 && column)
        if (const TOVColumn *entry = FOVColumns.GetTagColumn(column->Tag))
            alignment = entry->Alignment;
    const int m = CellMargin();
    TextRect = R;
    TextRect.setLeft(R.left() + X);
    // In a cell from 0 to 99, with X 24 and margin 4, the text runs from 24 to 91.
    TextRect.setRight(R.right() - 2 * m);
    // Most cells share a few fonts: the last one is kept rather than built for every cell.
    if (!FCellFontValid || FCellFontSize != params.FontSize || FCellFontStyle != params.FontStyle) {
        // Starts from the list's font each time, so a size set for an earlier cell does not carry
        // over when FontSize is 0.
        FCellFont = font();
        if (params.FontSize > 0)
            FCellFont.setPointSize(params.FontSize);
        SetFontStyles(FCellFont, params.FontStyle);
        FCellFontSize = params.FontSize;
        FCellFontStyle = params.FontStyle;
        FCellFontValid = true;
    }
    const QFont &cellFont = FCellFont;
    Painter.setFont(cellFont);
    Painter.setPen(ColorToQColor(params.FontColor));
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | ToQtAlignment(alignment);
    // In a very narrow column the margins can make the width negative, so it is held at 0 for the
    // shortening.
    if (FShowTextEllipses)
        Painter.drawText(TextRect, flags,
                         QFontMetrics(cellFont).elidedText(params.Text, Qt::ElideRight,
                                                           std::max(0, TextRect.width())));
    else
        Painter.drawText(TextRect, flags, params.Text);
}

// --- Gauge
// ---------------------------------------------------------------------------------------------------------

void TOVListView::PaintGauge(QPainter &ACanvas, const QRect &ARect, TColor ABorderColor,
                             TColor AProgressColor, TColor ABackColor, TColor ATextColor, int AMax,
                             int AValue, bool ShowPercent)
{
    // Without a positive maximum there is no proportion to show, and the divisions below would
    // fail; nothing is drawn.
    if (AMax <= 0)
        return;
    const QRect inner = ARect.adjusted(2, 2, -2, -2);
    ACanvas.setPen(ColorToQColor(ABorderColor));
    ACanvas.setBrush(ColorToQColor(ABackColor));
    ACanvas.drawRect(inner.adjusted(0, 0, -1, -1));
    if (AValue > 0) {
        // The product is formed in 64 bits because value times width can exceed an int. The value
        // is capped at the maximum so the bar stays inside: 30 of 120 in a width of 200 gives 50.
        const qint64 width = static_cast<qint64>(std::min(AValue, AMax)) * inner.width() / AMax;
        ACanvas.setBrush(ColorToQColor(AProgressColor));
        ACanvas.drawRect(QRect(inner.left(), inner.top(), static_cast<int>(width), inner.height())
                             .adjusted(0, 0, -1, -1));
    }
    if (ShowPercent) {
        // Uses the uncapped value, so 150 of 100 reads 150 % over a full bar. By default nearbyint
        // rounds halves to the even number: 1 of 8 gives 12, 3 of 8 gives 38.
        const int percent =
            static_cast<int>(std::nearbyint(static_cast<double>(AValue) / AMax * 100));
        ACanvas.setPen(ColorToQColor(ATextColor));
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::number(percent) + QStringLiteral(" %"));
    }
}
