#pragma once
// The page tree of a settings window: a tree view that navigates a page
// control whose tabs are hidden. Each tree node stands for one page, selecting
// it shows the page and writes its caption into the header.
#include <QString>

#include <memory>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TSettingTree;

class TSettingNode
{
public:
    TSettingTree *SettingTree = nullptr;
    QString Caption;
    // The page; may be empty for a node that only groups others.
    QWidget *Tab = nullptr;
    QTreeWidgetItem *TreeNode = nullptr;

    bool HasTab() const { return Tab != nullptr; }
    // This node when it has a page; else its first child with a page; else its last child
    // that carries a setting node; else this node.
    TSettingNode *GetValidNode();
    // A page's caption is the node's text; the caption given when made serves nodes without
    // a page.
    void UpdateCaption();
};

class TSettingTree
{
public:
    // ALabel shows the caption of the current page (a QLabel or a head label).
    TSettingTree(QWidget *ALabel, QTreeWidget *ATreeView, QTabWidget *APageControl);
    ~TSettingTree();
    TSettingTree(const TSettingTree &) = delete;
    TSettingTree &operator=(const TSettingTree &) = delete;

    QTreeWidgetItem *NewSetting(QWidget *ATab, QTreeWidgetItem *AOwner, int ImageIndex,
                                const QString &ACaption);
    void ActivateNode(QTreeWidgetItem *Node);
    void ActivateControl(QWidget *ATab);
    // Case-sensitive comparison with the pages' object names.
    void ActivateByControlName(const QString &AName);
    void Clear();
    void FullExpand();
    QWidget *GetActiveControl() const;
    TSettingNode *GetActiveNode() const;
    QString GetActiveNodeName() const;
    TSettingNode *SelectedSettingNode() const;
    void UpdateCaptions();

    QTabWidget *PageControl() const { return FPageControl; }
    // The setting node an item carries, or none.
    static TSettingNode *NodeOf(const QTreeWidgetItem *Item);

private:
    void SetLabel(const QString &Caption);

    QWidget *FLabel;
    QTabWidget *FPageControl;
    std::vector<std::unique_ptr<TSettingNode>> FSettingNodes;
    QTreeWidget *FTreeView;
};
