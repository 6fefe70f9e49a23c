// Bands that split across pages ("AllowSplit"), records of a data band side
// by side ("Columns"), pictures from data fields and zip codes: which text,
// line and picture lands where on which page.
#include "ReportFixture.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPictureLoad.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

using namespace reporttest;

namespace {

constexpr double Px = TfrxLayoutReader::PixelsPerMm;
constexpr double Margin = 10 * Px;

class ReportBandFlowTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;

    // A page of 100 mm: 80 mm (about 302 pixels) between its margins.
    void Prepare(const QString &Bands, double PaperHeight = 100)
    {
        ASSERT_TRUE(Report.LoadFromBytes(Layout(Bands, 150, PaperHeight)));
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    }

    std::vector<const TfrxDrawItem *> Items(int Page, TfrxDrawKind Kind)
    {
        std::vector<const TfrxDrawItem *> result;
        for (const TfrxDrawItem &item : Report.PreviewPages().Page(Page).Items)
            if (item.Kind == Kind)
                result.push_back(&item);
        return result;
    }
};

QString Lines(int From, int To)
{
    QStringList lines;
    for (int i = From; i <= To; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    return lines.join('\n');
}

const QString Font = R"(Font.Name="DejaVu Sans" Font.Height="-13")";
constexpr double Usable = 80 * Px;

TEST_F(ReportBandFlowTest, ASplitBandGoesOnOverTheNextPages)
{
    // A title of 100 pixels, then a band of 50 lines (about 800 pixels) with a
    // rule down its side: on 302-pixel pages it needs three more.
    const QString body =
        Memo("Long", 0, 0, 200, 20, Lines(1, 50), Font + R"( StretchMode="smActualHeight")") +
        R"(<TfrxLineView Name="Rule" Left="210" Top="0" Width="0" Height="700"/>)";
    Prepare(Band("TfrxReportTitle", "Title", 0, 100, Memo("T", 0, 0, 100, 20, "Title")) +
            Band("TfrxMasterData", "Data", 120, 20, body,
                 R"(RowCount="1" Stretched="True" AllowSplit="True")") +
            Band("TfrxReportSummary", "Sum", 200, 20, Memo("S", 0, 0, 100, 20, "After")));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    const TfrxPreparedReport &pages = Report.PreviewPages();
    ASSERT_GE(pages.Count(), 3);
    // The text goes on from page to page, every line once and in order.
    QStringList shown;
    std::vector<const TfrxDrawItem *> pieces;
    for (int page = 0; page < pages.Count(); ++page)
        for (const TfrxDrawItem *memo : Items(page, TfrxDrawKind::dkMemo))
            if (memo->Text.startsWith("Line"))
                pieces.push_back(memo);
    ASSERT_EQ(int(pieces.size()), pages.Count());
    const double lineHeight = QFontMetricsF(pages.Style(pieces[0]->Style).Font).height();
    for (int page = 0; page < pages.Count(); ++page) {
        const TfrxDrawItem *piece = pieces[size_t(page)];
        // Each piece starts at the top of what is left; all but the last end
        // at the last whole line that fits on the page.
        EXPECT_NEAR(piece->Rect.top() - Margin, page == 0 ? 100 : 0, 0.01) << page;
        if (page + 1 < pages.Count()) {
            EXPECT_LE(piece->Rect.bottom() - Margin, Usable + 0.01) << page;
            EXPECT_GT(piece->Rect.bottom() - Margin, Usable - lineHeight - 3) << page;
        }
        const QStringList lines = piece->Text.split('\n');
        shown << lines;
        // The piece is as tall as its lines.
        EXPECT_GE(piece->Rect.height() + 0.01, lines.size() * lineHeight + 2) << page;
        // The rule, shorter than the text, is cut at the same places.
        const auto rules = Items(page, TfrxDrawKind::dkLine);
        if (page + 1 < pages.Count()) {
            ASSERT_EQ(rules.size(), 1u) << page;
            EXPECT_NEAR(rules[0]->Rect.top(), piece->Rect.top(), 0.01) << page;
        }
    }
    EXPECT_EQ(shown.join('\n'), Lines(1, 50));
    // The band below follows the last piece.
    const TPlacedText after = FindText(Report, "After");
    EXPECT_EQ(after.Page, pages.Count() - 1);
    EXPECT_NEAR(after.Rect.top(), pieces.back()->Rect.bottom(), 0.01);

    // Without AllowSplit the band moves to the next page whole and is cut there.
    Prepare(Band("TfrxReportTitle", "Title", 0, 100, Memo("T", 0, 0, 100, 20, "Title")) +
            Band("TfrxMasterData", "Data", 120, 20, body, R"(RowCount="1" Stretched="True")"));
    EXPECT_EQ(Report.PreviewPages().Count(), 2);

    EXPECT_EQ(PageTexts(Report, 0), QStringList{"Title"});

    // Page numbers counted in a first pass agree with the pages made.
    Prepare(
        Band("TfrxPageFooter", "Foot", 300, 20, Memo("P", 0, 0, 100, 20, "[Page#]/[TotalPages#]")) +
        Band("TfrxMasterData", "Data", 120, 20, body,
             R"(RowCount="1" Stretched="True" AllowSplit="True")"));
    const int count = Report.PreviewPages().Count();
    EXPECT_GE(count, 3);
    EXPECT_NE(FindText(Report, QString("%1/%1").arg(count)).Page, -1);
}

TEST_F(ReportBandFlowTest, RecordsOfABandInColumnsGoAcrossThenDown)
{
    // Seven records of 120 pixels in three columns of 120 with gaps of 10,
    // then a footer: rows of three on a page that holds two rows.
    Prepare(Band("TfrxMasterData", "Data", 0, 120, Memo("R", 0, 0, 100, 20, "Record [Line#]"),
                 R"(RowCount="7" Columns="3" ColumnWidth="120" ColumnGap="10")") +
            Band("TfrxFooter", "Foot", 120, 20, Memo("F", 0, 0, 100, 20, "[COUNT()] records")));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    const struct
    {
        const char *Text;
        int Page;
        double Left, Top;
    } expected[] = {{"Record 1", 0, 0, 0},   {"Record 2", 0, 130, 0},   {"Record 3", 0, 260, 0},
                    {"Record 4", 0, 0, 120}, {"Record 5", 0, 130, 120}, {"Record 6", 0, 260, 120},
                    {"Record 7", 1, 0, 0},   {"7 records", 1, 0, 120}};
    for (const auto &want : expected) {
        const TPlacedText placed = FindText(Report, want.Text);
        EXPECT_EQ(placed.Page, want.Page) << want.Text;
        EXPECT_NEAR(placed.Rect.left() - Margin, want.Left, 0.01) << want.Text;
        EXPECT_NEAR(placed.Rect.top() - Margin, want.Top, 0.01) << want.Text;
    }
}

// A PNG whose header claims a picture of Width by Height pixels, without its data.
QByteArray PngHeader(quint32 Width, quint32 Height)
{
    QByteArray ihdr("IHDR");
    for (const quint32 value : {Width, Height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char((value >> shift) & 0xFF);
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The header, an empty data chunk and the end.
    for (const QByteArray &chunk : {ihdr, QByteArray("IDAT"), QByteArray("IEND")}) {
        const quint32 length = quint32(chunk.size() - 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char((length >> shift) & 0xFF);
        png += chunk;
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char((crc >> shift) & 0xFF);
    }
    return png;
}

TEST_F(ReportBandFlowTest, PicturesFromDataFieldsAreBounded)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("blue.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngBytes(Qt::blue));
    file.close();
    // Bytes of a picture, the name of a file, damaged bytes, a picture of too
    // many pixels, a missing file and nothing.
    TTableDataSet logos("Logos", {"Logo"},
                        {{PngBytes(Qt::red)},
                         {file.fileName()},
                         {QByteArray("\x89PNG broken")},
                         {PngHeader(100000, 100000)},
                         {dir.filePath("missing.png")},
                         {QVariant()}});
    Report.EnabledDataSets().Add(&logos);
    Prepare(Band("TfrxMasterData", "Data", 0, 40,
                 R"(<TfrxPictureView Name="Logo" Left="0" Top="0" Width="40" Height="20" )"
                 R"(DataSet="Logos" DataField="Logo"/>)",
                 R"(DataSetName="Logos")"),
            200);
    SavePage(Report.PreviewPages(), 0, "report-data-pictures");
    const auto pictures = Items(0, TfrxDrawKind::dkPicture);
    ASSERT_EQ(pictures.size(), 6u);
    const TfrxPreparedReport &pages = Report.PreviewPages();
    ASSERT_GE(pictures[0]->Image, 0);
    ASSERT_GE(pictures[1]->Image, 0);
    EXPECT_EQ(pages.Image(pictures[0]->Image).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(pages.Image(pictures[1]->Image).pixelColor(0, 0), QColor(Qt::blue));
    for (size_t i = 2; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i]->Image, -1) << i;
    // Each picture not drawn is named once, with why.
    ASSERT_EQ(Report.Warnings.size(), 3) << Report.Warnings.join('\n').toStdString();
    EXPECT_TRUE(Report.Warnings[0].startsWith("Logos.Logo: ")) << Report.Warnings[0].toStdString();
    EXPECT_EQ(Report.Warnings[1],
              QString("Logos.Logo: The picture is 100000 \u00d7 100000 pixels, more than the %1 "
                      "pixels a report draws.")
                  .arg(TfrxPictureLoad::MaxPixels));
    EXPECT_EQ(Report.Warnings[2], dir.filePath("missing.png") + ": The file does not exist.");
}

TEST_F(ReportBandFlowTest, ZipCodeDigitsAreDrawnInTheirBoxes)
{
    // Strokes of each digit of the stencil.
    const int strokes[] = {6, 3, 4, 5, 4, 5, 5, 3, 7, 5};
    TTableDataSet firms("Firm", {"Zip"}, {{"1234567890"}});
    Report.EnabledDataSets().Add(&firms);
    Prepare(Band("TfrxReportTitle", "Title", 0, 200,
                 R"(<TfrxZipCodeView Name="Zip" Left="0" Top="0" Width="400" Height="60" )"
                 R"(DigitCount="10" DigitWidth="20" DigitHeight="40" Spacing="10" LineWidth="3" )"
                 R"(ShowGrid="False" Expression="&lt;Firm.&quot;Zip&quot;&gt;"/>)"
                 R"(<TfrxZipCodeView Name="Boxes" Left="0" Top="100" Width="400" Height="60" )"
                 R"(DigitCount="3" Text="7" ShowMarkers="False"/>)"));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    SavePage(Report.PreviewPages(), 0, "report-zipcode");
    const auto lines = Items(0, TfrxDrawKind::dkLine);
    const auto markers = Items(0, TfrxDrawKind::dkShape);
    // Ten markers over the first code; the second has none.
    ASSERT_EQ(markers.size(), 10u);
    // The first code's strokes, digit by digit, each inside its box below its marker.
    std::vector<int> perDigit(10);
    int grid = 0;
    for (const TfrxDrawItem *line : lines) {
        const QRectF box = line->Rect.normalized().translated(-Margin, -Margin);
        if (box.top() >= 99) {
            ++grid;
            continue;
        }
        // Strokes start at a box's left or right edge (20 pixels on).
        const int digit = int((box.left() + 1) / 30);
        ASSERT_GE(digit, 0);
        ASSERT_LT(digit, 10);
        EXPECT_GE(box.left(), digit * 30 - 0.01);
        EXPECT_LE(box.right(), digit * 30 + 20.01);
        EXPECT_GE(box.top(), markers[size_t(digit)]->Rect.bottom() - Margin);
        ++perDigit[size_t(digit)];
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(perDigit[size_t(i)], strokes[(i + 1) % 10]) << "digit " << (i + 1) % 10;
    // The second: the stencil's nine strokes in each of three boxes, and a 7 in the first.
    EXPECT_EQ(grid, 3 * 9 + strokes[7]);

    // On paper: the 1's right side is inked down its box; the box of the 2 is
    // white left of its middle.
    const QImage page = PaintedPage(Report.PreviewPages(), 0);
    // The boxes start half a spacing below the markers.
    const double top = markers[0]->Rect.bottom() + 5;
    EXPECT_NE(page.pixelColor(QPointF(Margin + 20, top + 30).toPoint()), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(QPointF(Margin + 30 + 2, top + 10).toPoint()), QColor(Qt::white));
}

} // namespace
