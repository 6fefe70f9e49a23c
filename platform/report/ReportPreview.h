#pragma once
// What the preview window needs apart from its widgets: finding text in the
// prepared pages, stacking pages for a zoom, printing on a printer with the
// same drawing routine as the screen, and the paper of the layout's pages.
#include "platform/report/PreparedReport.h"

#include <QString>

#include <vector>

class QPrinter;
class TfrxXMLDocument;

struct TfrxFoundText
{
    int Page = -1;
    int Item = -1;
    bool Found() const { return Page >= 0; }
};

namespace TfrxPreview {

// The next memo after (Page, Item) whose text holds Text, ignoring case;
// wraps around to the first page once. Start with Item -1 to include the
// page's first memo.
TfrxFoundText FindText(const TfrxPreparedReport &Report, const QString &Text, int Page, int Item);

// Pages stacked from top to bottom at a zoom (1 is 96 dpi on screen), each
// centred, Gap pixels apart and around.
class TPageStack
{
public:
    static constexpr int Gap = 12;

    void Layout(const TfrxPreparedReport &Report, double Zoom);
    // The page's rectangle in screen pixels within the whole stack.
    QRectF PageRect(int Index) const { return FRects.at(size_t(Index)); }
    QSizeF Size() const { return FSize; }
    // The first page whose rectangle reaches below Y (the last when none).
    int PageAt(double Y) const;
    // The pages that meet the band from Top to Bottom: first and last index,
    // or -1, -2 without pages.
    std::pair<int, int> Visible(double Top, double Bottom) const;

private:
    std::vector<QRectF> FRects;
    QSizeF FSize;
};

// The zoom at which the widest page fills Width, or the first page fits in
// Width by Height.
double PageWidthZoom(const TfrxPreparedReport &Report, double Width);
double WholePageZoom(const TfrxPreparedReport &Report, int Page, double Width, double Height);

// Prints the pages (0-based) CopyCount times, each page in its own paper and
// orientation, at the printer's resolution. False when the printer refused.
bool Print(QPrinter &Printer, const TfrxPreparedReport &Report, const std::vector<int> &Pages,
           int CopyCount);
// The printer's page range as 0-based indexes: all pages, its from-to range,
// or the current page.
std::vector<int> PrinterPages(const QPrinter &Printer, int Count, int CurrentPage);

// Paper and margins in millimetres as the layout's pages store them.
struct TPageSetup
{
    double PaperWidth = 210;
    double PaperHeight = 297;
    bool Landscape = false;
    double LeftMargin = 10;
    double RightMargin = 10;
    double TopMargin = 10;
    double BottomMargin = 10;
};

// The setup of the layout's first page (defaults without one).
TPageSetup ReadPageSetup(const TfrxXMLDocument &Document);
// Writes the setup into every page of the layout; the width and height are
// swapped to lie as the orientation says.
void WritePageSetup(TfrxXMLDocument &Document, const TPageSetup &Setup);

} // namespace TfrxPreview
