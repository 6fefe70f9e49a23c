// Preparing small layouts and checking which text lands where on which page.
#include "ReportFixture.h"

#include "common/TestUtil.h"
#include "core/FormatSettings.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Paper and margins are given in millimetres, bands and memos in pixels, so expected positions mix
// both through this factor: the 10 mm margin is about 37.8 pixels.
constexpr double Px = TfrxLayoutReader::PixelsPerMm;
// The page's top-left corner inside the 10 mm margins.
constexpr double Margin = 10 * Px;

// Builds a field reference for use inside an expression, such as <File."Title">. The caller adds
// the square brackets that make a memo evaluate it.
QString Field(const QString &DataSet, const QString &Name)
{
    return QStringLiteral("<%1.\"%2\">").arg(DataSet, Name);
}

// One-column records numbered from 1: Rows(2, "Row ") gives "Row 1" and "Row 2".
QList<QVariantList> Rows(int Count, const QString &Prefix)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= Count; ++i)
        rows << QVariantList{Prefix + QString::number(i)};
    return rows;
}

// Checks the order of master, detail, footer and summary, and the scope of their totals. A footer
// sums the details of its own master, 60 + 120 + 30 = 210 and 10 + 20 = 30, and Line# starts again
// at 1. The summary names the band to total and covers the whole run: 210 + 30 = 240 in 2 masters.
TEST(ReportEngineTest, MasterAndDetailWithFootersSummingTheDetail)
{
    TTableDataSet playlists("PlayList", {"Title"}, {{"Morning"}, {"Night"}, {"Evening"}});
    // "Night" has no entry, so value() returns an empty list for it and its detail has no records.
    const QHash<QString, QList<QVariantList>> items{{"Morning", {{"a", 60}, {"b", 120}, {"c", 30}}},
                                                    {"Evening", {{"d", 10}, {"e", 20}}}};
    // The detail walks the items of the master's current playlist from First.
    TTableDataSet files("PlayList.File", {"Title", "Duration"},
                        [&] { return items.value(playlists.Current(0).toString()); });
    TfrxReport report;
    report.EnabledDataSets().Add(&playlists);
    report.EnabledDataSets().Add(&files);
    const QString file = "PlayList.File";
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "MasterData1", 10, 20,
                    Memo("M", 0, 0, 300, 20, "[PlayList.\"Title\"]"), R"(DataSetName="PlayList")") +
               Band("TfrxDetailData", "DetailData1", 40, 18,
                    Memo("D1", 20, 0, 200, 18, "[Line#]. [" + Field(file, "Title") + "]") +
                        Memo("D2", 220, 0, 80, 18, "[" + Field(file, "Duration") + "]"),
                    R"(DataSetName="PlayList.File")") +
               Band("TfrxFooter", "Footer1", 70, 16,
                    Memo("F1", 20, 0, 200, 16, "Sum: [SUM(" + Field(file, "Duration") + ")]") +
                        Memo("F2", 220, 0, 80, 16, "Count: [COUNT()]")) +
               Band("TfrxReportSummary", "Summary", 100, 16,
                    Memo("S", 0, 0, 300, 16,
                         "Total: [SUM(" + Field(file, "Duration") +
                             ", DetailData1)] in [COUNT(MasterData1)]")))))
        << report.Errors.join('\n').toStdString();
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();

    ASSERT_EQ(report.PreviewPages().Count(), 1);
    // "Night" has no items: a master whose details are all empty is left out.
    EXPECT_EQ(PageTexts(report, 0),
              QStringList({"Morning", "1. a", "60", "2. b", "120", "3. c", "30", "Sum: 210",
                           "Count: 3", "Evening", "1. d", "10", "2. e", "20", "Sum: 30", "Count: 2",
                           "Total: 240 in 2"}));
    // Bands follow each other down the page from the top margin.
    EXPECT_DOUBLE_EQ(FindText(report, "Morning").Rect.top(), Margin);
    // The Top values in the layout leave gaps of 10 or more between the bands. These are not
    // carried over to the page: each band starts where the printed one above it ends.
    EXPECT_DOUBLE_EQ(FindText(report, "1. a").Rect.top(), Margin + 20);
    EXPECT_DOUBLE_EQ(FindText(report, "Sum: 210").Rect.top(), Margin + 20 + 3 * 18);
    // Below the master (20), three details (3 * 18) and the first footer (16).
    EXPECT_DOUBLE_EQ(FindText(report, "Evening").Rect.top(), Margin + 20 + 3 * 18 + 16);
    EXPECT_DOUBLE_EQ(FindText(report, "60").Rect.left(), Margin + 220);
    EXPECT_TRUE(report.Warnings.isEmpty()) << report.Warnings.join('\n').toStdString();
}

// Date letters that stand for the locale's own patterns, in a memo's
// expression: the short date, and the short date with the long time.
TEST(ReportEngineTest, LocaleDatePatternsInAMemo)
{
    // The expected texts for one locale: the first record's date, its date with time, and the
    // second record's stamp, whose time is midnight.
    struct TCase
    {
        QLocale Locale;
        const char *Date;
        const char *Stamp;
        const char *Midnight;
    } Cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Day 3/5/24", "At 3/5/24 2:07:09 PM",
         "At 3/6/24"},
        {QLocale(QLocale::Russian, QLocale::Russia), "Day 05.03.2024", "At 05.03.2024 14:07:09",
         "At 06.03.2024"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Locale.name().toStdString());
        // The locale is set before the report is prepared, as the date patterns are resolved while
        // the memos are evaluated.
        SetUserLocale(Case.Locale);
        TTableDataSet log("Log", {"Start"},
                          {{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
                           {QDateTime(QDate(2024, 3, 6), QTime(0, 0))}});
        TfrxReport report;
        report.EnabledDataSets().Add(&log);
        ASSERT_TRUE(report.LoadFromBytes(
            Layout(Band("TfrxMasterData", "MasterData1", 10, 20,
                        Memo("D", 0, 0, 300, 20, "Day [FormatDateTime('ddddd', <Log.\"Start\">)]") +
                            Memo("C", 300, 0, 300, 20, "At [FormatDateTime('c', <Log.\"Start\">)]"),
                        R"(DataSetName="Log")"))))
            << report.Errors.join('\n').toStdString();
        ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();
        const QStringList Texts = PageTexts(report, 0);
        ASSERT_EQ(Texts.size(), 4);
        EXPECT_EQ(Texts.at(0), QString::fromUtf8(Case.Date));
        EXPECT_EQ(Texts.at(1), QString::fromUtf8(Case.Stamp));
        // Texts come record by record, two memos each, so index 3 is the stamp of the second
        // record.
        EXPECT_EQ(Texts.at(3), QString::fromUtf8(Case.Midnight));
        // Puts the locale back, so that it does not carry over into tests that run later.
        ResetUserLocale();
    }
}

// A4 is too tall for quick arithmetic: 100 mm paper leaves 80 mm = 302.36 px.
QByteArray PagedLayout(const QString &Footer)
{
    // Shared by the paging and cancelling tests, whose page breaks depend on these heights: title
    // 40, header 30, rows 20, summary 20 and footer 30. Changing one of them moves the breaks.
    return Layout(
        Band("TfrxReportTitle", "Title", 0, 40, Memo("T", 0, 0, 300, 40, "Play log")) +
            Band("TfrxPageHeader", "Header", 50, 30,
                 Memo("H", 0, 0, 300, 30, "Header [Page#] of [TotalPages#]")) +
            Band("TfrxMasterData", "MasterData1", 90, 20,
                 Memo("R", 0, 0, 300, 20, "[" + Field("File", "Title") + "]"),
                 R"(DataSetName="File")") +
            Band("TfrxReportSummary", "Summary", 120, 20, Memo("S", 0, 0, 300, 20, "End")) +
            Band("TfrxPageFooter", "Footer", 150, 30,
                 Memo("F", 0, 0, 300, 30, Footer) +
                     Memo("C", 0, 15, 300, 15, "[COUNT(MasterData1)] on this page")),
        150, 100);
}

// Thirty rows split into 10, 12 and 8. Page 1 has 302.36 - 40 - 30 - 30 = 202.36 pixels for rows
// of 20; later pages have no title and so 242.36. The last page has room left for the summary.
TEST(ReportEngineTest, PageBreaksRepeatHeaderAndFooterAndCountPages)
{
    TTableDataSet files("File", {"Title"}, Rows(30, "Row "));
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    ASSERT_TRUE(report.LoadFromBytes(PagedLayout("Footer [Page]")));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();

    // Page 1: title (40) and header (30) leave room for 10 rows above the
    // footer; later pages hold 12; the summary follows the last row.
    ASSERT_EQ(report.PreviewPages().Count(), 3);
    EXPECT_EQ(FindText(report, "Play log").Page, 0);
    // The title comes before the page header on page 1. The total of 3 is already filled in here,
    // although it is known only once the last page has been laid out.
    EXPECT_DOUBLE_EQ(FindText(report, "Header 1 of 3").Rect.top(), Margin + 40);
    EXPECT_EQ(FindText(report, "Row 10").Page, 0);
    EXPECT_EQ(FindText(report, "Row 11").Page, 1);
    // Without the title, the first row of a later page starts right below the header.
    EXPECT_DOUBLE_EQ(FindText(report, "Row 11").Rect.top(), Margin + 30);
    EXPECT_EQ(FindText(report, "Row 22").Page, 1);
    EXPECT_EQ(FindText(report, "Row 23").Page, 2);
    EXPECT_EQ(FindText(report, "End").Page, 2);
    // Rows 23 to 30 are on the last page, so the summary starts 8 * 20 below the header.
    EXPECT_DOUBLE_EQ(FindText(report, "End").Rect.top(), Margin + 30 + 8 * 20);
    for (int page = 0; page < 3; ++page) {
        // FindText reports pages from 0, while the printed page numbers start at 1.
        const QString header = QString("Header %1 of 3").arg(page + 1);
        const QString footer = QString("Footer %1").arg(page + 1);
        EXPECT_EQ(FindText(report, header).Page, page);
        EXPECT_EQ(FindText(report, footer).Page, page);
        // The footer sits on the bottom margin.
        EXPECT_NEAR(FindText(report, footer).Rect.bottom(), Margin + 80 * Px, 1e-9);
    }
    // Page totals count the records of their own page only.
    EXPECT_EQ(FindText(report, "10 on this page").Page, 0);
    // The same footer expression gives a different count on each page; 10 + 12 + 8 add up to the
    // 30 records.
    EXPECT_EQ(FindText(report, "12 on this page").Page, 1);
    EXPECT_EQ(FindText(report, "8 on this page").Page, 2);
    EXPECT_EQ(PageTexts(report, 0).count("Play log"), 1);
    EXPECT_EQ(report.PreviewPages().Page(0).PaperHeight, 100);
    EXPECT_EQ(report.PreviewPages().Page(0).PaperWidth, 150);
    EXPECT_TRUE(report.PreviewPages().Page(0).Landscape);
}

// Three memos share a stretching band: one grows with its text, one fills the height the band ends
// up with, and one stays fixed. The short second record shows that the growth is worked out anew
// for each record.
TEST(ReportEngineTest, StretchingMemosGrowTheirBand)
{
    // About 200 characters in a memo 120 pixels wide have to wrap onto many lines.
    const QString words = QString("word ").repeated(40).trimmed();
    TTableDataSet files("File", {"Title"}, {{words}, {"short"}});
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "MasterData1", 0, 20,
                    Memo("Grow", 0, 0, 120, 20, "[" + Field("File", "Title") + "]",
                         R"(StretchMode="smActualHeight")") +
                        Memo("Fill", 130, 0, 50, 20, "[Line#]", R"(StretchMode="smMaxHeight")") +
                        Memo("Fixed", 190, 0, 120, 20, "[" + Field("File", "Title") + "]"),
                    R"(DataSetName="File" Stretched="True")"))));
    ASSERT_TRUE(report.PrepareReport());

    const TPlacedText grown = FindText(report, words);
    EXPECT_GT(grown.Rect.height(), 100);
    // The band is as tall as its tallest memo; the next record starts below it.
    EXPECT_DOUBLE_EQ(FindText(report, "1").Rect.height(), grown.Rect.height());
    EXPECT_DOUBLE_EQ(FindText(report, "short").Rect.top(), Margin + grown.Rect.height());
    // The band is back at its design height of 20, and the filling memo with it.
    EXPECT_DOUBLE_EQ(FindText(report, "2").Rect.height(), 20);
    // A memo that does not stretch keeps its size.
    const auto placed = PlacedTexts(report);
    // The growing and the fixed memo hold the same text, so the fixed one is picked by position:
    // it starts at 190, the other at 0.
    const auto fixed = std::find_if(placed.begin(), placed.end(), [&](const TPlacedText &p) {
        return p.Text == words && p.Rect.left() > Margin + 150;
    });
    ASSERT_NE(fixed, placed.end());
    EXPECT_DOUBLE_EQ(fixed->Rect.height(), 20);
}

// A band of 2000 pixels cannot fit on any page of this size, so moving it to the next page would
// not help. It has to be printed where it is and cut, with one page for each record.
TEST(ReportEngineTest, BandTallerThanThePageIsDrawnCut)
{
    TTableDataSet files("File", {"Title"}, Rows(3, "Row "));
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxPageFooter", "Footer", 0, 30, Memo("F", 0, 0, 300, 30, "Footer [Page#]")) +
                   Band("TfrxMasterData", "MasterData1", 40, 2000,
                        Memo("Top", 0, 0, 300, 20, "[" + Field("File", "Title") + "]") +
                            Memo("Tall", 0, 100, 300, 1800, "tall") +
                            Memo("Below", 0, 1500, 300, 20, "below"),
                        R"(DataSetName="File")"),
               150, 100)));
    ASSERT_TRUE(report.PrepareReport());
    // One page per record, each cut above its footer; what lies below is dropped.
    ASSERT_EQ(report.PreviewPages().Count(), 3);
    // The lowest edge a data memo may reach: the printable 80 mm less the 30 pixels of the footer.
    const double limit = Margin + 80 * Px - 30;
    for (const TPlacedText &placed : PlacedTexts(report)) {
        // Footers are skipped because they lie below the limit by design.
        if (!placed.Text.startsWith("Footer")) {
            EXPECT_LE(placed.Rect.bottom(), limit + 1e-9) << placed.Text.toStdString();
        }
    }
    // A page of -1 means the text was not found. This memo starts at 1500, far below the cut,
    // whereas the tall one starts at 100 and is shortened.
    EXPECT_EQ(FindText(report, "below").Page, -1);
    EXPECT_EQ(FindText(report, "Row 3").Page, 2);
    EXPECT_EQ(FindText(report, "Footer 3").Page, 2);
}

// Follows calls from memo expressions to the OnUserFunction handler. The layout calls the
// registered function twice per record, which makes four calls for two records, in printing order.
TEST(ReportEngineTest, UserFunctionReceivesItsArguments)
{
    TTableDataSet files("File", {"Title", "PlayType"}, {{"Song", 2}, {"Jingle", 6}});
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    report.AddFunction("function PlayTypeName(Number: Integer): String", "Quorvane Functions",
                       "Caption of a play type");
    QList<QPair<QString, QVariantList>> calls;
    // Records each call before answering, so that names and arguments can be checked after the
    // run.
    report.OnUserFunction = [&](const QString &Name, const QVariantList &Params) {
        calls << qMakePair(Name, Params);
        return QVariant(Params.value(0).toInt() == 2 ? "Music" : "Jingles");
    };
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "MasterData1", 0, 20,
                    Memo("Type", 0, 0, 200, 20, "[PlayTypeName(<File.\"PlayType\">)]") +
                        Memo("Case", 200, 0, 200, 20, "[playtypename(1 + 1)][NotRegistered(1)]"),
                    R"(DataSetName="File")"))));
    ASSERT_TRUE(report.PrepareReport());

    // NotRegistered adds nothing to the second memo's text, and the count of four calls shows that
    // the handler is not asked about it.
    EXPECT_EQ(PageTexts(report, 0), QStringList({"Music", "Music", "Jingles", "Music"}));
    ASSERT_EQ(calls.size(), 4);
    // The declared name, whatever case the layout writes.
    EXPECT_EQ(calls[0].first, "PlayTypeName");
    // Arguments arrive evaluated: the field's value here, and for the second memo the result of 1
    // + 1.
    EXPECT_EQ(calls[0].second, QVariantList{2});
    EXPECT_EQ(calls[1].first, "PlayTypeName");
    EXPECT_EQ(calls[2].second, QVariantList{6});
    EXPECT_EQ(report.Functions().Items(0).Category, "Quorvane Functions");

    // Removing the category's functions leaves calls unanswered.
    report.Functions().Delete(report.Functions().IndexOf("PLAYTYPENAME"));
    calls.clear();
    // The layout is still loaded and can be prepared again; with the function gone its calls give
    // empty text and no longer reach the handler.
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(PageTexts(report, 0), QStringList({"", "", "", ""}));
    // A bare name is refused: AddFunction expects a whole declaration, starting with the word
    // function.
    EXPECT_THROW(report.AddFunction("PlayTypeName"), EReportError);
}

// Separates two kinds of trouble. An unknown data set, field or function gives empty text without
// a warning; an expression that cannot be parsed or calculated stays on the page as written and
// adds a warning. In neither case does preparing fail.
TEST(ReportEngineTest, UnknownNamesAreEmptyAndBadExpressionsShowTheirText)
{
    TTableDataSet files("File", {"Title"}, {{"Song"}});
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    ASSERT_TRUE(report.LoadFromBytes(Layout(Band(
        "TfrxMasterData", "MasterData1", 0, 20,
        Memo("A", 0, 0, 100, 20, "<[Nope.\"X\"]|[File.\"Nope\"]|[Nope(1)]>") +
            Memo("B", 100, 0, 100, 20, "Bad [1 +] here") + Memo("C", 200, 0, 100, 20, "[1 / 0]") +
            Memo("D", 300, 0, 100, 20, "[Title] [x]", R"(AllowExpressions="False")") +
            Memo("E", 400, 0, 100, 20, "", R"(DataSetName="File" DataField="Title")"),
        R"(DataSetName="File")"))));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();
    EXPECT_EQ(PageTexts(report, 0),
              QStringList({"<||>", "Bad [1 +] here", "[1 / 0]", "[Title] [x]", "Song"}));
    // One warning for the syntax error and one for the division by zero. The brackets in memo D
    // raise none, since AllowExpressions is off there, and E takes its text from the field it is
    // bound to.
    ASSERT_EQ(report.Warnings.size(), 2);
    EXPECT_TRUE(report.Warnings[0].startsWith("[1 +]"));
    EXPECT_TRUE(report.Warnings[1].startsWith("[1 / 0]"));
}

// A band without a data set repeats RowCount times and still counts Line#. A band that names a
// data set the report does not know prints nothing, and the rest of the report is prepared as
// usual.
TEST(ReportEngineTest, DataBandsWithoutOrWithUnknownDataSets)
{
    TfrxReport report;
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "Fixed", 0, 20, Memo("A", 0, 0, 100, 20, "Row [Line#]"),
                    R"(RowCount="3")") +
               Band("TfrxMasterData", "Lost", 30, 20, Memo("B", 0, 0, 100, 20, "never"),
                    R"(DataSetName="Missing")"))));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(PageTexts(report, 0), QStringList({"Row 1", "Row 2", "Row 3"}));
}

TEST(ReportEngineTest, ProgressCanCancel)
{
    TTableDataSet files("File", {"Title"}, Rows(100, "Row "));
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    ASSERT_TRUE(report.LoadFromBytes(PagedLayout("Footer")));
    ASSERT_TRUE(report.PrepareReport());
    const int pages = report.PreviewPages().Count();
    int calls = 0;
    // Answers true 49 times and false on the 50th call. The exact count checked below shows that
    // the engine stops at once and does not ask again.
    report.OnProgress = [&](int) { return ++calls < 50; };
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(calls, 50);
    EXPECT_FALSE(report.Errors.isEmpty());
    // The last good result stays.
    EXPECT_EQ(report.PreviewPages().Count(), pages);
    // Without a handler the next run goes through to the end.
    report.OnProgress = nullptr;
    // With false the new pages are added to those already there, which doubles the count.
    ASSERT_TRUE(report.PrepareReport(false));
    EXPECT_EQ(report.PreviewPages().Count(), 2 * pages);
}

// Data sets belong to the caller and the report's two lists hold plain pointers. Freeing a data
// set must therefore take it out of both lists, whichever of them it is in.
TEST(ReportEngineTest, DataSetsLeaveTheListsWhenFreed)
{
    TfrxReport report;
    auto files = std::make_unique<TTableDataSet>("File", QStringList{"Title"}, Rows(1, "x"));
    auto firm = std::make_unique<TTableDataSet>("MyFirm", QStringList{"Name"}, Rows(1, "y"));
    report.EnabledDataSets().Add(files.get());
    report.EnabledDataSets().Add(firm.get());
    // Adding the same data set twice has no effect.
    report.EnabledDataSets().Add(firm.get());
    EXPECT_EQ(report.EnabledDataSets().Count(), 2);
    // The layout's own list takes the enabled data sets it names.
    ASSERT_TRUE(
        report.LoadFromBytes(R"(<TfrxReport><Datasets><item DataSet="a" DataSetName="myfirm"/>)"
                             R"(<item DataSetName="Absent"/></Datasets></TfrxReport>)"));
    // The name in the layout is matched without regard to case, so myfirm finds MyFirm; Absent
    // matches nothing and is left out.
    ASSERT_EQ(report.DataSets().Count(), 1);
    EXPECT_EQ(report.DataSets().Items(0), firm.get());
    // Puts the data set in the second list as well, so that removal can be checked for each list
    // on its own.
    report.DataSets().Add(files.get());
    firm.reset();
    EXPECT_EQ(report.EnabledDataSets().Count(), 1);
    EXPECT_EQ(report.DataSets().Count(), 1);
    EXPECT_EQ(report.EnabledDataSets().Find("FILE"), files.get());
    // Clearing this list does not free the data sets or touch the other list, so files is now held
    // by DataSets alone and still has to leave it when freed.
    report.EnabledDataSets().Clear();
    files.reset();
    EXPECT_EQ(report.DataSets().Count(), 0);
}

// Layouts that name a parent need real files, because the parent is looked for in the child's
// folder. The tests write parent and child to Dir and load the child into Report.
class ParentLayoutTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
    TTableDataSet Firm{"MyFirm", {"FirmName"}, {{"Radio Ltd"}}};
    TTableDataSet Files{"File", {"Title"}, Rows(2, "Row ")};
    TfrxReport Report;

    void SetUp() override
    {
        Report.EnabledDataSets().Add(&Firm);
        Report.EnabledDataSets().Add(&Files);
    }

    // Returns the full path, ready for LoadFromFile.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString file = Dir.filePath(Name);
        testutil::WriteBytes(file, Bytes);
        return file;
    }

    // A title band with three memos that a child can override by name. Attributes go on the root
    // element, so the same layout can name a parent of its own and form chains.
    static QByteArray Letterhead(const QString &Attributes = QString())
    {
        return Layout(Band("TfrxReportTitle", "Title1", 0, 60,
                           Memo("FirmName", 0, 0, 300, 20, "[MyFirm.\"FirmName\"]") +
                               Memo("Note", 0, 20, 300, 20, "Parent note") +
                               Memo("Stamp", 0, 40, 300, 20, "Stamp")),
                      210, 297, Attributes);
    }
};

// Child and parent are merged by name. The child's Note replaces the parent's in the same place,
// the parent's other two memos stay, and the child's data band follows the title.
TEST_F(ParentLayoutTest, ChildIsDrawnOverItsParent)
{
    // Written with a capital L, while the child asks for letterhead.fr3: the file must be found in
    // spite of the case.
    Write("Letterhead.fr3", Letterhead());
    // The parent is named with a path; only its file name counts.
    const QString child =
        Write("Report_Cert.fr3", Layout(Band("TfrxReportTitle", "Title1", 0, 60,
                                             Memo("Note", 0, 20, 300, 20, "Child note")) +
                                            Band("TfrxMasterData", "MasterData1", 80, 20,
                                                 Memo("Row", 0, 0, 300, 20, "[File.\"Title\"]"),
                                                 R"(DataSetName="File")"),
                                        210, 297, R"(ParentReport="..\..\Other\letterhead.fr3")"));
    ASSERT_TRUE(Report.LoadFromFile(child));
    // The attribute is reported as written; ParentFileName gives the file it leads to.
    EXPECT_EQ(Report.ParentReport(), "..\\..\\Other\\letterhead.fr3");
    EXPECT_EQ(Report.ParentFileName(), Dir.filePath("Letterhead.fr3"));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_EQ(PageTexts(Report, 0),
              QStringList({"Radio Ltd", "Child note", "Stamp", "Row 1", "Row 2"}));
    EXPECT_DOUBLE_EQ(FindText(Report, "Child note").Rect.top(), Margin + 20);
    // The rows follow the merged title band, which is 60 high.
    EXPECT_DOUBLE_EQ(FindText(Report, "Row 1").Rect.top(), Margin + 60);
    // The layout document itself keeps only the child's content.
    EXPECT_EQ(Report.Document().Root()->Items(0)->Items(0)->Count(), 1);
}

// Loading such a layout succeeds and the parent's name can be read; the failure comes from
// PrepareReport, with an error that names the file.
TEST_F(ParentLayoutTest, MissingParentOrCycleFailsWhenPreparing)
{
    const QString child = Write("Report_A.fr3", Letterhead(R"(ParentReport="Gone.fr3")"));
    ASSERT_TRUE(Report.LoadFromFile(child));
    EXPECT_EQ(Report.ParentReport(), "Gone.fr3");
    EXPECT_FALSE(Report.PrepareReport());
    ASSERT_EQ(Report.Errors.size(), 1);
    EXPECT_TRUE(Report.Errors[0].contains("Gone.fr3")) << Report.Errors[0].toStdString();

    Write("B.fr3", Letterhead(R"(ParentReport="C.fr3")"));
    Write("C.fr3", Letterhead(R"(ParentReport="B.fr3")"));
    // Not part of the loop itself, but its parent chain runs into it: B, C, then B again.
    // Comparing parents with the starting file alone would not end this search.
    const QString looped = Write("Report_B.fr3", Letterhead(R"(ParentReport="B.fr3")"));
    ASSERT_TRUE(Report.LoadFromFile(looped));
    EXPECT_FALSE(Report.PrepareReport());
    EXPECT_TRUE(Report.Errors.join(' ').contains("B.fr3")) << Report.Errors[0].toStdString();

    // The shortest loop, a layout that is its own parent.
    const QString self = Write("Self.fr3", Letterhead(R"(ParentReport="Self.fr3")"));
    ASSERT_TRUE(Report.LoadFromFile(self));
    EXPECT_FALSE(Report.PrepareReport());

    // A layout from memory has no folder to find a parent in.
    ASSERT_TRUE(Report.LoadFromBytes(Letterhead(R"(ParentReport="Letterhead.fr3")")));
    EXPECT_FALSE(Report.PrepareReport());
}

// Every failed load must leave one error that names the file and keep the layout loaded before,
// which is prepared at the end to prove it.
TEST(ReportLoadTest, BadLayoutsGiveClearErrorsAndKeepTheLoadedOne)
{
    TEnglishMessages messages;
    QTemporaryDir dir;
    TfrxReport report;
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxReportTitle", "T", 0, 20, Memo("A", 0, 0, 100, 20, "kept")))));
    // Input cut off in the middle, bytes that are not XML, well-formed XML with another root, and
    // a document type that declares an entity. The last one has the right root element and is
    // refused all the same.
    const struct
    {
        const char *Case;
        QByteArray Bytes;
    } cases[] = {
        {"truncated", Layout(QString()).left(60)},
        {"not XML", "PK\x03\x04 zip bytes"},
        {"other document", "<html><body/></html>"},
        {"external entity", "<!DOCTYPE TfrxReport [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                            "<TfrxReport Text=\"&x;\"/>"},
    };
    for (const auto &c : cases) {
        const QString file = dir.filePath(QString(c.Case) + ".fr3");
        testutil::WriteBytes(file, c.Bytes);
        EXPECT_FALSE(report.LoadFromFile(file)) << c.Case;
        // A count of 1 on every pass also shows that each load clears the errors of the one
        // before.
        ASSERT_EQ(report.Errors.size(), 1) << c.Case;
        EXPECT_TRUE(report.Errors[0].contains(file)) << report.Errors[0].toStdString();
    }
    EXPECT_FALSE(report.LoadFromFile(dir.filePath("missing.fr3")));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(PageTexts(report, 0), QStringList{"kept"});

    // With no layout loaded at all there is nothing to prepare, which is an error and not an empty
    // result.
    TfrxReport empty;
    EXPECT_FALSE(empty.PrepareReport());
    EXPECT_EQ(empty.Errors.size(), 1);
}

// Parts of a layout that are not drawn or run must survive loading and saving. The layout has a
// shape, an event and a script; the test prepares it, saves it and reads the file back.
TEST(ReportLoadTest, UnknownElementsAndScriptsAreKeptForSaving)
{
    TEnglishMessages messages;
    QTemporaryDir dir;
    // Contains a line break, an angle bracket, both kinds of quote and Cyrillic, which all have to
    // come back unchanged from the attribute.
    const QString script = "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n"
                           "  Memo1.Text := '<' + \"Радио\";\r\nend;";
    TfrxReport report;
    ASSERT_TRUE(report.LoadFromBytes(Layout(
        Band("TfrxGroupHeader", "Group", 0, 20, Memo("G", 0, 0, 100, 20, "grouped"),
             R"(Condition="File.&quot;Title&quot;")") +
            "<TfrxShapeView Name=\"Shape1\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"/>" +
            Band("TfrxMasterData", "Data", 30, 20,
                 Memo("M", 0, 0, 100, 20, "shown", R"(OnBeforePrint="Memo1OnBeforePrint")"),
                 R"(RowCount="1")"),
        210, 297, R"(ScriptLanguage="PascalScript" ScriptText.Text=")" + Escape(script) + "\"")));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(PageTexts(report, 0), QStringList({"grouped", "shown"}));
    // What is not drawn or run is named.
    ASSERT_EQ(report.Warnings.size(), 1);
    EXPECT_TRUE(report.Warnings[0].contains("TfrxShapeView")) << report.Warnings[0].toStdString();
    EXPECT_TRUE(report.Warnings[0].contains("M.OnBeforePrint")) << report.Warnings[0].toStdString();

    const QString file = dir.filePath("Saved.fr3");
    report.SaveToFile(file);
    TfrxReport again;
    ASSERT_TRUE(again.LoadFromFile(file));
    const TfrxXMLItem *page = again.Document().Root()->FindItem("TfrxReportPage");
    ASSERT_NE(page, nullptr);
    // The indexes also check that the page's elements keep their order, with the shape still
    // between the two bands.
    EXPECT_EQ(page->Items(0)->Name, "TfrxGroupHeader");
    EXPECT_EQ(page->Items(0)->Prop("Condition"), "File.\"Title\"");
    EXPECT_EQ(page->Items(1)->Name, "TfrxShapeView");
    EXPECT_EQ(page->Items(2)->Items(0)->Prop("OnBeforePrint"), "Memo1OnBeforePrint");
    EXPECT_EQ(again.Document().Root()->Prop("ScriptText.Text"), script);
    EXPECT_EQ(again.FileName(), file);
}

} // namespace
