/*
 * Holds the Reports page's decisions as free functions that keep no state between calls: cell
 * texts, button states, row choice and the template operations. Adding and copying share one path,
 * in which AddReport checks the layout, copies the files to disk and only then puts the template
 * in the list. A failure on that path therefore leaves the list unchanged.
 */
#include "reports/Frame_Reports.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"

namespace ReportsPage {

QString CellText(int Tag, int Row, const TReportProp &Report)
{
    switch (Tag) {
    case 0:
        return QString::number(Row + 1);
    case 1:
        return ReportFormTypeCaption(Report.ReportType);
    case 2:
        return Report.Title;
    case 3:
        return QString::number(Report.Counter);
    case 4:
        return Report.DataFile.FileNameOnly;
    default:
        return QString();
    }
}

// HasAccess must hold a callable, because the add right is asked for even when no template is
// selected.
TButtonStates ButtonStates(const TReportProp *Selected, const THasAccess &HasAccess)
{
    const bool Chosen = Selected != nullptr;
    const bool CanAdd = HasAccess(TUserAccess::uaAddReports);
    const bool CanEdit = Chosen && HasAccess(TUserAccess::uaEditReports);
    TButtonStates States;
    States.Add = CanAdd;
    States.Import = CanAdd;
    States.Copy = Chosen && CanAdd;
    States.Delete = Chosen && HasAccess(TUserAccess::uaDeleteReports);
    States.Edit_FileName = CanEdit;
    States.Report_Edit = CanEdit;
    States.Report_ScreenShot = CanEdit;
    // CanEdit already implies a selected template, so the short circuit protects the dereferences
    // of Selected. The disk is checked last, and only for a template that names a parent.
    States.Report_EditParent = CanEdit && !Selected->ParentFileName.isEmpty() &&
                               TFileUtil::FileExists(Selected->GetParentReportFile());
    States.Export = Chosen;
    States.Report_Create = Chosen;
    return States;
}

QString SettingsSection(const QString &ParentSection)
{
    return TIniFile32Common::Merge({ParentSection, QLatin1String(SettingsSectionName)},
                                   QStringLiteral("."));
}

int IndexOfFileName(const TReportPropList &Reports, const QString &FileName)
{
    // Without this test an empty stored name would match a template whose own file name is empty.
    if (FileName.isEmpty())
        return -1;
    for (int I = 0; I < Reports.Count(); ++I)
        if (Reports[I]->DataFile.FileNameOnly == FileName)
            return I;
    return -1;
}

int RowAfterRefresh(int OldRow, int Count)
{
    if (Count <= 0)
        return -1;
    // With 3 rows, old row 2 stays 2, while old row 3 or -1 falls back to 0.
    return OldRow >= 0 && OldRow < Count ? OldRow : 0;
}

TReportProp *AddReport(TReportPropList &Reports, std::unique_ptr<TReportProp> Report,
                       const QString &ReportsFolder)
{
    if (!Report)
        return nullptr;
    const QString Layout = Report->GetReportFile();
    if (Layout.isEmpty() || !TFileUtil::FileExists(Layout)) {
        ReportPropDialogs::Get().Error(
            Hooks::GetVarFormat(QStringLiteral("WarningReportNotFound"), {Layout}));
        return nullptr;
    }
    // Taken before the copy so that the error names the source, whatever CopyToDisk changes in the
    // template.
    const QString From = Report->DataFile.FileName();
    if (!Report->CopyToDisk(ReportsFolder)) {
        ReportPropDialogs::Get().Error(Hooks::GetVarFormat(
            QStringLiteral("WarningReportCopyFail"), {From, TFileUtil::NativePath(ReportsFolder)}));
        return nullptr;
    }
    // Ownership passes to the list here; on the earlier returns the template is freed with the
    // parameter.
    return Reports.Add(std::move(Report), true);
}

TReportProp *CopyReport(TReportPropList &Reports, const TReportProp &Report,
                        const QString &ReportsFolder)
{
    std::unique_ptr<TReportProp> Copy = Reports.NewItem();
    Copy->Assign(static_cast<const TBasicProp &>(Report));
    return AddReport(Reports, std::move(Copy), ReportsFolder);
}

void DeleteReport(TReportPropList &Reports, TReportProp *Report)
{
    // A pointer that is not in this list is ignored, and its files stay on disk.
    if (!Report || Reports.IndexOf(Report) < 0)
        return;
    // Files go first, because Remove frees the template and Report dangles afterwards.
    Report->DeleteFromDisk();
    Reports.Remove(Report);
}

} // namespace ReportsPage
