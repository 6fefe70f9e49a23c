#pragma once
// The undo record of file operations: saving a playlist under a new name
// replaces files on disk, and each step of the stack can roll that back. A
// file that is deleted or overwritten is first copied to the temporary folder
// and moved back on undo; a file that was newly written is deleted on undo.
//
// The copy is the only thing that stands between the user and a lost file, so
// a file is deleted only after a complete copy of it exists, and a copy that
// cannot be moved back is never thrown away.
#include "core/File_Functions.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Raised when a file cannot be copied aside (nothing was changed) or cannot
// be put back on undo (its copy is kept and named in the message).
TALLYVOX_DECLARE_EXCEPTION(EUndoError, EFileError)

enum class TUndoType : std::uint8_t
{
    // A file was created: undo deletes it.
    undoNew,
    // A file was deleted: its copy is moved back.
    undoDelete,
    // Nothing to undo.
    undoMove
};

class TUndoOperation
{
public:
    TUndoOperation(TUndoType AUndoType, const QString &ADataFile, const QString &ATempFile);
    // Deletes the temporary copy, unless it was released.
    ~TUndoOperation();
    TUndoOperation(const TUndoOperation &) = delete;
    TUndoOperation &operator=(const TUndoOperation &) = delete;

    TUndoType UndoType;
    QString DataFile;
    // The copy in the temporary folder; empty for undoNew.
    QString TempFile;
};

// One undo step: the operations in the order they happened.
class TUndoOperations
{
public:
    TUndoOperations() = default;
    TUndoOperations(const TUndoOperations &) = delete;
    TUndoOperations &operator=(const TUndoOperations &) = delete;

    std::vector<std::unique_ptr<TUndoOperation>> Operations;

    // Copies the file to a new temporary file, records it and deletes the
    // file; nothing when the file does not exist. When the copy is missing or
    // shorter than the file (a full disk), raises EUndoError and changes
    // nothing.
    void Delete(const QString &AFileName);
    // Records that NewFileName is about to be written in place of
    // OldFileName: both are copied aside and deleted, and NewFileName is
    // recorded as new. A failed copy raises before anything is deleted; a
    // failed delete raises after the others, which stay recorded.
    void Save(const QString &OldFileName, const QString &NewFileName);
    // Undoes the operations from the last to the first, then forgets them.
    // A copy that cannot be moved back is kept where it is; the others go on,
    // and EUndoError then names every file that was not put back.
    void Restore();
    bool HasUndo() const { return !Operations.empty(); }
    // Forgets every operation; their temporary copies are deleted.
    void Clear() { Operations.clear(); }

private:
    // The undo folder: the settings' temporary folder, else the system's.
    static QString TempFolder();
    // A complete copy of AFileName in the undo folder; raises when none.
    static QString CopyAside(const QString &AFileName);
    // Copies aside every existing file of the list (each once), then deletes
    // them and records the copies of those deleted; a file that cannot be
    // deleted stays unrecorded and EUndoError then names it.
    void DeleteFiles(const QStringList &AFileNames);
    // Undoes one operation; the error text, empty on success.
    static QString Undo(TUndoOperation &Operation);
};

// The stack of undo steps, oldest first.
class TUndo
{
public:
    explicit TUndo(int MaxUndo);
    ~TUndo();
    TUndo(const TUndo &) = delete;
    TUndo &operator=(const TUndo &) = delete;

    std::vector<std::unique_ptr<TUndoOperations>> OperationsList;

    // Drops the oldest steps until at most MaxUndo remain, then starts a new
    // empty step and answers it (so the stack holds at most MaxUndo + 1).
    TUndoOperations &NewOperations();
    // The newest step; null when the stack is empty.
    TUndoOperations *Current() const;
    bool HasUndo() const { return !OperationsList.empty(); }
    // Undoes the newest step and removes it (also when it raises).
    void Restore();
    // Undoes and removes every step, newest first. A step that cannot be
    // fully undone does not stop the older ones; the errors are raised
    // together at the end.
    void RestoreAll();
    // Removes every step that recorded no operation.
    void DeleteEmtyOperations();
    void Clear();

private:
    int FMaxUndo;
};
