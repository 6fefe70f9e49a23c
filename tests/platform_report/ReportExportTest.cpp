// The exports of a prepared report, each read back by a reader of its own:
// golden bytes, xmllint, QImageReader and odt2txt.
#include "ThreePageReport.h"

#include "core/File_Functions.h"
#include "core/IniFiles32.h"
#include "platform/report/ReportExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Names come back sorted and include hidden files, so a leftover temporary file would show up in a
// comparison. Subfolders are not listed, and a folder that does not exist gives an empty list.
QStringList FilesIn(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Members are built in the order they are declared and destroyed in reverse. The English messages
// are therefore in place before the report fixture is built, and the former lookup returns only
// after the fixture is gone.
class ReportExportTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
    TThreePageReport Fixture;
    const TfrxPreparedReport &Pages() { return Fixture.Report.PreviewPages(); }

    // A fatal failure here keeps the test body from running, so the tests can rely on three pages
    // without checking again.
    void SetUp() override { ASSERT_EQ(Pages().Count(), 3); }
};

// A small report whose fields need quoting, with memos written out of order.
TEST(ReportCSVExport, GoldenBytes)
{
    QTemporaryDir dir;
    // The report is handed the address of this data set, so it is declared first and outlives the
    // report.
    TTableDataSet rows("Spot", {"Client", "Note"},
                       QList<QVariantList>{{"Радио «Волна»", "утро; вечер"},
                                           {"He said \"hi\"", "две\nстроки"},
                                           {"", "пусто"}});
    TfrxReport report;
    report.EnabledDataSets().Add(&rows);
    // The Note memo stands before the Client memo in the layout but further right (Left 200
    // against 0). The expected rows start with the client, so fields must follow position, not
    // layout order.
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxReportTitle", "Title", 0, 20, Memo("Head", 0, 0, 300, 20, "Клиенты")) +
               Band("TfrxMasterData", "Data", 30, 20,
                    Memo("N", 200, 0, 100, 20, "[Spot.\"Note\"]") +
                        Memo("C", 0, 0, 200, 20, "[Spot.\"Client\"]"),
                    R"(DataSetName="Spot")"))));
    ASSERT_TRUE(report.PrepareReport());
    TfrxCSVExport csv;
    csv.FileName = dir.filePath("spots.csv");
    ASSERT_TRUE(csv.Export(report.PreviewPages()));
    // A field is quoted when it holds the separator, a quote or a line break, and inner quotes are
    // doubled. The break inside a field stays a bare LF while rows end in CRLF. The empty client
    // still yields its field, hence the leading semicolon in the last row.
    EXPECT_EQ(testutil::ReadBytes(csv.FileName),
              QByteArray("\xEF\xBB\xBF"
                         "Клиенты\r\n"
                         "Радио «Волна»;\"утро; вечер\"\r\n"
                         "\"He said \"\"hi\"\"\";\"две\nстроки\"\r\n"
                         ";пусто\r\n"));
}

TEST_F(ReportExportTest, CSVKeepsEveryPageInOrder)
{
    TfrxCSVExport csv;
    csv.FileName = Dir.filePath("all.csv");
    ASSERT_TRUE(csv.Export(Pages()));
    // The last row ends in CRLF too, so the split leaves one empty string after it: 3 + 120 + 3 +
    // 1 = 127.
    const QStringList lines = QString::fromUtf8(testutil::ReadBytes(csv.FileName)).split("\r\n");
    // Three headers (picture and line make no field), 120 rows, 3 footers, the end.
    EXPECT_EQ(lines.size(), 3 + TThreePageReport::RowCount + 3 + 1);
    // The list is searched for a whole line, so this also shows that the row has these two fields
    // and nothing more.
    EXPECT_TRUE(lines.contains("Колыбельная;Исполнитель 5"));
    EXPECT_EQ(lines.at(0), QString("\uFEFFЭфирная справка;Страница 1 из 3"));
}

TEST_F(ReportExportTest, TextHasColumnsPageBreaksAndCrLf)
{
    TfrxSimpleTextExport text;
    text.FileName = Dir.filePath("report.txt");
    // Page numbers count from 1 here, so pages[0] below is the report's page 2.
    text.PageNumbers = "2-3";
    ASSERT_TRUE(text.Export(Pages()));
    const QByteArray bytes = testutil::ReadBytes(text.FileName);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // The first three bytes are the UTF-8 mark. The form feed stands between pages, not after
    // each, so two pages must split into exactly two parts.
    const QStringList pages = QString::fromUtf8(bytes.mid(3)).split(u'\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].trimmed().startsWith("Эфирная справка"))
        << pages[0].left(80).toStdString();
    EXPECT_TRUE(pages[0].contains("Страница 2 из 3"));
    EXPECT_TRUE(pages[1].contains("Колыбельная"));
    // The artist column starts at the same place on every row.
    const QStringList lines = pages[0].split("\r\n");
    const qsizetype column = lines.at(1).indexOf("Исполнитель");
    // Besides asking for a real indent, this rules out -1. Without it, two rows that both lack the
    // artist would compare as equal.
    EXPECT_GT(column, 20);
    EXPECT_EQ(lines.at(2).indexOf("Исполнитель"), column);
}

TEST_F(ReportExportTest, HTMLIsValidAndKeepsPagesApart)
{
    for (const bool embed : {true, false}) {
        SCOPED_TRACE(embed);
        TfrxHTMLExport html;
        html.FileName = Dir.filePath(embed ? "inline.html" : "beside.html");
        html.EmbedPictures = embed;
        html.Title = "Эфирная справка";
        ASSERT_TRUE(html.Export(Pages()));
        int exitCode = 0;
        QString errors;
        // Passing the exit code keeps RunReader from judging it. Anything on standard error fails
        // the test as well, even when the exit code is 0.
        RunReader("xmllint", {"--html", "--noout", html.FileName}, &exitCode, &errors);
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        // The string value of the body joins its text without tags, so the title in the head
        // cannot satisfy these checks.
        const QString visible =
            RunReader("xmllint", {"--html", "--xpath", "string(//body)", html.FileName});
        EXPECT_TRUE(visible.contains("Колыбельная"));
        EXPECT_TRUE(visible.contains("Страница 3 из 3"));
        EXPECT_EQ(RunReader("xmllint",
                            {"--html", "--xpath", "count(//div[@class='page'])", html.FileName})
                      .trimmed(),
                  "3");
        const QString source =
            RunReader("xmllint", {"--html", "--xpath", "string((//img)[1]/@src)", html.FileName})
                .trimmed();
        if (embed) {
            EXPECT_TRUE(source.startsWith("data:image/png;base64,"));
            EXPECT_FALSE(QFileInfo::exists(Dir.filePath("inline_files")));
        } else {
            // The link is relative and takes its folder from the page's own name: beside.html
            // gives beside_files. The size check below can therefore resolve it against Dir.
            EXPECT_EQ(source, "beside_files/picture1.png");
            // One picture file however many pages show it.
            EXPECT_EQ(FilesIn(Dir.filePath("beside_files")), QStringList{"picture1.png"});
            EXPECT_EQ(QImage(Dir.filePath(source)).size(), QSize(24, 16));
        }
    }
}

// Blank rows and columns at the picture's edges: crop must leave none.
bool EdgeIsBlank(const QImage &Image, bool Row, int Index)
{
    // With Row set, Index is a y and the walk goes along the width; otherwise Index is an x and
    // the walk goes down the height. A null image has no pixels to visit and counts as blank.
    const int count = Row ? Image.width() : Image.height();
    for (int i = 0; i < count; ++i) {
        const QColor pixel = Row ? Image.pixelColor(i, Index) : Image.pixelColor(Index, i);
        // JPEG leaves some noise around white.
        if (pixel.lightness() < 235)
            return false;
    }
    return true;
}

TEST_F(ReportExportTest, PicturesReadBackAtTheirResolution)
{
    const struct
    {
        TfrxExportFormat Format;
        QByteArray ReaderFormat;
    } cases[] = {{TfrxExportFormat::efJPEG, "jpeg"},
                 {TfrxExportFormat::efBMP, "bmp"},
                 {TfrxExportFormat::efTIFF, "tiff"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ReaderFormat.toStdString());
        TfrxImageExport image(c.Format);
        image.FileName = Dir.filePath("page" + image.DefaultExt());
        image.PageNumbers = "1";
        ASSERT_TRUE(image.Export(Pages()));
        QImageReader reader(image.FileName);
        // A4 is 210 by 297 mm: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5, which round
        // to 794 and 1123.
        EXPECT_EQ(reader.format(), c.ReaderFormat);
        // A4 at 96 dpi.
        EXPECT_EQ(reader.size(), QSize(794, 1123));

        // The same exporter is used again, so PageNumbers is still "1" and cropping is the only
        // setting that changes.
        image.FileName = Dir.filePath("cropped" + image.DefaultExt());
        image.CropImages = true;
        ASSERT_TRUE(image.Export(Pages()));
        const QImage cropped(image.FileName);
        ASSERT_FALSE(cropped.isNull());
        // More than 60 pixels must go in each direction, so trimming a thin rim is not enough. The
        // four edge checks then fail if even one blank row or column is left on any side.
        EXPECT_LT(cropped.width(), 794 - 60);
        EXPECT_LT(cropped.height(), 1123 - 60);
        EXPECT_FALSE(EdgeIsBlank(cropped, true, 0));
        EXPECT_FALSE(EdgeIsBlank(cropped, true, cropped.height() - 1));
        EXPECT_FALSE(EdgeIsBlank(cropped, false, 0));
        EXPECT_FALSE(EdgeIsBlank(cropped, false, cropped.width() - 1));
    }
}

TEST_F(ReportExportTest, PicturesOfSeveralPages)
{
    TfrxImageExport bmp(TfrxExportFormat::efBMP);
    bmp.Resolution = 48;
    bmp.FileName = Dir.filePath("all.bmp");
    ASSERT_TRUE(bmp.Export(Pages()));
    // One below the other, at half the size.
    EXPECT_EQ(QImageReader(bmp.FileName).size(), QSize(397, 3 * 561));

    bmp.SeparateFiles = true;
    bmp.PageNumbers = "2-";
    bmp.FileName = Dir.filePath("sep/page.bmp");
    ASSERT_TRUE(bmp.Export(Pages()));
    // Files are numbered by the page's place in the report, not by a running count, so "2-" starts
    // at page.2. The folder did not exist before, so the export has to create it.
    EXPECT_EQ(FilesIn(Dir.filePath("sep")), (QStringList{"page.2.bmp", "page.3.bmp"}));
    EXPECT_EQ(QImageReader(Dir.filePath("sep/page.3.bmp")).size(), QSize(397, 561));
}

TEST_F(ReportExportTest, ODTHasOneTablePerBandPrint)
{
    TfrxODTExport odt;
    odt.FileName = Dir.filePath("report.odt");
    ASSERT_TRUE(odt.Export(Pages()));
    const QString text = RunReader("odt2txt", {"--encoding=UTF-8", odt.FileName});
    EXPECT_TRUE(text.contains("Эфирная справка")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("Колыбельная"));
    EXPECT_TRUE(text.contains("Тираж: 49"));
    // The second search starts at the title, so it finds a later place or gives -1. The comparison
    // thus fails when no artist follows the title.
    const qsizetype title = text.indexOf("Колыбельная");
    EXPECT_LT(title, text.indexOf("Исполнитель 5", title));
}

TEST_F(ReportExportTest, PDFThroughTheCommonInterface)
{
    auto pdf = TfrxExports::Create(TfrxExportFormat::efPDF);
    pdf->FileName = Dir.filePath("two.pdf");
    pdf->PageNumbers = "1,3";
    ASSERT_TRUE(pdf->Export(Pages()));
    // The "-" sends the text to standard output, which is where RunReader picks it up.
    const QString text = RunReader("pdftotext", {pdf->FileName, "-"});
    // The total stays that of the whole report, 3, although two pages are exported.
    EXPECT_TRUE(text.contains("Страница 1 из 3"));
    EXPECT_FALSE(text.contains("Страница 2 из 3"));
    EXPECT_TRUE(text.contains("Колыбельная"));
}

TEST(ReportExportPages, PageNumbers)
{
    TEnglishMessages messages;
    // Input counts from 1 and the result from 0, for a report of 5 pages. Empty text means every
    // page, and an open or too long range stops at the last one: "3-9" gives 2, 3, 4. The order is
    // kept as typed and a repeated page stays at its first place, so "2,2,1-2" gives 1, 0.
    const struct
    {
        const char *Text;
        std::vector<int> Pages;
    } good[] = {{"", {0, 1, 2, 3, 4}}, {"2", {1}},         {" 1 , 3-4 ", {0, 2, 3}},
                {"4-", {3, 4}},        {"3-9", {2, 3, 4}}, {"2,2,1-2", {1, 0}},
                {"5,1", {4, 0}}};
    for (const auto &c : good)
        EXPECT_EQ(TfrxCustomExport::ParsePageNumbers(c.Text, 5), c.Pages) << c.Text;
    // A range is cut only at its end: "7-9" starts past page 5 and is refused, as is the single
    // page 6. Reversed ranges, a missing start and empty parts are errors too.
    for (const char *bad : {"0", "6", "3-2", "a", "1;2", "-3", "1,,2", "7-9"})
        EXPECT_THROW(TfrxCustomExport::ParsePageNumbers(bad, 5), EReportError) << bad;
    // With no pages there is nothing to choose, so even the empty text raises.
    EXPECT_THROW(TfrxCustomExport::ParsePageNumbers("", 0), EReportError);
}

// Nothing half-written: an unwritable target raises, a cancel or a refused
// overwrite leaves the old file.
TEST_F(ReportExportTest, FailuresLeaveNothingBehind)
{
    for (const TfrxExportFormat format : TfrxExports::Formats()) {
        auto out = TfrxExports::Create(format);
        SCOPED_TRACE(out->FormatName().toStdString());
        // A file stands where the folder should be.
        testutil::WriteBytes(Dir.filePath("blocker"), "x");
        out->FileName = Dir.filePath("blocker/out" + out->DefaultExt());
        EXPECT_THROW(out->Export(Pages()), EFileError);

        out->FileName = Dir.filePath("cancelled" + out->DefaultExt());
        int calls = 0;
        // Done counts finished pages from 1. The first call gets 1 and goes on, the second gets 2
        // and returns false, so the third page never reports and calls ends at 2.
        out->OnProgress = [&calls](int Done, int Total) {
            EXPECT_EQ(Total, 3);
            ++calls;
            return Done < 2;
        };
        EXPECT_FALSE(out->Export(Pages()));
        EXPECT_EQ(calls, 2);
        // The handler would cancel the later exports of the same object as well.
        out->OnProgress = nullptr;

        out->FileName = Dir.filePath("kept" + out->DefaultExt());
        testutil::WriteBytes(out->FileName, "old");
        out->OverwritePrompt = true;
        out->OnOverwrite = [](const QString &) { return false; };
        EXPECT_FALSE(out->Export(Pages()));
        EXPECT_EQ(testutil::ReadBytes(out->FileName), "old");
        // The refusing handler is still set, so this export succeeds only if it is not asked when
        // the prompt is off.
        out->OverwritePrompt = false;
        EXPECT_TRUE(out->Export(Pages()));
        EXPECT_NE(testutil::ReadBytes(out->FileName), "old");
    }
    QStringList expected{"blocker"};
    for (const TfrxExportFormat format : TfrxExports::Formats())
        expected << "kept" + TfrxExports::Create(format)->DefaultExt();
    expected.sort();
    // The whole folder is compared, so a cancelled or temporary file of any format fails the test.
    // This needs each format to have an extension of its own, as two sharing one would put the
    // same name in the list twice.
    EXPECT_EQ(FilesIn(Dir.path()), expected);
}

TEST_F(ReportExportTest, SettingsRoundTrip)
{
    TIniFile32Common ini;
    TfrxImageExport jpeg(TfrxExportFormat::efJPEG);
    jpeg.DefaultPath = "/srv/Отчёты";
    jpeg.JPEGQuality = 55;
    jpeg.Resolution = 150;
    jpeg.SeparateFiles = true;
    jpeg.CropImages = true;
    jpeg.SaveSettings(ini);
    TfrxCSVExport csv;
    csv.Separator = ",";
    csv.SaveSettings(ini);

    // A fresh object starts from the defaults, so the values checked below can only have come from
    // the settings.
    TfrxImageExport read(TfrxExportFormat::efJPEG);
    read.LoadSettings(ini);
    EXPECT_EQ(read.DefaultPath, "/srv/Отчёты");
    EXPECT_EQ(read.JPEGQuality, 55);
    EXPECT_EQ(read.Resolution, 150);
    EXPECT_TRUE(read.SeparateFiles);
    EXPECT_TRUE(read.CropImages);
    TfrxCSVExport readCsv;
    readCsv.LoadSettings(ini);
    EXPECT_EQ(readCsv.Separator, ",");
    // Another format's section is its own.
    TfrxImageExport bmp(TfrxExportFormat::efBMP);
    // This is the same class as the JPEG exporter, set to another format. The quality stays at its
    // default 90, not the saved 55, so the section must depend on the format.
    bmp.LoadSettings(ini);
    EXPECT_EQ(bmp.JPEGQuality, 90);
    EXPECT_TRUE(bmp.DefaultPath.isEmpty());
}

TEST_F(ReportExportTest, PreviewPictureIsTheCroppedFirstPage)
{
    const QString file = Dir.filePath("Report_Air.jpg");
    testutil::WriteBytes(file, "an older picture");
    int progress = 0;
    ASSERT_TRUE(TfrxExports::SavePreviewPicture(Pages(), file, [&](int Done, int Total) {
        // Both numbers are packed into one: 1 * 100 + 1 = 101 means that the last call reported
        // page 1 of 1, not of the report's 3.
        progress = Done * 100 + Total;
        return true;
    }));
    EXPECT_EQ(progress, 101);
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    // 96 dots per inch is 96 / 0.0254 = 3779.5 dots per metre, and the tolerance allows for
    // rounding either way.
    EXPECT_NEAR(image.dotsPerMeterX(), 3780, 1);
    EXPECT_FALSE(EdgeIsBlank(image, true, 0));
    EXPECT_FALSE(EdgeIsBlank(image, false, image.width() - 1));
    // Page 1 only: exactly as tall as the page's content.
    TfrxImageExport same(TfrxExportFormat::efBMP);
    same.CropImages = true;
    // RenderPage counts pages from 0, unlike PageNumbers, and gives the image without writing a
    // file.
    EXPECT_EQ(image.size(), same.RenderPage(Pages(), 0).size());

    // A report without pages is answered with false, not an exception, and no file is created.
    TfrxPreparedReport empty;
    EXPECT_FALSE(TfrxExports::SavePreviewPicture(empty, Dir.filePath("none.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("none.jpg")));
}

} // namespace

namespace {

// A picture file that is missing or holds no image draws nothing anywhere.
TEST(ReportPictureExport, FilesThatAreNoPicturesDrawNothing)
{
    TEnglishMessages messages;
    QTemporaryDir dir;
    // The name says PNG but the content is plain text, so the file must be judged by whether it
    // decodes.
    testutil::WriteBytes(dir.filePath("notes.png"), "these are notes, not a picture");
    const QString layout = dir.filePath("Report_Logo.fr3");
    testutil::WriteBytes(layout,
                         Layout(Band("TfrxReportTitle", "Title", 0, 40,
                                     R"(<TfrxPictureView Name="Text" Left="0" Top="0" Width="40" )"
                                     R"(Height="40" FileLink="notes.png"/>)"
                                     R"(<TfrxPictureView Name="Gone" Left="50" Top="0" Width="40" )"
                                     R"(Height="40" FileLink="gone.png"/>)")));
    TfrxReport report;
    ASSERT_TRUE(report.LoadFromFile(layout));
    ASSERT_TRUE(report.PrepareReport());
    TfrxHTMLExport html;
    html.FileName = dir.filePath("logo.html");
    ASSERT_TRUE(html.Export(report.PreviewPages()));
    EXPECT_FALSE(testutil::ReadBytes(html.FileName).contains("<img"));
    TfrxImageExport bmp(TfrxExportFormat::efBMP);
    const QImage page = bmp.RenderPage(report.PreviewPages(), 0);
    // The 10 mm margins are about 38 pixels, which puts the two pictures at 38 to 78 and 88 to 128
    // across, and 38 to 78 down. The scan covers both with a rim around them, so a frame or a
    // placeholder would show as well.
    for (int y = 30; y < 90; y += 3)
        for (int x = 30; x < 140; x += 3)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

} // namespace
