#pragma once
// The connection to the suite's media database: a MySQL connection that
// knows the media database's tables and row objects. This unit holds the
// connection's data, the version check and the creation of a new media
// database; Class_Basoran_ConnectionLookup.cpp holds the reading operations
// and the lookup of media items, Class_Basoran_ConnectionStore.cpp the
// storing of rows, partitions and users, and Class_Basoran_ConnectionAdd.cpp
// the adding of files and the synchronising of a partition with its folder.
//
// Every value reaches the server bound; table and column names are the
// program's own and are written back-quoted.
//
// Threads: the lookup runs on the archive loader's worker while the main
// thread serves events, and so do the adding runs; a connection is used by
// one thread at a time.
#include "core/Class_ProcessDisplay.h"
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_File.h"
#include "database/Class_Basoran_FileInfo.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_User.h"
#include "database/Class_DB_Types.h"

#include <functional>
#include <memory>

class QWidget;
class TBasoranFileGroup;
class TBasoranSearchParamList;
class TMedia;

// The progress window of the adding runs, driven from the worker; the
// window itself is made by the widgets half (Class_Basoran_ConnectionWidgets).
class IBasoranProgress : public IProcessDisplay
{
public:
    virtual void ProcessTitle(const QString &ATitle) = 0;
};

// Makes a progress window titled with the process name, its progress bar
// shown or hidden, with a Cancel button; called on the calling thread.
using TBasoranProgressFactory = std::function<std::unique_ptr<IBasoranProgress>(
    const QString &AProcessName, bool AShowProgressBar)>;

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
    // The progress window of the running operation; none without one.
    std::unique_ptr<IBasoranProgress> ProcDisplay;
    // Makes ProcDisplay; the program's progress window unless replaced.
    TBasoranProgressFactory ProgressFactory;
    // Adding matches a file by name and size instead of name and folder.
    // The setting is never switched on in this program.
    bool SynchByNameSize = false;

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

    // ---- storing -------------------------------------------------------------
    // A row without a key is inserted and takes the new key; a stored row
    // is updated by its key. A row of a value table then renumbers its list.
    void SaveBasoranData(TBasoranData &Data);
    // Stores a file row with its personal fade, giving its named linked rows
    // keys first; a personal fade given up is deleted after the file.
    void SaveBasoranFile(TBasoranFile &File);
    // Stores the marked values of the group over all its files.
    void SaveBasoranGroup(TBasoranFileGroup &Group);
    // A named row without a key takes the key of the stored row of that name,
    // or is stored as new (then true).
    bool UpdateID(TBasoranData &Data);
    void UpdateFileIDs(TBasoranFile &File);
    // Gives the rows of a value table the values 0, 1, 2, ... in list order,
    // storing those that change; nothing for other lists.
    void NormalizeValueTable(IBasoranDataList *List);
    void DeleteBasoranData(TBasoranData &Data);
    void DeleteBasoranData(TBasoranTableType Table, const TInteger &DBID);
    // One statement for the keys; nothing for none.
    void DeleteBasoranDataList(TBasoranTableType Table, const QList<int> &IDList);
    // With UseArchive the file moves to the archive (false). Otherwise the
    // row and its personal fade are deleted (true); a row that cannot be
    // deleted moves to the archive instead (false).
    bool DeleteFile(TBasoranFile &File, bool UseArchive);
    void DeleteFiles(TBasoranFileList &Files, bool UseArchive);
    void DeleteFiles(const TBasoranPartition &ParentPartition, bool Recurse, bool UseArchive);

    // ---- partitions ----------------------------------------------------------
    // With SearchByFolder a stored partition of the same parent, folder and
    // synch flag gives its key instead of storing a new one.
    void AddPartition(TBasoranPartition &Partition, bool SearchByFolder);
    // The archive can neither be renamed, nor deleted, nor hold partitions:
    // these raise before any statement runs.
    void UpdatePartition(TBasoranPartition &Partition);
    void ChangeParentPartition(TBasoranPartition &Partition,
                               const TBasoranPartition &NewParentPartition);
    // The partition, with Recurse its descendants too, in one statement.
    void DeletePartiton(TBasoranPartition &Partition, bool Recurse);
    // A partition without a key is the archive.
    void ChangeFilePartition(TBasoranFile &File, const TBasoranPartition &Partition);
    // False, running nothing, for an empty list.
    bool ChangeFilePartition(const TBasoranFileList &Files, const TBasoranPartition &Partition);
    // After the partition's folder moved from FromFolder to its Folder: the
    // folders of its descendants and of all their files that start with
    // FromFolder (up to a folder boundary) start with the new folder. One
    // transaction: an error leaves the tree where it was, also in the rows
    // held here.
    void UpdatePartitionFolder(TBasoranPartition &Partition, const QString &FromFolder);

    // ---- adding files and synchronising ---------------------------------------
    // Looks every row up first: a row stored in the archive is taken back, one
    // stored in this partition is left alone, one in another partition is
    // ignored (or taken over with bfiDuplicates); the others are stored as
    // new. Runs on a worker while the caller serves its events; with
    // bfiSubPartitions each subfolder of RootFolder gets a partition. A
    // failure for one file is reported and the run goes on; any other error
    // reaches the caller.
    void AddFiles(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                  TBasoranPartition &Partition, bool ShowProgress, const QString &RootFolder);
    void AddFiles(TBasoranFileInfoTypes Infos, const QStringList &FileList,
                  TBasoranPartition &Partition, bool ShowProgress, const QString &RootFolder);
    // The media files of the folder (with bfiRecurse its subfolders too).
    void AddFolder(TBasoranFileInfoTypes Infos, const QString &AFolder,
                   TBasoranPartition &Partition, bool ShowProgress);
    // Brings the partition and the partitions below it in step with its
    // folder: files gone from disk end in the archive, subfolders gone lose
    // their partitions, new files and subfolders are added. All of it is one
    // transaction: a Cancel or an error leaves the database as it was.
    // Nothing happens for a partition whose folder does not exist.
    void SynchPartition(TBasoranFileInfoTypes Infos, TBasoranPartition &Partition,
                        bool ShowProgress);
    // The user pressed Cancel in the progress window (sets OperationCanceled).
    bool IsCanceled();

    // ---- users ---------------------------------------------------------------
    void LoadUsers();
    // The user of that name (case ignored) whose stored hash is the hash of
    // the password becomes BasoranUser.
    bool UserLogin(const QString &DBUser, const QString &DBPassword);
    // The key of the user of that name; a missing one is made with
    // AllowCreate, else -1. UserType has no effect.
    int GetUserID(const QString &UserName, const QString &UserPassword, int UserType,
                  bool AllowCreate);
    // Stores the hash of the new password.
    void SaveUserPassword(TBasoranUser &User, const QString &NewPassword);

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
    // The wait cursor for the life of the object.
    struct TWaitCursor
    {
        TWaitCursor();
        ~TWaitCursor();
        TWaitCursor(const TWaitCursor &) = delete;
        TWaitCursor &operator=(const TWaitCursor &) = delete;
    };
    // The local wall-clock time.
    static TDateTime LocalNow();

    // The key of the stored file's personal fade; NULL without one.
    TInteger StoredPersonalFade(const TBasoranFile &File);

    struct TAddCounters
    {
        int Added = 0;
        int Ignored = 0;
        // Files whose row was written.
        int Stored = 0;
    };

    void OpenProcDisplay(const QString &AProcessName, bool AShowProgressBar);
    void CloseProcDisplay() noexcept;
    // The run of the add or sub-partition work on a worker; an error other
    // than one file's is raised here after the worker ended.
    void RunOnWorker(const std::function<void()> &Work);
    void DoAddFiles(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                    const TBasoranPartition &Partition);
    void AddOneFile(TBasoranFileInfoTypes Infos, TBasoranFile &Row,
                    const TBasoranPartition &Partition, TAddCounters &Counters);
    void MovePartitionTree(TBasoranPartitions &Moved, const QString &FromFolder,
                           const QString &ToFolder);
    void DoAddSubPartitions(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                            const QString &RootFolder, const TBasoranPartition &Partition);
    // The first phase of synchronising: the files to the archive, the
    // partitions below whose folders are gone deleted.
    void ArchivePartitionFiles(const TBasoranPartition &Partition);

    // Set while a value table is renumbered, so that storing its rows does
    // not start the renumbering again.
    bool FNormalizing = false;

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

// Text with a leading FromFolder replaced by ToFolder, only where FromFolder
// ends at a folder boundary ("\" or "/", or the end of the text); a
// trailing delimiter of either folder does not matter. Case-sensitive.
QString BasoranReplaceLeadingFolder(const QString &Text, const QString &FromFolder,
                                    const QString &ToFolder);
