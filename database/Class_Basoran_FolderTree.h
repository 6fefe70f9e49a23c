#pragma once
// File rows sorted into the folders below a root folder, so that adding
// files can make one partition per subfolder. A node knows its own name,
// its full path (with a trailing delimiter), the rows lying directly in it
// and its subfolders in the order they were first met.
#include "database/Class_Basoran_File.h"

#include <QString>

#include <memory>
#include <vector>

class TBasoranFolderTree
{
public:
    TBasoranFolderTree(TBasoranFolderTree *AParent, const QString &ALastFolder,
                       const QString &AFullFolder);
    ~TBasoranFolderTree();
    TBasoranFolderTree(const TBasoranFolderTree &) = delete;
    TBasoranFolderTree &operator=(const TBasoranFolderTree &) = delete;

    // Not owned.
    TBasoranFileList BasoranFiles{false};
    // The folder's own name; for the root the full root folder.
    QString LastFolder;
    // Always with a trailing delimiter.
    QString FullFolder;
    std::vector<std::unique_ptr<TBasoranFolderTree>> Children;
    TBasoranFolderTree *Parent = nullptr;
    // The partition made for the folder; -1 until one is assigned.
    int PartitionID = -1;

    // Puts the row into the node of its folder, making the nodes on the way.
    // A row whose folder does not lie below this one stays in this node.
    void AddFile(TBasoranFile *AFile);
    void AddFiles(const TBasoranFileList &AFiles);
    // Every folder below this one, at any depth; the folder itself not counted.
    int AllCount() const;
    // The child of AParent with that full folder (exact comparison, with a
    // trailing delimiter), made and appended when there is none.
    static TBasoranFolderTree *FindFolder(TBasoranFolderTree *AParent, const QString &ALastFolder,
                                          const QString &AFullFolder);

    // The folder names of a row's folder below this node; empty when the
    // row lies directly in it or outside it.
    QStringList RelativeFolders(const QString &AFolder) const;
};
