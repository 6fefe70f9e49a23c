/*
 * Rewrites layout files in place: a file is loaded into a tree, the tree is changed in memory and
 * saved under the same name. The folder methods collect the file names and then run the
 * single-file method on each. One document object serves all files, so two edits must not overlap.
 * A file that fails to load is logged and skipped, while an exception from saving is not caught
 * here and ends a folder run.
 */
#include "reports/Class_CleanReport.h"

#include "core/File_Functions.h"
#include "core/Type_Functions.h"
#include "framework/Class_Debug.h"
#include "platform/report/XMLDocument.h"

namespace {

// What a portable layout keeps of its root element, in this order.
const char *const KeptRootAttributes[] = {"ParentReport", "ScriptLanguage", "ScriptText.Text",
                                          "PropData"};
// The attributes whose texts a replacement rewrites.
const char *const ReplacedAttributes[] = {"ScriptText.Text", "Text", "DataField"};

QStringList LayoutsIn(const QString &FolderName)
{
    TFileFind find;
    find.FindFiles(FolderName, QStringLiteral("*.fr3"));
    return find.FoundFiles;
}

} // namespace

TCleanReport::TCleanReport() : FXML(std::make_unique<TfrxXMLDocument>())
{
    // Once is enough: loading and clearing replace the root and leave this setting alone.
    FXML->AutoIndent = true;
}

TCleanReport::~TCleanReport() = default;

bool TCleanReport::Load(const QString &FileName)
{
    try {
        FXML->LoadFromFile(FileName);
        return FXML->HasRoot();
    } catch (const EXMLError &error) {
        TDebug::Log(QStringLiteral("TCleanReport: ") + error.Message());
        // A failed load leaves the tree of the previous file in place; clearing it keeps that tree
        // from being taken for this file's.
        FXML->Clear();
        return false;
    }
}

void TCleanReport::CleanInFolder(const QString &FolderName)
{
    for (const QString &file : LayoutsIn(FolderName))
        CleanReport(file);
}

void TCleanReport::CleanReport(const QString &FileName)
{
    if (!Load(FileName))
        return;
    TfrxXMLItem &root = *FXML->Root();
    QStringList values;
    // The values are taken out before ClearProps and keep the index of their name. A missing
    // attribute reads as empty and is not written back, so an empty one disappears as well.
    for (const char *name : KeptRootAttributes)
        values << root.Prop(QLatin1String(name));
    root.ClearProps();
    for (int i = 0; i < values.size(); ++i)
        if (!values.at(i).isEmpty())
            root.SetProp(QLatin1String(KeptRootAttributes[i]), values.at(i));
    FXML->SaveToFile(FileName);
}

void TCleanReport::ReplaceInFolder(const QString &FolderName, const QStringList &FromToText)
{
    for (const QString &file : LayoutsIn(FolderName))
        ReplaceInReport(file, FromToText);
}

void TCleanReport::Replace(TfrxXMLItem &Item, const QString &Pattern, const QString &Replacement)
{
    for (const char *name : ReplacedAttributes) {
        const QString attribute = QLatin1String(name);
        // Without this test SetProp would append an empty attribute to items that never had one.
        if (Item.PropExists(attribute))
            Item.SetProp(attribute, TStringTypeHelper::RegExReplace(Item.Prop(attribute), Pattern,
                                                                    Replacement));
    }
    for (int i = 0; i < Item.Count(); ++i)
        Replace(*Item.Items(i), Pattern, Replacement);
}

void TCleanReport::ReplaceInReport(const QString &FileName, const QStringList &FromToText)
{
    // Five texts make two pairs.
    const qsizetype pairs = FromToText.size() / 2;
    // An invalid expression raises here, before the file is touched.
    for (qsizetype i = 0; i < pairs; ++i)
        TStringTypeHelper::RegExReplace(QString(), FromToText.at(2 * i), QString());
    if (!Load(FileName))
        return;
    // Pairs run one after the other over the whole tree, so a later pair sees earlier results:
    // with A to B and then B to C, an A ends as C.
    for (qsizetype i = 0; i < pairs; ++i)
        Replace(*FXML->Root(), FromToText.at(2 * i), FromToText.at(2 * i + 1));
    FXML->SaveToFile(FileName);
}

TCleanReport &ReportCleaner()
{
    static TCleanReport cleaner;
    return cleaner;
}
