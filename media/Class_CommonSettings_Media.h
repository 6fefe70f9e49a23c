#pragma once
// The settings layer of playlists and fades: list settings, list files and
// the default fades.
#include "media/Class_CommonSettings.h"

class TCommonSettingsMedia : public TCommonSettings
{
public:
    using TCommonSettings::TCommonSettings;

    QString Folder_ListSettings;
    QString Folder_List;
    QString Ini_Fades;

    void InitFolderIni(const QString &DataFolder) override;
};
