/*
 * Computes sizes, positions and outlines of balloon hints without drawing. BalloonSize wraps
 * borders, shape and arrow around the text, PlaceBalloon sets that size at the pointer and turns
 * or shifts it at the desktop's edges, Arrow divides the placed bounds into body and triangle, and
 * BalloonRegion merges the two into one region. Each step takes the previous result, and the
 * direction PlaceBalloon settles on decides where Arrow puts the tip. The same TBalloonShape must
 * be used throughout, or the reserved room and the drawn parts disagree.
 */
#include "framework/zphint.h"

#include <cmath>

namespace TBalloonGeometry {

namespace {

// Rounding to the nearest whole number, halves to even.
int RoundEven(double Value)
{
    return static_cast<int>(std::nearbyint(Value));
}

// The half axes (across, down) of the ellipse through the corners of a W × H box: the
// longer side of the box decides which axis is found first.
std::pair<int, int> EllipseAround(int W, int H)
{
    if (H < W) {
        // Puts the foci W / 2 from the centre, in line with the box's corners, which makes g the
        // positive root of g² - g·H/2 - W²/4 = 0. A box of 80 × 60 gives 57.7, rounded to 58, and
        // a second half axis of √(58² - 40²) = 42.
        const int g = RoundEven((std::sqrt(std::pow(H / 2.0, 2) + double(W) * W) + H / 2.0) / 2);
        return {g, RoundEven(SafeSqrt(double(g) * g - std::pow(W / 2.0, 2)))};
    }
    const int a = RoundEven((std::sqrt(std::pow(W / 2.0, 2) + double(H) * H) + W / 2.0) / 2);
    return {RoundEven(SafeSqrt(double(a) * a - std::pow(H / 2.0, 2))), a};
}

bool IsDown(THintDirection Direction)
{
    return Direction == THintDirection::hdDownRight || Direction == THintDirection::hdDownLeft;
}

} // namespace

double SafeSqrt(double Value)
{
    // Rounding can push a difference below zero: a 5 × 0 box has the half axis 2.5, rounded to 2,
    // and 2² - 2.5² is negative. The result is then 0 and not NaN.
    return Value > 0 ? std::sqrt(Value) : 0;
}

TBalloonSize BalloonSize(const QSize &TextSize, const TBalloonShape &Shape)
{
    int w = TextSize.width() + 2 * Shape.BorderWidth;
    int h = TextSize.height() + 2 * Shape.BorderHeight;
    int x = Shape.BorderWidth;
    switch (Shape.HintStyle) {
    case THintStyle::hsRectangle:
        // The two extra pixels are shared between both sides, so the text moves in by one.
        w += 2;
        h += 2;
        x += 1;
        break;
    case THintStyle::hsElliptic: {
        // The box of text and borders is inscribed in the ellipse, so the text's left edge is
        // found anew from the total width.
        const auto [g, a] = EllipseAround(w, h);
        w = 2 * g + 2;
        h = 2 * a + 2;
        x = (w - TextSize.width()) / 2;
        break;
    }
    case THintStyle::hsCutAngleRect:
        w += Shape.RadiusWidth + 2;
        h += Shape.RadiusHeight + 2;
        x += (Shape.RadiusWidth + 2) / 2;
        break;
    case THintStyle::hsRoundRect: {
        // Here the ellipse surrounds the corner radii, not the text, and its half axes are added
        // on every side.
        const auto [g, b] = EllipseAround(Shape.RadiusWidth, Shape.RadiusHeight);
        w += 2 * g + 2;
        h += 2 * b + 2;
        x += g + 1;
        break;
    }
    }
    if (Shape.ArrowStyle == TArrowStyle::asArrow) {
        h += Shape.ArrowHeight;
        // The arrow's foot and its offset must fit into the width. With a least width of 30, a
        // text 16 wide is centred again at x = 7.
        const int least = Shape.ArrowWidth + Shape.ArrowOffsetHor;
        if (w < least) {
            w = least;
            x = (least - TextSize.width()) / 2;
        }
    }
    return {QSize(w, h), x};
}

TDisplayedHint DisplayedInForce(TDisplayedHint Displayed, TArrowStyle ArrowStyle)
{
    if (Displayed != TDisplayedHint::dhAuto)
        return Displayed;
    return ArrowStyle == TArrowStyle::asArrow ? TDisplayedHint::dhCursorPoint
                                              : TDisplayedHint::dhOutCursorPoint;
}

TBalloonPlacement PlaceBalloon(const QSize &Size, const QPoint &Pointer, int CursorOffset,
                               const QRect &Desktop, THintDirection Direction,
                               TDisplayedHint Displayed)
{
    const int w = Size.width(), h = Size.height(), x = Pointer.x(), y = Pointer.y();
    // The offset clears the cursor's picture and matters only below the pointer; a balloon above
    // it ends at the pointer itself.
    const int below = y + (Displayed == TDisplayedHint::dhOutCursorPoint ? CursorOffset : 0);
    const int above = y - h;
    const int right = Desktop.x() + Desktop.width();
    const int bottom = Desktop.y() + Desktop.height();
    using D = THintDirection;
    TBalloonPlacement p;
    p.Direction = Direction;
    int left = x, top = below;
    // The horizontal test comes first: a balloon past the right edge turns left, one past
    // the left edge turns right.
    auto FlipAcross = [&](D ToRight, D ToLeft) {
        const bool wasLeft = Direction == ToLeft;
        left = wasLeft ? x - w : x;
        // Turns at most once and does not test the new side: at x = 950 with w = 100 and a right
        // edge of 1000, left becomes 850. A balloon too wide for both sides still sticks out.
        if (!wasLeft && left + w > right) {
            left = x - w;
            p.Direction = ToLeft;
        } else if (wasLeft && left < Desktop.x()) {
            left = x;
            p.Direction = ToRight;
        }
    };
    switch (Direction) {
    case D::hdAuto:
        // The automatic direction shifts the balloon instead of turning it, so the pointer can end
        // up anywhere along its width; Arrow allows for that.
        if (left + w > right)
            left = right - w;
        if (top + h > bottom) {
            top = above;
            p.AutoDirection = TAutoDirection::adUp;
        }
        break;
    case D::hdUpRight:
    case D::hdUpLeft:
        top = above;
        FlipAcross(D::hdUpRight, D::hdUpLeft);
        if (top < Desktop.y()) {
            top = below;
            // Starts from p.Direction, not Direction, because FlipAcross may just have changed the
            // side.
            p.Direction = p.Direction == D::hdUpLeft ? D::hdDownLeft : D::hdDownRight;
        }
        break;
    case D::hdDownRight:
    case D::hdDownLeft:
        FlipAcross(D::hdDownRight, D::hdDownLeft);
        if (top + h > bottom) {
            top = above;
            p.Direction = p.Direction == D::hdDownLeft ? D::hdUpLeft : D::hdUpRight;
        }
        break;
    }
    p.Bounds = QRect(left, top, w, h);
    return p;
}

bool ArrowAtTop(THintDirection Direction, TAutoDirection AutoDirection)
{
    if (Direction == THintDirection::hdAuto)
        return AutoDirection == TAutoDirection::adDown;
    return IsDown(Direction);
}

TBalloonArrow Arrow(const TBalloonPlacement &Placement, int PointerX, int TextHeight,
                    const TBalloonShape &Shape)
{
    const int w = Placement.Bounds.width(), h = Placement.Bounds.height();
    TBalloonArrow arrow;
    if (Shape.ArrowStyle != TArrowStyle::asArrow) {
        arrow.Body = QRect(0, 0, w, h);
        arrow.Middle = h / 2;
        arrow.TextY = h / 2 - TextHeight / 2 - 1;
        return arrow;
    }
    const int ah = Shape.ArrowHeight, aw = Shape.ArrowWidth, ao = Shape.ArrowOffsetHor;
    const bool top = ArrowAtTop(Placement.Direction, Placement.AutoDirection);
    arrow.Body = top ? QRect(0, ah, w, h - ah) : QRect(0, 0, w, h - ah);
    // The middle of the body, measured from the balloon's top: for h = 60 and ah = 20 it is 40
    // with the arrow on top and 20 with it below. The triangle's feet lie on this line, so it
    // overlaps the body without a gap.
    const int m = top ? h - (h - ah) / 2 : (h - ah) / 2;
    const int tipY = top ? 0 : h;
    int tipX = 0, foot1 = ao, foot2 = ao + aw;
    auto asLeft = [&] {
        tipX = w;
        foot1 = w - ao;
        foot2 = w - ao - aw;
    };
    switch (Placement.Direction) {
    case THintDirection::hdUpRight:
    case THintDirection::hdDownRight:
        break;
    case THintDirection::hdUpLeft:
    case THintDirection::hdDownLeft:
        asLeft();
        break;
    case THintDirection::hdAuto: {
        // PointerX counts from the balloon's left edge. The feet go to the half the pointer is in,
        // or to the centre when it is exactly in the middle: w = 100 and aw = 20 give 40 and 60.
        const int toLeft = PointerX, toRight = w - PointerX;
        if (toLeft > toRight)
            asLeft();
        else if (toLeft == toRight) {
            foot1 = (w - aw) / 2;
            foot2 = w - (w - aw) / 2;
        }
        tipX = PointerX;
        break;
    }
    }
    arrow.Triangle = QPolygon({QPoint(tipX, tipY), QPoint(foot1, m), QPoint(foot2, m)});
    arrow.Middle = m;
    arrow.TextY = m - TextHeight / 2;
    return arrow;
}

QRegion BalloonRegion(const TBalloonArrow &Arrow, const TBalloonShape &Shape)
{
    const QRect b = Arrow.Body;
    QRegion body;
    switch (Shape.HintStyle) {
    case THintStyle::hsRectangle:
        body = QRegion(b);
        break;
    case THintStyle::hsElliptic:
        body = QRegion(b, QRegion::Ellipse);
        break;
    case THintStyle::hsRoundRect: {
        // Corners are quarters of a 2·RW × 2·RH ellipse.
        const int rw = qMin(Shape.RadiusWidth, b.width() / 2);
        // Capped at half the body, so that opposite corners can meet but not overlap.
        const int rh = qMin(Shape.RadiusHeight, b.height() / 2);
        // Two crossed bars cover everything but the four corners, which the ellipses then fill.
        body = QRegion(b.adjusted(rw, 0, -rw, 0)) + QRegion(b.adjusted(0, rh, 0, -rh));
        const QSize corner(2 * rw, 2 * rh);
        // right() and bottom() are one less than position plus size, hence the + 1.
        for (const QPoint &at : {b.topLeft(), QPoint(b.right() - 2 * rw + 1, b.top()),
                                 QPoint(b.left(), b.bottom() - 2 * rh + 1),
                                 QPoint(b.right() - 2 * rw + 1, b.bottom() - 2 * rh + 1)})
            body += QRegion(QRect(at, corner), QRegion::Ellipse);
        break;
    }
    case THintStyle::hsCutAngleRect: {
        const int rw = Shape.RadiusWidth, rh = Shape.RadiusHeight;
        const QPoint tl = b.topLeft(), tr(b.x() + b.width(), b.y()),
                     br(b.x() + b.width(), b.y() + b.height()), bl(b.x(), b.y() + b.height());
        // Eight points clockwise from the top edge; each corner becomes a slant rw across and rh
        // down.
        body = QRegion(QPolygon({tl + QPoint(rw, 0), tr - QPoint(rw, 0), tr + QPoint(0, rh),
                                 br - QPoint(0, rh), br - QPoint(rw, 0), bl + QPoint(rw, 0),
                                 bl - QPoint(0, rh), tl + QPoint(0, rh)}),
                       Qt::WindingFill);
        break;
    }
    }
    if (!Arrow.Triangle.isEmpty())
        body += QRegion(Arrow.Triangle, Qt::WindingFill);
    return body;
}

int CursorBottomOffset(const QImage &Mask, int HotSpotY)
{
    const QImage mask = Mask.convertToFormat(QImage::Format_RGB32);
    const int width = qMin(32, mask.width());
    auto rowHas = [&](int row, QRgb colour) {
        // Rows outside the image count as empty, so the fixed ranges below also work for smaller
        // masks.
        if (row < 0 || row >= mask.height())
            return false;
        for (int x = 0; x < width; ++x)
            if ((mask.pixel(x, row) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        return false;
    };
    // The lowest row with a black pixel marks the cursor's bottom: row 20 with the hot spot at 4
    // gives 16.
    for (int row = 31; row >= 0; --row)
        if (rowHas(row, qRgb(0, 0, 0)))
            return row - HotSpotY;
    // With no black found, white is sought in the lower half of a double-height mask, and 32 is
    // taken off to return to cursor rows: row 50 with the hot spot at 4 gives 14.
    for (int row = 63; row >= 31; --row)
        if (rowHas(row, qRgb(255, 255, 255)))
            return row - HotSpotY - 32;
    return 32;
}

QList<TJustifiedLine> JustifyLines(const QStringList &Lines, const QList<int> &Widths, int Width)
{
    QList<TJustifiedLine> result;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        TJustifiedLine line{Lines[i], 0};
        const bool last = i + 1 == Lines.size();
        // The last line, blank lines and lines without a measured width keep Extra at 0. Otherwise
        // it is the room left over, 30 for a line of 170 in a Width of 200, and 0 for a line that
        // is too wide.
        if (!last && !Lines[i].trimmed().isEmpty() && i < Widths.size())
            line.Extra = qMax(0, Width - Widths[i]);
        result.append(line);
    }
    return result;
}

} // namespace TBalloonGeometry
