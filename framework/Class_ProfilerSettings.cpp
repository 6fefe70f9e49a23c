/*
 * Works out the data folder and the profile that belongs to it. The switch goes first, then the
 * default profile's folder, then a fixed "Data" folder. Each result gets its trailing slash before
 * the lookup, which compares folders with one and leaves the ID that task names show later.
 */
#include "framework/Class_ProfilerSettings.h"

#include "core/File_Functions.h"
#include "framework/Class_Profile.h"

QString TProfilerSettings::DefaultOrvalisAppDataFolder(const QString &AppName)
{
    const QString Data = ParamValue(QStringLiteral("Data"));
    QString Folder;
    if (!Data.isEmpty()) {
        Folder = TFileUtil::GetFullPath(Folder_Exe, Data);
    } else {
        // On a clean machine this creates the first profile's folder.
        TProfileList Profiles;
        Profiles.LoadFromFile(Ini_Profiles(AppName), true);
        Profiles.CreateDefaultProfile(AppName);
        Folder = Profiles.GetDefaultFolder();
    }
    // Reached, for instance, when no listed profile is valid or the first folder could not be
    // created.
    if (Folder.isEmpty())
        Folder = GetFolderProgramData(AppName) + QStringLiteral("Data");
    Folder = TFileUtil::AddSlash(Folder);
    ProfileIDLookup(AppName, Folder);
    return Folder;
}

QString TProfilerSettings::Ini_Profiles(const QString &AppName) const
{
    return GetFolderProgramData(AppName) + QStringLiteral("Profiles.ini");
}

QString TProfilerSettings::Ini_ProfilerForm(const QString &AppName) const
{
    return GetFolderProgramData(AppName) + QStringLiteral("ProfilerForm.ini");
}

void TProfilerSettings::ProfileIDLookup(const QString &AppName, const QString &DataFolder)
{
    // Cleared first, so that a failed load or a folder without a profile does not keep an earlier
    // ID.
    ProfileID.clear();
    TProfileList Profiles;
    if (!Profiles.LoadFromFile(Ini_Profiles(AppName), true))
        return;
    if (const TProfile *Profile = Profiles.FindByFolder(DataFolder))
        ProfileID = Profile->ID();
}

QString TProfilerSettings::Info_TaskName(const QString &Task) const
{
    // The blank here and the one before Task add up: "Prog" with "Backup" and profile "Main" gives
    // "Prog  Backup (Main)".
    QString Result = Info_FullProgramName + QLatin1Char(' ');
    if (!Task.isEmpty())
        Result += QLatin1Char(' ') + Task;
    if (!ProfileID.isEmpty())
        Result += QStringLiteral(" (") + ProfileID + QLatin1Char(')');
    return Result;
}
