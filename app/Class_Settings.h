#pragma once
// The program's settings object: the last layer of the settings chain, with
// the firm list and the report settings of this program.
#include "media/Class_CommonSettings_Reports.h"

class TSettings : public TCommonSettingsReports
{
public:
    using TCommonSettingsReports::TCommonSettingsReports;

    QString Ini_MyFirm;
    QString Ini_TallyvoxSettings;

    void InitFolderIni(const QString &DataFolder) override;
};

// The one settings object of the process. The start-up creates it before the
// data object; the profile check may replace it, assigning the new object
// here before its Initialize runs.
extern TSettings *Settings;
