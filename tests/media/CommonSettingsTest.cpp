#include "common/TempHome.h"
#include "media/Class_CommonSettings_Reports.h"

#include <gtest/gtest.h>

#include <memory>

using testutil::TTempHome;

TEST(CommonSettingsTest, MediaAndReportLayersAddTheirFolders)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    TCommonSettingsReports S({"/Data=" + Data});
    S.Initialize("Tallyvox Pro");
    S.IsExitWithoutSaving = true;
    EXPECT_EQ(S.Folder_Logo, Data + "Logo/");
    EXPECT_EQ(S.Ini_Users, Data + "Ini/Users.ini");
    EXPECT_EQ(S.Folder_ListSettings, Data + "Ini/ListSettings/");
    EXPECT_EQ(S.Folder_List, Data + "List/");
    EXPECT_EQ(S.Ini_Fades, Data + "Ini/DefFades.ini");
    EXPECT_EQ(S.Folder_Reports, Data + "Reports/");
    EXPECT_EQ(S.Ini_FastReport, Data + "Ini/FastReport.ini");
    EXPECT_EQ(S.Folder_Default_Reports, S.Folder_Exe + S.Locale + "/Default/Reports/");
}

TEST(CommonSettingsTest, BuiltInAdministratorIsGrantedEveryRight)
{
    TCommonSettings S{QStringList()};
    EXPECT_EQ(S.CurrentUser().ID(), "Admin");
    EXPECT_EQ(S.CurrentUser().FAccess, TUserAccessSet({TUserAccess::uaAdmin}));
    for (TUserAccess Access :
         {TUserAccess::uaAdmin, TUserAccess::uaAddData, TUserAccess::uaEditData,
          TUserAccess::uaDeleteData, TUserAccess::uaAddReports, TUserAccess::uaCreateReports,
          TUserAccess::uaDeleteReports, TUserAccess::uaEditReports})
        EXPECT_TRUE(S.HasAccess(Access)) << TUserAccessHelper::EnumName(Access).toStdString();
    // Granted, so no message box opens over the owner.
    EXPECT_TRUE(S.HasAccess(TUserAccess::uaDeleteReports, nullptr));
}
