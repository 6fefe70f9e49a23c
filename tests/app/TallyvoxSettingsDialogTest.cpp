/*
 * Tests the report settings dialog and the functions behind its period buttons and play type
 * boxes. The dialog tests share a fixture whose source list points into a temporary directory.
 * Some drive a form directly, loading a setting or choosing a source and then reading the widgets
 * or saving back. Others run it modally through Execute, and these must hand OnModal the callback
 * that operates the dialog first, because Execute returns only once the dialog has closed.
 */
#include "app/Form_TallyvoxSettingsWidgets.h"
#include "core/Hooks.h"
#include "framework/Language_Functions.h"
#include "framework/DataComboBox.h"
#include "framework/Dialog_Message.h"
#include "framework/OVButtonEdits.h"
#include "reports/Class_TallyvoxSettings.h"

#include "AppTestUtil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives midnight of the date as a whole number of days, so a time is added as a fraction: 0.75 is
// 18:00. The success flag of TryEncodeDate is dropped, so callers must pass real calendar dates.
TDateTime Day(int Year, int Month, int DayOfMonth)
{
    TDateTime Result = 0;
    TryEncodeDate(Year, Month, DayOfMonth, Result);
    return Result;
}

// One press of a period button: Shown holds the dates before it, Expected the dates after it.
struct TPeriodCase
{
    const char *Name;
    TPeriodButton Button;
    TPeriodDates Shown;
    TPeriodDates Expected;
};

// The today, week, month and year buttons work from Today and ignore the dates shown. The minus
// and plus buttons step from the dates shown, and for weeks the start date counts: Shown starts on
// Friday 1 March, whose week begins on Monday 26 February, so the week before is 19 to 25
// February. Counting from the stop date, 5 March, would give 26 February to 3 March instead.
TEST(ReportSettingPeriod, ButtonsSetWholeDaysOfTheirPeriod)
{
    using enum TPeriodButton;
    // Today is Wednesday 13 March 2024.
    const TDateTime Today = Day(2024, 3, 13) + 0.75;
    // The range crosses no month end itself, but one day back does: 1 March becomes 29 February in
    // leap year 2024. Today carries a time of 18:00, which must not show up in the results, as
    // every expected date is a whole day.
    const TPeriodDates Shown{Day(2024, 3, 1), Day(2024, 3, 5)};
    const TPeriodCase Cases[] = {
        {"today", pbToday, Shown, {Day(2024, 3, 13), Day(2024, 3, 13)}},
        {"day back moves both", pbDayMinus, Shown, {Day(2024, 2, 29), Day(2024, 3, 4)}},
        {"day on moves both", pbDayPlus, Shown, {Day(2024, 3, 2), Day(2024, 3, 6)}},
        {"this week from Monday", pbWeek, Shown, {Day(2024, 3, 11), Day(2024, 3, 17)}},
        {"week before a Friday", pbWeekMinus, Shown, {Day(2024, 2, 19), Day(2024, 2, 25)}},
        {"week after a Sunday",
         pbWeekPlus,
         {Day(2024, 3, 10), Day(2024, 3, 10)},
         {Day(2024, 3, 11), Day(2024, 3, 17)}},
        {"this month", pbMonth, Shown, {Day(2024, 3, 1), Day(2024, 3, 31)}},
        {"month before March of a leap year",
         pbMonthMinus,
         Shown,
         {Day(2024, 2, 1), Day(2024, 2, 29)}},
        {"month before January",
         pbMonthMinus,
         {Day(2024, 1, 1), Day(2024, 1, 1)},
         {Day(2023, 12, 1), Day(2023, 12, 31)}},
        {"month after December",
         pbMonthPlus,
         {Day(2023, 12, 31), Day(2023, 12, 31)},
         {Day(2024, 1, 1), Day(2024, 1, 31)}},
        {"this year", pbYear, Shown, {Day(2024, 1, 1), Day(2024, 12, 31)}},
        {"year after 1 January 2024",
         pbYearPlus,
         {Day(2024, 1, 1), Day(2024, 1, 1)},
         {Day(2025, 1, 1), Day(2025, 12, 31)}},
        {"year before", pbYearMinus, Shown, {Day(2023, 1, 1), Day(2023, 12, 31)}},
    };
    for (const TPeriodCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TPeriodDates Got = PeriodOfButton(Case.Button, Today, Case.Shown);
        EXPECT_EQ(Got.Start, Case.Expected.Start);
        EXPECT_EQ(Got.Stop, Case.Expected.Stop);
    }
}

// Six boxes stand for seven types, because the files box sets ptNone and ptFile together. The
// first box is files, the third music and the sixth jingles. No box stands for ptSource, so a set
// with only that type checks nothing.
TEST(ReportSettingPlayTypes, FilesBoxCarriesNoneAndNothingSetsRetransmissions)
{
    using enum TPlayType;
    EXPECT_TRUE(PlayTypesOfBoxes({}).IsEmpty());
    EXPECT_EQ(PlayTypesOfBoxes({true, false, false, false, false, false}),
              (TPlayTypeSet{ptNone, ptFile}));
    EXPECT_EQ(PlayTypesOfBoxes({true, true, true, true, true, true}),
              (TPlayTypeSet{ptNone, ptFile, ptMusic, ptProgram, ptAdvertise, ptNews, ptJingle}));
    // Either member of the files pair checks the files box.
    EXPECT_EQ(BoxesOfPlayTypes({ptNone}),
              (TPlayTypeBoxStates{true, false, false, false, false, false}));
    EXPECT_EQ(BoxesOfPlayTypes({ptFile, ptMusic, ptJingle}),
              (TPlayTypeBoxStates{true, false, true, false, false, true}));
    EXPECT_EQ(BoxesOfPlayTypes({ptSource}), TPlayTypeBoxStates{});
}

// Dialog tests: an archive list with a found Pelmaro archive of each kind
// and the two user folders.
class ReportSettingDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LanguageManager(); // takes the lookup over when first made
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&Lookup);
        // The folders must exist on disk, since the dialog refuses OK for a folder it cannot find.
        QDir().mkpath(Path("played"));
        QDir().mkpath(Path("lists"));
        QDir().mkpath(Path("mine"));
        Sources.Add(TTallyvoxSourceType::tsPelmaroHistoryPlayed, 2, Path("played"), "Main");
        Sources.Add(TTallyvoxSourceType::tsPelmaroPlayList, 2, Path("lists"), "Main");
        // The two user folder entries start without a path; typing in the dialog selects one of
        // them.
        Sources.Add(TTallyvoxSourceType::tsFolderHistory, 0, QString(), QString());
        Sources.Add(TTallyvoxSourceType::tsFolderPlaylist, 0, QString(), QString());
        ASSERT_EQ(Sources.Count(), 4);
    }
    void TearDown() override { Hooks::SetTextLookup(FLookupBefore); }

    static QString Lookup(const QString &Key)
    {
        return Key == u"WarningFolderNotFound" ? QStringLiteral("Missing: %s") : Key;
    }
    QString Path(const QString &Name) const { return FDir.filePath(Name); }

    // The forms get the address of this list, so it has to outlive them. As a fixture member it
    // lasts for the whole test.
    TTallyvoxSourceList Sources{true};

private:
    QTemporaryDir FDir;
    Hooks::TTextLookup FLookupBefore = nullptr;
};

// Options that are switched off still carry values here: a stop time of 18:00 and an include list.
// The dialog must keep them, so that switching the option on again brings them back. Comparing the
// lines from Write covers what the setting stores without naming each field again.
TEST_F(ReportSettingDialog, FieldsGoBackIntoTheSettingUnchanged)
{
    TTallyvoxSettings Setting;
    Setting.Title = "Morning";
    Setting.InactivePlaylists = true;
    Setting.UseStartTime = true;
    Setting.StartDate = Day(2024, 3, 1);
    // Times are fractions of a day: 6.0 / 24 is 0.25, or 06:00.
    Setting.StartTime = 6.0 / 24;
    Setting.UseStopTime = false;
    Setting.StopDate = Day(2024, 3, 3);
    Setting.StopTime = 18.0 / 24;
    Setting.UseExclude = true;
    Setting.Exclude = QStringList{"*jingle*", "*.wav"};
    Setting.UseInclude = false;
    Setting.Include = QStringList{"/srv/ads/*"};
    Setting.PlayTypes = TPlayTypeSet{TPlayType::ptNone, TPlayType::ptFile, TPlayType::ptNews};
    Setting.ReportType = TReportType::rtStatistic;
    Setting.UseStatFullPath = true;
    Setting.SourceType = TTallyvoxSourceType::tsPelmaroPlayList;
    Setting.SourceFolder = Path("lists");

    TFormTallyvoxSettings Form(nullptr, &Sources);
    Form.LoadFrom(Setting);
    TTallyvoxSettings Back;
    Form.SaveTo(Back);
    QStringList Expected, Got;
    Setting.Write(Expected, true);
    Back.Write(Got, true);
    EXPECT_EQ(Got, Expected);
    // The time pickers show only while their box is on.
    EXPECT_FALSE(Form.findChild<QWidget *>("Edit_StartTime")->isHidden());
    // isHidden is used because the form is never shown. isVisible would be false for both pickers
    // and prove nothing.
    EXPECT_TRUE(Form.findChild<QWidget *>("Edit_StopTime")->isHidden());
}

TEST_F(ReportSettingDialog, OptionsFollowTheReportTypeAndSourceKind)
{
    TFormTallyvoxSettings Form(nullptr, &Sources);
    TTallyvoxSettings Setting;
    Setting.ReportType = TReportType::rtList;
    Setting.SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    Setting.SourceFolder = Path("played");
    Form.LoadFrom(Setting);
    EXPECT_FALSE(Form.findChild<QCheckBox *>("Check_Stat_UseFullPath")->isEnabled());
    EXPECT_FALSE(Form.findChild<QCheckBox *>("Check_InactivePlaylists")->isEnabled());
    EXPECT_EQ(Form.findChild<TOVPathEdit *>("Edit_Folder")->Text(), Path("played"));
    // Moving from a history to a playlist source must enable the inactive playlists box, which was
    // disabled just above.
    Form.SetRepSource(TTallyvoxSourceType::tsPelmaroPlayList, Path("lists"));
    EXPECT_TRUE(Form.findChild<QCheckBox *>("Check_InactivePlaylists")->isEnabled());
    // A kind the machine lacks keeps the source chosen before.
    Form.SetRepSource(TTallyvoxSourceType::tsAdrivanePlayList, Path("elsewhere"));
    EXPECT_EQ(Form.SelectedSource()->SourceType, TTallyvoxSourceType::tsPelmaroPlayList);
}

TEST_F(ReportSettingDialog, TypingAFolderTurnsAFoundArchiveIntoAUserFolderOfItsKind)
{
    TFormTallyvoxSettings Form(nullptr, &Sources);
    Form.SetRepSource(TTallyvoxSourceType::tsPelmaroHistoryPlayed, Path("played"));
    QLineEdit *Edit = Form.findChild<TOVPathEdit *>("Edit_Folder")->Edit();
    // With everything selected, the first key replaces the old path instead of adding to it.
    Edit->selectAll();
    // The keys arrive one at a time, so the switch to the user folder happens while typing goes
    // on. It must not disturb the text, which is compared with the full path further down.
    QTest::keyClicks(Edit, Path("mine"));
    // An assertion, because the next lines dereference the pointer.
    ASSERT_NE(Form.SelectedSource(), nullptr);
    EXPECT_EQ(Form.SelectedSource()->SourceType, TTallyvoxSourceType::tsFolderHistory);
    EXPECT_EQ(Form.SelectedSource()->SourceFolder, Path("mine"));
    // The found archive keeps its own folder.
    EXPECT_EQ(Sources.GetByType(TTallyvoxSourceType::tsPelmaroHistoryPlayed)->SourceFolder,
              Path("played"));
    EXPECT_EQ(Edit->text(), Path("mine"));

    Form.SetRepSource(TTallyvoxSourceType::tsPelmaroPlayList, Path("lists"));
    // setText changes the text without a keystroke, and the form has to follow that as well. A
    // playlist archive turns into the playlist user folder, just as a history archive became the
    // history one.
    Edit->setText(Path("mine"));
    EXPECT_EQ(Form.SelectedSource()->SourceType, TTallyvoxSourceType::tsFolderPlaylist);
}

TEST_F(ReportSettingDialog, WithoutSaveOnlyCancelShowsAndNothingChanges)
{
    TTallyvoxSettings Setting;
    Setting.Title = "Kept";
    Setting.SourceFolder = Path("played");
    QStringList Before;
    Setting.Write(Before, true);
    // Starts as true so that the test fails if the callback never runs.
    bool OkVisible = true;
    apptest::OnModal<TFormTallyvoxSettings>([&](TFormTallyvoxSettings &Form) {
        OkVisible = Form.findChild<QPushButton *>("Button_Ok")->isVisible();
        Form.findChild<QLineEdit *>("Edit_Title")->setText("Changed");
        // Ctrl+Return accepts the dialog when saving is allowed, as the next test relies on. Here
        // it must do nothing, leaving Escape to close the form, or Execute would return true.
        QTest::keyClick(&Form, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(&Form, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFormTallyvoxSettings::Execute(nullptr, Setting, false, &Sources));
    EXPECT_FALSE(OkVisible);
    QStringList After;
    Setting.Write(After, true);
    EXPECT_EQ(After, Before);
}

// OK is first pressed with an empty folder, which brings up the warning box and keeps the dialog
// open. Once the box is rejected, a real folder is entered and Ctrl+Return closes the dialog. The
// inner callback is registered before the click, because the click does not return until the box
// is closed.
TEST_F(ReportSettingDialog, OkNeedsAnExistingFolder)
{
    TTallyvoxSettings Setting;
    Setting.SourceType = TTallyvoxSourceType::tsFolderHistory;
    Setting.SourceFolder = QString();
    QString Warning;
    bool StayedOpen = false;
    apptest::OnModal<TFormTallyvoxSettings>([&](TFormTallyvoxSettings &Form) {
        apptest::OnModal<TDialogMessage>([&, FormPtr = &Form](TDialogMessage &Box) {
            Warning = apptest::MessageText(Box);
            Box.reject();
            // Back in the dialog: a real folder lets OK close it.
            QTimer::singleShot(0, FormPtr, [&, FormPtr] {
                StayedOpen = FormPtr->isVisible();
                FormPtr->findChild<TOVPathEdit *>("Edit_Folder")->Edit()->setText(Path("mine"));
                QTest::keyClick(FormPtr, Qt::Key_Return, Qt::ControlModifier);
            });
        });
        Form.findChild<QPushButton *>("Button_Ok")->click();
    });
    EXPECT_TRUE(TFormTallyvoxSettings::Execute(nullptr, Setting, true, &Sources));
    // The text ends after the colon because the empty folder fills the %s of the test's Lookup.
    EXPECT_EQ(Warning, "Missing: ");
    EXPECT_TRUE(StayedOpen);
    EXPECT_EQ(Setting.SourceFolder, Path("mine"));
    EXPECT_EQ(Setting.SourceType, TTallyvoxSourceType::tsFolderHistory);
}

// The form saves into the same setting it was loaded from. If SaveTo skipped an empty selection,
// the earlier types would stay in place.
TEST_F(ReportSettingDialog, UncheckingEveryPlayTypeSavesAnEmptySet)
{
    TTallyvoxSettings Setting;
    TFormTallyvoxSettings Form(nullptr, &Sources);
    Form.LoadFrom(Setting);
    for (const char *Name :
         {"Check_Files", "Check_Programs", "Check_Music", "Check_Ads", "Check_News", "Check_Jingles"})
        Form.findChild<QCheckBox *>(Name)->setChecked(false);
    Form.SaveTo(Setting);
    EXPECT_TRUE(Setting.PlayTypes.IsEmpty());
}

} // namespace
