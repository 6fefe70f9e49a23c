#pragma once
// The fill of a memo's box: one colour, a gradient in one of its forms, and
// a hatch pattern over it.
#include "platform/report/PreparedReport.h"

class QPainter;

namespace TfrxFillPaint {

void Paint(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Rect);

} // namespace TfrxFillPaint
