/*
 * Tests the list that finds its items by ID through a dictionary. Add refuses an ID that is
 * already there, whereas reading, assigning and UpdateHash quietly keep the first item of an ID
 * and drop the later ones. The dictionary does not follow a rename by itself: until UpdateHash
 * runs, an item is found under its old key. Several tests put plain local objects into non-owning
 * lists, or offer them to owning ones, to show who may destroy what.
 */
#include "ListTestTypes.h"
#include "common/TestUtil.h"

#include "core/Hooks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listtest;

namespace {

QStringList Lines(const char *Text)
{
    return QString::fromUtf8(Text).split(QLatin1Char('\n'));
}

// Stands in for the language files; a key it does not know comes back as its own text.
QString EnglishText(const QString &Key)
{
    return Key == QLatin1String("DuplicateValue")
               ? QStringLiteral("The value \"%s\" already exists.")
               : Key;
}

} // namespace

TEST(BasicIDPropList, ASecondItemWithTheSameIDIsRefused)
{
    // The lookup stays set beyond this call, so the end of the test clears it again for the tests
    // that follow.
    Hooks::SetTextLookup(&EnglishText);
    int Destroyed = 0;
    TItemList List;
    Fill(List, {"a"});
    auto Twin = TItem::Make("a");
    Twin->Destroyed = &Destroyed;
    try {
        List.Add(std::move(Twin));
        FAIL() << "no exception";
    } catch (const EPropDuplicateError &E) {
        EXPECT_EQ(E.Message(), "The value \"a\" already exists.");
        EXPECT_EQ(E.ClassName(), "EPropDuplicateError");
    }
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(Destroyed, 1) << "a refused new item does not leak";

    // A refused plain object stays the caller's.
    TItem Stranger;
    Stranger.SetID(QStringLiteral("a"));
    EXPECT_THROW(List.Add(&Stranger), EPropDuplicateError);
    EXPECT_EQ(List.IndexOf(&Stranger), -1);
    Hooks::SetTextLookup(nullptr);
}

TEST(BasicIDPropList, TheDuplicateTextIsInBothLanguageFiles)
{
    for (const char *File : {"CommonENG.lng", "CommonRUS.lng"}) {
        const QByteArray Text =
            testutil::ReadBytes(QStringLiteral(TALLYVOX_SOURCE_DIR) +
                                QStringLiteral("/resources/Language/") + QLatin1String(File));
        // The leading line break makes sure that a whole key is found and not the tail of a longer
        // one.
        EXPECT_TRUE(Text.contains("\nDuplicateValue=")) << File;
    }
}

TEST(BasicIDPropList, EmptyIDsAreNeitherTestedNorLookedUp)
{
    TItemList List;
    Fill(List, {"", "b", ""});
    EXPECT_EQ(List.Count(), 3);
    EXPECT_FALSE(List.HasID(QString()));
    EXPECT_EQ(List.FindByID(QString()), nullptr);
    EXPECT_EQ(List.IndexOfID(QString()), -1);
    // The empty ID in front leaves no separator, but the one after "b" does, hence "b,".
    EXPECT_EQ(List.GetIDList(QStringLiteral(",")), "b,");

    List.UpdateHash();
    EXPECT_EQ(List.Count(), 2) << "of several empty IDs the first remains";
    EXPECT_FALSE(List.HasID(QString()));
}

TEST(BasicIDPropList, CaseInsensitiveKeysFoldOnlyAToZ)
{
    struct Case
    {
        const char16_t *First, *Second;
        bool Collide;
    };
    // The first ID is added and the second looked up and added: if the two fold to the same key,
    // HasID finds it and Add throws.
    const Case Cases[] = {
        {u"Abc", u"aBC", true},
        {u"ID-7", u"id-7", true},
        {u"\u00C9t\u00E9", u"\u00E9t\u00E9", false}, // letters outside A..Z keep their case
        {u"\u0416", u"\u0436", false}};
    for (const Case &C : Cases) {
        TItemList List;
        List.SetCaseSensitiveHash(false);
        List.Add(TItem::Make(QString::fromUtf16(C.First)));
        EXPECT_EQ(List.HasID(QString::fromUtf16(C.Second)), C.Collide)
            << QString::fromUtf16(C.Second).toStdString();
        if (C.Collide)
            EXPECT_THROW(List.Add(TItem::Make(QString::fromUtf16(C.Second))), EPropDuplicateError);
        else
            EXPECT_NO_THROW(List.Add(TItem::Make(QString::fromUtf16(C.Second))));
    }

    TItemList Sensitive;
    Fill(Sensitive, {"Abc", "abc"});
    EXPECT_EQ(Sensitive.Count(), 2);
    EXPECT_EQ(Sensitive.FindByID(QStringLiteral("abc"))->ID(), "abc");
}

TEST(BasicIDPropList, ReadingKeepsTheFirstOfAnIDAndEndsSorted)
{
    TItemList List;
    // Unlike Add, reading does not throw on the second "b"; it skips that item and goes on to "c".
    List.LoadFromStrings(Lines("[Items]\nID=b\nA=first b\nID=a\nID=b\nA=second b\nID=c"));
    EXPECT_EQ(IDs(List), "a,b,c");
    EXPECT_EQ(List.FindByID(QStringLiteral("b"))->A, "first b");
    EXPECT_TRUE(List.UseIDHash);
}

TEST(BasicIDPropList, ReadingAFileReplacesItemsOfTheSameIDs)
{
    QTemporaryDir Temp;
    const QString Path = Temp.filePath(QStringLiteral("Items.ini"));
    testutil::WriteBytes(Path, "\xEF\xBB\xBF[Items]\r\nID=a\r\nA=from file\r\n");
    TItemList List;
    Fill(List, {"a", "z"});
    EXPECT_TRUE(List.LoadFromFile(Path));
    // Both old items are gone. Had the old "a" still been in place during the read, it would have
    // counted as the first of its ID and kept its text.
    EXPECT_EQ(IDs(List), "a");
    EXPECT_EQ(List.FindByID(QStringLiteral("a"))->A, "from file");
}

TEST(BasicIDPropList, LookUps)
{
    TItemList List;
    Fill(List, {"a", "b", "c"});
    EXPECT_EQ(List.FindByID(QStringLiteral("x"), true), List.EmptyProp());
    EXPECT_EQ(List.FindByID(QStringLiteral("x"), false), nullptr);
    EXPECT_EQ(List.IndexOfID(QStringLiteral("c")), 2);
    EXPECT_EQ(List.PropByID(QStringLiteral("b")), List.Items(1));

    struct Case
    {
        int Index;
        TItem *Expected;
    };
    // Index 0 gives the default item and not "a", just like an index out of range, so the first
    // item cannot be reached this way.
    const Case Cases[] = {{0, List.GetDefault()},
                          {-1, List.GetDefault()},
                          {3, List.GetDefault()},
                          {1, List.Items(1)},
                          {2, List.Items(2)}};
    for (const Case &C : Cases)
        EXPECT_EQ(List.FindByIndex(C.Index), C.Expected) << "index " << C.Index;
}

TEST(BasicIDPropList, GetIDListLeavesNoTraceOfLeadingEmptyIDs)
{
    TItemList Owner;
    Fill(Owner, {"", "a"});
    // Declared before View, these objects outlive the list that only points to them.
    TItem Empty2, B;
    B.SetID(QStringLiteral("b"));
    TItemList View(false);
    View.Add(Owner.Items(0));
    View.Add(Owner.Items(1));
    View.Add(&Empty2);
    View.Add(&B);
    // A separator is written only once there is text before it. The IDs "", "a", "", "b" thus give
    // "a,,b": the first empty one vanishes, the second leaves two commas in a row.
    EXPECT_EQ(View.GetIDList(QStringLiteral(",")), "a,,b");
}

TEST(BasicIDPropList, ReReadTakesTheNamedItemsOfAnotherList)
{
    TItemList Values;
    Fill(Values, {"a", "b", "c"});
    TItemList Chosen(false);
    // The text sets the order, so the result is not sorted: "c" comes first, the unknown "x" is
    // skipped, "a" follows and the second "c" is dropped.
    Chosen.ReRead(Lines("[Items]\nID=c\nID=x\nID=a\nID=c"), Values);
    EXPECT_EQ(IDs(Chosen), "c,a");
    EXPECT_EQ(Chosen.Items(0), Values.Items(2)) << "the very items of Values";

    TItemList Owning;
    EXPECT_THROW(Owning.ReRead(Lines("[Items]\nID=a"), Values), Exception)
        << "an owning list would destroy the items of Values";
}

TEST(BasicIDPropList, RemovalTouchesOnlyTheRemovedItemsEntry)
{
    TItemList List;
    Fill(List, {"a", "b"});
    // Same ID as a listed item but a different object, so removing it must not take away the entry
    // for "a".
    auto Stranger = TItem::Make("a");
    List.Remove(Stranger.get());
    EXPECT_EQ(List.FindByID(QStringLiteral("a")), List.Items(0))
        << "an object that is not in the list leaves the dictionary alone";

    // A renamed item stays under its old key until UpdateHash...
    TItem *B = List.Items(1);
    // ReplaceID changes the item and answers whether the old ID was found, but it leaves the
    // dictionary as it is.
    EXPECT_TRUE(List.ReplaceID(QStringLiteral("b"), QStringLiteral("b2")));
    EXPECT_EQ(List.FindByID(QStringLiteral("b")), B);
    EXPECT_EQ(List.FindByID(QStringLiteral("b2")), nullptr);
    // ...and removing it before then leaves no entry of a destroyed item.
    List.Remove(B);
    // The item's ID was already "b2" when it was removed, yet its entry stood under "b". Clearing
    // only the current ID's entry would leave "b" pointing to a destroyed item.
    EXPECT_EQ(List.FindByID(QStringLiteral("b")), nullptr);
    EXPECT_FALSE(List.HasID(QStringLiteral("b")));

    EXPECT_TRUE(List.Remove(QStringLiteral("a")));
    EXPECT_FALSE(List.Remove(QStringLiteral("a")));
    EXPECT_EQ(List.Count(), 0);
}

TEST(BasicIDPropList, ARenameIsFoundUnderTheNewIDAfterUpdateHash)
{
    TItemList List;
    Fill(List, {"a", "b"});
    EXPECT_FALSE(List.ReplaceID(QStringLiteral("x"), QStringLiteral("y")));
    List.FindByID(QStringLiteral("a"))->SetID(QStringLiteral("c"));
    List.UpdateHash();
    // UpdateHash files the item under its new ID, while OldID still holds the one it had before.
    EXPECT_EQ(List.FindByID(QStringLiteral("c"))->OldID, "a");
    EXPECT_FALSE(List.HasID(QStringLiteral("a")));
    EXPECT_THROW(List.Add(TItem::Make("c")), EPropDuplicateError);
}

TEST(BasicIDPropList, ExtractedItemsLeaveTheDictionary)
{
    TItemList List;
    Fill(List, {"a", "b"});
    std::unique_ptr<TItem> A(List.Extract(List.Items(0)));
    EXPECT_FALSE(List.HasID(QStringLiteral("a")));
    // The ID is free again after Extract, so the same item can go back in.
    EXPECT_NO_THROW(List.Add(std::move(A)));

    std::vector<std::unique_ptr<TItem>> Taken; // whoever extracts all items owns them
    for (TItem *Item : List)
        Taken.emplace_back(Item);
    // The pointers had to be collected before this call, since it empties the list without
    // destroying anything.
    List.ExtractAll();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_FALSE(List.HasID(QStringLiteral("b")));
}

TEST(BasicIDPropList, AssignDropsLaterDuplicatesAndSwitchesTheDictionaryOn)
{
    TPlainList Source;
    // A plain list has no dictionary and so can hold the repeated IDs needed here.
    Fill(Source, {"a", "b", "a", "", ""});
    TItemList List;
    List.AssignCopy(Source);
    // Of the five items "a", "b" and the first empty ID remain; the trailing comma stands for that
    // empty one.
    EXPECT_EQ(IDs(List), "a,b,");
    EXPECT_TRUE(List.UseIDHash);
    EXPECT_TRUE(List.HasID(QStringLiteral("b")));

    // A dictionary that was off stays off: nothing is dropped until UpdateHash.
    TItemList Unhashed;
    Unhashed.DisableHash();
    Unhashed.AssignCopy(Source);
    EXPECT_FALSE(Unhashed.UseIDHash);
    EXPECT_EQ(Unhashed.Count(), 5);
    Unhashed.UpdateHash();
    EXPECT_EQ(IDs(Unhashed), "a,b,");
}

TEST(BasicIDPropList, TheIDListIsReachableFromTheUntypedList)
{
    TItemList List;
    Fill(List, {"a"});
    IPropList *Untyped = List.AsList();
    ASSERT_NE(Untyped->AsIDList(), nullptr);
    EXPECT_TRUE(Untyped->AsIDList()->HasID(QStringLiteral("a")));
    EXPECT_EQ(Untyped->PropByIndex(0), List.Items(0));
    TPlainList Plain;
    // Code that holds an untyped list has to test AsIDList for null before using it.
    EXPECT_EQ(Plain.AsIDList(), nullptr);
}
