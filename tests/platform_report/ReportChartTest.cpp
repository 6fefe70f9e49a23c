// Charts drawn on a test page and checked by their pixels: a pie's slices
// cover their angles, bars stand as high as their values.
#include "ReportFixture.h"

#include "platform/report/ComponentStream.h"
#include "platform/report/ReportChart.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <cmath>

using namespace reporttest;

namespace {

constexpr double Margin = 10 * TfrxLayoutReader::PixelsPerMm;

// A component stream as the chart's "Chart" attribute holds it.
class TStream
{
public:
    TStream() { FBytes = "TPF0"; }

    TStream &Begin(const QByteArray &ClassName, const QByteArray &Name = QByteArray())
    {
        Short(ClassName);
        Short(Name);
        return *this;
    }
    // Ends the properties (children follow) or the children.
    TStream &End()
    {
        FBytes += char(0);
        return *this;
    }
    TStream &Strings(const QByteArray &Name, const QList<QByteArray> &Lines)
    {
        Short(Name);
        FBytes += char(1);
        for (const QByteArray &line : Lines) {
            FBytes += char(6);
            Short(line);
        }
        FBytes += char(0);
        return *this;
    }
    TStream &Bool(const QByteArray &Name, bool Value)
    {
        Short(Name);
        FBytes += char(Value ? 9 : 8);
        return *this;
    }
    TStream &Ident(const QByteArray &Name, const QByteArray &Value)
    {
        Short(Name);
        FBytes += char(7);
        Short(Value);
        return *this;
    }
    TStream &Text(const QByteArray &Name, const QByteArray &Value)
    {
        Short(Name);
        FBytes += char(6);
        Short(Value);
        return *this;
    }
    TStream &Int(const QByteArray &Name, qint32 Value)
    {
        Short(Name);
        FBytes += char(4);
        FBytes.append(reinterpret_cast<const char *>(&Value), 4);
        return *this;
    }
    QByteArray Bytes() const { return FBytes; }
    QString Hex() const { return QString::fromLatin1(FBytes.toHex().toUpper()); }

private:
    QByteArray FBytes;
    void Short(const QByteArray &Text)
    {
        FBytes += char(Text.size());
        FBytes += Text;
    }
};

// A chart without title and legend holding one series of Kind.
TStream PlainChart(const QByteArray &Kind)
{
    TStream stream;
    stream.Begin("TChart").Bool("Legend.Visible", false).Bool("View3D", false).End();
    stream.Begin(Kind, "Series1").End().End();
    stream.End();
    return stream;
}

QString Chart(const QString &Name, double Left, double Top, double Width, double Height,
              const TStream &Stream, const QString &Items)
{
    return QStringLiteral(R"(<TfrxChartView Name="%1" Left="%2" Top="%3" Width="%4" Height="%5" )"
                          R"(Chart="%6"><SeriesData>%7</SeriesData></TfrxChartView>)")
        .arg(Name)
        .arg(Left)
        .arg(Top)
        .arg(Width)
        .arg(Height)
        .arg(Stream.Hex(), Items);
}

class ReportChartTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;
    QImage Page;

    QColor At(QPointF Point) const
    {
        return Page.pixelColor((Point + QPointF(Margin, Margin)).toPoint());
    }

    void Prepare(const QString &Views, const QString &Name)
    {
        ASSERT_TRUE(Report.LoadFromBytes(Layout(Band("TfrxReportTitle", "Title", 0, 700, Views))));
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
        Page = PaintedPage(Report.PreviewPages(), 0);
        SavePage(Report.PreviewPages(), 0, Name);
    }
};

TEST_F(ReportChartTest, PieSlicesCoverTheirAngles)
{
    TTableDataSet plays("Plays", {"Type", "Count"},
                        {{"Music", 50}, {"News", 25}, {"Ads", 15}, {"Jingles", 10}});
    Report.EnabledDataSets().Add(&plays);
    Prepare(
        Chart("Pie", 0, 0, 300, 200, PlainChart("TPieSeries"),
              R"(<TfrxSeriesItem DataType="dtDBData" DataSetName="Plays" )"
              R"(Source1="&lt;Plays.&quot;Type&quot;&gt;" Source2="Plays.&quot;Count&quot;"/>)"),
        "report-chart-pie");
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    // The pie fills the box less 6 pixels each side; it starts at three
    // o'clock and turns counter-clockwise.
    const QPointF center(150, 100);
    const double radius = (200 - 12) / 2.0;
    const double shares[] = {50, 25, 15, 10};
    double start = 0;
    for (int slice = 0; slice < 4; ++slice) {
        const double end = start + shares[slice] * 3.6;
        // A few pixels inside each edge, near the middle and near the rim.
        for (const double angle : {start + 5, (start + end) / 2, end - 5})
            for (const double distance : {0.5, 0.9}) {
                const QPointF point = center + QPointF(std::cos(qDegreesToRadians(angle)),
                                                       -std::sin(qDegreesToRadians(angle))) *
                                                   radius * distance;
                EXPECT_EQ(At(point), TfrxChart::PaletteColor(slice))
                    << "slice " << slice << " at " << angle << " degrees";
            }
        start = end;
    }
    // Outside the circle the box stays white.
    EXPECT_EQ(At(QPointF(10, 10)), QColor(Qt::white));
    EXPECT_EQ(At(center + QPointF(0, radius + 3)), QColor(Qt::white));
}

TEST_F(ReportChartTest, BarsStandAsHighAsTheirValues)
{
    Prepare(Chart("Bars", 0, 0, 400, 300, PlainChart("TBarSeries"),
                  R"(<TfrxSeriesItem DataType="dtFixedData" XValues="Mon;Tue;Wed" )"
                  R"(YValues="10;20;40"/>)"),
            "report-chart-bars");
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    // Runs of the series' colour across the middle of each bar.
    const QColor color = TfrxChart::PaletteColor(0);
    struct TBar
    {
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };
    std::vector<TBar> bars;
    const QRect box = QRectF(Margin, Margin, 400, 300).toRect();
    for (int x = box.left(); x <= box.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (Page.pixelColor(x, y) == color) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        if (top < 0)
            continue;
        if (bars.empty() || x > bars.back().Right + 1)
            bars.push_back({x, x, top, bottom});
        bars.back().Right = x;
        bars.back().Top = std::min(bars.back().Top, top);
        bars.back().Bottom = std::max(bars.back().Bottom, bottom);
    }
    ASSERT_EQ(bars.size(), 3u);
    // Heights from the common base, in units of the tallest (its edges are
    // blended over a pixel or two).
    const double unit = (bars[2].Bottom - bars[2].Top + 1) / 40.0;
    EXPECT_NEAR(bars[0].Bottom - bars[0].Top + 1, 10 * unit, 2.5);
    EXPECT_NEAR(bars[1].Bottom - bars[1].Top + 1, 20 * unit, 2.5);
    for (const TBar &bar : bars) {
        EXPECT_EQ(bar.Bottom, bars[0].Bottom);
        EXPECT_NEAR(bar.Right - bar.Left, bars[0].Right - bars[0].Left, 1);
    }
    // The axis runs to 50, a round number above the highest bar: 40 is four fifths.
    EXPECT_GT(bars[2].Bottom - bars[2].Top, 150);
}

TEST_F(ReportChartTest, TitleLegendLinesAndAreas)
{
    TTableDataSet hours("Hours", {"Hour", "Music", "Talk"},
                        {{"06", 40, 20}, {"07", 35, 25}, {"08", 30, 30}, {"09", 45, 15}});
    Report.EnabledDataSets().Add(&hours);
    TStream stream;
    stream.Begin("TChart")
        .Strings("Title.Text.Strings", {"Minutes per hour"})
        .Bool("View3D", false)
        .End();
    stream.Begin("TAreaSeries", "Series1")
        .Text("Title", "Music")
        .Ident("SeriesColor", "clSkyBlue")
        .End()
        .End();
    stream.Begin("TLineSeries", "Series2")
        .Text("Title", "Talk")
        .Int("SeriesColor", 255)
        .End()
        .End();
    stream.Begin("TGanttSeries", "Series3").End().End();
    stream.End();
    const QString item = R"(<TfrxSeriesItem DataType="dtDBData" DataSetName="Hours" )"
                         R"(Source1="Hours.&quot;Hour&quot;" Source2="Hours.&quot;%1&quot;"/>)";
    Prepare(Chart("Lines", 0, 0, 500, 300, stream,
                  item.arg("Music") + item.arg("Talk") + item.arg("Music")) +
                Chart("Broken", 0, 320, 200, 100, TStream(), QString()) +
                Memo("After", 220, 320, 200, 20, "Still printed"),
            "report-chart-lines");
    // A kind this engine does not draw is named; the damaged chart too, and
    // the rest of the page prints.
    EXPECT_EQ(Report.Warnings,
              QStringList({"Broken: the chart's settings are damaged; it is drawn with what could "
                           "be read",
                           "Not drawn: TfrxChartView TGanttSeries"}));
    EXPECT_EQ(FindText(Report, "Still printed").Page, 0);
    // The area's colour (sky blue, BGR F0CAA6) fills below its line; the red line runs above it.
    int area = 0, line = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 500; ++x) {
            const QColor color = At(QPointF(x, y));
            area += color == QColor(0xA6, 0xCA, 0xF0) ? 1 : 0;
            line += color.red() > 200 && color.green() < 60 && color.blue() < 60 ? 1 : 0;
        }
    EXPECT_GT(area, 20000);
    EXPECT_GT(line, 300);
}

TEST_F(ReportChartTest, InsideTheBandOfItsOwnDataSet)
{
    // The chart walks the band's data set on each print; the band's walk goes on.
    TTableDataSet plays("Plays", {"Type", "Count"}, {{"Music", 50}, {"News", 25}, {"Ads", 15}});
    Report.EnabledDataSets().Add(&plays);
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxMasterData", "Data", 0, 60,
             Memo("Type", 0, 0, 100, 20, "[Plays.\"Type\"]") +
                 Chart("Pie", 120, 0, 80, 60, PlainChart("TPieSeries"),
                       R"(<TfrxSeriesItem DataSetName="Plays" XSource="Plays.&quot;Type&quot;" )"
                       R"(YSource="Plays.&quot;Count&quot;"/>)"),
             R"(DataSetName="Plays")"))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_EQ(PageTexts(Report, 0), QStringList({"Music", "News", "Ads"}));
    int pictures = 0;
    for (const TfrxDrawItem &item : Report.PreviewPages().Page(0).Items)
        pictures += item.Kind == TfrxDrawKind::dkPicture ? 1 : 0;
    EXPECT_EQ(pictures, 3);
    // The same data makes one picture.
    EXPECT_EQ(Report.PreviewPages().ImageCount(), 1);
}

TEST_F(ReportChartTest, PicturesOfOneChartAreBounded)
{
    // A large chart whose data change with each record of its band: four
    // pictures of 2,000 pixels square fit the budget, the fifth does not.
    // (Its slices are empty: only the pictures' size counts here.)
    TTableDataSet plays("Plays", {"Type", "Count"}, {{"Music", 0}});
    Report.EnabledDataSets().Add(&plays);
    ASSERT_TRUE(Report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "Data", 0, 30,
                    Chart("Pie", 0, 0, 20000, 20000, PlainChart("TPieSeries"),
                          R"(<TfrxSeriesItem DataSetName="Plays" Source1="Line#" )"
                          R"(Source2="Plays.&quot;Count&quot;"/>)"),
                    R"(RowCount="6")"))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    EXPECT_EQ(Report.PreviewPages().ImageCount(), 4);
    EXPECT_EQ(Report.Warnings,
              QStringList({"Pie: the pictures of the chart would take more than 64 MB; the rest "
                           "are left out"}));
}

TEST(ComponentStreamTest, ReadsObjectsAndStopsAtDamage)
{
    TStream stream;
    stream.Begin("TChart").Strings("Title.Text.Strings", {"A", "B"}).Int("Width", -7).End();
    stream.Begin("TPieSeries", "Series1").Ident("SeriesColor", "clRed").End().End();
    stream.End();
    TComponentObject root;
    ASSERT_TRUE(ComponentStream::Read(stream.Bytes(), root));
    EXPECT_EQ(root.ClassName, "TChart");
    EXPECT_EQ(root.Property("title.text.strings"), QVariant(QVariantList{"A", "B"}));
    EXPECT_EQ(root.Property("Width"), QVariant(qint64(-7)));
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Name, "Series1");
    EXPECT_EQ(root.Children[0].Property("SeriesColor"), QVariant("clRed"));
    // Every cut of the stream is refused without reading past its end.
    const QByteArray bytes = stream.Bytes();
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ComponentStream::Read(bytes.left(size), root)) << size;
    // A list that claims more than there is, and an unknown value kind.
    const char longList[] = "TPF0\x06TChart\x00\x04Name\x0C\xff\xff\xff\x7f";
    const char unknownKind[] = "TPF0\x06TChart\x00\x04Name\x63";
    EXPECT_FALSE(ComponentStream::Read(QByteArray(longList, sizeof longList - 1), root));
    EXPECT_FALSE(ComponentStream::Read(QByteArray(unknownKind, sizeof unknownKind - 1), root));
}

} // namespace
