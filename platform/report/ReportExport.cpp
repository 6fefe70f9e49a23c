/*
 * Turns the chosen pages of a prepared report into output files, with the PDF, HTML, CSV, plain
 * text and ODT writers found here. Export is the shared path: it parses the page numbers, lets the
 * format's Write open files through TExportFiles, and commits them once Write has returned. The
 * writers here call PageDone after each page; a refused overwrite or progress call travels up as
 * TExportStopped, which Export turns into false. CSV, text and ODT work on the memos grouped by
 * Rows, while HTML places each item by its own rectangle.
 */
#include "platform/report/ReportExport.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "platform/report/PDFExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExportFiles.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The UTF-8 byte order mark, put before the CSV, text and HTML output so that readers recognise
// the encoding.
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString CrLf = QStringLiteral("\r\n");

} // namespace

// A QFont holds either a pixel or a point size, and pixelSize() is -1 when points were set. Pixels
// are taken at 96 per inch: 16 pixels give 16 * 72 / 96 = 12 points.
double FontPoints(const QFont &Font)
{
    return Font.pixelSize() > 0 ? Font.pixelSize() * 72.0 / 96.0 : Font.pointSizeF();
}

// Always throws, so callers can treat the code after it as reached only on success.
void RaiseExportWrite(const QString &FileName, const QString &Reason)
{
    throw EFileError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.ExportWrite"), {FileName, Reason}));
}

TExportFiles::TExportFiles(std::function<bool(const QString &)> MayOverwrite)
    : FMayOverwrite(std::move(MayOverwrite))
{}

// Files still held here were not committed; destroying their QSaveFile objects drops what was
// written and leaves the target files as they were.
TExportFiles::~TExportFiles() = default;

// The returned device stays owned by this object and is valid until Commit or destruction. Opening
// further files does not move it, since the list holds pointers to the files.
QIODevice &TExportFiles::Open(const QString &FileName)
{
    // Asked before anything is created, so a refusal leaves no trace of this file. Without a
    // callback, existing files are replaced without a question.
    if (QFileInfo::exists(FileName) && FMayOverwrite && !FMayOverwrite(FileName))
        throw TExportStopped();
    // Has to come before open, because QSaveFile does not create missing folders.
    TFileUtil::CreateFolder(FileName);
    auto file = std::make_unique<QSaveFile>(FileName);
    if (!file->open(QIODevice::WriteOnly))
        RaiseExportWrite(FileName, file->errorString());
    FFiles.push_back(std::move(file));
    return *FFiles.back();
}

// Device must be one that Open returned: the error path casts it to QSaveFile to get the file
// name. A short write counts as a failure just as an error does.
void TExportFiles::Write(QIODevice &Device, const QByteArray &Bytes)
{
    if (Device.write(Bytes) != Bytes.size())
        RaiseExportWrite(static_cast<QSaveFile &>(Device).fileName(), Device.errorString());
}

// Each commit renames the finished temporary file over its target. Until this call nothing written
// is visible under the final names.
void TExportFiles::Commit()
{
    for (const auto &file : FFiles)
        if (!file->commit())
            RaiseExportWrite(file->fileName(), file->errorString());
    FFiles.clear();
}

// --- TfrxCustomExport ------------------------------------------------------------------

namespace {

struct TFormatInfo
{
    TfrxExportFormat Format;
    const char *Name;
    const char *Ext;
};

// Each format needs a row here, since InfoOf dereferences its search result without a check for
// the end. Lookup is by the Format value, so the order of rows matters only to Formats(), which
// passes it on.
constexpr TFormatInfo FormatInfos[] = {
    {TfrxExportFormat::efPDF, "PDF", ".pdf"},   {TfrxExportFormat::efHTML, "HTML", ".html"},
    {TfrxExportFormat::efCSV, "CSV", ".csv"},   {TfrxExportFormat::efText, "Text", ".txt"},
    {TfrxExportFormat::efJPEG, "JPEG", ".jpg"}, {TfrxExportFormat::efBMP, "BMP", ".bmp"},
    {TfrxExportFormat::efTIFF, "TIFF", ".tif"}, {TfrxExportFormat::efODT, "ODT", ".odt"},
    {TfrxExportFormat::efXML, "XML", ".xml"},   {TfrxExportFormat::efRTF, "RTF", ".rtf"},
    {TfrxExportFormat::efGIF, "GIF", ".gif"},   {TfrxExportFormat::efODS, "ODS", ".ods"}};

const TFormatInfo &InfoOf(TfrxExportFormat Format)
{
    return *std::find_if(std::begin(FormatInfos), std::end(FormatInfos),
                         [Format](const TFormatInfo &Info) { return Info.Format == Format; });
}

[[noreturn]] void RaisePageNumbers(const QString &Text, int Count)
{
    throw EReportError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.PageNumbers"), {Text, Count}));
}

} // namespace

QString TfrxCustomExport::FormatName() const
{
    // The name is also the section name in the settings, so changing it in the table detaches
    // options stored earlier.
    return QString::fromLatin1(InfoOf(FFormat).Name);
}

QString TfrxCustomExport::DefaultExt() const
{
    return QString::fromLatin1(InfoOf(FFormat).Ext);
}

// Keeps the order in which pages are written and drops repeats: "3,1-3" with five pages gives
// indexes 2, 0, 1. Pages beyond Count are skipped as long as at least one remains, so "2,9" with
// five pages gives just index 1.
std::vector<int> TfrxCustomExport::ParsePageNumbers(const QString &Text, int Count)
{
    std::vector<int> pages;
    if (Text.trimmed().isEmpty()) {
        for (int i = 0; i < Count; ++i)
            pages.push_back(i);
    } else {
        // Accepts "4", "2-5" and the open range "2-", with blanks around the numbers. An empty
        // item, as in "1,,3", does not match and raises the error.
        static const QRegularExpression part(QStringLiteral(R"(^\s*(\d+)\s*(?:-\s*(\d*)\s*)?$)"));
        for (const QString &item : Text.split(u',')) {
            const QRegularExpressionMatch match = part.match(item);
            if (!match.hasMatch())
                RaisePageNumbers(Text, Count);
            // A number too large for int converts to 0 and is then rejected by the range check
            // below.
            const int from = match.captured(1).toInt();
            // The dash has to be looked for separately, because the second capture is empty both
            // for "4" and for "4-". The first means one page, the second everything from page 4 to
            // Count.
            const bool range = item.contains(u'-');
            const int to = !range                        ? from
                           : match.captured(2).isEmpty() ? Count
                                                         : match.captured(2).toInt();
            // Rejects page 0 and reversed ranges such as "5-2". An open range starting after the
            // last page fails here too: "7-" with five pages gives to = 5, below 7.
            if (from < 1 || to < from)
                RaisePageNumbers(Text, Count);
            // The upper end is cut to Count, so "4-100" with five pages adds indexes 3 and 4.
            for (int page = from; page <= std::min(to, Count); ++page)
                if (std::find(pages.begin(), pages.end(), page - 1) == pages.end())
                    pages.push_back(page - 1);
        }
    }
    // Reached with nothing selected when the report has no pages or every number lies beyond the
    // last one.
    if (pages.empty())
        RaisePageNumbers(Text, Count);
    return pages;
}

bool TfrxCustomExport::Export(const TfrxPreparedReport &Report)
{
    // Parsed before any file is opened, so bad page numbers raise their error without touching the
    // disk.
    const std::vector<int> pages = ParsePageNumbers(PageNumbers, Report.Count());
    // Reset on each call so that one export object can be used repeatedly with progress starting
    // again from zero.
    FDone = 0;
    FTotal = int(pages.size());
    // With OverwritePrompt off an empty function is passed, which makes Open skip the question.
    TExportFiles files(OverwritePrompt ? OnOverwrite : std::function<bool(const QString &)>());
    try {
        Write(Report, pages, files);
    } catch (const TExportStopped &) {
        return false;
    }
    files.Commit();
    return true;
}

void TfrxCustomExport::PageDone()
{
    // Counted before the callback, so the first call reports 1 done. Refusing after the last page
    // still cancels the export, because Export commits only after Write has returned.
    ++FDone;
    if (OnProgress && !OnProgress(FDone, FTotal))
        throw TExportStopped();
}

void TfrxCustomExport::LoadSettings(const TIniFile32Common &Ini)
{
    // The current value serves as the default, so a missing entry leaves DefaultPath unchanged.
    DefaultPath = Ini.StringRead(FormatName(), QStringLiteral("Folder"), DefaultPath);
}

void TfrxCustomExport::SaveSettings(TIniFile32Common &Ini) const
{
    Ini.StringWrite(FormatName(), QStringLiteral("Folder"), DefaultPath);
}

// --- Rows ------------------------------------------------------------------------------

std::vector<std::vector<const TfrxDrawItem *>> TfrxExports::Rows(const TfrxPreparedPage &Page)
{
    // The map puts the band prints in ascending order of their Row number. A row exists only once
    // a memo was added, so no returned row is empty, and a band print with just lines or pictures
    // yields none. The pointers lead into Page.Items and are valid only while that page lives
    // unchanged.
    std::map<int, std::vector<const TfrxDrawItem *>> rows;
    for (const TfrxDrawItem &item : Page.Items)
        if (item.Kind == TfrxDrawKind::dkMemo)
            rows[item.Row].push_back(&item);
    std::vector<std::vector<const TfrxDrawItem *>> result;
    for (auto &[row, items] : rows) {
        // Stable, so memos with the same left edge keep their order on the page.
        std::stable_sort(items.begin(), items.end(),
                         [](const TfrxDrawItem *A, const TfrxDrawItem *B) {
                             return A->Rect.left() < B->Rect.left();
                         });
        result.push_back(std::move(items));
    }
    return result;
}

// --- PDF -------------------------------------------------------------------------------

TfrxPDFFileExport::TfrxPDFFileExport()
    : TfrxCustomExport(TfrxExportFormat::efPDF), Creator(TfrxPDFInfo::DefaultCreator())
{}

void TfrxPDFFileExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                              TExportFiles &Files)
{
    QIODevice &device = Files.Open(FileName);
    const bool done =
        TfrxPDFExport::Write(device, Report, Pages, {Title, Author, Creator}, [this](int) {
            PageDone();
            return true;
        });
    if (!done)
        RaiseExportWrite(FileName, device.errorString());
}

// --- CSV -------------------------------------------------------------------------------

namespace {

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside. The text 5" pipe becomes "5"" pipe", and with the separator ";" the text a;b becomes
// "a;b".
QString CSVField(const QString &Text, const QString &Separator)
{
    if (!Text.contains(Separator) && !Text.contains(u'"') && !Text.contains(u'\n') &&
        !Text.contains(u'\r'))
        return Text;
    QString quoted = Text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

void TfrxCSVExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                          TExportFiles &Files)
{
    QIODevice &device = Files.Open(FileName);
    Files.Write(device, Bom);
    for (int index : Pages) {
        QString text;
        for (const auto &row : TfrxExports::Rows(Report.Page(index))) {
            QStringList fields;
            for (const TfrxDrawItem *item : row)
                fields << CSVField(Report.ShownText(*item), Separator);
            // Rows have as many fields as their band print has memos, so the number of fields can
            // differ from line to line.
            text += fields.join(Separator) + CrLf;
        }
        Files.Write(device, text.toUtf8());
        PageDone();
    }
}

void TfrxCSVExport::LoadSettings(const TIniFile32Common &Ini)
{
    TfrxCustomExport::LoadSettings(Ini);
    Separator = Ini.StringRead(FormatName(), QStringLiteral("Separator"), Separator);
    // An empty stored separator would run the fields together, so it falls back to the semicolon.
    if (Separator.isEmpty())
        Separator = QStringLiteral(";");
}

void TfrxCSVExport::SaveSettings(TIniFile32Common &Ini) const
{
    TfrxCustomExport::SaveSettings(Ini);
    Ini.StringWrite(FormatName(), QStringLiteral("Separator"), Separator);
}

// --- Plain text ------------------------------------------------------------------------

namespace {

// Characters of the text grid per 96-dpi pixel: a 10-point monospaced cell
// is about 8 pixels wide.
constexpr double PixelsPerChar = 8;

// Builds one line by placing each memo at the character column of its left edge, measured from
// PageLeft. Row must be ordered from left to right, because text is only ever appended.
QString TextLine(const TfrxPreparedReport &Report, const std::vector<const TfrxDrawItem *> &Row,
                 double PageLeft)
{
    QString line;
    for (const TfrxDrawItem *item : Row) {
        // Folds line breaks and runs of blanks into single spaces, so a memo of several lines
        // stays on one output line.
        QString text = Report.ShownText(*item).simplified();
        if (text.isEmpty())
            continue;
        // With PageLeft 20, a memo whose left edge is at 100 goes to column (100 - 20) / 8 = 10.
        const int column =
            std::max(0, int(std::lround((item->Rect.left() - PageLeft) / PixelsPerChar)));
        // Pads up to the column. When earlier text already reaches it, one space keeps the two
        // apart: "Customer" at column 0 followed by "Total" at column 5 gives "Customer Total".
        if (line.size() < column)
            line += QString(column - line.size(), u' ');
        else if (!line.isEmpty())
            line += u' ';
        line += text;
    }
    return line;
}

} // namespace

void TfrxSimpleTextExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                                 TExportFiles &Files)
{
    QIODevice &device = Files.Open(FileName);
    Files.Write(device, Bom);
    for (size_t i = 0; i < Pages.size(); ++i) {
        const auto rows = TfrxExports::Rows(Report.Page(Pages[i]));
        // The leftmost memo of the page becomes column 0, which removes the page margin from the
        // output. The start value is merely larger than real positions; on a page without memos it
        // stays unused, as there are no rows.
        double left = 1e9;
        for (const auto &row : rows)
            for (const TfrxDrawItem *item : row)
                left = std::min(left, item->Rect.left());
        QString text;
        // The form feed goes in front of each page but the first, so the output does not end with
        // one.
        if (i > 0 && PageBreaks)
            text += u'\f';
        for (const auto &row : rows) {
            const QString line = TextLine(Report, row, left);
            // Rows whose memos are all blank are left out and do not become blank lines.
            if (!line.isEmpty())
                text += line + CrLf;
        }
        Files.Write(device, text.toUtf8());
        PageDone();
    }
}

void TfrxSimpleTextExport::LoadSettings(const TIniFile32Common &Ini)
{
    TfrxCustomExport::LoadSettings(Ini);
    PageBreaks = Ini.BoolRead(FormatName(), QStringLiteral("PageBreaks"), PageBreaks);
}

void TfrxSimpleTextExport::SaveSettings(TIniFile32Common &Ini) const
{
    TfrxCustomExport::SaveSettings(Ini);
    Ini.BoolWrite(FormatName(), QStringLiteral("PageBreaks"), PageBreaks);
}

// --- HTML ------------------------------------------------------------------------------

namespace {

QString Px(double Value)
{
    return QString::number(Value, 'f', 1) + QStringLiteral("px");
}

// Gives #rrggbb; an alpha value of the color is not carried over.
QString CssColor(const QColor &Color)
{
    return Color.name(QColor::HexRgb);
}

QString BoxStyle(const QRectF &Rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(Px(Rect.left()), Px(Rect.top()), Px(Rect.width()), Px(Rect.height()));
}

// FrameSides is a set of bits, and each side present gets its own border rule. The borders lie
// inside the memo's rectangle because the page's style sheet sets box-sizing to border-box.
QString FrameStyle(const TfrxDrawStyle &Style)
{
    QString css;
    const struct
    {
        int Side;
        const char *Name;
    } sides[] = {{ftLeft, "left"}, {ftRight, "right"}, {ftTop, "top"}, {ftBottom, "bottom"}};
    for (const auto &side : sides)
        if (Style.FrameSides & side.Side)
            css += QStringLiteral("border-%1:%2 solid %3;")
                       .arg(QLatin1String(side.Name), Px(Style.FrameWidth),
                            CssColor(Style.FrameColor));
    // An invalid color stands for no fill, which leaves what lies beneath visible.
    if (Style.FillColor.isValid())
        css += QStringLiteral("background:%1;").arg(CssColor(Style.FillColor));
    return css;
}

QString TextStyle(const TfrxDrawStyle &Style)
{
    const QFont &font = Style.Font;
    // CSS padding takes the vertical value first, hence GapY before GapX.
    QString css = QStringLiteral("font-family:'%1';font-size:%2;color:%3;padding:%4 %5;")
                      .arg(font.family(), QString::number(FontPoints(font), 'f', 1) + "pt",
                           CssColor(Style.TextColor), Px(Style.GapY), Px(Style.GapX));
    if (font.bold())
        css += QStringLiteral("font-weight:bold;");
    if (font.italic())
        css += QStringLiteral("font-style:italic;");
    if (font.underline() || font.strikeOut())
        css += QStringLiteral("text-decoration:%1;")
                   .arg(font.underline() ? QStringLiteral("underline")
                                         : QStringLiteral("line-through"));
    // Left alignment needs no rule, as it is the default for the page's text.
    if (Style.TextFlags & Qt::AlignRight)
        css += QStringLiteral("text-align:right;");
    else if (Style.TextFlags & Qt::AlignHCenter)
        css += QStringLiteral("text-align:center;");
    else if (Style.TextFlags & Qt::AlignJustify)
        css += QStringLiteral("text-align:justify;");
    // Without word wrap, lines break only where the text itself breaks, and the overflow rule of
    // class m cuts what is too wide.
    if (!(Style.TextFlags & Qt::TextWordWrap))
        css += QStringLiteral("white-space:pre;");
    return css;
}

QString MemoHtml(const TfrxDrawStyle &Style, const TfrxDrawItem &Item)
{
    // Tags become HTML of their own: the memo's text never passes as markup.
    const QString text = TfrxMemoText::Html(Style, Item.Text);
    // All four parts go into one arg call, which replaces them together. A memo text containing
    // "%2" therefore stays as it is; chained calls would take it for a placeholder.
    return QStringLiteral("<div class=\"m\" style=\"%1%2%3\">%4</div>\n")
        .arg(BoxStyle(Item.Rect), FrameStyle(Style), TextStyle(Style), text);
}

// A line is a rule turned about its start: plain HTML, no SVG.
QString LineHtml(const TfrxDrawStyle &Style, const TfrxDrawItem &Item)
{
    // The line runs from the top left to the bottom right corner of Rect. A rectangle with a
    // negative height thus gives a rising line.
    const QLineF line(Item.Rect.topLeft(), Item.Rect.bottomRight());
    return QStringLiteral("<div class=\"m\" style=\"left:%1;top:%2;width:%3;height:0;"
                          "border-top:%4 solid %5;transform-origin:0 0;transform:rotate(%6deg);"
                          "\"></div>\n")
        .arg(Px(line.p1().x()), Px(line.p1().y()), Px(line.length()), Px(Style.FrameWidth),
             CssColor(Style.FrameColor))
        .arg(-line.angle());
}

QByteArray PngBytes(const QImage &Image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TfrxHTMLExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                           TExportFiles &Files)
{
    QIODevice &device = Files.Open(FileName);
    const QFileInfo info(FileName);
    // For "sales.may.html" the folder is "sales.may_files", since completeBaseName removes only
    // the last suffix.
    const QString folderName = info.completeBaseName() + QStringLiteral("_files");
    // Maps a picture's index in the report to its src text. It lasts for the whole export, so a
    // repeated picture is also encoded only once.
    std::map<int, QString> pictures;
    // A picture shared by many pages is written once.
    auto pictureSource = [&](int Image) {
        auto found = pictures.find(Image);
        if (found != pictures.end())
            return found->second;
        const QByteArray png = PngBytes(Report.Image(Image));
        QString source;
        if (EmbedPictures) {
            source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        } else {
            // Numbered by first use, not by the index in the report: the map does not yet hold
            // this picture, so the first one becomes picture1.png.
            const QString name = QStringLiteral("picture%1.png").arg(pictures.size() + 1);
            // Opened through Files like the page itself, so a picture is subject to the same
            // overwrite question and appears only on commit. A refusal here stops the whole
            // export.
            QIODevice &picture = Files.Open(info.absolutePath() + u'/' + folderName + u'/' + name);
            Files.Write(picture, png);
            // Relative to the HTML file, so the page and its folder can be moved together.
            source = folderName + u'/' + name;
        }
        return pictures[Image] = source;
    };

    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>%1</title>\n<style>\n"
                       "body{background:#808080;margin:0;padding:8px;}\n"
                       ".page{position:relative;background:#ffffff;margin:0 auto 16px auto;"
                       "overflow:hidden;page-break-after:always;}\n"
                       ".m{position:absolute;box-sizing:border-box;overflow:hidden;margin:0;}\n"
                       "</style>\n</head>\n<body>\n")
            .arg(Title.toHtmlEscaped());
    Files.Write(device, Bom + html.toUtf8());
    for (int index : Pages) {
        const TfrxPreparedPage &page = Report.Page(index);
        // The id carries the page's number in the report: exporting only page 5 gives "page5". The
        // first arg fills %1, leaving %2 and %3 for the second call.
        html = QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3;\">\n")
                   .arg(index + 1)
                   .arg(Px(page.SizePx().width()), Px(page.SizePx().height()));
        // Items are written in their stored order. They are all positioned absolutely, so later
        // ones cover earlier ones where they overlap.
        for (const TfrxDrawItem &item : page.Items) {
            const TfrxDrawStyle &style = Report.Style(item.Style);
            if (item.Kind == TfrxDrawKind::dkMemo)
                html += MemoHtml(style, item);
            else if (item.Kind == TfrxDrawKind::dkLine)
                html += LineHtml(style, item);
            else if (item.Image >= 0 && !Report.Image(item.Image).isNull())
                html += QStringLiteral("<img class=\"m\" alt=\"\" style=\"%1%2object-fit:%3;\" "
                                       "src=\"%4\">\n")
                            .arg(BoxStyle(item.Rect), FrameStyle(style),
                                 !style.Stretched        ? QStringLiteral("none")
                                 : style.KeepAspectRatio ? QStringLiteral("contain")
                                                         : QStringLiteral("fill"),
                                 pictureSource(item.Image));
        }
        html += QStringLiteral("</div>\n");
        // Written page by page, so html holds the markup of one page at a time.
        Files.Write(device, html.toUtf8());
        PageDone();
    }
    Files.Write(device, QByteArrayLiteral("</body>\n</html>\n"));
}

void TfrxHTMLExport::LoadSettings(const TIniFile32Common &Ini)
{
    TfrxCustomExport::LoadSettings(Ini);
    EmbedPictures = Ini.BoolRead(FormatName(), QStringLiteral("EmbedPictures"), EmbedPictures);
}

void TfrxHTMLExport::SaveSettings(TIniFile32Common &Ini) const
{
    TfrxCustomExport::SaveSettings(Ini);
    Ini.BoolWrite(FormatName(), QStringLiteral("EmbedPictures"), EmbedPictures);
}

// --- ODT -------------------------------------------------------------------------------

void TfrxODTExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                          TExportFiles &Files)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat table;
    table.setBorder(0.5);
    table.setCellPadding(2);
    table.setCellSpacing(0);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // One edit for the whole document: the document looks over all its frames
    // after each edit, which made every inserted table cost as much as all
    // the tables before it.
    cursor.beginEditBlock();
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (i > 0) {
            QTextBlockFormat pageBreak;
            // The break belongs to a new block before the page's first table, so the first page
            // gets none and no blank page follows the last.
            pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(pageBreak);
        }
        for (const auto &row : TfrxExports::Rows(Report.Page(Pages[i]))) {
            // Each band print becomes its own one-row table, since the number of memos varies.
            // Rows returns no empty rows, so at least one column is always asked for.
            QTextTable *cells = cursor.insertTable(1, int(row.size()), table);
            for (size_t column = 0; column < row.size(); ++column) {
                QTextCursor cell = cells->cellAt(0, int(column)).firstCursorPosition();
                QTextCharFormat format;
                format.setFont(Report.Style(row[column]->Style).Font);
                format.setForeground(Report.Style(row[column]->Style).TextColor);
                cell.insertText(Report.ShownText(*row[column]), format);
            }
            // Inserting a table leaves the cursor inside its first cell. Without this move the
            // next table would be nested there instead of following below.
            cursor.movePosition(QTextCursor::End);
        }
        PageDone();
    }
    // Has to close the edit block before the document is written, so that the layout of all the
    // tables is brought up to date once.
    cursor.endEditBlock();
    // Opened only after the pages are built, so the overwrite question comes after the progress
    // calls, and a cancel during them never reaches it.
    QIODevice &device = Files.Open(FileName);
    // The document is packed in memory first, then passed on in one write whose length is checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "ODF");
    if (!writer.write(&document))
        RaiseExportWrite(FileName, QStringLiteral("ODF"));
    Files.Write(device, bytes);
}

// --- Lists -----------------------------------------------------------------------------

const std::vector<TfrxExportFormat> &TfrxExports::Formats()
{
    // Built on the first call and shared afterwards; a row added to FormatInfos shows up here by
    // itself.
    static const std::vector<TfrxExportFormat> formats = [] {
        std::vector<TfrxExportFormat> result;
        for (const TFormatInfo &info : FormatInfos)
            result.push_back(info.Format);
        return result;
    }();
    return formats;
}

std::unique_ptr<TfrxCustomExport> TfrxExports::Create(TfrxExportFormat Format)
{
    switch (Format) {
    case TfrxExportFormat::efPDF:
        return std::make_unique<TfrxPDFFileExport>();
    case TfrxExportFormat::efHTML:
        return std::make_unique<TfrxHTMLExport>();
    case TfrxExportFormat::efCSV:
        return std::make_unique<TfrxCSVExport>();
    case TfrxExportFormat::efText:
        return std::make_unique<TfrxSimpleTextExport>();
    case TfrxExportFormat::efODT:
        return std::make_unique<TfrxODTExport>();
    case TfrxExportFormat::efXML:
        return std::make_unique<TfrxXMLExport>();
    case TfrxExportFormat::efRTF:
        return std::make_unique<TfrxRTFExport>();
    case TfrxExportFormat::efODS:
        return std::make_unique<TfrxODSExport>();
    // Takes the picture formats JPEG, BMP, TIFF and GIF. A new format of another kind needs its
    // own case, or it would be created as a picture export.
    default:
        return std::make_unique<TfrxImageExport>(Format);
    }
}

bool TfrxExports::SavePreviewPicture(const TfrxPreparedReport &Report, const QString &FileName,
                                     const std::function<bool(int Done, int Total)> &Progress)
{
    // Without this check, page "1" of an empty report would select nothing and ParsePageNumbers
    // would raise an error instead of returning false.
    if (Report.Count() == 0)
        return false;
    // The options are set here and LoadSettings is not called, so the user's stored JPEG settings
    // do not affect the preview. Write errors still reach the caller as exceptions.
    TfrxImageExport jpeg(TfrxExportFormat::efJPEG);
    jpeg.FileName = FileName;
    jpeg.PageNumbers = QStringLiteral("1");
    jpeg.JPEGQuality = 80;
    jpeg.Resolution = 96;
    jpeg.SeparateFiles = false;
    jpeg.CropImages = true;
    jpeg.ShowDialog = false;
    jpeg.OverwritePrompt = false;
    jpeg.ShowProgress = true;
    jpeg.OnProgress = Progress;
    return jpeg.Export(Report);
}
