/*
 * Tests how a list is read from and written to text, files and folders, and how items are copied
 * between lists. A folder holds one file per item, named after its ID. Loading it again compares
 * it with what was read before and touches only the differences, while saving it writes the items
 * and then removes files that match the mask but belong to no item. Reads end sorted, and writes
 * first sort the list itself and drop invalid items; assigning and appending keep the order they
 * find. The folder tests share a fixture that supplies a temporary path and a quick way to fill
 * it.
 */
#include "ListTestTypes.h"
#include "common/TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listtest;

namespace {

QStringList Lines(const char *Text)
{
    return QString::fromUtf8(Text).split(QLatin1Char('\n'));
}

// The exact bytes of a saved file with one item, including the byte order mark and the CRLF line
// ends. It serves both to plant files and to check saved ones.
QByteArray ItemFile(const QString &ID, const QString &A)
{
    return "\xEF\xBB\xBF[Items]\r\nID=" + ID.toUtf8() + "\r\nA=" + A.toUtf8() + "\r\n";
}

// Names of the files under a folder, relative and sorted.
QStringList FilesIn(const QString &Folder)
{
    QStringList Result;
    const QDir Dir(Folder);
    QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Result.append(Dir.relativeFilePath(It.next()));
    // QDirIterator promises no order, so the names are sorted before they are compared.
    Result.sort();
    return Result;
}

// Moves a file's modification time, so that a rewrite is noticed even if it falls within the same
// clock step as the first write. A failed ASSERT leaves only this helper; the calling test runs
// on.
void MoveFileTime(const QString &Path, int Seconds)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    const QDateTime Time = QFileInfo(Path).lastModified().addSecs(Seconds);
    ASSERT_TRUE(File.setFileTime(Time, QFileDevice::FileModificationTime));
}

class PropListFolder : public testing::Test
{
protected:
    QTemporaryDir Temp;
    QString Folder;

    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        // The closing slash is needed because PathOf just joins the two strings. The folder is not
        // created here; saving or planting files does that.
        Folder = Temp.path() + QStringLiteral("/Items/");
    }
    QString PathOf(const QString &Name) const { return Folder + Name; }
    // Leaves one file per ID, such as "a.item" with the text "text a". The list is gone
    // afterwards, so the tests start from the files alone.
    void SaveItems(const QStringList &IDs)
    {
        TItemList List;
        Fill(List, IDs);
        List.SaveToFolder(Folder);
    }
};

} // namespace

TEST(BasicPropList, EveryReadEndsSortedAndEveryWriteSortsAndDropsInvalidItems)
{
    TItemList List;
    EXPECT_TRUE(List.LoadFromStrings(Lines("[Items]\nID=c\nA=3\nID=a\nA=1\nID=b")));
    EXPECT_EQ(IDs(List), "a,b,c");

    TItemList Unsorted;
    Unsorted.Add(TItem::Make("b", "x"));
    Unsorted.Add(TItem::Make("a", "y"));
    // The ID "0" would sort to the front, so its absence below shows that the item was dropped for
    // being invalid.
    TItem *Bad = Unsorted.Add(TItem::Make("0"));
    Bad->Valid = false;
    EXPECT_EQ(Unsorted.ToString(), "[Items]\r\nID=a\r\nA=y\r\n\r\nID=b\r\nA=x\r\n");
    EXPECT_EQ(IDs(Unsorted), "a,b") << "the list itself was sorted and cleaned";
}

TEST(BasicPropList, AMissingFileKeepsTheItemsButStillSorts)
{
    QTemporaryDir Temp;
    TItemList List;
    Fill(List, {"b"});
    // The order is now b, a, which lets the check below see that sorting happens even though the
    // read fails.
    List.Add(TItem::Make("a"));
    EXPECT_FALSE(List.LoadFromFile(Temp.filePath(QStringLiteral("missing.ini"))));
    EXPECT_EQ(IDs(List), "a,b");
    // The list takes over the new file name although nothing was read from it.
    EXPECT_EQ(List.DataFile.FileNameOnly, "missing.ini");
}

TEST(BasicPropList, FileRoundTripAndAppend)
{
    QTemporaryDir Temp;
    const QString Path = Temp.filePath(QStringLiteral("Items.ini"));
    TItemList List;
    Fill(List, {"b", "a"});
    List.SaveToFile(Path);
    EXPECT_EQ(testutil::ReadBytes(Path),
              "\xEF\xBB\xBF[Items]\r\nID=a\r\nA=text a\r\n\r\nID=b\r\nA=text b\r\n");
    EXPECT_EQ(List.Items(0)->DataFile.FileName(), Path) << "items know the list's file";

    TPlainList Other;
    Fill(Other, {"z"});
    // Appending adds to what is there and leaves the order alone, unlike LoadFromFile.
    EXPECT_TRUE(Other.AppendFromFile(Path));
    EXPECT_EQ(IDs(Other), "z,a,b") << "appended at the end, not sorted";
    EXPECT_FALSE(Other.AppendFromFile(Temp.filePath(QStringLiteral("none.ini"))));
    EXPECT_EQ(Other.Count(), 3);
}

TEST_F(PropListFolder, ReloadsOnlyWhatChangedOnDisk)
{
    SaveItems({"a", "b", "c"});
    TItemList List;
    EXPECT_TRUE(List.LoadFromFolder(Folder, false, false));
    ASSERT_EQ(IDs(List), "a,b,c");
    // The pointer is kept to show that a changed file is read into the existing item, so pointers
    // held elsewhere stay valid across a reload.
    TItem *B = List.FindByID(QStringLiteral("b"));
    const int AfterReads = List.AfterReads;

    // One change of every kind: "a" is deleted, "b" is rewritten with a later time, and "0" is
    // new. "c" stays untouched.
    ASSERT_TRUE(QFile::remove(PathOf("a.item")));
    testutil::WriteBytes(PathOf("b.item"), ItemFile("b", "changed"));
    MoveFileTime(PathOf("b.item"), 10);
    testutil::WriteBytes(PathOf("0.item"), ItemFile("0", "new"));

    // An empty folder name means the folder of the previous load. The two flags ask for subfolders
    // and for appending.
    EXPECT_TRUE(List.LoadFromFolder(QString(), false, false));
    EXPECT_EQ(IDs(List), "0,b,c") << "removed, reloaded, appended, then sorted";
    EXPECT_EQ(List.FindByID(QStringLiteral("b")), B) << "reloaded in place";
    EXPECT_EQ(B->A, "changed");
    EXPECT_EQ(List.FindByID(QStringLiteral("a")), nullptr);
    EXPECT_EQ(List.FindByID(QStringLiteral("0"))->A, "new");
    EXPECT_EQ(List.AfterReads, AfterReads + 1);

    // False reports that nothing had changed since the last load.
    EXPECT_FALSE(List.LoadFromFolder(QString(), false, false));
    EXPECT_EQ(List.AfterReads, AfterReads + 1) << "an unchanged folder runs no after-read hook";
    EXPECT_TRUE(List.UseIDHash);
    EXPECT_EQ(List.FindByID(QStringLiteral("c"))->A, "text c");
}

TEST_F(PropListFolder, AppendLoadsEveryFileAsANewItem)
{
    SaveItems({"a", "b"});
    TPlainList List;
    EXPECT_TRUE(List.LoadFromFolder(Folder, false, false));
    EXPECT_TRUE(List.LoadFromFolder(Folder, false, true));
    // A plain list does not test IDs, so both files are there twice: 2 + 2 = 4.
    EXPECT_EQ(List.Count(), 4);
}

TEST_F(PropListFolder, SubfoldersTakePartOnlyWhenRecursive)
{
    SaveItems({"a"});
    testutil::WriteBytes(PathOf("sub/b.item"), ItemFile("b", "deep"));
    TItemList Flat, Deep;
    Flat.LoadFromFolder(Folder, false, false);
    Deep.LoadFromFolder(Folder, true, false);
    EXPECT_EQ(IDs(Flat), "a");
    EXPECT_EQ(IDs(Deep), "a,b");
}

TEST_F(PropListFolder, ABeforeReadHookThatLoadsLeavesTheListAlone)
{
    SaveItems({"a"});
    TItemList List;
    Fill(List, {"x"});
    // With this flag the hook does the loading itself, so a.item is not read and "x" remains, yet
    // the load counts as a success.
    List.TakeInBeforeRead = true;
    EXPECT_TRUE(List.LoadFromFolder(Folder, false, false));
    EXPECT_EQ(IDs(List), "x");
    EXPECT_TRUE(List.UseIDHash) << "the dictionary is on again";
    EXPECT_TRUE(List.HasID(QStringLiteral("x")));
}

TEST_F(PropListFolder, SaveLeavesExactlyTheListsFiles)
{
    SaveItems({"a", "b", "c"});
    testutil::WriteBytes(PathOf("notes.txt"), "kept");
    // A file in a subfolder that this list never read, because it loads without subfolders.
    testutil::WriteBytes(PathOf("old/stale.item"), ItemFile("stale", ""));
    ASSERT_TRUE(QDir().mkpath(PathOf("empty")));

    TItemList List;
    List.LoadFromFolder(Folder, false, false);
    List.Remove(QStringLiteral("c"));
    List.FindByID(QStringLiteral("b"))->SetID(QStringLiteral("b2")); // a rename...
    List.UpdateHash();                                               // ...as the editor does it
    List.SaveToFolder(QString());

    // c.item goes with its item and b.item gives way to b2.item. The stale file goes too, since it
    // matches the mask and belongs to no item; notes.txt does not match and stays.
    EXPECT_EQ(FilesIn(Folder), QStringList({"a.item", "b2.item", "notes.txt"}));
    EXPECT_FALSE(QDir(PathOf("empty")).exists()) << "empty subfolders go";
    EXPECT_EQ(testutil::ReadBytes(PathOf("b2.item")), ItemFile("b2", "text b"));
}

TEST_F(PropListFolder, AFailedItemSaveLosesNoOtherItemsFile)
{
    SaveItems({"a", "b", "c"});
    testutil::WriteBytes(PathOf("z.item"), ItemFile("z", "not listed"));
    TItemList List;
    List.LoadFromFolder(Folder, false, false);
    // A normal save would now delete z.item, so its survival below shows that files are removed
    // only after all items have been written.
    List.Remove(QStringLiteral("z"));
    for (TItem *Item : List)
        Item->A = QStringLiteral("new");
    List.FindByID(QStringLiteral("b"))->FailWrite = true;

    // The items are saved in order: "a" gets its new text, "b" fails, and "c" is never reached.
    EXPECT_THROW(List.SaveToFolder(QString()), Exception);
    EXPECT_EQ(FilesIn(Folder), QStringList({"a.item", "b.item", "c.item", "z.item"}));
    EXPECT_EQ(testutil::ReadBytes(PathOf("a.item")), ItemFile("a", "new"));
    // The failed write has not cut short or emptied the file that was there before.
    EXPECT_EQ(testutil::ReadBytes(PathOf("b.item")), ItemFile("b", "text b"));
    EXPECT_EQ(testutil::ReadBytes(PathOf("c.item")), ItemFile("c", "text c"));
}

TEST_F(PropListFolder, SavingWithoutAFileMaskDeletesNothing)
{
    SaveItems({"a"});
    TItemList List;
    // The mask decides which files belong to the list. Without one, saving stops with an exception
    // before it touches the folder.
    List.DataFile.FileMask.clear();
    try {
        List.SaveToFolder(Folder);
        FAIL() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "FileMask is not set forTItemList");
    }
    EXPECT_EQ(FilesIn(Folder), QStringList({"a.item"}));
}

TEST_F(PropListFolder, PathsNameAFolderOrAFile)
{
    SaveItems({"a", "b"});
    TItemList FromFolder;
    FromFolder.LoadFromPath(Folder, false);
    EXPECT_EQ(IDs(FromFolder), "a,b");

    // No such file exists yet, so SaveToPath has to take the path for a file without finding one
    // on disk.
    const QString File = Temp.filePath(QStringLiteral("All.ini"));
    FromFolder.SaveToPath(File);
    EXPECT_TRUE(QFileInfo(File).isFile());
    TItemList FromFile;
    FromFile.LoadFromPath(File, false);
    EXPECT_EQ(IDs(FromFile), "a,b");
}

TEST(BasicPropList, IndexOfFileNameComparesTheNamePartExactly)
{
    TPlainList List;
    Fill(List, {"a", "b", "c"});
    List.Items(0)->DataFile.SetFileName(QStringLiteral("/one/Firm.ini"));
    List.Items(2)->DataFile.SetFileName(QStringLiteral("/two/Firm.ini"));
    EXPECT_EQ(List.IndexOfFileName(QStringLiteral("/elsewhere/Firm.ini"), 0), 0);
    // The search starts at the given index and includes it: from 1 it passes over item 0 and finds
    // item 2.
    EXPECT_EQ(List.IndexOfFileName(QStringLiteral("Firm.ini"), 1), 2);
    EXPECT_EQ(List.IndexOfFileName(QStringLiteral("/one/firm.ini"), 0), -1);
    // A start equal to Count is allowed and finds nothing; only a negative one throws.
    EXPECT_EQ(List.IndexOfFileName(QStringLiteral("Firm.ini"), 3), -1);
    EXPECT_EQ(List.FindByFileName(QStringLiteral("Firm.ini"), 1), List.Items(2));
    EXPECT_THROW(List.IndexOfFileName(QStringLiteral("Firm.ini"), -1),
                 EArgumentOutOfRangeException);
}

TEST(BasicPropList, CopiesAreDeepAndOfTheirSourcesClass)
{
    TItemList Source;
    TItem *A = Source.Add(TItem::Make("a", "alpha", 7));
    A->Selected = true;
    A->DataFile.SetFileName(QStringLiteral("/x/a.item"));

    TItemList Target;
    // The copy takes over the selection and the file record as well as the data fields.
    TItem *Copy = Target.AddCopy(A);
    ASSERT_NE(Copy, A);
    EXPECT_EQ(Copy->ID(), "a");
    EXPECT_EQ(Copy->A, "alpha");
    EXPECT_EQ(Copy->B, 7);
    EXPECT_TRUE(Copy->Selected);
    EXPECT_EQ(Copy->DataFile.FileName(), "/x/a.item");
    EXPECT_EQ(Target.AddCopy(nullptr), nullptr);

    // A copy that cannot be added is destroyed and the list stays as it was.
    EXPECT_THROW(Target.AddCopy(A), EPropDuplicateError);
    EXPECT_EQ(Target.Count(), 1);

    // Copies outlive their source list.
    auto Kept = std::make_unique<TItemList>();
    {
        // This list and its items are destroyed at the end of the block, so shared objects would
        // show up in the checks that follow.
        TItemList Gone;
        Fill(Gone, {"x", "y"});
        Kept->AddListCopy(Gone);
    }
    EXPECT_EQ(IDs(*Kept), "x,y");
    EXPECT_EQ(Kept->Items(1)->A, "text y");
}

TEST(BasicPropList, AddListKeepsTheSourcesOrderAtTheIndex)
{
    TPlainList Source;
    Fill(Source, {"x", "y"});
    // A list that does not own its items may hold the same object twice; an owning one would
    // destroy it twice.
    TPlainList Front(false);
    Front.AddList(Source);
    // The items go in as a block. Putting them at index 0 one after the other would turn x, y into
    // y, x.
    Front.AddList(Source, false, 0);
    EXPECT_EQ(IDs(Front), "x,y,x,y");
    EXPECT_EQ(Front.Items(0), Source.Items(0)) << "the same objects";

    TPlainList Owning;
    Fill(Owning, {"a", "b"});
    TPlainList Mixed(false);
    Mixed.AddList(Owning);
    Mixed.AddList(Source, false, 1);
    EXPECT_EQ(IDs(Mixed), "a,x,y,b");
}

TEST(BasicPropList, AssignReplacesTheItemsAndTakesTheFileRecord)
{
    TPlainList Empty;
    Empty.DataFile.SetFileName(QStringLiteral("/d/Empty.ini"));
    TPlainList List;
    Fill(List, {"b", "a"});
    List.Assign(Empty, true);
    EXPECT_EQ(List.Count(), 0);
    // The file record comes over even when there are no items to take.
    EXPECT_EQ(List.DataFile.FileName(), "/d/Empty.ini");

    TPlainList Source;
    Fill(Source, {"b", "a"});
    TItemList IDList;
    IDList.AssignCopy(Source);
    EXPECT_EQ(IDs(IDList), "b,a") << "Assign does not sort";

    std::unique_ptr<TBasicPropList<TItem>> Clone = IDList.Clone();
    EXPECT_EQ(Clone->ClassName(), "TBasicPropList<TItem>") << "a plain list, not the derived class";
    EXPECT_TRUE(Clone->Ini.Section.isEmpty()) << "its parser is set up at the first read or write";
    EXPECT_EQ(IDs(*Clone), "b,a");
    EXPECT_NE(Clone->Items(0), IDList.Items(0));

    // The template argument names the class to make, so this copy, unlike Clone, has a working ID
    // dictionary.
    auto Copy = TBasicPropList<TItem>::CreateCopy<TItemList>(true, Source);
    EXPECT_EQ(Copy->ClassName(), "TItemList");
    EXPECT_TRUE(Copy->HasID(QStringLiteral("a")));
}

TEST(BasicPropList, AListThatMayNotBeEmptyKeepsItsLastItem)
{
    TPlainList List;
    List.KeepLast = true;
    Fill(List, {"a", "b", "c"});
    // Asked for 0 items, the list stops at one. Items leave from the start, so the last one, "c",
    // is what remains.
    List.Crop(0, TDataSelectType::dstFromStart);
    EXPECT_EQ(IDs(List), "c");
    // Removing by object and by index are both ignored, without an exception, once a single item
    // is left.
    List.Remove(List.Items(0));
    List.Remove(0);
    EXPECT_EQ(IDs(List), "c");
}

TEST(BasicPropList, CropRemovesFromTheChosenEnd)
{
    struct Case
    {
        int NewCount;
        TDataSelectType Mode;
        const char *Expected;
    };
    // The mode names the end that items are taken from, not the end that is kept: four items cut
    // to 2 from the start leave "c,d". A negative count works like 0, and one above the present
    // count changes nothing.
    const Case Cases[] = {{2, TDataSelectType::dstFromStart, "c,d"},
                          {1, TDataSelectType::dstFromEnd, "a"},
                          {-3, TDataSelectType::dstFromEnd, ""},
                          {9, TDataSelectType::dstFromStart, "a,b,c,d"}};
    for (const Case &C : Cases) {
        TPlainList List;
        Fill(List, {"a", "b", "c", "d"});
        List.Crop(C.NewCount, C.Mode);
        EXPECT_EQ(IDs(List), C.Expected) << "new count " << C.NewCount;
    }
    TPlainList Random;
    Fill(Random, {"a", "b", "c", "d"});
    Random.Crop(2, TDataSelectType::dstRandom);
    // Which items stay is left to chance, so only their number can be checked.
    EXPECT_EQ(Random.Count(), 2);
}
