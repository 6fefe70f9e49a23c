/*
 * Exercises a combo box that is bound to a list of property objects instead of plain strings. The
 * tests fill a list, bind it with SetData and a set of options, then change the selection or the
 * list and compare the ID, object or row that comes back. The list is declared ahead of the combo
 * box, so the box is destroyed first and does not outlive the data it is bound to. One test also
 * paints rows into images and reads their colours.
 */
#include "framework/DataComboBox.h"
#include "core/IniFiles32.h"
#include "data/Class_BasicIDPropList.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

using TIDList = TBasicIDPropList<TBasicIDProp>;

// Appends one item per ID, in the order given. Repeated IDs are passed on as they are, which the
// test of colliding IDs relies on.
void AddIDs(TIDList &List, const QStringList &IDs)
{
    for (const QString &id : IDs) {
        auto item = std::make_unique<TBasicIDProp>();
        item->SetID(id);
        List.Add(item.release());
    }
}

const TDataComboBoxOptions AllAndNone{TDataComboBoxOption::dcoAll, TDataComboBoxOption::dcoNone};

TEST(DataComboBox, AllAndNoneEntriesAndSelectionByID)
{
    TIDList list;
    AddIDs(list, {"a", "b", "c"});
    TDataComboBox combo;
    combo.SetData(&list, AllAndNone);
    // All takes row 0 and None row 1, so a, b and c follow on rows 2 to 4.
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(0), combo.Entry(0)->GetCaption());
    EXPECT_EQ(combo.itemText(2), "a");

    struct Case
    {
        const char *ID;
        int Index;
    };
    // "b" is at position 1 of the list, and the two special rows ahead of it make that row 3. An
    // ID found nowhere falls back to row 0.
    for (const Case &c : {Case{"[ALL]", 0}, Case{"", 1}, Case{"b", 3}, Case{"unknown", 0}}) {
        // No case expects row 4, so a call that left the selection alone would fail.
        combo.setCurrentIndex(4);
        combo.SetSelectedDataID(c.ID);
        EXPECT_EQ(combo.currentIndex(), c.Index) << c.ID;
    }
    combo.SetSelectedDataID("");
    EXPECT_TRUE(combo.IsNoneSelected());
    EXPECT_EQ(combo.SelectedDataID(), "");
    combo.SetSelectedDataID("[ALL]");
    EXPECT_TRUE(combo.IsAllSelected());
    EXPECT_FALSE(combo.IsDataSelected());
    EXPECT_EQ(combo.SelectedDataID(), "[ALL]");
    combo.SetSelectedDataID("c");
    EXPECT_TRUE(combo.IsDataSelected());
    EXPECT_EQ(combo.SelectedData(), list.Items(2));

    EXPECT_EQ(combo.Entry(1)->GetFontColor(), 0x808080u);
}

// A list whose default item is one of its own items, as lookup lists have.
class TListWithDefault : public TIDList
{
public:
    // Items(1) is asked for only when a second item exists; a shorter list answers with
    // EmptyProp().
    TBasicIDProp *GetDefault() override { return Count() > 1 ? Items(1) : EmptyProp(); }
};

TEST(DataComboBox, UnknownIDSelectsTheShownDefaultItemUnlessSwitchedOff)
{
    TListWithDefault list;
    AddIDs(list, {"a", "b", "c"});
    TDataComboBox combo;
    combo.SetData(&list, {TDataComboBoxOption::dcoAll});
    combo.SetSelectedDataID("unknown");
    // The plain list in the test above sent an unknown ID to row 0; here the list's default, b,
    // wins over the All entry on that row.
    EXPECT_EQ(combo.SelectedData(), list.Items(1));
    EXPECT_EQ(combo.SelectedDataID(), "b");

    // Without a None entry the empty ID is just an unknown one.
    combo.SetSelectedDataID("");
    EXPECT_EQ(combo.SelectedDataID(), "b");

    combo.SetAutoSelectDefault(false);
    combo.SetSelectedDataID("unknown");
    EXPECT_TRUE(combo.IsAllSelected());
}

TEST(DataComboBox, RebuildKeepsThePositionAndNumbersEntries)
{
    TIDList list;
    AddIDs(list, {"a", "b", "c"});
    TDataComboBox combo;
    combo.SetData(&list, {TDataComboBoxOption::dcoLineNumbers});
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.setCurrentIndex(2);
    // With -1 the rebuild keeps the current row, or takes row 0 if none was selected. Given an
    // item, as further down, it selects that item's row.
    combo.UpdateData(-1);
    EXPECT_EQ(combo.currentIndex(), 2);
    // Numbers start at 1 while rows start at 0, so row 2 reads "3: c".
    EXPECT_EQ(combo.EntryText(2), "3: c");

    combo.setCurrentIndex(-1);
    combo.UpdateData(-1);
    EXPECT_EQ(combo.currentIndex(), 0);

    combo.UpdateData(list.Items(1));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(DataComboBox, EditableBoxReportsTheIDOfTheTypedCaption)
{
    TIDList list;
    AddIDs(list, {"Rock", "Pop"});
    TDataComboBox combo;
    combo.setEditable(true);
    combo.SetData(&list, {});
    // Typed text is matched with the captions by exact case: "Pop" finds its item, "pop" finds
    // none and gives the empty ID.
    combo.lineEdit()->setText("Pop");
    EXPECT_EQ(combo.SelectedDataID(), "Pop");
    combo.lineEdit()->setText("pop");
    EXPECT_EQ(combo.SelectedDataID(), "");
}

TEST(DataComboBox, PlainObjectsHaveNoIDsAndNoSpecialEntries)
{
    TPropList list;
    list.Add(new TBasicProp);
    list.Add(new TBasicProp);
    TDataComboBox combo;
    // Both special entries are asked for, yet only the two objects get rows.
    combo.SetData(&list, AllAndNone);
    EXPECT_FALSE(combo.IsIDData());
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.SelectedDataID(), "");
    EXPECT_EQ(combo.SelectedData(), list.Items(0));

    TDataComboBox unbound;
    EXPECT_EQ(unbound.SelectedData(), nullptr);
    EXPECT_EQ(unbound.SelectedDataID(), "");
    EXPECT_FALSE(unbound.HasSelection());
}

TEST(DataComboBox, CollidingIDsAreLeftOutInsteadOfBreakingTheWindow)
{
    TIDList list;
    list.UseIDHash = false; // a list that lets duplicates in
    AddIDs(list, {"a", "[ALL]", "a", "b"});
    TDataComboBox combo;
    combo.SetData(&list, {TDataComboBoxOption::dcoAll});
    // Four items leave two rows besides All: the list's own "[ALL]" clashes with the special
    // entry, and the second "a" with the first.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "a");
    EXPECT_EQ(combo.itemText(2), "b");
    combo.SetSelectedDataID("[ALL]");
    EXPECT_TRUE(combo.IsAllSelected());
}

TEST(DataComboBox, AReloadedListNeverLeavesAFreedObjectBehind)
{
    TIDList list;
    AddIDs(list, {"a", "b"});
    TDataComboBox combo;
    combo.SetData(&list, {});
    combo.SetSelectedDataID("b");
    // The selected item goes away here while the box still shows it. The box has to find "b" again
    // in the refilled list, where it has moved from position 1 to 0.
    list.Clear();
    AddIDs(list, {"b", "a"});
    ASSERT_NE(combo.SelectedData(), nullptr);
    EXPECT_EQ(combo.SelectedData(), list.Items(0));
    EXPECT_EQ(combo.SelectedDataID(), "b");
    list.Clear();
    EXPECT_EQ(combo.SelectedData(), nullptr);
}

TEST(DataComboBox, ColourEntriesShowTheirBoxButTheNoneEntryIsPlainGrey)
{
    TBasicIDPropList<TColorProp> list;
    auto red = std::make_unique<TColorProp>();
    red->SetID("red");
    red->Color = clRed;
    list.Add(red.release());
    TDataComboBox combo;
    combo.SetData(&list, {TDataComboBoxOption::dcoNone});
    ASSERT_EQ(combo.count(), 2);

    // Paints one row through the box's own delegate, so the result can be examined without showing
    // a window.
    auto paintEntry = [&](int Row) {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 20);
        option.palette = combo.palette();
        combo.itemDelegate()->paint(&painter, option, combo.model()->index(Row, 0));
        return image;
    };
    const QImage none = paintEntry(0);
    const QImage colour = paintEntry(1);
    const QColor base = combo.palette().color(QPalette::Base);
    // The probe at (8, 10) lies near the left edge at half height: inside the colour box on the
    // red row, on bare background on the None row.
    EXPECT_EQ(QColor(none.pixel(8, 10)), base);
    EXPECT_EQ(QColor(colour.pixel(8, 10)), ColorToQColor(clRed));
    EXPECT_EQ(combo.Entry(0)->GetColor(), clNone);

    // Its caption is written in grey: no pixel of it is darker than the grey itself.
    int darkest = 255;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            darkest = qMin(darkest, qGray(none.pixel(x, y)));
    // Smoothed glyph edges blend with the light background and come out lighter than the text
    // colour. Equality also demands that some pixel reaches the full grey, so a caption that was
    // not drawn would fail too.
    EXPECT_EQ(darkest, 0x80);
}

TEST(DataComboBox, SettingsFileKeepsTheChoiceByID)
{
    TIDList list;
    AddIDs(list, {"a", "b"});
    TDataComboBox combo;
    combo.SetData(&list, AllAndNone);
    combo.SetSelectedDataID("b");
    TIniFile32 ini;
    ini.DataComboWriteID("S", "Genre", &combo);
    EXPECT_EQ(ini.StringRead("S", "Genre"), "b");
    // Moves the selection away first, so that only the read can bring "b" back.
    combo.SetSelectedDataID("[ALL]");
    ini.DataComboReadID("S", "Genre", &combo);
    EXPECT_EQ(combo.SelectedDataID(), "b");
}

} // namespace
