/*
 * Converts pixel values between the design DPI and a screen's DPI, and computes where a child
 * rectangle goes beside or over a reference. PlaceRectAt derives a raw corner from the alignment,
 * then passes each axis through KeepInside, which clears one shared fitted flag if either had to
 * move.
 */
#include "framework/VCL_Functions.h"

#include "core/Exception.h"

#include <cmath>

namespace {

constexpr int PlaceMargin = 10;

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// Keeps [pos, pos + size) inside [low, high) with the margin; reports whether it moved.
int KeepInside(int pos, int size, int low, int high, bool &fitted)
{
    int result = pos;
    if (pos + size > high - PlaceMargin) {
        result = high - size - PlaceMargin;
        fitted = false;
    }
    // Tested last, so the near edge wins for a child too large for the area: with 0 to 100 and
    // size 95 the first test gives -5 and this one 10.
    if (result < low + PlaceMargin) {
        result = low + PlaceMargin;
        fitted = false;
    }
    return result;
}

} // namespace

int ScaleValueByDPI(int Value, int PixelsPerInch)
{
    return RoundHalfEven(static_cast<double>(Value) * PixelsPerInch / DefaultPixelsPerInch);
}

int UnscaleValueByDPI(int Value, int PixelsPerInch)
{
    // No usable DPI: the value is returned as it is instead of dividing by zero.
    if (PixelsPerInch <= 0)
        return Value;
    return RoundHalfEven(static_cast<double>(Value) * DefaultPixelsPerInch / PixelsPerInch);
}

TFormPlacement PlaceRectAt(const QRect &WorkArea, const QRect &Reference, const QSize &Child,
                           int Align)
{
    const int w = Child.width();
    const int h = Child.height();
    // Computed by hand because QRect::right() is one less than x + width.
    const int refRight = Reference.x() + Reference.width();
    const int refBottom = Reference.y() + Reference.height();
    int x = Reference.x();
    int y = Reference.y();
    switch (Align) {
    case paAbove:
        y = Reference.y() - h;
        break;
    case paBelow:
        y = refBottom;
        break;
    case paLeftOf:
        x = Reference.x() - w;
        break;
    case paRightOf:
        x = refRight;
        break;
    case paCenter:
        x = Reference.x() + (Reference.width() - w) / 2;
        y = Reference.y() + (Reference.height() - h) / 2;
        break;
    default:
        throw Exception(QStringLiteral("Unsupported align"));
    }
    TFormPlacement result;
    result.Pos.setX(KeepInside(x, w, WorkArea.x(), WorkArea.x() + WorkArea.width(), result.Fitted));
    result.Pos.setY(
        KeepInside(y, h, WorkArea.y(), WorkArea.y() + WorkArea.height(), result.Fitted));
    return result;
}
