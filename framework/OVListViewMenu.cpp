// The popup menu of a list view: the View submenu with the column and font
// commands, the mirrored tool-bar commands over the rows, and its opening over
// the header or the rows.
#include "core/Hooks.h"
#include "framework/OVListView.h"
#include "framework/OVPopupMenu.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>

namespace {

struct TViewCommand
{
    const char *Key;
    const char *ShortCut;
    void (TOVListView::*Command)();
    bool ColumnMenu; // only with ShowColumnMenu
};

void SelectFont(TOVListView *View)
{
    View->OnSelectFont(View);
}

} // namespace

void TOVListView::SetOVPopupMenu(TOVPopupMenu *Value)
{
    // A null menu is ignored, so the list keeps the popup menu it already has.
    if (!Value)
        return;
    FPopupMenu = Value;
    // The menu's single OnClose handler is replaced here; it holds this list, so the menu reports
    // its closing to the list that took it last.
    Value->OnClose = [this](QObject *, bool) { MenuClose(); };
}

void TOVListView::EnablePopup(QToolBar *AToolBar, bool ShowColumnMenu, TOVPopupMenu *APopupMenu)
{
    SetOVPopupMenu(APopupMenu ? APopupMenu : FInternalMenu);
    // A second call would otherwise leave two View submenus behind. Deleting the old pair also
    // takes it out of whichever menu held it, even if FPopupMenu has just changed.
    delete FViewMenu;
    delete FViewSeparator;
    FViewMenu = new QMenu(Hooks::GetVar(QStringLiteral("Menu_View")), FPopupMenu);
    FViewMenu->setObjectName(QStringLiteral("Menu_View"));
    const TViewCommand commands[] = {
        {"Menu_AutoSizeColumns", "Ctrl+J", &TOVListView::AutoSizeColumns, false},
        {"Menu_ModifyColumns", "Shift+Ctrl+C", &TOVListView::ModifyColumns, true},
    };
    const auto addItem = [this](const char *Key, const char *ShortCut) {
        QAction *item = FViewMenu->addAction(Hooks::GetVar(QString::fromLatin1(Key)));
        item->setObjectName(QString::fromLatin1(Key));
        item->setShortcut(QKeySequence(QString::fromLatin1(ShortCut), QKeySequence::PortableText));
        // The list's key handler runs the command: the shortcut is only shown.
        item->setShortcutContext(Qt::WidgetShortcut);
        return item;
    };
    for (const TViewCommand &command : commands) {
        if (command.ColumnMenu && !ShowColumnMenu)
            continue;
        QAction *item = addItem(command.Key, command.ShortCut);
        // The member pointer is captured by value, as the commands array is gone once this
        // function returns.
        connect(item, &QAction::triggered, this,
                [this, method = command.Command] { (this->*method)(); });
    }
    QAction *font = addItem("Menu_ModifyFont", "Shift+Ctrl+F");
    connect(font, &QAction::triggered, this, [this] { SelectFont(this); });

    // In an empty menu this is null and both inserts append. Otherwise both go before the same
    // action, the later one below the earlier: View, separator, then the former first item.
    QAction *first = FPopupMenu->actions().value(0, nullptr);
    FPopupMenu->insertMenu(first, FViewMenu);
    FViewSeparator = FPopupMenu->insertSeparator(first);
    FToolBar = AToolBar;
}

void TOVListView::MenuPopup(bool IsHeader)
{
    if (FToolBar && FPopupMenu) {
        if (OnBeforeMenuPopup)
            OnBeforeMenuPopup(this);
        // Over the header the mirrored commands go, while the View submenu stays because it
        // doesn't carry the mirrored tag.
        if (IsHeader)
            FPopupMenu->ClearMenu(nullptr, false);
        else
            FPopupMenu->FillMenu(FToolBar, nullptr, true, true);
    }
    if (OnPopupMenu)
        OnPopupMenu(this, IsHeader);
}

void TOVListView::MenuClose()
{
    // Only the shortcuts of the mirrored items are dropped; the items themselves stay until the
    // next MenuPopup clears them.
    if (FPopupMenu)
        FPopupMenu->ClearMenu(nullptr, true);
}

void TOVListView::ShowPopupMenu(const QPoint &GlobalPoint)
{
    if (!FPopupMenu)
        return;
    MenuPopup(IsHeaderFromScreen(GlobalPoint));
    FPopupMenu->Popup(GlobalPoint);
}
