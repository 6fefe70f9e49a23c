// The profile manager and the profile dialog as a user works them, and the
// start-up's profile check that decides when the manager runs.
#include "app/Class_Settings.h"
#include "app/Form_ProfileWidgets.h"
#include "app/Form_ProfilerWidgets.h"
#include "app/Tallyvox_Program.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/Class_Debug.h"
#include "framework/Dialog_Message.h"
#include "framework/Lang.h"
#include "framework/Language_Functions.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "reports/Class_ReportProp.h"

#include "AppTestUtil.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "common/WindowLook.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <tuple>

namespace {

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;

// The texts of the keys, with a place for the argument where the program
// formats one, so that a message shows what it names.
QString KeyLookup(const QString &Key)
{
    // Keys in this list get a " %s", so "DuplicateProfile" formatted with night reads
    // "DuplicateProfile night". A key outside it comes back as it is, like
    // "QuestionProfilerDelete".
    static const QStringList Formats{"DuplicateProfile",   "WarningFolderNotFoundCreate",
                                     "CantCreateFolder",   "ProfileFolderNotFound",
                                     "ProfileFoldersKept", "CantRunProgram"};
    // Two arguments are formatted into this text, so it needs two places and is answered before
    // the list is asked.
    if (Key == u"CantRunProgram")
        return QStringLiteral("CantRunProgram %s %s");
    return Formats.contains(Key) ? Key + QStringLiteral(" %s") : Key;
}

// What a user does in each box or dialog that opens, in order; whatever
// opens beyond the steps is cancelled (a box by its last button: No, Cancel).
class TModalSteps
{
public:
    using TStep = std::function<void(QWidget &)>;

    // Create it before the call that opens the box: that call blocks in the box's own event loop,
    // and the timer started here goes on firing inside that loop.
    explicit TModalSteps(std::deque<TStep> Steps) : FSteps(std::move(Steps))
    {
        FPoll.setInterval(5);
        // The timer is a member, so the connection ends with this object and the captured pointer
        // cannot outlive it.
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Next(); });
        FPoll.start();
    }

    // The texts of the message boxes that showed, and the dialogs' titles.
    QStringList Seen;

private:
    // Takes the modal window on top, notes what it is and gives it the next step. The "Handled"
    // property lets each window use up one step, although the poll sees it every 5 ms for as long
    // as it is open.
    void Next()
    {
        QWidget *Window = QApplication::activeModalWidget();
        if (!Window || !Window->isVisible() || Window->property("Handled").toBool())
            return;
        Window->setProperty("Handled", true);
        // Noted before the step runs, so a dialog stands in Seen ahead of the boxes it opens.
        Seen << (qobject_cast<TDialogMessage *>(Window) ? apptest::MessageText(*Window)
                                                        : Window->objectName());
        // The step is taken off the queue before it runs. A box that opens while it is running
        // therefore gets the step after it.
        TStep Step = FSteps.empty() ? TStep() : FSteps.front();
        if (!FSteps.empty())
            FSteps.pop_front();
        // Acted on outside the poll, so that a modal loop the step opens
        // does not run inside this timer's call.
        QTimer::singleShot(0, Window, [Window, Step] {
            if (Step)
                Step(*Window);
            else if (auto *Box = qobject_cast<TDialogMessage *>(Window))
                Box->ButtonList().back()->click();
            else
                Window->close();
        });
    }

    std::deque<TStep> FSteps;
    QTimer FPoll;
};

// For message boxes alone: the cast is not checked, so the step has to stand where a
// TDialogMessage opens. The first button is the one that confirms.
void PressFirst(QWidget &Box)
{
    static_cast<TDialogMessage &>(Box).ButtonList().front()->click();
}

void TickAndPressFirst(QWidget &Box)
{
    // Sets the boxes directly, before the press, since the press closes the message.
    for (QCheckBox *Check : Box.findChildren<QCheckBox *>())
        Check->setChecked(true);
    PressFirst(Box);
}

// A home with the program-data folder, two profiles on disk (the first the
// default, with its versions) and one whose folder is missing.
class ProfilerWindow : public ::testing::Test
{
protected:
    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TTempHome Home;
    const QString AppData = Home.Path("home/.local/share/Orvalis/Tallyvox Pro/");
    const QString Morning = AppData + "Morning/";
    // Night lies outside the home folder. Gone is just a path; no test makes the folder, which is
    // what marks its profile as missing.
    const QString Night = Home.Path("profiles/Night/");
    const QString Gone = Home.Path("profiles/Gone/");
    // Nothing stands at this path until a test calls WriteFakeProgram.
    const QString Fake = Home.Path("bin/fake program");
    TProfilerPlaces Places;
    TProfileManagerSettings Manager;

    // Puts the process-wide text lookup and settings pointer aside, then lays out the disk. A form
    // made in a test reads the profiles from the file written here, so a test that wants others
    // has to change that file first.
    void SetUp() override
    {
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&KeyLookup);
        // These windows also have to work before the program has a settings object, so the tests
        // run without one.
        FSettingsBefore = ::Settings;
        ::Settings = nullptr;
        // Morning has both version numbers, Night just that of its data, so both fillings of the
        // version columns occur.
        WriteBytes(Morning + "Version.ini", "[Version]\r\nApplication=3.2.1\r\nData=1.4.0\r\n");
        WriteBytes(Night + "Version.ini", "[Version]\r\nData=1.3.0\r\n");
        // Saved in the order Night, Morning, Gone, so that a sorted view cannot come about by
        // chance.
        TProfileList List;
        AddTo(List, "Night", Night, false);
        AddTo(List, "Morning", Morning, true);
        AddTo(List, "Gone", Gone, false);
        List.SaveToFile(AppData + "Profiles.ini");

        Places.ProgramFile = Fake;
        Places.DesktopFolder = Home.Path("home/Desktop");
        Places.FolderAppData = AppData;
        Places.FullProgramName = "Tallyvox Pro";
        Places.Ini_Profiles = AppData + "Profiles.ini";
        Places.Ini_ProfilerForm = AppData + "ProfilerForm.ini";
        // The running profile is set to a folder none of the listed profiles uses, so the guard
        // does not refuse one of them as the running one.
        Places.Guard = {Home.Path("home"), AppData, Home.Path("running/")};
    }
    void TearDown() override
    {
        ::Settings = FSettingsBefore;
        Hooks::SetTextLookup(FLookupBefore);
    }

    // The folder is stored as given, so callers pass it with its closing slash.
    static void AddTo(TProfileList &List, const QString &ID, const QString &Folder, bool Default)
    {
        auto Profile = std::make_unique<TProfile>();
        Profile->SetID(ID);
        Profile->Folder = Folder;
        Profile->IsDefault = Default;
        List.Add(std::move(Profile));
    }

    // The profiles as "Profiles.ini" holds them now: ID, "*" for the default.
    QStringList Saved() const
    {
        // Read back from disk into a list of its own, so the tests see what was saved and not what
        // the manager holds in memory.
        TProfileList List;
        List.LoadFromFile(Places.Ini_Profiles, false);
        QStringList Result;
        for (const TProfile *Profile : List)
            Result << Profile->ID() + (Profile->IsDefault ? "*" : "");
        return Result;
    }

    // Goes through CellData, the same source the view draws from, in the order of the rows.
    QStringList Shown(TFormProfiler &Form) const
    {
        QStringList Result;
        for (int Row = 0; Row < Form.ProfileView->RowCount(); ++Row) {
            TOVCellParams Params;
            Form.CellData(Row, TFormProfiler::pcTitle, Params);
            Result << Params.Text;
        }
        return Result;
    }

    void SelectRows(TFormProfiler &Form, const QList<int> &Rows)
    {
        // Cleared first, because each call below adds its row to the selection. The numbers are
        // rows of the sorted view: 0 Gone, 1 Morning, 2 Night.
        Form.ProfileView->ClearSelection();
        for (int Row : Rows)
            Form.ProfileView->SetSelected(Row, true, true, false);
    }

    // The key goes to the list and not to the form, as it would for a user whose focus is there.
    void Key(TFormProfiler &Form, int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form.ProfileView, Qt::Key(KeyCode), Modifiers);
    }

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
    TSettings *FSettingsBefore = nullptr;
};

TEST_F(ProfilerWindow, RowsColumnsAndCaptionShowTheProfiles)
{
    TFormProfiler Form(Manager, Places);
    Form.show();
    // Sorted by name; the default profile is selected when shown.
    EXPECT_EQ(Shown(Form), (QStringList{"Gone", "Morning", "Night"}));
    // Morning is neither the first row nor the first in the file, so its selection can only come
    // from its default mark.
    EXPECT_EQ(Form.SelectedProfile()->ID(), "Morning");
    EXPECT_TRUE(Form.windowTitle().startsWith("Profiles - Tallyvox Pro - v."))
        << Form.windowTitle().toStdString();

    // The program version's column is there, hidden until the user shows it.
    const TOVListView &View = *Form.ProfileView;
    EXPECT_EQ(View.Columns().Count(), 3);
    EXPECT_FALSE(View.ColumnVisible(TFormProfiler::pcVersionApplication));
    // The pointer is used in the next check, so a missing column has to end the test here.
    ASSERT_NE(Form.ProfileView->OVColumns().GetTagColumn(TFormProfiler::pcVersionApplication),
              nullptr);
    EXPECT_EQ(
        Form.ProfileView->OVColumns().GetTagColumn(TFormProfiler::pcVersionApplication)->Caption,
        "Column_Vesrion_Application");

    // One line for each cell: its text, its font colour and the number of its picture, with -1 for
    // no picture.
    const struct
    {
        int Row, Tag;
        QString Text;
        TColor Color;
        int Image;
    } Cells[] = {
        // The missing folder: grey, with the warning picture.
        {0, TFormProfiler::pcTitle, "Gone", clBtnShadow, TFormProfiler::piMissing},
        {0, TFormProfiler::pcFolder, Gone, clBtnShadow, -1},
        {1, TFormProfiler::pcTitle, "Morning", clWindowText, TFormProfiler::piDefault},
        {1, TFormProfiler::pcVersionData, "1.4.0", clWindowText, -1},
        {1, TFormProfiler::pcVersionApplication, "3.2.1", clWindowText, -1},
        {2, TFormProfiler::pcTitle, "Night", clWindowText, -1},
        {2, TFormProfiler::pcFolder, Night, clWindowText, -1},
    };
    for (const auto &Cell : Cells) {
        // Names the cell in a failure as row times ten plus tag; row 2 with tag 1 reads 21.
        SCOPED_TRACE(Cell.Row * 10 + Cell.Tag);
        TOVCellParams Params;
        Form.CellData(Cell.Row, Cell.Tag, Params);
        EXPECT_EQ(Params.Text, Cell.Text);
        EXPECT_EQ(Params.FontColor, Cell.Color);
        EXPECT_EQ(Params.ImageIndex[0], Cell.Image);
        // A picture's number proves little if the image list has nothing under it, so the picture
        // itself is fetched too.
        if (Cell.Image >= 0) {
            EXPECT_FALSE(Params.ImageList[0]->Image(Cell.Image).isNull());
        }
    }

    // Start needs a folder that exists; the rest needs a selection.
    EXPECT_TRUE(Form.Button_Ok->isEnabled());
    // Row 0 is Gone: its folder is missing, so it cannot be started but can still be edited.
    Form.ProfileView->SelectSingleItem(0, false);
    EXPECT_FALSE(Form.Button_Ok->isEnabled());
    EXPECT_TRUE(Form.ToolButton_Edit->isEnabled());
    Form.ProfileView->ClearSelection();
    EXPECT_FALSE(Form.ToolButton_Delete->isEnabled());
    EXPECT_FALSE(Form.ToolButton_Shortcut->isEnabled());
}

TEST_F(ProfilerWindow, TheCaptionAndColumnsFollowTheLanguageChosenInItsMenu)
{
    // Each load a second and more after the last, so that none is skipped.
    auto Clock = std::make_shared<qint64>(1'000'000);
    // Each reading moves the clock on by 2000, the first giving 1,002,000. The lambda keeps its
    // own share of the counter, so the clock stays valid for as long as it is installed.
    TLanguage::SetClock([Clock] { return *Clock += 2000; });
    // The language's own texts, not the fixture's keys.
    LanguageManager().Reset();
    // The language is settled by this file, not by the machine's own, and has to be there before
    // InitLanguage reads the folder.
    WriteBytes(AppData + "Language.ini", "[Language]\r\nLanguage=ENG\r\n");
    LanguageManager().SetArguments({});
    LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                   "Tallyvox", AppData, nullptr);
    TFormProfiler Form(Manager, Places);
    const QString Tail = " - Tallyvox Pro - v.";
    EXPECT_TRUE(Form.windowTitle().startsWith("Profiles" + Tail))
        << Form.windowTitle().toStdString();
    const QList<QAction *> Languages = Form.Menu_Language->actions();
    ASSERT_EQ(Languages.size(), 2);
    // With two languages and the current one checked, the unchecked one is the one to switch to.
    for (QAction *Language : Languages)
        if (!Language->isChecked())
            Language->trigger();
    EXPECT_TRUE(Form.windowTitle().startsWith(QString("Профили") + Tail))
        << Form.windowTitle().toStdString();
    // The caption is composed anew with each change of language; one built on the old caption
    // would carry the tail twice.
    EXPECT_EQ(Form.windowTitle().count(Tail), 1);
    EXPECT_EQ(Form.ProfileView->Columns().Items(0)->Caption, "Название");
    EXPECT_EQ(Form.Menu_Language->title(), "Язык");
    // Language and clock belong to the whole process, so both are put back for the tests that
    // follow.
    LanguageManager().Reset();
    TLanguage::SetClock(nullptr);
}

TEST_F(ProfilerWindow, TheHeightFollowsTheNumberOfProfilesAndTheLayoutIsKeptApart)
{
    int FewHeight = 0;
    {
        // The form lives in a block of its own because its layout is read from disk right after
        // it.
        TFormProfiler Form(Manager, Places);
        // The designed width is 640 at the normal resolution and grows with the screen's scaling.
        EXPECT_EQ(Form.width(), ScaleByDPI(&Form, 640));
        FewHeight = Form.height();
        Form.ProfileView->SetColumnVisible(TFormProfiler::pcVersionApplication, true);
        Form.resize(700, 333);
    }
    const QString Layout = QString::fromUtf8(ReadBytes(Places.Ini_ProfilerForm));
    EXPECT_TRUE(Layout.contains("[FormProfiler]")) << Layout.toStdString();
    EXPECT_TRUE(Layout.contains("ProfileView")) << Layout.toStdString();
    {
        TFormProfiler Form(Manager, Places);
        // The size comes back as it was left, in place of the height worked out from the number of
        // rows.
        EXPECT_EQ(Form.size(), QSize(700, 333));
        EXPECT_TRUE(Form.ProfileView->ColumnVisible(TFormProfiler::pcVersionApplication));
    }
    // A layout file that is no settings file leaves the window as designed.
    WriteBytes(Places.Ini_ProfilerForm, QByteArray("\xff\xfe[FormProfiler\0\x01Width=-9", 24));
    {
        TFormProfiler Form(Manager, Places);
        // The height is again the one worked out from three profiles and not the 333 saved before.
        EXPECT_EQ(Form.height(), FewHeight);
    }
    // Three profiles take the room of five rows, twelve of twelve.
    QFile::remove(Places.Ini_ProfilerForm);
    // Twelve profiles named P00 to P11. They may share one folder, since the height depends on
    // their number alone.
    TProfileList List;
    for (int I = 0; I < 12; ++I)
        AddTo(List, QString("P%1").arg(I, 2, 10, QChar('0')), Night, false);
    List.SaveToFile(Places.Ini_Profiles);
    // A manager that no window has used yet, so nothing loaded earlier stays in its list.
    TProfileManagerSettings Other;
    TFormProfiler Many(Other, Places);
    // Twelve rows against five leaves seven, each as high as an item and two pixels more. With
    // items of 20 pixels that makes 7 times 22, or 154.
    EXPECT_EQ(Many.height() - FewHeight, 7 * (Many.ProfileView->ItemHeight() + 2));
}

TEST_F(ProfilerWindow, AnEmptyOrUnreadableListGetsTheDefaultProfile)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    const QByteArray Garbage("\xff\xfe\0[Profile\x01\nFolder", 20);
    // First round without the file, second with one that cannot be read; both have to end with the
    // same single profile.
    for (const bool Exists : {false, true}) {
        SCOPED_TRACE(Exists);
        QFile::remove(Places.Ini_Profiles);
        if (Exists)
            WriteBytes(Places.Ini_Profiles, Garbage);
        TProfileManagerSettings Fresh;
        TFormProfiler Form(Fresh, Places);
        ASSERT_EQ(Fresh.Data_Profiles.Count(), 1);
        const TProfile &Profile = *Fresh.Data_Profiles.Items(0);
        EXPECT_TRUE(Profile.IsDefault);
        EXPECT_EQ(Profile.Folder, AppData + "Data/");
        EXPECT_TRUE(QFileInfo(Profile.Folder).isDir());
        // Nothing is written before the user changes something.
        EXPECT_EQ(ReadBytes(Places.Ini_Profiles), Exists ? Garbage : QByteArray());
    }
}

TEST_F(ProfilerWindow, AddingRefusesDuplicatesAndKeepsTheListSortedAndSaved)
{
    TFormProfiler Form(Manager, Places);
    Form.show();
    // The same name in other letters is refused before any folder is made;
    // then a new one marked default, whose folder is made on the user's word.
    {
        // One step for the dialog and two for the boxes it raises. Both boxes open inside the
        // dialog's clicks on OK: the first click returns once the box about the duplicate is
        // answered, with the dialog still open, the second once the new folder is agreed to.
        TModalSteps Steps({[](QWidget &Window) {
                               auto &Dialog = static_cast<TFormProfile &>(Window);
                               Dialog.Edit_ID->setText("night");
                               Dialog.Button_Ok->click();
                               EXPECT_TRUE(Dialog.isVisible());
                               Dialog.Edit_ID->setText("Evening");
                               Dialog.Check_Default->setChecked(true);
                               Dialog.Button_Ok->click();
                           },
                           PressFirst, PressFirst});
        // Does not return before the dialog and its boxes are closed, so Seen is complete on the
        // next line.
        Key(Form, Qt::Key_Insert);
        EXPECT_EQ(Steps.Seen, (QStringList{"FormProfile", "DuplicateProfile night",
                                           "WarningFolderNotFoundCreate " + AppData + "Evening/"}));
        // "night" would have had this folder proposed, so its absence shows that the name is
        // checked before the folder is made.
        EXPECT_FALSE(QFileInfo::exists(AppData + "night"));
        EXPECT_TRUE(QFileInfo(AppData + "Evening").isDir());
        EXPECT_EQ(Shown(Form), (QStringList{"Evening", "Gone", "Morning", "Night"}));
        EXPECT_EQ(Form.SelectedProfile()->ID(), "Evening");
        // Evening takes the star and Morning loses it, as a list has one default profile at most.
        EXPECT_EQ(Saved(), (QStringList{"Evening*", "Gone", "Morning", "Night"}));
    }

    // Cancel drops the new profile.
    TModalSteps Cancel({});
    // The block above has ended the first poller, so two of them do not compete for this dialog.
    // With no step left for it, the dialog is simply closed.
    Form.AddProfile();
    EXPECT_EQ(Cancel.Seen, QStringList{"FormProfile"});
    // The three profiles of the fixture and Evening; the cancelled one has left nothing behind.
    EXPECT_EQ(Manager.Data_Profiles.Count(), 4);
}

TEST_F(ProfilerWindow, EditingRenamesAndMarksTheDefault)
{
    TFormProfiler Form(Manager, Places);
    Form.show();
    Form.ProfileView->SelectSingleItem(2, false); // Night
    TModalSteps Steps({[](QWidget &Window) {
                           auto &Dialog = static_cast<TFormProfile &>(Window);
                           // The folder of an existing profile is not to be changed.
                           EXPECT_FALSE(Dialog.Edit_Folder->isEnabled());
                           // Differs from Morning in case alone and belongs to another profile, so
                           // it counts as a duplicate.
                           Dialog.Edit_ID->setText("morning");
                           Dialog.Button_Ok->click();
                           EXPECT_TRUE(Dialog.isVisible());
                           Dialog.Edit_ID->setText("Late Night");
                           Dialog.Check_Default->setChecked(true);
                           Dialog.Button_Ok->click();
                       },
                       PressFirst});
    Key(Form, Qt::Key_Return);
    EXPECT_EQ(Steps.Seen, (QStringList{"FormProfile", "DuplicateProfile morning"}));
    // The new name sorts between Gone and Morning, and the star has moved over from Morning.
    EXPECT_EQ(Saved(), (QStringList{"Gone", "Late Night*", "Morning"}));
    // Renaming moved the profile from row 2 to row 1, so the selection has to follow the profile
    // and not the row number.
    EXPECT_EQ(Form.SelectedProfile()->ID(), "Late Night");
    // A new name leaves the folder alone; the profile still points at its old data.
    EXPECT_EQ(Form.SelectedProfile()->Folder, Night);
}

TEST_F(ProfilerWindow, RemovingTwoWithoutTheBoxLeavesTheirFolders)
{
    TFormProfiler Form(Manager, Places);
    Form.show();
    // Rows 1 and 2 are Morning and Night.
    SelectRows(Form, {1, 2});
    TModalSteps Steps({PressFirst});
    Key(Form, Qt::Key_Delete);
    EXPECT_EQ(Steps.Seen, QStringList{"QuestionProfilerDelete"});
    // Gone carries no star: when the default profile is removed, no other takes over the mark.
    EXPECT_EQ(Saved(), QStringList{"Gone"});
    EXPECT_TRUE(QFileInfo::exists(Morning + "Version.ini"));
    EXPECT_TRUE(QFileInfo::exists(Night + "Version.ini"));
}

TEST_F(ProfilerWindow, RemovingFromDiskNamesTheFoldersItKept)
{
    // A profile that points at the home folder must never take it along.
    TProfileList List;
    // The extra profile goes in through the file, because the form reads its list from there when
    // it is made.
    List.LoadFromFile(Places.Ini_Profiles, false);
    AddTo(List, "Home", Home.Path("home/"), false);
    List.SaveToFile(Places.Ini_Profiles);
    WriteBytes(Home.Path("home/letter.txt"), "mine");

    TFormProfiler Form(Manager, Places);
    Form.show();
    // Home now sorts in between, so the rows are 0 Gone, 1 Home, 2 Morning, 3 Night.
    SelectRows(Form, {1, 3}); // Home, Night
    // The first step ticks the box for deleting from disk and confirms, the second closes the
    // message about what was kept.
    TModalSteps Steps({TickAndPressFirst, PressFirst});
    Form.RemoveProfiles();
    ASSERT_EQ(Steps.Seen.size(), 2);
    // The folder and its reason in brackets fill the one place in the text. The reason shows as
    // its key, since KeyLookup returns an unlisted key unchanged.
    EXPECT_EQ(Steps.Seen[1],
              "ProfileFoldersKept " + Home.Path("home/") + " (ProfileFolderKept.Home)");
    EXPECT_FALSE(QFileInfo::exists(Night));
    EXPECT_EQ(ReadBytes(Home.Path("home/letter.txt")), "mine");
    // Home is gone from the list although its folder stays: a refusal protects the disk, not the
    // entry.
    EXPECT_EQ(Saved(), (QStringList{"Gone", "Morning*"}));
}

// A fake program that writes its arguments, one per line, into Out.
void WriteFakeProgram(const QString &Fake, const QString &Out)
{
    // The output is written under a .tmp name and renamed when complete, so a test that waits for
    // Out to appear reads the whole of it.
    WriteBytes(Fake, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                    "done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                         .arg(Out)
                         .toUtf8());
    // A file written as plain data is not executable, and the start would fail without this.
    QFile::setPermissions(Fake,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ProfilerWindow, KeysMarkTheDefaultLinkAndStart)
{
    const QString Out = Home.Path("args.txt");
    WriteFakeProgram(Fake, Out);
    TFormProfiler Form(Manager, Places);
    Form.show();
    Form.ProfileView->SelectSingleItem(2, false); // Night
    // Marks the selected profile as default and saves at once; the star moves from Morning to
    // Night.
    Key(Form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Saved(), (QStringList{"Gone", "Morning", "Night*"}));

    Key(Form, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(Places.DesktopFolder + "/Night - Tallyvox Pro.desktop"));

    // A profile whose folder is missing is not started.
    Form.ProfileView->SelectSingleItem(0, false);
    // The window staying open is the sign that nothing was started, as a successful start closes
    // it, which the next step shows.
    Key(Form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(Form.isVisible());

    Form.ProfileView->SelectSingleItem(2, false);
    Key(Form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Form.isVisible());
    // Waits up to five seconds. Unlike a plain sleep, qWait keeps the event loop running
    // meanwhile.
    for (int I = 0; I < 500 && !QFileInfo::exists(Out); ++I)
        QTest::qWait(10);
    EXPECT_EQ(ReadBytes(Out), ("/Data=" + Night + "\n").toUtf8());
}

// ---- the profile dialog ---------------------------------------------------------------

TEST_F(ProfilerWindow, TheNewProfilesFolderFollowsItsNameUntilTyped)
{
    // The true stands for a new profile, the kind whose folder may still be chosen.
    TFormProfile Dialog(nullptr, true, AppData);
    Dialog.Edit_ID->setText("Night Desk");
    EXPECT_EQ(Dialog.Edit_Folder->Text(), AppData + "Night Desk/");
    // Typed into the inner edit like a user's key, which ends the link between name and folder.
    // The new name below must then leave the folder alone.
    QTest::keyClicks(Dialog.Edit_Folder->Edit(), "2");
    EXPECT_EQ(Dialog.Edit_Folder->Text(), AppData + "Night Desk/2");
    Dialog.Edit_ID->setText("Day Desk");
    EXPECT_EQ(Dialog.Edit_Folder->Text(), AppData + "Night Desk/2");
}

TEST_F(ProfilerWindow, OkOfTheDialogChecksNameAndFolder)
{
    WriteBytes(Home.Path("file"), "a file where a folder would go");
    // Each case gives what is entered, the answers to the boxes in order, the boxes expected and
    // whether OK closes the dialog. With no answers given, a box that opens is refused.
    const struct
    {
        const char *Name;
        QString ID, Folder;
        std::deque<TModalSteps::TStep> Answers;
        QStringList Seen;
        bool Accepted;
    } Cases[] = {
        {"no name", "", Night, {}, {}, false},
        {"existing folder", "A", Night, {}, {}, true},
        {"made on yes",
         "B",
         Home.Path("new/B"),
         {PressFirst},
         {"WarningFolderNotFoundCreate " + Home.Path("new/B/")},
         true},
        {"not made on no",
         "C",
         Home.Path("new/C"),
         {},
         {"WarningFolderNotFoundCreate " + Home.Path("new/C/")},
         false},
        {"cannot be made",
         "D",
         Home.Path("file/D"),
         {PressFirst},
         {"WarningFolderNotFoundCreate " + Home.Path("file/D/"),
          "CantCreateFolder " + Home.Path("file/D/")},
         false},
        // Nothing is made relative to wherever the program runs, nor the root taken.
        {"relative folder", "E", "relative/E", {}, {"CantCreateFolder relative/E/"}, false},
        {"no folder", "F", "", {}, {"CantCreateFolder "}, false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFormProfile Dialog(nullptr, true, AppData);
        Dialog.Edit_ID->setText(Case.ID);
        // Set after the name, since entering the name fills the folder in by itself. The closing
        // slash is added by the dialog: "new/C" shows as "new/C/" in the question.
        Dialog.Edit_Folder->SetText(Case.Folder);
        TModalSteps Steps(Case.Answers);
        // OK's handler is called directly, so the dialog need not be shown. A box it opens still
        // blocks the call until the step has answered it.
        Dialog.OkClicked();
        EXPECT_EQ(Steps.Seen, Case.Seen);
        // A dialog's result starts out as Rejected, so a refused OK leaves it there.
        EXPECT_EQ(Dialog.result() == QDialog::Accepted, Case.Accepted);
    }
    EXPECT_TRUE(QFileInfo(Home.Path("new/B")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Home.Path("new/C")));
}

TEST_F(ProfilerWindow, TheDialogWritesBackOnlyOnOk)
{
    TProfile Profile;
    Profile.SetID("Night");
    Profile.Folder = Night;
    {
        TModalSteps Cancelled({[](QWidget &Window) {
            static_cast<TFormProfile &>(Window).Edit_ID->setText("Changed");
            QTest::keyClick(&Window, Qt::Key_Escape);
        }});
        // The dialog works on its own fields, so the name changed before Escape has not reached
        // Profile.
        EXPECT_FALSE(TFormProfile::Execute(nullptr, Profile, false, AppData));
        EXPECT_EQ(Profile.ID(), "Night");
    }

    TModalSteps Confirmed({[](QWidget &Window) {
        auto &Dialog = static_cast<TFormProfile &>(Window);
        // The name is what a user wants to type first, so it holds the focus as soon as the dialog
        // is open.
        EXPECT_TRUE(Dialog.Edit_ID->hasFocus());
        Dialog.Edit_ID->setText("Changed");
        Dialog.Check_Default->setChecked(true);
        // Return sent to the dialog has to act as its OK button.
        QTest::keyClick(&Window, Qt::Key_Return);
    }});
    EXPECT_TRUE(TFormProfile::Execute(nullptr, Profile, false, AppData));
    EXPECT_EQ(Profile.ID(), "Changed");
    EXPECT_EQ(Profile.Folder, Night);
    EXPECT_TRUE(Profile.IsDefault);
    EXPECT_TRUE(Profile.Valid);
}

// ---- the start-up's check -------------------------------------------------------------

// A settings object of the start-up for the command line, made the process's
// one while it lives.
class ProfileCheckTest : public ::testing::Test
{
protected:
    TTempHome Home;
    const QString AppData = Home.SuiteData() + "Tallyvox Pro/";
    // Held by a unique_ptr because ProfileCheck takes it and may put a new object in its place. A
    // plain pointer or ::Settings read before the check can therefore be out of date after it.
    std::unique_ptr<TSettings> Own;

    // Called by each test with its own command line, in place of a SetUp. The bindings are noted
    // before the object is made, and the object is made the process's one before Initialize runs.
    void Start(const QStringList &Args)
    {
        FMediaSettingsBefore = MediaSettings();
        FReportSettingsBefore = ReportPropHooks::Settings();
        Own = std::make_unique<TSettings>(Args);
        ::Settings = Own.get();
        Own->Initialize("Tallyvox Pro");
        // The language the start-up loaded has no say in what is checked.
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&KeyLookup);
    }
    void TearDown() override
    {
        // Still null if a test ended before Start got this far, and then there is nothing to put
        // back.
        if (FLookupBefore)
            Hooks::SetTextLookup(FLookupBefore);
        // A settings object the check put in place was bound everywhere.
        SetMediaSettings(FMediaSettingsBefore);
        // The bindings must go back before Own is released, or they would point at a destroyed
        // object.
        ReportPropHooks::SetSettings(FReportSettingsBefore);
        ::Settings = nullptr;
        // Own is null where a test has released it already. The flag has to be set while the
        // object is still alive.
        if (Own)
            Own->IsExitWithoutSaving = true;
        Own.reset();
    }

public:
    // Closes the manager once it shows; answers whether it did.
    static std::function<bool()> CloseManagerWhenShown()
    {
        // Shared between the timer and the returned function, as this function's own variables are
        // gone before the timer fires.
        auto Closed = std::make_shared<bool>(false);
        auto *Poll = new QTimer;
        Poll->setInterval(10);
        // While a modal window is open the manager is left alone, so a message shown before or
        // over it is answered first. The timer belongs to no one and removes itself; deleteLater
        // puts that off until its own call is over.
        QObject::connect(Poll, &QTimer::timeout, [Poll, Closed] {
            for (QWidget *Window : QApplication::topLevelWidgets())
                if (auto *Form = qobject_cast<TFormProfiler *>(Window);
                    Form && Form->isVisible() && !QApplication::activeModalWidget()) {
                    *Closed = true;
                    Poll->deleteLater();
                    Form->close();
                    return;
                }
        });
        Poll->start();
        return [Closed] { return *Closed; };
    }

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
    const TCommonSettingsMedia *FMediaSettingsBefore = nullptr;
    TCommonSettingsReports *FReportSettingsBefore = nullptr;
};

TEST_F(ProfileCheckTest, AMissingDefaultDataFolderIsMadeSilently)
{
    const QString Folder = AppData + "Data/";
    Start({"/Data=" + Folder});
    // Removed after the start, so that the check meets a missing folder whatever the start has
    // made.
    QDir(Folder).removeRecursively();
    const TSettings *Before = Own.get();
    TModalSteps Boxes({});
    // False means that the start goes on, true that the manager has run in its place.
    EXPECT_FALSE(ProfileCheck(Own, false));
    EXPECT_TRUE(Boxes.Seen.isEmpty()) << Boxes.Seen.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    // A fresh settings object, initialised on the folder and made the process's one.
    EXPECT_NE(Own.get(), Before);
    // The pointer for the whole process has to move along with Own, or other code would keep using
    // the replaced object.
    EXPECT_EQ(::Settings, Own.get());
    EXPECT_EQ(Own->Folder_Data, Folder);
    EXPECT_FALSE(Own->Ini_MyFirm.isEmpty());
}

TEST_F(ProfileCheckTest, AMissingOtherFolderIsReportedThenTheManagerRuns)
{
    const QString Folder = Home.Path("elsewhere/");
    Start({"/Data=" + Folder});
    QDir(Folder).removeRecursively();
    // Confirms the report about the folder. The manager that follows is no step here but is closed
    // by the poll below.
    TModalSteps Boxes({PressFirst});
    const auto Closed = CloseManagerWhenShown();
    EXPECT_TRUE(ProfileCheck(Own, false));
    EXPECT_TRUE(Closed());
    ASSERT_EQ(Boxes.Seen.size(), 1);
    EXPECT_TRUE(Boxes.Seen[0].contains(Folder)) << Boxes.Seen[0].toStdString();
    // Nothing is written into the folder that was named by mistake.
    Own.reset();
    ::Settings = nullptr;
    // Looked at after the settings object is gone, so that anything written at its end would show
    // too.
    EXPECT_FALSE(QFileInfo::exists(Folder));
    // The manager keeps its layout with the program's data, which shows that it ran there and not
    // in the missing folder.
    EXPECT_TRUE(QFileInfo::exists(AppData + "ProfilerForm.ini"));
}

TEST_F(ProfileCheckTest, WithoutAWindowAMissingFolderRaisesItsMessage)
{
    const QString Folder = Home.Path("elsewhere/");
    Start({"/Data=" + Folder, "/Backup"});
    QDir(Folder).removeRecursively();
    // Written out and not left to EXPECT_THROW, because the message has to be read as well.
    try {
        // The true stands for a run without a window, where the missing folder raises an exception
        // in place of a message and the manager.
        ProfileCheck(Own, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &Error) {
        EXPECT_TRUE(Error.Message().contains(Folder)) << Error.Message().toStdString();
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget *W) { return W->isVisible(); }));
}

TEST_F(ProfileCheckTest, TheSwitchRunsTheManagerOnAnExistingFolder)
{
    const QString Folder = Home.Path("data/");
    // The folder exists, so the switch alone is the reason for the manager to run.
    ASSERT_TRUE(QDir().mkpath(Folder));
    Start({"/Data=" + Folder, "/Profile"});
    const auto Closed = CloseManagerWhenShown();
    EXPECT_TRUE(ProfileCheck(Own, false));
    EXPECT_TRUE(Closed());
    // Without a window it is no question: the run goes on.
    Own->IsExitWithoutSaving = true;
    // The same settings and switch as before; just the missing window changes the answer to false.
    EXPECT_FALSE(ProfileCheck(Own, true));
}

// The whole start of the program on a missing folder: the message, the
// manager in place of the main window, and a clean end once it closes.
TEST(ProfileCheckRun, AStartOnAMissingFolderShowsTheManagerAndEndsWithZero)
{
    TTempHome Home;
    const QString Folder = Home.Path("elsewhere/");
    // Has to be set before RunProgram, which reaches the check through this hook.
    StartupHooks().ProfileCheck = &ProfileCheck;
    {
        TModalSteps Boxes({PressFirst});
        const auto Closed = ProfileCheckTest::CloseManagerWhenShown();
        // Closing the manager counts as a normal end, so the code is 0 although the main window
        // never opened.
        EXPECT_EQ(RunProgram({"/Data=" + Folder}), 0);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(Boxes.Seen.size(), 1) << Boxes.Seen.join(", ").toStdString();
    }
    // The hooks belong to the process and would otherwise still call the check in later tests.
    StartupHooks() = TStartupHooks();
    TDebug::Finalize();
    EXPECT_EQ(::Settings, nullptr);
    EXPECT_FALSE(QFileInfo::exists(Folder));
}

// The manager with a default, a plain and a missing profile, and the dialog
// of a new profile, as a user sees them in both languages.
TEST(WindowLook, ProfileManagerAndDialogInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        TTempHome Home;
        const QString AppData = Home.SuiteData() + "Tallyvox Pro/";
        testutil::WriteBytes(AppData + "Language.ini",
                             QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", AppData, nullptr);
        // If the language had not loaded, the pictures would be kept under the wrong suffix, so
        // the test ends here.
        ASSERT_EQ(LanguageManager().Locale(), Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();

        WriteBytes(AppData + "Data/Version.ini",
                   "[Version]\r\nApplication=3.2.1\r\nData=1.4.0\r\n");
        WriteBytes(AppData + "Night Desk/Version.ini", "[Version]\r\nData=1.3.0\r\n");
        TProfileList List;
        // The third folder is never made, so the window shows a missing profile beside the default
        // and the plain one.
        for (const auto &[ID, Folder, Default] :
             {std::tuple{"Main studio", AppData + "Data/", true},
              std::tuple{"Night Desk", AppData + "Night Desk/", false},
              std::tuple{"Old desk (USB)", Home.Path("media/usb/Old desk/"), false}}) {
            auto Profile = std::make_unique<TProfile>();
            Profile->SetID(ID);
            Profile->Folder = Folder;
            Profile->IsDefault = Default;
            List.Add(std::move(Profile));
        }
        List.SaveToFile(AppData + "Profiles.ini");
        TProfilerPlaces Places;
        Places.ProgramFile = Home.Path("bin/Tallyvox");
        Places.DesktopFolder = Home.Path("home/Desktop");
        Places.FolderAppData = AppData;
        Places.FullProgramName = "Tallyvox Pro";
        Places.Ini_Profiles = AppData + "Profiles.ini";
        Places.Ini_ProfilerForm = AppData + "ProfilerForm.ini";
        {
            // The windows live in a block of their own, so they are gone before the language they
            // use is reset.
            TProfileManagerSettings Manager;
            TFormProfiler Form(Manager, Places);
            Form.show();
            // Gives the window time to be laid out and painted before its picture is taken.
            QTest::qWait(50);
            testutil::Look(Form, "profile-manager-" + Suffix);

            TFormProfile Dialog(&Form, true, AppData);
            TProfile New;
            // The proposed name comes from the language's texts, so it differs between the two
            // rounds.
            New.SetID(GetVar("Profile"));
            New.Folder = AppData + New.ID() + "/";
            Dialog.LoadFrom(New);
            Dialog.Edit_ID->setText("Night Desk 2");
            Dialog.show();
            QTest::qWait(50);
            testutil::Look(Dialog, "profile-dialog-" + Suffix);
        }
        LanguageManager().Reset();
    }
}

TEST(ProfileCheckRun, TheBackupRunOnAMissingFolderSaysSoAndFails)
{
    TTempHome Home;
    const QString Folder = Home.Path("elsewhere/");
    // The program gets nothing but these two variables, so its home is the temporary folder and no
    // setting of the tester's machine reaches it.
    QProcessEnvironment Env;
    Env.insert("HOME", Home.Path("home"));
    Env.insert("PATH", "/usr/bin:/bin");
    QProcess Program;
    Program.setProcessEnvironment(Env);
    // Run as a process of its own, since the exit code and the error output of the real program
    // are what counts here.
    Program.start(TALLYVOX_PROGRAM_FILE, {"/Data=" + Folder, "/Backup"});
    ASSERT_TRUE(Program.waitForFinished(120000));
    const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
    // Tells a crash from a proper end with an error, as both could give a code other than 0.
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << Errors.toStdString();
    EXPECT_NE(Program.exitCode(), 0);
    // With no window to show it, the message naming the folder must appear on standard error.
    EXPECT_TRUE(Errors.contains(Folder)) << Errors.toStdString();
}

} // namespace
