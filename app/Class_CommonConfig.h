#pragma once
// The parts of a configuration backup that decide names, schedules and which
// old archives go: kept apart from the packing itself so that they answer the
// same on the timer's thread, in the "Backup" run and on the settings page.
#include "core/FormatSettings.h"

class TIniFile32;

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The stored backup options (section "Settings" of the main settings file).
struct TDataConfigSettings
{
    QString Backup_ArchiveExt = QStringLiteral(".zip");
    bool Backup_Auto = false;
    bool Backup_CreateOnExit = false;
    bool Backup_DeleteOld = true;
    int Backup_DeleteOld_Count = 1;
    QString Backup_Folder; // absolute, with a trailing slash
    int Backup_Interval = 7;
    TDateTime Backup_Last_Time = 0;
    bool Backup_OnePerDay = true;
    TDateTime Backup_Time = 0;
};

// One flag shared by every backup, restore and reset: taking it is a single
// indivisible step, so the timer's thread and the main thread never both
// work on the archive or the configuration folders.
class TBackupInProgress
{
public:
    bool TryAcquire() { return !FBusy.exchange(true); }
    void Release() { FBusy.store(false); }
    bool Busy() const { return FBusy.load(); }

private:
    std::atomic<bool> FBusy{false};
};

// Holds the flag for one operation and gives it back on every way out.
class TBackupGuard
{
public:
    explicit TBackupGuard(TBackupInProgress &Flag) : FFlag(Flag), FOwned(Flag.TryAcquire()) {}
    ~TBackupGuard()
    {
        if (FOwned)
            FFlag.Release();
    }
    TBackupGuard(const TBackupGuard &) = delete;
    TBackupGuard &operator=(const TBackupGuard &) = delete;
    bool Owned() const { return FOwned; }

private:
    TBackupInProgress &FFlag;
    bool FOwned;
};

namespace dataconfig {

// The stored folder made absolute against the data folder; empty or a lone
// separator means the "Backup" folder of the data folder.
QString BackupFolderFromStored(const QString &Stored, const QString &DataFolder);
// The folder as stored: relative to the data folder where it lies inside it.
QString BackupFolderToStored(const QString &Folder, const QString &DataFolder);

// The archive's full name. An upgrade backup (UpgradeVersion not empty) is
// named after the data version it saves and never replaces another archive.
QString ArchiveName(const TDataConfigSettings &Settings, const QString &Stem, const QDateTime &Now,
                    const QString &ProgramVersion, const QString &UpgradeVersion = QString());

// The name the archive is packed under until every part of it is in: caught
// by the clean-up of Stem + "-*.tmp*", and keeping the extension that tells
// 7-Zip the format.
QString PendingArchiveName(const QString &ArchiveName);

// The older backups to delete so that, counting NewArchive, at most
// max(Count, 1) remain; upgrade backups are never among them. Oldest first.
QStringList BackupsToPrune(const QString &Folder, const QString &Stem, const QString &NewArchive,
                           int Count);

// When the scheduled backup is due: the time of day of BackupTime on the day
// of LastTime plus Interval days.
TDateTime BackupDueTime(TDateTime BackupTime, TDateTime LastTime, int Interval);

// The local wall-clock time as a TDateTime.
TDateTime LocalNow();

} // namespace dataconfig

class TCommonDataConfig;

// One thing to back up.
class TConfigContainer
{
public:
    virtual ~TConfigContainer() = default;
    // Adds itself to the archive being written; false when packing failed.
    virtual bool Backup(TCommonDataConfig &Config) = 0;
    virtual void Reset(TCommonDataConfig &Config) = 0;
    // The path under the data folder, as stored in the archive.
    virtual QString Entry(const TCommonDataConfig &Config) const = 0;
};

// A file, stored in the archive by its name alone.
class TConfigFile : public TConfigContainer
{
public:
    explicit TConfigFile(QString AFileName) : FileName(std::move(AFileName)) {}
    bool Backup(TCommonDataConfig &Config) override;
    void Reset(TCommonDataConfig &Config) override;
    QString Entry(const TCommonDataConfig &Config) const override;
    QString FileName;
};

// A folder, stored under its own name with everything in it.
class TConfigFolder : public TConfigContainer
{
public:
    explicit TConfigFolder(QString AFolder) : Folder(std::move(AFolder)) {}
    bool Backup(TCommonDataConfig &Config) override;
    void Reset(TCommonDataConfig &Config) override;
    QString Entry(const TCommonDataConfig &Config) const override;
    QString Folder;
};

// A named group of files and folders the user ticks for backup and restore.
class TConfigGroup
{
public:
    TConfigGroup(QString AName, QString ATitle) : Name(std::move(AName)), Title(std::move(ATitle))
    {}
    TConfigGroup &AddFile(const QString &FileName);
    TConfigGroup &AddFolder(const QString &Folder);
    bool Backup(TCommonDataConfig &Config);
    void Reset(TCommonDataConfig &Config);
    const std::vector<std::unique_ptr<TConfigContainer>> &Items() const { return FItems; }
    // The tick is read by a scheduled backup on its worker while the page
    // may set it.
    bool Enabled() const { return FEnabled.load(); }
    void Enable(bool Value) { FEnabled.store(Value); }

    QString Name; // the settings key of its check box
    QString Title;

private:
    std::vector<std::unique_ptr<TConfigContainer>> FItems;
    std::atomic<bool> FEnabled{true};
};

// Where the configuration lives and which program writes it.
struct TConfigPaths
{
    QString DataFolder;  // with a trailing slash
    QString TempFolder;  // with a trailing slash
    QString VersionFile; // the data folder's "Version.ini"
    QString ProgramVersion;
};

// Packs the groups into one archive through 7-Zip. Subclasses name the
// groups in Init.
class TCommonDataConfig
{
public:
    explicit TCommonDataConfig(TConfigPaths APaths);
    virtual ~TCommonDataConfig() = default;
    virtual void Init() = 0;

    TConfigGroup &AddGroup(const QString &AName, const QString &ATitle);
    TConfigGroup *FindGroup(const QString &AName) const;

    // Every group's tick under its name, then the stored options. The folder
    // is kept relative to the data folder in the file, absolute here.
    void SettingsLoad(const TIniFile32 &Ini, const QString &Section);
    void SettingsSave(TIniFile32 &Ini, const QString &Section) const;
    void Clear() { Groups.clear(); }

    // The options as they stand, for a thread other than the timer's: the
    // scheduled backup stamps Backup_Last_Time and reads the rest meanwhile.
    TDataConfigSettings Options() const;
    // Takes the options the user edits; Backup_Last_Time stays as the
    // scheduled backup last stamped it.
    void SetOptions(const TDataConfigSettings &Value);
    TDateTime LastBackupTime() const;

    // Told the title of each group as its packing or unpacking starts, on
    // the thread that does it.
    std::function<void(const QString &Title)> OnGroupStarted;

    // Makes an archive; answers its full name, or empty when none was made
    // (BackupError then says why). An upgrade backup (UpgradeVersion set)
    // holds every group, gets a name of its own and prunes nothing. The old
    // archive of the same name is replaced only by a complete new one.
    QString Backup(const QString &UpgradeVersion = QString());
    const QString &BackupError() const { return FBackupError; }

    // The scheduled backup, called once a second on the configuration page's
    // timer thread. When due, the time is stamped and a backup runs on a
    // worker while this thread waits, so the timer cannot start a second one;
    // it shows nothing, and a failure goes to OnAutoBackupFailed. Answers
    // whether one was due.
    bool Backup_Auto(TDateTime Now);
    // Writes the reason to the error log unless replaced.
    std::function<void(const QString &Reason)> OnAutoBackupFailed;

    // Restores the ticked groups (all with AllData) from Archive. Everything
    // is unpacked and checked in the temporary folder first; only then, and
    // after a reset of every group when ResetFirst, is it moved in. A broken
    // or unsafe archive changes nothing: answers false, BackupError says why.
    bool RestoreArchive(const QString &Archive, bool ResetFirst, bool AllData);

    // Deletes "Version.ini" and the ticked groups' files; false while
    // another backup, restore or reset runs.
    bool ResetConfiguration();

    enum class TArchiveVersion
    {
        avSameMajor,
        avOtherMajor,
        avUnknown
    };
    // How the archive's "Version.ini" compares with this program's major
    // version; Version receives what it names.
    TArchiveVersion CheckArchiveVersion(const QString &Archive, QString &ArchiveVersion);

    const TConfigPaths &Paths() const { return FPaths; }

    TConfigFile Version;
    QString Backup_FileName;
    QString CurrentProcess;
    // Read and written under FOptionsLock once the timer runs; direct use
    // only before that (set-up, tests).
    TDataConfigSettings DataConfigSettings;
    TBackupInProgress BackupInProgress;
    std::vector<std::unique_ptr<TConfigGroup>> Groups;
    QString ZipFileName; // the archive being written

private:
    // The backup itself, while the in-progress flag is held.
    QString PackArchive(const QString &UpgradeVersion);
    bool PackAll(bool AllGroups);
    void CleanUp(const QString &BackupFolder);
    QString Staging() const;
    bool StageFolder(const QString &Archive, const QString &Entry);
    void MoveIn(const QString &Entry);

    TConfigPaths FPaths;
    QString FBackupError;
    // Guards DataConfigSettings between the timer's thread and the others.
    mutable std::mutex FOptionsLock;
};
