/*
 * Covers the helpers that scale sizes by DPI, place and centre windows, lay out controls, walk the
 * widget tree and run modal dialogs. Expected positions and sizes are worked out by hand from
 * small round numbers. Several helpers keep state between calls, partly in a control's tag: the
 * grid panel stores its last DPI there, and the modal code marks windows it has set aside with -1.
 * The order of calls within those tests therefore matters.
 */
#include "core/Exception.h"
#include "framework/FormStyles.h"
#include "framework/GridPanel.h"
#include "framework/VCL_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <functional>

TEST(DPIScale, RoundsHalfToEven)
{
    struct Case
    {
        int Dpi, Value, Scaled;
    };
    // Halves go to the even neighbour: at 144 DPI, 5 becomes 7.5 and then 8, while 7 becomes 10.5
    // and then 10. At 120 DPI, 10 becomes 12.5 and then 12.
    const Case cases[] = {
        {120, 10, 12}, {120, 4, 5},   {144, 5, 8},   {144, 7, 10},
        {96, 37, 37},  {192, 13, 26}, {144, -5, -8}, {120, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScaleValueByDPI(c.Value, c.Dpi), c.Scaled) << c.Dpi << " " << c.Value;
    EXPECT_EQ(UnscaleValueByDPI(125, 120), 100);
    EXPECT_EQ(UnscaleValueByDPI(45, 144), 30);
    EXPECT_EQ(UnscaleValueByDPI(37, 96), 37);
}

TEST(DPIScale, StoredWidthRoundTripsThroughScaling)
{
    // Holds because the factor is at least 1: scaling is off by half a pixel at most, and dividing
    // shrinks that below half. Width 5 at 144 DPI gives 8, and 8 / 1.5 = 5.33 rounds back to 5.
    for (int dpi : {96, 120, 144, 192})
        for (int width = 0; width < 500; ++width)
            ASSERT_EQ(UnscaleValueByDPI(ScaleValueByDPI(width, dpi), dpi), width) << dpi;
}

TEST(DPIScale, ControlWithoutWindowUsesItsScreenOr96)
{
    // The offscreen screen reports 96 DPI: values pass unchanged.
    QWidget form;
    EXPECT_EQ(GetControlPixelsPerInch(nullptr), DefaultPixelsPerInch);
    EXPECT_EQ(ScaleByDPI(&form, 25), 25);
    EXPECT_DOUBLE_EQ(GetDPIFactor(&form), 1.0);
}

TEST(PlaceRect, PlacesByAlignAndKeepsInsideWorkArea)
{
    const QRect work(0, 0, 1000, 800);
    const QRect ref(100, 100, 200, 100);
    const QSize child(50, 40);
    struct Case
    {
        int Align;
        QPoint Pos;
        bool Fitted;
    };
    // The child touches the edge of the reference and shares its left or top coordinate. Centred,
    // it lands at 100 + (200 - 50) / 2 = 175 and 100 + (100 - 40) / 2 = 130.
    const Case cases[] = {
        {paAbove, {100, 60}, true},    {paBelow, {100, 200}, true},  {paLeftOf, {50, 100}, true},
        {paRightOf, {300, 100}, true}, {paCenter, {175, 130}, true},
    };
    for (const Case &c : cases) {
        const TFormPlacement p = PlaceRectAt(work, ref, child, c.Align);
        EXPECT_EQ(p.Pos, c.Pos) << c.Align;
        EXPECT_EQ(p.Fitted, c.Fitted) << c.Align;
    }
}

TEST(PlaceRect, ChildTallerThanSpaceBelowEndsTenAboveBottom)
{
    const TFormPlacement p =
        PlaceRectAt(QRect(0, 0, 1000, 800), QRect(100, 600, 200, 100), QSize(300, 250), paBelow);
    // Below the reference the child would run from 700 to 950, past the bottom at 800. It is moved
    // up to 540 even though it then covers the reference, and Fitted reports the move.
    EXPECT_EQ(p.Pos, QPoint(100, 800 - 250 - 10));
    EXPECT_FALSE(p.Fitted);
    // Too close to the top-left corner: raised to the margin.
    const TFormPlacement q =
        PlaceRectAt(QRect(0, 0, 1000, 800), QRect(0, 0, 10, 10), QSize(50, 50), paAbove);
    // Above the reference the child would start at y = -50; x = 0 is also closer to the edge than
    // the margin of 10, so both are raised.
    EXPECT_EQ(q.Pos, QPoint(10, 10));
    EXPECT_FALSE(q.Fitted);
}

TEST(PlaceRect, UnsupportedAlignAndMissingChildRaise)
{
    try {
        // Alignment 6 is not supported. The message is compared as well, so an exception with
        // another cause does not pass.
        PlaceRectAt(QRect(0, 0, 100, 100), QRect(), QSize(), 6);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported align"));
    }
    try {
        PlaceFormAtControl(nullptr, nullptr, paCenter, nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Child window is not assigned"));
    }
}

TEST(PlaceForm, CentresOverOwnerWindow)
{
    QWidget owner;
    owner.setGeometry(200, 150, 400, 300);
    owner.show();
    QWidget child;
    child.resize(100, 50);
    CenterFormOnOwner(&child, &owner);
    const QRect frame = owner.frameGeometry();
    // Centred on the owner's frame, title bar and borders included, not on its client area.
    EXPECT_EQ(child.pos(),
              QPoint(frame.x() + (frame.width() - 100) / 2, frame.y() + (frame.height() - 50) / 2));
}

namespace {
// The answer PinQuery gives; the test switches it between the two centring calls.
bool gPinned = false;
bool PinQuery(QWidget *)
{
    return gPinned;
}
} // namespace

TEST(PlaceForm, PinnedWindowIsNotCentred)
{
    QWidget owner;
    owner.setGeometry(200, 150, 400, 300);
    owner.show();
    QWidget pinPanel;
    QWidget child;
    child.resize(100, 50);
    child.move(5, 5);
    // The query is shared by the process, so the previous one is kept and put back at the end.
    const TPinButtonQuery old = SetPinButtonQuery(&PinQuery);
    gPinned = true;
    CenterFormOnOwner(&child, &owner, &pinPanel);
    EXPECT_EQ(child.pos(), QPoint(5, 5));
    gPinned = false;
    CenterFormOnOwner(&child, &owner, &pinPanel);
    EXPECT_NE(child.pos(), QPoint(5, 5));
    SetPinButtonQuery(old);
}

TEST(Layout, FullSizesCountMarginsOfVisibleControlsOnly)
{
    QWidget parent;
    auto *a = new QLabel(&parent);
    auto *b = new QLabel(&parent);
    auto *c = new QLabel(&parent);
    a->setFixedSize(30, 10);
    b->setFixedSize(40, 20);
    c->setFixedSize(50, 30);
    SetControlMargins(a, QMargins(1, 2, 3, 4));
    c->hide();
    // Height is 2 + 10 + 4 = 16 and width 1 + 30 + 3 = 34, while a hidden control counts as 0. The
    // sums are then 16 + 20 = 36 and 34 + 40 = 74. Labels a and b count although the parent is
    // never shown; only c was hidden explicitly.
    EXPECT_EQ(ControlFullHeight(a), 16);
    EXPECT_EQ(ControlFullWidth(a), 34);
    EXPECT_EQ(ControlFullHeight(c), 0);
    EXPECT_EQ(VisibleControlsHeight(&parent), 36);
    EXPECT_EQ(VisibleControlsWidth(&parent), 74);

    // The hidden label between the two takes no room, so b starts at 5 + 16 = 21.
    ArrangeControlsVertically(5, {a, c, b});
    EXPECT_EQ(a->y(), 5);
    EXPECT_EQ(b->y(), 21);
}

TEST(Layout, ActivePageSafeSkipsHiddenTabs)
{
    QTabWidget pages;
    for (int i = 0; i < 3; ++i)
        pages.addTab(new QWidget, QString::number(i));
    pages.setTabVisible(2, false);
    // Index 7 is limited to the last page, 2, which is hidden, so the page before it is chosen. A
    // negative index ends up at the first page.
    SetActivePageSafe(&pages, 7);
    EXPECT_EQ(pages.currentIndex(), 1);
    SetActivePageSafe(&pages, -3);
    EXPECT_EQ(pages.currentIndex(), 0);
}

TEST(GridPanel, AbsoluteSizesScaleOnceToTheDPI)
{
    TGridPanel panel;
    const QList<TCellItem> columns = {
        {TSizeStyle::ssPercent, 50}, {TSizeStyle::ssAbsolute, 30}, {TSizeStyle::ssPercent, 50}};
    panel.SetColumnCollection(columns);
    panel.ScaleToPixelsPerInch(144);
    const QList<TCellItem> scaled = {
        {TSizeStyle::ssPercent, 50}, {TSizeStyle::ssAbsolute, 45}, {TSizeStyle::ssPercent, 50}};
    EXPECT_EQ(panel.ColumnCollection(), scaled);
    // The tag remembers the DPI the sizes are meant for. It makes the second call with 144 change
    // nothing, where scaling again would turn 45 into 68, and it lets the return to 96 compute 45
    // * 96 / 144 = 30.
    EXPECT_EQ(ControlTag(&panel), 144);
    panel.ScaleToPixelsPerInch(144);
    EXPECT_EQ(panel.ColumnCollection(), scaled);
    // Moved back to a 96-DPI monitor: rescaled from the remembered DPI.
    panel.ScaleToPixelsPerInch(96);
    EXPECT_EQ(panel.ColumnCollection()[1].Value, 30);
}

TEST(ForEachWinControl, VisitsChildrenBeforeParentLaterOnesFirst)
{
    QWidget root;
    auto *a = new QWidget(&root);
    a->setObjectName("a");
    auto *a1 = new QWidget(a);
    a1->setObjectName("a1");
    auto *b = new QWidget(&root);
    b->setObjectName("b");
    QStringList order;
    ForEachWinControl(&root, true, [&](QWidget *w) { order << w->objectName(); });
    // The root itself is not visited. Since children come before their parent, a callback has
    // already dealt with a1 when it reaches a.
    EXPECT_EQ(order, QStringList({"b", "a1", "a"}));
}

namespace {

// Runs Check once the modal loop of Dialog is running, then closes it.
void WhenShown(QDialog *Dialog, std::function<void()> Check)
{
    // The timer fires only once an event loop runs, so this has to be called before the dialog is
    // shown modally. Closing the dialog at the end lets the blocking call return.
    QTimer::singleShot(0, Dialog, [Dialog, Check] {
        Check();
        Dialog->done(QDialog::Accepted);
    });
}

} // namespace

TEST(ModalForms, NestedModalWindowsRestoreStayOnTop)
{
    QWidget tool;
    tool.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    tool.show();
    QDialog outer;
    QDialog inner;
    bool innerRan = false;
    bool afterInner = false;

    WhenShown(&outer, [&] {
        EXPECT_FALSE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The tag -1 marks a window that has been set aside for the modal dialog.
        EXPECT_EQ(ControlTag(&tool), -1);
        WhenShown(&inner, [&] {
            innerRan = true;
            EXPECT_EQ(TFromStyles::Depth(), 2);
            // The outer dialog is set aside too, although it never had the stay-on-top flag.
            EXPECT_EQ(ControlTag(&outer), -1);
            EXPECT_FALSE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        });
        ShowModalNormalized(&inner);
        // The inner window only put back what it changed: the tool window stays set aside.
        afterInner = !tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                     ControlTag(&tool) == -1 && ControlTag(&outer) == 0;
    });
    EXPECT_EQ(ShowModalNormalized(&outer), QDialog::Accepted);
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(afterInner);
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so restoring the flag has to include showing the
    // window again.
    EXPECT_TRUE(tool.isVisible());
    EXPECT_EQ(ControlTag(&tool), 0);
    EXPECT_EQ(TFromStyles::Depth(), 0);
}

TEST(ModalForms, RestoresWhenAWindowIsDestroyedMeanwhile)
{
    auto *gone = new QWidget;
    gone->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget kept;
    kept.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QDialog dialog;
    // The window is deleted while the modal code still has it on record. Restoring has to pass
    // over it and still reach the other one.
    WhenShown(&dialog, [&] { delete gone; });
    ShowModalNormalized(&dialog);
    EXPECT_TRUE(kept.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(ColorBox, FillsWithTheColourAndLeavesTheCornersTransparent)
{
    const QImage box = CreateColorBoxBitmap(20, 10, clRed).toImage();
    EXPECT_EQ(box.size(), QSize(20, 10));
    EXPECT_EQ(box.pixelColor(10, 5), QColor(255, 0, 0));
    // The corner pixel stays transparent, unlike the middle, which has the full colour.
    EXPECT_EQ(box.pixelColor(0, 0).alpha(), 0);
    // The three bytes differ, so channels swapped in only one of the two conversions would be
    // noticed.
    EXPECT_EQ(QColorToColor(ColorToQColor(0x336699)), TColor(0x336699));
}
