/*
 * Checks the main window's sums and search on plain lists first, then drives the window itself
 * with keys, header clicks and dialogs. The fixture gives it a data object with one report setting
 * and hooks in place of the archive loader and the property dialog. A load fills the window's
 * media list, and the tests compare list, views and panels after each action. Modal dialogs block
 * the action that opens them, so their handler is registered before that action. The last test
 * removes the loader hook and goes from a log file on disk to the exported page.
 */
#include "app/Class_Data.h"
#include "app/Class_TallyvoxOptions.h"
#include "app/Form_MediaPropertyWidgets.h"
#include "app/Form_Tallyvox.h"
#include "app/Form_TallyvoxWidgets.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "core/ThreadTimer.h"
#include "framework/Dialog_Message.h"
#include "framework/Language_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"

#include "AppTestUtil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {

constexpr TDateTime March1 = 45352;
constexpr TDateTime Minute = 1.0 / 1440;

// LogMinutes is a plain number of minutes, turned into days here: 3 becomes 3 / 1440. The path is
// made from the title, so a search for a title also matches the path unless a test changes it.
std::unique_ptr<TMedia> Item(const QString &Title, TPlayType PlayType, TDateTime Start,
                             TDateTime LogMinutes)
{
    auto Media = std::make_unique<TMedia>();
    Media->SetTitle(Title);
    Media->SetFileName("/srv/audio/" + Title + ".mp3");
    Media->PlayType = PlayType;
    Media->LogStartTime = Start;
    Media->LogStopTime = Start + LogMinutes * Minute;
    return Media;
}

TEST(MainWindowTotals, SumLogTimesOfAllAndSelectedRowsAndSkipUnknownOnes)
{
    TMediaList Medias;
    Medias.Add(Item("One", TPlayType::ptMusic, March1, 3));
    Medias.Add(Item("Two", TPlayType::ptMusic, March1 + 0.1, 2));
    Medias.Add(Item("Three", TPlayType::ptMusic, March1 + 0.2, 1));
    // The log time of an item counts once per spot: two minutes with two spots add four.
    Medias.Items(1)->SpotsCount = 2;
    // A log time nobody knows adds nothing, and leaves the other sums sound.
    Medias.Add(Item("Lost", TPlayType::ptMusic, March1 + 0.3, 0));
    // Both ends are cleared, as start and stop at zero stand for a log time that is not known.
    Medias.Items(3)->LogStopTime = 0;
    Medias.Items(3)->LogStartTime = 0;
    auto Unknown = Item("Endless", TPlayType::ptMusic, March1 + 0.4, 0);
    // The largest 64-bit count of milliseconds, expressed in days. Added to a sum, it would swamp
    // the few minutes of the other rows.
    Unknown->LogStopTime = static_cast<double>(std::numeric_limits<qint64>::max()) / 86400000.0;
    Medias.Add(std::move(Unknown));

    // The ranges name first and last row, both included: row 1, then rows 3 and 4. All rows give 3
    // + 2 * 2 + 1 = 8 minutes; of the selected ones only row 1 adds time, 4 minutes.
    const TSelectionTotals Totals = SumSelectionTotals(Medias, {{1, 1}, {3, 4}});
    EXPECT_NEAR(Totals.AllTime, 8 * Minute, 1e-9);
    EXPECT_NEAR(Totals.SelTime, 4 * Minute, 1e-9);
    // The counts are rows, not spots, and rows without a known time are counted too.
    EXPECT_EQ(Totals.AllCount, 5);
    EXPECT_EQ(Totals.SelCount, 3);
}

TEST(MainWindowSearch, FindsTitleOrPathIgnoringCaseAndWraps)
{
    TMediaList Medias;
    Medias.Add(Item("Morning", TPlayType::ptMusic, March1, 3));
    Medias.Add(Item("News Block", TPlayType::ptNews, March1, 3));
    Medias.Add(Item("Song", TPlayType::ptMusic, March1, 3));
    Medias.Add(Item("Late news block", TPlayType::ptNews, March1, 3));
    // Row 2 now matches by its path alone; its title Song does not contain the word.
    Medias.Items(2)->SetFileName("/srv/NEWS/song.mp3");
    EXPECT_EQ(FindMediaRow(Medias, "NEWS", 0), 1);
    // The next search begins behind the given row, whereas FindMediaRow also looks at the row it
    // starts from. After row 3 it goes on from the top, passes Morning and finds row 1.
    EXPECT_EQ(FindNextMediaRow(Medias, "NEWS", 1), 2);
    EXPECT_EQ(FindNextMediaRow(Medias, "NEWS", 2), 3);
    EXPECT_EQ(FindNextMediaRow(Medias, "NEWS", 3), 1);
    // An empty search text finds nothing, although it is contained in any title. A text without a
    // match also ends with -1 instead of circling on.
    EXPECT_EQ(FindMediaRow(Medias, "", 0), -1);
    EXPECT_EQ(FindNextMediaRow(Medias, "weather", 0), -1);
    // Cyrillic letters follow the locale's case rules.
    Medias.Items(0)->SetTitle(QStringLiteral("Утренние НОВОСТИ"));
    EXPECT_EQ(FindMediaRow(Medias, QStringLiteral("новости"), 0), 0);
}

// The window over a data object holding one report setting; the archive
// "load" hands out the items the test gives it.
class MainWindow : public ::testing::Test
{
protected:
    // The window is made last, when lookup, data, hooks and options are in place. The hooks may
    // refer to Form before it exists, because they run only when a test starts a load or opens
    // properties.
    void SetUp() override
    {
        // The manager takes the lookup over when first made: it comes first.
        LanguageManager();
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&Lookup);
        FData = std::make_unique<TData>();
        Data = FData.get();
        auto Setting = std::make_unique<TTallyvoxSettings>();
        Setting->Title = "Daily";
        Setting->SourceFolder = FDir.filePath("archive");
        // The folder has to exist on disk: with a missing archive folder the window shows a
        // warning and never reaches the loader.
        QDir().mkpath(Setting->SourceFolder);
        Data->RepSettingsList()->Add(std::move(Setting));
        TallyvoxFormHooks().LoadReport = [this](TTallyvoxSettings &) {
            ++Loads;
            Form->Medias().Clear();
            // The count before each insertion sets the start, so the items lie one minute apart:
            // 00:00, 00:01, 00:02 and 00:03.
            for (const auto &[Title, Type] : ToLoad)
                Form->Medias().Add(Item(Title, Type, March1 + Form->Medias().Count() * Minute, 1));
        };
        // Records the title instead of opening a dialog, so a key press in a test returns at once.
        TallyvoxFormHooks().Properties = [this](TMedia &Media) {
            Opened << Media.Title();
            return false;
        };
        // The options are shared by the process; fresh defaults keep a changed value of one test
        // out of the next.
        TallyvoxOptions() = TTallyvoxOptions();
        Form = std::make_unique<TTallyvoxForm>();
        Form->UpdateViews();
        Form->ListView_RepSettings->SelectSingleItem(0, false);
    }
    // The window goes first, while its data and hooks still exist. The hooks capture this fixture
    // and must be gone before it is, and Data is cleared before the object it points to is freed.
    void TearDown() override
    {
        Form.reset();
        TallyvoxFormHooks() = TTallyvoxFormHooks();
        TallyvoxOptions() = TTallyvoxOptions();
        Data = nullptr;
        FData.reset();
        Hooks::SetTextLookup(FLookupBefore);
    }
    static QString Lookup(const QString &Key)
    {
        // Only this message needs a placeholder, for the folder name; other texts come back as
        // their keys, such as DeleteSelected.
        return Key == u"Tallyvox.Warning.ArchiveNotFound" ? QStringLiteral("No archive: %s") : Key;
    }
    QString ArchiveFolder() const { return FDir.filePath("archive"); }
    QWidget *VisiblePanel() const
    {
        // isVisibleTo answers whether the panel would show if the window did, so it works in tests
        // that never show the window. When the right panel is hidden, the empty one is returned
        // without being asked itself.
        return Form->Panel_Log_Right->isVisibleTo(Form.get()) ? Form->Panel_Log_Right
                                                              : Form->Panel_Log_Empty;
    }

    // Tests refer to these rows by index: 1 and 3 contain the word news, and 2 is the
    // retransmission. A new or moved row shifts their expected numbers.
    std::vector<std::pair<QString, TPlayType>> ToLoad{{"Morning", TPlayType::ptMusic},
                                                      {"News Block", TPlayType::ptNews},
                                                      {"Relay", TPlayType::ptSource},
                                                      {"Late news", TPlayType::ptNews}};
    // Counts the calls of the loader hook, which shows whether a load really began.
    int Loads = 0;
    QStringList Opened;
    std::unique_ptr<TTallyvoxForm> Form;

private:
    QTemporaryDir FDir;
    std::unique_ptr<TData> FData;
    Hooks::TTextLookup FLookupBefore = nullptr;
};

TEST_F(MainWindow, VanishedArchiveFolderWarnsAndKeepsTheLoadedArchive)
{
    // A first load must succeed, otherwise there would be nothing for the failed second one to
    // keep.
    Form->RepSettingsLoad();
    ASSERT_EQ(Form->Medias().Count(), 4);
    EXPECT_EQ(Form->ListView_Media->RowCount(), 4);
    QDir(ArchiveFolder()).removeRecursively();
    QString Shown;
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    // Ctrl+Enter in the settings list starts a load. The call returns after the handler above has
    // closed the warning, so Shown is already filled.
    QTest::keyClick(Form->ListView_RepSettings, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Shown, "No archive: " + ArchiveFolder());
    // Still one: the folder is checked before the loader is called, and so before the old items
    // could be cleared.
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Form->Medias().Count(), 4);
    EXPECT_EQ(VisiblePanel(), Form->Panel_Log_Right);
}

TEST_F(MainWindow, DeletingWithoutConfirmationUpdatesTotalsAndLastDeleteShowsEmptyPanel)
{
    TallyvoxOptions().ConfirmDelete = false;
    Form->RepSettingsLoad();
    // The totals are brought up to date with a delay, not within the load, so the test waits up to
    // a second for them.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form->Panel_AllCount->text() == QString("4"); }, 1000));
    // Rows 1 and 2 are News Block and Relay, which leaves Morning and Late news in their old
    // order.
    Form->ListView_Media->SelectRange(1, 2);
    QTest::keyClick(Form->ListView_Media, Qt::Key_Delete);
    ASSERT_EQ(Form->Medias().Count(), 2);
    EXPECT_EQ(Form->Medias().Items(0)->Title(), "Morning");
    EXPECT_EQ(Form->Medias().Items(1)->Title(), "Late news");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form->Panel_AllCount->text() == QString("2"); }, 1000));
    EXPECT_EQ(Form->Panel_SelCount->text(), "0");
    EXPECT_EQ(VisiblePanel(), Form->Panel_Log_Right);

    Form->ListView_Media->SelectAll();
    // Deletes through the method this time, where the first deletion came from the Delete key.
    Form->MediaDelete();
    EXPECT_EQ(Form->Medias().Count(), 0);
    EXPECT_EQ(VisiblePanel(), Form->Panel_Log_Empty);
}

TEST_F(MainWindow, ConfirmedDeleteAsksAndNoKeepsTheRows)
{
    Form->RepSettingsLoad();
    Form->ListView_Media->SelectSingleItem(0, false);
    QString Asked;
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Asked = apptest::MessageText(Box);
        // Escape counts as No.
        QTest::keyClick(&Box, Qt::Key_Escape);
    });
    Form->MediaDelete();
    EXPECT_EQ(Asked, "DeleteSelected");
    EXPECT_EQ(Form->Medias().Count(), 4);
}

TEST_F(MainWindow, SearchFindsCapitalsThenNextAndWraps)
{
    Form->RepSettingsLoad();
    // The search runs while typing. The letter N alone also matches Morning; the whole word leads
    // to row 1, and a row hit on the way must not stay selected.
    QTest::keyClicks(Form->Edit_History_Search, "NEWS");
    EXPECT_EQ(Form->ListView_Media->SelectedIndex(), 1);
    EXPECT_EQ(Form->ListView_Media->SelectedCount(), 1);
    // Enter moves on to the next match, row 3, and once more wraps back to row 1.
    QTest::keyClick(Form->Edit_History_Search, Qt::Key_Return);
    EXPECT_EQ(Form->ListView_Media->SelectedIndex(), 3);
    QTest::keyClick(Form->Edit_History_Search, Qt::Key_Return);
    EXPECT_EQ(Form->ListView_Media->SelectedIndex(), 1);
}

TEST_F(MainWindow, UnsortableColumnKeepsOrderAndShowsNoSortMark)
{
    Form->RepSettingsLoad();
    const int Number = Form->ListView_Media->Columns().IndexOfTag(0);
    ASSERT_GE(Number, 0);
    // Sending the header's own signal stands in for a mouse click, without needing a shown window
    // or the position of the column.
    emit Form->ListView_Media->header()->sectionClicked(Number);
    EXPECT_EQ(Form->ListView_Media->SortTag(), -1);
    // -1 means no picture, so no column may carry a sort mark.
    for (int I = 0; I < Form->ListView_Media->Columns().Count(); ++I)
        EXPECT_EQ(Form->ListView_Media->Columns().Items(I)->ImageIndex, -1) << I;
    EXPECT_EQ(Form->Medias().Items(0)->Title(), "Morning");
    EXPECT_EQ(Form->Medias().Items(3)->Title(), "Late news");
    // A sortable one orders the items.
    const int Title = Form->ListView_Media->Columns().IndexOfTag(101);
    ASSERT_GE(Title, 0);
    emit Form->ListView_Media->header()->sectionClicked(Title);
    // Sorting rearranges the media list itself, not just its view: in ascending order Late news
    // comes before Morning.
    EXPECT_EQ(Form->Medias().Items(0)->Title(), "Late news");
}

TEST_F(MainWindow, PropertiesNeverOpenForRetransmissions)
{
    Form->RepSettingsLoad();
    // Row 2 is the retransmission, for which Enter must do nothing. The same key on row 1 then
    // proves that it does open properties otherwise.
    Form->ListView_Media->SelectSingleItem(2, false);
    QTest::keyClick(Form->ListView_Media, Qt::Key_Return);
    Form->ListView_Media->SelectSingleItem(1, false);
    QTest::keyClick(Form->ListView_Media, Qt::Key_Return);
    EXPECT_EQ(Opened, QStringList{"News Block"});
}

TEST_F(MainWindow, EnterOpensThePropertyDialogAndOkChangesTheItem)
{
    // Puts the real dialog in place of the recording hook from SetUp; TearDown removes it again.
    BindMediaPropertyDialog(*Form);
    Form->RepSettingsLoad();
    Form->ListView_Media->SelectSingleItem(1, false);
    apptest::OnModal<TFormMediaProperty>([](TFormMediaProperty &Dialog) {
        EXPECT_FALSE(Dialog.Button_Ok->isHidden());
        Dialog.FrameMediaProperty->Edit_Main_Title->setText(QStringLiteral("Renamed"));
        Dialog.Button_Ok->click();
    });
    QTest::keyClick(Form->ListView_Media, Qt::Key_Return);
    // The key press returns only after the dialog is closed, so the new title can be checked
    // straight away.
    EXPECT_EQ(Form->Medias().Items(1)->Title(), QStringLiteral("Renamed"));
}

TEST_F(MainWindow, ClosingDuringALoadCancelsItAndClosesAfterwards)
{
    bool SawCancel = false;
    // Stands in for a long load by running an event loop of its own until the load is cancelled.
    // If the window did start a second load, this same hook would be entered again.
    TallyvoxFormHooks().LoadReport = [&](TTallyvoxSettings &) {
        IProcessDisplay *Progress = Form->InitProgress("InfoLoadingData");
        // Everything that reads the list is refused while the load runs.
        Form->ExportHTML();
        Form->MediaDelete();
        // The close request is queued and handled once Wait runs, that is, in the middle of the
        // load.
        QTimer::singleShot(0, Form.get(), [&] { Form->close(); });
        QEventLoop Wait;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (Progress->ProcessIsCanceled())
                Wait.quit();
        });
        Poll.start(5);
        // Ends the wait after five seconds if no cancel arrives, so the test fails on SawCancel
        // instead of hanging.
        QTimer::singleShot(5000, &Wait, &QEventLoop::quit);
        Wait.exec();
        SawCancel = Progress->ProcessIsCanceled();
        // A second load is not started meanwhile.
        Form->RepSettingsLoad();
    };
    // The window has to be visible first, or its being hidden at the end would prove nothing.
    Form->show();
    Form->RepSettingsLoad();
    EXPECT_TRUE(SawCancel);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->IsLoading());
}

TEST_F(MainWindow, LoadsAPlayLogThroughTheLoaderAndWritesItsPage)
{
    // Without the hook the window uses its own loader, which reads the log file written below.
    TallyvoxFormHooks().LoadReport = {};
    TTallyvoxSettings &Setting = *Data->RepSettingsList()->Items(0);
    Setting.SourceType = TTallyvoxSourceType::tsFolderHistory;
    Setting.StartDate = March1;
    Setting.StopDate = March1;
    // The loader finds a day's log by its date, in folders for year and month. The two entries are
    // parted by a blank line, and each becomes one item.
    testutil::WriteBytes(ArchiveFolder() + "/2024/03/2024_03_01.log",
                         "\xEF\xBB\xBF[Files]\r\n"
                         "Path=/srv/audio/first.mp3\r\nStartTime=01.03.2024 10:00:00\r\n"
                         "StopTime=01.03.2024 10:03:00\r\nPlayListType=Mus\r\n\r\n"
                         "Path=/srv/audio/second.mp3\r\nStartTime=01.03.2024 10:03:00\r\n"
                         "StopTime=01.03.2024 10:05:00\r\nPlayListType=Mus\r\n");
    Form->RepSettingsLoad();
    ASSERT_EQ(Form->Medias().Count(), 2);
    EXPECT_EQ(Form->ListView_Media->RowCount(), 2);
    EXPECT_EQ(VisiblePanel(), Form->Panel_Log_Right);

    const QString Page = ArchiveFolder() + "/out/page.html";
    QDir().mkpath(ArchiveFolder() + "/out");
    Form->ReportCheck_Show->setChecked(false);
    // Two dialogs follow each other. The handler for the file dialog is registered inside the
    // first one, before the click that leads on to it.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        apptest::OnModal<QFileDialog>([&](QFileDialog &Dialog) {
            Dialog.selectFile(Page);
            // accept is protected in QFileDialog, so it is called by name as a slot.
            QMetaObject::invokeMethod(&Dialog, "accept");
        });
        Box.ButtonList().first()->click();
    });
    Form->ExportHTML();
    // The extension becomes ".htm", and its folder the one proposed next.
    const QByteArray Bytes = testutil::ReadBytes(ArchiveFolder() + "/out/page.htm");
    EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE"));
    EXPECT_TRUE(Bytes.contains("<b>Report 01.03.2024 00:00 - 01.03.2024 23:59</b>"));
    // The row of column captions and the two items begin this way; title rows have their cell
    // directly behind the row tag and are not counted.
    EXPECT_EQ(Bytes.count("<tr>\r\n"), 3);
    EXPECT_EQ(TallyvoxOptions().HTMLExport_LastFolder, ArchiveFolder() + "/out/");
}

} // namespace
