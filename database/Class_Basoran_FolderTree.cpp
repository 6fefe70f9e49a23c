#include "database/Class_Basoran_FolderTree.h"

#include "core/File_Functions.h"

#include <QRegularExpression>

TBasoranFolderTree::TBasoranFolderTree(TBasoranFolderTree *AParent, const QString &ALastFolder,
                                       const QString &AFullFolder)
    : LastFolder(ALastFolder), FullFolder(TFileUtil::AddSlash(AFullFolder)), Parent(AParent)
{
    // New rows have no key yet: they are kept by pointer, not by key.
    BasoranFiles.UseIDHash = false;
}

TBasoranFolderTree::~TBasoranFolderTree() = default;

QStringList TBasoranFolderTree::RelativeFolders(const QString &AFolder) const
{
    const QString Relative =
        TFileUtil::GetFolder(TFileUtil::GetRelativePath(FullFolder, TFileUtil::AddSlash(AFolder)));
    static const QRegularExpression Delimiters(QStringLiteral("[\\\\/]"));
    const QStringList Names = Relative.split(Delimiters, Qt::SkipEmptyParts);
    // A folder on another drive or above the root is not below this node.
    if (TFileUtil::IsFullPath(Relative) || Names.contains(QStringLiteral("..")))
        return {};
    return Names;
}

void TBasoranFolderTree::AddFile(TBasoranFile *AFile)
{
    if (!AFile)
        return;
    TBasoranFolderTree *Current = this;
    for (const QString &Name : RelativeFolders(AFile->Folder.AsString()))
        Current = FindFolder(Current, Name, Current->FullFolder + Name);
    Current->BasoranFiles.Add(AFile, false, -1);
}

void TBasoranFolderTree::AddFiles(const TBasoranFileList &AFiles)
{
    for (TBasoranFile *Row : AFiles)
        AddFile(Row);
}

int TBasoranFolderTree::AllCount() const
{
    int Result = 0;
    for (const auto &Child : Children)
        Result += 1 + Child->AllCount();
    return Result;
}

TBasoranFolderTree *TBasoranFolderTree::FindFolder(TBasoranFolderTree *AParent,
                                                   const QString &ALastFolder,
                                                   const QString &AFullFolder)
{
    const QString Full = TFileUtil::AddSlash(AFullFolder);
    for (const auto &Child : AParent->Children)
        if (Child->FullFolder == Full)
            return Child.get();
    AParent->Children.push_back(std::make_unique<TBasoranFolderTree>(AParent, ALastFolder, Full));
    return AParent->Children.back().get();
}
