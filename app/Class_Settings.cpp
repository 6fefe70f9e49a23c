#include "app/Class_Settings.h"

#include "app/Class_TallyvoxOptions.h"

TSettings *Settings = nullptr;

void TSettings::InitFolderIni(const QString &DataFolder)
{
    TCommonSettingsReports::InitFolderIni(DataFolder);
    Ini_MyFirm = Folder_Ini + QStringLiteral("MyFirm.ini");
    Ini_TallyvoxSettings = Folder_Ini + QStringLiteral("TallyvoxSettings.ini");
}

bool TSettings::Mode_UseMixTime() const
{
    return FUseMixTimeSource ? FUseMixTimeSource() : TallyvoxOptions().UseMixTime;
}
