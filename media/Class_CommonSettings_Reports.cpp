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
    LoadDefaultReports();
    const QString EngineFolder = Folder_Exe + Locale + QStringLiteral("/FastReport/");
    LoadReportResources(EngineFolder, EngineFolder + QStringLiteral("FR_UserManual.chm"));
}

void TCommonSettingsReports::LoadDefaultReports() {}

void TCommonSettingsReports::LoadReportResources(const QString &ResourceFolder,
                                                 const QString &HelpFile)
{
    Q_UNUSED(ResourceFolder);
    Q_UNUSED(HelpFile);
}
