/*
 * Tests the backup configuration below the user interface: first the free functions for names,
 * folders, pruning and due times, then the busy guard, then whole backups, restores and resets on
 * a temporary data folder. The backup tests run the real 7z found on PATH and change PATH to make
 * packing fail. Backup, restore and reset share one busy mark, which has to be free again after
 * each of them, whether it worked or not. Failures come back as an empty name or false, with the
 * reason in BackupError, and must leave the data and the older archives as they were.
 */
#include "app/Class_CommonConfig.h"
#include "common/TestUtil.h"
#include "core/IniFiles32.h"
#include "core/Zip_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using testutil::WriteBytes;

namespace {

const QString Stem = QStringLiteral("Tallyvox-Backup");

// Sets just the folder; the other options keep their defaults, which several expectations rely on.
TDataConfigSettings SettingsIn(const QString &Folder)
{
    TDataConfigSettings settings;
    settings.Backup_Folder = Folder;
    return settings;
}

// Files written oldest first, their times a day apart, so that creation
// order and modification order agree.
void WriteAged(const QString &Folder, const QStringList &Names)
{
    // With seven names the first file is dated eight days back and the last two days back, so a
    // file written now is newer than them all.
    QDateTime when = QDateTime::currentDateTime().addDays(-Names.size() - 1);
    for (const QString &name : Names) {
        WriteBytes(Folder + name, "x");
        QFile file(Folder + name);
        // Setting a file time needs an open file, and ReadWrite opens it without emptying it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(when, QFileDevice::FileModificationTime);
        when = when.addDays(1);
    }
}

// Gives a day count with the time as its fraction. Day 0 is 1899-12-30, so that date at 03:00 is
// just 0.125, a pure time of day.
TDateTime Encode(int Y, int M, int D, int h, int n)
{
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(TryEncodeDate(Y, M, D, date));
    EXPECT_TRUE(TryEncodeTime(h, n, 0, 0, time));
    return date + time;
}

} // namespace

TEST(DataConfigNames, ArchiveNameFollowsOptions)
{
    const QDateTime now(QDate(2024, 2, 11), QTime(9, 5, 7));
    TDataConfigSettings settings = SettingsIn(QStringLiteral("/d/Backup/"));
    // With one archive per day the time is left out of the name, so a later backup of that day
    // gets the same name and replaces the earlier one.
    struct Case
    {
        bool OnePerDay;
        QString Ext;
        QString Expected;
    } cases[] = {
        {true, ".zip", "/d/Backup/Tallyvox-Backup-2024.02.11-v.1.5.2.zip"},
        {false, ".7z", "/d/Backup/Tallyvox-Backup-2024.02.11-09.05.07-v.1.5.2.7z"},
    };
    for (const Case &c : cases) {
        settings.Backup_OnePerDay = c.OnePerDay;
        settings.Backup_ArchiveExt = c.Ext;
        EXPECT_EQ(dataconfig::ArchiveName(settings, Stem, now, "1.5.2"), c.Expected);
    }
}

TEST(DataConfigNames, UpgradeBackupsOfOneDayGetDistinctNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime now(QDate(2024, 2, 11), QTime(9, 5, 7));
    const TDataConfigSettings settings = SettingsIn(folder);
    // The last argument is the version being upgraded from; it takes the place of the program's
    // own 1.5.2 in the name.
    const QString first = dataconfig::ArchiveName(settings, Stem, now, "1.5.2", "1.3.0");
    EXPECT_EQ(first, folder + "Tallyvox-Backup-2024.02.11-v.1.3.0-Upgrade.zip");
    // The name is checked against the disk, so the "[1]" appears only once a file with the first
    // name exists.
    WriteBytes(first, "x");
    const QString second = dataconfig::ArchiveName(settings, Stem, now, "1.5.2", "1.3.0");
    EXPECT_EQ(second, folder + "Tallyvox-Backup-2024.02.11-v.1.3.0-Upgrade[1].zip");
}

TEST(DataConfigNames, PendingNameKeepsFormatAndIsCaughtByCleanUp)
{
    // The mark goes before the extension, because 7z picks the archive format by the extension.
    const QString pending =
        dataconfig::PendingArchiveName("/b/Tallyvox-Backup-2024.02.11-v.1.5.2.7z");
    EXPECT_EQ(pending, "/b/Tallyvox-Backup-2024.02.11-v.1.5.2.tmp.7z");
    // A file left by an interrupted backup can be found by this pattern, which a finished
    // archive's name does not match.
    EXPECT_TRUE(QDir::match(Stem + "-*.tmp*", QFileInfo(pending).fileName()));
}

TEST(DataConfigFolder, StoredFolderReadsAgainstDataFolder)
{
    const QString data = "/srv/data/";
    // Empty text and a lone backslash mean the default folder, backslashes turn into slashes, a
    // relative path is joined to the data folder and an absolute one stays.
    struct Case
    {
        QString Stored, Expected;
    } cases[] = {
        {"", "/srv/data/Backup/"},         {"\\", "/srv/data/Backup/"},
        {"Backup\\", "/srv/data/Backup/"}, {"Old\\Saves", "/srv/data/Old/Saves/"},
        {"/mnt/usb/", "/mnt/usb/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dataconfig::BackupFolderFromStored(c.Stored, data), c.Expected)
            << c.Stored.toStdString();
    EXPECT_EQ(dataconfig::BackupFolderToStored("/srv/data/Old/Saves/", data), "Old/Saves/");
    // A folder outside the data folder is stored with its full path and gains the final slash.
    EXPECT_EQ(dataconfig::BackupFolderToStored("/mnt/usb", data), "/mnt/usb/");
}

TEST(DataConfigPrune, KeepsUpgradeBackupsAndTheNewestUpToTheCount)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Four of these can be pruned. The upgrade backup is spared even with a small "u", and the
    // foreign name and the .txt file are not backups of this program.
    WriteAged(folder,
              {"Tallyvox-Backup-2024.01.01-v.1.0.zip",
               "Tallyvox-Backup-2024.01.02-v.1.0-upgrade.zip",
               "Tallyvox-Backup-2024.01.03-v.1.0.7z", "Tallyvox-Backup-2024.01.04-v.1.0.zip",
               "Tallyvox-Backup-2024.01.05-v.1.0.zip", "Other-2024.01.01.zip",
               "Tallyvox-Backup-2024.01.05-v.1.0.txt"});
    const QString fresh = folder + "Tallyvox-Backup-2024.01.09-v.1.0.zip";
    WriteBytes(fresh, "x");

    // Three are kept: the fresh archive and those of 01.05 and 01.04. That leaves 01.01 and 01.03,
    // whose .7z ending counts like .zip.
    EXPECT_EQ(dataconfig::BackupsToPrune(folder, Stem, fresh, 3),
              QStringList({folder + "Tallyvox-Backup-2024.01.01-v.1.0.zip",
                           folder + "Tallyvox-Backup-2024.01.03-v.1.0.7z"}));
    // A count below one still keeps the new archive.
    EXPECT_EQ(dataconfig::BackupsToPrune(folder, Stem, fresh, 0).size(), 4);
    EXPECT_TRUE(dataconfig::BackupsToPrune(folder, Stem, fresh, 10).isEmpty());
}

TEST(DataConfigSchedule, DueAtBackupTimeIntervalDaysAfterTheLastDay)
{
    // The last backup's time of day is dropped: 10 March plus 7 days is 17 March, and the backup
    // time makes it 03:00, not 17:00.
    const TDateTime due =
        dataconfig::BackupDueTime(Encode(1899, 12, 30, 3, 0), Encode(2024, 3, 10, 17, 0), 7);
    EXPECT_DOUBLE_EQ(due, Encode(2024, 3, 17, 3, 0));
    // A never-made backup is due at once.
    EXPECT_LT(dataconfig::BackupDueTime(0, 0, 7), Encode(2000, 1, 1, 0, 0));
}

TEST(DataConfigGuard, OnlyOneHolderAtATimeAndReleasedOnLeaving)
{
    TBackupInProgress flag;
    {
        // The second guard finds the mark taken and does not own it; once both have gone the mark
        // is free.
        TBackupGuard first(flag);
        TBackupGuard second(flag);
        EXPECT_TRUE(first.Owned());
        EXPECT_FALSE(second.Owned());
    }
    EXPECT_FALSE(flag.Busy());

    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // The threads spin until all are started, so that they reach TryAcquire as close
            // together as possible.
            while (!go.load()) {
            }
            // The winner never releases the mark, so a late thread cannot win after it.
            if (flag.TryAcquire())
                ++winners;
        });
    go = true;
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(winners.load(), 1);
}

namespace {

// A configuration with two groups, one folder each. The group names double as the keys under which
// their ticks are stored. Init has to be called by the owner after construction.
class TTestConfig : public TCommonDataConfig
{
public:
    using TCommonDataConfig::TCommonDataConfig;
    void Init() override
    {
        Backup_FileName = Stem;
        AddGroup("Backup_Settings", "Settings").AddFolder(Paths().DataFolder + "Ini");
        AddGroup("Backup_Reports", "Reports").AddFolder(Paths().DataFolder + "Reports");
    }
};

// Lists an archive's entries in sorted order, so the order of packing does not matter. It asks 7z
// itself, so the check does not depend on the code under test.
QStringList ArchiveEntries(const QString &Archive)
{
    QProcess sevenZip;
    sevenZip.start("7z", {"l", "-slt", "--", Archive});
    EXPECT_TRUE(sevenZip.waitForFinished());
    QStringList entries;
    for (const QString &line : QString::fromUtf8(sevenZip.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Path = ") && line.mid(7) != Archive)
            entries << line.mid(7);
    entries.sort();
    return entries;
}

// A data folder with a version file, one settings file and one template.
class DataConfigBackup : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Data = Dir.path() + "/data/";
    QString Folder = Data + "Backup/";
    // Uses Dir and Data, so it has to stay declared after them.
    TTestConfig Config{TConfigPaths{Data, Dir.path() + "/temp/", Data + "Version.ini", "1.5.2"}};

    void SetUp() override
    {
        WriteBytes(Data + "Version.ini", "[Version]\nData=1.4.0\n");
        WriteBytes(Data + "Ini/Tallyvox.ini", "[Settings]\n");
        WriteBytes(Data + "Reports/Day.frf", "<report/>");
        Config.Init();
        Config.DataConfigSettings.Backup_Folder = Folder;
    }

    // Lists whatever lies in the backup folder, so an unfinished archive left behind would be
    // counted too. A folder that does not exist gives an empty list.
    QStringList Archives() const { return QDir(Folder).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST_F(DataConfigBackup, SameDayBackupsLeaveOneCompleteArchive)
{
    const QString first = Config.Backup();
    ASSERT_FALSE(first.isEmpty()) << Config.BackupError().toStdString();
    WriteBytes(Data + "Ini/Second.ini", "[S]\n");
    // The same day gives the same name, and the second archive replaces the first one, as the new
    // Second.ini in it shows.
    EXPECT_EQ(Config.Backup(), first);

    EXPECT_EQ(Archives(), QStringList({QFileInfo(first).fileName()}));
    // The version file is packed although it belongs to no group.
    EXPECT_EQ(ArchiveEntries(first), QStringList({"Ini/Second.ini", "Ini/Tallyvox.ini",
                                                  "Reports/Day.frf", "Version.ini"}));
    EXPECT_FALSE(Config.BackupInProgress.Busy());
    // It holds the settings files with their scrambled passwords: for its owner only.
    EXPECT_EQ(QFileInfo(first).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

TEST_F(DataConfigBackup, UpgradeBackupHoldsUntickedGroupsAndPrunesNothing)
{
    WriteBytes(Folder + "Tallyvox-Backup-2020.01.01-v.1.0.zip", "old");
    // The last group added is Backup_Reports.
    Config.Groups.back()->Enable(false);
    const QString normal = Config.Backup();
    EXPECT_FALSE(ArchiveEntries(normal).contains("Reports/Day.frf"));
    // The normal backup has pruned the archive of 2020 and is alone in the folder.
    EXPECT_EQ(Archives().size(), 1);

    // Passing a version makes this an upgrade backup: it takes in groups whatever their ticks and
    // removes no older archive, so two are left.
    const QString upgrade = Config.Backup("1.3.0");
    EXPECT_TRUE(upgrade.endsWith("-v.1.3.0-Upgrade.zip")) << upgrade.toStdString();
    EXPECT_TRUE(ArchiveEntries(upgrade).contains("Reports/Day.frf"));
    EXPECT_EQ(Archives().size(), 2);
}

TEST_F(DataConfigBackup, FailedPackingKeepsTheOldArchiveAndPrunesNothing)
{
    const QString archive = Config.Backup();
    ASSERT_FALSE(archive.isEmpty()) << Config.BackupError().toStdString();
    // With a count of 1 a successful backup would remove the older archive, so its survival shows
    // that pruning waits for success.
    Config.DataConfigSettings.Backup_DeleteOld_Count = 1;
    const QString older = Folder + "Tallyvox-Backup-2020.01.01-v.1.0.zip";
    WriteBytes(older, "older");
    const QByteArray before = testutil::ReadBytes(archive);

    // A 7z that writes half an archive, then fails.
    const QString bin = Dir.path() + "/bin";
    // The loop leaves the last argument, the archive's path, in "last". Command "a" writes a few
    // bytes there and exits with 2; other commands go on to the real 7z.
    WriteBytes(bin + "/7z", "#!/bin/sh\nfor a; do last=$a; done\n"
                            "case \"$1\" in a) printf 'PK half' > \"$last\"; exit 2;; esac\n"
                            "exec /usr/bin/7z \"$@\"\n");
    QFile::setPermissions(bin + "/7z", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's folder comes first on PATH, so it is found before the real program until the
    // end of the test.
    testutil::ScopedEnv path("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());

    EXPECT_EQ(Config.Backup(), QString());
    EXPECT_FALSE(Config.BackupError().isEmpty());
    // Packing goes to the pending name, so the archive of the same day is not touched until a new
    // one is complete.
    EXPECT_EQ(testutil::ReadBytes(archive), before);
    // The half-written file has been removed as well, or it would be listed here.
    EXPECT_EQ(Archives(),
              QStringList({"Tallyvox-Backup-2020.01.01-v.1.0.zip", QFileInfo(archive).fileName()}));
    EXPECT_FALSE(Config.BackupInProgress.Busy());
}

TEST_F(DataConfigBackup, NothingIsPackedWithout7zOrWhileBusy)
{
    {
        // Holds the busy mark as a running restore would, so Backup has to give up at once.
        TBackupGuard restore(Config.BackupInProgress);
        EXPECT_EQ(Config.Backup(), QString());
    }
    // This folder holds no 7z, so the program cannot be found.
    testutil::ScopedEnv path("PATH", Dir.path().toLocal8Bit());
    EXPECT_EQ(Config.Backup(), QString());
    EXPECT_EQ(Config.BackupError(), "Error.7zip");
    EXPECT_TRUE(Archives().isEmpty());
}

TEST_F(DataConfigBackup, OptionsReadAndWriteTheMainSettingsFile)
{
    WriteBytes(Dir.path() + "/old.ini", "[Settings]\r\nBackup_Folder=\\\r\nBackup_Reports=0\r\n"
                                        "Backup_AcrchiveExt=.7z\r\nBackup_DeleteOld_Count=3\r\n");
    {
        TIniFile32 old(Dir.path() + "/old.ini");
        Config.SettingsLoad(old, "Settings");
    }
    const TDataConfigSettings &s = Config.DataConfigSettings;
    EXPECT_EQ(s.Backup_Folder, Data + "Backup/");
    EXPECT_EQ(s.Backup_ArchiveExt, ".7z");
    EXPECT_EQ(s.Backup_DeleteOld_Count, 3);
    // The old file has no key for these two, so they keep their defaults.
    EXPECT_EQ(s.Backup_Interval, 7);
    EXPECT_TRUE(s.Backup_OnePerDay);
    EXPECT_TRUE(Config.FindGroup("Backup_Settings")->Enabled());
    EXPECT_FALSE(Config.FindGroup("Backup_Reports")->Enabled());

    Config.DataConfigSettings.Backup_Folder = Data + "Saves/Daily/";
    TIniFile32 saved(Dir.path() + "/new.ini");
    Config.SettingsSave(saved, "Settings");
    saved.SaveToFile();
    // No last time is written before the first backup.
    EXPECT_EQ(
        testutil::ReadBytes(Dir.path() + "/new.ini"),
        "\xEF\xBB\xBF[Settings]\r\n"
        "Backup_AcrchiveExt=.7z\r\nBackup_Auto=0\r\nBackup_CreateOnExit=0\r\nBackup_DeleteOld=1\r\n"
        "Backup_DeleteOld_Count=3\r\nBackup_Folder=Saves/Daily/\r\nBackup_Interval=7\r\n"
        "Backup_OnePerDay=1\r\nBackup_Reports=0\r\nBackup_Settings=1\r\nBackup_Time=00:00:00\r\n");
}

TEST_F(DataConfigBackup, ScheduledBackupRunsOnlyWhenDueAndReportsFailures)
{
    QStringList failures;
    Config.OnAutoBackupFailed = [&](const QString &Reason) { failures << Reason; };
    // A reference, so the changes below act on the configuration itself and the stamped time can
    // be read back.
    TDataConfigSettings &s = Config.DataConfigSettings;
    const TDateTime lastTime = Encode(2024, 3, 10, 17, 0);
    s.Backup_Time = Encode(1899, 12, 30, 3, 0);
    s.Backup_Last_Time = lastTime;

    // Seven days, the default interval, after 10 March, at the backup time of 03:00.
    const TDateTime due = Encode(2024, 3, 17, 3, 0);
    EXPECT_FALSE(Config.Backup_Auto(due)); // switched off
    s.Backup_Auto = true;
    // One second too early: no archive is made and the last time is left alone.
    EXPECT_FALSE(Config.Backup_Auto(due - 1.0 / 86400));
    EXPECT_TRUE(Archives().isEmpty());
    EXPECT_DOUBLE_EQ(s.Backup_Last_Time, lastTime);

    EXPECT_TRUE(Config.Backup_Auto(due));
    // The time passed in is stamped, not the clock's, so the next backup is due exactly seven days
    // later.
    EXPECT_DOUBLE_EQ(s.Backup_Last_Time, due);
    EXPECT_EQ(Archives().size(), 1);
    EXPECT_TRUE(failures.isEmpty());

    testutil::ScopedEnv path("PATH", Dir.path().toLocal8Bit());
    // A backup that was due and failed still returns true; the failure arrives through the
    // callback.
    EXPECT_TRUE(Config.Backup_Auto(due + 7));
    EXPECT_EQ(failures, QStringList({"Error.7zip"}));
    EXPECT_FALSE(Config.BackupInProgress.Busy());
}

namespace {

// Every file under Folder with its bytes, to show a failed restore changed nothing.
QMap<QString, QByteArray> Snapshot(const QString &Folder)
{
    // Keyed by full path, so two snapshots of the same folder can be compared directly.
    QMap<QString, QByteArray> files;
    QDirIterator it(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, testutil::ReadBytes(file));
    }
    return files;
}

// An archive written by Python's zipfile, which stores any entry name given.
void WriteZip(const QString &Zip, const QStringList &Entries)
{
    // Entry names are placed between single quotes in the script, so they must not contain a quote
    // or a backslash. The archive's path is passed as an argument and has no such limit.
    QString script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (const QString &entry : Entries)
        script += "z.writestr('" + entry + "','x')\n";
    QProcess python;
    python.start("python3", {"-c", script + "z.close()\n", Zip});
    ASSERT_TRUE(python.waitForFinished());
    // Stops on a failed script and shows its error, so that a missing archive is not taken for a
    // refused one.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace

TEST_F(DataConfigBackup, RestoreOverOrAfterResetOfTheConfiguration)
{
    const QString archive = Config.Backup();
    ASSERT_FALSE(archive.isEmpty()) << Config.BackupError().toStdString();
    // The archive already holds both groups. Now one file is changed, two are added and Reports is
    // unticked, so each restore below leaves its own trace.
    WriteBytes(Data + "Ini/Tallyvox.ini", "[Changed]\n");
    WriteBytes(Data + "Ini/Extra.ini", "[Extra]\n");
    WriteBytes(Data + "Reports/Extra.frf", "<extra/>");
    Config.FindGroup("Backup_Reports")->Enable(false);

    // No: the archive's files over the present ones, the rest kept.
    ASSERT_TRUE(Config.RestoreArchive(archive, false, false)) << Config.BackupError().toStdString();
    EXPECT_EQ(testutil::ReadBytes(Data + "Ini/Tallyvox.ini"), "[Settings]\n");
    EXPECT_TRUE(QFileInfo::exists(Data + "Ini/Extra.ini"));
    EXPECT_TRUE(QFileInfo::exists(Data + "Reports/Extra.frf"));

    // Yes: every group reset first, also the unticked one.
    ASSERT_TRUE(Config.RestoreArchive(archive, true, false)) << Config.BackupError().toStdString();
    EXPECT_EQ(testutil::ReadBytes(Data + "Ini/Tallyvox.ini"), "[Settings]\n");
    EXPECT_EQ(testutil::ReadBytes(Data + "Version.ini"), "[Version]\nData=1.4.0\n");
    EXPECT_FALSE(QFileInfo::exists(Data + "Ini/Extra.ini"));
    // The reset clears the unticked group too, but its files are not restored from the archive, so
    // the folder stays away.
    EXPECT_FALSE(QDir(Data + "Reports").exists());
    // The working folder under temp has to be removed after a restore.
    EXPECT_FALSE(QDir(Dir.path() + "/temp/Backup").exists());
    EXPECT_FALSE(Config.BackupInProgress.Busy());
}

TEST_F(DataConfigBackup, BrokenOrUnsafeArchivesChangeNothing)
{
    const QString corrupt = Dir.path() + "/corrupt.zip";
    WriteBytes(corrupt, "PK\x03\x04 not really an archive");
    const QString crafted = Dir.path() + "/crafted.zip";
    // Taken from the data folder, the middle entry climbs two levels from Ini and would land
    // beside the data folder as evil.ini. The good entries around it must not be restored either.
    WriteZip(crafted, {"Version.ini", "Ini/../../evil.ini", "Ini/Tallyvox.ini"});
    const QString foreign = Dir.path() + "/foreign.zip";
    // A readable archive, but with nothing that belongs to a group or the version file.
    WriteZip(foreign, {"Pictures/cat.png"});
    const QString badNested = Dir.path() + "/nested.zip";
    // The outer archive is in order here and the one inside it is broken, so the inner one has to
    // be checked before any file is replaced.
    WriteBytes(Dir.path() + "/stage/Reports/Old.zip", "PK broken");
    WriteBytes(Dir.path() + "/stage/Version.ini", "[Version]\n");
    ASSERT_TRUE(TZipUtil::PackFolder(Dir.path() + "/stage/Reports", badNested, true));

    const auto before = Snapshot(Dir.path() + "/data");
    // Each archive is also tried with a reset, which must not delete anything before the archive
    // has been found good.
    for (const QString &archive : {corrupt, crafted, foreign, badNested})
        for (bool reset : {false, true}) {
            EXPECT_FALSE(Config.RestoreArchive(archive, reset, true)) << archive.toStdString();
            EXPECT_FALSE(Config.BackupError().isEmpty());
            EXPECT_EQ(Snapshot(Dir.path() + "/data"), before) << archive.toStdString();
        }
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + "/evil.ini"));
    EXPECT_FALSE(Config.BackupInProgress.Busy());
}

TEST_F(DataConfigBackup, NestedArchivesAreUnpackedIntoTheirFolder)
{
    const QString nested = Dir.path() + "/stage/Reports/Old.zip";
    WriteBytes(Dir.path() + "/old/Old/Week.frf", "<week/>");
    ASSERT_TRUE(TZipUtil::PackFolder(Dir.path() + "/old/Old", nested, true));
    const QString archive = Dir.path() + "/with-nested.zip";
    ASSERT_TRUE(TZipUtil::PackFolder(Dir.path() + "/stage/Reports", archive, true));

    // The third argument asks for archives inside the archive to be unpacked as well; Old.zip is
    // then replaced by its contents.
    ASSERT_TRUE(Config.RestoreArchive(archive, false, true)) << Config.BackupError().toStdString();
    EXPECT_EQ(testutil::ReadBytes(Data + "Reports/Old/Week.frf"), "<week/>");
    EXPECT_FALSE(QFileInfo::exists(Data + "Reports/Old.zip"));
    // No reset was asked for, so the template that was there before stays.
    EXPECT_TRUE(QFileInfo::exists(Data + "Reports/Day.frf"));
}

TEST_F(DataConfigBackup, ArchiveVersionIsComparedByMajorNumber)
{
    using V = TCommonDataConfig::TArchiveVersion;
    // The program's version is 1.5.2, so 1.9.7 shares its major number and 2.0.0 does not. A
    // version file without an Application key counts as another major version with an empty text;
    // no version file at all is unknown.
    struct Case
    {
        QByteArray VersionIni;
        V Expected;
        QString Version;
    } cases[] = {
        {"[Version]\r\nApplication=1.9.7\r\n", V::avSameMajor, "1.9.7"},
        {"[Version]\r\nApplication=2.0.0\r\n", V::avOtherMajor, "2.0.0"},
        {"[Version]\r\nData=1.4.0\r\n", V::avOtherMajor, ""},
        {"", V::avUnknown, ""},
    };
    for (const Case &c : cases) {
        // Two cases expect the same result, so the version is added to keep their folders apart.
        const QString stage = Dir.path() + "/stage-" + QString::number(int(c.Expected)) + c.Version;
        WriteBytes(stage + "/Ini/Tallyvox.ini", "[Settings]\n");
        if (!c.VersionIni.isEmpty())
            WriteBytes(stage + "/Version.ini", c.VersionIni);
        const QString archive = stage + ".zip";
        // In the last case Version.ini does not exist, and packing still succeeds with the
        // remaining file.
        ASSERT_TRUE(TZipUtil::PackFiles(
            stage, {stage + "/Ini/Tallyvox.ini", stage + "/Version.ini"}, archive));
        QString version;
        EXPECT_EQ(Config.CheckArchiveVersion(archive, version), c.Expected)
            << c.VersionIni.constData();
        EXPECT_EQ(version, c.Version);
    }
    QString version;
    WriteBytes(Dir.path() + "/corrupt.zip", "PK?");
    // An archive that cannot be read gives the same answer as one without a version file.
    EXPECT_EQ(Config.CheckArchiveVersion(Dir.path() + "/corrupt.zip", version), V::avUnknown);
}

TEST_F(DataConfigBackup, ResetDeletesOnlyTickedGroups)
{
    Config.FindGroup("Backup_Reports")->Enable(false);
    {
        TBackupGuard busy(Config.BackupInProgress);
        // While the mark is held the reset is refused and deletes nothing; it works once the guard
        // has gone.
        EXPECT_FALSE(Config.ResetConfiguration());
        EXPECT_TRUE(QFileInfo::exists(Data + "Version.ini"));
    }
    EXPECT_TRUE(Config.ResetConfiguration());
    // The version file is deleted with the ticked group although it belongs to none.
    EXPECT_FALSE(QFileInfo::exists(Data + "Version.ini"));
    EXPECT_FALSE(QDir(Data + "Ini").exists());
    EXPECT_TRUE(QFileInfo::exists(Data + "Reports/Day.frf"));
}
