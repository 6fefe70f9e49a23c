#pragma once
// Writes prepared pages as a PDF file: each page in its own paper size and
// orientation, text as selectable text in embedded fonts. The file is written
// beside its place and renamed into it, so a failed export leaves the old
// file (or none) behind.
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class QPageLayout;
class TfrxPreparedReport;
struct TfrxPreparedPage;

// The document information of a PDF file (its creation date is the time it
// is written).
struct TfrxPDFInfo
{
    QString Title;
    QString Author;
    // The program and its version.
    QString Creator = DefaultCreator();

    static QString DefaultCreator();
};

class TfrxPDFExport
{
public:
    QString FileName;
    // 1-based and inclusive; PageTo 0 is the last page.
    int PageFrom = 1;
    int PageTo = 0;
    TfrxPDFInfo Info;

    // Raises EFileError when the file cannot be written, EReportError for a
    // page range that holds no page.
    void Export(const TfrxPreparedReport &Report) const;

    // The page's paper as portrait size and orientation, without margins, so
    // that printers and viewers turn it as the report page lies.
    static QPageLayout PageLayout(const TfrxPreparedPage &Page);

    // Writes the pages (0-based indexes) to Device; Progress is called after
    // each page with the count done and answers false to stop (then false).
    static bool Write(QIODevice &Device, const TfrxPreparedReport &Report,
                      const std::vector<int> &Pages, const TfrxPDFInfo &Info,
                      const std::function<bool(int Done)> &Progress = {});
};
