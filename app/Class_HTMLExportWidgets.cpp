/*
 * Turns the list on screen into a saved HTML page. The export asks for a file, takes the columns
 * from the view, hands them with the items to SavePage, and reads and updates the remembered
 * folder in the shared options. An empty answer stands for an empty list, a cancelled dialog and a
 * failed write alike.
 */
#include "app/Class_HTMLExport.h"

#include "app/Class_TallyvoxOptions.h"
#include "core/Exception.h"
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_MediaList.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

THTMLExportColumns TTallyvoxHTMLExport::ColumnsOf(const TOVListView &ListView)
{
    THTMLExportColumns Columns;
    const TListColumns &List = ListView.Columns();
    for (int I = 0; I < List.Count(); ++I) {
        const TListColumn *Column = List.Items(I);
        // The width is asked of the view by position; the other values come from the column
        // itself.
        Columns.push_back({Column->Tag, Column->Caption, ListView.GetColumnWidth(I),
                           Column->Alignment});
    }
    return Columns;
}

QString TTallyvoxHTMLExport::ExportList(TMediaList &Medias, TOVListView &ListView,
                                        TDateTime Start, TDateTime Stop, bool SplitBlocks,
                                        bool ShowStat, bool ShowReport)
{
    if (Medias.Count() == 0)
        return {};
    TTallyvoxOptions &Options = TallyvoxOptions();
    const QString Folder = TFileUtil::GetExistingFolder(Options.HTMLExport_LastFolder);
    QFileDialog Dialog(ListView.window(), QString(),
                       QDir(Folder.isEmpty() ? QDir::homePath() : Folder)
                           .filePath(ProposedFileName(Start, Stop)));
    Dialog.setObjectName(QStringLiteral("SaveDialog_HTML"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setNameFilter(QStringLiteral("HTML (*.htm *.html)"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    const QFileInfo Chosen(Dialog.selectedFiles().constFirst());
    // completeBaseName drops only the last suffix, so "May.week1.html" is written as
    // "May.week1.htm".
    const QString FileName = Chosen.dir().filePath(Chosen.completeBaseName() + ".htm");
    // Remembered before the write, so the choice is kept even when SavePage raises.
    Options.HTMLExport_LastFolder = Chosen.absolutePath() + u'/';
    try {
        // The braces fill THTMLExportOptions by position: SplitBlocks first, then ShowStat.
        SavePage(FileName, Medias, ColumnsOf(ListView), Start, Stop, {SplitBlocks, ShowStat});
    } catch (const Exception &E) {
        TMessageBox::Error(ListView.window(), E.Message());
        return {};
    }
    if (ShowReport)
        ShellOpenFile(FileName);
    return FileName;
}
