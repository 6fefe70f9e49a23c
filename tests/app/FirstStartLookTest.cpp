// The windows a station user meets in the first minutes: the main window of
// a first start (nothing stored yet) switched between the languages from its
// menu, Qt's own dialogs and edit menus in the Russian interface, the report
// preview at a small size; and the window-look tests once more at 144 DPI.
#include "app/Class_Data.h"
#include "app/Form_TallyvoxWidgets.h"
#include "core/IniFiles32.h"
#include "framework/Language_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreviewWidgets.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"
#include "common/WindowLook.h"
#include "framework/DpiTestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace {

using apptest::UseLocale;
using testutil::Look;

// The texts a user reads on a window: captions, tabs, menus and their items,
// the tips of tool-bar buttons and the headers of lists.
QStringList VisibleTexts(QWidget &Window)
{
    QStringList Texts;
    for (QAbstractButton *Button : Window.findChildren<QAbstractButton *>()) {
        if (!Button->isVisible())
            continue;
        const auto *Tool = qobject_cast<QToolButton *>(Button);
        if (!Tool || Tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
            Texts << Button->text();
        Texts << Button->toolTip();
    }
    for (QLabel *Label : Window.findChildren<QLabel *>())
        if (Label->isVisible())
            Texts << Label->text();
    for (QTabBar *Tabs : Window.findChildren<QTabBar *>())
        for (int I = 0; Tabs->isVisible() && I < Tabs->count(); ++I)
            Texts << Tabs->tabText(I);
    for (QMenuBar *Bar : Window.findChildren<QMenuBar *>())
        for (QAction *Menu : Bar->actions()) {
            Texts << Menu->text() << Menu->toolTip();
            if (Menu->menu())
                for (QAction *Item : Menu->menu()->actions())
                    Texts << Item->text();
        }
    for (QHeaderView *Header : Window.findChildren<QHeaderView *>())
        for (int I = 0; Header->isVisible() && I < Header->count(); ++I)
            if (!Header->isSectionHidden(I))
                Texts << Header->model()->headerData(I, Header->orientation()).toString();
    QStringList Words;
    for (QString Text : Texts) {
        Text.remove(QLatin1Char('&'));
        // Texts without letters, and the names of the languages, read alike in both.
        if (Text.contains(QRegularExpression(QStringLiteral("\\p{L}"))) && Text != u"English" &&
            Text != u"Русский")
            Words << Text.trimmed();
    }
    Words.removeDuplicates();
    return Words;
}

QAction *MenuItem(QMenu &Menu, const QString &Text)
{
    for (QAction *Action : Menu.actions())
        if (Action->text() == Text)
            return Action;
    return nullptr;
}

// A first start: settings files in memory and still empty, empty lists.
class FirstStartLook : public apptest::TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        TSettingsWindowTest::SetUp();
        // The language's lookup in place of the fixture's keys.
        LanguageManager().Reset();
        UseLocale(DataFolder, "RUS");
        Data = &OwnData;
    }
    void TearDown() override
    {
        Data = nullptr;
        LanguageManager().Reset();
        TSettingsWindowTest::TearDown();
    }

    // The main window as the program shows it after loading its settings.
    std::unique_ptr<TTallyvoxForm> ShowMainWindow()
    {
        auto Form = std::make_unique<TTallyvoxForm>();
        Form->Initialize();
        // The same room at every DPI.
        Form->resize(ScaleByDPI(Form.get(), 1100), ScaleByDPI(Form.get(), 650));
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        return Form;
    }

    static void ExpectUsableLayout(TTallyvoxForm &Form, const QString &Language)
    {
        auto *Bar = Form.findChild<QToolBar *>("ToolBar_RepSettings");
        ASSERT_NE(Bar, nullptr);
        QWidget *Left = Form.findChild<QWidget *>("Panel_Log_Left");
        EXPECT_GE(Left->width(), Bar->sizeHint().width());
        auto *Menu = Form.findChild<QMenu *>("Menu_Language");
        ASSERT_NE(Menu, nullptr);
        EXPECT_FALSE(Menu->icon().isNull());
        EXPECT_EQ(Menu->menuAction()->toolTip(), Language);
        // Wide enough to be found and clicked, and its tip shows.
        const QRect Item = Form.menuBar()->actionGeometry(Menu->menuAction());
        EXPECT_GE(Item.width(), ScaleByDPI(&Form, 20));
        QHelpEvent Help(QEvent::ToolTip, Item.center(), Form.menuBar()->mapToGlobal(Item.center()));
        QCoreApplication::sendEvent(Form.menuBar(), &Help);
        EXPECT_EQ(QToolTip::text(), Language);
        QToolTip::hideText();
        EXPECT_GE(Form.Edit_History_Search->width(), ScaleByDPI(&Form, 150));
    }

    TData OwnData;
    QTemporaryDir DataFolder;
};

TEST_F(FirstStartLook, MainWindowSwitchedToEnglishFromItsLanguageMenu)
{
    std::unique_ptr<TTallyvoxForm> Form = ShowMainWindow();
    ExpectUsableLayout(*Form, QStringLiteral("Язык"));
    Look(*Form, "main-first-start-rus");
    const QStringList Russian = VisibleTexts(*Form);
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");

    // A window takes a new language at most once a second.
    QTest::qWait(1100);
    QAction *ToEnglish = MenuItem(*Form->findChild<QMenu *>("Menu_Language"), "English");
    ASSERT_NE(ToEnglish, nullptr);
    ToEnglish->trigger();
    ExpectUsableLayout(*Form, QStringLiteral("Language"));
    Look(*Form, "main-first-start-eng");
    // Every text changed with the language.
    const QStringList English = VisibleTexts(*Form);
    QStringList Same;
    for (const QString &Text : Russian)
        if (English.contains(Text))
            Same << Text;
    EXPECT_EQ(Same.join(" | ").toStdString(), "");
    for (const QString &Text : English)
        EXPECT_FALSE(Text.contains(QRegularExpression("\\p{Cyrillic}"))) << Text.toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// A stored width below the tool bar's (a panel saved after an earlier first
// start) is raised; a wider one is kept.
TEST_F(FirstStartLook, AStoredLeftPanelWidthNeverHidesItsToolBar)
{
    for (const int Stored : {40, 420}) {
        SCOPED_TRACE(Stored);
        QWidget Panel;
        Panel.resize(ScaleByDPI(&Panel, Stored), 10);
        Own->IniFile_User->ControlWidthWrite("Tallyvox", "Panel_Log_Left", &Panel);
        std::unique_ptr<TTallyvoxForm> Form = ShowMainWindow();
        auto *Bar = Form->findChild<QToolBar *>("ToolBar_RepSettings");
        const int Width = Form->findChild<QWidget *>("Panel_Log_Left")->width();
        EXPECT_GE(Width, Bar->sizeHint().width());
        if (Stored > 200) {
            EXPECT_NEAR(Width, ScaleByDPI(Form.get(), Stored), 2);
        }
    }
}

// Qt's own windows and menus in the Russian interface: the report preview's
// print and page-setup dialogs, a file dialog and an edit's context menu.
TEST_F(FirstStartLook, QtsOwnDialogsAndMenusSpeakRussian)
{
    TfrxReport Report;
    ASSERT_TRUE(Report.LoadFromBytes(
        "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxReportTitle Name=\"Title\" Top=\"0\" Height=\"40\"><TfrxMemoView Name=\"Memo\" "
        "Left=\"0\" Top=\"0\" Width=\"400\" Height=\"20\" Text=\"Эфирная справка\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>"));
    ASSERT_TRUE(Report.PrepareReport());
    TfrxPreviewForm Preview(Report, nullptr);
    // A small window: the find field stays in reach.
    Preview.resize(800, 600);
    Preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Preview));
    auto *Find = Preview.findChild<QLineEdit *>("Edit_Find");
    ASSERT_NE(Find, nullptr);
    EXPECT_TRUE(Find->isVisible());
    EXPECT_TRUE(Preview.rect().contains(QRect(Find->mapTo(&Preview, QPoint()), Find->size())));
    Look(Preview, "report-preview-800-rus");

    bool PageSetupShown = false;
    apptest::OnModal<QDialog>([&](QDialog &Dialog) {
        PageSetupShown = true;
        Look(Dialog, "page-setup-rus");
        Dialog.reject();
    });
    Preview.Action("PageSetup")->trigger();
    EXPECT_TRUE(PageSetupShown);

    bool PrintShown = false;
    apptest::OnModal<QPrintDialog>([&](QPrintDialog &Dialog) {
        PrintShown = true;
        Look(Dialog, "print-rus");
        Dialog.reject();
    });
    Preview.Action("Print")->trigger();
    EXPECT_TRUE(PrintShown);

    QFileDialog Files(nullptr, QString(), DataFolder.path());
    Files.setOption(QFileDialog::DontUseNativeDialog);
    Files.show();
    Look(Files, "file-dialog-rus");

    QLineEdit Edit(QStringLiteral("Эфир"));
    const std::unique_ptr<QMenu> Menu(Edit.createStandardContextMenu());
    ASSERT_FALSE(Menu->actions().isEmpty());
    for (QAction *Action : Menu->actions())
        EXPECT_FALSE(
            testutil::QtEnglishTexts().contains(Action->text().remove('&').section('\t', 0, 0)))
            << Action->text().toStdString();
}

// The window-look tests of the windows the issue of high DPI touched run
// once more at 144 DPI, both languages each.
TEST(WindowLookAtHighDpi, TheWindowsLookRightAt144Dpi)
{
    if (dpitest::ScreenDpi() == 144)
        GTEST_SKIP() << "already at 144 DPI";
    EXPECT_TRUE(
        dpitest::RunAtDpi("FirstStartLook.*:WindowLook.SettingsPagesMySQLDialogAndFirmPages*:"
                          "WindowLook.FadeDialog*:WindowLook.MediaPropertyDialog*",
                          144, 6));
}

} // namespace
