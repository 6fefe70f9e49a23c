/*
 * Derives the report folders and files from the base layer's folders and keeps the last export and
 * import folders in the user's settings file. Loading and both folder set-ups call the base layer
 * first, while saving calls it last.
 */
#include "media/Class_CommonSettings_Reports.h"

void TCommonSettingsReports::InitFolderIni(const QString &DataFolder)
{
    TCommonSettingsMedia::InitFolderIni(DataFolder);
    Folder_Reports = Folder_Data + QStringLiteral("Reports/");
    Ini_FastReport = Folder_Ini + QStringLiteral("FastReport.ini");
}

void TCommonSettingsReports::InitLocaleFolders(bool ChangeByUser)
{
    TCommonSettingsMedia::InitLocaleFolders(ChangeByUser);
    Folder_Default_Reports = Folder_Default_Data + QStringLiteral("Reports/");
    // Runs after Folder_Default_Reports is set, so that an override can read the new language's
    // folder.
    LoadDefaultReports();
    const QString EngineFolder = Folder_Exe + Locale + QStringLiteral("/FastReport/");
    LoadReportResources(EngineFolder, EngineFolder + QStringLiteral("FR_UserManual.chm"));
}

namespace {

// Loading and saving share these names; changing one leaves values already stored under the old
// name unread.
const QString ReportsSection = QStringLiteral("Reports");
const QString LastExportKey = QStringLiteral("Folder_LastExport");
const QString LastImportKey = QStringLiteral("Folder_LastImport");

} // namespace

void TCommonSettingsReports::SettingsLoad()
{
    TCommonSettingsMedia::SettingsLoad();
    // A missing entry gives an empty folder.
    Folder_Report_LastExport = IniFile_User->StringRead(ReportsSection, LastExportKey, QString());
    Folder_Report_LastImport = IniFile_User->StringRead(ReportsSection, LastImportKey, QString());
}

void TCommonSettingsReports::SettingsSave()
{
    IniFile_User->StringWrite(ReportsSection, LastExportKey, Folder_Report_LastExport);
    IniFile_User->StringWrite(ReportsSection, LastImportKey, Folder_Report_LastImport);
    TCommonSettingsMedia::SettingsSave();
}

void TCommonSettingsReports::LoadDefaultReports() {}

void TCommonSettingsReports::LoadReportResources(const QString &ResourceFolder,
                                                 const QString &HelpFile)
{
    Q_UNUSED(ResourceFolder);
    Q_UNUSED(HelpFile);
}
