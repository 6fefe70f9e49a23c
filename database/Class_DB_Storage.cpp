// The file store: the text files of a folder kept as rows of the table
// `Storage`, grouped by an alias, and written back into a folder.
#include "database/Class_DB_Types.h"

#include "core/File_Functions.h"
#include "core/Type_Functions.h"

#include <QDir>

namespace {

const QString StorageTable = QStringLiteral("Storage");

// The stored name of a file: relative to the folder, with "\" between its
// parts, as the suite's other programs store it.
QString StoredName(const QString &Folder, const QString &FileName)
{
    QString name = QDir(Folder).relativeFilePath(FileName);
    name.replace(u'/', u'\\');
    return name;
}

// Where a stored file goes in Folder; empty for a name that would leave the
// folder (absolute, with a drive or a server, or with a ".." part).
QString TargetPath(const QString &Folder, const QString &StoredName)
{
    QString name = StoredName;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || TFileUtil::IsFullPath(name) || name.split(u'/').contains(u".."))
        return QString();
    const QString base = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString target = QDir::cleanPath(base + u'/' + name);
    return target.startsWith(base + u'/') ? target : QString();
}

} // namespace

void TDBConnection::StoreFile(const QString &Alias, const QString &Folder, const QString &FileName,
                              bool OverriteAll)
{
    TDBFile file;
    file.Alias = Alias;
    file.Name = StoredName(Folder, FileName);
    file.Modified = TFileUtil::GetLastWriteTime(FileName);
    const TDBParamPairs key = {{QStringLiteral("Alias"), file.Alias},
                               {QStringLiteral("Name"), file.Name}};
    if (!OverriteAll &&
        ExecuteQuery(
            QStringLiteral("SELECT * FROM `:Table` WHERE `Alias` = :Alias AND `Name` = :Name"),
            StorageTable, key) &&
        !Query().Eof()) {
        const TDateTime stored =
            VariantToDateTime(GetFieldValue(Query(), QStringLiteral("Modified"), QVariant()));
        if (file.Modified < stored)
            return;
        ExecuteQuery(
            QStringLiteral("DELETE FROM `:Table` WHERE `Alias` = :Alias AND `Name` = :Name"),
            StorageTable, key);
    }
    file.Data = LoadTextFile(FileName);
    Query().SetSQL(QStringLiteral("INSERT INTO `Storage` (`Alias`, `Name`, `Data`, `Modified`) "
                                  "VALUES (:Alias, :Name, :Data, :Modified)"));
    file.Fill(Query());
    Query().Execute();
}

void TDBConnection::FolderToStorage(const QString &Alias, const QString &Folder, bool Recurse,
                                    const QString &FileMask, bool OverriteAll)
{
    if (!TableExists(StorageTable))
        return;
    if (OverriteAll)
        ExecuteQuery(QStringLiteral("DELETE FROM `:Table` where `Alias` = :Alias"), StorageTable,
                     {{QStringLiteral("Alias"), Alias}});
    TFileFind find;
    find.FindFiles(Folder, FileMask, Recurse, false);
    for (const QString &fileName : find.FoundFiles)
        StoreFile(Alias, Folder, fileName, OverriteAll);
}

void TDBConnection::StorageToFolder(const QString &Alias, const QString &Folder, bool OverriteAll)
{
    if (!TableExists(StorageTable))
        return;
    ExecuteQuery(QStringLiteral("SELECT * FROM `:Table` WHERE `Alias` = :Alias"), StorageTable,
                 {{QStringLiteral("Alias"), Alias}});
    std::vector<TDBFile> files;
    for (; !Query().Eof(); Query().Next())
        files.emplace_back().Parse(Query());
    for (const TDBFile &file : files) {
        const QString target = TargetPath(Folder, file.Name);
        if (file.Data.isEmpty() || target.isEmpty())
            continue;
        if (!OverriteAll && TFileUtil::FileExists(target) &&
            TFileUtil::GetLastWriteTime(target) >= file.Modified)
            continue;
        try {
            // Written beside the target and renamed over it.
            SaveTextFile(target, file.Data, TTextEncoding::ANSI);
            TFileUtil::SetLastWriteTime(target, file.Modified);
        } catch (const Exception &) {
            // A file that cannot be written is skipped; the others still are.
        }
    }
}
