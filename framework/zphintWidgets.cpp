/*
 * Turns tool-tip requests into shaped balloon windows. An event filter on the application passes a
 * widget's tool-tip text to ShowHint, which creates the window on first use and has ActivateHint
 * measure, place and shape it through TBalloonGeometry. ActivateHint leaves its results in the
 * window's fields for paintEvent, while colours, font and alignment are read from the component
 * again at painting. The hide timer, the pointer leaving the widget, a key, click or wheel turn,
 * or the application's deactivation ends the balloon by hiding the window, which stays for the
 * next hint.
 */
#include "framework/zphintWidgets.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace {

QRect DesktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

// The visible height of the current pointer below its hot spot; a pointer drawn by the
// window system has no picture here and counts as the classic 32 pixels.
int CurrentCursorOffset()
{
    const QCursor *cursor = QApplication::overrideCursor();
    const QCursor current = cursor ? *cursor : QCursor();
    const QImage mask = current.mask().toImage();
    return TBalloonGeometry::CursorBottomOffset(mask, current.hotSpot().y());
}

// The part of Region that lies at least Width across and Height down inside it.
QRegion Inner(const QRegion &Region, int Width, int Height)
{
    // A point stays only if the points Width to its left and right and Height above and below it
    // also lie in Region, so the rim follows curves and the arrow too. With Width 1, a span of 0
    // to 9 shrinks to 1 to 8.
    return Region & Region.translated(Width, 0) & Region.translated(-Width, 0) &
           Region.translated(0, Height) & Region.translated(0, -Height);
}

} // namespace

// --- TRegionHint -------------------------------------------------------------------------------

TRegionHint::TRegionHint(TZPHint *AHint)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FZPHint(AHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing destroys the window, while hiding keeps it; the component's QPointer then turns null
    // and ShowHint creates a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RegionHint"));
}

void TRegionHint::ActivateHint(const QPoint &Pos, const QString &AHint)
{
    const TBalloonShape &shape = FZPHint->Shape();
    setFont(FZPHint->HintFont());
    // Without word wrap in the flags, lines break only where the text itself breaks.
    const QSize text = fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, AHint).size();
    const TBalloonSize size = TBalloonGeometry::BalloonSize(text, shape);
    const TDisplayedHint displayed =
        TBalloonGeometry::DisplayedInForce(FZPHint->DisplayedHint(), shape.ArrowStyle);
    const int offset = displayed == TDisplayedHint::dhOutCursorPoint ? CurrentCursorOffset() : 0;
    FPlacement = TBalloonGeometry::PlaceBalloon(size.Size, Pos, offset, DesktopRect(),
                                                FZPHint->HintDirection(), displayed);
    // The arrow needs the pointer relative to the balloon: with the pointer at x 500 and the
    // balloon's left edge at 480 it gets 20.
    const TBalloonArrow arrow =
        TBalloonGeometry::Arrow(FPlacement, Pos.x() - FPlacement.Bounds.x(), text.height(), shape);
    FRegion = TBalloonGeometry::BalloonRegion(arrow, shape);
    FTextRect = QRect(QPoint(size.TextX, arrow.TextY), text);
    // An empty tool tip makes the event filter pass over the balloon itself.
    setToolTip(QString());
    // The title carries the text to PaintText, which reads it back from there.
    setWindowTitle(AHint);
    setGeometry(FPlacement.Bounds);
    setMask(FRegion);
    show();
    raise();
    // A reused window may still be visible, and show() alone would then not repaint it with the
    // new text.
    update();
}

// Fills the whole region with the border colour, then the inner part with wallpaper or hint
// colour, so the border is what remains uncovered. Exceptions are caught here because Qt does not
// support throwing out of an event handler.
void TRegionHint::paintEvent(QPaintEvent *)
{
    try {
        QPainter canvas(this);
        const QRegion inner =
            Inner(FRegion, FZPHint->Shape().BorderWidth, FZPHint->Shape().BorderHeight);
        canvas.setClipRegion(FRegion);
        canvas.fillRect(rect(), ColorToQColor(FZPHint->BorderColor()));
        canvas.setClipRegion(inner);
        if (FZPHint->UseWallPaper())
            canvas.drawTiledPixmap(rect(), FZPHint->WallPaper());
        else
            canvas.fillRect(rect(), ColorToQColor(FZPHint->HintColor()));
        canvas.setClipping(false);
        PaintText(canvas);
    } catch (...) {
        // A balloon that cannot be drawn stays as it is.
    }
}

void TRegionHint::PaintText(QPainter &Canvas)
{
    Canvas.setFont(FZPHint->HintFont());
    Canvas.setPen(ColorToQColor(FZPHint->HintFontColor()));
    const QString text = windowTitle();
    // Indexed by TAlignTXT, so the order must match that enum; atJustified has no entry and is
    // kept out by the test below.
    static constexpr int flags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    if (FZPHint->AlignText() != TAlignTXT::atJustified) {
        Canvas.drawText(FTextRect, flags[static_cast<int>(FZPHint->AlignText())] | Qt::TextWordWrap,
                        text);
        return;
    }
    // The pair \r\n comes first in the pattern, so that it counts as one break and not two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QList<int> widths;
    for (const QString &line : lines)
        widths.append(Canvas.fontMetrics().horizontalAdvance(line));
    const int lineHeight = Canvas.fontMetrics().height();
    const auto justified = TBalloonGeometry::JustifyLines(lines, widths, FTextRect.width());
    for (qsizetype i = 0; i < justified.size(); ++i) {
        // A blank line draws nothing but still takes its height, as top is computed from i.
        if (justified[i].Text.trimmed().isEmpty())
            continue;
        const QStringList words = justified[i].Text.split(u' ');
        const qsizetype gaps = words.size() - 1;
        const int top = FTextRect.top() + int(i) * lineHeight + Canvas.fontMetrics().ascent();
        int x = FTextRect.left();
        for (qsizetype w = 0; w < words.size(); ++w) {
            Canvas.drawText(x, top, words[w]);
            x += Canvas.fontMetrics().horizontalAdvance(words[w] + u' ');
            // The division's remainder goes to the first gaps, one pixel each: an Extra of 11 over
            // 3 gaps gives 4, 4 and 3. The test on gaps prevents a division by zero for a single
            // word.
            if (gaps > 0)
                x += justified[i].Extra / gaps + (w < justified[i].Extra % gaps ? 1 : 0);
        }
    }
}

// --- TZPHint
// ---------------------------------------------------------------------------------------

TZPHint::TZPHint(QObject *AOwner)
    : QObject(AOwner), FHintFont(QStringLiteral("Arial"), 8), FHideTimer(new QTimer(this))
{
    FHideTimer->setSingleShot(true);
    connect(FHideTimer, &QTimer::timeout, this, &TZPHint::HideHint);
}

TZPHint::~TZPHint()
{
    SetActive(false);
    // The window has no parent that would delete it, so the component does.
    delete FWindow.data();
}

void TZPHint::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    if (Value)
        qApp->installEventFilter(this);
    else {
        qApp->removeEventFilter(this);
        HideHint();
    }
}

// A valid picture does not switch the wallpaper on; SetUseWallPaper must be called after it.
void TZPHint::SetWallPaper(const QPixmap &Value)
{
    FWallPaper = Value;
    if (FWallPaper.isNull() || FWallPaper.width() == 0 || FWallPaper.height() == 0)
        FUseWallPaper = false;
}

void TZPHint::SetHintPause(int Value)
{
    if (Value > 0)
        FHintPause = Value;
}

void TZPHint::SetHintHidePause(int Value)
{
    if (Value > 0)
        FHintHidePause = Value;
}

void TZPHint::SetHintShortPause(int Value)
{
    if (Value > 0)
        FHintShortPause = Value;
}

TRegionHint *TZPHint::HintWindow() const
{
    return FWindow && FWindow->isVisible() ? FWindow.data() : nullptr;
}

void TZPHint::ShowHint(const QPoint &Pos, const QString &Text)
{
    if (Text.isEmpty()) {
        HideHint();
        return;
    }
    if (!FWindow)
        FWindow = new TRegionHint(this);
    FWindow->ActivateHint(Pos, Text);
    // Starting a running timer restarts it, so a new text gets the full hide pause.
    FHideTimer->start(FHintHidePause);
}

void TZPHint::HideHint()
{
    FHideTimer->stop();
    FHintControl = nullptr;
    if (FWindow)
        FWindow->hide();
}

bool TZPHint::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ToolTip: {
        auto *control = qobject_cast<QWidget *>(Watched);
        if (!control || control->toolTip().isEmpty())
            return false; // the request goes on to the parent
        QString text = control->toolTip();
        // The handler works on a copy of the text, so the widget's tool tip stays unchanged. A
        // refusal also consumes the event, so no plain tool tip appears instead.
        if (OnShowHint && !OnShowHint(text, control)) {
            HideHint();
            return true;
        }
        ShowHint(static_cast<QHelpEvent *>(Event)->globalPos(), text);
        FHintControl = control;
        return true;
    }
    case QEvent::Leave:
        if (Watched == FHintControl)
            HideHint();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // The event is never consumed here, so the click, key or wheel turn still reaches its
        // target.
        if (HintWindow())
            HideHint();
        return false;
    default:
        return false;
    }
}
