/*
 * Exercises the settings classes from outside: derived folder and file names, user rights, log
 * names, read modes, saved values, the login file, the search for sibling programs, play devices
 * and the hooks that fades use. Tests that touch the disk open a TTempHome and hand a folder below
 * it to the settings as the /Data= argument, mostly through Started. Saved values are written by
 * one object and read back by a second one on the same folder, so they must have come from the
 * file. Small subclasses override virtual getters to put in known users, devices or colours. The
 * fade hooks are shared by the whole process, so the last test needs every earlier media settings
 * object to be gone.
 */
#include "audio/Class_Fade.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "core/FormatSettings.h"
#include "core/IniFiles32.h"
#include "media/Class_CommonSettings_Reports.h"
#include "platform/registry/UninstallStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;

namespace {

// A settings object started on a data folder of a temporary home; it writes
// nothing when it goes unless the test says so.
std::unique_ptr<TCommonSettingsReports> Started(const QString &Data)
{
    auto S = std::make_unique<TCommonSettingsReports>(QStringList{"/Data=" + Data});
    S->Initialize("Tallyvox Pro");
    // Several tests start more than one object on the same folder; without this flag an object
    // could write as it goes and change what the next one reads.
    S->IsExitWithoutSaving = true;
    return S;
}

// A settings object whose data registry holds a user list.
class TUsersSettings : public TCommonSettings
{
public:
    TUsersSettings() : TCommonSettings(QStringList()) {}
    // Mutable because UserList() is const yet hands out a pointer through which the list can be
    // changed.
    mutable TUserPropList Users;

protected:
    TUserPropList *UserList() const override { return &Users; }
};

// A date that cannot be encoded marks the running test as failed but does not stop it; the caller
// then goes on with whatever Result holds, 0 unless the call changed it.
TDateTime Date(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Result));
    return Result;
}

} // namespace

TEST(CommonSettingsTest, MediaAndReportLayersAddTheirFolders)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    TCommonSettingsReports S({"/Data=" + Data});
    S.Initialize("Tallyvox Pro");
    S.IsExitWithoutSaving = true;
    // Data ends in a slash, and the expected names rely on it, since they are joined by plain
    // concatenation.
    EXPECT_EQ(S.Folder_Logo, Data + "Logo/");
    EXPECT_EQ(S.Ini_Users, Data + "Ini/Users.ini");
    EXPECT_EQ(S.Folder_ListSettings, Data + "Ini/ListSettings/");
    EXPECT_EQ(S.Folder_List, Data + "List/");
    EXPECT_EQ(S.Ini_Fades, Data + "Ini/DefFades.ini");
    EXPECT_EQ(S.Folder_Reports, Data + "Reports/");
    EXPECT_EQ(S.Ini_FastReport, Data + "Ini/FastReport.ini");
    // The default reports hang on the program folder and the locale, so unlike the paths above
    // this one does not move with Data.
    EXPECT_EQ(S.Folder_Default_Reports, S.Folder_Exe + S.Locale + "/Default/Reports/");
}

TEST(CommonSettingsTest, BuiltInAdministratorIsGrantedEveryRight)
{
    // No user list and an empty user ID: the administrator acts.
    TCommonSettings S{QStringList()};
    EXPECT_EQ(S.UserID, "");
    // Addresses are compared: GetUser must return the administrator object itself and not an equal
    // copy.
    EXPECT_EQ(&S.GetUser(), S.UserAdmin.get());
    EXPECT_EQ(S.GetUser().ID(), "Admin");
    // The set holds uaAdmin alone. The loop below therefore shows that this one right implies the
    // others, which are nowhere listed for the user.
    EXPECT_EQ(S.GetUser().FAccess, TUserAccessSet({TUserAccess::uaAdmin}));
    EXPECT_TRUE(S.HasAdminAccess(nullptr));
    for (TUserAccess Access :
         {TUserAccess::uaAdmin, TUserAccess::uaAddData, TUserAccess::uaEditData,
          TUserAccess::uaDeleteData, TUserAccess::uaAddReports, TUserAccess::uaCreateReports,
          TUserAccess::uaDeleteReports, TUserAccess::uaEditReports})
        EXPECT_TRUE(S.HasAccess(Access)) << TUserAccessHelper::EnumName(Access).toStdString();
    // Granted, so no message box opens over the owner.
    EXPECT_TRUE(S.HasAccess(TUserAccess::uaDeleteReports, nullptr));
}

TEST(CommonSettingsTest, RightsFollowTheUserOfTheUserList)
{
    TUsersSettings S;
    auto Anna = std::make_unique<TUserProp>();
    Anna->SetID("Anna");
    Anna->AddAccess(TUserAccess::uaAddReports);
    // release() gives up ownership here, so from now on the list holds the pointer and Anna must
    // not be used through the empty unique_ptr.
    S.Users.Add(Anna.release());

    // Listed users that the ID does not name leave the administrator acting.
    EXPECT_TRUE(S.HasAccess(TUserAccess::uaDeleteReports));
    S.UserID = "Bob";
    EXPECT_EQ(&S.GetUser(), S.UserAdmin.get());

    S.UserID = "Anna";
    EXPECT_EQ(S.GetUser().ID(), "Anna");
    // Anna was given uaAddReports and nothing else. Once the ID names her, her own set decides and
    // nothing of the administrator's rights carries over.
    EXPECT_TRUE(S.HasAccess(TUserAccess::uaAddReports));
    EXPECT_FALSE(S.HasAccess(TUserAccess::uaDeleteReports));
    EXPECT_FALSE(S.HasAccess(TUserAccess::uaEditData, nullptr));
    EXPECT_FALSE(S.HasAdminAccess(nullptr));
}

TEST(CommonSettingsTest, SetUserIDMovesTheUserSettingsFiles)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    auto S = Started(Data);
    // SetUserID does more than the plain assignment to UserID used in the rights test: it also
    // sets the user name and puts a folder named after the ID into the path of the user's settings
    // file.
    S->SetUserID("Anna");
    EXPECT_EQ(S->UserID, "Anna");
    EXPECT_EQ(S->Info_UserName, "Anna");
    EXPECT_EQ(S->IniFile_User_FileName, Data + "Ini/Anna/Tallyvox.ini");
}

TEST(CommonSettingsTest, LogFileNameOfADay)
{
    // The path is the folder, the year, the month and then the full date: 1 February 2024 gives
    // 2024/02/2024_02_01.log, with month and day padded to two digits. A folder with or without
    // its closing slash gives the same name, and backslashes come out as slashes with the drive
    // letter kept.
    const struct
    {
        const char *Folder;
        // The whole part counts days and the fraction is the time. 0.9999 of a day is about
        // 23:59:51, so rounding instead of cutting would file 31 December 2023 under January 2024.
        TDateTime Day;
        const char *Expected;
    } Cases[] = {
        {"/srv/log", Date(2024, 2, 1), "/srv/log/2024/02/2024_02_01.log"},
        {"/srv/log/", Date(2024, 2, 1), "/srv/log/2024/02/2024_02_01.log"},
        {"/srv/log", Date(2023, 12, 31), "/srv/log/2023/12/2023_12_31.log"},
        // The time of day does not move the day.
        {"/srv/log", Date(2023, 12, 31) + 0.9999, "/srv/log/2023/12/2023_12_31.log"},
        // Folders that the Windows programs of the suite wrote.
        {"D:\\History\\Played", Date(2024, 2, 1), "D:/History/Played/2024/02/2024_02_01.log"},
        {"D:\\History\\", Date(2024, 2, 1), "D:/History/2024/02/2024_02_01.log"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TCommonSettingsMedia::GetLogFileName(Case.Folder, Case.Day), Case.Expected)
            << Case.Folder;
}

TEST(CommonSettingsTest, ReadModesStartCleared)
{
    const TCommonSettingsMedia S{QStringList()};
    // The braces copy both modes into a temporary list, so the loop reads copies. Initialize has
    // not run, which means the constructor alone must set these values.
    for (const TMediaReadMode &Mode : {S.Mode_MediaLoad, S.Mode_MediaPlay}) {
        // Cleared does not mean all false: tags, file information, the fade curve and the tag
        // title start switched on, the other switches checked here start off.
        EXPECT_TRUE(Mode.Info_ReadTag);
        EXPECT_TRUE(Mode.Info_ReadInfo);
        EXPECT_FALSE(Mode.Info_ReadWaveForm);
        EXPECT_FALSE(Mode.Info_TrimFade);
        EXPECT_FALSE(Mode.Info_FileNameTime);
        EXPECT_TRUE(Mode.Fade_ReadWaveForm);
        EXPECT_TRUE(Mode.Tag_Title);
        EXPECT_FALSE(Mode.Tag_Fade);
        EXPECT_FALSE(Mode.Basoran_Pro || Mode.Basoran_Mini || Mode.Basoran_Title ||
                     Mode.Basoran_Fade || Mode.Basoran_FullPathOnly ||
                     Mode.Basoran_PreservePersonal || Mode.Tag_PreserveFileTime);
        EXPECT_EQ(Mode.Basoran_Name, "");
        EXPECT_FALSE(Mode.UseBasoranInfo());
    }
}

TEST(CommonSettingsTest, MediaDatabaseIsAskedOnlyWithADatabaseAndSomethingToTake)
{
    // The rows fit one rule: Pro with a database name, or Mini without needing one, and in both
    // cases a title or a fade to take. Row two has Pro and both wishes but no name, so it gives
    // false; row three has Mini, no name and a fade, so it gives true.
    const struct
    {
        bool Pro, Mini;
        const char *Name;
        bool Title, Fade;
        bool Expected;
    } Cases[] = {
        {true, false, "media", true, false, true},  {true, false, "", true, true, false},
        {false, true, "", false, true, true},       {false, true, "", false, false, false},
        {true, true, "media", false, false, false}, {false, false, "media", true, true, false},
    };
    for (const auto &Case : Cases) {
        TMediaReadMode Mode;
        Mode.Basoran_Pro = Case.Pro;
        Mode.Basoran_Mini = Case.Mini;
        Mode.Basoran_Name = Case.Name;
        Mode.Basoran_Title = Case.Title;
        Mode.Basoran_Fade = Case.Fade;
        EXPECT_EQ(Mode.UseBasoranInfo(), Case.Expected)
            << Case.Pro << Case.Mini << Case.Name << Case.Title << Case.Fade;
        // Clear goes back to the starting values and not to zero, so the Basoran switches drop
        // while Info_ReadTag must be on.
        Mode.Clear();
        EXPECT_FALSE(Mode.Basoran_Pro || Mode.Basoran_Mini || Mode.Basoran_Title);
        EXPECT_TRUE(Mode.Info_ReadTag);
    }
}

TEST(CommonSettingsTest, LastReportFoldersSurviveASaveAndANewStart)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    {
        auto S = Started(Data);
        S->SettingsLoad();
        EXPECT_EQ(S->Folder_Report_LastExport, "");
        EXPECT_EQ(S->Folder_Report_LastImport, "");
        S->Folder_Report_LastExport = Home.Path("export/");
        // The blank in this name checks that a path with spaces passes through the file unchanged.
        S->Folder_Report_LastImport = Home.Path("import from/");
        S->SettingsSave();
        // Clearing the flag lets the object write as it goes at the end of this block. The block
        // must therefore close before the file is opened below.
        S->IsExitWithoutSaving = false;
    }
    TIniFile32Common File(Data + "Ini/Tallyvox.ini");
    // Reading the file directly pins the section and key names. A renamed key would still pass the
    // round trip below but would lose the folders that users have already saved.
    EXPECT_EQ(File.StringRead("Reports", "Folder_LastExport"), Home.Path("export/"));

    auto S = Started(Data);
    S->SettingsLoad();
    EXPECT_EQ(S->Folder_Report_LastExport, Home.Path("export/"));
    EXPECT_EQ(S->Folder_Report_LastImport, Home.Path("import from/"));
}

TEST(CommonSettingsTest, LoginFileKeepsThePasswordOnlyForAnAutomaticLogin)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    // Both passes share one home, so the second one has to replace the section that the first one
    // left.
    for (const bool Auto : {false, true}) {
        SCOPED_TRACE(Auto);
        {
            auto S = Started(Data);
            S->Login_User = "Anna";
            S->Login_Password = "s3cret";
            S->Login_Auto = Auto;
            S->LoginSettingsSave();
        }
        auto S = Started(Data);
        // The login file lies in the application data folder and not in Data. One file thus serves
        // several data folders, and a section headed with the folder's path keeps them apart.
        EXPECT_EQ(S->LoginFileName(), S->GetFolderAppData(QString()) + "Login.ini");
        const QByteArray Stored = ReadBytes(S->LoginFileName());
        // Holds in both passes: without automatic login the password is not kept, and with it the
        // file must hold another form that the load can turn back.
        EXPECT_FALSE(Stored.contains("s3cret"));
        EXPECT_TRUE(Stored.contains(("[" + Data + "]").toUtf8()));
        S->LoginSettingsLoad();
        EXPECT_EQ(S->Login_User, "Anna");
        EXPECT_EQ(S->Login_Password, Auto ? "s3cret" : "");
        EXPECT_EQ(S->Login_Auto, Auto);
    }

    // Another data folder has a section of its own: the defaults, the user
    // being the current user.
    auto Other = Started(Home.Path("other/"));
    Other->UserID = "Bob";
    // Set to true beforehand so that the check below shows the load putting in the default, and
    // not a value that was false from the start.
    Other->Login_Auto = true;
    Other->LoginSettingsLoad();
    EXPECT_EQ(Other->Login_User, "Bob");
    EXPECT_EQ(Other->Login_Password, "");
    EXPECT_FALSE(Other->Login_Auto);
}

TEST(CommonSettingsTest, UnreadableLoginFileGivesTheDefaultsAndStaysAsItIs)
{
    TTempHome Home;
    auto S = Started(Home.Path("data/"));
    const QString FileName = S->LoginFileName();

    // The length is given because the literal contains a zero byte; without it the array would end
    // after two bytes.
    const QByteArray Garbage("\xff\xfe\x00[\x01\xd8", 6);
    WriteBytes(FileName, Garbage);
    // Marker values, to show that a failed load replaces what was there with the defaults.
    S->Login_User = "kept?";
    S->Login_Password = "kept?";
    S->LoginSettingsLoad();
    // The default user is the current UserID, as the Bob case shows, and that is empty here.
    EXPECT_EQ(S->Login_User, "");
    EXPECT_EQ(S->Login_Password, "");
    EXPECT_FALSE(S->Login_Auto);
    EXPECT_EQ(ReadBytes(FileName), Garbage);

    // A folder in the file's place.
    QFile::remove(FileName);
    // mkpath needs the name to be free, hence the removal just before. The load now fails on
    // opening and no longer on the content.
    ASSERT_TRUE(QDir().mkpath(FileName));
    S->LoginSettingsLoad();
    EXPECT_EQ(S->Login_User, "");
    EXPECT_TRUE(QFileInfo(FileName).isDir());
}

TEST(CommonSettingsTest, InstallFolderOfASiblingProgram)
{
    TTempHome Home;
    EXPECT_EQ(TFileUtil::GetSystemFolder(0x26), "/opt/");
    const QString Opt = Home.Path("opt") + "/";
    // The variable replaces /opt/, and the closing slash is added although the value has none.
    Home.Set("QUORVANE_PROGRAM_FILES", Home.Path("opt"));
    EXPECT_EQ(TFileUtil::GetSystemFolder(0x26), Opt);
    ASSERT_TRUE(QDir().mkpath(Opt + "Basoran 3"));
    ASSERT_TRUE(QDir().mkpath(Opt + "Orvalis/Basoran 2"));
    ASSERT_TRUE(QDir().mkpath(Opt + "Pelmaro 2"));
    WriteBytes(Opt + "Basoran 3/Basoran.exe", "");

    // Without a store only the program-files folder is searched.
    EXPECT_EQ(GetProgramInstallFolder("Pelmaro 2"), Opt + "Pelmaro 2/");

    // A program is looked up under its name with _is1 added. Pelmaro 2 has two paths and
    // InstallLocation wins, also over the folder of that name in Opt. Adrivane 2 has just the App
    // Path, which is used with its backslashes turned. Pelmaro 1 lacks the suffix and Blank has an
    // empty value, so both end as an empty text.
    const QByteArray Store = "[Pelmaro 2_is1]\r\n"
                             "Inno Setup: App Path=/srv/other\r\n"
                             "InstallLocation=/srv/pelmaro2/\r\n"
                             "\r\n"
                             "[Adrivane 2_is1]\r\n"
                             "Inno Setup: App Path=C:\\Program Files\\Adrivane 2\r\n"
                             "\r\n"
                             "[Pelmaro 1]\r\n"
                             "InstallLocation=/srv/no-suffix/\r\n"
                             "\r\n"
                             "[Blank_is1]\r\n"
                             "InstallLocation=\r\n";
    WriteBytes(UninstallStore::FileName(), Store);
    EXPECT_EQ(UninstallStore::FileName(), Home.Path("home/.config/Orvalis/Uninstall.ini"));

    // The Basoran programs are not in the store, so the search falls back to the program-files
    // folder and then finds Basoran 2 one level down, below Orvalis.
    const struct
    {
        const char *Program;
        QString Expected;
    } Cases[] = {
        {"Pelmaro 2", "/srv/pelmaro2/"},
        // Always with a trailing slash, since callers append names to it.
        {"Adrivane 2", "C:/Program Files/Adrivane 2/"},
        {"Basoran 3", Opt + "Basoran 3/"},
        {"Basoran 2", Opt + "Orvalis/Basoran 2/"},
        {"Pelmaro 1", ""},
        {"Blank", ""},
        {"Missing", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(GetProgramInstallFolder(Case.Program), Case.Expected) << Case.Program;
    // A lookup must leave the store byte for byte as it was.
    EXPECT_EQ(ReadBytes(UninstallStore::FileName()), Store);

    // The program folder comes first, then Basoran 3 before Basoran 2.
    auto S = Started(Home.Path("data/"));
    EXPECT_EQ(S->FindBasoran(), Opt + "Basoran 3/Basoran.exe");
    WriteBytes(Opt + "Orvalis/Basoran 2/Basoran", "");
    // The folder Basoran 3 stays but is now empty, so the program file decides and not the folder.
    // The name is accepted with .exe and without.
    QFile::remove(Opt + "Basoran 3/Basoran.exe");
    EXPECT_EQ(S->FindBasoran(), Opt + "Orvalis/Basoran 2/Basoran");
}

TEST(CommonSettingsTest, DataFolderOfASiblingProgramNeedNotExist)
{
    TTempHome Home;
    EXPECT_EQ(GetProgramDataFolder("Pelmaro 2"), Home.SuiteData() + "Pelmaro 2/");
    // Asking for the name must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(Home.SuiteData() + "Pelmaro 2"));
}

TEST(CommonSettingsTest, PlayDeviceIsTheFirstOfTheListWhateverTheRole)
{
    class TListSettings : public TCommonSettings
    {
    public:
        TListSettings() : TCommonSettings(QStringList()) {}
        mutable TMixerDevices Devices;
        // Device_Play picks from this virtual list, so overriding the getter is enough to test it
        // with known devices.
        TMixerDevices &Devices_Play() const override { return Devices; }
    } S;
    const TMixerDeviceID Roles[] = {TMixerDeviceID::midFirst,      TMixerDeviceID::midSecond,
                                    TMixerDeviceID::midHeadphones, TMixerDeviceID::midOver,
                                    TMixerDeviceID::midRetransmit, TMixerDeviceID::midPersonal};
    for (TMixerDeviceID Role : Roles)
        EXPECT_EQ(S.Device_Play(Role), nullptr) << "an empty list has no device";

    S.Devices.AddDefault();
    for (const char *FullID : {"sink.b/Speakers", "sink.a/Headphones"}) {
        auto Device = std::make_unique<TMixerDevice>();
        Device->SetFullID(FullID);
        S.Devices.Add(Device.release());
    }
    // One default entry and two named devices. The check stops the test on failure because
    // Items(0) is read next.
    ASSERT_EQ(S.Devices.Count(), 3);
    for (TMixerDeviceID Role : Roles) {
        EXPECT_EQ(S.Device_Play(Role), S.Devices.Items(0));
        EXPECT_EQ(S.Device_VolumePercent(Role), 1.0);
    }

    // The program's own lists: never empty, so there is always a device.
    const TCommonSettings Plain{QStringList()};
    // How many devices there are depends on the machine, so just the lower bound can be tested.
    EXPECT_GE(Plain.Devices_Play().Count(), 1);
    EXPECT_GE(Plain.Devices_Record().Count(), 1);
    EXPECT_EQ(Plain.Device_Play(TMixerDeviceID::midHeadphones), Plain.Devices_Play().Items(0));
}

namespace {

// Both colours differ from the base class's clNone and clBlue, so the hooks' answer tells which
// object was asked.
class TColouredSettings : public TCommonSettingsMedia
{
public:
    TColouredSettings() : TCommonSettingsMedia(QStringList()) {}
    TColor Mode_Fade_Personal_Color() const override { return clRed; }
    TColor Mode_Fade_Personal_FontColor() const override { return clWhite; }
};

} // namespace

TEST(CommonSettingsTest, FadesAskTheNewestSettingsUntilTheLastIsGone)
{
    // A precondition: a media settings object still alive from elsewhere would already answer the
    // hooks and spoil the checks below.
    ASSERT_FALSE(FadeHooks::HasPersonalColors());
    auto First = std::make_unique<TCommonSettingsMedia>(QStringList());
    ASSERT_TRUE(FadeHooks::HasPersonalColors());
    EXPECT_EQ(FadeHooks::PersonalColors().Color, clNone);
    EXPECT_EQ(FadeHooks::PersonalColors().FontColor, clBlue);
    EXPECT_TRUE(FadeHooks::ReadWaveForm());
    First->Mode_MediaPlay.Fade_ReadWaveForm = false;
    EXPECT_TRUE(FadeHooks::ReadWaveForm()) << "only loading the archive decides";
    First->Mode_MediaLoad.Fade_ReadWaveForm = false;
    EXPECT_FALSE(FadeHooks::ReadWaveForm());

    // A profile switch builds the new settings before the old ones go.
    auto Second = std::make_unique<TColouredSettings>();
    // The hooks belong to Second by now. If the going object cleared them without checking whether
    // they were still its own, the personal colours would be lost here.
    First.reset();
    ASSERT_TRUE(FadeHooks::HasPersonalColors());
    EXPECT_EQ(FadeHooks::PersonalColors().Color, clRed);
    EXPECT_EQ(FadeHooks::PersonalColors().FontColor, clWhite);
    // First had this switched off for loading, so true shows that Second's own mode answers now.
    EXPECT_TRUE(FadeHooks::ReadWaveForm());

    Second.reset();
    EXPECT_FALSE(FadeHooks::HasPersonalColors());
    // With no settings left the hook falls back to reading the curve.
    EXPECT_TRUE(FadeHooks::ReadWaveForm());
}
