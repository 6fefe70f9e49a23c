// The program's data object: its lists, the loading at start, the edit
// dialogs per data type and the settings it answers for the windows.
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Class_TallyvoxOptions.h"
#include "audio/Class_Fade.h"

#include "common/TempHome.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testutil::TTempHome;
using testutil::WriteBytes;

// The dialog dispatch, open to the test.
class TOpenData : public TData
{
public:
    using TData::DoDialog;
};

// The settings and data objects as the start-up makes them, on a temporary
// data folder.
class DataTest : public ::testing::Test
{
protected:
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    std::unique_ptr<TSettings> OwnSettings;
    std::unique_ptr<TOpenData> OwnData;

    void Start()
    {
        OwnSettings = std::make_unique<TSettings>(QStringList{"/Data=" + DataFolder});
        Settings = OwnSettings.get();
        OwnData = std::make_unique<TOpenData>();
        Data = OwnData.get();
        // Its last step registers the lists in the data object.
        OwnSettings->Initialize("Tallyvox Pro");
    }

    void TearDown() override
    {
        Data = nullptr;
        OwnData.reset();
        if (OwnSettings)
            OwnSettings->IsExitWithoutSaving = true;
        OwnSettings.reset();
        Settings = nullptr;
        DataDialogHooks() = TDataDialogHooks();
        TallyvoxOptions() = TTallyvoxOptions();
    }
};

TEST_F(DataTest, AnEmptyFirmFileStillLeavesTheStationsOwnFirm)
{
    WriteBytes(DataFolder + "Ini/MyFirm.ini", QByteArray());
    Start();
    ASSERT_EQ(Data->FileName(TDataType::dtMyFirm), DataFolder + "Ini/MyFirm.ini");
    EXPECT_EQ(Data->FileName(TDataType::dtTallyvoxSettings),
              DataFolder + "Ini/TallyvoxSettings.ini");
    Data->LoadAll();
    ASSERT_EQ(Data->MyFirms()->Count(), 1);
    EXPECT_EQ(Data->MyFirm(), Data->MyFirms()->Items(0));
    // A second load does not pile up default firms.
    Data->LoadAll();
    EXPECT_EQ(Data->MyFirms()->Count(), 1);
}

TEST_F(DataTest, StoredFirmsAreLoadedAndTheFirstIsTheStationsOwn)
{
    WriteBytes(DataFolder + "Ini/MyFirm.ini",
               "\xEF\xBB\xBF[Firms]\r\nID=Radio\r\nFirmName=Radio One\r\n\r\n"
               "ID=Shop\r\nFirmName=Shop\r\n");
    Start();
    Data->LoadAll();
    ASSERT_EQ(Data->MyFirms()->Count(), 2);
    EXPECT_EQ(Data->MyFirm()->ID(), "Radio");
}

TEST_F(DataTest, TheDatabaseLoginStartsWithTheSuitesDefaults)
{
    const TData Fresh;
    EXPECT_EQ(Fresh.DBLogin.Host, "localhost");
    EXPECT_EQ(Fresh.DBLogin.Port, 3306);
    EXPECT_EQ(Fresh.DBLogin.User, "root");
    EXPECT_TRUE(Fresh.DBLogin.Password.isEmpty());
    EXPECT_NE(Fresh.BasoranDB(), nullptr);
    EXPECT_EQ(Fresh.MyFirm(), nullptr);
}

TEST_F(DataTest, EditDialogsGoToTheirTypesAndAnyOtherTypeIsRefused)
{
    Start();
    TFade Fade;
    TFirm Firm;
    TUserProp User;
    // No dialog for these types (the fade and firm ones until they are plugged in).
    const std::pair<TDataType, TBasicProp *> Refused[] = {
        {TDataType::dtUser, &User}, {TDataType::dtFade, &Fade}, {TDataType::dtMyFirm, &Firm}};
    for (const auto &[Type, Value] : Refused) {
        try {
            OwnData->DoDialog(nullptr, Type, true, Value);
            ADD_FAILURE() << DataTypeName(Type).toStdString();
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), "No dialog for data type: " + DataTypeName(Type));
        }
    }

    QStringList Calls;
    DataDialogHooks().Fade = [&](QWidget *, TFade &Edited, bool AllowSave) {
        Calls << QStringLiteral("fade %1 %2").arg(&Edited == &Fade).arg(AllowSave);
        return true;
    };
    DataDialogHooks().Firm = [&](QWidget *, TFirm &Edited, bool AllowSave, IIDPropList *Firms) {
        // The firm dialog picks a free colour from the registered firms.
        Calls << QStringLiteral("firm %1 %2 %3")
                     .arg(&Edited == &Firm)
                     .arg(AllowSave)
                     .arg(Firms == Data->MyFirms());
        return false;
    };
    EXPECT_TRUE(OwnData->DoDialog(nullptr, TDataType::dtFade, false, &Fade));
    EXPECT_FALSE(OwnData->DoDialog(nullptr, TDataType::dtMyFirm, true, &Firm));
    EXPECT_EQ(Calls, QStringList({"fade 1 0", "firm 1 1 1"}));
}

TEST_F(DataTest, TheDataUpgradeRunsWhatIsPluggedIn)
{
    TData Fresh;
    Fresh.UpgradeData(); // nothing plugged in: nothing happens
    int Runs = 0;
    Fresh.SetUpgradeData([&Runs] { ++Runs; });
    Fresh.UpgradeData();
    EXPECT_EQ(Runs, 1);
}

TEST(SettingsModes, MixTimeFollowsTheSettingsWindowOnceItAnswers)
{
    TSettings S{QStringList()};
    S.IsExitWithoutSaving = true;
    TallyvoxOptions().UseMixTime = true;
    EXPECT_TRUE(S.Mode_UseMixTime());
    bool Checked = false;
    S.SetUseMixTimeSource([&Checked] { return Checked; });
    EXPECT_FALSE(S.Mode_UseMixTime());
    Checked = true;
    EXPECT_TRUE(S.Mode_UseMixTime());
    TallyvoxOptions() = TTallyvoxOptions();

    EXPECT_TRUE(S.Mode_Basoran_MediaRead().IsEmpty());
    EXPECT_FALSE(S.Mode_Basoran_SynchByNameSize());
    EXPECT_TRUE(S.Folder_BasoranScripts.isEmpty());
}

} // namespace
