/*
 * Checks that TCommonDataReports registers the default and the user template folders beside the
 * media lists, and that each list loads from its own folder.
 */
#include "ReportTestFixtures.h"
#include "reports/Class_CommonDataReports.h"

#include <gtest/gtest.h>

namespace {

using reporttest::TTemplateTest;

class CommonDataReportsTest : public TTemplateTest
{
};

TEST_F(CommonDataReportsTest, BothTemplateFoldersAreRegisteredAndLoaded)
{
    // One template goes into the default folder and two into the user's, so the counts reveal a
    // mix-up of the folders.
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Factory", "Factory");
    MakeTemplate(Reports(), "Report_Own", "Own");
    MakeTemplate(Reports(), "Report_Second", "Second");

    TCommonDataReports Registry;
    Registry.SetSettings(&Settings);
    Registry.InitData();
    EXPECT_EQ(Registry.FileName(TDataType::dtDefaultReports), Settings.Folder_Default_Reports);
    EXPECT_EQ(Registry.FileName(TDataType::dtReports), Settings.Folder_Reports);
    // The media lists stay registered beside them.
    EXPECT_TRUE(Registry.IsRegistered(TDataType::dtPlaylist));

    EXPECT_TRUE(Registry.Load(TDataType::dtDefaultReports));
    EXPECT_TRUE(Registry.Load(TDataType::dtReports));
    ASSERT_EQ(Registry.Default_Reports()->Count(), 1);
    EXPECT_EQ(Registry.Default_Reports()->Items(0)->Title, "Factory");
    EXPECT_EQ(Registry.Reports()->Count(), 2);
    // Withdraws the pointer to the fixture's settings before the registry is destroyed.
    Registry.SetSettings(nullptr);
}

} // namespace
