/*
 * Mirrors the actions of a tool bar into a popup menu and takes them out again. FillMenu builds an
 * item for each button it shows, with text and shortcut parsed from the button's hint, and a
 * submenu of copies for a drop-down. Triggering an item triggers its source action, so the
 * command's logic stays with the tool bar. The mirrored tag tells ClearMenu which items it may
 * remove, so other entries of the same menu survive a refill.
 */
#include "framework/OVPopupMenu.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace {

bool IsMirrored(const QAction *action)
{
    return ControlTag(action) == TOVPopupMenu::MirroredTag;
}

// Blank lines are dropped, so positions count lines with text: "Save", an empty line and
// "[Ctrl+S]" give two lines, the shortcut being the second.
QStringList HintLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// "[Ctrl+S, ...]" in the second line of a hint names the button's shortcut.
QKeySequence ShortCutOf(const QStringList &lines)
{
    if (lines.size() < 2)
        return {};
    const QString &line = lines[1];
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = line.indexOf(u']');
    if (open < 0 || close < 0)
        return {};
    // Only the first of several shortcuts is taken: in "[Ctrl+S, F2]" the bracket is at 0 and the
    // comma at 7, so six characters from 1 on give "Ctrl+S".
    qsizetype end = line.indexOf(u',', open);
    if (end < 0)
        end = close;
    QString text = line.mid(open + 1, end - open - 1);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

// An empty menu counts as ending with a separator, which keeps a separator from becoming the first
// item.
bool EndsWithSeparator(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    return actions.isEmpty() || actions.back()->isSeparator();
}

QAction *CopyItem(const QAction *source, QMenu *into)
{
    auto *copy = new QAction(source->icon(), source->text(), into);
    copy->setEnabled(source->isEnabled());
    copy->setCheckable(source->isCheckable());
    copy->setChecked(source->isChecked());
    copy->setShortcut(source->shortcut());
    copy->setActionGroup(source->actionGroup());
    copy->setSeparator(source->isSeparator());
    SetControlTag(copy, ControlTag(source));
    QObject::connect(copy, &QAction::triggered, source,
                     [source] { const_cast<QAction *>(source)->trigger(); });
    return copy;
}

} // namespace

TOVPopupMenu::TOVPopupMenu(QWidget *Parent) : QMenu(Parent) {}

void TOVPopupMenu::ClearMenu(QMenu *OwnerItem, bool ShortCutsOnly)
{
    QMenu *owner = OwnerItem ? OwnerItem : this;
    // This list is a copy, so removing actions from the menu doesn't disturb the walk.
    const QList<QAction *> actions = owner->actions();
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        QAction *action = *it;
        if (!IsMirrored(action))
            continue;
        if (QMenu *sub = action->menu())
            ClearMenu(sub, ShortCutsOnly);
        if (ShortCutsOnly) {
            action->setShortcut(QKeySequence());
        } else {
            owner->removeAction(action);
            // Actions owned by some other object are taken out of the menu but not deleted.
            if (action->parent() == owner || action->parent() == this)
                delete action;
        }
    }
}

void TOVPopupMenu::FillMenu(QToolBar *ToolBar, QMenu *OwnerItem, bool Clear, bool HideInactive)
{
    QMenu *owner = OwnerItem ? OwnerItem : this;
    if (Clear)
        ClearMenu(OwnerItem, false);
    if (!ToolBar)
        return;
    for (QAction *button : ToolBar->actions()) {
        if (!button->isVisible() || (HideInactive && !button->isEnabled()))
            continue;
        // Skipped buttons leave nothing between their separators; this test then lets just one of
        // those through.
        if (button->isSeparator() && EndsWithSeparator(owner))
            continue;
        auto *item = new QAction(owner);
        SetControlTag(item, MirroredTag);
        if (button->isSeparator()) {
            item->setSeparator(true);
        } else {
            const QString hint = button->toolTip().isEmpty() ? button->text() : button->toolTip();
            const QStringList lines = HintLines(hint);
            item->setText(lines.value(0));
            item->setShortcut(ShortCutOf(lines));
            item->setIcon(button->icon());
            item->setEnabled(button->isEnabled());
            connect(item, &QAction::triggered, button, &QAction::trigger);
        }
        if (QMenu *dropDown = button->menu()) {
            auto *sub = new QMenu(owner);
            auto *tool = qobject_cast<QToolButton *>(ToolBar->widgetForAction(button));
            // Such a button has a command of its own beside the arrow. The item becomes a submenu
            // title, so the command moves to the submenu's first entry and the title's connection
            // is cut below.
            if (tool && tool->popupMode() == QToolButton::MenuButtonPopup) {
                QAction *own = sub->addAction(item->text());
                SetControlTag(own, MirroredTag);
                connect(own, &QAction::triggered, button, &QAction::trigger);
                SetControlTag(sub->addSeparator(), MirroredTag);
                disconnect(item, &QAction::triggered, button, &QAction::trigger);
            }
            emit dropDown->aboutToShow(); // lets the drop-down fill itself
            for (const QAction *entry : dropDown->actions())
                sub->addAction(CopyItem(entry, sub));
            item->setMenu(sub);
        }
        owner->addAction(item);
    }
}

void TOVPopupMenu::Popup(const QPoint &At)
{
    // Blocks until the menu closes and gives null when it was dismissed without a choice, which
    // OnClose receives as true.
    const QAction *chosen = exec(At);
    if (OnClose)
        OnClose(this, chosen == nullptr);
}
