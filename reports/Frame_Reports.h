#pragma once
// What the Reports page decides without a window: its columns and their
// cell texts, which buttons the selection and the user's rights enable, the
// row to select after a refresh or by a stored file name, the settings
// section of the page, and the template operations behind its buttons (add
// from a factory template, copy, delete). The page itself is the window half
// of this unit.
#include "framework/Class_UserProp.h"
#include "framework/ListColumns.h"
#include "reports/Class_ReportProp.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace ReportsPage {

// The section of the page's settings and the column sub-section.
inline constexpr char SettingsSectionName[] = "ReportsFrame";
inline constexpr char ColumnsSectionName[] = "Reports.View";
inline constexpr char KeyTable[] = "Table";
inline constexpr char KeyImage[] = "Image";
inline constexpr char KeySelectedReport[] = "SelectedReport";

struct TColumnDef
{
    int Tag;
    const char *CaptionKey;
    // Pixels at 96 DPI.
    int Width;
    TAlignment Alignment;
    bool Visible;
};

// In tag order.
inline constexpr std::array<TColumnDef, 5> Columns{{
    {0, "Column_Number", 60, TAlignment::taRightJustify, true},
    {1, "Column_Type", 80, TAlignment::taLeftJustify, true},
    {2, "Column_Title", 250, TAlignment::taLeftJustify, true},
    {3, "Column_Counter", 50, TAlignment::taLeftJustify, false},
    {4, "Column_File_Name", 100, TAlignment::taLeftJustify, false},
}};

// The text of the column with Tag in the row Row (from 0) that shows Report.
QString CellText(int Tag, int Row, const TReportProp &Report);

struct TButtonStates
{
    bool Add = false;
    bool Copy = false;
    bool Delete = false;
    bool Refresh = true;
    bool Edit_FileName = false;
    bool Export = false;
    bool Import = false;
    bool Report_Create = false;
    bool Report_Edit = false;
    bool Report_EditParent = false;
    bool Report_ScreenShot = false;

    bool operator==(const TButtonStates &) const = default;
};

using THasAccess = std::function<bool(TUserAccess)>;
// The buttons for the selected template (null: none selected).
TButtonStates ButtonStates(const TReportProp *Selected, const THasAccess &HasAccess);

// "ReportsFrame" after the parent section and ".", or alone.
QString SettingsSection(const QString &ParentSection);
// The row of the first template whose settings file name without folder is
// exactly FileName; -1 for none or an empty name.
int IndexOfFileName(const TReportPropList &Reports, const QString &FileName);
// The row to select after the list was reloaded: the same position when it
// still exists, else the first row; -1 for an empty list.
int RowAfterRefresh(int OldRow, int Count);

// A copy of the factory template Report in the reports folder, added to
// Reports (sorted). Without its layout: "WarningReportNotFound" and null;
// when its files cannot be copied: "WarningReportCopyFail" and null.
// The caller saves the list.
TReportProp *AddReport(TReportPropList &Reports, std::unique_ptr<TReportProp> Report,
                       const QString &ReportsFolder);
// A copy of one of the user's templates under a free name beside it.
TReportProp *CopyReport(TReportPropList &Reports, const TReportProp &Report,
                        const QString &ReportsFolder);
// Deletes the template's files and removes it from the list (which frees it).
void DeleteReport(TReportPropList &Reports, TReportProp *Report);

} // namespace ReportsPage
