/*
 * Builds the paths of list settings and play logs, finds installed sibling programs, and lets
 * fades read options from the current settings object. The fade hooks are free functions that look
 * up one atomic pointer at each call, so they follow a change of settings object without being
 * installed again. TFadeHookOwner sets that pointer when a settings object is built and clears it
 * on destruction if it still names that object.
 */
#include "media/Class_CommonSettings_Media.h"

#include "audio/Class_Fade.h"
#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "platform/registry/UninstallStore.h"

#include <atomic>

namespace {

// The shell's special-folder number of the program-files folder.
constexpr int ProgramFilesFolderID = 0x0026;

// Gives an empty string for a missing folder, so callers can test the result and go on to the next
// candidate.
QString ExistingFolder(const QString &Folder)
{
    return TFileUtil::FolderExists(Folder) ? TFileUtil::AddSlash(Folder) : QString();
}

std::atomic<const TCommonSettingsMedia *> CurrentFadeSettings{nullptr};

FadeHooks::TPersonalColors CurrentPersonalColors()
{
    const TCommonSettingsMedia *Settings = CurrentFadeSettings.load();
    if (!Settings)
        return {};
    return {Settings->Mode_Fade_Personal_Color(), Settings->Mode_Fade_Personal_FontColor()};
}

bool CurrentReadWaveForm()
{
    const TCommonSettingsMedia *Settings = CurrentFadeSettings.load();
    // Without a settings object the answer is true, so level curves are read by default.
    return !Settings || Settings->Mode_MediaLoad.Fade_ReadWaveForm;
}

} // namespace

TCommonSettingsMedia::TFadeHookOwner::TFadeHookOwner(const TCommonSettingsMedia *ASettings)
    : FSettings(ASettings)
{
    // The pointer is set before the hooks, so a hook called at once already finds this object.
    CurrentFadeSettings.store(FSettings);
    FadeHooks::SetPersonalColors(CurrentPersonalColors);
    FadeHooks::SetReadWaveForm(CurrentReadWaveForm);
}

TCommonSettingsMedia::TFadeHookOwner::~TFadeHookOwner()
{
    // With A built first and B second, freeing A finds B in the pointer: the exchange fails and
    // B's hooks stay. Expected is a local copy because a failed exchange overwrites it.
    const TCommonSettingsMedia *Expected = FSettings;
    if (!CurrentFadeSettings.compare_exchange_strong(Expected, nullptr))
        return;
    FadeHooks::SetPersonalColors({});
    FadeHooks::SetReadWaveForm({});
}

QString TCommonSettingsMedia::GetLogFileName(const QString &LogFolder, TDateTime ADate)
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    DecodeDate(ADate, Year, Month, Day);
    return TFileUtil::AddSlash(LogFolder) +
           QString::asprintf("%04d/%02d/%04d_%02d_%02d.log", Year, Month, Year, Month, Day);
}

QString TCommonSettingsMedia::FindBasoran() const
{
    // Found with or without the extension the Windows build carries.
    const auto InFolder = [](const QString &Folder) -> QString {
        // Without this check an empty folder would leave a bare file name, which would be looked
        // up in the current directory.
        if (Folder.isEmpty())
            return QString();
        for (const QString &Name : {QStringLiteral("Basoran"), QStringLiteral("Basoran.exe")})
            if (TFileUtil::FileExists(Folder + Name))
                return Folder + Name;
        return QString();
    };
    // The list is built before the loop starts, so both install folders are looked up even when
    // Folder_Exe already holds the program.
    for (const QString &Folder : {Folder_Exe, GetProgramInstallFolder(QStringLiteral("Basoran 3")),
                                  GetProgramInstallFolder(QStringLiteral("Basoran 2"))})
        if (const QString Found = InFolder(Folder); !Found.isEmpty())
            return Found;
    return QString();
}

void TCommonSettingsMedia::InitFolderIni(const QString &DataFolder)
{
    // The base call comes first because the paths below are built on Folder_Ini and Folder_Data.
    TCommonSettings::InitFolderIni(DataFolder);
    Folder_ListSettings = Folder_Ini + QStringLiteral("ListSettings/");
    Folder_List = Folder_Data + QStringLiteral("List/");
    Ini_Fades = Folder_Ini + QStringLiteral("DefFades.ini");
}

bool TCommonSettingsMedia::List_AllowAutoStart(TPlayType ListType) const
{
    Q_UNUSED(ListType);
    return true;
}

QString GetProgramInstallFolder(const QString &ProgramName)
{
    // Inno Setup names its uninstall key after the application's ID with "_is1" appended.
    const QString Key = ProgramName + QStringLiteral("_is1");
    for (const QString &ValueName :
         {QStringLiteral("InstallLocation"), QStringLiteral("Inno Setup: App Path")}) {
        // Callers append names directly, so the answer always ends with "/".
        const QString Folder = UninstallStore::ReadValue(Key, ValueName);
        if (!Folder.isEmpty())
            return TFileUtil::AddSlash(Folder);
    }
    const QString ProgramFiles = TFileUtil::GetSystemFolder(ProgramFilesFolderID);
    if (const QString Folder = ExistingFolder(ProgramFiles + ProgramName); !Folder.isEmpty())
        return Folder;
    return ExistingFolder(ProgramFiles + QStringLiteral("Orvalis/") + ProgramName);
}

QString GetProgramDataFolder(const QString &ProgramName)
{
    return TBasicSettings::ProgramDataFolder(ProgramName);
}
