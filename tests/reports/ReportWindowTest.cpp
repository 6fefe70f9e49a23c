// The playlist report window on the Reports page: preparation from the
// loaded archive, the counter, the grouping box, failures and clean-up.
#include "ReportTestFixtures.h"

#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"
#include "platform/report/Report.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_TallyvoxLoader.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Form_Report_PlayList.h"
#include "reports/Form_Report_PlayListWidgets.h"
#include "reports/Frame_ReportsWidgets.h"
#include "reports/Module_ReportData.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

using reporttest::TTemplateTest;
using testutil::WriteBytes;

namespace {

// Satisfies the loader's host interface with empty callbacks, so Load() can build a loader without
// any user interface. InitProgress() hands back null, so there is no progress display.
class TQuietHost : public ITallyvoxLoaderHost
{
public:
    IProcessDisplay *InitProgress(const QString &) override { return nullptr; }
    void ClearProgress() override {}
    void UpdateMediaView() override {}
    void UpdateFadeList() override {}
    void SortMedias() override {}
    bool UseMixTime() const override { return false; }
};

// One line per playlist and one per item.
QByteArray PlayListLayout()
{
    // The title band prints counter, start date, item count and list count joined by colons, so
    // "Head:1:10.03.2026:4:3" means counter 1, four items, three lists. Quotes and angle brackets
    // inside Text are character references because the expressions sit in an XML attribute. The
    // expected strings in the tests depend on the prefixes Head, List and Item.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport ScriptLanguage="PascalScript">
<Datasets><item DataSetName="PlayList"/><item DataSetName="PlayList.File"/></Datasets>
<TfrxReportPage Name="Page1">
<TfrxReportTitle Name="Title1" Top="0" Height="20">
<TfrxMemoView Name="Head" Left="0" Top="0" Width="600" Height="18" Text="Head:[Report.&#34;Counter&#34;]:[FormatDateTime(&#39;dd.mm.yyyy&#39;, &#60;Period.&#34;StartDate&#34;&#62;)]:[File.&#34;Count&#34;]:[PlayList.&#34;Count&#34;]"/>
</TfrxReportTitle>
<TfrxMasterData Name="MasterData1" Top="30" Height="20" DataSetName="PlayList">
<TfrxMemoView Name="List" Left="0" Top="0" Width="600" Height="18" Text="List:[PlayList.&#34;Title&#34;]"/>
</TfrxMasterData>
<TfrxDetailData Name="DetailData1" Top="60" Height="20" DataSetName="PlayList.File">
<TfrxMemoView Name="Item" Left="20" Top="0" Width="600" Height="18" Text="Item:[PlayList.File.&#34;Title&#34;]"/>
</TfrxDetailData>
</TfrxReportPage>
</TfrxReport>
)";
}

// Collects the drawn texts in page order and skips items without text, so that lines or frames
// leave no gaps in the joined string the tests compare.
QStringList Texts(const TfrxReport &Report)
{
    QStringList Result;
    TfrxReport &R = const_cast<TfrxReport &>(Report);
    for (int P = 0; P < R.PreviewPages().Count(); ++P)
        for (const TfrxDrawItem &Item : R.PreviewPages().Page(P).Items)
            if (!Item.Text.isEmpty())
                Result << Item.Text;
    return Result;
}

class ReportWindowTest : public TTemplateTest
{
protected:
    void SetUp() override
    {
        TTemplateTest::SetUp();
        // Settings holds plain pointers to these two files, so TearDown() sets them to null before
        // the fixture destroys the files.
        FUserIni = std::make_unique<TIniFile32>(Root() + "User.ini");
        FColumnsIni = std::make_unique<TIniFile32>(Root() + "Columns.ini");
        Settings.IniFile_User = FUserIni.get();
        Settings.IniColumns_User = FColumnsIni.get();
        TFormReportPlayList::RegisterFactory();
        // The preview and designer hooks are static and shared by all windows. The previous ones
        // are kept here and put back in TearDown(), because the replacements capture this fixture.
        FPreviewBefore = TFormReportBase::ShowPreview;
        FDesignerBefore = TFormReportBase::ShowDesigner;
        TFormReportBase::ShowPreview = [this](TfrxReport &Report, QWidget *) {
            Previews << Texts(Report).join(u'|');
        };
        TFormReportBase::ShowDesigner = [this](TfrxReport &Report, QWidget *) {
            Designed << Report.FileName();
        };
        // The lambda reads Loader at the time of the call, so Load() may come before or after
        // Open(). A test that never calls Load() gives the window a null loader.
        ReportLoaderProvider::Set([this] { return Loader.get(); });
    }
    void TearDown() override
    {
        // The page was given a plain pointer to the registry and goes first. The registry is then
        // detached from Settings before it is destroyed.
        Frame.reset();
        if (Registry)
            Registry->SetSettings(nullptr);
        Registry.reset();
        ReportLoaderProvider::Set(nullptr);
        TFormReportBase::ShowPreview = FPreviewBefore;
        TFormReportBase::ShowDesigner = FDesignerBefore;
        ReportFormFactory::Set(nullptr);
        Settings.IniFile_User = nullptr;
        Settings.IniColumns_User = nullptr;
        TTemplateTest::TearDown();
    }

    // A playlist template with the layout above, selected on the page.
    TFormReportPlayList &Open(const QByteArray &Layout = PlayListLayout(),
                              const QString &Extra = "[Settings]\r\nAutoCounter=True\r\n")
    {
        // Both files must be on disk before the registry loads the folder below. Extra is added to
        // the settings text, and its default turns the automatic counter on.
        WriteBytes(Reports() + "Report_List.fr3", Layout);
        WriteBytes(Reports() + "Report_List.ini", SettingsText("PlayList", "Aired", Extra));
        Registry = std::make_unique<TCommonDataReports>();
        Registry->SetSettings(&Settings);
        Registry->InitData();
        Registry->Load(TDataType::dtReports);
        Frame = std::make_unique<TFrameReports>(nullptr, Registry.get());
        Frame->resize(900, 520);
        Frame->show();
        Frame->UpdateFrame();
        Frame->SelectReportByFileName("Report_List.ini");
        Frame->UpdateSelectedReport();
        TReportProp *Template = Frame->SelectedReport();
        EXPECT_NE(Template, nullptr);
        // The template holds a handle rather than the window itself, and the window is reached
        // through Handle->Form(). The checks are EXPECT_ because ASSERT_ cannot be used in a
        // function that returns a value.
        auto *Handle = dynamic_cast<TReportFormHandle *>(Template->Form.get());
        EXPECT_NE(Handle, nullptr);
        return *dynamic_cast<TFormReportPlayList *>(Handle->Form());
    }

    // The archive as loaded: items titled by their playlists' titles.
    void Load(const QStringList &ListTitles)
    {
        // Host and LoadedSetting are declared before Loader in the fixture, so they outlive it
        // when the members are destroyed.
        Loader = std::make_unique<TTallyvoxLoader>(Host);
        LoadedSetting.StartDate = 46091;
        LoadedSetting.StopDate = 46093;
        Loader->RepSettings = &LoadedSetting;
        for (int I = 0; I < ListTitles.size(); ++I) {
            auto Item = std::make_unique<TMedia>();
            Item->SetTitle(QStringLiteral("Song %1").arg(I));
            Item->ListTitle = ListTitles[I];
            // Items start one hour apart from day 46091, which the layout prints as 10.03.2026:
            // item 0 at midnight, item 1 at 01:00, item 2 at 02:00.
            Item->LogStartTime = 46091 + I / 24.0;
            Loader->Medias.Add(std::move(Item));
        }
    }

    // Counts the data sets still enabled in the shared report engine. Zero after CreateReport()
    // shows that the run left none of its own behind.
    static int EngineDataSets() { return ReportData().Report.EnabledDataSets().Count(); }

    TQuietHost Host;
    TTallyvoxSettings LoadedSetting;
    std::unique_ptr<TTallyvoxLoader> Loader;
    std::unique_ptr<TCommonDataReports> Registry;
    std::unique_ptr<TFrameReports> Frame;
    QStringList Previews;
    QStringList Designed;

private:
    std::unique_ptr<TIniFile32> FUserIni;
    std::unique_ptr<TIniFile32> FColumnsIni;
    TFormReportBase::TShowReport FPreviewBefore;
    TFormReportBase::TShowReport FDesignerBefore;
};

TEST_F(ReportWindowTest, GroupingMakesOneListPerRunOfTitles)
{
    // Equal titles join only while they are adjacent. A, A, B, A gives three lists, and the last
    // item opens a second list titled A.
    Load({"A", "A", "B", "A"});
    TFormReportPlayList &Window = Open();
    Window.Check_Split->setChecked(true);
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 1);
    EXPECT_EQ(Previews[0], "Head:1:10.03.2026:4:3|List:A|Item:Song 0|Item:Song 1|List:B|"
                           "Item:Song 2|List:A|Item:Song 3");

    // Without splitting, all four items go into one list with an empty title, hence "List:" with
    // nothing after it. The counter has stepped from 1 to 2 through the first run.
    Window.Check_Split->setChecked(false);
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 2);
    EXPECT_EQ(Previews[1], "Head:2:10.03.2026:4:1|List:|Item:Song 0|Item:Song 1|Item:Song 2|"
                           "Item:Song 3");

    // A hidden box does not split.
    Window.Check_Split->setChecked(true);
    // The box stays checked, yet the list count is 1 and the title is empty, so visibility counts
    // as well as the check mark.
    Window.Check_Split->hide();
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 3);
    EXPECT_TRUE(Previews[2].startsWith("Head:3:10.03.2026:4:1|List:|")) << Previews[2].toStdString();
    EXPECT_EQ(EngineDataSets(), 0);
    EXPECT_EQ(Window.DataSets().Count(), 0);
}

TEST_F(ReportWindowTest, SplittingComparesTitlesExactly)
{
    TMediaList Medias;
    // Expected runs: "a" alone, then "A" twice, then the empty title twice. Case separates titles,
    // and empty titles group like any other.
    for (const char *Title : {"a", "A", "A", "", ""}) {
        auto Item = std::make_unique<TMedia>();
        Item->ListTitle = Title;
        Item->LogStartTime = 46091.5;
        Medias.Add(std::move(Item));
    }
    TPlayLists Lists;
    ReportPlayLists::Split(Medias, true, Lists);
    ASSERT_EQ(Lists.Count(), 3);
    EXPECT_EQ(Lists[1]->Header.Title, "A");
    EXPECT_EQ(Lists[1]->Medias().Count(), 2);
    EXPECT_DOUBLE_EQ(Lists[1]->Header.Start.GetDateTime(), 46091.5);
    // The lists hold item objects of their own, not the pointers of the source list.
    EXPECT_NE(Lists[1]->Medias()[0], Medias[1]);
    // Splitting an empty archive into the same object must drop the three lists left from the call
    // above.
    ReportPlayLists::Split(TMediaList(), true, Lists);
    EXPECT_EQ(Lists.Count(), 0);
}

TEST_F(ReportWindowTest, TheCounterStepsEvenWhenThePreparationFails)
{
    TFormReportPlayList &Window = Open(PlayListLayout(), "[Settings]\r\nCounter=9\r\nAutoCounter=True\r\n");
    ASSERT_EQ(Window.Edit_Counter->value(), 9);
    ASSERT_TRUE(Window.Check_Counter->isChecked());
    // No archive is loaded.
    Window.CreateReport();
    // The step from 9 to 10 must reach the spin box, the template and the settings file, although
    // no preview was made.
    EXPECT_EQ(Window.Edit_Counter->value(), 10);
    EXPECT_EQ(Window.Report()->Counter, 10);
    EXPECT_TRUE(Previews.isEmpty());
    EXPECT_EQ(Log.Errors, QStringList({"Tallyvox.Warning.NoDataForReport"}));
    EXPECT_EQ(EngineDataSets(), 0);
    // A new file object reads the value back from disk, which shows that CreateReport() stored it
    // without a separate save.
    TIniFile32 Stored(Reports() + "Report_List.ini");
    EXPECT_EQ(Stored.IntegerRead("Settings", "Counter", 0), 10);

    // With the automatic counter off, the same failing run leaves the value at 10.
    Window.Check_Counter->setChecked(false);
    Window.CreateReport();
    EXPECT_EQ(Window.Edit_Counter->value(), 10);
}

TEST_F(ReportWindowTest, DataSetsAreFreedWhenThePreparationRaises)
{
    TFormReportPlayList &Window = Open();
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void, which does not fit the provider. The exception must pass through
    // CreateReport() to the caller, with the data sets and the user function released on the way.
    ReportLoaderProvider::Set([]() -> TTallyvoxLoader * { throw Exception("loader gone"); });
    EXPECT_THROW(Window.CreateReport(), Exception);
    EXPECT_EQ(EngineDataSets(), 0);
    EXPECT_EQ(Window.DataSets().Count(), 0);
    EXPECT_FALSE(ReportData().Report.OnUserFunction);
}

TEST_F(ReportWindowTest, ALayoutThatDoesNotLoadPreparesNothing)
{
    Load({"A"});
    TFormReportPlayList &Window = Open();
    // The layout is spoiled after Open(), so the template and its window exist already and the
    // failure comes from CreateReport() reading the file again.
    WriteBytes(Reports() + "Report_List.fr3", "<TfrxReport><unclosed");
    Window.CreateReport();
    EXPECT_TRUE(Previews.isEmpty());
    EXPECT_EQ(Log.Errors.size(), 1);
    EXPECT_EQ(EngineDataSets(), 0);
}

TEST_F(ReportWindowTest, WindowShowsTheTemplateAndWritesTheTitleThrough)
{
    TFormReportPlayList &Window = Open(PlayListLayout(), "[Settings]\r\nSplit=True\r\n");
    EXPECT_TRUE(Window.windowTitle().endsWith(" - " + ReportFormTypeCaption(TReportFormType::trtPlayList)));
    EXPECT_EQ(Window.Edit_Title->text(), "Aired");
    EXPECT_TRUE(Window.Check_Split->isChecked());
    // The typed character must change the template's title at once, without a save or a loss of
    // focus.
    QTest::keyClicks(Window.Edit_Title, "!");
    EXPECT_EQ(Window.Report()->Title, "Aired!");

    Window.Check_Split->setChecked(false);
    // An empty name saves to the template's own file, as the read below confirms.
    Window.Report()->SaveToFile(QString());
    TIniFile32 Stored(Reports() + "Report_List.ini");
    // The default passed is true, so a missing key would fail the check just as a wrong value
    // would.
    EXPECT_FALSE(Stored.BooleanRead("Settings", "Split", true));
    EXPECT_EQ(Stored.StringRead("Header", "Description", ""), "Aired!");
}

TEST_F(ReportWindowTest, KeysOfTheWindowReachThePage)
{
    Load({"A"});
    TFormReportPlayList &Window = Open();
    // The page asks this check before it acts, and here it grants every right. The keys go to the
    // window's own edits, but the page has to answer them: F9 and Ctrl+Enter both create,
    // Shift+Enter opens the designer.
    Frame->SetAccessCheck([](TUserAccess, QWidget *) { return true; });
    QTest::keyClick(Window.Edit_Title, Qt::Key_F9);
    QTest::keyClick(Window.Edit_Title, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Previews.size(), 2);
    QTest::keyClick(Window.Edit_Counter, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(Designed.size(), 1);
    EXPECT_TRUE(Designed[0].endsWith("Report_List.fr3"));
    EXPECT_EQ(EngineDataSets(), 0);

    // With the right refused, Shift+Enter must not reach the designer hook, so the count stays at
    // 1.
    Frame->SetAccessCheck([](TUserAccess, QWidget *) { return false; });
    QTest::keyClick(Window.Edit_Title, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Designed.size(), 1);
}

TEST_F(ReportWindowTest, TheOwnerMustBeTheReportsPage)
{
    QWidget Other;
    // A try block is used instead of EXPECT_THROW because the message is compared too.
    try {
        TFormReportPlayList Window(&Other);
        FAIL() << "made";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "ReportForm owner should be TFrameReports");
    }
}

TEST_F(ReportWindowTest, AWindowClosedOnItsOwnIsMadeAgain)
{
    TFormReportPlayList &Window = Open();
    TReportProp *Template = Frame->SelectedReport();
    // Window dangles from here on, so the rest goes through Template. The handle must notice the
    // deletion, CreateReport() must cope with the missing window, and ShowForm() must leave a live
    // one behind.
    delete &Window;
    EXPECT_FALSE(Template->Form->Alive());
    Template->CreateReport();
    Template->ShowForm(Frame.get(), Frame.get());
    EXPECT_TRUE(Template->Form->Alive());
}

} // namespace
