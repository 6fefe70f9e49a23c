/*
 * Shows the prepared pages of a report in a scrolling view, inside a dialog with commands to
 * navigate, search, print, export, edit and change the paper. The view holds the zoom, the current
 * page and the highlight, and tells the form of changes by signals, on which the form refreshes
 * its navigator and status line. The view points at the report's own page list, so a command that
 * changes the pages must reload the view afterwards; the old rectangles and highlight would
 * otherwise describe pages that are gone. The paper dialog works on a copy of the settings, which
 * the form writes into the layout before preparing the report again.
 */
#include "platform/report/ReportPreviewWidgets.h"

#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/MessageBox_Functions.h"
#include "platform/report/PreparedReportFile.h"
#include "framework/ToolImages.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesignerWidgets.h"
#include "platform/report/ReportExportWidgets.h"
#include "platform/report/ReportProgressWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// The lower limit equals the floor that the fitting functions in TfrxPreview use, so a fitted zoom
// is not raised again by the clamp in ApplyZoom.
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 8;
// A factor rather than a sum, so a step in and a step out cancel, except where a limit cuts one of
// them: 1 becomes 1.25, and 1.25 becomes 1 again.
constexpr double ZoomStep = 1.25;
const QString SettingsSection = QStringLiteral("Preview");

// A shorthand for fixed keys. In FindNext a parameter of the same name hides it, so that method
// calls Hooks directly.
QString Text(const char *Key)
{
    return Hooks::GetVar(QLatin1String(Key));
}

} // namespace

// --- TfrxPreviewPages --------------------------------------------------------------------

TfrxPreviewPages::TfrxPreviewPages(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    setObjectName(QStringLiteral("PreviewPages"));
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// Only the pointer is kept, so the report has to live as long as the view shows it. Null is
// allowed and leaves an empty view.
void TfrxPreviewPages::SetReport(const TfrxPreparedReport *Report)
{
    FReport = Report;
    FHighlight = {};
    Reload();
}

// To be called after pages were added, removed, moved or replaced. It ends on the first page, so a
// caller that wants another one sets it afterwards.
void TfrxPreviewPages::Reload()
{
    FHighlight = {};
    // No page has this index, so the next NotifyPage sends its signal even when the page number is
    // the same as before.
    FLastPage = -1;
    SetZoomMode(FZoomMode);
    // SetZoomMode lays out pages only for the two fitting modes. A custom zoom has to be applied
    // here, or the stack would keep its old rectangles.
    if (FZoomMode == TfrxZoomMode::zmCustom)
        ApplyZoom(FZoom, false);
    SetCurrentPage(0);
}

int TfrxPreviewPages::PageCount() const
{
    return FReport ? FReport->Count() : 0;
}

void TfrxPreviewPages::SetZoom(double Zoom)
{
    FZoomMode = TfrxZoomMode::zmCustom;
    ApplyZoom(Zoom, true);
}

void TfrxPreviewPages::SetZoomMode(TfrxZoomMode Mode)
{
    // Stored even without a report, so a mode can be chosen beforehand; the reload in SetReport
    // then applies it.
    FZoomMode = Mode;
    if (!FReport)
        return;
    const QSize area = viewport()->size();
    // A vertical scroll bar appears with more than one page at page width.
    const double width = area.width() - (PageCount() > 1 && Mode == TfrxZoomMode::zmPageWidth &&
                                                 !verticalScrollBar()->isVisible()
                                             ? style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                             : 0);
    // With a view of 1016 pixels, a bar of 16 still hidden and a widest page of 800, the zoom is
    // (1016 - 16 - 24) / 800 = 1.22. Without the deduction the appearing bar would cover part of
    // the page.
    if (Mode == TfrxZoomMode::zmPageWidth)
        ApplyZoom(TfrxPreview::PageWidthZoom(*FReport, width), true);
    else if (Mode == TfrxZoomMode::zmWholePage)
        ApplyZoom(TfrxPreview::WholePageZoom(*FReport, CurrentPage(), area.width(), area.height()),
                  true);
}

void TfrxPreviewPages::ZoomIn()
{
    SetZoom(FZoom * ZoomStep);
}

void TfrxPreviewPages::ZoomOut()
{
    SetZoom(FZoom / ZoomStep);
}

void TfrxPreviewPages::ApplyZoom(double Zoom, bool KeepPage)
{
    // Read before anything moves: a new scroll range can shift the bar's value, and
    // scrollContentsBy would then take another page as the current one.
    const int page = CurrentPage();
    FZoom = std::clamp(Zoom, MinZoom, MaxZoom);
    if (FReport)
        FStack.Layout(*FReport, FZoom);
    // Comes after the layout, whose size it reads, and before SetCurrentPage, because a scroll bar
    // cuts a value down to the range it has at that moment.
    UpdateScrollBars();
    if (KeepPage && FReport && FReport->Count() > 0)
        SetCurrentPage(page);
    viewport()->update();
    emit ZoomChanged(FZoom);
}

void TfrxPreviewPages::UpdateScrollBars()
{
    const QSize area = viewport()->size();
    const QSizeF size = FReport ? FStack.Size() : QSizeF();
    // The range is what does not fit: a stack 1200 high in a view of 800 scrolls from 0 to 400.
    // Rounding up keeps a last fraction of a pixel within reach.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width())) - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

int TfrxPreviewPages::CurrentPage() const
{
    // The stored index is clamped on reading, since pages can be deleted before the view is
    // reloaded. Without pages the -1 makes the form's current + 1 come out as 0.
    return PageCount() == 0 ? -1 : std::clamp(FCurrent, 0, PageCount() - 1);
}

void TfrxPreviewPages::NotifyPage()
{
    // Scrolling within one page calls this many times, but listeners hear of it only when the page
    // differs from the one last reported.
    if (CurrentPage() != FLastPage) {
        FLastPage = CurrentPage();
        emit CurrentPageChanged(FLastPage);
    }
}

// Scrolls without taking the current page from the position.
void TfrxPreviewPages::ScrollTo(int Value)
{
    // Setting the value calls scrollContentsBy at once, and the flag stops it from working out the
    // page again. A short last page that cannot reach the top of the view would otherwise lose its
    // place to the one before it.
    FSettingPage = true;
    verticalScrollBar()->setValue(Value);
    FSettingPage = false;
}

void TfrxPreviewPages::SetCurrentPage(int Index)
{
    if (PageCount() == 0)
        return;
    // Out-of-range indexes are pulled to the nearest page, so the Prior and Next commands can pass
    // current - 1 or current + 1 unchecked.
    FCurrent = std::clamp(Index, 0, PageCount() - 1);
    // The gap above the page stays in sight. Page 0 starts at 12, so it scrolls to 0.
    ScrollTo(int(FStack.PageRect(FCurrent).top()) - TfrxPreview::TPageStack::Gap);
    viewport()->update();
    NotifyPage();
}

// A hit must belong to the pages now shown, as its indexes are used directly. A result that found
// nothing removes the mark and leaves the scroll position alone.
void TfrxPreviewPages::SetHighlight(const TfrxFoundText &Found)
{
    FHighlight = Found;
    if (Found.Found()) {
        FCurrent = Found.Page;
        const QRectF page = FStack.PageRect(Found.Page);
        const QRectF item = FReport->Page(Found.Page).Items.at(size_t(Found.Item)).Rect;
        // The page rectangle is already zoomed but the item's is not. With the page at (12, 12),
        // an item centre of (100, 200) and zoom 1.5, the point is (162, 312).
        const QPointF at = page.topLeft() + item.center() * FZoom;
        const QSize area = viewport()->size();
        QScrollBar *horizontal = horizontalScrollBar();
        const int top = verticalScrollBar()->value();
        // The view moves only when the item's centre is out of sight, and then centres it, so
        // stepping through hits on one screen does not make the pages jump.
        if (at.y() < top || at.y() > top + area.height())
            ScrollTo(int(at.y() - area.height() / 2.0));
        if (at.x() < horizontal->value() || at.x() > horizontal->value() + area.width())
            horizontal->setValue(int(at.x() - area.width() / 2.0));
        NotifyPage();
    }
    viewport()->update();
}

void TfrxPreviewPages::scrollContentsBy(int, int)
{
    // The whole viewport is repainted instead of shifting its pixels. The distances passed in are
    // not needed, because paintEvent reads the positions from the scroll bars.
    viewport()->update();
    if (FSettingPage || PageCount() == 0)
        return;
    // The user scrolled: the page that holds the line a third down the view.
    FCurrent = FStack.PageAt(verticalScrollBar()->value() + viewport()->height() / 3.0);
    NotifyPage();
}

void TfrxPreviewPages::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // A custom zoom survives a resize and just needs new scroll ranges. The fitting modes depend
    // on the view's size, so their zoom is worked out again.
    if (FZoomMode == TfrxZoomMode::zmCustom)
        UpdateScrollBars();
    else
        SetZoomMode(FZoomMode);
}

void TfrxPreviewPages::wheelEvent(QWheelEvent *Event)
{
    // Without Ctrl the wheel scrolls as usual. With it, each event is one zoom step however large
    // its delta, and a purely sideways turn changes nothing.
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(Event);
        return;
    }
    if (Event->angleDelta().y() > 0)
        ZoomIn();
    else if (Event->angleDelta().y() < 0)
        ZoomOut();
    Event->accept();
}

void TfrxPreviewPages::PaintPage(QPainter &Painter, int Index, const QRectF &Rect)
{
    // The shadow is drawn before the clip is set, since it sticks out 3 pixels to the right and
    // below the page.
    Painter.fillRect(Rect.translated(3, 3), QColor(0, 0, 0, 70));
    Painter.fillRect(Rect, Qt::white);
    Painter.save();
    // Set while the painter still works in view pixels; after the translate and scale below, the
    // same rectangle would mean another area. It keeps items that reach over the paper's edge from
    // showing outside it.
    Painter.setClipRect(Rect);
    Painter.translate(Rect.topLeft());
    Painter.scale(FZoom, FZoom);
    FReport->PaintPage(Painter, Index);
    // An empty highlight has page -1, which matches no index. The mark is painted after the page
    // so that it lies over the text, which its translucent fill lets through.
    if (FHighlight.Page == Index) {
        const QRectF item = FReport->Page(Index).Items.at(size_t(FHighlight.Item)).Rect;
        Painter.fillRect(item, QColor(255, 200, 0, 90));
        // Divided by the zoom so that the frame stays 2 pixels wide on screen: at zoom 4 the pen
        // is 0.5, scaled back to 2.
        Painter.setPen(QPen(QColor(230, 120, 0), 2 / FZoom));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(item);
    }
    Painter.restore();
}

void TfrxPreviewPages::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    // Counts the pages drawn by the latest paint alone. It is reset before the early return, so a
    // view without a report shows 0.
    FPaintedPages = 0;
    if (!FReport)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // A stack narrower than the view stands in its middle.
    const double shift = std::max(0.0, (viewport()->width() - FStack.Size().width()) / 2);
    // Only pages that meet the visible band are drawn, so the cost of a repaint does not grow with
    // the length of the report.
    const auto [first, last] = FStack.Visible(scroll.y(), scroll.y() + viewport()->height());
    for (int index = first; index <= last; ++index) {
        PaintPage(painter, index,
                  FStack.PageRect(index).translated(shift - scroll.x(), -scroll.y()));
        ++FPaintedPages;
    }
}

// --- TfrxPreviewForm ---------------------------------------------------------------------

TfrxPreviewForm::TfrxPreviewForm(TfrxReport &Report, QWidget *Parent)
    : QDialog(Parent), FReport(Report), FPages(new TfrxPreviewPages(this)),
      FToolBar(new QToolBar(this)), FFindBar(new QToolBar(this)), FExportMenu(new QMenu(this)),
      FPageNumber(new QSpinBox(this)), FPageCount(new QLabel(this)), FFindEdit(new QLineEdit(this)),
      FStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("frxPreviewForm"));
    FStatus->setObjectName(QStringLiteral("Label_Status"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Actions come first: the tool bars look them up by name, and UpdateNavigator, which the calls
    // below set off, uses them without a null check.
    CreateActions();
    CreateToolBar();
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    status->addWidget(FStatus, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Find keeps its place at the right: what the window is too narrow for goes
    // into the main bar's extension menu.
    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    bars->addWidget(FToolBar, 1);
    bars->addWidget(FFindBar);
    layout->addLayout(bars);
    layout->addWidget(FPages, 1);
    layout->addWidget(status);

    connect(FPages, &TfrxPreviewPages::CurrentPageChanged, this, [this] { UpdateNavigator(); });
    connect(FPages, &TfrxPreviewPages::ZoomChanged, this, [this] { UpdateNavigator(); });
    // Bound to the end of editing, so typing 12 does not visit page 1 on the way.
    connect(FPageNumber, &QSpinBox::editingFinished, this,
            [this] { FPages->SetCurrentPage(FPageNumber->value() - 1); });
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { FindFromEdit(); });

    // Settings are read before the report is handed over, so the reload in SetReport already lays
    // out the pages at the stored zoom or mode.
    LoadSettings();
    RetranslateTexts();
    resize(1100, 760);
    FPages->SetReport(&FReport.PreviewPages());
    UpdateNavigator();
}

TfrxPreviewForm::~TfrxPreviewForm()
{
    // The one place where settings are stored, so zoom and quick export format are kept however
    // the window was closed.
    SaveSettings();
}

// Blocks until the preview is closed. The form lives on the stack, so its settings are saved
// before this returns.
void TfrxPreviewForm::ShowPreparedReport(TfrxReport &Report, QWidget *Parent)
{
    TfrxPreviewForm form(Report, Parent);
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
}

QAction *TfrxPreviewForm::Action(const QString &Name) const
{
    // An unknown name gives null rather than a new entry in the map.
    const auto found = FActions.find(Name);
    return found == FActions.end() ? nullptr : found->second;
}

void TfrxPreviewForm::CreateActions()
{
    // Each name serves three times: as the object name, as the key in FActions and as the end of
    // the text's translation key. Renaming one means changing the tool bar lists and the texts
    // too. Captions are left to RetranslateTexts.
    const struct
    {
        const char *Name;
        QStyle::StandardPixmap Icon;
        QKeySequence Keys;
        std::function<void()> Run;
    } actions[] = {
        {"Print", QStyle::SP_DialogSaveButton, QKeySequence::Print, [this] { Print(); }},
        {"Open", QStyle::SP_DialogOpenButton, QKeySequence::Open, [this] { Open(); }},
        {"Save", QStyle::SP_DialogSaveButton, QKeySequence::Save, [this] { Save(); }},
        {"Edit", QStyle::SP_FileDialogInfoView, {}, [this] { EditLayout(); }},
        {"AddPage", QStyle::SP_FileIcon, {}, [this] { AddPage(); }},
        {"DeletePage", QStyle::SP_TrashIcon, {}, [this] { DeletePage(); }},
        {"MovePageUp", QStyle::SP_ArrowUp, {}, [this] { MovePage(-1); }},
        {"MovePageDown", QStyle::SP_ArrowDown, {}, [this] { MovePage(1); }},
        {"QuickExport", QStyle::SP_DriveFDIcon, {}, [this] { QuickExport(); }},
        {"PageSetup", QStyle::SP_FileDialogDetailedView, {}, [this] { PageSetup(); }},
        {"WholePage",
         QStyle::SP_TitleBarNormalButton,
         {},
         [this] { FPages->SetZoomMode(TfrxZoomMode::zmWholePage); }},
        {"PageWidth",
         QStyle::SP_ToolBarHorizontalExtensionButton,
         {},
         [this] { FPages->SetZoomMode(TfrxZoomMode::zmPageWidth); }},
        {"Zoom100", QStyle::SP_CustomBase, QKeySequence(Qt::CTRL | Qt::Key_0),
         [this] { FPages->SetZoom(1); }},
        {"ZoomIn", QStyle::SP_CustomBase, QKeySequence::ZoomIn, [this] { FPages->ZoomIn(); }},
        {"ZoomOut", QStyle::SP_CustomBase, QKeySequence::ZoomOut, [this] { FPages->ZoomOut(); }},
        {"First", QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home),
         [this] { FPages->SetCurrentPage(0); }},
        {"Prior", QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
         [this] { FPages->SetCurrentPage(FPages->CurrentPage() - 1); }},
        {"Next", QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown),
         [this] { FPages->SetCurrentPage(FPages->CurrentPage() + 1); }},
        {"Last", QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End),
         [this] { FPages->SetCurrentPage(FPages->PageCount() - 1); }},
        {"Find", QStyle::SP_FileDialogContentsView, QKeySequence::Find,
         [this] {
             // The old search text is selected so that typing replaces it.
             FFindEdit->setFocus();
             FFindEdit->selectAll();
         }},
        {"FindNext", QStyle::SP_ArrowDown, QKeySequence::FindNext, [this] { FindFromEdit(); }},
        {"Close", QStyle::SP_DialogCloseButton, {}, [this] { close(); }},
    };
    for (const auto &a : actions) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(a.Name));
        // SP_CustomBase stands here for having no icon; such actions show text.
        if (a.Icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(a.Icon));
        // The style has no printer and one picture for saving: these are our own drawings.
        if (action->objectName() == u"Print")
            action->setIcon(ToolIcon(QStringLiteral("print")));
        else if (action->objectName() == u"QuickExport")
            action->setIcon(ToolIcon(QStringLiteral("quick_export")));
        if (!a.Keys.isEmpty())
            action->setShortcut(a.Keys);
        connect(action, &QAction::triggered, this, a.Run);
        // Adding the action to the dialog itself makes its shortcut work without a button. Find is
        // on neither bar and is reached this way.
        addAction(action);
        FActions[action->objectName()] = action;
    }
    auto *tools = new QMenu(this);
    for (const char *name : {"AddPage", "DeletePage", "MovePageUp", "MovePageDown"})
        tools->addAction(Action(QLatin1String(name)));
    auto *toolsAction = new QAction(this);
    toolsAction->setObjectName(QStringLiteral("Tools"));
    toolsAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    toolsAction->setMenu(tools);
    // Registered like the table's actions, so that RetranslateTexts gives it a caption and
    // CreateToolBar finds it. It has no handler of its own, just the menu.
    FActions[toolsAction->objectName()] = toolsAction;
    auto *exportAction = new QAction(this);
    exportAction->setObjectName(QStringLiteral("Export"));
    exportAction->setIcon(ToolIcon(QStringLiteral("export")));
    exportAction->setMenu(FExportMenu);
    FActions[exportAction->objectName()] = exportAction;
    // One menu entry for each export format. An exporter is created just to ask its name, while
    // the format itself is captured by value for the later click.
    for (const TfrxExportFormat format : TfrxExports::Formats()) {
        auto *action = FExportMenu->addAction(QString());
        action->setObjectName(QStringLiteral("Export") + TfrxExports::Create(format)->FormatName());
        connect(action, &QAction::triggered, this, [this, format] { ExportTo(format); });
        FActions[action->objectName()] = action;
    }
}

void TfrxPreviewForm::CreateToolBar()
{
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setIconSize(QSize(ScaleByDPI(this, 16), ScaleByDPI(this, 16)));
    // Relies on the name being registered by CreateActions. The order of the calls below is the
    // order on the bar.
    const auto add = [this](const char *Name) { FToolBar->addAction(Action(QLatin1String(Name))); };
    add("Print");
    add("Open");
    add("Save");
    add("Export");
    add("QuickExport");
    add("PageSetup");
    add("Tools");
    add("Edit");
    // A bar has a button for an action only once the action was added, so this follows the calls
    // above. Both actions merely carry a menu, so a plain click has to open it.
    for (const char *name : {"Export", "Tools"})
        if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Action(name))))
            button->setPopupMode(QToolButton::InstantPopup);
    FToolBar->addSeparator();
    add("WholePage");
    add("PageWidth");
    add("Zoom100");
    add("ZoomIn");
    add("ZoomOut");
    // Overrides the bar's text-beside-icon style for these buttons. ZoomIn and ZoomOut have no
    // icon and show the short signs set in RetranslateTexts.
    for (const char *name : {"WholePage", "PageWidth", "Zoom100", "ZoomIn", "ZoomOut"})
        if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Action(name))))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Room for the navigator: these show their icons, their names are tips.
    for (const char *name : {"Open", "Save", "QuickExport", "PageSetup", "Tools", "Edit"})
        if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Action(name))))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FToolBar->addSeparator();
    add("First");
    add("Prior");
    FPageNumber->setObjectName(QStringLiteral("Edit_PageNumber"));
    FPageNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    FPageNumber->setAlignment(Qt::AlignRight);
    FPageNumber->setMinimumWidth(50);
    FToolBar->addWidget(FPageNumber);
    FPageCount->setObjectName(QStringLiteral("Label_PageCount"));
    FPageCount->setContentsMargins(4, 0, 4, 0);
    FToolBar->addWidget(FPageCount);
    add("Next");
    add("Last");
    for (const char *name : {"First", "Prior", "Next", "Last"})
        if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Action(name))))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FFindBar->setObjectName(QStringLiteral("ToolBar_Find"));
    FFindBar->setIconSize(FToolBar->iconSize());
    FFindEdit->setObjectName(QStringLiteral("Edit_Find"));
    FFindEdit->setClearButtonEnabled(true);
    FFindEdit->setMinimumWidth(ScaleByDPI(this, 100));
    FFindEdit->setMaximumWidth(ScaleByDPI(this, 160));
    FFindBar->addWidget(FFindEdit);
    FFindBar->addAction(Action(QStringLiteral("FindNext")));
    // Closing is the window's own button and Esc.
}

// Runs once from the constructor and again on a language change, so texts that depend on the
// language belong here or in UpdateNavigator.
void TfrxPreviewForm::RetranslateTexts()
{
    setWindowTitle(Text("Report.Preview.Caption"));
    for (const auto &[name, action] : FActions) {
        // Entries of the export menu take their text from other keys: a format name of PDF makes
        // the action ExportPDF, and cutting the 6 letters of Export gives Report.Export.PDF. The
        // menu's own action is named plain Export and goes the normal way.
        if (name.startsWith(QLatin1String("Export")) && name != u"Export") {
            action->setText(Hooks::GetVar(QStringLiteral("Report.Export.") + name.mid(6)));
            continue;
        }
        action->setText(Hooks::GetVar(QStringLiteral("Report.Preview.") + name));
        // The icon text is what the tool button shows; the full text remains for the tool tip.
        if (name == u"ZoomIn" || name == u"ZoomOut")
            action->setIconText(name == u"ZoomIn" ? QStringLiteral("+") : QStringLiteral("−"));
        // The ampersand that marks a menu's access key would be shown literally in a tip, so it is
        // taken out. A shortcut, if there is one, follows in brackets.
        action->setToolTip(action->text().remove(u'&') +
                           (action->shortcut().isEmpty()
                                ? QString()
                                : QStringLiteral(" (%1)").arg(
                                      action->shortcut().toString(QKeySequence::NativeText))));
    }
    FFindEdit->setPlaceholderText(Text("Report.Preview.FindHint"));
    // Has to follow the loop, because it replaces the general tip of QuickExport with one that
    // names the format.
    UpdateNavigator();
}

void TfrxPreviewForm::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::LanguageChange)
        RetranslateTexts();
}

// Brings the page box, the enabled commands and the status line in step with the view. It only
// reads the view's state, so it can be called at any time once the actions exist.
void TfrxPreviewForm::UpdateNavigator()
{
    const int count = FPages->PageCount();
    const int current = FPages->CurrentPage();
    const QSignalBlocker block(FPageNumber);
    // Without pages the range is 0 to 0 and the value -1 + 1 = 0. Otherwise the box counts from 1
    // while the view counts from 0.
    FPageNumber->setRange(count > 0 ? 1 : 0, count);
    FPageNumber->setValue(current + 1);
    FPageCount->setText(Hooks::GetVarFormat(QStringLiteral("Report.Preview.PageOf"), {count}));
    Action("First")->setEnabled(current > 0);
    Action("Prior")->setEnabled(current > 0);
    Action("Next")->setEnabled(current + 1 < count);
    Action("Last")->setEnabled(current + 1 < count);
    const bool pages = count > 0;
    // These need at least one page. Open and AddPage are left out on purpose of the list, since
    // they are the ways to get pages into an empty preview.
    for (const char *name : {"Print", "Save", "Export", "QuickExport", "FindNext", "DeletePage"})
        Action(QLatin1String(name))->setEnabled(pages);
    Action("MovePageUp")->setEnabled(current > 0);
    Action("MovePageDown")->setEnabled(current + 1 < count);
    Action("Edit")->setEnabled(FReport.Document().HasRoot());
    Action("QuickExport")
        ->setToolTip(Hooks::GetVarFormat(QStringLiteral("Report.Preview.QuickExportHint"),
                                         {TfrxExports::Create(FLastExport)->FormatName()}));
    // What the preparation could not draw stands beside the page count; the
    // whole list is the tool tip.
    QString status =
        Hooks::GetVarFormat(QStringLiteral("Report.Preview.Status"),
                            {current + 1, count, int(std::lround(FPages->Zoom() * 100))});
    if (!FReport.Warnings.isEmpty()) {
        const QString last = FReport.Warnings.last();
        // A long warning is cut to 159 characters plus the ellipsis, 160 in all, to keep the
        // status line readable.
        status += QStringLiteral("   ") + (last.size() > 160 ? last.left(159) + u'\u2026' : last);
    }
    FStatus->setText(status);
    FStatus->setToolTip(FReport.Warnings.join(u'\n'));
}

// --- Commands ----------------------------------------------------------------------------

bool TfrxPreviewForm::FindNext(const QString &Text)
{
    // Continues after the marked hit, so repeated calls walk through the matches. Without a mark
    // the search starts at the current page with item -1, which includes its first memo.
    TfrxFoundText from = FPages->Highlight();
    if (!from.Found())
        from = {std::max(0, FPages->CurrentPage()), -1};
    const TfrxFoundText found =
        TfrxPreview::FindText(FReport.PreviewPages(), Text, from.Page, from.Item);
    // A failed search also clears the mark, so the next one starts from the current page.
    FPages->SetHighlight(found);
    // Must come before the message below, because it writes the status text and would overwrite
    // it.
    UpdateNavigator();
    if (!found.Found())
        FStatus->setText(Hooks::GetVarFormat(QStringLiteral("Report.Preview.NotFound"), {Text}));
    return found.Found();
}

void TfrxPreviewForm::FindFromEdit()
{
    if (!FFindEdit->text().isEmpty())
        FindNext(FFindEdit->text());
}

bool TfrxPreviewForm::PrintTo(QPrinter &Printer)
{
    // The printer object carries the chosen range, so this works for a printer set up by the
    // dialog or by other code alike.
    const std::vector<int> pages =
        TfrxPreview::PrinterPages(Printer, FPages->PageCount(), FPages->CurrentPage());
    // A printer that makes its copies itself gets each page once.
    const int copies = Printer.supportsMultipleCopies() ? 1 : Printer.copyCount();
    return TfrxPreview::Print(Printer, FReport.PreviewPages(), pages, copies);
}

void TfrxPreviewForm::Print()
{
    // The dialog writes the page range and the copy count into this object, from which PrintTo
    // reads them.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, FPages->PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintTo(printer))
        TMessageBox::Error(this, Text("Report.Preview.PrintFailed"));
}

bool TfrxPreviewForm::ExportTo(TfrxExportFormat Format)
{
    // Remembered before the export runs, so a cancelled or failed one still becomes the format of
    // the quick export button and is stored with the settings.
    FLastExport = Format;
    UpdateNavigator();
    auto out = TfrxExports::Create(Format);
    TfrxExportRunner runner(this, FReport);
    runner.OnDialog = OnExportDialog;
    return runner.Run(*out, FPages->CurrentPage());
}

QString TfrxPreviewForm::FileFilter()
{
    // The label is translated but the pattern is fixed, and it matches the ending that Save adds.
    return Text("Report.Preview.FileFilter") + QStringLiteral(" (*.fp3)");
}

bool TfrxPreviewForm::SaveTo(const QString &FileName)
{
    // Errors from the file end here as a message to the user and a false result, so the menu
    // commands need no handling of their own.
    try {
        TfrxPreparedReportFile::Save(FReport.PreviewPages(), FileName);
    } catch (const Exception &error) {
        TMessageBox::Error(this, error.Message());
        return false;
    }
    return true;
}

bool TfrxPreviewForm::LoadFrom(const QString &FileName)
{
    try {
        TfrxPreparedReportFile::Load(FReport.PreviewPages(), FileName);
    } catch (const Exception &error) {
        TMessageBox::Error(this, error.Message());
        return false;
    }
    // Loading fills the same page list the view already points to, so laying it out again is
    // enough and SetReport is not needed.
    FPages->Reload();
    FPages->SetCurrentPage(0);
    UpdateNavigator();
    return true;
}

void TfrxPreviewForm::Save()
{
    QString name = QFileDialog::getSaveFileName(this, Text("Report.Preview.Save").remove(u'&'),
                                                QString(), FileFilter());
    if (name.isEmpty())
        return;
    // Adds the ending only to a name without one; a different ending typed by the user is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".fp3");
    SaveTo(name);
}

void TfrxPreviewForm::Open()
{
    const QString name = QFileDialog::getOpenFileName(
        this, Text("Report.Preview.Open").remove(u'&'), QString(), FileFilter());
    if (!name.isEmpty())
        LoadFrom(name);
}

// Common end of the commands that change pages. The order matters: Reload goes to the first page,
// so the wanted page is set after it. With no pages left no page signal is sent, hence the direct
// call to UpdateNavigator.
void TfrxPreviewForm::PagesChanged(int Current)
{
    FPages->Reload();
    FPages->SetCurrentPage(Current);
    UpdateNavigator();
}

void TfrxPreviewForm::AddPage()
{
    // The new page goes behind the current one: at index 1 of 5 pages it becomes index 2, and it
    // is shown at once.
    const int at = FReport.PreviewPages().Count() == 0 ? 0 : FPages->CurrentPage() + 1;
    FReport.PreviewPages().InsertPage(at);
    PagesChanged(at);
}

void TfrxPreviewForm::DeletePage()
{
    const int current = FPages->CurrentPage();
    FReport.PreviewPages().DeletePage(current);
    // The page that moves up into the gap is shown. After deleting index 4 of 5 there is none, so
    // min(4, 3) picks the new last page; deleting the only page gives -1, which the view ignores.
    PagesChanged(std::min(current, FReport.PreviewPages().Count() - 1));
}

void TfrxPreviewForm::MovePage(int By)
{
    // By is -1 or 1. UpdateNavigator disables the two commands at the ends of the report, and the
    // view follows the moved page to its new index.
    const int current = FPages->CurrentPage();
    FReport.PreviewPages().MovePage(current, current + By);
    PagesChanged(std::clamp(current + By, 0, FReport.PreviewPages().Count() - 1));
}

void TfrxPreviewForm::EditLayout()
{
    // A handler that has been set takes the place of the designer window.
    if (OnEditLayout)
        OnEditLayout(FReport);
    else
        TfrxDesignerForm::Design(FReport, QFileInfo(FReport.FileName()).absolutePath(), this);
    // Done after either way of editing, without asking whether the layout was changed. The preview
    // then starts again at the first page.
    TfrxProgress::Prepare(this, FReport);
    PagesChanged(0);
}

void TfrxPreviewForm::QuickExport()
{
    ExportTo(FLastExport);
}

bool TfrxPreviewForm::ApplyPageSetup(const TfrxPreview::TPageSetup &Setup)
{
    TfrxPreview::WritePageSetup(FReport.Document(), Setup);
    const bool done = TfrxProgress::Prepare(this, FReport);
    // Reloaded even when preparing failed, so the view does not keep rectangles from before the
    // attempt. The result still goes to the caller.
    FPages->Reload();
    UpdateNavigator();
    return done;
}

void TfrxPreviewForm::PageSetup()
{
    TfrxPageSetupDialog dialog(TfrxPreview::ReadPageSetup(FReport.Document()), this);
    if (dialog.exec() == QDialog::Accepted)
        ApplyPageSetup(dialog.Setup());
}

void TfrxPreviewForm::LoadSettings()
{
    if (FReport.IniFile.isEmpty())
        return;
    const TIniFile32Common ini(FReport.IniFile);
    const int format = ini.IntegerRead(SettingsSection, QStringLiteral("QuickExport"), 0);
    // The format is stored as its position in the list of formats. A position outside the list,
    // for instance from a damaged file, leaves the format as it was.
    if (format >= 0 && format < int(TfrxExports::Formats().size()))
        FLastExport = TfrxExports::Formats()[size_t(format)];
    const int zoomMode = ini.IntegerRead(SettingsSection, QStringLiteral("ZoomMode"),
                                         int(TfrxZoomMode::zmPageWidth));
    // A stored zoom goes through SetZoom and so through its limits. A mode number that is neither
    // custom nor whole page counts as page width.
    if (zoomMode == int(TfrxZoomMode::zmCustom))
        FPages->SetZoom(ini.DoubleRead(SettingsSection, QStringLiteral("Zoom"), 1));
    else
        FPages->SetZoomMode(zoomMode == int(TfrxZoomMode::zmWholePage) ? TfrxZoomMode::zmWholePage
                                                                       : TfrxZoomMode::zmPageWidth);
}

void TfrxPreviewForm::SaveSettings() const
{
    if (FReport.IniFile.isEmpty())
        return;
    try {
        TIniFile32Common ini(FReport.IniFile);
        const auto &formats = TfrxExports::Formats();
        // A format missing from the list is stored as the list's length, which LoadSettings
        // rejects when it reads it back.
        ini.IntegerWrite(
            SettingsSection, QStringLiteral("QuickExport"),
            int(std::find(formats.begin(), formats.end(), FLastExport) - formats.begin()));
        ini.IntegerWrite(SettingsSection, QStringLiteral("ZoomMode"), int(FPages->ZoomMode()));
        ini.DoubleWrite(SettingsSection, QStringLiteral("Zoom"), FPages->Zoom());
        // The file is written only if a value differs, so merely looking at a report leaves it
        // untouched.
        if (ini.Changed())
            ini.SaveToFile();
    } catch (const Exception &) {
        // The preview closes all the same: its zoom and quick export are a convenience.
    }
}

// --- TfrxPageSetupDialog -----------------------------------------------------------------

namespace {

// Sizes in millimetres, short side first, as SizeEdited compares them. The order is also that of
// the combo box, where the index after the last entry means a custom size.
const struct
{
    const char *Name;
    double Width, Height;
} Papers[] = {{"A3", 297, 420},
              {"A4", 210, 297},
              {"A5", 148, 210},
              {"Letter", 215.9, 279.4},
              {"Legal", 215.9, 355.6}};

QDoubleSpinBox *MillimetreBox(QWidget *Parent, double Low, double High)
{
    auto *box = new QDoubleSpinBox(Parent);
    box->setRange(Low, High);
    // One decimal is enough for the table's sizes such as 215.9.
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" ") + Text("Report.PageSetup.mm"));
    return box;
}

} // namespace

TfrxPageSetupDialog::TfrxPageSetupDialog(const TfrxPreview::TPageSetup &Setup, QWidget *Parent)
    : QDialog(Parent), FPaper(new QComboBox(this)), FWidth(MillimetreBox(this, 10, 10000)),
      FHeight(MillimetreBox(this, 10, 10000)), FPortrait(new QRadioButton(this)),
      FLandscape(new QRadioButton(this))
{
    setObjectName(QStringLiteral("frxPageSetupForm"));
    setWindowTitle(Text("Report.PageSetup.Caption"));
    // Filled in table order with the custom entry last, because PaperChosen and SizeEdited use the
    // combo box index as an index into Papers.
    for (const auto &paper : Papers)
        FPaper->addItem(QLatin1String(paper.Name));
    FPaper->addItem(Text("Report.PageSetup.Custom"));
    auto *paperBox = new QGroupBox(Text("Report.PageSetup.Paper"), this);
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(Text("Report.PageSetup.Size"), FPaper);
    paperForm->addRow(Text("Report.PageSetup.Width"), FWidth);
    paperForm->addRow(Text("Report.PageSetup.Height"), FHeight);
    FPortrait->setText(Text("Report.PageSetup.Portrait"));
    FLandscape->setText(Text("Report.PageSetup.Landscape"));
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(FPortrait);
    orientation->addWidget(FLandscape);
    orientation->addStretch();
    paperForm->addRow(Text("Report.PageSetup.Orientation"), orientation);

    auto *marginBox = new QGroupBox(Text("Report.PageSetup.Margins"), this);
    auto *marginGrid = new QGridLayout(marginBox);
    const char *marginKeys[] = {"Report.PageSetup.Left", "Report.PageSetup.Right",
                                "Report.PageSetup.Top", "Report.PageSetup.Bottom"};
    const double values[] = {Setup.LeftMargin, Setup.RightMargin, Setup.TopMargin,
                             Setup.BottomMargin};
    // The order left, right, top, bottom is the one Setup reads back by index. Entry 3 lands in
    // row 1, with its label in column 2 and its box in column 3.
    for (int i = 0; i < 4; ++i) {
        FMargins[i] = MillimetreBox(this, 0, 1000);
        FMargins[i]->setValue(values[i]);
        marginGrid->addWidget(new QLabel(Text(marginKeys[i]), this), i / 2, (i % 2) * 2);
        marginGrid->addWidget(FMargins[i], i / 2, (i % 2) * 2 + 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Text("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    // The boxes show the paper upright whatever its orientation: a landscape page of 297 by 210
    // appears as 210 by 297 with the landscape button checked. WritePageSetup turns the sides
    // again when it stores them.
    FWidth->setValue(std::min(Setup.PaperWidth, Setup.PaperHeight));
    FHeight->setValue(std::max(Setup.PaperWidth, Setup.PaperHeight));
    (Setup.Landscape ? FLandscape : FPortrait)->setChecked(true);
    // Called by hand to pick the matching paper name, as the signals are connected only
    // afterwards.
    SizeEdited();
    // This signal comes from a choice by the user, not from setCurrentIndex, so SizeEdited can
    // select an entry without PaperChosen overwriting the typed size.
    connect(FPaper, &QComboBox::activated, this, &TfrxPageSetupDialog::PaperChosen);
    connect(FWidth, &QDoubleSpinBox::valueChanged, this, &TfrxPageSetupDialog::SizeEdited);
    connect(FHeight, &QDoubleSpinBox::valueChanged, this, &TfrxPageSetupDialog::SizeEdited);
}

void TfrxPageSetupDialog::PaperChosen(int Index)
{
    // The custom entry lies just past the table and leaves both sizes as they are.
    if (Index < 0 || Index >= int(std::size(Papers)))
        return;
    // Both boxes are silenced because SizeEdited would otherwise run between the two changes.
    // Going from A4 to A3, it would see 297 by 297 and switch the list to the custom entry.
    const QSignalBlocker blockWidth(FWidth), blockHeight(FHeight);
    FWidth->setValue(Papers[Index].Width);
    FHeight->setValue(Papers[Index].Height);
}

void TfrxPageSetupDialog::SizeEdited()
{
    const double shortSide = std::min(FWidth->value(), FHeight->value());
    const double longSide = std::max(FWidth->value(), FHeight->value());
    int index = int(std::size(Papers));
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if (std::abs(Papers[i].Width - shortSide) < 0.5 &&
            std::abs(Papers[i].Height - longSide) < 0.5)
            index = i;
    FPaper->setCurrentIndex(index);
}

TfrxPreview::TPageSetup TfrxPageSetupDialog::Setup() const
{
    TfrxPreview::TPageSetup setup;
    // The sides are returned as typed, even when the width is the longer one. WritePageSetup puts
    // them in the order the orientation asks for.
    setup.PaperWidth = FWidth->value();
    setup.PaperHeight = FHeight->value();
    setup.Landscape = FLandscape->isChecked();
    setup.LeftMargin = FMargins[0]->value();
    setup.RightMargin = FMargins[1]->value();
    setup.TopMargin = FMargins[2]->value();
    setup.BottomMargin = FMargins[3]->value();
    return setup;
}
