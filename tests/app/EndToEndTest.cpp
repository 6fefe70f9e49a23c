// The program's first daily use from start to finish, started as main() starts
// it: settings on a data folder named on the command line, the data object,
// the main window. A user loads three days of play logs through a report
// setting and hands the page to a client; the page is compared byte for byte
// with the one a client got.
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Class_TallyvoxOptions.h"
#include "app/Form_TallyvoxWidgets.h"
#include "core/FormatSettings.h"
#include "framework/Class_Debug.h"
#include "framework/Dialog_Message.h"
#include "framework/Language_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"
#include "reports/Class_ReportProp.h"

#include "AppTestUtil.h"
#include "common/PlayLogs.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// The program's language files sit next to the program; here they are read
// from the source tree.
class TSourceLanguageSettings : public TSettings
{
public:
    using TSettings::TSettings;
    // This is a virtual call, so it reaches this version only once construction of the base class
    // is over. The path keeps its closing slash.
    void InitFolderLanguage() override
    {
        Folder_Language = QStringLiteral(TALLYVOX_SOURCE_DIR "/resources/Language/");
    }
};

using testutil::LogItem;
using testutil::PlayLog;

// Three days of a station's play logs: a morning and an evening playlist a
// day, the last song of Monday running past midnight and a news relay on
// Tuesday.
void WriteArchive(const QString &Folder)
{
    // Each day has its own file under year and month. The last song starts at 23:58 on the 4th and
    // ends at 00:03 on the 5th, yet it is kept in the file of the day it starts. This file gives
    // four entries.
    testutil::WriteBytes(
        Folder + "/2024/03/2024_03_04.log",
        PlayLog({LogItem("/srv/audio/Утро/Гимн.mp3", "Гимн", "Mus", "Утро", "04.03.2024 06:00:00",
                         "04.03.2024 06:03:30", "00:03:30"),
                 LogItem("/srv/audio/Утро/Позывной.mp3", "Позывной", "Hot", "Утро",
                         "04.03.2024 06:03:30", "04.03.2024 06:03:45", "00:00:15"),
                 LogItem("/srv/audio/Вечер/Реклама & Co.mp3", "Реклама & Co", "Jin", "Вечер",
                         "04.03.2024 23:50:00", "04.03.2024 23:51:00", "00:01:00"),
                 LogItem("/srv/audio/Вечер/Ночной блюз.mp3", "Ночной блюз", "Mus", "Вечер",
                         "04.03.2024 23:58:00", "05.03.2024 00:03:00", "00:05:00")}));
    // Three more entries. The relay has a path outside the audio folder and a type of its own,
    // Src.
    testutil::WriteBytes(
        Folder + "/2024/03/2024_03_05.log",
        PlayLog({LogItem("/srv/audio/Утро/Новости.mp3", "Новости", "News", "Утро",
                         "05.03.2024 07:00:00", "05.03.2024 07:05:00", "00:05:00"),
                 LogItem("/srv/relay/Столица.mp3", "Столица FM", "Src", "Утро",
                         "05.03.2024 07:05:00", "05.03.2024 08:00:00", "00:55:00"),
                 LogItem("/srv/audio/Вечер/Вальс.mp3", "Вальс", "Mus", "Вечер",
                         "05.03.2024 20:00:00", "05.03.2024 20:04:00", "00:04:00")}));
    // Two more entries bring the period to 4 + 3 + 2 = 9, the row count the test waits for.
    testutil::WriteBytes(
        Folder + "/2024/03/2024_03_06.log",
        PlayLog({LogItem("/srv/audio/Утро/Зарядка.mp3", "Зарядка", "Prg", "Утро",
                         "06.03.2024 06:30:00", "06.03.2024 06:45:00", "00:15:00"),
                 LogItem("/srv/audio/Вечер/Колыбельная.mp3", "Колыбельная", "Mus", "Вечер",
                         "06.03.2024 22:00:00", "06.03.2024 22:03:10", "00:03:10")}));
    // A day outside the period is never read.
    testutil::WriteBytes(
        Folder + "/2024/03/2024_03_07.log",
        PlayLog({LogItem("/srv/audio/Утро/Лишняя.mp3", "Лишняя", "Mus", "Утро",
                         "07.03.2024 06:00:00", "07.03.2024 06:03:00", "00:03:00")}));
}

QByteArray ReportSettingsIni(const QString &HistoryFolder)
{
    // The text starts with a UTF-8 byte order mark and uses Windows line ends. PlayTypes names
    // every type found in the logs, so no entry is dropped for its type. The stop time is midnight
    // at the start of the 6th, but UseStopTime is False and both entries of that day still count.
    return "\xEF\xBB\xBF[ReportSettings]\r\nTitle=Эфир за три дня\r\nSourceType=FolderHistory\r\n"
           "SourceFolder=" +
           HistoryFolder.toUtf8() +
           "\r\nInactivePlaylists=False\r\nPlayTypes=File,Mus,Prg,Jin,News,Hot,Src\r\n"
           "ReportType=List\r\nStartDate=04.03.2024\r\nStartTime=00:00:00\r\n"
           "StopDate=06.03.2024\r\nStopTime=00:00:00\r\nUseExclude=False\r\n"
           "UseInclude=False\r\nUseStartTime=False\r\nUseStatFullPath=False\r\n"
           "UseStopTime=False\r\n";
}

// Clicks the toolbar button of a named action, as a user would, instead of triggering the action
// directly. A failed ASSERT here leaves only this function, so the calling test carries on to its
// next check.
void Press(QWidget &Window, const char *Action)
{
    auto *Act = Window.findChild<QAction *>(QLatin1String(Action));
    ASSERT_NE(Act, nullptr) << Action;
    // The action may sit on any of the toolbars; widgetForAction gives null for a bar that does
    // not hold it.
    for (QToolBar *Bar : Window.findChildren<QToolBar *>())
        if (QWidget *Button = Bar->widgetForAction(Act)) {
            QTest::mouseClick(Button, Qt::LeftButton);
            return;
        }
    FAIL() << Action << " has no button";
}

// The process-wide objects main() sets up, put back as they were found.
class TProgramRun
{
public:
    // The order matters: the settings object is made and handed to the media and report code
    // before Initialize, and the data object gets the settings before InitData is called.
    explicit TProgramRun(const QString &DataFolder)
    {
        SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
        FSettings = std::make_unique<TSourceLanguageSettings>(QStringList{"/Data=" + DataFolder});
        Settings = FSettings.get();
        SetMediaSettings(Settings);
        ReportPropHooks::SetSettings(Settings);
        Settings->Initialize(QStringLiteral("Tallyvox Pro"));
        FData = std::make_unique<TData>();
        Data = FData.get();
        Data->SetSettings(Settings);
        Data->InitData();
    }
    // Undoes the constructor from the end backwards. The global Data is cleared before its object
    // goes, the data object goes before the settings it was given, and the hooks let go of the
    // settings before those are destroyed. The remaining calls reset shared state so that a later
    // test in the same process does not inherit it.
    ~TProgramRun()
    {
        Data = nullptr;
        FData.reset();
        ReportPropHooks::SetSettings(nullptr);
        SetMediaSettings(nullptr);
        FSettings.reset();
        Settings = nullptr;
        TDebug::Finalize();
        TallyvoxOptions() = TTallyvoxOptions();
        LanguageManager().Reset();
        ResetUserLocale();
    }
    // A copy would clear the same process-wide pointers a second time.
    TProgramRun(const TProgramRun &) = delete;
    TProgramRun &operator=(const TProgramRun &) = delete;

private:
    // Declared before FData, so that if the constructor throws, the data object is still destroyed
    // first.
    std::unique_ptr<TSourceLanguageSettings> FSettings;
    std::unique_ptr<TData> FData;
};

TEST(EndToEnd, ThreeDaysOfPlayLogsLoadedAndExportedAsTheClientsPage)
{
    // Declared before Run, so the temporary folder outlives the objects working in it.
    testutil::TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    const QString History = Home.Path("history");
    WriteArchive(History);
    // Both ini files have to be in place before Run is constructed; the language is already
    // expected to be RUS on the line after it.
    testutil::WriteBytes(DataFolder + "Ini/TallyvoxSettings.ini", ReportSettingsIni(History));
    testutil::WriteBytes(DataFolder + "Language.ini", "[Language]\r\nLanguage=RUS\r\n");
    const QString Page = Home.Path("pages/Report-2024_03_04-2024_03_06.htm");
    QDir().mkpath(Home.Path("pages"));

    TProgramRun Run(DataFolder);
    ASSERT_EQ(LanguageManager().Locale(), "RUS");
    {
        // The window has a block of its own, so it is gone before the page is read and before Run
        // takes Data away.
        TTallyvoxForm Form;
        Form.Initialize();
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        ASSERT_EQ(Data->RepSettingsList()->Count(), 1);
        // Load works on the selected setting, and the list was just checked to hold exactly one.
        Form.ListView_RepSettings->SelectSingleItem(0, false);

        Press(Form, "Button_RepSettings_Load");
        // Loading goes on after the click returns, hence the wait. Nine rows are the three days of
        // the period; the file of the 7th would make ten.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form.ListView_Media->RowCount() == 9; }, 10000));
        EXPECT_FALSE(Form.IsLoading());

        QString Proposed;
        // Both dialogs are modal, so each handler is registered before the click that leads to its
        // dialog: this one before the export button, the file dialog's before the first button of
        // the question.
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            // The question shows the window's report options; the user ticks them there.
            const auto Tick = [&Box](const QCheckBox *Option, bool Checked) {
                // The boxes in the question are not the window's own widgets, so they are matched
                // by their text. A click toggles, so a box already in the wanted state is left
                // alone.
                for (QCheckBox *Check : Box.findChildren<QCheckBox *>())
                    if (Check->text() == Option->text() && Check->isChecked() != Checked)
                        QTest::mouseClick(Check, Qt::LeftButton);
            };
            Tick(Form.ReportCheck_Split, true);
            Tick(Form.ReportCheck_Stat, true);
            Tick(Form.ReportCheck_Show, false);
            apptest::OnModal<QFileDialog>([&](QFileDialog &Dialog) {
                Proposed = Dialog.selectedFiles().value(0);
                Dialog.selectFile(Page);
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(&Dialog, "accept");
            });
            Box.ButtonList().first()->click();
        });
        Press(Form, "Button_Media_ExportHTML");
        // The proposed name carries the first and last day of the period, not the days on which
        // files exist.
        EXPECT_EQ(QFileInfo(Proposed).fileName(), "Report-2024_03_04-2024_03_06.htm");
    }
    const QByteArray Expected =
        testutil::ReadBytes(QStringLiteral(TALLYVOX_FIXTURES "/reports/three-days.htm"));
    const QByteArray Written = testutil::ReadBytes(Page);
    // Stops here when no page was written, instead of printing the whole expected page as a
    // difference.
    ASSERT_FALSE(Written.isEmpty());
    EXPECT_EQ(Written, Expected);
}

} // namespace
