#include "media/Class_CommonSettings_Media.h"

void TCommonSettingsMedia::InitFolderIni(const QString &DataFolder)
{
    TCommonSettings::InitFolderIni(DataFolder);
    Folder_ListSettings = Folder_Ini + QStringLiteral("ListSettings/");
    Folder_List = Folder_Data + QStringLiteral("List/");
    Ini_Fades = Folder_Ini + QStringLiteral("DefFades.ini");
}
