#pragma once
// The program's settings object: the last layer of the settings chain, with
// the firm list and the report settings of this program.
#include "database/Class_Basoran_FileInfo.h"
#include "media/Class_CommonSettings_Reports.h"

#include <functional>

class TSettings : public TCommonSettingsReports
{
public:
    using TCommonSettingsReports::TCommonSettingsReports;

    QString Ini_MyFirm;
    QString Ini_TallyvoxSettings;
    // Scripts of the media database; this program never needs them.
    QString Folder_BasoranScripts;

    void InitFolderIni(const QString &DataFolder) override;

    // Whether a loaded item stops where the next one starts: the settings
    // window's answer once it exists, the main window's options until then.
    bool Mode_UseMixTime() const;
    void SetUseMixTimeSource(std::function<bool()> Source) { FUseMixTimeSource = std::move(Source); }
    // Adding files to the media database reads nothing from them here.
    TBasoranFileInfoTypes Mode_Basoran_MediaRead() const { return {}; }
    bool Mode_Basoran_SynchByNameSize() const { return false; }

private:
    std::function<bool()> FUseMixTimeSource;
};

// The one settings object of the process. The start-up creates it before the
// data object; the profile check may replace it, assigning the new object
// here before its Initialize runs.
extern TSettings *Settings;
