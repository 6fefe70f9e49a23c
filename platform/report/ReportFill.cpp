/*
 * Paints the background of a box: first its gradient or plain colour, then the hatch pattern, so
 * that the fill shows through the pattern's gaps. PaintGradient draws the straight forms with a Qt
 * gradient and hands the elliptic and rectangular ones to PaintRings, which paints nested shapes
 * in blended colours. An invalid colour means "not set": a valid GradientEnd selects the gradient,
 * and without one a valid FillColor is painted flat.
 */
#include "platform/report/ReportFill.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TfrxFillPaint {

namespace {

// Adding 0.5 before the cut rounds to the nearest value: from 0 to 255 at 0.5 gives 128. Alpha is
// not blended, so the result is opaque.
QColor Mix(const QColor &From, const QColor &To, double At)
{
    const auto mix = [At](int a, int b) { return int(a + (b - a) * At + 0.5); };
    return QColor(mix(From.red(), To.red()), mix(From.green(), To.green()),
                  mix(From.blue(), To.blue()));
}

// Rings from the box's edge (From) to its centre (To): nested ellipses or
// rectangles, as many as the box is wide in pixels, at most 128.
void PaintRings(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Rect,
                const QColor &From)
{
    // Half the longer side, kept within 1 to 128: a box of 100 by 40 gets 50 rings, each painted
    // over the larger one before it.
    const int steps = std::clamp(int(std::max(Rect.width(), Rect.height()) / 2), 1, 128);
    Painter.save();
    // The outer ellipses are wider than the box and would spill over its edges without the clip.
    Painter.setClipRect(Rect, Qt::IntersectClip);
    Painter.setPen(Qt::NoPen);
    const bool ellipse = Style.GradientForm == TfrxDrawGradient::dgElliptic;
    if (ellipse) {
        // The corners outside the outermost ring keep its colour.
        Painter.fillRect(Rect, From);
        Painter.setRenderHint(QPainter::Antialiasing);
    }
    for (int i = 0; i < steps; ++i) {
        const double inset = double(i) / steps;
        const QRectF ring = Rect.adjusted(inset * Rect.width() / 2, inset * Rect.height() / 2,
                                          -inset * Rect.width() / 2, -inset * Rect.height() / 2);
        // The first ring has the colour From and the last GradientEnd; max avoids a division by
        // zero when there is just one ring.
        Painter.setBrush(Mix(From, Style.GradientEnd, double(i) / std::max(1, steps - 1)));
        if (ellipse)
            // The outermost ellipse reaches the box's corners.
            Painter.drawEllipse(ring.center(), ring.width() / std::sqrt(2.0),
                                ring.height() / std::sqrt(2.0));
        else
            Painter.drawRect(ring);
    }
    Painter.restore();
}

void PaintGradient(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Rect)
{
    const QColor from = Style.FillColor.isValid() ? Style.FillColor : QColor(Qt::white);
    if (Style.GradientForm == TfrxDrawGradient::dgElliptic ||
        Style.GradientForm == TfrxDrawGradient::dgRectangle) {
        PaintRings(Painter, Style, Rect, from);
        return;
    }
    QLinearGradient gradient(Rect.topLeft(),
                             Style.GradientVertical ? Rect.bottomLeft() : Rect.topRight());
    gradient.setColorAt(0, from);
    if (Style.GradientForm == TfrxDrawGradient::dgCentred) {
        gradient.setColorAt(0.5, Style.GradientEnd);
        gradient.setColorAt(1, from);
    } else {
        gradient.setColorAt(1, Style.GradientEnd);
    }
    Painter.fillRect(Rect, gradient);
}

} // namespace

void Paint(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Rect)
{
    if (Style.GradientEnd.isValid())
        PaintGradient(Painter, Style, Rect);
    else if (Style.FillColor.isValid())
        Painter.fillRect(Rect, Style.FillColor);
    if (Style.Pattern != Qt::NoBrush)
        Painter.fillRect(
            Rect, QBrush(Style.PatternColor.isValid() ? Style.PatternColor : QColor(Qt::black),
                         Style.Pattern));
}

} // namespace TfrxFillPaint
