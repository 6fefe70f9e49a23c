/*
 * Checks button states, table cells and the adding, copying, deleting and reselecting of report
 * templates by calling the ReportsPage functions directly, without building a page. Each test
 * writes template files into the folders of the base fixture, loads them as report items or lists,
 * calls the function and then compares the list, the files on disk and the logged messages.
 * Folders and log are shared by the steps of one test, so later expectations, such as the
 * bracketed numbers in file names, depend on what earlier steps left behind.
 */
#include "ReportTestFixtures.h"

#include "reports/Frame_Reports.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

using reporttest::TTemplateTest;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

using TStates = ReportsPage::TButtonStates;

// The flags are positional, so the list must hold ten values in the order given below; a shorter
// one would be read past its end. Refresh has no flag and keeps the value a new TButtonStates
// gives it.
TStates States(std::initializer_list<bool> Flags)
{
    // Add, Copy, Delete, Edit_FileName, Export, Import, Create, Edit, EditParent, ScreenShot
    const std::vector<bool> F(Flags);
    TStates S;
    S.Add = F[0];
    S.Copy = F[1];
    S.Delete = F[2];
    S.Edit_FileName = F[3];
    S.Export = F[4];
    S.Import = F[5];
    S.Report_Create = F[6];
    S.Report_Edit = F[7];
    S.Report_EditParent = F[8];
    S.Report_ScreenShot = F[9];
    return S;
}

// Writes the states as a row of digits so that a failed comparison shows which button differs by
// its position. The order is that of States() with Refresh added as the eleventh digit, so the
// flags {1, 0, 0, 0, 0, 1, 0, 0, 0, 0} begin "1000010000".
std::string Describe(const TStates &S)
{
    std::string Text;
    for (bool Flag : {S.Add, S.Copy, S.Delete, S.Edit_FileName, S.Export, S.Import, S.Report_Create,
                      S.Report_Edit, S.Report_EditParent, S.Report_ScreenShot, S.Refresh})
        Text += Flag ? '1' : '0';
    return Text;
}

class ReportsPageTest : public TTemplateTest
{
protected:
    // Loaded takes ownership, so the returned pointer can be used until the fixture ends. The
    // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value;
    // an item that failed to load is therefore still added.
    TReportProp *Load(const QString &SettingsFile)
    {
        auto Item = std::make_unique<TReportProp>();
        EXPECT_TRUE(Item->LoadFromFile(SettingsFile));
        return Loaded.Add(std::move(Item));
    }
    TReportPropList Loaded;
};

} // namespace

TEST_F(ReportsPageTest, ButtonsFollowSelectionRightsAndParent)
{
    // Three kinds of parent are needed: none, one whose layout is written below, and one that
    // names a file which is never made.
    MakeTemplate(Reports(), "Report_Plain", "Plain");
    MakeTemplate(Reports(), "Report_Child", "Child", "Letterhead.fr3");
    MakeTemplate(Reports(), "Report_Orphan", "Orphan", "Missing.fr3");
    WriteBytes(Reports() + "Letterhead.fr3", Layout());
    TReportProp *Plain = Load(Reports() + "Report_Plain.ini");
    TReportProp *Child = Load(Reports() + "Report_Child.ini");
    TReportProp *Orphan = Load(Reports() + "Report_Orphan.ini");

    using UA = TUserAccess;
    const TUserAccessSet All{UA::uaAddReports, UA::uaDeleteReports, UA::uaEditReports};
    // The rows with a single right show what each right controls. Adding switches on Add, Copy and
    // Import, deleting only Delete, and editing the file name, edit, parent and screenshot
    // buttons. Export and Create need just a selection, which is why they stay on for the child
    // without rights.
    const struct
    {
        const char *Name;
        TReportProp *Selected;
        TUserAccessSet Rights;
        TStates Expected;
    } Cases[] = {
        {"nothing selected, all rights", nullptr, All, States({1, 0, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"nothing selected, no rights", nullptr, {}, States({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"child, all rights", Child, All, States({1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"no parent", Plain, All, States({1, 1, 1, 1, 1, 1, 1, 1, 0, 1})},
        {"parent missing", Orphan, All, States({1, 1, 1, 1, 1, 1, 1, 1, 0, 1})},
        {"child, no rights", Child, {}, States({0, 0, 0, 0, 1, 0, 1, 0, 0, 0})},
        {"child, add only", Child, {UA::uaAddReports}, States({1, 1, 0, 0, 1, 1, 1, 0, 0, 0})},
        {"child, delete only",
         Child,
         {UA::uaDeleteReports},
         States({0, 0, 1, 0, 1, 0, 1, 0, 0, 0})},
        {"child, edit only", Child, {UA::uaEditReports}, States({0, 0, 0, 1, 1, 0, 1, 1, 1, 1})},
    };
    for (const auto &Case : Cases) {
        // Rights are asked for through a callback, so each row can answer from its own set and no
        // user has to be logged in.
        const TStates Got = ReportsPage::ButtonStates(
            Case.Selected, [&](TUserAccess Right) { return Case.Rights.Contains(Right); });
        EXPECT_EQ(Describe(Got), Describe(Case.Expected)) << Case.Name;
    }
}

TEST_F(ReportsPageTest, ColumnsAndCells)
{
    // An ASSERT, because the lines below index up to element 4.
    ASSERT_EQ(ReportsPage::Columns.size(), 5u);
    EXPECT_STREQ(ReportsPage::Columns[0].CaptionKey, "Column_Number");
    EXPECT_EQ(ReportsPage::Columns[0].Alignment, TAlignment::taRightJustify);
    EXPECT_EQ(ReportsPage::Columns[2].Width, 250);
    EXPECT_FALSE(ReportsPage::Columns[3].Visible);
    EXPECT_FALSE(ReportsPage::Columns[4].Visible);

    WriteBytes(Reports() + "Report_A.fr3", Layout());
    // Counter is put in an extra section of the settings file and has to come back as the fourth
    // cell.
    WriteBytes(Reports() + "Report_A.ini",
               SettingsText("PlayList", "Air", "[Settings]\r\nCounter=17\r\n"));
    const TReportProp &Report = *Load(Reports() + "Report_A.ini");
    QStringList Cells;
    for (const auto &Column : ReportsPage::Columns)
        Cells << ReportsPage::CellText(Column.Tag, 4, Report);
    // The row passed in is zero-based and the number cell counts from one, so row 4 shows "5".
    EXPECT_EQ(Cells, QStringList({"5", "Report_PlayList", "Air", "17", "Report_A.ini"}));

    // With an empty owner name the section stands alone; otherwise the name and a dot go in front.
    EXPECT_EQ(ReportsPage::SettingsSection(""), "ReportsFrame");
    EXPECT_EQ(ReportsPage::SettingsSection("MainForm"), "MainForm.ReportsFrame");
}

TEST_F(ReportsPageTest, AddingAFactoryTemplateTwiceGivesABracketedSecondName)
{
    const QString Factory = MakeTemplate(Settings.Folder_Default_Reports, "Report_Act", "Act");
    TReportPropList Defaults;
    Defaults.LoadFromFolder(Settings.Folder_Default_Reports, false, false);
    ASSERT_EQ(Defaults.Count(), 1);

    TReportPropList List;
    for (int I = 0; I < 2; ++I) {
        auto Chosen = std::make_unique<TReportProp>();
        // The cast makes this an assignment from the base type TBasicProp. The entry in Defaults
        // is only read, so it can be assigned again for the second round.
        Chosen->Assign(static_cast<const TBasicProp &>(*Defaults[0]));
        // The first round finds the name free. The second finds Report_Act.ini taken by the first
        // and has to move on to Report_Act[1].ini.
        ASSERT_NE(ReportsPage::AddReport(List, std::move(Chosen), Reports()), nullptr);
    }
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List[0]->DataFile.FileName(), Reports() + "Report_Act.ini");
    EXPECT_EQ(List[1]->DataFile.FileName(), Reports() + "Report_Act[1].ini");
    // The factory entry must keep its own path; only the added item points into the user's folder.
    EXPECT_EQ(Defaults[0]->DataFile.FileName(), Factory);

    // Copying a template of the user's own.
    TReportProp *Copy = ReportsPage::CopyReport(List, *List[0], Reports());
    ASSERT_NE(Copy, nullptr);
    // The plain name and [1] are both in use by now, so the copy gets [2]. The number goes into
    // the file name only and the title stays "Act".
    EXPECT_EQ(Copy->DataFile.FileNameOnly, "Report_Act[2].ini");
    EXPECT_EQ(Copy->Title, "Act");
    EXPECT_TRUE(Log.Errors.isEmpty());

    // A factory template whose layout has gone.
    QFile::remove(Settings.Folder_Default_Reports + "Report_Act.fr3");
    // Defaults was loaded before the layout was removed, so the item still looks complete and the
    // loss is only noticed when AddReport needs the file.
    auto Lost = std::make_unique<TReportProp>();
    Lost->Assign(static_cast<const TBasicProp &>(*Defaults[0]));
    EXPECT_EQ(ReportsPage::AddReport(List, std::move(Lost), Reports()), nullptr);
    EXPECT_EQ(Log.Errors, QStringList({"WarningReportNotFound:" + Settings.Folder_Default_Reports +
                                       "Report_Act.fr3"}));
    // Two added templates and one copy: the failed call must not have put a fourth item in the
    // list.
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(ReportsPageTest, ACopyThatFailsHalfwayLeavesNothing)
{
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Act", "Act");
    // The settings file's name is taken by a folder: its copy cannot be made.
    QDir().mkpath(Reports() + "Report_Act.ini");
    auto Chosen = std::make_unique<TReportProp>();
    ASSERT_TRUE(Chosen->LoadFromFile(Settings.Folder_Default_Reports + "Report_Act.ini"));
    TReportPropList List;
    // On failure the caller gets null and the list stays as it was, even though the item was moved
    // into the call.
    EXPECT_EQ(ReportsPage::AddReport(List, std::move(Chosen), Reports()), nullptr);
    EXPECT_EQ(List.Count(), 0);
    // Whatever was copied before the settings file failed has to be removed again, or a layout
    // without settings would stay in the user's folder.
    EXPECT_EQ(Files(Reports()), QStringList());
    ASSERT_EQ(Log.Errors.size(), 1);
    // Only the start of the message is compared, which leaves the details after the colon free to
    // differ.
    EXPECT_TRUE(Log.Errors[0].startsWith("WarningReportCopyFail:")) << qPrintable(Log.Errors[0]);
}

TEST_F(ReportsPageTest, DeleteRemovesFilesAndItem)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);
    ASSERT_EQ(List.Count(), 2);
    // The item must not be used after this call. Index 0 is read afresh below and then means B.
    ReportsPage::DeleteReport(List, List[0]);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List[0]->Title, "B");
    // A template consists of layout, settings and picture. All three of A are gone and those of B
    // are untouched.
    EXPECT_EQ(Files(Reports()), QStringList({"Report_B.fr3", "Report_B.ini", "Report_B.jpg"}));
}

TEST_F(ReportsPageTest, SelectionAfterRefreshAndByStoredName)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    MakeTemplate(Reports(), "Report_C", "C");
    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);

    // The stored name has to match exactly: other letter case, a full path or an empty name all
    // give -1.
    EXPECT_EQ(ReportsPage::IndexOfFileName(List, "Report_B.ini"), 1);
    EXPECT_EQ(ReportsPage::IndexOfFileName(List, "report_b.ini"), -1);
    EXPECT_EQ(ReportsPage::IndexOfFileName(List, Reports() + "Report_B.ini"), -1);
    EXPECT_EQ(ReportsPage::IndexOfFileName(List, ""), -1);

    // Refresh after B was retitled and C deleted elsewhere: the second row
    // is selected again and holds the reloaded template of that position.
    WriteBytes(Reports() + "Report_B.ini", SettingsText("PlayList", "Zeta"));
    {
        // Rewritten later than it was read, whatever the clock's resolution.
        QFile Rewritten(Reports() + "Report_B.ini");
        ASSERT_TRUE(Rewritten.open(QIODevice::ReadWrite));
        Rewritten.setFileTime(QDateTime::currentDateTime().addSecs(10),
                              QFileDevice::FileModificationTime);
    }
    QFile::remove(Reports() + "Report_C.ini");
    // Loading into the list that is already filled is what a refresh does: B is read again because
    // its file is newer, and C is dropped because its settings file is gone.
    List.LoadFromFolder(Reports(), false, false);
    ASSERT_EQ(List.Count(), 2);
    const int Row = ReportsPage::RowAfterRefresh(1, List.Count());
    EXPECT_EQ(Row, 1);
    EXPECT_EQ(List[Row]->Title, "Zeta");

    // A row that still exists is kept, any other falls back to the first, and an empty list gives
    // -1. So old row 5 of 3 gives 0, while old row 0 of 0 gives -1.
    const struct
    {
        int OldRow;
        int Count;
        int Expected;
    } Cases[] = {{1, 3, 1}, {-1, 3, 0}, {5, 3, 0}, {0, 0, -1}, {-1, 0, -1}};
    for (const auto &Case : Cases)
        EXPECT_EQ(ReportsPage::RowAfterRefresh(Case.OldRow, Case.Count), Case.Expected)
            << Case.OldRow << "/" << Case.Count;
}
