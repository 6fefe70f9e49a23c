#pragma once
// The list control of every list window. It keeps no data: it knows only how
// many rows there are, and every cell it paints (text, colours, font style,
// pictures, a colour box) is asked of its owner through OnCellData at the
// moment the cell is drawn, so a list of any length costs nothing per row.
// Its columns come from a column set keyed by tags (OVColumns), are sorted by
// the tag of the clicked column, and their layout is kept per list in a
// settings file. A Qt tree view, flat, over a model that holds only the count.
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"
#include "framework/ImageList.h"
#include "framework/ListColumns.h"
#include "framework/OVColumns.h"
#include "framework/OVPopupMenu.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class TOVListModel;
class TOVListView;

// The values of one cell, filled by the owner's OnCellData. One object per list view is
// cleared and reused for every cell: a handler must not keep it.
class TOVCellParams
{
public:
    static constexpr int ImageSlots = 11;

    TColor BGColor = clWindow;
    TColor FontColor = clWindowText;
    // clNone: no box colour.
    TColor BoxColor = clNone;
    // Side of the square colour box; 0 none; -1 as tall as a cell with text and a box colour.
    qint32 BoxWidth = 0;
    // Points; 0 is the list's own size.
    int FontSize = 0;
    TFontStyles FontStyle;
    // Pictures drawn left of the text at their own size, in slot order (not owned).
    const QPixmap *Image[ImageSlots] = {};
    // Picture ImageIndex[i] of ImageList[i] (not owned); -1 none.
    int ImageIndex[ImageSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const TImageList *ImageList[ImageSlots] = {};
    bool Selected = false;
    QString Text;

    // The state before every request: no text, the list's colours and font style.
    void Clear(const TOVListView *AListView);
};

enum class TOVListViewDragMode
{
    dmNone,
    dmSwap,
    dmSelect
};

using TOVLVCellDataEvent =
    std::function<void(TOVListView *Sender, int ARow, int ACol, int ATag, TOVCellParams &Params)>;
using TOVLVCellDataExEvent =
    std::function<void(TOVListView *Sender, int ARow, int ACol, int ATag, TOVCellParams &Params,
                       QPainter &Canvas, const QRect &Rect)>;
using TOVLVSwap = std::function<void(TOVListView *Sender, int FromIndex, int ToIndex)>;
using TOVLVSortColumnEvent =
    std::function<void(TOVListView *Sender, TListColumn *Column, bool SortUp)>;
using TOVLVPopup = std::function<void(TOVListView *Sender, bool IsHeader)>;
using TLVColumnClickEvent = std::function<void(TOVListView *Sender, TListColumn *Column)>;
using TOVLVNotifyEvent = std::function<void(TOVListView *Sender)>;
// Drag and drop between list views: Source is the list the drag started in (nullptr for
// a drag from elsewhere), Point the position in the target's rows.
using TOVLVDragOverEvent = std::function<void(TOVListView *Sender, TOVListView *Source,
                                              const QPoint &Point, bool &Accept)>;
using TOVLVDragDropEvent =
    std::function<void(TOVListView *Sender, TOVListView *Source, const QPoint &Point)>;

class TOVListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TOVListView(QWidget *Parent = nullptr);
    ~TOVListView() override;

    // --- Properties -----------------------------------------------------------------------
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    bool RowHeightAuto() const { return FRowHeightAuto; }
    void SetRowHeightAuto(bool Value) { FRowHeightAuto = Value; }
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value);
    int SelectionTransparency() const { return FSelectionTransparency; }
    void SetSelectionTransparency(int Value);
    bool SolidFocus() const { return FSolidFocus; }
    void SetSolidFocus(bool Value);
    bool HideFocus() const { return FHideFocus; }
    void SetHideFocus(bool Value);
    bool ShowTextEllipses() const { return FShowTextEllipses; }
    void SetShowTextEllipses(bool Value);
    bool SortEnabled() const { return FSortEnabled; }
    void SetSortEnabled(bool Value);
    int SortTag() const { return FSortTag; }
    void SetSortTag(int Value);
    bool SortUp() const { return FSortUp; }
    void SetSortUp(bool Value);
    int SortTagDefault() const { return FSortTagDefault; }
    void SetSortTagDefault(int Value);
    bool SortUpDefault() const { return FSortUpDefault; }
    void SetSortUpDefault(bool Value);
    bool SortHasDefault() const { return FSortHasDefault; }
    void SetSortHasDefault(bool Value) { FSortHasDefault = Value; }
    bool SortSaveState() const { return FSortSaveState; }
    void SetSortSaveState(bool Value) { FSortSaveState = Value; }
    bool OwnerData() const { return FOwnerData; }
    void SetOwnerData(bool Value) { FOwnerData = Value; }
    bool MultiSelect() const;
    void SetMultiSelect(bool Value);
    // Header clicks reach the control (and sort while SortEnabled).
    bool ColumnClick() const;
    void SetColumnClick(bool Value);
    bool ShowColumnHeaders() const;
    void SetShowColumnHeaders(bool Value);
    // The colour kept with the list's font in the column layout.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    // The style of the list's own font (the cells' default).
    TFontStyles ListFontStyle() const { return FListFontStyle; }

    // --- Rows and drawing -----------------------------------------------------------------
    int RowCount() const;
    // Any thread: the change is carried out on the main thread, the caller waits for it.
    void SetRowCount(int Value);
    void RepaintRow(int ARow);
    void RepaintVisibleRows();
    void RepaintHeader();
    int FirstVisibleRow() const;
    int LastVisibleRow() const;
    // Rows that fit whole in the view.
    int VisibleRowCount() const;
    int ItemHeight() const;
    int GetRealRowHeight() const;
    int GetHeaderHeight() const;
    bool IsHeader(const QPoint &Point) const;
    bool IsHeaderFromScreen(const QPoint &Point) const;
    int FullHeaderWidth() const;
    int GetColumnWidth(int Index) const;
    void MakeVisible(int Index);
    void MakeVisibleFirst();
    void MakeVisibleLast();
    void MakeVisibleSelected();
    int TopItemIndex() const { return FirstVisibleRow(); }
    void SetTopItemIndex(int Value);
    void FontChanged();
    static void PaintGauge(QPainter &ACanvas, const QRect &ARect, TColor ABorderColor,
                           TColor AProgressColor, TColor ABackColor, TColor ATextColor, int AMax,
                           int AValue, bool ShowPercent);
    QString AsText(const QString &RowDelimeter, const QString &ColumnDelimeter);

    // --- Selection -------------------------------------------------------------------------
    void SetSelected(int Row, bool ASelected, bool AFocused, bool AMakeVisible);
    void SelectItem(int Index);
    void SelectSingleItem(int Index, bool MakeVisible);
    void SelectFirst();
    void SelectLast();
    void SelectFirstIfNoSelection();
    void SelectSingleOrFirst(int Index);
    void SelectRange(int FromIndex, int ToIndex);
    void SelectAll();
    void ClearSelection();
    bool HasSelection() const;
    bool IsSelected(int Index) const;
    int SelectedCount() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int Value);
    int LastSelectedIndex() const;
    int FocusedIndex() const;
    void SetFocusedIndex(int Value);
    void FocuseFirstItem();
    bool IsValidIndex(int Index) const { return Index >= 0 && Index < RowCount(); }
    bool IsValidColumn(int Index) const { return Index >= 0 && Index < FListColumns.Count(); }
    // The selected rows as ascending, disjoint, inclusive row ranges.
    std::vector<std::pair<int, int>> SelectedRanges() const;
    void StoreSelection();
    void RestoreSelection();
    void SelectSinglePrevious();
    bool MoveSelectedRows(int ChangeDelta);
    void ScrollRows(int Count);

    // --- Columns and their layout ---------------------------------------------------------------
    TListColumns &Columns() { return FListColumns; }
    const TListColumns &Columns() const { return FListColumns; }
    TOVColumnList &OVColumns() { return FOVColumns; }
    // The default set: a copy of each entry as it was created (the chooser's Reset).
    TOVColumnList OVDefaultColumns{true};
    TOVColumn *CreateColumn(int Tag, int Width, TAlignment Align, bool Visible,
                            const QString &Caption, bool AutoSize = false, int VisualIndex = -1);
    void UpdateColumns();
    void ReadColumns(bool OriginalWidth);
    void ModifyColumns();
    void ClearOVColumns();
    void SetColumnCaption(int Tag, const QString &Caption);
    bool ColumnVisible(int ATag) const;
    void SetColumnVisible(int ATag, bool Value);
    void AutoSizeColumns();
    void SaveColumns(TIniFile32 &IniFile, const QString &ParentSection, const QString &Section);
    void LoadColumns(TIniFile32 &IniFile, const QString &ParentSection, const QString &Section,
                     bool AllowDelete);
    void SaveColumns(const QString &FileName, const QString &ParentSection, const QString &Section);
    void LoadColumns(const QString &FileName, const QString &ParentSection, const QString &Section,
                     bool AllowDelete);
    void SaveColumns(TIniFile32 &IniFile, const QString &Section);
    void LoadColumns(TIniFile32 &IniFile, const QString &Section, bool AllowDelete);
    void SaveColumns(const QString &FileName, const QString &Section);
    void LoadColumns(const QString &FileName, const QString &Section, bool AllowDelete);
    // The list column that shows the tag (by the entry's visual index); nullptr when none.
    TListColumn *ColumnOfTag(int Tag) const;
    // The row under a point of the rows, wherever it lies across the row; -1 for none.
    int RowAt(const QPoint &Point) const;
    // The list column under a point of the rows, -1 beyond the last.
    int ColumnAt(int X) const;
    // Redraws the sort arrows, then lets the owner sort by the sort column.
    void Sort();
    // The sort arrows: image 0 points down, image 1 up.
    const TImageList &SmallImages() const { return *FSortImages; }

    // --- Menu and commands ----------------------------------------------------------------------
    // Builds the View submenu (column widths, with ShowColumnMenu the column chooser, the
    // font) at the top of APopupMenu, the list's own menu when nullptr, and makes that menu
    // the one in use; the commands of AToolBar are mirrored into it over the rows.
    void EnablePopup(QToolBar *AToolBar, bool ShowColumnMenu, TOVPopupMenu *APopupMenu = nullptr);
    TOVPopupMenu *OVPopupMenu() const { return FPopupMenu; }
    // Makes the menu the one in use (a menu must be given).
    void SetOVPopupMenu(TOVPopupMenu *Value);
    // The View submenu, nullptr before EnablePopup.
    QMenu *ViewMenu() const { return FViewMenu; }
    // What happens as the menu in use opens (IsHeader: over the header) and closes.
    void MenuPopup(bool IsHeader);
    void MenuClose();
    void OnSelectFont(QObject *Sender = nullptr);

    // --- Events
    // -------------------------------------------------------------------------------------
    TOVLVCellDataEvent OnCellData;
    TOVLVCellDataExEvent OnAfterCellData;
    TOVLVSwap OnSwap;
    TOVLVSortColumnEvent OnColumnSort;
    TLVColumnClickEvent OnColumnClick;
    TOVLVPopup OnPopupMenu;
    TOVLVNotifyEvent OnBeforeMenuPopup;
    TOVLVDragOverEvent OnDragOver;
    TOVLVDragDropEvent OnDragDrop;

    // The drag state of the rows (at rest: no start row, dmNone, (-1, -1)).
    TOVListViewDragMode DragMode() const { return FDragMode; }
    int DragStartRow() const { return FDragStartRow; }

    // For the cell painting of the delegate.
    void DrawCell(QPainter &Painter, const QRect &R, int Row, int Col, bool Selected) const;

protected:
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Options,
                 const QModelIndex &Index) const override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void startDrag(Qt::DropActions SupportedActions) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    friend class TOVListModel;
    friend class TOVListViewDelegate;

    void ApplyRowCount(int Value);
    void ColumnsChanged();
    void HeaderSectionClicked(int LogicalIndex);
    void HeaderSectionResized(int LogicalIndex, int OldSize, int NewSize);
    void SelectRows(int FromIndex, int ToIndex, bool Select);
    QModelIndex RowIndex(int Row) const;
    void ResetDragState();
    void DragSelectTo(int Row);
    void SwapRows(int From, int To, bool Last);
    void RaiseRowHeight(int Height) const;
    void DrawCellContents(QPainter &Painter, const QRect &R, int Col, int &X) const;
    void DrawCellText(QPainter &Painter, const QRect &R, int Col, int X, QRect &TextRect) const;
    void DrawFocusFrame(QPainter &Painter, const QRect &RowRect) const;
    int CellMargin() const;
    int CellWidth(const TOVCellParams &Params) const;
    int CellWidth(const TOVCellParams &Params, int TextWidth) const;
    void ReadLayoutColumns(TIniFile32 &IniFile, const QString &Section, bool AllowDelete, int N);
    TFont ListFont() const;
    void SetListFont(const TFont &Font);
    bool DragAcceptedFrom(QDropEvent *Event, TOVListView **Source) const;

    TOVListModel *FModel;
    TListColumns FListColumns;
    TOVColumnList FOVColumns{true, &FListColumns};
    mutable TOVCellParams FCellParams;
    std::unique_ptr<TImageList> FSortImages;
    std::vector<std::pair<int, int>> FStoredSelection;

    mutable int FRowHeight = 0;
    bool FRowHeightAuto = true;
    TColor FSelectionColor = clHighlight;
    int FSelectionTransparency = 50;
    bool FSolidFocus = false;
    bool FHideFocus = false;
    bool FShowTextEllipses = false;
    bool FSortEnabled = false;
    int FSortTag = -1;
    bool FSortUp = true;
    int FSortTagDefault = -1;
    bool FSortUpDefault = true;
    bool FSortHasDefault = true;
    bool FSortSaveState = false;
    bool FOwnerData = false;
    TColor FFontColor = clWindowText;
    TFontStyles FListFontStyle;
    bool FSyncingHeader = false;
    // The font of the last cell drawn, valid until the list's font changes.
    mutable QFont FCellFont;
    mutable int FCellFontSize = 0;
    mutable TFontStyles FCellFontStyle;
    mutable bool FCellFontValid = false;

    TOVListViewDragMode FDragMode = TOVListViewDragMode::dmNone;
    int FDragStartRow = -1;
    QPoint FDragStartPoint{-1, -1};

    void ShowPopupMenu(const QPoint &GlobalPoint);

    // The popup menu: the list's own one, the one in use, its View submenu, the tool bar.
    TOVPopupMenu *FInternalMenu;
    QPointer<TOVPopupMenu> FPopupMenu;
    QPointer<QMenu> FViewMenu;
    QPointer<QAction> FViewSeparator;
    QPointer<QToolBar> FToolBar;
};
