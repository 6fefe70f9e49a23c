/*
 * Lets the user choose and order a list view's columns by moving copies of its entries between two
 * sets, the hidden ones on the left and the shown ones on the right. FCopies holds every copy, and
 * each copy is also in exactly one of the two side sets between commands. A command changes the
 * sets first and then calls UpdateCounts, since the lists hold no texts and fetch captions through
 * CellData. The position in the right-hand set is the user's order, and it reaches the real
 * entries in ApplyToListView after the dialog is accepted. A cancel thus leaves the list view's
 * entries untouched.
 */
#include "framework/OVColumnsForm.h"

#include "core/Hooks.h"
#include "framework/FormStyles.h"
#include "framework/GridPanel.h"
#include "framework/Lang.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Limits for the height that UpdateHeight works out, and the height it reckons for each row.
constexpr int MinClientHeight = 300;
constexpr int MaxClientHeight = 600;
constexpr int HeightPerRow = 18;

enum class TArrow
{
    Right2,
    Right,
    Left2,
    Left,
    Up,
    Down,
    Cross
};

struct TToolImage
{
    const char *Name;
    TArrow Arrow;
    QRgb Color;
};

// The tool bar's pictures, in the order the buttons refer to them.
const TToolImage ToolImages[] = {
    {"navigate_right2_blue", TArrow::Right2, qRgb(0x1E, 0x5A, 0xC8)},
    {"navigate_right_blue", TArrow::Right, qRgb(0x1E, 0x5A, 0xC8)},
    {"navigate_left2_red", TArrow::Left2, qRgb(0xC8, 0x28, 0x1E)},
    {"navigate_left_red", TArrow::Left, qRgb(0xC8, 0x28, 0x1E)},
    {"navigate_up_blue", TArrow::Up, qRgb(0x1E, 0x5A, 0xC8)},
    {"navigate_down_blue", TArrow::Down, qRgb(0x1E, 0x5A, 0xC8)},
    {"navigate_cross_red", TArrow::Cross, qRgb(0xC8, 0x28, 0x1E)},
};

// An arrow head pointing right inside a 20 by 20 square, starting at X.
QPainterPath ArrowRight(qreal X)
{
    QPainterPath path;
    path.moveTo(X, 4);
    path.lineTo(X + 8, 10);
    path.lineTo(X, 16);
    path.closeSubpath();
    return path;
}

QPixmap ToolImage(const TToolImage &Image)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Image.Color));
    // The cross is two stroked lines and needs a pen; the arrows are filled shapes drawn without
    // one.
    if (Image.Arrow == TArrow::Cross) {
        painter.setPen(QPen(QColor(Image.Color), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(5, 5, 15, 15);
        painter.drawLine(15, 5, 5, 15);
        return pixmap;
    }
    const bool twice = Image.Arrow == TArrow::Right2 || Image.Arrow == TArrow::Left2;
    // A single head spans 6 to 14 and so has its middle at 10, the point the picture is turned
    // about. The pair starts further left to fit both heads into the square.
    QPainterPath path = twice ? ArrowRight(3) + ArrowRight(10) : ArrowRight(6);
    // Every other direction is the right arrow turned about the centre.
    qreal angle = 0;
    if (Image.Arrow == TArrow::Left || Image.Arrow == TArrow::Left2)
        angle = 180;
    else if (Image.Arrow == TArrow::Up)
        angle = -90;
    else if (Image.Arrow == TArrow::Down)
        angle = 90;
    // Painter transforms act on the path in reverse order: the centre goes to the origin, the path
    // is turned, and the centre goes back. With -90 the tip at (14, 10) lands on (10, 6), so the
    // arrow points up.
    painter.translate(10, 10);
    painter.rotate(angle);
    painter.translate(-10, -10);
    painter.drawPath(path);
    return pixmap;
}

} // namespace

TColumnsForm::TColumnsForm(TOVListView *ListView)
    : QDialog(ListView, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FListView(ListView)
{
    setObjectName(QStringLiteral("ColumnsForm"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    setWindowTitle(QStringLiteral("Настройка колонок"));
    setMinimumSize(300, 300);
    // Must come before CreateControls, where AddToolButton fetches its pictures from this list by
    // index.
    for (const TToolImage &image : ToolImages)
        FImageList_ToolBar.Add(ToolImage(image));
    CreateControls();
    // Runs once the controls exist, so that they can be translated along with the form.
    TranslateFormIfPossible(this);
    for (TOVListView *list : {FSourceListView, FDestListView}) {
        list->CreateColumn(0, 100, TAlignment::taLeftJustify, true, Hooks::GetVar("Column_Title"),
                           true);
        list->UpdateColumns();
    }
    SetFormSizeLimited(this, 500, 300, 1, false);
    // Comes last, as it needs both lists and the reset action.
    FillLists();
}

TColumnsForm::~TColumnsForm() = default;

QToolButton *TColumnsForm::AddToolButton(const QString &Name, const QString &Hint, int Image,
                                         void (TColumnsForm::*Command)())
{
    auto *button = new QToolButton(FToolBar);
    button->setObjectName(Name);
    button->setToolTip(Hint);
    button->setIcon(QIcon(FImageList_ToolBar.Image(Image)));
    button->setIconSize(QSize(ScaleByDPI(this, 20), ScaleByDPI(this, 20)));
    button->setFixedSize(ScaleByDPI(this, 27), ScaleByDPI(this, 26));
    // The member pointer is captured by value, so one helper can bind each button to its own
    // command.
    connect(button, &QToolButton::clicked, this, [this, Command] { (this->*Command)(); });
    FToolBar->addWidget(button);
    return button;
}

void TColumnsForm::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGridPanel = new TGridPanel(this);
    FGridPanel->setObjectName(QStringLiteral("GridPanel"));
    FGridPanel->SetRowCollection({{TSizeStyle::ssPercent, 100}});
    FGridPanel->SetColumnCollection(
        {{TSizeStyle::ssPercent, 50}, {TSizeStyle::ssAbsolute, 30}, {TSizeStyle::ssPercent, 50}});
    layout->addWidget(FGridPanel, 1);

    FSourceListView = new TOVListView(FGridPanel);
    FSourceListView->setObjectName(QStringLiteral("SourceListView"));
    SetupList(FSourceListView, true);
    FToolBar = new QToolBar(FGridPanel);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setOrientation(Qt::Vertical);
    FToolBar->setIconSize(QSize(ScaleByDPI(this, 20), ScaleByDPI(this, 20)));
    FDestListView = new TOVListView(FGridPanel);
    FDestListView->setObjectName(QStringLiteral("DestListView"));
    SetupList(FDestListView, false);

    // The number is the picture's place in ToolImages: 1 is the single right arrow and 0 the
    // double one. Reordering that table changes the icons here.
    AddToolButton(QStringLiteral("Button_Add"), QStringLiteral("Добавить"), 1,
                  &TColumnsForm::Button_AddClick);
    AddToolButton(QStringLiteral("Button_AddAll"), QStringLiteral("Добавить все"), 0,
                  &TColumnsForm::Button_AddAllClick);
    FToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton_1"));
    AddToolButton(QStringLiteral("Button_Remove"), QStringLiteral("Удалить"), 3,
                  &TColumnsForm::Button_RemoveClick);
    AddToolButton(QStringLiteral("Button_RemoveAll"), QStringLiteral("Удалить все"), 2,
                  &TColumnsForm::Button_RemoveAllClick);
    FToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton_2"));
    AddToolButton(QStringLiteral("Button_MoveUp"), QStringLiteral("Переместить вверх"), 4,
                  &TColumnsForm::Button_MoveUpClick);
    AddToolButton(QStringLiteral("Button_MoveDown"), QStringLiteral("Переместить вниз"), 5,
                  &TColumnsForm::Button_MoveDownClick);
    FResetSeparator = FToolBar->addSeparator();
    FResetSeparator->setObjectName(QStringLiteral("Separator_Reset"));
    QToolButton *reset =
        AddToolButton(QStringLiteral("Button_Reset"), QStringLiteral("Сбросить настройки колонок"),
                      6, &TColumnsForm::Button_ResetClick);
    // addWidget has just appended the action that wraps the reset button. It is kept because a
    // tool bar shows and hides its widgets through their actions, not through the widget's own
    // setVisible.
    FResetAction = FToolBar->actions().constLast();
    Q_UNUSED(reset);

    FGridPanel->AddControl(FSourceListView, 0, 0);
    FGridPanel->AddControl(FToolBar, 1, 0);
    FGridPanel->AddControl(FDestListView, 2, 0);

    FPanel_Buttons = new QWidget(this);
    FPanel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    FPanel_Buttons->setFixedHeight(42);
    auto *buttons = new QHBoxLayout(FPanel_Buttons);
    buttons->addStretch(1);
    FButton_Ok = new QPushButton(QStringLiteral("OK"), FPanel_Buttons);
    FButton_Ok->setObjectName(QStringLiteral("Button_Ok"));
    FButton_Cancel = new QPushButton(QStringLiteral("Отмена"), FPanel_Buttons);
    FButton_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    for (QPushButton *button : {FButton_Ok, FButton_Cancel}) {
        button->setFixedSize(100, 26);
        // Keeps QDialog from making the focused button the default one; Enter is handled in
        // eventFilter instead.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(FButton_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(FPanel_Buttons);

    // Has to follow the creation of all controls: a child added later would not have its keys
    // filtered.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// The left list allows several rows to be selected, the right one a single row, which is what the
// up and down moves and the drop position work with.
void TColumnsForm::SetupList(TOVListView *List, bool Source)
{
    List->SetMultiSelect(Source);
    List->SetColumnClick(false);
    List->SetShowColumnHeaders(false);
    List->setDragEnabled(true);
    List->setAcceptDrops(true);
    List->viewport()->setAcceptDrops(true);
    List->setDropIndicatorShown(false);
    const TOVColumnList &columns = Source ? FSourceColumns : FDestColumns;
    // The capture refers to the member set itself, not to the local name, so it stays valid after
    // this method returns and the list shows the set's current state.
    List->OnCellData = [this, &columns](TOVListView *, int ARow, int, int, TOVCellParams &Params) {
        CellData(columns, ARow, Params);
    };
    if (Source) {
        connect(List, &QAbstractItemView::doubleClicked, this, [this] { Button_AddClick(); });
        List->OnDragOver = [this](TOVListView *, TOVListView *From, const QPoint &, bool &Accept) {
            Accept = SourceListViewDragOver(From);
        };
        List->OnDragDrop = [this](TOVListView *, TOVListView *From, const QPoint &At) {
            SourceListViewDragDrop(From, At);
        };
        return;
    }
    connect(List, &QAbstractItemView::doubleClicked, this, [this] { Button_RemoveClick(); });
    List->OnDragOver = [this](TOVListView *, TOVListView *From, const QPoint &, bool &Accept) {
        Accept = DestListViewDragOver(From);
    };
    List->OnDragDrop = [this](TOVListView *, TOVListView *From, const QPoint &At) {
        DestListViewDragDrop(From, At);
    };
    // Keeps the set in step when rows change places in the right list. Without it the list would
    // show one order and ApplyToListView would store another.
    List->OnSwap = [this](TOVListView *, int FromIndex, int ToIndex) {
        FDestColumns.Exchange(FromIndex, ToIndex);
    };
}

void TColumnsForm::CellData(const TOVColumnList &Columns, int Row, TOVCellParams &Params) const
{
    // A row outside the set leaves the text alone. The list's row count lags behind the set until
    // UpdateCounts runs.
    if (Row >= 0 && Row < Columns.Count())
        Params.Text = Columns[Row]->Caption;
}

void TColumnsForm::FillLists()
{
    const TOVColumnList &live = FListView->OVColumns();
    const bool hasDefaults = !FListView->OVDefaultColumns.IsEmpty();
    // Without default columns there is nothing to reset to, so the button goes together with the
    // separator before it.
    FResetAction->setVisible(hasDefaults);
    FResetSeparator->setVisible(hasDefaults);
    for (const TOVColumn *entry : live) {
        auto *copy = new TOVColumn(*entry);
        FCopies.Add(copy);
        // The side depends on what the list view shows now, not on the entry's Visible flag. If
        // its set is bound to no list columns, every copy goes to the left.
        if (live.IsShowing(entry))
            FDestColumns.Add(copy);
        else
            FSourceColumns.Add(copy);
    }
    FSourceColumns.SortColumnsByCreateIndex();
    // The order the user set earlier, so that the right list opens in the order of the stored
    // visual indexes.
    FDestColumns.SortColumnsByVisualIndex();
    UpdateCounts();
}

bool TColumnsForm::ResetVisible() const
{
    return FResetAction->isVisible();
}

void TColumnsForm::UpdateCounts()
{
    FSourceListView->SetRowCount(FSourceColumns.Count());
    FDestListView->SetRowCount(FDestColumns.Count());
    // A repaint is asked for explicitly because a reset can change which columns are listed while
    // the counts stay the same.
    FSourceListView->viewport()->update();
    FDestListView->viewport()->update();
}

bool TColumnsForm::Execute(TOVListView *ListView)
{
    TColumnsForm form(ListView);
    const bool confirmed = ShowModalNormalized(&form) == QDialog::Accepted;
    if (confirmed)
        form.ApplyToListView();
    return confirmed;
}

// Changes the entries alone; no list column is created, moved or resized here. Entries are paired
// by tag, so Assign leaves each tag as it was and the list view's tag lookup stays valid.
void TColumnsForm::ApplyToListView()
{
    for (TOVColumn *entry : FListView->OVColumns()) {
        const TOVColumn *copy = FCopies.GetTagColumn(entry->Tag);
        if (!copy)
            continue;
        // Assign also copies the Column pointer, and after a reset the copy holds the one from the
        // default entry. The entry's own link is put back for that reason.
        TListColumn *shown = entry->Column;
        entry->Assign(*copy);
        entry->Column = shown;
        // The position on the right is the new visual index, and IndexOf gives -1 for a copy on
        // the left. With the right list B, A the entry B gets 0, A gets 1, and any other becomes
        // -1 and invisible.
        entry->VisualIndex = FDestColumns.IndexOf(copy);
        entry->Visible = entry->VisualIndex >= 0;
    }
}

void TColumnsForm::UpdateHeight()
{
    const int rows = std::max(FSourceColumns.Count(), FDestColumns.Count());
    // Room for the button panel, the longer list and one spare row. With the panel at 42, 20 rows
    // give 42 + 360 + 18 = 420; 5 rows give 150, which is raised to 300, and 31 rows give 618,
    // which is cut to 600.
    const int height = FPanel_Buttons->height() + HeightPerRow * rows + HeightPerRow;
    resize(width(), std::clamp(height, MinClientHeight, MaxClientHeight));
}

void TColumnsForm::showEvent(QShowEvent *Event)
{
    // The height is settled before centring, so that the form is centred at its final size.
    UpdateHeight();
    CenterFormOnOwner(this, FListView);
    QDialog::showEvent(Event);
}

// Sees the keys before the focused child does, so Enter confirms and Escape cancels wherever the
// focus is. Returning true keeps the child from handling the key as well.
bool TColumnsForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        FButton_Ok->click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        FButton_Cancel->click();
        return true;
    }
    // Delete counts just in the right list and without modifiers; elsewhere it goes on to the
    // focused control.
    if (Watched == FDestListView && key->key() == Qt::Key_Delete &&
        key->modifiers() == Qt::NoModifier) {
        Button_RemoveClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- Commands -----------------------------------------------------------------------------------

void TColumnsForm::Button_AddClick()
{
    if (!FSourceListView->HasSelection())
        return;
    // Read before the sets change, because afterwards the rows no longer match the selection.
    const int first = FSourceListView->SelectedIndex();
    const int target = FDestListView->SelectedIndex();
    const auto ranges = FSourceListView->SelectedRanges();
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        for (int row = range->second; row >= range->first; --row) {
            // Rows are taken from the bottom up, so a removal does not shift the rows still to
            // come; this needs the ranges in ascending order. Inserting each at the same target
            // keeps their order: with B and D selected and target 2, D goes to 2, then B goes to 2
            // and pushes D to 3.
            TOVColumn *entry = FSourceColumns[row];
            // The side sets must not own their entries: an owning set would free the entry here,
            // just before it is added to the other side.
            FSourceColumns.Remove(entry);
            if (target == -1)
                FDestColumns.Add(entry);
            else
                FDestColumns.Insert(target, entry);
        }
    UpdateCounts();
    // The row that moved up into the first gap becomes selected, so repeated clicks add one column
    // after another.
    FSourceListView->SelectSingleItem(first, true);
    FDestListView->SelectSingleItem(target, true);
}

void TColumnsForm::Button_AddAllClick()
{
    while (!FSourceColumns.IsEmpty()) {
        TOVColumn *entry = FSourceColumns[0];
        // Removed before it is added, as in the other commands, so that no copy is listed on both
        // sides.
        FSourceColumns.Remove(entry);
        FDestColumns.Add(entry);
    }
    UpdateCounts();
}

void TColumnsForm::Button_RemoveClick()
{
    if (!FDestListView->HasSelection())
        return;
    const int selected = FDestListView->SelectedIndex();
    const auto ranges = FDestListView->SelectedRanges();
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        for (int row = range->second; row >= range->first; --row) {
            TOVColumn *entry = FDestColumns[row];
            FDestColumns.Remove(entry);
            FSourceColumns.Add(entry);
        }
    // Sorting puts the returned columns back at their places by creation, so the order in which
    // the loop adds them does not matter.
    FSourceColumns.SortColumnsByCreateIndex();
    UpdateCounts();
    // Selects the row above the removed one; for row 0 the index passed is -1.
    FDestListView->SelectSingleItem(selected - 1, true);
}

void TColumnsForm::Button_RemoveAllClick()
{
    while (!FDestColumns.IsEmpty()) {
        TOVColumn *entry = FDestColumns[0];
        FDestColumns.Remove(entry);
        FSourceColumns.Add(entry);
    }
    FSourceColumns.SortColumnsByCreateIndex();
    UpdateCounts();
}

// Changes the rows through the list; FDestColumns follows in the OnSwap handler.
void TColumnsForm::Button_MoveUpClick()
{
    FDestListView->MoveSelectedRows(-1);
}

void TColumnsForm::Button_MoveDownClick()
{
    FDestListView->MoveSelectedRows(1);
}

void TColumnsForm::Button_ResetClick()
{
    // Everything goes to the left first, so each default column can be looked up in one set and
    // the right side is rebuilt in the order of the defaults.
    Button_RemoveAllClick();
    for (const TOVColumn *original : FListView->OVDefaultColumns) {
        // Columns hidden by default stay on the left and keep their present width and other
        // settings.
        if (!original->Visible)
            continue;
        TOVColumn *entry = FSourceColumns.GetTagColumn(original->Tag);
        // A default column whose tag has no copy in this form is passed over.
        if (!entry)
            continue;
        // Taken out before Assign overwrites its fields, the tag among them, so neither set holds
        // an entry while it changes.
        FSourceColumns.Remove(entry);
        entry->Assign(*original);
        FDestColumns.Add(entry);
    }
    UpdateCounts();
}

// --- Drag and drop
// --------------------------------------------------------------------------------

bool TColumnsForm::DestListViewDragOver(TOVListView *Source) const
{
    // Rows from the left list are added, rows from the right list itself are reordered; any other
    // list is refused.
    return (Source == FSourceListView || Source == FDestListView) && Source->HasSelection();
}

bool TColumnsForm::SourceListViewDragOver(TOVListView *Source) const
{
    return Source == FDestListView && Source->HasSelection();
}

void TColumnsForm::DestListViewDragDrop(TOVListView *Source, const QPoint &Point)
{
    const int under = FDestListView->RowAt(Point);
    // A drop below the rows counts as a drop on the last row; with an empty list this gives -1.
    const int target = under >= 0 ? under : FDestListView->RowCount() - 1;
    if (Source == FSourceListView) {
        // Button_AddClick reads its insert position from the selection of the right list, so the
        // row under the mouse is selected first to pass it on.
        FDestListView->SelectSingleItem(target, false);
        Button_AddClick();
        return;
    }
    if (Source != FDestListView || !FDestListView->HasSelection())
        return;
    const int current = FDestListView->SelectedIndex();
    // The row travels one step at a time, so each step is an ordinary swap that OnSwap copies into
    // the set. From row 1 to row 4 that is three moves down; a drop on the row itself makes none.
    for (int i = 0; i < std::abs(target - current); ++i)
        target < current ? Button_MoveUpClick() : Button_MoveDownClick();
}

void TColumnsForm::SourceListViewDragDrop(TOVListView *Source, const QPoint &Point)
{
    // The place of the drop has no effect, as the left list is kept in creation order.
    Q_UNUSED(Point);
    if (Source == FDestListView)
        Button_RemoveClick();
}
