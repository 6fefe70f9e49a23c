/*
 * Checks how TOVListView saves its column layout to an INI file, loads it again and keeps it
 * through an update. Prepare gives a list the same four columns and font each time; a test then
 * changes widths, visibility or sorting, saves, and loads into a fresh list or compares the bytes.
 * Other tests write a layout by hand, in an old form or damaged, and check that the list ends up
 * with usable columns. The last ones cover reading the user's widths back into the entries and
 * fitting widths to the texts.
 */
#include "ListViewFixture.h"

#include "common/TestUtil.h"
#include "core/IniFiles32.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

namespace {

class OVListViewLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with an
        // invalid directory.
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("Columns.ini"));
    }

    // A list of four known columns with a fixed font; tag 40 starts hidden.
    static void Prepare(TOVListView &View)
    {
        // The font is saved with the layout and also decides measured text widths, so it is fixed
        // instead of taken from the desktop.
        View.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        View.CreateColumn(10, 120, TAlignment::taLeftJustify, true, QStringLiteral("Title"));
        View.CreateColumn(20, 100, TAlignment::taLeftJustify, true, QStringLiteral("Artist"));
        View.CreateColumn(30, 60, TAlignment::taRightJustify, true, QStringLiteral("Length"));
        View.CreateColumn(40, 80, TAlignment::taLeftJustify, false, QStringLiteral("Album"));
        View.UpdateColumns();
    }

    static std::vector<int> ShownTags(const TOVListView &View)
    {
        std::vector<int> tags;
        for (int i = 0; i < View.Columns().Count(); ++i)
            tags.push_back(View.Columns().Items(i)->Tag);
        return tags;
    }

    static std::vector<int> ShownWidths(const TOVListView &View)
    {
        std::vector<int> widths;
        for (int i = 0; i < View.Columns().Count(); ++i)
            widths.push_back(View.GetColumnWidth(i));
        return widths;
    }

    // Puts the UTF-8 byte order mark in front, as in the files SaveColumns writes.
    void WriteLayout(const QByteArray &Text) { testutil::WriteBytes(Path, "\xEF\xBB\xBF" + Text); }

    QTemporaryDir Dir;
    QString Path;
};

} // namespace

TEST_F(OVListViewLayoutTest, SavedLayoutMatchesTheStoredBytes)
{
    TOVListView view;
    Prepare(view);
    view.SetSortSaveState(true);
    view.SetSortTagDefault(10);
    view.SetSortTag(30);
    view.SetSortUp(false);
    view.SetFontColor(clNavy);
    // Hiding 20 and showing 40 leaves 10, 30, 40, which become Id0 to Id2 in the file.
    view.SetColumnVisible(20, false);
    view.SetColumnVisible(40, true);
    // Section 0 is tag 10, so the file must hold the dragged width 150 and not the created 120.
    view.header()->resizeSection(0, 150);
    view.SaveColumns(Path, QStringLiteral("ReportsFrame"), QStringLiteral("Reports.View"));

    TOVListView plain;
    Prepare(plain);
    // An empty parent section leaves no leading dot.
    plain.SaveColumns(Path, QString(), QStringLiteral("Archive"));

    // Sections and keys come out sorted by name, so Archive stands first although it was saved
    // second. It has no sort keys because that list does not save its sort state.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "[Archive]\r\n"
                                "Count=3\r\n"
                                "FontColor=clWindowText\r\n"
                                "FontName=DejaVu Sans\r\n"
                                "FontSize=10\r\n"
                                "FontStyle=[]\r\n"
                                "Id0=10\r\n"
                                "Id1=20\r\n"
                                "Id2=30\r\n"
                                "Width0=120\r\n"
                                "Width1=100\r\n"
                                "Width2=60\r\n"
                                "\r\n"
                                "[ReportsFrame.Reports.View]\r\n"
                                "Count=3\r\n"
                                "FontColor=clNavy\r\n"
                                "FontName=DejaVu Sans\r\n"
                                "FontSize=10\r\n"
                                "FontStyle=[]\r\n"
                                "Id0=10\r\n"
                                "Id1=30\r\n"
                                "Id2=40\r\n"
                                "SortColumn=30\r\n"
                                "SortUp=0\r\n"
                                "Width0=150\r\n"
                                "Width1=60\r\n"
                                "Width2=80\r\n";
    EXPECT_EQ(testutil::ReadBytes(Path), expected);
}

TEST_F(OVListViewLayoutTest, SortStateIsWrittenOnlyWhenSavedAndNotDefault)
{
    struct Case
    {
        bool SaveState;
        int Tag;
        bool Up;
        bool HasColumn;
        bool HasUp;
    };
    // Each key is judged on its own: SortColumn is left out when the tag equals the default 10,
    // and SortUp when the order is ascending. Tag 10 descending therefore writes SortUp alone.
    const Case cases[] = {
        {false, 30, false, false, false},
        {true, 10, true, false, false}, // the defaults
        {true, 30, true, true, false},
        {true, 10, false, false, true},
    };
    for (const Case &c : cases) {
        TOVListView view;
        Prepare(view);
        view.SetSortSaveState(c.SaveState);
        view.SetSortTagDefault(10);
        view.SetSortTag(c.Tag);
        view.SetSortUp(c.Up);
        // Without a file name the settings stay in memory, so the cases can't affect each other
        // through the disk.
        TIniFile32 ini;
        view.SaveColumns(ini, QStringLiteral("List"));
        EXPECT_EQ(ini.ValueExists("List", "SortColumn"), c.HasColumn) << c.Tag << c.Up;
        EXPECT_EQ(ini.ValueExists("List", "SortUp"), c.HasUp) << c.Tag << c.Up;
    }
}

TEST_F(OVListViewLayoutTest, LayoutComesBackIntoAFreshList)
{
    {
        TOVListView view;
        Prepare(view);
        view.SetSortSaveState(true);
        view.SetColumnVisible(10, false);
        view.SetColumnVisible(40, true);
        // With 10 hidden and 40 shown the order is 20, 30, 40, so section 1 is tag 30.
        view.header()->resizeSection(1, 33);
        view.SetSortTag(40);
        view.SetSortUp(false);
        view.SaveColumns(Path, QStringLiteral("Main"), QStringLiteral("List"));
    }
    TOVListView view;
    Prepare(view);
    view.SetSortSaveState(true);
    view.SetSortEnabled(true);
    std::vector<std::pair<int, bool>> sorts;
    view.OnColumnSort = [&sorts](TOVListView *, TListColumn *Column, bool Up) {
        // The event may come without a column, which is recorded as -1.
        sorts.emplace_back(Column ? Column->Tag : -1, Up);
    };
    // The last argument is AllowDelete: when true, an entry that the file does not name is hidden,
    // here tag 10.
    view.LoadColumns(Path, QStringLiteral("Main"), QStringLiteral("List"), true);
    EXPECT_EQ(ShownTags(view), (std::vector<int>{20, 30, 40}));
    EXPECT_EQ(ShownWidths(view), (std::vector<int>{100, 33, 80}));
    EXPECT_FALSE(view.ColumnVisible(10));
    EXPECT_EQ(view.SortTag(), 40);
    EXPECT_FALSE(view.SortUp());
    ASSERT_FALSE(sorts.empty());
    // Only the last call is compared, so the test does not depend on how often loading raises the
    // event.
    EXPECT_EQ(sorts.back(), std::make_pair(40, false));

    // Without AllowDelete every entry shows and the file gives the widths.
    TOVListView all;
    Prepare(all);
    all.LoadColumns(Path, QStringLiteral("Main"), QStringLiteral("List"), false);
    EXPECT_EQ(all.Columns().Count(), 4);
    // Looked up by tag, since all four columns are shown here and positions differ from those in
    // the file.
    EXPECT_EQ(all.GetColumnWidth(all.Columns().IndexOfTag(30)), 33);
}

TEST_F(OVListViewLayoutTest, OldFormFileAppliesWidthsByPosition)
{
    // All ids are 0, a tag no column has, so the ids can't pick columns and Width0 to Width2 go to
    // the first three list columns in turn.
    WriteLayout("[Old]\r\nCount=3\r\nId0=0\r\nId1=0\r\nId2=0\r\n"
                "Width0=70\r\nWidth1=80\r\nWidth2=90\r\n");
    TOVListView view;
    Prepare(view);
    view.LoadColumns(Path, QStringLiteral("Old"), true);
    EXPECT_EQ(ShownTags(view), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(ShownWidths(view), (std::vector<int>{70, 80, 90}));

    // A list without a column set takes as many columns as the file names.
    TOVListView bare;
    // With no entries to match, Count=3 creates three plain columns that take the widths.
    bare.LoadColumns(Path, QStringLiteral("Old"), true);
    EXPECT_EQ(ShownWidths(bare), (std::vector<int>{70, 80, 90}));
}

TEST_F(OVListViewLayoutTest, DamagedLayoutsAreSurvived)
{
    struct Case
    {
        const char *Text;
        std::vector<int> Tags;
    };
    // In the third case the list shows three columns. Id0=99 and Id2=98 are unknown but within
    // those three, and Id1=20 is matched; Id3=97 is unknown at position 3, beyond them, so reading
    // ends before 10 and 30 and only 20 stays shown. In the first case the order follows the file,
    // 30 before 10, and the huge count does no harm because reading stops with the keys.
    const Case cases[] = {
        // A count far beyond the keys of the section.
        {"Count=2147483647\r\nId0=30\r\nId1=10\r\nWidth0=40\r\n", {30, 10}},
        // A count that is no number: nothing but the font is read.
        {"Count=many\r\nId0=30\r\n", {10, 20, 30}},
        // Unknown tags give widths by position; beyond the list columns they end the reading.
        {"Count=6\r\nId0=99\r\nId1=20\r\nId2=98\r\nId3=97\r\nId4=10\r\nId5=30\r\n", {20}},
        // Widths that are negative or would overflow when scaled.
        {"Count=2\r\nId0=20\r\nId1=30\r\nWidth0=-500\r\nWidth1=2147483647\r\n", {20, 30}},
        // A font size that is no size.
        {"Count=1\r\nId0=10\r\nFontSize=-3\r\nFontName=\r\n", {10}},
    };
    for (const Case &c : cases) {
        WriteLayout(QByteArray("[Bad]\r\n") + c.Text);
        TOVListView view;
        Prepare(view);
        view.LoadColumns(Path, QStringLiteral("Bad"), true);
        EXPECT_EQ(ShownTags(view), c.Tags) << c.Text;
        // Whatever the file says, a width has to end up between 0 and 32767; the fourth case tries
        // both sides with -500 and 2147483647.
        for (int width : ShownWidths(view)) {
            EXPECT_GE(width, 0) << c.Text;
            EXPECT_LE(width, 32767) << c.Text;
        }
        EXPECT_GT(view.font().pointSize(), 0) << c.Text;

        TOVListView bare;
        bare.LoadColumns(Path, QStringLiteral("Bad"), true);
        // A list without entries creates columns by the count in the file, so the number must stay
        // bounded even for 2147483647.
        EXPECT_LE(bare.Columns().Count(), 20) << c.Text;
    }
}

TEST_F(OVListViewLayoutTest, MissingFileOrSectionLeavesTheColumns)
{
    TOVListView view;
    Prepare(view);
    // AllowDelete is true, yet a layout that can't be found must not count as one that names no
    // columns, or everything would be hidden.
    view.LoadColumns(Dir.filePath(QStringLiteral("none.ini")), QStringLiteral("List"), true);
    view.LoadColumns(Path, QStringLiteral("List"), true);
    EXPECT_EQ(ShownTags(view), (std::vector<int>{10, 20, 30}));
}

TEST_F(OVListViewLayoutTest, ReadColumnsKeepsTheUsersOrderAndWidthsThroughUpdate)
{
    TOVListView view;
    Prepare(view);
    view.header()->resizeSection(2, 44);
    // Stores the dragged width 44 in the entry of tag 30. UpdateColumns rebuilds the columns from
    // the entries, so without this step the created width 60 would come back.
    view.ReadColumns(true);
    EXPECT_EQ(view.OVColumns().GetTagColumn(30)->Width, 44);
    // A repeated creation (a language change) only refreshes the caption.
    EXPECT_EQ(view.CreateColumn(30, 999, TAlignment::taCenter, true, QStringLiteral("Dauer")),
              view.OVColumns().GetTagColumn(30));
    view.UpdateColumns();
    EXPECT_EQ(view.OVColumns().Count(), 4);
    EXPECT_EQ(view.GetColumnWidth(2), 44);
    EXPECT_EQ(view.Columns().Items(2)->Caption, QStringLiteral("Dauer"));
    EXPECT_EQ(view.Columns().Items(2)->Alignment, TAlignment::taRightJustify);
}

TEST_F(OVListViewLayoutTest, AutomaticWidthsFollowTheWidestCell)
{
    TOVListView view;
    Prepare(view);
    view.OnCellData = [](TOVListView *, int ARow, int, int ATag, TOVCellParams &Params) {
        // Only tag 20 gets cell texts, and the longest stands in row 3, so measuring just the
        // first row would give too small a width.
        if (ATag == 20)
            Params.Text =
                ARow == 3 ? QStringLiteral("A rather long artist name") : QStringLiteral("x");
    };
    view.SetRowCount(5);
    view.AutoSizeColumns();
    // Measures with the font of the list itself, so the expected widths hold for whatever font is
    // really used.
    const auto text = [&view](const char *Text) {
        return ControlTextWidth(&view, QString::fromLatin1(Text));
    };
    const int margin = 4;
    // The expected width is the widest text plus the width of an underscore, with a margin of 4
    // after each.
    EXPECT_EQ(view.GetColumnWidth(1),
              text("A rather long artist name") + margin + text("_") + margin);
    // A column without cell texts fits its caption.
    EXPECT_EQ(view.GetColumnWidth(0), text("Title") + margin + text("_") + margin);
}
