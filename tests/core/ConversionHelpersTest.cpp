/*
 * Pins the results of the text, list, number, variant, wave format and object helpers, mainly at
 * their edges. Tests of the ConversionHelpers fixture are parameterized by user locale; where the
 * outcome depends on it, IsRussian() and Dec() supply the expected order or separators. The wave
 * format, event and object tests need no locale and are plain tests. Many cases sit in tables
 * whose loop prints the inputs or the row on failure, so a new case is usually one more row.
 */
#include "core/Type_Functions.h"

#include "UserLocaleFixture.h"

#include <QDateTime>
#include <QPointer>

#include <gtest/gtest.h>

using namespace TStringTypeHelper;

// Adds nothing to its base; it gives the parameterized tests a suite name of their own, which the
// next macro instantiates. Without an instantiation googletest would not run them.
class ConversionHelpers : public UserLocaleTest
{
};
INSTANTIATE_FOR_USER_LOCALES(ConversionHelpers);

// ---- Lists of texts

struct SplitCase
{
    const char *Text;
    const char *Delim;
    // Trim strips blanks around the parts, KeepEmpty keeps parts without characters, and Escaped
    // makes a backslash before the delimiter turn it into ordinary text.
    bool Trim, KeepEmpty, Escaped;
    QStringList Expected;
};

TEST_P(ConversionHelpers, SplitTextCutsAtEveryDelimiter)
{
    // Empty input gives no part at all, but one empty part when empty parts are kept. A closing
    // delimiter likewise adds an empty part only then.
    const SplitCase cases[] = {
        {"a,,b", ",", false, false, false, {"a", "b"}},
        {"a,,b", ",", false, true, false, {"a", "", "b"}},
        {"a,b,", ",", false, true, false, {"a", "b", ""}},
        {"", ",", false, false, false, {}},
        {"", ",", false, true, false, {""}},
        {" a , b ", ",", true, false, false, {"a", "b"}},
        {" a , b ", ",", false, false, false, {" a ", " b "}},
        {"a\\,b,c", ",", false, false, true, {"a,b", "c"}},
        {"a\\,b,c", ",", false, false, false, {"a\\", "b", "c"}},
        {"x::y::z", "::", false, false, false, {"x", "y", "z"}},
        {"no delimiter", ";", false, false, false, {"no delimiter"}},
    };
    for (const SplitCase &c : cases) {
        // The old entry must be gone afterwards: SplitText replaces the contents of the list and
        // does not append.
        QStringList list{"left over"};
        TStringsTypeHelper::SplitText(list, c.Text, c.Delim, c.Trim, c.KeepEmpty, c.Escaped);
        EXPECT_EQ(list, c.Expected) << c.Text << " at " << c.Delim;
    }
}

TEST_P(ConversionHelpers, EscapedJoinAndSplitRoundTrip)
{
    // The backslash in the last item stands before no delimiter, so joining does not double it and
    // splitting leaves it in place.
    const QStringList items{"a,b", "c", "", "d\\e"};
    const QString joined = TStringsTypeHelper::JoinText(items, ",", true);
    EXPECT_EQ(joined, "a\\,b,c,,d\\e");
    EXPECT_EQ(JoinStrings(items, ",", true), joined);
    EXPECT_EQ(TStringsTypeHelper::JoinText(items, ","), "a,b,c,,d\\e");
    QStringList back;
    // Empty parts have to be kept here, or the third item would be lost on the way back.
    TStringsTypeHelper::SplitText(back, joined, ",", false, true, true);
    EXPECT_EQ(back, items);
}

TEST_P(ConversionHelpers, ListEditing)
{
    QStringList list{"", " x ", "", "  ", "Ёлка"};
    TStringsTypeHelper::DeleteEmpty(list);
    EXPECT_EQ(list, (QStringList{" x ", "  ", "Ёлка"})); // blanks are text
    // Trimming after DeleteEmpty can create new empty entries: the two blanks shrink to "" and
    // stay in the list.
    TStringsTypeHelper::TrimAll(list);
    TStringsTypeHelper::LowerCaseAll(list);
    EXPECT_EQ(list, (QStringList{"x", "", "ёлка"}));
    EXPECT_FALSE(TStringsTypeHelper::IsEmpty(list));
    EXPECT_TRUE(TStringsTypeHelper::IsEmpty(QStringList{}));

    // Lines are parted by carriage return and line feed, with none after the last line.
    EXPECT_EQ(TStringsTypeHelper::TextNoLastBreak({"a", "b"}), "a\r\nb");
    EXPECT_EQ(TStringsTypeHelper::TextNoLastBreak({}), "");
}

TEST_P(ConversionHelpers, SortReverseIsLocaleAwareNotOrdinal)
{
    // Ordinal order would put "B" before every lower-case letter; the Russian
    // collation puts Cyrillic before Latin.
    QStringList list{"b", "B", "a", "c", "в", "А"};
    // The order is descending, so the script that the collation puts first ends up last: Cyrillic
    // closes the list in Russian and opens it otherwise.
    TStringsTypeHelper::SortReverse(list);
    const QStringList expected = IsRussian() ? QStringList{"c", "B", "b", "a", "в", "А"}
                                             : QStringList{"в", "А", "c", "B", "b", "a"};
    EXPECT_EQ(list, expected);
}

// ---- Cuts and comparisons of texts

TEST_P(ConversionHelpers, CutsNeverRaiseOutsideTheText)
{
    EXPECT_EQ(Length("abcd"), 4);
    EXPECT_EQ(Left("abcd", 2), "ab");
    EXPECT_EQ(Left("abcd", 9), "abcd");
    EXPECT_EQ(Left("abcd", -1), "");
    EXPECT_EQ(Right("abcd", 3), "bcd");
    EXPECT_EQ(Right("abcd", 9), "abcd");
    EXPECT_EQ(Substring("abcd", 1, 2), "bc");
    EXPECT_EQ(Substring("abcd", 3, 5), "d");
    EXPECT_EQ(Substring("abcd", 7, 1), "");
    // The range starts one place before the text and is two long, so only index 0 lies inside and
    // "a" remains.
    EXPECT_EQ(Substring("abcd", -1, 2), "a");
    EXPECT_EQ(CopyFrom("abcd", 1), "bcd");
    EXPECT_EQ(CopyFrom("abcd", 4), "");
    // CopyRange counts from 1 and includes both ends, so 2 to 3 is "bc". CopyFrom and Substring
    // count from 0.
    EXPECT_EQ(CopyRange("abcd", 2, 3), "bc");
    EXPECT_EQ(CopyRange("abcd", 3, 9), "cd");
    EXPECT_EQ(CopyRange("abcd", 3, 2), "");
    EXPECT_EQ(IndexOf("abcd", "cd"), 2);
    EXPECT_EQ(IndexOf("abcd", "x"), -1);
    // An empty search text is reported as not found, whereas QString::indexOf would answer 0.
    EXPECT_EQ(IndexOf("abcd", ""), -1);
}

TEST_P(ConversionHelpers, ShortenKeepsBothEnds)
{
    const QString text = "abcdefghijKLMNOPQRST";
    // The limit counts the kept characters and not the dots: 10 leaves five at each end and a
    // result of 13 characters.
    EXPECT_EQ(Shorten(text, 10), "abcde...PQRST");
    // An odd limit is halved downwards, 11 / 2 = 5, so the result is the same as for 10.
    EXPECT_EQ(Shorten(text, 11), "abcde...PQRST");
    EXPECT_EQ(Shorten(text, 20), text);
    EXPECT_EQ(Shorten(text, 0), "...");
}

TEST_P(ConversionHelpers, QuoteKeepsOnePair)
{
    // A lone quote is both the first and the last character and must be taken off only once.
    EXPECT_EQ(Unquote("\"", '"'), "");
    EXPECT_EQ(Unquote("\"abc\"", '"'), "abc");
    // Either end is stripped by itself; the quotes need not form a pair.
    EXPECT_EQ(Unquote("abc\"", '"'), "abc");
    EXPECT_EQ(Unquote("'abc'", '"'), "'abc'");
    // Text that is already quoted does not gain a second pair.
    EXPECT_EQ(Quote("\"abc\"", '"'), "\"abc\"");
    EXPECT_EQ(Quote("abc", '\''), "'abc'");
    EXPECT_EQ(Quote("", '"'), "\"\"");
}

TEST_P(ConversionHelpers, AsciiCaseFoldingLeavesOtherLettersAlone)
{
    EXPECT_TRUE(StartsWith("Hello", "hEL", true));
    EXPECT_FALSE(StartsWith("Hello", "hEL", false));
    EXPECT_FALSE(StartsWith("Привет", "привет", true));
    // An empty start does not match, unlike in QString::startsWith.
    EXPECT_FALSE(StartsWith("abc", "", true));
    EXPECT_FALSE(StartsWith("", "a", true));
    EXPECT_FALSE(StartsWith("ab", "abc", true));
    EXPECT_TRUE(SameText(u"ABC", u"abc"));
    EXPECT_TRUE(SameText(u"", u""));
    EXPECT_FALSE(SameText(u"ЁЛКА", u"ёлка"));
    EXPECT_TRUE(InArray("two", {"One", "TWO"}));
    EXPECT_FALSE(InArray("two", {}));
}

TEST_P(ConversionHelpers, LocaleAwareCaseHandlesCyrillic)
{
    EXPECT_TRUE(Contains("ПРИВЕТ мир", "привет"));
    // The third argument asks for exact case here. In StartsWith and EndsWith it means the
    // opposite, to ignore case.
    EXPECT_FALSE(Contains("ПРИВЕТ мир", "привет", true));
    EXPECT_FALSE(Contains("abc", ""));
    EXPECT_EQ(ToUpper("ёлка"), "ЁЛКА");
    EXPECT_EQ(ToLower("ЁЛКА Tree"), "ёлка tree");
    EXPECT_EQ(Capitalize("ёлка ёлка"), "Ёлка ёлка");
    EXPECT_EQ(Capitalize(""), "");

    EXPECT_TRUE(EndsWith("Файл.MP3", ".MP3"));
    EXPECT_FALSE(EndsWith("Файл.MP3", ".mp3"));
    EXPECT_TRUE(EndsWith("Файл.MP3", ".mp3", true));
    EXPECT_TRUE(EndsWith("ФАЙЛ", "йл", true));
    EXPECT_FALSE(EndsWith("abc", ""));
    // An empty ending matches only when case is ignored; the exact comparison above answers false.
    // Callers that may pass an empty ending have to decide that case themselves.
    EXPECT_TRUE(EndsWith("abc", "", true));
    EXPECT_FALSE(EndsWith("bc", "abc", true));
}

// Text beyond the shorter length is ignored, so "abcdef" equals "abc". An empty text is the
// exception: it sorts before a text with characters instead of equalling it.
TEST_P(ConversionHelpers, CompareStartLooksAtTheCommonLength)
{
    struct
    {
        const char *A, *B;
        bool IgnoreCase;
        int Expected;
    } const cases[] = {
        {"abcdef", "abc", false, 0}, {"abc", "abd", false, -1}, {"abd", "abc", false, 1},
        {"ABC", "abcx", true, 0},    {"ЁЛКА", "ёлк", true, 0},  {"", "", false, 0},
        {"a", "", false, 1},         {"", "a", false, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareStart(c.A, c.B, c.IgnoreCase), c.Expected) << c.A << " / " << c.B;
}

// Parts compare as numbers, so 1.10 is above 1.9. Parts that only one side has, or that are not
// numeric, decide nothing in these rows: "2.0" equals "2.0.1". A result of 0 therefore does not
// mean that the texts are the same version.
TEST_P(ConversionHelpers, CompareVersionComparesNumbers)
{
    struct
    {
        const char *A, *B;
        int Expected;
    } const cases[] = {
        {"1.10", "1.9", 1},     {"1.9", "1.10", -1}, {"2.0", "2.0.1", 0}, {"1.A", "1.0", 0},
        {"1.2.10", "1.2.9", 1}, {"1.0", "1.1", -1},  {"V1.0", "v1.0", 0}, {"1..2", "1.2", 0},
        {"", "1.0", 0},         {"3", "2.9", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareVersion(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
}

TEST_P(ConversionHelpers, ReplaceDoesNotRescan)
{
    // Each of the three letters is replaced once, giving six. Searching the inserted text again
    // would never end.
    EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Replace("Aa", "a", "b"), "Ab");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
}

TEST_P(ConversionHelpers, RegExReplaceSkipsEmptyMatchesAndRaisesOnBadPatterns)
{
    // The compact call stack of the error reports loses its frame characters.
    EXPECT_EQ(RegExReplace("|- main |- run", "[-|]", ""), " main  run");
    // The pattern matches an empty string at each position of "abc"; if those matches counted,
    // dashes would appear between the letters.
    EXPECT_EQ(RegExReplace("abc", "x*", "-"), "abc");
    EXPECT_EQ(RegExReplace("a1b22", "\\d+", "#"), "a#b#");
    EXPECT_THROW(RegExReplace("abc", "(", ""), ERegularExpressionError);
}

TEST_P(ConversionHelpers, RandomTextUsesLettersAToXAndDigits)
{
    const QString upper = RandomText(400, false);
    ASSERT_EQ(upper.size(), 400);
    for (const QChar c : upper)
        EXPECT_TRUE((c >= u'A' && c <= u'X') || (c >= u'0' && c <= u'9')) << int(c.unicode());
    EXPECT_TRUE(upper.at(0).isLetter());

    const QString mixed = RandomText(400, true);
    EXPECT_TRUE(mixed.at(0).isLetter());
    // Among 400 random characters a lower-case letter is practically certain, so this does not
    // fail by chance.
    EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](QChar c) { return c.isLower(); }));
    for (const QChar c : mixed)
        EXPECT_FALSE(c == u'y' || c == u'Y' || c == u'z' || c == u'Z');
    EXPECT_EQ(RandomText(0, true), "");
}

// ---- Display texts of sizes

TEST_P(ConversionHelpers, SizeTextsUseTheUsersSeparators)
{
    using namespace TInt64TypeHelper;
    const QString group = IsRussian() ? QStringLiteral("\u00A0") : QStringLiteral(",");
    // Turns an English sample into the user's format. The commas are parked as a control character
    // first, because Dec may turn the decimal point into a comma that must not be taken for a
    // group sign. In Russian "1,500.00" ends as 1, a no-break space, then 500,00.
    const auto grouped = [&](QString english) {
        english.replace(u',', u'\x1');
        return Dec(english).replace(u'\x1', group);
    };
    EXPECT_EQ(ToStringGrouped(1234567), grouped("1,234,567"));
    EXPECT_EQ(ToStringGrouped(-1000), grouped("-1,000"));
    EXPECT_EQ(ToStringGrouped(999), "999");
    // 1152 bytes are 1.125 KB: the tie goes to the even neighbour.
    EXPECT_EQ(ToKBString(1152), grouped("1.12"));
    // 1664 / 1024 = 1.625, another tie, and 2 is the even last digit.
    EXPECT_EQ(ToKBString(1664), grouped("1.62"));
    EXPECT_EQ(ToKBString(1536000), grouped("1,500.00"));
    EXPECT_EQ(ToMBString(3 * 1024 * 1024 / 2), grouped("1.50"));
    EXPECT_EQ(ToMBString(0), grouped("0.00"));
}

// ---- Variants

TEST_P(ConversionHelpers, CompareVariantsOrdersNumbersByValueAndTextsAsText)
{
    const QDateTime earlier(QDate(2024, 1, 1), QTime(10, 0));
    const QDateTime later(QDate(2024, 1, 1), QTime(10, 1));
    struct
    {
        QVariant A, B;
        // Only the sign is fixed; CompareVariants may return any size of number.
        int ExpectedSign;
    } const cases[] = {
        {10, 9, 1},
        {QString("10"), QString("9"), -1},
        {9, QString("10"), -1}, // B follows the numeric kind of A
        {QString("9"), 10, 1},  // and the text kind of A
        {1.0, 1.0 + 1e-17, 0},
        {qint64(1) << 40, (qint64(1) << 40) + 1, -1},
        {earlier, later, -1},
        {QString("abc"), QString("ABD"), -1},
        {QString("b"), QString("A"), 1},
        {QString("é"), QString("É"), 1}, // no folding beyond ASCII
        {5, QString("abc"), 0},          // B does not convert: equal
        {QVariant::fromValue(nullptr), QString("x"), 0},
        {QVariant(), QString(""), 0},
        {qulonglong(10), qulonglong(9), -1}, // compared as text
        {true, QString("TRUE"), 0},
    };
    int row = 0;
    for (const auto &c : cases) {
        const int result = CompareVariants(c.A, c.B);
        EXPECT_EQ((result > 0) - (result < 0), c.ExpectedSign) << "row " << row;
        ++row;
    }
}

TEST_P(ConversionHelpers, CompareVariantsReadsTextNumbersInTheUsersFormatToo)
{
    // A decimal point is accepted in either locale, next to the user's own separator in the line
    // below.
    EXPECT_EQ(CompareVariants(1.5, QString("1.5")), 0);
    EXPECT_EQ(CompareVariants(1.5, Dec("1.5")), 0);
}

TEST_P(ConversionHelpers, VariantRelationshipToCompareResult)
{
    using TVariantRelationshipTypeHelper::ToCompareResult;
    EXPECT_EQ(ToCompareResult(TVariantRelationship::vrLessThan), -1);
    // Not equal has no direction and counts as less, so swapping the operands would not flip the
    // sign.
    EXPECT_EQ(ToCompareResult(TVariantRelationship::vrNotEqual), -1);
    EXPECT_EQ(ToCompareResult(TVariantRelationship::vrEqual), 0);
    EXPECT_EQ(ToCompareResult(TVariantRelationship::vrGreaterThan), 1);
}

// ---- Wave format

TEST(WaveFormat, PcmLayoutAndConversions)
{
    using namespace TWaveFormatTypeHelper;
    WAVEFORMATEX cd;
    Clear(cd);
    Init(cd, 2, 16, 44100);
    EXPECT_EQ(cd.wFormatTag, 1);
    // 2 channels of 16 bits make a block of 4 bytes; 44100 blocks a second make 176400 bytes.
    EXPECT_EQ(cd.nBlockAlign, 4);
    EXPECT_EQ(cd.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(cd.cbSize, 0);
    EXPECT_EQ(MsToBytes(cd, 1000), 176400);
    EXPECT_DOUBLE_EQ(BytesToMs(cd, 176400), 1000);
    // Lengths are cut down to whole blocks of 4 bytes.
    EXPECT_EQ(AlignBytes(cd, 1003), 1000);
    EXPECT_EQ(MsToBytes(cd, 0.01), 0); // 1.764 bytes round to 2, cut to no whole block
    // A long file: the byte count times 1000 needs 64 bits.
    EXPECT_EQ(BytesToMsInt(cd, qint64(176400) * 3600 * 24), qint64(86400000));
    // The figure printed as Bitrate is the number of bits per sample.
    EXPECT_EQ(ToString(cd), "Channels: 2, Bitrate: 16, SampleRate: 44100");
}

TEST(WaveFormat, RoundingTiesGoToEven)
{
    using namespace TWaveFormatTypeHelper;
    // A block is a single byte here, so cutting to whole blocks cannot hide how a tie was rounded.
    WAVEFORMATEX mono8;
    Init(mono8, 1, 8, 8000);                // 8 bytes per millisecond
    EXPECT_EQ(BytesToMsInt(mono8, 4), 0);   // 0.5 ms
    EXPECT_EQ(BytesToMsInt(mono8, 12), 2);  // 1.5 ms
    EXPECT_EQ(BytesToMsInt(mono8, 20), 2);  // 2.5 ms
    EXPECT_EQ(MsToBytes(mono8, 0.0625), 0); // 0.5 bytes
    EXPECT_EQ(MsToBytes(mono8, 0.1875), 2); // 1.5 bytes
}

TEST(WaveFormat, EmptyFormatAnswersZero)
{
    using namespace TWaveFormatTypeHelper;
    WAVEFORMATEX empty;
    Clear(empty);
    // A cleared format has zero bytes per second and a zero block size. Neither may be used as a
    // divisor, and AlignBytes hands the length back as it came.
    EXPECT_EQ(BytesToMs(empty, 1000), 0);
    EXPECT_EQ(MsToBytes(empty, 1000), 0);
    EXPECT_EQ(AlignBytes(empty, 1001), 1001);
}

TEST(WaveFormat, SameFormatAndSilence)
{
    using namespace TWaveFormatTypeHelper;
    WAVEFORMATEX a, b;
    Init(a, 2, 16, 48000);
    Init(b, 2, 16, 48000);
    // The format tag takes no part in the comparison; the sample rate does.
    b.wFormatTag = 3;
    EXPECT_TRUE(SameFormat(a, b));
    b.nSamplesPerSec = 44100;
    EXPECT_FALSE(SameFormat(a, b));

    // Two bytes more than are filled, so that writing past the given length would show.
    unsigned char buffer[6] = {1, 1, 1, 1, 1, 1};
    FillSilence(a, buffer, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 6), QByteArray("\0\0\0\0\1\1", 6));
    // Samples of 8 bits are unsigned, so silence is the middle value 128 and not 0. Byte 2 keeps
    // the zero from the fill before.
    Init(a, 1, 8, 8000);
    FillSilence(a, buffer, 2);
    EXPECT_EQ(buffer[0], 128);
    EXPECT_EQ(buffer[1], 128);
    EXPECT_EQ(buffer[2], 0);
}

// ---- Events and objects

TEST(NotifyEvent, CallsTheProcedureWhileItsOwnerLives)
{
    auto *owner = new QObject;
    QObject sender;
    QObject *seen = nullptr;
    int calls = 0;
    const TNotifyEvent event = MakeNotifyEvent(owner, [&](QObject *s) {
        seen = s;
        ++calls;
    });
    event(&sender);
    EXPECT_EQ(seen, &sender);
    // The wrapper is a child of the owner and is deleted with it. The event itself outlives both,
    // and calling it then does nothing.
    EXPECT_EQ(owner->findChildren<TNotifyEventWrapper *>().size(), 1);
    delete owner;
    event(&sender);
    EXPECT_EQ(calls, 1);
}

namespace {
struct TWatched
{
    TWatched **Holder;
    bool *HolderWasEmpty;
    // Reads the variable through its address at the time of destruction, which shows whether
    // FreeObject had emptied it by then.
    ~TWatched() { *HolderWasEmpty = *Holder == nullptr; }
};
} // namespace

TEST(FreeObject, EmptiesTheVariableBeforeFreeing)
{
    bool holderWasEmpty = false;
    TWatched *object = nullptr;
    object = new TWatched{&object, &holderWasEmpty};
    FreeObject(object);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(holderWasEmpty);
    FreeObject(object); // an empty variable is fine
}

TEST(DebugOutput, GoesToStandardError)
{
    testing::internal::CaptureStderr();
    DebugOutput(QStringLiteral("late tick: Ёлка"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "late tick: Ёлка\n");
}
