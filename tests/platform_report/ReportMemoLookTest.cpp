// Memo texts beyond one drawText: HTML tags, letter and line spacing,
// paragraph indents, ruled lines, a width that follows the text, and fills of
// gradients and hatches; checked on the prepared pages and by their pixels.
#include "ReportFixture.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace reporttest;
using TfrxMemoText::TRun;

namespace {

constexpr double Margin = 10 * TfrxLayoutReader::PixelsPerMm;

TEST(ReportMemoTagsTest, TagsBecomeRunsAndUnknownTagsStayText)
{
    const auto runs = TfrxMemoText::ParseTags(
        "a<b>B<i>BI</i></b><font color=\"#FF0000\">R</font><font color=clBlue>L</font>"
        "H<sub>2</sub>O x<sup>2</sup> <q>q</q> 1 < 2 <U>u</u>");
    const struct
    {
        const char *Text;
        bool Bold, Italic, Underline;
        QColor Color;
        int Script;
    } expected[] = {{"a", false, false, false, QColor(), 0},
                    {"B", true, false, false, QColor(), 0},
                    {"BI", true, true, false, QColor(), 0},
                    {"R", false, false, false, QColor(Qt::red), 0},
                    {"L", false, false, false, QColor(Qt::blue), 0},
                    {"H", false, false, false, QColor(), 0},
                    {"2", false, false, false, QColor(), -1},
                    {"O x", false, false, false, QColor(), 0},
                    {"2", false, false, false, QColor(), 1},
                    // A tag of no meaning here and a lone "<" are text.
                    {" <q>q</q> 1 < 2 ", false, false, false, QColor(), 0},
                    {"u", false, false, true, QColor(), 0}};
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(expected[i].Text);
        EXPECT_EQ(runs[i].Text, QString(expected[i].Text));
        EXPECT_EQ(runs[i].Bold, expected[i].Bold);
        EXPECT_EQ(runs[i].Italic, expected[i].Italic);
        EXPECT_EQ(runs[i].Underline, expected[i].Underline);
        EXPECT_EQ(runs[i].Color, expected[i].Color);
        EXPECT_EQ(runs[i].Script, expected[i].Script);
    }
    // Written back, the runs read the same.
    const auto again = TfrxMemoText::ParseTags(TfrxMemoText::WriteTags(runs));
    ASSERT_EQ(again.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_TRUE(again[i].SameLook(runs[i]) && again[i].Text == runs[i].Text) << i;

    // HTML exports get the known tags as HTML and everything else escaped.
    TfrxDrawStyle style;
    style.HtmlTags = true;
    EXPECT_EQ(
        TfrxMemoText::Html(style, "<b>A&B</b> <script>x</script>\r\n<font color=red>!</font>"),
        "<b>A&amp;B</b> &lt;script&gt;x&lt;/script&gt;<br><span "
        "style=\"color:#ff0000\">!</span>");
    EXPECT_EQ(TfrxMemoText::PlainText(style, "<b>Hit</b> <i>one</i>"), "Hit one");
    style.HtmlTags = false;
    EXPECT_EQ(TfrxMemoText::PlainText(style, "<b>Hit</b>"), "<b>Hit</b>");
}

TEST(ReportMemoTagsTest, SplitKeepsTheLinesThatFitAndTheirTags)
{
    TfrxDrawStyle style;
    style.Font = QFont("DejaVu Sans");
    style.Font.setPixelSize(13);
    style.TextFlags = Qt::AlignLeft | Qt::TextWordWrap;
    style.HtmlTags = true;
    const QString text = "<b>one two</b>\nthree <i>four\nfive</i>";
    const double line = TfrxMemoText::Height(style, 500, "x");
    // Two lines fit: the rest starts on its own line, its tags open again.
    const auto [first, rest] = TfrxMemoText::Split(style, 500, 2 * line + 1, text);
    EXPECT_EQ(first, "<b>one two</b>\nthree <i>four</i>");
    EXPECT_EQ(rest, "<i>five</i>");
    // Nothing fits: all goes on.
    const auto [none, all] = TfrxMemoText::Split(style, 500, line / 2, text);
    EXPECT_EQ(none, "");
    EXPECT_EQ(TfrxMemoText::PlainText(style, all), "one two\nthree four\nfive");
}

QString Object(const QString &Tag, const QString &Name, double Left, double Top, double Width,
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

class ReportMemoLookTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;
    QImage Page;

    void Prepare(const QString &Bands)
    {
        ASSERT_TRUE(Report.LoadFromBytes(Layout(Bands)));
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
        Page = PaintedPage(Report.PreviewPages(), 0);
    }

    QColor At(double X, double Y) const
    {
        return Page.pixelColor(QPointF(Margin + X, Margin + Y).toPoint());
    }

    // Ink (not white) inside a box of the band, and the rows that hold any.
    QRect Ink(
        const QRectF &Box, const std::function<bool(const QColor &)> &IsInk = [](const QColor &C) {
            return C != QColor(Qt::white);
        }) const
    {
        QRect result;
        const QRect box = Box.translated(Margin, Margin).toRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (IsInk(Page.pixelColor(x, y)))
                    result |= QRect(x, y, 1, 1);
        return result;
    }

    // Rows of a box that are inked across at least Share of its width.
    std::vector<int> RuledRows(const QRectF &Box, double Share) const
    {
        std::vector<int> rows;
        const QRect box = Box.translated(Margin, Margin).toRect();
        for (int y = box.top(); y <= box.bottom(); ++y) {
            int ink = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                ink += Page.pixelColor(x, y) != QColor(Qt::white);
            if (ink >= Share * box.width())
                rows.push_back(y - box.top());
        }
        return rows;
    }

    // The prepared pages saved and read back.
    TfrxPreparedReport Reloaded()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("saved.fp3");
        TfrxPreparedReportFile::Save(Report.PreviewPages(), file);
        TfrxPreparedReport result;
        TfrxPreparedReportFile::Load(result, file);
        return result;
    }

    const TfrxDrawItem *Named(const QString &Text)
    {
        for (const TfrxDrawItem &item : Report.PreviewPages().Page(0).Items)
            if (item.Kind == TfrxDrawKind::dkMemo && item.Text == Text)
                return &item;
        return nullptr;
    }
};

const QString Plain = R"(Font.Name="DejaVu Sans" Font.Height="-16" WordWrap="False")";

TEST_F(ReportMemoLookTest, HtmlTagsAreDrawnAndReadersSeeThePlainText)
{
    TTableDataSet log("Log", {"Title"}, {{"<b>Hit</b> <font color=\"#0000FF\">blue</font>"}});
    Report.EnabledDataSets().Add(&log);
    Prepare(Band("TfrxReportTitle", "Title", 0, 100,
                 Memo("Tagged", 0, 0, 300, 30,
                      "plain <font color=\"#FF0000\">RED</font> [Log.\"Title\"]",
                      Plain + R"( AllowHTMLTags="True")") +
                     Memo("Raw", 0, 40, 300, 30, "<font color=\"#FF0000\">x</font>", Plain)));
    SavePage(Report.PreviewPages(), 0, "report-memo-html");
    // Tags are the layout's own: no warning.
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    const TfrxPreparedReport &pages = Report.PreviewPages();
    const TfrxDrawItem *tagged = Named(
        "plain <font color=\"#FF0000\">RED</font> <b>Hit</b> <font color=\"#0000FF\">blue</font>");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(pages.ShownText(*tagged), "plain RED Hit blue");
    // Red ink lies only where "RED" is written, blue only in "blue".
    const auto red = [](const QColor &C) {
        return C.red() > 200 && C.green() < 80 && C.blue() < 80;
    };
    const auto blue = [](const QColor &C) {
        return C.blue() > 200 && C.red() < 80 && C.green() < 80;
    };
    const QRect redInk = Ink(QRectF(0, 0, 300, 30), red);
    const QRect blueInk = Ink(QRectF(0, 0, 300, 30), blue);
    ASSERT_FALSE(redInk.isEmpty());
    ASSERT_FALSE(blueInk.isEmpty());
    EXPECT_GT(redInk.left(), Margin + 30);
    EXPECT_LT(redInk.right(), blueInk.left());
    // Without AllowHTMLTags the tag is text, drawn in black.
    EXPECT_NE(Named("<font color=\"#FF0000\">x</font>"), nullptr);
    EXPECT_TRUE(Ink(QRectF(0, 40, 300, 30), red).isEmpty());

    // Exports read the plain text.
    QTemporaryDir dir;
    TfrxCSVExport csv;
    csv.FileName = dir.filePath("tags.csv");
    csv.ShowDialog = false;
    ASSERT_TRUE(csv.Export(pages));
    const QString written = QString::fromUtf8(testutil::ReadBytes(csv.FileName));
    EXPECT_TRUE(written.contains("plain RED Hit blue")) << written.toStdString();
    EXPECT_FALSE(written.contains("<b>")) << written.toStdString();

    // A saved prepared report keeps the tags as tags.
    const TfrxPreparedReport saved = Reloaded();
    ASSERT_EQ(saved.Page(0).Items.size(), pages.Page(0).Items.size());
    const TfrxDrawItem &again = saved.Page(0).Items.at(size_t(tagged - &pages.Page(0).Items[0]));
    EXPECT_EQ(again.Text, tagged->Text);
    EXPECT_EQ(saved.ShownText(again), "plain RED Hit blue");
}

TEST_F(ReportMemoLookTest, SpacingIndentsAndRuledLines)
{
    const QString text = "Lorem ipsum dolor\nsit amet";
    Prepare(Band("TfrxReportTitle", "Title", 0, 400,
                 Memo("Base", 0, 0, 300, 80, text, Plain) +
                     Memo("Spaced", 320, 0, 300, 80, text, Plain + R"( CharSpacing="3")") +
                     Memo("Tall", 0, 100, 300, 120, text, Plain + R"( LineSpacing="22")") +
                     Memo("Indented", 320, 100, 300, 80, text, Plain + R"( ParagraphGap="40")") +
                     Memo("Ruled", 0, 240, 300, 100, "one\ntwo",
                          Plain + R"( Underlines="True" Frame.Color="255")") +
                     Memo("Grows", 320, 240, 300, 20, "a\nb\nc",
                          Plain + R"( LineSpacing="12" StretchMode="smActualHeight")"),
                 R"(Stretched="True")"));
    SavePage(Report.PreviewPages(), 0, "report-memo-spacing");
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();

    const QRect base = Ink(QRectF(0, 0, 300, 80));
    const QRect spaced = Ink(QRectF(320, 0, 300, 80));
    ASSERT_FALSE(base.isEmpty());
    // "Lorem ipsum dolor" is 17 letters: 3 pixels more after each.
    EXPECT_NEAR(spaced.width() - base.width(), 16 * 3, 6);
    EXPECT_EQ(spaced.height(), base.height());
    // Twenty pixels more between the two lines.
    EXPECT_NEAR(Ink(QRectF(0, 100, 300, 120)).height() - base.height(), 20, 2);
    // The first line of each paragraph starts 40 pixels in: both do here.
    const QRect indented = Ink(QRectF(320, 100, 300, 80));
    EXPECT_NEAR(indented.left() - base.left() - 320, 40, 2);

    // Ruled lines in red under "one" and "two" and on to the memo's bottom,
    // at the same pitch.
    const std::vector<int> rows = RuledRows(QRectF(2, 240, 296, 100), 0.9);
    ASSERT_GE(rows.size(), 5u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i] - rows[i - 1], rows[1] - rows[0], 1) << i;
    EXPECT_GT(rows.back(), 100 - (rows[1] - rows[0]) - 2);
    EXPECT_EQ(At(150, 240 + rows[0]), QColor(Qt::red));

    // A growing memo grows by its line spacing too: three lines, two gaps of 10 more.
    const TfrxDrawItem *grows = Named("a\nb\nc");
    ASSERT_NE(grows, nullptr);
    const double line = QFontMetricsF(Report.PreviewPages().Style(grows->Style).Font).height();
    EXPECT_NEAR(grows->Rect.height(), 3 * line + 2 * 10 + 2, 2);

    // A saved prepared report keeps each memo's spacing and rules.
    const TfrxPreparedReport saved = Reloaded();
    const TfrxPreparedReport &pages = Report.PreviewPages();
    ASSERT_EQ(saved.StyleCount(), pages.StyleCount());
    for (int i = 0; i < pages.StyleCount(); ++i) {
        EXPECT_EQ(saved.Style(i).CharSpacing, pages.Style(i).CharSpacing) << i;
        EXPECT_EQ(saved.Style(i).LineSpacing, pages.Style(i).LineSpacing) << i;
        EXPECT_EQ(saved.Style(i).ParagraphGap, pages.Style(i).ParagraphGap) << i;
        EXPECT_EQ(saved.Style(i).Underlines, pages.Style(i).Underlines) << i;
    }
}

TEST_F(ReportMemoLookTest, BlockAlignmentFillsEachLineButTheLast)
{
    const QString text = "one two three four five six seven eight nine ten eleven twelve";
    const QString font = R"(Font.Name="DejaVu Sans" Font.Height="-16" )";
    // Plain and laid out (letter spacing): both justify.
    Prepare(Band(
        "TfrxReportTitle", "Title", 0, 200,
        Memo("Block", 0, 0, 200, 90, text, font + R"(HAlign="haBlock")") +
            Memo("Left", 220, 0, 200, 90, text, font) +
            Memo("Spaced", 440, 0, 200, 90, text, font + R"(HAlign="haBlock" CharSpacing="1")")));
    SavePage(Report.PreviewPages(), 0, "report-memo-block");
    for (const double left : {0.0, 440.0}) {
        // The first line reaches the right gap; the last line does not.
        EXPECT_GT(Ink(QRectF(left, 0, 200, 18)).right() - Margin - left, 194) << left;
        const QRect all = Ink(QRectF(left, 0, 200, 90));
        EXPECT_LT(Ink(QRectF(left, all.bottom() - Margin - 12, 200, 12)).right() - Margin - left,
                  190)
            << left;
    }
    EXPECT_LT(Ink(QRectF(220, 0, 200, 18)).right() - Margin - 220, 194);
}

TEST_F(ReportMemoLookTest, AutoWidthFollowsTheTextAndKeepsTheAlignedEdge)
{
    Prepare(Band("TfrxReportTitle", "Title", 0, 100,
                 Memo("Left", 100, 0, 300, 20, "Short", Plain + R"( AutoWidth="True")") +
                     Memo("Right", 100, 30, 300, 20, "Shorter",
                          Plain + R"( AutoWidth="True" HAlign="haRight")") +
                     Memo("Centre", 100, 60, 300, 20, "Long enough text",
                          Plain + R"( AutoWidth="True" HAlign="haCenter")")));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    const struct
    {
        const char *Text;
        double Left;
    } cases[] = {
        {"Short", 100},
        {"Shorter", 400 - metrics.horizontalAdvance("Shorter") - 4},
        {"Long enough text", 250 - (metrics.horizontalAdvance("Long enough text") + 4) / 2}};
    for (const auto &expected : cases) {
        const TfrxDrawItem *item = Named(expected.Text);
        ASSERT_NE(item, nullptr) << expected.Text;
        EXPECT_NEAR(item->Rect.width(), metrics.horizontalAdvance(expected.Text) + 4, 1)
            << expected.Text;
        EXPECT_NEAR(item->Rect.left() - Margin, expected.Left, 1) << expected.Text;
    }
}

TEST_F(ReportMemoLookTest, GradientAndHatchedFills)
{
    const QString gradient =
        R"(FillType="ftGradient" Fill.StartColor="255" Fill.EndColor="16711680" )";
    Prepare(Band(
        "TfrxReportTitle", "Title", 0, 300,
        Memo("Across", 0, 0, 200, 60, "", gradient + R"(Fill.GradientStyle="gsHorizontal")") +
            Memo("Down", 220, 0, 200, 60, "", gradient + R"(Fill.GradientStyle="gsVertical")") +
            Memo("Middle", 440, 0, 200, 60, "",
                 gradient + R"(Fill.GradientStyle="gsHorizCenter")") +
            Memo("Rings", 0, 80, 200, 100, "", gradient + R"(Fill.GradientStyle="gsElliptic")") +
            Memo("Boxes", 220, 80, 200, 100, "", gradient + R"(Fill.GradientStyle="gsRectangle")") +
            Memo("Hatch", 440, 80, 200, 100, "",
                 R"(Fill.BackColor="65535" Fill.ForeColor="0" Fill.Style="bsCross")") +
            Object("TfrxShapeView", "Glassy", 0, 200, 50, 50, R"(FillType="ftGlass")")));
    SavePage(Report.PreviewPages(), 0, "report-memo-fills");
    // Memos draw gradients and hatches; a shape's glass fill is named.
    EXPECT_EQ(Report.Warnings, QStringList{"Not drawn: FillType"});

    const auto reddish = [](const QColor &C) { return C.red() > 200 && C.blue() < 60; };
    const auto bluish = [](const QColor &C) { return C.blue() > 200 && C.red() < 60; };
    EXPECT_TRUE(reddish(At(2, 30)) && bluish(At(198, 30)));
    EXPECT_TRUE(reddish(At(320, 2)) && bluish(At(320, 58)));
    EXPECT_TRUE(reddish(At(442, 30)) && bluish(At(540, 30)) && reddish(At(638, 30)));
    // Rings: the start colour at the corners, the end colour in the centre.
    for (const double left : {0.0, 220.0}) {
        EXPECT_TRUE(reddish(At(left + 1, 81))) << left;
        EXPECT_TRUE(bluish(At(left + 100, 130))) << left;
    }
    // The elliptic rings reach the middle of an edge before the corner;
    // rectangles keep both alike.
    EXPECT_LT(At(100, 82).blue(), At(100, 130).blue());
    // A cross hatch: black lines over yellow, both present.
    const QRect black =
        Ink(QRectF(442, 82, 196, 96), [](const QColor &C) { return C.lightness() < 40; });
    const QRect yellow = Ink(QRectF(442, 82, 196, 96), [](const QColor &C) {
        return C.red() > 200 && C.green() > 200 && C.blue() < 60;
    });
    EXPECT_FALSE(black.isEmpty());
    EXPECT_FALSE(yellow.isEmpty());
}

} // namespace
