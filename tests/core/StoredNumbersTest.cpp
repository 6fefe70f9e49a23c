/*
 * Pins how floats, integers, durations and byte arrays are turned into stored text and back, with
 * their rounding, range limits and failure cases. Floats are written with a decimal comma but read
 * with a comma or a point, and a numeric text that cannot be read yields the default given by the
 * caller. Bytes behave differently: malformed Base64 or a damaged compressed stream throws.
 * Durations are 64-bit counts of milliseconds stored as seconds, and the highest 64-bit value is
 * reserved to mark an unknown duration.
 */
#include "core/Type_Functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(StoredFloat, ReadsCommaOrPointAndFallsBackToTheDefault)
{
    // A result of -1 is the default and marks a refused text. One separator may stand first or
    // last, and blanks around the number are fine. A second separator, a blank between digits, an
    // unfinished exponent, hexadecimal and a value too large for a double are refused.
    struct Case
    {
        const char *Text;
        double Result;
    } cases[] = {
        {"1.5", 1.5},    {"1,5", 1.5},  {"-2,25", -2.25}, {"+3", 3},    {"5E-6", 5e-6},
        {"1,5e3", 1500}, {" 7 ", 7},    {",5", 0.5},      {"5.", 5},    {"0", 0},
        {"1,5,0", -1},   {"1.5.0", -1}, {"abc", -1},      {"", -1},     {"1 000", -1},
        {"1E", -1},      {"E5", -1},    {"--1", -1},      {"0x10", -1}, {"1e999", -1},
    };
    for (const Case &c : cases) {
        // No row expects 99, so the second check fails if the variable is not assigned.
        double v = 99;
        EXPECT_EQ(TDoubleTypeHelper::FromString(v, c.Text, -1), c.Result) << c.Text;
        EXPECT_EQ(v, c.Result) << c.Text;
    }
}

TEST(StoredFloat, WritesTheShortestTextOfFifteenDigits)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is slightly more than 0.3 but is
    // written "0,3". The exponent form begins at 1E15 and below 0,00001, so 5e-6 becomes "5E-6".
    // Negative zero loses its sign.
    struct Case
    {
        double Value;
        const char *Text;
    } cases[] = {
        {1.5, "1,5"},
        {0, "0"},
        {-0.0, "0"},
        {2, "2"},
        {-2.5, "-2,5"},
        {0.1, "0,1"},
        {5e-6, "5E-6"},
        {1.5e-7, "1,5E-7"},
        {0.00001, "0,00001"},
        {0.000123, "0,000123"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.25e20, "1,25E20"},
        {1.0 / 3, "0,333333333333333"},
        {0.1 + 0.2, "0,3"},
        {-1e-10, "-1E-10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDoubleTypeHelper::ToString(c.Value), c.Text) << c.Text;

    // Every written text reads back to the same value.
    for (const Case &c : cases) {
        double back = 1;
        // The comparison is between two read texts and not with c.Value, because 1.0 / 3 comes
        // back as 0.333333333333333, a different double. The unequal defaults -1 and -2 keep two
        // failed reads from passing as a match.
        EXPECT_EQ(TDoubleTypeHelper::FromString(back, c.Text, -1),
                  TDoubleTypeHelper::FromString(back, TDoubleTypeHelper::ToString(c.Value), -2));
    }
}

TEST(StoredFloat, RoundDigitsKeepsTheOriginalThresholdAndMirrorsNegatives)
{
    // The results follow from rounding twice: first to one decimal more than N, ties to even, then
    // up if that extra digit is 5 or more. For 0.149 and N = 1, 14.9 becomes 15, whose 5 rounds up
    // to 0.2; for 0.144, 14.4 becomes 14 and gives 0.1. The threshold is therefore 0.45 of a step
    // and not 0.5.
    struct Case
    {
        double Value;
        int N;
        double Result;
    } cases[] = {
        {1.23456746, 6, 1.234568},  // remainder 0.46 of the last step rounds up
        {1.2345674, 6, 1.234567},   // 0.4 does not
        {1.23456745, 6, 1.234567},  // 0.45 (ties to even on 4.5) does not
        {1.234567451, 6, 1.234568}, // just above 0.45 does
        {0.1234567, 6, 0.123457},
        {-1.23456746, 6, -1.234568}, // negatives round as their positive mirror
        {-1.2345674, 6, -1.234567},
        {-0.1234567, 6, -0.123457},
        {-1.001, 3, -1.001}, // a value with N decimals keeps them
        {-0.149, 1, -0.2},
        {-2.25, 1, -2.3},
        {2.5, 1, 2.5},
        {1.96, 1, 2.0},
        {0.149, 1, 0.2}, // 0.49 of a step is above the threshold
        {0.144, 1, 0.1},
        {0.146, 2, 0.15},
        {12.3456, -2, 12.35}, // |N| counts
    };
    for (const Case &c : cases) {
        // RoundDigits stores the result in its argument, so it works on a copy of the table value.
        double v = c.Value;
        EXPECT_DOUBLE_EQ(TDoubleTypeHelper::RoundDigits(v, c.N), c.Result) << c.Value << " " << c.N;
        EXPECT_DOUBLE_EQ(v, c.Result);
    }
    // N = 0 cuts towards zero and leaves the variable alone.
    double v = -7.9;
    EXPECT_EQ(TDoubleTypeHelper::RoundDigits(v, 0), -7);
    EXPECT_EQ(v, -7.9);
}

TEST(StoredFloat, FixedDecimals)
{
    // Halves round away from zero, so 2.5 gives "3" and -1.25 gives "-1,3". The double nearest to
    // 1.005 lies a little below it, yet the text is "1,01": the decimal value counts, not the
    // exact binary one. A negative value that rounds to zero loses its sign, and a request for 12
    // decimals yields ten.
    struct Case
    {
        double Value;
        int N;
        const char *Text;
    } cases[] = {
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {1.005, 2, "1,01"},
        {0.125, 2, "0,13"},
        {1, 3, "1,000"},
        {-1.25, 1, "-1,3"},
        {-0.001, 2, "0,00"},
        {99.995, 2, "100,00"},
        {0, 2, "0,00"},
        {1234567.891, 1, "1234567,9"},
        {0.5, 12, "0,5000000000"},
        {5e-7, 6, "0,000001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDoubleTypeHelper::ToStringDigits(c.Value, c.N), c.Text) << c.Value << " " << c.N;
}

TEST(StoredFloat, WriterRoundsTheVariableUnlessItEqualsTheDefault)
{
    QStringList sl;
    double v = 0.1234567;
    // The writer rounds to six decimals and puts the rounded number back into the caller's
    // variable, so memory and stored text agree afterwards.
    TDoubleTypeHelper::WriteParam(v, sl, "Gain");
    EXPECT_EQ(sl, QStringList{"Gain=0,123457"});
    EXPECT_EQ(v, 0.123457);

    // Compared with the default before rounding: equal means nothing written, nothing rounded.
    sl.clear();
    v = 0.1234567;
    TDoubleTypeHelper::WriteParam(v, sl, "Gain", 0.1234567);
    EXPECT_TRUE(sl.isEmpty());
    EXPECT_EQ(v, 0.1234567);
    // A value that only rounds to the default is still written.
    v = 1.0000001;
    TDoubleTypeHelper::WriteParam(v, sl, "Gain", 1.0);
    EXPECT_EQ(sl, QStringList{"Gain=1"});

    double read = 0;
    // The key matches when case is ignored, but "x" is no number, so the call returns true with
    // the default 2.5.
    EXPECT_TRUE(TDoubleTypeHelper::ReadParam(read, "Gain", "gain", "x", 2.5));
    EXPECT_EQ(read, 2.5);
    // With a different key neither the text nor the default is used, and the variable keeps 2.5.
    EXPECT_FALSE(TDoubleTypeHelper::ReadParam(read, "Gain", "Other", "1", 0));
    EXPECT_EQ(read, 2.5);
}

TEST(StoredInteger, DecimalAndHexadecimalForms)
{
    // -5 marks a refused text. Hexadecimal may fill all bits of the type: $FFFFFFFF is -1 in 32
    // bits and 4294967295 in 64. Decimal must fit the signed range, so 2147483648 is refused in 32
    // bits. Unlike floats, integers accept leading blanks but no trailing ones.
    struct Case
    {
        const char *Text;
        qint32 Int32;
        qint64 Int64;
    } cases[] = {
        {"42", 42, 42},
        {"-42", -42, -42},
        {"+7", 7, 7},
        {"  12", 12, 12},
        {"$FF", 255, 255},
        {"0x1f", 31, 31},
        {"0X10", 16, 16},
        {"-$10", -16, -16},
        {"$FFFFFFFF", -1, 4294967295LL},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483647 - 1, -2147483648LL},
        {"2147483648", -5, 2147483648LL},
        {"3000000000", -5, 3000000000LL},
        {"9223372036854775807", -5, std::numeric_limits<qint64>::max()},
        {"9223372036854775808", -5, -5},
        {"-9223372036854775808", -5, std::numeric_limits<qint64>::min()},
        {"$100000000", -5, 4294967296LL},
        {"$FFFFFFFFFFFFFFFF", -5, -1},
        {"12 ", -5, -5},
        {"1a", -5, -5},
        {"", -5, -5},
        {"$", -5, -5},
        {"0x", -5, -5},
        {"-", -5, -5},
        {"1.0", -5, -5},
        {"$G1", -5, -5},
    };
    for (const Case &c : cases) {
        qint32 i = 0;
        qint64 l = 0;
        EXPECT_EQ(TIntegerTypeHelper::FromString(i, c.Text, -5), c.Int32) << c.Text;
        EXPECT_EQ(TInt64TypeHelper::FromString(l, c.Text, -5), c.Int64) << c.Text;
    }
}

TEST(StoredInteger, SixtyFourBitValuesRoundTrip)
{
    QStringList sl;
    // The value needs more than 32 bits, so any step through a 32-bit integer would change it.
    qint64 big = 3000000000LL;
    TInt64TypeHelper::WriteParam(big, sl, "Size");
    // A value equal to the default is left out, for both integer widths.
    TInt64TypeHelper::WriteParam(big, sl, "Skipped", 3000000000LL);
    qint32 small = -12;
    TIntegerTypeHelper::WriteParam(small, sl, "Small");
    TIntegerTypeHelper::WriteParam(small, sl, "Skipped", -12);
    EXPECT_EQ(sl, (QStringList{"Size=3000000000", "Small=-12"}));

    qint64 back = 0;
    EXPECT_TRUE(TInt64TypeHelper::ReadParam(back, "size", "Size", "3000000000", 0));
    EXPECT_EQ(back, 3000000000LL);
    EXPECT_TRUE(TInt64TypeHelper::ReadParam(back, "Size", "Size", "lots", 7));
    EXPECT_EQ(back, 7);
    qint32 i = 0;
    // A number too large for 32 bits is treated like unreadable text: the default is stored, and
    // the call still returns true because the key matched.
    EXPECT_TRUE(TIntegerTypeHelper::ReadParam(i, "Small", "Small", "3000000000", 9));
    EXPECT_EQ(i, 9);
}

TEST(StoredDuration, SecondsTexts)
{
    // The default of 3 is in seconds, so junk gives 3000 ms. Half milliseconds round to even:
    // 0,0005 s is 0.5 ms and gives 0, 0,0015 s is 1.5 ms and gives 2. Values beyond 64 bits stop
    // at the limits, and the upper limit is also the marker for an unknown duration.
    struct Case
    {
        const char *Text;
        TDurationMs Ms;
    } reads[] = {
        {"1,5", 1500},
        {"1.5", 1500},
        {"2", 2000},
        {"0,0005", 0},
        {"0,0015", 2},
        {"-1,25", -1250},
        {"61,234", 61234},
        {"junk", 3000},
        {"", 3000},
        {"1E300", std::numeric_limits<qint64>::max()},
        {"-1E300", std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : reads) {
        TDurationMs d = -1;
        EXPECT_TRUE(TDurationMsTypeHelper::ReadParamSec(d, "Length", "LENGTH", c.Text, 3));
        EXPECT_EQ(d, c.Ms) << c.Text;
    }

    struct WriteCase
    {
        TDurationMs Ms;
        const char *Line;
    } writes[] = {{1500, "L=1,5"}, {2000, "L=2"}, {61234, "L=61,234"}, {-250, "L=-0,25"}};
    for (const WriteCase &c : writes) {
        QStringList sl;
        TDurationMsTypeHelper::WriteParamSec(c.Ms, sl, "L", 0);
        EXPECT_EQ(sl, QStringList{c.Line});
    }
    QStringList sl;
    // The writer compares its default in milliseconds, 5000 against 5000.0, whereas the reader
    // above takes its default in seconds.
    TDurationMsTypeHelper::WriteParamSec(TDurationMs(5000), sl, "L", 5000.0);
    EXPECT_TRUE(sl.isEmpty());
}

// Every millisecond value survives value -> seconds text -> value, negative
// ones included.
TEST(StoredDuration, EveryMillisecondOfTwoHundredSecondsRoundTrips)
{
    int wrong = 0;
    for (TDurationMs ms = -100000; ms <= 100000; ++ms) {
        QStringList sl;
        // A default of 0.5 equals no whole number of milliseconds, so every value is written, zero
        // included.
        TDurationMsTypeHelper::WriteParamSec(ms, sl, "L", 0.5);
        TDurationMs back = -1;
        const QString line = sl.value(0);
        // mid(2) drops the leading "L=" and leaves the seconds text.
        TDurationMsTypeHelper::ReadParamSec(back, "L", "L", line.mid(2), -1);
        // Only the first five mismatches are printed, but all are counted, so a broad failure does
        // not flood the log.
        if (back != ms && ++wrong <= 5)
            ADD_FAILURE() << ms << " -> " << line.toStdString() << " -> " << back;
    }
    EXPECT_EQ(wrong, 0);

    QStringList sl;
    // Between -1 and 0 seconds the whole part is zero and has no sign of its own, so "-0,999"
    // checks that the minus is not lost.
    TDurationMsTypeHelper::WriteParamSec(TDurationMs(-1001), sl, "L", 0);
    TDurationMsTypeHelper::WriteParamSec(TDurationMs(-999), sl, "L", 0);
    EXPECT_EQ(sl, (QStringList{"L=-1,001", "L=-0,999"}));
}

TEST(StoredDuration, ArithmeticAndTheMissingMarker)
{
    TDurationMs d = 0;
    EXPECT_EQ(TDurationMsTypeHelper::FromSec(d, 1.0005), 1000); // ties to even
    EXPECT_EQ(TDurationMsTypeHelper::FromSec(d, 1.0015), 1002);
    EXPECT_EQ(TDurationMsTypeHelper::FromMs(d, 2.5), 2);
    EXPECT_EQ(TDurationMsTypeHelper::FromMs(d, -3.5), -4);
    EXPECT_EQ(TDurationMsTypeHelper::FromMs(d, 1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TDurationMsTypeHelper::FromMs(d, -1e300), std::numeric_limits<qint64>::min());
    // Not-a-number has no nearest millisecond and becomes 0.
    EXPECT_EQ(TDurationMsTypeHelper::FromMs(d, std::nan("")), 0);
    d = 1234567;
    EXPECT_EQ(TDurationMsTypeHelper::ToSec(d), 1234.567);
    EXPECT_EQ(TDurationMsTypeHelper::ToSec(d, 1), 1234.6);
    // Zero digits here means no rounding, unlike RoundDigits, where N = 0 cuts off the fraction.
    EXPECT_EQ(TDurationMsTypeHelper::ToSec(d, 0), 1234.567);
    EXPECT_EQ(d, 1234567);
    EXPECT_EQ(TDurationMsTypeHelper::ToString(d), "1234567");

    TDurationMs unknown = TDurationMsTypeHelper::Unknown();
    EXPECT_EQ(unknown, 9223372036854775807LL);
    EXPECT_TRUE(TDurationMsTypeHelper::IsUnknown(unknown));
    // The marker survives the subtraction; a plain 100 minus the marker would give a large
    // negative duration.
    EXPECT_EQ(TDurationMsTypeHelper::SubtractFrom(unknown, 100), TDurationMsTypeHelper::Unknown());
    d = 300;
    // The first argument is taken from the second: 1000 - 300 = 700.
    EXPECT_EQ(TDurationMsTypeHelper::SubtractFrom(d, 1000), 700);

    EXPECT_EQ(TDurationMsTypeHelper::SetMax(d, {5, -3, 9, 2}), 9);
    // Only the listed values compete. The variable's earlier, larger value does not count, so the
    // result is -3.
    EXPECT_EQ(TDurationMsTypeHelper::SetMax(d, {-5, -3}), -3);
    // The marker is the highest number, so one unknown duration makes the maximum unknown.
    EXPECT_EQ(TDurationMsTypeHelper::SetMax(d, {1, TDurationMsTypeHelper::Unknown()}),
              TDurationMsTypeHelper::Unknown());
    d = 4;
    // With an empty list there is nothing to choose from and the variable keeps its value.
    EXPECT_EQ(TDurationMsTypeHelper::SetMax(d, {}), 4);
}

TEST(StoredDuration, SumsAndDifferencesKeepTheMissingMarkerAndNeverWrap)
{
    const TDurationMs unknown = TDurationMsTypeHelper::Unknown();
    const TDurationMs lowest = std::numeric_limits<TDurationMs>::min();
    // An unknown operand makes both results unknown. Otherwise a result outside the 64-bit range
    // stops at the nearer limit. For -10 minus lowest the exact result is 2^63 - 10, which still
    // fits and equals unknown - 9; 10 minus lowest does not fit and ends at the upper limit, which
    // reads as unknown.
    struct Case
    {
        TDurationMs A, B, Sum, Difference;
    } cases[] = {
        {7000, 2000, 9000, 5000},
        {-100, 250, 150, -350},
        {unknown, 2000, unknown, unknown},
        {2000, unknown, unknown, unknown},
        {unknown, -5, unknown, unknown},
        {unknown - 1, 10, unknown, unknown - 11},
        {lowest + 1, -10, lowest, lowest + 11},
        {-10, lowest, lowest, unknown - 9},
        {10, lowest, lowest + 10, unknown},
        {lowest, 1, lowest + 1, lowest},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TDurationMsTypeHelper::Plus(c.A, c.B), c.Sum) << c.A << " + " << c.B;
        EXPECT_EQ(TDurationMsTypeHelper::Minus(c.A, c.B), c.Difference) << c.A << " - " << c.B;
    }
}

TEST(StoredBytes, Base64IsStrict)
{
    // The explicit length is needed because the data begins with a zero byte, where a length taken
    // from the C string would end.
    QByteArray bytes("\x00\x01\xFEhello", 8);
    const QString text = TBytesTypeHelper::ToBase64(bytes);
    EXPECT_EQ(text, "AAH+aGVsbG8=");
    QByteArray back;
    EXPECT_EQ(TBytesTypeHelper::FromBase64(back, text), bytes);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(TBytesTypeHelper::FromBase64(back, ""), QByteArray());

    // Decoding does not skip anything: a foreign character, a blank, a line break, missing padding
    // and padding in the wrong place each make the whole text invalid.
    for (const char *bad :
         {"AAH+aGVsbG8*", "AA H+", "A", "AAH", "Zm9v\r\nYmFy", "Zg=a", "Z===", "=AAA"})
        EXPECT_THROW(TBytesTypeHelper::FromBase64(back, bad), EBase64Error) << bad;
    EXPECT_THROW(TBytesTypeHelper::FromBase64(back, QString::fromUtf8("Zm9vЖ")), EBase64Error);
}

TEST(StoredBytes, CompressedTextRoundTripsAndRejectsBadStreams)
{
    const QByteArray bytes = QByteArray("play log line\r\n").repeated(500);
    const QString text = TBytesTypeHelper::ToBase64Compressed(bytes);
    EXPECT_LT(text.size(), bytes.size() / 4);
    QByteArray back;
    EXPECT_EQ(TBytesTypeHelper::FromBase64Compressed(back, text), bytes);
    // Empty data still compresses to a stream that can be read back, whereas the empty text
    // further down is no stream and throws.
    QByteArray empty;
    EXPECT_EQ(
        TBytesTypeHelper::FromBase64Compressed(back, TBytesTypeHelper::ToBase64Compressed(empty)),
        QByteArray());

    // The cut is made in the decoded bytes, which are then encoded again. The Base64 stays valid,
    // so the error must come from decompression.
    const QByteArray stream = QByteArray::fromBase64(text.toLatin1());
    const QString truncated = QString::fromLatin1(stream.left(stream.size() - 6).toBase64());
    EXPECT_THROW(TBytesTypeHelper::FromBase64Compressed(back, truncated), EZDecompressionError);
    EXPECT_THROW(TBytesTypeHelper::FromBase64Compressed(back, TBytesTypeHelper::ToBase64(bytes)),
                 EZDecompressionError);
    EXPECT_THROW(TBytesTypeHelper::FromBase64Compressed(back, ""), EZDecompressionError);
    // The Base64 layer is checked first, so invalid characters raise its error and not the
    // decompression one.
    EXPECT_THROW(TBytesTypeHelper::FromBase64Compressed(back, "!!"), EBase64Error);
}

} // namespace
