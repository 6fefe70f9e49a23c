#pragma once
// A popup menu that can mirror the buttons of a tool bar as menu items (with the
// shortcuts written in their hints) and tells its owner when it closes and
// whether a command was chosen.
#include <QMenu>

#include <functional>

class QToolBar;

class TOVPopupMenu : public QMenu
{
    Q_OBJECT
public:
    // The tag of the items made from tool-bar buttons.
    static constexpr int MirroredTag = 2147483647;

    explicit TOVPopupMenu(QWidget *Parent = nullptr);

    // Removes the mirrored items of OwnerItem (the menu itself when null), last first, or
    // with ShortCutsOnly only takes their shortcuts away.
    void ClearMenu(QMenu *OwnerItem, bool ShortCutsOnly);
    // Mirrors the tool bar's visible buttons (and with HideInactive only the enabled ones)
    // as items of OwnerItem (the menu itself when null).
    void FillMenu(QToolBar *ToolBar, QMenu *OwnerItem, bool Clear, bool HideInactive);
    // Shows the menu at the screen point and returns when it closes.
    void Popup(const QPoint &At);

    // Cancelled: the menu closed without a command.
    std::function<void(QObject *Sender, bool Cancelled)> OnClose;
};
