#pragma once
// The profile manager's logic: the list of profiles of "Profiles.ini", what
// removing a profile may delete, and how a profile is started or linked.
#include "framework/Class_Profile.h"

#include <QList>
#include <QString>
#include <QStringList>

// Folders that removing a profile "from disk" must never delete, whatever a
// profile names: deleting is recursive, so a profile pointing at the home
// folder would otherwise take the user's files with it.
struct TProfileRemovalGuard
{
    QString HomeFolder;
    // The folder that holds "Profiles.ini".
    QString ProgramDataFolder;
    // The data folder of the running process.
    QString RunningFolder;
};

// What the start-up's profile check found for the data folder.
enum class TDataFolderState
{
    dsReady,
    // The default data folder was missing and has been made: the settings
    // object is to be made and initialised again.
    dsCreated,
    // Missing and not made: "ProfileFolderNotFound", then the manager.
    dsMissing,
    // The "Profile" switch asks for the manager.
    dsManager,
};

enum class TFolderRefusal
{
    frNone,
    frRoot,
    frHome,
    frProgramData,
    frRunning,
    frNotProfile
};

class TProfileManagerSettings
{
public:
    QString Ini_Profiles;
    TProfileList Data_Profiles;

    void Save_Profiles();

    // Makes a missing default data folder (FolderAppData + "Data/", letter
    // case ignored); any other missing folder is left to the user.
    static TDataFolderState CheckDataFolder(bool ProfileSwitch, const QString &FolderData,
                                            const QString &FolderAppData);

    // Why Folder may not be deleted, or frNone. A folder is only ever deleted
    // when it looks like a profile (it holds "Version.ini").
    static TFolderRefusal FolderRefusal(const QString &Folder, const TProfileRemovalGuard &Guard);
    // Removes the profiles at Indices (from the last to the first) and, with
    // FromDisk, deletes their folders that the guard allows. Answers the
    // folders that were kept although asked to be deleted.
    QStringList Remove_Profiles(QList<int> Indices, bool FromDisk,
                                const TProfileRemovalGuard &Guard);

    // The folder proposed for a new profile of that ID while the user has not
    // typed a folder.
    static QString AutoFolder(const QString &FolderAppData, const QString &ID);
    // The one argument that starts this program on Folder.
    static QString StartArgument(const QString &Folder);
    // The desktop launcher's name for a profile.
    static QString ShortcutName(const QString &Caption, const QString &FullProgramName);
};

class TProfilerSettings;

// Where the profile manager of a running program starts, links, makes and
// must not delete things.
struct TProfilerPlaces
{
    // The program a profile is started with and a desktop launcher starts.
    QString ProgramFile;
    QString DesktopFolder;
    // The program-data folder: new profiles are proposed in it.
    QString FolderAppData;
    QString FullProgramName;
    // "Profiles.ini" and the manager's own layout file "ProfilerForm.ini".
    QString Ini_Profiles;
    QString Ini_ProfilerForm;
    TProfileRemovalGuard Guard;

    // The places of this process, read from its settings object.
    static TProfilerPlaces FromSettings(const TProfilerSettings &Settings);
};

namespace ProfileLaunch {

// Starts ProgramFile on Folder without waiting for it; Error takes the reason it could not.
bool StartProfile(const QString &ProgramFile, const QString &Folder, QString *Error = nullptr);
// A desktop launcher in DesktopFolder that starts ProgramFile on Folder.
void CreateShortcut(const QString &ProgramFile, const QString &Folder, const QString &DesktopFolder,
                    const QString &LinkName);
// The user's desktop folder.
QString DesktopFolder();

} // namespace ProfileLaunch
