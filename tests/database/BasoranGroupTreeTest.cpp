// Group edits of file rows and the folder tree that adding files sorts rows
// into, without a server.
#include "database/Class_Basoran_File_Group.h"
#include "database/Class_Basoran_FolderTree.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Exercises two collectors of file rows in memory: a group that merges rows into one common file
// and turns its marked values into a single UPDATE, and a folder tree that hangs rows under nodes
// made from their folder paths. Small helpers build the rows, which stay owned by each test's
// unique_ptr while groups, lists and nodes hold plain pointers to them. A group has to get its
// rows first; then values of its common file are set and marked, and FillQuery reads the marks.
// The tree tests check parent links, child order and folder counts together, since one AddFiles
// call produces them all.
const QVariant Null = QVariant::fromValue(nullptr);

// Song, artist key and year are the same for whatever arguments, so two rows made here differ in
// key and title alone. The merge test relies on that to tell common values from differing ones.
std::unique_ptr<TBasoranFile> StoredFile(int Key, const QString &Title)
{
    auto Row = std::make_unique<TBasoranFile>();
    Row->DBID = Key;
    Row->Title = Title;
    Row->Song = QStringLiteral("Song");
    Row->Artist.DBID = 7;
    Row->Year = 1999;
    return Row;
}

// The folder is taken as given, without adding a separator, and the row gets no key. Callers
// therefore pass folders that already end in "/" or a back-slash.
std::unique_ptr<TBasoranFile> FileIn(const QString &Folder, const QString &Name)
{
    auto Row = std::make_unique<TBasoranFile>();
    Row->Folder = Folder;
    Row->Name = Name;
    return Row;
}

// Direct children only, in the order the node holds them. Nothing is sorted here, so comparing the
// result checks the order of the children too.
QStringList ChildNames(const TBasoranFolderTree &Node)
{
    QStringList Names;
    for (const auto &Child : Node.Children)
        Names << Child->LastFolder;
    return Names;
}

} // namespace

TEST(BasoranFileGroup, MergesValuesIntoTheCommonFile)
{
    auto First = StoredFile(1, "Alpha");
    auto Second = StoredFile(2, "Beta");
    TBasoranFileGroup Group;
    Group.AddFile(First.get());
    const TBasoranFile &Common = Group.CommonFile;
    EXPECT_EQ(Common.Title.AsString(), "Alpha");
    // With a single row there is nothing to differ from, so each of these values counts as common.
    for (const TNullable *Value : std::initializer_list<const TNullable *>{
             &Common.Title, &Common.Song, &Common.Year, &Common.Artist.DBID})
        EXPECT_TRUE(Value->IsCommon);

    Group.AddFile(Second.get());
    // "Alpha" and "Beta" differ, while the song, the year 1999 and the artist key 7 agree in both
    // rows.
    EXPECT_FALSE(Common.Title.IsCommon);
    EXPECT_TRUE(Common.Song.IsCommon);
    EXPECT_TRUE(Common.Year.IsCommon);
    EXPECT_TRUE(Common.Artist.DBID.IsCommon);
    ASSERT_EQ(Group.BasoranFiles.Count(), 2);
    EXPECT_EQ(Group.BasoranFiles.Items(1), Second.get());
    EXPECT_EQ(Group.Table, TBasoranTableType::tblNone);
}

// FillQuery refuses in two cases: a marked value with no files to write it to, and files with no
// marked value.
TEST(BasoranFileGroup, WritesNothingWithoutMarkedValuesOrFiles)
{
    TDBQuery Query(nullptr);
    Query.SetSQL(QStringLiteral("SELECT 1"));
    TBasoranFileGroup Empty;
    Empty.CommonFile.Title.IsMarked = true;
    EXPECT_FALSE(Empty.FillQuery(Query));

    auto Row = StoredFile(1, "Alpha");
    TBasoranFileGroup Group;
    Group.AddFile(Row.get());
    EXPECT_FALSE(Group.FillQuery(Query));
    // The text set before both refused calls is still there, so a caller must look at the result
    // before running the query.
    EXPECT_EQ(Query.SQL(), "SELECT 1");
}

TEST(BasoranFileGroup, UpdatesTheMarkedValuesOfEveryFileWithBoundKeys)
{
    auto First = StoredFile(11, "Alpha");
    auto Second = StoredFile(12, "Beta");
    auto Third = StoredFile(13, "Gamma");
    TBasoranFileGroup Group;
    for (TBasoranFile *Row : {First.get(), Second.get(), Third.get()})
        Group.AddFile(Row);
    TBasoranFile &Common = Group.CommonFile;
    Common.Title = QStringLiteral("New title");
    Common.Title.IsMarked = true;
    // The mark decides what is written, not the value: a marked null is an assignment of NULL, not
    // a value to skip.
    Common.Artist.DBID = Null;
    Common.Artist.DBID.IsMarked = true;
    Common.DBTimeCreate = 45000.5;
    Common.DBTimeCreate.IsMarked = true;
    // Set but not marked, so it must not turn up among the assignments.
    Common.Song = QStringLiteral("left alone");

    TDBQuery Query(nullptr);
    ASSERT_TRUE(Group.FillQuery(Query));
    const QString Sql = Query.SQL();
    EXPECT_TRUE(Sql.startsWith("UPDATE `File` SET ")) << Sql.toStdString();
    // One parameter for each file, numbered from 1 in the order of adding: the keys 11, 12 and 13
    // go to File_Id_1, File_Id_2 and File_Id_3.
    EXPECT_TRUE(Sql.endsWith(" where `File_Id` in (:File_Id_1,:File_Id_2,:File_Id_3)"))
        << Sql.toStdString();
    for (const char *Assignment :
         {"`File_Title`= :File_Title", "`Artist_Id`= :Artist_Id", "`Time_Create`= :Time_Create"})
        EXPECT_TRUE(Sql.contains(QLatin1String(Assignment))) << Assignment;
    EXPECT_FALSE(Sql.contains("File_Song"));
    // "= :" occurs once in each assignment. The key list reads "in (:" with commas and adds
    // nothing, so 3 means exactly the three marked values.
    EXPECT_EQ(Sql.count(QRegularExpression("= :")), 3);
    // Nothing but names and parameters in the text.
    EXPECT_FALSE(Sql.contains("New title"));

    // Gathered by name, so the checks do not depend on the order in which parameters were made.
    QVariantMap Values;
    for (const TDBParam &Param : Query.Params())
        Values.insert(Param.Name(), Param.Value());
    EXPECT_EQ(Values.value("File_Title").toString(), "New title");
    EXPECT_TRUE(Values.value("Artist_Id").isNull());
    EXPECT_EQ(Values.value("Time_Create"), DateTimeToVariant(45000.5));
    EXPECT_EQ(Values.value("File_Id_1").toInt(), 11);
    EXPECT_EQ(Values.value("File_Id_3").toInt(), 13);
}

TEST(BasoranFolderTree, SortsRowsIntoTheNodesOfTheirFolders)
{
    TBasoranFolderTree Root(nullptr, "/music", "/music");
    // The root was given without a closing slash and gets one, which is the form the rows' folders
    // have.
    EXPECT_EQ(Root.FullFolder, "/music/");
    EXPECT_EQ(Root.PartitionID, -1);
    auto Top = FileIn("/music/", "top.wav");
    auto InB1 = FileIn("/music/a/b/", "1.wav");
    auto InB2 = FileIn("/music/a/b/", "2.wav");
    auto InC = FileIn("/music/a/c/", "3.wav");
    auto InD = FileIn("/music/d/", "4.wav");
    // The rows belong to the pointers above, so the list must not own them. They also have no key,
    // and the ID hash is switched off before the first row goes in.
    TBasoranFileList Rows(false);
    Rows.UseIDHash = false;
    for (TBasoranFile *Row : {Top.get(), InB1.get(), InB2.get(), InC.get(), InD.get()})
        Rows.Add(Row, false, -1);
    Root.AddFiles(Rows);

    ASSERT_EQ(ChildNames(Root), QStringList({"a", "d"}));
    const TBasoranFolderTree &A = *Root.Children[0];
    EXPECT_EQ(A.FullFolder, "/music/a/");
    EXPECT_EQ(A.Parent, &Root);
    // No row lies directly in "a"; its node exists because "b" and "c" need a parent.
    EXPECT_TRUE(A.BasoranFiles.IsEmpty());
    ASSERT_EQ(ChildNames(A), QStringList({"b", "c"}));
    const TBasoranFolderTree &B = *A.Children[0];
    EXPECT_EQ(B.FullFolder, "/music/a/b/");
    ASSERT_EQ(B.BasoranFiles.Count(), 2);
    EXPECT_EQ(B.BasoranFiles.Items(0), InB1.get());
    EXPECT_EQ(B.BasoranFiles.Items(1), InB2.get());
    EXPECT_EQ(B.PartitionID, -1);
    ASSERT_EQ(Root.BasoranFiles.Count(), 1);
    EXPECT_EQ(Root.BasoranFiles.Items(0), Top.get());
    // Folders are counted, not files: a, a/b, a/c and d make 4, although five rows were added.
    // Below "a" there are two.
    EXPECT_EQ(Root.AllCount(), 4);
    EXPECT_EQ(A.AllCount(), 2);
}

TEST(BasoranFolderTree, CountsEveryFolderBelowAndFindsNodesByFullFolder)
{
    TBasoranFolderTree Root(nullptr, "/r", "/r/");
    // FindFolder makes the node when the parent has none of that folder. The path lacks its
    // closing slash here, yet the later call with "/r/a/" has to give this same node.
    TBasoranFolderTree *A = TBasoranFolderTree::FindFolder(&Root, "a", "/r/a");
    TBasoranFolderTree::FindFolder(A, "b", "/r/a/b/");
    TBasoranFolderTree::FindFolder(&Root, "c", "/r/c/");
    EXPECT_EQ(Root.AllCount(), 3);
    EXPECT_EQ(TBasoranFolderTree::FindFolder(&Root, "a", "/r/a/"), A);
    // The comparison is exact: another case is another folder.
    EXPECT_NE(TBasoranFolderTree::FindFolder(&Root, "A", "/r/A/"), A);
    // The exact repeat added nothing and "A" added one folder, so 3 becomes 4.
    EXPECT_EQ(Root.AllCount(), 4);
}

TEST(BasoranFolderTree, StoredDriveFoldersAndRowsOutsideTheRoot)
{
    TBasoranFolderTree Root(nullptr, "D:\\Music\\", "D:\\Music\\");
    auto Sub = FileIn("D:\\Music\\Pop\\Old\\", "x.mp3");
    // One row on another drive and one in the folder above the root: neither path starts with the
    // root's.
    auto Elsewhere = FileIn("E:\\Other\\", "y.mp3");
    auto Above = FileIn("D:\\", "z.mp3");
    Root.AddFile(Sub.get());
    Root.AddFile(Elsewhere.get());
    Root.AddFile(Above.get());
    ASSERT_EQ(ChildNames(Root), QStringList({"Pop"}));
    ASSERT_EQ(ChildNames(*Root.Children[0]), QStringList({"Old"}));
    EXPECT_EQ(Root.Children[0]->Children[0]->BasoranFiles.Count(), 1);
    // Rows that do not lie below the root make no folders of ".." or drives.
    EXPECT_EQ(Root.BasoranFiles.Count(), 2);
}
