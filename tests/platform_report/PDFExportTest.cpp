// A prepared report written as PDF and read back by poppler's tools.
#include "ReportFixture.h"

#include "common/TestUtil.h"
#include "core/File_Functions.h"
#include "platform/report/PDFExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Prepares one report of 120 Cyrillic rows afresh for each test. Report is handed a raw pointer to
// the data set that Files owns; it is declared last and therefore destroyed first, so keep that
// order.
class PDFExportTest : public testing::Test
{
protected:
    QTemporaryDir Dir;
    QList<QVariantList> Rows;
    std::unique_ptr<TTableDataSet> Files;
    TfrxReport Report;

    void SetUp() override
    {
        // The row count is chosen with the band heights in the layout: 120 rows of height 20
        // spread over three pages, and the tests rely on row 1 being on the first and row 120 on
        // the last.
        for (int i = 1; i <= 120; ++i)
            Rows << QVariantList{QString("Строка %1 — Песня «Звезда»").arg(i),
                                 QString("Исполнитель %1").arg(i % 7)};
        Files = std::make_unique<TTableDataSet>("File", QStringList{"Title", "Artist"}, Rows);
        Report.EnabledDataSets().Add(Files.get());
        const QString frame = R"(Frame.Typ="8" Frame.Color="8421504")";
        // A failed ASSERT in SetUp keeps the test body from running, so no test exports a report
        // that was not prepared. The header prints [TotalPages#] on page 1 too, where the total
        // can be known only after the last page is laid out.
        ASSERT_TRUE(Report.LoadFromBytes(
            Layout(Band("TfrxPageHeader", "Header", 0, 30,
                        Memo("H1", 0, 0, 420, 30, "Эфирная справка",
                             R"(Font.Style="1" Font.Height="-16")") +
                            Memo("H2", 420, 0, 298, 30, "Страница [Page#] из [TotalPages#]",
                                 R"(HAlign="haRight")")) +
                   Band("TfrxMasterData", "MasterData1", 40, 20,
                        Memo("T", 0, 0, 420, 20, "[File.\"Title\"]", frame) +
                            Memo("A", 420, 0, 298, 20, "[File.\"Artist\"]",
                                 frame + R"( Fill.BackColor="15790320" Font.Color="8388608")"),
                        R"(DataSetName="File")") +
                   Band("TfrxPageFooter", "Footer", 80, 30,
                        Memo("F", 0, 0, 718, 30, "Тираж: [COUNT(MasterData1)]",
                             R"(HAlign="haCenter" VAlign="vaBottom")")))));
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    }
};

TEST_F(PDFExportTest, ThreePagesOfCyrillicReadBack)
{
    ASSERT_EQ(Report.PreviewPages().Count(), 3);
    const QString file = Dir.filePath("Отчёт.pdf");
    TfrxPDFExport pdf;
    pdf.FileName = file;
    pdf.Info.Title = "Эфирная справка";
    pdf.Export(Report.PreviewPages());

    const QString info = RunReader("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+3)"))) << info.toStdString();
    // A4 in points: 210 / 25.4 * 72 is 595.3 and 297 / 25.4 * 72 is 841.9, which has to print as
    // 842. The width may carry decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595(\.\d+)? x 842)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains("Эфирная справка")) << info.toStdString();

    const QString first = RunReader("pdftotext", {"-f", "1", "-l", "1", "-layout", file, "-"});
    EXPECT_TRUE(first.contains("Строка 1 — Песня «Звезда»")) << first.toStdString();
    EXPECT_TRUE(first.contains("Страница 1 из 3")) << first.toStdString();
    const QString last = RunReader("pdftotext", {"-f", "3", "-l", "3", "-layout", file, "-"});
    EXPECT_TRUE(last.contains("Строка 120 — Песня «Звезда»")) << last.toStdString();
    EXPECT_TRUE(last.contains("Страница 3 из 3")) << last.toStdString();
    // The space after the 1 matters: without it the pattern would also match row 120, which does
    // belong on this page.
    EXPECT_FALSE(last.contains("Строка 1 ")) << last.toStdString();

    // Every font is embedded, with a map back to Unicode.
    const QStringList fonts = RunReader("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).mid(2);
    // The two heading lines of the table are already cut off. An empty list must fail here, as the
    // loop below would otherwise pass without checking a font.
    ASSERT_FALSE(fonts.isEmpty());
    // The three words are the columns for embedded, subset and Unicode map: the first and last
    // must be yes, while subsetting may go either way.
    for (const QString &font : fonts)
        EXPECT_TRUE(font.contains(QRegularExpression(R"(\byes\s+(yes|no)\s+yes\b)")))
            << font.toStdString();

    // Page 1 as a picture, for a look by eye (TALLYVOX_REPORT_PNG names the folder).
    const QString pictures = qEnvironmentVariable("TALLYVOX_REPORT_PNG", Dir.path());
    // The tool adds the page number and the extension to the given name itself, so the check below
    // searches by wildcard.
    RunReader("pdftoppm",
              {"-png", "-r", "60", "-f", "1", "-l", "1", file, pictures + "/report-page"});
    EXPECT_FALSE(QDir(pictures).entryList({"report-page*.png"}).isEmpty());
}

TEST_F(PDFExportTest, PageRangeAndLandscapePaper)
{
    const QString file = Dir.filePath("range.pdf");
    TfrxPDFExport pdf;
    pdf.FileName = file;
    // Equal bounds select a single page. Its text still says page 2 of 3, because the numbers were
    // fixed when the report was prepared and the range does not renumber them.
    pdf.PageFrom = 2;
    pdf.PageTo = 2;
    pdf.Export(Report.PreviewPages());
    const QString text = RunReader("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Страница 2 из 3")) << text.toStdString();
    EXPECT_FALSE(text.contains("Страница 1 из 3"));

    TfrxReport wide;
    ASSERT_TRUE(wide.LoadFromBytes(
        Layout(Band("TfrxReportTitle", "T", 0, 20, Memo("A", 0, 0, 300, 20, "Wide")), 297, 210)));
    ASSERT_TRUE(wide.PrepareReport());
    // The exporter keeps its settings between calls, so the range 2 to 2 must be reset for a
    // report of one page. PageTo 0 sets no upper bound. The file name is unchanged, so this export
    // replaces range.pdf.
    pdf.PageFrom = 1;
    pdf.PageTo = 0;
    pdf.Export(wide.PreviewPages());
    const QString info = RunReader("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+84[12](\.\d+)? x 595)")))
        << info.toStdString();
}

TEST_F(PDFExportTest, FailedExportLeavesNoFile)
{
    TEnglishMessages messages;
    const QString file = Dir.filePath("kept.pdf");
    testutil::WriteBytes(file, "old");
    TfrxPDFExport pdf;
    pdf.FileName = file;
    // The report has three pages, so a range starting at 4 holds nothing to export. The call must
    // raise before it touches the earlier file.
    pdf.PageFrom = 4;
    EXPECT_THROW(pdf.Export(Report.PreviewPages()), EReportError);
    EXPECT_EQ(testutil::ReadBytes(file), "old");

    // A folder where the file should go.
    testutil::WriteBytes(Dir.filePath("blocker"), "file");
    // "blocker" is a plain file, so no path can lead through it and opening the target must fail.
    // PageFrom goes back to 1 so that the range is not the cause.
    pdf.FileName = Dir.filePath("blocker/report.pdf");
    pdf.PageFrom = 1;
    EXPECT_THROW(pdf.Export(Report.PreviewPages()), EFileError);
    // Neither failure may leave a half-written file behind; the listing comes sorted by name.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({"blocker", "kept.pdf"}));
}

} // namespace
