#pragma once
// Writes prepared pages as a PDF file: each page in its own paper size and
// orientation, text as selectable text in embedded fonts. The file is written
// beside its place and renamed into it, so a failed export leaves the old
// file (or none) behind.
#include <QString>

class TfrxPreparedReport;

class TfrxPDFExport
{
public:
    QString FileName;
    // 1-based and inclusive; PageTo 0 is the last page.
    int PageFrom = 1;
    int PageTo = 0;
    QString Title;
    QString Creator;

    // Raises EFileError when the file cannot be written, EReportError for a
    // page range that holds no page.
    void Export(const TfrxPreparedReport &Report) const;
};
