#pragma once
// The Configuration page of the settings window: the backup options, the
// groups to back up, backup, restore and reset on request, the crontab task
// that backs up while the program is not running, and the timer that makes
// the scheduled backups while it runs. It owns the program's one
// configuration object; when it goes at the end of the program it makes the
// exit backup.
#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDataConfig;
class TGridPanel;
class TIniFile32;
class TOVHMSTimePicker;
class TOVPathEdit;
class TOVSpinEdit;
class TThreadTimer;

class TFrameDataConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TimerInterval = 1000;
    // The result of the backup message's first button.
    static constexpr int ShowInExplorerResult = 100;

    // Starts the scheduled-backup timer at once.
    TFrameDataConfig(QWidget *Parent, std::unique_ptr<TDataConfig> AConfig);
    // Stops the timer, then makes the exit backup when it is asked for and
    // the program saves on its way out.
    ~TFrameDataConfig() override;

    // The page alive now, if any: the data upgrade and the settings window's
    // hooks reach the configuration object through it.
    static TFrameDataConfig *Current();

    TDataConfig &DataConfig() const { return *FDataConfig; }
    TThreadTimer *Timer_Backup() const { return FTimer.get(); }
    bool IsBackuping() const;

    // The options always live in section "Settings", whatever Section says.
    void SettingsLoad(const TIniFile32 &Ini, const QString &Section);
    void SettingsSave(TIniFile32 &Ini, const QString &Section);
    void SettingsApply();
    void DataConfigToFrame();
    void FrameToDataConfig();
    // Builds the groups anew, keeping each box's tick by the group's name.
    void RecreateGroups();

    // A backup: with ShowProcess and an owner a progress window, with
    // ShowResult the outcome as a message. Answers the archive, or empty.
    QString Backup(QWidget *Owner, bool ShowProcess, bool ShowResult,
                   const QString &UpgradeVersion = QString());
    // Asks for an archive, then restores from it (RestoreFrom).
    bool Restore(QWidget *Owner, bool AllData);
    // Checks the archive's version, asks whether to reset first, restores
    // and restarts the program; on an error says why and changes nothing.
    bool RestoreFrom(QWidget *Owner, const QString &Archive, bool AllData);
    // Asks, deletes the ticked groups and restarts the program.
    void Reset(QWidget *Owner);
    // Whether the archive's major version is this program's, else whether
    // the user takes it all the same.
    bool CheckVersion(QWidget *Owner, const QString &Archive);

    // The crontab task of this data folder.
    QString TaskName() const;
    void SynchCreate();
    void SynchDelete();
    void SynchShow();
    void ShowFolder();

    TOVPathEdit *Edit_BackupFolder = nullptr;
    QPushButton *Button_Backup_ShowFolder = nullptr;
    QCheckBox *Check_Backup_CreateOnExit = nullptr;
    QCheckBox *Check_Backup_OnePerDay = nullptr;
    QCheckBox *Check_Backup_Auto = nullptr;
    TOVSpinEdit *Edit_Backup_Interval = nullptr;
    TOVHMSTimePicker *Edit_Backup_Time = nullptr;
    QCheckBox *Check_Backup_DeleteOld = nullptr;
    TOVSpinEdit *Edit_Backup_DeleteOld_Count = nullptr;
    QGroupBox *Group_Backup_ArchiveExt = nullptr;
    QRadioButton *Radio_Backup_Zip = nullptr;
    QRadioButton *Radio_Backup_7Zip = nullptr;
    QGroupBox *Group_Backup_Data = nullptr;
    TGridPanel *GridPanel_Backup_Data = nullptr;
    QPushButton *Button_BackupConfig_Save = nullptr;
    QPushButton *Button_BackupData_Load = nullptr;
    QPushButton *Button_Config_Reset = nullptr;
    QPushButton *Button_Synch_Create = nullptr;
    QPushButton *Button_Synch_Delete = nullptr;
    QPushButton *Button_Synch_Show = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void FitWindow();
    void CreateControls();
    QWidget *CreateBackupGroup();
    QWidget *CreateScheduleGroup();
    QWidget *CreateDataGroup();
    void LayOutGroups();
    void UpdateEnabled();
    QString FolderAsShown(const QString &Folder) const;
    QString FolderFromShown(const QString &Text) const;

    std::unique_ptr<TDataConfig> FDataConfig;
    std::unique_ptr<TThreadTimer> FTimer;
    QList<QCheckBox *> FGroupChecks;
};

// Puts the page on the settings window's Configuration sheet while it lives:
// the window built meanwhile shows it and loads, applies and saves it.
class TDataConfigPageBinding
{
public:
    TDataConfigPageBinding();
    ~TDataConfigPageBinding();
    TDataConfigPageBinding(const TDataConfigPageBinding &) = delete;
    TDataConfigPageBinding &operator=(const TDataConfigPageBinding &) = delete;
};
