/*
 * Compares the fast text measurement of TTextWidths, which adds up widths kept for letters, with
 * FontTextWidth, which lays the text out. Estimate tells whether a text can be summed and hands
 * back the sum; Width has to be exact either way. The last test carries this over to TOVListView,
 * recomputing each auto-sized column from the same cell data that the view receives. TrickyTexts
 * feeds both the direct comparison and the column test.
 */
#include "framework/TextWidths.h"
#include "framework/ImageList.h"
#include "framework/OVListView.h"
#include "framework/OVListViewModel.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <random>
#include <vector>

namespace {

QFont Styled(const QString &Family, int Points, bool Bold, bool Italic)
{
    QFont font(Family, Points);
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

// Regular, bold, italic and fixed-pitch faces at several sizes, since letter widths and kerning
// differ between them.
std::vector<QFont> Fonts()
{
    return {Styled(QStringLiteral("DejaVu Sans"), 10, false, false),
            Styled(QStringLiteral("DejaVu Sans"), 9, true, false),
            Styled(QStringLiteral("DejaVu Serif"), 12, false, true),
            Styled(QStringLiteral("DejaVu Sans Mono"), 10, false, false)};
}

struct TTrickyText
{
    const char16_t *Text;
    // Whether the text is summed from kept letters rather than laid out.
    bool Summed;
};

// Plain Latin, Cyrillic and Greek letters can be summed, and so can an empty text. Combining
// marks, soft hyphens, control characters, right-to-left scripts, Chinese characters, emoji and
// zero-width characters have to be laid out.
const TTrickyText TrickyTexts[] = {
    {u"", true},
    {u" ", true},
    {u"   leading and trailing   ", true},
    {u"iiiiiiiiiiiiiiiiiiii", true},
    {u"WWWWWWWWWWWWWWWWWWWW", true},
    {u"AVAVA To Ta Yo We LT", true}, // kerning pairs
    {u"office affluent ffi ffl fj", true},
    {u"Привет, мир — Ёжик в тумане", true},
    {u"ЖЖЖ щщщ ююю ЛАЛА", true},
    {u"Ελληνικά ΑΥΤΟ", true},
    {u"№ 5 – “Quote” €12,50 ™", true},
    {u"A", true},
    {u"Hit/Single\\", true}, // letters whose ink passes their advance at the end
    {u"Sk", true},
    {u"non\u00A0breaking", true},
    {u"e\u0301te\u0301", false}, // combining marks
    {u"\u0301", false},
    {u"и\u0306", false},
    {u"soft\u00ADhyphen", false},
    {u"tab\there", false},
    {u"two\nlines of text", false},
    {u"cr\r\nlf", false},
    {u"עברית abc", false},
    {u"اللغة العربية", false},
    {u"中文字符", false},
    {u"emoji \U0001F600 x", false},
    {u"zero\u200Bwidth", false},
    {u"Ǻǻ", true},
};

} // namespace

TEST(TextWidths, SumsAndLayoutsAgreeOnTrickyTexts)
{
    for (const QFont &font : Fonts()) {
        TTextWidths widths(font);
        for (const TTrickyText &tricky : TrickyTexts) {
            const QString text = QString::fromUtf16(tricky.Text);
            const int exact = FontTextWidth(font, text);
            // No text has a negative width, so a sum that was never filled in fails the comparison
            // below.
            int summed = -1;
            EXPECT_EQ(widths.Estimate(text, summed), tricky.Summed) << text.toStdString();
            if (tricky.Summed) {
                EXPECT_EQ(summed, exact)
                    << text.toStdString() << " in " << font.toString().toStdString();
            }
            // Checked for both kinds of text: where no sum is possible, Width has to give the
            // laid-out result.
            EXPECT_EQ(widths.Width(text), exact) << text.toStdString();
        }
    }
}

// Many made-up titles over an alphabet of the covered blocks, so that most
// letter pairs and every end letter come up.
TEST(TextWidths, SumsAndLayoutsAgreeOnManyMixedTexts)
{
    const QString alphabet = QString::fromUtf16(
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:!?'\"-–—/()&"
        u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
        u"äöüßéèçñøåÄÖÜÉÇÑØÅœŒłŁ№€");
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(30);
    std::uniform_int_distribution<qsizetype> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (const QFont &font : Fonts()) {
        TTextWidths widths(font);
        int mismatches = 0;
        for (int i = 0; i < 600; ++i) {
            QString text;
            // The length is drawn once, in the loop's initializer; the loop then counts it down.
            for (int n = length(random); n > 0; --n)
                text += alphabet.at(letter(random));
            int summed = -1;
            // Every letter of the alphabet above belongs to the summed blocks, so a refusal is an
            // error in itself.
            ASSERT_TRUE(widths.Estimate(text, summed)) << text.toStdString();
            // The counter goes up only on a mismatch, and just the first five for each font are
            // reported, which keeps a broad failure readable.
            if (summed != FontTextWidth(font, text) && ++mismatches <= 5)
                ADD_FAILURE() << text.toStdString() << " in " << font.toString().toStdString()
                              << ": summed " << summed << ", laid out "
                              << FontTextWidth(font, text);
        }
    }
}

TEST(TextWidths, DistrustedWidthsAreLaidOut)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    TTextWidths widths(font);
    // From here on sums are out of use, but Width still has to answer correctly, also for texts it
    // could otherwise have summed.
    widths.Distrust();
    EXPECT_FALSE(widths.Trusted());
    for (const char16_t *text : {u"Title", u"e\u0301", u"", u"AV"})
        EXPECT_EQ(widths.Width(QString::fromUtf16(text)),
                  FontTextWidth(font, QString::fromUtf16(text)));
}

// Fitting a column must come out exactly as laying out every cell in the font
// it is painted with (bold for some rows, a larger size for others) and adding
// its pictures.
TEST(TextWidths, FittedColumnsMatchLayingOutEveryCell)
{
    TOVListView view;
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    view.CreateColumn(10, 50, TAlignment::taLeftJustify, true, QStringLiteral("Title"));
    view.CreateColumn(20, 50, TAlignment::taRightJustify, true, QStringLiteral("Pictures"));
    view.CreateColumn(30, 50, TAlignment::taLeftJustify, true, QStringLiteral("Empty"));
    view.UpdateColumns();
    TImageList images(16, 16);
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QPixmap pixmap = QPixmap::fromImage(picture);
    images.Add(pixmap);

    std::vector<QString> texts;
    for (const TTrickyText &tricky : TrickyTexts)
        texts.push_back(QString::fromUtf16(tricky.Text));
    texts.push_back(QStringLiteral("Artist 996 - Title of the song number 199999"));
    texts.push_back(QStringLiteral("Artist 996 - Title of the song number 1999990"));
    // Used twice: by the view through OnCellData and by the loop below that computes the expected
    // widths. Both sides thus see the same text, style and pictures.
    const auto fill = [&](int ARow, int ATag, TOVCellParams &Params) {
        // The rows run through all texts three times: 30 texts give 90 rows, with variant 0 plain,
        // 1 bold and 2 larger. Row 65 is text 5 in variant 2, so its cell in column 20 has size 14
        // and, as 65 divides by 5, pictures as well.
        const QString &text = texts[std::size_t(ARow) % texts.size()];
        // These cells stay empty, so the width of this column comes from its caption alone.
        if (ATag == 30)
            return;
        Params.Text = ATag == 10 ? text : text.left(6);
        // Each text plain and bold; the short ones larger too.
        const std::size_t variant = std::size_t(ARow) / texts.size();
        if (variant == 1)
            Params.FontStyle.Include(TFontStyle::fsBold);
        if (variant == 2 && ATag == 20)
            Params.FontSize = 14;
        if (ATag == 20 && ARow % 5 == 0) {
            Params.ImageList[0] = &images;
            Params.ImageIndex[0] = 0;
            Params.Image[2] = &pixmap;
        }
    };
    view.OnCellData = [&](TOVListView *, int ARow, int, int ATag, TOVCellParams &Params) {
        fill(ARow, ATag, Params);
    };
    const int rows = int(texts.size()) * 3;
    view.SetRowCount(rows);
    view.AutoSizeColumns();

    const int margin = 4;
    const int underscore = ControlTextWidth(&view, QStringLiteral("_"));
    for (int c = 0; c < 3; ++c) {
        const int tag = view.Columns().Items(c)->Tag;
        // The caption sets the lower limit; a cell counts only when it is wider.
        int widest = ControlTextWidth(&view, view.Columns().Items(c)->Caption) + margin;
        for (int row = 0; row < rows; ++row) {
            TOVCellParams params;
            params.Clear(&view);
            fill(row, tag, params);
            QFont font = view.font();
            if (params.FontSize > 0)
                font.setPointSize(params.FontSize);
            SetFontStyles(font, params.FontStyle);
            // A picture adds its width and half a margin. The image list counts with its own width
            // of 16, not the 20 of the pixmap put into it, so a cell with both grows by 18 + 22 =
            // 40.
            int width = FontTextWidth(font, params.Text) + margin;
            if (params.ImageList[0])
                width += 16 + margin / 2;
            if (params.Image[2])
                width += 20 + margin / 2;
            widest = std::max(widest, width);
        }
        // The width of an underscore and one more margin are added once per column, after the
        // widest entry is known.
        EXPECT_EQ(view.GetColumnWidth(c), widest + underscore + margin) << "column " << tag;
    }
}
