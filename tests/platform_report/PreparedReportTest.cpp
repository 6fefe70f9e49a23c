// Pictures, lines and frames from layout to painted page.
#include "ReportFixture.h"

#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Writes small picture files and a report layout into a temporary folder, prepares the report, and
// checks first the recorded draw items and then the pixels of the painted page. The draw items
// keep the order of the objects in the layout, so the first test addresses them by number, from 0
// for the embedded picture to 6 for the line. The second test prepares no report: it feeds single
// attribute texts, then a small document, to the layout reader and checks the values and defaults
// that come back.
QString Picture(const QString &Name, double Left, const QString &Attributes)
{
    return QStringLiteral(
               R"(<TfrxPictureView Name="%1" Left="%2" Top="0" Width="40" Height="20" %3/>)")
        .arg(Name)
        .arg(Left)
        .arg(Attributes);
}

TEST(PreparedReportTest, PicturesLinesAndFramesArePainted)
{
    QTemporaryDir dir;
    testutil::WriteBytes(dir.filePath("logo.png"), PngBytes(Qt::red));
    testutil::WriteBytes(dir.filePath("notimage.png"), "plain text");
    TTableDataSet firm("MyFirm", {"Logo", "Nothing"}, {{dir.filePath("logo.png"), QString()}});
    // An embedded picture may carry its graphic class's name in front.
    const QByteArray embedded = (QByteArray("\x09TPngImage") + PngBytes(Qt::blue)).toHex();
    // The layout goes into the same folder as the pictures because FileLink="logo.png" names no
    // folder.
    const QString layout = dir.filePath("Report_Pictures.fr3");
    testutil::WriteBytes(
        layout,
        Layout(Band(
            "TfrxReportTitle", "Title", 0, 60,
            Picture("Embedded", 0, "Picture.PropData=\"" + QString::fromLatin1(embedded) + "\"") +
                Picture("Linked", 50, R"(FileLink="[MyFirm.&quot;Logo&quot;]")") +
                Picture("Relative", 100, R"(FileLink="logo.png")") +
                Picture("Missing", 150, R"(FileLink="[MyFirm.&quot;Nothing&quot;]")") +
                Picture("NotImage", 200, R"(FileLink="notimage.png")") +
                Memo("Box", 250, 0, 40, 20, "",
                     R"(Fill.BackColor="65280" Frame.Typ="15" Frame.Width="3")") +
                R"(<TfrxLineView Name="Line" Left="0" Top="40" Width="300" Height="5" )"
                R"(Frame.Color="255" Frame.Width="4"/>)")));
    TfrxReport report;
    report.EnabledDataSets().Add(&firm);
    ASSERT_TRUE(report.LoadFromFile(layout));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();

    const TfrxPreparedReport &pages = report.PreviewPages();
    const std::vector<TfrxDrawItem> &items = pages.Page(0).Items;
    ASSERT_EQ(items.size(), 7u);
    const auto image = [&](int Index) { return items[size_t(Index)].Image; };
    ASSERT_GE(image(0), 0);
    ASSERT_GE(image(1), 0);
    EXPECT_EQ(image(2), image(1)) << "one file is read once";
    // An empty field value leaves the picture out quietly; only the file that is not an image
    // earns the single warning checked below.
    EXPECT_EQ(image(3), -1);
    EXPECT_EQ(image(4), -1);
    EXPECT_EQ(pages.Image(image(0)).size(), QSize(20, 10));
    ASSERT_EQ(report.Warnings.size(), 1);
    EXPECT_TRUE(report.Warnings[0].contains("notimage.png")) << report.Warnings[0].toStdString();
    EXPECT_EQ(items[6].Kind, TfrxDrawKind::dkLine);
    EXPECT_EQ(items[6].Rect.height(), 0) << "a line runs along its longer side";

    QImage page(pages.Page(0).SizePx().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    pages.PaintPage(painter, 0);
    painter.end();
    const auto at = [&](const TfrxDrawItem &Item, double X, double Y) {
        // X and Y count from the item's own corner, so (20, 10) is the middle of a 40 by 20
        // object.
        return page.pixelColor((Item.Rect.topLeft() + QPointF(X, Y)).toPoint());
    };
    EXPECT_EQ(at(items[0], 20, 10), QColor(Qt::blue));
    EXPECT_EQ(at(items[1], 20, 10), QColor(Qt::red));
    EXPECT_EQ(at(items[3], 20, 10), QColor(Qt::white));
    // The layout's colours hold red in the lowest byte: 65280 is 0x00FF00, green, and the line's
    // 255 is red.
    EXPECT_EQ(at(items[5], 20, 10), QColor(Qt::green));
    EXPECT_EQ(at(items[5], 0, 10), QColor(Qt::black)) << "frame";
    EXPECT_EQ(at(items[6], 150, 0), QColor(Qt::red));
}

TEST(PreparedReportTest, LayoutAttributesAsWritten)
{
    using namespace TfrxLayoutReader;
    // As 32 bits, -16777201 is 0xFF00000F, the signed form of a system colour.
    EXPECT_EQ(ToColor("-16777201", clNone), clBtnFace);
    EXPECT_EQ(ToColor("16777215", clNone), clWhite);
    EXPECT_EQ(ToColor("red", clBlack), clBlack);
    EXPECT_EQ(ToColor("99999999999", clBlack), clBlack);
    EXPECT_EQ(ToSet("fsBold, fsItalic", {"fsBold", "fsItalic"}, 0), 3);
    // A name's place in the list is its bit: ftLeft is 1 and ftBottom is 8, so the set is 9.
    EXPECT_EQ(ToSet("[ftLeft,ftBottom]", {"ftLeft", "ftRight", "ftTop", "ftBottom"}, 0), 9);
    // A plain number is taken as the mask itself, even with no names to match.
    EXPECT_EQ(ToSet("12", {}, 0), 12);
    EXPECT_EQ(ToSet("", {}, 5), 5);
    EXPECT_DOUBLE_EQ(ToNumber("37,795", 0), 37.795);
    EXPECT_DOUBLE_EQ(ToNumber(" 37.795 ", 0), 37.795);
    EXPECT_DOUBLE_EQ(ToNumber("inf", 1), 1);
    EXPECT_TRUE(ToBool("true", false));
    EXPECT_FALSE(ToBool("False", true));
    EXPECT_TRUE(ToBool("maybe", true));
    // Class name and data length in front of the picture file's bytes.
    const QByteArray png = PngBytes(Qt::red);
    QByteArray wrapped = "\x07TBitmap";
    const quint32 length = quint32(png.size());
    wrapped.append(char(length & 0xFF)).append(char(length >> 8 & 0xFF));
    wrapped.append(char(length >> 16 & 0xFF)).append(char(length >> 24));
    EXPECT_EQ(PictureBytes((wrapped + png).toHex()), png);
    EXPECT_EQ(PictureBytes(png.toHex()), png);
    EXPECT_TRUE(PictureBytes("zz").isEmpty());

    TfrxXMLDocument document;
    document.LoadFromBytes(R"(<TfrxReport><TfrxReportPage PaperWidth="210" PaperHeight="297" )"
                           R"(Orientation="poLandscape" LeftMargin="5"><TfrxPageFooter Top="900" )"
                           R"(Height="-4"/><TfrxMasterData Top="1" RowCount="-3"/><TfrxChart/>)"
                           R"(</TfrxReportPage><Variables/></TfrxReport>)");
    const TfrxLayout read = Read(*document.Root());
    ASSERT_EQ(read.Pages.size(), 1u);
    const TfrxPage &page = read.Pages[0];
    // Landscape turns the 210 by 297 paper, so the larger number becomes the width.
    EXPECT_EQ(page.PaperWidth, 297);
    EXPECT_EQ(page.PaperHeight, 210);
    EXPECT_TRUE(page.Landscape);
    EXPECT_EQ(page.LeftMargin, 5);
    EXPECT_EQ(page.TopMargin, 10);
    // The footer comes first in the document but has Top 900, so the bands come back in order of
    // Top; the chart is no band, and negative sizes and counts become 0.
    ASSERT_EQ(page.Bands.size(), 2u);
    EXPECT_EQ(page.Bands[0].Type, TfrxBandType::btMasterData);
    EXPECT_EQ(page.Bands[0].RowCount, 0);
    EXPECT_EQ(page.Bands[1].Height, 0);
}

} // namespace
