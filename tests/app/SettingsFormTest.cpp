/*
 * Checks how settings travel between the ini files, the controls of the settings window and the
 * objects the rest of the program reads. The first tests need no window fixture: they call the
 * conversion functions, the debug settings and the login dialog directly, with ini data held in
 * memory. The later ones build a TSettingsForm over the fixture's Main() and User() files, call
 * SettingsLoad, change controls or options, and then save, apply or cancel. Results are read back
 * from the files, from TallyvoxOptions() and from the media modes in Own, so a value that reaches
 * only one of these places fails. No database server is needed.
 */
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_Settings.h"
#include "app/Form_SettingsWidgets.h"
#include "app/Frame_DebugWidgets.h"
#include "core/OVCrypt.h"
#include "framework/Class_SettingsTree.h"
#include "framework/DataComboBox.h"
#include "media/Class_Media.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using apptest::TSettingsWindowTest;

const QString S = QStringLiteral("Settings");

TEST(SettingsMediaReadMode, LookupDecidesDatabaseTitleAndFade)
{
    struct TCase
    {
        const char *Name;
        TMediaReadChecks Checks;
        bool Pro, Title, Fade, FullPath;
        const char *Base;
    };
    // The first case has a database name and the full file name box set, yet with the lookup off
    // the name comes out empty and each lookup flag false. The third has the lookup on but no full
    // file name, so only Basoran_FullPathOnly stays false.
    const TCase Cases[] = {
        {"lookup off keeps the name out",
         {true, false, true, false, "main", true},
         false,
         false,
         false,
         false,
         ""},
        {"lookup on asks for title and fade",
         {false, true, false, true, "main", true},
         true,
         true,
         true,
         true,
         "main"},
        {"lookup on by file name",
         {false, false, false, true, "other", false},
         true,
         true,
         true,
         false,
         "other"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TMediaReadMode Load, Play;
        // Whatever they held before is gone.
        Load.Tag_Fade = Play.Tag_Fade = true;
        Load.Basoran_Mini = true;
        ApplyMediaReadMode(Case.Checks, Load, Play);
        EXPECT_EQ(Load.Info_ReadTag, Case.Checks.ReloadTag);
        EXPECT_EQ(Load.Info_ReadInfo, Case.Checks.ReloadInfo);
        EXPECT_EQ(Load.Fade_ReadWaveForm, Case.Checks.ReadWaveForm);
        // Tag_Fade and Basoran_Mini were set to true above and no case asks for them, so a
        // function that only switched flags on would fail here.
        EXPECT_FALSE(Load.Tag_Fade);
        EXPECT_FALSE(Load.Basoran_Mini);
        EXPECT_EQ(Load.Basoran_Pro, Case.Pro);
        EXPECT_EQ(Load.Basoran_Title, Case.Title);
        EXPECT_EQ(Load.Basoran_Fade, Case.Fade);
        EXPECT_EQ(Load.Basoran_FullPathOnly, Case.FullPath);
        EXPECT_EQ(Load.Basoran_Name, QString::fromLatin1(Case.Base));
        EXPECT_EQ(Load.UseBasoranInfo(), Case.Pro);
        // Playing follows the same choices as loading. A change to one mode that leaves the other
        // behind shows up in these lines.
        EXPECT_EQ(Play.Basoran_Name, Load.Basoran_Name);
        EXPECT_EQ(Play.Basoran_Title, Load.Basoran_Title);
        EXPECT_EQ(Play.Info_ReadTag, Load.Info_ReadTag);
        EXPECT_FALSE(Play.Tag_Fade);
    }
}

TEST(SettingsLogin, PortThatIsNoNumberIs3306)
{
    // Spaces around the number are ignored, but a letter inside it spoils the whole text: "33o6"
    // gives 3306 and not 33. Zero, negative numbers and 70000, which is above the highest TCP port
    // 65535, fall back as well.
    const std::pair<const char *, qint32> Cases[] = {
        {"3307", 3307}, {" 3310 ", 3310}, {"", 3306},   {"abc", 3306},
        {"33o6", 3306}, {"0", 3306},      {"-1", 3306}, {"70000", 3306},
    };
    for (const auto &[Text, Port] : Cases)
        EXPECT_EQ(PortFromText(QString::fromLatin1(Text)), Port) << Text;
}

// The database read and write time-outs are kept by hand in the main file:
// seconds from 1 to an hour, anything else keeps what the login held; the
// login window leaves them as they were.
TEST(SettingsDBLogin, TimeOutsAreReadInRangeAndKeptByTheLoginWindow)
{
    // The range is tested at its edges: 3600 is accepted, while 0 and 3601 are refused. The 30 in
    // the other rows is what the login held after Clear.
    const struct
    {
        const char *Text;
        unsigned Read, Write;
    } Cases[] = {
        {"", 30, 30},
        {"MySQL.ReadTimeout=5\r\nMySQL.WriteTimeout=3600\r\n", 5, 3600},
        {"MySQL.ReadTimeout=0\r\nMySQL.WriteTimeout=3601\r\n", 30, 30},
        {"MySQL.ReadTimeout=-4\r\nMySQL.WriteTimeout=soon\r\n", 30, 30},
    };
    for (const auto &Case : Cases) {
        TIniFile32 Ini;
        Ini.LoadFromString("[Settings]\r\n" + QString::fromLatin1(Case.Text));
        TDBLogin Login;
        // Clear has to come before ReadDBLogin, because a missing or refused value leaves the
        // field as it was.
        Login.Clear();
        ReadDBLogin(Ini, S, Login);
        EXPECT_EQ(Login.ReadTimeout, Case.Read) << Case.Text;
        EXPECT_EQ(Login.WriteTimeout, Case.Write) << Case.Text;
    }
    TDBLogin Login;
    Login.Clear();
    // 7 differs from the 30 that Clear gives. A dialog that built its login from the edit fields
    // alone, which have no place for time-outs, would lose it.
    Login.ReadTimeout = 7;
    TFormMySQLSettings Dialog(nullptr);
    Dialog.LoadFrom(Login);
    Dialog.Edit_MySQL_Server->setText("db.example");
    EXPECT_EQ(Dialog.CurrentLogin().ReadTimeout, 7u);
    EXPECT_EQ(Dialog.CurrentLogin().Host, "db.example");
}

TEST(SettingsDebugKeys, LiveInTheEmptyNamedSectionAndLoadOnlyWhenAsked)
{
    TIniFile32 Ini;
    // Timers is the only value that is off, so a mix-up between it and another key shows in the
    // text and when it is read back.
    TDebugSettings Written{true, true, false, true};
    Written.Write(Ini);
    EXPECT_EQ(Ini.Buffer().toStdString(),
              "[]\r\nDebugLoad=True\r\nDebug=True\r\nDebugTimers=False\r\nDebugThreads=True");
    // A later version reads what an earlier one wrote.
    TDebugSettings Read;
    Read.Read(Ini);
    EXPECT_TRUE(Read.Load && Read.Debug && Read.Threads && !Read.Timers);

    // DebugLoad decides whether the other keys count: with it False, Debug and Threads stay off
    // although the file says True.
    Ini.LoadFromString("[]\r\nDebugLoad=False\r\nDebug=True\r\nDebugThreads=True\r\n");
    TDebugSettings NotKept;
    NotKept.Read(Ini);
    EXPECT_FALSE(NotKept.Load || NotKept.Debug || NotKept.Threads);
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SettingsForm : public TSettingsWindowTest
{
};

TEST_F(SettingsForm, TreeOpensOnTheProgramPageWithTheHiddenPageLeftOut)
{
    TSettingsForm Form;
    QTreeWidget *Tree = Form.TreeView_Settings;
    ASSERT_EQ(Tree->topLevelItemCount(), 4);
    QStringList Pages;
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = Tree->topLevelItem(I);
        Pages << TSettingTree::NodeOf(Item)->Tab->objectName();
        // Child pages get two spaces in front, so one list comparison checks the names, the order
        // and the nesting together.
        for (int C = 0; C < Item->childCount(); ++C)
            Pages << "  " + TSettingTree::NodeOf(Item->child(C))->Tab->objectName();
    }
    EXPECT_EQ(Pages, (QStringList{"Settings_Program", "  Settings_Debug", "Settings_View",
                                  "Settings_Basoran", "Settings_Config"}));
    EXPECT_TRUE(Tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(Form.PageControl->currentWidget()->objectName(), "Settings_Program");
    // The page of older windows is there with its controls, never shown in the tree.
    QWidget *Autoload = Form.PageControl->findChild<QWidget *>("Settings_Autoload");
    ASSERT_NE(Autoload, nullptr);
    for (const char *Name :
         {"Check_TagPreserveTimeStamp", "Group_AutoCreate", "Check_Autoload_Period"})
        EXPECT_NE(Autoload->findChild<QWidget *>(Name), nullptr) << Name;
    // Changing the page through the tree must also switch the page control, which is a separate
    // widget.
    Form.SettingTree()->ActivateByControlName("Settings_Basoran");
    EXPECT_EQ(Form.PageControl->currentWidget()->objectName(), "Settings_Basoran");
}

TEST_F(SettingsForm, FreshSettingsFileGivesTheDefaults)
{
    TSettingsForm Form;
    Form.SettingsLoad();
    for (QCheckBox *Box : {Form.Check_Main_AutoUpdates, Form.Check_LaunchReport,
                           Form.Check_SplitBlocks_Archive, Form.Check_ConfirmDelete})
        EXPECT_TRUE(Box->isChecked()) << Box->objectName().toStdString();
    for (QCheckBox *Box : {Form.Check_UseMixTime, Form.Check_ReloadTag, Form.Check_ReloadInfo,
                           Form.Check_ReadWaveForm, Form.Check_Basoran_FileLookup,
                           Form.Check_Basoran_UseFullFileName})
        EXPECT_FALSE(Box->isChecked()) << Box->objectName().toStdString();
    EXPECT_EQ(Form.DBLogin().Host, "localhost");
    EXPECT_EQ(Form.DBLogin().Port, 3306);
    EXPECT_EQ(Form.DBLogin().User, "root");
    EXPECT_EQ(Form.DBLogin().Password, "");
    // Loading applies and stores at once: the version goes with the settings.
    EXPECT_EQ(Main().StringRead(S, "Main_AutoUpdates"), "True");
    // Some settings are stored under a key of their own, such as Main_AutoUpdates, others under
    // the control's name with ".Checked" added. Renaming such a control would lose the value users
    // have stored.
    EXPECT_EQ(Main().StringRead(S, "Check_UseMixTime.Checked"), "False");
    EXPECT_EQ(Main().StringRead(S, "MySQL.Host"), "localhost");
    EXPECT_EQ(Main().StringRead(S, "MySQL.Port"), "3306");
    EXPECT_EQ(Main().StringRead(S, "Version"), "3.2.1");
    EXPECT_FALSE(TallyvoxOptions().UseMixTime);
    EXPECT_TRUE(TallyvoxOptions().ConfirmDelete);
}

TEST_F(SettingsForm, StoredControlsComeBackInTheNextWindowWithThePasswordScrambled)
{
    {
        // The first window is destroyed at the end of this block, so the second one cannot take
        // anything from its controls.
        TSettingsForm Form;
        Form.SettingsLoad();
        Form.Check_Main_AutoUpdates->setChecked(false);
        Form.Check_UseMixTime->setChecked(true);
        Form.Check_ReloadTag->setChecked(true);
        Form.Edit_Program_Title->setText("Studio 2");
        // The combo box index is used as the enum value, so its entries must keep the order of
        // TTimeAccuracy. The file holds the accuracy as text, "0.01" for taSSec, and not as the
        // index.
        Form.Combo_Accuracy_Show->setCurrentIndex(int(TTimeAccuracy::taSSec));
        Form.DBLogin().Host = "db.local";
        Form.DBLogin().Port = 3307;
        Form.DBLogin().Password = "s3cret";
        // The width of the tree panel is window layout: it goes to the user file under
        // "SettingsForm", apart from the program settings in the main file.
        Form.Panel_SettingsTree->resize(230, 10);
        Form.SettingsSave();
    }
    EXPECT_EQ(Main().StringRead(S, "TimeAccuracy_Show"), "0.01");
    // The stored password must be unreadable as it stands and still decrypt to what was typed,
    // since the next window fills the login from it.
    const QString Stored = Main().StringRead(S, "MySQL.Password");
    EXPECT_FALSE(Stored.contains("s3cret"));
    EXPECT_EQ(DecryptText(Stored), "s3cret");
    EXPECT_TRUE(User().ValueExists("SettingsForm", "Panel_SettingsTree.Width"));

    TSettingsForm Again;
    Again.SettingsLoad();
    EXPECT_FALSE(Again.Check_Main_AutoUpdates->isChecked());
    EXPECT_TRUE(Again.Check_UseMixTime->isChecked());
    EXPECT_TRUE(Again.Check_ReloadTag->isChecked());
    EXPECT_EQ(Again.Edit_Program_Title->text(), "Studio 2");
    EXPECT_EQ(Again.DBLogin().Host, "db.local");
    EXPECT_EQ(Again.DBLogin().Port, 3307);
    EXPECT_EQ(Again.DBLogin().Password, "s3cret");
    EXPECT_EQ(TimeUtil().AccuracyShow, TTimeAccuracy::taSSec);
    // The main window reads them from its options object.
    EXPECT_EQ(TallyvoxOptions().View_Title, "Studio 2");
    EXPECT_TRUE(TallyvoxOptions().UseMixTime);
    EXPECT_TRUE(Own->Mode_MediaLoad.Info_ReadTag);
    // Only the tag box was ticked, so reading the info must still be off.
    EXPECT_FALSE(Own->Mode_MediaPlay.Info_ReadInfo);
}

TEST_F(SettingsForm, CancelAfterChangingBoxesRestoresTheStoredState)
{
    // Check_ConfirmDelete is not in the file. Cancelling therefore has to bring back its default,
    // True, as well as the two values that are stored.
    Main().LoadFromString("[Settings]\r\nCheck_UseMixTime.Checked=True\r\nView_Title=Air\r\n");
    TSettingsForm Form;
    Form.SettingsLoad();
    Form.Check_UseMixTime->setChecked(false);
    Form.Check_ConfirmDelete->setChecked(false);
    Form.Edit_Program_Title->setText("Changed");
    Form.CancelClicked();
    EXPECT_TRUE(Form.Check_UseMixTime->isChecked());
    EXPECT_TRUE(Form.Check_ConfirmDelete->isChecked());
    EXPECT_EQ(Form.Edit_Program_Title->text(), "Air");
    EXPECT_TRUE(TallyvoxOptions().UseMixTime);
    EXPECT_EQ(TallyvoxOptions().View_Title, "Air");
}

TEST_F(SettingsForm, MainWindowAnswerToTheDeleteQuestionIsWhatGetsStored)
{
    TSettingsForm Form;
    Form.SettingsLoad();
    // The options are changed behind the window's back while its box is still ticked. Saving must
    // take the value from the options and bring the box in line; going by the box would undo the
    // user's answer.
    TallyvoxOptions().ConfirmDelete = false;
    TallyvoxOptions().HTMLExport_LastFolder = "/srv/pages";
    Form.SettingsSave();
    EXPECT_EQ(Main().StringRead(S, "Check_ConfirmDelete.Checked"), "False");
    EXPECT_EQ(Main().StringRead(S, "HTMLExport_LastFolder"), "/srv/pages");
    EXPECT_FALSE(Form.Check_ConfirmDelete->isChecked());
}

TEST_F(SettingsForm, StoredDatabaseShowsWithoutServerAndFeedsTheLookup)
{
    Main().LoadFromString("[Settings]\r\nMySQL.Base=basoran_main\r\n"
                          "Check_Basoran_FileLookup.Checked=True\r\n");
    TSettingsForm Form;
    Form.SettingsLoad();
    // The list of databases has not been read from a server, so the stored name itself must be
    // enough to show and select the entry.
    EXPECT_EQ(Form.Combo_Bases->SelectedDataID(), "basoran_main");
    EXPECT_EQ(Own->Mode_MediaLoad.Basoran_Name, "basoran_main");
    EXPECT_TRUE(Own->Mode_MediaLoad.Basoran_Title && Own->Mode_MediaLoad.Basoran_Fade);
    EXPECT_TRUE(Own->Mode_MediaLoad.UseBasoranInfo());

    // Applying with the lookup off empties the name in the media mode only, so that field cannot
    // be used to find out which database is stored.
    Form.Check_Basoran_FileLookup->setChecked(false);
    Form.SettingsApply();
    EXPECT_EQ(Own->Mode_MediaLoad.Basoran_Name, "");
    EXPECT_FALSE(Own->Mode_MediaLoad.Basoran_Title || Own->Mode_MediaLoad.Basoran_Fade);
    // The name stays stored for when the lookup is on again.
    EXPECT_EQ(Main().StringRead(S, "MySQL.Base"), "basoran_main");
}

TEST_F(SettingsForm, EditedLoginIsTheDataObjectsWhenGiven)
{
    TDBLogin Shared;
    Main().LoadFromString("[Settings]\r\nMySQL.User=radio\r\n");
    // Given a login, the window works on that object and not on a copy, so loading is visible
    // through Shared at once. The host is missing in the file and comes out as the default.
    TSettingsForm Form(nullptr, &Shared);
    Form.SettingsLoad();
    EXPECT_EQ(Shared.User, "radio");
    EXPECT_EQ(Shared.Host, "localhost");
}

} // namespace

namespace {

TEST_F(SettingsForm, ErrorReportsAskForTheDebugPage)
{
    TSettingsForm Form;
    Form.SettingsLoad();
    QString Shown;
    // The handler is set first because the call below returns only after the window has closed.
    // The page is noted while the window is open, and Escape then ends it.
    apptest::OnModal<TSettingsForm>([&](TSettingsForm &Window) {
        Shown = Window.PageControl->currentWidget()->objectName();
        QTest::keyClick(&Window, Qt::Key_Escape);
    });
    // Stops the test when no handler is installed, so the next line does not call an empty one.
    ASSERT_TRUE(ExceptionUtil().OnDebugSettings);
    ExceptionUtil().OnDebugSettings(nullptr);
    EXPECT_EQ(Shown, "Settings_Debug");
    EXPECT_FALSE(Form.isVisible());
}

} // namespace
