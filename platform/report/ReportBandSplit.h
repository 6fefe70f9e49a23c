#pragma once
// A band taller than the space left on its page goes on over the next
// pages: its primitives are shared out at each cut. A memo cut through keeps
// the text lines that fit above the cut and goes on below it with the rest;
// a line is cut in two; other objects cut through move below the cut whole,
// unless they are taller than a page.
#include "platform/report/PreparedReport.h"

#include <vector>

namespace TfrxBandSplit {

// Where a band cut at Cut is best cut: above Cut at the end of the last text
// line that fits of each memo cut through, so that no line is split or
// lost; Cut itself when that would leave nothing above From.
double LineCut(const std::vector<TfrxDrawItem> &Items, double From, double Cut,
               const std::vector<TfrxDrawStyle> &Styles);

// Items (in the band's pixels) lying above Cut go to Above, the rest to
// Below; MaxMove is the tallest object that may move whole.
void Share(std::vector<TfrxDrawItem> &&Items, double Cut, double MaxMove,
           const std::vector<TfrxDrawStyle> &Styles, std::vector<TfrxDrawItem> &Above,
           std::vector<TfrxDrawItem> &Below);

} // namespace TfrxBandSplit
