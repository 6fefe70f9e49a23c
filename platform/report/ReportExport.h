#pragma once
// The exports of a prepared report: PDF, HTML, CSV, plain text, pictures
// (JPEG, BMP, TIFF, GIF), ODT, the spreadsheet XML, RTF and ODS. Each writes its files beside their
// places and renames them in only when everything was written, so a failed or cancelled export
// leaves the old files (or none) behind. The options of each export are kept in the engine's
// settings file, one section per format.
#include "platform/report/PreparedReport.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TIniFile32Common;
class TExportFiles;

enum class TfrxExportFormat
{
    efPDF,
    efHTML,
    efCSV,
    efText,
    efJPEG,
    efBMP,
    efTIFF,
    efODT,
    // Stored settings keep formats by their place in this list: new ones go last.
    efXML,
    efRTF,
    efGIF,
    efODS
};

class TfrxCustomExport
{
public:
    virtual ~TfrxCustomExport() = default;

    TfrxExportFormat Format() const { return FFormat; }
    // "PDF", "HTML", ...: the settings section and the name in menus.
    QString FormatName() const;
    // With its dot: ".pdf".
    QString DefaultExt() const;

    QString FileName;
    // Where the file dialog opens; the folder of the last export.
    QString DefaultPath;
    // 1-based page numbers and ranges ("1,3-5"); empty is every page.
    QString PageNumbers;
    bool ShowDialog = true;
    bool OverwritePrompt = true;
    bool ShowProgress = true;
    // The document's information, where the format carries it: the report's
    // name and who made it.
    QString Title;
    QString Author;

    // Asked for each existing file when OverwritePrompt; false stops the export.
    std::function<bool(const QString &FileName)> OnOverwrite;
    // Called after each page with the pages done and their total; false cancels.
    std::function<bool(int Done, int Total)> OnProgress;

    // Writes the selected pages. False when cancelled or refused (nothing is
    // written then). Raises EReportError for page numbers that select no
    // page, EFileError when a file cannot be written.
    bool Export(const TfrxPreparedReport &Report);

    // The options of this format and the folder, in the section FormatName().
    virtual void LoadSettings(const TIniFile32Common &Ini);
    virtual void SaveSettings(TIniFile32Common &Ini) const;

    // 0-based page indexes of a page-number text; raises EReportError when the
    // text is malformed or selects no page of Count.
    static std::vector<int> ParsePageNumbers(const QString &Text, int Count);

protected:
    explicit TfrxCustomExport(TfrxExportFormat Format) : FFormat(Format) {}
    virtual void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                       TExportFiles &Files) = 0;
    // Reports one more page done; raises the internal cancel when refused.
    void PageDone();

private:
    TfrxExportFormat FFormat;
    int FDone = 0;
    int FTotal = 0;
};

class TfrxPDFFileExport : public TfrxCustomExport
{
public:
    TfrxPDFFileExport();
    // The program and its version.
    QString Creator;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

class TfrxHTMLExport : public TfrxCustomExport
{
public:
    TfrxHTMLExport() : TfrxCustomExport(TfrxExportFormat::efHTML) {}
    // Pictures as data inside the page; otherwise PNG files in the folder
    // "<name>_files" beside it.
    bool EmbedPictures = true;

    void LoadSettings(const TIniFile32Common &Ini) override;
    void SaveSettings(TIniFile32Common &Ini) const override;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// One line per band print, the memos of the band ordered left to right.
class TfrxCSVExport : public TfrxCustomExport
{
public:
    TfrxCSVExport() : TfrxCustomExport(TfrxExportFormat::efCSV) {}
    QString Separator = QStringLiteral(";");

    void LoadSettings(const TIniFile32Common &Ini) override;
    void SaveSettings(TIniFile32Common &Ini) const override;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// The memos of each band print on one line at their columns; pages end with
// a form feed when PageBreaks.
class TfrxSimpleTextExport : public TfrxCustomExport
{
public:
    TfrxSimpleTextExport() : TfrxCustomExport(TfrxExportFormat::efText) {}
    bool PageBreaks = true;

    void LoadSettings(const TIniFile32Common &Ini) override;
    void SaveSettings(TIniFile32Common &Ini) const override;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// Pictures of pages. Without SeparateFiles the pages stand one below the
// other in one picture; with it each page gets "<name>.<page><ext>" (a single
// page keeps the file name). Pages are rendered and written one at a time,
// a picture of many pages in strips, so memory does not grow with the pages.
class TfrxImageExport : public TfrxCustomExport
{
public:
    // efJPEG, efBMP, efTIFF or efGIF.
    explicit TfrxImageExport(TfrxExportFormat Format) : TfrxCustomExport(Format) {}
    int JPEGQuality = 90;
    int Resolution = 96;
    bool SeparateFiles = false;
    // Cut off the blank margins around what is drawn.
    bool CropImages = false;

    void LoadSettings(const TIniFile32Common &Ini) override;
    void SaveSettings(TIniFile32Common &Ini) const override;

    // A page at Resolution on white, cropped when CropImages.
    QImage RenderPage(const TfrxPreparedReport &Report, int Index) const;
    // Why the pages cannot stand in one picture of this format (too many
    // pixels or bytes), or empty. Without CropImages it is known before
    // anything is rendered; with it the export finds out before it writes.
    QString OnePictureProblem(const TfrxPreparedReport &Report,
                              const std::vector<int> &Pages) const;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;

private:
    QRect PageRect(const TfrxPreparedReport &Report, int Index) const;
    QImage RenderFull(const TfrxPreparedReport &Report, int Index) const;
    QString SizeProblem(QSize Size, int PageCount) const;
    void WritePictures(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                       const std::vector<QRect> &Rects, QIODevice &Device, const QString &FileName);
};

// An OpenDocument text: one table for each band print.
class TfrxODTExport : public TfrxCustomExport
{
public:
    TfrxODTExport() : TfrxCustomExport(TfrxExportFormat::efODT) {}

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// An Excel 2003 XML workbook: one row per band print, each memo in the
// column of its left edge, numbers as numbers, fonts, fills and frames as
// styles.
class TfrxXMLExport : public TfrxCustomExport
{
public:
    TfrxXMLExport() : TfrxCustomExport(TfrxExportFormat::efXML) {}
    // Each page on a worksheet of its own; otherwise one worksheet.
    bool SeparateSheets = false;
    // The runner opens the file with the desktop's program when done.
    bool OpenAfterExport = false;

    void LoadSettings(const TIniFile32Common &Ini) override;
    void SaveSettings(TIniFile32Common &Ini) const override;

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// An OpenDocument spreadsheet: one row per band print, numbers as numbers.
class TfrxODSExport : public TfrxCustomExport
{
public:
    TfrxODSExport() : TfrxCustomExport(TfrxExportFormat::efODS) {}

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

// Rich text: each page a section of the paper's size, each memo a frame at
// its place, pictures and lines too.
class TfrxRTFExport : public TfrxCustomExport
{
public:
    TfrxRTFExport() : TfrxCustomExport(TfrxExportFormat::efRTF) {}

protected:
    void Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
               TExportFiles &Files) override;
};

namespace TfrxExports {

// Every format, in menu order.
const std::vector<TfrxExportFormat> &Formats();
std::unique_ptr<TfrxCustomExport> Create(TfrxExportFormat Format);
// The band prints of a page: for each, its memos ordered left to right.
std::vector<std::vector<const TfrxDrawItem *>> Rows(const TfrxPreparedPage &Page);

// The template preview picture: page 1 as JPEG, quality 80, 96 dpi, cropped,
// no dialog and no overwrite question. False when there is no page or the
// export was cancelled.
bool SavePreviewPicture(const TfrxPreparedReport &Report, const QString &FileName,
                        const std::function<bool(int Done, int Total)> &Progress = {});

} // namespace TfrxExports
