// The spreadsheet, RTF and GIF exports and the document information, each
// read back by an independent reader: Python's xml and zipfile, unrtf,
// pdfinfo and Qt's picture readers.
#include "ThreePageReport.h"

#include "core/File_Functions.h"
#include "core/IniFiles32.h"
#include "platform/report/PDFExport.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExportWidgets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace reporttest;

namespace {

QStringList FilesIn(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

// Prints each worksheet as "#sheet" and each row as its cells, "type:text",
// with the column number where a cell skips columns.
const char *const ReadWorkbook = R"(
import sys, xml.etree.ElementTree as ET
ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet'}
root = ET.parse(sys.argv[1]).getroot()
q = '{urn:schemas-microsoft-com:office:spreadsheet}'
for sheet in root.findall('ss:Worksheet', ns):
    print('#' + sheet.get(q + 'Name'))
    for row in sheet.findall('ss:Table/ss:Row', ns):
        cells = []
        for cell in row.findall('ss:Cell', ns):
            data = cell.find('ss:Data', ns)
            at = cell.get(q + 'Index')
            cells.append(('@' + at if at else '') + data.get(q + 'Type') + ':' + (data.text or ''))
        print('|'.join(cells))
)";

// The first entry's name and compression, then each row of content.xml.
const char *const ReadOds = R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
first = z.infolist()[0]
print(first.filename, first.compress_type, z.read('mimetype').decode())
t = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
o = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
x = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
root = ET.fromstring(z.read('content.xml'))
for row in root.iter(t + 'table-row'):
    cells = []
    for cell in row.findall(t + 'table-cell'):
        kind = cell.get(o + 'value-type')
        if kind is None:
            cells.append('skip' + cell.get(t + 'number-columns-repeated', '1'))
        elif kind == 'float':
            cells.append('float:' + cell.get(o + 'value'))
        else:
            cells.append('string:' + '/'.join(p.text or '' for p in cell.findall(x + 'p')))
    print('|'.join(cells))
)";

// A small list with numbers, texts that only look like numbers, and a gap
// between columns on the summary row.
class TNumberReport
{
public:
    TfrxReport Report;

    TNumberReport()
        : FRows("Spot", {"Client", "Amount"},
                QList<QVariantList>{{"Радио «Волна»", "12"},
                                    {"007", "1234,5"},
                                    {"Утро", "-3.25"},
                                    {"00:02:15", "1e3"}})
    {
        Report.EnabledDataSets().Add(&FRows);
        Report.LoadFromBytes(
            Layout(Band("TfrxReportTitle", "Title", 0, 20, Memo("Head", 0, 0, 300, 20, "Клиенты")) +
                   Band("TfrxMasterData", "Data", 30, 20,
                        Memo("A", 200, 0, 100, 20, "[Spot.\"Amount\"]", R"(HAlign="haRight")") +
                            Memo("C", 0, 0, 200, 20, "[Spot.\"Client\"]",
                                 R"(Font.Style="1" Fill.BackColor="15790320")"),
                        R"(DataSetName="Spot")") +
                   Band("TfrxReportSummary", "Sum", 60, 20, Memo("Total", 200, 0, 100, 20, "42"))));
        Report.PrepareReport();
    }

private:
    TTableDataSet FRows;
};

class ReportExportFormatsTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
};

TEST_F(ReportExportFormatsTest, XMLWorkbookTypesCellsAndPlacesColumns)
{
    TNumberReport numbers;
    TfrxXMLExport xml;
    xml.FileName = Dir.filePath("spots.xml");
    ASSERT_TRUE(xml.Export(numbers.Report.PreviewPages()));
    const QStringList lines =
        RunReader("python3", {"-c", ReadWorkbook, xml.FileName}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"#1", "String:Клиенты", "String:Радио «Волна»|Number:12",
                                  "String:007|Number:1234.5", "String:Утро|Number:-3.25",
                                  "String:00:02:15|String:1e3", "@2Number:42"}));
    // Styles carry the font, the fill and the alignment; two columns of 150 and 75 points.
    const QString text = QString::fromUtf8(testutil::ReadBytes(xml.FileName));
    EXPECT_TRUE(text.contains(R"(ss:Bold="1")"));
    EXPECT_TRUE(text.contains(R"(<Interior ss:Color="#f0f0f0" ss:Pattern="Solid"/>)"));
    EXPECT_TRUE(text.contains(R"(ss:Horizontal="Right")"));
    EXPECT_TRUE(text.contains(R"(<Column ss:Width="150.00"/>)"));
    EXPECT_TRUE(text.contains(R"(<Column ss:Width="75.00"/>)"));
}

TEST_F(ReportExportFormatsTest, XMLPagesAsOneSheetOrSheetsOfTheirOwn)
{
    TThreePageReport three;
    TfrxXMLExport xml;
    xml.FileName = Dir.filePath("all.xml");
    xml.Title = "Эфирная справка";
    xml.Author = "Радио «Волна»";
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate);
        xml.SeparateSheets = separate;
        ASSERT_TRUE(xml.Export(three.Report.PreviewPages()));
        const QStringList lines = RunReader("python3", {"-c", ReadWorkbook, xml.FileName})
                                      .split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QRegularExpression("^#")),
                  separate ? QStringList({"#1", "#2", "#3"}) : QStringList({"#1"}));
        // Headers, rows and footers of every page.
        EXPECT_EQ(lines.size(), (separate ? 3 : 1) + 3 + TThreePageReport::RowCount + 3);
        // The artist column is the third: the title memo's edge makes the second.
        EXPECT_TRUE(lines.contains("@2String:Эфирная справка|String:Страница 1 из 3"));
        EXPECT_TRUE(lines.contains("String:Песня 1|@3String:Исполнитель 1"));
        EXPECT_TRUE(lines.contains("String:Песня 120|@3String:Исполнитель 1"));
    }
    const QString text = QString::fromUtf8(testutil::ReadBytes(xml.FileName));
    EXPECT_TRUE(text.contains("<Title>Эфирная справка</Title><Author>Радио «Волна»</Author>"));
}

TEST_F(ReportExportFormatsTest, ODSIsAZipWithMimetypeFirstAndNumbers)
{
    TNumberReport numbers;
    TfrxODSExport ods;
    ods.FileName = Dir.filePath("spots.ods");
    ods.Title = "Клиенты: [утро]";
    ASSERT_TRUE(ods.Export(numbers.Report.PreviewPages()));
    const QStringList lines =
        RunReader("python3", {"-c", ReadOds, ods.FileName}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"mimetype 0 application/vnd.oasis.opendocument.spreadsheet",
                                  "string:Клиенты", "string:Радио «Волна»|float:12",
                                  "string:007|float:1234.5", "string:Утро|float:-3.25",
                                  "string:00:02:15|string:1e3", "skip1|float:42"}));
    // The sheet's name loses what spreadsheets refuse in names.
    const QString content =
        RunReader("python3", {"-c",
                              "import sys,zipfile; print(zipfile.ZipFile(sys.argv[1])"
                              ".read('content.xml').decode())",
                              ods.FileName});
    EXPECT_TRUE(content.contains(R"(table:name="Клиенты утро")"))
        << content.left(2000).toStdString();
}

TEST_F(ReportExportFormatsTest, ODSAndRTFHoldFirstAndLastRows)
{
    TThreePageReport three;
    TfrxODSExport ods;
    ods.FileName = Dir.filePath("all.ods");
    ASSERT_TRUE(ods.Export(three.Report.PreviewPages()));
    const QStringList rows =
        RunReader("python3", {"-c", ReadOds, ods.FileName}).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(rows.contains("string:Песня 1|skip1|string:Исполнитель 1"));
    EXPECT_TRUE(rows.contains("string:Песня 120|skip1|string:Исполнитель 1"));

    TfrxRTFExport rtf;
    rtf.FileName = Dir.filePath("all.rtf");
    rtf.Title = "Эфирная справка";
    ASSERT_TRUE(rtf.Export(three.Report.PreviewPages()));
    const QByteArray bytes = testutil::ReadBytes(rtf.FileName);
    EXPECT_TRUE(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    // One section per page, each of A4 size without margins.
    EXPECT_EQ(bytes.count("\\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn0"), 3);
    EXPECT_EQ(bytes.count("\\sect\\sectd"), 2);
    // unrtf's text output turns every letter outside Latin-1 into "?"; its HTML
    // keeps them, and breaks the line where a paragraph's alignment starts.
    QTextDocument document;
    document.setHtml(RunReader("unrtf", {"--html", rtf.FileName}));
    const QString text =
        document.toPlainText().replace(QChar::ObjectReplacementCharacter, u' ').simplified();
    for (const char *expected : {"Эфирная справка", "Песня 1", "Песня 120", "Колыбельная"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    for (const char *expected : {"Страница ?3 из 3", "Тираж ?: 49"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected;
    // Page 3's rows follow page 1's title.
    EXPECT_LT(text.indexOf("Песня 1 "), text.indexOf("Колыбельная"));
}

TEST_F(ReportExportFormatsTest, RTFPlacesFramesWithFontsAndColours)
{
    TNumberReport numbers;
    TfrxRTFExport rtf;
    rtf.FileName = Dir.filePath("spots.rtf");
    ASSERT_TRUE(rtf.Export(numbers.Report.PreviewPages()));
    const QByteArray bytes = testutil::ReadBytes(rtf.FileName);
    // The page's margin of 10 mm is 567 twips; the amount column stands 200 px (3000 twips) right.
    EXPECT_TRUE(bytes.contains("\\posx567\\posy567\\absw4500\\absh-300"));
    EXPECT_TRUE(bytes.contains("\\posx3567\\posy"));
    EXPECT_TRUE(bytes.contains("\\qr"));
    EXPECT_TRUE(bytes.contains("\\red240\\green240\\blue240;"));
    // Cyrillic as Unicode escapes with the code page's byte: "К" is U+041A, 1050, and 0xCA.
    EXPECT_TRUE(bytes.contains("\\u1050\\'ca"));
    // Quotes stand in the code page too, outside its letters.
    EXPECT_TRUE(bytes.contains("\\u171\\'ab"));
    EXPECT_TRUE(bytes.contains("\\b "));
}

// The GIF of a page shows what the BMP of the same page shows.
TEST_F(ReportExportFormatsTest, GIFPixelsMatchTheBMP)
{
    TThreePageReport three;
    TfrxImageExport gif(TfrxExportFormat::efGIF), bmp(TfrxExportFormat::efBMP);
    gif.FileName = Dir.filePath("page.gif");
    bmp.FileName = Dir.filePath("page.bmp");
    gif.PageNumbers = bmp.PageNumbers = "1";
    ASSERT_TRUE(gif.Export(three.Report.PreviewPages()));
    ASSERT_TRUE(bmp.Export(three.Report.PreviewPages()));
    QImageReader reader(gif.FileName);
    EXPECT_EQ(reader.format(), "gif");
    const QImage fromGif = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage fromBmp = QImage(bmp.FileName).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(fromGif.size(), fromBmp.size());
    qint64 difference = 0;
    int far = 0;
    for (int y = 0; y < fromGif.height(); ++y)
        for (int x = 0; x < fromGif.width(); ++x) {
            const QRgb a = fromGif.pixel(x, y), b = fromBmp.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
            difference += d;
            far += d > 60;
        }
    EXPECT_LT(double(difference) / (fromGif.width() * fromGif.height()), 0.5);
    EXPECT_LT(far, 200);
    // The red logo keeps its colour.
    EXPECT_EQ(fromGif.pixelColor(50, 50).red() / 8, fromBmp.pixelColor(50, 50).red() / 8);
}

// Pages stacked in one picture: every format holds each page at its place,
// as the page's own picture shows it.
TEST_F(ReportExportFormatsTest, StackedPicturesHoldEveryPageInPlace)
{
    TThreePageReport three;
    const struct
    {
        TfrxExportFormat Format;
        int Tolerance;
    } cases[] = {{TfrxExportFormat::efBMP, 0},
                 {TfrxExportFormat::efTIFF, 0},
                 {TfrxExportFormat::efGIF, 80},
                 {TfrxExportFormat::efJPEG, 120}};
    for (const auto &c : cases) {
        TfrxImageExport image(c.Format);
        SCOPED_TRACE(image.FormatName().toStdString());
        image.Resolution = 48;
        image.FileName = Dir.filePath("stack" + image.DefaultExt());
        ASSERT_TRUE(image.Export(three.Report.PreviewPages()));
        // A GIF holds each page as an image of its own at its place: the last
        // one read shows them all.
        QImageReader reader(image.FileName);
        QImage all;
        for (int frame = std::max(1, reader.imageCount()); frame > 0; --frame)
            all = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(all.size(), QSize(397, 3 * 561));
        for (int page = 0; page < 3; ++page) {
            const QImage alone = image.RenderPage(three.Report.PreviewPages(), page);
            int differing = 0;
            for (int y = 0; y < alone.height(); y += 2)
                for (int x = 0; x < alone.width(); x += 2) {
                    const QRgb a = all.pixel(x, page * 561 + y), b = alone.pixel(x, y);
                    differing += std::abs(qGray(a) - qGray(b)) > 64;
                }
            EXPECT_LE(differing, c.Tolerance) << "page " << page + 1;
        }
    }
}

// A picture one format cannot hold: the export says so before anything is
// rendered or written; the runner offers separate files.
TEST_F(ReportExportFormatsTest, PicturesPastTheFormatsLimit)
{
    // Fourteen pages 5 m tall at 24 dpi: 66,136 pixels in one picture.
    TfrxPreparedReport tall;
    for (int i = 0; i < 14; ++i)
        tall.AddPage(210, 5000, false);
    for (const TfrxExportFormat format : {TfrxExportFormat::efJPEG, TfrxExportFormat::efGIF}) {
        TfrxImageExport image(format);
        SCOPED_TRACE(image.FormatName().toStdString());
        image.Resolution = 24;
        image.FileName = Dir.filePath("tall" + image.DefaultExt());
        const QString problem =
            image.OnePictureProblem(tall, TfrxCustomExport::ParsePageNumbers("", 14));
        EXPECT_TRUE(problem.contains("66136")) << problem.toStdString();
        try {
            image.Export(tall);
            ADD_FAILURE() << "no error";
        } catch (const EReportError &error) {
            EXPECT_EQ(error.Message(), problem);
        }
        image.PageNumbers = "1-13";
        EXPECT_TRUE(image.OnePictureProblem(tall, TfrxCustomExport::ParsePageNumbers("1-13", 14))
                        .isEmpty());
    }
    // BMP and TIFF keep 32-bit offsets: 11 A4 pages at 1200 dpi pass 4 GB.
    TfrxPreparedReport large;
    for (int i = 0; i < 11; ++i)
        large.AddPage(210, 297, false);
    for (const TfrxExportFormat format : {TfrxExportFormat::efBMP, TfrxExportFormat::efTIFF}) {
        TfrxImageExport image(format);
        image.Resolution = 1200;
        image.FileName = Dir.filePath("large" + image.DefaultExt());
        EXPECT_THROW(image.Export(large), EReportError);
    }
    EXPECT_TRUE(FilesIn(Dir.path()).isEmpty());

    // From a window: declining writes nothing, accepting writes every page apart.
    TfrxReport owner;
    owner.PreviewPages().Append(std::move(tall));
    TfrxImageExport jpeg(TfrxExportFormat::efJPEG);
    jpeg.Resolution = 24;
    jpeg.ShowDialog = false;
    jpeg.ShowProgress = false;
    jpeg.FileName = Dir.filePath("out/tall.jpg");
    TfrxExportRunner runner(nullptr, owner);
    QString asked;
    runner.OnAskSeparateFiles = [&asked](const QString &Problem) {
        asked = Problem;
        return false;
    };
    EXPECT_FALSE(runner.Run(jpeg, 0));
    EXPECT_TRUE(asked.contains("65500"));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("out")));
    runner.OnAskSeparateFiles = [](const QString &) { return true; };
    EXPECT_TRUE(runner.Run(jpeg, 0));
    EXPECT_EQ(FilesIn(Dir.filePath("out")).size(), 14);
    EXPECT_EQ(QImageReader(Dir.filePath("out/tall.14.jpg")).size(), QSize(198, 4724));
}

TEST_F(ReportExportFormatsTest, HTMLFontSizesInPoints)
{
    TThreePageReport three;
    TfrxHTMLExport html;
    html.FileName = Dir.filePath("report.html");
    ASSERT_TRUE(html.Export(three.Report.PreviewPages()));
    const QString text = QString::fromUtf8(testutil::ReadBytes(html.FileName));
    // The title's 16 pixels are 12 points; the rows' 13 pixels are 9.75.
    EXPECT_TRUE(text.contains("font-size:12.0pt")) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains("font-size:9.8pt"));
    EXPECT_FALSE(text.contains("font-size:-"));
}

TEST_F(ReportExportFormatsTest, PDFCarriesItsDocumentInformation)
{
    TThreePageReport three;
    three.Report.Title = "Эфирная справка";
    three.Report.Author = "Радио «Волна»";
    auto pdf = TfrxExports::Create(TfrxExportFormat::efPDF);
    pdf->ShowDialog = false;
    pdf->ShowProgress = false;
    pdf->FileName = Dir.filePath("report.pdf");
    // Through the runner, as the preview exports: it takes the report's name and author.
    TfrxExportRunner runner(nullptr, three.Report);
    ASSERT_TRUE(runner.Run(*pdf, 0));
    const QString info = RunReader("pdfinfo", {pdf->FileName});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Эфирная справка\n)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Author:\s+Радио «Волна»\n)")));
    EXPECT_TRUE(info.contains(QRegularExpression(
        "Creator:\\s+Tallyvox Pro " + QRegularExpression::escape(TFileUtil::ExeVersion()) + "\n")));
    EXPECT_TRUE(info.contains(QRegularExpression(R"(CreationDate:\s+\S.*20\d\d)")));
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+3\n)")));
    // The update after the writer's file leaves the file whole for strict readers.
    int exitCode = 0;
    QString errors;
    const QString text = RunReader("pdftotext", {pdf->FileName, "-"}, &exitCode, &errors);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(text.contains("Страница 3 из 3"));
}

} // namespace

namespace {

TEST(ReportXMLExport, OpensWhenAskedAndKeepsItsOptions)
{
    TEnglishMessages messages;
    QTemporaryDir dir;
    TThreePageReport three;
    three.Report.IniFile = dir.filePath("FastReport.ini");
    TfrxXMLExport xml;
    xml.FileName = dir.filePath("report.xml");
    xml.ShowDialog = false;
    xml.ShowProgress = false;
    TfrxExportRunner runner(nullptr, three.Report);
    QStringList opened;
    runner.OnOpenFile = [&opened](const QString &FileName) {
        opened << FileName;
        return true;
    };
    ASSERT_TRUE(runner.Run(xml, 0));
    EXPECT_TRUE(opened.isEmpty());
    // The settings file has the last options; the dialog (here its stand-in) changes them.
    xml.OverwritePrompt = false;
    xml.ShowDialog = true;
    runner.OnDialog = [](TfrxCustomExport &Export) {
        auto &options = dynamic_cast<TfrxXMLExport &>(Export);
        EXPECT_FALSE(options.OpenAfterExport);
        options.OpenAfterExport = true;
        options.SeparateSheets = true;
        return true;
    };
    ASSERT_TRUE(runner.Run(xml, 0));
    EXPECT_EQ(opened, QStringList{xml.FileName});

    TfrxXMLExport read;
    read.LoadSettings(TIniFile32Common(three.Report.IniFile));
    EXPECT_TRUE(read.OpenAfterExport);
    EXPECT_TRUE(read.SeparateSheets);
    EXPECT_EQ(read.DefaultPath, dir.path());
}

} // namespace
