/*
 * Packs and unpacks small file trees through TZipUtil with the installed 7z and compares the
 * results with what was written, by relative path and bytes. The tests built on ZipUtil work in a
 * temporary folder of their own and are skipped when no 7z is found. They pin two styles of
 * failure: a pack or unpack that goes wrong answers false, while a missing 7z or an entry that
 * leads out of the target throws EZipError. The listing test at the end needs no program, since it
 * hands text straight to the entry check.
 */
#include "core/File_Functions.h"
#include "core/Zip_Functions.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

// Every file below Folder by its relative path, with its bytes.
QMap<QString, QByteArray> Tree(const QString &Folder)
{
    QMap<QString, QByteArray> tree;
    // Hidden files must be asked for, or .hidden would be missing from both sides of a comparison.
    // Folders are not listed, so an empty one goes unnoticed.
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(Folder).relativeFilePath(path), ReadBytes(path));
    }
    return tree;
}

class ZipUtil : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With false a missing program is reported by an empty path. A skip in SetUp also keeps
        // the test body from running.
        if (TZipUtil::GetZipExePath(false).isEmpty())
            GTEST_SKIP() << "7z is not installed";
    }
    QString Root() const { return FDir.path() + u'/'; }

    // A small tree with Cyrillic names, a blank and a leading dash.
    QString MakeReports()
    {
        WriteBytes(Root() + "Data/Отчёты/Январь/файл 1.txt", "январь");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        WriteBytes(Root() + "Data/Отчёты/b.ini", QByteArray("\x00\x01\x02", 3));
        // On a command line a name with a leading dash can be mistaken for a switch.
        WriteBytes(Root() + "Data/Отчёты/-dash.txt", "dash");
        WriteBytes(Root() + "Data/Отчёты/.hidden", "h");
        return Root() + "Data/Отчёты/";
    }

private:
    QTemporaryDir FDir;
};

} // namespace

TEST_F(ZipUtil, CyrillicFolderPacksAndUnpacksIdentically)
{
    const QString reports = MakeReports();
    const QString zip = Root() + "Архив/отчёты.zip";
    // With true the entries start with the folder's own name, as in "Отчёты/b.ini", so the
    // unpacked tree equals Data and not Data/Отчёты.
    ASSERT_TRUE(TZipUtil::PackFolder(reports, zip, true));
    ASSERT_TRUE(TZipUtil::UnpackFiles(Root() + "out", zip, "*", true));
    const auto packed = Tree(Root() + "Data");
    // Without the count, two empty trees would pass as identical.
    EXPECT_EQ(packed.size(), 4);
    EXPECT_EQ(Tree(Root() + "out"), packed);
    // Nothing is left beside the archive.
    EXPECT_EQ(QDir(Root() + "Архив").entryList(QDir::Files | QDir::Hidden),
              QStringList{"отчёты.zip"});
}

TEST_F(ZipUtil, PathsRelativeToTheFolderItself)
{
    const QString reports = MakeReports();
    // With false the entries start below the folder. The mask also reaches into subfolders: it
    // finds "Январь/файл 1.txt" and leaves out b.ini and .hidden.
    ASSERT_TRUE(TZipUtil::PackFolder(reports, Root() + "r.7z", false, "*.txt"));
    ASSERT_TRUE(TZipUtil::UnpackFiles(Root() + "out", Root() + "r.7z", "*", true));
    EXPECT_EQ(Tree(Root() + "out").keys(), (QStringList{"-dash.txt", "Январь/файл 1.txt"}));
    // A last argument of false drops the folders stored in the archive.
    ASSERT_TRUE(TZipUtil::UnpackFiles(Root() + "flat", Root() + "r.7z", "*.txt", false));
    EXPECT_EQ(Tree(Root() + "flat").keys(), (QStringList{"-dash.txt", "файл 1.txt"}));
}

TEST_F(ZipUtil, AppendAddsAndReplaceStartsAfresh)
{
    WriteBytes(Root() + "a.txt", "a");
    WriteBytes(Root() + "b.txt", "b");
    const QString zip = Root() + "x.zip";
    ASSERT_TRUE(TZipUtil::PackFile("", Root() + "a.txt", zip));
    ASSERT_TRUE(TZipUtil::PackFile(Root(), Root() + "b.txt", zip, true));
    ASSERT_TRUE(TZipUtil::UnpackFiles(Root() + "both", zip, "*", true));
    EXPECT_EQ(Tree(Root() + "both").keys(), (QStringList{"a.txt", "b.txt"}));

    // Without the append flag a.txt is gone from the archive. The missing file is passed over and
    // the call still succeeds.
    ASSERT_TRUE(TZipUtil::PackFiles(Root(), {Root() + "b.txt", Root() + "missing.txt"}, zip));
    ASSERT_TRUE(TZipUtil::UnpackFiles(Root() + "one", zip, "*", true));
    EXPECT_EQ(Tree(Root() + "one").keys(), QStringList{"b.txt"});
}

TEST_F(ZipUtil, UnpackFolderTakesOneArchiveFolder)
{
    WriteBytes(Root() + "cfg/Ini/a.ini", "a");
    WriteBytes(Root() + "cfg/Reports/Ini/b.ini", "b");
    WriteBytes(Root() + "cfg/Reports/r.fr3", "r");
    ASSERT_TRUE(TZipUtil::PackFolder(Root() + "cfg", Root() + "cfg.zip", false));
    // The folder is matched from the archive's root, so Reports/Ini/b.ini stays out.
    ASSERT_TRUE(TZipUtil::UnpackFolder(Root() + "out", Root() + "cfg.zip", "Ini"));
    EXPECT_EQ(Tree(Root() + "out").keys(), QStringList{"Ini/a.ini"});
}

TEST_F(ZipUtil, FailuresAnswerFalseAndKeepTheOldArchive)
{
    WriteBytes(Root() + "broken.zip", "this is no archive");
    EXPECT_FALSE(TZipUtil::UnpackFiles(Root() + "out", Root() + "broken.zip", "*", true));
    EXPECT_FALSE(TZipUtil::UnpackFiles(Root() + "out", Root() + "missing.zip", "*", true));

    WriteBytes(Root() + "a.txt", "a");
    EXPECT_FALSE(TZipUtil::PackFile(Root(), Root() + "a.txt", Root() + "broken.zip", true));
    EXPECT_EQ(ReadBytes(Root() + "broken.zip"), "this is no archive");

    // A 7-Zip that fails leaves the existing archive as it was.
    ASSERT_TRUE(TZipUtil::PackFile(Root(), Root() + "a.txt", Root() + "good.zip"));
    const QByteArray good = ReadBytes(Root() + "good.zip");
    WriteBytes(Root() + "bin/7z", "#!/bin/sh\necho broken >&2\nexit 2\n");
    QFile::setPermissions(Root() + "bin/7z", QFile::ReadOwner | QFile::ExeOwner);
    const testutil::ScopedEnv path("PATH", (Root() + "bin").toUtf8());
    EXPECT_FALSE(TZipUtil::PackFile(Root(), Root() + "a.txt", Root() + "good.zip"));
    EXPECT_EQ(ReadBytes(Root() + "good.zip"), good);
    EXPECT_EQ(QDir(Root()).entryList({"*.zip"}, QDir::Files | QDir::Hidden),
              (QStringList{"broken.zip", "good.zip"}));
}

TEST_F(ZipUtil, MissingSevenZipRaises)
{
    const testutil::ScopedEnv path("PATH", Root().toUtf8());
    EXPECT_TRUE(TZipUtil::GetZipExePath(false).isEmpty());
    try {
        // The exception comes even with nothing to pack.
        TZipUtil::PackFiles(Root(), {}, Root() + "x.zip");
        FAIL() << "no exception";
    } catch (const EZipError &e) {
        EXPECT_EQ(e.Message(), "7z not found!");
    }
    // The archive does not exist either, but the missing program decides: an exception and not
    // false.
    EXPECT_THROW(TZipUtil::UnpackFolder(Root() + "out", Root() + "x.zip", "Ini"), EZipError);
}

TEST_F(ZipUtil, ArchivesThatWriteOutsideTheTargetAreRefused)
{
    for (const char *fixture : {"parent-entry.zip", "absolute-entry.zip", "link-entry.zip"}) {
        // The target lies one level below box, so an entry that climbs to the parent folder would
        // still show up in the tree of box.
        const QString target = Root() + "box/target";
        QDir(Root()).mkpath("box/target");
        EXPECT_THROW(
            TZipUtil::UnpackFiles(target, testutil::Fixture("archives/") + fixture, "*", true),
            EZipError)
            << fixture;
        EXPECT_TRUE(Tree(Root() + "box").isEmpty()) << fixture;
    }
    // The tree of box cannot show a file written under an absolute path, so that one is looked for
    // directly.
    EXPECT_FALSE(QFile::exists("/tmp/tallyvox-evil.txt"));
}

TEST(ZipListing, UnsafeEntries)
{
    const QString header = "--\nPath = a.tar\nType = tar\n\n----------\n";
    // The second text is the path of the offending entry, or empty if there is none. An empty link
    // field does not make a link, and ".." counts only as a whole path part: "a..b/c.." passes,
    // "ok\..\..\x" does not.
    const std::pair<const char *, const char *> cases[] = {
        {"Path = ok/a.txt\nMode = -rw-r--r--\nSymbolic Link = \nHard Link = \n", ""},
        {"Path = e\nMode = lrwxrwxrwx\nSymbolic Link = /etc\n", "e"},
        {"Path = f\nMode = -rw-r--r--\nHard Link = /etc/passwd\n", "f"},
        {"Path = x\nAttributes = A lrwxrwxrwx\n", "x"},
        {"Path = ok\nAttributes = D drwxr-xr-x\n\nPath = ok\\..\\..\\x\n", "ok\\..\\..\\x"},
        {"Path = C:\\x.txt\n", "C:\\x.txt"},
        {"Path = a..b/c..\n", ""},
    };
    for (const auto &[entries, unsafe] : cases)
        EXPECT_EQ(TZipUtil::UnsafeEntry(header + entries), unsafe) << entries;
}
