/*
 * Turns each deletion of a file into a copy, a removal and a record, and plays the records
 * backwards to undo them. Delete and Save both go through DeleteFiles, which gets its copies from
 * CopyAside and moves the finished records into Operations; Restore walks that list from its end
 * through Undo. A temporary file belongs to the TUndoOperation that names it, so dropping a
 * record, a step or the whole stack also deletes the copies. TUndo holds the steps and leaves the
 * file work to them.
 */
#include "media/Class_Undo.h"

#include "core/Hooks.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

TUndoOperation::TUndoOperation(TUndoType AUndoType, const QString &ADataFile,
                               const QString &ATempFile)
    : UndoType(AUndoType), DataFile(ADataFile), TempFile(ATempFile)
{}

TUndoOperation::~TUndoOperation()
{
    // The name is empty for undoNew and after a failed restore has released the copy. After a
    // successful restore the name is still set but the file has moved away, which the existence
    // check covers.
    if (!TempFile.isEmpty() && TFileUtil::FileExists(TempFile))
        TFileUtil::DeleteFile(TempFile);
}

QString TUndoOperations::TempFolder()
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    if (Settings && !Settings->Folder_Temp.isEmpty())
        return TFileUtil::AddSlash(Settings->Folder_Temp);
    return TFileUtil::GetTempFolder();
}

QString TUndoOperations::CopyAside(const QString &AFileName)
{
    const QString Folder = TempFolder();
    TFileUtil::CreateFolder(Folder);
    const QString TempFile = TFileUtil::GetTempFile(Folder, QString(), 10);
    // A copy cut short by a full disk must not pass for the file: the file
    // itself is deleted next.
    if (!TFileUtil::CopyFile(AFileName, TempFile) ||
        TFileUtil::GetSize(TempFile) != TFileUtil::GetSize(AFileName)) {
        // No TUndoOperation owns the partial copy yet, so it has to be removed here before
        // raising.
        TFileUtil::DeleteFile(TempFile);
        throw EUndoError(
            Hooks::GetVarFormat(QStringLiteral("UndoCopyFailed"), {AFileName, TempFile}));
    }
    return TempFile;
}

void TUndoOperations::Delete(const QString &AFileName)
{
    DeleteFiles({AFileName});
}

void TUndoOperations::Save(const QString &OldFileName, const QString &NewFileName)
{
    // The order matters because undo runs backwards. With both files present, Save(a, b) records
    // delete a, delete b, new b; undo then removes the new b first, which frees the name for the
    // old b, and brings a back last. If DeleteFiles raises, no undoNew is recorded.
    DeleteFiles({OldFileName, NewFileName});
    Operations.push_back(
        std::make_unique<TUndoOperation>(TUndoType::undoNew, NewFileName, QString()));
}

void TUndoOperations::DeleteFiles(const QStringList &AFileNames)
{
    // Every copy is made before the first file goes, so that a failed copy
    // leaves all of them in place; copies made so far are dropped with Copies.
    std::vector<std::unique_ptr<TUndoOperation>> Copies;
    QStringList Copied;
    for (const QString &FileName : AFileNames) {
        // Comparing native paths lets a save under the same name, where old and new are one file,
        // make a single copy.
        const QString Path = TFileUtil::NativePath(FileName);
        if (Copied.contains(Path) || !TFileUtil::FileExists(Path))
            continue;
        Copies.push_back(
            std::make_unique<TUndoOperation>(TUndoType::undoDelete, FileName, CopyAside(FileName)));
        Copied << Path;
    }
    // Only a deleted file is recorded: undo must not put back, over a newer
    // version, a file that never went. One that stays is named, with why.
    QStringList Errors;
    for (std::unique_ptr<TUndoOperation> &Copy : Copies) {
        QFile File(TFileUtil::NativePath(Copy->DataFile));
        if (!File.remove()) {
            Errors << Hooks::GetVarFormat(QStringLiteral("UndoDeleteFailed"),
                                          {Copy->DataFile, File.errorString()});
            // The record stays in Copies, so its temporary file is deleted when the function
            // returns or raises.
            continue;
        }
        Operations.push_back(std::move(Copy));
    }
    if (!Errors.isEmpty())
        throw EUndoError(Errors.join(u'\n'));
}

QString TUndoOperations::Undo(TUndoOperation &Operation)
{
    switch (Operation.UndoType) {
    case TUndoType::undoNew:
        // A new file that is already gone counts as undone.
        if (TFileUtil::FileExists(Operation.DataFile) && !TFileUtil::DeleteFile(Operation.DataFile))
            return Hooks::GetVarFormat(QStringLiteral("UndoRemoveFailed"), {Operation.DataFile});
        return {};
    case TUndoType::undoDelete:
        if (TFileUtil::MoveFile(Operation.TempFile, Operation.DataFile))
            return {};
        {
            // The copy may be the last one of the file: release it, so that
            // forgetting the operation leaves it on disk.
            const QString Kept = Operation.TempFile;
            Operation.TempFile.clear();
            return Hooks::GetVarFormat(QStringLiteral("UndoRestoreFailed"),
                                       {Operation.DataFile, Kept});
        }
    case TUndoType::undoMove:
        return {};
    }
    return {};
}

void TUndoOperations::Restore()
{
    QStringList Errors;
    for (auto It = Operations.rbegin(); It != Operations.rend(); ++It) {
        const QString Error = Undo(**It);
        if (!Error.isEmpty())
            Errors << Error;
    }
    // Forgetting comes before raising, so a second Restore finds nothing to repeat. Copies that
    // failed to move back survive this because Undo has emptied their TempFile.
    Clear();
    if (!Errors.isEmpty())
        throw EUndoError(Errors.join(u'\n'));
}

TUndo::TUndo(int MaxUndo) : FMaxUndo(MaxUndo) {}

TUndo::~TUndo()
{
    Clear();
}

TUndoOperations &TUndo::NewOperations()
{
    // A negative limit counts as 0; cast directly it would become a huge size and nothing would be
    // dropped. With a limit of 3 and 5 steps, the 2 oldest go together with their copies, and the
    // new step becomes the fourth.
    const std::size_t Keep = static_cast<std::size_t>(std::max(FMaxUndo, 0));
    if (OperationsList.size() > Keep)
        OperationsList.erase(OperationsList.begin(),
                             OperationsList.begin() +
                                 static_cast<std::ptrdiff_t>(OperationsList.size() - Keep));
    OperationsList.push_back(std::make_unique<TUndoOperations>());
    // The step lives on the heap, so the reference survives growth of the vector and ends only
    // when the step itself is removed.
    return *OperationsList.back();
}

TUndoOperations *TUndo::Current() const
{
    return OperationsList.empty() ? nullptr : OperationsList.back().get();
}

void TUndo::Restore()
{
    if (OperationsList.empty())
        return;
    // Taking the step off the stack before running it is what removes it even when its Restore
    // raises.
    const std::unique_ptr<TUndoOperations> Step = std::move(OperationsList.back());
    OperationsList.pop_back();
    Step->Restore();
}

void TUndo::RestoreAll()
{
    QStringList Errors;
    // The loop ends even if every step fails, since Restore pops a step before it can raise.
    while (!OperationsList.empty()) {
        try {
            Restore();
        } catch (const EUndoError &Error) {
            Errors << Error.Message();
        }
    }
    if (!Errors.isEmpty())
        throw EUndoError(Errors.join(u'\n'));
}

void TUndo::DeleteEmtyOperations()
{
    std::erase_if(OperationsList,
                  [](const std::unique_ptr<TUndoOperations> &Step) { return !Step->HasUndo(); });
}

void TUndo::Clear()
{
    // Files on disk stay as they are now; only the means to roll them back is given up.
    OperationsList.clear();
}
