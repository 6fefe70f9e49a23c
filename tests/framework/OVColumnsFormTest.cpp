/*
 * Checks the column chooser TColumnsForm on a list view with five known columns. A form built on
 * the list splits its columns into a left list of available ones and a right list of shown ones;
 * the tests select rows, call the button and drop handlers directly and compare the tags on both
 * sides. The form edits its own lists, so the list view takes the result only when the modal
 * window ends with OK. Tests of that path queue their clicks before calling Execute or
 * ModifyColumns, because the call blocks until the window closes.
 */
#include "ListViewFixture.h"

#include "framework/OVColumnsForm.h"
#include "framework/OVListView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <vector>

namespace {

// Five columns, tags 1 to 5 captioned "A" to "E"; C, A, B are shown in that order.
class OVColumnsFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *captions[] = {"A", "B", "C", "D", "E"};
        // Position i belongs to tag i + 1, and -1 means hidden: tag 3 has index 0, tag 1 index 1
        // and tag 2 index 2, so the shown tags read 3, 1, 2.
        const int visual[] = {1, 2, 0, -1, -1};
        for (int i = 0; i < 5; ++i)
            View.CreateColumn(i + 1, 50 + i, TAlignment::taLeftJustify, visual[i] >= 0,
                              QString::fromLatin1(captions[i]), false, visual[i]);
        View.UpdateColumns();
    }

    static std::vector<int> Tags(const TOVColumnList &List)
    {
        std::vector<int> tags;
        for (const TOVColumn *column : List)
            tags.push_back(column->Tag);
        return tags;
    }

    // Reads the columns the list view really shows, not the entries behind them, so a test can
    // tell a changed entry from a changed display.
    std::vector<int> Shown() const
    {
        std::vector<int> tags;
        for (int i = 0; i < View.Columns().Count(); ++i)
            tags.push_back(View.Columns().Items(i)->Tag);
        return tags;
    }

    // Runs the chooser of the list; Act works in the open window, then it is ended with OK
    // or Cancel.
    bool RunChooser(const std::function<void(TColumnsForm &)> &Act, bool Confirm)
    {
        // Execute blocks, so the work is queued first and runs from the event loop of the modal
        // window. The captures by reference stay valid because Execute returns only after the
        // click.
        QTimer::singleShot(0, &View, [&] {
            auto *form = qobject_cast<TColumnsForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            Act(*form);
            // The button is found by its object name; the click ends the modal loop and decides
            // the result, true for OK and false for Cancel.
            form->findChild<QAbstractButton *>(Confirm ? QStringLiteral("Button_Ok")
                                                       : QStringLiteral("Button_Cancel"))
                ->click();
        });
        return TColumnsForm::Execute(&View);
    }

    // googletest builds a new fixture for each test, so a changed or cleared column set does not
    // reach the next one.
    TOVListView View;
};

} // namespace

TEST_F(OVColumnsFormTest, ListsStartWithTheAvailableAndTheShownColumns)
{
    TColumnsForm form(&View);
    EXPECT_EQ(Tags(form.SourceColumns()), (std::vector<int>{4, 5}));
    EXPECT_EQ(Tags(form.DestColumns()), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(form.SourceListView()->RowCount(), 2);
    EXPECT_EQ(form.DestListView()->RowCount(), 3);
    EXPECT_EQ(form.DestListView()->AsText(QStringLiteral("|"), QStringLiteral(";")),
              QStringLiteral("Column_Title|C|A|B"));
    EXPECT_TRUE(form.ResetVisible());
}

TEST_F(OVColumnsFormTest, Commands)
{
    struct Case
    {
        const char *Name;
        std::vector<int> SelectLeft;
        int SelectRight;
        void (TColumnsForm::*Command)();
        std::vector<int> Left;
        std::vector<int> Right;
        // Row selected on the right after the command; -1 means none. A moved row keeps its
        // selection: moving row 2 up turns 3, 1, 2 into 3, 2, 1 and selects row 1.
        int RightSelected;
    };
    const Case cases[] = {
        // Nothing selected on the right: appended, in reverse order.
        {"add at end", {0, 1}, -1, &TColumnsForm::Button_AddClick, {}, {3, 1, 2, 5, 4}, -1},
        // Row 2 selected on the right: inserted before it in their own order.
        {"add before", {0, 1}, 2, &TColumnsForm::Button_AddClick, {}, {3, 1, 4, 5, 2}, 2},
        {"add nothing", {}, 1, &TColumnsForm::Button_AddClick, {4, 5}, {3, 1, 2}, 1},
        {"add all", {}, -1, &TColumnsForm::Button_AddAllClick, {}, {3, 1, 2, 4, 5}, -1},
        // Back in creation order on the left; the row above is selected on the right.
        {"remove", {}, 0, &TColumnsForm::Button_RemoveClick, {3, 4, 5}, {1, 2}, -1},
        {"remove second", {}, 1, &TColumnsForm::Button_RemoveClick, {1, 4, 5}, {3, 2}, 0},
        {"remove all", {}, -1, &TColumnsForm::Button_RemoveAllClick, {1, 2, 3, 4, 5}, {}, -1},
        {"move up", {}, 2, &TColumnsForm::Button_MoveUpClick, {4, 5}, {3, 2, 1}, 1},
        {"move down", {}, 0, &TColumnsForm::Button_MoveDownClick, {4, 5}, {1, 3, 2}, 1},
        {"move up at top", {}, 0, &TColumnsForm::Button_MoveUpClick, {4, 5}, {3, 1, 2}, 0},
        // The default columns, in creation order: A, B, C.
        {"reset", {}, -1, &TColumnsForm::Button_ResetClick, {4, 5}, {1, 2, 3}, -1},
    };
    for (const Case &c : cases) {
        // A fresh form for each case starts again from 4, 5 on the left and 3, 1, 2 on the right.
        TColumnsForm form(&View);
        // SelectItem adds to the selection, which lets a case move several rows with one command.
        for (int row : c.SelectLeft)
            form.SourceListView()->SelectItem(row);
        form.DestListView()->SelectSingleItem(c.SelectRight, false);
        (form.*c.Command)();
        EXPECT_EQ(Tags(form.SourceColumns()), c.Left) << c.Name;
        EXPECT_EQ(Tags(form.DestColumns()), c.Right) << c.Name;
        EXPECT_EQ(form.SourceListView()->RowCount(), static_cast<int>(c.Left.size())) << c.Name;
        EXPECT_EQ(form.DestListView()->RowCount(), static_cast<int>(c.Right.size())) << c.Name;
        EXPECT_EQ(form.DestListView()->SelectedIndex(), c.RightSelected) << c.Name;
        // The list itself changes only on OK.
        EXPECT_EQ(Shown(), (std::vector<int>{3, 1, 2})) << c.Name;
    }
}

TEST_F(OVColumnsFormTest, DropsBetweenTheLists)
{
    {
        TColumnsForm form(&View);
        form.Button_RemoveAllClick();
        // The removal has put all five columns on the left in creation order, so row 3 is tag 4.
        form.SourceListView()->SelectItem(3);
        EXPECT_TRUE(form.DestListViewDragOver(form.SourceListView()));
        // The left list keeps creation order, so there is nothing to rearrange and it refuses its
        // own rows.
        EXPECT_FALSE(form.SourceListViewDragOver(form.SourceListView()));
        // Onto an empty right list: appended.
        form.DestListViewDragDrop(form.SourceListView(), QPoint(5, 5));
        EXPECT_EQ(Tags(form.DestColumns()), std::vector<int>{4});
    }
    {
        TColumnsForm form(&View);
        // Row 0 is tag 3; dropped below the last row it turns 3, 1, 2 into 1, 2, 3.
        form.DestListView()->SelectSingleItem(0, false);
        // Within the right list, below the rows: moved to the last row.
        form.DestListViewDragDrop(form.DestListView(), QPoint(5, 5000));
        EXPECT_EQ(Tags(form.DestColumns()), (std::vector<int>{1, 2, 3}));
        form.DestListView()->SelectSingleItem(1, false);
        EXPECT_TRUE(form.SourceListViewDragOver(form.DestListView()));
        // The drop point plays no part in the result: tag 2 lands before 4 and 5 because of its
        // creation order.
        form.SourceListViewDragDrop(form.DestListView(), QPoint());
        EXPECT_EQ(Tags(form.SourceColumns()), (std::vector<int>{2, 4, 5}));
    }
}

TEST_F(OVColumnsFormTest, NoResetWithoutDefaultColumns)
{
    // Cleared before the form is built, as the form offers the reset only when there are default
    // columns to return to.
    View.OVDefaultColumns.Clear();
    TColumnsForm form(&View);
    EXPECT_FALSE(form.ResetVisible());
}

TEST_F(OVColumnsFormTest, HeightFollowsTheLongerList)
{
    TColumnsForm form(&View);
    form.UpdateHeight();
    EXPECT_EQ(form.height(), 300) << "3 rows are raised to the minimum";

    TOVListView big;
    // Tags 0 to 14 are shown and 15 to 39 hidden, so the left list is the longer one with 25 rows.
    for (int tag = 0; tag < 40; ++tag)
        big.CreateColumn(tag, 50, TAlignment::taLeftJustify, tag < 15, QStringLiteral("c"));
    big.UpdateColumns();
    TColumnsForm tall(&big);
    tall.UpdateHeight();
    // 25 hidden rows: the panel + 18 x 25 + 18.
    EXPECT_EQ(tall.height(), tall.ButtonPanel()->height() + 18 * 25 + 18);
    tall.Button_RemoveAllClick();
    tall.UpdateHeight();
    // With every column on the left the rows alone would need 18 x 40 + 18 = 738 pixels.
    EXPECT_EQ(tall.height(), 600) << "40 rows are clamped to the maximum";
}

TEST_F(OVColumnsFormTest, CancelChangesNothingResetIncluded)
{
    View.header()->resizeSection(0, 77);
    // Carries the dragged width into the entry of tag 3, which was created with 50 + 2 = 52. The
    // check for 77 below then shows that a cancelled reset leaves the entry alone.
    View.ReadColumns(true);
    EXPECT_FALSE(RunChooser(
        [](TColumnsForm &Form) {
            Form.Button_ResetClick();
            Form.DestListView()->SelectSingleItem(0, false);
            Form.Button_MoveDownClick();
        },
        false));
    EXPECT_EQ(Shown(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(View.OVColumns().GetTagColumn(3)->Width, 77);
    EXPECT_EQ(View.OVColumns().GetTagColumn(3)->VisualIndex, 0);
    EXPECT_EQ(View.OVColumns().GetTagColumn(1)->VisualIndex, 1);
}

TEST_F(OVColumnsFormTest, OkAppliesTheChosenColumns)
{
    EXPECT_TRUE(RunChooser(
        [](TColumnsForm &Form) {
            // Row 1 on the left is tag 5. Nothing is selected on the right, so it is appended,
            // giving 3, 1, 2, 5; removing row 0 then leaves 1, 2, 5.
            Form.SourceListView()->SelectItem(1);
            Form.Button_AddClick();
            Form.DestListView()->SelectSingleItem(0, false);
            Form.Button_RemoveClick();
        },
        true));
    // A column left out of the choice stays in the set as a hidden entry, so it can be offered
    // again.
    EXPECT_EQ(View.OVColumns().GetTagColumn(3)->VisualIndex, -1);
    EXPECT_FALSE(View.OVColumns().GetTagColumn(3)->Visible);
    View.UpdateColumns();
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 5}));
}

TEST_F(OVColumnsFormTest, OkWithAnEmptyRightListHidesEveryColumn)
{
    EXPECT_TRUE(RunChooser([](TColumnsForm &Form) { Form.Button_RemoveAllClick(); }, true));
    View.UpdateColumns();
    EXPECT_EQ(View.Columns().Count(), 0);
    EXPECT_EQ(View.OVColumns().VisibleCount(), 0);
}

TEST_F(OVColumnsFormTest, ModifyColumnsShowsTheResultAtOnce)
{
    // RunChooser can't be used here because it calls Execute, while this test opens the window
    // through ModifyColumns.
    QTimer::singleShot(0, &View, [] {
        auto *form = qobject_cast<TColumnsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->Button_ResetClick();
        form->findChild<QAbstractButton *>(QStringLiteral("Button_Ok"))->click();
    });
    View.ModifyColumns();
    // No UpdateColumns comes in between: ModifyColumns rebuilds the shown columns itself after OK.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
}
