// Adding audio files to the media database and keeping a partition in step
// with its folder on disk. The work runs on a worker while the calling
// thread serves its events, so the progress window and its Cancel button
// stay live; the connection and the rows belong to that worker meanwhile.
#include "database/Class_Basoran_Connection.h"

#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "database/Class_Basoran_FolderTree.h"

#include <QFile>

namespace {

using I = TBasoranFileInfoType;

constexpr int StatusPathChars = 128;

int KeyOrZero(const TInteger &Key)
{
    return Key.IsNull() ? 0 : Key.AsInteger();
}

// The file as it exists here; raises for one that is missing or unreadable,
// before anything of its row is touched.
void CheckReadable(const TBasoranFile &Row)
{
    const QString Path = TFileUtil::NativePath(Row.FullFileName());
    QFile File(TFileUtil::FindPathIgnoreCase(Path));
    if (!File.exists())
        throw Exception(
            Hooks::GetVarFormat(QStringLiteral("CantReadFile"),
                                {Path, Hooks::GetVar(QStringLiteral("Error.FileNotFound"))}));
    if (!File.open(QIODevice::ReadOnly))
        throw Exception(
            Hooks::GetVarFormat(QStringLiteral("CantReadFile"), {Path, File.errorString()}));
}

void ReportFileError(const TBasoranFile &Row)
{
    Hooks::ExceptionDetails(QStringLiteral("File: ") + Row.FullFileName());
    Hooks::ExceptionThrow(std::current_exception());
}

// A lost server fails every file that follows: the run ends with one error
// that says how far it got. Inside a transaction the server undid it all.
[[noreturn]] void RaiseAddLinkLost(const EMyError &Error, int Stored, int Total, bool Undone)
{
    EMyError Lost = Error;
    Lost.SetMessage(
        Hooks::GetVarFormat(QStringLiteral("DBAddConnectionLost"), {Undone ? 0 : Stored, Total}) +
        QStringLiteral("\r\n") + Error.Message());
    throw Lost;
}

} // namespace

// ---- progress ---------------------------------------------------------------

void TBasoranConnection::OpenProcDisplay(const QString &AProcessName, bool AShowProgressBar)
{
    if (!ProgressFactory)
        return;
    ProcDisplay = ProgressFactory(AProcessName, AShowProgressBar);
    ProcDisplay->ProcessMax(0);
    ProcDisplay->ProcessName(AProcessName);
    ProcDisplay->ProcessStart();
}

void TBasoranConnection::CloseProcDisplay() noexcept
{
    if (!ProcDisplay)
        return;
    try {
        ProcDisplay->ProcessStop();
    } catch (const std::exception &) {
        // The window goes anyway.
    }
    ProcDisplay.reset();
}

bool TBasoranConnection::IsCanceled()
{
    if (!ProcDisplay || !ProcDisplay->ProcessIsCanceled())
        return false;
    OperationCanceled = true;
    return true;
}

void TBasoranConnection::RunOnWorker(const std::function<void()> &Work)
{
    std::exception_ptr Error;
    TThreadUtil::RunWait([&Work, &Error] {
        try {
            Work();
        } catch (...) {
            Error = std::current_exception();
        }
    });
    if (Error)
        std::rethrow_exception(Error);
}

// ---- adding -----------------------------------------------------------------

void TBasoranConnection::AddFiles(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                                  TBasoranPartition &Partition, bool ShowProgress,
                                  const QString &RootFolder)
{
    LastAddedFiles = 0;
    LastIgnoredFiles = 0;
    if (ShowProgress)
        OpenProcDisplay(QString(), true);
    try {
        if (Infos.Contains(I::bfiSubPartitions)) {
            TWaitCursor Wait;
            RunOnWorker([&] { DoAddSubPartitions(Infos, Files, RootFolder, Partition); });
        } else {
            RunOnWorker([&] { DoAddFiles(Infos, Files, Partition); });
        }
    } catch (...) {
        CloseProcDisplay();
        throw;
    }
    // A Cancel that came after the last look at the window (or during a
    // walk whose add run had no file to look before) still counts.
    IsCanceled();
    CloseProcDisplay();
}

void TBasoranConnection::AddFiles(TBasoranFileInfoTypes Infos, const QStringList &FileList,
                                  TBasoranPartition &Partition, bool ShowProgress,
                                  const QString &RootFolder)
{
    TBasoranFileList Files;
    Files.UseIDHash = false;
    const TDateTime Now = LocalNow();
    for (const QString &Path : FileList) {
        std::unique_ptr<TBasoranFile> Row = Files.NewItem();
        Row->SetFullFileName(Path);
        Row->DBTimeCreate = Now;
        Files.Add(std::move(Row), false, -1);
    }
    AddFiles(Infos, Files, Partition, ShowProgress, RootFolder);
}

void TBasoranConnection::AddFolder(TBasoranFileInfoTypes Infos, const QString &AFolder,
                                   TBasoranPartition &Partition, bool ShowProgress)
{
    TFileFind Find;
    {
        TWaitCursor Wait;
        TFileFindOptions Options{TFileFindOption::ffoFiles};
        if (Infos.Contains(I::bfiRecurse))
            Options.Include(TFileFindOption::ffoRecurse);
        Find.FindFiles(TFileUtil::NativePath(AFolder),
                       TExtension::GetMask(TExtensionType::extMedia), Options);
    }
    AddFiles(Infos, Find.FoundFiles, Partition, ShowProgress, AFolder);
}

void TBasoranConnection::DoAddFiles(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                                    const TBasoranPartition &Partition)
{
    OperationCanceled = false;
    TAddCounters Counters;
    if (ProcDisplay) {
        ProcDisplay->ProcessTitle(Hooks::GetVar(QStringLiteral("ProcessFiles")));
        ProcDisplay->ProcessMax(Files.Count());
        ProcDisplay->ProcessPosition(0);
    }
    const bool InOneTransaction = InTransaction();
    const auto Finish = [&] {
        LastAddedFiles += Counters.Added;
        LastIgnoredFiles += Counters.Ignored;
    };
    for (TBasoranFile *Row : Files) {
        if (IsCanceled())
            break;
        try {
            AddOneFile(Infos, *Row, Partition, Counters);
        } catch (const EMyError &Error) {
            if (!MariaDB::IsLinkFailure(unsigned(Error.ErrorCode()))) {
                ReportFileError(*Row);
                continue;
            }
            Finish();
            RaiseAddLinkLost(Error, Counters.Stored, Files.Count(), InOneTransaction);
        } catch (const std::exception &) {
            ReportFileError(*Row);
        }
    }
    Finish();
}

void TBasoranConnection::AddOneFile(TBasoranFileInfoTypes Infos, TBasoranFile &Row,
                                    const TBasoranPartition &Partition, TAddCounters &Counters)
{
    if (Partition.DBID.IsNotNull())
        Row.Partition.DBID = Partition.DBID;
    if (ProcDisplay) {
        ProcDisplay->ProcessName(TFileUtil::CompactPath(Row.FullFileName(), StatusPathChars));
        ProcDisplay->ProcessInc(1);
    }
    CheckReadable(Row);
    const QString FileName = Row.Name.AsString();
    int StoredID = -1;
    int StoredPartition = -1;
    FindFileID(FileName, Row.Folder.AsString(), true, StoredID, StoredPartition);
    int Added = 0;
    int Ignored = 0;
    if (StoredID >= 0) {
        Added = 1;
    } else {
        FindFileID(FileName, Row.Folder.AsString(), false, StoredID, StoredPartition);
        if (StoredID >= 0 && StoredPartition == KeyOrZero(Row.Partition.DBID))
            return;
        if (StoredID < 0) {
            Added = 1;
        } else {
            Ignored = 1;
            if (!Infos.Contains(I::bfiDuplicates)) {
                ++Counters.Ignored;
                return;
            }
        }
    }
    if (SynchByNameSize) {
        StoredID = -1;
        TDBQuery &Q = Query();
        Q.SetSQL(QStringLiteral("SELECT `File_Id`, `File_Name` FROM `File` WHERE `File_Name` = "
                                ":File_Name and `File_Size` = :File_Size"));
        Q.ParamByName(QStringLiteral("File_Name")).SetAsString(FileName);
        Q.ParamByName(QStringLiteral("File_Size"))
            .SetAsInteger(qint32(TFileUtil::GetSize(TFileUtil::NativePath(Row.FullFileName()))));
        Q.Execute();
        // The stored name is a bare name: where a file of it exists, the
        // stored row may be another file's, and this one is stored anew.
        if (Q.HasData() && !Q.Eof() && !TFileUtil::FileExists(Q.Fields(1).AsString())) {
            StoredID = Q.Fields(0).AsInteger();
            ++Ignored;
        }
    }
    Counters.Added += Added;
    Counters.Ignored += Ignored;
    if (StoredID >= 0) {
        Row.DBID = StoredID;
        ChangeFilePartition(Row, Row.Partition);
        // The stored row is read back, but the file stays where it was found:
        // a row matched by name and size may name an older folder.
        const QString Path = Row.FullFileName();
        FillFile(StoredID, Row);
        Row.SetFullFileName(Path);
    }
    Row.InfoFromFile(Infos);
    SaveBasoranFile(Row);
    ++Counters.Stored;
}

// ---- sub-partitions ---------------------------------------------------------

void TBasoranConnection::DoAddSubPartitions(TBasoranFileInfoTypes Infos, TBasoranFileList &Files,
                                            const QString &RootFolder,
                                            const TBasoranPartition &Partition)
{
    TBasoranFolderTree Root(nullptr, RootFolder, RootFolder);
    Root.PartitionID = KeyOrZero(Partition.DBID);
    Root.AddFiles(Files);
    if (ProcDisplay) {
        ProcDisplay->ProcessTitle(Hooks::GetVar(QStringLiteral("ProcessPartitions")));
        ProcDisplay->ProcessMax(Root.AllCount());
        ProcDisplay->ProcessPosition(0);
        ProcDisplay->ProcessName(QString());
    }
    TBasoranFileList Collected(false);
    Collected.UseIDHash = false;
    const std::function<void(TBasoranFolderTree &)> Walk = [&](TBasoranFolderTree &Folder) {
        if (ProcDisplay) {
            ProcDisplay->ProcessName(TFileUtil::CompactPath(Folder.FullFolder, StatusPathChars));
            ProcDisplay->ProcessInc(1);
        }
        if (IsCanceled())
            return;
        for (TBasoranFile *Row : Folder.BasoranFiles) {
            // No partition (the archive) stays NULL: there is no partition 0.
            Row->Partition.DBID = Folder.PartitionID > 0 ? TInteger(Folder.PartitionID)
                                                         : TInteger(QVariant::fromValue(nullptr));
            Collected.Add(Row, false, -1);
        }
        for (const auto &Child : Folder.Children) {
            // The folders after a Cancel get no partitions.
            if (OperationCanceled)
                return;
            TBasoranPartition Made;
            Made.ParentID = Folder.PartitionID;
            Made.Name = Child->LastFolder;
            Made.Folder = TBasoranFile::StoredFolder(TFileUtil::AddSlash(Child->FullFolder));
            AddPartition(Made, true);
            Child->PartitionID = KeyOrZero(Made.DBID);
            Walk(*Child);
        }
    };
    Walk(Root);
    DoAddFiles(Infos, Collected, ArchivePartition);
}

// ---- synchronising ----------------------------------------------------------

void TBasoranConnection::ArchivePartitionFiles(const TBasoranPartition &Partition)
{
    DeleteFiles(Partition, true, true);
    if (IsCanceled())
        return;
    TBasoranPartitions Below(false);
    Below.AddChildren(Partition, true);
    QList<int> Gone;
    for (const TBasoranPartition *Row : Below)
        if (!Row->IsFolder() ||
            !TFileUtil::FolderExists(TFileUtil::NativePath(Row->Folder.AsString())))
            Gone << Row->DBID.AsInteger();
    DeleteBasoranDataList(TBasoranTableType::tblPartition, Gone);
}

void TBasoranConnection::SynchPartition(TBasoranFileInfoTypes Infos, TBasoranPartition &Partition,
                                        bool ShowProgress)
{
    OperationCanceled = false;
    const QString Folder = Partition.Folder.AsString();
    if (!Partition.IsFolder() || !TFileUtil::FolderExists(TFileUtil::NativePath(Folder)))
        return;
    TWaitCursor Wait;
    // The first phase empties the partition into the archive: only the whole
    // run may stay, or a Cancel would leave the partition empty.
    StartTransaction();
    try {
        if (ShowProgress)
            OpenProcDisplay(Hooks::GetVar(QStringLiteral("SynchWithFolder")), false);
        try {
            RunOnWorker([&] { ArchivePartitionFiles(Partition); });
        } catch (...) {
            CloseProcDisplay();
            throw;
        }
        IsCanceled();
        CloseProcDisplay();
        if (!OperationCanceled) {
            TBasoranFileInfoTypes All = Infos;
            for (I Added : {I::bfiDuplicates, I::bfiRecurse, I::bfiSubPartitions})
                All.Include(Added);
            AddFolder(All, Folder, Partition, ShowProgress);
        }
    } catch (...) {
        if (InTransaction()) {
            try {
                Rollback();
            } catch (const Exception &) {
                // The link is gone, and the server rolled back with it.
            }
        }
        throw;
    }
    if (OperationCanceled)
        Rollback();
    else
        Commit();
}
