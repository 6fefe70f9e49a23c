/*
 * Packs the configuration files and folders into a dated archive, prunes older archives, and
 * restores or resets the same files. Backup and Backup_Auto take the in-progress flag and then run
 * PackArchive, which has each group's items add themselves to ZipFileName under a pending name and
 * renames the result once it is complete. RestoreArchive runs the other way: it unpacks into a
 * staging folder, checks what arrived, and only then moves it over the data folder. The options
 * are shared between threads and are copied under FOptionsLock, while ZipFileName, CurrentProcess
 * and FBackupError carry the state of a running operation and rely on the flag.
 */
#include "app/Class_CommonConfig.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Thread_Functions.h"
#include "core/Zip_Functions.h"
#include "framework/Exception_Functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace dataconfig {

namespace {

// Adds the slash only where it is missing, so applying it twice changes nothing; an empty string
// becomes "/".
QString WithSlash(const QString &Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// Creation time where the file system keeps it, else the last change.
QDateTime CreationTime(const QFileInfo &Info)
{
    const QDateTime birth = Info.birthTime();
    return birth.isValid() ? birth : Info.lastModified();
}

} // namespace

// With data folder "/d/", a stored "Backup\" becomes "Backup/" and then "/d/Backup/". A path that
// is already absolute passes through absoluteFilePath unchanged. cleanPath drops the trailing
// slash, so it is put back last.
QString BackupFolderFromStored(const QString &Stored, const QString &DataFolder)
{
    QString folder = QString(Stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A lone "/" has to be caught here, since it would otherwise count as absolute and mean the
    // root of the file system.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        folder = QStringLiteral("Backup/");
    return WithSlash(QDir::cleanPath(QDir(DataFolder).absoluteFilePath(folder)));
}

// With data folder "/d", "/d/Backup" is stored as "Backup/", while "/other" is stored in full as
// "/other/".
QString BackupFolderToStored(const QString &Folder, const QString &DataFolder)
{
    const QString data = WithSlash(QDir::cleanPath(DataFolder));
    const QString folder = WithSlash(QDir::cleanPath(Folder));
    // The slash ending both paths keeps "/data2/" from passing as a folder inside "/data/". The
    // size check leaves the data folder itself absolute: its relative form would be empty, which
    // loading turns into "Backup/".
    if (folder.startsWith(data) && folder.size() > data.size())
        return folder.mid(data.size());
    return folder;
}

// For version 7.1 the name ends in "-yyyy.MM.dd-v.7.1.zip", and in "-v.6.9-Upgrade.zip" for an
// upgrade from 6.9. Backup_Folder must already end in a slash because the stem is appended
// directly.
QString ArchiveName(const TDataConfigSettings &Settings, const QString &Stem, const QDateTime &Now,
                    const QString &ProgramVersion, const QString &UpgradeVersion)
{
    QString name = Settings.Backup_Folder + Stem + Now.toString(QStringLiteral("-yyyy.MM.dd"));
    // Without the time, a second backup on the same day by the same version gets the same name and
    // so replaces the first.
    if (!Settings.Backup_OnePerDay)
        name += Now.toString(QStringLiteral("-hh.mm.ss"));
    name += QStringLiteral("-v.");
    // BackupsToPrune recognises upgrade archives by the word "Upgrade" in the file name, so the
    // two must change together.
    name += UpgradeVersion.isEmpty() ? ProgramVersion : UpgradeVersion + QStringLiteral("-Upgrade");
    name += Settings.Backup_ArchiveExt;
    return UpgradeVersion.isEmpty() ? name : TFileUtil::GetNonExistingFileName(name);
}

// "X-v.7.1.zip" becomes "X-v.7.1.tmp.zip": only the part after the last dot counts as the
// extension. A name without one just gets ".tmp" appended.
QString PendingArchiveName(const QString &ArchiveName)
{
    const QFileInfo info(ArchiveName);
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return ArchiveName.left(ArchiveName.size() - ext.size()) + QStringLiteral(".tmp") + ext;
}

QStringList BackupsToPrune(const QString &Folder, const QString &Stem, const QString &NewArchive,
                           int Count)
{
    const QStringList masks{Stem + QStringLiteral("-*.zip"), Stem + QStringLiteral("-*.7z")};
    QFileInfoList candidates;
    for (const QFileInfo &info : QDir(Folder).entryInfoList(masks, QDir::Files, QDir::Name)) {
        if (info.fileName().contains(QLatin1String("Upgrade"), Qt::CaseInsensitive))
            continue;
        // The new archive is left out of the candidates, so that it can't be deleted, and is
        // counted by the + 1 below instead.
        if (info.absoluteFilePath() == QFileInfo(NewArchive).absoluteFilePath())
            continue;
        candidates << info;
    }
    // Archives with equal times keep the name order of the listing, because the sort is stable.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return CreationTime(a) < CreationTime(b); });
    // With 5 candidates and Count 3 this is 5 - 3 + 1 = 3 to delete, leaving 2 and the new one.
    // Count 0 or less acts as 1 and deletes all 5. With too few candidates the result is zero or
    // negative and the loop below does not run.
    const qsizetype excess = candidates.size() - std::max(Count, 1) + 1;
    QStringList result;
    for (qsizetype i = 0; i < excess; ++i)
        result << candidates.at(i).absoluteFilePath();
    return result;
}

TDateTime BackupDueTime(TDateTime BackupTime, TDateTime LastTime, int Interval)
{
    const double timeOfDay = BackupTime - std::floor(BackupTime);
    return timeOfDay + std::floor(LastTime) + Interval;
}

// Counts days from 30 December 1899, the zero day of TDateTime, and adds the elapsed share of the
// day: 18:00 is 64800000 / 86400000 = 0.75.
TDateTime LocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) +
           now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace dataconfig

bool TConfigFile::Backup(TCommonDataConfig &Config)
{
    // A file that does not exist is nothing to save, not a failure; answering false would abort
    // the whole archive.
    if (!QFileInfo::exists(FileName))
        return true;
    return TZipUtil::PackFile(TFileUtil::GetFolder(FileName), FileName, Config.ZipFileName, true);
}

void TConfigFile::Reset(TCommonDataConfig &)
{
    QFile::remove(FileName);
}

bool TConfigFolder::Backup(TCommonDataConfig &Config)
{
    // As with a single file, a missing folder counts as success and adds nothing.
    if (!QFileInfo(Folder).isDir())
        return true;
    return TZipUtil::PackFolder(Folder, Config.ZipFileName, true, QStringLiteral("*.*"), true,
                                true);
}

// Removes the folder itself too, not just its content; MoveIn creates the paths it needs again.
void TConfigFolder::Reset(TCommonDataConfig &)
{
    QDir(Folder).removeRecursively();
}

QString TConfigFile::Entry(const TCommonDataConfig &Config) const
{
    return TFileUtil::GetRelativePath(Config.Paths().DataFolder, FileName);
}

QString TConfigFolder::Entry(const TCommonDataConfig &Config) const
{
    QString entry = TFileUtil::GetRelativePath(Config.Paths().DataFolder, Folder);
    // StageFolder and MoveIn append their own slash to the entry, so it must not end in one.
    while (entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    return entry;
}

TConfigGroup &TConfigGroup::AddFile(const QString &FileName)
{
    FItems.push_back(std::make_unique<TConfigFile>(FileName));
    return *this;
}

TConfigGroup &TConfigGroup::AddFolder(const QString &Folder)
{
    FItems.push_back(std::make_unique<TConfigFolder>(Folder));
    return *this;
}

// Stops at the first item that fails. The title goes into CurrentProcess before any packing, so
// that PackArchive can name the failing group in its error.
bool TConfigGroup::Backup(TCommonDataConfig &Config)
{
    Config.CurrentProcess = Title;
    if (Config.OnGroupStarted)
        Config.OnGroupStarted(Title);
    for (const auto &item : FItems)
        if (!item->Backup(Config))
            return false;
    return true;
}

// Does not look at the tick; the callers decide which groups to reset.
void TConfigGroup::Reset(TCommonDataConfig &Config)
{
    Config.CurrentProcess = Title;
    for (const auto &item : FItems)
        item->Reset(Config);
}

// Version copies its path out of APaths before FPaths moves from it. This holds because Version is
// declared before FPaths in the class; swapping the declarations would read a moved-from string.
TCommonDataConfig::TCommonDataConfig(TConfigPaths APaths)
    : Version(APaths.VersionFile), FPaths(std::move(APaths))
{
    OnAutoBackupFailed = [](const QString &Reason) {
        ExceptionUtil().Log(std::make_exception_ptr(Exception(Reason)));
    };
}

bool TCommonDataConfig::Backup_Auto(TDateTime Now)
{
    {
        // The lock covers only the check and is released before packing, because PackArchive takes
        // the same non-recursive mutex through Options.
        const std::lock_guard lock(FOptionsLock);
        const TDataConfigSettings &s = DataConfigSettings;
        if (!s.Backup_Auto ||
            dataconfig::BackupDueTime(s.Backup_Time, s.Backup_Last_Time, s.Backup_Interval) > Now)
            return false;
    }
    // While another backup, restore or reset runs, the due backup waits for
    // a later tick instead of being stamped as made.
    TBackupGuard guard(BackupInProgress);
    if (!guard.Owned())
        return false;
    {
        // Stamped before packing, so a failed backup is not tried again on each tick but waits for
        // the next interval.
        const std::lock_guard lock(FOptionsLock);
        DataConfigSettings.Backup_Last_Time = Now;
    }
    QString archive;
    // Calls PackArchive rather than Backup, which would find the flag already taken by the guard
    // above and answer busy. Capturing by reference works because this thread waits for the worker
    // to end.
    TThreadUtil::RunWait([&] { archive = PackArchive(QString()); });
    if (archive.isEmpty() && OnAutoBackupFailed)
        OnAutoBackupFailed(BackupError());
    // Answers true for a failed backup too; the failure has been reported just above.
    return true;
}

// The reference stays valid while more groups are added, since the vector holds pointers; Clear
// ends its life.
TConfigGroup &TCommonDataConfig::AddGroup(const QString &AName, const QString &ATitle)
{
    Groups.push_back(std::make_unique<TConfigGroup>(AName, ATitle));
    return *Groups.back();
}

// The version file goes in whatever is ticked, since CheckArchiveVersion reads it back. AllGroups
// overrides the ticks for upgrade backups.
bool TCommonDataConfig::PackAll(bool AllGroups)
{
    if (!Version.Backup(*this))
        return false;
    for (const auto &group : Groups)
        if ((AllGroups || group->Enabled()) && !group->Backup(*this))
            return false;
    return true;
}

// The mask also catches pending archives left by earlier runs that were cut short, not just the
// one from this run.
void TCommonDataConfig::CleanUp(const QString &BackupFolder)
{
    QDir folder(BackupFolder);
    for (const QString &name :
         folder.entryList({Backup_FileName + QStringLiteral("-*.tmp*")}, QDir::Files))
        folder.remove(name);
    QDir(FPaths.TempFolder + QStringLiteral("Backup")).removeRecursively();
}

QString TCommonDataConfig::Backup(const QString &UpgradeVersion)
{
    FBackupError.clear();
    if (TZipUtil::GetZipExePath(false).isEmpty()) {
        FBackupError = Hooks::GetVar(QStringLiteral("Error.7zip"));
        return QString();
    }
    // The guard lives until the return, so the flag is held for all of PackArchive.
    TBackupGuard guard(BackupInProgress);
    if (!guard.Owned()) {
        FBackupError = Hooks::GetVar(QStringLiteral("Error.BackupBusy"));
        return QString();
    }
    return PackArchive(UpgradeVersion);
}

// The caller must hold the in-progress flag. Returns the final name, or an empty string with the
// reason in FBackupError.
QString TCommonDataConfig::PackArchive(const QString &UpgradeVersion)
{
    FBackupError.clear();
    // Checked here as well because Backup_Auto comes in without passing through Backup.
    if (TZipUtil::GetZipExePath(false).isEmpty()) {
        FBackupError = Hooks::GetVar(QStringLiteral("Error.7zip"));
        return QString();
    }
    QDir(FPaths.TempFolder + QStringLiteral("Backup")).removeRecursively();
    // One copy serves the whole run, so a change on the settings page meanwhile cannot make the
    // name, folder and pruning disagree.
    const TDataConfigSettings options = Options();
    const QString archive =
        dataconfig::ArchiveName(options, Backup_FileName, QDateTime::currentDateTime(),
                                FPaths.ProgramVersion, UpgradeVersion);
    // The items write to ZipFileName, so it must be set before PackAll.
    ZipFileName = dataconfig::PendingArchiveName(archive);
    QString result;
    try {
        QDir().mkpath(options.Backup_Folder);
        // Items add to an existing archive, so a leftover pending file of the same name would mix
        // its old content into this one.
        QFile::remove(ZipFileName);
        if (!PackAll(!UpgradeVersion.isEmpty())) {
            FBackupError =
                Hooks::GetVarFormat(QStringLiteral("Error.BackupPack"), {CurrentProcess});
        } else if (!QFileInfo::exists(ZipFileName)) {
            // Missing files and folders count as success, so packing can succeed without ever
            // creating an archive.
            FBackupError = Hooks::GetVar(QStringLiteral("Error.BackupNothing"));
        } else {
            // The settings files inside hold scrambled passwords.
            QString reason;
            // Done before the rename, so the archive does not appear under its final name with
            // wider access. The exception is caught below and becomes the error text.
            if (!TStringsTypeHelper::MakeOwnerOnly(ZipFileName, reason))
                throw Exception(
                    Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {ZipFileName, reason}));
            std::error_code error;
            // Replaces an existing archive of that name, which QFile::rename refuses to do. Both
            // names lie in the same folder, so no data is copied.
            std::filesystem::rename(QFile::encodeName(ZipFileName).toStdString(),
                                    QFile::encodeName(archive).toStdString(), error);
            if (error)
                FBackupError =
                    Hooks::GetVarFormat(QStringLiteral("Error.BackupRename"),
                                        {archive, QString::fromStdString(error.message())});
            else
                result = archive;
        }
    } catch (const Exception &e) {
        FBackupError = e.Message();
    }
    ZipFileName = archive;
    // Old archives go only after a new one is in place, so a failed run does not cost an earlier
    // backup.
    if (!result.isEmpty() && UpgradeVersion.isEmpty() && options.Backup_DeleteOld)
        for (const QString &old : dataconfig::BackupsToPrune(
                 options.Backup_Folder, Backup_FileName, result, options.Backup_DeleteOld_Count))
            QFile::remove(old);
    // Runs after failures too, which is what removes a half-written pending archive.
    CleanUp(options.Backup_Folder);
    return result;
}

// Answers the first group with that name, or null. The group still belongs to Groups.
TConfigGroup *TCommonDataConfig::FindGroup(const QString &AName) const
{
    for (const auto &group : Groups)
        if (group->Name == AName)
            return group.get();
    return nullptr;
}

TDataConfigSettings TCommonDataConfig::Options() const
{
    const std::lock_guard lock(FOptionsLock);
    return DataConfigSettings;
}

void TCommonDataConfig::SetOptions(const TDataConfigSettings &Value)
{
    const std::lock_guard lock(FOptionsLock);
    // The edited copy may be older than the last scheduled backup; taking its time would make that
    // backup due again.
    const TDateTime lastTime = DataConfigSettings.Backup_Last_Time;
    DataConfigSettings = Value;
    DataConfigSettings.Backup_Last_Time = lastTime;
}

TDateTime TCommonDataConfig::LastBackupTime() const
{
    const std::lock_guard lock(FOptionsLock);
    return DataConfigSettings.Backup_Last_Time;
}

void TCommonDataConfig::SettingsLoad(const TIniFile32 &Ini, const QString &Section)
{
    // The groups must have been added before loading. A group without a stored value keeps its
    // current tick.
    for (const auto &group : Groups)
        group->Enable(Ini.BoolRead(Section, group->Name, group->Enabled()));
    const TDataConfigSettings defaults;
    const std::lock_guard lock(FOptionsLock);
    TDataConfigSettings &s = DataConfigSettings;
    // The key's spelling must stay the same here and in SettingsSave, or stored values are no
    // longer found.
    s.Backup_ArchiveExt =
        Ini.StringRead(Section, QStringLiteral("Backup_AcrchiveExt"), defaults.Backup_ArchiveExt);
    s.Backup_Auto = Ini.BoolRead(Section, QStringLiteral("Backup_Auto"), defaults.Backup_Auto);
    s.Backup_CreateOnExit =
        Ini.BoolRead(Section, QStringLiteral("Backup_CreateOnExit"), defaults.Backup_CreateOnExit);
    s.Backup_DeleteOld =
        Ini.BoolRead(Section, QStringLiteral("Backup_DeleteOld"), defaults.Backup_DeleteOld);
    s.Backup_DeleteOld_Count = Ini.IntegerRead(Section, QStringLiteral("Backup_DeleteOld_Count"),
                                               defaults.Backup_DeleteOld_Count);
    s.Backup_Folder = dataconfig::BackupFolderFromStored(
        Ini.StringRead(Section, QStringLiteral("Backup_Folder"), QStringLiteral("Backup\\")),
        FPaths.DataFolder);
    s.Backup_Interval =
        Ini.IntegerRead(Section, QStringLiteral("Backup_Interval"), defaults.Backup_Interval);
    s.Backup_Last_Time =
        Ini.DateTimeRead(Section, QStringLiteral("Backup_Last_Time"), defaults.Backup_Last_Time);
    s.Backup_OnePerDay =
        Ini.BoolRead(Section, QStringLiteral("Backup_OnePerDay"), defaults.Backup_OnePerDay);
    s.Backup_Time = Ini.TimeRead(Section, QStringLiteral("Backup_Time"), defaults.Backup_Time);
}

void TCommonDataConfig::SettingsSave(TIniFile32 &Ini, const QString &Section) const
{
    for (const auto &group : Groups)
        Ini.BoolWrite(Section, group->Name, group->Enabled());
    // Works on a copy, so the timer's thread does not wait for the lock while the file is written.
    const TDataConfigSettings s = Options();
    Ini.StringWrite(Section, QStringLiteral("Backup_AcrchiveExt"), s.Backup_ArchiveExt);
    Ini.BoolWrite(Section, QStringLiteral("Backup_Auto"), s.Backup_Auto);
    Ini.BoolWrite(Section, QStringLiteral("Backup_CreateOnExit"), s.Backup_CreateOnExit);
    Ini.BoolWrite(Section, QStringLiteral("Backup_DeleteOld"), s.Backup_DeleteOld);
    Ini.IntegerWrite(Section, QStringLiteral("Backup_DeleteOld_Count"), s.Backup_DeleteOld_Count);
    Ini.StringWrite(Section, QStringLiteral("Backup_Folder"),
                    dataconfig::BackupFolderToStored(s.Backup_Folder, FPaths.DataFolder));
    Ini.IntegerWrite(Section, QStringLiteral("Backup_Interval"), s.Backup_Interval);
    // Zero means no backup has been made yet, so no date is written for it.
    if (s.Backup_Last_Time != 0)
        Ini.DateTimeWrite(Section, QStringLiteral("Backup_Last_Time"), s.Backup_Last_Time);
    Ini.BoolWrite(Section, QStringLiteral("Backup_OnePerDay"), s.Backup_OnePerDay);
    Ini.TimeWrite(Section, QStringLiteral("Backup_Time"), s.Backup_Time);
}

QString TCommonDataConfig::Staging() const
{
    return FPaths.TempFolder + QStringLiteral("Backup/");
}

// Unpacks the folder, then the archives nested directly in it; a nested
// archive goes only once its content is out.
bool TCommonDataConfig::StageFolder(const QString &Archive, const QString &Entry)
{
    if (!TZipUtil::UnpackFolder(Staging(), Archive, Entry))
        return false;
    const QString folder = Staging() + Entry + QLatin1Char('/');
    // Only archives directly in the folder are opened. "a.zip" is expected to hold a folder "a",
    // which lands beside it.
    for (const QFileInfo &nested :
         QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files)) {
        if (!TZipUtil::UnpackFolder(folder, nested.absoluteFilePath(), nested.completeBaseName()))
            return false;
        QFile::remove(nested.absoluteFilePath());
    }
    return true;
}

// Merges a staged entry into the data folder: files of the same name are replaced, others there
// stay. The old file is removed first because QFile::rename does not overwrite.
void TCommonDataConfig::MoveIn(const QString &Entry)
{
    const QString from = Staging() + Entry;
    const QString to = FPaths.DataFolder + Entry;
    if (QFileInfo(from).isFile()) {
        QFile::remove(to);
        QFile::rename(from, to);
        return;
    }
    TFileFind find;
    find.FindFiles(from, QStringLiteral("*.*"), TFileFind::ToOptions(true, false));
    for (const QString &file : find.FoundFiles) {
        // Keeps the path below the entry: "a/b.txt" staged under "Fonts" ends up as
        // "Fonts/a/b.txt" in the data folder.
        const QString target =
            to + QLatin1Char('/') + TFileUtil::GetRelativePath(from + QLatin1Char('/'), file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::rename(file, target))
            QFile::copy(file, target);
    }
}

bool TCommonDataConfig::RestoreArchive(const QString &Archive, bool ResetFirst, bool AllData)
{
    FBackupError.clear();
    if (TZipUtil::GetZipExePath(false).isEmpty()) {
        FBackupError = Hooks::GetVar(QStringLiteral("Error.7zip"));
        return false;
    }
    TBackupGuard guard(BackupInProgress);
    if (!guard.Owned()) {
        FBackupError = Hooks::GetVar(QStringLiteral("Error.BackupBusy"));
        return false;
    }
    ZipFileName = Archive;
    // Leftovers of an earlier run would otherwise pass the check for found entries and be moved
    // in.
    QDir(Staging()).removeRecursively();
    QStringList entries;
    bool ok = true;
    try {
        ok = TZipUtil::UnpackFiles(Staging(), Archive, Version.Entry(*this), true);
        for (const auto &group : Groups)
            if (ok && (AllData || group->Enabled()))
                for (const auto &item : group->Items()) {
                    CurrentProcess = group->Title;
                    if (OnGroupStarted)
                        OnGroupStarted(group->Title);
                    entries << item->Entry(*this);
                    // After a failure nothing more is unpacked, though the loop goes on listing
                    // entries.
                    ok = ok && StageFolder(Archive, entries.last());
                }
    } catch (const Exception &e) {
        FBackupError = e.Message();
        ok = false;
    }
    // Only group entries count here, so an archive with nothing but "Version.ini" is refused.
    const bool anyFound = std::any_of(entries.begin(), entries.end(), [&](const QString &e) {
        return QFileInfo::exists(Staging() + e);
    });
    if (ok && !anyFound)
        FBackupError = Hooks::GetVarFormat(QStringLiteral("Error.RestoreNoConfig"), {Archive});
    else if (!ok && FBackupError.isEmpty())
        FBackupError = Hooks::GetVarFormat(QStringLiteral("Error.RestoreUnpack"), {Archive});
    if (!ok || !anyFound) {
        QDir(Staging()).removeRecursively();
        return false;
    }
    // Reached only once the staged content has passed its checks. It empties unticked groups too,
    // and these are refilled only with AllData.
    if (ResetFirst) {
        Version.Reset(*this);
        for (const auto &group : Groups)
            group->Reset(*this);
    }
    MoveIn(Version.Entry(*this));
    for (const QString &entry : entries)
        MoveIn(entry);
    QDir(Staging()).removeRecursively();
    return true;
}

// Unlike a restore with ResetFirst, this leaves unticked groups alone.
bool TCommonDataConfig::ResetConfiguration()
{
    TBackupGuard guard(BackupInProgress);
    if (!guard.Owned())
        return false;
    Version.Reset(*this);
    for (const auto &group : Groups)
        if (group->Enabled())
            group->Reset(*this);
    return true;
}

// Unpacks beside the staging folder and does not take the in-progress flag.
TCommonDataConfig::TArchiveVersion TCommonDataConfig::CheckArchiveVersion(const QString &Archive,
                                                                          QString &ArchiveVersion)
{
    ArchiveVersion.clear();
    const QString file = FPaths.TempFolder + QStringLiteral("Version.ini");
    // An old copy has to go first, so that a file found afterwards can only come from this
    // archive.
    QFile::remove(file);
    try {
        if (TZipUtil::UnpackFiles(FPaths.TempFolder, Archive, QStringLiteral("Version.ini"),
                                  false) &&
            QFileInfo::exists(file)) {
            const TIniFile32 ini(file);
            ArchiveVersion =
                ini.StringRead(QStringLiteral("Version"), QStringLiteral("Application"), QString());
        }
    } catch (const Exception &) {
        ArchiveVersion.clear();
    }
    // Noted before the file is deleted, since its presence decides between unknown and a
    // comparison.
    const bool read = QFileInfo::exists(file);
    QFile::remove(file);
    if (!read)
        return TArchiveVersion::avUnknown;
    const auto major = [](const QString &v) { return v.section(QLatin1Char('.'), 0, 0); };
    // "7.1.2" and "7.4" both give "7" and match. A file without a version gives an empty string,
    // which counts as another major version.
    return major(ArchiveVersion) == major(FPaths.ProgramVersion) ? TArchiveVersion::avSameMajor
                                                                 : TArchiveVersion::avOtherMajor;
}
