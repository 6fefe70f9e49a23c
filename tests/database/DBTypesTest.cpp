// What the records and the SQL builders do without a server.
#include "database/Class_DB_Types.h"

#include <gtest/gtest.h>

TEST(DBTypes, SQLValueQuotesTextsAndTurnsAsterisksIntoWildcards)
{
    // Without a pair, each asterisk becomes a percent sign: a*b* gives a%b%. In a**b*c the pair
    // switches that off, so it shrinks to one asterisk and the single one stays. Both kinds of
    // quote and the backslash get a backslash in front.
    const struct
    {
        QString Value, Expected;
    } cases[] = {
        {"abc", R"("abc")"},
        {"a*b*", R"("a%b%")"},
        // Once a pair is there, pairs become one asterisk and single ones stay.
        {"a**b*c", R"("a*b*c")"},
        {"it's", R"("it\'s")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir\)", R"("C:\\dir\\")"},
        {"", R"("")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDBQuery::SQLValue(c.Value), c.Expected) << c.Value.toStdString();
    // A number is written without quotes.
    EXPECT_EQ(TDBQuery::SQLValue(qint64(-42)), "-42");
}

TEST(DBTypes, InsertAndUpdateTextsNameEveryFieldOnce)
{
    TDBFields fields;
    fields.Append({"File_Id", "Name", "file_id", "Name"});
    // A repeat is dropped only when the letters match exactly, so file_id stays beside File_Id and
    // the list ends with three names.
    fields.Add("File_Id");
    EXPECT_EQ(fields.Names(), QStringList({"File_Id", "Name", "file_id"}));

    EXPECT_EQ(TDBQuery::InsertSQL("File", TDBFields{"File_Id", "Name"}),
              "INSERT INTO `File` (`File_Id`, `Name`) VALUES (:File_Id, :Name);");
    // The where field stays out of the SET list whatever its letter case.
    EXPECT_EQ(TDBQuery::UpdateSQL("File", QStringList{"File_Id", "Name", "Path"}, "FILE_ID"),
              "UPDATE `File` SET `Name` = :Name, `Path` = :Path WHERE `FILE_ID` = :FILE_ID;");
    // A back-quote in a name cannot end the name early.
    EXPECT_EQ(TDBQuery::InsertSQL("a`b", QStringList{"c"}),
              "INSERT INTO `a``b` (`c`) VALUES (:c);");
}

TEST(DBTypes, KindTextsLoginAndSchemaCaption)
{
    const struct
    {
        QString Text;
        TDBType Expected;
    } kinds[] = {
        {"basoran", TDBType::dbBasoran},  {"SORVANTO", TDBType::dbSorvanto},
        {"", TDBType::dbUnknown},         {"other", TDBType::dbBasoran},
        {" basoran", TDBType::dbBasoran},
    };
    for (const auto &c : kinds) {
        TDBType kind = TDBType::dbUnknown;
        // The kind comes back twice, as the result and in the first argument. Of the texts here
        // that name no kind, the empty one gives dbUnknown and the others fall back to dbBasoran.
        EXPECT_EQ(TDBTypeHelper::FromString(kind, c.Text), c.Expected) << c.Text.toStdString();
        EXPECT_EQ(kind, c.Expected);
    }
    EXPECT_EQ(TDBTypeHelper::ToString(TDBType::dbSorvanto), "sorvanto");
    EXPECT_EQ(TDBTypeHelper::ToString(TDBType::dbUnknown), "");
    try {
        TDBTypeHelper::ToString(TDBType(7));
        ADD_FAILURE() << "an ordinal outside the kinds has no text";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith("No ToString for TDBType = "));
    }

    TDBLogin login;
    EXPECT_FALSE(login.IsValid());
    // Clear does not empty the login but fills in defaults that make it valid; a login just
    // constructed is not.
    login.Clear();
    EXPECT_EQ(login.Host, "localhost");
    EXPECT_EQ(login.Port, 3306);
    EXPECT_EQ(login.User, "root");
    EXPECT_TRUE(login.Password.isEmpty());
    EXPECT_TRUE(login.IsValid());
    // The plus turns each lambda into a plain function pointer, so that the three share one type
    // and can stand in one list.
    for (auto spoil : {+[](TDBLogin &l) { l.Host.clear(); }, +[](TDBLogin &l) { l.Port = 0; },
                       +[](TDBLogin &l) { l.User.clear(); }}) {
        // Works on a copy, so that each pass spoils one field only.
        TDBLogin broken = login;
        spoil(broken);
        EXPECT_FALSE(broken.IsValid());
    }

    TDBSchema schema;
    schema.SetID("media");
    EXPECT_EQ(schema.GetCaption(), "media");
    schema.Version = "3.1.0";
    EXPECT_EQ(schema.GetCaption(), "media (v.3.1.0)");
    TDBSchema copy;
    copy.Assign(schema);
    EXPECT_EQ(copy.ID(), "media");
    EXPECT_EQ(copy.Version, "3.1.0");
}
