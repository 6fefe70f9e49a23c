// Cross-tabs of a data set: which text lands where on which page.
#include "ReportFixture.h"

#include "platform/report/ReportCrossTab.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace reporttest;

namespace {

// A cross-tab element; Memos is the XML of its memos and cell functions,
// written in hexadecimal as layouts keep it.
QString Cross(const QString &Name, double Left, double Top, const QString &Attributes,
              const QString &Memos = QString())
{
    return QStringLiteral(R"(<TfrxDBCrossView Name="%1" Left="%2" Top="%3" Width="200" )"
                          R"(Height="60" DataSetName="Log" %4 %5/>)")
        .arg(Name)
        .arg(Left)
        .arg(Top)
        .arg(Attributes, Memos.isEmpty()
                             ? QString()
                             : QStringLiteral("Memos=\"%1\"")
                                   .arg(QString::fromLatin1(Memos.toUtf8().toHex().toUpper())));
}

QList<QVariantList> PlayLog(int Days)
{
    // Each day: music 60 + day minutes, news 10, ads 5 (twice).
    QList<QVariantList> rows;
    for (int day = 1; day <= Days; ++day) {
        const QString date = QDate(2026, 3, 1).addDays(day - 1).toString("yyyy-MM-dd");
        rows << QVariantList{date, "Music", 60 + day} << QVariantList{date, "News", 10}
             << QVariantList{date, "Ads", 5} << QVariantList{date, "Ads", 5};
    }
    return rows;
}

class ReportCrossTabTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;

    // The memos of a page on the line of the last text Row: their texts left to right.
    QStringList Line(int Page, const QString &Row)
    {
        const std::vector<TPlacedText> texts = PlacedTexts(Report);
        double y = -1;
        for (const TPlacedText &text : texts)
            if (text.Page == Page && text.Text == Row)
                y = text.Rect.top();
        std::vector<TPlacedText> line;
        for (const TPlacedText &text : texts)
            if (text.Page == Page && std::abs(text.Rect.top() - y) < 0.5)
                line.push_back(text);
        std::stable_sort(line.begin(), line.end(), [](const auto &a, const auto &b) {
            return a.Rect.left() < b.Rect.left();
        });
        QStringList result;
        for (const TPlacedText &text : line)
            result << text.Text;
        return result;
    }

    // The left edge of the first Text on Page; -1 when it is not there.
    double LeftOf(int Page, const QString &Text)
    {
        for (const TPlacedText &text : PlacedTexts(Report))
            if (text.Page == Page && text.Text == Text)
                return text.Rect.left();
        return -1;
    }
};

TEST_F(ReportCrossTabTest, TotalsSplitOverTwoPagesUnderRepeatedHeaders)
{
    TTableDataSet log("Log", {"Day", "Type", "Minutes"}, PlayLog(45));
    Report.EnabledDataSets().Add(&log);
    // A5: about 35 lines of the table fit below the title.
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band(
            "TfrxReportTitle", "Title", 0, 30,
            Memo("Head", 0, 0, 300, 20, "Minutes by day") +
                Cross(
                    "Cross", 0, 24,
                    R"(RowFields.Text="Day" ColumnFields.Text="Type" CellFields.Text="Minutes")")) +
            Band("TfrxReportSummary", "Summary", 100, 20, Memo("End", 0, 0, 200, 20, "The end")) +
            Band("TfrxPageFooter", "Footer", 200, 20,
                 Memo("PageNo", 0, 0, 100, 20, "[Page#] / [TotalPages#]")),
        148, 210)));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    ASSERT_EQ(Report.PreviewPages().Count(), 2) << PageTexts(Report, 0).join('|').toStdString();
    // The pass that counts the pages splits the table alike.
    EXPECT_EQ(FindText(Report, "2 / 2").Page, 1);
    SavePage(Report.PreviewPages(), 0, "report-crosstab-1");
    SavePage(Report.PreviewPages(), 1, "report-crosstab-2");

    // Columns sorted by their values, the total last; the corner names the row field.
    const QStringList header{"Day", "Ads", "Music", "News", "Total"};
    EXPECT_EQ(Line(0, "Ads"), header);
    EXPECT_EQ(Line(1, "Ads"), header);
    EXPECT_EQ(Line(0, "2026-03-01"), QStringList({"2026-03-01", "10", "61", "10", "81"}));
    // The table starts below the title's memo, at its place in the band.
    EXPECT_NEAR(FindText(Report, "Ads").Rect.top() - FindText(Report, "Minutes by day").Rect.top(),
                24, 0.01);

    // Every day once, in order, the first page's then the second's.
    QStringList days;
    for (const TPlacedText &text : PlacedTexts(Report))
        if (text.Text.startsWith("2026-0"))
            days << text.Text;
    ASSERT_EQ(days.size(), 45);
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
    EXPECT_EQ(FindText(Report, "2026-03-01").Page, 0);
    EXPECT_EQ(FindText(Report, "2026-04-14").Page, 1);
    EXPECT_GT(PageTexts(Report, 1).filter("2026-0").size(), 3);

    // The totals line closes the table on the second page: 45 × 10 ads,
    // 45 × 60 + 1,035 music, 450 news, 4,635 in all.
    const TPlacedText total = FindText(Report, "4635");
    EXPECT_EQ(total.Page, 1);
    EXPECT_EQ(Line(1, "4635"), QStringList({"Total", "450", "3735", "450", "4635"}));
    // Each value stands in the column of its header.
    EXPECT_NEAR(LeftOf(1, "3735"), LeftOf(1, "Music"), 0.01);
    EXPECT_NEAR(total.Rect.left(), LeftOf(1, "Total"), 0.01);
    // The summary follows the table.
    const TPlacedText end = FindText(Report, "The end");
    EXPECT_EQ(end.Page, 1);
    EXPECT_GE(end.Rect.top(), total.Rect.bottom() - 0.01);
}

TEST_F(ReportCrossTabTest, CellFunctions)
{
    TTableDataSet log("Log", {"Day", "Type", "Minutes"}, PlayLog(3));
    Report.EnabledDataSets().Add(&log);
    // The cell functions in the order layouts number them.
    const struct
    {
        int Function;
        QStringList Totals;
    } cases[] = {
        {1, {"Total", "30", "186", "30", "246"}}, // SUM
        {2, {"Total", "5", "61", "10", "5"}},     // MIN
        {3, {"Total", "5", "63", "10", "63"}},    // MAX
        {4, {"Total", "5", "62", "10", "20.5"}},  // AVG
        {5, {"Total", "6", "3", "3", "12"}},      // COUNT
    };
    for (const auto &entry : cases) {
        const QString memos =
            QStringLiteral(
                R"(<?xml version="1.0" encoding="utf-8"?><cross><cellmemos>)"
                R"(<TfrxMemoView Name="Cell" Width="60" Height="20" HAlign="haRight"/>)"
                R"(</cellmemos><cellfunctions><item Value="%1"/></cellfunctions></cross>)")
                .arg(entry.Function);
        ASSERT_TRUE(Report.LoadFromBytes(Layout(
            Band("TfrxReportTitle", "Title", 0, 60,
                 Cross("Cross", 0, 0,
                       R"(RowFields.Text="Day" ColumnFields.Text="Type" CellFields.Text="Minutes")",
                       memos)))));
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
        EXPECT_EQ(Line(0, "Total").mid(0, 5).join(u'|').toStdString(),
                  entry.Totals.join(u'|').toStdString())
            << entry.Function;
    }
}

TEST_F(ReportCrossTabTest, WideTableMakesPartsWithTheRowHeadersAgain)
{
    // Forty programmes side by side: more columns than a page is wide.
    QList<QVariantList> rows;
    for (int show = 0; show < 40; ++show)
        for (const char *host : {"Anna", "Boris"})
            rows << QVariantList{host, QStringLiteral("Show %1").arg(show, 2, 10, QChar(u'0')), 1};
    TTableDataSet log("Log", {"Host", "Show", "Minutes"}, rows);
    Report.EnabledDataSets().Add(&log);
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxReportTitle", "Title", 0, 60,
             Cross("Cross", 10, 0,
                   R"(RowFields.Text="Host" ColumnFields.Text="Show" CellFields.Text="Minutes" )"
                   R"(ShowRowTotal="False")")))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    SavePage(Report.PreviewPages(), 0, "report-crosstab-wide");
    const double usable = (210 - 20) * TfrxLayoutReader::PixelsPerMm;
    const double margin = 10 * TfrxLayoutReader::PixelsPerMm;
    int parts = 0;
    for (const TPlacedText &text : PlacedTexts(Report)) {
        EXPECT_LE(text.Rect.right(), margin + usable + 0.01) << text.Text.toStdString();
        parts += text.Text == "Anna" ? 1 : 0;
        // The row headers start each part at the object's left edge.
        if (text.Text == "Anna") {
            EXPECT_NEAR(text.Rect.left(), margin + 10, 0.01);
        }
    }
    EXPECT_GE(parts, 2);
    // Each show once; the total column (each host's 40) once, in the last part.
    QStringList texts;
    for (const TPlacedText &text : PlacedTexts(Report))
        texts << text.Text;
    for (int show = 0; show < 40; ++show)
        EXPECT_EQ(texts.count(QStringLiteral("Show %1").arg(show, 2, 10, QChar(u'0'))), 1) << show;
    EXPECT_EQ(texts.count("40"), 2);
    EXPECT_EQ(texts.count("Total"), 1);
}

TEST_F(ReportCrossTabTest, NestedColumnsAndSeveralCells)
{
    TTableDataSet log("Log", {"Host", "Week", "Type", "Minutes", "Plays"},
                      {{"Anna", "W1", "Music", 30, 6},
                       {"Anna", "W1", "News", 10, 2},
                       {"Anna", "W2", "Music", 20, 4},
                       {"Boris", "W2", "News", 5, 1}});
    Report.EnabledDataSets().Add(&log);
    const QString memos =
        QStringLiteral(R"(<cross><cellfunctions><item Value="1"/><item Value="5"/></cellfunctions>)"
                       R"(<columnsort><item Value="1"/></columnsort></cross>)");
    ASSERT_TRUE(Report.LoadFromBytes(
        Layout(Band("TfrxReportTitle", "Title", 0, 60,
                    Cross("Cross", 0, 0,
                          "RowFields.Text=\"Host\" ColumnFields.Text=\"Week&#13;&#10;Type\" "
                          "CellFields.Text=\"Minutes&#13;&#10;Plays\"",
                          memos)))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    SavePage(Report.PreviewPages(), 0, "report-crosstab-nested");
    // Weeks descending; a week's header spans its types, each type its two
    // cells (the minutes summed, the records counted).
    EXPECT_EQ(Line(0, "W2"), QStringList({"Host", "W2", "W1", "Total"}));
    EXPECT_EQ(Line(0, "Anna"),
              QStringList({"Anna", "20", "1", "", "", "30", "1", "10", "1", "60", "3"}));
    EXPECT_EQ(Line(0, "Boris"), QStringList({"Boris", "", "", "5", "1", "", "", "", "", "5", "1"}));
    const TPlacedText w2 = FindText(Report, "W2");
    const TPlacedText music = FindText(Report, "Music");
    EXPECT_NEAR(w2.Rect.left(), music.Rect.left(), 0.01);
    double cells = 0;
    for (const TPlacedText &text : PlacedTexts(Report))
        if (std::abs(text.Rect.top() - FindText(Report, "Anna").Rect.top()) < 0.5 &&
            text.Rect.left() >= w2.Rect.left() - 0.01 &&
            text.Rect.right() <= w2.Rect.right() + 0.01)
            ++cells;
    EXPECT_EQ(cells, 4);
}

TEST_F(ReportCrossTabTest, BoundedWithAWarning)
{
    QList<QVariantList> rows;
    for (int i = 0; i < TfrxCrossTab::MaxColumns + 5; ++i)
        rows << QVariantList{"Anna", i, 1};
    TTableDataSet log("Log", {"Host", "Item", "Minutes"}, rows);
    Report.EnabledDataSets().Add(&log);
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxReportTitle", "Title", 0, 60,
             Cross("Cross", 0, 0,
                   R"(RowFields.Text="Host" ColumnFields.Text="Item" CellFields.Text="Minutes")") +
                 R"(<TfrxCrossView Name="Scripted" Left="0" Top="0" Width="50" Height="20"/>)"))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_EQ(Report.Warnings,
              QStringList({"Cross: the cross-tab has more than 5000 rows or 500 columns; the rest "
                           "are left out",
                           "Not drawn: TfrxCrossView Scripted"}));
    // What fits is drawn: the grand total counts the records kept.
    EXPECT_TRUE(FindText(Report, "500").Page >= 0);
    EXPECT_EQ(FindText(Report, "505").Page, -1);
}

} // namespace
