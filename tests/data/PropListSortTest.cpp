/*
 * Sorts property lists by a comparison function and by report values, and moves selections between
 * lists and a Qt selection model. Most results are checked as one joined string of identifiers or
 * values, so a wrong order shows at a glance. Sorting by report values asks the items through
 * ReportValue, which TAnyItem overrides to mix kinds of values in one column. Selection is a flag
 * on each item, so lists that share items share their selection too.
 */
#include "ListTestTypes.h"

#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace listtest;

namespace {

// An item answering A as any value, for columns of mixed kinds.
class TAnyItem : public TItem
{
    TALLYVOX_DATA_CLASS(TAnyItem)

public:
    // Left invalid, this stands for "no value": ReportValue then returns false and does not touch
    // Value.
    QVariant Any;
    using TItem::ReportValue;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override
    {
        // RemovePrefix strips VarName in place, so it has to run before the name is compared.
        if (!RemovePrefix(VarName, Prefix) || !SameName(VarName, QStringLiteral("A")) ||
            !Any.isValid())
            return false;
        Value = Any;
        return true;
    }
};

QString AB(const TPlainList &List)
{
    QStringList Result;
    for (TItem *Item : List)
        Result.append(Item->A + QString::number(Item->B));
    return Result.join(QLatin1Char(','));
}

} // namespace

TEST(PropListSort, WithoutAnOrderSortChangesNothing)
{
    TPlainList List;
    Fill(List, {"c", "a", "b"});
    List.Sort();
    EXPECT_EQ(IDs(List), "c,a,b");
    // The comparison returns a negative number, zero or a positive number, as QString::compare
    // does, not a bool.
    List.Sort([](TItem *L, TItem *R) { return QString::compare(L->ID(), R->ID()); });
    EXPECT_EQ(IDs(List), "a,b,c");
}

TEST(PropListSort, ByReportValuesAscendingThenDescending)
{
    TPlainList List;
    const std::pair<const char *, int> Values[] = {{"b", 1}, {"A", 2}, {"a", 10}, {"B", 9},
                                                   {"a", 9}, {"c", 0}, {"b", 3}};
    int Asked = 0;
    for (const auto &[A, B] : Values) {
        // The identifiers are empty here; AB() tells the items apart by text and number, such as
        // "a10".
        TItem *Item = List.Add(TItem::Make(QString(), QString::fromLatin1(A), B));
        Item->Asked = &Asked;
    }
    // "!" reverses one column: A ascending, then B descending among equal texts. The three items
    // with "a" or "A" hold 2, 10 and 9 and come out as 10, 9, 2.
    List.SortByReportValue(QStringLiteral("A,!B"), QString());
    // Texts ignore the case of ASCII letters; numbers compare as numbers (10 after 9).
    EXPECT_EQ(AB(List), "a10,a9,A2,B9,b3,b1,c0");
    // Seven items times two names make 14 questions, so the values are fetched before sorting and
    // not once per comparison.
    EXPECT_EQ(Asked, 14) << "every value is asked once";

    // With a prefix; the order of the two equal 9s is left open.
    List.SortByReportValue(QStringLiteral("Items.B"), QStringLiteral("Items"));
    QStringList Bs;
    for (TItem *Item : List)
        Bs.append(QString::number(Item->B));
    EXPECT_EQ(Bs.join(QLatin1Char(',')), "0,1,2,3,9,9,10");
}

TEST(PropListSort, ByReportValuesOfMixedKindsStaysAStrictOrder)
{
    // Numbers, texts, no value and NaN in one column: whatever the order,
    // sorting must stay inside the list and give the same order again.
    QRandomGenerator Random(42);
    TPlainList List;
    for (int I = 0; I < 500; ++I) {
        auto Item = std::make_unique<TAnyItem>();
        Item->SetID(QString::number(I));
        // The generator's fixed seed gives the same 500 items each time, so a failure can be
        // repeated. A draw of 4 reaches the default case and leaves the item without a value.
        switch (Random.bounded(5)) {
        case 0:
            Item->Any = Random.bounded(100);
            break;
        case 1:
            Item->Any = QString::number(Random.bounded(100));
            break;
        case 2:
            // NaN is neither less nor greater than any number. Under a plain "<" it would tie with
            // both 1 and 2 although 1 < 2, which breaks the strict order a sort relies on.
            Item->Any = std::numeric_limits<double>::quiet_NaN();
            break;
        case 3:
            Item->Any = QStringLiteral("text%1").arg(Random.bounded(10));
            break;
        default:
            break;
        }
        List.Add(std::move(Item));
    }
    List.SortByReportValue(QStringLiteral("A"), QString());
    const QString Once = IDs(List);
    List.SortByReportValue(QStringLiteral("A"), QString());
    // Many of the 500 items tie, so the second sort must also leave ties where the first one put
    // them.
    EXPECT_EQ(IDs(List), Once);
    EXPECT_EQ(List.Count(), 500);
}

TEST(PropListSort, ByANameNoItemAnswersKeepsEveryItem)
{
    // In turn: no name, a direction mark without a name, separators only, and a name that no item
    // answers.
    for (const char *Names : {"", "!", ",,", "Missing"}) {
        TPlainList List;
        Fill(List, {"a", "b", "c"});
        List.SortByReportValue(QString::fromLatin1(Names), QString());
        QStringList Sorted = IDs(List).split(QLatin1Char(','));
        Sorted.sort();
        EXPECT_EQ(Sorted.join(QLatin1Char(',')), "a,b,c") << Names;
    }
}

TEST(PropListSort, TheListAnswersItsCount)
{
    TPlainList List;
    Fill(List, {"a", "b"});
    struct Case
    {
        const char *Name, *Prefix;
        bool Answers;
    };
    // With a prefix, the name must carry it, followed by a dot; without one, the bare name is
    // expected. Case is ignored in both parts.
    const Case Cases[] = {{"count", "", true},          {"COUNT", "", true},
                          {"List.Count", "List", true}, {"list.count", "List", true},
                          {"List", "List", false},      {"Other.Count", "List", false},
                          {"Count", "List", false},     {"Counts", "", false}};
    for (const Case &C : Cases) {
        QVariant Value = QStringLiteral("untouched");
        EXPECT_EQ(
            List.ReportValue(QString::fromLatin1(C.Name), Value, QString::fromLatin1(C.Prefix)),
            C.Answers)
            << C.Name << " / " << C.Prefix;
        EXPECT_EQ(Value, C.Answers ? QVariant(2) : QVariant(QStringLiteral("untouched")));
    }
}

TEST(PropListSelection, CopiesOrTheItemsThemselves)
{
    TPlainList List;
    Fill(List, {"a", "b", "c"});
    List.Items(0)->Selected = true;
    List.Items(2)->Selected = true;

    // A list that does not own its items: it holds the very pointers that List will destroy.
    TPlainList Same(false);
    List.GetSelection(Same, false);
    EXPECT_EQ(IDs(Same), "a,c");
    EXPECT_EQ(Same.Items(1), List.Items(2));

    TPlainList Copies;
    List.GetSelection(Copies, true);
    EXPECT_EQ(IDs(Copies), "a,c");
    EXPECT_NE(Copies.Items(0), List.Items(0));

    List.ClearSelection();
    List.SetSelection(Copies);
    EXPECT_FALSE(List.Items(0)->Selected) << "identity, not equality, decides";
    List.SetSelection(Same);
    EXPECT_TRUE(List.Items(0)->Selected);
    EXPECT_FALSE(List.Items(1)->Selected);
    EXPECT_TRUE(List.Items(2)->Selected);
}

TEST(PropListSelection, ExchangedWithAViewRowByRow)
{
    TPlainList List;
    Fill(List, {"a", "b", "c", "d"});
    List.Items(3)->Selected = true;
    QStandardItemModel Model(2, 3); // the view shows fewer rows than the list holds
    QItemSelectionModel View(&Model);
    // The Rows flag selects all three columns; isRowSelected below is true only for a completely
    // selected row.
    View.select(Model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    List.SelectionFromListView(View);
    EXPECT_FALSE(List.Items(0)->Selected);
    EXPECT_TRUE(List.Items(1)->Selected);
    EXPECT_TRUE(List.Items(3)->Selected) << "items without a row keep their flags";

    List.Items(0)->Selected = true;
    List.Items(1)->Selected = false;
    // Now items 0 and 3 are flagged: row 0 gets selected, row 1 deselected, and item 3 has no row
    // to show it.
    List.SelectionToListView(View);
    EXPECT_TRUE(View.isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(View.isSelected(Model.index(1, 0)));
}
