/*
 * Works out the program's folders, opens its settings files, keeps the version record and manages
 * the start-at-logon entry and the restart. The constructor only acts on two switches; Initialize
 * then derives the folders step by step, each from the ones before it, and opens the files. Main
 * and user settings may share one file object, so the user pointers are aliases and never own
 * anything. A restart is only recorded while the program runs; the destructor starts the new
 * process after the settings files have been released.
 */
#include "framework/Class_BasicSettings.h"

#include "BuildInfo.h"
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "framework/AutoStart_Functions.h"
#include "framework/Class_Debug.h"
#include "framework/Exception_Functions.h"
#include "framework/Language_Functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString VersionSection = QStringLiteral("Version");
const QString ApplicationKey = QStringLiteral("Application");
// Both the key of the data version and the name of the default data folder, so a change of this
// text affects both.
const QString DataKey = QStringLiteral("Data");

// The suite's folder under the system's data folders.
const QString SuiteFolder = QStringLiteral("Orvalis/");
constexpr qint64 MSecsPerDay = 86400000;
// The first year of the program: a copyright line never shows an earlier one.
constexpr int FirstCopyrightYear = 2023;

// A function-local static is built at first use and belongs to the process, so the help file name
// outlives any one settings object.
QString &ApplicationHelpFile()
{
    static QString HelpFile;
    return HelpFile;
}

QString SuiteDataFolder(QStandardPaths::StandardLocation Location, const QString &Variable,
                        const QString &AppName)
{
    // The variable replaces the suite's folder as well, not just the system's: with "/srv/data"
    // and a program named "App" the result is "/srv/data/App/".
    const QString Override = TSysUtil::EnvironmentVariable(Variable);
    const QString Base =
        Override.isEmpty()
            ? TFileUtil::AddSlash(QStandardPaths::writableLocation(Location)) + SuiteFolder
            : TFileUtil::AddSlash(Override);
    return Base + TFileUtil::ValidateFileName(AppName) + QLatin1Char('/');
}

// A folder whose "Temp" folder the program must never empty: outside a real
// data folder the name could belong to anything.
bool IsUnsafeDataFolder(const QString &Folder)
{
    if (Folder.trimmed().isEmpty())
        return true;
    // The path is tested as written and with its links resolved, so a link that leads to the root
    // or the home folder is caught too. The resolved form is empty when the folder does not exist
    // yet, and is then skipped.
    const QString Clean = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    const QString Resolved = QFileInfo(Clean).canonicalFilePath();
    for (const QString &Path : {Clean, Resolved}) {
        if (Path.isEmpty())
            continue;
        // The home folder may itself be reached through a link, so both of its forms are compared.
        if (Path == QDir::rootPath() || Path == QDir::cleanPath(QDir::homePath()) ||
            Path == QFileInfo(QDir::homePath()).canonicalFilePath())
            return true;
    }
    return false;
}

} // namespace

// --- construction -----------------------------------------------------------

TBasicSettings::TBasicSettings(const QStringList &Args)
    : FArgs(Args), FSelf(std::make_shared<TBasicSettings *>(this))
{
    IsAlive = true;
    Info_CompileTime = TFileUtil::GetCompileTime();
    if (HasParam(QStringLiteral("RemoveAutoStart"))) {
        RemoveAutoStart();
        // The event loop ends as soon as it starts.
        if (QCoreApplication *App = QCoreApplication::instance())
            QMetaObject::invokeMethod(App, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // A missing or non-numeric value leaves Ok false, and zero or a negative number is ignored.
    // With "/Delay=2000" the constructor waits 2000 ms before Initialize can touch any folder or
    // file.
    bool Ok = false;
    const int Delay = ParamValue(QStringLiteral("Delay")).toInt(&Ok);
    if (Ok && Delay > 0)
        TSysUtil::Wait(Delay);
}

TBasicSettings::~TBasicSettings()
{
    // The order matters: the version record is saved first, then the settings files are released,
    // and the restart comes last, so that the new process finds the files already written.
    // Exceptions are handed to the hook because one that leaves a destructor ends the program.
    if (!IsExitWithoutSaving) {
        try {
            SaveVersions();
        } catch (...) {
            Hooks::ExceptionThrow(std::current_exception());
        }
    } else {
        // With the changed mark cleared, the files have nothing to write when they are freed
        // below.
        for (TIniFile32 *File : {IniFile_Main.get(), IniFile_User_Tmp.get(), IniColumns_Main.get(),
                                 IniColumns_User_Tmp.get()})
            if (File)
                File->SetChanged(false);
    }
    // These point into the file objects freed next, so they are cleared before they could dangle.
    IniFile_User = nullptr;
    IniColumns_User = nullptr;
    // Each file writes itself when it holds unsaved changes.
    IniFile_Main.reset();
    IniFile_User_Tmp.reset();
    IniColumns_Main.reset();
    IniColumns_User_Tmp.reset();
    Restart();
}

QStringList TBasicSettings::ProcessArguments()
{
    return QCoreApplication::arguments().mid(1);
}

QString TBasicSettings::ParamValue(const QString &Name) const
{
    return TFileUtil::GetParamValue(Name, FArgs);
}

bool TBasicSettings::HasParam(const QString &Name) const
{
    return TFileUtil::HasParam(Name, FArgs);
}

// --- initialisation ---------------------------------------------------------

void TBasicSettings::Initialize(const QString &ApplicationTitle)
{
    // The virtual steps run from here and not from the constructor, where a descendant's overrides
    // would not be reached yet. The program name must come before the folders named after it,
    // Folder_Exe before the language and data folders, and Folder_Data before the settings, debug
    // and temporary folders.
    FApplicationTitle = ApplicationTitle;
    // The display name belongs to QGuiApplication; the cast skips it when the program runs with a
    // plain QCoreApplication or with none.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(ApplicationTitle);
    InitProgramInfo();
    Folder_Exe = TFileUtil::ExeFolder();
    InitFolderLanguage();
    Folder_Data = DefaultOrvalisAppDataFolder(Info_FullProgramName);
    Folder_AppData = GetFolderProgramData(Info_FullProgramName);
    InitFolderIni(Folder_Data);
    Init_Ini_Files();
    TDebug::InitByFolder(Folder_Data + QStringLiteral("Debug/"), FArgs);
    Folder_Temp = Folder_Data + QStringLiteral("Temp/");
    DeleteTemp();
    InitLocale();
    InitExtra();
}

void TBasicSettings::InitProgramInfo()
{
    ExeFileNameNoExt = QStringLiteral(TALLYVOX_EXE_NAME);
    // An empty title falls back to the program file's name, so the folders built from this name
    // still get one.
    Info_FullProgramName = FApplicationTitle.isEmpty() ? ExeFileNameNoExt : FApplicationTitle;
    Info_Domain = QStringLiteral(TALLYVOX_MAKER_DOMAIN);
    Info_WebSite = QStringLiteral("https://") + Info_Domain + QLatin1Char('/');
    Info_SupportSite = QStringLiteral("https://support.") + Info_Domain + QLatin1Char('/');
    Info_Email = QStringLiteral("support@") + Info_Domain;
    Info_RegEmail = QStringLiteral("register@") + Info_Domain;
    Info_Copyright = CopyrightText(Info_CompileTime);
    Info_Version = TFileUtil::ExeVersion(true);
    // The language is loaded later: "Build" is still the key itself here.
    Info_Version_Build = TFileUtil::ExeVersion(true, Hooks::GetVar(QStringLiteral("Build")));
    Info_Version_NoBuild = TFileUtil::ExeVersion(false);
    // Days with a fraction: 129600000 ms become 1.5. The cast to double keeps the fraction that an
    // integer division would drop.
    Info_StartTime = TSysUtil::GetTimeMSec() / double(MSecsPerDay);
    Section_Language = QStringLiteral("Language");
}

QString TBasicSettings::CopyrightText(TDateTime BuildTime)
{
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(BuildTime, Year, Month, Day);
    // A build dated 2021 shows 2023, one dated 2025 shows 2025.
    return QStringLiteral("Copyright \u00A9 %1 %2")
        .arg(std::max(Year, FirstCopyrightYear))
        .arg(QStringLiteral(TALLYVOX_MAKER_LEGAL_NAME));
}

void TBasicSettings::InitFolderIni(const QString &DataFolder)
{
    Folder_Ini = DataFolder + QStringLiteral("Ini/");
}

void TBasicSettings::InitFolderDefaultIni()
{
    // Folder_Default_Data depends on the interface language, so this step is called from
    // InitLocaleFolders and not directly from Initialize.
    Folder_Default_Ini = Folder_Default_Data + QStringLiteral("Ini/");
}

void TBasicSettings::InitFolderLanguage()
{
    Folder_Language = Folder_Exe + QStringLiteral("Language/");
}

QString TBasicSettings::DefaultOrvalisAppDataFolder(const QString &AppName)
{
    // A "/Data" switch wins over the default folder. Its value is completed with Folder_Exe, which
    // must therefore be set before this call. Without the switch the result is the program-data
    // folder followed by "Data/".
    const QString Data = ParamValue(QStringLiteral("Data"));
    const QString Folder = !Data.isEmpty() ? TFileUtil::GetFullPath(Folder_Exe, Data)
                                           : GetFolderProgramData(AppName) + DataKey;
    return TFileUtil::AddSlash(Folder);
}

void TBasicSettings::Init_Ini_Files()
{
    IniColumns_Main_FileName = Folder_Ini + ExeFileNameNoExt + QStringLiteral("_Columns.ini");
    Ini_Version = Folder_Data + QStringLiteral("Version.ini");
    // Set before the files are opened, so that an error logged while opening them already has its
    // folder.
    ExceptionUtil().SetLogFolder(Folder_Data);
    Folder_User_Ini = Folder_Ini;
    IniColumns_User_FileName = IniColumns_Main_FileName;
    IniFile_Main_FileName = Folder_Ini + ExeFileNameNoExt + QStringLiteral(".ini");
    // A name set beforehand is kept; otherwise the user's settings go to the main file and
    // OpenIniPair makes no second object.
    if (IniFile_User_FileName.isEmpty())
        IniFile_User_FileName = IniFile_Main_FileName;
    OpenIniFiles();
    // Must follow OpenIniFiles, because it may fall back to reading IniFile_Main.
    LoadVersions();
}

void TBasicSettings::InitUserIniFiles(const QString &DataFolder, const QString &UserName)
{
    Q_UNUSED(DataFolder);
    // The user's files get a folder of their own below Folder_Ini: for a user "user1" it is
    // "Ini/user1/". The main file names stay as they are, so both sets are open afterwards.
    Folder_User_Ini = TFileUtil::AddSlash(Folder_Ini + TFileUtil::ValidateFileName(UserName));
    IniFile_User_FileName = Folder_User_Ini + ExeFileNameNoExt + QStringLiteral(".ini");
    IniColumns_User_FileName = Folder_User_Ini + ExeFileNameNoExt + QStringLiteral("_Columns.ini");
    OpenIniFiles();
}

void TBasicSettings::SetUserName(const QString &AUserName)
{
    Info_UserName = AUserName;
    // Builds on Folder_Ini and ExeFileNameNoExt, so Initialize must have run before.
    InitUserIniFiles(Folder_Data, AUserName);
}

void TBasicSettings::OpenIniFile(std::unique_ptr<TIniFile32> &File, const QString &FileName)
{
    // An existing object is kept and only given the new name, so pointers to it stay valid.
    if (!File)
        File = std::make_unique<TIniFile32>(FileName, TTextEncoding::UTF8, true);
    else
        File->SetFileName(FileName);
}

TIniFile32 *TBasicSettings::OpenIniPair(std::unique_ptr<TIniFile32> &Main, const QString &MainName,
                                        std::unique_ptr<TIniFile32> &User, const QString &UserName)
{
    OpenIniFile(Main, MainName);
    // Two objects for one file would each write their own state and overwrite the other's changes,
    // so equal names share the main object. Freeing User here invalidates the pointer an earlier
    // call returned; the caller must replace it with the new result at once, as OpenIniFiles does.
    if (UserName == MainName) {
        User.reset();
        return Main.get();
    }
    OpenIniFile(User, UserName);
    return User.get();
}

void TBasicSettings::OpenIniFiles()
{
    IniFile_User =
        OpenIniPair(IniFile_Main, IniFile_Main_FileName, IniFile_User_Tmp, IniFile_User_FileName);
    // The settings files hold the media-database password, scrambled only.
    IniFile_Main->SetOwnerOnly(true);
    IniFile_User->SetOwnerOnly(true);
    IniColumns_User = OpenIniPair(IniColumns_Main, IniColumns_Main_FileName, IniColumns_User_Tmp,
                                  IniColumns_User_FileName);
}

// --- folders ----------------------------------------------------------------

QString TBasicSettings::ProgramDataFolder(const QString &AppName)
{
    return SuiteDataFolder(QStandardPaths::GenericDataLocation,
                           QStringLiteral("QUORVANE_PROGRAM_DATA"), AppName);
}

QString TBasicSettings::AppDataFolder(const QString &AppName)
{
    return SuiteDataFolder(QStandardPaths::GenericConfigLocation,
                           QStringLiteral("QUORVANE_APP_DATA"), AppName);
}

QString TBasicSettings::GetFolderProgramData(const QString &AppName) const
{
    return ProgramDataFolder(AppName.isEmpty() ? Info_FullProgramName : AppName);
}

QString TBasicSettings::GetFolderAppData(const QString &AppName) const
{
    return AppDataFolder(AppName.isEmpty() ? Info_FullProgramName : AppName);
}

void TBasicSettings::DeleteTemp()
{
    // The data folder is tested, not "Temp" itself, because it decides whether a folder of that
    // name below it can belong to this program.
    if (Folder_Temp.isEmpty() || IsUnsafeDataFolder(Folder_Data))
        return;
    // Failures are not reported: a locked file stays until the next start.
    TFileUtil::DeleteFolder(Folder_Temp);
}

// --- the version record -----------------------------------------------------

void TBasicSettings::LoadVersions()
{
    const TIniFile32 Version(Ini_Version);
    // The existence of the key decides, not its text: a key that is present but empty does not
    // lead to the older place.
    if (Version.ValueExists(VersionSection, ApplicationKey)) {
        Info_Version_Saved_Application = Version.StringRead(VersionSection, ApplicationKey, {});
    } else {
        // Older versions kept it in the main settings file.
        IniFile_Main->LoadFromFile();
        Info_Version_Saved_Application =
            IniFile_Main->StringRead(QStringLiteral("Settings"), QStringLiteral("Version"), {});
    }
    // Has no older place to fall back to; it stays empty when the record lacks it, and
    // SaveVersions then does not write the key.
    Info_Version_Saved_Data = Version.StringRead(VersionSection, DataKey, {});
}

void TBasicSettings::SaveVersions()
{
    // The name is empty until Init_Ini_Files has run, so an object that was never initialised
    // writes no record when it is destroyed.
    if (Ini_Version.isEmpty())
        return;
    // There is no explicit save: the local object writes its changes when it goes out of scope.
    // The program's entry gets the running version, while the data entry gets back the value held
    // in memory.
    TIniFile32 Version(Ini_Version, TTextEncoding::UTF8, true);
    Version.StringWrite(VersionSection, ApplicationKey, Info_Version);
    if (!Info_Version_Saved_Data.isEmpty())
        Version.StringWrite(VersionSection, DataKey, Info_Version_Saved_Data);
}

// --- the interface language -------------------------------------------------

void TBasicSettings::InitLocale()
{
    // The language manager outlives this object (the profile check replaces
    // it): its locale-change method must not reach a freed one.
    std::weak_ptr<TBasicSettings *> Self = FSelf;
    // The arguments must be in place before InitLanguage starts working with the manager.
    LanguageManager().SetArguments(FArgs);
    InitLanguage(Folder_Language, ExeFileNameNoExt, Folder_AppData,
                 [Self](const QString &NewLocale, bool ChangeByUser) {
                     // The shared value is only a pointer to the settings object, so locking it
                     // tells whether that object still exists but does not keep it alive.
                     if (const auto Alive = Self.lock())
                         (*Alive)->UpdateLocale(NewLocale, ChangeByUser);
                 });
    // Sets the folders even if the manager has not reported a change; if it has already reported
    // this locale, UpdateLocale returns at once.
    UpdateLocale(GetLocale(3), false);
}

void TBasicSettings::UpdateLocale(const QString &ALocale, bool ChangeByUser)
{
    // Locale starts out empty, so the first real locale gets through and a repeated one does not
    // rebuild the folders.
    if (ALocale == Locale)
        return;
    Locale = ALocale;
    InitLocaleFolders(ChangeByUser);
}

void TBasicSettings::InitLocaleFolders(bool ChangeByUser)
{
    Q_UNUSED(ChangeByUser);
    // For the locale "eng" this gives "eng/" below the program folder, then "eng/Default/" and
    // "eng/Default/Ini/". Each step uses the one before, so their order must stay.
    Folder_Locale = Folder_Exe + Locale + QLatin1Char('/');
    Folder_Default_Data = Folder_Locale + QStringLiteral("Default/");
    InitFolderDefaultIni();
    SetHelpFile(Folder_Locale + ExeFileNameNoExt + QStringLiteral(".chm"));
    Ini_WhatsNew = Folder_Locale + QStringLiteral("WhatsNew.txt");
}

void TBasicSettings::SetHelpFile(const QString &HelpFileName)
{
    ApplicationHelpFile() = HelpFileName;
}

QString TBasicSettings::HelpFile()
{
    return ApplicationHelpFile();
}

// --- program information ----------------------------------------------------

void TBasicSettings::Info_Fill(QStringList &Info)
{
    // The key is looked up through the hook, so the label follows the loaded language, and the
    // value is appended after "=".
    const auto Add = [&Info](const char *Key, const QString &Value) {
        Info.append(Hooks::GetVar(QLatin1String(Key)) + QLatin1Char('=') + Value);
    };
    Add("Info_Application", Info_FullProgramName);
    Add("Info_ExeVersion", QStringLiteral(" v.") + Info_Version + QStringLiteral(" (") +
                               TDateTimeTypeHelper::ToDateString(Info_CompileTime) +
                               QLatin1Char(')'));
    Add("Info_Exe", QCoreApplication::applicationFilePath());
    Add("Info_DataFolder", Folder_Data);
    Add("Info_OS", TSysUtil::GetOSVersion());
}

// --- saving and restarting --------------------------------------------------

void TBasicSettings::SaveSettingsToFile()
{
    // Only the owning pointers are listed. IniFile_User and IniColumns_User point to one of these
    // objects, and adding them would save the same file twice.
    for (TIniFile32 *File : {IniFile_Main.get(), IniFile_User_Tmp.get(), IniColumns_Main.get(),
                             IniColumns_User_Tmp.get()})
        if (File)
            File->SaveToFile();
}

void TBasicSettings::RestartApplication(bool AStartProfiler, bool AExitWithoutSaving)
{
    // Both fields must be set before the window is closed, since closing can lead to the
    // destruction of this object, and the destructor reads them.
    RestartMode = AStartProfiler ? TRestartMode::rmProfiler : TRestartMode::rmApplication;
    IsExitWithoutSaving = AExitWithoutSaving;
    CloseMainWindow();
}

QStringList TBasicSettings::RestartArguments() const
{
    switch (RestartMode) {
    case TRestartMode::rmApplication:
        // Hands over the current data folder, so that the new process works on the same data even
        // if this one was started with a "/Data" switch.
        return {QStringLiteral("/Data=") + Folder_Data, QStringLiteral("/Restart")};
    case TRestartMode::rmProfiler:
        return {QStringLiteral("/Profile")};
    default:
        return {};
    }
}

void TBasicSettings::Restart()
{
    const QStringList Args = RestartArguments();
    // rmNone and rmClose give an empty list, which is the sign that nothing is to be started.
    if (Args.isEmpty())
        return;
    // Called from the destructor, so a failed start must not throw any further.
    try {
        RunProgram(QCoreApplication::applicationFilePath(), Args);
    } catch (...) {
        Hooks::ExceptionThrow(std::current_exception());
    }
}

// --- start at logon ---------------------------------------------------------

void TBasicSettings::RemoveAutoStart()
{
    // Failures are not reported: the program ends anyway.
    try {
        // Runs from the constructor, when Info_FullProgramName is still empty; the last argument
        // makes the program file alone select the entries.
        AutoStartUtil().AutoStart(Info_FullProgramName, QCoreApplication::applicationFilePath(), {},
                                  true, true);
    } catch (...) {
    }
}

QString TBasicSettings::AutoStartParameters() const
{
    // The text becomes part of a command line, so the folder is quoted to stay one argument when
    // it contains spaces.
    return QStringLiteral("/Data=") + TAutoStartUtil::QuoteArgument(Folder_Data);
}

bool TBasicSettings::IsAutoStart() const
{
    const QString Exe = QCoreApplication::applicationFilePath();
    // An entry may exist with or without the data folder, and either form counts.
    return AutoStartUtil().IsAutoStart(Info_FullProgramName, Exe, {}) ||
           AutoStartUtil().IsAutoStart(Info_FullProgramName, Exe, AutoStartParameters());
}

void TBasicSettings::SetAutoStart(bool Disable)
{
    const QString Exe = QCoreApplication::applicationFilePath();
    // The entry without parameters is removed in both cases, so that enabling does not leave two
    // entries that start the program. The second call then adds the entry with the data folder, or
    // removes it when Disable is true.
    AutoStartUtil().AutoStart(Info_FullProgramName, Exe, {}, true);
    AutoStartUtil().AutoStart(Info_FullProgramName, Exe, AutoStartParameters(), Disable);
}
