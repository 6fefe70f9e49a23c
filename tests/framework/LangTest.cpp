/*
 * Loads language files into a small window and checks what each key changes, then writes the
 * window's texts back to a file. A key is a dotted path of component and property inside the
 * section of a TLanguage component. The manager chooses the files for a locale, and a cache keeps
 * them parsed. The choice of locale must be on disk before InitLanguage runs, and a window is
 * translated only after that. Repeated loads are held back for a second, which is why the fixture
 * supplies a clock of its own.
 */
#include "framework/Lang.h"
#include "framework/LangWidgets.h"
#include "framework/Language_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include "LanguageTestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using langtest::TLanguageFolder;

// A small window in the shape the language fixtures address: a button on a
// panel (owned by the window), a frame with its own translation component,
// and one control of each kind of list.
class TLangTestWindow : public QWidget
{
public:
    TLangTestWindow()
    {
        setObjectName("FormTest");
        setWindowTitle("Window");
        Language = new TLanguage(this);
        Language->setObjectName("Language");
        Language->SetSection("Test.Window");
        auto *layout = new QVBoxLayout(this);
        auto *panel = Add<QFrame>("Panel");
        ButtonOk = new QPushButton("Ok", panel);
        ButtonOk->setObjectName("Button_Ok");
        auto *frame = Add<QWidget>("Frame");
        // A TLanguage of its own makes the plain widget a separate unit, whose button and label
        // are addressed from the section Test.Frame.
        FrameLanguage = new TLanguage(frame);
        FrameLanguage->SetSection("Test.Frame");
        ButtonFrame = new QPushButton("Frame button", frame);
        ButtonFrame->setObjectName("Button_Frame");
        LabelFrame = new QLabel("Frame label", frame);
        LabelFrame->setObjectName("Label_Frame");
        Label = Add<QLabel>("Label_Info");
        Label->setText("Info");
        Combo = Add<QComboBox>("Combo_Kind");
        Combo->addItems({"a", "b", "c"});
        // The last item is selected because a translation that rebuilt the list would visibly lose
        // this position.
        Combo->setCurrentIndex(2);
        List = Add<QTreeWidget>("List");
        List->setHeaderLabels({"x", "y"});
        Tree = Add<QTreeWidget>("Tree");
        // The three nodes hang below one another, so walking the tree gives root, branch, leaf in
        // a fixed order.
        auto *root = new QTreeWidgetItem(Tree, {"root"});
        new QTreeWidgetItem(new QTreeWidgetItem(root, {"branch"}), {"leaf"});
        Edit = Add<QLineEdit>("Edit_Name");
        Edit->setText("name");
        Edit->setMaxLength(10);
        Tabs = Add<QTabWidget>("Tabs");
        for (const char *page : {"Tabs_Page1", "Tabs_Page2"}) {
            auto *w = new QWidget;
            w->setObjectName(page);
            // addTab takes over the parentless page, which therefore is no direct child of the
            // window in the search below.
            Tabs->addTab(w, page);
        }
        // Only direct children go into the layout. A recursive search would also find the buttons
        // on panel and frame, and addWidget would pull them out of their containers.
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            layout->addWidget(w);
    }

    // The window becomes the parent, and the name is what the keys of a language file address.
    template <class T> T *Add(const char *name)
    {
        auto *w = new T(this);
        w->setObjectName(name);
        return w;
    }

    // These pointers own nothing: the objects belong to their Qt parents and go with the window.
    TLanguage *Language;
    TLanguage *FrameLanguage;
    QPushButton *ButtonOk;
    QPushButton *ButtonFrame;
    QLabel *LabelFrame;
    QLabel *Label;
    QComboBox *Combo;
    QTreeWidget *List;
    QTreeWidget *Tree;
    QLineEdit *Edit;
    QTabWidget *Tabs;
};

namespace {

QStringList ComboItems(const QComboBox *Combo)
{
    QStringList items;
    for (int i = 0; i < Combo->count(); ++i)
        items << Combo->itemText(i);
    return items;
}

QStringList TreeTexts(const QTreeWidget *Tree)
{
    QStringList texts;
    // The iterator walks depth first and accepts only a tree that is not const, hence the cast;
    // the tree is not changed.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(Tree)); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

QStringList Headers(const QTreeWidget *Tree)
{
    QStringList texts;
    for (int i = 0; i < Tree->columnCount(); ++i)
        texts << Tree->headerItem()->text(i);
    return texts;
}

// A language folder, the manager on it and a clock the test moves.
class TranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The function reads Clock at every call, so a test moves time just by changing the field.
        TLanguage::SetClock([this] { return Clock; });
    }
    // The clock function holds a pointer to this fixture and must be taken out before the fixture
    // is destroyed.
    void TearDown() override { TLanguage::SetClock(nullptr); }

    // The choice has to be written first, since InitLanguage takes the locale from the data
    // folder. Empty arguments leave that choice as the only one.
    void Init(const char *Locale)
    {
        Folder.WriteChoice(Folder.DataFolder(), Locale);
        LanguageManager().SetArguments({});
        InitLanguage(Folder.LanguageFolder(), "Test", Folder.DataFolder(), nullptr);
    }

    TLanguageFolder Folder;
    // Milliseconds, starting well above the one-second limit between two loads.
    qint64 Clock = 1'000'000;
};

} // namespace

TEST_F(TranslationTest, DottedPathsFollowOwnershipIntoFramesButNotPanels)
{
    Init("RUS");
    TLangTestWindow window;
    QStringList loads;
    // Both components report to one list, which makes their order visible. The window comes last,
    // so its keys that reach into the frame are applied after the frame's own.
    for (TLanguage *language : {window.Language, window.FrameLanguage})
        language->OnAfterLoadLanguage = [&](TLanguage *sender) { loads << sender->Section(); };
    TranslateFormIfPossible(&window);

    EXPECT_EQ(window.windowTitle(), "Окно");
    // "Panel.Button_Ok.Caption" comes later in the file but addresses nothing.
    EXPECT_EQ(window.ButtonOk->text(), "Готово");
    EXPECT_EQ(window.ButtonOk->toolTip(), "Подсказка кнопки");
    EXPECT_EQ(window.ButtonFrame->text(), "Кнопка рамки");
    EXPECT_EQ(window.LabelFrame->text(), "Метка рамки");
    EXPECT_EQ(window.Tabs->tabText(1), "Страница");
    // Frames are loaded before the window that holds them.
    EXPECT_EQ(loads, (QStringList{"Test.Frame", "Test.Window"}));
}

TEST_F(TranslationTest, ValuesBecomeLinesItemsColumnsAndNumbers)
{
    Init("RUS");
    TLangTestWindow window;
    TranslateForm(&window);
    // A value takes up one line of the file, so the line break is written there as a mark and
    // turned back while loading.
    EXPECT_EQ(window.Label->text(), "Первая\nвторая");
    // "один;;два": the empty piece is dropped, item 2 stays, so does the selection.
    EXPECT_EQ(ComboItems(window.Combo), (QStringList{"один", "два", "c"}));
    // The items are replaced in place; clearing and refilling the box would have reset the index.
    EXPECT_EQ(window.Combo->currentIndex(), 2);
    // Three pieces for two columns, four for three nodes.
    EXPECT_EQ(Headers(window.List), (QStringList{"А", "Б"}));
    EXPECT_EQ(TreeTexts(window.Tree), (QStringList{"корень", "ветвь", "лист"}));
    // A numeric property is converted from the text of its value. Qt's own indentation is larger,
    // so 0 must come from the file.
    EXPECT_EQ(window.Tree->indentation(), 0);
    // An empty value changes nothing.
    EXPECT_EQ(window.Edit->text(), "name");
}

TEST_F(TranslationTest, IgnoredComponentsAndPropertiesKeepTheirTexts)
{
    Init("RUS");
    TLangTestWindow window;
    // A component name alone shields all its properties, a name with a property only that one.
    // Case does not matter, and so the button keeps its old hint but still gets its new caption.
    window.Language->SetIngnoreList({"label_info", "BUTTON_OK.hint"});
    TranslateForm(&window);
    EXPECT_EQ(window.Label->text(), "Info");
    EXPECT_EQ(window.ButtonOk->text(), "Готово");
    EXPECT_EQ(window.ButtonOk->toolTip(), "");
}

TEST_F(TranslationTest, TheHandlerSeesTheOldTextAndMayChangeTheNewOne)
{
    Init("RUS");
    TLangTestWindow window;
    // The new value arrives by reference, and what the handler leaves in it is written to the
    // component. The handler is called for other components too, so it has to check both name and
    // property.
    window.Language->OnLoadLanguage = [](TLanguage *, QObject *component, const QString &property,
                                         const QString &oldValue, QString &newValue) {
        if (component->objectName() == "Button_Ok" && property == "Caption")
            newValue = oldValue + " -> " + newValue;
    };
    TranslateForm(&window);
    EXPECT_EQ(window.ButtonOk->text(), "Ok -> Готово");
}

TEST_F(TranslationTest, EnglishReadsOnlyTheEnglishPairAndTheProgramFileWins)
{
    Init("ENG");
    TLangTestWindow window;
    TranslateForm(&window);
    // The title comes from the common file, the button text from the program's own file, which has
    // the last word where both name a key.
    EXPECT_EQ(window.windowTitle(), "Window from CommonENG");
    EXPECT_EQ(window.ButtonOk->text(), "OK from TestENG");
    // The Russian files do contain this hint, so an empty one shows that they were not read.
    EXPECT_EQ(window.ButtonOk->toolTip(), "");
    EXPECT_EQ(window.Language->SavedLanguageName(), "English");
    EXPECT_EQ(window.Language->SavedLocale(), "ENG");
    EXPECT_EQ(window.Language->HelpFile(), "English.chm");
    EXPECT_EQ(window.Language->GetHelpFileName(), "English.chm");
}

TEST_F(TranslationTest, ALanguageChangeTranslatesOpenWindowsKeepingTheSelection)
{
    Init("RUS");
    TLangTestWindow window;
    TranslateForm(&window);
    // Moves the selection after the first load, so that the check at the end cannot pass with the
    // index set by the constructor.
    window.Combo->setCurrentIndex(1);
    QMenu languages;
    SetLanguageMenu(&languages);

    // A second load within a second of the first is skipped...
    Clock += 500;
    // Triggering the menu entry takes the same path as a user's choice. The manager switches to
    // ENG at once, although the window still shows the Russian text.
    for (QAction *action : languages.actions())
        if (action->text() == "English")
            action->trigger();
    EXPECT_EQ(GetLocale(3), "ENG");
    EXPECT_EQ(window.ButtonOk->text(), "Готово");
    // ...a later one is not.
    Clock += 1000;
    LanguageManager().TranslateOpenForms();
    EXPECT_EQ(window.ButtonOk->text(), "OK from TestENG");
    EXPECT_EQ(ComboItems(window.Combo), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(window.Combo->currentIndex(), 1);
    // Texts the English files do not name keep their Russian translation.
    EXPECT_EQ(window.ButtonOk->toolTip(), "Подсказка кнопки");
}

TEST_F(TranslationTest, TestModeWritesNothingAndDropsKeysThatDoNotCountFromTheCache)
{
    Init("RUS");
    TLangTestWindow window;
    LanguageManager().TranslateControl(&window); // sets the files
    // Moves past the one-second limit, so that TestLanguage is not skipped as a repeated load.
    Clock += 2000;
    const QString file = window.Language->CommonFile();
    // Kept to prove at the end that the test run left the file on disk untouched.
    const QByteArray onDisk = testutil::ReadBytes(file);
    window.Language->TestLanguage();
    EXPECT_EQ(window.windowTitle(), "Окно");
    QStringList keys;
    // Reads the same cached object that TestLanguage worked on. Keys it dropped are missing here,
    // while the file still has them.
    LanguageCache().GetIniFile(file, TTextEncoding::UTF8)->ReadSectionNames("Test.Window", keys);
    EXPECT_FALSE(keys.contains("Missing.Caption"));
    EXPECT_FALSE(keys.contains("Panel.Button_Ok.Caption"));
    EXPECT_TRUE(keys.contains("Button_Ok.Caption"));
    EXPECT_FALSE(keys.contains("Edit_Name.Text")) << "a key with an empty value does not count";
    EXPECT_EQ(testutil::ReadBytes(file), onDisk);
}

TEST(Language, DefaultsAndMessageLines)
{
    TLanguage plain;
    EXPECT_EQ(plain.Section(), "Main");
    EXPECT_EQ(plain.MessagesSection(), "Messages");
    EXPECT_EQ(plain.SavedLocale(), "RUS");
    QDialog dialog;
    // The dialog has no object name, so the section is taken from its class: QDialog without the
    // first letter.
    EXPECT_EQ(TLanguage(&dialog).Section(), "Dialog");

    plain.SetMessage("Known", "kept");
    // A line is split at its first equals sign, so New gets "a=b". A line without the sign and one
    // with an empty name are dropped.
    plain.SetMessagesStrings({"Known=replaced", "New=a=b", "no separator", "=empty key"});
    // Takes the lines over as messages but leaves a message that is already set, so Known stays
    // "kept". It therefore has to follow both setters.
    plain.Loaded();
    // Names are found without regard to case; the second argument comes back when there is no such
    // message.
    EXPECT_EQ(plain.GetMessage("KNOWN", "-"), "kept");
    EXPECT_EQ(plain.GetMessage("new", "-"), "a=b");
    EXPECT_EQ(plain.GetMessage("Missing", "-"), "-");
    // The reverse way: the lines are rebuilt from the messages, so Known now carries "kept" and
    // the two unusable lines are gone.
    plain.InternalSaveMessages();
    EXPECT_EQ(plain.MessagesStrings(), (QStringList{"Known=kept", "New=a=b"}));
}

TEST(Language, TheCacheParsesEachFileOnce)
{
    TLanguageFolder folder;
    const QString file = folder.LanguageFolder() + "CommonENG.lng";
    TIniFile32 *first = LanguageCache().GetIniFile(file, TTextEncoding::UTF8);
    // The same pointer for an upper-case path shows that case makes no second entry in the cache.
    EXPECT_EQ(LanguageCache().GetIniFile(file.toUpper(), TTextEncoding::UTF8), first);
    // With the file gone a second parse could find nothing, so the value below must come from
    // memory.
    QFile::remove(file);
    EXPECT_EQ(LanguageCache().GetIniFile(file, TTextEncoding::UTF8)->StringRead("Messages", "Yes"),
              "Yes");
}

TEST(Language, SavingWritesTheRussianTextsOfTheWindow)
{
    // Has to come before SaveLanguage, which needs the widget model to read captions, hints and
    // items.
    InstallWidgetComponentModel();
    TLanguageFolder folder;
    const QString file = folder.Path("Saved.lng");
    // An older value lets the test see that saving moves it to the backup section before writing
    // the new one.
    testutil::WriteBytes(file, "[Test.Window]\r\nCaption=old\r\n");
    TLangTestWindow window;
    window.setWindowTitle("Окно");
    window.ButtonOk->setText("Готово");
    // The line break is saved as " ## ", while the mark already in the text is kept as it stands.
    window.ButtonOk->setToolTip("Две ## строки\nвторая");
    window.Combo->clear();
    // One Russian item is enough for the whole list to be saved, the English one included.
    window.Combo->addItems({"один", "two"});
    window.Language->SetLanguageFile(file);
    window.Language->SetMessage("Saved.Message", "строка\nдве");
    window.Language->SaveLanguage();

    TIniFile32 saved(file);
    EXPECT_EQ(saved.StringRead("Test.Window.Backup", "Caption"), "old");
    EXPECT_EQ(saved.StringRead("Test.Window", "Caption"), "Окно");
    EXPECT_EQ(saved.StringRead("Test.Window", "Button_Ok.Caption"), "Готово");
    EXPECT_EQ(saved.StringRead("Test.Window", "Button_Ok.Hint"), "Две ## строки ## вторая");
    EXPECT_EQ(saved.StringRead("Test.Window", "Combo_Kind.Items"), "один;two");
    EXPECT_FALSE(saved.HasKey("Test.Window", "Label_Info.Caption")) << "not Russian";
    EXPECT_EQ(saved.StringRead("Messages", "Saved.Message"), "строка ## две");
    // The model is set for the whole process; without this line the tests that follow would run
    // with the widget model.
    SetComponentModel(nullptr);
}

TEST(Language, AKeyWithAnEmptyComponentNameAddressesNothing)
{
    TLanguageFolder folder;
    const QString file = folder.Path("Probe.lng");
    testutil::WriteBytes(file,
                         "[Probe]\r\n.Text=wrong\r\n.Hint=wrong\r\nLabel_Named.Text=right\r\n");
    // Both models resolve names with code of their own, so each has to refuse an empty one.
    for (const bool widgetModel : {false, true}) {
        SCOPED_TRACE(widgetModel ? "widget model" : "plain model");
        if (widgetModel)
            InstallWidgetComponentModel();
        QWidget window;
        window.setObjectName("FormProbe");
        // The object name stays empty and would equal the empty text before the dot in ".Text" if
        // names were simply compared.
        auto *unnamed = new QLabel("unnamed", &window);
        auto *named = new QLabel("named", &window);
        named->setObjectName("Label_Named");
        auto *language = new TLanguage(&window);
        language->SetSection("Probe");
        language->SetLanguageFile(file);
        language->LoadLanguage();
        EXPECT_EQ(unnamed->text(), "unnamed");
        EXPECT_EQ(unnamed->toolTip(), "");
        // Proves that the file was loaded at all; otherwise the unchanged label above would show
        // nothing.
        EXPECT_EQ(named->text(), "right");
        SetComponentModel(nullptr);
    }
}
