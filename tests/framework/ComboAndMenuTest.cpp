/*
 * Checks the combo box helper and the popup menu that mirrors a tool bar. The combo tests change
 * the selection through TComboHelper and watch index and signals. The menu tests share
 * ToolBarFixture: FillMenu() copies its buttons into a TOVPopupMenu, and ClearMenu() takes back
 * the copies, or just their shortcuts, without touching items the menu had before.
 */
#include "framework/ComboHelper.h"
#include "framework/OVPopupMenu.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

TEST(ComboHelper, PrepareClampsTheIndexAndTheDropDown)
{
    QComboBox combo;
    TComboHelper::Prepare(&combo, 5, 30); // empty: nothing
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.addItems({"a", "b", "c"});
    // Both numbers are too large for three items: index 5 becomes the last one, 2, and the 30
    // visible rows become 3.
    TComboHelper::Prepare(&combo, 5, 30);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.maxVisibleItems(), 3);
}

TEST(ComboHelper, ItemIDSelectsByTextIgnoringCase)
{
    QComboBox combo;
    combo.addItems({"alpha", "beta", ""});
    // Created after the items, because filling an empty combo box already selects the first one
    // and sends a signal.
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    combo.setCurrentIndex(-1);
    changes.clear();

    // The text decides, not the number: "0,Beta" selects item 1, and ItemID() then returns the
    // real index with the item's own spelling.
    TComboHelper::SetItemID(&combo, QStringLiteral("0,Beta"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(TComboHelper::ItemID(&combo), QStringLiteral("1,beta"));
    EXPECT_EQ(changes.count(), 1);

    TComboHelper::SetItemID(&combo, QStringLiteral("1")); // no text part: the item stays
    EXPECT_EQ(combo.currentIndex(), 1);
    TComboHelper::SetItemID(&combo, QStringLiteral("7,gamma"));
    EXPECT_EQ(combo.currentIndex(), 1);
    // Still the one signal from the first call: an id without a text or with an unknown one must
    // not cause a change.
    EXPECT_EQ(changes.count(), 1);

    // With nothing selected an id without text falls back to the first item, even though its
    // number is 1.
    combo.setCurrentIndex(-1);
    TComboHelper::SetItemID(&combo, QStringLiteral("1"));
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.setCurrentIndex(2);
    // An item with an empty text gives the number alone, without a comma.
    EXPECT_EQ(TComboHelper::ItemID(&combo), QStringLiteral("2"));
}

namespace {

// Holds one button for each case FillMenu() must handle. The actions made by the bar belong to it;
// drop is a member, since setMenu() does not take ownership.
struct ToolBarFixture
{
    QToolBar bar;
    QAction *save;
    QAction *open;
    QAction *hidden;
    QAction *disabled;
    QMenu drop;

    ToolBarFixture()
    {
        bar.addSeparator(); // a leading separator is not mirrored
        save = bar.addAction(QStringLiteral("Save"));
        // The first line is the caption expected in the menu, and the first shortcut in the
        // brackets, Ctrl+S, is the one expected on the item.
        save->setToolTip(QStringLiteral("Save document\n [Ctrl+S, F2]"));
        bar.addSeparator();
        bar.addSeparator(); // two in a row give one
        open = bar.addAction(QStringLiteral("Open"));
        hidden = bar.addAction(QStringLiteral("Hidden"));
        hidden->setVisible(false);
        disabled = bar.addAction(QStringLiteral("Disabled"));
        disabled->setEnabled(false);
        drop.addAction(QStringLiteral("Recent 1"));
        drop.addAction(QStringLiteral("Recent 2"));
        open->setMenu(&drop);
        // This mode gives the button a command of its own beside the arrow, which is why the
        // mirrored submenu has to begin with "Open" itself.
        qobject_cast<QToolButton *>(bar.widgetForAction(open))
            ->setPopupMode(QToolButton::MenuButtonPopup);
    }
};

// Turns separators into "-", so that order and separators can be compared in one list.
QStringList Texts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

TEST(OVPopupMenu, MirrorsToolBarButtonsWithShortcuts)
{
    ToolBarFixture fixture;
    TOVPopupMenu menu;
    // With both flags set, neither the hidden nor the disabled button may appear.
    menu.FillMenu(&fixture.bar, nullptr, true, true);
    EXPECT_EQ(Texts(menu), QStringList({"Save document", "-", "Open"}));
    const QList<QAction *> items = menu.actions();
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    // The tag marks an item as a copy; an item added by the menu's owner has to stay
    // distinguishable from it.
    EXPECT_EQ(ControlTag(items[0]), TOVPopupMenu::MirroredTag);

    // The drop-down button: its own command and a separator first, then the drop-down.
    ASSERT_NE(items[2]->menu(), nullptr);
    EXPECT_EQ(Texts(*items[2]->menu()), QStringList({"Open", "-", "Recent 1", "Recent 2"}));

    // The copy must pass its trigger on to the original action, so the signal is watched on the
    // tool bar's side.
    bool saved = false;
    QObject::connect(fixture.save, &QAction::triggered, [&] { saved = true; });
    items[0]->trigger();
    EXPECT_TRUE(saved);
}

TEST(OVPopupMenu, ClearingTouchesOnlyTheMirroredItems)
{
    ToolBarFixture fixture;
    TOVPopupMenu menu;
    // Added before the filling and with a shortcut, so that losing either the item or its shortcut
    // would be seen.
    QAction *own = menu.addAction(QStringLiteral("Own item"));
    own->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    menu.FillMenu(&fixture.bar, nullptr, false, false);
    EXPECT_TRUE(Texts(menu).contains(QStringLiteral("Disabled")));
    const int count = static_cast<int>(menu.actions().size());

    // With true only the shortcuts of the copies are cleared and the items stay. The loop expects
    // an empty shortcut on every item except own.
    menu.ClearMenu(nullptr, true);
    EXPECT_EQ(menu.actions().size(), count);
    for (const QAction *a : menu.actions())
        EXPECT_EQ(a->shortcut().isEmpty(), a != own);
    // With false the copies themselves go, and own must be the only item left.
    menu.ClearMenu(nullptr, false);
    EXPECT_EQ(menu.actions(), QList<QAction *>({own}));
}
