#include "app/Class_DataUpgrade.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

TEST(DataUpgradeSteps, PendingStepsRunInOrderAndBackupIsAskedOnlyForThem)
{
    QStringList ran;
    TDataUpgradeProcList list;
    list.Add("1.3.0", false, [&] { ran << "1.3.0"; });
    list.Add("1.4.0", true, [&] { ran << "1.4.0"; });
    list.Add("1.5.0", true, nullptr);
    EXPECT_EQ(list.LastVersion(), "1.5.0");

    QStringList debug;
    EXPECT_TRUE(list.Upgrade(
        "1.2.9", [&](const QString &saved, const QString &step) { debug << saved + ">" + step; }));
    EXPECT_EQ(ran, QStringList({"1.3.0", "1.4.0"}));
    EXPECT_EQ(debug, QStringList({"1.2.9>1.3.0", "1.2.9>1.4.0"}));

    ran.clear();
    EXPECT_TRUE(list.Active("1.4.0"));
    EXPECT_FALSE(list.Upgrade("1.4.0"));
    EXPECT_TRUE(ran.isEmpty());

    // Only a step asking for a backup makes the backup question come.
    TDataUpgradeProcList quiet;
    quiet.Add("1.3.0", false, [] {});
    quiet.Add("1.4.0", true, [] {});
    EXPECT_TRUE(quiet.Backup("1.2.0"));
    EXPECT_FALSE(quiet.Backup("1.4.0"));
    EXPECT_TRUE(quiet.Active("1.3.0"));
    EXPECT_FALSE(quiet.Active("1.4.0"));
}

TEST(DataUpgradeSteps, VersionsCompareNumberByNumber)
{
    TDataUpgradeProc step;
    step.Version = "1.2.10";
    EXPECT_TRUE(step.Active("1.2.9"));
    EXPECT_FALSE(step.Active("1.2.10"));
    EXPECT_FALSE(step.Active("1.3.0"));
}

TEST(DataUpgradeVersions, SavedVersionAgainstProgram)
{
    using S = TDataVersionState;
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
    dataupgrade::UpgradeReports_1_3_0(dir.path());
    const QByteArray after = testutil::ReadBytes(file);
    EXPECT_TRUE(after.contains("[File.&quot;DurationLogStr&quot;] [File.&quot;Duration&quot;] "
                               "[List.&quot;SpotsCount&quot;] [List.&quot;SpotsCount&quot;] "
                               "[List.&quot;FileStopDateTime&quot;]"))
        << after.constData();
    EXPECT_TRUE(after.contains("DataField=\"Title\"")) << after.constData();
    EXPECT_FALSE(after.contains("CreateDate")) << after.constData();
}
