#pragma once
// The settings layer of a profile-aware program: the data folder comes from
// the "Data" switch or else from the default profile of "Profiles.ini", and
// the profile whose folder it is becomes the active one.
#include "data/Class_BasicProp.h"
#include "framework/Class_BasicSettings.h"

class TProfilerSettings : public TBasicSettings
{
public:
    using TBasicSettings::TBasicSettings;

    // The ID of the profile whose folder is the data folder; empty when none.
    TDataID ProfileID;

    QString DefaultOrvalisAppDataFolder(const QString &AppName) override;

    // "Profiles.ini" and the profile manager's own settings file in the
    // program-data folder of AppName (empty: this program).
    QString Ini_Profiles(const QString &AppName) const;
    QString Ini_ProfilerForm(const QString &AppName) const;
    // ProfileID := the ID of the listed profile whose folder is DataFolder.
    void ProfileIDLookup(const QString &AppName, const QString &DataFolder);
    // The name of a scheduled task: the program name, " ", then " " + Task
    // when given, then " (" + ProfileID + ")" when a profile is active.
    QString Info_TaskName(const QString &Task) const;
};
