/*
 * Exercises TUndo, a stack of steps, and TUndoOperations, the file operations of one step, on real
 * files. Save only prepares for a save: it copies the old files to the temporary folder, deletes
 * them and records what to undo. The tests then write the new content themselves, as a caller
 * would, and Restore brings the old state back. Most checks end by counting the temporary files,
 * since a copy must vanish once its step is restored, dropped or has failed.
 */
#include "media/Class_Undo.h"

#include "EnglishDataFolder.h"
#include "common/TestUtil.h"
#include "framework/Language_Functions.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// The undo copies go to the data folder's temporary folder.
class UndoTest : public EnglishDataFolderTest
{
protected:
    QStringList TempFiles() const
    {
        // Hidden files are included so that no leftover goes unnoticed. A folder that doesn't
        // exist yet gives an empty list.
        return QDir(FSettings.Folder_Temp).entryList(QDir::Files | QDir::Hidden);
    }
    QString TempPath(const QString &Name) const { return FSettings.Folder_Temp + Name; }
};

// The "disk" is full beyond Bytes for this process's file writes while the
// object lives (writes past it fail instead of raising SIGXFSZ).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Ignored before the limit is lowered, so there is no moment in which an oversized write
        // could kill the process.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = FOld;
        // Only the soft limit changes. A process may raise that again up to its hard limit, which
        // lets the destructor undo this without special rights.
        Limit.rlim_cur = Bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    }
    ~TFileSizeLimit()
    {
        // Reverse order of the constructor: the limit is lifted before the old signal handling
        // returns.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

} // namespace

TEST_F(UndoTest, SaveUnderANewNameThenRestoreBringsBothFilesBackByteForByte)
{
    const QString A = Path("Lists/A.mpl");
    const QString B = Path("Lists/B.mpl");
    WriteBytes(A, "[Header]\r\nName=A\r\n");
    WriteBytes(B, "[Header]\r\nName=B, the old one\r\n");
    TUndo Undo(10);
    TUndoOperations &Step = Undo.NewOperations();
    Step.Save(A, B);
    EXPECT_FALSE(QFileInfo::exists(A));
    EXPECT_FALSE(QFileInfo::exists(B));
    // Old A, old B, then B as a new file. The last one needs no copy, as undoing it just removes
    // B. That removal must come before the old B is put back, or it would delete the restored
    // file.
    ASSERT_EQ(Step.Operations.size(), 3U);
    EXPECT_EQ(Step.Operations[0]->UndoType, TUndoType::undoDelete);
    EXPECT_EQ(Step.Operations[0]->DataFile, A);
    EXPECT_EQ(Step.Operations[1]->UndoType, TUndoType::undoDelete);
    EXPECT_EQ(Step.Operations[1]->DataFile, B);
    EXPECT_EQ(Step.Operations[2]->UndoType, TUndoType::undoNew);
    EXPECT_EQ(Step.Operations[2]->DataFile, B);
    EXPECT_TRUE(Step.Operations[2]->TempFile.isEmpty());
    // The copies: ten random characters and ".tmp" in the temporary folder,
    // which the first copy created.
    ASSERT_EQ(TempFiles().size(), 2);
    for (const QString &Name : TempFiles())
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{10}\\.tmp$").match(Name).hasMatch())
            << Name.toStdString();

    WriteBytes(B, "[Header]\r\nName=A, saved as B\r\n");
    Undo.Restore();
    EXPECT_EQ(ReadBytes(A), "[Header]\r\nName=A\r\n");
    EXPECT_EQ(ReadBytes(B), "[Header]\r\nName=B, the old one\r\n");
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_FALSE(Undo.HasUndo());
}

TEST_F(UndoTest, RestoreUndoesSavesOverItselfAndToANewFile)
{
    const QString A = Path("A.mpl");
    const QString B = Path("B.mpl");
    const struct
    {
        const char *Name;
        QString Target;
        // Two either way: saving over itself records the old A and the new A, while saving to the
        // free name records the old A and the new B, with nothing to delete at B.
        std::size_t Operations;
    } Rows[] = {
        {"saved over itself", A, 2},
        {"saved to a name that was free", B, 2},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        WriteBytes(A, "old A");
        TUndo Undo(10);
        Undo.NewOperations().Save(A, Row.Target);
        EXPECT_EQ(Undo.Current()->Operations.size(), Row.Operations);
        WriteBytes(Row.Target, "new content");
        Undo.Restore();
        EXPECT_EQ(ReadBytes(A), "old A");
        // Holds for both rows: the first never writes B, and the second has its new B removed.
        EXPECT_EQ(QFileInfo::exists(B), false);
        EXPECT_TRUE(TempFiles().isEmpty());
    }
}

TEST_F(UndoTest, DeletingAMissingFileRecordsNothing)
{
    TUndoOperations Step;
    Step.Delete(Path("missing.mpl"));
    EXPECT_FALSE(Step.HasUndo());
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(UndoTest, AFailedCopyRaisesAndLeavesEveryFileInPlace)
{
    const QString A = Path("A.mpl");
    const QString B = Path("B.mpl");
    const QByteArray Small(100, 'a');
    // With the limit of 16 * 1024 = 16384 bytes, the 100 bytes of A can be copied but the 262144
    // bytes of B can't. The failure thus comes with one copy already made.
    const QByteArray Large(256 * 1024, 'b');
    const struct
    {
        const char *Name;
        // Runs inside the loop, not when the table is built. The returned object keeps the fault
        // alive; it is null where changing the settings is enough.
        std::function<std::unique_ptr<TFileSizeLimit>()> Break;
        // The file whose copy failed.
        QString Named;
    } Rows[] = {
        // The small file is copied aside, the large one no longer fits.
        {"a full disk", [] { return std::make_unique<TFileSizeLimit>(16 * 1024); }, B},
        {"a temporary folder that cannot be made",
         [this] {
             // A regular file can't contain a folder, so the very first copy fails and the error
             // names A.
             WriteBytes(Path("blocked"), "a file where the folder should be");
             FSettings.Folder_Temp = Path("blocked/Temp/");
             return std::unique_ptr<TFileSizeLimit>();
         },
         A},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        FSettings.Folder_Temp = Path("Temp/");
        WriteBytes(A, Small);
        WriteBytes(B, Large);
        TUndoOperations Step;
        {
            // The inner scope ends the size limit before the next row writes the large file again.
            const auto Broken = Row.Break();
            try {
                Step.Save(A, B);
                ADD_FAILURE() << "no error";
            } catch (const EUndoError &Error) {
                EXPECT_TRUE(Error.Message().contains(Row.Named)) << Error.Message().toStdString();
            }
        }
        EXPECT_EQ(ReadBytes(A), Small);
        EXPECT_EQ(ReadBytes(B), Large);
        EXPECT_FALSE(Step.HasUndo());
        // Look in the usual folder again. After the full disk this shows that the finished copy of
        // A was cleaned up too.
        FSettings.Folder_Temp = Path("Temp/");
        EXPECT_TRUE(TempFiles().isEmpty());
    }
}

TEST_F(UndoTest, AFileThatCannotBeDeletedIsNamedAndNotRecorded)
{
    const QString A = Path("A.mpl");
    const QString B = Path("B.mpl");
    WriteBytes(A, "old A");
    WriteBytes(B, "old B");
    // Immutable: not even root may delete it.
    if (QProcess::execute("chattr", {"+i", A}) != 0)
        GTEST_SKIP() << "no immutable files here";
    // Used as a scope guard: this is merely a non-null pointer, without which the deleter wouldn't
    // run. It also covers an early return from a failed ASSERT, since an immutable file would
    // block removal of the test folder.
    const std::unique_ptr<void, std::function<void(void *)>> Unlock(this, [&](void *) {
        QProcess::execute("chattr", {"-i", A});
    });
    TUndo Undo(10);
    try {
        Undo.NewOperations().Save(A, B);
        ADD_FAILURE() << "no error";
    } catch (const EUndoError &Error) {
        EXPECT_TRUE(Error.Message().contains(A)) << Error.Message().toStdString();
        EXPECT_FALSE(Error.Message().contains(B)) << Error.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(A), "old A");
    // B was deleted and recorded even though A couldn't be, so the step must stay on the stack for
    // Restore to bring B back.
    ASSERT_EQ(Undo.Current()->Operations.size(), 1U) << "only the deleted B";
    EXPECT_EQ(Undo.Current()->Operations[0]->DataFile, B);
    EXPECT_FALSE(QFileInfo::exists(B));
    Undo.Restore();
    EXPECT_EQ(ReadBytes(A), "old A");
    EXPECT_EQ(ReadBytes(B), "old B");
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(UndoTest, AFailedMoveKeepsItsCopyRestoresTheOthersAndNamesTheCopy)
{
    const QString A = Path("A.mpl");
    const QString B = Path("B.mpl");
    WriteBytes(A, "old A");
    WriteBytes(B, "old B");
    TUndo Undo(10);
    Undo.NewOperations().Save(A, B);
    // Taken now because the step is gone after Restore, even one that fails.
    const QString CopyOfA = Undo.Current()->Operations[0]->TempFile;
    WriteBytes(B, "new B");
    // Something now stands where A was.
    ASSERT_TRUE(QDir().mkpath(A));
    try {
        Undo.Restore();
        ADD_FAILURE() << "no error";
    } catch (const EUndoError &Error) {
        EXPECT_TRUE(Error.Message().contains(CopyOfA)) << Error.Message().toStdString();
        EXPECT_TRUE(Error.Message().contains(A)) << Error.Message().toStdString();
    }
    // The error is raised without giving up the rest: B is back, and the step is used up, so
    // Restore can't be tried again.
    EXPECT_EQ(ReadBytes(B), "old B");
    EXPECT_FALSE(Undo.HasUndo());
    // This copy is the last place that holds the old A, hence it stays and the message gives its
    // path.
    EXPECT_EQ(ReadBytes(CopyOfA), "old A");
    EXPECT_EQ(TempFiles(), QStringList{QFileInfo(CopyOfA).fileName()});
}

TEST_F(UndoTest, RestoreAllUndoesTheNewestStepFirst)
{
    const QString A = Path("A.mpl");
    const QString B = Path("B.mpl");
    const QString C = Path("C.mpl");
    WriteBytes(A, "first A");
    TUndo Undo(10);
    Undo.NewOperations().Save(A, B);
    WriteBytes(B, "A saved as B");
    Undo.NewOperations().Save(B, C);
    WriteBytes(C, "B saved as C");
    // The second step removes C and brings B back, then the first removes B and brings A back.
    // Oldest first, B would be restored last and left behind.
    Undo.RestoreAll();
    EXPECT_EQ(ReadBytes(A), "first A");
    EXPECT_FALSE(QFileInfo::exists(B));
    EXPECT_FALSE(QFileInfo::exists(C));
    EXPECT_FALSE(Undo.HasUndo());
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(UndoTest, TheStackKeepsAtMostMaxUndoStepsBeforeANewOne)
{
    const QString First = Path("first.mpl");
    WriteBytes(First, "first");
    TUndo Undo(2);
    Undo.NewOperations().Delete(First);
    Undo.NewOperations();
    Undo.NewOperations();
    // Trimming happens before a step is added and only above MaxUndo. The third call found two
    // steps, which is allowed, so all three and the first one's copy remain.
    EXPECT_EQ(TempFiles().size(), 1);
    TUndoOperations &Fourth = Undo.NewOperations();
    // The fourth call cut three steps to two and then added its own, so the stack can hold MaxUndo
    // + 1 steps.
    EXPECT_EQ(Undo.OperationsList.size(), 3U);
    EXPECT_EQ(Undo.Current(), &Fourth);
    // The oldest step went with its copy: it can no longer be undone.
    EXPECT_TRUE(TempFiles().isEmpty());

    // A negative maximum acts like zero: earlier steps are dropped, but the step just made stays,
    // as the caller needs it to record into.
    for (const int MaxUndo : {0, -1}) {
        TUndo Small(MaxUndo);
        Small.NewOperations();
        Small.NewOperations();
        EXPECT_EQ(Small.OperationsList.size(), 1U) << MaxUndo;
    }
}

TEST_F(UndoTest, EmptyStepsAreRemovedAndFreeingTheStackDropsTheCopies)
{
    const QString A = Path("A.mpl");
    WriteBytes(A, "A");
    auto Undo = std::make_unique<TUndo>(10);
    EXPECT_EQ(Undo->Current(), nullptr);
    Undo->NewOperations();
    TUndoOperations &Kept = Undo->NewOperations();
    Kept.Delete(A);
    Undo->NewOperations();
    Undo->DeleteEmtyOperations();
    ASSERT_EQ(Undo->OperationsList.size(), 1U);
    // The same address as before: removing the empty steps on both sides leaves references to the
    // remaining one valid.
    EXPECT_EQ(Undo->Current(), &Kept);
    EXPECT_EQ(TempFiles().size(), 1);
    // Freeing the stack isn't undoing: the copy is deleted, not moved back, and A stays gone.
    Undo.reset();
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(A));
}
