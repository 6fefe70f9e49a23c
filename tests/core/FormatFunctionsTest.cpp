/*
 * Checks how Format turns a format text and a list of QVariant arguments into text, and that it
 * raises EConvertError when the two do not fit together. Format is given no locale and reads the
 * user locale of the process, so the fixture sets US English before a test and resets it
 * afterwards. Tables of cases cover the specifiers and the errors. The last test takes the same
 * path through Hooks::GetVarFormat, where with no lookup installed the key itself serves as the
 * format.
 */
#include "core/FormatSettings.h"
#include "core/Format_Functions.h"
#include "core/Hooks.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace {

// Separators of the formatted numbers come from the user's locale: fix one
// with "." and "," so that the expectations do not depend on the machine.
class FormatTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs after a failed assertion too, and also undoes a locale that the test body set over the
    // one from SetUp.
    void TearDown() override { ResetUserLocale(); }
};

struct TCase
{
    const char *Format;
    // The stored type matters, not just the value: an int -1 under "%u" gives 4294967295, a
    // qlonglong -1 gives 18446744073709551615.
    QVariantList Args;
    // In the table of raising formats this is no output but a description of the case, shown when
    // no error comes.
    const char *Expected;
};

} // namespace

// Precision on an integer counts digits without the sign, so -7 under "%.3d" is "-007". Halves
// round away from zero (2.5 to "3", -1.0005 to "-1.001"), and a negative value that rounds to zero
// loses its minus: -0.001 gives "0.00".
TEST_F(FormatTest, SpecifiersGiveThePlatformTexts)
{
    const TCase cases[] = {
        {"plain", {}, "plain"},
        {"%s and %d", {"a", 5}, "a and 5"},
        {"100%%", {}, "100%"},
        {"%d|%5d|%-5d|%.3d|%.3d", {42, 42, 42, 7, -7}, "42|   42|42   |007|-007"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qlonglong(-1)}, "18446744073709551615"},
        {"%d", {std::numeric_limits<qlonglong>::min()}, "-9223372036854775808"},
        {"%x|%.4x|%X", {255, 255, -1}, "FF|00FF|FFFFFFFF"},
        {"%s|%.2s|%6s|%-6s|", {"text", "text", "text", "text"}, "text|te|  text|text  |"},
        {"%s", {QChar(u'Я')}, "Я"},
        {"%f|%.0f|%.3f|%f", {2.0, 2.5, -1.0005, -0.001}, "2.00|3|-1.001|0.00"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.12f", {0.5}, "0.500000000000"},
        {"%n", {-123.0}, "-123.00"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%g|%g|%g|%g", {0.5, 100.0, 1e20, 0.0}, "0.5|100|1E20|0"},
        {"%f|%e", {std::numeric_limits<double>::infinity(), std::nan("")}, "INF|NAN"},
        // An index picks the argument; the next specifier goes on after it.
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%*d|%-*d|%.*f", {4, 1, 3, 2, 1, 1.25}, "   1|2  |1.3"},
        // Surplus arguments are no error.
        {"%s", {"a", "b", 3}, "a"},
        {"%S %D", {"up", 1}, "up 1"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Args), QString::fromUtf8(c.Expected))
            << c.Format;
}

TEST_F(FormatTest, MoneyFollowsTheCurrencySettingsOfTheUserLocale)
{
    EXPECT_EQ(Format("%m", {1234.5}), "$1,234.50");
    // A negative amount stands in brackets instead of taking a minus sign.
    EXPECT_EQ(Format("%.0m", {-2.0}), "($2)");
}

TEST_F(FormatTest, TheSeparatorsAreTheUsersOwn)
{
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(Format("%.2f", {1.5}), "1,50");
    // The Russian group separator is a no-break space, built from its code here because it looks
    // like a plain space in the source.
    EXPECT_EQ(Format("%n", {1234.0}), QString("1") + QChar(0xA0) + "234,00");
}

TEST_F(FormatTest, FormatsThatDoNotFitTheirArgumentsRaise)
{
    // Formats come from language files: every one of these must raise
    // cleanly, never read past the format or the arguments.
    const TCase cases[] = {
        {"%s", {}, "missing"},
        {"%s %s", {"a"}, "missing"},
        {"%2:s", {"a", "b"}, "index past the end"},
        {"%d", {"text"}, "text for an integer"},
        {"%d", {1.5}, "float for an integer"},
        {"%f", {1}, "integer for a float"},
        {"%s", {1}, "integer for a text"},
        {"%d", {true}, "Boolean"},
        {"%s", {QVariant()}, "no value"},
        {"%", {}, "format ends in %"},
        {"%5", {1}, "format ends in a width"},
        {"%.", {1}, "format ends in a precision"},
        {"%k", {1}, "unknown type"},
        {"%*d", {"w", 1}, "width that is no integer"},
        {"%*d", {}, "width missing"},
        {"%99999999999d", {1}, "width too large"},
        {"%.999999s", {"a"}, "precision too large"},
    };
    for (const TCase &c : cases)
        EXPECT_THROW(Format(QString::fromUtf8(c.Format), c.Args), EConvertError) << c.Expected;
}

TEST_F(FormatTest, TheErrorNamesTheFormat)
{
    try {
        // Caught by hand instead of with EXPECT_THROW because the message and the class name are
        // checked as well.
        Format("Value %d", {"x"});
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Format 'Value %d' invalid or incompatible with argument");
        EXPECT_EQ(e.ClassName(), "EConvertError");
    }
}

TEST_F(FormatTest, TheTextLookupFormatsWithItAndPassesTheErrorOn)
{
    EXPECT_EQ(Hooks::GetVarFormat("Item %s of %d", {"a", 2}), "Item a of 2");
    // The lookup does not swallow the error, so a caller with a wrong text has to expect
    // EConvertError.
    EXPECT_THROW(Hooks::GetVarFormat("Item %d", {"a"}), EConvertError);
}
