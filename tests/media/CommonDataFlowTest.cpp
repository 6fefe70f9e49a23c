// The registry's flows driven from the controls that ask for them: a list
// view of the users and a data combo box with its add and edit buttons.
#include "BoxAnswers.h"
#include "FakeCommonData.h"
#include "common/TempHome.h"
#include "framework/DataComboBox.h"
#include "framework/OVListView.h"
#include "media/Class_CommonDataWidgets.h"
#include "media/Class_CommonSettings_Reports.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>

using namespace testutil;

namespace {

class CommonDataFlowTest : public ::testing::Test
{
protected:
    TTempHome Home;
    std::unique_ptr<TFakeData> Registry = std::make_unique<TFakeData>();
    std::unique_ptr<TCommonSettingsReports> Settings;
    TOVListView View;

    void SetUp() override
    {
        Settings =
            std::make_unique<TCommonSettingsReports>(QStringList{"/Data=" + Home.Path("data/")});
        Settings->Initialize("Tallyvox Pro");
        Settings->IsExitWithoutSaving = true;
        for (const char *ID : {"Anna", "Carl"}) {
            auto User = std::make_unique<TUserProp>();
            User->SetID(ID);
            Users().Add(std::move(User), true);
        }
        View.SetMultiSelect(true);
        View.CreateColumn(0, 120, TAlignment::taLeftJustify, true, QStringLiteral("User"));
        View.UpdateColumns();
        View.SetRowCount(Users().Count());
        View.resize(200, 150);
        View.show();
    }

    TUserPropList &Users() { return *Registry->Users(); }
    std::set<int> Selected() const
    {
        std::set<int> Rows;
        for (const auto &[First, Last] : View.SelectedRanges())
            for (int Row = First; Row <= Last; ++Row)
                Rows.insert(Row);
        return Rows;
    }
};

} // namespace

TEST_F(CommonDataFlowTest, ListViewFollowsAddEditAndDelete)
{
    // Added between the two: its row is selected.
    Registry->Dialogs = {Rename("Bob")};
    ASSERT_NE(Registry->Add(&View, TDataType::dtUser), nullptr);
    EXPECT_EQ(View.RowCount(), 3);
    EXPECT_EQ(Selected(), std::set<int>({1}));

    // The selected row is edited; renamed, it sorts last and stays selected.
    View.SelectSingleItem(0, false);
    Registry->Dialogs = {Rename("Zed")};
    EXPECT_TRUE(Registry->Edit(&View, nullptr, TDataType::dtUser));
    EXPECT_EQ(Users().GetIDList(","), "Bob,Carl,Zed");
    EXPECT_EQ(Selected(), std::set<int>({2}));

    // Deleting selects the row before the first deleted one.
    View.SelectRange(1, 2);
    {
        TBoxAnswers Boxes({TBoxAnswers::First});
        EXPECT_TRUE(Registry->Delete(&View, nullptr, TDataType::dtUser));
        EXPECT_EQ(Boxes.Messages, QStringList({"DeleteSelected"}));
    }
    EXPECT_EQ(Users().GetIDList(","), "Bob");
    EXPECT_EQ(View.RowCount(), 1);
    EXPECT_EQ(Selected(), std::set<int>({0}));

    // Without a selection there is nothing to edit, copy or delete.
    View.ClearSelection();
    Registry->DialogCalls = 0;
    EXPECT_FALSE(Registry->Edit(&View, nullptr, TDataType::dtUser));
    EXPECT_EQ(Registry->Copy(&View, nullptr, TDataType::dtUser), nullptr);
    EXPECT_FALSE(Registry->Delete(&View, nullptr, TDataType::dtUser));
    EXPECT_EQ(Registry->DialogCalls, 0);
}

TEST_F(CommonDataFlowTest, ComboButtonsAddAndEditTheSelectedEntry)
{
    TDataComboBox Combo;
    QPushButton AddButton;
    QPushButton EditButton;
    Registry->SetupDataCombo(TDataType::dtUser, &Combo, &EditButton, &AddButton,
                             {TDataComboBoxOption::dcoNone});
    Combo.show();
    EXPECT_EQ(Combo.EntryCount(), 3);

    // Added through the button: the box is refilled with it selected.
    Registry->Dialogs = {Rename("Bob")};
    AddButton.click();
    EXPECT_EQ(Combo.EntryCount(), 4);
    EXPECT_EQ(IDOf(Combo.SelectedData()), "Bob");
    EXPECT_EQ(Combo.SelectedData(), Users().FindByID("Bob"));

    // The None entry is no object to edit.
    Combo.setCurrentIndex(0);
    ASSERT_TRUE(Combo.IsNoneSelected());
    Registry->DialogCalls = 0;
    {
        TBoxAnswers Boxes;
        EditButton.click();
        EXPECT_EQ(Boxes.Messages, QStringList({"WarningNoDataSelected"}));
    }
    EXPECT_EQ(Registry->DialogCalls, 0);
    // The combo's own selection is what the flows take as the owner's object.
    EXPECT_EQ(CommonDataWidgets::SelectedObject(&Combo, *Users().AsList()), nullptr);

    Combo.SetSelectedDataID("Carl");
    Registry->Dialogs = {Rename("Carla")};
    EditButton.click();
    EXPECT_EQ(Registry->DialogCalls, 1);
    EXPECT_EQ(IDOf(Combo.SelectedData()), "Carla");
    EXPECT_TRUE(Combo.findText("Carla") >= 0);
    EXPECT_EQ(Combo.findText("Carl", Qt::MatchExactly), -1);

    // A copy of the selected entry, through the combo as owner.
    Registry->Dialogs = {Rename("Carla 2")};
    TBasicProp *Copied = Registry->Copy(&Combo, nullptr, TDataType::dtUser);
    ASSERT_NE(Copied, nullptr);
    EXPECT_EQ(Combo.SelectedData(), Copied);
}
