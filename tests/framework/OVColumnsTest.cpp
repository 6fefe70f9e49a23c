/*
 * Checks the column entry TOVColumn and its container TOVColumnList without a window. The
 * container finds entries by tag, so a tag may occur only once, and that lookup has to stay in
 * step with adding, removing and clearing. Its first constructor argument decides whether it owns
 * the entries; the optional second one binds the list columns that are asked whether a tag is
 * showing. Sorting, bulk settings and the copying of an entry into a list column are checked on
 * small hand-made sets.
 */
#include "framework/OVColumns.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Returns a new entry that the caller must hand to an owning list or keep in a smart pointer;
// otherwise it leaks.
TOVColumn *Entry(int Tag, int CreateIndex = 0, int VisualIndex = -1)
{
    auto *column = new TOVColumn;
    column->Tag = Tag;
    column->CreateIndex = CreateIndex;
    column->VisualIndex = VisualIndex;
    column->Caption = QStringLiteral("Column %1").arg(Tag);
    return column;
}

std::vector<int> Tags(const TOVColumnList &List)
{
    std::vector<int> tags;
    for (const TOVColumn *column : List)
        tags.push_back(column->Tag);
    return tags;
}

} // namespace

TEST(OVColumnList, DuplicateTagRaisesAndAppendsNothing)
{
    TOVColumnList list(true);
    list.Add(Entry(7));
    // Held by the test because an Add or Insert that throws does not take the entry over.
    std::unique_ptr<TOVColumn> twin(Entry(7));
    EXPECT_THROW(list.Add(twin.get()), EListError);
    EXPECT_THROW(list.Insert(0, twin.get()), EListError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(list[0], twin.get());
    EXPECT_EQ(list.GetTagColumn(7), list[0]);
}

TEST(OVColumnList, TagIndexFollowsRemoveDeleteAndClear)
{
    TOVColumnList list(true);
    for (int tag : {1, 2, 3})
        list.Add(Entry(tag));
    list.Remove(list.GetTagColumn(2));
    EXPECT_FALSE(list.HasColumnByTag(2));
    EXPECT_EQ(list.GetTagColumn(2), nullptr);
    // After tag 2 has gone the list holds 1 and 3, so index 0 is tag 1.
    list.Delete(0);
    EXPECT_EQ(Tags(list), std::vector<int>{3});
    // A removed tag may come back.
    list.Add(Entry(1));
    EXPECT_TRUE(list.HasColumnByTag(1));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.HasColumnByTag(3));
}

TEST(OVColumnList, OnlyAnOwningSetFreesItsEntries)
{
    // The sanitizer build reports a leak when the owning set keeps what it removed, and a
    // use after free when the other set frees what it only refers to.
    std::vector<std::unique_ptr<TOVColumn>> entries;
    TOVColumnList referring(false);
    for (int tag : {1, 2}) {
        entries.emplace_back(Entry(tag));
        referring.Add(entries.back().get());
    }
    referring.Remove(entries[0].get());
    referring.Clear();
    // Reading the entries after Remove and Clear shows that both left them alive.
    EXPECT_EQ(entries[0]->Tag, 1);
    EXPECT_EQ(entries[1]->Tag, 2);
    EXPECT_TRUE(referring.HasColumnByTag(entries[0].get()) == false);

    TOVColumnList owning(true);
    owning.Add(Entry(1));
    owning.Add(Entry(2));
    // Remove frees one entry and Clear the other, so both ways of letting go are covered.
    owning.Remove(owning[0]);
    owning.Clear();
    EXPECT_TRUE(owning.IsEmpty());
}

TEST(OVColumnList, SortsWithTheirTieBreakers)
{
    TOVColumnList list(true);
    // Tag, create index, visual index.
    list.Add(Entry(30, 2, -1));
    list.Add(Entry(10, 1, -1));
    list.Add(Entry(20, 1, 0));
    list.Add(Entry(5, 0, 1));
    // Tags 10 and 30 share index -1 and are ordered by tag; 20 follows with index 0 and 5 with
    // index 1.
    list.SortColumnsByVisualIndex();
    // Hidden ones (-1) first, by tag.
    EXPECT_EQ(Tags(list), (std::vector<int>{10, 30, 20, 5}));
    // Tag 5 has creation index 0. Tags 10 and 20 share 1, and 10 comes first with visual index -1
    // against 0; 30 ends the list with 2.
    list.SortColumnsByCreateIndex();
    // Equal creation indexes by visual index.
    EXPECT_EQ(Tags(list), (std::vector<int>{5, 10, 20, 30}));
}

TEST(OVColumnList, CountsAndBulkSettings)
{
    TOVColumnList list(true);
    EXPECT_EQ(list.LastVisualIndex(), -1);
    EXPECT_EQ(list.VisibleCount(), 0);
    list.Add(Entry(1, 0, 4));
    list.Add(Entry(2, 1, 2));
    list[1]->Visible = false;
    // The highest index counts, not that of the last entry: the entries hold 4 and 2.
    EXPECT_EQ(list.LastVisualIndex(), 4);
    EXPECT_EQ(list.VisibleCount(), 1);
    list.SetVisible(true);
    // Visibility and visual index are separate fields, so both entries still count as visible with
    // index -1.
    list.SetVisualIndex(-1);
    EXPECT_EQ(list.VisibleCount(), 2);
    EXPECT_EQ(list.LastVisualIndex(), -1);
}

TEST(OVColumnList, ShowingAsksTheBoundListColumns)
{
    TListColumns shown;
    shown.Add()->Tag = 4;
    TOVColumnList bound(true, &shown);
    TOVColumnList unbound(true);
    for (TOVColumnList *list : {&bound, &unbound}) {
        list->Add(Entry(4));
        list->Add(Entry(5));
    }
    EXPECT_TRUE(bound.IsShowingByTag(4));
    EXPECT_TRUE(bound.IsShowing(bound.GetTagColumn(4)));
    EXPECT_FALSE(bound.IsShowingByTag(5));
    // Without bound list columns there is nothing to ask, and no tag counts as showing.
    EXPECT_FALSE(unbound.IsShowingByTag(4));
}

TEST(OVColumn, AssignCopiesEveryFieldAndApplyFillsTheListColumn)
{
    TListColumns columns;
    TListColumn *shown = columns.Add();
    TOVColumn source;
    source.CreateIndex = 3;
    source.VisualIndex = 2;
    source.Tag = 9;
    source.Width = 120;
    source.Alignment = TAlignment::taRightJustify;
    source.Visible = false;
    source.Column = shown;
    source.Caption = QStringLiteral("Длительность");
    source.AutoSize = true;
    TOVColumn copy;
    EXPECT_EQ(copy.Assign(source), &copy);
    EXPECT_EQ(copy.CreateIndex, 3);
    EXPECT_EQ(copy.VisualIndex, 2);
    EXPECT_EQ(copy.Tag, 9);
    EXPECT_EQ(copy.Width, 120);
    EXPECT_EQ(copy.Alignment, TAlignment::taRightJustify);
    EXPECT_FALSE(copy.Visible);
    EXPECT_EQ(copy.Column, shown);
    EXPECT_EQ(copy.Caption, source.Caption);
    EXPECT_TRUE(copy.AutoSize);

    TListColumn *other = columns.Add();
    // No window: 96 DPI, the width passes unchanged.
    copy.Apply(nullptr, other);
    EXPECT_EQ(other->Tag, 9);
    EXPECT_EQ(other->Caption, source.Caption);
    EXPECT_EQ(other->Width, 120);
    EXPECT_EQ(other->Alignment, TAlignment::taRightJustify);
    EXPECT_TRUE(other->AutoSize);
    // Apply also points the entry at the column it has just filled, replacing the pointer copied
    // by Assign.
    EXPECT_EQ(copy.Column, other);
}
