// The outline: the engine's entries from the bands' "OutlineText", nested as
// groups and details nest; the preview's panel lists them and a click shows
// the entry's page and place; the page tools and saved reports keep them.
#include "ReportFixture.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportPreviewWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace reporttest;

namespace {

// Three genres of 30 songs: each group of 30 rows of 20 pixels fills more
// than half a page and is kept together, so the second and third each open
// a page of their own.
class TGroupedReport
{
public:
    static constexpr int Songs = 30;
    const QStringList Genres{"Джаз", "Поп", "Рок"};
    TfrxReport Report;

    TGroupedReport()
    {
        for (const QString &genre : Genres)
            for (int i = 1; i <= Songs; ++i)
                FRows << QVariantList{genre, QString("%1 %2").arg(genre).arg(i)};
        FFiles = std::make_unique<TTableDataSet>("File", QStringList{"Genre", "Title"}, FRows);
        Report.EnabledDataSets().Add(FFiles.get());
        Report.LoadFromBytes(Layout(
            Band("TfrxPageHeader", "Header", 0, 30, Memo("H", 0, 0, 700, 30, "Эфир по жанрам")) +
            Band("TfrxGroupHeader", "Genre", 40, 30, Memo("G", 0, 0, 300, 30, "[File.\"Genre\"]"),
                 R"(Condition="File.&quot;Genre&quot;" OutlineText="File.&quot;Genre&quot;" )"
                 R"(KeepTogether="True")") +
            Band("TfrxMasterData", "Songs", 80, 20, Memo("T", 20, 0, 300, 20, "[File.\"Title\"]"),
                 R"(DataSetName="File" OutlineText="File.&quot;Title&quot;")") +
            Band("TfrxGroupFooter", "GenreEnd", 110, 20, Memo("E", 0, 0, 300, 20, "—")) +
            Band("TfrxReportSummary", "Total", 140, 20, Memo("S", 0, 0, 300, 20, "Итого"),
                 R"(OutlineText="'Итого'")")));
        Report.PrepareReport();
    }

private:
    QList<QVariantList> FRows;
    std::unique_ptr<TTableDataSet> FFiles;
};

class ReportOutlineTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TGroupedReport Grouped;
    TfrxReport &Report = Grouped.Report;
    const TfrxPreparedReport &Pages = Report.PreviewPages();
};

TEST_F(ReportOutlineTest, EntriesNestAsGroupsAndStandWhereTheirBandsLanded)
{
    ASSERT_TRUE(Report.Errors.isEmpty()) << Report.Errors.join('\n').toStdString();
    ASSERT_EQ(Pages.Count(), 3);
    const std::vector<TfrxOutlineItem> &outline = Pages.Outline();
    ASSERT_EQ(outline.size(), size_t(3 * (1 + TGroupedReport::Songs) + 1));
    QStringList top;
    for (const TfrxOutlineItem &entry : outline) {
        if (entry.Level == 0)
            top << entry.Text;
        // Each entry points at its band's first memo: the page and its top edge.
        const TPlacedText placed = FindText(Report, entry.Text);
        ASSERT_GE(placed.Page, 0) << entry.Text.toStdString();
        EXPECT_EQ(entry.Page, placed.Page) << entry.Text.toStdString();
        EXPECT_DOUBLE_EQ(entry.Top, placed.Rect.top()) << entry.Text.toStdString();
    }
    EXPECT_EQ(top, (QStringList{"Джаз", "Поп", "Рок", "Итого"}));
    // Songs stand one level under their genre.
    EXPECT_EQ(outline[1].Text, "Джаз 1");
    EXPECT_EQ(outline[1].Level, 1);
    EXPECT_EQ(outline[TGroupedReport::Songs + 1].Text, "Поп");
    // The kept-together groups moved to pages of their own, their entries with them.
    EXPECT_EQ(outline[TGroupedReport::Songs + 1].Page, 1);
    EXPECT_EQ(outline[2 * (TGroupedReport::Songs + 1)].Page, 2);
}

TEST_F(ReportOutlineTest, PanelListsTheGroupsAndAClickShowsTheirPage)
{
    TfrxPreviewForm form(Report);
    form.resize(1000, 700);
    form.show();
    QTreeWidget *tree = form.Outline();
    QAction *button = form.Action("Outline");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_FALSE(tree->isVisible());
    button->trigger();
    // The splitter lays the panel out in its next round of events.
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    QStringList genres;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        genres << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(genres, (QStringList{"Джаз", "Поп", "Рок", "Итого"}));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), TGroupedReport::Songs);
    EXPECT_EQ(tree->topLevelItem(3)->childCount(), 0);

    const auto click = [tree](QTreeWidgetItem *Item) {
        tree->scrollToItem(Item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(Item).center());
    };
    click(tree->topLevelItem(2));
    EXPECT_EQ(form.Pages()->CurrentPage(), 2);
    const int genreTop = form.Pages()->verticalScrollBar()->value();
    click(tree->topLevelItem(1));
    EXPECT_EQ(form.Pages()->CurrentPage(), 1);
    // A song low on its page: the view goes down to it, further than its page's top.
    click(tree->topLevelItem(2)->child(TGroupedReport::Songs - 1));
    EXPECT_EQ(form.Pages()->CurrentPage(), 2);
    EXPECT_GT(form.Pages()->verticalScrollBar()->value(), genreTop);

    button->trigger();
    EXPECT_FALSE(tree->isVisible());
}

// The preview with its outline open, in both languages, to look at.
TEST(ReportOutlineLook, PreviewWithTheOutlineOpen)
{
    for (const char *file : {"CommonENG.lng", "CommonRUS.lng"}) {
        SCOPED_TRACE(file);
        TLanguageMessages language{QString::fromLatin1(file)};
        TGroupedReport grouped;
        TfrxPreviewForm form(grouped.Report);
        form.resize(1100, 760);
        form.show();
        form.Action("Outline")->trigger();
        QCoreApplication::processEvents();
        const QString text = form.Action("Outline")->text();
        EXPECT_FALSE(text.isEmpty() || text.startsWith("Report.")) << text.toStdString();
        form.Outline()->setCurrentItem(form.Outline()->topLevelItem(1));
        Screenshot(form,
                   QString("preview-outline") + (QString(file) == "CommonRUS.lng" ? "-ru" : "-en"));
    }
}

TEST_F(ReportOutlineTest, SavedReportsAndPageToolsKeepTheOutline)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("grouped.fp3");
    TfrxPreparedReportFile::Save(Pages, file);
    TfrxReport other;
    TfrxPreviewForm form(other);
    EXPECT_FALSE(form.Action("Outline")->isEnabled());
    ASSERT_TRUE(form.LoadFrom(file));
    EXPECT_TRUE(other.PreviewPages().Outline() == Pages.Outline());
    EXPECT_TRUE(form.Action("Outline")->isEnabled());
    EXPECT_EQ(form.Outline()->topLevelItemCount(), 4);

    // Entries follow their pages: Рок stands on page 3 (index 2).
    const auto pageOf = [&other](const QString &Text) {
        for (const TfrxOutlineItem &entry : other.PreviewPages().Outline())
            if (entry.Text == Text)
                return entry.Page;
        return -1;
    };
    form.Pages()->SetCurrentPage(0);
    form.AddPage();
    EXPECT_EQ(pageOf("Рок"), 3);
    EXPECT_EQ(pageOf("Джаз"), 0);
    form.Pages()->SetCurrentPage(3);
    form.MovePage(-1);
    EXPECT_EQ(pageOf("Рок"), 2);
    EXPECT_EQ(pageOf("Поп"), 3);
    // A deleted page's entries go to the top of the page that takes its place.
    form.Pages()->SetCurrentPage(2);
    form.DeletePage();
    EXPECT_EQ(pageOf("Рок"), 2);
    EXPECT_EQ(pageOf("Поп"), 2);
    EXPECT_EQ(other.PreviewPages().Count(), 3);
    for (int i = 0; i < 3; ++i)
        form.DeletePage();
    EXPECT_TRUE(other.PreviewPages().Outline().empty());
    EXPECT_FALSE(form.Action("Outline")->isEnabled());
}

} // namespace
