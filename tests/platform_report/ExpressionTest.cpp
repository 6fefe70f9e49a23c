/*
 * Checks the report expression language end to end: text is parsed into a tree, the tree is
 * evaluated against a context that answers for fields, names, functions and aggregates, and the
 * value becomes text in a locale's formats. TFakeContext plays the report with a few fixed
 * answers, and Show runs the three steps in order, so a table row needs just an expression and its
 * expected text. Other tests call the parser, the memo splitter and the number pictures directly.
 * Syntax errors and value errors both arrive as EExpressionError.
 */
#include "ReportFixture.h"

#include "platform/report/Expression.h"
#include "platform/report/ReportValues.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTime>

namespace {

// Fields "File.Title" = "Song", "File.Count" = 3, "File.Time" = 2.5,
// "PlayList.File.Title" = "Inner"; the name Page# = 4; the function Twice(x).
class TFakeContext : public IfrxExpressionContext
{
public:
    explicit TFakeContext(const char *Locale = "en_US")
        : FFormat(FormatSettingsOf(QLocale(QString::fromLatin1(Locale))))
    {}

    QStringList Calls;

    QVariant FieldValue(const QString &DataSet, const QString &Field) override
    {
        static const QHash<QString, QVariant> fields{{"file.title", "Song"},
                                                     {"file.count", 3},
                                                     {"file.time", 2.5},
                                                     {"playlist.file.title", "Inner"}};
        // The key is joined again from both halves and lowered, so it does not matter at which dot
        // PlayList.File."Title" was split. A missing key yields an invalid QVariant, which the
        // cases below expect to show as empty text and to add as 0.
        return fields.value((DataSet + u'.' + Field).toLower());
    }
    bool NameValue(const QString &Name, QVariant &Value) override
    {
        if (Name.compare("Page#", Qt::CaseInsensitive) != 0)
            return false;
        Value = 4;
        return true;
    }
    bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result) override
    {
        if (Name.compare("Twice", Qt::CaseInsensitive) != 0)
            return false;
        Calls << Name;
        // Args.value(0) gives an invalid QVariant when there is no argument, so a bare Twice()
        // would yield 0 instead of reading past the list.
        Result = Args.value(0).toInt() * 2;
        return true;
    }
    QVariant AggregateValue(const TfrxExprNode &Node) override
    {
        // Echoes what the parser put into the node instead of adding anything up, so a case can
        // check the parse itself: Sum with no band shows as "SUM:", which also proves that the
        // name is upper-cased.
        return Node.Name + u':' + Node.Field;
    }
    const TFormatSettings &Format() const override { return FFormat; }

private:
    TFormatSettings FFormat;
};

QString Show(const QString &Expression, const char *Locale = "en_US")
{
    TFakeContext context(Locale);
    const auto node = TfrxExpression::Parse(Expression);
    return ReportValues::ToText(TfrxExpression::Evaluate(*node, context), context.Format());
}

TEST(ExpressionTest, EvaluatesTheLanguage)
{
    // Several rows pin down rules, not arithmetic. 9223372036854775807 + 1 leaves the 64-bit range
    // and goes on as a floating value shown with 15 digits. -7 mod 3 keeps the sign of the
    // dividend. 'B' < 'a' holds because case counts: code 66 comes before 97. The IIF row with 1 /
    // 0 passes only if the branch not chosen stays unevaluated. In 45000.75 the whole part counts
    // days from 30 December 1899 and .75 is 18:00.
    const struct
    {
        const char *Expression;
        const char *Shown;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {" 2 * (3 + 4) - 10 / 4 ", "11.5"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"-7 mod 3", "-1"},
        {"-(3 - 5)", "2"},
        {"9223372036854775807 + 1", "9.22337203685478E18"},
        {"$FF", "255"},
        {"1.5e2", "150"},
        {"'It''s' + \" fine\"", "It's fine"},
        {"'Page ' + 3", "Page 3"},
        {"<File.\"Title\">", "Song"},
        {"File.\"Title\" + '!'", "Song!"},
        {"<file.\"TITLE\">", "Song"},
        {"<PlayList.File.\"Title\">", "Inner"},
        {"PlayList.File.\"Title\"", "Inner"},
        {"<File.\"Time\"> * 2", "5"},
        {"<Page#> + 1", "5"},
        {"page# * 2", "8"},
        {"IIF(<File.\"Count\"> > 1, 'many', 'one')", "many"},
        {"iif(False, 1 / 0, 'lazy')", "lazy"},
        {"not (1 = 2) and (2 >= 2)", "True"},
        {"(1 <> 1) or (2 < 1)", "False"},
        {"'10' = 10", "True"},
        {"'abc' < 'abd'", "True"},
        {"'B' < 'a'", "True"},
        {"Twice(<File.\"Count\">)", "6"},
        {"Unknown(1)", ""},
        {"Unknown", ""},
        {"<Nope.\"X\">", ""},
        {"<File.\"Missing\"> + 1", "1"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FormatDateTime('dd.mm.yyyy hh:nn', 45000.75)", "15.03.2023 18:00"},
        {"SUM(<File.\"Time\">, MasterData1)", "SUM:MasterData1"},
        {"COUNT(DetailData1)", "COUNT:DetailData1"},
        {"count()", "COUNT:"},
        {"Sum(<File.\"Time\">)", "SUM:"},
    };
    for (const auto &c : cases) {
        // Caught inside the loop, so an expression that raises is reported by its own text and the
        // remaining cases still run.
        try {
            EXPECT_EQ(Show(c.Expression), c.Shown) << c.Expression;
        } catch (const Exception &error) {
            ADD_FAILURE() << c.Expression << ": " << error.Message().toStdString();
        }
    }
    EXPECT_EQ(Show("7 / 2", "ru_RU"), "3,5");
}

TEST(ExpressionTest, SyntaxErrorsRaise)
{
    reporttest::TEnglishMessages messages;
    const char *cases[] = {
        "",     "1 +", "(1",    "'open",    "<File.\"X\"", "1 2", "IIF(",    "File.",
        "a..b", "<>",  "SUM()", "COUNT(1)", "<File.\"T\"", ")",   "1 = = 2", "orange or"};
    for (const char *text : cases)
        EXPECT_THROW(TfrxExpression::Parse(text), EExpressionError) << text;
    try {
        TfrxExpression::Parse("1 +");
    } catch (const EExpressionError &error) {
        // Positions count from 1: the text has three characters, so the missing operand is
        // reported at 4, just past the end.
        EXPECT_EQ(error.Message(), "Syntax error at position 4 of the expression \"1 +\".");
    }
    // Nesting and operator chains deeper than the parser allows are refused, not
    // followed until the stack runs out.
    EXPECT_THROW(TfrxExpression::Parse(QString(300, u'(') + "1" + QString(300, u')')),
                 EExpressionError);
    EXPECT_THROW(TfrxExpression::Parse("1" + QString("+1").repeated(500)), EExpressionError);
    EXPECT_THROW(TfrxExpression::Parse(QString("-").repeated(500) + "1"), EExpressionError);
    // The other side of the limit: a chain of 150 additions must still parse, so the bound may not
    // be lowered beneath that.
    EXPECT_NO_THROW(TfrxExpression::Parse("1" + QString("+1").repeated(150)));
}

TEST(ExpressionTest, ValueErrorsRaise)
{
    const char *cases[] = {"1 / 0",     "'abc' * 2",        "5 mod 0",
                           "IIF(1, 2)", "FormatFloat('0')", "-'x'"};
    for (const char *text : cases)
        EXPECT_THROW(Show(text), EExpressionError) << text;
}

TEST(ExpressionTest, MemoTextsSplitAtTheirBrackets)
{
    QStringList errors;
    // The brackets inside the quoted '[x]' must not end the first expression, so the splitter has
    // to follow string literals as well as brackets.
    const auto parts = ParseMemoText(
        "Total [IIF(1 = 1, '[x]', 'y')] of [<File.\"Count\">] rows [1 +] and [open", errors);
    // Five parts, not more: the text around the failed [1 +] and the unclosed bracket is joined
    // into one plain part. Only the failed expression adds an error.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].Text, "Total ");
    ASSERT_TRUE(parts[1].Expression);
    EXPECT_EQ(parts[1].Text, "[IIF(1 = 1, '[x]', 'y')]");
    EXPECT_EQ(parts[2].Text, " of ");
    ASSERT_TRUE(parts[3].Expression);
    // A failed expression and an open bracket stay as plain text.
    EXPECT_FALSE(parts[4].Expression);
    EXPECT_EQ(parts[4].Text, " rows [1 +] and [open");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("[1 +]"));

    TFakeContext context;
    EXPECT_EQ(TfrxExpression::Evaluate(*parts[1].Expression, context).toString(), "[x]");
    EXPECT_TRUE(ParseMemoText(QString(), errors).empty());
}

TEST(ExpressionTest, FormatFloatPictures)
{
    // Halves round away from zero (2.5 gives 3), and a value that rounds to zero loses its minus.
    // Sections after semicolons serve negative and zero values, and the negative one supplies its
    // own sign. In the exponent rows 9.99 rounds up to 10.0 and must be scaled again to 1.0E+01.
    const struct
    {
        const char *Picture;
        double Value;
        const char *English;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0", 2.5, "3"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"000", 7, "007"},
        {"0.00", -0.001, "0.00"},
        {"0.00", -5, "-5.00"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;-0.00;'zero'", 0, "zero"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00042, "4.2E-4"},
        {"0.0E+00", 9.99, "1.0E+01"},
        {"'Sum: '0.00\" rub.\"", 5, "Sum: 5.00 rub."},
        {"", 1.5, "1.5"},
    };
    const TFormatSettings english = FormatSettingsOf(QLocale("en_US"));
    for (const auto &c : cases)
        EXPECT_EQ(ReportValues::FormatFloat(c.Picture, c.Value, english), c.English) << c.Picture;
    // The thousands separator is taken from the settings because it depends on the locale data;
    // just the decimal comma is spelled out.
    const TFormatSettings russian = FormatSettingsOf(QLocale("ru_RU"));
    EXPECT_EQ(ReportValues::FormatFloat("#,##0.00", 1234.5, russian),
              QString("1") + russian.ThousandSeparator + "234,50");
}

TEST(ExpressionTest, ValuesShowInTheUsersFormats)
{
    const TFormatSettings russian = FormatSettingsOf(QLocale("ru_RU"));
    EXPECT_EQ(ReportValues::ToText(QVariant(), russian), "");
    EXPECT_EQ(ReportValues::ToText(true, russian), "True");
    EXPECT_EQ(ReportValues::ToText(qint64(-12), russian), "-12");
    // The binary sum is slightly above 0.3, so this holds only if the output is rounded to fewer
    // digits than a double carries.
    EXPECT_EQ(ReportValues::ToText(0.1 + 0.2, russian), "0,3");
    EXPECT_EQ(ReportValues::ToText(QDate(2024, 3, 1), russian),
              FormatDateTime(russian.ShortDateFormat, 45352, russian));
    // A time of exactly midnight is left out, so such a QDateTime reads like a plain date.
    EXPECT_EQ(ReportValues::ToText(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), russian),
              ReportValues::ToText(QDate(2024, 3, 1), russian));
}

} // namespace
