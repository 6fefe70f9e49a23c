#pragma once
// Partitions: the folder-like groups of the media database that files
// belong to, each with an optional parent and an optional disk folder it is
// kept in step with. A partition without a key stands for the archive.
#include "database/Class_Basoran_Data.h"

#include <QList>

class TBasoranPartition : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranPartition)

public:
    TBasoranPartition();

    // Not owned: the rows of the same list whose parent this row is.
    QList<TBasoranPartition *> Children;
    TString Folder;
    TBasoranPartition *Parent = nullptr;
    TInteger ParentID;
    // Keep the partition in step with its folder.
    bool Synch = false;
    // The node of a tree view that shows the row; the view owns it.
    void *TreeNode = nullptr;

    using TBasoranData::Assign;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    void ClearTree();
    // Adds "Partition_FId", "Partition_Folder" and "Partition_Synch".
    void FillFields() override;
    bool FillQuery(TDBQuery &Query) override;
    void ParseDataSet(const TDataSet &AData) override;

    bool IsFolder() const;
    bool IsSynchFolder() const { return IsFolder() && Synch; }
};

// A row list that also builds the tree of its rows.
class TBasoranPartitions : public TBasoranDataList<TBasoranPartition>
{
public:
    using TBasoranDataList<TBasoranPartition>::TBasoranDataList;

    QString ClassName() const override { return QStringLiteral("TBasoranPartitions"); }

    // Appends the parent's children in their order; with Recurse each child
    // is followed at once by its own descendants. A row already in the list
    // is neither added again nor walked again.
    void AddChildren(const TBasoranPartition &ParentPartition, bool Recurse);
    void Clear() override;
    void ParseDataSet(TDataSet &AData) override;
    // Links every row to the row of this list whose key is its parent ID; a
    // parent that is not in the list leaves the row without one.
    void UpdateTree();
};
