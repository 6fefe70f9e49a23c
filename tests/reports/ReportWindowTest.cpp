// The playlist report window on the Reports page: preparation from the
// loaded archive, the counter, the grouping box, failures and clean-up.
#include "ReportTestFixtures.h"
#include "common/PlayLogs.h"
#include "common/WindowLook.h"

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

#include "core/Time_Functions.h"
#include "platform/report/PDFExport.h"
#include "platform/report/XMLDocument.h"
#include "reports/Class_TallyvoxSource.h"

#include "framework/Language_Functions.h"
#include "platform/report/ReportPreviewWidgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QtTest/QTest>

using reporttest::TTemplateTest;
using testutil::WriteBytes;

namespace {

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
        FUserIni = std::make_unique<TIniFile32>(Root() + "User.ini");
        FColumnsIni = std::make_unique<TIniFile32>(Root() + "Columns.ini");
        Settings.IniFile_User = FUserIni.get();
        Settings.IniColumns_User = FColumnsIni.get();
        TFormReportPlayList::RegisterFactory();
        FPreviewBefore = TFormReportBase::ShowPreview;
        FDesignerBefore = TFormReportBase::ShowDesigner;
        TFormReportBase::ShowPreview = [this](TfrxReport &Report, QWidget *) {
            Previews << Texts(Report).join(u'|');
        };
        TFormReportBase::ShowDesigner = [this](TfrxReport &Report, QWidget *) {
            Designed << Report.FileName();
        };
        ReportLoaderProvider::Set([this] { return Loader.get(); });
    }
    void TearDown() override
    {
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
        WriteBytes(Reports() + "Report_List.fr3", Layout);
        WriteBytes(Reports() + "Report_List.ini", SettingsText("PlayList", "Aired", Extra));
        return OpenPage();
    }

    // The page with the template "Report_List" of the reports folder selected.
    TFormReportPlayList &OpenPage()
    {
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
        auto *Handle = dynamic_cast<TReportFormHandle *>(Template->Form.get());
        EXPECT_NE(Handle, nullptr);
        return *dynamic_cast<TFormReportPlayList *>(Handle->Form());
    }

    // The archive as loaded: items titled by their playlists' titles.
    void Load(const QStringList &ListTitles)
    {
        Loader = std::make_unique<TTallyvoxLoader>(Host);
        LoadedSetting.StartDate = 46091;
        LoadedSetting.StopDate = 46093;
        Loader->RepSettings = &LoadedSetting;
        for (int I = 0; I < ListTitles.size(); ++I) {
            auto Item = std::make_unique<TMedia>();
            Item->SetTitle(QStringLiteral("Song %1").arg(I));
            Item->ListTitle = ListTitles[I];
            Item->LogStartTime = 46091 + I / 24.0;
            Loader->Medias.Add(std::move(Item));
        }
    }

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
    Load({"A", "A", "B", "A"});
    TFormReportPlayList &Window = Open();
    Window.Check_Split->setChecked(true);
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 1);
    EXPECT_EQ(Previews[0], "Head:1:10.03.2026:4:3|List:A|Item:Song 0|Item:Song 1|List:B|"
                           "Item:Song 2|List:A|Item:Song 3");

    Window.Check_Split->setChecked(false);
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 2);
    EXPECT_EQ(Previews[1], "Head:2:10.03.2026:4:1|List:|Item:Song 0|Item:Song 1|Item:Song 2|"
                           "Item:Song 3");

    // A hidden box does not split.
    Window.Check_Split->setChecked(true);
    Window.Check_Split->hide();
    Window.CreateReport();
    ASSERT_EQ(Previews.size(), 3);
    EXPECT_TRUE(Previews[2].startsWith("Head:3:10.03.2026:4:1|List:|"))
        << Previews[2].toStdString();
    EXPECT_EQ(EngineDataSets(), 0);
    EXPECT_EQ(Window.DataSets().Count(), 0);
}

TEST_F(ReportWindowTest, SplittingComparesTitlesExactly)
{
    TMediaList Medias;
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
    EXPECT_NE(Lists[1]->Medias()[0], Medias[1]);
    ReportPlayLists::Split(TMediaList(), true, Lists);
    EXPECT_EQ(Lists.Count(), 0);
}

TEST_F(ReportWindowTest, TheCounterStepsEvenWhenThePreparationFails)
{
    TFormReportPlayList &Window =
        Open(PlayListLayout(), "[Settings]\r\nCounter=9\r\nAutoCounter=True\r\n");
    ASSERT_EQ(Window.Edit_Counter->value(), 9);
    ASSERT_TRUE(Window.Check_Counter->isChecked());
    // No archive is loaded.
    Window.CreateReport();
    EXPECT_EQ(Window.Edit_Counter->value(), 10);
    EXPECT_EQ(Window.Report()->Counter, 10);
    EXPECT_TRUE(Previews.isEmpty());
    EXPECT_EQ(Log.Errors, QStringList({"Tallyvox.Warning.NoDataForReport"}));
    EXPECT_EQ(EngineDataSets(), 0);
    TIniFile32 Stored(Reports() + "Report_List.ini");
    EXPECT_EQ(Stored.IntegerRead("Settings", "Counter", 0), 10);

    Window.Check_Counter->setChecked(false);
    Window.CreateReport();
    EXPECT_EQ(Window.Edit_Counter->value(), 10);
}

TEST_F(ReportWindowTest, DataSetsAreFreedWhenThePreparationRaises)
{
    TFormReportPlayList &Window = Open();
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
    WriteBytes(Reports() + "Report_List.fr3", "<TfrxReport><unclosed");
    Window.CreateReport();
    EXPECT_TRUE(Previews.isEmpty());
    EXPECT_EQ(Log.Errors.size(), 1);
    EXPECT_EQ(EngineDataSets(), 0);
}

TEST_F(ReportWindowTest, WindowShowsTheTemplateAndWritesTheTitleThrough)
{
    TFormReportPlayList &Window = Open(PlayListLayout(), "[Settings]\r\nSplit=True\r\n");
    EXPECT_TRUE(
        Window.windowTitle().endsWith(" - " + ReportFormTypeCaption(TReportFormType::trtPlayList)));
    EXPECT_EQ(Window.Edit_Title->text(), "Aired");
    EXPECT_TRUE(Window.Check_Split->isChecked());
    QTest::keyClicks(Window.Edit_Title, "!");
    EXPECT_EQ(Window.Report()->Title, "Aired!");

    Window.Check_Split->setChecked(false);
    Window.Report()->SaveToFile(QString());
    TIniFile32 Stored(Reports() + "Report_List.ini");
    EXPECT_FALSE(Stored.BooleanRead("Settings", "Split", true));
    EXPECT_EQ(Stored.StringRead("Header", "Description", ""), "Aired!");
}

TEST_F(ReportWindowTest, KeysOfTheWindowReachThePage)
{
    Load({"A"});
    TFormReportPlayList &Window = Open();
    Frame->SetAccessCheck([](TUserAccess, QWidget *) { return true; });
    QTest::keyClick(Window.Edit_Title, Qt::Key_F9);
    QTest::keyClick(Window.Edit_Title, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Previews.size(), 2);
    QTest::keyClick(Window.Edit_Counter, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(Designed.size(), 1);
    EXPECT_TRUE(Designed[0].endsWith("Report_List.fr3"));
    EXPECT_EQ(EngineDataSets(), 0);

    Frame->SetAccessCheck([](TUserAccess, QWidget *) { return false; });
    QTest::keyClick(Window.Edit_Title, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Designed.size(), 1);
}

TEST_F(ReportWindowTest, TheEditorOpensWithoutALoadedArchive)
{
    TFormReportPlayList &Window = Open();
    Window.DesignReport();
    ASSERT_EQ(Designed.size(), 1);
    EXPECT_TRUE(Log.Errors.isEmpty());
    EXPECT_EQ(EngineDataSets(), 0);
    // The template has no parent: its editor does not open on what was loaded before.
    Window.DesignParentReport();
    EXPECT_EQ(Designed.size(), 1);
}

TEST_F(ReportWindowTest, TheOwnerMustBeTheReportsPage)
{
    QWidget Other;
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
    delete &Window;
    EXPECT_FALSE(Template->Form->Alive());
    Template->CreateReport();
    Template->ShowForm(Frame.get(), Frame.get());
    EXPECT_TRUE(Template->Form->Alive());
}

// --- From play logs to the printed report ---------------------------------------

using testutil::LogItem;
using testutil::PlayLog;

// Three days of play logs, a morning and an evening playlist a day, and a
// fourth day outside the period.
void WriteArchive(const QString &Folder)
{
    WriteBytes(Folder + "/2024/03/2024_03_04.log",
               PlayLog({LogItem("/srv/audio/Гимн.mp3", "Гимн", "Mus", "Утро", "04.03.2024 06:00:00",
                                "04.03.2024 06:03:30", "00:03:30"),
                        LogItem("/srv/audio/Позывной.mp3", "Позывной", "Jin", "Утро",
                                "04.03.2024 06:03:30", "04.03.2024 06:03:45", "00:00:15"),
                        LogItem("/srv/audio/Блюз.mp3", "Ночной блюз", "Mus", "Вечер",
                                "04.03.2024 23:50:00", "04.03.2024 23:55:00", "00:05:00")}));
    WriteBytes(Folder + "/2024/03/2024_03_05.log",
               PlayLog({LogItem("/srv/audio/Новости.mp3", "Новости", "News", "Утро",
                                "05.03.2024 07:00:00", "05.03.2024 07:05:00", "00:05:00"),
                        LogItem("/srv/audio/Вальс.mp3", "Вальс", "Mus", "Вечер",
                                "05.03.2024 20:00:00", "05.03.2024 20:04:00", "00:04:00")}));
    WriteBytes(Folder + "/2024/03/2024_03_06.log",
               PlayLog({LogItem("/srv/audio/Зарядка.mp3", "Зарядка", "Prg", "Утро",
                                "06.03.2024 06:30:00", "06.03.2024 06:45:00", "00:15:00")}));
    WriteBytes(Folder + "/2024/03/2024_03_07.log",
               PlayLog({LogItem("/srv/audio/Лишняя.mp3", "Лишняя", "Mus", "Утро",
                                "07.03.2024 06:00:00", "07.03.2024 06:03:00", "00:03:00")}));
}

QString PdfText(const QString &FileName)
{
    QProcess Run;
    Run.start("pdftotext", {"-layout", FileName, "-"});
    EXPECT_TRUE(Run.waitForFinished(30000));
    return QString::fromUtf8(Run.readAllStandardOutput());
}

class ReportEndToEndTest : public ReportWindowTest
{
protected:
    void SetUp() override
    {
        ReportWindowTest::SetUp();
        Settings.Folder_Default_Reports =
            QStringLiteral(TALLYVOX_SOURCE_DIR "/resources/RUS/Default/Reports/");
        WriteArchive(Root() + "History");
        LoadedSetting.SourceType = TTallyvoxSourceType::tsFolderHistory;
        LoadedSetting.SourceFolder = Root() + "History";
        LoadedSetting.StartDate = 45355; // 04.03.2024
        LoadedSetting.StopDate = 45357;
        Loader = std::make_unique<TTallyvoxLoader>(Host);
        Loader->LoadReport(&LoadedSetting);
    }

    // The factory template, as the user added it to the reports folder.
    TFormReportPlayList &OpenFactory(const QString &Base)
    {
        for (const char *Ext : {".fr3", ".ini"})
            EXPECT_TRUE(QFile::copy(Settings.Folder_Default_Reports + Base + Ext,
                                    Reports() + "Report_List" + Ext));
        return OpenPage();
    }
};

TEST_F(ReportEndToEndTest, ThreeDaysOfPlayLogsPrintedAsThePlaylistReport)
{
    ASSERT_EQ(Loader->Medias.Count(), 6);
    const QString Pdf = Root() + "Report.pdf";
    TFormReportBase::ShowPreview = [&](TfrxReport &Report, QWidget *) {
        TfrxPDFExport Export;
        Export.FileName = Pdf;
        Export.Export(Report.PreviewPages());
    };
    TFormReportPlayList &Window = OpenFactory("Report_PlayList");
    ASSERT_TRUE(Window.Check_Split->isChecked());
    Window.CreateReport();
    EXPECT_TRUE(Log.Errors.isEmpty()) << Log.Errors.join('\n').toStdString();

    const QString Text = PdfText(Pdf);
    for (const char *Expected :
         {"Эфирная справка по плей-листам", "Период: 04.03.2024 00:00 – 06.03.2024 23:59",
          "Отчёт № 1", "Гимн", "Позывной", "Ночной блюз", "Новости", "Вальс", "Зарядка",
          "Выходов в плей-листе: 2", "Всего выходов: 6", "Страница 1 из 1"})
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected << "\n"
                                                                << Text.toStdString();
    EXPECT_FALSE(Text.contains(QString::fromUtf8("Лишняя")));
    // Five runs of playlist titles: morning, evening, morning, evening, morning.
    EXPECT_EQ(Text.count(QString::fromUtf8("Выходов в плей-листе")), 5);
    const double Total = (210 + 15 + 300 + 300 + 240 + 900) / 86400.0;
    EXPECT_TRUE(Text.contains(TimeUtil().ToStrHMS(Total)))
        << TimeUtil().ToStrHMS(Total).toStdString();
}

TEST_F(ReportEndToEndTest, PreviewPictureIsTheCroppedFirstPageAsA96DpiJpeg)
{
    TFormReportPlayList &Window = OpenFactory("Report_PlayList");
    Window.CreateReportScreenShot();
    EXPECT_EQ(Log.Infos, QStringList({"PictureChanged"}));
    QImageReader Reader(Reports() + "Report_List.jpg");
    EXPECT_EQ(Reader.format(), "jpeg");
    const QImage Picture = Reader.read();
    ASSERT_FALSE(Picture.isNull());
    EXPECT_NEAR(Picture.dotsPerMeterX(), 3780, 2);
    // Cropped: narrower and shorter than the A4 page at 96 dpi.
    EXPECT_LT(Picture.width(), 794);
    EXPECT_LT(Picture.height(), 1123);
    EXPECT_GT(Picture.height(), 200);
    EXPECT_FALSE(Frame->Image()->Picture().isNull());
    EXPECT_EQ(EngineDataSets(), 0);
}

TEST_F(ReportEndToEndTest, ALayoutSavedFromTheEditorKeepsOnlyTheFourRootAttributes)
{
    TFormReportPlayList &Window = OpenFactory("Report_Certificate");
    TFormReportBase::ShowDesigner = [](TfrxReport &Report, QWidget *) {
        TfrxXMLItem *Root = Report.Document().Root();
        Root->SetProp("ScriptText.Text", "begin end.");
        Root->SetProp("ReportOptions.Author", "Someone");
        Root->SetProp("PropData", "0102");
        Report.SaveToFile(Report.FileName());
        Report.OnSaveReport(Report.FileName());
    };
    Window.DesignReport();
    TfrxXMLDocument Saved;
    Saved.LoadFromFile(Reports() + "Report_List.fr3");
    QStringList Names;
    for (int I = 0; I < Saved.Root()->PropCount(); ++I)
        Names << Saved.Root()->PropName(I);
    Names.sort();
    EXPECT_EQ(Names,
              QStringList({"ParentReport", "PropData", "ScriptLanguage", "ScriptText.Text"}));
    // The certificate's letterhead was fetched from the factory templates,
    // and the editor of the parent opens on it.
    EXPECT_TRUE(QFile::exists(Reports() + "Letterhead.fr3"));
    QString Opened;
    TFormReportBase::ShowDesigner = [&Opened](TfrxReport &Report, QWidget *) {
        Opened = Report.FileName();
    };
    Window.DesignParentReport();
    EXPECT_TRUE(Opened.endsWith("/Letterhead.fr3")) << Opened.toStdString();
    EXPECT_EQ(EngineDataSets(), 0);
}

using testutil::Look;

TEST_F(ReportEndToEndTest, ReportWindowOnThePageAndThePreviewInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        WriteBytes(DataFolder.filePath("Language.ini"),
                   QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
        // Made anew, the manager takes the program's lookups back.
        LanguageManager().Reset();
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", DataFolder.path(), nullptr);
        ASSERT_EQ(LanguageManager().Locale(), Locale);
        UseLanguageTexts();
        Settings.Folder_Default_Reports =
            QStringLiteral(TALLYVOX_SOURCE_DIR "/resources/") + Locale + "/Default/Reports/";
        for (const QString &File : QDir(Reports()).entryList(QDir::Files))
            QFile::remove(Reports() + File);
        const QString Suffix = QString::fromLatin1(Locale).toLower();

        TFormReportPlayList &Window = OpenFactory("Report_PlayList");
        QFile::copy(Settings.Folder_Default_Reports + "Report_PlayList.jpg",
                    Reports() + "Report_List.jpg");
        Frame->resize(1000, 560);
        Frame->UpdateReportImage();
        EXPECT_FALSE(Window.Check_Split->text().isEmpty());
        EXPECT_TRUE(Window.windowTitle().contains(" - "));
        Look(*Frame, "reports-page-" + Suffix);

        TFormReportBase::ShowPreview = [&](TfrxReport &Report, QWidget *Owner) {
            TfrxPreviewForm Preview(Report, Owner);
            Preview.resize(1000, 760);
            Preview.show();
            QTest::qWait(100);
            Look(Preview, "report-preview-" + Suffix);
        };
        Window.CreateReport();
        Frame.reset();
        Registry->SetSettings(nullptr);
        Registry.reset();
        LanguageManager().Reset();
    }
}

} // namespace
