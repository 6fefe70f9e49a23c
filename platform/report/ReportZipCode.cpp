/*
 * Builds the drawing items of a zip code from a table of nine strokes on a unit box. Each digit is
 * a bit mask over that table, and AddStrokes scales the chosen strokes to a cell. Items walks the
 * cells from left to right and appends marker, dotted grid and digit in that order, pointing at
 * the looks from Styles by index.
 */
#include "platform/report/ReportZipCode.h"

#include <cstdint>

namespace TfrxZipCodeDraw {

namespace {

// The strokes of a digit box of width 1 and height 2: from, to.
struct TStroke
{
    double X1, Y1, X2, Y2;
};

// The position here is the bit number used in kDigits and in the full grid, so reordering entries
// changes the shape of the digits.
const TStroke kStrokes[] = {
    {0, 0, 1, 0}, // top
    {0, 0, 0, 1}, // upper left
    {1, 0, 1, 1}, // upper right
    {0, 1, 1, 1}, // middle
    {0, 1, 0, 2}, // lower left
    {1, 1, 1, 2}, // lower right
    {0, 2, 1, 2}, // bottom
    {1, 0, 0, 1}, // upper diagonal
    {1, 1, 0, 2}, // lower diagonal
};

// The strokes of each digit, a bit per stroke of kStrokes.
constexpr std::uint16_t Bits(std::initializer_list<int> Strokes)
{
    // Bits({7, 2, 5}) gives 128 + 4 + 32 = 164, the digit 1. Sixteen bits leave room for the nine
    // strokes.
    std::uint16_t bits = 0;
    for (const int stroke : Strokes)
        bits |= std::uint16_t(1 << stroke);
    return bits;
}

const std::uint16_t kDigits[10] = {
    Bits({0, 1, 2, 4, 5, 6}), Bits({7, 2, 5}),    Bits({0, 2, 8, 6}),
    Bits({0, 7, 3, 5, 6}),    Bits({1, 3, 2, 5}), Bits({0, 1, 3, 5, 6}),
    Bits({7, 4, 6, 5, 3}),    Bits({0, 7, 4}),    Bits({0, 1, 2, 3, 4, 5, 6}),
    Bits({0, 1, 2, 3, 8}),
};

void AddStrokes(std::uint16_t Which, const QRectF &Cell, int Style, std::vector<TfrxDrawItem> &Out)
{
    for (size_t s = 0; s < std::size(kStrokes); ++s) {
        if (!(Which & (1 << s)))
            continue;
        // The diagonals run leftwards, so their rectangle has a negative width: in a 10 by 20 cell
        // at the origin, the upper one goes from (10, 0) to (0, 10). Normalizing it would flip the
        // slant.
        const TStroke &stroke = kStrokes[s];
        TfrxDrawItem item;
        item.Kind = TfrxDrawKind::dkLine;
        item.Style = Style;
        // A line runs from its box's top-left to its bottom-right corner.
        item.Rect = QRectF(QPointF(Cell.left() + stroke.X1 * Cell.width(),
                                   Cell.top() + stroke.Y1 * Cell.height() / 2),
                           QPointF(Cell.left() + stroke.X2 * Cell.width(),
                                   Cell.top() + stroke.Y2 * Cell.height() / 2));
        Out.push_back(item);
    }
}

} // namespace

std::array<TfrxDrawStyle, 3> Styles(const TfrxZipCode &Zip, const QColor &Color)
{
    std::array<TfrxDrawStyle, 3> styles;
    styles[0].FrameColor = Color;
    // Keeps the strokes at least half a unit wide, even when the layout's line width is zero.
    styles[0].FrameWidth = std::max(0.5, Zip.LineWidth);
    styles[1].FrameColor = QColor(160, 160, 160);
    styles[1].FrameWidth = 1;
    styles[1].FrameStyle = Qt::DotLine;
    styles[2].FillColor = Color;
    styles[2].FrameWidth = 0;
    return styles;
}

void Items(const TfrxZipCode &Zip, const QRectF &Box, const QString &Text, int FirstStyle,
           std::vector<TfrxDrawItem> &Out)
{
    // Only the top-left corner of Box is used; sizes come from Zip, so the digits are neither
    // scaled nor clipped to it.
    const double top = Box.top() + (Zip.ShowMarkers ? Zip.MarkerHeight + Zip.Spacing / 2 : 0);
    for (int i = 0; i < Zip.DigitCount; ++i) {
        const double left = Box.left() + i * (Zip.DigitWidth + Zip.Spacing);
        if (Zip.ShowMarkers) {
            TfrxDrawItem marker;
            marker.Kind = TfrxDrawKind::dkShape;
            marker.Style = FirstStyle + 2;
            marker.Rect = QRectF(left, Box.top(), Zip.MarkerWidth, Zip.MarkerHeight);
            Out.push_back(marker);
        }
        const QRectF cell(left, top, Zip.DigitWidth, Zip.DigitHeight);
        if (Zip.ShowGrid)
            AddStrokes(Bits({0, 1, 2, 3, 4, 5, 6, 7, 8}), cell, FirstStyle + 1, Out);
        // Short text leaves the remaining boxes without a digit, and characters beyond DigitCount
        // are ignored. Decimal digits of other scripts are drawn by their value.
        if (i < Text.size() && Text.at(i).isDigit() && Text.at(i).digitValue() <= 9)
            AddStrokes(kDigits[Text.at(i).digitValue()], cell, FirstStyle, Out);
    }
}

} // namespace TfrxZipCodeDraw
