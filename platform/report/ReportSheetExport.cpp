// The spreadsheet exports: the Excel 2003 XML workbook and the OpenDocument
// spreadsheet. Both lay the memos of each band print on one row, in the
// column of their left edge; the columns are the left edges of all memos.
#include "platform/report/ReportExport.h"

#include "core/IniFiles32.h"
#include "platform/report/ReportExportFiles.h"
#include "platform/report/ReportLayout.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <zlib.h>

namespace {

// The columns of the pages: the distinct left edges of their memos, in pixels.
class TSheetGrid
{
public:
    // One grid is built from all exported pages together, so a given left edge gets the same
    // column on every page and sheet. Edges are rounded to whole pixels: memos at 9.8 and 10.2
    // share the column at 10.
    TSheetGrid(const TfrxPreparedReport &Report, const std::vector<int> &Pages)
    {
        // The map keeps the edges in ascending order, which the binary search in Column relies on
        // once they are copied to FLefts.
        std::map<int, double> widths;
        for (int index : Pages)
            for (const TfrxDrawItem &item : Report.Page(index).Items)
                if (item.Kind == TfrxDrawKind::dkMemo) {
                    // A new edge starts with width 0, so the first memo there sets the width and
                    // later ones can only widen it.
                    double &width = widths[int(std::lround(item.Rect.left()))];
                    width = std::max(width, item.Rect.width());
                }
        // A column ends where the next one begins at the latest. Memos at 0 (100 wide) and 60 (50
        // wide) give widths 60 and 50; the last column keeps the width of its widest memo.
        for (const auto &[left, width] : widths) {
            if (!FLefts.empty())
                FWidths.back() = std::min(FWidths.back(), double(left - FLefts.back()));
            FLefts.push_back(left);
            FWidths.push_back(width);
        }
    }

    int Count() const { return int(FLefts.size()); }
    // In pixels at 96 dpi.
    double Width(int Column) const { return FWidths.at(size_t(Column)); }
    // 0-based; never left of After + 1, so memos sharing an edge keep their order.
    int Column(const TfrxDrawItem &Item, int After) const
    {
        // The rounding must match the constructor's, or a memo would miss its own edge and land in
        // a neighbouring column.
        const auto found =
            std::lower_bound(FLefts.begin(), FLefts.end(), int(std::lround(Item.Rect.left())));
        // With edges 0 and 60, two memos at 0 followed by one at 60 get columns 0, 1 and 2. The
        // result can therefore reach Count() or more, an index for which Width throws.
        return std::max(int(found - FLefts.begin()), After + 1);
    }

private:
    // Left edges in whole pixels, ascending and distinct; FWidths runs parallel to it, one width
    // for each edge.
    std::vector<int> FLefts;
    std::vector<double> FWidths;
};

// A memo's text as a number, when it is one and nothing else: digits with an
// optional sign and decimal part ("." or ","); leading zeros keep it a text
// (codes, times).
bool SheetNumber(const QString &Text, double &Value)
{
    // "0,5" and "-12.30" match; "007" fails on its leading zeros and "1.234,5" on its second
    // separator. A single comma is a decimal sign, so "1,234" is read as 1.234.
    static const QRegularExpression number(QStringLiteral(R"(^[-+]?(0|[1-9]\d*)([.,]\d+)?$)"));
    const QString trimmed = Text.trimmed();
    // The limit of 15 characters counts sign and separator too. It stays within the 15 significant
    // digits a double holds, so longer digit codes remain text and lose nothing.
    if (trimmed.size() > 15 || !number.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    Value = QString(trimmed).replace(u',', u'.').toDouble(&ok);
    return ok;
}

QString XmlText(const QString &Text)
{
    QString escaped = Text.toHtmlEscaped();
    // Escaping has to come before this step, or the ampersand of the inserted references would
    // itself be escaped. The pair of carriage return and line feed goes first so that it yields
    // one break.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("&#10;"))
        .replace(u'\n', QStringLiteral("&#10;"));
    return escaped;
}

// Converts pixels at 96 to the inch into points at 72 to the inch: 96 pixels give "72.00". The
// decimal sign is a point whatever the locale.
QString Points(double Pixels)
{
    return QString::number(Pixels * 0.75, 'f', 2);
}

// Fifteen significant digits hide the binary rounding of a double, so 0.1 is written as "0.1";
// trailing zeros go, so 1.50 becomes "1.5".
QString NumberText(double Value)
{
    return QString::number(Value, 'g', 15);
}

// --- Excel 2003 XML ----------------------------------------------------------------------

QString XmlAlignment(int Flags)
{
    // The first flag that matches wins, and a style with none of them falls back to left, and
    // below to top.
    const QString horizontal = (Flags & Qt::AlignRight)     ? QStringLiteral("Right")
                               : (Flags & Qt::AlignHCenter) ? QStringLiteral("Center")
                               : (Flags & Qt::AlignJustify) ? QStringLiteral("Justify")
                                                            : QStringLiteral("Left");
    const QString vertical = (Flags & Qt::AlignBottom)    ? QStringLiteral("Bottom")
                             : (Flags & Qt::AlignVCenter) ? QStringLiteral("Center")
                                                          : QStringLiteral("Top");
    return QStringLiteral("<Alignment ss:Horizontal=\"%1\" ss:Vertical=\"%2\"%3/>")
        .arg(horizontal, vertical,
             (Flags & Qt::TextWordWrap) ? QStringLiteral(" ss:WrapText=\"1\"") : QString());
}

QString XmlBorders(const TfrxDrawStyle &Style)
{
    // A frame needs both a side and a positive width; otherwise the style gets no Borders element
    // at all.
    if (Style.FrameSides == 0 || Style.FrameWidth <= 0)
        return {};
    const struct
    {
        int Side;
        const char *Position;
    } sides[] = {{ftLeft, "Left"}, {ftRight, "Right"}, {ftTop, "Top"}, {ftBottom, "Bottom"}};
    QString borders = QStringLiteral("<Borders>");
    // FrameSides is a set of bits, so each side is tested on its own. The width is rounded and
    // held to weights 1 to 3: 0.4 gives 1 and 5 gives 3.
    for (const auto &side : sides)
        if (Style.FrameSides & side.Side)
            borders += QStringLiteral("<Border ss:Position=\"%1\" ss:LineStyle=\"Continuous\" "
                                      "ss:Weight=\"%2\" ss:Color=\"%3\"/>")
                           .arg(QLatin1String(side.Position))
                           .arg(std::clamp(int(std::lround(Style.FrameWidth)), 1, 3))
                           .arg(Style.FrameColor.name());
    return borders + QStringLiteral("</Borders>");
}

// The ID is "s" plus the report's own style index; XmlCell builds the same name from the item's
// Style, so the two must change together.
QString XmlStyle(int Id, const TfrxDrawStyle &Style)
{
    const QFont &font = Style.Font;
    QString xml =
        QStringLiteral("<Style ss:ID=\"s%1\">").arg(Id) + XmlAlignment(Style.TextFlags) +
        XmlBorders(Style) +
        QStringLiteral("<Font ss:FontName=\"%1\" ss:Size=\"%2\" ss:Color=\"%3\"%4%5%6/>")
            .arg(font.family().toHtmlEscaped(), NumberText(FontPoints(font)),
                 Style.TextColor.name(), font.bold() ? QStringLiteral(" ss:Bold=\"1\"") : QString(),
                 font.italic() ? QStringLiteral(" ss:Italic=\"1\"") : QString(),
                 font.underline() ? QStringLiteral(" ss:Underline=\"Single\"") : QString());
    // An invalid fill colour means no fill, and the Interior element is left out.
    if (Style.FillColor.isValid())
        xml += QStringLiteral("<Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>")
                   .arg(Style.FillColor.name());
    return xml + QStringLiteral("</Style>\n");
}

// Column is 0-based while ss:Index is 1-based, so column 3 is written as 4. The index is needed
// only after a gap, because a cell without one follows directly on the previous cell.
QString XmlCell(const TfrxDrawItem &Item, const QString &Text, int Column, bool Skipped)
{
    double number = 0;
    const bool isNumber = SheetNumber(Text, number);
    // The memo's text goes in with the last arg call, so a percent sign followed by a digit in it
    // is not taken for a placeholder.
    return QStringLiteral("<Cell%1 ss:StyleID=\"s%2\"><Data ss:Type=\"%3\">%4</Data></Cell>")
        .arg(Skipped ? QStringLiteral(" ss:Index=\"%1\"").arg(Column + 1) : QString())
        .arg(Item.Style)
        .arg(isNumber ? QStringLiteral("Number") : QStringLiteral("String"),
             isNumber ? NumberText(number) : XmlText(Text));
}

QString XmlTableStart(const TSheetGrid &Grid, const QString &Name)
{
    QString xml = QStringLiteral("<Worksheet ss:Name=\"%1\">\n<Table>\n").arg(XmlText(Name));
    // The columns carry no index: their order alone ties each width to its grid column, so none
    // may be skipped.
    for (int column = 0; column < Grid.Count(); ++column)
        xml += QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg(Points(Grid.Width(column)));
    return xml;
}

QString XmlTableEnd()
{
    return QStringLiteral("</Table>\n</Worksheet>\n");
}

// Returns only the rows, without the table around them, so that Write can put several pages into
// one table. Each row is as high as its tallest memo.
QString XmlRows(const TSheetGrid &Grid, const TfrxPreparedReport &Report, int Page)
{
    QString xml;
    for (const auto &row : TfrxExports::Rows(Report.Page(Page))) {
        double height = 0;
        QString cells;
        // The value -1 stands for no cell yet: a first memo in column 0 then counts as adjacent,
        // and one in column 2 as coming after a gap.
        int last = -1;
        for (const TfrxDrawItem *item : row) {
            // Columns only grow along a row, so the memos need to come from left to right; one
            // listed after a memo further right would be pushed beyond it.
            const int column = Grid.Column(*item, last);
            cells += XmlCell(*item, Report.ShownText(*item), column, column != last + 1);
            height = std::max(height, item->Rect.height());
            last = column;
        }
        xml += QStringLiteral("<Row ss:Height=\"%1\">").arg(Points(height)) + cells +
               QStringLiteral("</Row>\n");
    }
    return xml;
}

// --- ODS ---------------------------------------------------------------------------------

// A zip archive of stored entries, "mimetype" first as OpenDocument asks.
class TZipWriter
{
public:
    // Appends the local header, the name and the data at once, and remembers the entry for the
    // directory that Finish writes. Entries keep the order of the calls.
    void Add(const QByteArray &Name, const QByteArray &Data)
    {
        // The inner call returns zlib's starting value. The checksum covers the uncompressed data,
        // which here are also the stored bytes.
        const quint32 crc =
            quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Data.constData()),
                          uInt(Data.size())));
        // The offset is taken before the header is appended, because the central directory must
        // point at the start of the local header.
        TEntry entry{Name, crc, quint32(Data.size()), quint32(FBytes.size())};
        Header(0x04034b50, entry, false);
        FBytes += Name + Data;
        FEntries.push_back(entry);
    }

    // Appends the central directory and the end record to the archive itself, so it is to be
    // called once, after the last Add; a second call would append another directory.
    QByteArray Finish()
    {
        const quint32 start = quint32(FBytes.size());
        for (const TEntry &entry : FEntries) {
            Header(0x02014b50, entry, true);
            FBytes += entry.Name;
        }
        // The size covers the directory alone, so it is measured before the end record is added.
        const quint32 size = quint32(FBytes.size()) - start;
        Put(0x06054b50, 4);
        // These four bytes are two 16-bit disk numbers, both 0 for an archive in one piece. The
        // entry count follows twice, for this disk and in total.
        Put(0, 4);
        Put(quint32(FEntries.size()), 2);
        Put(quint32(FEntries.size()), 2);
        Put(size, 4);
        Put(start, 4);
        // The archive comment has length 0, so the end record closes the file.
        Put(0, 2);
        return FBytes;
    }

private:
    struct TEntry
    {
        QByteArray Name;
        quint32 Crc, Size, Offset;
    };

    // Writes the lowest Size bytes of Value, least significant first, as zip requires: 0x04034b50
    // becomes 50 4B 03 04.
    void Put(quint32 Value, int Size)
    {
        for (int i = 0; i < Size; ++i)
            FBytes.append(char((Value >> (8 * i)) & 0xFF));
    }

    // Writes the fixed part of a local header (30 bytes) or of a directory entry (46 bytes). The
    // name must follow directly, and both callers append it themselves.
    void Header(quint32 Signature, const TEntry &Entry, bool Central)
    {
        Put(Signature, 4);
        // Only a directory entry has this extra field, the version that made it; 20 means 2.0. In
        // the date below, 0x21 is month 1 times 32 plus day 1, with year 0 for 1980.
        if (Central)
            Put(20, 2);
        // Version needed, flags (UTF-8 names), stored, time and date (1980-01-01).
        for (quint32 value : {20u, 0x800u, 0u, 0u, 0x21u})
            Put(value, 2);
        Put(Entry.Crc, 4);
        // Compressed and uncompressed size are equal for a stored entry, so the same value is
        // written twice.
        Put(Entry.Size, 4);
        Put(Entry.Size, 4);
        Put(quint32(Entry.Name.size()), 2);
        Put(0, 2);
        if (Central) {
            // Comment length, disk number and internal attributes take two bytes each, the
            // external attributes four; all are 0.
            for (int i = 0; i < 4; ++i)
                Put(0, i < 3 ? 2 : 4);
            Put(Entry.Offset, 4);
        }
    }

    // Holds the archive from its first byte, so its size is at any moment the offset of whatever
    // is appended next.
    QByteArray FBytes;
    std::vector<TEntry> FEntries;
};

// Spreadsheets refuse some characters in a sheet's name.
QString SheetName(const QString &Title)
{
    static const QRegularExpression refused(QStringLiteral(R"([\[\]*?:/\\'])"));
    // "Sales 01/02" becomes "Sales 0102". The name is cut to 31 characters, and a title with
    // nothing left gives "1", so the sheet is never unnamed.
    const QString name = QString(Title).remove(refused).trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("1") : name;
}

QString OdsCell(const QString &Text)
{
    double number = 0;
    // The cell keeps both forms: "1,50" is stored with the value 1.5 for calculation while its
    // paragraph still shows "1,50".
    if (SheetNumber(Text, number))
        return QStringLiteral("<table:table-cell office:value-type=\"float\" "
                              "office:value=\"%1\"><text:p>%2</text:p></table:table-cell>")
            .arg(NumberText(number), XmlText(Text.trimmed()));
    // Each line becomes a paragraph of its own, so no line break is left to escape. Empty lines
    // are kept, and an empty text gives one empty paragraph.
    QString paragraphs;
    for (const QString &line :
         QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(line.toHtmlEscaped());
    return QStringLiteral("<table:table-cell office:value-type=\"string\">%1</table:table-cell>")
        .arg(paragraphs);
}

QString OdsRow(const TSheetGrid &Grid, const TfrxPreparedReport &Report,
               const std::vector<const TfrxDrawItem *> &Row)
{
    QString xml = QStringLiteral("<table:table-row>");
    int last = -1;
    for (const TfrxDrawItem *item : Row) {
        const int column = Grid.Column(*item, last);
        // The gap is filled with one repeated empty cell, since these cells carry no position of
        // their own: from column 0 to column 3 it repeats 2 times.
        if (column > last + 1)
            xml += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>")
                       .arg(column - last - 1);
        xml += OdsCell(Report.ShownText(*item));
        last = column;
    }
    return xml + QStringLiteral("</table:table-row>\n");
}

// The paths listed here must match the names under which TfrxODSExport::Write adds the entries to
// the archive.
const char *const OdsManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)";

// The pieces join into one string of attributes, so each but the last ends with a space. The
// content and the metadata both put it into their root element.
const char *const OdsNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2")";

// The creation date is local time, whereas the Excel workbook records UTC.
QString OdsMeta(const TfrxCustomExport &Export)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta %1>"
                          "<office:meta><dc:title>%2</dc:title><dc:creator>%3</dc:creator>"
                          "<meta:creation-date>%4</meta:creation-date></office:meta>"
                          "</office:document-meta>\n")
        .arg(QLatin1String(OdsNamespaces), XmlText(Export.Title), XmlText(Export.Author),
             QDateTime::currentDateTime().toString(Qt::ISODate));
}

} // namespace

// --- TfrxXMLExport -----------------------------------------------------------------------

void TfrxXMLExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                          TExportFiles &Files)
{
    const TSheetGrid grid(Report, Pages);
    // Collects each style used by a memo once, so only those are defined; every style a cell
    // refers to has to be among them.
    std::set<int> styles;
    for (int index : Pages)
        for (const TfrxDrawItem &item : Report.Page(index).Items)
            if (item.Kind == TfrxDrawKind::dkMemo)
                styles.insert(item.Style);
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n");
    xml += QStringLiteral("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
                          "<Title>%1</Title><Author>%2</Author><Created>%3</Created>"
                          "</DocumentProperties>\n")
               .arg(XmlText(Title), XmlText(Author),
                    QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    xml += QStringLiteral("<Styles>\n");
    for (int style : styles)
        xml += XmlStyle(style, Report.Style(style));
    xml += QStringLiteral("</Styles>\n");
    QIODevice &device = Files.Open(FileName);
    Files.Write(device, xml.toUtf8());
    // Each page is written out before the next is built, so the text of the whole workbook is
    // never held at once.
    for (size_t i = 0; i < Pages.size(); ++i) {
        xml.clear();
        // One shared sheet opens at the first page and closes after the last; separate sheets open
        // and close around each page. They are named by 1-based page number, so page index 4 gives
        // "5".
        if (i == 0 || SeparateSheets)
            xml += XmlTableStart(grid, SeparateSheets ? QString::number(Pages[i] + 1)
                                                      : QStringLiteral("1"));
        xml += XmlRows(grid, Report, Pages[i]);
        if (i + 1 == Pages.size() || SeparateSheets)
            xml += XmlTableEnd();
        Files.Write(device, xml.toUtf8());
        PageDone();
    }
    Files.Write(device, QByteArrayLiteral("</Workbook>\n"));
}

void TfrxXMLExport::LoadSettings(const TIniFile32Common &Ini)
{
    // The common settings are read first, then this format's own from the section named by
    // FormatName(). The current values are passed as defaults.
    TfrxCustomExport::LoadSettings(Ini);
    SeparateSheets = Ini.BoolRead(FormatName(), QStringLiteral("SeparateSheets"), SeparateSheets);
    OpenAfterExport =
        Ini.BoolRead(FormatName(), QStringLiteral("OpenAfterExport"), OpenAfterExport);
}

void TfrxXMLExport::SaveSettings(TIniFile32Common &Ini) const
{
    // Section and key names must stay the same as in LoadSettings, or saved choices would not be
    // found again.
    TfrxCustomExport::SaveSettings(Ini);
    Ini.BoolWrite(FormatName(), QStringLiteral("SeparateSheets"), SeparateSheets);
    Ini.BoolWrite(FormatName(), QStringLiteral("OpenAfterExport"), OpenAfterExport);
}

// --- TfrxODSExport -----------------------------------------------------------------------

void TfrxODSExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                          TExportFiles &Files)
{
    const TSheetGrid grid(Report, Pages);
    QString styles, columns;
    // Styles and columns are built in step: grid column 0 gets the style "co1" and the table
    // column that names it.
    for (int column = 0; column < grid.Count(); ++column) {
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2pt\"/>"
                                 "</style:style>")
                      .arg(column + 1)
                      .arg(Points(grid.Width(column)));
        columns +=
            QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(column + 1);
    }
    QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<office:document-content %1>\n<office:automatic-styles>%2"
                       "</office:automatic-styles>\n<office:body><office:spreadsheet>"
                       "\n<table:table table:name=\"%3\">%4\n")
            .arg(QLatin1String(OdsNamespaces), styles, XmlText(SheetName(Title)), columns);
    // The rows of all pages follow one another in a single table, so the columns declared above
    // serve every page.
    for (int index : Pages) {
        for (const auto &row : TfrxExports::Rows(Report.Page(index)))
            content += OdsRow(grid, Report, row);
        PageDone();
    }
    content += QStringLiteral("</table:table>\n</office:spreadsheet></office:body>"
                              "</office:document-content>\n");
    // A stored entry's header holds size and checksum ahead of the data, so the whole content has
    // to be complete before it is added.
    TZipWriter zip;
    // Added first and uncompressed, its text begins at byte 38, after a 30-byte header and an
    // 8-byte name, where programs look to recognise the format.
    zip.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    zip.Add("META-INF/manifest.xml", OdsManifest);
    zip.Add("meta.xml", OdsMeta(*this).toUtf8());
    zip.Add("content.xml", content.toUtf8());
    QIODevice &device = Files.Open(FileName);
    Files.Write(device, zip.Finish());
}
