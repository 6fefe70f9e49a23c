#pragma once
// The geometry of balloon hints: the balloon's size around its text, its
// place beside the pointer (flipped to stay on the desktop), its arrow and the
// shape of its body. Pure functions, so every placement is exact and testable
// without a screen; the hint window in zphintWidgets draws what they answer.
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringList>

enum class THintStyle
{
    hsRectangle,
    hsElliptic,
    hsCutAngleRect,
    hsRoundRect
};

// Where the balloon starts vertically.
enum class TDisplayedHint
{
    dhAuto,
    dhCursorPoint,
    dhOutCursorPoint
};

enum class TArrowStyle
{
    asNone,
    asArrow
};

enum class TTransparencyStyle
{
    tsNone,
    tsConstant,
    tsHGradient,
    tsVGradient
};

// Where the balloon lies relative to the pointer.
enum class THintDirection
{
    hdAuto,
    hdUpRight,
    hdUpLeft,
    hdDownRight,
    hdDownLeft
};

enum class TAutoDirection
{
    adUp,
    adDown
};

enum class TAlignTXT
{
    atLeft,
    atCenter,
    atRight,
    atJustified
};

// The settings the geometry depends on.
struct TBalloonShape
{
    THintStyle HintStyle = THintStyle::hsElliptic;
    TArrowStyle ArrowStyle = TArrowStyle::asArrow;
    int BorderWidth = 1;
    int BorderHeight = 1;
    int RadiusWidth = 15;
    int RadiusHeight = 15;
    int ArrowWidth = 40;
    int ArrowHeight = 21;
    int ArrowOffsetHor = 20;
};

struct TBalloonSize
{
    QSize Size;
    // The text's distance from the balloon's left edge.
    int TextX = 0;
};

struct TBalloonPlacement
{
    QRect Bounds;
    THintDirection Direction = THintDirection::hdAuto;
    TAutoDirection AutoDirection = TAutoDirection::adDown;
};

struct TBalloonArrow
{
    // The body: the client rectangle without the arrow's band.
    QRect Body;
    // The triangle: tip first, then the two foot points on the middle line; empty without
    // an arrow.
    QPolygon Triangle;
    // The middle line of the body.
    int Middle = 0;
    // The text's distance from the balloon's top edge.
    int TextY = 0;
};

namespace TBalloonGeometry {
// The square root of a value that rounding may have pushed below 0 is taken as 0.
double SafeSqrt(double Value);
// The balloon's size for a text of TextSize: border, shape and arrow added.
TBalloonSize BalloonSize(const QSize &TextSize, const TBalloonShape &Shape);
// The pointer offset in force: the displayed hint dhAuto becomes dhCursorPoint with an arrow
// and dhOutCursorPoint without.
TDisplayedHint DisplayedInForce(TDisplayedHint Displayed, TArrowStyle ArrowStyle);
// The balloon of Size placed at the pointer inside Desktop. CursorOffset (the visible height
// of the pointer below its hot spot) counts only for dhOutCursorPoint.
TBalloonPlacement PlaceBalloon(const QSize &Size, const QPoint &Pointer, int CursorOffset,
                               const QRect &Desktop, THintDirection Direction,
                               TDisplayedHint Displayed);
// Whether the arrow lies at the top of the balloon.
bool ArrowAtTop(THintDirection Direction, TAutoDirection AutoDirection);
// Body, arrow and text line of a placed balloon; PointerX is the pointer's x relative to the
// balloon's left edge.
TBalloonArrow Arrow(const TBalloonPlacement &Placement, int PointerX, int TextHeight,
                    const TBalloonShape &Shape);
// The window's shape: the body by style, united with the arrow.
QRegion BalloonRegion(const TBalloonArrow &Arrow, const TBalloonShape &Shape);
// The visible height of a 32-pixel-wide pointer below its hot spot, from its mask: the lowest
// row with a black pixel in the upper half, else the lowest with a white one in the lower
// half (minus 32), else 32.
int CursorBottomOffset(const QImage &Mask, int HotSpotY);
// The lines of a justified text with the room each line's blanks share: every line but the
// last, and no empty or blank line, is spread to Width.
struct TJustifiedLine
{
    QString Text;
    int Extra = 0;
};
QList<TJustifiedLine> JustifyLines(const QStringList &Lines, const QList<int> &Widths, int Width);
} // namespace TBalloonGeometry
