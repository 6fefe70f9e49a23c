// Saved prepared reports (".fp3"): every field of a style, an item, a page
// and the outline comes back equal, from hand-made styles and from objects of
// every kind the engine draws; the bytes are the documented ones; files of
// the first version still load.
#include "ReportFixture.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace reporttest;

namespace {

// A field added to these structures needs its line in the file's tables and
// in the cases below: the sizes stand here to be moved with them.
static_assert(sizeof(TfrxDrawStyle) == 248, "a new style field: add it to the file and below");
// The sizes also depend on the pointer size and on the Qt types inside, so a build for another
// platform can trip these checks without a new field.
static_assert(sizeof(TfrxDrawItem) == 80, "a new item field: add it to the file and below");
static_assert(sizeof(TfrxOutlineItem) == 40, "a new outline field: add it to the file and below");

// Loads into a new report, so nothing of the source can leak into the result and hide a field the
// file lost.
TfrxPreparedReport RoundTrip(const TfrxPreparedReport &Report, const QString &File)
{
    TfrxPreparedReportFile::Save(Report, File);
    TfrxPreparedReport loaded;
    TfrxPreparedReportFile::Load(loaded, File);
    return loaded;
}

// Compares from small parts to the whole, so that a failure names the style, picture or item at
// fault. The ASSERTs on counts protect the index loops after them; they leave just this function,
// and the calling test runs on.
void ExpectEqualReports(const TfrxPreparedReport &A, const TfrxPreparedReport &B)
{
    ASSERT_EQ(A.StyleCount(), B.StyleCount());
    for (int i = 0; i < A.StyleCount(); ++i)
        EXPECT_TRUE(A.Style(i) == B.Style(i)) << "style " << i;
    ASSERT_EQ(A.ImageCount(), B.ImageCount());
    // Both pictures are brought to one pixel format first, because decoding may pick another
    // format for the same pixels and the images would then compare as different.
    for (int i = 0; i < A.ImageCount(); ++i)
        EXPECT_EQ(A.Image(i).convertToFormat(QImage::Format_ARGB32),
                  B.Image(i).convertToFormat(QImage::Format_ARGB32))
            << "picture " << i;
    ASSERT_EQ(A.Count(), B.Count());
    for (int i = 0; i < A.Count(); ++i) {
        ASSERT_EQ(A.Page(i).Items.size(), B.Page(i).Items.size()) << "page " << i;
        for (size_t item = 0; item < A.Page(i).Items.size(); ++item)
            EXPECT_TRUE(A.Page(i).Items[item] == B.Page(i).Items[item])
                << "page " << i << " item " << item;
        // Covers what the item loop does not, such as the paper size and the orientation.
        EXPECT_TRUE(A.Page(i) == B.Page(i)) << "page " << i;
    }
    EXPECT_TRUE(A.Outline() == B.Outline());
}

class PreparedReportFileTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
};

// Each case changes one field from its default; each must survive the file.
TEST_F(PreparedReportFileTest, EveryFieldComesBack)
{
    // The values are picked to expose lossy writing. 1.0 / 3 has no short decimal form, so it
    // returns equal only if enough digits are written. The text colour has an alpha of 200, which
    // a plain RGB form would drop. Pixel size and point size are separate rows because a QFont
    // holds one or the other. The last row uses invalid colours, which must not come back as
    // black.
    const struct
    {
        const char *Name;
        std::function<void(TfrxDrawStyle &)> Change;
    } styles[] = {
        {"font family", [](TfrxDrawStyle &S) { S.Font.setFamily("DejaVu Serif"); }},
        {"pixel size", [](TfrxDrawStyle &S) { S.Font.setPixelSize(17); }},
        {"point size", [](TfrxDrawStyle &S) { S.Font.setPointSizeF(11.5); }},
        {"bold", [](TfrxDrawStyle &S) { S.Font.setBold(true); }},
        {"italic", [](TfrxDrawStyle &S) { S.Font.setItalic(true); }},
        {"underline", [](TfrxDrawStyle &S) { S.Font.setUnderline(true); }},
        {"strike-out", [](TfrxDrawStyle &S) { S.Font.setStrikeOut(true); }},
        {"hinting", [](TfrxDrawStyle &S) { S.Font.setHintingPreference(QFont::PreferNoHinting); }},
        {"text colour", [](TfrxDrawStyle &S) { S.TextColor = QColor(1, 2, 3, 200); }},
        {"fill", [](TfrxDrawStyle &S) { S.FillColor = QColor(240, 240, 240); }},
        {"text flags", [](TfrxDrawStyle &S) { S.TextFlags = Qt::AlignRight | Qt::TextWordWrap; }},
        {"gap x", [](TfrxDrawStyle &S) { S.GapX = 2.5; }},
        {"gap y", [](TfrxDrawStyle &S) { S.GapY = 1.0 / 3; }},
        {"frame sides", [](TfrxDrawStyle &S) { S.FrameSides = ftLeft | ftBottom; }},
        {"frame width", [](TfrxDrawStyle &S) { S.FrameWidth = 0.25; }},
        {"frame colour", [](TfrxDrawStyle &S) { S.FrameColor = QColor(128, 128, 128); }},
        {"frame style", [](TfrxDrawStyle &S) { S.FrameStyle = Qt::DashDotDotLine; }},
        {"double frame", [](TfrxDrawStyle &S) { S.DoubleFrame = true; }},
        {"shadow width", [](TfrxDrawStyle &S) { S.ShadowWidth = 6; }},
        {"shadow colour", [](TfrxDrawStyle &S) { S.ShadowColor = QColor(255, 0, 0); }},
        {"rotation", [](TfrxDrawStyle &S) { S.Rotation = 270; }},
        {"aspect ratio", [](TfrxDrawStyle &S) { S.KeepAspectRatio = false; }},
        {"centre", [](TfrxDrawStyle &S) { S.Center = true; }},
        {"stretched", [](TfrxDrawStyle &S) { S.Stretched = false; }},
        {"shape", [](TfrxDrawStyle &S) { S.Shape = TfrxDrawShape::dsDiagonal2; }},
        {"curve", [](TfrxDrawStyle &S) { S.Curve = 10; }},
        {"gradient end", [](TfrxDrawStyle &S) { S.GradientEnd = QColor(0, 0, 255); }},
        {"gradient down", [](TfrxDrawStyle &S) { S.GradientVertical = true; }},
        {"check mark", [](TfrxDrawStyle &S) { S.CheckMark = TfrxDrawMark::dmPlus; }},
        {"uncheck mark", [](TfrxDrawStyle &S) { S.UncheckMark = TfrxDrawMark::dmLineCross; }},
        {"check colour", [](TfrxDrawStyle &S) { S.CheckColor = QColor(0, 128, 0); }},
        {"gradient form", [](TfrxDrawStyle &S) { S.GradientForm = TfrxDrawGradient::dgElliptic; }},
        {"pattern", [](TfrxDrawStyle &S) { S.Pattern = Qt::DiagCrossPattern; }},
        {"pattern colour", [](TfrxDrawStyle &S) { S.PatternColor = QColor(9, 8, 7); }},
        {"HTML tags", [](TfrxDrawStyle &S) { S.HtmlTags = true; }},
        {"letter spacing", [](TfrxDrawStyle &S) { S.CharSpacing = 1.5; }},
        {"line spacing", [](TfrxDrawStyle &S) { S.LineSpacing = -2; }},
        {"paragraph gap", [](TfrxDrawStyle &S) { S.ParagraphGap = 12.25; }},
        {"ruled lines", [](TfrxDrawStyle &S) { S.Underlines = true; }},
        {"no colours",
         [](TfrxDrawStyle &S) { S.TextColor = S.FrameColor = S.ShadowColor = QColor(); }},
    };
    TfrxPreparedReport report;
    for (const auto &c : styles) {
        TfrxDrawStyle style;
        c.Change(style);
        // Guards the table itself: a case that happened to set the default value would survive any
        // file, even one that never stores the field.
        EXPECT_FALSE(style == TfrxDrawStyle()) << c.Name << " changes nothing";
        report.AddStyle(style);
    }
    report.AddImage(QImage::fromData(PngBytes(Qt::red)));

    // The memo text holds what XML would change if written raw: quotes, < and & need escaping, and
    // a reader turns a bare line break or tab inside an attribute into a space. The box row mixes
    // exact binary fractions with 1.0 / 3 to test the number format.
    const struct
    {
        const char *Name;
        std::function<void(TfrxDrawItem &)> Change;
    } items[] = {
        {"memo", [](TfrxDrawItem &I) { I.Text = "Строка\r\nвторая\t\"<&>\" ]]>"; }},
        {"picture",
         [](TfrxDrawItem &I) {
             I.Kind = TfrxDrawKind::dkPicture;
             // Index 0 is the one picture added to the report above, so the reference resolves
             // after loading.
             I.Image = 0;
         }},
        {"line upwards",
         [](TfrxDrawItem &I) {
             I.Kind = TfrxDrawKind::dkLine;
             // The second corner lies above the first, so the height is 30 - 90 = -60. Normalizing
             // the rectangle would flip the slope of the line, so the negative size has to
             // survive.
             I.Rect = QRectF(QPointF(10, 90), QPointF(200, 30));
         }},
        {"shape", [](TfrxDrawItem &I) { I.Kind = TfrxDrawKind::dkShape; }},
        {"check box",
         [](TfrxDrawItem &I) {
             I.Kind = TfrxDrawKind::dkCheckBox;
             I.Text = "1";
         }},
        {"style", [](TfrxDrawItem &I) { I.Style = 3; }},
        {"row", [](TfrxDrawItem &I) { I.Row = 41; }},
        {"box", [](TfrxDrawItem &I) { I.Rect = QRectF(10.125, 20.0625, 300.5, 1.0 / 3); }},
    };
    report.AddPage(297, 210, true);
    // The items below go to this last page, so the first one stays empty and checks that a page
    // without items is kept. 148.5 makes sure that paper sizes are not cut to whole numbers.
    report.AddPage(148.5, 210, false);
    for (const auto &c : items) {
        TfrxDrawItem item;
        c.Change(item);
        EXPECT_FALSE(item == TfrxDrawItem()) << c.Name << " changes nothing";
        report.LastPage().Items.push_back(item);
    }
    // Each entry gives text, level, page and top. The list goes down to level 2 and back to 0,
    // points at both pages, and has one empty text that must not be dropped.
    report.Outline() = {
        {"Утро", 0, 0, 37.5}, {"Новости", 1, 1, 1.0 / 3}, {"", 2, 1, 0}, {"Вечер", 0, 1, 500}};

    ExpectEqualReports(RoundTrip(report, Dir.filePath("fields.fp3")), report);
}

// Builds one object tag with a fixed size of 90 by 40. Tag and Name go in with a single call, then
// each arg() fills the lowest marker left. Extra comes last, so a percent sign with a digit inside
// it is not taken for a marker.
QString View(const QString &Tag, const QString &Name, double Left, double Top, const QString &Extra)
{
    return QStringLiteral(R"(<%1 Name="%2" Left="%3" Top="%4" Width="90" Height="40" %5/>)")
        .arg(Tag, Name)
        .arg(Left)
        .arg(Top)
        .arg(Extra);
}

// Objects of every kind, as the engine prepares them, come back equal.
TEST_F(PreparedReportFileTest, ObjectsOfEveryKindComeBack)
{
    // The layout holds pictures as hexadecimal text in an attribute, so the PNG bytes are
    // converted first. Hex digits are plain ASCII, which makes the Latin-1 conversion lossless.
    const QString picture = QString::fromLatin1(PngBytes(QColor(200, 30, 30)).toHex());
    const struct
    {
        const char *Tag;
        const char *Attributes;
    } kinds[] = {
        {"TfrxMemoView", R"(Text="Повёрнутый" Rotation="90" Font.Style="15" HAlign="haCenter")"},
        {"TfrxMemoView", R"(Text="Тень" Frame.Typ="15" Frame.DropShadow="True" )"
                         R"(Frame.ShadowWidth="5" Frame.ShadowColor="255")"},
        {"TfrxMemoView", R"(Text="Двойная" Frame.Typ="15" Frame.Style="fsDouble" Frame.Width="3")"},
        {"TfrxMemoView", R"(Text="Пунктир" Frame.Typ="12" Frame.Style="fsDashDot" Color="65535")"},
        {"TfrxShapeView", R"(Shape="skRoundRectangle" Curve="7" Fill.BackColor="16711680")"},
        {"TfrxShapeView", R"(Shape="skEllipse" Frame.Style="fsDot")"},
        {"TfrxShapeView", R"(Shape="skDiagonal2" Frame.Width="2")"},
        {"TfrxGradientView", R"(BeginColor="255" EndColor="65280" Style="gsVertical")"},
        {"TfrxCheckBoxView", R"(Checked="True" CheckStyle="csPlus" CheckColor="32768")"},
        {"TfrxCheckBoxView", R"(Checked="False" UncheckStyle="csLineCross" Frame.Typ="15")"},
        {"TfrxBarCodeView", R"(BarType="bcCode128" Expression="'A-1'" ShowText="True")"},
        {"TfrxBarcode2DView", R"(BarType="bcCodeQR" Expression="'Tallyvox'")"},
        {"TfrxLineView", R"(Diagonal="True" Frame.Color="255" Frame.Style="fsDash")"},
    };
    QString views;
    // Places the objects on a grid of six columns, 110 apart across and 60 down, so that boxes of
    // 90 by 40 do not overlap. Index 8 lands at left 220 and top 60. The thirteen kinds end at
    // 160, above the picture at 200, and all of it fits the title band of 260.
    for (size_t i = 0; i < std::size(kinds); ++i)
        views += View(kinds[i].Tag, QStringLiteral("V%1").arg(i), double(i % 6) * 110,
                      double(i / 6) * 60, QLatin1String(kinds[i].Attributes));
    views += QStringLiteral(R"(<TfrxPictureView Name="Logo" Left="0" Top="200" Width="48" )"
                            R"(Height="30" Picture.PropData="%1" Center="True"/>)")
                 .arg(picture);
    TfrxReport report;
    // OutlineText is an expression, hence the inner single quotes: it evaluates to the bare word
    // that the outline check below expects.
    ASSERT_TRUE(report.LoadFromBytes(
        Layout(Band("TfrxReportTitle", "Title", 0, 260, views, R"(OutlineText="'Заголовок'")"))));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.join('\n').toStdString();
    // A warning would mean that the engine had trouble with one of the objects, and the comparison
    // below would then cover less than the table promises.
    EXPECT_TRUE(report.Warnings.isEmpty()) << report.Warnings.join('\n').toStdString();
    const TfrxPreparedReport &pages = report.PreviewPages();
    ASSERT_EQ(pages.Count(), 1);
    // One item for each object in the table plus the picture. Without this count, two equally
    // empty pages would pass as equal.
    EXPECT_EQ(pages.Page(0).Items.size(), std::size(kinds) + 1);
    ASSERT_EQ(pages.Outline().size(), 1U);
    EXPECT_EQ(pages.Outline()[0].Text, "Заголовок");

    const TfrxPreparedReport loaded = RoundTrip(pages, Dir.filePath("kinds.fp3"));
    ExpectEqualReports(loaded, pages);
    // Painting both reports also covers what the field comparison cannot tell: that the loaded
    // styles and pictures still produce the same pixels.
    EXPECT_EQ(PaintedPage(loaded, 0), PaintedPage(pages, 0));
}

// The documented bytes of a small file.
TEST_F(PreparedReportFileTest, GoldenBytes)
{
    // Not every field is set here, yet the expected text lists them all: Rotation="0", for
    // instance, comes from the default. The writer stores defaults too, so changing a default in
    // TfrxDrawStyle changes these bytes.
    TfrxPreparedReport report;
    TfrxDrawStyle style;
    style.Font = QFont("DejaVu Sans");
    style.Font.setPixelSize(13);
    style.Font.setBold(true);
    style.Font.setHintingPreference(QFont::PreferNoHinting);
    style.FillColor = QColor(240, 240, 240);
    // Stored as a number: AlignLeft is 1 and AlignTop is 32, which gives the 33 in the expected
    // text.
    style.TextFlags = Qt::AlignLeft | Qt::AlignTop;
    style.GapX = 2;
    style.GapY = 1;
    style.FrameSides = ftBottom;
    // Line styles, shapes and marks are written as words such as Dash, Ellipse and Cross, not as
    // numbers, so reordering an enum does not alter the file.
    style.FrameStyle = Qt::DashLine;
    style.Shape = TfrxDrawShape::dsEllipse;
    style.CheckMark = TfrxDrawMark::dmCross;
    report.AddStyle(style);
    report.AddPage(210, 297, false);
    TfrxDrawItem memo;
    // All 17 significant digits of the left edge must appear in the file, while 40.5 and 200 stay
    // short: a number takes just the digits it needs to read back equal.
    memo.Rect = QRectF(37.795275590551178, 40.5, 200, 18.75);
    // The ampersand and the angle brackets must be escaped, while Cyrillic letters and the
    // guillemets stay as plain UTF-8.
    memo.Text = "Песня «1» & <2>";
    memo.Row = 0;
    report.LastPage().Items.push_back(memo);
    report.Outline().push_back({"Утро", 0, 0, 40.5});
    const QString file = Dir.filePath("golden.fp3");
    TfrxPreparedReportFile::Save(report, file);
    // Compared byte for byte, so attribute order, the one-space indents and the final line break
    // all count. The raw string starts its lines at the margin because indenting them would become
    // part of the expected text.
    EXPECT_EQ(testutil::ReadBytes(file).toStdString(), std::string(
                                                           R"(<?xml version="1.0" encoding="UTF-8"?>
<TallyvoxPreparedReport Version="2">
 <Style FontFamily="DejaVu Sans" FontPixelSize="13" Bold="1" Italic="0" Underline="0" StrikeOut="0" FontHinting="None" TextColor="#ff000000" FillColor="#fff0f0f0" TextFlags="33" GapX="2" GapY="1" FrameSides="8" FrameWidth="1" FrameColor="#ff000000" FrameStyle="Dash" DoubleFrame="0" ShadowWidth="0" ShadowColor="#ff000000" Rotation="0" KeepAspectRatio="1" Center="0" Stretched="1" Shape="Ellipse" Curve="0" GradientEnd="" GradientVertical="0" CheckMark="Cross" UncheckMark="Cross" CheckColor="#ff000000" GradientForm="Linear" Pattern="None" PatternColor="" HtmlTags="0" CharSpacing="0" LineSpacing="0" ParagraphGap="0" Underlines="0"/>
 <Page PaperWidth="210" PaperHeight="297" Landscape="0">
  <Memo Style="0" Row="0" Left="37.795275590551178" Top="40.5" Width="200" Height="18.75" Text="Песня «1» &amp; &lt;2&gt;"/>
 </Page>
 <Outline Text="Утро" Level="0" Page="0" Top="40.5"/>
</TallyvoxPreparedReport>
)"));
}

// A file of the first version, as its writer made it: what it lacks takes
// the defaults.
TEST_F(PreparedReportFileTest, FirstVersionFilesStillLoad)
{
    const QString file = Dir.filePath("old.fp3");
    // Written out by hand and not through Save, which would produce the current version. The style
    // has no FontHinting, FrameStyle, Shape or later attributes, and there is no Outline element.
    // Keep this text as it is when the format grows, since it stands for files that already exist.
    testutil::WriteBytes(file,
                         R"(<?xml version="1.0" encoding="UTF-8"?>
<TallyvoxPreparedReport Version="1">
 <Style FontFamily="DejaVu Sans" FontPixelSize="16" Bold="1" Italic="0" Underline="0" StrikeOut="0" TextColor="#ff000080" FillColor="" TextFlags="1057" GapX="2" GapY="1" FrameSides="8" FrameWidth="1" FrameColor="#ff808080" KeepAspectRatio="1" Center="0" Stretched="1"/>
 <Page PaperWidth="210" PaperHeight="297" Landscape="0">
  <Memo Style="0" Row="0" Left="37.795275590551178" Top="37.795275590551178" Width="420" Height="20" Text="Эфирная справка"/>
  <Shape Style="0" Row="1" Left="40" Top="80" Width="90" Height="40"/>
 </Page>
</TallyvoxPreparedReport>
)");
    TfrxPreparedReport report;
    TfrxPreparedReportFile::Load(report, file);
    ASSERT_EQ(report.StyleCount(), 1);
    // Starts from the default style and sets just what the file states differently, so the one
    // comparison below proves both the values read and the defaults for the absent attributes.
    // FrameWidth and KeepAspectRatio are in the file too, but equal their defaults.
    TfrxDrawStyle expected;
    expected.Font.setFamily("DejaVu Sans");
    expected.Font.setPixelSize(16);
    expected.Font.setBold(true);
    // The file has #ff000080: opaque alpha first, then red 0, green 0 and blue 0x80, which is 128.
    expected.TextColor = QColor(0, 0, 128);
    // An empty colour attribute means an invalid QColor, that is no fill, and not black.
    expected.FillColor = QColor();
    expected.TextFlags = 1057;
    expected.GapX = 2;
    expected.GapY = 1;
    expected.FrameSides = ftBottom;
    expected.FrameColor = QColor(128, 128, 128);
    EXPECT_TRUE(report.Style(0) == expected);
    ASSERT_EQ(report.Count(), 1);
    ASSERT_EQ(report.Page(0).Items.size(), 2U);
    EXPECT_EQ(report.Page(0).Items[0].Text, "Эфирная справка");
    // The kind comes from the element name, so a Shape element without a Text attribute still
    // loads as a shape.
    EXPECT_EQ(report.Page(0).Items[1].Kind, TfrxDrawKind::dkShape);
    // A file without Outline elements loads with an empty outline and raises no error.
    EXPECT_TRUE(report.Outline().empty());
}

} // namespace
