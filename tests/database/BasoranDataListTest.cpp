// Row lists of the media database read from in-memory records: loading,
// order, finding by key and by name, and a list view's selection kept by key
// across a reload.
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_Types.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace {

const QVariant Null = QVariant::fromValue(nullptr);

// Artist records of (key, name).
TMemDataSet Artists(const QList<std::pair<QVariant, QVariant>> &Rows)
{
    TMemDataSet Data({"Artist_Id", "Artist_Name"});
    for (const auto &[Key, Name] : Rows)
        Data.AddRecord({Key, Name});
    return Data;
}

TMemDataSet Moods(const QList<std::pair<int, QVariant>> &Rows)
{
    TMemDataSet Data({"Mood_Id", "Mood_Name", "Mood_Value"});
    for (const auto &[Key, Value] : Rows)
        Data.AddRecord({Key, QStringLiteral("m%1").arg(Key), Value});
    return Data;
}

template <class L> QStringList Names(const L &List)
{
    QStringList Result;
    for (auto *Row : List)
        Result << Row->Name.AsString();
    return Result;
}

template <class L> QStringList Keys(const L &List)
{
    QStringList Result;
    for (auto *Row : List)
        Result << Row->ID();
    return Result;
}

} // namespace

TEST(BasoranDataList, LoadsSortedByNameAndEveryRowKnowsItsList)
{
    TBasoranArtistList List;
    TMemDataSet Data = Artists({{3, "delta"}, {1, "Alpha"}, {2, "charlie"}, {7, "Bravo"}});
    List.ParseDataSet(Data);

    EXPECT_TRUE(Data.Eof());
    EXPECT_EQ(Names(List), QStringList({"Alpha", "Bravo", "charlie", "delta"}));
    for (TBasoranArtist *Row : List)
        EXPECT_EQ(Row->List, List.AsDataList());
    EXPECT_EQ(List.FindByDBID(7)->Name.AsString(), "Bravo");
    EXPECT_TRUE(List.HasDBID(2));
    EXPECT_EQ(List.GetTable(), TBasoranTableType::tblArtist);
    EXPECT_EQ(List.GetSelectSQL(), "SELECT * FROM `:Table`");
    EXPECT_FALSE(List.IsValueTable());

    // Not emptied first: a second result is appended and the whole list sorted.
    TMemDataSet More = Artists({{9, "able"}});
    List.ParseDataSet(More);
    EXPECT_EQ(Names(List).first(), "able");
    EXPECT_EQ(List.Count(), 5);
}

TEST(BasoranDataList, AnEmptyResultStillSortsAndRebuildsTheDictionary)
{
    TBasoranArtistList List;
    // Rows added past the dictionary and out of order.
    List.UseIDHash = false;
    for (const auto &[Key, Name] : {std::pair{5, "b"}, std::pair{6, "a"}}) {
        auto Row = List.NewItem();
        Row->DBID = Key;
        Row->Name = Name;
        List.Add(std::move(Row), false, -1);
    }
    EXPECT_FALSE(List.HasDBID(5));

    TMemDataSet Empty = Artists({});
    List.ParseDataSet(Empty);
    EXPECT_EQ(Names(List), QStringList({"a", "b"}));
    EXPECT_TRUE(List.HasDBID(5));
    EXPECT_TRUE(List.UseIDHash);
}

TEST(BasoranDataList, ADuplicateKeyEndsTheParseAndKeepsTheRowsBefore)
{
    TBasoranArtistList List;
    TMemDataSet Data = Artists({{1, "one"}, {2, "two"}, {1, "again"}, {3, "three"}});
    EXPECT_THROW(List.ParseDataSet(Data), EPropDuplicateError);
    EXPECT_EQ(Keys(List), QStringList({"1", "2"}));
}

TEST(BasoranDataList, NamesDifferingInCaseSortAsEqualAndValueListsSortByValue)
{
    TBasoranArtistList List;
    TMemDataSet Data = Artists({{1, "b"}, {2, "ABC"}, {3, "abc"}, {4, "a"}});
    List.ParseDataSet(Data);
    const QStringList Sorted = Names(List);
    EXPECT_EQ(Sorted.first(), "a");
    EXPECT_EQ(Sorted.last(), "b");
    EXPECT_EQ(Sorted.mid(1, 2).join(u'|').toLower(), "abc|abc");

    TBasoranMoodList Values;
    EXPECT_TRUE(Values.IsValueTable());
    TMemDataSet Rows = Moods({{1, 5}, {2, Null}, {3, -1}, {4, 2}});
    Values.ParseDataSet(Rows);
    // NULL counts as 0.
    EXPECT_EQ(Keys(Values), QStringList({"3", "2", "4", "1"}));
}

TEST(BasoranDataList, FindsByNameFromAPositionWrappingToTheStart)
{
    TBasoranArtistList List;
    TMemDataSet Data =
        Artists({{1, "Alpha"}, {2, "Bravo"}, {3, "Charlie"}, {4, "Delta"}, {5, Null}});
    List.ParseDataSet(Data);
    // The NULL name sorts first: Null, Alpha, Bravo, Charlie, Delta.
    ASSERT_EQ(Names(List), QStringList({"", "Alpha", "Bravo", "Charlie", "Delta"}));

    struct TCase
    {
        const char *Name;
        int StartIndex;
        bool Substring;
        int Expected;
    } const Cases[] = {
        {"alpha", 3, false, 1},   // only match before the start: found after wrapping
        {"ALPHA", 0, false, 1},   // A to Z ignoring case
        {"nobody", 0, false, -1}, // no wrap from 0
        {"nobody", 3, false, -1}, // wrapped and still nothing
        {"alp", 0, false, -1},    // whole names only without Substring
        {"LT", 0, true, 4},       // inside "Delta", other case
        {"", 0, true, 0},         // an empty name matches only the empty name
        {"", 2, true, 0},         {"charlie", -5, false, 3}, // a negative start counts as 0
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(List.IndexOfName(Case.Name, Case.StartIndex, Case.Substring), Case.Expected)
            << Case.Name << " from " << Case.StartIndex;

    EXPECT_EQ(List.FindByName("bravo"), List.Items(2));
    EXPECT_EQ(List.FindByName("brav"), nullptr);
}

TEST(BasoranDataList, CyrillicSubstringIgnoresCase)
{
    TBasoranArtistList List;
    TMemDataSet Data = Artists({{1, QStringLiteral("Группа Кино")}});
    List.ParseDataSet(Data);
    EXPECT_EQ(List.IndexOfName(QStringLiteral("КИНО"), 0, true), 0);
    EXPECT_EQ(List.IndexOfName(QStringLiteral("КИНО"), 0, false), -1);
}

TEST(BasoranDataList, ANullOrZeroKeyFindsNothing)
{
    TBasoranArtistList List;
    // A row without a key has the empty identifier, which is never looked up.
    TMemDataSet Data = Artists({{Null, "nameless"}, {4, "four"}});
    List.ParseDataSet(Data);
    EXPECT_EQ(List.FindByDBID(TInteger(Null)), nullptr);
    EXPECT_EQ(List.FindByDBID(TInteger()), nullptr);
    EXPECT_EQ(List.FindByDBID(0), nullptr);
    EXPECT_FALSE(List.HasDBID(TInteger(Null)));
    EXPECT_NE(List.FindByDBID(4), nullptr);
}

TEST(BasoranDataList, CaptionIsTheTablesAndATablelessListRaises)
{
    TBasoranArtistList Artists;
    EXPECT_EQ(Artists.GetCaption(), "Data_Artist");
    Artists.SetTable(TBasoranTableType::tblFade);
    EXPECT_EQ(Artists.GetTable(), TBasoranTableType::tblFade);

    TBasoranDataListCommon Common;
    EXPECT_EQ(Common.GetTable(), TBasoranTableType::tblNone);
    try {
        Common.GetCaption();
        FAIL() << "a list without a table has no caption";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "Unknown Table type tblNone");
    }
}

TEST(BasoranDataList, SelectionFollowsTheKeysAcrossAReload)
{
    TBasoranArtistList List;
    TMemDataSet First = Artists({{10, "a"}, {20, "b"}, {30, "c"}, {40, "d"}, {50, "e"}, {60, "f"}});
    List.ParseDataSet(First);
    QStandardItemModel Model(6, 2);
    QItemSelectionModel View(&Model);
    // Rows 2 and 5 of the view: keys 30 and 60.
    for (int Row : {2, 5})
        View.select(Model.index(Row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    List.SelectionFromListView(View);
    ASSERT_EQ(List.SelectedIDs().size(), 2u);

    // The reload drops key 60 and brings rows that put key 30 at the top.
    List.Clear();
    List.ClearSelection();
    TMemDataSet Second = Artists({{30, "0 first now"}, {10, "a"}, {20, "b"}, {40, "d"}});
    List.ParseDataSet(Second);
    Model.setRowCount(List.Count());
    View.clearSelection();
    View.select(Model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    List.SelectionToListView(View);
    EXPECT_TRUE(View.isRowSelected(0, QModelIndex())) << "key 30, wherever it now stands";
    for (int Row = 1; Row < List.Count(); ++Row)
        EXPECT_FALSE(View.isRowSelected(Row, QModelIndex())) << Row;
    EXPECT_TRUE(List.Items(0)->Selected);
    // The keys survive clearing the rows' flags.
    List.ClearSelection();
    EXPECT_EQ(List.SelectedIDs().size(), 2u);
}
