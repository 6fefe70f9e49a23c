// The writing operations of the media-database connection on the test
// server: rows, value tables, linked rows, files with their fades, group
// edits, deletions, partitions and users.
#include "DBTestServer.h"

#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_Fade.h"
#include "database/Class_Basoran_File_Group.h"
#include "database/Class_Basoran_Types.h"

#include <gtest/gtest.h>

using dbtest::TServerTest;

namespace {

// Holds a null pointer, which QVariant reports as null. Assigned to a key, it makes the row look
// unstored, so that saving goes by the name instead.
const QVariant Null = QVariant::fromValue(nullptr);

} // namespace

// Gives each test a media database of its own under a unique name. The tests write through the
// connection and then read the tables with plain SQL, so a wrong row cannot be hidden by what the
// connection keeps in memory.
class BasoranStoreOnServer : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        // The refusals of the archive are compared word for word with English texts further down.
        UseEnglish();
        Name = dbtest::UniqueName("store");
        // Registered before the schema is created, so that the name is already known if creating
        // it fails half way.
        Track(Name);
        Basoran.DBLogin = dbtest::RootLogin();
        Basoran.CreateSchema(nullptr, Name);
        // A new database holds a single partition, so the smallest key is its key. The other
        // partitions of the tests are placed below it.
        Primary = Value("SELECT MIN(`Partition_Id`) FROM `$db`.`Partition`").toInt();
    }

    // A query on the media database as root.
    QVariant Value(const QString &Sql) { return Scalar(QString(Sql).replace("$db", Name)); }
    // Without a condition, "WHERE 1" counts the whole table. Both texts go into one call of arg,
    // which fills them in at once; a place marker inside the condition is then left alone, which
    // chained calls would replace.
    int Count(const QString &Table, const QString &Where = "1")
    {
        return Value(QString("SELECT COUNT(*) FROM `$db`.`%1` WHERE %2").arg(Table, Where)).toInt();
    }
    void Run(const QString &Sql) { Exec(QString(Sql).replace("$db", Name)); }

    // A stored file row in the partition (none: the archive).
    int StoreFile(const QString &Folder, const QString &FileName, const QVariant &Partition,
                  bool PersonalFade = false)
    {
        TBasoranFile Row;
        Row.Folder = Folder;
        Row.Name = FileName;
        Row.Title = FileName;
        Row.Partition.DBID = Partition;
        // With the flag set and the name "*", saving stores a fade row that belongs to this file
        // alone. Without it the file is stored with no fade named.
        if (PersonalFade) {
            Row.BasoranFade.Name = "*";
            Row.BasoranFade.Fade.IsPersonal = true;
        }
        Basoran.SaveBasoranFile(Row);
        // Saving writes the new key back into the row, which is the sole way the tests learn it.
        return Row.DBID.AsInteger();
    }
    // Stores a partition directly, without searching for an equal folder first. Lists loaded
    // before the call do not contain it, so the tests load theirs after the last partition is
    // stored.
    int StorePartition(const QString &PartName, const QVariant &Parent, const QString &Folder)
    {
        TBasoranPartition Row;
        Row.Name = PartName;
        Row.ParentID = Parent;
        Row.Folder = Folder;
        Basoran.SaveBasoranData(Row);
        return Row.DBID.AsInteger();
    }
    QString FileFolder(int Key)
    {
        return Value(QString("SELECT `File_Path` FROM `$db`.`File` WHERE `File_Id` = %1").arg(Key))
            .toString();
    }
    // Returned as a variant because a file in the archive has a null partition, which toInt would
    // turn into 0.
    QVariant FilePartition(int Key)
    {
        return Value(
            QString("SELECT `Partition_Id` FROM `$db`.`File` WHERE `File_Id` = %1").arg(Key));
    }

    TBasoranConnection Basoran;
    QString Name;
    // The partition a new database starts with.
    int Primary = 0;
};

// The key decides between the two statements: null inserts and fills the key, a set key updates
// that row. Saving the same object twice therefore leaves one artist.
TEST_F(BasoranStoreOnServer, ARowIsInsertedOnceAndThenUpdated)
{
    TBasoranArtist Artist;
    Artist.Name = "First";
    Basoran.SaveBasoranData(Artist);
    ASSERT_TRUE(Artist.DBID.IsNotNull());
    const int Key = Artist.DBID.AsInteger();
    EXPECT_EQ(Value("SELECT MAX(`Artist_Id`) FROM `$db`.`Artist`").toInt(), Key);

    Artist.Name = "Renamed";
    Basoran.SaveBasoranData(Artist);
    EXPECT_EQ(Artist.DBID.AsInteger(), Key);
    EXPECT_EQ(Count("Artist"), 1);
    EXPECT_EQ(Value("SELECT `Artist_Name` FROM `$db`.`Artist`").toString(), "Renamed");
}

TEST_F(BasoranStoreOnServer, StoringARowOfAValueTableRenumbersTheList)
{
    // The values 10, 20 and 35 have gaps on purpose: after the save they must be 0, 1 and 2, which
    // no row had before.
    Run("INSERT INTO `$db`.`Mood` (`Mood_Name`, `Mood_Value`) VALUES ('calm', 10), "
        "('warm', 20), ('wild', 35)");
    TBasoranMoodList Moods;
    Basoran.LoadBasoranDataList(Moods);
    ASSERT_EQ(Moods.Count(), 3);
    Moods.Items(1)->Name = "hot";
    // One row is saved, yet the whole list is renumbered, so the row has to reach the list that
    // holds it. Saving a row of a value table can thus change rows the caller did not touch.
    Basoran.SaveBasoranData(*Moods.Items(1));
    for (const auto &[MoodName, Expected] :
         {std::pair{"calm", 0}, std::pair{"hot", 1}, std::pair{"wild", 2}})
        EXPECT_EQ(Value(QString("SELECT `Mood_Value` FROM `$db`.`Mood` WHERE `Mood_Name` = '%1'")
                            .arg(MoodName))
                      .toInt(),
                  Expected)
            << MoodName;
    // The neighbour's object in memory follows the table, from 35 to 2. With the old number it
    // would disagree with its stored row.
    EXPECT_EQ(Moods.Items(2)->Value.AsInteger(), 2);
    EXPECT_EQ(Count("Mood"), 3);
}

// The result tells whether a row was inserted, not whether a key was found: a known name gives
// false and still fills the key. A blank name also gives false, but leaves the key null.
TEST_F(BasoranStoreOnServer, UpdateIDReusesAStoredNameOrInsertsANewOne)
{
    TBasoranArtist Stored;
    Stored.Name = "Queen";
    Basoran.SaveBasoranData(Stored);

    TBasoranArtist Same;
    Same.Name = "Queen";
    EXPECT_FALSE(Basoran.UpdateID(Same));
    EXPECT_EQ(Same.DBID.AsInteger(), Stored.DBID.AsInteger());

    TBasoranArtist Fresh;
    // The apostrophe and the back-quotes would break a statement that had the name pasted into it.
    // The name has to arrive as a value, and the File table must still exist afterwards.
    Fresh.Name = "O'Brien; DROP TABLE `File`";
    EXPECT_TRUE(Basoran.UpdateID(Fresh));
    EXPECT_NE(Fresh.DBID.AsInteger(), Stored.DBID.AsInteger());
    EXPECT_EQ(Count("Artist"), 2);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '$db' "
                    "and table_name = 'File'")
                  .toInt(),
              1);

    TBasoranArtist Blank;
    // A name of blanks counts as no name, so no artist is stored and a file without an artist can
    // keep an empty link.
    Blank.Name = "  ";
    EXPECT_FALSE(Basoran.UpdateID(Blank));
    EXPECT_TRUE(Blank.DBID.IsNull());
    EXPECT_EQ(Count("Artist"), 2);
}

TEST_F(BasoranStoreOnServer, AFileStoresItsLinkedRowsByNameAndKeepsItsStoredCurve)
{
    TBasoranFile Row;
    Row.Folder = "D:\\Music\\";
    Row.Name = "a.mp3";
    Row.Artist.Name = "Queen";
    // A link two levels deep: the country must get its key before the artist is stored, and the
    // artist before the file.
    Row.Artist.Country.Name = "UK";
    Row.Album.Name = "Jazz";
    Row.Mood.Name = "calm";
    // A name without a personal flag is looked up among the stored fades, so the file gets the key
    // of the one that came with the database.
    Row.BasoranFade.Name = "Default";
    Basoran.SaveBasoranFile(Row);
    const int Key = Row.DBID.AsInteger();
    EXPECT_EQ(Count("Artist", "`Artist_Name` = 'Queen' and `Country_Id` is not null"), 1);
    EXPECT_EQ(Count("File", QString("`File_Id` = %1 and `Album_Id` is not null and `Mood_Id` is "
                                    "not null and `Fade_Id` = %2")
                                .arg(Key)
                                .arg(Value("SELECT MIN(`Fade_Id`) FROM `$db`.`Fade` WHERE "
                                           "`Fade_Name` = 'Default'")
                                         .toInt())),
              1);
    EXPECT_EQ(Count("Fade"), 1) << "the default fade was found, not stored again";

    // Written past the connection, so the curve exists in the table before the file is read.
    // Saving a changed title must then leave that column alone instead of overwriting it.
    Run(QString("UPDATE `$db`.`File` SET `Wave_Form` = 'curve' WHERE `File_Id` = %1").arg(Key));
    TBasoranFile Read;
    Basoran.FillFile(Key, Read);
    Read.Title = "New title";
    Basoran.SaveBasoranFile(Read);
    EXPECT_EQ(Value(QString("SELECT `Wave_Form` FROM `$db`.`File` WHERE `File_Id` = %1").arg(Key))
                  .toString(),
              "curve");
    EXPECT_EQ(Count("File", "`File_Title` = 'New title' and `Time_Change` is not null"), 1);
    // The second save goes by the keys and names that were read and must not store Queen again.
    EXPECT_EQ(Count("Artist"), 1);
}

// A personal fade belongs to one file, so it has to go when the file turns to a common one, or
// rows without a file would pile up. The common row is shared and must survive the change in both
// directions.
TEST_F(BasoranStoreOnServer, AFadeTurnedCommonLosesItsPersonalRow)
{
    const int Key = StoreFile("D:\\Music\\", "a.mp3", Primary, true);
    ASSERT_EQ(Count("Fade", "`Fade_Personal` = 1"), 1);
    const int Personal =
        Value("SELECT `Fade_Id` FROM `$db`.`Fade` WHERE `Fade_Personal` = 1").toInt();
    EXPECT_EQ(Count("File", QString("`Fade_Id` = %1").arg(Personal)), 1);

    TBasoranFile Read;
    Basoran.FillFile(Key, Read);
    ASSERT_TRUE(Read.BasoranFade.Fade.IsPersonal);
    Read.BasoranFade.Fade.IsPersonal = false;
    // The key still points to the personal row. Clearing it makes the save look for "Default" by
    // name; the old personal row has to be removed by the same save.
    Read.BasoranFade.DBID = Null;
    Read.BasoranFade.Name = "Default";
    Basoran.SaveBasoranFile(Read);
    EXPECT_EQ(Count("Fade", "`Fade_Personal` = 1"), 0);
    EXPECT_EQ(Count("Fade"), 1);
    EXPECT_EQ(Count("File", "`Fade_Id` is not null"), 1);

    // And back: a fade made personal is stored as a row of its own.
    Basoran.FillFile(Key, Read);
    // The key read here is that of the common fade. Saving must add a second row rather than
    // update this one, since an update would change the fade of every file that shares it.
    Read.BasoranFade.Fade.IsPersonal = true;
    Basoran.SaveBasoranFile(Read);
    EXPECT_EQ(Count("Fade"), 2);
    EXPECT_EQ(Count("Fade", "`Fade_Personal` = 1"), 1);
}

TEST_F(BasoranStoreOnServer, AGroupEditWritesTheMarkedValuesAndDropsPersonalFades)
{
    const int First = StoreFile("D:\\A\\", "1.mp3", Primary, true);
    const int Second = StoreFile("D:\\B\\", "2.mp3", Primary, true);
    // A control outside the group, to show that the edit stays within the files added to it.
    const int Outside = StoreFile("D:\\C\\", "3.mp3", Primary);
    // The group gets the addresses of these rows, so they are declared before it and outlive it.
    TBasoranFile One, Two;
    Basoran.FillFile(First, One);
    Basoran.FillFile(Second, Two);
    TBasoranFileGroup Group;
    Group.AddFile(&One);
    Group.AddFile(&Two);
    // A reference, so the changes below land in the group itself. Values are written to all files
    // of the group if they are marked, and skipped otherwise.
    TBasoranFile &Common = Group.CommonFile;
    Common.Year = 1984;
    Common.Year.IsMarked = true;
    Common.Artist.Name = "Both";
    Common.Artist.DBID = Null;
    // For a linked row the mark sits on its key. The key is null here, so the artist is found or
    // stored by its name, once for both files.
    Common.Artist.DBID.IsMarked = true;
    Common.BasoranFade.DBID = Null;
    Common.BasoranFade.Name = "Default";
    Common.BasoranFade.DBID.IsMarked = true;
    Basoran.SaveBasoranGroup(Group);

    EXPECT_EQ(Count("File", "`File_Year` = 1984 and `Artist_Id` is not null"), 2);
    EXPECT_EQ(Count("File", QString("`File_Id` = %1 and `File_Year` is null").arg(Outside)), 1);
    EXPECT_EQ(Count("File", "`File_Path` = 'D:\\\\A\\\\'"), 1) << "unmarked values stay";
    // Both files had a personal fade. The shared one replaces them, and the two rows must go with
    // it.
    EXPECT_EQ(Count("Fade", "`Fade_Personal` = 1"), 0);
    EXPECT_EQ(Count("Artist"), 1);
}

TEST_F(BasoranStoreOnServer, AFileThatCannotBeDeletedMovesToTheArchive)
{
    const int Held = StoreFile("D:\\Music\\", "held.mp3", Primary, true);
    const int Free = StoreFile("D:\\Music\\", "free.mp3", Primary, true);
    // A foreign key without a delete rule makes the server refuse to delete a file that is listed
    // here. That gives a real failure for one file while the other stays deletable.
    Run("CREATE TABLE `$db`.`Hold` (`File_Id` int(11) NOT NULL, CONSTRAINT `Fk_Hold` FOREIGN KEY "
        "(`File_Id`) REFERENCES `File` (`File_Id`)) ENGINE=InnoDB");
    Run(QString("INSERT INTO `$db`.`Hold` VALUES (%1)").arg(Held));

    TBasoranFile HeldRow, FreeRow;
    Basoran.FillFile(Held, HeldRow);
    Basoran.FillFile(Free, FreeRow);
    // False means that the file was not deleted but archived: its row stays, with a null
    // partition.
    EXPECT_FALSE(Basoran.DeleteFile(HeldRow, false));
    EXPECT_TRUE(FilePartition(Held).isNull());
    EXPECT_EQ(Count("File", QString("`File_Id` = %1").arg(Held)), 1);

    EXPECT_TRUE(Basoran.DeleteFile(FreeRow, false));
    EXPECT_EQ(Count("File", QString("`File_Id` = %1").arg(Free)), 0);
    EXPECT_EQ(Count("Fade", "`Fade_Personal` = 1"), 1) << "only the held file's fade is left";

    // Rows that hold only their keys lose their personal fades too.
    const int Sub = StorePartition("Sub", Primary, QString());
    StoreFile("D:\\Sub\\", "x.mp3", Sub, true);
    StoreFile("D:\\Sub\\", "y.mp3", Sub, true);
    TBasoranPartitions Partitions;
    Basoran.LoadBasoranDataList(Partitions);
    // Works on the files of a partition instead of on loaded rows, so the personal fades have to
    // be found through the table. The two files raise the count from 1 to 3, and it must come back
    // to 1.
    Basoran.DeleteFiles(*Partitions.FindByDBID(Sub), false, false);
    EXPECT_EQ(Count("File", QString("`Partition_Id` = %1").arg(Sub)), 0);
    EXPECT_EQ(Count("Fade", "`Fade_Personal` = 1"), 1);

    // With the archive asked for, nothing is deleted.
    const int Kept = StoreFile("D:\\Music\\", "kept.mp3", Primary);
    TBasoranFile KeptRow;
    Basoran.FillFile(Kept, KeptRow);
    // The flag asks for the archive straight away, so the result is false although nothing went
    // wrong. Callers cannot tell this from a refused deletion by the result alone.
    EXPECT_FALSE(Basoran.DeleteFile(KeptRow, true));
    EXPECT_TRUE(FilePartition(Kept).isNull());
}

TEST_F(BasoranStoreOnServer, FilesChangePartitionByBoundKeys)
{
    const int Target = StorePartition("Target", Primary, QString());
    const int A = StoreFile("D:\\", "a.mp3", Primary);
    const int B = StoreFile("D:\\", "b.mp3", Primary);
    const int C = StoreFile("D:\\", "c.mp3", Primary);

    TBasoranFileList Empty;
    // A marker text: if it is still there after the call, the empty list has set no other
    // statement on this query.
    Basoran.Query().SetSQL("SELECT 1");
    EXPECT_FALSE(Basoran.ChangeFilePartition(Empty, Basoran.ArchivePartition));
    EXPECT_EQ(Basoran.Query().SQL(), "SELECT 1") << "no statement ran";

    TBasoranFileList Rows;
    // A and C without B between them, so that a range of keys instead of the exact ones would show
    // up as a moved B.
    for (int Key : {A, C}) {
        auto Row = Rows.NewItem();
        // The key is all the call needs; the rest of the row stays empty and must not be written
        // to the table.
        Row->DBID = Key;
        Rows.Add(std::move(Row), false, -1);
    }
    TBasoranPartition Partition;
    Partition.DBID = Target;
    EXPECT_TRUE(Basoran.ChangeFilePartition(Rows, Partition));
    EXPECT_EQ(FilePartition(A).toInt(), Target);
    EXPECT_EQ(FilePartition(B).toInt(), Primary);
    EXPECT_EQ(FilePartition(C).toInt(), Target);
    // The archive has no key of its own, so moving files there sets their partition to null.
    EXPECT_TRUE(Basoran.ChangeFilePartition(Rows, Basoran.ArchivePartition));
    EXPECT_TRUE(FilePartition(A).isNull());
    EXPECT_EQ(Count("File", "`Partition_Id` is null"), 2);
}

TEST_F(BasoranStoreOnServer, MovingAPartitionFolderRewritesOnlyItsOwnFolders)
{
    const int Music = StorePartition("Music", Primary, "D:\\Music\\");
    const int Pop = StorePartition("Pop", Music, "D:\\Music\\Pop\\");
    const int Old = StorePartition("Old", Pop, "D:\\Music\\Pop\\Old\\");
    // Shares the leading text "D:\Music" with the moved folder but is a different one. A plain
    // comparison of leading characters would move it as well.
    const int Other = StorePartition("Other", Primary, "D:\\Music2\\");
    const int InMusic = StoreFile("D:\\Music\\", "a.mp3", Music);
    const int InOld = StoreFile("D:\\Music\\Pop\\Old\\", "b.mp3", Old);
    const int Elsewhere = StoreFile("D:\\Music2\\", "c.mp3", Other);
    // A file of the partition that lies in another folder keeps it.
    const int Foreign = StoreFile("X:\\D:\\Music\\", "d.mp3", Pop);

    TBasoranPartitions Partitions;
    Basoran.LoadBasoranDataList(Partitions);
    TBasoranPartition *Moved = Partitions.FindByDBID(Music);
    ASSERT_NE(Moved, nullptr);
    // The row carries the new folder and the call gets the old one, so the folder has to be
    // changed before the call and the old text kept by the caller.
    Moved->Folder = "E:\\Songs\\";
    // The old folder as typed, without its back-slash.
    Basoran.UpdatePartitionFolder(*Moved, "D:\\Music");

    const auto PartitionFolder = [this](int Key) {
        return Value(QString("SELECT `Partition_Folder` FROM `$db`.`Partition` WHERE "
                             "`Partition_Id` = %1")
                         .arg(Key))
            .toString();
    };
    EXPECT_EQ(PartitionFolder(Music), "E:\\Songs\\");
    EXPECT_EQ(PartitionFolder(Pop), "E:\\Songs\\Pop\\");
    // Two levels down: "D:\Music\" is replaced and the rest, "Pop\Old\", is kept, giving
    // "E:\Songs\Pop\Old\".
    EXPECT_EQ(PartitionFolder(Old), "E:\\Songs\\Pop\\Old\\");
    EXPECT_EQ(PartitionFolder(Other), "D:\\Music2\\");
    EXPECT_EQ(FileFolder(InMusic), "E:\\Songs\\");
    EXPECT_EQ(FileFolder(InOld), "E:\\Songs\\Pop\\Old\\");
    EXPECT_EQ(FileFolder(Elsewhere), "D:\\Music2\\");
    EXPECT_EQ(FileFolder(Foreign), "X:\\D:\\Music\\");
    EXPECT_EQ(Count("File"), 4);
}

// The rule behind the folder move, without a server. The old folder must stand at the start of the
// text, in the same case, and end at a separator or at the end of the text. Otherwise the text
// comes back unchanged, as it does for an empty old folder.
TEST(BasoranFolderMove, ReplacesOnlyALeadingFolderUpToABoundary)
{
    const struct
    {
        // A closing separator may be missing on either folder: "D:\Music" to "E:\S\" and
        // "D:\Music\" to "E:\S" both turn "D:\Music\a\" into "E:\S\a\". The text decides about its
        // own end: "D:\Music" becomes "E:\S", without one.
        const char *Text, *From, *To, *Expected;
    } Cases[] = {
        {"D:\\Music\\a\\", "D:\\Music\\", "E:\\S\\", "E:\\S\\a\\"},
        {"D:\\Music\\a\\", "D:\\Music", "E:\\S\\", "E:\\S\\a\\"},
        {"D:\\Music\\a\\", "D:\\Music\\", "E:\\S", "E:\\S\\a\\"},
        {"D:\\Music", "D:\\Music\\", "E:\\S\\", "E:\\S"},
        {"D:\\Music2\\", "D:\\Music", "E:\\S\\", "D:\\Music2\\"},
        {"X:\\D:\\Music\\", "D:\\Music\\", "E:\\S\\", "X:\\D:\\Music\\"},
        {"d:\\music\\", "D:\\Music\\", "E:\\S\\", "d:\\music\\"},
        {"/srv/music/a/", "/srv/music", "/data/songs/", "/data/songs/a/"},
        {"D:\\Music\\", "", "E:\\S\\", "D:\\Music\\"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(BasoranReplaceLeadingFolder(Case.Text, Case.From, Case.To), Case.Expected)
            << Case.Text << " from " << Case.From;
}

// A move that fails part way (the server refuses the second file's new
// folder) leaves the whole tree where it was, on the server and in the rows.
TEST_F(BasoranStoreOnServer, AMovedPartitionFolderMovesWholeOrNotAtAll)
{
    const int Music = StorePartition("Music", Primary, "D:\\Music\\");
    const int Pop = StorePartition("Pop", Music, "D:\\Music\\Pop\\");
    StoreFile("D:\\Music\\", "a.mp3", Music);
    StoreFile("D:\\Music\\Pop\\", "refused.mp3", Pop);
    // Refuses an update of one file by name, so the move fails after some of its work may already
    // be done. State 45000 is the general one for errors raised by a trigger.
    Run("CREATE TRIGGER `$db`.`refuse` BEFORE UPDATE ON `$db`.`File` FOR EACH ROW IF "
        "NEW.`File_Name` = 'refused.mp3' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
        "'refused'; END IF");
    // Puts the folders of all partitions and files into one text, in the order of their keys, so
    // that comparing two texts compares the whole tree.
    const auto Placement = [this] {
        return Value("SELECT CONCAT((SELECT GROUP_CONCAT(`Partition_Folder` ORDER BY "
                     "`Partition_Id`) FROM `$db`.`Partition`), ' / ', (SELECT "
                     "GROUP_CONCAT(`File_Path` ORDER BY `File_Id`) FROM `$db`.`File`))")
            .toString();
    };
    const QString Before = Placement();

    TBasoranPartitions Partitions;
    Basoran.LoadBasoranDataList(Partitions);
    TBasoranPartition *Moved = Partitions.FindByDBID(Music);
    ASSERT_NE(Moved, nullptr);
    Moved->Folder = "E:\\Songs\\";
    EXPECT_THROW(Basoran.UpdatePartitionFolder(*Moved, "D:\\Music\\"), EMyError);
    EXPECT_EQ(Placement(), Before);
    // The failed move must have closed its own transaction. One left open would take in the
    // statements that follow.
    EXPECT_FALSE(Basoran.InTransaction());
    // The child's object must keep the old folder too. If it held the new one, the rows in memory
    // would no longer match the server and a second attempt would start from a wrong folder.
    EXPECT_EQ(Partitions.FindByDBID(Pop)->Folder.AsString(), "D:\\Music\\Pop\\");

    Run("DROP TRIGGER `$db`.`refuse`");
    // The same call again with the same rows: Moved still holds the new folder, so nothing has to
    // be loaded anew after the failure.
    Basoran.UpdatePartitionFolder(*Moved, "D:\\Music\\");
    EXPECT_NE(Placement(), Before);
    EXPECT_EQ(Count("File", "`File_Path` like 'E:%'"), 2);
}

TEST_F(BasoranStoreOnServer, PartitionsAreFoundByFolderDeletedWithTheirChildrenAndTheArchiveIsKept)
{
    TBasoranPartition Found;
    Found.ParentID = Primary;
    Found.Folder = "D:\\Music\\";
    Basoran.AddPartition(Found, true);
    const int Key = Found.DBID.AsInteger();
    TBasoranPartition Again;
    Again.ParentID = Primary;
    Again.Folder = "D:\\Music\\";
    // The second object has no key but the same parent and folder, so it receives the key of the
    // stored partition and no row is added.
    Basoran.AddPartition(Again, true);
    EXPECT_EQ(Again.DBID.AsInteger(), Key);
    EXPECT_EQ(Count("Partition"), 2);

    const int Child = StorePartition("Child", Key, "D:\\Music\\Sub\\");
    StorePartition("Grandchild", Child, QString());
    // Loaded after the child and the grandchild are stored, so that the list from which Top is
    // taken holds the whole branch.
    TBasoranPartitions Partitions;
    Basoran.LoadBasoranDataList(Partitions);
    TBasoranPartition *Top = Partitions.FindByDBID(Key);
    ASSERT_NE(Top, nullptr);
    Top->Name = "Renamed";
    Basoran.UpdatePartition(*Top);
    EXPECT_EQ(Count("Partition", "`Partition_Name` = 'Renamed'"), 1);
    // Takes the branch along: three of the four partitions go, including the grandchild two levels
    // down.
    Basoran.DeletePartiton(*Top, true);
    EXPECT_EQ(Count("Partition"), 1) << "the primary partition is left";

    // An object without a key stands for the archive, which is why an empty partition must be
    // refused here instead of being treated as a new one.
    TBasoranPartition Archive;
    // The calls are kept as functions so that they run inside the loop's try block. They refer to
    // the local objects and must not outlive this test.
    const std::pair<const char *, std::function<void()>> Refused[] = {
        {"The archive cannot be renamed.", [&] { Basoran.UpdatePartition(Archive); }},
        {"The archive cannot be deleted.", [&] { Basoran.DeletePartiton(Archive, true); }},
        {"The archive cannot hold other partitions.",
         [&] { Basoran.ChangeParentPartition(Found, Archive); }},
    };
    for (const auto &[Message, Call] : Refused) {
        try {
            Call();
            ADD_FAILURE() << "no exception: " << Message;
        } catch (const Exception &Error) {
            EXPECT_EQ(Error.Message(), Message);
        }
    }
    EXPECT_EQ(Count("Partition"), 1);
}

TEST_F(BasoranStoreOnServer, UsersLogInWithPasswordsHashedHereOrByTheServer)
{
    // The last argument allows storing a missing user. With it unset an unknown name gives -1 and
    // leaves the table as it was.
    const int Anna = Basoran.GetUserID("Anna", "secret", 0, true);
    ASSERT_GT(Anna, 0);
    // A known name gives its key whatever the password is, and the stored password stays, as the
    // comparison with the hash of "secret" shows. This call is therefore no check of a login.
    EXPECT_EQ(Basoran.GetUserID("Anna", "other", 0, true), Anna);
    EXPECT_EQ(Basoran.GetUserID("Boris", "x", 0, false), -1);
    EXPECT_EQ(Count("User", "`User_Name` = 'Boris'"), 0);
    EXPECT_EQ(Value(QString("SELECT `Password` FROM `$db`.`User` WHERE `User_Id` = %1").arg(Anna))
                  .toString(),
              Value("SELECT PASSWORD('secret')").toString());

    // The name is matched without regard to case and the user gets the stored spelling. The
    // password does depend on it: "Secret" is refused.
    EXPECT_TRUE(Basoran.UserLogin("anna", "secret"));
    EXPECT_EQ(Basoran.BasoranUser.Name.AsString(), "Anna");
    EXPECT_FALSE(Basoran.UserLogin("Anna", "Secret"));
    EXPECT_TRUE(Basoran.BasoranUser.Name.IsNull()) << "a refused login clears the user";
    EXPECT_FALSE(Basoran.UserLogin("Nobody", ""));

    TBasoranUser Row;
    // The key alone is enough to change a password; the empty name of this row must not reach the
    // table.
    Row.DBID = Anna;
    Basoran.SaveUserPassword(Row, "n3w");
    EXPECT_FALSE(Basoran.UserLogin("Anna", "secret"));
    EXPECT_TRUE(Basoran.UserLogin("Anna", "n3w"));

    // Lets the server hash the password. The login must accept it just like one hashed by the
    // connection, so both have to give the same text for the same password.
    Run(QString("UPDATE `$db`.`User` SET `Password` = PASSWORD('by server') WHERE `User_Id` = %1")
            .arg(Anna));
    EXPECT_TRUE(Basoran.UserLogin("Anna", "by server"));
    EXPECT_FALSE(Basoran.UserLogin("Anna", "n3w"));
}
