// The RTF export: each page is a section of its paper's size, each memo a
// frame placed on the page with its font, colours and frame lines, each
// picture a PNG in a frame. Texts are written as Unicode escapes, so any
// script reads back whatever the reader's code page.
#include "platform/report/ReportExport.h"

#include "platform/report/ReportExportFiles.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoText.h"

#include <QBuffer>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A pixel at 96 dpi is 15 twips.
int Twips(double Pixels)
{
    // Rounds to the nearest twip, so 10.3 pixels (154.5 twips) become 155.
    return int(std::lround(Pixels * 15));
}

// The byte of a character in code page 1251, the document's code page, or 0.
unsigned char Cp1251(char16_t Code)
{
    // Entry i stands for byte 0x80 + i, so the order is part of the data: the euro sign U+20AC is
    // entry 8 and gives 0x88. The zero at entry 24 marks byte 0x98, which has no character.
    static const char16_t upper[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    // The 64 letters from U+0410 are contiguous in both codes, so an offset does: U+0416 gives
    // 0xC6.
    if (Code >= 0x0410 && Code <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (Code - 0x0410));
    // A code of 0 would match the gap entry of the table, hence the extra test for it in the
    // result.
    const auto *found = std::find(std::begin(upper), std::end(upper), Code);
    return found == std::end(upper) || Code == 0
               ? 0
               : static_cast<unsigned char>(0x80 + (found - upper));
}

// Font names, titles and memo texts pass through here, so a brace or backslash in them can't open
// or close a group. Control characters other than line feed and tab are dropped. A character
// beyond 16 bits arrives as two surrogates and is written as two escapes.
QByteArray RtfText(const QString &Text)
{
    QByteArray rtf;
    for (const QChar c : Text) {
        const char16_t code = c.unicode();
        if (code == u'\\' || code == u'{' || code == u'}') {
            rtf += '\\';
            rtf += char(code);
        } else if (code == u'\n') {
            // The blank ends the control word and is swallowed by the reader; without it a
            // following letter would become part of the word.
            rtf += "\\line ";
        } else if (code == u'\r') {
            continue;
        } else if (code == u'\t') {
            rtf += "\\tab ";
        } else if (code >= 0x20 && code < 0x80) {
            rtf += char(code);
        } else if (code >= 0x80) {
            // Signed 16 bits, then one character for readers without Unicode: the
            // letter in the document's code page, written as a byte escape as
            // some readers skip a plain character too many.
            const unsigned char fallback = Cp1251(code);
            rtf += "\\u" + QByteArray::number(qint16(code)) + "\\'" +
                   QByteArray::number(fallback ? fallback : '?', 16);
        }
    }
    return rtf;
}

// The font and colour tables: every font family and colour the pages use.
class TRtfTables
{
public:
    int Font(const QString &Family) { return Index(FFonts, Family); }
    // 1-based: 0 is the reader's automatic colour.
    int Colour(const QColor &Colour) { return Index(FColours, Colour.rgb() & 0xFFFFFF) + 1; }

    // Fonts come out in name order, which is harmless as each carries its number. A colour is
    // known by its position alone, so the colours are first put back into the order of their
    // numbers. The semicolon right after \colortbl is entry 0, the automatic colour, and explains
    // the + 1 in Colour.
    QByteArray Header() const
    {
        QByteArray rtf = "{\\fonttbl";
        for (const auto &[family, index] : FFonts)
            rtf += "{\\f" + QByteArray::number(index) + "\\fnil\\fcharset204 " + RtfText(family) +
                   ";}";
        rtf += "}\n{\\colortbl;";
        std::vector<unsigned> colours(FColours.size());
        for (const auto &[rgb, index] : FColours)
            colours[size_t(index)] = rgb;
        for (const unsigned rgb : colours)
            rtf += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        return rtf + "}\n";
    }

private:
    template <typename T> static int Index(std::map<T, int> &Map, const T &Key)
    {
        // emplace leaves a known key alone and returns its old number; a new key gets the size
        // before the insertion, so numbers run 0, 1, 2 without gaps.
        return Map.emplace(Key, int(Map.size())).first->second;
    }
    std::map<QString, int> FFonts;
    // Keyed without alpha: two colours that differ in transparency alone share an entry.
    std::map<unsigned, int> FColours;
};

// Places a frame relative to the page's corner. The minus in \absh- makes the height exact instead
// of a minimum, and the lower bound of 1 avoids a zero, which would leave the size to the reader.
// A box at 10, 20 of 100 by 30 pixels gives \posx150\posy300\absw1500\absh-450.
QByteArray FramePosition(const QRectF &Rect)
{
    return "\\pvpg\\phpg\\posx" + QByteArray::number(Twips(Rect.left())) + "\\posy" +
           QByteArray::number(Twips(Rect.top())) + "\\absw" +
           QByteArray::number(std::max(1, Twips(Rect.width()))) + "\\absh-" +
           QByteArray::number(std::max(1, Twips(Rect.height()))) + "\\nowrap";
}

// Writes one border per side set in Sides. The width is held between 1 and 75 twips, the format's
// limit: 1 pixel gives 15, and 5 pixels or more give 75.
QByteArray Borders(TRtfTables &Tables, int Sides, double Width, const QColor &Colour)
{
    const struct
    {
        int Side;
        const char *Word;
    } sides[] = {{ftLeft, "l"}, {ftRight, "r"}, {ftTop, "t"}, {ftBottom, "b"}};
    QByteArray rtf;
    for (const auto &side : sides)
        if (Sides & side.Side)
            rtf += QByteArray("\\brdr") + side.Word + "\\brdrs\\brdrw" +
                   QByteArray::number(std::clamp(Twips(Width), 1, 75)) + "\\brdrcf" +
                   QByteArray::number(Tables.Colour(Colour));
    return rtf;
}

// The first match wins: right before centre before justify, and left when no horizontal flag is
// set.
QByteArray Alignment(int Flags)
{
    return (Flags & Qt::AlignRight)     ? "\\qr"
           : (Flags & Qt::AlignHCenter) ? "\\qc"
           : (Flags & Qt::AlignJustify) ? "\\qj"
                                        : "\\ql";
}

QByteArray MemoRtf(TRtfTables &Tables, const TfrxDrawStyle &Style, const TfrxDrawItem &Item)
{
    // \pard drops the paragraph settings of the frame before, and the enclosing group keeps these
    // from reaching the next. A frame width of 0 must clear the sides here, as Borders would still
    // draw a line of 1 twip.
    QByteArray rtf = "{\\pard" + FramePosition(Item.Rect) + Alignment(Style.TextFlags) +
                     Borders(Tables, Style.FrameWidth > 0 ? Style.FrameSides : 0, Style.FrameWidth,
                             Style.FrameColor);
    if (Style.FillColor.isValid())
        rtf += "\\cbpat" + QByteArray::number(Tables.Colour(Style.FillColor));
    const QFont &font = Style.Font;
    // \plain switches the styles off, so below only those that are on need a word. \fs counts half
    // points: 10 points give \fs20, and 1 point is the least.
    rtf += "\\plain\\f" + QByteArray::number(Tables.Font(font.family())) + "\\fs" +
           QByteArray::number(std::max(2, int(std::lround(FontPoints(font) * 2)))) + "\\cf" +
           QByteArray::number(Tables.Colour(Style.TextColor));
    if (font.bold())
        rtf += "\\b";
    if (font.italic())
        rtf += "\\i";
    if (font.underline())
        rtf += "\\ul";
    if (font.strikeOut())
        rtf += "\\strike";
    // The blank separates the last control word from the text; otherwise \cf1 followed by the text
    // 23 would read as colour 123.
    return rtf + ' ' + RtfText(TfrxMemoText::PlainText(Style, Item.Text)) + "\\par}\n";
}

// A line as the border of an empty frame: along its box's longer side (frames
// have no slanted borders).
QByteArray LineRtf(TRtfTables &Tables, const TfrxDrawStyle &Style, const TfrxDrawItem &Item)
{
    // A line drawn leftwards or upwards has a negative size; normalising it gives the top left
    // corner the frame needs.
    const QRectF box = Item.Rect.normalized();
    const bool across = box.width() >= box.height();
    // A level or upright line has no extent on one side; one pixel gives the frame a body to carry
    // the border.
    const QRectF frame(box.topLeft(),
                       QSizeF(std::max(box.width(), 1.0), std::max(box.height(), 1.0)));
    return "{\\pard" + FramePosition(frame) +
           Borders(Tables, across ? ftTop : ftLeft, Style.FrameWidth, Style.FrameColor) +
           "\\plain\\fs2\\par}\n";
}

QByteArray PictureRtf(const TfrxDrawItem &Item, const QImage &Image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    QByteArray hex = png.toHex();
    // Breaks the digits into lines of 128. The step is 129 because the inserted break itself takes
    // one place, and an even length keeps both digits of a byte together.
    for (qsizetype at = 128; at < hex.size(); at += 129)
        hex.insert(at, '\n');
    // \picw and \pich give the image's own pixels, the goal words its size on paper in twips, so
    // the reader scales the picture to the item's box.
    return "{\\pard" + FramePosition(Item.Rect) + "\\plain{\\pict\\pngblip\\picw" +
           QByteArray::number(Image.width()) + "\\pich" + QByteArray::number(Image.height()) +
           "\\picwgoal" + QByteArray::number(Twips(Item.Rect.width())) + "\\pichgoal" +
           QByteArray::number(Twips(Item.Rect.height())) + '\n' + hex + "}\\par}\n";
}

QByteArray SectionRtf(const TfrxPreparedPage &Page)
{
    const QSizeF size = Page.SizePx();
    // Margins are zero, in line with the frames' positions measured from the page's edge.
    return "\\sectd\\pgwsxn" + QByteArray::number(Twips(size.width())) + "\\pghsxn" +
           QByteArray::number(Twips(size.height())) +
           "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" + (Page.Landscape ? "\\lndscpsxn" : "") +
           '\n';
}

QByteArray InfoRtf(const TfrxCustomExport &Export)
{
    const QDateTime now = QDateTime::currentDateTime();
    return "{\\info{\\title " + RtfText(Export.Title) + "}{\\author " + RtfText(Export.Author) +
           "}{\\creatim\\yr" + QByteArray::number(now.date().year()) + "\\mo" +
           QByteArray::number(now.date().month()) + "\\dy" + QByteArray::number(now.date().day()) +
           "\\hr" + QByteArray::number(now.time().hour()) + "\\min" +
           QByteArray::number(now.time().minute()) + "}}\n";
}

QByteArray PageRtf(TRtfTables &Tables, const TfrxPreparedReport &Report, int Index)
{
    QByteArray rtf;
    for (const TfrxDrawItem &item : Report.Page(Index).Items) {
        const TfrxDrawStyle &style = Report.Style(item.Style);
        switch (item.Kind) {
        case TfrxDrawKind::dkMemo:
            rtf += MemoRtf(Tables, style, item);
            break;
        case TfrxDrawKind::dkLine:
            rtf += LineRtf(Tables, style, item);
            break;
        case TfrxDrawKind::dkPicture:
            // An item without an image leaves no trace, rather than a frame with an empty picture.
            if (item.Image >= 0 && !Report.Image(item.Image).isNull())
                rtf += PictureRtf(item, Report.Image(item.Image));
            break;
        case TfrxDrawKind::dkShape:
        case TfrxDrawKind::dkCheckBox:
            // RTF frames hold text and pictures only; the text exports leave these out too.
            break;
        }
    }
    return rtf;
}

} // namespace

// Pages must not be empty, as the first page gives the document its paper size. The tables have to
// be complete before the header is written: a font or colour first met later would get a number
// the written table lacks.
void TfrxRTFExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                          TExportFiles &Files)
{
    // The tables stand before the pages: a first walk gathers their fonts and colours.
    TRtfTables tables;
    for (int index : Pages)
        for (const TfrxDrawItem &item : Report.Page(index).Items) {
            const TfrxDrawStyle &style = Report.Style(item.Style);
            tables.Font(style.Font.family());
            for (const QColor &colour : {style.TextColor, style.FrameColor, style.FillColor})
                if (colour.isValid())
                    tables.Colour(colour);
        }
    QIODevice &device = Files.Open(FileName);
    const QSizeF first = Report.Page(Pages.front()).SizePx();
    Files.Write(device, "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n" + tables.Header() +
                            InfoRtf(*this) + "\\paperw" + QByteArray::number(Twips(first.width())) +
                            "\\paperh" + QByteArray::number(Twips(first.height())) +
                            "\\margl0\\margr0\\margt0\\margb0\n");
    for (size_t i = 0; i < Pages.size(); ++i) {
        // \sect ends the section before it, so it precedes each page but the first: three pages
        // have two.
        QByteArray rtf = i > 0 ? "\\sect" : "";
        rtf += SectionRtf(Report.Page(Pages[i])) + PageRtf(tables, Report, Pages[i]);
        Files.Write(device, rtf);
        PageDone();
    }
    Files.Write(device, "}\n");
}
