#pragma once
// The report object: one layout document, the data sets it may read, the
// functions it may call, and the prepared report made from them.
//
// A layout is loaded whole or not at all; every element this engine does not
// draw is kept for saving. Its script runs during each preparation
// (ReportScriptRun) and changes only what that preparation draws. A layout that names a
// parent ("ParentReport") is drawn over that parent, which is looked up by its
// file name in the layout's own folder only; loading does not need the parent,
// preparing does. Failures answer false and leave their messages in Errors.
#include "core/Exception.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/UserDataSet.h"
#include "platform/report/XMLDocument.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

TALLYVOX_DECLARE_EXCEPTION(EReportError, Exception)

struct TfrxFunctionDesc
{
    // Taken from the declaration ("function Name(...): Type").
    QString Name;
    QString Declaration;
    QString Category;
    QString Description;
};

// The functions a layout may call beside the built-in ones.
class TfrxFunctionList
{
public:
    // Raises EReportError for a declaration that names no function.
    void Add(const QString &Declaration, const QString &Category, const QString &Description);
    int Count() const { return int(FItems.size()); }
    const TfrxFunctionDesc &Items(int Index) const { return FItems.at(size_t(Index)); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // By name, ignoring case; -1 when none.
    int IndexOf(const QString &Name) const;

private:
    std::vector<TfrxFunctionDesc> FItems;
};

class TfrxReport
{
public:
    TfrxReport();
    ~TfrxReport();
    TfrxReport(const TfrxReport &) = delete;
    TfrxReport &operator=(const TfrxReport &) = delete;

    // --- The layout
    bool LoadFromFile(const QString &FileName);
    // A layout from memory; it has no folder, so it can name no parent.
    bool LoadFromBytes(const QByteArray &Bytes);
    // Writes the layout document atomically (raises on failure).
    void SaveToFile(const QString &FileName);
    // An empty layout.
    void Clear();
    QString FileName() const { return FFileName; }
    TfrxXMLDocument &Document() { return *FDocument; }
    // The "ParentReport" attribute of the loaded layout, as written.
    QString ParentReport() const;
    // The parent's file: the file-name part of ParentReport in the layout's
    // folder (found ignoring letter case); empty without parent.
    QString ParentFileName() const;
    // Messages of the last load or preparation that failed.
    QStringList Errors;

    // --- Data
    // The data sets this report may use.
    TfrxDataSetList &EnabledDataSets() { return FEnabledDataSets; }
    // The layout's own list: the enabled data sets it names when it loads,
    // and those added to it since.
    TfrxDataSetList &DataSets() { return FDataSets; }

    // --- Functions
    void AddFunction(const QString &Declaration, const QString &Category = QString(),
                     const QString &Description = QString());
    TfrxFunctionList &Functions() { return FFunctions; }
    // Answers a call of a registered function; arguments by position.
    std::function<QVariant(const QString &MethodName, const QVariantList &Params)> OnUserFunction;

    // --- Preparing
    // Fills the layout from the data into pages, after any earlier result
    // unless ClearLastReport. False when the layout (or its parent) is missing
    // or the preparation was cancelled.
    bool PrepareReport(bool ClearLastReport = true);
    TfrxPreparedReport &PreviewPages() { return FPreviewPages; }
    // A preparation that would make more pages stops with an error.
    int MaxPages = 100000;
    // Called between bands with the pages made so far; false cancels.
    std::function<bool(int PageCount)> OnProgress;
    // Messages of expressions that failed in the last preparation (each once).
    QStringList Warnings;
    // Statements and loop rounds the layout's script may run in one
    // preparation; past them the script stops with an error.
    qint64 ScriptMaxSteps = 50000000;

    // --- Kept for the preview, the exports and the layout editor
    // The document information of the exports: the report's name (the
    // layout's file name when empty) and whom it is made for.
    QString Title;
    QString Author;
    // The engine's own settings file.
    QString IniFile;
    // Fired by the layout editor after it saved the layout.
    std::function<void(const QString &FileName)> OnSaveReport;

private:
    std::unique_ptr<TfrxXMLDocument> FDocument;
    QString FFileName;
    TfrxDataSetList FEnabledDataSets;
    TfrxDataSetList FDataSets;
    TfrxFunctionList FFunctions;
    TfrxPreparedReport FPreviewPages;

    bool Load(const std::function<void(TfrxXMLDocument &)> &Read, const QString &FileName);
    bool TakeDocument(std::unique_ptr<TfrxXMLDocument> Document, const QString &FileName);
    // The layout with its parents drawn under it; raises EReportError.
    std::unique_ptr<TfrxXMLItem> EffectiveLayout() const;
};
