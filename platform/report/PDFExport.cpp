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

// The paper as portrait size and orientation, so that printers and viewers
// turn it as the report page lies.
QPageLayout PageLayoutOf(const TfrxPreparedPage &Page)
{
    const double shortSide = std::min(Page.PaperWidth, Page.PaperHeight);
    const double longSide = std::max(Page.PaperWidth, Page.PaperHeight);
    const bool landscape = Page.PaperWidth > Page.PaperHeight;
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

[[noreturn]] void RaiseWrite(const QString &FileName, const QString &Reason)
{
    throw EFileError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.PDFWrite"), {FileName, Reason}));
}

} // namespace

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
    {
        QPdfWriter writer(&file);
        // One device pixel is one pixel of the report: 1/96 inch.
        writer.setResolution(96);
        writer.setTitle(Title);
        writer.setCreator(Creator);
        writer.setPageLayout(PageLayoutOf(Report.Page(from - 1)));
        QPainter painter;
        if (!painter.begin(&writer))
            RaiseWrite(FileName, file.errorString());
        for (int index = from - 1; index < to; ++index) {
            if (index > from - 1) {
                writer.setPageLayout(PageLayoutOf(Report.Page(index)));
                writer.newPage();
            }
            Report.PaintPage(painter, index);
        }
        painter.end();
    }
    if (!file.commit())
        RaiseWrite(FileName, file.errorString());
}
