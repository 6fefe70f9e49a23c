#pragma once
// The root of the program's one settings object. It knows where everything
// lives (program, language, data and program-data folders, the settings files
// in the data folder's "Ini" folder, "Version.ini", the debug and temporary
// folders, the interface language's folder), holds the program's identity,
// handles the "RemoveAutoStart" and "Delay" switches when it is built, and
// when it is freed writes the version record and restarts the program if
// asked to. Every folder text ends with "/".
//
// Descendants hook into Initialize through the virtual Init* operations; each
// override calls the inherited one first.
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

enum class TRestartMode
{
    rmNone,
    rmApplication,
    rmProfiler,
    rmClose
};

class TBasicSettings
{
public:
    // Args: the command line without the program name (this process's by
    // default); every switch the settings object reads comes from it.
    explicit TBasicSettings(const QStringList &Args = ProcessArguments());
    virtual ~TBasicSettings();
    TBasicSettings(const TBasicSettings &) = delete;
    TBasicSettings &operator=(const TBasicSettings &) = delete;

    QString IniColumns_Main_FileName;
    QString IniColumns_User_FileName;
    // Exists only while the user's column file differs from the main one.
    std::unique_ptr<TIniFile32> IniColumns_User_Tmp;
    QString IniFile_Main_FileName;
    QString IniFile_User_FileName;
    // Exists only while the user's settings file differs from the main one.
    std::unique_ptr<TIniFile32> IniFile_User_Tmp;
    QString ExeFileNameNoExt;
    // The program-data folder of this program (machine-wide in spirit).
    QString Folder_AppData;
    QString Folder_Data;
    QString Folder_Default_Data;
    QString Folder_Default_Ini;
    QString Folder_Exe;
    QString Folder_Ini;
    QString Folder_Language;
    QString Folder_Locale;
    QString Folder_Temp;
    QString Folder_User_Ini;
    TDateTime Info_CompileTime = 0;
    QString Info_Copyright;
    QString Info_Domain;
    QString Info_Email;
    QString Info_FullProgramName;
    QString Info_RegEmail;
    TDateTime Info_StartTime = 0;
    QString Info_SupportSite;
    QString Info_UserName;
    QString Info_Version;
    QString Info_Version_Build;
    QString Info_Version_NoBuild;
    QString Info_Version_Saved_Application;
    QString Info_Version_Saved_Data;
    QString Info_WebSite;
    std::unique_ptr<TIniFile32> IniColumns_Main;
    // Not owned: IniColumns_User_Tmp when it exists, else IniColumns_Main.
    TIniFile32 *IniColumns_User = nullptr;
    std::unique_ptr<TIniFile32> IniFile_Main;
    // Not owned: IniFile_User_Tmp when it exists, else IniFile_Main.
    TIniFile32 *IniFile_User = nullptr;
    QString Ini_Version;
    QString Ini_WhatsNew;
    // True from construction on; code that may run during shutdown tests it.
    bool IsAlive = false;
    // When true, destruction writes nothing.
    bool IsExitWithoutSaving = false;
    // The three-letter interface locale; empty until Initialize.
    QString Locale;
    TRestartMode RestartMode = TRestartMode::rmNone;
    QString Section_Language;

    // Runs the folder set-up once, in its fixed order.
    void Initialize(const QString &ApplicationTitle);

    // Empties the data folder's "Temp" folder by deleting it with its content;
    // it is not created again. Does nothing when the data folder is empty,
    // the root or the home folder, and never follows a link.
    void DeleteTemp();
    // The per-user and the program-data folders of a program of the suite; an
    // empty AppName means this program.
    QString GetFolderAppData(const QString &AppName) const;
    QString GetFolderProgramData(const QString &AppName) const;
    // The program-data folder of the named program: the generic data folder +
    // "Orvalis/", or the folder of the variable "QUORVANE_PROGRAM_DATA" in
    // their place, then the name made valid as a file name + "/".
    static QString ProgramDataFolder(const QString &AppName);
    // The same with the per-user configuration folder and "QUORVANE_APP_DATA".
    static QString AppDataFolder(const QString &AppName);

    void LoadVersions();
    void SaveVersions();
    // Records the restart and closes the main window, which ends the program
    // and frees this object.
    void RestartApplication(bool AStartProfiler, bool AExitWithoutSaving);
    // The program and arguments that a restart of RestartMode starts; an empty
    // list for a mode that restarts nothing.
    QStringList RestartArguments() const;
    void SaveSettingsToFile();
    // The platform font dialog preset with the control's font; the control
    // takes the chosen font. Answers whether the user confirmed.
    bool SelectFont(QWidget *AOwner);
    void SetHelpFile(const QString &HelpFileName);
    // The application's help file.
    static QString HelpFile();
    void UpdateLocale(const QString &ALocale, bool ChangeByUser);
    bool IsAutoStart() const;
    void SetAutoStart(bool Disable);

    // The copyright line for a program built on BuildTime: never a year
    // before the program's first.
    static QString CopyrightText(TDateTime BuildTime);

    const QStringList &Arguments() const { return FArgs; }
    static QStringList ProcessArguments();

    // In the original's slot order.
    virtual void InitExtra() {}
    virtual void InitFolderIni(const QString &DataFolder);
    virtual void InitFolderDefaultIni();
    virtual void InitFolderLanguage();
    virtual void InitUserIniFiles(const QString &DataFolder, const QString &UserName);
    virtual void InitProgramInfo();
    virtual void InitLocaleFolders(bool ChangeByUser);
    virtual QString DefaultOrvalisAppDataFolder(const QString &AppName);
    // Five lines "name=value": program, version, program file, data folder, system.
    virtual void Info_Fill(QStringList &Info);
    virtual void Init_Ini_Files();
    virtual void SetStatus(const QString &Status) { Q_UNUSED(Status); }
    virtual void SettingsLoad() {}
    virtual void SettingsSave() {}
    virtual void SetUserName(const QString &AUserName);

protected:
    // The value of a switch of this object's command line, empty when missing.
    QString ParamValue(const QString &Name) const;
    bool HasParam(const QString &Name) const;

private:
    void InitLocale();
    void OpenIniFiles();
    void RemoveAutoStart();
    // The parameters of the start-at-logon entry with the data folder.
    QString AutoStartParameters() const;
    static void OpenIniFile(std::unique_ptr<TIniFile32> &File, const QString &FileName);
    // Opens a main file and, when its name differs, the user's file beside
    // it; answers the file the user's settings go to.
    static TIniFile32 *OpenIniPair(std::unique_ptr<TIniFile32> &Main, const QString &MainName,
                                   std::unique_ptr<TIniFile32> &User, const QString &UserName);
    void CloseMainWindow();
    void Restart();

    QStringList FArgs;
    QString FApplicationTitle;
    // Ends with this object; the language manager's locale-change method
    // holds it weakly.
    std::shared_ptr<TBasicSettings *> FSelf;
};
