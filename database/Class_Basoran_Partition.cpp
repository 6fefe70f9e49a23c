#include "database/Class_Basoran_Partition.h"

namespace {

const QString ParentColumn = QStringLiteral("Partition_FId");
const QString FolderColumn = QStringLiteral("Partition_Folder");
const QString SynchColumn = QStringLiteral("Partition_Synch");

} // namespace

// ---- TBasoranPartition ------------------------------------------------------

TBasoranPartition::TBasoranPartition()
{
    Table = TBasoranTableType::tblPartition;
    TBasoranPartition::Clear();
}

void TBasoranPartition::Clear()
{
    TBasoranData::Clear();
    Folder = QVariant::fromValue(nullptr);
    ParentID = QVariant::fromValue(nullptr);
    Parent = nullptr;
    TreeNode = nullptr;
    Synch = false;
}

void TBasoranPartition::Assign(const TBasicProp &Value)
{
    TBasoranData::Assign(Value);
    const auto *Source = dynamic_cast<const TBasoranPartition *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    ParentID = Source->ParentID;
    Folder = Source->Folder;
    Synch = Source->Synch;
    Parent = Source->Parent;
    TreeNode = Source->TreeNode;
}

void TBasoranPartition::ClearTree()
{
    Children.clear();
    Parent = nullptr;
}

void TBasoranPartition::FillFields()
{
    TBasoranData::FillFields();
    Fields.Append({ParentColumn, FolderColumn, SynchColumn});
}

bool TBasoranPartition::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    Query.ParamByName(ParentColumn).SetValue(ParentID.Value);
    Query.ParamByName(FolderColumn).SetValue(Folder.Value);
    Query.ParamByName(SynchColumn).SetAsBoolean(Synch);
    return Result;
}

void TBasoranPartition::ParseDataSet(const TDataSet &AData)
{
    TBasoranData::ParseDataSet(AData);
    ParentID = BasoranDataRead::Integer(AData, ParentColumn);
    Folder = GetFieldValue(AData, FolderColumn, QString());
    Synch = GetFieldValue(AData, SynchColumn, false);
}

bool TBasoranPartition::IsFolder() const
{
    return !Folder.IsNull() && !Folder.AsString().trimmed().isEmpty();
}

// ---- TBasoranPartitions -----------------------------------------------------

void TBasoranPartitions::AddChildren(const TBasoranPartition &ParentPartition, bool Recurse)
{
    for (TBasoranPartition *Child : ParentPartition.Children) {
        // A damaged tree (a partition that is its own ancestor) is walked once.
        if (IndexOf(Child) >= 0)
            continue;
        Add(Child, false, -1);
        if (Recurse)
            AddChildren(*Child, true);
    }
}

void TBasoranPartitions::Clear()
{
    if (OwnsObjects())
        for (TBasoranPartition *Row : *this)
            Row->ClearTree();
    TBasoranDataList<TBasoranPartition>::Clear();
}

void TBasoranPartitions::ParseDataSet(TDataSet &AData)
{
    TBasoranDataList<TBasoranPartition>::ParseDataSet(AData);
    UpdateTree();
}

void TBasoranPartitions::UpdateTree()
{
    for (TBasoranPartition *Row : *this)
        Row->ClearTree();
    for (TBasoranPartition *Row : *this)
        if (const TDataID ParentKey = TBasoranData::DBIDToID(Row->ParentID); !ParentKey.isEmpty())
            Row->Parent = FindByID(ParentKey, false);
    for (TBasoranPartition *Row : *this)
        if (Row->Parent)
            Row->Parent->Children.append(Row);
}
