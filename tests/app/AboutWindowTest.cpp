// The about box, the what's-new window and the update announcement as a user
// meets them: the help menu they build, what clicks do, and how they look in
// both languages (with TALLYVOX_SCREENSHOT_DIR set the grabs are saved there).
#include "app/Class_Settings.h"
#include "app/Form_AboutWidgets.h"
#include "app/Form_WhatisNewWidgets.h"
#include "app/WebUpdate_FunctionsWidgets.h"
#include "core/IniFiles32.h"
#include "framework/Dialog_Message.h"
#include "framework/Language_Functions.h"
#include "framework/ToolImages.h"
#include "framework/VCL_FunctionsWidgets.h"

#include "AppTestUtil.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "common/WindowLook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// QDesktopServices calls its handler by slot name through the meta-object, so this must be a
// QObject with Q_OBJECT; that is also why the moc output is included at the end.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &Url) { Urls << Url; }
};

// Routes what the program hands to the desktop into a recorder while it lives.
class TDesktopRecorder
{
public:
    // While the handlers are set, openUrl for these schemes ends in Recorder.Open and starts no
    // browser or mail program.
    TDesktopRecorder()
    {
        for (const char *Scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), &Recorder, "Open");
    }
    // The destructor body runs before Recorder is destroyed, so no scheme is left pointing at a
    // dead object.
    ~TDesktopRecorder()
    {
        for (const char *Scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    }
    // A copy's destructor would unset the handlers while the first object still needs them.
    TDesktopRecorder(const TDesktopRecorder &) = delete;
    TDesktopRecorder &operator=(const TDesktopRecorder &) = delete;

    TUrlRecorder Recorder;

private:
    // "http" is listed although no test expects such an address: one opened by mistake then shows
    // up in Urls and breaks the count.
    static constexpr const char *Schemes[] = {"file", "https", "http", "mailto"};
};

// A settings object of a fresh user, made the program's own for the test's life.
class TTestSettings
{
public:
    TTestSettings() : FSettings(QStringList())
    {
        FSettings.Initialize(QStringLiteral("Tallyvox Pro"));
        // Stays true for most tests; UpdateBinding sets it to false for a moment to have the
        // checker's state stored.
        FSettings.IsExitWithoutSaving = true;
        ::Settings = &FSettings;
    }
    // Runs before FSettings is destroyed, so the global pointer never refers to a dead object.
    ~TTestSettings() { ::Settings = nullptr; }
    TTestSettings(const TTestSettings &) = delete;
    TTestSettings &operator=(const TTestSettings &) = delete;

    // In the tests a local named Settings hides the global pointer; both lead to the same
    // TSettings.
    TSettings *operator->() { return &FSettings; }

private:
    // Declared before FSettings, so the temporary home exists when the settings are constructed
    // and goes away after them.
    testutil::TTempHome FHome;
    TSettings FSettings;
};

// Compares object names and not captions, so the result does not depend on the interface language;
// a separator gives "-".
QStringList ActionNames(const QMenu &Menu)
{
    QStringList Names;
    for (const QAction *Action : Menu.actions())
        Names << (Action->isSeparator() ? QStringLiteral("-") : Action->objectName());
    return Names;
}

// The name prefix leaves out the other labels of the panel. The order is that of findChildren, and
// RowsClicksAndCopy relies on it when it takes index 1 for the version and index 2 for the data
// folder.
QList<QLabel *> ValueLabels(const TAboutForm &Form)
{
    QList<QLabel *> Labels;
    for (QLabel *Label : Form.GridPanel_Info->findChildren<QLabel *>())
        if (Label->objectName().startsWith(QStringLiteral("Label_Value_")))
            Labels << Label;
    return Labels;
}

TEST(AboutWindow, BuildsTheHelpMenuAndTheUpdateItemsOnlyOnceEnabled)
{
    QMenuBar Bar;
    QMenu *Help = Bar.addMenu(QStringLiteral("Help"));
    // Initialize has to clear the menu first: this action has no object name, so if it stayed, an
    // empty string would lead the list compared below.
    Help->addAction(QStringLiteral("a placeholder of the main window"));
    TAboutForm About(nullptr);
    QList<bool> Checks;
    // Records the flag of each request, which tells the timer's checks (true) from those the user
    // asks for (false).
    About.OnCheckUpdates = [&Checks](bool AutoUpdate) { Checks << AutoUpdate; };
    About.Initialize(&Bar, Help);
    EXPECT_EQ(ActionNames(*Help), QStringList({"Menu_About_HomePage", "Menu_About_Support",
                                               "Menu_About_Email", "-", "Menu_About_Version"}));
    EXPECT_EQ(About.Timer_Updates->interval(), 10000);
    EXPECT_TRUE(About.Timer_Updates->isActive());

    // Before the checker is set up the timer asks for nothing.
    About.Timer_Updates->setInterval(5);
    // At 5 ms the timer has time for about a dozen ticks, so an empty list means that the ticks
    // were ignored and not that none came.
    QTest::qWait(60);
    EXPECT_TRUE(Checks.isEmpty());

    // The second call must change nothing; the list below would otherwise show the update items
    // twice.
    About.EnableUpdates();
    About.EnableUpdates();
    EXPECT_EQ(
        ActionNames(*Help),
        QStringList({"Menu_About_HomePage", "Menu_About_Support", "Menu_About_Email", "-",
                     "Menu_About_WhatsNew", "Menu_About_CheckUpdates", "-", "Menu_About_Version"}));
    for (QAction *Action : Help->actions()) {
        // The what's-new item is left out because its image index is -1.
        if (!Action->isSeparator() && Action->objectName() != u"Menu_About_WhatsNew") {
            EXPECT_FALSE(Action->icon().isNull()) << Action->objectName().toStdString();
        }
    }
    // Runs the event loop until a tick arrives, two seconds at most. It is an ASSERT because
    // first() needs a list that is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&Checks] { return !Checks.isEmpty(); }, 2000));
    EXPECT_TRUE(Checks.first()) << "the timer's check is an automatic one";

    // With the timer stopped and the list emptied, the single false below can only come from the
    // click.
    About.Timer_Updates->stop();
    Checks.clear();
    Help->findChild<QAction *>(QStringLiteral("Menu_About_CheckUpdates"))->trigger();
    EXPECT_EQ(Checks, QList<bool>{false});
}

TEST(AboutWindow, MenuFollowsTheInterfaceLanguage)
{
    QTemporaryDir English, Russian;
    apptest::UseLocale(English, "ENG");
    QMenuBar Bar;
    QMenu *Help = Bar.addMenu(QStringLiteral("Help"));
    TAboutForm About(nullptr);
    About.Initialize(&Bar, Help);
    EXPECT_EQ(Help->actions().first()->text(), QStringLiteral("Home page"));
    apptest::UseLocale(Russian, "RUS");
    // A window loads its language at most once a second.
    QTest::qWait(1100);
    // The form is what gets translated, yet the text checked next belongs to an action of Help, a
    // menu made outside the form.
    LanguageManager().TranslateControl(&About);
    EXPECT_EQ(Help->actions().first()->text(), QStringLiteral("Домашняя страница"));
    // Four items and a separator, as before the switch: translating gives the actions new texts
    // and adds none.
    EXPECT_EQ(Help->actions().size(), 5);
}

TEST(AboutWindow, RowsClicksAndCopy)
{
    TDesktopRecorder Desktop;
    QTemporaryDir DataFolder;
    ASSERT_TRUE(DataFolder.isValid());
    // The program file is empty and the operating system is only spaces, so three of the five
    // lines get a row. The space before the version and the slash after the folder are there for
    // the value handling to cope with.
    const QStringList Info{"Program=Tallyvox Pro", "Version= v.1.2.3.4 (01.12.2026)",
                           "Program file=", "Data folder=" + DataFolder.path() + "/",
                           "Operating system=   "};
    TAboutForm About(nullptr);
    About.ShowInfo(Info);
    About.show();
    const QList<QLabel *> Values = ValueLabels(About);
    ASSERT_EQ(Values.size(), 3) << "blank values add no row";
    for (QLabel *Value : Values) {
        EXPECT_EQ(Value->height(), ScaleByDPI(&About, TAboutForm::RowHeight));
        EXPECT_TRUE(Value->font().bold());
    }
    // The row height is scaled first and then multiplied by three, to agree with the scaled height
    // each label was checked for above.
    EXPECT_EQ(About.Group_Information->height(),
              3 * ScaleByDPI(&About, TAboutForm::RowHeight) + ScaleByDPI(&About, 25));

    // The data folder opens; the version is no path and opens nothing.
    QTest::mouseClick(Values[1], Qt::LeftButton);
    EXPECT_TRUE(Desktop.Recorder.Urls.isEmpty());
    QTest::mouseClick(Values[2], Qt::LeftButton);
    ASSERT_EQ(Desktop.Recorder.Urls.size(), 1);
    // cleanPath drops the trailing slash that the row's value carries, so both spellings of the
    // folder compare equal.
    EXPECT_EQ(QDir::cleanPath(Desktop.Recorder.Urls[0].toLocalFile()),
              QDir::cleanPath(DataFolder.path()));

    QTest::mouseClick(About.Button_Copy, Qt::LeftButton);
    // The copy holds all five lines, also the two without a row.
    EXPECT_EQ(QApplication::clipboard()->text(), Info.join('\n'));
    EXPECT_FALSE(QApplication::clipboard()->text().endsWith('\n'));
    QApplication::clipboard()->clear();
}

TEST(AboutWindow, MenuItemsOpenTheMakersAddresses)
{
    TTestSettings Settings;
    TDesktopRecorder Desktop;
    QMenuBar Bar;
    QMenu *Help = Bar.addMenu(QStringLiteral("Help"));
    TAboutForm About(nullptr);
    About.Initialize(&Bar, Help);
    for (const char *Name : {"Menu_About_HomePage", "Menu_About_Support", "Menu_About_Email"})
        Help->findChild<QAction *>(QLatin1String(Name))->trigger();
    ASSERT_EQ(Desktop.Recorder.Urls.size(), 3);
    // The expected addresses are read from the settings, so the test holds whatever they are. The
    // order is that of the clicks.
    EXPECT_EQ(Desktop.Recorder.Urls[0], QUrl(Settings->Info_WebSite));
    EXPECT_EQ(Desktop.Recorder.Urls[1], QUrl(Settings->Info_SupportSite));
    const QUrl Mail = Desktop.Recorder.Urls[2];
    EXPECT_EQ(Mail.scheme(), QStringLiteral("mailto"));
    // In a mailto URL the path is the recipient and the subject sits in the query; FullyDecoded
    // turns its percent codes back into spaces and brackets.
    EXPECT_EQ(Mail.path(), Settings->Info_Email);
    EXPECT_EQ(QUrlQuery(Mail).queryItemValue("subject", QUrl::FullyDecoded),
              Settings->Info_FullProgramName + " - [v. " + Settings->Info_Version + "]");
}

TEST(WhatisNewWindow, LocalFileOrGivenTextAndEscapeCloses)
{
    TTestSettings Settings;
    QTemporaryDir Folder;
    Settings->Ini_WhatsNew = Folder.filePath("WhatsNew.txt");
    // The byte order mark and the CRLF line ends are deliberate: the text expected below has no
    // mark and single line feeds.
    testutil::WriteBytes(Settings->Ini_WhatsNew, "\xef\xbb\xbf"
                                                 "Версия 1.2\r\n- Новое окно\r\n");
    {
        TWhatisNew Form(nullptr);
        // An empty string asks for the local file named in the settings; any other text is shown
        // in its place.
        Form.ShowText(QString());
        EXPECT_EQ(Form.RegMemo->toPlainText(), QStringLiteral("Версия 1.2\n- Новое окно\n"));
        Form.ShowText(QStringLiteral("Changes from the service"));
        EXPECT_EQ(Form.RegMemo->toPlainText(), QStringLiteral("Changes from the service"));
        EXPECT_TRUE(Form.RegMemo->isReadOnly());
    }
    // Without this flag the test would also pass if Execute returned without showing a window.
    bool Seen = false;
    // Set up before Execute, which blocks until the window closes. The key goes to the memo, so
    // Escape has to work while the read-only text has the focus.
    apptest::OnModal<TWhatisNew>([&Seen](TWhatisNew &Form) {
        Seen = Form.RegMemo->toPlainText() == u"Версия 1.2\n- Новое окно\n";
        QTest::keyClick(Form.RegMemo, Qt::Key_Escape);
    });
    TWhatisNew::Execute(QString());
    EXPECT_TRUE(Seen);
}

// Two rounds of one announcement: the first box is answered with the what's-new button, after
// which the box must come back, and the second opens the page.
TEST(UpdateAnnouncement, OffersOnlySecureAddressesAndComesBackAfterTheChanges)
{
    QTemporaryDir LanguageFolder;
    apptest::UseLocale(LanguageFolder, "ENG");
    TDesktopRecorder Desktop;
    // Only the download address is plain http, so its button is missing from the captions expected
    // below, while the https page gets one.
    const TWebUpdateAnswer Answer =
        WebUpdate::ReadAnswer(QStringLiteral("AppName=Tallyvox Pro\nVersion=1.6\nDate=2026-12-01\n"
                                             "DownloadURL=http://example.org/setup.run\n"
                                             "URL=https://example.org/tallyvox/\n"
                                             "UpdatesURL=https://example.org/changes?p=tv"));
    QCheckBox AutoBox(QStringLiteral("Check for updates"));
    AutoBox.setChecked(true);

    QStringList Fetched;
    QList<QStringList> Shown;
    int Round = 0;
    // A named std::function and not a plain lambda, for two reasons: it can hand itself to OnModal
    // again for the second box, and OnModal can deduce the window type from it.
    const std::function<void(TDialogMessage &)> Answering = [&](TDialogMessage &Box) {
        QStringList Captions;
        for (QPushButton *Button : Box.ButtonList())
            Captions << Button->text();
        Shown << Captions;
        EXPECT_EQ(apptest::MessageText(Box),
                  QStringLiteral("A new version of Tallyvox Pro is out.\nYour version: 1.5.9\n"
                                 "New version: 1.6, released 2026-12-01."));
        // AutoBox is lent to the box in both rounds and must appear once each time.
        EXPECT_EQ(Box.findChildren<QCheckBox *>().size(), 1);
        if (Round++ == 0) {
            // Set up before the click, since the what's-new window may run its own modal loop
            // inside it.
            apptest::OnModal<TWhatisNew>([](TWhatisNew &Form) {
                EXPECT_EQ(Form.RegMemo->toPlainText(), QStringLiteral("1.6: faster loading"));
                Form.Button_Ok->click();
            });
            Box.ButtonList()[1]->click();
            // Set up again only after the first round; doing so in the second would leave a timer
            // polling after the test, waiting for a box that does not come.
            apptest::OnModal(Answering);
        } else {
            Box.ButtonList()[0]->click();
        }
    };
    apptest::OnModal(Answering);
    // The last argument stands in for the download of the changes: it notes the address asked for
    // and returns a fixed text, so no network is needed.
    ShowUpdateAnnouncement(nullptr, Answer, QStringLiteral("1.5.9"), &AutoBox,
                           [&Fetched](const QString &URL) {
                               Fetched << URL;
                               return QStringLiteral("1.6: faster loading");
                           });
    const QStringList Buttons{"Open its page", "What's new", "Cancel"};
    EXPECT_EQ(Shown, QList<QStringList>({Buttons, Buttons}));
    // The language is added with "&" because the address already has a query, "?p=tv".
    EXPECT_EQ(Fetched, QStringList{"https://example.org/changes?p=tv&l=en"});
    // Only the page of the second round reaches the desktop; the changes were shown in the
    // program's own window.
    ASSERT_EQ(Desktop.Recorder.Urls.size(), 1);
    EXPECT_EQ(Desktop.Recorder.Urls[0], QUrl(Answer.URL));
}

TEST(WindowLook, AboutBoxWhatsNewAndAnnouncementInBothLanguages)
{
    // As the program's application object gives it.
    const QIcon IconBefore = QApplication::windowIcon();
    QApplication::setWindowIcon(ProgramIcon());
    for (const char *Locale : {"ENG", "RUS"}) {
        // Adds the language to the message of any failure in this pass.
        SCOPED_TRACE(Locale);
        TTestSettings Settings;
        QTemporaryDir DataFolder;
        apptest::UseLocale(DataFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        // Points at the file in the source tree for this language, so the check for text below
        // covers both of them.
        Settings->Ini_WhatsNew = QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/" +
                                 QString::fromLatin1(Locale) + "/WhatsNew.txt";
        {
            TAboutForm About(nullptr);
            About.Timer_Updates->stop();
            apptest::OnModal<TAboutForm>([&](TAboutForm &Form) {
                testutil::Look(Form, "about-" + Suffix);
                // Execute gathers the information itself, so only a lower bound is checked and not
                // an exact number of rows.
                EXPECT_GE(ValueLabels(Form).size(), 4);
                const auto *Image = Form.findChild<QLabel *>("Image");
                ASSERT_NE(Image, nullptr);
                EXPECT_TRUE(Image->isVisible());
                EXPECT_FALSE(Image->pixmap().isNull());
                Form.Button_Ok->click();
            });
            About.Execute();
        }
        apptest::OnModal<TWhatisNew>([&](TWhatisNew &Form) {
            EXPECT_FALSE(Form.RegMemo->toPlainText().isEmpty());
            testutil::Look(Form, "whats-new-" + Suffix);
            Form.Button_Ok->click();
        });
        TWhatisNew::Execute(QString());

        // Unlike the announcement test, the download address is https here, and the version has
        // four parts.
        const TWebUpdateAnswer Answer = WebUpdate::ReadAnswer(
            QStringLiteral("AppName=Tallyvox Pro\nVersion=1.6.0.120\nDate=01.12.2026\n"
                           "DownloadURL=https://example.org/tallyvox/setup.run\n"
                           "URL=https://example.org/tallyvox/\n"
                           "UpdatesURL=https://example.org/changes?p=tv"));
        QCheckBox AutoBox(Suffix == u"rus" ? QStringLiteral("Проверять обновления автоматически")
                                           : QStringLiteral("Check for updates automatically"));
        AutoBox.setChecked(true);
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            testutil::Look(Box, "update-announcement-" + Suffix);
            // The last button is Cancel, so no address is opened; this test has no recorder to
            // catch one.
            Box.ButtonList().last()->click();
        });
        ShowUpdateAnnouncement(nullptr, Answer, Settings->Info_Version, &AutoBox,
                               [](const QString &) { return QString(); });
        // The language manager outlives the pass, so it is reset before the next language and for
        // the tests that follow.
        LanguageManager().Reset();
    }
    // The icon belongs to the whole application and would otherwise stay set for later tests.
    QApplication::setWindowIcon(IconBefore);
}

TEST(UpdateBinding, KeepsTheCheckersStateAndFollowsTheSettingsBox)
{
    TTestSettings Settings;
    TIniFile32 &Ini = *Settings->IniFile_User;
    // Written before the binding exists, because its constructor reads the stored state. 46000.25
    // has an exact binary form, so EXPECT_EQ can compare it.
    Ini.DateTimeWrite(QStringLiteral("Settings"), QStringLiteral("WebUpdate_LastCheckTime"),
                      46000.25);
    Ini.StringWrite(QStringLiteral("Settings"), QStringLiteral("WebUpdate_LastVersion"), "1.5");
    QWidget Main;
    QCheckBox AutoBox;
    TAboutForm About(nullptr);
    TWebUpdate Update;
    {
        // The inner scope sets the moment the binding is destroyed, which is when it stores the
        // state and lets go of the checker and the form. The objects it connects are declared
        // outside and outlive it.
        const TWebUpdateBinding Binding(Update, &Main, &AutoBox, About);
        EXPECT_EQ(Update.LastCheckTime, 46000.25);
        EXPECT_EQ(Update.LastVersion, QStringLiteral("1.5"));
        // The web site ends with a slash; the service follows it once.
        EXPECT_EQ(Update.VersionURL, Settings->Info_WebSite + "version/");
        EXPECT_EQ(Update.AgentName, Settings->Info_FullProgramName);
        EXPECT_TRUE(About.IsUpdatesEnabled());
        EXPECT_FALSE(Update.IsAutoUpdates());
        // IsAutoUpdates asks the box at each call: the answer changes with the tick alone, nothing
        // else being called in between.
        AutoBox.setChecked(true);
        EXPECT_TRUE(Update.IsAutoUpdates());
        Update.LastVersion = QStringLiteral("1.6");
        // Saving is allowed just for the end of this scope, so that the binding's destructor
        // writes 1.6 over the stored 1.5.
        Settings->IsExitWithoutSaving = false;
    }
    Settings->IsExitWithoutSaving = true;
    EXPECT_EQ(Ini.StringRead(QStringLiteral("Settings"), QStringLiteral("WebUpdate_LastVersion"),
                             QString()),
              QStringLiteral("1.6"));
    // No parentheses here: this asks whether a callback is still set, while the checks above
    // called it. Both callbacks must be empty once the binding is gone.
    EXPECT_FALSE(Update.IsAutoUpdates);
    EXPECT_FALSE(About.OnCheckUpdates);
    // These two are static and do not go away with the objects above, so they are put back by hand
    // for later tests.
    TUHTTP::ShowErrorHook() = nullptr;
    TUHTTP::AgentVersion().clear();
}

} // namespace

#include "AboutWindowTest.moc"
