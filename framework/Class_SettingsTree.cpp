/*
 * Ties a tree view to a tab widget, so that selecting an item shows its page. NewSetting makes a
 * node, owned here, and an item that carries the node's address. A change of the current item runs
 * ActivateNode, which hides the pages, finds a node with a page, shows it and may move the
 * selection there, entering itself again. Items and nodes must therefore live and go together, and
 * the widgets are held as plain pointers.
 */
#include "framework/Class_SettingsTree.h"

#include "framework/APHeadLabel.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr int NodeRole = Qt::UserRole;
constexpr int ImageIndexRole = Qt::UserRole + 1;
const char *const HelpKeywordProperty = "HelpKeyword";

} // namespace

// --- TSettingNode ------------------------------------------------------------------------------

TSettingNode *TSettingNode::GetValidNode()
{
    if (HasTab())
        return this;
    // Only direct children are looked at. Of A without a page, B with one and C, the answer is B;
    // if none has a page it is C, so callers must still test Tab.
    TSettingNode *last = nullptr;
    for (int i = 0; TreeNode && i < TreeNode->childCount(); ++i) {
        TSettingNode *child = TSettingTree::NodeOf(TreeNode->child(i));
        if (!child)
            continue;
        if (child->HasTab())
            return child;
        last = child;
    }
    return last ? last : this;
}

void TSettingNode::UpdateCaption()
{
    // The sheet's caption is its tab text, which a hidden tab keeps.
    const QTabWidget *pages = SettingTree ? SettingTree->PageControl() : nullptr;
    // A page that is not in the tab widget has index -1, and the node then keeps the caption it
    // has.
    if (Tab && pages && pages->indexOf(Tab) >= 0)
        Caption = pages->tabText(pages->indexOf(Tab));
    if (TreeNode)
        TreeNode->setText(0, Caption);
}

// --- TSettingTree ------------------------------------------------------------------------------

TSettingTree::TSettingTree(QWidget *ALabel, QTreeWidget *ATreeView, QTabWidget *APageControl)
    : FLabel(ALabel), FPageControl(APageControl), FTreeView(ATreeView)
{
    if (FTreeView)
        QObject::connect(FTreeView, &QTreeWidget::currentItemChanged, FTreeView,
                         [this](QTreeWidgetItem *current) {
                             // A signal that comes while the tree has no top-level items is
                             // ignored.
                             if (FTreeView->topLevelItemCount() > 0)
                                 ActivateNode(current);
                         });
    if (FPageControl) {
        FPageControl->tabBar()->hide();
        for (int i = 0; i < FPageControl->count(); ++i)
            FPageControl->setTabVisible(i, false);
    }
}

TSettingTree::~TSettingTree()
{
    // The connected lambda holds this object, so it must be cut before the object goes. The tree
    // view has to be alive at this point.
    if (FTreeView)
        QObject::disconnect(FTreeView, &QTreeWidget::currentItemChanged, FTreeView, nullptr);
}

TSettingNode *TSettingTree::NodeOf(const QTreeWidgetItem *Item)
{
    // An item without node data yields 0 here and so nullptr.
    return Item ? reinterpret_cast<TSettingNode *>(Item->data(0, NodeRole).value<quintptr>())
                : nullptr;
}

QTreeWidgetItem *TSettingTree::NewSetting(QWidget *ATab, QTreeWidgetItem *AOwner, int ImageIndex,
                                          const QString &ACaption)
{
    auto node = std::make_unique<TSettingNode>();
    node->SettingTree = this;
    node->Tab = ATab;
    node->Caption = ACaption;
    auto *item = AOwner ? new QTreeWidgetItem(AOwner) : new QTreeWidgetItem(FTreeView);
    // The address stays good when the unique_ptr is moved into the vector or the vector grows,
    // because the node itself does not move.
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
    item->setData(0, ImageIndexRole, ImageIndex);
    item->setSizeHint(0, QSize(-1, ScaleByDPI(FTreeView, 18)));
    node->TreeNode = item;
    // Needs TreeNode set, as it writes the caption into the item.
    node->UpdateCaption();
    FSettingNodes.push_back(std::move(node));
    return item;
}

void TSettingTree::SetLabel(const QString &Caption)
{
    if (auto *head = qobject_cast<TAPHeadLabel *>(FLabel))
        head->SetCaption(Caption);
    else if (auto *label = qobject_cast<QLabel *>(FLabel))
        label->setText(Caption);
}

void TSettingTree::ActivateNode(QTreeWidgetItem *Node)
{
    if (!FTreeView)
        return;
    // The pages are hidden and the header emptied first, so that an item without a node leaves
    // neither an old page nor an old caption.
    for (const auto &node : FSettingNodes)
        if (node->Tab)
            node->Tab->hide();
    SetLabel(QString());
    TSettingNode *setting = NodeOf(Node);
    if (setting) {
        setting = setting->GetValidNode();
        SetLabel(setting->Caption);
        if (setting->Tab) {
            if (FPageControl)
                FPageControl->setCurrentWidget(setting->Tab);
            // If the page was already the current one, setCurrentWidget changes nothing, and only
            // this call undoes the hiding above.
            setting->Tab->show();
        }
        // Selecting a group moves the selection to its child. That signals and runs this method
        // again; a node with a page resolves to itself, so the nested call finds the selection in
        // place and stops.
        if (setting->TreeNode != FTreeView->currentItem())
            FTreeView->setCurrentItem(setting->TreeNode);
    }
    // Reads the current item afresh, since it may have moved above. A selection without a page
    // leaves the previous help keyword in place.
    if (TSettingNode *selected = NodeOf(FTreeView->currentItem()); selected && selected->Tab)
        FTreeView->setProperty(HelpKeywordProperty, selected->Tab->property(HelpKeywordProperty));
}

void TSettingTree::ActivateControl(QWidget *ATab)
{
    if (!ATab)
        return;
    for (const auto &node : FSettingNodes)
        if (node->Tab == ATab) {
            // The first node made for this page wins.
            ActivateNode(node->TreeNode);
            return;
        }
}

void TSettingTree::ActivateByControlName(const QString &AName)
{
    if (AName.isEmpty())
        return;
    for (const auto &node : FSettingNodes)
        if (node->Tab && node->Tab->objectName() == AName) {
            ActivateNode(node->TreeNode);
            return;
        }
}

void TSettingTree::Clear()
{
    if (FTreeView) {
        // The items go before the nodes, so that a selection signal during the clearing cannot
        // meet an item whose node is already deleted.
        FTreeView->clear();
        FTreeView->update();
    }
    FSettingNodes.clear();
}

void TSettingTree::FullExpand()
{
    if (FTreeView)
        FTreeView->expandAll();
}

TSettingNode *TSettingTree::GetActiveNode() const
{
    // The address counts only if it is one of the nodes owned here; otherwise the answer is
    // nullptr.
    TSettingNode *selected = FTreeView ? NodeOf(FTreeView->currentItem()) : nullptr;
    for (const auto &node : FSettingNodes)
        if (node.get() == selected)
            return selected;
    return nullptr;
}

QWidget *TSettingTree::GetActiveControl() const
{
    const TSettingNode *node = GetActiveNode();
    return node ? node->Tab : nullptr;
}

QString TSettingTree::GetActiveNodeName() const
{
    const QWidget *tab = GetActiveControl();
    return tab ? tab->objectName() : QString();
}

TSettingNode *TSettingTree::SelectedSettingNode() const
{
    TSettingNode *node = FTreeView ? NodeOf(FTreeView->currentItem()) : nullptr;
    // Unlike GetActiveNode, this resolves a group to the child that stands for it.
    return node ? node->GetValidNode() : nullptr;
}

void TSettingTree::UpdateCaptions()
{
    for (const auto &node : FSettingNodes)
        node->UpdateCaption();
    // The header shows a copy of the caption, so it is written again once the nodes are up to
    // date.
    const TSettingNode *selected = SelectedSettingNode();
    SetLabel(selected ? selected->Caption : QString());
}
