// Reading SQL text: parameters, names written into it, statements that may
// run again. No server needed.
#include "platform/db/SqlText.h"

#include "DBTestServer.h"

#include <gtest/gtest.h>

using namespace MariaDB;

TEST(SqlText, ParametersAreFoundOnlyInPlainSql)
{
    const struct
    {
        QString Sql, Expected;
        QStringList Names;
    } cases[] = {
        {"SELECT * FROM `t` WHERE `a` = :A AND `b` = :b_2",
         "SELECT * FROM `t` WHERE `a` = ? AND `b` = ?",
         {"A", "b_2"}},
        {"SELECT :X, :x, :X", "SELECT ?, ?, ?", {"X", "x", "X"}},
        {"SELECT ':Text', \":Text\", `:Name`", "SELECT ':Text', \":Text\", `:Name`", {}},
        {R"(SELECT 'it\'s :no', 'a'':no' , :Yes)", R"(SELECT 'it\'s :no', 'a'':no' , ?)", {"Yes"}},
        {"SELECT 1 -- :No\n, :Yes # :No\n/* :No */",
         "SELECT 1 -- :No\n, ? # :No\n/* :No */",
         {"Yes"}},
        {"SELECT @a := 1, '10:20', a::b", "SELECT @a := 1, '10:20', a::b", {}},
        {"/*!40101 SET NAMES :Set */", "/*!40101 SET NAMES ? */", {"Set"}},
        {"SELECT 'unterminated :No", "SELECT 'unterminated :No", {}},
        {"SELECT :Имя", "SELECT ?", {"Имя"}},
    };
    for (const auto &c : cases) {
        const TParsedSql parsed = ParseParams(c.Sql);
        EXPECT_EQ(parsed.Sql, c.Expected) << c.Sql.toStdString();
        EXPECT_EQ(parsed.Names, c.Names) << c.Sql.toStdString();
    }
}

TEST(SqlText, NamesAreWrittenQuotedAndNeverEndANameOrATextEarly)
{
    // The placeholder gives one pair of backticks whether or not it already stood in them, and a
    // backtick inside the name is doubled: a`b becomes `a``b`. Single and double quotes inside the
    // name need no change. A longer word such as :TableName is a different placeholder, and quoted
    // texts and comments are not touched.
    const struct
    {
        QString Sql, Name, Expected;
    } cases[] = {
        {"SELECT * FROM `:Table`", "a`b", "SELECT * FROM `a``b`"},
        {"SELECT * FROM :Table", "a`b; DROP", "SELECT * FROM `a``b; DROP`"},
        {"DROP USER `:Table`@'%'", "u", "DROP USER `u`@'%'"},
        {"SELECT ':Table', \":Table\" -- :Table", "x", "SELECT ':Table', \":Table\" -- :Table"},
        {"SELECT :TableName FROM `:Table`.`:Table_2`", "db",
         "SELECT :TableName FROM `db`.`:Table_2`"},
        {"SELECT * FROM `:Table`", "it's \"x\"", "SELECT * FROM `it's \"x\"`"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubstituteName(c.Sql, ":Table", c.Name), c.Expected) << c.Sql.toStdString();
    // The placeholder need not begin with a colon, and case matters unless the caller says
    // otherwise, as the next check shows.
    EXPECT_EQ(SubstituteName("INSERT INTO &target", "&Target", "t", Qt::CaseInsensitive),
              "INSERT INTO `t`");
    EXPECT_EQ(SubstituteName("SELECT :table", ":Table", "t"), "SELECT :table");
    // Two backticks are doubled to four, and the enclosing pair makes six.
    EXPECT_EQ(QuoteName("``"), "``````");
}

TEST(SqlText, OnlyReadsThatKeepNoSessionStateRunAgain)
{
    // A statement may be repeated when a second run, perhaps on a new connection, gives the same
    // answer. Writes, locks, user variables, NEXTVAL and functions such as FOUND_ROWS, which
    // depend on the session's earlier statements, rule that out. Words inside backticks or quotes
    // do not count, so a table called `update` is fine. Text without a statement is not
    // repeatable.
    const struct
    {
        const char *Sql;
        bool Repeatable;
    } cases[] = {
        {"SELECT * FROM `File` WHERE `Name` = ?", true},
        {"  /* note */ (select 1) UNION (SELECT 2)", true},
        {"SHOW TABLES", true},
        {"SELECT * FROM `update` WHERE `into` = 'LOCK @x'", true},
        {"INSERT INTO `t` VALUES (1)", false},
        {"UPDATE `t` SET `x` = 1", false},
        {"DELETE FROM `t`", false},
        {"SELECT Last_Insert_Id()", false},
        {"SELECT FOUND_ROWS()", false},
        {"SELECT @counter", false},
        {"SELECT `x` INTO @v FROM `t`", false},
        {"SELECT * FROM `t` FOR UPDATE", false},
        {"SELECT * FROM `t` LOCK IN SHARE MODE", false},
        {"SELECT GET_LOCK('a', 1)", false},
        {"SELECT NEXTVAL(`s`)", false},
        {"CALL `p`()", false},
        {"-- only a comment", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsRepeatable(c.Sql), c.Repeatable) << c.Sql;
}

TEST(SqlText, ColumnsAreFoundByNameIgnoringCaseFirstOfEqualNamesWins)
{
    // A wide join repeats key columns; the first one is the file's own.
    TResult Join;
    Join.Names = {"File_Id", "Fade_Id", "FADE_ID", "Имя", "Name"};
    // The index is built from Names, so it has to follow the assignment.
    Join.IndexNames();
    // The same columns in other places: an index shared between results would give wrong numbers
    // here.
    TResult Other;
    Other.Names = {"Name", "File_Id"};
    Other.IndexNames();
    // Left without IndexNames on purpose: the lookup must work, and ignore case, without an index
    // too.
    TResult Plain;
    Plain.Names = {"b", "B"};
    const struct
    {
        // A reference, so the results above have to outlive the table of cases.
        const TResult &Result;
        QString Name;
        int Expected;
    } cases[] = {
        {Join, "file_id", 0}, {Join, "fade_id", 1},  {Join, "ИМЯ", 3},
        {Join, "name", 4},    {Join, "Missing", -1}, {Other, "NAME", 0},
        {Other, "file_ID", 1}, {Plain, "B", 0},
    };
    // "fade_id" fits columns 1 and 2 and must give 1; a name that is not there gives -1.
    for (const auto &c : cases)
        EXPECT_EQ(c.Result.IndexOf(c.Name), c.Expected) << c.Name.toStdString();
}

// Guards against one text being answered with the result of another if parses are remembered
// between calls. ByName is the beginning of ByFolder, so a comparison of beginnings or a stale
// entry would show as a missing or extra "P".
TEST(SqlText, AlternatingTextsAreEachReadAsThemselves)
{
    const QString ByName = "SELECT * FROM `File` WHERE `File_Name` = :N";
    const QString ByFolder = "SELECT * FROM `File` WHERE `File_Name` = :N And `File_Path` = :P";
    const QString Update = "UPDATE `File` SET `File_Name` = :N";
    for (int Round = 0; Round < 20; ++Round) {
        EXPECT_EQ(ParseParams(ByName).Names, QStringList({"N"}));
        EXPECT_EQ(ParseParams(ByFolder).Names, QStringList({"N", "P"}));
        // A text not seen before in each round, X0 to X19, mixed in between the repeated ones.
        EXPECT_EQ(ParseParams(QStringLiteral("SELECT :X%1").arg(Round)).Names,
                  QStringList({QStringLiteral("X%1").arg(Round)}));
        EXPECT_TRUE(IsRepeatable(ByFolder));
        EXPECT_FALSE(IsRepeatable(Update));
    }
}
