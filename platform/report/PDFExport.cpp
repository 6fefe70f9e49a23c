#include "platform/report/PDFExport.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

[[noreturn]] void RaiseWrite(const QString &FileName, const QString &Reason)
{
    throw EFileError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.PDFWrite"), {FileName, Reason}));
}

} // namespace

bool TfrxPDFExport::Write(QIODevice &Device, const TfrxPreparedReport &Report,
                          const std::vector<int> &Pages, const QString &Title,
                          const QString &Creator, const std::function<bool(int Done)> &Progress)
{
    QPdfWriter writer(&Device);
    // One device pixel is one pixel of the report: 1/96 inch.
    writer.setResolution(96);
    writer.setTitle(Title);
    writer.setCreator(Creator);
    if (!Pages.empty())
        writer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(Pages.front())));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(Pages[i])));
            writer.newPage();
        }
        Report.PaintPage(painter, Pages[i]);
        if (Progress && !Progress(int(i) + 1)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

QPageLayout TfrxPDFExport::PageLayout(const TfrxPreparedPage &Page)
{
    const double shortSide = std::min(Page.PaperWidth, Page.PaperHeight);
    const double longSide = std::max(Page.PaperWidth, Page.PaperHeight);
    const bool landscape = Page.PaperWidth > Page.PaperHeight;
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void TfrxPDFExport::Export(const TfrxPreparedReport &Report) const
{
    const int from = std::max(1, PageFrom);
    const int to = PageTo <= 0 ? Report.Count() : std::min(PageTo, Report.Count());
    if (from > to)
        throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PageRange"),
                                               {PageFrom, PageTo, Report.Count()}));
    TFileUtil::CreateFolder(FileName);
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseWrite(FileName, file.errorString());
    std::vector<int> pages;
    for (int index = from - 1; index < to; ++index)
        pages.push_back(index);
    if (!Write(file, Report, pages, Title, Creator))
        RaiseWrite(FileName, file.errorString());
    if (!file.commit())
        RaiseWrite(FileName, file.errorString());
}
