// A list report of 3 (and, run by a script, of 480) pages exported to every
// format, each file read back by a reader of its own (pdftotext, Python's
// csv, html, zipfile and xml, unrtf, Qt's picture readers): the first and
// the last row are there, spreadsheets hold numbers as numbers, the Cyrillic
// title survives. Each format is exported once per report.
#include "ReportFixture.h"

#include "platform/report/ReportExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextDocument>

#include <map>

using namespace reporttest;

namespace {

constexpr int RowsPerPage = 56;
const QString Title = QStringLiteral("Эфирная справка");

// Rows made on request: 26,880 of them cost no memory of their own.
class TListRows : public TfrxUserDataSet
{
public:
    explicit TListRows(int Count)
    {
        SetUserName("File");
        Fields = QStringList{"No", "Title", "Artist", "Amount"};
        OnCheckEOF = [this, Count](bool &Eof) { Eof = RecNo() >= Count; };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            const int no = RecNo() + 1;
            const QVariant values[] = {no, QString("Песня %1 «Звезда»").arg(no),
                                       QString("Исполнитель %1").arg(no % 17), no * 3};
            Value = values[Fields.indexOf(Field)];
        };
    }
};

// A page header with the title and 56 rows of four columns on each A4 page.
class TListReport
{
public:
    TListRows Rows;
    TfrxReport Report;

    explicit TListReport(int Pages) : Rows(Pages * RowsPerPage)
    {
        QString row;
        const char *fields[] = {"No", "Title", "Artist", "Amount"};
        const double lefts[] = {0, 70, 330, 560}, widths[] = {70, 260, 230, 158};
        for (int c = 0; c < 4; ++c)
            row += Memo(QString("M%1").arg(c), lefts[c], 0, widths[c], 18,
                        QString("[File.\"%1\"]").arg(fields[c]), R"(Frame.Typ="8")");
        Report.EnabledDataSets().Add(&Rows);
        Report.LoadFromBytes(
            Layout(Band("TfrxPageHeader", "Header", 0, 30,
                        Memo("H", 0, 0, 718, 30, Title + ", страница [Page#]",
                             R"(Font.Height="-16" Font.Style="1")")) +
                   Band("TfrxMasterData", "Data", 50, 18, row, R"(DataSetName="File")")));
        Report.PrepareReport();
    }
};

// Prints each file (arguments: kind, file, kind, file...) after a line
// "#<kind>" as lines: rows of cells "type:text" joined by "|" for
// spreadsheets, fields joined by "|" for CSV, paragraphs or text otherwise.
// One run reads them all: starting Python is the slow part.
const char *const Reader = R"(
import sys, csv, zipfile, html.parser, xml.etree.ElementTree as ET
def ods(name):
    t = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
    o = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
    x = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
    root = ET.fromstring(zipfile.ZipFile(name).read('content.xml'))
    for row in root.iter(t + 'table-row'):
        cells = []
        for cell in row.findall(t + 'table-cell'):
            kind = cell.get(o + 'value-type')
            if kind == 'float':
                cells.append('float:' + cell.get(o + 'value'))
            elif kind is not None:
                cells.append(kind + ':' + '/'.join(p.text or '' for p in cell.findall(x + 'p')))
        print('|'.join(cells))
def workbook(name):
    q = '{urn:schemas-microsoft-com:office:spreadsheet}'
    for row in ET.parse(name).getroot().iter(q + 'Row'):
        print('|'.join(d.get(q + 'Type') + ':' + (d.text or '') for d in row.iter(q + 'Data')))
def odt(name):
    x = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
    for p in ET.fromstring(zipfile.ZipFile(name).read('content.xml')).iter(x + 'p'):
        print(''.join(p.itertext()))
class Text(html.parser.HTMLParser):
    def handle_data(self, data):
        if data.strip():
            print(data.strip())
def page(name):
    Text().feed(open(name, encoding='utf-8').read())
def rows(name):
    for row in csv.reader(open(name, encoding='utf-8-sig', newline=''), delimiter=';'):
        print('|'.join(row))
def text(name):
    print(open(name, encoding='utf-8-sig').read())
readers = {'ods': ods, 'xml': workbook, 'odt': odt, 'html': page, 'csv': rows, 'text': text}
for i in range(1, len(sys.argv), 2):
    print('#' + sys.argv[i])
    readers[sys.argv[i]](sys.argv[i + 1])
)";

QString RTFText(const QString &File)
{
    // unrtf's text output turns every letter outside Latin-1 into "?"; its
    // HTML keeps them.
    QTextDocument document;
    document.setHtml(RunReader("unrtf", {"--html", File}));
    return document.toPlainText().replace(QChar::ObjectReplacementCharacter, u'\n');
}

struct TFormat
{
    TfrxExportFormat Format;
    // Read by the Python reader as this kind, or else by Read.
    const char *Kind;
    std::function<QString(const QString &File)> Read;
    // A row as the reader shows it: %1 its number, %2 its artist, %3 its amount.
    const char *Row;
};

const TFormat TextFormats[] = {
    {TfrxExportFormat::efPDF, nullptr,
     [](const QString &F) {
         return RunReader("pdftotext", {F, "-"});
     },
     "Песня %1 «Звезда»"},
    {TfrxExportFormat::efHTML, "html", nullptr, "Песня %1 «Звезда»"},
    {TfrxExportFormat::efCSV, "csv", nullptr, "%1|Песня %1 «Звезда»|Исполнитель %2|%3"},
    {TfrxExportFormat::efText, "text", nullptr, "Песня %1 «Звезда»"},
    {TfrxExportFormat::efODT, "odt", nullptr, "Песня %1 «Звезда»"},
    {TfrxExportFormat::efXML, "xml", nullptr,
     "Number:%1|String:Песня %1 «Звезда»|String:Исполнитель %2|Number:%3"},
    {TfrxExportFormat::efODS, "ods", nullptr,
     "float:%1|string:Песня %1 «Звезда»|string:Исполнитель %2|float:%3"},
    {TfrxExportFormat::efRTF, nullptr, RTFText, "Песня %1 «Звезда»"},
};

QString RowText(const char *Row, int No)
{
    return QString::fromUtf8(Row)
        .replace("%1", QString::number(No))
        .replace("%2", QString::number(No % 17))
        .replace("%3", QString::number(No * 3));
}

class ReportExportReadBackTest : public testing::TestWithParam<int>
{
public:
    static void TearDownTestSuite() { Reports().clear(); }

protected:
    // Each report is prepared once for the suite: the 480 pages take a while.
    static std::map<int, std::unique_ptr<TListReport>> &Reports()
    {
        static std::map<int, std::unique_ptr<TListReport>> reports;
        return reports;
    }

    static TListReport &List(int Pages)
    {
        auto &report = Reports()[Pages];
        if (!report)
            report = std::make_unique<TListReport>(Pages);
        return *report;
    }

    TEnglishMessages Messages;
    QTemporaryDir Dir;
    int PageCount = GetParam();
    int LastRow = PageCount * RowsPerPage;
    const TfrxPreparedReport &Pages = List(PageCount).Report.PreviewPages();

    void SetUp() override { ASSERT_EQ(Pages.Count(), PageCount); }

    QString Export(TfrxCustomExport &Out)
    {
        Out.FileName = Dir.filePath("list" + Out.DefaultExt());
        EXPECT_TRUE(Out.Export(Pages));
        return Out.FileName;
    }
};

TEST_P(ReportExportReadBackTest, EveryTextFormatHoldsTheFirstAndLastRows)
{
    std::map<QString, QString> read;
    QStringList pythonArgs{"-c", Reader};
    for (const TFormat &format : TextFormats) {
        auto out = TfrxExports::Create(format.Format);
        const QString file = Export(*out);
        if (format.Kind)
            pythonArgs << format.Kind << file;
        else
            read[out->FormatName()] = format.Read(file);
    }
    QString kind;
    for (const QString &line : RunReader("python3", pythonArgs).split('\n')) {
        if (line.startsWith('#'))
            kind = line.mid(1);
        else
            read[kind] += line + '\n';
    }
    for (const TFormat &format : TextFormats) {
        const QString name = TfrxExports::Create(format.Format)->FormatName();
        SCOPED_TRACE(name.toStdString());
        const QString text = read[format.Kind ? QString(format.Kind) : name];
        const QStringList lines = text.split('\n');
        for (const int no : {1, LastRow}) {
            const QString row = RowText(format.Row, no);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&row](const QString &Line) {
                return Line.contains(row);
            })) << row.toStdString();
        }
        // No row past the last.
        EXPECT_FALSE(text.contains(RowText("Песня %1 «", LastRow + 1)));
        const QString title = Title + QString(", страница %1").arg(PageCount);
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
    }
}

// Pages one below the other in one picture (3 pages) or each in a file of
// its own (480 pages, at a low resolution): the first and the last page show
// what the page's own rendering shows; the GIF shows what the BMP shows.
TEST_P(ReportExportReadBackTest, EveryPictureFormatHoldsTheFirstAndLastPages)
{
    const bool separate = PageCount > 3;
    if (separate) {
        // Too tall for one JPEG: the export says so before it writes anything.
        TfrxImageExport jpeg(TfrxExportFormat::efJPEG);
        jpeg.Resolution = 24;
        jpeg.FileName = Dir.filePath("list.jpg");
        const QString problem =
            jpeg.OnePictureProblem(Pages, TfrxCustomExport::ParsePageNumbers("", PageCount));
        EXPECT_TRUE(problem.contains("65500")) << problem.toStdString();
        try {
            jpeg.Export(Pages);
            ADD_FAILURE() << "no error";
        } catch (const EReportError &error) {
            EXPECT_EQ(error.Message(), problem);
        }
        EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    std::map<TfrxExportFormat, QImage> lastPages;
    for (const TfrxExportFormat format : {TfrxExportFormat::efBMP, TfrxExportFormat::efTIFF,
                                          TfrxExportFormat::efGIF, TfrxExportFormat::efJPEG}) {
        TfrxImageExport image(format);
        SCOPED_TRACE(image.FormatName().toStdString());
        image.Resolution = 24;
        image.SeparateFiles = separate;
        const QString file = Export(image);
        const QImage first = image.RenderPage(Pages, 0),
                     last = image.RenderPage(Pages, PageCount - 1);
        QImage read[2];
        if (separate) {
            EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), PageCount);
            const QString base = Dir.filePath("list.%1" + image.DefaultExt());
            read[0] = QImage(base.arg(1));
            read[1] = QImage(base.arg(PageCount));
        } else {
            // A GIF holds each page as an image of its own at its place: the
            // last one read shows them all.
            QImageReader reader(file);
            QImage all;
            for (int frame = std::max(1, reader.imageCount()); frame > 0; --frame)
                all = reader.read();
            ASSERT_EQ(all.height(), first.height() * PageCount);
            read[0] = all.copy(0, 0, first.width(), first.height());
            read[1] = all.copy(0, first.height() * (PageCount - 1), last.width(), last.height());
        }
        const QImage expected[2] = {first, last};
        for (int i = 0; i < 2; ++i) {
            const QImage got = read[i].convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(got.size(), expected[i].size()) << "page " << i;
            int differing = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x)
                    differing +=
                        std::abs(qGray(got.pixel(x, y)) - qGray(expected[i].pixel(x, y))) > 64;
            EXPECT_LE(differing, format == TfrxExportFormat::efJPEG ? 400 : 120) << "page " << i;
        }
        lastPages[format] = read[1].convertToFormat(QImage::Format_RGB32);
        for (const QString &name : QDir(Dir.path()).entryList(QDir::Files))
            QFile::remove(Dir.filePath(name));
    }
    // The GIF's palette of the last page keeps the BMP's pixels.
    const QImage &gif = lastPages[TfrxExportFormat::efGIF],
                 &bmp = lastPages[TfrxExportFormat::efBMP];
    ASSERT_EQ(gif.size(), bmp.size());
    qint64 difference = 0;
    for (int y = 0; y < gif.height(); ++y)
        for (int x = 0; x < gif.width(); ++x)
            difference += std::abs(qGray(gif.pixel(x, y)) - qGray(bmp.pixel(x, y)));
    EXPECT_LT(double(difference) / (gif.width() * gif.height()), 2.0);
}

// 3 pages in the test suite; scripts/check-report-readback.sh adds 480
// through TALLYVOX_READBACK_PAGES, which takes minutes under the sanitizers.
std::vector<int> PageCounts()
{
    std::vector<int> counts{3};
    const int more = qEnvironmentVariableIntValue("TALLYVOX_READBACK_PAGES");
    if (more > 0 && more != 3)
        counts.push_back(more);
    return counts;
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportExportReadBackTest, testing::ValuesIn(PageCounts()));

} // namespace
