// The drawn objects besides memos, pictures and lines, painted on a test page
// and checked by their pixels.
#include "ReportFixture.h"

#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace reporttest;

namespace {

constexpr double Margin = 10 * TfrxLayoutReader::PixelsPerMm;

QString View(const QString &Tag, const QString &Name, double Left, double Top, double Width,
             double Height, const QString &Attributes)
{
    return QStringLiteral(R"(<%1 Name="%2" Left="%3" Top="%4" Width="%5" Height="%6" %7/>)")
        .arg(Tag, Name)
        .arg(Left)
        .arg(Top)
        .arg(Width)
        .arg(Height)
        .arg(Attributes);
}

// Colours as layouts write them: BGR integers.
const QString Red = "255", Blue = "16711680", Green = "65280";

class ReportObjectsTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;
    QImage Page;

    // The point at X, Y of the band (placed at the page's top-left margin).
    QColor At(double X, double Y) const
    {
        return Page.pixelColor(QPointF(Margin + X, Margin + Y).toPoint());
    }

    // Ink (not white) pixels inside a box of the band.
    QRect Ink(const QRectF &Box) const
    {
        QRect result;
        const QRect box = Box.translated(Margin, Margin).toRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (Page.pixelColor(x, y) != QColor(Qt::white))
                    result |= QRect(x, y, 1, 1);
        return result;
    }
};

TEST_F(ReportObjectsTest, ShapesGradientsAndCheckBoxes)
{
    TTableDataSet log("Log", {"Live"}, {{true}});
    Report.EnabledDataSets().Add(&log);
    const QString fill = "Fill.BackColor=\"" + Blue + "\" Frame.Color=\"" + Red + "\"";
    ASSERT_TRUE(Report.LoadFromBytes(Layout(Band(
        "TfrxReportTitle", "Title", 0, 300,
        View("TfrxShapeView", "Rect", 0, 0, 100, 60, fill) +
            View("TfrxShapeView", "Ellipse", 110, 0, 100, 60, "Shape=\"skEllipse\" " + fill) +
            View("TfrxShapeView", "Triangle", 220, 0, 100, 60, "Shape=\"skTriangle\" " + fill) +
            View("TfrxShapeView", "Diamond", 330, 0, 100, 60, "Shape=\"skDiamond\" " + fill) +
            View("TfrxShapeView", "Round", 440, 0, 100, 60,
                 "Shape=\"skRoundRectangle\" Curve=\"10\" " + fill) +
            View("TfrxShapeView", "Diagonal", 550, 0, 100, 60,
                 "Shape=\"skDiagonal1\" Frame.Width=\"3\" Frame.Color=\"" + Red + "\"") +
            View("TfrxGradientView", "Gradient", 0, 80, 200, 40,
                 "BeginColor=\"" + Red + "\" EndColor=\"" + Blue + "\" Style=\"gsHorizontal\"") +
            View("TfrxCheckBoxView", "Yes", 220, 80, 40, 40,
                 "Expression=\"[Log.&quot;Live&quot;]\" CheckStyle=\"csPlus\" "
                 "UncheckStyle=\"csLineCross\" CheckColor=\"" +
                     Green + "\"") +
            View("TfrxCheckBoxView", "No", 280, 80, 40, 40,
                 "Expression=\"not Log.&quot;Live&quot;\" CheckStyle=\"csPlus\" "
                 "UncheckStyle=\"csLineCross\" CheckColor=\"" +
                     Green + "\" Frame.Typ=\"15\"") +
            Memo("Shadow", 340, 80, 100, 40, "shadow",
                 R"(Frame.Typ="15" Frame.Style="fsDash" Frame.DropShadow="True" )"
                 R"(Frame.ShadowWidth="6" Frame.ShadowColor=")" +
                     Red + "\"") +
            Memo("Turned", 460, 80, 30, 200, "Turned text",
                 R"(Rotation="90" WordWrap="False")")))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    Page = PaintedPage(Report.PreviewPages(), 0);
    SavePage(Report.PreviewPages(), 0, "report-objects");

    const QColor blue(Qt::blue), white(Qt::white), red(Qt::red);
    // Rectangle: filled to its corners; ellipse, triangle and diamond leave them white.
    EXPECT_EQ(At(5, 5), blue);
    for (const double left : {110.0, 330.0}) {
        EXPECT_EQ(At(left + 50, 30), blue) << left;
        EXPECT_EQ(At(left + 4, 4), white) << left;
        EXPECT_EQ(At(left + 96, 56), white) << left;
    }
    EXPECT_EQ(At(220 + 50, 50), blue);
    EXPECT_EQ(At(220 + 10, 10), white);
    EXPECT_EQ(At(220 + 90, 10), white);
    // A rounded corner is white, its middle filled.
    EXPECT_EQ(At(441, 1), white);
    EXPECT_EQ(At(490, 30), blue);
    // The diagonal runs from the bottom-left to the top-right corner.
    EXPECT_GT(At(600, 30).red(), 200);
    EXPECT_LT(At(600, 30).green(), 100);
    EXPECT_EQ(At(560, 10), white);

    // The gradient runs from red on the left to blue on the right.
    const QColor left = At(2, 100), right = At(198, 100);
    EXPECT_GT(left.red(), 240);
    EXPECT_LT(left.blue(), 15);
    EXPECT_GT(right.blue(), 240);
    EXPECT_LT(right.red(), 15);

    // Checked: the plus (the middle of its top edge is inked); unchecked:
    // the line cross (only the rising diagonal).
    const QColor green(Qt::green);
    EXPECT_EQ(At(240, 100), green);
    EXPECT_EQ(At(240, 88), green);
    EXPECT_EQ(At(300, 100), green);
    EXPECT_EQ(At(300, 88), white);

    // The shadow lies right of and below the box.
    EXPECT_EQ(At(443, 110), red);
    EXPECT_EQ(At(400, 123), red);
    EXPECT_EQ(At(443, 82), white);

    // Text turned by 90 degrees runs up the narrow box.
    const QRect ink = Ink(QRectF(460, 80, 30, 200));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 3 * ink.width());
}

TEST_F(ReportObjectsTest, BarCodesReadBack)
{
    TTableDataSet log("Log", {"Code"}, {{"TVX-2026-0042"}});
    Report.EnabledDataSets().Add(&log);
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxReportTitle", "Title", 0, 420,
             View("TfrxBarCodeView", "Code128", 20, 20, 300, 80,
                  R"(BarType="bcCode128" Expression="&lt;Log.&quot;Code&quot;&gt;")") +
                 View("TfrxBarCodeView", "Ean", 20, 140, 200, 80,
                      R"(BarType="bcCodeEAN13" Text="400638133393" ShowText="False")") +
                 View("TfrxBarcode2DView", "QR", 20, 250, 150, 150,
                      R"(BarType="bcCodeQR" Text="Play log [Log.&quot;Code&quot;]")") +
                 View("TfrxBarCodeView", "Bad", 400, 20, 100, 50,
                      R"(BarType="bcCodeEAN13" Text="not digits")") +
                 View("TfrxBarCodeView", "Odd", 400, 100, 100, 50, R"(BarType="bcCodeFancy")")))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    SavePage(Report.PreviewPages(), 0, "report-barcodes");
    // Data the kind cannot carry and an unknown kind are named, not drawn.
    ASSERT_EQ(Report.Warnings.size(), 2) << Report.Warnings.join('\n').toStdString();
    EXPECT_TRUE(Report.Warnings[0].startsWith("Bad: ")) << Report.Warnings[0].toStdString();
    EXPECT_EQ(Report.Warnings[1], "Not drawn: BarType bcCodeFancy");

    QTemporaryDir dir;
    const QString file = dir.filePath("codes.png");
    ASSERT_TRUE(PaintedPage(Report.PreviewPages(), 0).save(file));
    QStringList codes = RunReader("zbarimg", {"--quiet", file}).split('\n', Qt::SkipEmptyParts);
    codes.sort();
    // EAN-13 adds its check digit.
    EXPECT_EQ(codes, QStringList({"CODE-128:TVX-2026-0042", "EAN-13:4006381333931",
                                  "QR-Code:Play log TVX-2026-0042"}));
}

} // namespace
