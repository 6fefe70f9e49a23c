/*
 * Drives the file-changing side of TFileUtil against a real temporary directory: creating,
 * copying, moving, deleting, trashing, writing and setting attributes. A test builds a small tree
 * with Touch, calls the operation, then inspects the disk through Exists or ReadBytes, so the
 * result is judged by what is left behind as well as by the return value. GoogleTest builds a new
 * fixture per test, so trees are not shared between tests, but the steps inside one test build on
 * each other and their order matters. Some tests also change process-wide state such as HOME, PATH
 * or the current directory.
 */
#include "core/File_Functions.h"
#include "core/FormatSettings.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

class FileChanges : public ::testing::Test
{
protected:
    // The trailing slash lets callers append a relative name directly, and it is also the form
    // that the folder results below are compared with.
    QString Root() const { return FDir.path() + u'/'; }
    // Returns the absolute path of the written file. Callers pass nested names such as
    // "Data/Sub/a.txt" without creating the folders first, so WriteBytes has to make missing
    // parents. The default content "x" is what later checks compare with.
    QString Touch(const QString &Relative, const QByteArray &Bytes = "x")
    {
        WriteBytes(Root() + Relative, Bytes);
        return Root() + Relative;
    }
    // QFileInfo::exists follows symbolic links, so a link whose target is gone counts as missing.
    bool Exists(const QString &Relative) const { return QFileInfo::exists(Root() + Relative); }

private:
    QTemporaryDir FDir;
};

} // namespace

TEST_F(FileChanges, CreateFolderAnswersWhetherThePathIsAFolderNow)
{
    // Without a trailing slash the last part is taken as a file name: only New is created, and the
    // answer is false because New/file.txt is not a folder. The closing backslash in the next case
    // makes Sub part of the folder path.
    EXPECT_FALSE(TFileUtil::CreateFolder(Root() + "New/file.txt"));
    EXPECT_TRUE(Exists("New"));
    EXPECT_FALSE(Exists("New/file.txt"));
    EXPECT_TRUE(TFileUtil::CreateFolder(Root() + "New2\\Sub\\"));
    EXPECT_TRUE(Exists("New2/Sub"));
    // A bare name has no folder part, so there is nothing to create and the answer is true. The
    // next check makes sure no folder of that name appeared in the current directory.
    EXPECT_TRUE(TFileUtil::CreateFolder("file.txt"));
    EXPECT_FALSE(QFileInfo::exists("file.txt"));
    // A drive path names no folder of this machine.
    EXPECT_FALSE(TFileUtil::CreateFolder("C:\\New\\"));
    EXPECT_FALSE(QFileInfo::exists("C:"));
}

TEST_F(FileChanges, DrivePathsNeverExistHere)
{
    // "C:" is a legal folder name on a Unix file system. Building it for real and then making
    // Root() the current directory means that a drive path mistaken for a relative one would find
    // x.txt and fail the test.
    QDir(Root()).mkpath("C:/Data");
    Touch("C:/Data/x.txt");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Root()));
    EXPECT_FALSE(TFileUtil::FileExists("C:\\Data\\x.txt"));
    EXPECT_FALSE(TFileUtil::FolderExists("C:/Data/"));
    EXPECT_FALSE(TFileUtil::FileExists("\\\\srv\\share\\x.txt"));
    // Below a native absolute path the same "C:" is an ordinary folder, and backslashes are still
    // accepted as separators.
    EXPECT_TRUE(TFileUtil::FileExists(Root() + "C:\\Data\\x.txt"));
    // A missing file must have no attribute at all. A plain "not writable" test, for instance,
    // would report it as read-only.
    for (auto attr : {TAttrOption::ffReadOnly, TAttrOption::ffHidden, TAttrOption::ffSystem,
                      TAttrOption::ffVolumeID, TAttrOption::ffDirectory, TAttrOption::ffArchive})
        EXPECT_FALSE(TFileUtil::HasAttribute(Root() + "missing.txt", attr));
    // The current directory belongs to the whole process, so it is put back before the fixture
    // removes the temporary folder.
    QDir::setCurrent(current);
}

TEST_F(FileChanges, FreeNames)
{
    Touch("t/a.txt");
    Touch("t/a[2].txt");
    QDir(Root()).mkpath("t/Backup");
    // The counter in the requested name is dropped first: a[3].txt becomes a.txt, which exists, so
    // numbering starts at 1 and a[1].txt is free. The answer is a[1].txt even though a[3].txt was
    // free too.
    EXPECT_EQ(TFileUtil::GetNonExistingFileName(Root() + "t/a[3].txt"), Root() + "t/a[1].txt");
    EXPECT_EQ(TFileUtil::GetNonExistingFileName(Root() + "t/report.txt"), Root() + "t/report.txt");
    // Folders get their counter after a space, files without one. The result ends in a slash even
    // when the input, as in the next case, does not.
    EXPECT_EQ(TFileUtil::GetNonExistingFolder(Root() + "t/Backup/"), Root() + "t/Backup [1]/");
    EXPECT_EQ(TFileUtil::GetNonExistingFolder(Root() + "t/Other"), Root() + "t/Other/");
    // Climbs until a folder exists: z, y and x are missing, so t is the answer.
    EXPECT_EQ(TFileUtil::GetExistingFolder(Root() + "t/x/y/z/"), Root() + "t/");

    const QString temp = TFileUtil::GetTempFile(Root(), "7z", 10);
    // The length 10 counts only the characters after the prefix: one letter from A to X, then nine
    // letters or digits.
    EXPECT_TRUE(QRegularExpression("^7z[A-X][A-X0-9]{9}\\.tmp$")
                    .match(TFileUtil::GetFileName(temp))
                    .hasMatch())
        << temp.toStdString();
    EXPECT_EQ(TFileUtil::GetFolder(temp), Root());
}

TEST_F(FileChanges, CopyAndMoveFiles)
{
    const QString source = Touch("src/a.txt", "new");
    Touch("dst/a.txt", "old");
    // Replaces an existing target, which plain QFile::copy refuses to do, and carries the
    // modification time over to the copy.
    EXPECT_TRUE(TFileUtil::CopyFile(source, Root() + "dst/a.txt"));
    EXPECT_EQ(ReadBytes(Root() + "dst/a.txt"), "new");
    EXPECT_EQ(QFileInfo(source).lastModified(), QFileInfo(Root() + "dst/a.txt").lastModified());
    EXPECT_TRUE(TFileUtil::CopyFile(source, Root() + "deep/er/b.txt"));
    EXPECT_EQ(ReadBytes(Root() + "deep/er/b.txt"), "new");
    EXPECT_FALSE(TFileUtil::CopyFile(Root() + "src/missing.txt", Root() + "dst/m.txt"));

    // The same file under another text is never deleted as "the destination".
    EXPECT_FALSE(TFileUtil::CopyFile(source, Root() + "src/./a.txt"));
    EXPECT_FALSE(TFileUtil::MoveFile(source, Root() + "dst/../src/a.txt"));
    EXPECT_EQ(ReadBytes(source), "new");

    EXPECT_TRUE(TFileUtil::MoveFile(source, Root() + "dst/a.txt"));
    EXPECT_FALSE(Exists("src/a.txt"));
    EXPECT_EQ(ReadBytes(Root() + "dst/a.txt"), "new");
}

TEST_F(FileChanges, DeleteFolderLeavingItEmpty)
{
    Touch("Data/Sub/a.txt");
    Touch("Data/b.txt");
    // The third argument chooses the trash and the fourth keeps the emptied folder itself, so Data
    // survives while Sub and both files go.
    EXPECT_TRUE(TFileUtil::DeleteFolder(Root() + "Data/", {}, false, true));
    EXPECT_TRUE(Exists("Data"));
    EXPECT_TRUE(TFileUtil::IsEmptyFolder(Root() + "Data"));
    Touch("Data/c.txt");
    EXPECT_TRUE(TFileUtil::DeleteFolder(Root() + "Data", {TFileFindOption::ffoThreaded}));
    EXPECT_FALSE(Exists("Data"));
    // A folder that does not exist also counts as empty, so a true answer is no proof that the
    // folder is there.
    EXPECT_TRUE(TFileUtil::IsEmptyFolder(Root() + "Data"));
}

// In both halves a link leads to the folder outside, whose files would be lost if the deletion
// walked through it. The link itself must still be removed as an entry, or victim could not
// disappear.
TEST_F(FileChanges, RecursiveDeletionNeverFollowsLinks)
{
    const QString outside = Touch("outside/keep.txt");
    Touch("victim/a.txt");
    ASSERT_TRUE(QFile::link(Root() + "outside", Root() + "victim/link"));
    EXPECT_TRUE(TFileUtil::DeleteFolder(Root() + "victim"));
    EXPECT_FALSE(Exists("victim"));
    EXPECT_EQ(ReadBytes(outside), "x");

    Touch("mask/a.tmp");
    ASSERT_TRUE(QFile::link(Root() + "outside", Root() + "mask/link"));
    // This name fits the mask on purpose: only the refusal to enter mask/link keeps it alive.
    Touch("outside/b.tmp");
    TFileUtil::DeleteFiles(Root() + "mask", "*.tmp",
                           {TFileFindOption::ffoRecurse, TFileFindOption::ffoThreaded});
    EXPECT_FALSE(Exists("mask/a.tmp"));
    EXPECT_TRUE(Exists("outside/b.tmp"));
}

TEST_F(FileChanges, RecursiveDeletionRefusesRootAndHome)
{
    const QString home = Root() + "base/home/user/";
    Touch("base/home/user/settings.ini");
    // HOME points into the temporary tree, so the protected folder and its parents can be built
    // and checked there.
    const testutil::ScopedEnv env("HOME", home.toUtf8());
    ASSERT_TRUE(QFile::link(Root() + "base/home", Root() + "homelink"));
    // Covers home itself, its parent, a text with "..", a path through a link and the root.
    // Comparing texts would miss the middle ones, so paths must be resolved first; parents count
    // because deleting them would take home along.
    for (const QString &folder : {home, Root() + "base/home", Root() + "base/home/user/../user",
                                  Root() + "homelink/user", QString("/")})
        EXPECT_FALSE(TFileUtil::DeleteFolder(folder)) << folder.toStdString();
    EXPECT_FALSE(TFileUtil::ShellDeleteFile(Root() + "base", false));
    EXPECT_FALSE(TFileUtil::ShellDeleteFile(QString(), false));
    EXPECT_TRUE(Exists("base/home/user/settings.ini"));
    // A link to a protected folder is only a link: removing it is fine.
    EXPECT_TRUE(TFileUtil::ShellDeleteFile(Root() + "homelink", false));
    EXPECT_TRUE(Exists("base/home/user/settings.ini"));
}

TEST_F(FileChanges, RecycleBinIsTheTrash)
{
    // The desktop trash lives in Trash/files below XDG_DATA_HOME. Redirecting both variables puts
    // it inside the temporary tree, where the test can read it, and keeps it on the same file
    // system as the deleted files.
    const testutil::ScopedEnv home("HOME", Root().toUtf8());
    const testutil::ScopedEnv data("XDG_DATA_HOME", (Root() + "xdg").toUtf8());
    QDir(Root()).mkpath("xdg");
    const QString file = Touch("doomed.txt", "content");
    EXPECT_TRUE(TFileUtil::DeleteFile(file, true));
    EXPECT_FALSE(Exists("doomed.txt"));
    EXPECT_EQ(ReadBytes(Root() + "xdg/Trash/files/doomed.txt"), "content");
    Touch("folder/x.txt");
    EXPECT_TRUE(TFileUtil::DeleteFolder(Root() + "folder", {}, true));
    EXPECT_TRUE(QFileInfo::exists(Root() + "xdg/Trash/files/folder/x.txt"));
}

TEST_F(FileChanges, DeleteEmptyFoldersBottomUp)
{
    QDir(Root()).mkpath("Dir/a/b/c");
    Touch("Dir/d/file.txt");
    QDir(Root()).mkpath("Dir/E");
    // Needs to work from the deepest level up: removing c empties b, and removing b empties a.
    // Folder d holds a file, so d and Dir stay.
    TFileUtil::DeleteEmptyFolders(Root() + "Dir", {TFileFindOption::ffoRecurse});
    EXPECT_TRUE(Exists("Dir"));
    EXPECT_FALSE(Exists("Dir/a"));
    EXPECT_FALSE(Exists("Dir/E"));
    EXPECT_TRUE(Exists("Dir/d/file.txt"));
}

TEST_F(FileChanges, CopyAndMoveFolders)
{
    Touch("from/Отчёты/a.fr3", "a");
    Touch("from/b.ini", "b");
    Touch("to/stale.txt");
    // The last argument clears the target first, which is why stale.txt is gone afterwards.
    TFileUtil::CopyFolder(Root() + "from", Root() + "to", true);
    EXPECT_FALSE(Exists("to/stale.txt"));
    EXPECT_EQ(ReadBytes(Root() + "to/Отчёты/a.fr3"), "a");
    EXPECT_EQ(ReadBytes(Root() + "to/b.ini"), "b");

    // Caught by hand because EXPECT_THROW cannot check the message text.
    try {
        TFileUtil::CopyFolder(Root() + "none", Root() + "to");
        FAIL() << "no exception";
    } catch (const EFileError &e) {
        EXPECT_EQ(e.Message(), "CopyFolder: Source folder doesn't exist. \"" + Root() + "none\"");
    }
    // Copying a folder into its own subfolder would keep feeding the copy its own output, so it is
    // refused.
    EXPECT_THROW(TFileUtil::CopyFolder(Root() + "from", Root() + "from/inner"), EFileError);

    EXPECT_TRUE(TFileUtil::MoveFolder(Root() + "from", Root() + "to"));
    EXPECT_FALSE(Exists("from"));
    EXPECT_EQ(ReadBytes(Root() + "to/Отчёты/a.fr3"), "a");
}

TEST_F(FileChanges, FolderQueries)
{
    QDir(Root()).mkpath("q/empty");
    Touch("q/f/a.bin", QByteArray(300, 'a'));
    Touch("q/f/s/b.bin", QByteArray(700, 'b'));
    EXPECT_TRUE(TFileUtil::IsEmptyFolder(Root() + "q/empty"));
    EXPECT_FALSE(TFileUtil::IsEmptyFolder(Root() + "q"));
    EXPECT_TRUE(TFileUtil::HasFolders(Root() + "q"));
    // Looks at the direct level only: q contains just the folders empty and f. The size below does
    // include subfolders, 300 + 700 = 1000.
    EXPECT_FALSE(TFileUtil::HasFiles(Root() + "q"));
    EXPECT_EQ(TFileUtil::GetFolderSize(Root() + "q"), 1000);
    EXPECT_TRUE(TFileUtil::IsFolderWritable(Root() + "q"));
    EXPECT_FALSE(TFileUtil::IsFolderWritable(Root() + "none"));
    // The path need not exist; the space is still answered for the volume it would be on.
    EXPECT_GT(TFileUtil::GetFreeSpace(Root() + "q/none/deeper.txt"), 0);
}

TEST_F(FileChanges, WritingAndReadingBytes)
{
    TFileUtil::WriteString(Root() + "w/s.txt", QString::fromUtf8("Яa"));
    // Text is stored as UTF-16 little endian without a byte order mark: U+042F gives 2F 04 and "a"
    // gives 61 00. The explicit length is needed because the literal contains a zero byte.
    // Appending "b" adds two bytes, making 6.
    EXPECT_EQ(ReadBytes(Root() + "w/s.txt"), QByteArray("\x2F\x04\x61\x00", 4));
    TFileUtil::WriteString(Root() + "w/s.txt", "b", true);
    EXPECT_EQ(ReadBytes(Root() + "w/s.txt").size(), 6);

    const QByteArray bytes("\x00\x01\xFF zz", 6);
    TFileUtil::SaveBufferToFile(Root() + "w/b.bin", bytes);
    EXPECT_EQ(TFileUtil::LoadBufferFromFile(Root() + "w/b.bin"), bytes);
    EXPECT_THROW(TFileUtil::LoadBufferFromFile(Root() + "w/missing.bin"), EFileError);

    QByteArray big(100000, 'q');
    QBuffer stream(&big);
    stream.open(QIODevice::ReadOnly);
    // Copying starts at the stream's current position, so 100000 - 10 = 99990 bytes arrive.
    stream.seek(10);
    TFileUtil::StreamToFile(stream, Root() + "w/stream.bin");
    EXPECT_EQ(ReadBytes(Root() + "w/stream.bin").size(), 99990);

    EXPECT_EQ(TFileUtil::Base64Decode(TFileUtil::Base64Encode(bytes)), bytes);
}

TEST_F(FileChanges, FileTimesAndAttributes)
{
    const QString file = Touch("t.txt");
    TDateTime when = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 1, 2, when));
    // A TDateTime counts days, so 03:04:05 is added as 11045 / 86400 of a day. The comparison
    // below allows one millisecond for rounding.
    when += (3 * 3600 + 4 * 60 + 5) / 86400.0;
    TFileUtil::SetLastWriteTime(file, when);
    EXPECT_NEAR(TFileUtil::GetLastWriteTime(file), when, 1.0 / 86400000);
    EXPECT_EQ(TFileUtil::GetLastWriteTime(""), 0);
    EXPECT_EQ(TFileUtil::GetCreationTime(Root() + "missing"), 0);

    EXPECT_TRUE(TFileUtil::SetAttributes(file, {TAttrOption::ffReadOnly}));
    EXPECT_TRUE(TFileUtil::HasAttribute(file, TAttrOption::ffReadOnly));
    EXPECT_TRUE(TFileUtil::SetAttributes(file, {}));
    EXPECT_FALSE(TFileUtil::HasAttribute(file, TAttrOption::ffReadOnly));
    // The hidden attribute follows from the leading dot of the name.
    EXPECT_TRUE(TFileUtil::HasAttribute(Touch(".hidden"), TAttrOption::ffHidden));
    EXPECT_TRUE(TFileUtil::HasAttribute(Root(), TAttrOption::ffDirectory));
}

TEST_F(FileChanges, SearchFileLooksOnThePath)
{
    Touch("bin1/other");
    Touch("bin2/tool");
    // The tool lies only in the second folder, so the search has to go on past bin1. A name that
    // is not found comes back unchanged, which is why SearchFileExists is needed to tell the two
    // apart.
    const testutil::ScopedEnv path("PATH", (Root() + "bin1:" + Root() + "bin2").toUtf8());
    EXPECT_EQ(TFileUtil::SearchFile("tool"), Root() + "bin2/tool");
    EXPECT_EQ(TFileUtil::SearchFile("absent"), "absent");
    EXPECT_FALSE(TFileUtil::SearchFileExists("absent"));
}
