#pragma once
// The loaded archive written as one self-contained HTML page that a station
// hands to its clients: a title with the period, optionally a statistics
// table per play type, then one table per day with the columns of the main
// window's list, every row in its play type's colour.
//
// The page's markup is what earlier versions wrote, oddities included, so
// that pages made by either look the same to the people who receive them;
// only the texts are escaped now, which leaves ordinary texts byte for byte
// as they were.
#include "core/FormatSettings.h"
#include "framework/ListColumns.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;
class QWidget;
class TMediaList;
class TOVListView;

// One column of the page, as the list view shows it.
struct THTMLExportColumn
{
    int Tag = 0;
    QString Caption;
    // Pixels on the screen.
    int Width = 0;
    TAlignment Align = TAlignment::taLeftJustify;
};

using THTMLExportColumns = std::vector<THTMLExportColumn>;

// What the page shows beyond the items.
struct THTMLExportOptions
{
    // A title row at every change of playlist.
    bool SplitBlocks = false;
    // The statistics table after the title.
    bool ShowStat = false;
};

class TTallyvoxHTMLExport
{
public:
    // "Report-yyyy_mm_dd-yyyy_mm_dd.htm" of the period.
    static QString ProposedFileName(TDateTime Start, TDateTime Stop);
    // The language text of "Report" and the period in the user's locale.
    static QString Title(TDateTime Start, TDateTime Stop);
    // Text with "&", "<", ">" and '"' written as HTML entities.
    static QString Escape(const QString &Text);

    // Writes the page (byte-order mark, every line closed by CR LF) to Out.
    // Raises when Out refuses the bytes.
    static void WritePage(QIODevice &Out, TMediaList &Medias, const THTMLExportColumns &Columns,
                          TDateTime Start, TDateTime Stop, const THTMLExportOptions &Options);
    // Writes the page to FileName through a temporary file renamed over it,
    // so a failed write leaves no page and any earlier file as it was.
    // Raises with a message the user can read.
    static void SavePage(const QString &FileName, TMediaList &Medias,
                         const THTMLExportColumns &Columns, TDateTime Start, TDateTime Stop,
                         const THTMLExportOptions &Options);

    // Widget side (Class_HTMLExportWidgets): the columns as the view shows them.
    static THTMLExportColumns ColumnsOf(const TOVListView &ListView);
    // Nothing for an empty list. Asks for the file in the nearest existing
    // folder of the remembered one (which then becomes the chosen file's
    // folder), writes the page of the period and, with ShowReport, opens it.
    // A failed write is shown to the user. Answers the file written, or empty.
    static QString ExportList(TMediaList &Medias, TOVListView &ListView, TDateTime Start,
                              TDateTime Stop, bool SplitBlocks, bool ShowStat, bool ShowReport);
};
