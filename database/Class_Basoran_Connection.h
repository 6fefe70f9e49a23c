#pragma once
// The connection to the suite's media database: a MySQL connection that
// knows the media database's tables and row objects. This unit holds the
// connection's data, the version check, the creation of a new media
// database and the storing of one row; Class_Basoran_ConnectionLookup.cpp
// holds the reading operations and the lookup of media items.
//
// Threads: the lookup runs on the archive loader's worker while the main
// thread serves events; a connection is used by one thread at a time.
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_File.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_User.h"
#include "database/Class_DB_Types.h"

#include <functional>

class QWidget;
class TBasoranSearchParamList;
class TMedia;

class TBasoranConnection : public TDBConnection
{
public:
    // The layouts this program reads.
    static const QString MinVersion;
    static const QString MaxVersion;

    TBasoranConnection();
    ~TBasoranConnection() override;

    // Stands for the archive: the files whose Partition_Id is NULL. Its key
    // stays NULL.
    TBasoranPartition ArchivePartition;
    // The user who logged in.
    TBasoranUser BasoranUser;
    TBasoranUserList BasoranUsers{true};
    // The built-in administrator: "Admin", every right, no password.
    TBasoranUser DefaultAdmin;
    int LastAddedFiles = 0;
    int LastIgnoredFiles = 0;
    bool OperationCanceled = false;

    // Raises "Error.BasoranIsNotSupported" for a database whose version
    // (read at connect) is below MinVersion or above MaxVersion, compared
    // part by part; an empty version passes.
    void CheckVersion() const;
    // Creates the database, its tables and its first rows (a partition, the
    // default fade, the administrator) and leaves the connection on it. A
    // database that already holds tables is refused before anything is
    // written. When a step fails, the database is dropped if this call
    // created it, else the tables are; then the error is raised. AOwner has
    // no effect.
    void CreateSchema(QWidget *AOwner, const QString &DataBase);
    // Stores a new fade row "Default" with a cleared fade.
    void CreateDefaultFade();
    // A row without a key is inserted and takes the new key; a stored row
    // is updated by its key.
    void SaveBasoranData(TBasoranData &Data);

    // ---- reading ------------------------------------------------------------
    // The select of file rows joined with every row they link to, followed
    // by " WHERE " and the condition when there is one.
    static QString FileSelectSQL(const QString &Condition);
    // The files the conditions find, limited to the partitions when some are
    // given; appended to Result (not emptied first).
    void FindFiles(const TBasoranSearchParamList &SearchParams,
                   const TBasoranPartitions *Partitions, TBasoranFileList &Result);
    // The files of a partition (and with Recurse of every partition below
    // it), as rows holding only their keys.
    void FindFiles(const TBasoranPartition &ParentPartition, bool Recurse,
                   TBasoranFileList &Result);
    // The key and partition of the first file of that name (and folder, when
    // one is given; in the archive with FromArchive); -1 in both for none. A
    // NULL partition reads as 0.
    void FindFileID(const QString &FileName, const QString &FilePath, bool FromArchive, int &FileID,
                    int &PartitionID);
    // Row parses the file of that key when there is one.
    void FillFile(int FileId, TBasoranFile &Row);
    // Looks FilePath up by file name and folder, then, unless FullPathOnly,
    // by file name alone; a row found fills Media. False, with Media
    // untouched, when nothing is found. Database errors reach the caller.
    bool FillMedia(const QString &FilePath, TMedia &Media, bool FullPathOnly);
    // The stored level curve of a file; empty without one.
    QString LoadWaveForm(int FileID);
    // Empties Result, then the files of the partitions (a single partition
    // without a key: the archive).
    void LoadFileList(TBasoranFileList &Result, const TBasoranPartitions &Partitions);
    // Empties the list, then reads it with its own select.
    void LoadBasoranDataList(IBasoranDataList &List);
    // The distinct non-NULL values of a column (the table's name column
    // without Field), sorted, appended to List.
    void GetTableDataNames(QStringList &List, TBasoranTableType ATable,
                           const QString &Field = QString());

private:
    void FillNewSchema();
    // After a script that said "SET NAMES utf8" (3-byte), so that every
    // character of the program's texts travels again.
    void RestoreCharSet();
    void DiscardSchema(const QString &DataBase, bool Created) noexcept;
    // Runs the file select of the condition and reads what it finds.
    void ReadFiles(const QString &Condition, const QList<std::pair<QString, QVariant>> &Params,
                   TBasoranFileList &Result);
    // The first found row fills Media; false when there is none.
    bool TakeFoundRow(TBasoranFileList &Found, TMedia &Media);
};
