// The file store: a folder into the table `Storage` and back.
#include "DBTestServer.h"

#include "common/TestUtil.h"
#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

using dbtest::TServerTest;

namespace {

// At(2, 9) is 2 May 2023, 09:30:15. Whole seconds matter: a `datetime` column without a precision
// keeps no fractions, so the times come back equal.
TDateTime At(int Day, int Hour)
{
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(TryEncodeDate(2023, 5, Day, date));
    EXPECT_TRUE(TryEncodeTime(Hour, 30, 15, 0, time));
    return date + time;
}

// Every file under Folder, relative to it, sorted.
QStringList FilesUnder(const QString &Folder)
{
    QStringList files;
    // Hidden files are included so that an unexpected one shows too. The iterator promises no
    // order, hence the sort.
    for (QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        files << QDir(Folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Fixture with a source folder, a target folder and a `Storage` table. Store is the connection
// under test, while rows are prepared and checked through the fixture's own helpers, so a fault in
// Store cannot hide itself.
class Storage : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The table has no key, so a row stored twice appears as a repeated name in StoredNames.
        Exec("CREATE TABLE `Storage` (`Alias` varchar(64), `Name` varchar(255), "
             "`Data` longtext, `Modified` datetime)");
        ASSERT_TRUE(Source.isValid() && Target.isValid());
        // The target is a folder inside a parent that nothing else writes to,
        // so that a file written outside it shows.
        TargetFolder = Target.filePath("folder");
        ASSERT_TRUE(QDir().mkpath(TargetFolder));
        Store = NewConnection();
        Store->Connect(DBName);
    }

    void WriteSource(const QString &Name, const QString &Text, TDateTime Modified)
    {
        const QString path = Source.filePath(Name);
        ASSERT_TRUE(SaveTextFile(path, Text));
        // Set after saving, since writing the file gives it the current time.
        TFileUtil::SetLastWriteTime(path, Modified);
    }

    void InsertRow(const QString &Name, const QString &Data)
    {
        Admin.Query().SetSQL("INSERT INTO `Storage` VALUES (:Alias, :Name, :Data, :Modified)");
        // Binding the values through Fill keeps backslashes in names as they are, with no escaping
        // in SQL text.
        TDBFile file{"Reports", Name, Data, At(1, 10)};
        file.Fill(Admin.Query());
        Admin.Query().Execute();
    }

    QStringList StoredNames()
    {
        QStringList names;
        Admin.ExecuteQuery("SELECT `Name` FROM `Storage` ORDER BY `Name`", QString());
        for (; !Admin.Query().Eof(); Admin.Query().Next())
            names << Admin.Query().Fields(0).AsString();
        return names;
    }

    QTemporaryDir Source, Target;
    QString TargetFolder;
    std::unique_ptr<TDBConnection> Store;
};

// Follows one pair of files through storing, restoring and both again, with and without
// overwriting. The steps build on each other, so their order matters.
TEST_F(Storage, AFolderGoesIntoTheTableAndBackWithNamesTextsAndTimes)
{
    WriteSource("Отчёт.ini", "Привет\r\nмир", At(2, 9));
    WriteSource("sub/Second.txt", "two", At(3, 11));
    WriteSource("skip.dat", "not matched", At(3, 11));
    Store->FolderToStorage("Reports", Source.path(), true, "*.ini;*.txt", false);
    // The mask leaves skip.dat out, and paths are stored with backslashes whatever the platform
    // uses.
    EXPECT_EQ(StoredNames(), QStringList({"sub\\Second.txt", "Отчёт.ini"}));

    Store->StorageToFolder("Reports", TargetFolder, false);
    EXPECT_EQ(FilesUnder(TargetFolder), QStringList({"sub/Second.txt", "Отчёт.ini"}));
    const QString report = TargetFolder + "/Отчёт.ini";
    // Raw bytes are compared, because loading the file as text would hide the encoding. The last
    // line gains a line end that the source text did not have.
    EXPECT_EQ(testutil::ReadBytes(report), EncodeText("Привет\r\nмир\r\n", TTextEncoding::ANSI));
    EXPECT_DOUBLE_EQ(TFileUtil::GetLastWriteTime(report), At(2, 9));
    EXPECT_EQ(LoadTextFile(TargetFolder + "/sub/Second.txt"), "two\r\n");

    // Without overwriting, a file at least as new as its row stays.
    ASSERT_TRUE(SaveTextFile(report, "edited here"));
    // The edited file carries the current time, which is later than its row's 2 May 2023, so it
    // survives this call but not the overwriting one below.
    Store->StorageToFolder("Reports", TargetFolder, false);
    EXPECT_EQ(LoadTextFile(report), "edited here\r\n");
    Store->StorageToFolder("Reports", TargetFolder, true);
    EXPECT_EQ(LoadTextFile(report), "Привет\r\nмир\r\n");

    // Storing again replaces rows of files at least as new, keeps rows that are newer.
    Exec("UPDATE `Storage` SET `Data` = 'newer', `Modified` = '2030-01-01' WHERE `Name` LIKE "
         "'sub%'");
    // This file (4 May) is newer than its row (2 May) and replaces it. The other file (3 May) is
    // older than its row, now dated 2030, so that row stays.
    WriteSource("Отчёт.ini", "changed", At(4, 9));
    Store->FolderToStorage("Reports", Source.path(), true, "*.ini;*.txt", false);
    // Still two names: the changed row was replaced and not added a second time.
    EXPECT_EQ(StoredNames(), QStringList({"sub\\Second.txt", "Отчёт.ini"}));
    EXPECT_EQ(Scalar("SELECT `Data` FROM `Storage` WHERE `Name` LIKE 'sub%'").toString(), "newer");
    EXPECT_EQ(Scalar("SELECT `Data` FROM `Storage` WHERE `Name` LIKE 'О%'").toString(),
              "changed\r\n");

    // Overwriting all replaces the alias's rows by the folder's files.
    Store->FolderToStorage("Reports", Source.path(), false, "*.ini", true);
    // The mask is now *.ini, so the row under sub goes although it is dated 2030.
    EXPECT_EQ(StoredNames(), QStringList({"Отчёт.ini"}));
}

TEST_F(Storage, RowsNamingPlacesOutsideTheFolderAreRefused)
{
    const QString outside = Target.filePath("outside.ini");
    // Parent steps with either slash, an absolute path, a rooted path, a drive path and an empty
    // name. In the third, "sub" goes one level down and the two ".." go two up, which ends beside
    // the target folder.
    const QStringList refused = {"..\\outside.ini",
                                 "../outside.ini",
                                 "sub\\..\\..\\outside.ini",
                                 outside,
                                 "\\outside.ini",
                                 "C:\\outside.ini",
                                 ""};
    for (const QString &name : refused)
        InsertRow(name, "evil");
    // A good row among the refused ones shows that a refusal does not stop the rest. The row with
    // empty data gives no file.
    InsertRow("sub\\inside.ini", "good");
    InsertRow("empty.ini", "");

    Store->StorageToFolder("Reports", TargetFolder, true);
    EXPECT_EQ(FilesUnder(TargetFolder), QStringList({"sub/inside.ini"}));
    // Listing the parent as well catches a file written beside the folder, which the check above
    // cannot see.
    EXPECT_EQ(FilesUnder(Target.path()), QStringList({"folder/sub/inside.ini"}));
}

TEST_F(Storage, WithoutTheTableNothingHappens)
{
    Exec("DROP TABLE `Storage`");
    WriteSource("a.ini", "a", At(2, 9));
    // A connection opened after the table is gone, unlike Store, which was connected while it
    // still existed.
    auto c = NewConnection();
    c->Connect(DBName);
    // A matching file and full overwriting give the call something to do, so it is the missing
    // table that stops it. Neither call may throw.
    c->FolderToStorage("Reports", Source.path(), true, "*.ini", true);
    c->StorageToFolder("Reports", TargetFolder, true);
    EXPECT_TRUE(FilesUnder(TargetFolder).isEmpty());
}

TEST_F(Storage, ARowWithoutATimeIsWrittenWhenItsFileIsMissing)
{
    Exec("INSERT INTO `Storage` VALUES ('Reports', 'no-time.ini', 'text', NULL)");
    // A NULL time leaves nothing to compare, so the missing file alone decides that the row is
    // written, even without overwriting.
    Store->StorageToFolder("Reports", TargetFolder, false);
    EXPECT_EQ(LoadTextFile(TargetFolder + "/no-time.ini"), "text\r\n");
}
