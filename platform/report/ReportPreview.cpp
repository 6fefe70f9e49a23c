/*
 * Does the preview's work that needs no widget: searching memos, placing pages under each other,
 * choosing a zoom, printing, and moving paper settings in and out of the layout document. The
 * functions keep no state between calls; only the page stack does, and its Layout must run again
 * after pages or zoom change, because its queries answer from the rectangles stored then. Page
 * indexes are 0-based here, and the printer's 1-based range is converted on the way in.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PDFExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/XMLDocument.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

TfrxFoundText TfrxPreview::FindText(const TfrxPreparedReport &Report, const QString &Text, int Page,
                                    int Item)
{
    if (Text.isEmpty() || Report.Count() == 0)
        return {};
    Page = std::clamp(Page, 0, Report.Count() - 1);
    // Every page once, and the start page a second time for the memos before Item.
    for (int step = 0; step <= Report.Count(); ++step) {
        // With 3 pages and a start at page 1, item 4, the steps visit page 1 from item 5, page 2,
        // page 0, then page 1 again up to item 4. The start item comes last, so a lone match is
        // found again.
        const int index = (Page + step) % Report.Count();
        const std::vector<TfrxDrawItem> &items = Report.Page(index).Items;
        const int first = step == 0 ? Item + 1 : 0;
        const int last =
            step == Report.Count() ? std::min(Item + 1, int(items.size())) : int(items.size());
        for (int i = std::max(0, first); i < last; ++i)
            if (items[size_t(i)].Kind == TfrxDrawKind::dkMemo &&
                Report.ShownText(items[size_t(i)]).contains(Text, Qt::CaseInsensitive))
                return {index, i};
    }
    return {};
}

void TfrxPreview::TPageStack::Layout(const TfrxPreparedReport &Report, double Zoom)
{
    FRects.clear();
    double width = 0;
    for (int i = 0; i < Report.Count(); ++i)
        width = std::max(width, Report.Page(i).SizePx().width() * Zoom);
    double y = Gap;
    for (int i = 0; i < Report.Count(); ++i) {
        // Narrower pages are centred on the widest one, which is why the widths are measured in a
        // pass of their own first.
        const QSizeF size = Report.Page(i).SizePx() * Zoom;
        FRects.emplace_back(QPointF(Gap + (width - size.width()) / 2, y), size);
        y += size.height() + Gap;
    }
    // The loop has already added the gap below the last page to y, so only the width needs its two
    // gaps here.
    FSize = QSizeF(width + 2 * Gap, y);
}

int TfrxPreview::TPageStack::PageAt(double Y) const
{
    // Bottoms rise from page to page, which the binary search relies on. A Y in a gap counts for
    // the page below: with page 0 from 12 to 1012, Y 1015 gives page 1.
    const auto found =
        std::lower_bound(FRects.begin(), FRects.end(), Y,
                         [](const QRectF &Rect, double Y) { return Rect.bottom() < Y; });
    if (found == FRects.end())
        return std::max(0, int(FRects.size()) - 1);
    return int(found - FRects.begin());
}

std::pair<int, int> TfrxPreview::TPageStack::Visible(double Top, double Bottom) const
{
    // A first index above the last makes a caller's loop from first to last run zero times. PageAt
    // cannot tell this case, as it gives 0 for an empty stack.
    if (FRects.empty())
        return {-1, -2};
    const int first = PageAt(Top);
    int last = first;
    while (last + 1 < int(FRects.size()) && FRects[size_t(last + 1)].top() < Bottom)
        ++last;
    return {first, last};
}

double TfrxPreview::PageWidthZoom(const TfrxPreparedReport &Report, double Width)
{
    double widest = 0;
    for (int i = 0; i < Report.Count(); ++i)
        widest = std::max(widest, Report.Page(i).SizePx().width());
    // The floor keeps the zoom positive when the view is narrower than its two gaps. A width of
    // 824 and a widest page of 800 give (824 - 24) / 800 = 1.
    return widest > 0 ? std::max(0.05, (Width - 2 * TPageStack::Gap) / widest) : 1;
}

double TfrxPreview::WholePageZoom(const TfrxPreparedReport &Report, int Page, double Width,
                                  double Height)
{
    if (Page < 0 || Page >= Report.Count())
        return 1;
    const QSizeF size = Report.Page(Page).SizePx();
    return std::max(0.05, std::min((Width - 2 * TPageStack::Gap) / size.width(),
                                   (Height - 2 * TPageStack::Gap) / size.height()));
}

bool TfrxPreview::Print(QPrinter &Printer, const TfrxPreparedReport &Report,
                        const std::vector<int> &Pages, int CopyCount)
{
    if (Pages.empty())
        return false;
    // The report's pages carry their own margins.
    Printer.setFullPage(true);
    // Beginning to paint opens the first sheet, so its paper must be set before that. Later sheets
    // get theirs just before newPage for the same reason.
    Printer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(Pages.front())));
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    bool first = true;
    // Copies come out as whole sets: pages 0 and 1 twice print as 0, 1, 0, 1.
    for (int copy = 0; copy < std::max(1, CopyCount); ++copy)
        for (int index : Pages) {
            if (!first) {
                Printer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(index)));
                if (!Printer.newPage())
                    return false;
            }
            first = false;
            painter.save();
            // Pages draw in 96 dpi units, so a 600 dpi printer needs a scale of 6.25. Save and
            // restore keep the scale from multiplying page by page.
            const double scale = Printer.resolution() / 96.0;
            painter.scale(scale, scale);
            Report.PaintPage(painter, index);
            painter.restore();
        }
    return painter.end();
}

std::vector<int> TfrxPreview::PrinterPages(const QPrinter &Printer, int Count, int CurrentPage)
{
    std::vector<int> pages;
    int from = 0, to = Count - 1;
    if (Printer.printRange() == QPrinter::CurrentPage) {
        from = to = std::clamp(CurrentPage, 0, Count - 1);
    } else if (Printer.printRange() == QPrinter::PageRange && Printer.fromPage() > 0) {
        // A range of 3 to 5 in a report of 4 pages gives indexes 2 and 3. A start past the end
        // gives an empty list, which Print answers with false.
        from = Printer.fromPage() - 1;
        to = std::min(Count, std::max(Printer.toPage(), Printer.fromPage())) - 1;
    }
    for (int i = from; i <= to; ++i)
        pages.push_back(i);
    return pages;
}

TfrxPreview::TPageSetup TfrxPreview::ReadPageSetup(const TfrxXMLDocument &Document)
{
    TPageSetup setup;
    if (!Document.HasRoot())
        return setup;
    const TfrxLayout layout = TfrxLayoutReader::Read(*Document.Root());
    if (layout.Pages.empty())
        return setup;
    const TfrxPage &page = layout.Pages.front();
    setup = {page.PaperWidth,  page.PaperHeight, page.Landscape,   page.LeftMargin,
             page.RightMargin, page.TopMargin,   page.BottomMargin};
    return setup;
}

void TfrxPreview::WritePageSetup(TfrxXMLDocument &Document, const TPageSetup &Setup)
{
    // The sides are sorted before the orientation is applied, so 297 by 210 in portrait is stored
    // as 210 by 297, whichever way round the caller gave them.
    double width = std::min(Setup.PaperWidth, Setup.PaperHeight);
    double height = std::max(Setup.PaperWidth, Setup.PaperHeight);
    if (Setup.Landscape)
        std::swap(width, height);
    const auto number = [](double Value) { return QString::number(Value, 'g', 10); };
    TfrxXMLItem *root = Document.Root();
    for (int i = 0; i < root->Count(); ++i) {
        TfrxXMLItem *page = root->Items(i);
        if (page->Name != u"TfrxReportPage")
            continue;
        page->SetProp(QStringLiteral("PaperWidth"), number(width));
        page->SetProp(QStringLiteral("PaperHeight"), number(height));
        page->SetProp(QStringLiteral("Orientation"), Setup.Landscape
                                                         ? QStringLiteral("poLandscape")
                                                         : QStringLiteral("poPortrait"));
        page->SetProp(QStringLiteral("LeftMargin"), number(Setup.LeftMargin));
        page->SetProp(QStringLiteral("RightMargin"), number(Setup.RightMargin));
        page->SetProp(QStringLiteral("TopMargin"), number(Setup.TopMargin));
        page->SetProp(QStringLiteral("BottomMargin"), number(Setup.BottomMargin));
    }
}
