// The window half of the language manager: translating windows, the language
// menu and the hooks through which the rest of the program reaches it.
#include "framework/LangWidgets.h"
#include "framework/Language_Functions.h"
#include "framework/ToolImages.h"
#include "framework/VCL_FunctionsWidgets.h"

#include "core/Hooks.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolTip>

#include <atomic>

namespace {

// Set by InstallHooks and cleared by RemoveHooks. Being atomic, it lets a lookup on another thread
// see either the manager or null while one of them runs.
std::atomic<TLanguageManager *> gManager{nullptr};

// Without an installed manager the key itself comes back, so callers still get a text. The pointer
// is loaded once, so the test and the call use the same value.
QString Lookup(const QString &key)
{
    const TLanguageManager *manager = gManager.load();
    return manager ? manager->GetVar(key) : key;
}

// Menu bars show no tips of their own; a menu shown by its image alone
// (the language menu) needs its tip to be found.
class TMenuBarTips : public QObject
{
public:
    explicit TMenuBarTips(QMenuBar *Bar) : QObject(Bar)
    {
        // SetLanguageMenu searches the bar's direct children for this name to avoid adding a
        // second filter; the two strings must stay equal.
        setObjectName(QStringLiteral("MenuBarTips"));
        Bar->installEventFilter(this);
    }

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        auto *bar = qobject_cast<QMenuBar *>(Watched);
        if (!bar || Event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(Event);
        QAction *action = bar->actionAt(help->pos());
        // Only an action with a tip but no text is handled here; for the others, false lets the
        // event go on to the bar.
        if (!action || !action->text().isEmpty() || action->toolTip().isEmpty())
            return false;
        // With the action's rectangle given, Qt hides the tip as soon as the cursor leaves that
        // menu.
        QToolTip::showText(help->globalPos(), action->toolTip(), bar, bar->actionGeometry(action));
        return true;
    }
};

// isWindow() covers whatever is top-level; the casts add dialogs and main windows that are
// embedded in another widget.
bool IsForm(const QWidget *Control)
{
    return Control->isWindow() || qobject_cast<const QDialog *>(Control) ||
           qobject_cast<const QMainWindow *>(Control);
}

} // namespace

// The manager is stored first, so Lookup already finds it when the text hook goes in.
void TLanguageManager::InstallHooks()
{
    gManager.store(this);
    InstallWidgetComponentModel();
    Hooks::SetTextLookup(&Lookup);
    SetFormTranslator(&TranslateForm);
}

// Undoes InstallHooks in reverse order: the manager pointer is cleared only after the hooks that
// lead to it are gone.
void TLanguageManager::RemoveHooks()
{
    SetFormTranslator(nullptr);
    Hooks::SetTextLookup(nullptr);
    SetComponentModel(nullptr);
    gManager.store(nullptr);
}

// Walks depth first, so the languages of nested controls enter the list before the one belonging
// to AParentControl. Child windows are skipped; TranslateOpenForms reaches open ones through the
// top-level list.
void TLanguageManager::CollectLanguages(QWidget *AParentControl,
                                        QList<TLanguage *> &Languages) const
{
    for (QObject *child : AParentControl->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        // Pages are taken by index, which gives tab order and bypasses the internal widgets that
        // QTabWidget puts between itself and its pages.
        if (auto *pages = qobject_cast<QTabWidget *>(control)) {
            for (int i = 0; i < pages->count(); ++i)
                CollectLanguages(pages->widget(i), Languages);
        } else {
            CollectLanguages(control, Languages);
        }
    }
    auto *own = AParentControl->findChild<TLanguage *>(QString(), Qt::FindDirectChildrenOnly);
    if (own && !Languages.contains(own))
        Languages << own;
}

void TLanguageManager::TranslateControl(QWidget *AParentControl)
{
    if (!AParentControl)
        return;
    QList<TLanguage *> languages;
    try {
        CollectLanguages(AParentControl, languages);
    } catch (const std::exception &) {
        // What was gathered is translated.
    }
    // Loading starts only after the walk has ended, so changes it makes to the widgets cannot
    // disturb the iteration over children. Each language gets its files before it loads.
    for (TLanguage *language : languages) {
        SetLanguageFiles(language);
        language->LoadLanguage();
    }
}

void TLanguageManager::TranslateOpenForms()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (TWidgetComponentModel::IsOwner(window))
            TranslateControl(window);
    ChangeMenuAlignment();
}

QMenu *TLanguageManager::LanguageMenu() const
{
    return qobject_cast<QMenu *>(FLanguageMenu.data());
}

void TLanguageManager::ChangeMenuAlignment()
{
    // Qt's menu bars have no right-justified item: the language menu goes
    // last, after every other menu of its bar.
    const QMenu *menu = LanguageMenu();
    if (!menu)
        return;
    QAction *action = menu->menuAction();
    // Bars where the menu is already last are left alone. Otherwise the action is taken out and
    // appended: File, Language, Help becomes File, Help, Language. The loop stops after the first
    // bar it changes.
    for (QObject *user : action->associatedObjects()) {
        auto *bar = qobject_cast<QMenuBar *>(user);
        if (!bar || bar->actions().endsWith(action))
            continue;
        bar->removeAction(action);
        bar->addAction(action);
        break;
    }
}

// Builds the menu from FLocales, one checkable item per locale, and can be called again to rebuild
// it. Null only forgets the current menu. The menu should already sit in its bar, because the tip
// filter and the alignment work on the bars found at this moment.
void TLanguageManager::SetLanguageMenu(QMenu *MenuItem)
{
    FLanguageMenu = MenuItem;
    if (!MenuItem)
        return;
    // Without a title the bar shows the menu by its image alone.
    MenuItem->setTitle(QString());
    MenuItem->setIcon(ToolIcon(QStringLiteral("language")));
    MenuItem->clear();
    // clear() does not remove the action group of an earlier call, which is a child of the menu;
    // without this line groups would pile up.
    qDeleteAll(MenuItem->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly));
    auto *group = new QActionGroup(MenuItem);
    group->setExclusive(true);
    for (std::size_t i = 0; i < FLocales.size(); ++i) {
        QAction *item = MenuItem->addAction(FLocales[i]->Name);
        // The position in FLocales is what LanguageMenuClick reads back, so the menu must be
        // rebuilt whenever that list changes.
        item->setData(static_cast<int>(i));
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setChecked(FLocales[i]->Locale.compare(FLocale, Qt::CaseInsensitive) == 0);
        QObject::connect(item, &QAction::triggered, MenuItem,
                         [this, item] { LanguageMenuClick(item); });
    }
    // With fewer than two locales there is nothing to choose, so the menu is hidden.
    MenuItem->menuAction()->setVisible(FLocales.size() > 1);
    for (QObject *user : MenuItem->menuAction()->associatedObjects())
        if (auto *bar = qobject_cast<QMenuBar *>(user);
            bar &&
            !bar->findChild<QObject *>(QStringLiteral("MenuBarTips"), Qt::FindDirectChildrenOnly))
            new TMenuBarTips(bar);
    ChangeMenuAlignment();
}

void TLanguageManager::LanguageMenuClick(QAction *Sender)
{
    if (!Sender)
        return;
    const int index = Sender->data().toInt();
    if (index < 0 || index >= static_cast<int>(FLocales.size()))
        return;
    // Keeps the check mark right even when the call does not come from a click.
    Sender->setChecked(true);
    // The new locale is set first because the steps below depend on it: messages are reloaded, the
    // choice is stored if there is a data folder, the callback is told, and open windows are
    // translated last.
    FLocale = FLocales[static_cast<std::size_t>(index)]->Locale;
    LoadMessages();
    if (!FDataFolder.isEmpty()) {
        TIniFile32 ini(FDataFolder + QStringLiteral("Language.ini"), TTextEncoding::UTF8, true);
        ini.StringWrite(QStringLiteral("Language"), QStringLiteral("Language"), FLocale);
    }
    if (FLocaleMethod)
        FLocaleMethod(FLocale, true);
    TranslateOpenForms();
}

void TranslateForm(QWidget *Control)
{
    if (!Control)
        return;
    LanguageManager().TranslateControl(Control);
    // Runs after the translation, so it works on the new texts; controls inside a form get the
    // translation alone.
    if (IsForm(Control))
        FixFormControls(Control);
}

void SetLanguageMenu(QMenu *MenuItem)
{
    LanguageManager().SetLanguageMenu(MenuItem);
}

void ChangeMenuAlignment()
{
    LanguageManager().ChangeMenuAlignment();
}
