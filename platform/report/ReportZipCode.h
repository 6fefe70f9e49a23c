#pragma once
// A zip code as envelopes print it: a box per digit, each digit drawn in the
// strokes of the postal stencil (the sides and middle of two squares, one
// above the other, and a diagonal in each), over the dotted stencil and under
// black markers.
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportLayout.h"

#include <array>
#include <vector>

namespace TfrxZipCodeDraw {

// The looks of the strokes, the dotted stencil and the markers, in that order.
std::array<TfrxDrawStyle, 3> Styles(const TfrxZipCode &Zip, const QColor &Color);
// The primitives of the digits of Text (other characters leave a box
// empty) inside Box, using the three styles from FirstStyle on.
void Items(const TfrxZipCode &Zip, const QRectF &Box, const QString &Text, int FirstStyle,
           std::vector<TfrxDrawItem> &Out);

} // namespace TfrxZipCodeDraw
