/*
 * Paints a caption band and keeps its size in step with its contents. Setters store a value and
 * ask for a repaint; a new caption, picture or margin also goes through UpdateBounds, which works
 * out the size that sizeHint reports or gives the label that size directly. The gradient and the
 * sub-caption point back to the label and report their changes through it. Painting fits the text
 * and builds the stripes afresh from the stored values, while the mouse handlers turn presses into
 * events or a window drag.
 */
#include "framework/APHeadLabel.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

const QString EllipsisText = QStringLiteral("...");
// Wider than the drawn dots by one blank. UpdateBounds adds this width and FittedCaption takes it
// off again, so both must use the same string or a label sized to its caption could still cut it.
const QString EllipsisRoom = QStringLiteral("... ");

// a × b / c rounded to the nearest whole number, halves away from zero.
int MulDiv(int a, int b, int c)
{
    return c == 0 ? -1 : static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

TColor RGBColor(int r, int g, int b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Works on its own copy and sets or clears all four styles, so a bold label font does not make the
// sub-caption bold.
QFont WithStyles(QFont Font, TFontStyles Styles)
{
    Font.setBold(Styles.Contains(TFontStyle::fsBold));
    Font.setItalic(Styles.Contains(TFontStyle::fsItalic));
    Font.setUnderline(Styles.Contains(TFontStyle::fsUnderline));
    Font.setStrikeOut(Styles.Contains(TFontStyle::fsStrikeOut));
    return Font;
}

} // namespace

// --- Geometry ------------------------------------------------------------------------------

namespace THeadLabelGeometry {

TGradientArray GradientBand(TColor StartColor, TColor EndColor, TGradientStyle Style, int Steps)
{
    // The band is filled from the left or top edge, so with gsRight and gsBottom the colours
    // change places and the end colour comes first.
    const bool fromStart = Style == TGradientStyle::gsLeft || Style == TGradientStyle::gsTop;
    const QColor a = ColorToQColor(fromStart ? StartColor : EndColor);
    const QColor b = ColorToQColor(fromStart ? EndColor : StartColor);
    const int n = qBound(1, Steps, 255);
    auto channel = [n](int first, int last, int i) {
        // From 0 to 255 in 4 steps a channel gives 0, 63, 127 and 191: the step of 63.75 is cut
        // only after multiplying, so the error does not add up.
        return static_cast<int>(std::trunc(first + static_cast<double>(last - first) / n * i));
    };
    TGradientArray band{};
    for (int i = 0; i < n; ++i)
        band[i] = RGBColor(channel(a.red(), b.red(), i), channel(a.green(), b.green(), i),
                           channel(a.blue(), b.blue(), i));
    return band;
}

std::pair<int, int> StripeSpan(int Index, int Steps, int Length)
{
    // Each stripe ends on the rounded edge where the next begins, so there is no gap or overlap,
    // and the last ends at Length. With Length 100 and 64 steps the first spans are 0 to 2 and 2
    // to 3; with fewer pixels than steps some are empty.
    return {MulDiv(Index, Length, Steps), MulDiv(Index + 1, Length, Steps)};
}

QString FitCaption(const QString &Caption, int Room, const QFontMetrics &Metrics)
{
    QString text = Caption;
    // The dots are not measured here: the caller takes their width off Room beforehand. A negative
    // Room empties the text.
    while (!text.isEmpty() && Metrics.horizontalAdvance(text) > Room)
        text.chop(1);
    if (text.size() < Caption.size() && !text.isEmpty())
        text += EllipsisText;
    return text;
}

} // namespace THeadLabelGeometry

// --- TGradient -------------------------------------------------------------------------------

void TGradient::Changed()
{
    if (Parent)
        Parent->update();
}

void TGradient::SetColorSteps(int Value)
{
    Value = qBound(1, Value, 255);
    if (Value != FColorSteps) {
        FColorSteps = Value;
        Changed();
    }
}

void TGradient::SetEndColor(TColor Value)
{
    if (Value != FEndColor) {
        FEndColor = Value;
        Changed();
    }
}

void TGradient::SetStyle(TGradientStyle Value)
{
    if (Value != FGradientStyle) {
        FGradientStyle = Value;
        Changed();
    }
}

void TGradient::SetStartColor(TColor Value)
{
    if (Value != FStartColor) {
        FStartColor = Value;
        Changed();
    }
}

// --- TSubCaption -----------------------------------------------------------------------------

TSubCaption::TSubCaption(TAPHeadLabel *AParent)
    : FColor(QColorToColor(AParent->palette().color(QPalette::WindowText))),
      FSize(AParent->font().pointSize()), Parent(AParent)
{}

void TSubCaption::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The sub-caption sits at the right edge, so the main caption moves left. Emptying the
    // sub-caption also comes through here and does not bring the earlier alignment back.
    Parent->SetAlignment(Qt::AlignLeft);
    Parent->UpdateBounds();
    Parent->update();
}

void TSubCaption::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        Parent->update();
    }
}

void TSubCaption::SetEllipsis(bool Value)
{
    if (Value == FEllipsis || (Value && FCaption.isEmpty()))
        return;
    FEllipsis = Value;
    Parent->UpdateBounds();
    Parent->update();
}

void TSubCaption::SetMargin(int Value)
{
    if (Value != FMargin) {
        FMargin = qBound(0, Value, 255);
        Parent->UpdateBounds();
        Parent->update();
    }
}

void TSubCaption::SetSize(int Value)
{
    if (Value != FSize) {
        FSize = Value;
        Parent->update();
    }
}

void TSubCaption::SetStyle(TFontStyles Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Parent->update();
    }
}

QString TSubCaption::Text() const
{
    return FEllipsis ? FCaption + EllipsisText : FCaption;
}

// --- TAPHeadLabel ----------------------------------------------------------------------------

TAPHeadLabel::TAPHeadLabel(QWidget *Parent) : QWidget(Parent), FGradient(this), FSubCaption(this)
{
    // The attribute tells Qt that the label fills every pixel itself, so nothing is erased beneath
    // it. That holds only while PaintBackground runs, so SetTransparent switches it together with
    // the flag.
    setAttribute(Qt::WA_OpaquePaintEvent, !FTransparent);
}

TAPHeadLabel::~TAPHeadLabel() = default;

void TAPHeadLabel::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    UpdateBounds();
    update();
}

void TAPHeadLabel::SetAlign(TAlign Value)
{
    FAlign = Value;
    if (Value == TAlign::alClient)
        FAutoBounds = false;
    UpdateBounds();
}

void TAPHeadLabel::SetAlignment(Qt::Alignment Value)
{
    if (!FSubCaption.Caption().isEmpty() && Value != Qt::AlignLeft)
        return;
    FTextAlignment = Value;
    update();
}

void TAPHeadLabel::SetAutoBounds(bool Value)
{
    if (Value && FAlign == TAlign::alClient)
        return;
    FAutoBounds = Value;
    UpdateBounds();
}

void TAPHeadLabel::SetBoundColor(TColor Value)
{
    if (Value != FBoundColor) {
        FBoundColor = Value;
        update();
    }
}

void TAPHeadLabel::SetBoundLines(TBoundLines Value)
{
    if (Value != FBoundLines) {
        FBoundLines = Value;
        update();
    }
}

void TAPHeadLabel::SetGlyph(const QPixmap &Value)
{
    FGlyph = Value;
    UpdateBounds();
    update();
}

void TAPHeadLabel::SetMargin(int Value)
{
    FMargin = qBound(0, Value, 255);
    UpdateBounds();
    update();
}

void TAPHeadLabel::SetTransparent(bool Value)
{
    FTransparent = Value;
    setAttribute(Qt::WA_OpaquePaintEvent, !Value);
    update();
}

QFont TAPHeadLabel::SubCaptionFont() const
{
    QFont f = WithStyles(font(), FSubCaption.Style());
    // A size of 0 or less keeps the label's own. pointSize() gives -1 for a font set in pixels,
    // and the sub-caption's initial size comes from there.
    if (FSubCaption.Size() > 0)
        f.setPointSize(FSubCaption.Size());
    return f;
}

int TAPHeadLabel::TextLeft() const
{
    // With margin 5 and a picture 16 wide the text begins at 26, a margin on both sides of the
    // picture; without a picture it begins at 5.
    return FGlyph.isNull() ? FMargin : 2 * FMargin + FGlyph.width();
}

void TAPHeadLabel::UpdateBounds()
{
    if (!FAutoBounds || FAlign == TAlign::alClient)
        return;
    const QFontMetrics metrics(font());
    const QFontMetrics subMetrics(SubCaptionFont());
    const int textHeight = qMax(metrics.height(), subMetrics.height());
    // Starts from the present size because a side that the alignment fixes must stay: alTop and
    // alBottom change only the height, alLeft and alRight only the width, alNone both.
    QSize bounds = size();
    if (FAlign == TAlign::alNone || FAlign == TAlign::alLeft || FAlign == TAlign::alRight)
        bounds.setWidth(metrics.horizontalAdvance(FCaption) + FGlyph.width() + 2 * FMargin +
                        subMetrics.horizontalAdvance(FSubCaption.Text()) + FSubCaption.Margin() +
                        metrics.horizontalAdvance(EllipsisRoom) +
                        FBoundLines.Contains(TBoundLine::blRight) +
                        FBoundLines.Contains(TBoundLine::blLeft));
    if (FAlign == TAlign::alNone || FAlign == TAlign::alTop || FAlign == TAlign::alBottom)
        bounds.setHeight(qMax(textHeight, FGlyph.height()) +
                         FBoundLines.Contains(TBoundLine::blBottom) +
                         FBoundLines.Contains(TBoundLine::blTop));
    // Stored before updateGeometry, since a layout then asks sizeHint for it. Under a parent with
    // a layout the label does not resize itself, as the layout decides the geometry.
    FBounds = bounds;
    updateGeometry();
    if (!parentWidget() || !parentWidget()->layout())
        resize(bounds);
}

QSize TAPHeadLabel::sizeHint() const
{
    return FBounds.isValid() ? FBounds : QWidget::sizeHint();
}

QString TAPHeadLabel::FittedCaption() const
{
    const QFontMetrics metrics(font());
    // With width 200, no picture, margin 5, a sub-caption 40 wide with margin 8 and 12 for the
    // dots, 135 pixels remain. The result can be negative in a narrow label.
    const int room = width() - TextLeft() -
                     QFontMetrics(SubCaptionFont()).horizontalAdvance(FSubCaption.Text()) -
                     FSubCaption.Margin() - metrics.horizontalAdvance(EllipsisRoom);
    return THeadLabelGeometry::FitCaption(FCaption, room, metrics);
}

bool TAPHeadLabel::SubCaptionShown() const
{
    return !FSubCaption.Caption().isEmpty() &&
           QFontMetrics(SubCaptionFont()).horizontalAdvance(FSubCaption.Text()) + 8 < width();
}

bool TAPHeadLabel::IsOverGlyph(const QPoint &Pos) const
{
    // Only x counts, so the strip above and below the picture belongs to it too; with margin 5 and
    // width 16 that is x 5 to 21.
    return !FGlyph.isNull() && Pos.x() >= FMargin && Pos.x() <= FMargin + FGlyph.width();
}

void TAPHeadLabel::PaintBackground(QPainter &Canvas)
{
    const TGradientStyle style = FGradient.Style();
    if (style == TGradientStyle::gsNone) {
        Canvas.fillRect(rect(), ColorToQColor(FGradient.StartColor()));
        return;
    }
    const int steps = FGradient.ColorSteps();
    FGradientBand = THeadLabelGeometry::GradientBand(FGradient.StartColor(), FGradient.EndColor(),
                                                     style, steps);
    const bool upright = style == TGradientStyle::gsLeft || style == TGradientStyle::gsRight;
    for (int i = 0; i < steps; ++i) {
        const auto [from, to] =
            THeadLabelGeometry::StripeSpan(i, steps, upright ? width() : height());
        const QRect stripe =
            upright ? QRect(from, 0, to - from, height()) : QRect(0, from, width(), to - from);
        Canvas.fillRect(stripe, ColorToQColor(FGradientBand[i]));
    }
}

void TAPHeadLabel::PaintBoundLines(QPainter &Canvas)
{
    // Each line stops one pixel short of its end point.
    Canvas.setPen(ColorToQColor(FBoundColor));
    const int w = width(), h = height();
    if (FBoundLines.Contains(TBoundLine::blLeft))
        Canvas.drawLine(0, 0, 0, h - 2);
    if (FBoundLines.Contains(TBoundLine::blTop))
        Canvas.drawLine(0, 0, w - 1, 0);
    if (FBoundLines.Contains(TBoundLine::blRight))
        Canvas.drawLine(w - 1, 0, w - 1, h - 1);
    if (FBoundLines.Contains(TBoundLine::blBottom))
        Canvas.drawLine(0, h - 1, w - 1, h - 1);
}

void TAPHeadLabel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setFont(font());
    if (!FTransparent)
        PaintBackground(canvas);
    PaintBoundLines(canvas);
    if (!FGlyph.isNull())
        canvas.drawPixmap(FMargin, (height() - FGlyph.height()) / 2, FGlyph);
    canvas.setPen(palette().color(QPalette::WindowText));
    canvas.drawText(rect().adjusted(TextLeft(), 0, 0, 0),
                    int(FTextAlignment | Qt::AlignVCenter | Qt::TextSingleLine), FittedCaption());
    if (SubCaptionShown()) {
        canvas.setFont(SubCaptionFont());
        canvas.setPen(ColorToQColor(FSubCaption.Color()));
        canvas.drawText(rect().adjusted(0, 0, -FSubCaption.Margin(), 0),
                        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, FSubCaption.Text());
    }
}

void TAPHeadLabel::StartFormMove(const QPoint &GlobalPos)
{
    QWidget *form = window();
    QWindow *handle = form->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // Without the window system's move the label drags the window itself.
    FDragging = true;
    // Global positions are used because the label travels with the window. Pressed at x 500 with
    // the window at 100, a pointer at 520 makes mouseMoveEvent put the window at 120.
    FDragStart = GlobalPos;
    FWindowStart = form->pos();
    grabMouse();
}

void TAPHeadLabel::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    if (FFormMove)
        StartFormMove(Event->globalPosition().toPoint());
    // Click events fire on the press, not the release, and after a window move was started. A
    // press on the picture without OnGlyphClick falls through to OnClick.
    if (IsOverGlyph(Event->position().toPoint()) && OnGlyphClick)
        OnGlyphClick(this);
    else if (OnClick)
        OnClick(this);
}

void TAPHeadLabel::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    if (FDragging)
        window()->move(FWindowStart + Event->globalPosition().toPoint() - FDragStart);
}

void TAPHeadLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    if (FDragging) {
        FDragging = false;
        releaseMouse();
    }
}

void TAPHeadLabel::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // QWidget's own handler passes the event on to mousePressEvent, so the press path with its
    // click event runs once more before the double-click event.
    QWidget::mouseDoubleClickEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    if (IsOverGlyph(Event->position().toPoint()) && OnGlyphDblClick)
        OnGlyphDblClick(this);
    else if (OnDblClick)
        OnDblClick(this);
}

void TAPHeadLabel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    update();
}
