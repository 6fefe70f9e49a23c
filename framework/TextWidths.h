#pragma once
// Widths of texts as the list views measure them, for fitting a column to
// hundreds of thousands of cells. Shaping one text costs microseconds; most
// cell texts are made of a few hundred letters whose advances, pair
// adjustments (kerning, two-letter ligatures) and overhang at the end can be
// kept, so that a text's width is a sum instead of a layout.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// The width of a text in Font: its widest line, tabs expanded.
int FontTextWidth(const QFont &Font, const QString &Text);

class TTextWidths
{
public:
    explicit TTextWidths(const QFont &Font);

    const QFont &Font() const { return FFont; }
    // What FontTextWidth gives: summed when every character is covered,
    // measured (once per distinct text) otherwise.
    int Width(const QString &Text);
    // The summed width; false for a text with a character that is not covered:
    // marks, controls and line breaks, scripts shaped beyond letter pairs,
    // letters the font itself lacks.
    bool Estimate(QStringView Text, int &Width);
    int Exact(const QString &Text) const { return FontTextWidth(FFont, Text); }
    // From now on every text is measured: a sum was found to differ from the layout.
    void Distrust() { FTrusted = false; }
    bool Trusted() const { return FTrusted; }

private:
    // Characters get small numbers on first sight; the pair table is indexed by them.
    static constexpr int MaxGlyphs = 256;

    QFont FFont;
    QFontMetricsF FMetrics;
    bool FTrusted = true;
    std::vector<qint16> FGlyphOf; // per covered code point: glyph number, or Unknown / NotCovered
    std::vector<QChar> FChars;
    std::vector<qint32> FAdvance;  // 1/64 pixel, as the layout adds them
    std::vector<qint32> FOverhang; // ink beyond the advance of a text's last letter, 1/64 pixel
    std::vector<qint32> FPairs;    // adjustment of a pair against its two advances
    std::vector<qint16> FScript;   // 0: common to every script (spaces, digits, punctuation)
    QHash<QString, int> FMeasured;

    int GlyphOf(char16_t Code);
    int NewGlyph(int Index, char16_t Code);
    int AddGlyph(QChar Char);
    qint32 Pair(int Left, int Right);
    qint32 NewPair(int Left, int Right);
};
