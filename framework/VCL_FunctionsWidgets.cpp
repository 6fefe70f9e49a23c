/*
 * Applies sizes, positions, focus and fix-ups to live Qt widgets. Pixel values pass through the
 * DPI of the control's screen, window placement runs through PlaceFormAtControl into PlaceRectAt,
 * and work on a whole window goes through ForEachWinControl. The shared state is the registered
 * main window, which DPI lookup and ownerless centring fall back on, and two atomic function
 * pointers, one for the pin query and one for the translator. During static initialisation several
 * of these functions are handed to the settings layer as callbacks.
 */
#include "framework/VCL_FunctionsWidgets.h"

#include "core/Color_Functions.h"
#include "core/Exception.h"
#include "core/IniFiles32Widgets.h"
#include "core/Sys_Functions.h"
#include "framework/GridPanel.h"
#include "framework/OVDataModule.h"
#include "framework/TextWidths.h"
#include "framework/VCL_Functions.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

const char *const TagProperty = "Tag";
const char *const MarginsProperty = "Margins";

// A QPointer turns null when the window is destroyed, so the helpers then take their path for a
// missing main window.
QPointer<QWidget> gMainForm;
std::atomic<TPinButtonQuery> gPinQuery{nullptr};
std::atomic<TFormTranslator> gTranslator{nullptr};

QStringList TextLines(const QString &text)
{
    // The pair must be the first alternative: otherwise "a\r\nb" would split at both characters
    // and give three lines instead of two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

void ArrangeControls(int start, std::initializer_list<QWidget *> controls, bool vertical)
{
    int p = start;
    for (QWidget *control : controls) {
        // Missing and hidden controls take no room, so the following ones close the gap.
        if (!control || !IsControlVisible(control))
            continue;
        // Both margins are counted after the control: height 20 with margins 3 and 5 puts the next
        // control 28 pixels further on. The other coordinate is left alone.
        if (vertical) {
            control->move(control->x(), p);
            p += ControlFullHeight(control);
        } else {
            control->move(p, control->y());
            p += ControlFullWidth(control);
        }
    }
}

// The reference rectangle of a control on the screen: a window's frame, any other
// control's client area.
QRect ScreenRectOf(const QWidget *control)
{
    // A window's frame is already in screen coordinates, while a child's position is relative to
    // its parent and has to be mapped.
    if (control->isWindow())
        return control->frameGeometry();
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace

// --- Colours ------------------------------------------------------------------------------

QColor ColorToQColor(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    // TColor holds red in the lowest byte and blue in the third: 0x336699 gives red 0x99, green
    // 0x66 and blue 0x33.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor &Color)
{
    // The alpha of Color is dropped, so a translucent colour does not survive a round trip.
    return TColor(Color.red()) | TColor(Color.green()) << 8 | TColor(Color.blue()) << 16;
}

void DrawColorBox(QPainter &Canvas, int X, int Y, int Width, int Height, TColor Color)
{
    // The caller's brush and pen are put back at the end, so drawing a box leaves the painter's
    // colours unchanged.
    const QBrush brush = Canvas.brush();
    const QPen pen = Canvas.pen();
    Canvas.setBrush(ColorToQColor(Color));
    Canvas.setPen(ColorToQColor(ColorUtil().SlightlyDark(ColorToRGB(Color))));
    Canvas.drawRoundedRect(QRect(X, Y, Width, Height), 2, 2);
    Canvas.setBrush(brush);
    Canvas.setPen(pen);
}

QPixmap CreateColorBoxBitmap(int Width, int Height, TColor Color)
{
    QPixmap bitmap(Width, Height);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    // An outline one pixel wide reaches one pixel past the rectangle's width and height; the
    // smaller box keeps its right and bottom edges inside the bitmap.
    DrawColorBox(painter, 0, 0, Width - 1, Height - 1, Color);
    return bitmap;
}

// --- Tags and margins ----------------------------------------------------------------

int ControlTag(const QObject *Control)
{
    // An unset property converts to 0, so a control that was never tagged cannot be told from one
    // tagged 0.
    return Control ? Control->property(TagProperty).toInt() : 0;
}

void SetControlTag(QObject *Control, int Tag)
{
    if (Control)
        Control->setProperty(TagProperty, Tag);
}

QMargins ControlMargins(const QWidget *Control)
{
    const QVariant value = Control ? Control->property(MarginsProperty) : QVariant();
    return value.isValid() ? value.value<QMargins>() : QMargins();
}

void SetControlMargins(QWidget *Control, const QMargins &Margins)
{
    if (Control)
        Control->setProperty(MarginsProperty, QVariant::fromValue(Margins));
}

bool IsControlVisible(const QWidget *Control)
{
    // Uses isHidden and not isVisible: a child of a window that is not shown yet is invisible but
    // not hidden, and must still count when the window is laid out beforehand.
    return Control && !Control->isHidden();
}

// --- Main window ------------------------------------------------------------------------

void SetApplicationMainForm(QWidget *Form)
{
    gMainForm = Form;
}
QWidget *ApplicationMainForm()
{
    return gMainForm.data();
}

// --- DPI ---------------------------------------------------------------------------------

int GetControlPixelsPerInch(const QWidget *Control)
{
    // Falls back in steps: the control's own window, then the main window, and the design DPI if
    // neither leads to a screen.
    const QWidget *form = Control ? Control->window() : nullptr;
    if (!form)
        form = ApplicationMainForm();
    const QScreen *screen = form ? form->screen() : nullptr;
    if (!screen)
        return DefaultPixelsPerInch;
    return qRound(screen->logicalDotsPerInch());
}

double GetDPIFactor(const QWidget *Control)
{
    return static_cast<double>(GetControlPixelsPerInch(Control)) / DefaultPixelsPerInch;
}

int ScaleByDPI(const QWidget *Control, int Value)
{
    return ScaleValueByDPI(Value, GetControlPixelsPerInch(Control));
}

int UnscaleByDPI(const QWidget *Control, int Value)
{
    return UnscaleValueByDPI(Value, GetControlPixelsPerInch(Control));
}

void SetMarginsByDPI(QWidget *Control, int Left, int Top, int Right, int Bottom)
{
    // The margins are stored in scaled pixels, so they belong to the DPI at the time of the call;
    // after a change of DPI they must be set again from the design values.
    SetControlMargins(Control, QMargins(ScaleByDPI(Control, Left), ScaleByDPI(Control, Top),
                                        ScaleByDPI(Control, Right), ScaleByDPI(Control, Bottom)));
}

void SetPaddingByDPI(QWidget *Panel, int Left, int Top, int Right, int Bottom)
{
    const QMargins padding(ScaleByDPI(Panel, Left), ScaleByDPI(Panel, Top),
                           ScaleByDPI(Panel, Right), ScaleByDPI(Panel, Bottom));
    // Only one of the two gets the padding, because a layout works inside its widget's contents
    // margins and both together would add up.
    if (QLayout *layout = Panel->layout())
        layout->setContentsMargins(padding);
    else
        Panel->setContentsMargins(padding);
}

// --- Measuring --------------------------------------------------------------------------

int ControlTextHeight(const QWidget *Control, const QString &Text)
{
    if (!Control)
        return 0;
    const int lineHeight = QFontMetrics(Control->font()).height();
    // A trailing line break counts as a further line, so "a\n" is two lines high; an empty text is
    // still one line high.
    return Text.contains(u'\r') || Text.contains(u'\n')
               ? lineHeight * static_cast<int>(TextLines(Text).size())
               : lineHeight;
}

int ControlTextWidth(const QWidget *Control, const QString &Text)
{
    return Control ? FontTextWidth(Control->font(), Text) : 0;
}

int WidestDigitWidth(const QWidget *Control)
{
    if (!Control)
        return 0;
    // Measured on the control, so that the DPI of its screen counts.
    const QFontMetricsF metrics(Control->font(), Control);
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    // Rounded up only after the widest is found, so a fractional advance is not cut off.
    return static_cast<int>(std::ceil(widest));
}

int LineEditWidthForText(const QLineEdit *Edit, int TextWidth)
{
    // QLineEdit keeps this many pixels between its contents rectangle and its
    // text on either side, whatever the style, and takes a text as fitting only
    // with one more pixel for the cursor beside it; a text that does not fit is
    // scrolled.
    constexpr int kInnerMargin = 2;
    constexpr int kCursorWidth = 1;
    QStyleOptionFrame option;
    option.initFrom(Edit);
    // The style is questioned about a sample rectangle, and what it takes off the width there is
    // the frame's share. The sample only has to be larger than any frame.
    option.rect = QRect(0, 0, 1000, 100);
    option.lineWidth = Edit->hasFrame()
                           ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        Edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, Edit);
    const QMargins text = Edit->textMargins();
    // If the style leaves 996 of the 1000 pixels and there are no text margins, 50 pixels of text
    // need 50 + 1 + 4 + 4 = 59.
    return TextWidth + kCursorWidth + option.rect.width() - contents.width() + text.left() +
           text.right() + 2 * kInnerMargin;
}

// --- Layout -------------------------------------------------------------------------------

int ControlFullHeight(const QWidget *Control)
{
    // Also covers a null control, which IsControlVisible reports as not visible.
    if (!IsControlVisible(Control))
        return 0;
    const QMargins m = ControlMargins(Control);
    return Control->height() + m.top() + m.bottom();
}

int ControlFullWidth(const QWidget *Control)
{
    if (!IsControlVisible(Control))
        return 0;
    const QMargins m = ControlMargins(Control);
    return Control->width() + m.left() + m.right();
}

int VisibleControlsHeight(const QWidget *Parent)
{
    int sum = 0;
    for (const QWidget *child : Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            sum += ControlFullHeight(child);
    return sum;
}

int VisibleControlsWidth(const QWidget *Parent)
{
    int sum = 0;
    for (const QWidget *child : Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            sum += ControlFullWidth(child);
    return sum;
}

void ArrangeControlsVertically(int Start, std::initializer_list<QWidget *> Controls)
{
    ArrangeControls(Start, Controls, true);
}

void ArrangeControlsHorizontally(int Start, std::initializer_list<QWidget *> Controls)
{
    ArrangeControls(Start, Controls, false);
}

void PlaceFormBelow(QWidget *Form, const QWidget *Control)
{
    // Only the vertical position changes. Positions are relative to the parent, so both widgets
    // should share one; below a hidden control the form takes that control's own top.
    Form->move(Form->x(), Control->y() + ControlFullHeight(Control));
}

void SetProgressPosition(QProgressBar *Bar, int Max, int Value)
{
    // Qt's bar draws no glide; the intermediate step of the original is kept harmless.
    Bar->setValue(std::min(Max, Value + 1));
    Bar->setValue(Value);
}

void SetActivePageSafe(QTabWidget *PageControl, int Index)
{
    const int count = PageControl->count();
    // Without pages the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (count == 0)
        return;
    int page = std::clamp(Index, 0, count - 1);
    if (!PageControl->isTabVisible(page)) {
        page = -1;
        // Searches from the end and stops at the first hit: with page 2 of four hidden and
        // requested, page 3 is chosen if visible, even when page 1 is too.
        for (int i = count - 1; i >= 0 && page < 0; --i)
            if (PageControl->isTabVisible(i))
                page = i;
        // With every tab hidden the current page stays as it is.
        if (page < 0)
            return;
    }
    PageControl->setCurrentIndex(page);
}

// --- Placing windows --------------------------------------------------------------------------

QRect WorkAreaOf(const QWidget *Control)
{
    // windowHandle() is null until the window has a native handle, so a window not yet created is
    // handled like no control.
    return TSysUtil::GetWorkAreaRect(Control ? Control->window()->windowHandle() : nullptr);
}

bool PlaceFormAtControl(QWidget *Control, QWidget *Child, int Align, QWidget *FocusControl)
{
    if (!Child)
        throw Exception(QStringLiteral("Child window is not assigned"));
    const QRect workArea = WorkAreaOf(Control);
    // Without a control the work area is its own reference, which makes paCenter centre the child
    // on the screen.
    const QRect reference = Control ? ScreenRectOf(Control) : workArea;
    // Moving a window positions its frame, so the frame's size is measured; before the first show
    // it does not yet include the title bar and borders.
    const QSize size = Child->isWindow() ? Child->frameGeometry().size() : Child->size();
    const TFormPlacement placement = PlaceRectAt(workArea, reference, size, Align);
    Child->move(placement.Pos);
    FocusControlIfPossible(FocusControl);
    return placement.Fitted;
}

void CenterFormOnScreen(QWidget *Form)
{
    PlaceFormAtControl(nullptr, Form, paCenter, nullptr);
}

void CenterFormOnOwner(QWidget *Form, QObject *Owner, QWidget *PinPanel)
{
    if (PinPanel) {
        // Loaded once, so the pointer tested is the pointer called even if another thread replaces
        // the query in between.
        const TPinButtonQuery query = gPinQuery.load();
        if (query && query(PinPanel))
            return;
    }
    if (!Owner) {
        QWidget *main = ApplicationMainForm();
        // A hidden main window is no useful place to centre over, and Form cannot be centred over
        // itself; both cases go on to the screen.
        if (main && main->isVisible() && main != Form)
            Owner = main;
    }
    if (!Owner) {
        CenterFormOnScreen(Form);
        return;
    }
    // An owner that is not a widget has no rectangle, so Form stays where it is.
    if (auto *control = qobject_cast<QWidget *>(Owner))
        PlaceFormAtControl(control, Form, paCenter, nullptr);
}

void EnsureFormOnScreen(QWidget *Form)
{
    const QRect bounds = Form->frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect overlap = bounds.intersected(screen->geometry());
        // More than 50 pixels must show in both directions on a single screen. A window starting
        // at x = 1900 on a lone screen 1920 wide shows only 20 and is centred again.
        if (overlap.width() > 50 && overlap.height() > 50)
            return;
    }
    CenterFormOnScreen(Form);
}

void SetFormSizeLimited(QWidget *Form, int Width, int Height, double Fraction, bool SetMinimum)
{
    // The requested size is capped at a share of the work area: at a width of 1920 and a Fraction
    // of 0.8 the limit is 1536, so 1600 becomes 1536 and 1200 stays.
    const QRect workArea = WorkAreaOf(Form);
    const int width =
        std::min(Width, static_cast<int>(std::nearbyint(workArea.width() * Fraction)));
    const int height =
        std::min(Height, static_cast<int>(std::nearbyint(workArea.height() * Fraction)));
    Form->resize(width, height);
    if (SetMinimum)
        Form->setMinimumSize(width, height);
    // Comes last because centring works from the size just set.
    CenterFormOnOwner(Form, nullptr);
}

void BringFormToTop(QWidget *Form)
{
    // Changes the stacking order only; the keyboard focus stays where it was.
    Form->raise();
}

TPinButtonQuery SetPinButtonQuery(TPinButtonQuery Query)
{
    // Swaps in one atomic step, so a caller can install a query for a while and then put the
    // returned one back.
    return gPinQuery.exchange(Query);
}

// --- Windows and focus ----------------------------------------------------------------------

QWidget *GetParentFormOf(QWidget *Control, bool TopMost)
{
    QWidget *form = nullptr;
    // parentWidget() also leads from a dialog to the window it belongs to. For a button in a
    // dialog over the main window the default stops at the dialog, while TopMost goes on to the
    // main window.
    for (QWidget *w = Control; w; w = w->parentWidget()) {
        if (w->isWindow()) {
            form = w;
            if (!TopMost)
                break;
        }
    }
    return form ? form : ApplicationMainForm();
}

QWidget *GetTopLevelForm(QWidget *Control)
{
    QWidget *w = Control;
    // Follows the parents to the very end, through windows as well; unlike GetParentFormOf it has
    // no fallback, and null stays null.
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

void SafeSetFocus(QWidget *Control)
{
    QWidget *top = GetTopLevelForm(Control);
    // A null Control gives a null top, so this test guards the call below as well.
    if (top && top->isVisible())
        Control->setFocus(Qt::OtherFocusReason);
}

void FocusControlIfPossible(QWidget *Control)
{
    // isVisible() needs every ancestor to be shown, so a control on a page in the background does
    // not take the focus.
    if (Control && Control->isVisible() && Control->isEnabled() &&
        Control->focusPolicy() != Qt::NoFocus)
        SafeSetFocus(Control);
}

void RepaintIfMainThread(QWidget *Control)
{
    // Widgets may be painted only on the main thread; a call from another thread is dropped, not
    // queued.
    if (Control && TSysUtil::IsMainThread())
        Control->repaint();
}

bool ChooseControlFont(QWidget *Control, bool ShowEffects)
{
    // Qt's font dialog always offers the effects (strike-out, underline).
    Q_UNUSED(ShowEffects);
    const QFontDialog::FontDialogOptions options = QFontDialog::ScalableFonts;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Control->font(), Control, QString(), options);
    // getFont returns a font even when the dialog is cancelled, so only ok tells whether to apply
    // it.
    if (ok)
        Control->setFont(font);
    return ok;
}

// --- Walking and fixing windows ---------------------------------------------------------------

void ForEachWinControl(QWidget *Root, bool Recursive, const std::function<void(QWidget *)> &Proc)
{
    // The children are collected before the first call, so Proc may reorder them without upsetting
    // the walk; it must not delete one that is still waiting.
    QList<QWidget *> children;
    // The direct children of a tab widget are its internal parts, with the pages lying deeper, so
    // the pages are fetched by index.
    if (auto *pages = qobject_cast<QTabWidget *>(Root)) {
        for (int i = 0; i < pages->count(); ++i)
            children.append(pages->widget(i));
    } else {
        for (QWidget *child : Root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                children.append(child);
    }
    // For children A and B, where B holds C, a recursive walk calls Proc for C, B and then A.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (Recursive)
            ForEachWinControl(*it, true, Proc);
        Proc(*it);
    }
}

void FixFlickering(QWidget *Control)
{
    // Qt double-buffers every widget; tool bars only need to paint their own background.
    auto fix = [](QWidget *w) {
        if (auto *bar = qobject_cast<QToolBar *>(w))
            bar->setAttribute(Qt::WA_NoSystemBackground, false);
    };
    // The walk leaves out its root, so Control gets its own call.
    fix(Control);
    ForEachWinControl(Control, true, fix);
}

void FixDragDrop(QWidget *Form)
{
    ReRegisterDropTargets(Form, Form);
    ForEachWinControl(Form, true, [Form](QWidget *w) { ReRegisterDropTargets(Form, w); });
}

void ReRegisterDropTargets(QWidget *, QObject *)
{
    // Qt binds a drop target to the widget, not to a native window handle, so a window
    // embedded into another keeps its drop targets: nothing has to be registered again.
}

void FixGridPanelDPI(TGridPanel *Panel)
{
    Panel->ScaleToPixelsPerInch(GetControlPixelsPerInch(Panel));
}

void RealignGridPanel(TGridPanel *Panel)
{
    Panel->Realign();
}

void FixDPIScale(QWidget *Form)
{
    // Nested panels are scaled before the panel around them. Form itself is not visited, even if
    // it is a grid panel.
    ForEachWinControl(Form, true, [](QWidget *w) {
        if (auto *panel = qobject_cast<TGridPanel *>(w))
            FixGridPanelDPI(panel);
    });
}

void RealignAll(QWidget *Form)
{
    ForEachWinControl(Form, true, [](QWidget *w) {
        if (auto *panel = qobject_cast<TGridPanel *>(w))
            RealignGridPanel(panel);
    });
}

void FixFormControls(QWidget *Form)
{
    FixFlickering(Form);
    FixDPIScale(Form);
}

void EmbedForm(QWidget *Form, QObject *Owner, TAlign Align, QWidget *AfterControl)
{
    // Without an owner nothing is touched: Form keeps its parent and is not shown.
    if (!Owner)
        return;
    auto *parent = qobject_cast<QWidget *>(Owner);
    if (!parent)
        throw Exception(QStringLiteral("Owner must be TWinControl"));
    // Qt::Widget clears the window flags, so Form becomes an ordinary child. Changing the parent
    // also hides it, which is why show() has to follow.
    Form->setParent(parent, Qt::Widget);
    Form->setAutoFillBackground(false);
    auto *layout = qobject_cast<QBoxLayout *>(parent->layout());
    // A box layout is used as found, and an owner without a layout gets a vertical one with no
    // margins. With a layout of another kind Form becomes a child but is put into no layout.
    if (!layout && !parent->layout()) {
        layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (layout) {
        // indexOf gives -1 for a widget outside this layout, so an unknown AfterControl puts Form
        // at the end, just as a missing one does.
        const int after = AfterControl ? layout->indexOf(AfterControl) : -1;
        const int stretch = Align == TAlign::alClient ? 1 : 0;
        if (after >= 0)
            layout->insertWidget(after + 1, Form, stretch);
        else
            layout->addWidget(Form, stretch);
    }
    FixFlickering(Form);
    FixDragDrop(Form);
    Form->show();
}

// --- Translation ---------------------------------------------------------------------------------

void SetFormTranslator(TFormTranslator Translator)
{
    gTranslator.store(Translator);
}

void TranslateFormIfPossible(QWidget *Form)
{
    // With a translator installed this call runs nothing else; the fix-ups here serve only the
    // case without one.
    if (const TFormTranslator translator = gTranslator.load())
        translator(Form);
    else
        FixFormControls(Form);
}

// --- Control state in settings files ------------------------------------------------------
// The settings file lives in core, below these helpers: it scales stored sizes, centres
// windows and selects pages through the ones installed here as soon as this library is
// part of the program. The pin query of CenterFormOnOwner reads its pin button.

namespace {

bool PinButtonDown(QWidget *PinPanel)
{
    return TIniFile32::FindPinButton(PinPanel)->isChecked();
}

QPixmap PinPicture()
{
    return TOVDataModule::GetPng_20(QStringLiteral("Pin"));
}

// The variable exists for its initialiser, which runs the installation without anyone calling it.
[[maybe_unused]] const bool gControlStateServicesInstalled = [] {
    TControlStateServices services;
    services.ScaleByDPI = &ScaleByDPI;
    services.UnscaleByDPI = &UnscaleByDPI;
    services.CenterFormOnOwner = &CenterFormOnOwner;
    services.EnsureFormOnScreen = &EnsureFormOnScreen;
    services.SetActivePageSafe = &SetActivePageSafe;
    services.PinPicture = &PinPicture;
    SetControlStateServices(services);
    TPinButtonQuery none = nullptr;
    // Installs the default only while no query is set, so one installed earlier by another static
    // initialiser is kept. The atomic itself is initialised at compile time and is therefore ready
    // whatever the order.
    gPinQuery.compare_exchange_strong(none, &PinButtonDown);
    return true;
}();

} // namespace
