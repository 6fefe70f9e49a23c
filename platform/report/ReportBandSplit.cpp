/*
 * Parts the items of a band at a cutting height into those above and those below it. LineCut can
 * first raise a wanted cut to where the text lines end, and Share then deals the items out at the
 * height it is given, passing memos and lines that cross it to SplitMemo and SplitLine. Nothing is
 * kept between calls; Share moves from its items, so they are spent afterwards.
 */
#include "platform/report/ReportBandSplit.h"

#include "platform/report/ReportMemoText.h"

#include <algorithm>

namespace TfrxBandSplit {

namespace {

void SplitMemo(TfrxDrawItem &&Item, double Cut, const TfrxDrawStyle &Style,
               std::vector<TfrxDrawItem> &Above, std::vector<TfrxDrawItem> &Below)
{
    // Copied before Item is shortened, since both halves start from the whole box and text.
    TfrxDrawItem below = Item;
    below.Rect.setTop(Cut);
    Item.Rect.setBottom(Cut);
    if (!Item.Text.isEmpty() && Style.Rotation == 0) {
        const double width = std::max(1.0, Item.Rect.width() - 2 * Style.GapX);
        auto [first, rest] =
            TfrxMemoText::Split(Style, width, Item.Rect.height() - 2 * Style.GapY, Item.Text);
        Item.Text = std::move(first);
        below.Text = std::move(rest);
        // The rest keeps room for all its lines.
        const double need = TfrxMemoText::Height(Style, width, below.Text) + 2 * Style.GapY;
        // The top stays at the cut and the box grows downwards, even past the memo's old bottom:
        // with 40 left and 45 needed it becomes 45 high.
        if (below.Rect.height() < need)
            below.Rect.setHeight(need);
    }
    Above.push_back(std::move(Item));
    Below.push_back(std::move(below));
}

// A line runs from its box's top-left to its bottom-right corner, either way up.
void SplitLine(TfrxDrawItem &&Item, double Cut, std::vector<TfrxDrawItem> &Above,
               std::vector<TfrxDrawItem> &Below)
{
    const QPointF from = Item.Rect.topLeft(), to = Item.Rect.bottomRight();
    // Share sends only lines with ends on both sides of the cut, so the divisor is not zero. From
    // (0,40) up to (100,0) with Cut 10, t is 0.75 and middle (75,10); the part above then runs
    // from middle to the end.
    const double t = (Cut - from.y()) / (to.y() - from.y());
    const QPointF middle = from + (to - from) * t;
    TfrxDrawItem other = Item;
    const bool down = to.y() > from.y();
    Item.Rect = down ? QRectF(from, middle) : QRectF(middle, to);
    other.Rect = down ? QRectF(middle, to) : QRectF(from, middle);
    Above.push_back(std::move(Item));
    Below.push_back(std::move(other));
}

} // namespace

double LineCut(const std::vector<TfrxDrawItem> &Items, double From, double Cut,
               const std::vector<TfrxDrawStyle> &Styles)
{
    double result = Cut;
    for (const TfrxDrawItem &item : Items) {
        const QRectF rect = item.Rect.normalized();
        if (item.Kind != TfrxDrawKind::dkMemo || item.Text.isEmpty() || rect.top() >= Cut ||
            rect.bottom() <= Cut)
            continue;
        const TfrxDrawStyle &style = Styles.at(size_t(item.Style));
        if (style.Rotation != 0)
            continue;
        const double width = std::max(1.0, rect.width() - 2 * style.GapX);
        // With top 10, GapY 1 and Cut 50 there is room for 38; if 30 of it is filled by lines, the
        // cut moves up to 42.
        const double fits =
            TfrxMemoText::FittingHeight(style, width, Cut - rect.top() - 2 * style.GapY, item.Text);
        // No line fits: the memo goes on below from its top.
        const double end = fits > 0 ? rect.top() + style.GapY + fits + style.GapY : rect.top();
        result = std::min(result, end);
    }
    return result > From + 0.5 ? result : Cut;
}

void Share(std::vector<TfrxDrawItem> &&Items, double Cut, double MaxMove,
           const std::vector<TfrxDrawStyle> &Styles, std::vector<TfrxDrawItem> &Above,
           std::vector<TfrxDrawItem> &Below)
{
    for (TfrxDrawItem &item : Items) {
        const double top = std::min(item.Rect.top(), item.Rect.bottom());
        const double bottom = std::max(item.Rect.top(), item.Rect.bottom());
        if (bottom <= Cut + 0.01)
            Above.push_back(std::move(item));
        else if (top >= Cut)
            Below.push_back(std::move(item));
        else if (item.Kind == TfrxDrawKind::dkMemo)
            SplitMemo(std::move(item), Cut, Styles.at(size_t(item.Style)), Above, Below);
        else if (item.Kind == TfrxDrawKind::dkLine)
            SplitLine(std::move(item), Cut, Above, Below);
        else if (bottom - top <= MaxMove) {
            // An object from 90 to 120 cut at 100 moves down by 10 and keeps its height.
            item.Rect.translate(0, Cut - top);
            Below.push_back(std::move(item));
        } else
            Above.push_back(std::move(item));
    }
}

} // namespace TfrxBandSplit
