/*
 * Drives the Configuration page of the settings window against a temporary data folder: options,
 * cron buttons, backup, restore, reset, the exit backup and the timer. A test builds a page from
 * the settings object, works its controls or calls its methods, and then looks at the files, the
 * stored settings and the restart mode. Message boxes are modal, so their answers have to be
 * queued with Answer before the call that shows them; the texts they showed gather in Texts.
 * Controls reach the page's configuration through SettingsApply and the settings file through
 * SettingsSave.
 */
#include "app/Class_Data.h"
#include "app/Form_SettingsWidgets.h"
#include "app/Frame_DataConfig.h"
#include "app/Frame_DataConfigWidgets.h"
#include "core/ThreadTimer.h"
#include "core/Thread_Functions.h"
#include "framework/GridPanel.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVSpin.h"
#include "framework/OVTimeEdit.h"

#include "DataConfigPageFixture.h"
#include "FakeCrontab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using apptest::Answer;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

class DataConfigPage : public apptest::TDataConfigPageTest
{
protected:
    // The page has no parent and belongs to the caller. Its configuration is taken from the
    // settings object at this moment, so tests set up Own first. Destroying the page can make an
    // exit backup.
    std::unique_ptr<TFrameDataConfig> NewPage()
    {
        return std::make_unique<TFrameDataConfig>(nullptr, TDataConfig::FromSettings(*Own));
    }
    // Looks the box up by its object name, which is also the group's key in the settings file. Ask
    // again after SettingsApply instead of keeping the pointer, because applying rebuilds the
    // boxes. The result is null if no box has that name.
    QCheckBox *GroupBox(TFrameDataConfig &Page, const char *Name)
    {
        return Page.GridPanel_Backup_Data->findChild<QCheckBox *>(Name);
    }
    // Shared with the queued answers, which append the text of each box they close.
    std::shared_ptr<QStringList> Texts = std::make_shared<QStringList>();
};

} // namespace

TEST_F(DataConfigPage, ControlsShowTheStoredOptionsAndGiveThemBack)
{
    // The folder is stored as a lone backslash, which stands for the default one, and
    // Backup_Settings is left out to show that a missing group key reads as ticked.
    Main().LoadFromString("[Settings]\r\nBackup_AcrchiveExt=.7z\r\nBackup_Folder=\\\r\n"
                          "Backup_Reports=0\r\nBackup_Interval=400\r\nBackup_Time=03:00:00\r\n"
                          "Backup_DeleteOld_Count=3\r\nBackup_Auto=1\r\n");
    auto Page = NewPage();
    // The keys are found although the text above has a plain [Settings] section and the name given
    // here carries a prefix.
    Page->SettingsLoad(Main(), "Tallyvox.Settings");
    EXPECT_TRUE(Page->Radio_Backup_7Zip->isChecked());
    EXPECT_EQ(Page->Edit_BackupFolder->Text(), "Backup/");
    EXPECT_TRUE(GroupBox(*Page, "Backup_Settings")->isChecked());
    EXPECT_FALSE(GroupBox(*Page, "Backup_Reports")->isChecked());
    // The page keeps 400 as stored; the cut to 365 is made when a cron line is built.
    EXPECT_EQ(Page->Edit_Backup_Interval->ValueInt(), 400);
    EXPECT_EQ(Page->Edit_Backup_DeleteOld_Count->ValueInt(), 3);
    EXPECT_TRUE(Page->Check_Backup_Auto->isChecked());
    // Times are fractions of a day, so 03:00 is 0.125; the tolerance is about a tenth of a second.
    EXPECT_NEAR(Page->Edit_Backup_Time->Time(), 3.0 / 24, 1e-6);

    // Ticks survive the rebuild of the groups that applying makes.
    GroupBox(*Page, "Backup_Settings")->setChecked(false);
    GroupBox(*Page, "Backup_Reports")->setChecked(true);
    // Typed without a final slash. Applying adds the slash and keeps the full path; saving then
    // strips the data folder, which leaves "Saves/Daily/".
    Page->Edit_BackupFolder->SetText(Data + "Saves/Daily");
    Page->Radio_Backup_Zip->setChecked(true);
    Page->SettingsApply();
    EXPECT_FALSE(GroupBox(*Page, "Backup_Settings")->isChecked());
    EXPECT_TRUE(GroupBox(*Page, "Backup_Reports")->isChecked());
    EXPECT_FALSE(Page->DataConfig().FindGroup("Backup_Settings")->Enabled());
    EXPECT_EQ(Page->DataConfig().Options().Backup_Folder, Data + "Saves/Daily/");

    Page->SettingsSave(Main(), "Tallyvox.Settings");
    EXPECT_EQ(Main().StringRead("Settings", "Backup_Folder", ""), "Saves/Daily/");
    EXPECT_EQ(Main().StringRead("Settings", "Backup_AcrchiveExt", ""), ".zip");
    // The default is true, so a key that was not written would fail here.
    EXPECT_FALSE(Main().BoolRead("Settings", "Backup_Settings", true));

    // Only ".7z" selects 7-Zip.
    for (const char *Ext : {".zip", ".7Z", ".rar", ""}) {
        Main().StringWrite("Settings", "Backup_AcrchiveExt", Ext);
        Page->SettingsLoad(Main(), "Settings");
        EXPECT_TRUE(Page->Radio_Backup_Zip->isChecked()) << Ext;
    }
}

TEST_F(DataConfigPage, FolderDialogGetsTheFullPathAndTheEditKeepsItRelative)
{
    auto Page = NewPage();
    // The two handlers are called directly, so no folder dialog opens.
    TOVPathEdit &Edit = *Page->Edit_BackupFolder;
    bool Go = true;
    // A relative path is joined to the data folder, an empty one becomes the default Backup
    // folder, and an absolute one stays. The dialog gets each without its final slash.
    const struct
    {
        QString Shown, ForDialog;
    } Before[] = {{"Saves/", Data + "Saves"}, {"", Data + "Backup"}, {"/srv/b/", "/srv/b"}};
    for (const auto &Case : Before) {
        QString Text = Case.Shown;
        Edit.OnBeforeDialog(&Edit, Text, Go);
        EXPECT_EQ(Text, Case.ForDialog) << Case.Shown.toStdString();
    }
    // The way back: a folder inside the data folder is shown relative to it, one outside stays
    // absolute, and both end in a slash.
    const struct
    {
        QString Chosen, Shown;
    } After[] = {{Data + "Other", "Other/"}, {Data + "a/b/", "a/b/"}, {"/srv/b", "/srv/b/"}};
    for (const auto &Case : After) {
        QString Text = Case.Chosen;
        Edit.OnAfterDialog(&Edit, Text, Go);
        EXPECT_EQ(Text, Case.Shown) << Case.Chosen.toStdString();
    }
}

TEST_F(DataConfigPage, CronButtonsWriteShowAndDeleteOnlyThisTask)
{
    apptest::TFakeCrontab Fake;
    Fake.Install();
    // The profile becomes the part in brackets of the task name, so it is set before the page is
    // made.
    Own->ProfileID = "Night Desk";
    const QByteArray Foreign = "MAILTO=\"\"\n"
                               "0 1 * * * other # Another Program  Backup\n";
    WriteBytes(Fake.Table, Foreign);
    auto Page = NewPage();
    EXPECT_EQ(Page->TaskName(), "Tallyvox Pro  Backup (Night Desk)");
    Page->Edit_Backup_Interval->SetValueInt(400);
    // 3/24 + 5/1440 of a day is 03:05, which cron writes as "5 3".
    Page->Edit_Backup_Time->SetTime(3.0 / 24 + 5.0 / 1440);

    Answer({mrOk}, Texts);
    Page->SynchCreate();
    const QList<QByteArray> Lines = ReadBytes(Fake.Table).split('\n');
    // Two foreign lines, the new line and the empty piece after the last line feed make four, so
    // the new line is at index 2.
    ASSERT_EQ(Lines.size(), 4);
    const QByteArray Line = Lines.at(2);
    EXPECT_TRUE(Line.startsWith("5 3 * * * [ ")) << Line.constData();
    EXPECT_TRUE(Line.contains("\\% 365 ))")) << Line.constData();
    // The data folder goes into the command without its final slash.
    EXPECT_TRUE(Line.contains("'/Data=" + Data.chopped(1).toUtf8() + "' '/Backup'"))
        << Line.constData();
    EXPECT_TRUE(Line.endsWith(" # Tallyvox Pro  Backup (Night Desk)")) << Line.constData();
    // The fake prints nothing: the line written is shown instead.
    EXPECT_EQ(*Texts, QStringList{QString::fromUtf8(Line)});

    Answer({mrOk}, Texts);
    Page->SynchShow();
    EXPECT_EQ(Texts->last(), QString::fromUtf8(Line));

    Answer({mrOk}, Texts);
    // The box shows the line that was removed, and the foreign lines are left byte for byte.
    Page->SynchDelete();
    EXPECT_EQ(ReadBytes(Fake.Table), Foreign);
    EXPECT_EQ(Texts->last(), QString::fromUtf8(Line));

    Answer({mrOk}, Texts);
    Page->SynchShow();
    EXPECT_EQ(Texts->last(), "Info_CronTaskNone");

    // The box starts with the page's own error text and continues with what crontab reported.
    Fake.Break("crontab: permission denied");
    Answer({mrOk}, Texts);
    Page->SynchCreate();
    EXPECT_TRUE(Texts->last().startsWith("Error.CronTask\n")) << Texts->last().toStdString();
    EXPECT_TRUE(Texts->last().contains("permission denied"));
}

TEST_F(DataConfigPage, BackupNowSaysWhereTheArchiveIsOrWhyThereIsNone)
{
    auto Page = NewPage();
    Answer({mrOk}, Texts);
    const QString Archive = Page->Backup(Page.get(), true, true);
    ASSERT_FALSE(Archive.isEmpty());
    EXPECT_EQ(Archives(), QStringList{QFileInfo(Archive).fileName()});
    EXPECT_EQ(*Texts, QStringList{"Config_Backup_Done"});

    // Both group folders and the version file go, because the version file alone would still be
    // something to pack.
    QDir(Data + "Ini").removeRecursively();
    QDir(Data + "Reports").removeRecursively();
    QFile::remove(Data + "Version.ini");
    Answer({mrOk}, Texts);
    EXPECT_EQ(Page->Backup(Page.get(), false, true), QString());
    EXPECT_EQ(Texts->last(), "Config_Backup_NoData\nError.BackupNothing");
    EXPECT_EQ(Archives().size(), 1);

    // With PATH pointing at a folder that does not exist, 7z cannot be found. The data is still
    // gone too, so the error shows that the tool is looked for before the files.
    const testutil::ScopedEnv Path("PATH", Folder.filePath("nowhere").toLocal8Bit());
    Answer({mrOk}, Texts);
    EXPECT_EQ(Page->Backup(Page.get(), true, true), QString());
    EXPECT_EQ(Texts->last(), "Error.7zip");
    // The busy mark has to be released after a failure as well, or no later backup could start.
    EXPECT_FALSE(Page->IsBackuping());
}

TEST_F(DataConfigPage, RestoreAsksThenRestartsOrChangesNothing)
{
    auto Page = NewPage();
    // Made through the configuration and not the page, so no message box needs an answer.
    const QString Archive = Page->DataConfig().Backup();
    ASSERT_FALSE(Archive.isEmpty()) << Page->DataConfig().BackupError().toStdString();
    // One file is changed and one added after the backup, to tell a restore over the present files
    // from one after a reset.
    WriteBytes(Data + "Ini/Tallyvox.ini", "[Settings]\r\nChanged=1\r\n");
    WriteBytes(Data + "Ini/Extra.ini", "x");

    Answer({mrCancel}, Texts);
    EXPECT_FALSE(Page->RestoreFrom(Page.get(), Archive, false));
    EXPECT_EQ(*Texts, QStringList{"Config_Restore_Reset_Confirm"});
    EXPECT_EQ(ReadBytes(Data + "Ini/Tallyvox.ini"), "[Settings]\r\nChanged=1\r\n");
    EXPECT_EQ(Own->RestartMode, TRestartMode::rmNone);

    // No: restored over what is there, which stays; the folder monitor,
    // which would take the restored files for the user's changes, is off.
    TData OwnData;
    // Points the global Data at a local object for the rest of the test. The "::" is needed
    // because the fixture's own Data, a path, hides it. Declared after OwnData, it clears the
    // pointer before that object is destroyed.
    const struct TUseData
    {
        explicit TUseData(TData *D) { ::Data = D; }
        ~TUseData() { ::Data = nullptr; }
    } UseData(&OwnData);
    // The monitor starts out running, so a later Paused() can come only from the restore.
    OwnData.DiskMonitor.Resume();
    Answer({mrNo}, Texts);
    EXPECT_TRUE(Page->RestoreFrom(Page.get(), Archive, false));
    EXPECT_TRUE(OwnData.DiskMonitor.Paused());
    OwnData.DiskMonitor.Resume();
    EXPECT_EQ(ReadBytes(Data + "Ini/Tallyvox.ini"), "[Settings]\r\n");
    EXPECT_TRUE(QFileInfo::exists(Data + "Ini/Extra.ini"));
    EXPECT_EQ(Own->RestartMode, TRestartMode::rmApplication);
    // Without this the running program would save its old settings over the restored files on
    // exit.
    EXPECT_TRUE(Own->IsExitWithoutSaving);
    Own->RestartMode = TRestartMode::rmNone;

    // Yes resets first: Extra.ini disappears, while Day.frf is back because the archive holds it.
    Answer({mrYes}, Texts);
    EXPECT_TRUE(Page->RestoreFrom(Page.get(), Archive, false));
    EXPECT_FALSE(QFileInfo::exists(Data + "Ini/Extra.ini"));
    EXPECT_TRUE(QFileInfo::exists(Data + "Reports/Day.frf"));
    // Restart mode and monitor are put back, so the checks after the broken archive speak of that
    // attempt alone.
    Own->RestartMode = TRestartMode::rmNone;
    OwnData.DiskMonitor.Resume();

    // A broken archive: asked about its unknown version, then told why
    // nothing happened.
    WriteBytes(Data + "broken.zip", "PK\x03\x04 not really");
    Texts->clear();
    // The answers are for the unknown version, the reset question and the error box, in that
    // order.
    Answer({mrYes, mrYes, mrOk}, Texts);
    EXPECT_FALSE(Page->RestoreFrom(Page.get(), Data + "broken.zip", false));
    ASSERT_EQ(Texts->size(), 3);
    EXPECT_EQ(Texts->at(0), "Error.UnknownBackupVersion");
    EXPECT_FALSE(Texts->at(2).isEmpty());
    // A reset was agreed to, yet nothing is deleted: the archive has to prove readable before the
    // reset begins.
    EXPECT_TRUE(QFileInfo::exists(Data + "Ini/Tallyvox.ini"));
    EXPECT_TRUE(QFileInfo::exists(Data + "Version.ini"));
    EXPECT_EQ(Own->RestartMode, TRestartMode::rmNone);
    EXPECT_FALSE(OwnData.DiskMonitor.Paused());

    // Declining an archive of unknown version touches nothing.
    Answer({mrNo}, Texts);
    EXPECT_FALSE(Page->RestoreFrom(Page.get(), Data + "broken.zip", false));
    EXPECT_EQ(Texts->last(), "Error.UnknownBackupVersion");
    EXPECT_FALSE(Page->IsBackuping());
}

TEST_F(DataConfigPage, ResetDeletesTheTickedGroupsAndRestarts)
{
    auto Page = NewPage();
    GroupBox(*Page, "Backup_Reports")->setChecked(false);
    // The tick counts for the reset only once it is applied to the configuration.
    Page->SettingsApply();

    Answer({mrNo}, Texts);
    Page->Reset(Page.get());
    EXPECT_TRUE(QFileInfo::exists(Data + "Ini/Tallyvox.ini"));
    EXPECT_EQ(Own->RestartMode, TRestartMode::rmNone);

    Answer({mrYes}, Texts);
    Page->Reset(Page.get());
    EXPECT_EQ(*Texts, QStringList({"Config_Reset_Confirm", "Config_Reset_Confirm"}));
    EXPECT_FALSE(QDir(Data + "Ini").exists());
    // The version file goes with the reset although no tick box was set for it.
    EXPECT_FALSE(QFileInfo::exists(Data + "Version.ini"));
    EXPECT_TRUE(QFileInfo::exists(Data + "Reports/Day.frf"));
    EXPECT_EQ(Own->RestartMode, TRestartMode::rmApplication);
}

TEST_F(DataConfigPage, ExitBackupOnlyWhenAskedForAndTheProgramSaves)
{
    // The third case alone leaves an archive: the option has to be on and the program must not be
    // leaving without saving.
    const struct
    {
        bool OnExit, WithoutSaving;
        int Archives;
    } Cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
    for (const auto &Case : Cases) {
        QDir(Data + "Backup").removeRecursively();
        {
            // The exit backup is made when the page is destroyed, so the archives are counted
            // after this block has closed.
            auto Page = NewPage();
            Page->Check_Backup_CreateOnExit->setChecked(Case.OnExit);
            Own->IsExitWithoutSaving = Case.WithoutSaving;
        }
        EXPECT_EQ(Archives().size(), Case.Archives) << Case.OnExit << Case.WithoutSaving;
    }
    Own->IsExitWithoutSaving = true;
}

TEST_F(DataConfigPage, TheTimerMakesTheScheduledBackupOffTheMainThread)
{
    auto Page = NewPage();
    TThreadTimer &Timer = *Page->Timer_Backup();
    EXPECT_EQ(Timer.TimerName(), "TFrameDataConfig.Timer_Backup");
    EXPECT_EQ(Timer.Interval(), 1000);
    EXPECT_FALSE(Timer.UseMainThread());
    EXPECT_TRUE(Timer.Enabled());

    // Atomic because the callback writes them on the timer's thread while the test reads them on
    // the main one.
    std::atomic<bool> OnMainThread{false};
    std::atomic<int> Groups{0};
    Page->DataConfig().OnGroupStarted = [&](const QString &) {
        OnMainThread = OnMainThread || TThreadUtil::IsMainThread();
        ++Groups;
    };
    // No backup has been made yet, so one is due at the first tick after the option is applied.
    Page->Check_Backup_Auto->setChecked(true);
    Page->Edit_Backup_Interval->SetValueInt(1);
    // The main thread keeps applying the options while the timer stamps the
    // time of the last backup.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Page->SettingsApply();
            // An archive alone is not enough: the run must also be over before its results are
            // read.
            return !Archives().isEmpty() && !Page->IsBackuping();
        },
        10000));
    EXPECT_NE(Page->DataConfig().LastBackupTime(), 0);
    // Two groups mean a single run; a second backup would have raised the count to four.
    EXPECT_EQ(Groups.load(), 2);
    EXPECT_FALSE(OnMainThread.load());
    // The callback refers to locals that are destroyed before Page, so it is taken away first.
    Page->DataConfig().OnGroupStarted = nullptr;
}

TEST_F(DataConfigPage, TheSettingsWindowShowsLoadsAndSavesThePage)
{
    Main().LoadFromString("[Settings]\r\nBackup_CreateOnExit=1\r\nBackup_Interval=3\r\n");
    // Has to exist before the form is made, since the form gets its Configuration page through it.
    const TDataConfigPageBinding Binding;
    {
        TSettingsForm Form;
        TFrameDataConfig *Page = TFrameDataConfig::Current();
        ASSERT_NE(Page, nullptr);
        EXPECT_EQ(Page->parentWidget(), Form.PageControl->findChild<QWidget *>("Settings_Config"));
        Form.SettingsLoad();
        EXPECT_TRUE(Page->Check_Backup_CreateOnExit->isChecked());
        EXPECT_EQ(Page->Edit_Backup_Interval->ValueInt(), 3);

        Page->Check_Backup_CreateOnExit->setChecked(false);
        Page->Edit_Backup_Interval->SetValueInt(14);
        Form.SettingsSave();
        // The defaults given here differ from the expected values, so a missing key cannot pass.
        EXPECT_FALSE(Main().BoolRead("Settings", "Backup_CreateOnExit", true));
        EXPECT_EQ(Main().IntegerRead("Settings", "Backup_Interval", 0), 14);
    }
    // The page belongs to the form and must no longer be reachable once the form has gone.
    EXPECT_EQ(TFrameDataConfig::Current(), nullptr);
}

TEST_F(DataConfigPage, RestoreOffersTheBackupsOfTheBackupFolder)
{
    auto Page = NewPage();
    const QString Archive = Page->DataConfig().Backup();
    ASSERT_FALSE(Archive.isEmpty());
    QString Folder, Filter;
    // The handler runs while the file dialog is open. It queues the answer to the next question
    // before accepting, because that question appears as soon as the dialog closes.
    apptest::OnModal<QFileDialog>([&](QFileDialog &Dialog) {
        Folder = Dialog.directory().absolutePath();
        Filter = Dialog.selectedNameFilter();
        Dialog.selectFile(Archive);
        Answer({mrCancel}, Texts);
        // QFileDialog declares accept as protected, so it is called by name.
        QMetaObject::invokeMethod(&Dialog, "accept");
    });
    EXPECT_FALSE(Page->Restore(Page.get(), false));
    EXPECT_EQ(Folder, Data + "Backup");
    EXPECT_EQ(Filter, "Zip (*.zip)");
    // The archive was taken: its question came and was cancelled.
    EXPECT_EQ(*Texts, QStringList{"Config_Restore_Reset_Confirm"});
}
