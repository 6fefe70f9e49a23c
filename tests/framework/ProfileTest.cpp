/*
 * Exercises the parsing, saving, matching and default choice of TProfileList and TProfile, and the
 * way TProfilerSettings picks its data folder from them. Tests of pure text pass an ini string to
 * FromString and inspect the entries; tests that touch the disk first create a TTempHome and build
 * their paths from it. A test that depends on Profiles.ini has to write it before Started runs,
 * because the settings are already initialized when that helper returns.
 */
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "framework/Class_Profile.h"
#include "framework/Class_ProfilerSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;

namespace {

const QString Title = QStringLiteral("Tallyvox Pro");
// UTF-8 byte order mark. SaveToFile writes it ahead of the first section, so a comparison of raw
// file bytes has to include it.
const QByteArray Bom = "\xEF\xBB\xBF";

// Args are command line switches such as "/Data=<folder>". Initialize has run by the time the
// object is returned, so callers can read Folder_Data and ProfileID at once.
std::unique_ptr<TProfilerSettings> Started(const QStringList &Args)
{
    auto Settings = std::make_unique<TProfilerSettings>(Args);
    Settings->Initialize(Title);
    Settings->IsExitWithoutSaving = true;
    return Settings;
}

QString ProfilesIni(const TTempHome &Home)
{
    return Home.SuiteData() + Title + "/Profiles.ini";
}

} // namespace

TEST(ProfileTest, ReadingTakesKeysInAnyCaseAndAddsTheFolderSlash)
{
    TProfileList List;
    // Each ID line begins a new entry. The first folder lacks its final slash and the second has
    // it, so both ways into the reader's normalization are covered.
    List.FromString("[Profiles]\r\n"
                    "id=Studio\r\nFOLDER=/srv/studio\r\ndefault=true\r\n\r\n"
                    "ID=News\r\nFolder=/srv/news/\r\nDefault=yes\r\n");
    ASSERT_EQ(List.Count(), 2);
    // Looked up by ID, so the test does not depend on the order the list keeps.
    const TProfile *News = List.FindByID("News");
    const TProfile *Studio = List.FindByID("Studio");
    ASSERT_TRUE(News && Studio);
    EXPECT_EQ(Studio->Folder, "/srv/studio/");
    EXPECT_TRUE(Studio->IsDefault);
    EXPECT_EQ(News->Folder, "/srv/news/");
    // "true" in lower case was accepted above, but "yes" does not count as a true value.
    EXPECT_FALSE(News->IsDefault);
}

TEST(ProfileTest, ALineBreakInAFolderForgesNoProfile)
{
    TProfileList List;
    List.FromString("[Profiles]\r\nID=Studio\r\nFolder=/srv/studio\r\n");
    ASSERT_EQ(List.Count(), 1);
    // The value holds a CRLF, a lone LF and a lone CR. Written out raw, they would start new ID
    // and Default lines when read back; each break, the CRLF pair included, has to become a single
    // blank.
    List.Items(0)->Folder = "/srv/a\r\nID=Forged\nDefault=True\r/";
    TProfileList Back;
    Back.FromString(List.ToString());
    ASSERT_EQ(Back.Count(), 1);
    EXPECT_EQ(Back.Items(0)->ID(), "Studio");
    EXPECT_EQ(Back.Items(0)->Folder, "/srv/a ID=Forged Default=True /");
    EXPECT_FALSE(Back.Items(0)->IsDefault);
}

TEST(ProfileTest, AValidProfileReplacesADefaultWithoutItsFolder)
{
    TTempHome Home;
    const QString Valid = Home.Path("valid/");
    QDir().mkpath(Valid);
    const QString File = Home.Path("Profiles.ini");
    // The entry marked as default points to a folder that is never created, while the second entry
    // has a real folder but no mark.
    WriteBytes(File, "[Profiles]\r\nID=A Lost\r\nFolder=" + Home.Path("missing").toUtf8() +
                         "\r\nDefault=True\r\n\r\nID=B Here\r\nFolder=" + Valid.toUtf8() + "\r\n");
    WriteBytes(Valid + "Version.ini", "[Version]\r\nApplication=1.2.3.4\r\nData=5\r\n");

    TProfileList List;
    ASSERT_TRUE(List.LoadFromFile(File, true));
    TProfile *Lost = List.FindByID("A Lost");
    TProfile *Here = List.FindByID("B Here");
    ASSERT_TRUE(Lost && Here);
    EXPECT_FALSE(Lost->Valid);
    EXPECT_TRUE(Here->Valid);
    // Once the default has been asked for, the mark sits on the usable entry and is gone from the
    // other, which the saved file below confirms.
    EXPECT_EQ(List.GetDefaultProfile(), Here);
    EXPECT_FALSE(Lost->IsDefault);
    EXPECT_EQ(List.GetDefaultFolder(), Valid);
    EXPECT_EQ(Here->Version_App, "1.2.3.4");
    EXPECT_EQ(Here->Version_Data, "5");

    List.SaveToFile(File);
    // The unusable entry is kept and its folder gains the slash. A Default line appears only under
    // the marked entry, and an empty line separates entries but does not follow the last one.
    EXPECT_EQ(ReadBytes(File), Bom +
                                   "[Profiles]\r\n"
                                   "ID=A Lost\r\nFolder=" +
                                   Home.Path("missing/").toUtf8() +
                                   "\r\n\r\n"
                                   "ID=B Here\r\nFolder=" +
                                   Valid.toUtf8() + "\r\nDefault=True\r\n");
}

TEST(ProfileTest, NoValidProfileMeansNoDefault)
{
    TProfileList List;
    List.FromString("[Profiles]\r\nID=Gone\r\nFolder=/nonexistent/gone/\r\nDefault=True\r\n");
    EXPECT_EQ(List.GetDefaultProfile(), nullptr);
    // Without a usable profile the folder is an empty string, so callers have to check for that
    // before building paths on it.
    EXPECT_EQ(List.GetDefaultFolder(), "");
    TProfileList Missing;
    EXPECT_FALSE(Missing.LoadFromFile("/nonexistent/Profiles.ini", true));
    EXPECT_EQ(Missing.Count(), 0);
}

TEST(ProfileTest, SameProfileByFolderOrElseByID)
{
    // Row by row: equal folders win over different IDs, ignoring case and a missing final slash;
    // equal IDs, ignoring case, decide when the folders differ; nothing in common means different;
    // two empty folders count as equal; so do two empty IDs.
    const struct
    {
        const char *ID1, *Folder1, *ID2, *Folder2;
        bool Same;
    } Cases[] = {
        {"A", "/data/x", "B", "/DATA/X/", true},
        {"Studio", "/a/", "studio", "/b/", true},
        {"A", "/a/", "B", "/b/", false},
        {"A", "", "B", "", true},
        {"", "/a/", "", "/b/", true},
    };
    for (const auto &C : Cases) {
        TProfile P1, P2;
        P1.SetID(C.ID1);
        P1.Folder = C.Folder1;
        P2.SetID(C.ID2);
        P2.Folder = C.Folder2;
        EXPECT_EQ(P1.SameProfile(P2), C.Same) << C.ID1 << " " << C.Folder1;
    }
}

TEST(ProfileTest, FindByFolderComparesWithTheListsSlash)
{
    TProfileList List;
    List.FromString("[Profiles]\r\nID=One\r\nFolder=/srv/One\r\n");
    // The list stores "/srv/One/" after reading. The lookup ignores case but adds no slash to its
    // argument, so the same path without one is not found, unlike in SameProfile.
    EXPECT_NE(List.FindByFolder("/SRV/one/"), nullptr);
    EXPECT_EQ(List.FindByFolder("/srv/One"), nullptr);
    TProfile Other;
    Other.SetID("ONE");
    // Other has no folder, so the match comes from the ID alone, again regardless of case.
    EXPECT_TRUE(List.HasProfile(Other));
}

TEST(ProfileTest, NewProfileUsesTheTranslatedWordForIDAndFolder)
{
    TTempHome Home;
    // The lookup is shared by the whole process. It is put back right after the two calls that
    // need it, so later tests see the untranslated texts.
    const Hooks::TTextLookup Before = Hooks::TextLookup();
    Hooks::SetTextLookup(
        [](const QString &Key) { return Key == "Profile" ? QStringLiteral("Студия") : Key; });
    // The flag selects the last part of the folder: true takes the translated word, false the
    // fixed name "Data". The ID is translated in both cases.
    auto ByName = TProfileList::CreateNewProfile("Adrivane", true);
    auto ByData = TProfileList::CreateNewProfile("Adrivane", false);
    Hooks::SetTextLookup(Before);
    EXPECT_EQ(ByName->ID(), "Студия");
    EXPECT_EQ(ByName->Folder, Home.SuiteData() + "Adrivane/Студия/");
    EXPECT_EQ(ByData->ID(), "Студия");
    EXPECT_EQ(ByData->Folder, Home.SuiteData() + "Adrivane/Data/");
}

TEST(ProfileTest, CleanMachineGetsAFirstProfileInTheDataFolder)
{
    TTempHome Home;
    const QString Data = Home.SuiteData() + Title + "/Data/";
    TProfileList List;
    List.CreateDefaultProfile(Title);
    ASSERT_EQ(List.Count(), 1);
    const TProfile *First = List.GetDefaultProfile();
    ASSERT_TRUE(First);
    EXPECT_EQ(First->ID(), "Profile");
    EXPECT_EQ(First->Folder, Data);
    EXPECT_TRUE(First->Valid && First->IsDefault);
    // Creating the profile also creates its directory on disk.
    EXPECT_TRUE(QFileInfo(Data).isDir());

    // A second call on a list that has a profile adds nothing.
    List.CreateDefaultProfile(Title);
    EXPECT_EQ(List.Count(), 1);

    // The settings object of a clean machine works in that folder.
    auto S = Started({});
    EXPECT_EQ(S->Folder_Data, Data);
    // Neither the list nor the settings object has written a profiles file at this point.
    EXPECT_FALSE(QFileInfo::exists(ProfilesIni(Home)));
}

TEST(ProfileTest, UncreatableFirstFolderLeavesTheListEmpty)
{
    TTempHome Home;
    // A file where the program's folder would go.
    WriteBytes(Home.SuiteData() + "Blocked", "file");
    TProfileList List;
    // The regular file makes it impossible to create a directory below that name. The list must
    // then stay empty instead of holding a profile that has no folder.
    List.CreateDefaultProfile("Blocked");
    EXPECT_EQ(List.Count(), 0);
}

TEST(ProfileTest, DataFolderComesFromTheDefaultProfile)
{
    TTempHome Home;
    const QString Studio = Home.Path("studio/");
    QDir().mkpath(Studio);
    WriteBytes(ProfilesIni(Home),
               "[Profiles]\r\nID=Studio\r\nFolder=" + Studio.toUtf8() + "\r\nDefault=True\r\n");
    auto S = Started({});
    EXPECT_EQ(S->Folder_Data, Studio);
    EXPECT_EQ(S->ProfileID, "Studio");
    // The ini folder is derived from the chosen data folder, so it moves along with the profile.
    EXPECT_EQ(S->Folder_Ini, Studio + "Ini/");
}

TEST(ProfileTest, DataSwitchFindsTheActiveProfileByItsFolder)
{
    TTempHome Home;
    const QString Studio = Home.Path("studio/");
    const QString News = Home.Path("news/");
    QDir().mkpath(Studio);
    QDir().mkpath(News);
    WriteBytes(ProfilesIni(Home), "[Profiles]\r\nID=Studio\r\nFolder=" + Studio.toUtf8() +
                                      "\r\nDefault=True\r\n\r\nID=News\r\nFolder=" + News.toUtf8() +
                                      "\r\n");
    EXPECT_EQ(Started({"/Data=" + News})->ProfileID, "News");
    // The switch is given without the final slash and still has to match the stored folder.
    EXPECT_EQ(Started({"/Data=" + Home.Path("news")})->ProfileID, "News");
    auto Other = Started({"/Data=" + Home.Path("other")});
    // A folder that belongs to no profile leaves the ID empty. It does not fall back to Studio,
    // although that entry is the default.
    EXPECT_EQ(Other->ProfileID, "");
    EXPECT_EQ(Other->Folder_Data, Home.Path("other/"));
}

TEST(ProfileTest, TaskNameSeparatesNameAndTaskByTwoBlanks)
{
    TProfilerSettings S{QStringList()};
    S.Info_FullProgramName = Title;
    // The name always brings one blank, and a task or a profile ID each adds its own in front:
    // "Tallyvox Pro " + " Backup" + " (Studio)". Without a task, the two blanks therefore stand
    // before the bracket.
    EXPECT_EQ(S.Info_TaskName(""), "Tallyvox Pro ");
    EXPECT_EQ(S.Info_TaskName("Backup"), "Tallyvox Pro  Backup");
    S.ProfileID = "Studio";
    EXPECT_EQ(S.Info_TaskName("Backup"), "Tallyvox Pro  Backup (Studio)");
    EXPECT_EQ(S.Info_TaskName(""), "Tallyvox Pro  (Studio)");
}

TEST(ProfileTest, ProfileFilesLiveInTheProgramDataFolder)
{
    TTempHome Home;
    TProfilerSettings S{QStringList()};
    S.Info_FullProgramName = Title;
    // An empty argument stands for Info_FullProgramName; a given name, as in the next check,
    // replaces it as the folder.
    EXPECT_EQ(S.Ini_Profiles(""), Home.SuiteData() + Title + "/Profiles.ini");
    EXPECT_EQ(S.Ini_ProfilerForm("Pelmaro"), Home.SuiteData() + "Pelmaro/ProfilerForm.ini");
}
