/*
 * Checks the balloon hint in two layers. The geometry tests call plain functions with fixed
 * numbers: size from the text, placement on the desktop, the arrow for that placement, and the
 * region made of arrow and body. The BalloonHint tests then drive TZPHint with real widgets and
 * events, and compare its window with the same geometry. They need a running QApplication with a
 * screen.
 */
#include "framework/zphint.h"
#include "framework/zphintWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace {

using namespace TBalloonGeometry;

// The main window's balloon: rounded corners of 7, an arrow 20 wide and 15 high.
TBalloonShape MainWindowShape()
{
    TBalloonShape shape;
    shape.HintStyle = THintStyle::hsRoundRect;
    shape.RadiusWidth = 7;
    shape.RadiusHeight = 7;
    shape.ArrowWidth = 20;
    shape.ArrowHeight = 15;
    return shape;
}

// Corner radii and arrow measures keep their defaults, so the sizes expected for these shapes rest
// on them.
TBalloonShape Plain(THintStyle Style, TArrowStyle Arrow = TArrowStyle::asNone)
{
    TBalloonShape shape;
    shape.HintStyle = Style;
    shape.ArrowStyle = Arrow;
    return shape;
}

// A fixed desktop makes the edge cases independent of the screen the tests run on.
const QRect Desktop(0, 0, 1000, 800);

// The round balloon is 50 + 2 * 7 = 64 wide, and 15 of its 44 rows are the arrow's. A text 10 wide
// would need just 24, but the width is held at 40, twice the arrow's, and the text is centred: (40
// - 10) / 2 = 15. Shapes without an arrow get no extra rows for one.
TEST(BalloonGeometry, SizeAroundTheTextPerStyle)
{
    struct Case
    {
        const char *Name;
        TBalloonShape Shape;
        QSize Text;
        QSize Size;
        int TextX;
    };
    TBalloonShape tiny = Plain(THintStyle::hsRoundRect);
    tiny.RadiusWidth = 1; // the corner formula meets the root of a negative number
    tiny.RadiusHeight = 0;
    const Case cases[] = {
        {"round", MainWindowShape(), {50, 13}, {64, 44}, 7},
        {"narrow word", MainWindowShape(), {10, 13}, {40, 44}, 15},
        {"rectangle", Plain(THintStyle::hsRectangle), {30, 10}, {34, 14}, 2},
        {"cut corners", Plain(THintStyle::hsCutAngleRect), {30, 10}, {49, 29}, 9},
        {"ellipse", Plain(THintStyle::hsElliptic), {100, 20}, {116, 52}, 8},
        {"tiny corners", tiny, {30, 10}, {34, 14}, 2},
    };
    for (const Case &c : cases) {
        const TBalloonSize size = BalloonSize(c.Text, c.Shape);
        EXPECT_EQ(size.Size, c.Size) << c.Name;
        EXPECT_EQ(size.TextX, c.TextX) << c.Name;
    }
    // A negative argument gives 0 instead of NaN, which would spoil the sizes computed from it.
    EXPECT_EQ(SafeSqrt(-0.25), 0);
    EXPECT_EQ(SafeSqrt(16), 4);
}

// Direction is what the caller asks for, InForce what is left after the flips. Horizontal and
// vertical flips are independent, so up-right in the top right corner becomes down-left: 980 - 64
// = 916 across, and the top stays at 10.
TEST(BalloonGeometry, PlacementFlipsAtTheDesktopEdges)
{
    using D = THintDirection;
    struct Case
    {
        const char *Name;
        D Direction;
        QPoint Pointer;
        TDisplayedHint Displayed;
        QRect Bounds;
        D InForce;
        TAutoDirection Auto;
    };
    // With hdAuto the balloon slides along the right edge, 1000 - 64 = 936, but at the bottom it
    // moves above the pointer: 780 + 44 passes 800, so the top is 780 - 44 = 736 and adUp is
    // reported. The fixed directions all report adDown.
    const QSize size(64, 44);
    const auto at = TDisplayedHint::dhCursorPoint;
    const auto out = TDisplayedHint::dhOutCursorPoint;
    const Case cases[] = {
        {"auto", D::hdAuto, {100, 100}, at, {100, 100, 64, 44}, D::hdAuto, TAutoDirection::adDown},
        {"auto right edge",
         D::hdAuto,
         {980, 100},
         at,
         {936, 100, 64, 44},
         D::hdAuto,
         TAutoDirection::adDown},
        {"auto bottom",
         D::hdAuto,
         {100, 780},
         at,
         {100, 736, 64, 44},
         D::hdAuto,
         TAutoDirection::adUp},
        {"up-right in the corner",
         D::hdUpRight,
         {980, 10},
         at,
         {916, 10, 64, 44},
         D::hdDownLeft,
         TAutoDirection::adDown},
        {"up-right",
         D::hdUpRight,
         {500, 500},
         at,
         {500, 456, 64, 44},
         D::hdUpRight,
         TAutoDirection::adDown},
        {"up-left at the left",
         D::hdUpLeft,
         {10, 500},
         at,
         {10, 456, 64, 44},
         D::hdUpRight,
         TAutoDirection::adDown},
        {"down-left at the left",
         D::hdDownLeft,
         {10, 100},
         at,
         {10, 100, 64, 44},
         D::hdDownRight,
         TAutoDirection::adDown},
        {"down-right at the bottom",
         D::hdDownRight,
         {500, 790},
         at,
         {500, 746, 64, 44},
         D::hdUpRight,
         TAutoDirection::adDown},
        {"below the pointer's picture",
         D::hdDownRight,
         {100, 100},
         out,
         {100, 120, 64, 44},
         D::hdDownRight,
         TAutoDirection::adDown},
    };
    for (const Case &c : cases) {
        // The 20 is the height of the pointer's picture. It counts with dhOutCursorPoint, where
        // the top moves from 100 to 120.
        const TBalloonPlacement p =
            PlaceBalloon(size, c.Pointer, 20, Desktop, c.Direction, c.Displayed);
        EXPECT_EQ(p.Bounds, c.Bounds) << c.Name;
        EXPECT_EQ(p.Direction, c.InForce) << c.Name;
        EXPECT_EQ(p.AutoDirection, c.Auto) << c.Name;
    }
    // A balloon with an arrow touches the point it shows; one without keeps clear of the pointer's
    // picture.
    EXPECT_EQ(DisplayedInForce(TDisplayedHint::dhAuto, TArrowStyle::asArrow), at);
    EXPECT_EQ(DisplayedInForce(TDisplayedHint::dhAuto, TArrowStyle::asNone), out);
}

// PointerX is measured from the balloon's left edge, as 980 - 936 = 44. The foot is 20 wide and
// starts 20 from the nearer side: 44 to 24 on the right, 20 to 40 on the left. A pointer exactly
// at 32 gets it centred, 22 to 42. With a fixed direction the tip sits in a corner and PointerX
// plays no part.
TEST(BalloonGeometry, ArrowFootMovesToTheSideNearerThePointer)
{
    const TBalloonShape shape = MainWindowShape();
    struct Case
    {
        const char *Name;
        TBalloonPlacement Placement;
        int PointerX;
        QPolygon Triangle;
        int Middle;
    };
    // The triangle's coordinates are relative to the balloon, so this position on the desktop does
    // not appear in them.
    const QRect bounds(936, 100, 64, 44);
    const Case cases[] = {
        {"auto, pointer at the right",
         {bounds, THintDirection::hdAuto, TAutoDirection::adDown},
         44,
         QPolygon({{44, 0}, {44, 30}, {24, 30}}),
         30},
        {"auto, pointer at the left",
         {bounds, THintDirection::hdAuto, TAutoDirection::adDown},
         3,
         QPolygon({{3, 0}, {20, 30}, {40, 30}}),
         30},
        {"auto, in the middle",
         {bounds, THintDirection::hdAuto, TAutoDirection::adDown},
         32,
         QPolygon({{32, 0}, {22, 30}, {42, 30}}),
         30},
        {"auto above",
         {bounds, THintDirection::hdAuto, TAutoDirection::adUp},
         3,
         QPolygon({{3, 44}, {20, 14}, {40, 14}}),
         14},
        {"up-left",
         {bounds, THintDirection::hdUpLeft, TAutoDirection::adDown},
         0,
         QPolygon({{64, 44}, {44, 14}, {24, 14}}),
         14},
        {"down-right",
         {bounds, THintDirection::hdDownRight, TAutoDirection::adDown},
         0,
         QPolygon({{0, 0}, {20, 30}, {40, 30}}),
         30},
    };
    for (const Case &c : cases) {
        const TBalloonArrow arrow = Arrow(c.Placement, c.PointerX, 13, shape);
        EXPECT_EQ(arrow.Triangle, c.Triangle) << c.Name;
        EXPECT_EQ(arrow.Middle, c.Middle) << c.Name;
        // The text is centred on the middle line of the body: half of its height 13, rounded down,
        // is 6.
        EXPECT_EQ(arrow.TextY, c.Middle - 6) << c.Name;
    }
    const TBalloonArrow below = Arrow(cases[0].Placement, 44, 13, shape);
    // The arrow takes the top 15 rows, which leaves 44 - 15 = 29 for the body.
    EXPECT_EQ(below.Body, QRect(0, 15, 64, 29));
    const QRegion region = BalloonRegion(below, shape);
    // At row 10 the arrow's slanted edge is near x = 37 and its straight edge at 44, so 41 lies
    // between them.
    EXPECT_TRUE(region.contains(QPoint(41, 10))); // the arrow above the body
    EXPECT_FALSE(region.contains(QPoint(0, 15))); // a rounded corner
    EXPECT_TRUE(region.contains(QPoint(32, 30)));

    const TBalloonArrow none = Arrow(cases[0].Placement, 44, 13, Plain(THintStyle::hsRectangle));
    EXPECT_TRUE(none.Triangle.isEmpty());
    // Without an arrow the text is centred in the full height of 44, one row higher than the plain
    // half.
    EXPECT_EQ(none.TextY, 22 - 6 - 1);
}

TEST(BalloonGeometry, CutCornersAndEllipseShapes)
{
    // The triangle stays empty, so the region is the body's shape alone.
    TBalloonArrow body;
    body.Body = QRect(0, 0, 100, 50);
    const QRegion cut = BalloonRegion(body, Plain(THintStyle::hsCutAngleRect));
    // A point near the corner is cut off, while points close to the middle of the top and left
    // edges stay inside. This tells cut corners from a body that is merely smaller.
    EXPECT_FALSE(cut.contains(QPoint(2, 2)));
    EXPECT_TRUE(cut.contains(QPoint(50, 1)));
    EXPECT_TRUE(cut.contains(QPoint(1, 25)));
    const QRegion ellipse = BalloonRegion(body, Plain(THintStyle::hsElliptic));
    EXPECT_FALSE(ellipse.contains(QPoint(3, 3)));
    EXPECT_TRUE(ellipse.contains(QPoint(50, 25)));
}

// The mask holds two halves of 32 rows. The result is the lowest drawn row less the hot spot's
// row, the second argument.
TEST(BalloonGeometry, PointerOffsetFromItsMask)
{
    QImage upper(32, 64, QImage::Format_RGB32);
    upper.fill(Qt::white);
    // Black marks a drawn pixel in the upper half: 20 - 2 = 18. The white lower half does not
    // matter once the upper one has a drawn pixel.
    upper.setPixel(5, 20, qRgb(0, 0, 0));
    EXPECT_EQ(CursorBottomOffset(upper, 2), 18);

    QImage lower(32, 64, QImage::Format_RGB32);
    lower.fill(Qt::black);
    // An all-white upper half draws nothing, so the lower half decides, and there white is what
    // counts: row 50 - 32 = 18.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            lower.setPixel(x, y, qRgb(255, 255, 255));
    lower.setPixel(3, 50, qRgb(255, 255, 255));
    EXPECT_EQ(CursorBottomOffset(lower, 0), 18);

    // Without a mask the full height of 32 is assumed.
    EXPECT_EQ(CursorBottomOffset(QImage(), 0), 32);
}

TEST(BalloonGeometry, JustifiedLinesStretchAllButTheLast)
{
    // The first line gets 120 - 50 = 70 to spread between its words. A blank line has no words to
    // move apart, the third is already full, and the last of a paragraph stays as it is.
    const auto lines =
        JustifyLines({"short line", "  ", "the longer second line", "end"}, {50, 10, 120, 20}, 120);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].Extra, 70);
    EXPECT_EQ(lines[1].Extra, 0);
    EXPECT_EQ(lines[2].Extra, 0);
    EXPECT_EQ(lines[3].Extra, 0);
}

TEST(BalloonHint, ToolTipRequestsShowTheBalloonInsteadOfThePlainTip)
{
    TZPHint hint;
    hint.Shape() = MainWindowShape();
    hint.SetHintDirection(THintDirection::hdUpRight);
    QWidget control;
    control.setToolTip("Start the report");
    control.resize(100, 30);
    control.show();

    hint.SetActive(true);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Close to the top right corner, so the requested up-right has to flip both ways on any screen
    // size.
    const QPoint corner(desktop.right() - 5, desktop.top() + 5);
    // The first point is inside the control, the second on the screen; the balloon is placed by
    // the second.
    QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), corner);
    QApplication::sendEvent(&control, &request);
    // ASSERT, because the lines below use the pointer.
    ASSERT_NE(hint.HintWindow(), nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(hint.HintWindow()->Placement().Direction, THintDirection::hdDownLeft);
    EXPECT_EQ(hint.HintWindow()->geometry(), hint.HintWindow()->Placement().Bounds);

    // The flips of one hint do not carry over to the next.
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), desktop.center());
    QApplication::sendEvent(&control, &again);
    EXPECT_EQ(hint.HintWindow()->Placement().Direction, THintDirection::hdUpRight);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
    // Leaving the control drops the window, not just hides it.
    EXPECT_EQ(hint.HintWindow(), nullptr);

    // The same request that showed a balloon before must now pass by without one.
    hint.SetActive(false);
    QApplication::sendEvent(&control, &again);
    EXPECT_EQ(hint.HintWindow(), nullptr);
}

TEST(BalloonHint, BalloonIsFilledInsideItsBorder)
{
    TZPHint hint;
    hint.Shape() = MainWindowShape();
    // The number holds blue, green and red from the highest byte down, so 0xB9FFFF is red 255,
    // green 255, blue 0xB9, the colour expected of the filled pixel below.
    hint.SetHintColor(0xB9FFFF);
    hint.SetBorderColor(clNavy);
    hint.SetAlignText(TAlignTXT::atJustified);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    hint.ShowHint(desktop.center(), "first line\nthe second, longer line");
    TRegionHint *window = hint.HintWindow();
    ASSERT_NE(window, nullptr);
    const QImage image = window->grab().toImage();
    // Worked out again from the window's own placement to find the middle line of the body, where
    // the left edge is straight and no rounded corner falsifies the samples.
    const TBalloonArrow arrow = Arrow(window->Placement(), desktop.center().x() - window->x(),
                                      window->TextRect().height(), hint.Shape());
    const int middle = arrow.Middle;
    // Column 0 lies on the border and column 3 inside it, left of the text.
    EXPECT_EQ(QColor(image.pixel(0, middle)), QColor(0, 0, 0x80));
    EXPECT_EQ(QColor(image.pixel(3, middle)), QColor(255, 255, 0xB9));
    // Taller than one line, so the line break in the text was kept when justifying.
    EXPECT_GT(window->TextRect().height(), window->fontMetrics().height());
}

TEST(BalloonHint, PausesIgnoreValuesThatAreNotPositiveAndEmptyWallpaperIsNone)
{
    TZPHint hint;
    hint.SetHintPause(0);
    hint.SetHintHidePause(-3);
    // The refused values leave the defaults of 500 and 5000 in place, while a positive one is
    // taken.
    EXPECT_EQ(hint.HintPause(), 500);
    EXPECT_EQ(hint.HintHidePause(), 5000);
    hint.SetHintShortPause(40);
    EXPECT_EQ(hint.HintShortPause(), 40);

    hint.SetUseWallPaper(true);
    // Refused because no picture is set yet. The request is not remembered, so it is made again
    // once there is one.
    EXPECT_FALSE(hint.UseWallPaper());
    QPixmap paper(4, 4);
    paper.fill(Qt::blue);
    hint.SetWallPaper(paper);
    hint.SetUseWallPaper(true);
    EXPECT_TRUE(hint.UseWallPaper());
    // Taking the picture away also switches its use off, so the flag is not left on without a
    // picture.
    hint.SetWallPaper(QPixmap());
    EXPECT_FALSE(hint.UseWallPaper());
}

} // namespace
