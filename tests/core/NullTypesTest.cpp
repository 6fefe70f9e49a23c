/*
 * Pins down the nullable records TInteger, TInt64, TDTime, TString and TBoolean and the flags
 * IsCommon and IsMarked that go with a value. Assigning a value sets IsCommon and keeps the
 * target's mark, while copying a record brings its flags along. CheckCommon then compares further
 * values and clears IsCommon at a difference, which is how several edited items are merged. The
 * tests based on NullTypesLocale are parameterised by user locale, because texts, dates and
 * numbers depend on it.
 */
#include "core/Class_NullTypes.h"

#include "UserLocaleFixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
// A valid variant that holds nullptr, distinct from the invalid QVariant(). Both count as null,
// and the tests use both.
const QVariant Null = QVariant::fromValue(nullptr);

TDateTime Date2024(int hour, int minute, int second, int msec)
{
    TDateTime date = 0, time = 0;
    TryEncodeDate(2024, 1, 15, date);
    TryEncodeTime(hour, minute, second, msec, time);
    // The unit is one day: the date supplies the whole part and the time the fraction, so 14:30:05
    // adds about 0.604.
    return date + time;
}
} // namespace

TEST(NullTypes, NewRecordsAreNullAndReadAsZero)
{
    const TInteger i;
    const TInt64 i64;
    const TDTime t;
    const TString s;
    const TBoolean b;
    EXPECT_TRUE(i.IsNull() && i64.IsNull() && t.IsNull() && s.IsNull() && b.IsNull());
    EXPECT_FALSE(i.IsCommon || i.IsMarked || b.IsCommon || b.IsMarked);
    EXPECT_EQ(i.AsInteger(), 0);
    EXPECT_EQ(i64.AsInt64(), 0);
    EXPECT_EQ(t.AsDateTime(), 0);
    EXPECT_FALSE(b.AsBoolean());
    EXPECT_EQ(b.AsInteger(), 0);
    for (const QString &text :
         {i.AsString(), i64.AsString(), t.AsString(), s.AsString(), b.AsString()})
        EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(VarIsNullOrEmpty(QVariant()));
    EXPECT_TRUE(VarIsNullOrEmpty(Null));
    // An empty string is a value here, not a null.
    EXPECT_FALSE(VarIsNullOrEmpty(QString()));
    EXPECT_EQ(IfThenVariant(true, 1, "x"), QVariant(1));
    EXPECT_EQ(IfThenVariant(false, 1, "x"), QVariant("x"));
}

TEST(NullTypes, AssigningAValueSetsCommonAndKeepsTheTargetsMark)
{
    TInteger target;
    target.IsMarked = true;
    target = 5;
    EXPECT_TRUE(target.IsCommon);
    EXPECT_TRUE(target.IsMarked);
    target = QVariant(QString("7")); // a variant keeps its kind
    EXPECT_EQ(target.Value.metaType().id(), QMetaType::QString);
    EXPECT_EQ(target.AsInteger(), 7);
    EXPECT_TRUE(target.IsMarked);
    // Assigning null still counts as an assignment, so IsCommon is true, whereas a record that was
    // never assigned has it false.
    target = Null;
    EXPECT_TRUE(target.IsNull());
    EXPECT_TRUE(target.IsCommon);
    EXPECT_EQ(static_cast<QVariant>(target), Null);

    // Copying a record copies the flags as well.
    TInteger copy(3);
    copy = TInteger(4);
    EXPECT_FALSE(copy.IsMarked);
    copy = target;
    EXPECT_TRUE(copy.IsMarked);

    TString text;
    text.IsMarked = true;
    // An empty text is not null, yet IsNullOrEmpty accepts it, as it does a text of blanks and
    // tabs alone.
    text = "";
    EXPECT_FALSE(text.IsNull());
    EXPECT_TRUE(text.IsNullOrEmpty());
    EXPECT_TRUE(text.IsMarked);
    text = " \t ";
    EXPECT_TRUE(text.IsNullOrEmpty());
    text = " x ";
    EXPECT_FALSE(text.IsNullOrEmpty());

    TBoolean flag;
    flag.IsMarked = true;
    flag = true;
    EXPECT_TRUE(flag.IsMarked && flag.IsCommon && flag.AsBoolean());
    flag.SetNull();
    EXPECT_TRUE(flag.IsNull());
    EXPECT_TRUE(flag.IsMarked && flag.IsCommon); // the flags stay
}

// The merge of several edited items: the first value is assigned, every
// further one goes through CheckCommon.
template <typename T> bool Merge(T record, std::initializer_list<QVariant> further)
{
    // The record was passed by value, so the caller's object is untouched, and the loop runs on
    // after a difference to show that later equal values do not restore the flag.
    for (const QVariant &v : further)
        record.CheckCommon(v);
    return record.IsCommon;
}

TEST(NullTypes, CheckCommonMergeTable)
{
    // TInteger converted from 5.
    EXPECT_TRUE(Merge(TInteger(5), {5}));
    // Values are compared after conversion to the record's type, so the text "5" and the double
    // 5.0 both equal 5.
    EXPECT_TRUE(Merge(TInteger(5), {QString("5")}));
    EXPECT_TRUE(Merge(TInteger(5), {5.0}));
    EXPECT_FALSE(Merge(TInteger(5), {6}));
    // Null differs from a value in a merge, even though null reads as 0 elsewhere.
    EXPECT_FALSE(Merge(TInteger(5), {Null}));
    EXPECT_FALSE(Merge(TInteger(5), {QVariant()}));
    EXPECT_FALSE(Merge(TInteger(5), {6, 5})); // once false, stays false
    EXPECT_FALSE(Merge(TInteger(5), {5, 6, 5}));
    // A null record stays common whatever follows.
    EXPECT_TRUE(Merge(TInteger(Null), {7, Null, QString("x")}));
    // A record never assigned is not common and nothing makes it so.
    EXPECT_FALSE(Merge(TInteger(), {QVariant()}));

    // Both numbers exceed 32 bits and differ by one, so narrowing or loss of digits would show.
    EXPECT_TRUE(Merge(TInt64(qint64(3000000000)), {QString("3000000000")}));
    EXPECT_FALSE(Merge(TInt64(qint64(3000000000)), {qint64(3000000001)}));

    EXPECT_TRUE(Merge(TBoolean(true), {true}));
    EXPECT_FALSE(Merge(TBoolean(true), {true, false}));
    EXPECT_TRUE(Merge(TBoolean(false), {0}));

    EXPECT_TRUE(Merge(TString("Abc"), {QString("Abc")}));
    EXPECT_FALSE(Merge(TString("Abc"), {QString("abc")}));
    EXPECT_TRUE(Merge(TString("5"), {5}));
    // Here too null is kept apart from the empty text, although the == operator treats them as
    // equal.
    EXPECT_FALSE(Merge(TString(""), {Null}));

    const TDateTime t = Date2024(10, 0, 0, 0);
    EXPECT_TRUE(Merge(TDTime(t), {t}));
    // One second, 1/86400 of a day, is enough to count as different.
    EXPECT_FALSE(Merge(TDTime(t), {t + 1.0 / 86400}));
}

TEST(NullTypes, MergingAValueThatDoesNotConvertRaises)
{
    TInteger record(5);
    EXPECT_THROW(record.CheckCommon(QString("five")), EVariantTypeCastError);
    // Null never raises: it reads as the zero.
    TInteger bad(QVariant(QString("five")));
    // The constructor accepts the text as it is; conversion happens, and fails, only when the
    // number is asked for.
    EXPECT_THROW(bad.AsInteger(), EVariantTypeCastError);
    bad.SetNull();
    EXPECT_EQ(bad.AsInteger(), 0);
}

TEST(NullTypes, ArithmeticReadsNullAsZero)
{
    const TInteger sum = TInteger(2) + TInteger();
    EXPECT_EQ(sum.AsInteger(), 2);
    EXPECT_TRUE(sum.IsCommon);
    EXPECT_EQ((TInteger(2) - TInteger(5)).AsInteger(), -3);
    // Dividing two integer records gives a double, so 7 / 2 is 3.5 and not 3.
    EXPECT_DOUBLE_EQ(TInteger(7) / TInteger(2), 3.5);
    EXPECT_EQ((TInt64(qint64(1) << 40) + TInt64(1)).AsInt64(), (qint64(1) << 40) + 1);
    EXPECT_DOUBLE_EQ((TDTime(2.5) - TDTime(0.5)).AsDateTime(), 2.0);
    EXPECT_EQ((TString("Ab") + TString() + TString("c")).AsString(), "Abc");

    // Comparison operators read null as 0, empty text or false, so a null record equals the zero
    // of its type.
    EXPECT_TRUE(TInteger() == TInteger(0));
    EXPECT_TRUE(TInteger(-1) < TInteger());
    EXPECT_TRUE(TInt64(3) >= TInt64(3));
    EXPECT_TRUE(TDTime(1.5) > TDTime());
    EXPECT_FALSE(TString("Abc") == TString("abc"));
    EXPECT_TRUE(TString() == TString(""));
    EXPECT_TRUE(TBoolean() == TBoolean(false));

    const TBoolean yes(true), no(false), unknown;
    EXPECT_TRUE(yes && !no);
    EXPECT_FALSE(yes && unknown);
    EXPECT_TRUE(no || yes);
}

TEST(NullTypes, CompareToOrdersByValue)
{
    EXPECT_EQ(TInteger(3).CompareTo(TInteger(10)), -1);
    // Null is ordered as 0 and therefore comes after -1.
    EXPECT_EQ(TInteger().CompareTo(TInteger(-1)), 1);
    EXPECT_EQ(TInt64(7).CompareTo(TInt64(7)), 0);
    EXPECT_EQ(TBoolean(false).CompareTo(TBoolean(true)), -1);
    EXPECT_EQ(TBoolean().CompareTo(TBoolean(false)), 0);
    // Two date-times of this century within about 4 ms are equal.
    EXPECT_EQ(TDTime(Date2024(10, 0, 0, 0)).CompareTo(TDTime(Date2024(10, 0, 0, 1))), 0);
    // A gap of 10 ms is beyond the tolerance, so the order shows in both directions.
    EXPECT_EQ(TDTime(Date2024(10, 0, 0, 0)).CompareTo(TDTime(Date2024(10, 0, 0, 10))), -1);
    EXPECT_EQ(TDTime(Date2024(10, 0, 0, 10)).CompareTo(TDTime(Date2024(10, 0, 0, 0))), 1);
}

class NullTypesLocale : public UserLocaleTest
{
};
INSTANTIATE_FOR_USER_LOCALES(NullTypesLocale);

TEST_P(NullTypesLocale, TextsCompareLowerCasedAndLocaleAware)
{
    EXPECT_EQ(TString("Abc").CompareTo(TString("abd")), -1);
    // Equal here but not with ==, which is case-sensitive: sorting and equality follow different
    // rules.
    EXPECT_EQ(TString("ABC").CompareTo(TString("abc")), 0);
    EXPECT_EQ(TString("Ёлка").CompareTo(TString("ёлкб")), -1);
    EXPECT_EQ(TString("ё").CompareTo(TString("ж")), -1); // ordinal order would put ё last
    EXPECT_EQ(TString("b").CompareTo(TString()), 1);
}

TEST_P(NullTypesLocale, DateTimeTextIsTheUsersShortDateAndLongTime)
{
    const TDateTime t = Date2024(14, 30, 5, 0);
    const QString expected =
        IsRussian() ? QStringLiteral("15.01.2024 14:30:05") : QStringLiteral("1/15/24 2:30:05 PM");
    EXPECT_EQ(TDTime(t).AsString(), expected);
    // A zero date-time shows as empty text, the same as null does.
    EXPECT_EQ(TDTime(0.0).AsString(), "");
    // A text of that form converts back.
    EXPECT_DOUBLE_EQ(TDTime(QVariant(expected)).AsDateTime(), t);
    // So do dates and times from the database, as wall-clock time.
    EXPECT_DOUBLE_EQ(TDTime(QVariant(QDateTime(QDate(2024, 1, 15), QTime(14, 30, 5)))).AsDateTime(),
                     t);
}

TEST_P(NullTypesLocale, NumbersConvertFromTheUsersAndTheFixedFormat)
{
    EXPECT_EQ(TInteger(QVariant(QString("12"))).AsInteger(), 12);
    EXPECT_EQ(TInteger(QVariant(2.5)).AsInteger(), 2); // ties to even
    EXPECT_EQ(TInteger(QVariant(3.5)).AsInteger(), 4);
    EXPECT_DOUBLE_EQ(TDTime(QVariant(Dec("1.5"))).AsDateTime(), 1.5);
    // A 64-bit value in an integer record still shows all its digits.
    EXPECT_EQ(TInteger(QVariant(qint64(3000000000))).AsString(), "3000000000");
    EXPECT_EQ(TString(QVariant(2.5)).AsString(), Dec("2.5"));
    // The word is "True" under each tested locale; Booleans are not translated.
    EXPECT_EQ(TString(QVariant(true)).AsString(), "True");
}

TEST(NullTypes, BooleanTextsAndLines)
{
    TBoolean b(true);
    b.IsMarked = true;
    // The record was true before, so the result shows that an unrecognised text becomes false
    // rather than null or unchanged.
    b.FromString("true");
    EXPECT_FALSE(b.IsNull());
    EXPECT_FALSE(b.AsBoolean()); // case-sensitive, unlike stored Booleans
    b.FromString("True");
    EXPECT_TRUE(b.AsBoolean());
    EXPECT_EQ(b.AsString(), "True");
    EXPECT_EQ(b.AsInteger(), 1);
    b.FromString("");
    EXPECT_TRUE(b.IsNull());
    EXPECT_TRUE(b.IsMarked && b.IsCommon);

    // The two names are compared without regard to case. On a match the third argument becomes the
    // value and the result is true.
    EXPECT_TRUE(b.Read("Enabled", "ENABLED", "False"));
    EXPECT_EQ(b.AsString(), "False");
    // The names differ, so Read returns false and the offered "True" is not taken.
    EXPECT_FALSE(b.Read("Enabled", "Enable", "True"));
    EXPECT_EQ(b.AsString(), "False");

    QStringList lines;
    // Null is written as a name with nothing after the "=", and FromString turns such an empty
    // text back into null, so it stays distinct from False.
    TBoolean::NullValue().Write(lines, "Enabled");
    b.Write(lines, "Other");
    EXPECT_EQ(lines, (QStringList{"Enabled=", "Other=False"}));
    EXPECT_TRUE(TBoolean::NullValue().IsNull());
}
