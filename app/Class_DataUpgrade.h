#pragma once
// The steps that bring an older data folder up to the data format this
// program writes, how the saved data version compares with it, and the
// questions asked at start before anything is changed.
#include "core/Exception.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct TDataUpgradeProc
{
    bool Backup = false;        // a backup is offered before this step
    std::function<void()> Proc; // the step itself; may be empty
    QString Version;            // the data version the step brings the data to

    // Whether data of CurrentVersion still need this step.
    bool Active(const QString &CurrentVersion) const;
};

class TBasicSettings;
class TCommonData;
class TCommonDataConfig;
class TData;
class TIniFile32;
class TSettings;
class TTallyvoxSettings;
class TTallyvoxSourceList;

// The start-up ends here with exit code 0 and nothing saved: the user chose
// to close, or the backup asked for before an upgrade was not made.
TALLYVOX_DECLARE_EXCEPTION(EDataUpgradeClose, Exception)

// The steps in ascending version order, as added.
class TDataUpgradeProcList
{
public:
    using TDebug = std::function<void(const QString &Saved, const QString &Step)>;

    void Add(const QString &Version, bool Backup, std::function<void()> Proc);
    bool Active(const QString &CurrentVersion) const;
    bool Backup(const QString &CurrentVersion) const;
    // Runs the pending steps in order, telling Debug before each; answers
    // whether any ran.
    bool Upgrade(const QString &CurrentVersion, const TDebug &Debug = TDebug()) const;
    // The newest data version: that of the last step.
    QString LastVersion() const;

private:
    std::vector<std::unique_ptr<TDataUpgradeProc>> FItems;
};

enum class TDataVersionState
{
    dvsNew,         // no data version yet: a new data folder
    dvsUnsupported, // newer than this program, or older than its major version
    dvsEqual,
    dvsOlder // steps are pending
};

namespace dataupgrade {

TDataVersionState VersionState(const QString &Saved, const QString &Current,
                               const QString &ProgramVersion);

// The data version to write when starting anyway: a newer program's data
// keep their version, so its steps are not run again by that program.
QString VersionToStamp(const QString &Saved, const QString &Current);

// The old main window's report setting becomes a stored one: discovered
// archive sources give its folder, the list is saved, the sources are
// emptied again for the next full load.
void UpgradeReportSettings_1_4_0(TData &Data, const TIniFile32 &MainIni);

// A new report setting filled from the old main window's section
// "ReportSettings"; the source of its index in Sources, brought into range,
// gives the folder and kind.
void ReportSettingFromMain(const TIniFile32 &MainIni, const TTallyvoxSourceList &Sources,
                           TTallyvoxSettings &Setting);

// The report field renames of data version 1.3.0, as pairs of old and new
// name; a longer name comes before the names it contains.
const QStringList &ReportFieldRenames_1_3_0();
// Cleans every template of the folder and renames the fields in them.
void UpgradeReports_1_3_0(const QString &ReportsFolder);

} // namespace dataupgrade

// What an upgrade may answer to a question; uaNone: the box was closed
// without a button.
enum class TUpgradeAnswer
{
    uaNone,
    uaRestoreBackup,
    uaStartAnyway,
    uaCloseApplication,
    uaCreateBackup,
    uaSkipBackup
};

// The questions and messages of an upgrade. The window half of this unit
// gives the program's message boxes; tests answer for the user.
class IDataUpgradeDialogs
{
public:
    virtual ~IDataUpgradeDialogs() = default;
    // A warning offering Answers in this order.
    virtual TUpgradeAnswer Ask(const QString &Text, const QList<TUpgradeAnswer> &Answers) = 0;
    // The upgrade backup of every group (Config.Backup with UpgradeVersion)
    // with its outcome shown; answers the archive, or empty when none was
    // written.
    virtual QString Backup(TCommonDataConfig &Config, const QString &UpgradeVersion) = 0;
    // A restore of every group from an archive the user picks; true when it
    // completed and the program restarts on the restored data.
    virtual bool RestoreBackup(TCommonDataConfig &Config) = 0;
};

// The program's message boxes.
std::unique_ptr<IDataUpgradeDialogs> NewDataUpgradeWindowDialogs();

// The general mechanism: compares the saved data version with the newest
// one of the steps and brings older data up to it.
class TCommonDataUpgrade
{
public:
    // Settings: whose "Version.ini" holds the saved data version; Data: its
    // factory defaults are copied before the steps run (may be null).
    TCommonDataUpgrade(TBasicSettings &Settings, TCommonData *Data, IDataUpgradeDialogs &Dialogs);
    virtual ~TCommonDataUpgrade() = default;
    TCommonDataUpgrade(const TCommonDataUpgrade &) = delete;
    TCommonDataUpgrade &operator=(const TCommonDataUpgrade &) = delete;

    // Adds the steps; a derived class calls it from its constructor, as a
    // virtual call cannot reach it from here.
    void Create();

    TDataUpgradeProcList Upgrades;
    QString Version_Data_Current;
    QString Version_Data_Saved;

    // Writes the current data version to "Version.ini"; a newer program's
    // data version is never lowered.
    void SaveDataVersion();
    // Asks, backs up and runs the pending steps; answers whether any ran.
    // DataConfig, when given, makes the upgrade backup and the restore.
    // Raises EDataUpgradeClose when the start-up must end.
    bool Upgrade(bool SkipBackup, TCommonDataConfig *DataConfig);
    // The state of the data without asking or changing anything: what an
    // unattended run reports.
    TDataVersionState State() const;

protected:
    virtual void InitUpgrades() {}
    virtual void LoadVersions();

private:
    void AskUnsupported(TCommonDataConfig *DataConfig);
    void AskBackup(TCommonDataConfig *DataConfig);
    [[noreturn]] void Close();

    TBasicSettings &FSettings;
    TCommonData *FData;
    IDataUpgradeDialogs &FDialogs;
};

// This program's steps: "1.3.0" (report templates) and "1.4.0" (the old
// main window's report setting), each offering a backup.
class TDataUpgrade : public TCommonDataUpgrade
{
public:
    TDataUpgrade(TSettings &Settings, TData &Data, IDataUpgradeDialogs &Dialogs);

protected:
    void InitUpgrades() override;

private:
    TSettings &FTallyvoxSettings;
    TData &FTallyvoxData;
};
