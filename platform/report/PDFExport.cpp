/*
 * Paints chosen pages of a prepared report into a PDF and then adds its document information.
 * Export turns the page range into indexes and lets Write paint them into a save file, which takes
 * its final place only at commit. Write puts a counting device between the PDF writer and the
 * target; AppendInfo reads the end of the file from it and appends an update. That step has to
 * come last, since it needs the complete trailer and the exact length of the file.
 */
#include "platform/report/PDFExport.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace {

[[noreturn]] void RaiseWrite(const QString &FileName, const QString &Reason)
{
    throw EFileError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.PDFWrite"), {FileName, Reason}));
}

} // namespace

QString TfrxPDFInfo::DefaultCreator()
{
    return QStringLiteral("Tallyvox Pro ") + TFileUtil::ExeVersion(false);
}

namespace {

// Passes the PDF writer's bytes on and keeps their count and the last of
// them, where the file's trailer stands.
class TTailDevice : public QIODevice
{
public:
    // Target must be open for writing already; only this wrapper is opened here. The count starts
    // at 0, so it equals a file position only if the target starts at its beginning.
    explicit TTailDevice(QIODevice &Target) : FTarget(Target) { open(QIODevice::WriteOnly); }
    qint64 Written() const { return FWritten; }
    const QByteArray &Tail() const { return FTail; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *Data, qint64 Size) override
    {
        // Only the bytes the target accepted are counted and kept, and its answer goes back
        // unchanged, so the writer sees a short or failed write.
        const qint64 done = FTarget.write(Data, Size);
        if (done > 0) {
            FWritten += done;
            FTail.append(Data, done);
            // With 4000 bytes held and 300 added, the oldest 204 go and 4096 stay.
            if (FTail.size() > TailSize)
                FTail.remove(0, FTail.size() - TailSize);
        }
        return done;
    }

private:
    static constexpr qsizetype TailSize = 4096;
    QIODevice &FTarget;
    qint64 FWritten = 0;
    QByteArray FTail;
};

// A PDF text string: UTF-16 with its byte-order mark, in hexadecimal.
QByteArray PdfText(const QString &Text)
{
    // "A" becomes <FEFF0041>. Hexadecimal needs no escapes for brackets or backslashes, and a
    // character beyond 16 bits goes out as its two surrogates.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : Text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray PdfDate(const QDateTime &Time)
{
    // Minutes from UTC: -12600 seconds give -210, written as -03'30'. The sign is written on its
    // own, so the hours and minutes are taken from the absolute value.
    const int offset = Time.offsetFromUtc() / 60;
    return "(D:" + Time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           (offset == 0
                ? QByteArray("Z")
                : (offset < 0 ? "-" : "+") +
                      QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\'' +
                      QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + '\'') +
           ')';
}

// The PDF writer of this Qt has no author: a short update after the file
// gives it a new information dictionary that holds every field. Answers
// false when the file's trailer is not what a PDF writer of this kind ends with.
bool AppendInfo(TTailDevice &Device, const TfrxPDFInfo &Info)
{
    static const QRegularExpression trailer(
        QStringLiteral(R"(trailer\s*<<(.*)>>\s*startxref\s*(\d+)\s*%%EOF\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression size(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression root(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))"));
    // Latin-1 maps each byte to one character, so binary data before the trailer cannot upset the
    // search.
    const QString tail = QString::fromLatin1(Device.Tail());
    const QRegularExpressionMatch end = trailer.match(tail);
    // When the trailer did not match, captured(1) is empty and these searches fail too, so one
    // test covers all three.
    const QRegularExpressionMatch count = size.match(end.captured(1));
    const QRegularExpressionMatch catalog = root.match(end.captured(1));
    if (!end.hasMatch() || !count.hasMatch() || !catalog.hasMatch())
        return false;
    // /Size is one more than the highest object number, so it is the first free one: with /Size 12
    // the new object is 12 and the new /Size 13.
    const QByteArray object = count.captured(1).toLatin1();
    const qint64 objectAt = Device.Written();
    QByteArray update = object + " 0 obj\n<<\n/Title " + PdfText(Info.Title) + "\n/Author " +
                        PdfText(Info.Author) + "\n/Creator " + PdfText(Info.Creator) +
                        "\n/Producer " + PdfText(QStringLiteral("Qt " QT_VERSION_STR)) +
                        "\n/CreationDate " + PdfDate(QDateTime::currentDateTime()) +
                        "\n>>\nendobj\n";
    // The table follows the object directly, so its position is the old file length plus the
    // object's bytes.
    const qint64 xrefAt = objectAt + update.size();
    // The table has a single entry of exactly 20 bytes: a ten-digit offset, the generation, "n"
    // and a two-byte line end. /Prev points to the former table, through which readers still find
    // the older objects.
    update += "xref\n" + object + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') +
              " 00000 n \ntrailer\n<<\n/Size " + QByteArray::number(object.toLongLong() + 1) +
              "\n/Root " + catalog.captured(1).toLatin1() + "\n/Info " + object + " 0 R\n/Prev " +
              end.captured(2).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
              "\n%%EOF\n";
    return Device.write(update) == update.size();
}

} // namespace

bool TfrxPDFExport::Write(QIODevice &Device, const TfrxPreparedReport &Report,
                          const std::vector<int> &Pages, const TfrxPDFInfo &Info,
                          const std::function<bool(int Done)> &Progress)
{
    TTailDevice device(Device);
    {
        // The inner block ends the painter and the writer before AppendInfo runs; until then the
        // trailer is not in the device.
        QPdfWriter writer(&device);
        // One device pixel is one pixel of the report: 1/96 inch.
        writer.setResolution(96);
        writer.setTitle(Info.Title);
        writer.setCreator(Info.Creator);
        // Beginning the painter opens the first page, so its paper must be set before.
        if (!Pages.empty())
            writer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(Pages.front())));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        for (size_t i = 0; i < Pages.size(); ++i) {
            if (i > 0) {
                // The layout applies to the page that newPage opens, so the order of these two
                // calls matters.
                writer.setPageLayout(TfrxPDFExport::PageLayout(Report.Page(Pages[i])));
                writer.newPage();
            }
            Report.PaintPage(painter, Pages[i]);
            // Stopping leaves a partial document in Device; the caller has to discard it.
            if (Progress && !Progress(int(i) + 1)) {
                painter.end();
                return false;
            }
        }
        if (!painter.end())
            return false;
    }
    return AppendInfo(device, Info);
}

QPageLayout TfrxPDFExport::PageLayout(const TfrxPreparedPage &Page)
{
    // Paper of 297 x 210 becomes size 210 x 297 with landscape orientation. The measures decide,
    // not the page's Landscape flag, and square paper counts as portrait.
    const double shortSide = std::min(Page.PaperWidth, Page.PaperHeight);
    const double longSide = std::max(Page.PaperWidth, Page.PaperHeight);
    const bool landscape = Page.PaperWidth > Page.PaperHeight;
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void TfrxPDFExport::Export(const TfrxPreparedReport &Report) const
{
    // From 3 to 0 in a report of 5 pages gives 3 to 5, the indexes 2, 3 and 4. An empty report
    // gives 1 to 0 and so raises the range error.
    const int from = std::max(1, PageFrom);
    const int to = PageTo <= 0 ? Report.Count() : std::min(PageTo, Report.Count());
    if (from > to)
        throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PageRange"),
                                               {PageFrom, PageTo, Report.Count()}));
    TFileUtil::CreateFolder(FileName);
    // Data goes to a temporary file. An exception before commit destroys this object, which drops
    // that file and leaves an existing one untouched.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseWrite(FileName, file.errorString());
    std::vector<int> pages;
    for (int index = from - 1; index < to; ++index)
        pages.push_back(index);
    if (!Write(file, Report, pages, Info))
        RaiseWrite(FileName, file.errorString());
    if (!file.commit())
        RaiseWrite(FileName, file.errorString());
}
