// The databases of a server: finding, creating, dropping and listing them.
#include "DBTestServer.h"

#include "platform/db/SqlText.h"

#include <gmock/gmock.h>

using dbtest::TServerTest;

// Fixture for tests that make and drop whole databases on the server. Admin sets the databases up,
// while the connections under test come from NewConnection. Each new name goes to Track before its
// database is made, so a test that stops half way has already recorded it.
class Schema : public TServerTest
{
protected:
    // A database with a Setting row of Kind and Version (nullptr: NULL), or
    // without the table when Kind is "-".
    void MakeSuiteDatabase(const QString &Name, const char *Kind, const char *Version)
    {
        // Tracked first, so the name is known even when one of the statements below throws.
        Track(Name);
        Admin.ExecuteQuery("CREATE DATABASE `:Table`", Name);
        if (QLatin1String(Kind) == QLatin1String("-"))
            return;
        // Both columns allow NULL, because a row that lacks a kind or a version is one of the
        // cases to be listed.
        Admin.ExecuteQuery("CREATE TABLE `:Table`.`Setting` (`DB_Type` varchar(32) NULL, "
                           "`DB_Version` varchar(16) NULL)",
                           Name);
        // A database name cannot be bound as a parameter, so SubstituteName writes it into the
        // text; :Kind and :Version stay behind as real parameters.
        Admin.Query().SetSQL(MariaDB::SubstituteName(
            "INSERT INTO `:Table`.`Setting` VALUES (:Kind, :Version)", ":Table", Name));
        // A parameter left unset binds NULL.
        if (Kind)
            Admin.Query().ParamByName("Kind").SetAsString(Kind);
        if (Version)
            Admin.Query().ParamByName("Version").SetAsString(Version);
        Admin.Query().Execute();
    }

    // The IDs of the list that start with Prefix, in list order.
    static QStringList IDs(TDBSchemas &List, const QString &Prefix)
    {
        // The list covers databases of the whole server, so those of other tests are filtered out
        // by Prefix. The order is kept unsorted on purpose: callers compare it with the order
        // ReadSchemas gave.
        QStringList ids;
        for (TDBSchema *schema : List)
            if (schema->ID().startsWith(Prefix))
                ids << schema->ID().mid(Prefix.size());
        return ids;
    }
};

TEST_F(Schema, NamesWithQuotesAndWildcardsAreFoundExactly)
{
    // The unique base keeps runs on one server apart; the suffixes carry the characters under
    // test.
    const QString base = dbtest::UniqueName("s");
    auto c = NewConnection();
    // A look-alike that "_" would match as a wildcard, and a name differing in case.
    Track(base + "xzy");
    c->CreateSchemaUTF(base + "xzy", true);
    // In a LIKE pattern "_" stands for any one character, so a lookup by pattern would take "xzy"
    // for "x_y".
    EXPECT_FALSE(c->SchemaExists(base + "x_y"));
    EXPECT_FALSE(c->SchemaExists(base + "XZY"));

    // "_" and "%" are wildcards, a backtick ends a quoted name and an apostrophe ends a text, so
    // each suffix breaks a different careless way of building the SQL.
    for (const char *suffix : {"x_y", "a`b", "it's", "50%"}) {
        const QString name = base + suffix;
        Track(name);
        EXPECT_FALSE(c->SchemaExists(name)) << suffix;
        c->CreateSchemaUTF(name, true);
        EXPECT_TRUE(c->SchemaExists(name)) << suffix;
        // Creating a database also moves the connection onto it. The client's own record and the
        // server's answer are both compared, since one could change without the other.
        EXPECT_EQ(c->Database(), name);
        c->ExecuteQuery("SELECT DATABASE(), @@character_set_database", QString());
        EXPECT_EQ(c->Query().Fields(0).AsString(), name);
        // Servers report the set as utf8, utf8mb3 or utf8mb4, so the beginning of the name is what
        // counts.
        EXPECT_THAT(c->Query().Fields(1).AsString().toStdString(), ::testing::StartsWith("utf8"));
    }
    // Dropping waits until all four databases exist, so that a drop reaching too far would make a
    // later check or the look-alike's check fail.
    for (const char *suffix : {"x_y", "a`b", "it's", "50%"}) {
        c->DropSchema(base + suffix);
        EXPECT_FALSE(c->SchemaExists(base + suffix)) << suffix;
    }
    EXPECT_TRUE(c->SchemaExists(base + "xzy"));
    // Dropping what is not there does nothing.
    c->DropSchema(base + "x_y");
}

TEST_F(Schema, CreateRefusesADatabaseWithTablesOnlyWhenAsked)
{
    // The messages are compared word for word below, so the language has to be fixed first.
    UseEnglish();
    Exec("CREATE TABLE `t` (`x` int)");
    auto c = NewConnection();
    // With false an existing database is accepted and its tables are listed in BaseTables; with
    // true the same database is an error.
    c->CreateSchemaUTF(DBName, false);
    EXPECT_EQ(c->BaseTables, QStringList{"t"});
    try {
        c->CreateSchemaUTF(DBName, true);
        ADD_FAILURE() << "a database with tables was taken as new";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  "The database \"" + DBName + "\" already exists and holds tables.");
    }

    // Once the database it is on is dropped, the same name is a new database.
    const QString name = dbtest::UniqueName("again");
    Track(name);
    c->CreateSchemaUTF(name, true);
    c->ExecuteQuery("CREATE TABLE `t` (`x` int)", QString());
    // Dropping the database in use leaves the connection closed. The next CreateSchemaUTF has to
    // connect again by itself.
    c->DropSchema(name);
    EXPECT_FALSE(c->Connected());
    c->CreateSchemaUTF(name, true);
    // Table `t` of the dropped database must not show up, either on the server or in what the
    // connection remembers.
    EXPECT_TRUE(c->IsEmpty());
}

TEST_F(Schema, AUserWithoutTheRightGetsTheMessagesOfCreateAndDrop)
{
    UseEnglish();
    const QString user = NewUser("pw");
    // SELECT lets the user open the database but not drop it, so the refusal comes from the
    // missing right and not from an unknown name.
    Exec(QStringLiteral("GRANT SELECT ON `%1`.* TO `%2`@'%'").arg(DBName, user));
    auto u = NewConnection(user, "pw");
    const QString name = dbtest::UniqueName("denied");
    Track(name);
    try {
        u->CreateSchemaUTF(name, false);
        ADD_FAILURE() << "created without the right";
    } catch (const EMyError &error) {
        // Catching EMyError, not the general Exception, also checks the type: an exception of an
        // unrelated type would leave the test body and fail it.
        EXPECT_EQ(error.Message(),
                  "The user has no right to create the database \"" + name + "\".");
    }
    try {
        u->DropSchema(DBName);
        ADD_FAILURE() << "dropped without the right";
    } catch (const EMyError &error) {
        EXPECT_EQ(error.Message(),
                  "The user has no right to delete the database \"" + DBName + "\".");
    }
    // Admin looks, since its view does not depend on the rights of the refused user.
    EXPECT_TRUE(Admin.SchemaExists(DBName));
    // The variable belongs to the session, so it is read on the same connection: a failed drop
    // must leave foreign key checks switched on.
    u->ExecuteQuery("SELECT @@FOREIGN_KEY_CHECKS", QString());
    EXPECT_EQ(u->Query().Fields(0).AsInteger(), 1);
}

TEST_F(Schema, ReadSchemasKeepsWantedKindsWithinBoundsAndSkipsWhatItCannotOpen)
{
    const QString base = dbtest::UniqueName("list") + '_';
    // The rows are out of alphabetical order, so the sorted results below cannot come from the
    // order of creation. A row that is not Visible gets no SELECT right: its name is listed
    // through SHOW DATABASES, but its Setting table cannot be read.
    const struct
    {
        const char *Suffix, *Kind, *Version;
        bool Visible;
    } databases[] = {
        {"e_hidden", "basoran", "3.1.0", false}, {"d_none", "-", nullptr, true},
        {"c_sor", "sorvanto", "2.0", true},      {"b_old", "basoran", "1.9", true},
        {"a_cur", "Basoran", "3.1.0", true},     {"f_unversioned", "basoran", nullptr, true},
    };
    const QString user = NewUser("pw");
    Exec(QStringLiteral("GRANT SHOW DATABASES ON *.* TO `%1`@'%'").arg(user));
    for (const auto &d : databases) {
        MakeSuiteDatabase(base + d.Suffix, d.Kind, d.Version);
        if (d.Visible)
            Admin.ExecuteQuery(QStringLiteral("GRANT SELECT ON `:Table`.* TO `%1`@'%'").arg(user),
                               base + d.Suffix);
    }
    // Both bounds are inclusive and an empty one is open. Min "2.0" drops b_old (1.9), and Max
    // "2.0" keeps c_sor (2.0). Max "3.1" still takes 3.1.0. A NULL version passes every bound
    // here, and a database without a Setting table counts as dbUnknown.
    const struct
    {
        TDBTypes Kinds;
        const char *Min, *Max;
        QStringList Expected;
    } cases[] = {
        {{TDBType::dbBasoran}, "", "", {"a_cur", "b_old", "f_unversioned"}},
        {{TDBType::dbBasoran}, "2.0", "", {"a_cur", "f_unversioned"}},
        {{TDBType::dbBasoran, TDBType::dbSorvanto}, "", "2.0", {"b_old", "c_sor", "f_unversioned"}},
        {{TDBType::dbBasoran}, "3.1", "3.1", {"a_cur", "f_unversioned"}},
        {{TDBType::dbUnknown}, "", "", {"d_none"}},
    };
    auto u = NewConnection(user, "pw");
    for (const auto &c : cases) {
        // A fresh list for each case, so no entries are left from the one before.
        TDBSchemas list;
        u->ReadSchemas(c.Kinds, list, c.Min, c.Max);
        EXPECT_EQ(IDs(list, base), c.Expected) << c.Min << " .. " << c.Max;
    }

    TDBSchemas list;
    u->ReadSchemas({TDBType::dbBasoran}, list, "", "");
    const TDBSchema *cur = list.FindByID(base + "a_cur");
    ASSERT_NE(cur, nullptr);
    // The stored kind is "Basoran" with a capital, so kinds are recognised without regard to case.
    EXPECT_EQ(cur->DBType, TDBType::dbBasoran);
    EXPECT_EQ(cur->Version, "3.1.0");
}
