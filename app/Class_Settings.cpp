#include "app/Class_Settings.h"

TSettings *Settings = nullptr;

void TSettings::InitFolderIni(const QString &DataFolder)
{
    TCommonSettingsReports::InitFolderIni(DataFolder);
    Ini_MyFirm = Folder_Ini + QStringLiteral("MyFirm.ini");
    Ini_TallyvoxSettings = Folder_Ini + QStringLiteral("TallyvoxSettings.ini");
}
