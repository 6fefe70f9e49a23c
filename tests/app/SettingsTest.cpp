/*
 * Exercises the start-up of TSettings: the order in which Initialize runs its overridable steps,
 * and the paths it derives for the program's ini files. TRecordingSettings appends a label to
 * Steps in each override and mostly passes on to the base, so that later steps work with real
 * folders. Both tests run Initialize in a temporary home.
 */
#include "app/Class_Settings.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using testutil::TTempHome;
using testutil::WriteBytes;

namespace {

// Records the steps of Initialize that the layers override or fill in.
class TRecordingSettings : public TSettings
{
public:
    using TSettings::TSettings;
    QStringList Steps;

    void InitProgramInfo() override
    {
        TSettings::InitProgramInfo();
        Steps << "ProgramInfo";
    }
    void InitFolderLanguage() override
    {
        TSettings::InitFolderLanguage();
        Steps << "Language";
    }
    QString DefaultOrvalisAppDataFolder(const QString &AppName) override
    {
        Steps << "DataFolder";
        return TSettings::DefaultOrvalisAppDataFolder(AppName);
    }
    void InitFolderIni(const QString &DataFolder) override
    {
        // The flag is 1 while Folder_AppData is still empty. The expected "FolderIni:0" therefore
        // proves the folder was set before this step.
        Steps << "FolderIni:" + QString::number(Folder_AppData.isEmpty());
        TSettings::InitFolderIni(DataFolder);
    }
    void Init_Ini_Files() override
    {
        TSettings::Init_Ini_Files();
        Steps << "IniFiles";
    }
    void InitLocaleFolders(bool ChangeByUser) override
    {
        // The expected 0 means nothing exists at Folder_Temp when this step starts, although the
        // test wrote Temp/old.tmp under the data folder beforehand.
        Steps << "LocaleFolders:" + QString::number(QFileInfo::exists(Folder_Temp));
        TSettings::InitLocaleFolders(ChangeByUser);
    }
    void InitExtra() override
    {
        Steps << "Extra";
        TSettings::InitExtra();
    }

protected:
    // This hook and the three below only record the call and leave the base out, so Initialize
    // loads no reports or users through them.
    void LoadDefaultReports() override { Steps << "DefaultReports"; }
    void LoadReportResources(const QString &Folder, const QString &HelpFile) override
    {
        Steps << "ReportResources:" + Folder + "|" + HelpFile;
    }
    void RegisterDataLists() override { Steps << "RegisterDataLists"; }
    void LoadUserList() override { Steps << "Users"; }
};

} // namespace

TEST(SettingsTest, InitializeRunsItsStepsInOrder)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    WriteBytes(Data + "Temp/old.tmp", "x");
    TRecordingSettings S({"/Data=" + Data});
    // The global points at S only while Initialize runs. It is cleared before S goes out of scope,
    // so it never dangles.
    Settings = &S;
    S.Initialize("Tallyvox Pro");
    Settings = nullptr;
    S.IsExitWithoutSaving = true;
    const QString Engine = S.Folder_Exe + S.Locale + "/FastReport/";
    EXPECT_EQ(S.Steps,
              QStringList({"ProgramInfo", "Language", "DataFolder", "FolderIni:0", "IniFiles",
                           "LocaleFolders:0", "DefaultReports",
                           "ReportResources:" + Engine + "|" + Engine + "FR_UserManual.chm",
                           "Extra", "RegisterDataLists", "Users"}));
}

TEST(SettingsTest, ProgramSettingsFilesSitInTheIniFolder)
{
    TTempHome Home;
    TSettings S{QStringList()};
    S.Initialize("Tallyvox Pro");
    S.IsExitWithoutSaving = true;
    const QString Data = Home.SuiteData() + "Tallyvox Pro/Data/";
    EXPECT_EQ(S.Folder_Data, Data);
    EXPECT_EQ(S.Ini_MyFirm, Data + "Ini/MyFirm.ini");
    EXPECT_EQ(S.Ini_TallyvoxSettings, Data + "Ini/TallyvoxSettings.ini");
    EXPECT_EQ(S.Ini_Users, Data + "Ini/Users.ini");
    EXPECT_TRUE(QFileInfo(Data).isDir());
}
