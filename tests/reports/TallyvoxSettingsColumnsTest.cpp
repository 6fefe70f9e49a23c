/*
 * Checks how the archive list view presents stored report settings. The fixture starts the
 * program's English texts from a temporary folder, loads two settings from an ini file and ties
 * the view to the static column functions, so that a cell's text travels from the settings list
 * through OnCellData into the view. One test reads the finished view as text, the other asks
 * OnCellData for single cells.
 */
#include "reports/Class_TallyvoxSettingsWidgets.h"

#include "common/TestUtil.h"
#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"
#include "framework/OVListView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The list view of the Archive page over the two settings of the fixture,
// in English.
class TallyvoxSettingsColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The choice has to be on disk before InitLanguage runs, which is given the same folder.
        langtest::TLanguageFolder::WriteChoice(FLanguageData.path(), "ENG");
        FLanguage.SetArguments({});
        FLanguage.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                               "Tallyvox", FLanguageData.path(), nullptr);
        ASSERT_TRUE(FList.LoadFromFile(testutil::Fixture("reports/TallyvoxSettings.ini")));
        FView.OnCellData = [this](TOVListView *, int ARow, int ACol, int ATag,
                                  TOVCellParams &Params) {
            TTallyvoxSettingsColumns::OnCellData(FList, ARow, ACol, ATag, Params);
        };
        TTallyvoxSettingsColumns::Update(FView);
        FView.SetRowCount(FList.Count());
    }

    QString Cell(int Row, int Tag)
    {
        TOVCellParams Params;
        // Clear comes before the marker text, so "unchanged" survives unless OnCellData writes a
        // text. The column position stays 0, because the tag picks the text.
        Params.Clear(&FView);
        Params.Text = QStringLiteral("unchanged");
        TTallyvoxSettingsColumns::OnCellData(FList, Row, 0, Tag, Params);
        return Params.Text;
    }

    QTemporaryDir FLanguageData;
    TLanguageManager FLanguage;
    TTallyvoxSettingsList FList;
    // Declared last and so destroyed first, while the list its handler reads is still alive.
    TOVListView FView;
};

} // namespace

TEST_F(TallyvoxSettingsColumns, TheViewShowsFiveColumnsAndKeepsTheFolderHidden)
{
    const struct
    {
        int Tag;
        const char *Caption;
        int Width;
        TAlignment Alignment;
        bool Visible;
    } Columns[] = {
        {0, "No.", 30, TAlignment::taRightJustify, true},
        {1, "Title", 200, TAlignment::taLeftJustify, true},
        {2, "Type", 100, TAlignment::taLeftJustify, true},
        {3, "Start", 140, TAlignment::taLeftJustify, true},
        {4, "End", 140, TAlignment::taLeftJustify, true},
        {5, "Folder", 200, TAlignment::taLeftJustify, false},
    };
    ASSERT_EQ(FView.OVColumns().Count(), 6);
    for (const auto &Column : Columns) {
        SCOPED_TRACE(Column.Tag);
        const TOVColumn *Entry = FView.OVColumns().GetTagColumn(Column.Tag);
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->Caption, Column.Caption);
        EXPECT_EQ(Entry->Width, Column.Width);
        EXPECT_EQ(Entry->Alignment, Column.Alignment);
        EXPECT_EQ(Entry->Visible, Column.Visible);
        EXPECT_EQ(FView.ColumnVisible(Column.Tag), Column.Visible);
    }

    // The shown widths add up to 30 + 200 + 100 + 140 + 140 = 610, which fits into 640.
    FView.resize(640, 140);
    FView.show();
    const QString Folder = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    if (!Folder.isEmpty())
        FView.grab().save(Folder + QStringLiteral("/tallyvox_settings_list.png"));
    // The second setting does not use its times, so its dates stand alone.
    EXPECT_EQ(FView.AsText("\n", "|"),
              "No.|Title|Type|Start|End\n"
              "1|Утренний эфир|Statistics|04.03.2024 06:30:00|08.03.2024 10:15:30\n"
              "2|Week adverts|List|01.03.2024|07.03.2024");

    // The folder column shown on request.
    FView.SetColumnVisible(5, true);
    EXPECT_TRUE(FView.AsText("\n", "|").endsWith("|07.03.2024|/home/user/Lists/"));

    // Rebuilding the set starts again from the columns as they are at first.
    TTallyvoxSettingsColumns::Update(FView);
    EXPECT_FALSE(FView.ColumnVisible(5));
    // Six again, not twelve: Update replaces the columns instead of adding to them.
    EXPECT_EQ(FView.OVColumns().Count(), 6);
}

TEST_F(TallyvoxSettingsColumns, CellTexts)
{
    // Rows count from 0, the number shown from 1.
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 1), "Week adverts");
    EXPECT_EQ(Cell(0, 2), "Statistics");
    EXPECT_EQ(Cell(0, 3), "04.03.2024 06:30:00");
    EXPECT_EQ(Cell(0, 4), "08.03.2024 10:15:30");
    EXPECT_EQ(Cell(1, 3), "01.03.2024");
    // Column 5 is hidden at first, yet its text is answered.
    EXPECT_EQ(Cell(0, 5), "/srv/pelmaro/History/Played");
    // Rows outside the list and unknown tags leave the cell as it is.
    EXPECT_EQ(Cell(2, 1), "unchanged");
    EXPECT_EQ(Cell(-1, 1), "unchanged");
    EXPECT_EQ(Cell(0, 6), "unchanged");
}
