/*
 * Drives the data registry through its public calls and checks the lists, the files on disk and
 * the hook lines in the registry's Log. Dialogs are replaced by queued functions in
 * Registry->Dialogs, and message boxes are answered by a TBoxAnswers object that must be alive
 * while the call runs. Tests that need settings call Start themselves, after writing the files the
 * start should read. Small list and item types stand in where a test needs a failing file, a list
 * that may not be empty or a sign that an object was freed.
 */
#include "BoxAnswers.h"
#include "FakeCommonData.h"
#include "audio/Class_Fade.h"
#include "common/ErrorRecorder.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "media/Class_CommonData.h"
#include "media/Class_CommonSettings_Reports.h"
#include "media/Class_Media.h"
#include "media/Class_PlayListSettings.h"
#include "media/Class_PlayLists.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

using testutil::ReadBytes;
using testutil::TBoxAnswers;
using testutil::TTempHome;
using testutil::WriteBytes;
using namespace testutil;

namespace {

// An item that tells when it is freed.
class TTrackedUser : public TUserProp
{
public:
    // Keeps a reference, so the flag has to be declared outside the item and outlive it; the tests
    // read it after the item is gone.
    explicit TTrackedUser(bool &AFreed) : FFreed(AFreed) {}
    ~TTrackedUser() override { FFreed = true; }

private:
    bool &FFreed;
};

// An item of the lists the tests register for types whose own lists are
// built elsewhere.
class TTestItem : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TTestItem)

public:
    // The section and key names are those of the file in
    // ListLoadedOnAWorkerHandsItsHooksToTheMainThread, where "[Items]" followed by "ID=One" gives
    // the first item.
    TTestItem() { Ini.Setup(QStringLiteral("[Items]"), QStringLiteral("ID"), false); }
};
using TTestList = TBasicIDPropList<TTestItem>;

// A list that must keep one item.
class TKeepOneList : public TTestList
{
public:
    using TTestList::TTestList;
    // With one item left, Delete then shows a warning instead of its question and returns false.
    bool AllowEmpty() override { return false; }
};

// A list whose file reads one item and then breaks.
class TBrokenFileList : public TTestList
{
public:
    using TTestList::TTestList;
    // Ignores the file and adds one item before throwing, so a test can tell whether items read
    // before the error stay in the list.
    bool LoadFromFile(const QString &) override
    {
        auto Item = std::make_unique<TTestItem>();
        Item->SetID("Read");
        Add(std::move(Item));
        throw Exception("broken line");
    }
    // Whether the registry's monitor was paused while the list was written.
    bool PausedWhileSaved = false;
    // Notes the monitor's state first, because nothing after the throw would run.
    void SaveToFile(const QString &) override
    {
        // The list holds no pointer to its registry, so it asks for the current one through
        // CommonData().
        PausedWhileSaved = CommonData()->DiskMonitor.Paused();
        throw Exception("disk full");
    }
};

void AddIDs(TTestList &List, const QStringList &IDs)
{
    for (const QString &ID : IDs) {
        auto Item = std::make_unique<TTestItem>();
        Item->SetID(ID);
        List.Add(std::move(Item), true);
    }
}

// Every key but one comes back unchanged, so tests compare box texts with keys such as
// "DeleteSelected". "DuplicateValue" gets a placeholder for the identifier, which makes a refused
// "Anna" read "Duplicate: Anna".
QString DuplicateText(const QString &Key)
{
    return Key == "DuplicateValue" ? QStringLiteral("Duplicate: %s") : Key;
}

// Members are destroyed in reverse order, so the settings go before the registry they registered
// with, and the temporary folder goes last.
class CommonDataTest : public ::testing::Test
{
protected:
    TTempHome Home;
    // Built from Home, which must therefore be declared above it. It ends with a slash because the
    // tests append relative paths directly.
    const QString Data = Home.Path("data/");
    // Made before the settings, whose start registers the lists with it.
    std::unique_ptr<TFakeData> Registry = std::make_unique<TFakeData>();
    std::unique_ptr<TCommonSettingsReports> Settings;

    // Called by the tests instead of from SetUp, so that a test can first write the files the
    // settings read while starting, or do without settings altogether.
    void Start()
    {
        Settings = std::make_unique<TCommonSettingsReports>(QStringList{"/Data=" + Data});
        Settings->Initialize("Tallyvox Pro");
        Settings->IsExitWithoutSaving = true;
        // Taken after the settings' start, which may have made the language
        // manager and installed its lookup: later tests read texts through it.
        FLookupBefore = Hooks::TextLookup();
        // Installed only after the previous lookup is stored; the other way round, TearDown would
        // put DuplicateText back for later tests.
        Hooks::SetTextLookup(&DuplicateText);
    }
    void TearDown() override
    {
        if (FLookupBefore)
            Hooks::SetTextLookup(*FLookupBefore);
    }
    // Stays empty in a test that never calls Start, which tells TearDown that there is nothing to
    // restore.
    std::optional<Hooks::TTextLookup> FLookupBefore;

    TUserPropList &Users() { return *Registry->Users(); }
    // Goes straight to the list and past the registry's Add, so no dialog runs and Users.ini is
    // not written.
    void AddUsers(const QStringList &IDs)
    {
        for (const QString &ID : IDs) {
            auto User = std::make_unique<TUserProp>();
            User->SetID(ID);
            Users().Add(std::move(User), true);
        }
    }
};

} // namespace

TEST_F(CommonDataTest, SettingsStartRegistersTheListsAndLoadsTheUsersOnce)
{
    // Written before Start, since the settings load the users while they initialize.
    WriteBytes(Data + "Ini/Users.ini", "[Users]\r\nID=Anna\r\n\r\nID=Bob\r\n");
    Start();
    EXPECT_EQ(Registry->Settings(), Settings.get());
    EXPECT_EQ(Registry->FileName(TDataType::dtUser), Data + "Ini/Users.ini");
    EXPECT_EQ(Registry->FileName(TDataType::dtFade), Data + "Ini/DefFades.ini");
    EXPECT_EQ(Registry->FileName(TDataType::dtPlaylist), Data + "List/");
    EXPECT_EQ(Registry->FileName(TDataType::dtPlaylistSettings), Data + "Ini/ListSettings/");
    EXPECT_EQ(Users().GetIDList(","), "Anna,Bob");
    // Exactly one load and one update: the start reads the users, while the other registered lists
    // are not loaded yet.
    EXPECT_EQ(Registry->Log, QStringList({"Loaded dtUser", "Update dtUser"}));
    // The settings layer reads its users from the registry.
    Settings->UserID = "Bob";
    EXPECT_EQ(&Settings->GetUser(), Users().FindByID("Bob"));

    // A users list that holds users is not read again.
    WriteBytes(Data + "Ini/Users.ini", "[Users]\r\nID=Carl\r\n");
    // Load returns false and leaves Anna and Bob alone although the file now names Carl. Only
    // after ClearData has emptied the list does the same call read the file.
    EXPECT_FALSE(Registry->Load(TDataType::dtUser));
    EXPECT_EQ(Users().GetIDList(","), "Anna,Bob");
    Registry->ClearData(TDataType::dtUser);
    EXPECT_TRUE(Registry->Load(TDataType::dtUser));
    EXPECT_EQ(Users().GetIDList(","), "Carl");
}

TEST_F(CommonDataTest, UnregisteredTypesAndMissingDialogsRaise)
{
    TCommonDataMedia Plain;
    EXPECT_FALSE(Plain.IsDataInited());
    // Before InitData a load merely returns false; afterwards a type without a list raises an
    // error, as the dtMyFirm line below shows.
    EXPECT_FALSE(Plain.Load(TDataType::dtUser));
    Plain.InitData();
    EXPECT_TRUE(Plain.IsDataInited());
    try {
        Plain.Get(TDataType::dtReports);
        FAIL() << "no exception";
    } catch (const ECommonDataError &E) {
        EXPECT_EQ(E.Message(), "Data not found. DataType = dtReports");
    }
    EXPECT_THROW(Plain.Load(TDataType::dtMyFirm), ECommonDataError);
    // InitData has already registered dtUser, and a type can't be registered a second time.
    EXPECT_THROW(Plain.AddDataList(TDataType::dtUser, *Plain.Fades(), false, ""), ECommonDataError);

    bool Freed = false;
    try {
        // The registry owns the object from the moment of the call. The exception for the missing
        // dialog must therefore free it and leave the users list empty.
        Plain.Add(nullptr, TDataType::dtUser, std::make_unique<TTrackedUser>(Freed));
        FAIL() << "no exception";
    } catch (const ECommonDataError &E) {
        EXPECT_EQ(E.Message(), "Data.Dialog(dtUser) is not implemented!");
    }
    EXPECT_TRUE(Freed);
    EXPECT_EQ(Plain.Users()->Count(), 0);
}

TEST_F(CommonDataTest, ListWithoutFileNameIsNeitherLoadedNorSaved)
{
    Start();
    TTestList Reports;
    AddIDs(Reports, {"Kept"});
    Registry->AddDataList(TDataType::dtReports, Reports, false, QString());
    // Cleared after the registration, so the log holds only what the following calls write.
    Registry->Log.clear();

    Registry->LoadAll();
    EXPECT_EQ(Reports.GetIDList(","), "Kept");
    EXPECT_FALSE(Registry->Log.contains("Loaded dtReports"));
    EXPECT_TRUE(Registry->Log.contains("Loaded dtFade"));
    EXPECT_FALSE(Registry->Load(TDataType::dtReports));

    // The folder listing is taken before and after the save, which shows that no file appears
    // under any name.
    const QStringList Before = QDir(Data + "Ini").entryList(QDir::Files);
    Registry->Save(TDataType::dtReports);
    EXPECT_EQ(QDir(Data + "Ini").entryList(QDir::Files), Before);
}

TEST_F(CommonDataTest, AddRunsTheDialogAgainUntilTheIdentifierIsNew)
{
    Start();
    AddUsers({"Anna"});
    Registry->Log.clear();
    TBoxAnswers Boxes;
    // "Anna" is taken, so the first answer brings up the duplicate box and the dialog runs again;
    // "Bob" is free and ends the loop after two calls.
    Registry->Dialogs = {Rename("Anna"), Rename("Bob")};

    TBasicProp *Added = Registry->Add(nullptr, TDataType::dtUser);
    ASSERT_NE(Added, nullptr);
    EXPECT_EQ(IDOf(Added), "Bob");
    EXPECT_EQ(Registry->DialogCalls, 2);
    EXPECT_EQ(Boxes.Messages, QStringList({"Duplicate: Anna"}));
    EXPECT_EQ(Users().GetIDList(","), "Anna,Bob");
    // The second dialog line reads "Anna" because the same object returns with the refused
    // identifier still in it. The list update comes before the Added and Changed hooks.
    EXPECT_EQ(Registry->Log, QStringList({"New ", "Dialog  1", "Dialog Anna 1", "Update dtUser",
                                          "Added Bob", "Changed Bob"}));
    // Saved at once.
    EXPECT_TRUE(ReadBytes(Data + "Ini/Users.ini").contains("ID=Bob"));
}

TEST_F(CommonDataTest, CancelledAddFreesTheObjectAlsoAfterADuplicate)
{
    Start();
    AddUsers({"Anna"});
    TBoxAnswers Boxes;
    bool Freed = false;
    // The first answer is refused as a duplicate and the second cancels, so the object has been
    // through a whole round before it must be freed.
    Registry->Dialogs = {Rename("Anna"), Cancel()};
    EXPECT_EQ(Registry->Add(nullptr, TDataType::dtUser, std::make_unique<TTrackedUser>(Freed)),
              nullptr);
    EXPECT_TRUE(Freed);
    EXPECT_EQ(Boxes.Messages.size(), 1);
    EXPECT_EQ(Users().GetIDList(","), "Anna");
    // Neither AddUsers nor a cancelled Add writes the file.
    EXPECT_FALSE(QFileInfo::exists(Data + "Ini/Users.ini"));
}

TEST_F(CommonDataTest, CopyStartsFromTheSourceAndMustGetItsOwnIdentifier)
{
    Start();
    AddUsers({"Anna"});
    // Gives the source something besides its ID, so that the check further down proves the copy
    // took over the access rights too.
    Users().FindByID("Anna")->AddAccess(TUserAccess::uaAddReports);
    TBoxAnswers Boxes;
    // The copy comes with the source's ID: confirmed as it is, it is a duplicate.
    Registry->Dialogs = {[](TBasicProp *) { return true; }, Rename("Anna2")};
    TBasicProp *Copied = Registry->Copy(nullptr, Users().FindByID("Anna"), TDataType::dtUser);
    ASSERT_NE(Copied, nullptr);
    EXPECT_EQ(Boxes.Messages, QStringList({"Duplicate: Anna"}));
    EXPECT_TRUE(static_cast<TUserProp *>(Copied)->Allow(TUserAccess::uaAddReports));
    EXPECT_EQ(Users().GetIDList(","), "Anna,Anna2");
    // Nothing to copy without a source.
    EXPECT_EQ(Registry->Copy(nullptr, nullptr, TDataType::dtUser), nullptr);
}

TEST_F(CommonDataTest, RenamingToItsOwnIdentifierIsNoDuplicate)
{
    Start();
    struct TCase
    {
        bool CaseSensitive;
        QString NewID;
        QString IDChange; // the hook's line, empty when the ID stays
    };
    // While case is ignored, "JAZZ" finds the edited item itself, which must not count as a
    // duplicate. While case matters it is simply a new identifier. Both runs change the ID and
    // call the hook.
    for (const TCase &Case : {TCase{true, "Jazz", ""}, TCase{false, "Jazz", ""},
                              TCase{true, "JAZZ", "IDChanged Jazz>JAZZ"},
                              TCase{false, "JAZZ", "IDChanged Jazz>JAZZ"}}) {
        SCOPED_TRACE(Case.NewID.toStdString() + (Case.CaseSensitive ? " sensitive" : " ignoring"));
        // Emptied before the hash mode changes and filled again afterwards, so every item is
        // entered under the mode being tested.
        Users().Clear();
        Users().SetCaseSensitiveHash(Case.CaseSensitive);
        AddUsers({"Jazz", "Rock"});
        Registry->Log.clear();
        Registry->DialogCalls = 0;
        TBoxAnswers Boxes;
        Registry->Dialogs = {Rename(Case.NewID)};
        EXPECT_TRUE(Registry->Edit(nullptr, Users().FindByID("Jazz"), TDataType::dtUser));
        EXPECT_TRUE(Boxes.Messages.isEmpty());
        EXPECT_EQ(Registry->DialogCalls, 1);
        ASSERT_NE(Users().FindByID(Case.NewID), nullptr);
        EXPECT_EQ(Users().FindByID(Case.NewID)->ID(), Case.NewID);
        EXPECT_EQ(Registry->Log.contains(Case.IDChange), !Case.IDChange.isEmpty());
    }
}

TEST_F(CommonDataTest, EditToAnIdentifierOfAnotherItemIsRefused)
{
    Start();
    for (const bool CaseSensitive : {true, false}) {
        SCOPED_TRACE(CaseSensitive);
        Users().Clear();
        Users().SetCaseSensitiveHash(CaseSensitive);
        AddUsers({"Jazz", "Rock"});
        TUserProp *Jazz = Users().FindByID("Jazz");
        TBoxAnswers Boxes;
        // "ROCK" is Rock's ID only while case is ignored.
        Registry->Dialogs = {Rename("Rock"), Rename("ROCK"), Cancel()};
        const bool Confirmed = Registry->Edit(nullptr, Jazz, TDataType::dtUser);
        if (CaseSensitive) {
            EXPECT_TRUE(Confirmed);
            EXPECT_EQ(Boxes.Messages, QStringList({"Duplicate: Rock"}));
            EXPECT_EQ(Jazz->ID(), "ROCK");
        } else {
            EXPECT_FALSE(Confirmed);
            EXPECT_EQ(Boxes.Messages, QStringList({"Duplicate: Rock", "Duplicate: ROCK"}));
            // Set back to the identifier it had before the dialog.
            EXPECT_EQ(Jazz->ID(), "Jazz");
            // The lookup has to follow the restored identifier as well, not just the item's own
            // field.
            EXPECT_EQ(Users().FindByID("Jazz"), Jazz);
        }
    }
}

TEST_F(CommonDataTest, EditWithoutAnObjectDoesNothing)
{
    Start();
    AddUsers({"Anna"});
    // With neither an owner to take a selection from nor an object, the call returns before any
    // dialog opens.
    EXPECT_FALSE(Registry->Edit(nullptr, nullptr, TDataType::dtUser));
    EXPECT_EQ(Registry->DialogCalls, 0);
}

TEST_F(CommonDataTest, DeleteKeepsTheLastItemOfAListThatMustNotBeEmpty)
{
    Start();
    TKeepOneList Reports;
    Registry->AddDataList(TDataType::dtReports, Reports, false, Data + "Ini/Reports.ini");
    AddIDs(Reports, {"Only"});
    {
        // The box is closed with its first button, so it is the list's rule and not the answer
        // that keeps the item.
        TBoxAnswers Boxes({TBoxAnswers::First});
        EXPECT_FALSE(Registry->Delete(nullptr, Reports.FindByID("Only"), TDataType::dtReports));
        EXPECT_EQ(Boxes.Messages, QStringList({"WarningListCantBeEmpty"}));
        EXPECT_EQ(Reports.Count(), 1);
    }
    AddIDs(Reports, {"Second"});
    Registry->Log.clear();
    {
        // Cancelled, then confirmed.
        TBoxAnswers Boxes({TBoxAnswers::Last, TBoxAnswers::First});
        EXPECT_FALSE(Registry->Delete(nullptr, Reports.FindByID("Only"), TDataType::dtReports));
        EXPECT_EQ(Reports.Count(), 2);
        EXPECT_TRUE(Registry->Delete(nullptr, Reports.FindByID("Only"), TDataType::dtReports));
        EXPECT_EQ(Boxes.Messages, QStringList({"DeleteSelected", "DeleteSelected"}));
    }
    EXPECT_EQ(Reports.GetIDList(","), "Second");
    EXPECT_FALSE(Reports.HasID("Only"));
    // The cancelled attempt leaves no line. The confirmed one reports the change from "Only" to an
    // empty identifier first, while BeforeDelete still sees the item with its ID.
    EXPECT_EQ(Registry->Log,
              QStringList({"IDChanged Only>", "BeforeDelete Only", "Update dtReports"}));
    EXPECT_TRUE(ReadBytes(Data + "Ini/Reports.ini").contains("ID=Second"));
    EXPECT_FALSE(ReadBytes(Data + "Ini/Reports.ini").contains("ID=Only"));
}

TEST_F(CommonDataTest, ClearAsksAndSwapSaves)
{
    Start();
    AddUsers({"Anna", "Bob"});
    {
        TBoxAnswers Boxes({TBoxAnswers::Last});
        Registry->Clear(nullptr, TDataType::dtUser);
        EXPECT_EQ(Boxes.Messages, QStringList({"ClearList"}));
        EXPECT_EQ(Users().Count(), 2);
    }
    {
        TBoxAnswers Boxes({TBoxAnswers::First});
        Registry->Clear(nullptr, TDataType::dtUser);
        EXPECT_EQ(Users().Count(), 0);
    }
    // Clearing saves as well: the file exists but holds no identifier, so the old users would not
    // come back with the next load.
    EXPECT_TRUE(QFileInfo::exists(Data + "Ini/Users.ini"));
    EXPECT_FALSE(ReadBytes(Data + "Ini/Users.ini").contains("ID="));

    // A list kept in the user's order.
    TTestList Reports;
    // Without a compare function the list keeps the order of insertion, so positions 0 and 2 are A
    // and C, and the swapped order is not sorted away.
    Reports.SetOnCompare({});
    Registry->AddDataList(TDataType::dtReports, Reports, false, Data + "Ini/Reports.ini");
    AddIDs(Reports, {"A", "B", "C"});
    Registry->Swap(TDataType::dtReports, 0, 2);
    EXPECT_EQ(Reports.GetIDList(","), "C,B,A");
    const QByteArray Saved = ReadBytes(Data + "Ini/Reports.ini");
    EXPECT_LT(Saved.indexOf("ID=C"), Saved.indexOf("ID=A"));
}

TEST_F(CommonDataTest, LoadDefaultDataNeverOverwrites)
{
    Start();
    const QString Defaults = Home.Path("defaults/");
    // Set after Start and before LoadDefaultData, so that the defaults come from the test's own
    // folder.
    Settings->Folder_Default_Ini = Defaults;
    WriteBytes(Defaults + "DefFades.ini", "[Fades]\r\nID=Factory\r\n");
    WriteBytes(Defaults + "Users.ini", "[Users]\r\nID=Factory\r\n");
    WriteBytes(Defaults + "Notes.txt", "not a settings file");
    WriteBytes(Data + "Ini/Users.ini", "[Users]\r\nID=Mine\r\n");

    // Three cases in one call: DefFades.ini is missing from the data folder and gets copied,
    // Users.ini exists and keeps "Mine", and Notes.txt is passed over.
    Registry->LoadDefaultData();
    EXPECT_EQ(ReadBytes(Data + "Ini/Users.ini"), "[Users]\r\nID=Mine\r\n");
    EXPECT_EQ(ReadBytes(Data + "Ini/DefFades.ini"), "[Fades]\r\nID=Factory\r\n");
    EXPECT_FALSE(QFileInfo::exists(Data + "Ini/Notes.txt"));
}

TEST_F(CommonDataTest, BrokenFileIsReportedAndLoadingGoesOn)
{
    Start();
    testutil::ErrorRecorder Errors;
    TBrokenFileList Reports;
    // The content plays no part in the result, because TBrokenFileList adds its item without
    // opening the file.
    WriteBytes(Data + "Ini/Reports.ini", "[Reports]\r\nID=x\r\n");
    Registry->AddDataList(TDataType::dtReports, Reports, false, Data + "Ini/Reports.ini");
    Registry->Log.clear();

    // The error goes to the recorder instead of the caller, and Load still returns true.
    EXPECT_TRUE(Registry->Load(TDataType::dtReports));
    ASSERT_EQ(Errors.Count(), 1);
    EXPECT_EQ(Errors.Reports().front().Message, "broken line");
    EXPECT_TRUE(Errors.Reports().front().Details.contains("File: " + Data + "Ini/Reports.ini"));
    EXPECT_EQ(Reports.GetIDList(","), "Read");
    // The loading flag must be reset on the error path too.
    EXPECT_FALSE(Reports.IsLoading);
    // Both hooks run although the file broke, so views still learn about the item that was read.
    EXPECT_EQ(Registry->Log, QStringList({"Loaded dtReports", "Update dtReports"}));
}

TEST_F(CommonDataTest, SaveLeavesTheMonitorAsItFoundItAlsoAfterAnError)
{
    Start();
    TBrokenFileList Reports;
    Registry->AddDataList(TDataType::dtReports, Reports, false, Data + "Ini/Reports.ini");
    // Paused from the start: a save does not wake it.
    EXPECT_TRUE(Registry->DiskMonitor.Paused());
    // Unlike Load, Save lets the exception through to its caller, so the monitor's state has to be
    // restored while the exception passes.
    EXPECT_THROW(Registry->Save(TDataType::dtReports), Exception);
    EXPECT_TRUE(Reports.PausedWhileSaved);
    EXPECT_TRUE(Registry->DiskMonitor.Paused());

    Registry->DiskMonitor.Resume();
    // Reset so that the next check speaks for the second save alone, this time with a monitor that
    // was running beforehand.
    Reports.PausedWhileSaved = false;
    EXPECT_THROW(Registry->Save(TDataType::dtReports), Exception);
    EXPECT_TRUE(Reports.PausedWhileSaved);
    EXPECT_FALSE(Registry->DiskMonitor.Paused());
}

TEST_F(CommonDataTest, HooksOfTheMediaLibraryFollowTheRegistry)
{
    Start();
    EXPECT_EQ(FadeHooks::Presets(), Registry->Fades());
    EXPECT_EQ(PlayListSettings(), Registry->ListSettings());
    TMedia Media;
    EXPECT_FALSE(MediaHooks::GetBasoranMedia("/music/a.mp3", Media));
    EXPECT_EQ(Registry->PlayTypes->Count(), PlayTypeCount - 1);

    // The administrator is added once, as a copy of the built-in one.
    AddUsers({"Anna"});
    // The second call must find the administrator added by the first; otherwise the list would
    // hold two.
    Registry->CheckAdmin();
    Registry->CheckAdmin();
    EXPECT_EQ(Users().GetIDList(","), "Admin,Anna");
    // A different address shows that the list owns a separate object and not the one the settings
    // own.
    EXPECT_NE(Users().FindAdmin(), Settings->UserAdmin.get());

    // The settings go first, as they would at the fixture's end. The registry then reports no
    // settings, and once it is gone too the global hooks return null instead of a dangling
    // pointer.
    Settings.reset();
    EXPECT_EQ(Registry->Settings(), nullptr);
    Registry.reset();
    EXPECT_EQ(CommonData(), nullptr);
    EXPECT_EQ(FadeHooks::Presets(), nullptr);
    EXPECT_EQ(PlayListSettings(), nullptr);
}

TEST_F(CommonDataTest, ListLoadedOnAWorkerHandsItsHooksToTheMainThread)
{
    Start();
    TTestList Reports;
    WriteBytes(Data + "Ini/Reports.ini", "[Items]\r\nID=One\r\n\r\nID=Two\r\n");
    // The third argument is true here and false in the other tests: this list is loaded on a
    // worker thread, so Load can return before the items are there.
    Registry->AddDataList(TDataType::dtReports, Reports, true, Data + "Ini/Reports.ini");
    Registry->Log.clear();
    Registry->LoadedOnMainThread.clear();

    EXPECT_TRUE(Registry->Load(TDataType::dtReports));
    // Limits the wait to five seconds, so a hook that never arrives fails the comparison below
    // instead of hanging the run.
    QDeadlineTimer Deadline(5000);
    while (!Registry->Log.contains("Update dtReports") && !Deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(Registry->Log, QStringList({"Loaded dtReports", "Update dtReports"}));
    // A single entry that is true: the Loaded hook ran once, and on the main thread.
    EXPECT_EQ(Registry->LoadedOnMainThread, std::vector<bool>({true}));
    EXPECT_EQ(Reports.GetIDList(","), "One,Two");
}

TEST_F(CommonDataTest, PlaylistsAndTheirTemplatesLoadFromTheirFolders)
{
    Start();
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(Data + "List");
    QFile::copy(testutil::Fixture("media/playlist-full.spl"), Data + "List/playlist-full.spl");
    EXPECT_TRUE(Registry->Load(TDataType::dtPlaylist));
    EXPECT_EQ(Registry->Playlists()->Count(), 1);

    // Templates come from their own files; the folder itself holds none.
    EXPECT_TRUE(Registry->Load(TDataType::dtPlaylistSettings));
    EXPECT_EQ(Registry->ListSettings()->Count(), 3);
}
