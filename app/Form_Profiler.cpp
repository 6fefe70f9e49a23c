/*
 * Decides what may happen to profile folders on disk, and builds the argument and desktop link
 * that open one. A removal passes each existing folder through FolderRefusal before the recursive
 * delete, and that check compares resolved paths with the three folders of the guard. The start-up
 * check makes no folder but the default one and otherwise answers a state for the caller to act
 * on. Removing changes the list in memory only, so Save_Profiles has to follow.
 */
#include "app/Form_Profiler.h"

#include "core/File_Functions.h"
#include "framework/Class_ProfilerSettings.h"

#include <QCoreApplication>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The real place of a folder: links resolved where it exists, so that a link
// to the home folder is refused like the home folder itself.
QString RealFolder(const QString &Folder)
{
    const QFileInfo Info(Folder);
    // canonicalFilePath is empty for a path that does not exist, so a missing folder falls back to
    // its absolute path. cleanPath then drops a trailing slash and "..", which lets Holds compare
    // plain strings.
    const QString Canonical = Info.canonicalFilePath();
    return QDir::cleanPath(Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical);
}

// Whether Outer is Inner or one of its parents.
bool Holds(const QString &Outer, const QString &Inner)
{
    // An empty guard folder matches nothing.
    if (Inner.isEmpty())
        return false;
    const QString A = RealFolder(Outer), B = RealFolder(Inner);
    // The slash ends the prefix at a whole folder name: "/data/a" holds "/data/a/x" but not
    // "/data/ab". The root already ends with one, and a second would match nothing.
    return A == B || B.startsWith(A.endsWith(QLatin1Char('/')) ? A : A + QLatin1Char('/'));
}

} // namespace

void TProfileManagerSettings::Save_Profiles()
{
    Data_Profiles.SaveToFile(Ini_Profiles);
}

// The switch wins even when the folder exists. With FolderAppData "/x/app" only "/x/app/Data/" is
// made; if mkpath fails, the answer is dsMissing like that of any other absent folder.
TDataFolderState TProfileManagerSettings::CheckDataFolder(bool ProfileSwitch,
                                                          const QString &FolderData,
                                                          const QString &FolderAppData)
{
    if (ProfileSwitch)
        return TDataFolderState::dsManager;
    if (QFileInfo(FolderData).isDir())
        return TDataFolderState::dsReady;
    const QString DefaultFolder = TFileUtil::AddSlash(FolderAppData) + QStringLiteral("Data/");
    if (TFileUtil::AddSlash(FolderData).compare(DefaultFolder, Qt::CaseInsensitive) == 0 &&
        QDir().mkpath(FolderData))
        return TDataFolderState::dsCreated;
    return TDataFolderState::dsMissing;
}

// The first test that matches gives the reason, so a home folder without "Version.ini" answers
// frHome, not frNotProfile.
TFolderRefusal TProfileManagerSettings::FolderRefusal(const QString &Folder,
                                                      const TProfileRemovalGuard &Guard)
{
    if (Folder.trimmed().isEmpty() || QDir(RealFolder(Folder)).isRoot())
        return TFolderRefusal::frRoot;
    // Holds looks one way: with the home folder "/home/user", both it and "/home" are refused,
    // while "/home/user/p" goes on to the next test.
    if (Holds(Folder, Guard.HomeFolder))
        return TFolderRefusal::frHome;
    if (Holds(Folder, Guard.ProgramDataFolder))
        return TFolderRefusal::frProgramData;
    if (Holds(Folder, Guard.RunningFolder))
        return TFolderRefusal::frRunning;
    if (!QFileInfo(QDir(Folder).filePath(QStringLiteral("Version.ini"))).isFile())
        return TFolderRefusal::frNotProfile;
    return TFolderRefusal::frNone;
}

QStringList TProfileManagerSettings::Remove_Profiles(QList<int> Indices, bool FromDisk,
                                                     const TProfileRemovalGuard &Guard)
{
    // Deleting from the highest index down keeps the lower ones valid: for 1 and 3, row 3 goes
    // first and row 1 has not moved. A repeated index is dropped, as it would delete the row that
    // moved up.
    std::sort(Indices.begin(), Indices.end(), std::greater<>());
    Indices.erase(std::unique(Indices.begin(), Indices.end()), Indices.end());
    QStringList Kept;
    for (const int Index : Indices) {
        if (Index < 0 || Index >= Data_Profiles.Count())
            continue;
        const QString Folder = Data_Profiles.Items(Index)->Folder;
        Data_Profiles.Delete(Index);
        if (!FromDisk || !QFileInfo(Folder).isDir())
            continue;
        // The entry has already left the list here, so a refused or failed deletion costs only the
        // folder's removal and is reported through Kept.
        if (FolderRefusal(Folder, Guard) != TFolderRefusal::frNone ||
            !TFileUtil::DeleteFolder(Folder))
            Kept.append(Folder);
    }
    return Kept;
}

QString TProfileManagerSettings::AutoFolder(const QString &FolderAppData, const QString &ID)
{
    // Joined without a separator, so FolderAppData must already end with a slash.
    return FolderAppData + TFileUtil::ValidateFileName(ID) + QLatin1Char('/');
}

QString TProfileManagerSettings::StartArgument(const QString &Folder)
{
    return QStringLiteral("/Data=") + Folder;
}

QString TProfileManagerSettings::ShortcutName(const QString &Caption,
                                              const QString &FullProgramName)
{
    return Caption + QStringLiteral(" - ") + FullProgramName;
}

TProfilerPlaces TProfilerPlaces::FromSettings(const TProfilerSettings &Settings)
{
    TProfilerPlaces Places;
    Places.ProgramFile = QCoreApplication::applicationFilePath();
    Places.DesktopFolder = ProfileLaunch::DesktopFolder();
    Places.FolderAppData = Settings.Folder_AppData;
    Places.FullProgramName = Settings.Info_FullProgramName;
    Places.Ini_Profiles = Settings.Ini_Profiles(QString());
    Places.Ini_ProfilerForm = Settings.Ini_ProfilerForm(QString());
    Places.Guard = {QDir::homePath(), Settings.Folder_AppData, Settings.Folder_Data};
    return Places;
}

bool ProfileLaunch::StartProfile(const QString &ProgramFile, const QString &Folder, QString *Error)
{
    QProcess Program;
    Program.setProgram(ProgramFile);
    // The folder travels as one list element, so spaces in it need no quotes here.
    Program.setArguments({TProfileManagerSettings::StartArgument(Folder)});
    const bool Started = Program.startDetached();
    if (!Started && Error)
        *Error = Program.errorString();
    return Started;
}

void ProfileLaunch::CreateShortcut(const QString &ProgramFile, const QString &Folder,
                                   const QString &DesktopFolder, const QString &LinkName)
{
    // One argument quoted as a launcher's Exec line wants it; the launcher
    // writer escapes the value itself on top.
    QString Argument = TProfileManagerSettings::StartArgument(Folder);
    // The backslash must come first; later it would double the backslashes put before the other
    // characters. As it is, a"b becomes a\"b.
    for (const char *Special : {"\\", "\"", "`", "$"})
        Argument.replace(QLatin1String(Special), u'\\' + QLatin1String(Special));
    TFileUtil::CreateLink(ProgramFile, u'"' + Argument + u'"', DesktopFolder, LinkName);
}

QString ProfileLaunch::DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}
