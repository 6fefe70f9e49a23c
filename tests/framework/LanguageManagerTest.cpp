/*
 * Checks how the language manager chooses a language, stacks its text files, answers lookups and
 * switches while running. Most tests fill a temporary TLanguageFolder, write a choice into a
 * Language.ini there, get a manager from Start and compare lookups with the fixture texts. With no
 * choice written, the language is Russian. The lower layers reach the running manager through
 * Hooks and the stored captions, so it has to stay alive while they are queried. The last tests
 * load the program's own language files instead, to check number words and the keys used in the
 * sources.
 */
#include "framework/Language_Functions.h"

#include "LanguageTestUtil.h"

#include "core/Format_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Text_Functions.h"
#include "core/Type_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <atomic>
#include <thread>

using langtest::TLanguageFolder;

namespace {

// A manager on the fixture folder with the prefix "Test".
std::unique_ptr<TLanguageManager> Start(const TLanguageFolder &Folder, const QStringList &Args = {},
                                        TLocaleChangeMethod Method = nullptr)
{
    auto manager = std::make_unique<TLanguageManager>();
    // The arguments have to be set before InitLanguage, because a "/Data=" switch among them takes
    // part in choosing the language that InitLanguage loads.
    manager->SetArguments(Args);
    manager->InitLanguage(Folder.LanguageFolder(), "Test", Folder.DataFolder(), std::move(Method));
    // The caller owns the manager. In an expression such as Start(...)->Locale() it is destroyed
    // at the end of the full expression.
    return manager;
}

// Lists the four file layers from lowest to highest precedence, without their folders. An absent
// layer stays in the list as an empty string, so the positions remain comparable.
QStringList LanguageFiles(const TLanguage *Language)
{
    QStringList names;
    for (const QString &file : {Language->DefaultCommonFile(), Language->CommonFile(),
                                Language->DefaultLanguageFile(), Language->LanguageFile()})
        names << (file.isEmpty() ? QString() : QFileInfo(file).fileName());
    return names;
}

// Matches the visible text exactly and returns null if no action has it. The tests use the result
// without a check, so the name must be one the fixture files offer.
QAction *MenuItem(QMenu &Menu, const QString &Name)
{
    for (QAction *action : Menu.actions())
        if (action->text() == Name)
            return action;
    return nullptr;
}

} // namespace

// Needs a process in which the free InitLanguage has not run yet. GoogleTest by default runs the
// tests of a suite in the order they are defined, and that call comes further down.
TEST(LanguageManager, BeforeAnyLanguageEveryKeyAnswersItself)
{
    EXPECT_EQ(GetVar("Yes"), "Yes");
    EXPECT_EQ(GetLocale(3), "");
    // The manager now serves the lookups of the lower layers too.
    EXPECT_EQ(Hooks::GetVar("Yes"), "Yes");
    // The key is unknown, so it answers itself and then serves as the format: %s takes "a" and %d
    // takes 2.
    EXPECT_EQ(GetVarFormat("Item %s of %d", {"a", 2}), "Item a of 2");
}

TEST(LanguageManager, TheChoiceInLaterFoldersOverridesEarlierOnes)
{
    // The language folder's choice, the program-data folder's, then that of
    // the folder named by the "Data" switch; nothing (or only blanks) is Russian.
    const struct
    {
        // A null pointer means that no Language.ini is written, while "" writes one with an empty
        // choice. The difference matters in {"ENG", "", nullptr}: the empty choice in the data
        // folder still overrides ENG and gives RUS.
        const char *Language, *Data, *Switch, *Expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "RUS"}, {"", nullptr, nullptr, "RUS"},
        {"  ", nullptr, nullptr, "RUS"},    {"ENG", nullptr, nullptr, "ENG"},
        {"ENG", "DEU", nullptr, "DEU"},     {"ENG", "", nullptr, "RUS"},
        {"ENG", "DEU", "ENG", "ENG"},       {nullptr, nullptr, "DEU", "DEU"},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the choice files of one case from deciding the next.
        TLanguageFolder folder;
        if (c.Language)
            folder.WriteChoice(folder.LanguageFolder(), c.Language);
        if (c.Data)
            folder.WriteChoice(folder.DataFolder(), c.Data);
        QStringList args;
        if (c.Switch) {
            folder.WriteChoice(folder.Path("Switch"), c.Switch);
            // The data folder is still passed to InitLanguage, so {"ENG", "DEU", "ENG"} shows that
            // the folder named by the switch wins over it.
            args << "/Data=" + folder.Path("Switch");
        }
        EXPECT_EQ(Start(folder, args)->Locale(), c.Expected)
            << (c.Language ? c.Language : "-") << " " << (c.Data ? c.Data : "-") << " "
            << (c.Switch ? c.Switch : "-");
    }
}

TEST(LanguageManager, FilesLayerEnglishUnderEveryLanguageButRussianAndEnglish)
{
    // Default common, common, default language file, language file: later
    // layers override earlier ones.
    const struct
    {
        const char *Locale;
        // The order is that of LanguageFiles. ENG and RUS have empty strings at the two default
        // positions, as no English pair is put under them; DEU fills all four.
        QStringList Files;
        // Layer, OnlyCommonENG, CommonENGAndDEU, CommonDEUAndTestENG, OnlyTestENG
        QStringList Texts;
    } cases[] = {
        {"ENG",
         {"", "CommonENG.lng", "", "TestENG.lng"},
         {"TestENG", "common English", "CommonENG", "TestENG", "test English"}},
        {"RUS",
         {"", "CommonRUS.lng", "", "TestRUS.lng"},
         {"TestRUS", "OnlyCommonENG", "CommonENGAndDEU", "CommonDEUAndTestENG", "OnlyTestENG"}},
        {"DEU",
         {"CommonENG.lng", "CommonDEU.lng", "TestENG.lng", "TestDEU.lng"},
         {"TestDEU", "common English", "CommonDEU", "TestENG", "test English"}},
    };
    for (const auto &c : cases) {
        TLanguageFolder folder;
        folder.WriteChoice(folder.DataFolder(), c.Locale);
        const auto manager = Start(folder);
        EXPECT_EQ(LanguageFiles(manager->Language()), c.Files) << c.Locale;
        QStringList texts;
        // For DEU, "CommonDEUAndTestENG" gives "TestENG": the default language file is the third
        // layer and overrides CommonDEU.lng, the second. For RUS the same key comes back as
        // itself, because neither Russian file holds it and no English file is loaded.
        for (const char *key :
             {"Layer", "OnlyCommonENG", "CommonENGAndDEU", "CommonDEUAndTestENG", "OnlyTestENG"})
            texts << manager->GetVar(key);
        EXPECT_EQ(texts, c.Texts) << c.Locale;
    }
}

TEST(LanguageManager, LookupsIgnoreTheCaseOfKeysAndKeepLineBreaksAndEmptyTexts)
{
    TLanguageFolder folder;
    folder.WriteChoice(folder.DataFolder(), "ENG");
    const auto manager = Start(folder);
    EXPECT_EQ(manager->GetVar("onlycommoneng"), "common English");
    EXPECT_EQ(manager->GetVar("TWOLINES"), "first\nsecond");
    // A key with an empty text counts as found and gives "", unlike an unknown key, which gives
    // its own name or the caller's default.
    EXPECT_EQ(manager->GetVar("EmptyText"), "");
    EXPECT_EQ(manager->GetVar("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(manager->GetVarDefault("No.Such.Key", "fallback"), "fallback");
    // The key is added in one case and read in another, so texts set at run time follow the same
    // case rule as those from files.
    manager->SetVar("Added", "set at run time");
    EXPECT_EQ(manager->GetVar("ADDED"), "set at run time");
    // Lower layers look texts up through the manager.
    EXPECT_EQ(Hooks::GetVar("onlyTestENG"), "test English");
}

TEST(LanguageManager, AFormatThatDoesNotFitItsArgumentsRaisesToTheCaller)
{
    TLanguageFolder folder;
    folder.WriteChoice(folder.DataFolder(), "ENG");
    // The free InitLanguage is used instead of Start because the free GetVarFormat and GetLocale
    // are under test here.
    InitLanguage(folder.LanguageFolder(), "Test", folder.DataFolder(), nullptr);
    EXPECT_EQ(GetVarFormat("GoodFormat", {"a", 2}), "Item a of 2");
    // The file's "Value %d of %s" with the arguments in the wrong order or missing.
    EXPECT_THROW(GetVarFormat("BadFormat", {"a", 2}), EConvertError);
    // The number fits %d, but nothing is left for %s. Too few arguments raise just as a wrong type
    // does.
    EXPECT_THROW(GetVarFormat("BadFormat", {1}), EConvertError);
    EXPECT_THROW(Hooks::GetVarFormat("BadFormat", {}), EConvertError);
    EXPECT_EQ(GetVarFormat("BadFormat", {1, "b"}), "Value 1 of b");
    // The argument limits the length, so "ENG" is cut to "EN".
    EXPECT_EQ(GetLocale(2), "EN");
}

TEST(LanguageManager, EveryLoadRefreshesTheCaptionsOfStoredValues)
{
    TLanguageFolder folder;
    const auto manager = Start(folder);
    // No choice is written, so Start loads Russian. The captions are already Russian here without
    // a separate refresh call.
    EXPECT_EQ(TBooleanTypeHelper::ToCaption(true), "Да");
    EXPECT_EQ(Captions::Text(TCaption::No), "Нет");
    // Keys no file holds show as themselves.
    EXPECT_EQ(Captions::Text(TCaption::Monday_Short), "Monday_Short");
}

TEST(LanguageManager, TheMenuListsNamedLanguagesAndASwitchIsRememberedAndReported)
{
    TLanguageFolder folder;
    // A real menu bar is needed, since SetLanguageMenu also moves the menu within it. Window and
    // change list are declared before the manager and so outlive it, which the callback needs as
    // it holds the list by reference.
    QMainWindow window;
    QMenu *other = window.menuBar()->addMenu("Other");
    QMenu *languages = window.menuBar()->addMenu("Language");
    window.menuBar()->addMenu("Help");
    QStringList changes;
    const auto manager = Start(folder, {}, [&](const QString &locale, bool byUser) {
        changes << locale + (byUser ? ":user" : ":start");
    });
    EXPECT_EQ(manager->GetVar("OnlyRUS"), "только русский");

    manager->SetLanguageMenu(languages);
    // In file-name order; the file without a display name offers no language.
    QStringList names;
    // The asterisk marks the checked action, so one comparison covers names, order and the current
    // language.
    for (QAction *action : languages->actions())
        names << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(names, (QStringList{"Deutsch", "English", "Русский*"}));
    EXPECT_TRUE(languages->menuAction()->isVisible());
    EXPECT_TRUE(languages->title().isEmpty());
    // The menu was added between "Other" and "Help" and now stands behind both.
    EXPECT_EQ(window.menuBar()->actions().last(), languages->menuAction());
    EXPECT_EQ(window.menuBar()->actions().first(), other->menuAction());

    // Triggering the action takes the same path as a user's click. The switch is complete when
    // trigger returns, so the new state can be read at once.
    MenuItem(*languages, "Deutsch")->trigger();
    EXPECT_EQ(manager->Locale(), "DEU");
    // The single entry also shows that neither the initial load nor SetLanguageMenu called the
    // callback.
    EXPECT_EQ(changes, QStringList{"DEU:user"});
    EXPECT_TRUE(MenuItem(*languages, "Deutsch")->isChecked());
    EXPECT_FALSE(MenuItem(*languages, "Русский")->isChecked());
    // The choice goes into the data folder, which overrides the language folder at the next start.
    EXPECT_EQ(TIniFile32::StringRead(folder.DataFolder() + "Language.ini", "Language", "Language",
                                     QString()),
              "DEU");
    EXPECT_EQ(manager->GetVar("Layer"), "TestDEU");
    // A key the new files lack keeps the old language's text.
    EXPECT_EQ(manager->GetVar("OnlyRUS"), "только русский");

    // Back to Russian: the English pair stays the lowest layers, so the
    // English program file now overrides the Russian common file.
    EXPECT_EQ(manager->GetVar("RusOrEng"), "English");
    MenuItem(*languages, "Русский")->trigger();
    // After a fresh start under Russian the first and third entries would be empty. Here they hold
    // the English pair that came in with German.
    EXPECT_EQ(LanguageFiles(manager->Language()),
              (QStringList{"CommonENG.lng", "CommonRUS.lng", "TestENG.lng", "TestRUS.lng"}));
    EXPECT_EQ(manager->GetVar("Layer"), "TestRUS");
    EXPECT_EQ(manager->GetVar("RusOrEng"), "English");
    EXPECT_EQ(changes, (QStringList{"DEU:user", "RUS:user"}));
}

TEST(LanguageManager, TheNextStartUsesTheLanguageChosenInTheMenu)
{
    TLanguageFolder folder;
    {
        // This block ends the first manager before the second starts, so the choice can pass
        // between them only through the saved file.
        const auto manager = Start(folder);
        QMenu languages;
        manager->SetLanguageMenu(&languages);
        MenuItem(languages, "English")->trigger();
    }
    const auto manager = Start(folder);
    EXPECT_EQ(manager->Locale(), "ENG");
    // A fresh start under Russian has no English layer.
    folder.WriteChoice(folder.Path("Russian"), "RUS");
    // The switch folder's RUS overrides the ENG saved in the data folder. The result is the
    // Russian text, where a switch back to Russian at run time gives "English" for the same key.
    EXPECT_EQ(Start(folder, {"/Data=" + folder.Path("Russian")})->GetVar("RusOrEng"), "русский");
}

// Qt's own texts (standard buttons, its dialogs, the menus of edits) follow
// the interface language from the start and on every switch, and go with
// the manager.
TEST(LanguageManager, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // Translates anew on each call, so the answer reflects the translators installed at that
    // moment.
    const auto Cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    TLanguageFolder folder;
    auto manager = Start(folder);
    ASSERT_EQ(manager->Locale(), "RUS");
    EXPECT_EQ(Cancel(), "Отмена");
    QMenu languages;
    manager->SetLanguageMenu(&languages);
    EXPECT_FALSE(languages.icon().isNull());
    MenuItem(languages, "English")->trigger();
    EXPECT_EQ(Cancel(), "Cancel");
    MenuItem(languages, "Deutsch")->trigger();
    EXPECT_EQ(Cancel(), "Abbrechen");
    // German is active at this point, so "Cancel" afterwards is Qt's untranslated source text and
    // not a leftover translation.
    manager.reset();
    EXPECT_EQ(Cancel(), "Cancel");
}

TEST(LanguageManager, WithOneLanguageTheMenuIsHidden)
{
    TLanguageFolder folder;
    // The Common files of these languages stay in the folder. They do not make a language
    // selectable; that takes a file with the program's prefix.
    for (const char *name : {"TestENG.lng", "TestDEU.lng", "TestXXX.lng"})
        QFile::remove(folder.LanguageFolder() + name);
    const auto manager = Start(folder);
    QMenu languages;
    manager->SetLanguageMenu(&languages);
    EXPECT_EQ(manager->Locales().size(), 1u);
    // The one language still gets its action; just the menu itself is hidden.
    EXPECT_EQ(languages.actions().size(), 1);
    EXPECT_FALSE(languages.menuAction()->isVisible());
}

TEST(LanguageManager, WorkerLookupsDuringALanguageSwitchSeeOneLanguageOrTheOther)
{
    TLanguageFolder folder;
    const auto manager = Start(folder);
    QMenu languages;
    manager->SetLanguageMenu(&languages);
    // Both atomics are shared between the main thread and the workers, which read the flag and
    // raise the counter without a lock.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            while (!stop) {
                const QString text = Hooks::GetVar("Layer");
                // A lookup that met an empty or half-filled table would answer "Layer", the key
                // itself, and be counted as wrong.
                if (text != "TestRUS" && text != "TestENG" && text != "TestDEU")
                    ++wrong;
                // The result is dropped; the call is there to read the stored captions while a
                // switch refreshes them.
                Captions::Text(TCaption::Yes);
            }
        });
    // Even rounds choose German and odd ones English. The start is Russian, so each of the 30
    // triggers is a real change of language.
    for (int round = 0; round < 30; ++round)
        MenuItem(languages, round % 2 ? "English" : "Deutsch")->trigger();
    // The workers refer to locals of this test and look texts up through the manager, so they must
    // be joined before the scope ends.
    stop = true;
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(wrong, 0);
}

TEST(LanguageManager, NumberWordsComeFromTheProgramsLanguageFiles)
{
    TLanguageFolder folder;
    const auto manager = std::make_unique<TLanguageManager>();
    manager->SetArguments({});
    // The texts come from the program's resources, but the data folder is the temporary one. It
    // holds no choice, which leaves the language at Russian.
    manager->InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language", "Tallyvox",
                          folder.DataFolder(), nullptr);
    ASSERT_EQ(manager->Locale(), "RUS");
    // 21 before "тысяча" needs the feminine "одна" and the singular noun. In 1000005 below the
    // empty thousands group is left out, and true makes the first letter a capital.
    EXPECT_EQ(TUText::NumberToText(21000, false), "двадцать одна тысяча");
    EXPECT_EQ(TUText::NumberToText(1000005, true), "Один миллион пять");
    EXPECT_EQ(TUText::NumberToText(0, false), "ноль");
}

namespace {

// Keys passed as a whole literal argument to the text lookups anywhere in the
// program's sources.
QStringList LiteralKeys()
{
    // Group 1 takes a literal wrapped in a Qt string macro or type, group 2 a bare one. The
    // closing [,)] demands that the literal is the whole argument: GetVar("A") matches, GetVar("A"
    // + x) does not.
    static const QRegularExpression call(
        R"re(\bGetVar(?:Format)?\s*\(\s*(?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*u?"((?:[^"\\]|\\.)*)"\s*\)|u?"((?:[^"\\]|\\.)*)")\s*[,)])re");
    QStringList keys;
    // The tests folder is not in this list, so keys that exist in the fixtures alone are not
    // demanded of the program's files.
    for (const char *dir : {"core", "data", "framework", "audio", "tags", "media", "reports",
                            "database", "app", "platform"}) {
        QDirIterator it(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/" + dir, {"*.cpp", "*.h"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                // Exactly one of the two groups takes part in a match, so the other is empty.
                keys << (match.hasCaptured(1) ? match.captured(1) : match.captured(2));
            }
        }
    }
    keys.removeDuplicates();
    return keys;
}

} // namespace

TEST(LanguageFiles, EveryLiteralKeyOfTheSourcesHasItsEnglishAndRussianText)
{
    const QStringList keys = LiteralKeys();
    // An empty key list would let the check below pass without testing anything, so one known key
    // proves that the scan works.
    EXPECT_TRUE(keys.contains("IniLineBreak")) << "the scan finds no keys";
    // Each language gets a fresh start. Under Russian that loads no English layer, so an English
    // text cannot hide a gap in the Russian files.
    for (const char *locale : {"ENG", "RUS"}) {
        TLanguageFolder folder;
        folder.WriteChoice(folder.DataFolder(), locale);
        const auto manager = std::make_unique<TLanguageManager>();
        manager->SetArguments({});
        manager->InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                              "Tallyvox", folder.DataFolder(), nullptr);
        ASSERT_EQ(manager->Locale(), locale);
        // GetVar answers an unknown key with the key itself, which looks the same as a text that
        // equals its key. A marker as the default tells the two apart.
        const QString absent = QStringLiteral("\x01absent");
        QStringList missing;
        for (const QString &key : keys)
            if (manager->GetVarDefault(key, absent) == absent)
                missing << key;
        EXPECT_TRUE(missing.isEmpty()) << locale << " lacks: " << missing.join(", ").toStdString();
    }
}
