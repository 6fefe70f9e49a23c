/*
 * Drives a TOVListView by method calls and by synthetic key, mouse and header events, then checks
 * what it asked, selected, moved, sorted or drew. Cell texts come from an owner object that also
 * logs the cells asked for (Asked) and the row exchanges (Swaps), while its Data vector shows the
 * resulting order. These logs grow until cleared, so a test empties them just before the action it
 * measures. Painting tests show the view first and force a repaint, because requests for cells
 * arise from painting. Tests of colours, images and text replace OnCellData with a handler of
 * their own.
 */
#include "ListViewFixture.h"

#include "core/Thread_Functions.h"
#include "framework/OVListView.h"
#include "framework/OVPopupMenu.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <atomic>

namespace {

// Gives each test a fresh list with three columns, which the tests rely on by index, tag and
// caption: 0 is tag 10 "Title", 1 is tag 20 "Artist" and 2 is tag 30 "Length". Multi-select is off
// until a test turns it on.
class OVListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Owner.Attach(View);
        CreateThreeColumns(View);
    }

    TOVListView View;
    TListViewOwner Owner;
};

} // namespace

// --- Drawing only what is seen -------------------------------------------------------------------

TEST_F(OVListViewTest, LargeListAsksOnlyForTheVisibleCells)
{
    // A paint that visited the whole list would log 200000 * 3 = 600000 requests, far above the
    // limit checked below, which depends on the rows in view alone.
    constexpr int Rows = 200000;
    ShowView(View);
    Owner.Fill(View, Rows);
    QApplication::processEvents();
    // The top, the middle and the last row, so that both ends of the scroll range are covered as
    // well as a place with rows on either side.
    for (const int scrollTo : {0, Rows / 2, Rows - 1}) {
        View.MakeVisible(scrollTo);
        QApplication::processEvents();
        // Scrolling paints too, and those requests may name rows of the old position. The log is
        // therefore emptied after the pending events have run, and only the repaint below is
        // measured.
        Owner.Asked.clear();
        // repaint() paints before it returns, so the log is complete when it is read; update()
        // would only queue the paint.
        View.viewport()->repaint();
        const int first = View.FirstVisibleRow();
        const int last = View.LastVisibleRow();
        ASSERT_GE(first, 0);
        // An empty log would pass the upper limit and the loop below without proving anything.
        ASSERT_FALSE(Owner.Asked.empty()) << scrollTo;
        // At most the rows in view (a partly shown last row included), each column once.
        EXPECT_LE(Owner.Asked.size(), static_cast<size_t>((last - first + 1) * 3)) << scrollTo;
        for (const auto &[row, column] : Owner.Asked) {
            EXPECT_GE(row, first);
            EXPECT_LE(row, last);
            EXPECT_GE(column, 0);
            EXPECT_LT(column, 3);
        }
    }
}

TEST_F(OVListViewTest, CellsLeftAndRightOfTheViewAreNotAsked)
{
    // The five columns add up to 280 + 900 + 100 = 1280 pixels, four times the 320 of the shown
    // view, so there is room to scroll sideways past the first columns.
    View.CreateColumn(40, 900, TAlignment::taLeftJustify, true, QStringLiteral("Wide"));
    View.CreateColumn(50, 100, TAlignment::taLeftJustify, true, QStringLiteral("Beyond"));
    View.UpdateColumns();
    ShowView(View, 320, 200);
    Owner.Fill(View, 50);
    QApplication::processEvents();
    Owner.Asked.clear();
    View.viewport()->repaint();
    std::set<int> columns;
    for (const auto &asked : Owner.Asked)
        columns.insert(asked.second);
    // Columns 0..2 are 280 wide, then the wide one: column 4 lies beyond the edge.
    EXPECT_EQ(columns, (std::set<int>{0, 1, 2, 3}));

    // Scrolled to the end, the view covers roughly the last 320 of the 1280 pixels, from about 960
    // on. Columns 0 to 2 end at 280 and are out of sight, while column 4 starts at 1180 and is in
    // view.
    View.horizontalScrollBar()->setValue(View.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    Owner.Asked.clear();
    View.viewport()->repaint();
    // The set still holds the columns of the first paint; kept, column 0 would be found again and
    // the check below would fail.
    columns.clear();
    for (const auto &asked : Owner.Asked)
        columns.insert(asked.second);
    // Columns 1 and 2 are out of sight as well; the first and the last column are enough to show
    // that both edges moved.
    EXPECT_EQ(columns.count(0), 0u);
    EXPECT_EQ(columns.count(4), 1u);
}

// --- Row count
// -------------------------------------------------------------------------------------------

TEST_F(OVListViewTest, RowCountRules)
{
    // The steps below build on each other: each starts from the count, selection and focus that
    // the one before it left, so their order matters.
    View.SetRowCount(10);
    EXPECT_EQ(View.RowCount(), 10);
    EXPECT_EQ(View.FocusedIndex(), 0) << "growing from 0 focuses row 0";

    // SelectRange selects both rows although this list is not in multi-select mode; the mode
    // limits the user's Ctrl+A, not this call.
    View.SelectRange(1, 2);
    View.SetFocusedIndex(2);
    View.SetRowCount(10);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{1, 2})) << "the same count changes nothing";

    View.SetRowCount(20);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{1, 2})) << "growing keeps the selection";
    EXPECT_EQ(View.FocusedIndex(), 2) << "growing from a count above 0 keeps the focus";

    // The boundary case: 10 is exactly half of 20, and the rows are still kept.
    View.SetRowCount(10);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{1, 2})) << "shrinking by half keeps it";
    EXPECT_EQ(View.FocusedIndex(), 2);

    // 4 is less than half of 10, so the selection goes even though rows 1 and 2 still exist at the
    // new count.
    View.SetRowCount(4);
    EXPECT_EQ(View.RowCount(), 4);
    EXPECT_FALSE(View.HasSelection()) << "shrinking by more than half refills the rows";
    EXPECT_EQ(View.FocusedIndex(), -1) << "and no row is given the focus";

    View.SelectItem(3);
    View.SetRowCount(0);
    EXPECT_EQ(View.RowCount(), 0);
    EXPECT_FALSE(View.HasSelection());
    // A negative count is taken as 0, so RowCount() can serve as a loop limit without a check.
    View.SetRowCount(-5);
    EXPECT_EQ(View.RowCount(), 0);
}

TEST_F(OVListViewTest, OwnerDataOnlyChangesTheCount)
{
    // The mode has to be on before the first count is set, because the growth from 0 is what would
    // otherwise focus row 0.
    View.SetOwnerData(true);
    View.SetRowCount(10);
    EXPECT_EQ(View.FocusedIndex(), -1) << "no focus is given in owner-data mode";
    View.SelectRange(1, 2);
    // 3 is less than half of 10, which in the normal mode would drop the selection. Rows 1 and 2
    // lie below 3, so nothing is cut at the end either.
    View.SetRowCount(3);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{1, 2})) << "never cleared and refilled";
    View.SetRowCount(0);
    EXPECT_EQ(View.RowCount(), 0);
}

TEST_F(OVListViewTest, ShrinkingCutsTheSelectionAtTheEnd)
{
    View.SetRowCount(10);
    View.SelectRange(4, 8);
    // 6 is more than half of 10, so the rows are kept and not refilled. Of the selected rows 4 to
    // 8, those from 6 on no longer exist, which leaves 4 and 5.
    View.SetRowCount(6);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{4, 5}));
}

TEST_F(OVListViewTest, RowCountFromAWorkerIsCarriedOutOnTheMainThread)
{
    // Records the thread on which the handler for inserted rows runs; it stays null if no rows are
    // inserted.
    QThread *changedOn = nullptr;
    QObject::connect(View.model(), &QAbstractItemModel::rowsInserted, &View,
                     [&changedOn] { changedOn = QThread::currentThread(); });
    // Written by the worker and read here, hence atomic. The start value -1 is no possible row
    // count, so a worker that never ran would show up.
    std::atomic<int> seenByWorker{-1};
    // The worker uses locals of this test by reference, so the call must not return before the
    // worker is done. The row change needs the main thread while that thread waits here, so the
    // wait has to let such requests through.
    TThreadUtil::RunWait([this, &seenByWorker] {
        View.SetRowCount(500);
        // The worker waits for the change: it is done when the call returns.
        seenByWorker = View.RowCount();
    });
    EXPECT_EQ(seenByWorker.load(), 500);
    EXPECT_EQ(View.RowCount(), 500);
    EXPECT_EQ(changedOn, QApplication::instance()->thread());
    // The same rule as for a call from the main thread: growing from 0 focuses row 0.
    EXPECT_EQ(View.FocusedIndex(), 0);
}

// --- Selection
// ----------------------------------------------------------------------------------------------

TEST_F(OVListViewTest, CtrlAThenCtrlDOnALargeList)
{
    constexpr int Rows = 200000;
    // Without multi-select Ctrl+A selects at most one row, as the next test shows.
    View.SetMultiSelect(true);
    ShowView(View);
    View.SetRowCount(Rows);
    QTest::keyClick(&View, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(View.SelectedCount(), Rows);
    // The selection is held as pairs of first and last row. Here that is one pair, 0 to 199999, so
    // the cost of selecting everything does not grow with the number of rows.
    EXPECT_EQ(View.SelectedRanges().size(), 1u) << "one range, not a row each";
    EXPECT_TRUE(View.IsSelected(Rows - 1));
    EXPECT_EQ(View.SelectedIndex(), 0);
    EXPECT_EQ(View.LastSelectedIndex(), Rows - 1);
    QTest::keyClick(&View, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(View.HasSelection());
    // -1 stands for "no row" in both the first and the last selected index.
    EXPECT_EQ(View.SelectedIndex(), -1);
    EXPECT_EQ(View.LastSelectedIndex(), -1);
}

TEST_F(OVListViewTest, CtrlAInASingleSelectionListSelectsNoMoreThanOneRow)
{
    ShowView(View);
    View.SetRowCount(10);
    View.SelectSingleItem(3, false);
    QTest::keyClick(&View, Qt::Key_A, Qt::ControlModifier);
    // Both outcomes are accepted: row 3 may stay selected or the selection may become empty. The
    // rule is only that a single-selection list never ends up with two rows.
    EXPECT_LE(View.SelectedCount(), 1);
}

TEST_F(OVListViewTest, StoredSelectionComesBackClippedToTheRows)
{
    View.SetMultiSelect(true);
    View.SetRowCount(100);
    View.SelectRange(10, 19);
    View.SelectRange(60, 80);
    // Stored before the clearing, so what comes back can only be the stored copy.
    View.StoreSelection();
    View.ClearSelection();
    // The stored ranges reach to row 80, but rows end at 69 now. Range 10 to 19 fits and returns
    // whole; 60 to 80 is cut to 60 to 69.
    View.SetRowCount(70);
    View.RestoreSelection();
    EXPECT_EQ(View.SelectedRanges(), (std::vector<std::pair<int, int>>{{10, 19}, {60, 69}}));
    // The step goes from the first selected row: 10 - 1 = 9. The other selected rows are dropped
    // and the focus moves along.
    View.SelectSinglePrevious();
    EXPECT_EQ(SelectedRows(View), (std::set<int>{9}));
    EXPECT_EQ(View.FocusedIndex(), 9);
}

TEST_F(OVListViewTest, SingleSelectionOperations)
{
    View.SetRowCount(5);
    // Valid rows are 0 to 4, so 7 does not exist.
    View.SelectSingleOrFirst(7);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{0})) << "an invalid row falls back to the first";
    View.SelectSingleOrFirst(3);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{3}));
    View.SelectLast();
    EXPECT_EQ(SelectedRows(View), (std::set<int>{4}));
    EXPECT_EQ(View.FocusedIndex(), 4);
    View.SetSelectedIndex(1);
    EXPECT_EQ(View.SelectedIndex(), 1);
    // A range whose end lies before its start is empty: it is not turned round to 2 to 3, and the
    // selection of row 1 stays.
    View.SelectRange(3, 2);
    EXPECT_EQ(SelectedRows(View), (std::set<int>{1}));
    // A row past the end is clamped to the last one, 5 - 1 = 4, unlike SelectSingleOrFirst, which
    // falls back to row 0.
    View.SetFocusedIndex(99);
    EXPECT_EQ(View.FocusedIndex(), 4);
}

// --- Moving rows
// --------------------------------------------------------------------------------------------

TEST_F(OVListViewTest, MoveSelectedRowsDownExchangesFromTheLastSelected)
{
    View.SetMultiSelect(true);
    Owner.Fill(View, 10);
    View.SelectItem(3);
    View.SelectItem(5);
    EXPECT_TRUE(View.MoveSelectedRows(1));
    // A downward move begins with the lowest selected row. With neighbours selected the order
    // matters: moving 7 and 8 down from the top would exchange 7 with 8 first and carry the same
    // row on to 9, leaving the other behind.
    EXPECT_EQ(Owner.Swaps, (std::vector<std::pair<int, int>>{{5, 6}, {3, 4}}));
    EXPECT_EQ(SelectedRows(View), (std::set<int>{4, 6}));
    // The values 3 and 5 now stand at rows 4 and 6, where the selection is too: it follows the
    // moved data and does not stay on the old rows.
    EXPECT_EQ(Owner.Data, (std::vector<int>{0, 1, 2, 4, 3, 6, 5, 7, 8, 9}));
}

TEST_F(OVListViewTest, MoveSelectedRowsClampsAtTheEnds)
{
    // A negative Delta moves up. Result tells whether anything moved, and Swaps is the number of
    // selected rows times the steps really taken: three rows moved by 2 give 6, one row asked for
    // 5 but clamped to 2 gives 2.
    struct Case
    {
        int Rows;
        std::set<int> Selected;
        int Delta;
        bool Result;
        std::set<int> After;
        size_t Swaps;
    };
    const Case cases[] = {
        {10, {2}, -5, true, {0}, 2},        // clamped to 2 rows up
        {10, {0, 4}, -1, false, {0, 4}, 0}, // the first selected row is already at the top
        {10, {7, 8}, 5, true, {8, 9}, 2},   // the last may reach the last row only
        {10, {9}, 1, false, {9}, 0},        // nothing to move
        {1, {0}, 1, false, {0}, 0},         // fewer than 2 rows
        {10, {}, 1, false, {}, 0},          // no selection
        {10, {1, 2, 3}, 2, true, {3, 4, 5}, 6},
    };
    View.SetMultiSelect(true);
    for (const Case &c : cases) {
        // The owner is shared by the cases, so the swaps of the one before would be counted again.
        Owner.Swaps.clear();
        Owner.Fill(View, c.Rows);
        View.ClearSelection();
        for (int row : c.Selected)
            View.SelectItem(row);
        EXPECT_EQ(View.MoveSelectedRows(c.Delta), c.Result) << c.Delta;
        EXPECT_EQ(SelectedRows(View), c.After) << c.Delta;
        EXPECT_EQ(Owner.Swaps.size(), c.Swaps) << c.Delta;
        // Empties the list so that the next Fill grows from 0 rows and no selection or focus
        // carries over.
        View.SetRowCount(0);
    }
}

TEST_F(OVListViewTest, FocusFollowsARowMovedOneStep)
{
    Owner.Fill(View, 5);
    // The list is in single-selection mode here; moving rows does not depend on multi-select.
    View.SelectSingleItem(2, false);
    EXPECT_TRUE(View.MoveSelectedRows(-1));
    EXPECT_EQ(View.FocusedIndex(), 1);
    // One step up exchanges rows 2 and 1, and the focus stays with the moved value, now at row 1.
    EXPECT_EQ(Owner.Data, (std::vector<int>{0, 2, 1, 3, 4}));
}

TEST_F(OVListViewTest, DraggingTheSelectedRowSwapsItAlong)
{
    ShowView(View);
    Owner.Fill(View, 20);
    // Both rectangles are taken before the drag and stay valid during it, because the swaps
    // exchange the contents of rows and not their places.
    const QRect row2 = View.visualRect(View.model()->index(2, 0));
    const QRect row5 = View.visualRect(View.model()->index(5, 0));
    // Near the left edge a press starts moving the row; close to the right edge it starts a range
    // selection instead, as in the next test.
    const QPoint start(10, row2.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, start, View.viewport()->mapToGlobal(start),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &press);
    EXPECT_EQ(View.DragMode(), TOVListViewDragMode::dmSwap);
    const QPoint to(10, row5.center().y());
    // In a move event no button is the cause, so the button is NoButton, while the held left
    // button is given in the buttons state. Without that state it would not be a drag.
    QMouseEvent move(QEvent::MouseMove, to, View.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, View.viewport()->mapToGlobal(to),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &release);
    // The pointer jumps three rows in one event, yet the owner gets three exchanges of neighbours.
    // It therefore never has to handle a swap of distant rows.
    EXPECT_EQ(Owner.Swaps, (std::vector<std::pair<int, int>>{{2, 3}, {3, 4}, {4, 5}}));
    EXPECT_EQ(SelectedRows(View), (std::set<int>{5}));
    EXPECT_EQ(View.DragMode(), TOVListViewDragMode::dmNone);
}

TEST_F(OVListViewTest, DraggingInTheRightStripSelectsARange)
{
    View.SetMultiSelect(true);
    ShowView(View);
    Owner.Fill(View, 20);
    // 5 pixels from the right edge of the viewport, which is inside the strip that selects.
    const int x = View.viewport()->width() - 5;
    const QPoint start(x, View.visualRect(View.model()->index(6, 0)).center().y());
    QMouseEvent press(QEvent::MouseButtonPress, start, View.viewport()->mapToGlobal(start),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &press);
    EXPECT_EQ(View.DragMode(), TOVListViewDragMode::dmSelect);
    const QPoint to(x, View.visualRect(View.model()->index(3, 0)).center().y());
    QMouseEvent move(QEvent::MouseMove, to, View.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &move);
    // The drag goes upward, from row 6 to row 3, and both ends belong to the range.
    EXPECT_EQ(SelectedRows(View), (std::set<int>{3, 4, 5, 6}));
    EXPECT_TRUE(Owner.Swaps.empty());
}

// --- Sorting
// --------------------------------------------------------------------------------------------------

namespace {

// One call of OnColumnSort, kept by the column's tag so that a later check needs no column
// pointer.
struct TSortRecord
{
    int Tag; // -1 for a nil column
    bool Up;
    // Needed for EXPECT_EQ on whole vectors of records.
    bool operator==(const TSortRecord &) const = default;
};

// Column is the index in the header, not the tag: index 0 sorts by tag 10. The click goes to the
// header's viewport, which is the widget that receives its mouse events.
void ClickHeader(TOVListView &View, int Column)
{
    QHeaderView *header = View.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(Column) + 5, header->height() / 2));
}

} // namespace

TEST_F(OVListViewTest, ThreeClicksSortUpDownThenBackToTheDefault)
{
    std::vector<TSortRecord> sorts;
    std::vector<std::string> events;
    // Column may be null, which happens when the sort column is hidden, so it is checked before
    // its tag is read.
    View.OnColumnSort = [&](TOVListView *, TListColumn *Column, bool Up) {
        sorts.push_back({Column ? Column->Tag : -1, Up});
        events.push_back("sort");
    };
    View.OnColumnClick = [&](TOVListView *, TListColumn *) { events.push_back("click"); };
    View.SetSortEnabled(true);
    View.SetSortUpDefault(false);
    View.SetSortTagDefault(30);
    EXPECT_EQ(View.SortTag(), 30) << "a default fills an unset sort column";
    // The set-up above may already have caused sorts, so both logs are emptied before the clicks.
    ShowView(View);
    sorts.clear();
    events.clear();

    // The first click sorts column 0 up, the second turns it down, and the third gives it up for
    // the default: tag 30, downward.
    for (int i = 0; i < 3; ++i)
        ClickHeader(View, 0);
    EXPECT_EQ(sorts, (std::vector<TSortRecord>{{10, true}, {10, false}, {30, false}}));
    // The list is sorted before OnColumnClick is called, so a click handler sees the new order.
    EXPECT_EQ(events,
              (std::vector<std::string>{"sort", "click", "sort", "click", "sort", "click"}));
    EXPECT_EQ(View.Columns().Items(2)->ImageIndex, 0) << "a down arrow on the default column";
    // -1 means no arrow; the arrow has to leave the old column when the sort moves to another one.
    EXPECT_EQ(View.Columns().Items(0)->ImageIndex, -1);

    sorts.clear();
    ClickHeader(View, 1);
    EXPECT_EQ(sorts, (std::vector<TSortRecord>{{20, true}})) << "another column starts ascending";
    EXPECT_EQ(View.Columns().Items(1)->ImageIndex, 1);

    // Without a default there is no third state. Column 1 is sorted up at this point, so two
    // clicks turn it down and then up again.
    View.SetSortHasDefault(false);
    sorts.clear();
    ClickHeader(View, 1);
    ClickHeader(View, 1);
    EXPECT_EQ(sorts, (std::vector<TSortRecord>{{20, false}, {20, true}}));
}

TEST_F(OVListViewTest, SortIsNotAskedWithoutASortColumnAndGetsNoColumnWhenItIsHidden)
{
    std::vector<TSortRecord> sorts;
    View.OnColumnSort = [&](TOVListView *, TListColumn *Column, bool Up) {
        sorts.push_back({Column ? Column->Tag : -1, Up});
    };
    View.SetSortEnabled(true);
    // Sorting is enabled but no sort column is set, so the handler is not called at all.
    View.Sort();
    EXPECT_TRUE(sorts.empty());
    View.SetSortTag(20);
    View.SetColumnVisible(20, false);
    // Choosing the tag and hiding the column may sort by themselves; only the explicit call below
    // is to be recorded.
    sorts.clear();
    View.Sort();
    // The handler is still called for a hidden sort column, but with a null column, recorded here
    // as -1.
    EXPECT_EQ(sorts, (std::vector<TSortRecord>{{-1, true}}));
    for (int i = 0; i < View.Columns().Count(); ++i)
        EXPECT_EQ(View.Columns().Items(i)->ImageIndex, -1);
}

TEST_F(OVListViewTest, HeaderClicksWithoutSortingOnlyReachTheOwner)
{
    int sorts = 0;
    std::vector<int> clicked;
    View.OnColumnSort = [&](TOVListView *, TListColumn *, bool) { ++sorts; };
    View.OnColumnClick = [&](TOVListView *, TListColumn *Column) {
        // The column is used without a null check: a header click names the column it hit, unlike
        // the sort handler.
        clicked.push_back(Column->Tag);
    };
    ShowView(View);
    ClickHeader(View, 2);
    EXPECT_EQ(sorts, 0);
    EXPECT_EQ(clicked, std::vector<int>{30});
    // A click must not set a sort column while sorting is off; -1 means that none is set.
    EXPECT_EQ(View.SortTag(), -1);
}

// --- Cells
// ---------------------------------------------------------------------------------------------------------

namespace {

// Draws the viewport alone, without header and frame, so a rectangle from visualRect() can be used
// directly to pick pixels from the image.
QImage GrabRows(TOVListView &View)
{
    View.viewport()->repaint();
    return View.viewport()->grab().toImage();
}

} // namespace

TEST_F(OVListViewTest, SelectedCellsBlendTheirBackgroundWithTheSelectionColour)
{
    // The handler gives no text, so the centre of a cell shows pure background and one pixel is
    // enough for the check.
    View.OnCellData = [](TOVListView *, int, int, int, TOVCellParams &Params) {
        Params.BGColor = clWhite;
    };
    View.SetSelectionColor(clBlack);
    View.SetSelectionTransparency(25);
    ShowView(View);
    View.SetRowCount(5);
    View.SelectSingleItem(1, false);
    // Moves the focus away from the two rows sampled below, so that marks on the focused row
    // cannot alter their pixels.
    View.SetFocusedIndex(4);
    QApplication::processEvents();
    const QImage image = GrabRows(View);
    const QRect row1 = View.visualRect(View.model()->index(1, 1));
    const QRect row2 = View.visualRect(View.model()->index(2, 1));
    // 25 % of white shows through the selection colour (black with the focus, the inactive
    // caption colour without it).
    const TColor selection = ColorToRGB(View.hasFocus() ? clBlack : clInactiveCaption);
    // TColor keeps red in the lowest byte, then green and blue, so shifts 0, 8 and 16 give the
    // order QColor expects. With black selected a channel is (25 * 255 + 75 * 0) / 100 = 63, the
    // fraction cut.
    const auto channel = [selection](int Shift) {
        return (25 * 255 + 75 * static_cast<int>((selection >> Shift) & 0xFF)) / 100;
    };
    EXPECT_EQ(QColor(image.pixel(row1.center())), QColor(channel(0), channel(8), channel(16)));
    EXPECT_EQ(QColor(image.pixel(row2.center())), QColor(Qt::white));
}

TEST_F(OVListViewTest, CentredCellWithOnlyAnImageCentresIt)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    TImageList images(16, 16);
    images.Add(red);
    // Drops the three columns of the fixture, so the new one is column 0 and no other cell can add
    // red pixels.
    View.ClearOVColumns();
    View.CreateColumn(1, 100, TAlignment::taCenter, true, QStringLiteral("Mark"));
    View.UpdateColumns();
    View.OnCellData = [&images](TOVListView *, int, int, int, TOVCellParams &Params) {
        Params.BGColor = clWhite;
        Params.ImageList[0] = &images;
        Params.ImageIndex[0] = 0;
    };
    ShowView(View);
    View.SetRowCount(1);
    QApplication::processEvents();
    const QImage image = GrabRows(View);
    const QRect cell = View.visualRect(View.model()->index(0, 0));
    // The scan runs along the middle line of the cell: left keeps the first red pixel and right
    // the last, and both stay -1 if no image was drawn.
    int left = -1;
    int right = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        if (QColor(image.pixel(x, cell.center().y())) == QColor(Qt::red)) {
            left = left < 0 ? x : left;
            right = x;
        }
    // The contents are the image and half a margin: (100 - (16 + 2)) div 2 = 41.
    EXPECT_EQ(left - cell.left(), 41);
    // The image keeps its own width; it is not stretched to the cell.
    EXPECT_EQ(right - left + 1, 16);
}

TEST_F(OVListViewTest, TextOfTheListSkipsDelimitersBeforeEmptyCells)
{
    View.OnCellData = [](TOVListView *, int ARow, int ACol, int, TOVCellParams &Params) {
        // Cell (0, 0) is left without text to show what happens to the delimiter around an empty
        // cell.
        if (ARow == 0 && ACol == 0)
            return;
        Params.Text = QStringLiteral("r%1c%2").arg(ARow).arg(ACol);
    };
    View.SetRowCount(2);
    // The captions form the first line. Row 0 then reads "r0c1;r0c2" with no leading ";", so its
    // texts no longer line up with the captions.
    EXPECT_EQ(View.AsText(QStringLiteral("\n"), QStringLiteral(";")),
              QStringLiteral("Title;Artist;Length\nr0c1;r0c2\nr1c0;r1c1;r1c2"));
    // With no handler there is nothing to ask for cells, and the result is empty altogether, even
    // without the captions.
    View.OnCellData = nullptr;
    EXPECT_TRUE(View.AsText(QStringLiteral("\n"), QStringLiteral(";")).isEmpty());
}

TEST_F(OVListViewTest, RowHeightRisesToTheCellImages)
{
    TImageList tall(30, 30);
    QPixmap image(30, 30);
    image.fill(Qt::blue);
    tall.Add(image);
    View.OnCellData = [&tall](TOVListView *, int, int, int, TOVCellParams &Params) {
        Params.ImageList[2] = &tall;
        Params.ImageIndex[2] = 0;
    };
    ShowView(View);
    View.SetRowCount(3);
    // The list learns the height of the images while painting its cells. The events are run
    // afterwards so that a change of height caused by the paint can take effect.
    View.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_GE(View.RowHeight(), 30);
    EXPECT_GE(View.ItemHeight(), 30);
    // Drops the measured height; -1 marks it as unknown until it is measured again.
    View.FontChanged();
    EXPECT_EQ(View.RowHeight(), -1) << "measured again after a font change";
}

// --- Popup menu
// -------------------------------------------------------------------------------------------------

TEST_F(OVListViewTest, ViewSubmenuHoldsTheColumnAndFontCommands)
{
    struct Case
    {
        bool ShowColumnMenu;
        std::vector<QString> Keys;
    };
    // Menu texts appear here as their keys, so these lists are compared with the item texts
    // directly.
    const Case cases[] = {
        {true, {"Menu_AutoSizeColumns", "Menu_ModifyColumns", "Menu_ModifyFont"}},
        {false, {"Menu_AutoSizeColumns", "Menu_ModifyFont"}},
    };
    for (const Case &c : cases) {
        // A new list for each case, so that the second EnablePopup does not meet the menu built by
        // the first.
        TOVListView view;
        view.EnablePopup(nullptr, c.ShowColumnMenu);
        TOVPopupMenu *menu = view.OVPopupMenu();
        ASSERT_NE(menu, nullptr);
        // The two items are read by index below, so the test must stop here if they are missing.
        ASSERT_GE(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->menu(), view.ViewMenu());
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Menu_View"));
        EXPECT_TRUE(menu->actions()[1]->isSeparator());
        std::vector<QString> keys;
        for (const QAction *item : view.ViewMenu()->actions())
            keys.push_back(item->text());
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(view.ViewMenu()->actions()[0]->shortcut(),
                  QKeySequence(QStringLiteral("Ctrl+J")));
    }
}

TEST_F(OVListViewTest, ViewSubmenuGoesOnTopOfTheOwnersMenuAndSizesColumns)
{
    TOVPopupMenu own;
    own.addAction(QStringLiteral("Refresh"));
    View.EnablePopup(nullptr, false, &own);
    EXPECT_EQ(View.OVPopupMenu(), &own);
    // The list puts its submenu and a separator before the owner's item, which moves from index 0
    // to 2.
    ASSERT_EQ(own.actions().size(), 3);
    EXPECT_EQ(own.actions()[2]->text(), QStringLiteral("Refresh"));
    Owner.Fill(View, 3);
    // Makes row 1 the widest cell of column 0. The value is changed after the fill, so the new
    // width shows that the cells are asked again when the column is sized.
    Owner.Data[1] = 123456789;
    View.ViewMenu()->actions()[0]->trigger();
    // The caption takes part in the measurement as well, so a column of short cells would still be
    // wide enough for "Title".
    const int widest = std::max(ControlTextWidth(&View, QStringLiteral("123456789:10")),
                                ControlTextWidth(&View, QStringLiteral("Title")));
    EXPECT_EQ(View.GetColumnWidth(0),
              widest + 4 + ControlTextWidth(&View, QStringLiteral("_")) + 4);
}

TEST_F(OVListViewTest, ToolBarCommandsAreMirroredOverTheRowsOnly)
{
    QToolBar bar;
    bar.addAction(QStringLiteral("Add"));
    QAction *off = bar.addAction(QStringLiteral("Disabled"));
    // A disabled command is left out of the popup rather than shown greyed.
    off->setEnabled(false);
    View.EnablePopup(&bar, true);
    std::vector<bool> popups;
    int before = 0;
    View.OnBeforeMenuPopup = [&before](TOVListView *) { ++before; };
    View.OnPopupMenu = [&popups](TOVListView *, bool IsHeader) { popups.push_back(IsHeader); };
    const auto texts = [this] {
        QStringList list;
        for (const QAction *item : View.OVPopupMenu()->actions())
            list << item->text();
        return list;
    };
    View.MenuPopup(false);
    // A separator has an empty text, which is the second entry.
    EXPECT_EQ(texts(), (QStringList{"Menu_View", "", "Add"}));
    View.MenuPopup(true);
    // The command copied for the rows is taken out again when the menu opens over the header, so
    // copies do not pile up from one opening to the next.
    EXPECT_EQ(texts(), (QStringList{"Menu_View", ""}));
    EXPECT_EQ(popups, (std::vector<bool>{false, true}));
    EXPECT_EQ(before, 2);
}

// --- Header -----------------------------------------------------------------------------------

namespace {

// The header of a list with one narrow column, as drawn.
QImage HeaderOf(const QString &Caption, TAlignment Alignment)
{
    TOVListView View;
    View.CreateColumn(1, 60, Alignment, true, Caption);
    View.UpdateColumns();
    View.resize(200, 100);
    View.show();
    QCoreApplication::processEvents();
    // The grab is cut to the 60 pixels of the column, so the image holds that one header cell and
    // not the empty part beside it.
    return View.header()->grab(QRect(0, 0, 60, View.header()->height())).toImage();
}

} // namespace

TEST(OVListViewHeader, CaptionWiderThanItsColumnShowsItsStartAndAnEllipsis)
{
    // Cut at the edges, a right-aligned or centred caption would show its
    // end: two captions with the same start would look different.
    for (const TAlignment Alignment : {TAlignment::taRightJustify, TAlignment::taCenter}) {
        SCOPED_TRACE(static_cast<int>(Alignment));
        // Both long captions begin with "Duration with mix" and neither fits 60 pixels, so equal
        // pictures mean that both were cut after the same visible start.
        const QImage Short = HeaderOf(QStringLiteral("Duration with mix"), Alignment);
        EXPECT_EQ(Short, HeaderOf(QStringLiteral("Duration with mix and fades"), Alignment));
        // A caption that fits is drawn whole.
        EXPECT_NE(HeaderOf(QStringLiteral("Len"), Alignment),
                  HeaderOf(QStringLiteral("Length"), Alignment));
    }
}
