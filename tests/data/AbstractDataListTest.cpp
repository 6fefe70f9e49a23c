/*
 * Pins what the base list promises, mostly through TPlainList: where an added item lands, how
 * indexes are checked or clamped, who destroys an item, and how default, new and reversed items
 * are handed out. Destruction is made visible by giving items a pointer to a counter in the test.
 * The derived list at the top swaps the item factory to show that new items come from it.
 */
#include "ListTestTypes.h"

#include <gtest/gtest.h>

using namespace listtest;

namespace {

// A list that makes its items of a class derived from its element class.
class TDerivedItem : public TItem
{
    TALLYVOX_DATA_CLASS(TDerivedItem)
};

class TDerivedItemList : public TPlainList
{
public:
    TDerivedItemList() { SetItemClass<TDerivedItem>(); }
    void MakeOtherObjects()
    {
        // TBasicProp is not a TItem, so NewItem cannot cast what this factory makes and has to
        // throw.
        FItemClass = [] { return std::unique_ptr<TAbstractData>(std::make_unique<TBasicProp>()); };
    }
};

} // namespace

TEST(AbstractDataList, AddInsertsAtAValidIndexAndAppendsOtherwise)
{
    struct Case
    {
        int Index;
        const char *Expected;
    };
    // Only 0 to Count - 1 are places to insert at. With three items, index 3 is already out of
    // range and appends, just as -1 and 100 do.
    const Case Cases[] = {
        {-1, "a,b,c,x"}, {3, "a,b,c,x"}, {100, "a,b,c,x"}, {0, "x,a,b,c"}, {2, "a,b,x,c"}};
    for (const Case &C : Cases) {
        TPlainList List;
        Fill(List, {"a", "b", "c"});
        TItem *Added = List.Add(TItem::Make("x"), false, C.Index);
        EXPECT_EQ(IDs(List), C.Expected) << "index " << C.Index;
        EXPECT_EQ(Added->ID(), "x");
    }

    // With DoSort the item does not stay where it was put.
    TItemList Sorted;
    Fill(Sorted, {"b", "c"});
    Sorted.Add(TItem::Make("a"), true, -1);
    EXPECT_EQ(IDs(Sorted), "a,b,c");
}

TEST(AbstractDataList, IndexTests)
{
    TPlainList Three;
    Fill(Three, {"a", "b", "c"});
    TPlainList Empty;
    struct Case
    {
        const TPlainList *List;
        int Index;
        int Valid;
    };
    // A negative index becomes 0, one past the end becomes Count - 1. Only one of the two limits
    // is applied, so the empty list answers 0 for -1 but -1 for 0 and 5; callers must be ready for
    // both.
    const Case Cases[] = {{&Three, -5, 0}, {&Three, 7, 2},  {&Three, 1, 1}, {&Three, 3, 2},
                          {&Empty, -1, 0}, {&Empty, 0, -1}, {&Empty, 5, -1}};
    for (const Case &C : Cases)
        EXPECT_EQ(C.List->GetValidIndex(C.Index), C.Valid)
            << "count " << C.List->Count() << ", index " << C.Index;

    // ByIndex answers null outside the range, while Items, Exchange and Remove throw.
    EXPECT_EQ(Three.ByIndex(-1), nullptr);
    EXPECT_EQ(Three.ByIndex(3), nullptr);
    EXPECT_EQ(Three.ByIndex(2)->ID(), "c");
    EXPECT_THROW(Three.Items(3), EArgumentOutOfRangeException);
    EXPECT_THROW(Three.Exchange(0, 3), EArgumentOutOfRangeException);
    EXPECT_THROW(Three.Remove(-1), EArgumentOutOfRangeException);
    Three.Exchange(0, 2);
    EXPECT_EQ(IDs(Three), "c,b,a");
}

TEST(AbstractDataList, OwningListsDestroyWhatLeavesThemAndOthersNever)
{
    int Destroyed = 0;
    auto Make = [&](const QString &ID) {
        auto Item = TItem::Make(ID);
        Item->Destroyed = &Destroyed;
        return Item;
    };
    {
        // The inner block ends the owning list's life before the last check. The counter goes up
        // for "a" on Remove, "c" on reset, the refused "d", and finally "b".
        TPlainList Owning;
        Owning.Add(Make("a"));
        Owning.Add(Make("b"));
        TItem *C = Owning.Add(Make("c"));
        TPlainList Borrowing(false);
        Borrowing.AddList(Owning);

        Borrowing.Remove(0);
        Borrowing.Clear();
        EXPECT_EQ(Destroyed, 0) << "a non-owning list destroys nothing";

        Owning.Remove(0);
        EXPECT_EQ(Destroyed, 1);
        std::unique_ptr<TItem> Taken(Owning.Extract(C));
        EXPECT_EQ(Destroyed, 1) << "an extracted item is not destroyed";
        // The pointer is still valid here, because Taken holds the item; the list just no longer
        // knows it.
        EXPECT_EQ(Owning.Extract(C), nullptr);
        Taken.reset();
        EXPECT_EQ(Destroyed, 2);

        // A non-owning list cannot take an item over; the item does not leak.
        EXPECT_THROW(Borrowing.Add(Make("d")), Exception);
        EXPECT_EQ(Destroyed, 3);
    }
    EXPECT_EQ(Destroyed, 4) << "the owning list destroyed its last item";
}

TEST(AbstractDataList, RemovingAnItemThatIsNotThereChangesNothing)
{
    TPlainList List;
    Fill(List, {"a", "b"});
    // It shares its ID with a listed item, so the test shows that removal goes by object and not
    // by ID.
    auto Stranger = TItem::Make("a");
    List.Remove(Stranger.get());
    EXPECT_EQ(IDs(List), "a,b");
}

TEST(AbstractDataList, TheDefaultItemIsMadeOnceAndNeverListed)
{
    TPlainList List;
    // The name is set before the first EmptyProp call, which makes the default item and passes the
    // name on.
    List.DataFile.SetFileName(QStringLiteral("/data/Ini/Items.ini"));
    TItem *Default = List.EmptyProp();
    EXPECT_EQ(List.EmptyProp(), Default);
    EXPECT_EQ(List.GetDefault(), Default);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(Default->DataFile.FileName(), "/data/Ini/Items.ini") << "it knows the list's file";
    Fill(List, {"a"});
    List.Clear();
    // Clear destroys the listed items but must spare the default one, as callers may still hold
    // it.
    EXPECT_EQ(List.EmptyProp(), Default);
    EXPECT_EQ(List.IndexOf(Default), -1);
}

TEST(AbstractDataList, NewItemsAreOfTheListsItemClass)
{
    TDerivedItemList List;
    List.DataFile.FileMask = QStringLiteral("*.x");
    std::unique_ptr<TItem> Item = List.NewItem();
    EXPECT_EQ(Item->ClassName(), "TDerivedItem");
    EXPECT_EQ(Item->DataFile.FileMask, "*.x");
    EXPECT_EQ(List.Count(), 0) << "a new item is not added";

    List.MakeOtherObjects();
    EXPECT_THROW(List.NewItem(), EInvalidCast);
}

TEST(AbstractDataList, ReverseListIsRefilledInTheSameObject)
{
    TPlainList List;
    EXPECT_TRUE(List.ReverseList().empty());
    Fill(List, {"a", "b", "c"});
    // The address is kept to show below that later calls refill this same vector. A reference from
    // an earlier call therefore changes its content with the next one, and calling ReverseList
    // again during a walk would disturb that walk.
    const std::vector<TItem *> *First = &List.ReverseList();
    ASSERT_EQ(First->size(), 3u);
    EXPECT_EQ(First->front()->ID(), "c");

    // Walking it, items may leave the list.
    for (TItem *Item : List.ReverseList())
        if (Item->ID() != "b")
            List.Remove(Item);
    EXPECT_EQ(IDs(List), "b");
    Fill(List, {"d"});
    EXPECT_EQ(&List.ReverseList(), First);
    EXPECT_EQ(List.ReverseList().front()->ID(), "d");
}
