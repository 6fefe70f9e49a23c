/*
 * Checks the data upgrade from its parts to the whole: first the step list and the version rules
 * on plain values, then the rewriting of report templates, then complete starts on a temporary
 * data folder. For a start the fixture writes the version file and an old template, builds the
 * settings and data objects and points the globals Settings and Data at them. Scripted dialogs
 * stand in for the windows, so a test sets the answers beforehand and reads afterwards what was
 * offered. Results are judged mainly by the files left behind. A further start in the same test
 * needs TearDown first, because the globals point into objects the fixture owns.
 */
#include "app/Class_Data.h"
#include "app/Class_DataUpgrade.h"
#include "app/Class_Settings.h"
#include "app/Frame_DataConfig.h"
#include "app/Frame_DataConfigWidgets.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Dialog_Message.h"
#include "reports/Class_TallyvoxSettings.h"

#include "AppTestUtil.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

TEST(DataUpgradeSteps, PendingStepsRunInOrderAndBackupIsAskedOnlyForThem)
{
    // The steps write their names here, so the list shows both which ones ran and in what order.
    QStringList ran;
    TDataUpgradeProcList list;
    list.Add("1.3.0", false, [&] { ran << "1.3.0"; });
    list.Add("1.4.0", true, [&] { ran << "1.4.0"; });
    // A step without a procedure still counts for LastVersion, but Upgrade neither runs nor
    // reports it.
    list.Add("1.5.0", true, nullptr);
    EXPECT_EQ(list.LastVersion(), "1.5.0");

    QStringList debug;
    // The callback gets the version saved before the upgrade for each step, not the one reached so
    // far: the second entry is "1.2.9>1.4.0", not "1.3.0>1.4.0".
    EXPECT_TRUE(list.Upgrade(
        "1.2.9", [&](const QString &saved, const QString &step) { debug << saved + ">" + step; }));
    EXPECT_EQ(ran, QStringList({"1.3.0", "1.4.0"}));
    EXPECT_EQ(debug, QStringList({"1.2.9>1.3.0", "1.2.9>1.4.0"}));

    ran.clear();
    // Active and Upgrade differ here: with 1.4.0 saved the step 1.5.0 is still pending, so Active
    // is true, yet it has no procedure to run and Upgrade returns false.
    EXPECT_TRUE(list.Active("1.4.0"));
    EXPECT_FALSE(list.Upgrade("1.4.0"));
    EXPECT_TRUE(ran.isEmpty());

    // Only a step asking for a backup makes the backup question come.
    TDataUpgradeProcList quiet;
    quiet.Add("1.3.0", false, [] {});
    quiet.Add("1.4.0", true, [] {});
    // From 1.2.0 both steps are pending and the second wants a backup, which is enough for the
    // whole run. From 1.4.0 nothing is pending, so its request no longer counts.
    EXPECT_TRUE(quiet.Backup("1.2.0"));
    EXPECT_FALSE(quiet.Backup("1.4.0"));
    EXPECT_TRUE(quiet.Active("1.3.0"));
    EXPECT_FALSE(quiet.Active("1.4.0"));
}

// A comparison as text would put "1.2.10" before "1.2.9" and skip the step. By numbers 10 is
// greater than 9, so the step is pending.
TEST(DataUpgradeSteps, VersionsCompareNumberByNumber)
{
    TDataUpgradeProc step;
    step.Version = "1.2.10";
    EXPECT_TRUE(step.Active("1.2.9"));
    // A step is due only for data older than its own version. Equal versions mean that it has been
    // done.
    EXPECT_FALSE(step.Active("1.2.10"));
    EXPECT_FALSE(step.Active("1.3.0"));
}

TEST(DataUpgradeVersions, SavedVersionAgainstProgram)
{
    using S = TDataVersionState;
    // Current is the version the data should have, Program that of the application. An empty saved
    // version means new data. A lower one counts as older only within the same major version:
    // 1.3.0 can be upgraded, 0.9.0 cannot. 1.10.0 is unsupported because 10 is greater than 4,
    // though as text it would sort before 1.4.0.
    struct Case
    {
        QString Saved, Current, Program;
        S Expected;
    } cases[] = {
        {"", "1.4.0", "1.5.2", S::dvsNew},
        {"1.4.0", "1.4.0", "1.5.2", S::dvsEqual},
        {"1.3.0", "1.4.0", "1.5.2", S::dvsOlder},
        {"1.10.0", "1.4.0", "1.5.2", S::dvsUnsupported},
        {"0.9.0", "1.4.0", "1.5.2", S::dvsUnsupported},
        {"2.0.0", "1.4.0", "1.5.2", S::dvsUnsupported},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dataupgrade::VersionState(c.Saved, c.Current, c.Program), c.Expected)
            << c.Saved.toStdString();
}

// The higher of the two versions is stamped. Lowering 1.10.0 to 1.4.0 would make newer data look
// up to date at the next start, and the warning would not come again.
TEST(DataUpgradeVersions, StartingAnywayNeverLowersTheSavedVersion)
{
    EXPECT_EQ(dataupgrade::VersionToStamp("1.10.0", "1.4.0"), "1.10.0");
    EXPECT_EQ(dataupgrade::VersionToStamp("0.9.0", "1.4.0"), "1.4.0");
    EXPECT_EQ(dataupgrade::VersionToStamp("", "1.4.0"), "1.4.0");
}

TEST(DataUpgradeReports, OldFieldNamesBecomeTheNewOnesWithoutPartialRenames)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Day.fr3";
    // The old names overlap: "FileTime" is also the beginning of "FileTimeAirStr". Replacing the
    // short one first would give "DurationAirStr" instead of "DurationLogStr". Two old names,
    // "TimesCount" and "SpotCount", end in the same new one. The names stand in quotes inside
    // expressions and also as a plain DataField attribute, and both forms must change.
    testutil::WriteBytes(file,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                         "<TfrxReport Version=\"6.2\" ReportOptions.CreateDate=\"45000.5\" "
                         "ScriptLanguage=\"PascalScript\">\r\n"
                         "  <TfrxReportPage Name=\"Page1\">\r\n"
                         "    <TfrxMemoView Name=\"Memo1\" "
                         "Text=\"[File.&quot;FileTimeAirStr&quot;] [File.&quot;FileTime&quot;] "
                         "[List.&quot;TimesCount&quot;] [List.&quot;SpotCount&quot;] "
                         "[List.&quot;FileStopTime&quot;]\"/>\r\n"
                         "    <TfrxMemoView Name=\"Memo2\" DataField=\"FileTitle\"/>\r\n"
                         "  </TfrxReportPage>\r\n"
                         "</TfrxReport>\r\n");
    // The upgrade takes the folder and finds the template in it by itself.
    dataupgrade::UpgradeReports_1_3_0(dir.path());
    const QByteArray after = testutil::ReadBytes(file);
    EXPECT_TRUE(after.contains("[File.&quot;DurationLogStr&quot;] [File.&quot;Duration&quot;] "
                               "[List.&quot;SpotsCount&quot;] [List.&quot;SpotsCount&quot;] "
                               "[List.&quot;FileStopDateTime&quot;]"))
        << after.constData();
    EXPECT_TRUE(after.contains("DataField=\"Title\"")) << after.constData();
    // The creation date attribute is gone from the rewritten template, while the file put in had
    // one.
    EXPECT_FALSE(after.contains("CreateDate")) << after.constData();
}

// ---- the upgrade at start ------------------------------------------------------------

namespace {

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;
using A = TUpgradeAnswer;

// Answers the questions from a script and remembers what was offered.
class TScriptedDialogs : public IDataUpgradeDialogs
{
public:
    // Answers still to be given, taken from the front, one per question.
    QList<A> Script;
    bool RestoreCompletes = false;
    // One entry per question, with the answers in the order offered. An empty list therefore
    // proves that nothing was asked.
    QList<QList<A>> Offered;
    QStringList Texts;
    QStringList Done, Failed;
    int Restores = 0;

    A Ask(const QString &Text, const QList<A> &Answers) override
    {
        Texts << Text;
        Offered << Answers;
        // A used-up script answers like a question window closed without a choice, so an
        // unexpected question does not stop the test with an error but shows up in Offered.
        return Script.isEmpty() ? A::uaNone : Script.takeFirst();
    }
    // Makes a real backup through the configuration. The empty path of a failed one is passed on
    // to the upgrade, which then has to close instead of changing data without an archive.
    QString Backup(TCommonDataConfig &Config, const QString &UpgradeVersion) override
    {
        const QString Archive = Config.Backup(UpgradeVersion);
        if (Archive.isEmpty())
            Failed << Config.BackupError();
        else
            Done << Archive;
        return Archive;
    }
    // Restores nothing and leaves the files alone. It counts the call and reports the outcome the
    // test has set.
    bool RestoreBackup(TCommonDataConfig &) override
    {
        ++Restores;
        return RestoreCompletes;
    }
};

// A template whose old field name shows whether the templates were upgraded.
const QByteArray OldTemplate = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                               "<TfrxReport Version=\"6.2\">\r\n"
                               "  <TfrxMemoView Name=\"Memo1\" DataField=\"FileTitle\"/>\r\n"
                               "</TfrxReport>\r\n";

// The settings and data objects of a start on a temporary data folder.
class DataUpgradeStart : public ::testing::Test
{
protected:
    // Declared before the members that work in the folder: members are destroyed in reverse order,
    // so the folder outlives the settings and data objects.
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    std::unique_ptr<TSettings> OwnSettings;
    std::unique_ptr<TData> OwnData;
    TScriptedDialogs Dialogs;

    // Saved: the data version in "Version.ini"; none without one.
    void Start(const char *Saved)
    {
        // With a null version an existing file is left alone, so a second start can read what the
        // upgrade before it has stamped.
        if (Saved)
            WriteBytes(DataFolder + "Version.ini",
                       QByteArray("[Version]\r\nApplication=1.0.0\r\nData=") + Saved + "\r\n");
        // The template is written in its old form at each start, so a new field name in it can
        // only come from the upgrade of this start.
        WriteBytes(DataFolder + "Reports/Day.fr3", OldTemplate);
        OwnSettings = std::make_unique<TSettings>(QStringList{"/Data=" + DataFolder});
        Settings = OwnSettings.get();
        OwnData = std::make_unique<TData>();
        // Data must be set before Initialize, whose last step registers the lists in the data
        // object.
        Data = OwnData.get();
        OwnSettings->Initialize("Tallyvox Pro");
    }

    QString SavedDataVersion() const
    {
        return TIniFile32::StringRead(DataFolder + "Version.ini", "Version", "Data", QString());
    }
    bool TemplatesUpgraded() const
    {
        // The quote before the name matters: the old template contains DataField="FileTitle",
        // where a search for Title alone would succeed too.
        return ReadBytes(DataFolder + "Reports/Day.fr3").contains("DataField=\"Title\"");
    }
    // In the table test below nothing else stores a report setting, so the existence of this file
    // shows that the step for 1.4.0 ran.
    QString ReportSettingsFile() const { return DataFolder + "Ini/TallyvoxSettings.ini"; }

    // Also called by the tests between two starts, and before the first one, when there are no
    // settings yet. Calling it twice does no harm.
    void TearDown() override
    {
        Data = nullptr;
        OwnData.reset();
        if (OwnSettings) {
            // Set before the settings object is destroyed, so that it does not save into the data
            // folder, which a second start may still read.
            OwnSettings->IsExitWithoutSaving = true;
            // A restore's restart request would start the test program again.
            OwnSettings->RestartMode = TRestartMode::rmNone;
        }
        OwnSettings.reset();
        Settings = nullptr;
    }
};

} // namespace

TEST_F(DataUpgradeStart, QuestionsAnswersAndTheVersionLeftBehind)
{
    // Both lists assume a configuration. Without one the answer that needs it, restoring or
    // creating a backup, is not offered, as the cases with WithConfig false show.
    const QList<A> Unsupported{A::uaRestoreBackup, A::uaStartAnyway, A::uaCloseApplication};
    const QList<A> BackupFirst{A::uaCreateBackup, A::uaSkipBackup, A::uaCloseApplication};
    struct TCase
    {
        const char *Name;
        // Null stands for a data folder without a version file.
        const char *Saved;
        bool WithConfig;
        QList<A> Script;
        bool RestoreCompletes;
        QList<QList<A>> Offered;
        bool Closes;
        QString VersionAfter;
        // TemplatesRan stands for the step 1.3.0, ReportSettingRan for 1.4.0. From 1.2.9 both run,
        // from 1.3.0 only the second. Data of an unsupported version get neither, even 0.9.0,
        // which is older than both steps but is still stamped 1.4.0 on starting anyway.
        bool TemplatesRan, ReportSettingRan;
    } Cases[] = {
        {"new data folder", nullptr, true, {}, false, {}, false, "1.4.0", false, false},
        {"up to date", "1.4.0", true, {}, false, {}, false, "1.4.0", false, false},
        {"1.3.0: only 1.4.0 runs",
         "1.3.0",
         true,
         {A::uaSkipBackup},
         false,
         {BackupFirst},
         false,
         "1.4.0",
         false,
         true},
        {"1.2.9 without a configuration",
         "1.2.9",
         false,
         {A::uaSkipBackup},
         false,
         {{A::uaSkipBackup, A::uaCloseApplication}},
         false,
         "1.4.0",
         true,
         true},
        {"close at the backup question",
         "1.3.0",
         true,
         {A::uaCloseApplication},
         false,
         {BackupFirst},
         true,
         "1.3.0",
         false,
         false},
        {"backup question closed",
         "1.3.0",
         true,
         {A::uaNone},
         false,
         {BackupFirst},
         true,
         "1.3.0",
         false,
         false},
        {"newer data, start anyway",
         "1.10.0",
         true,
         {A::uaStartAnyway},
         false,
         {Unsupported},
         false,
         "1.10.0",
         false,
         false},
        {"older than the major version, start anyway",
         "0.9.0",
         true,
         {A::uaStartAnyway},
         false,
         {Unsupported},
         false,
         "1.4.0",
         false,
         false},
        {"older than the major version, no configuration",
         "0.9.0",
         false,
         {A::uaStartAnyway},
         false,
         {{A::uaStartAnyway, A::uaCloseApplication}},
         false,
         "1.4.0",
         false,
         false},
        {"newer data, closed",
         "2.0.0",
         true,
         {A::uaNone},
         false,
         {Unsupported},
         true,
         "2.0.0",
         false,
         false},
        {"newer data, restore cancelled",
         "1.10.0",
         true,
         {A::uaRestoreBackup},
         false,
         {Unsupported},
         true,
         "1.10.0",
         false,
         false},
        {"newer data, restored",
         "1.10.0",
         true,
         {A::uaRestoreBackup},
         true,
         {Unsupported},
         false,
         "1.10.0",
         false,
         false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A case that closed leaves its objects alive, so they go first. Then the folder is
        // emptied, or the version and report setting of the case before would be taken for results
        // of this one.
        TearDown();
        QDir(DataFolder).removeRecursively();
        Start(Case.Saved);
        Dialogs = TScriptedDialogs();
        Dialogs.Script = Case.Script;
        Dialogs.RestoreCompletes = Case.RestoreCompletes;
        // Made after Start, because it is built from the settings object of this case.
        const std::unique_ptr<TDataConfig> Config = TDataConfig::FromSettings(*Settings);
        bool Closed = false;
        {
            TDataUpgrade Upgrade(*Settings, *Data, Dialogs);
            try {
                // False lets the backup question come. A null configuration stands for a start
                // without one.
                Upgrade.Upgrade(false, Case.WithConfig ? Config.get() : nullptr);
            } catch (const EDataUpgradeClose &) {
                // Closing the program is reported by this exception, not by the return value, so
                // the start cannot go on by ignoring a result.
                Closed = true;
            }
        }
        EXPECT_EQ(Dialogs.Offered, Case.Offered);
        EXPECT_EQ(Closed, Case.Closes);
        // Closing leaves everything as it was read, also on the way out.
        EXPECT_EQ(Settings->IsExitWithoutSaving, Case.Closes);
        // Read from the file, not from memory, since the next start has nothing else to go by.
        EXPECT_EQ(SavedDataVersion(), Case.VersionAfter);
        EXPECT_EQ(TemplatesUpgraded(), Case.TemplatesRan);
        EXPECT_EQ(QFileInfo::exists(ReportSettingsFile()), Case.ReportSettingRan);
        EXPECT_EQ(Dialogs.Restores, Case.Script.contains(A::uaRestoreBackup) ? 1 : 0);
        if (Case.Closes)
            continue;
        // The next start asks nothing, except about a newer program's data.
        TearDown();
        // Keeps the version file the first start left and puts the old template back.
        Start(nullptr);
        Dialogs = TScriptedDialogs();
        // Used up only if a question comes. Without it an expected warning would be answered with
        // uaNone and close the program.
        Dialogs.Script = {A::uaStartAnyway};
        TDataUpgrade Again(*Settings, *Data, Dialogs);
        EXPECT_NO_THROW(Again.Upgrade(false, nullptr));
        // Data left at 1.4.0 are up to date and raise no question. Those left at 1.10.0 bring the
        // warning again, also after the scripted restore, which changed no file.
        EXPECT_EQ(Dialogs.Offered.size(), Case.VersionAfter == "1.4.0" ? 0 : 1);
        TearDown();
    }
}

TEST_F(DataUpgradeStart, TheUpgradeBackupComesFirstAndWithoutItNothingChanges)
{
    Start("1.3.0");
    const std::unique_ptr<TDataConfig> Config = TDataConfig::FromSettings(*Settings);
    Dialogs.Script = {A::uaCreateBackup};
    {
        TDataUpgrade Upgrade(*Settings, *Data, Dialogs);
        EXPECT_TRUE(Upgrade.Upgrade(false, Config.get()));
    }
    ASSERT_EQ(Dialogs.Done.size(), 1);
    // The archive carries the version of the data in it, 1.3.0, not the 1.4.0 they are upgraded
    // to.
    EXPECT_TRUE(QFileInfo(Dialogs.Done.first()).fileName().endsWith("-v.1.3.0-Upgrade.zip"))
        << Dialogs.Done.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(Dialogs.Done.first()));
    EXPECT_EQ(SavedDataVersion(), "1.4.0");

    // Without 7-Zip no archive results: the program closes and the data stay old.
    TearDown();
    QDir(DataFolder).removeRecursively();
    Start("1.3.0");
    const std::unique_ptr<TDataConfig> NoZip = TDataConfig::FromSettings(*Settings);
    Dialogs = TScriptedDialogs();
    Dialogs.Script = {A::uaCreateBackup};
    // Points the program search at a folder that does not exist, so 7-Zip is not found. It must be
    // in place before the upgrade starts its backup.
    testutil::ScopedEnv Path("PATH", Home.Path("nowhere").toLocal8Bit());
    TDataUpgrade Upgrade(*Settings, *Data, Dialogs);
    EXPECT_THROW(Upgrade.Upgrade(false, NoZip.get()), EDataUpgradeClose);
    EXPECT_EQ(Dialogs.Failed, QStringList{Hooks::GetVar("Error.7zip")});
    // The version is stamped only after a successful backup, so the next start finds the same step
    // pending and asks again.
    EXPECT_EQ(SavedDataVersion(), "1.3.0");
    EXPECT_FALSE(QFileInfo::exists(ReportSettingsFile()));
}

TEST_F(DataUpgradeStart, SkippingTheBackupAsksNothing)
{
    Start("1.2.0");
    TDataUpgrade Upgrade(*Settings, *Data, Dialogs);
    // True suppresses the backup question, although the pending step 1.4.0 asks for a backup. Both
    // steps still run.
    EXPECT_TRUE(Upgrade.Upgrade(true, nullptr));
    EXPECT_TRUE(Dialogs.Offered.isEmpty());
    EXPECT_TRUE(TemplatesUpgraded());
    EXPECT_EQ(SavedDataVersion(), "1.4.0");
}

// The old main window kept its one report setting in the main settings file.
const QByteArray OldMainSettings = "[ReportSettings]\r\n"
                                   "Check_Files.Checked=True\r\n"
                                   "Check_Ads.Checked=False\r\n"
                                   "Check_Music.Checked=True\r\n"
                                   "Check_News.Checked=True\r\n"
                                   "Check_InactivePlaylists.Checked=True\r\n"
                                   "Check_Include.Checked=True\r\n"
                                   "Memo_Include.Lines=Jingle*\\nSpot \\\\ 1\\n\r\n"
                                   "Check_Exclude.Checked=False\r\n"
                                   "Memo_Exclude.Lines=Test\r\n"
                                   "Group_ReportType.ItemIndex=1\r\n"
                                   "Check_StartTime.Checked=True\r\n"
                                   "Check_Stat_UseFullPath.Checked=True\r\n"
                                   "Edit_StartDate.Date=01.02.2024\r\n"
                                   "Edit_StartTime.Time=06:30:00\r\n"
                                   "Edit_StopDate.Date=03.02.2024\r\n"
                                   "Group_ReportSource.ItemIndex=7\r\n";

TEST_F(DataUpgradeStart, TheOldMainWindowsReportSettingBecomesAStoredOne)
{
    WriteBytes(DataFolder + "Ini/Tallyvox.ini", OldMainSettings);
    // A setting stored already stays.
    WriteBytes(ReportSettingsFile(), "[ReportSettings]\r\nTitle=Kept\r\n");
    // Both files are written before the start, so that the upgrade finds the old setting as well
    // as the one already stored.
    Start("1.3.0");
    Dialogs.Script = {A::uaSkipBackup};
    {
        TDataUpgrade Upgrade(*Settings, *Data, Dialogs);
        EXPECT_TRUE(Upgrade.Upgrade(false, nullptr));
    }
    // Sources are found anew by the full load.
    EXPECT_EQ(Data->RepSourceList()->Count(), 0);

    // Read back from the file it was saved to.
    TTallyvoxSettingsList &Stored = *Data->RepSettingsList();
    // Emptying the list first makes the count below depend on the file alone and not on what the
    // upgrade left in memory.
    Stored.Clear();
    Data->Load(TDataType::dtTallyvoxSettings);
    ASSERT_EQ(Stored.Count(), 2);
    // The setting taken over is added behind the stored one, so the order in the file is kept.
    EXPECT_EQ(Stored.Items(0)->Title, "Kept");
    const TTallyvoxSettings &S = *Stored.Items(1);
    EXPECT_EQ(S.Title, Hooks::GetVar("TallyvoxSettings"));
    // Files, music and news are checked in the old file, ads are not, so three types remain.
    EXPECT_EQ(S.PlayTypes,
              TPlayTypeSet({TPlayType::ptFile, TPlayType::ptMusic, TPlayType::ptNews}));
    EXPECT_TRUE(S.InactivePlaylists);
    EXPECT_TRUE(S.UseInclude);
    // A backslash followed by n divides the lines in the file, and the one at the end adds no
    // empty entry. The double backslash in the second line stays double.
    EXPECT_EQ(S.Include, QStringList({"Jingle*", "Spot \\\\ 1"}));
    EXPECT_FALSE(S.UseExclude);
    // The text is taken over even though its check box is off, so nothing the user typed is lost.
    EXPECT_EQ(S.Exclude, QStringList({"Test"}));
    EXPECT_EQ(S.ReportType, TReportType::rtStatistic);
    EXPECT_TRUE(S.UseStartTime);
    EXPECT_TRUE(S.UseStatFullPath);
    // The old file has no entry for the stop time, and a missing check box counts as off.
    EXPECT_FALSE(S.UseStopTime);
    // Dates are read day first and held as days since 30 December 1899. 1 February 2024 is day
    // 45323, and the stop date two days later is 45325. Times are fractions of a day: 06:30 is 6.5
    // / 24, about 0.27.
    EXPECT_DOUBLE_EQ(S.StartDate, 45323); // 01.02.2024
    EXPECT_NEAR(S.StartTime, 6.5 / 24, 1e-9);
    EXPECT_DOUBLE_EQ(S.StopDate, 45325);
    EXPECT_DOUBLE_EQ(S.StopTime, 0); // missing: 0, not the new item's default
    // Only the two user folders are found here; index 7 names the last of them.
    EXPECT_EQ(S.SourceType, TTallyvoxSourceType::tsFolderPlaylist);
    EXPECT_EQ(S.SourceFolder, "");
}

TEST(DataUpgradeReportSetting, SourceIndexIsBroughtIntoTheListsRange)
{
    QTemporaryDir Dir;
    TTallyvoxSourceList Sources(true);
    Sources.Add(TTallyvoxSourceType::tsFolderHistory, 0, Dir.path() + "/logs/", QString());
    Sources.Add(TTallyvoxSourceType::tsFolderPlaylist, 0, Dir.path() + "/lists/", QString());
    struct TCase
    {
        // With two sources the valid indexes are 0 and 1. 7 is lowered to 1 and -3 raised to 0,
        // while an empty value counts as 0. A stored index can thus not reach outside the list.
        QByteArray Index;
        TTallyvoxSourceType Type;
        QString Folder;
    } Cases[] = {
        {"1", TTallyvoxSourceType::tsFolderPlaylist, Dir.path() + "/lists/"},
        {"7", TTallyvoxSourceType::tsFolderPlaylist, Dir.path() + "/lists/"},
        {"-3", TTallyvoxSourceType::tsFolderHistory, Dir.path() + "/logs/"},
        {"", TTallyvoxSourceType::tsFolderHistory, Dir.path() + "/logs/"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Index.constData());
        WriteBytes(Dir.path() + "/Main.ini",
                   "[ReportSettings]\r\nGroup_ReportSource.ItemIndex=" + Case.Index + "\r\n");
        const TIniFile32 Ini(Dir.path() + "/Main.ini");
        // A new item for each case, so that no value of the case before can pass for a result.
        TTallyvoxSettings Setting;
        dataupgrade::ReportSettingFromMain(Ini, Sources, Setting);
        EXPECT_EQ(Setting.SourceType, Case.Type);
        EXPECT_EQ(Setting.SourceFolder, Case.Folder);
        // Every flag of a file without them is off.
        EXPECT_TRUE(Setting.PlayTypes.IsEmpty());
        EXPECT_DOUBLE_EQ(Setting.StartDate, 0);
    }
}

TEST_F(DataUpgradeStart, RestoringFromTheWarningIsTheConfigurationPagesRestore)
{
    const QByteArray Main = "[Settings]\r\nBackup_OnePerDay=False\r\n";
    WriteBytes(DataFolder + "Ini/Tallyvox.ini", Main);
    Start("1.10.0");
    // The page takes over the configuration object. The window dialogs recognise the page by it,
    // so the calls below have to pass Page.DataConfig() itself.
    TFrameDataConfig Page(nullptr, TDataConfig::FromSettings(*Settings));
    const QString Archive = Page.DataConfig().Backup();
    ASSERT_FALSE(Archive.isEmpty()) << Page.DataConfig().BackupError().toStdString();
    // Changes the file after the backup, so that only a real restore can bring back the bytes of
    // Main.
    WriteBytes(DataFolder + "Ini/Tallyvox.ini", "[Settings]\r\nChanged=1\r\n");
    const std::unique_ptr<IDataUpgradeDialogs> Window = NewDataUpgradeWindowDialogs();

    // Another configuration object than the page's restores nothing.
    const std::unique_ptr<TDataConfig> Other = TDataConfig::FromSettings(*Settings);
    EXPECT_FALSE(Window->RestoreBackup(*Other));

    // The archive, then "No" (restore over the present files).
    apptest::OnModal<QFileDialog>([&](QFileDialog &Dialog) {
        // Set up while the file dialog is still open, because the question follows as soon as that
        // dialog is accepted and would otherwise wait for an answer. Button 1 is "No".
        apptest::OnModal<TDialogMessage>(
            [&](TDialogMessage &Box) { Box.ButtonList().at(1)->click(); });
        Dialog.selectFile(Archive);
        // Called by name through the meta-object system, since accept is protected in QFileDialog.
        QMetaObject::invokeMethod(&Dialog, "accept");
    });
    EXPECT_TRUE(Window->RestoreBackup(Page.DataConfig()));
    EXPECT_EQ(ReadBytes(DataFolder + "Ini/Tallyvox.ini"), Main);
    EXPECT_EQ(Settings->RestartMode, TRestartMode::rmApplication);
    // The settings in memory are older than the restored file, and saving them on the way out
    // would overwrite it. The restart then reads the restored one.
    EXPECT_TRUE(Settings->IsExitWithoutSaving);
}

TEST_F(DataUpgradeStart, TheUpgradeBackupIsThePagesWithItsResultMessage)
{
    Start("1.3.0");
    TFrameDataConfig Page(nullptr, TDataConfig::FromSettings(*Settings));
    const std::unique_ptr<IDataUpgradeDialogs> Window = NewDataUpgradeWindowDialogs();
    QString Message;
    // Set up before the backup, which shows its result in a modal box and would not return until
    // someone closed it.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Message = apptest::MessageText(Box);
        Box.ButtonList().last()->click();
    });
    // The version is passed in directly and goes into the archive name. No upgrade runs in this
    // test.
    const QString Archive = Window->Backup(Page.DataConfig(), "1.3.0");
    EXPECT_TRUE(Archive.endsWith("-v.1.3.0-Upgrade.zip")) << Archive.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Archive));
    EXPECT_EQ(Message,
              Hooks::GetVarFormat("Config_Backup_Done", {QDir::toNativeSeparators(Archive)}));
}
