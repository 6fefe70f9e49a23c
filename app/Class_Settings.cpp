#include "app/Class_Settings.h"

#include "app/Class_TallyvoxOptions.h"
#include "core/TextLines.h"
#include "media/Class_MediaList.h"

TSettings *Settings = nullptr;

void TSettings::InitFolderIni(const QString &DataFolder)
{
    TCommonSettingsReports::InitFolderIni(DataFolder);
    Ini_MyFirm = Folder_Ini + QStringLiteral("MyFirm.ini");
    Ini_TallyvoxSettings = Folder_Ini + QStringLiteral("TallyvoxSettings.ini");
    // Bounds on what outside files may make the program hold; kept only in
    // the settings file, 0 or no key for the defaults.
    if (IniFile_Main) {
        const QString Section = QStringLiteral("Settings");
        SetTextLineLimit(IniFile_Main->IntegerRead(Section, QStringLiteral("TextLineLimit"), 0));
        SetListImportLimit(
            IniFile_Main->IntegerRead(Section, QStringLiteral("ListImportLimit"), 0));
    }
}

bool TSettings::Mode_UseMixTime() const
{
    return FUseMixTimeSource ? FUseMixTimeSource() : TallyvoxOptions().UseMixTime;
}
