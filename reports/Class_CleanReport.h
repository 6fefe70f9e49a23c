#pragma once
// Edits saved report layouts directly as XML documents: strips the root
// element down to the attributes that keep a layout portable (its parent,
// script language, script text and property data), and replaces texts inside
// memo texts, data fields and scripts (the data upgrade renames report fields
// with it).
//
// A file that cannot be read or is no XML document is left as it is and
// raises nothing; a rewritten file replaces the old one atomically.
#include <QString>
#include <QStringList>

#include <memory>

class TfrxXMLDocument;
class TfrxXMLItem;

class TCleanReport
{
public:
    TCleanReport();
    ~TCleanReport();
    TCleanReport(const TCleanReport &) = delete;
    TCleanReport &operator=(const TCleanReport &) = delete;

    // Every "*.fr3" of the folder, not of its subfolders.
    void CleanInFolder(const QString &FolderName);
    void CleanReport(const QString &FileName);
    void ReplaceInFolder(const QString &FolderName, const QStringList &FromToText);
    // FromToText holds pairs of a regular expression and its replacement
    // (taken literally); a last text without partner is ignored. Raises
    // ERegularExpressionError for an invalid expression before anything is written.
    void ReplaceInReport(const QString &FileName, const QStringList &FromToText);

private:
    std::unique_ptr<TfrxXMLDocument> FXML;

    bool Load(const QString &FileName);
    void Replace(TfrxXMLItem &Item, const QString &Pattern, const QString &Replacement);
};

// The program's one template cleaner.
TCleanReport &ReportCleaner();
