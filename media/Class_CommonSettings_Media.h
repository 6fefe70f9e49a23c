#pragma once
// The settings layer of playlists and fades: list settings, list files, the
// default fades, how media information is read, where a day's play log lives
// and where the suite's sibling programs are installed and keep their data.
#include "core/Type_Functions.h"
#include "media/Class_CommonSettings.h"
#include "media/Class_Media.h"
#include "media/Class_PlayType.h"

class TCommonSettingsMedia : public TCommonSettings
{
public:
    using TCommonSettings::TCommonSettings;

    QString Folder_ListSettings;
    QString Folder_List;
    QString Ini_Fades;
    // Reading media information when the archive is loaded, and when lists
    // are played (durations of nested playlists, durations from file names).
    TMediaReadMode Mode_MediaLoad;
    TMediaReadMode Mode_MediaPlay;

    // The play log of the day ADate under LogFolder:
    // <LogFolder>/yyyy/mm/yyyy_mm_dd.log.
    static QString GetLogFileName(const QString &LogFolder, TDateTime ADate);
    // Starts the media database manager (the program's own folder first, then
    // the install folders of "Basoran 3" and "Basoran 2") without waiting for
    // it; shows "WarningBasoranNotFound" over AOwner when it is not found.
    void StartBasoran(QWidget *AOwner) const;
    // The manager's program file as StartBasoran finds it; empty when none.
    QString FindBasoran() const;

    void InitFolderIni(const QString &DataFolder) override;

    // Options that the suite's other programs answer otherwise.
    virtual bool List_AllowAutoStart(TPlayType ListType) const;
    virtual TColor Mode_Fade_Personal_Color() const { return clNone; }
    virtual TColor Mode_Fade_Personal_FontColor() const { return clBlue; }
    virtual bool Mode_FileView_DragDropToEnd() const { return false; }
    virtual bool Mode_FileView_SelectAdded() const { return false; }
    virtual bool Mode_FolderLists_CheckFileExists() const { return false; }
    virtual bool Mode_ListsHourHighLight() const { return true; }
    virtual bool Mode_PlayList_Old_Autodelete() const { return false; }
    virtual int Mode_PlayList_Old_Delete_Days() const { return 0; }
    virtual bool Mode_PlayList_Old_Warn() const { return false; }
    virtual int Mode_PlayList_Old_Warn_Days() const { return 0; }
    virtual bool Mode_PlayList_TitleWithFileName() const { return false; }
    virtual int Mode_SamplesPerSecondHigh() const { return 2205; }
    virtual int Mode_SamplesPerSecondLow() const { return 100; }
    virtual bool Mode_UseRetransmit() const { return false; }
    virtual bool Mode_View_UsePlayListStartTime() const { return true; }

private:
    // Fades ask the newest settings object for the personal-fade colours and
    // whether level curves are read; the hooks go with it, unless a newer
    // object has taken them over meanwhile (a profile switch builds the new
    // settings before the old ones are freed).
    class TFadeHookOwner
    {
    public:
        explicit TFadeHookOwner(const TCommonSettingsMedia *ASettings);
        ~TFadeHookOwner();
        TFadeHookOwner(const TFadeHookOwner &) = delete;
        TFadeHookOwner &operator=(const TFadeHookOwner &) = delete;

    private:
        const TCommonSettingsMedia *FSettings;
    };
    TFadeHookOwner FFadeHooks{this};
};

// The install folder of a program of the suite, with a trailing "/": the
// installer's record of it ("InstallLocation", else "Inno Setup: App Path"),
// else <program files>/ProgramName, else <program files>/Orvalis/ProgramName
// when that folder exists; empty when none is found.
QString GetProgramInstallFolder(const QString &ProgramName);
// The shared data folder of a program of the suite, with a trailing "/"; it
// need not exist.
QString GetProgramDataFolder(const QString &ProgramName);
