/*
 * Holds a report's layout document and turns it into prepared pages. Loading from file or bytes
 * goes through one path that takes over the new document after its root tag has been checked.
 * Preparing merges the layout with its chain of parents, lets the engine build the pages, with a
 * script if there is one, and then replaces or extends the preview pages. Loading and preparing
 * return false and leave messages in Errors, while EffectiveLayout throws. The stored file name
 * matters beyond saving, since parents are searched for in its folder.
 */
#include "platform/report/Report.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportScriptRun.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString RootTag = QStringLiteral("TfrxReport");
const QString ParentAttribute = QStringLiteral("ParentReport");

[[noreturn]] void Raise(const QString &Key, const QVariantList &Args)
{
    throw EReportError(Hooks::GetVarFormat(Key, Args));
}

// Lets two spellings of one file, or a link to it, compare as equal. canonicalFilePath is empty
// for a file that does not exist; the given name then stands in.
QString CanonicalName(const QString &FileName)
{
    const QString canonical = QFileInfo(FileName).canonicalFilePath();
    return canonical.isEmpty() ? FileName : canonical;
}

// The parent's file: only the file-name part of what the layout names, in the
// layout's own folder.
QString ParentFile(const QString &LayoutFile, const QString &Parent)
{
    const QString name = TFileUtil::GetFileName(TFileUtil::NativePath(Parent.trimmed()));
    // A layout loaded from bytes has no file name and so no folder to search; the empty result
    // tells the caller that there is no parent file.
    if (name.isEmpty() || name == u"." || name == u".." || LayoutFile.isEmpty())
        return QString();
    return TFileUtil::FindPathIgnoreCase(TFileUtil::AddSlash(TFileUtil::GetFolder(LayoutFile)) +
                                         name);
}

} // namespace

// ---------------------------------------------------------------------------
// Functions

void TfrxFunctionList::Add(const QString &Declaration, const QString &Category,
                           const QString &Description)
{
    // Static, so the pattern is compiled once. It takes the name after the keyword, in any case:
    // "Function Sum(A: Integer)" gives "Sum". A declaration that starts with neither keyword is
    // refused.
    static const QRegularExpression name(
        QStringLiteral(R"(^\s*(?:function|procedure)\s+([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(Declaration);
    if (!match.hasMatch())
        Raise(QStringLiteral("Report.Error.FunctionDeclaration"), {Declaration});
    // Names are not checked for duplicates; of two equal ones IndexOf finds the first.
    FItems.push_back({match.captured(1), Declaration, Category, Description});
}

void TfrxFunctionList::Delete(int Index)
{
    // The index is not checked and must lie between 0 and Count() - 1.
    FItems.erase(FItems.begin() + Index);
}

int TfrxFunctionList::IndexOf(const QString &Name) const
{
    // Case is ignored in the comparison, as it is in Add's keywords. The result is -1 if there is
    // no such function.
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Report

TfrxReport::TfrxReport() : FDocument(std::make_unique<TfrxXMLDocument>())
{
    FDocument->AutoIndent = true;
}

TfrxReport::~TfrxReport() = default;

void TfrxReport::Clear()
{
    // A fresh document has neither indentation nor root name, so both are set again; without the
    // tag, the saved file would not be accepted as a layout. Registered functions and enabled data
    // sets stay.
    FDocument = std::make_unique<TfrxXMLDocument>();
    FDocument->AutoIndent = true;
    FDocument->Root()->Name = RootTag;
    FFileName.clear();
    FDataSets.Clear();
    FPreviewPages.Clear();
}

bool TfrxReport::TakeDocument(std::unique_ptr<TfrxXMLDocument> Document, const QString &FileName)
{
    // Checked before anything is taken over, so a refused document leaves the present layout, file
    // name and data sets in place. Without a file name the message shows the root tag that was
    // found.
    if (Document->Root()->Name != RootTag) {
        Errors << Hooks::GetVarFormat(QStringLiteral("Report.Error.NotLayout"),
                                      {FileName.isEmpty() ? Document->Root()->Name : FileName});
        return false;
    }
    Document->AutoIndent = true;
    FDocument = std::move(Document);
    FFileName = FileName;
    // The layout's list: the enabled data sets it names.
    FDataSets.Clear();
    for (const QString &name : TfrxLayoutReader::Read(*FDocument->Root()).DataSetNames)
        FDataSets.Add(FEnabledDataSets.Find(name));
    return true;
}

bool TfrxReport::Load(const std::function<void(TfrxXMLDocument &)> &Read, const QString &FileName)
{
    Errors.clear();
    // Read into a document of its own, so a parse error does not touch the current one. EXMLError
    // becomes a message; other exceptions pass to the caller.
    auto document = std::make_unique<TfrxXMLDocument>();
    try {
        Read(*document);
    } catch (const EXMLError &error) {
        Errors << error.Message();
        return false;
    }
    return TakeDocument(std::move(document), FileName);
}

bool TfrxReport::LoadFromFile(const QString &FileName)
{
    return Load([&](TfrxXMLDocument &Document) { Document.LoadFromFile(FileName); }, FileName);
}

bool TfrxReport::LoadFromBytes(const QByteArray &Bytes)
{
    // The empty file name replaces that of an earlier layout, so its folder is no longer used to
    // look for parents.
    return Load([&](TfrxXMLDocument &Document) { Document.LoadFromBytes(Bytes); }, QString());
}

void TfrxReport::SaveToFile(const QString &FileName)
{
    FDocument->SaveToFile(FileName);
    // Set after the save has returned, so a failed save keeps the old name. From here on parents
    // are searched for in the new folder.
    FFileName = FileName;
}

QString TfrxReport::ParentReport() const
{
    return FDocument->Root()->Prop(ParentAttribute);
}

QString TfrxReport::ParentFileName() const
{
    return ParentFile(FFileName, ParentReport());
}

void TfrxReport::AddFunction(const QString &Declaration, const QString &Category,
                             const QString &Description)
{
    FFunctions.Add(Declaration, Category, Description);
}

std::unique_ptr<TfrxXMLItem> TfrxReport::EffectiveLayout() const
{
    if (!FDocument->HasRoot())
        Raise(QStringLiteral("Report.Error.NoLayout"), {});
    // The chain of parents, nearest first; a file met twice is a cycle.
    std::vector<std::unique_ptr<TfrxXMLDocument>> parents;
    // Starts with the layout's own file, so a layout that names itself as parent is found to be a
    // cycle.
    QStringList seen{CanonicalName(FFileName)};
    QString layoutFile = FFileName;
    // Ends at the first layout that names no parent. The loop has no step of its own; parent is
    // renewed in its body.
    for (QString parent = ParentReport(); !parent.trimmed().isEmpty();) {
        const QString file = ParentFile(layoutFile, parent);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            Raise(QStringLiteral("Report.Error.ParentNotFound"),
                  {parent, TFileUtil::GetFileName(layoutFile)});
        if (seen.contains(CanonicalName(file)))
            Raise(QStringLiteral("Report.Error.ParentCycle"), {TFileUtil::GetFileName(file)});
        seen << CanonicalName(file);
        auto document = std::make_unique<TfrxXMLDocument>();
        document->LoadFromFile(file);
        if (document->Root()->Name != RootTag)
            Raise(QStringLiteral("Report.Error.NotLayout"), {file});
        parent = document->Root()->Prop(ParentAttribute);
        // The next parent is searched for beside the file that names it, and messages then refer
        // to that file.
        layoutFile = file;
        parents.push_back(std::move(document));
    }
    std::unique_ptr<TfrxXMLItem> layout;
    // Goes from the farthest ancestor to the nearest. If C has parent B and B has parent A, the
    // list is B, A: A is cloned, B merged onto it, and C last, below.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        layout = layout ? TfrxLayoutReader::Merge(*layout, *(*it)->Root()) : (*it)->Root()->Clone();
    // Without parents the document is cloned, so the caller may change the result without changing
    // the report.
    return layout ? TfrxLayoutReader::Merge(*layout, *FDocument->Root())
                  : FDocument->Root()->Clone();
}

bool TfrxReport::PrepareReport(bool ClearLastReport)
{
    Errors.clear();
    Warnings.clear();
    try {
        const std::unique_ptr<TfrxXMLItem> root = EffectiveLayout();
        TfrxLayout layout = TfrxLayoutReader::Read(*root);
        // The script changes this preparation's view of the layout, never the document.
        TfrxScriptRunner script(*root, layout, *this);
        script.MaxSteps = ScriptMaxSteps;
        // The pages are collected apart from the preview, so a cancelled or failed run leaves the
        // earlier pages as they were.
        TfrxPreparedReport result;
        // A layout without a script passes null. The result false means cancelled; errors arrive
        // as exceptions.
        if (!TfrxEngine::Prepare(*this, layout, result, Warnings,
                                 script.Empty() ? nullptr : &script)) {
            Errors << Hooks::GetVar(QStringLiteral("Report.Error.Cancelled"));
            return false;
        }
        if (ClearLastReport)
            FPreviewPages = std::move(result);
        else
            FPreviewPages.Append(std::move(result));
        return true;
    } catch (const Exception &error) {
        Errors << error.Message();
    } catch (const std::exception &error) {
        Errors << QString::fromUtf8(error.what());
    }
    return false;
}
