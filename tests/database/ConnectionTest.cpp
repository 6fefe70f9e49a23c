// Connecting, errors, bound values, names, transactions and scripts against
// the test server.
#include "DBTestServer.h"

#include "core/FormatSettings.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

using dbtest::TServerTest;

namespace {

// The server gives each new session its own number, so equal numbers before and after a Connect
// mean that the link was kept, different ones that it was reopened.
qint64 ConnectionId(TDBConnection &Connection)
{
    Connection.ExecuteQuery(QStringLiteral("SELECT CONNECTION_ID()"), QString());
    return Connection.Query().Fields(0).AsLargeInt();
}

// A port on which nothing listens.
int ClosedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    server.close();
    return port;
}

// The EMyError that Run raises; a failure when it raises none.
template <typename F> EMyError MyErrorOf(F Run)
{
    try {
        Run();
    } catch (const EMyError &error) {
        return error;
    }
    ADD_FAILURE() << "no EMyError";
    return EMyError(-1, QString());
}

} // namespace

class Connection : public TServerTest
{
};

TEST_F(Connection, StaysOnItsDatabaseAndReopensForAnother)
{
    auto c = NewConnection();
    c->Connect(DBName);
    const qint64 first = ConnectionId(*c);
    c->Connect(DBName);
    EXPECT_EQ(ConnectionId(*c), first);

    const QString other = NewDatabase();
    c->Connect(other);
    EXPECT_NE(ConnectionId(*c), first);
    EXPECT_EQ(c->Database(), other);
    EXPECT_EQ(c->Query().SQL(), "SELECT CONNECTION_ID()");
    c->ExecuteQuery("SELECT DATABASE()", QString());
    EXPECT_EQ(c->Query().Fields(0).AsString(), other);

    // "localhost" reaches the port over TCP: the server has no socket where
    // the client library would look for one.
    auto local = NewConnection();
    local->DBLogin.Host = "localhost";
    local->Connect(DBName);
    EXPECT_TRUE(local->Connected());
}

TEST_F(Connection, ReadsKindAndVersionFromSetting)
{
    const struct
    {
        const char *Rows; // values of (DB_Type, DB_Version), or nullptr for no table
        TDBType Kind;
        const char *Version;
    } cases[] = {
        {nullptr, TDBType::dbUnknown, ""},
        {"('basoran', '3.1.0')", TDBType::dbBasoran, "3.1.0"},
        {"('Sorvanto', NULL)", TDBType::dbSorvanto, ""},
        {"('other', '1.0')", TDBType::dbBasoran, "1.0"},
        {"(NULL, '2.0')", TDBType::dbUnknown, "2.0"},
    };
    for (const auto &c : cases) {
        const QString name = NewDatabase();
        // The maker connects while the database is still empty. What Connect reads can therefore
        // be checked only on a second connection, opened once the tables exist.
        auto maker = NewConnection();
        maker->Connect(name);
        maker->ExecuteQuery("CREATE TABLE `Other` (`x` int)", QString());
        if (c.Rows) {
            maker->ExecuteQuery("CREATE TABLE `Setting` (`DB_Type` varchar(32) NULL, "
                                "`DB_Version` varchar(16) NULL)",
                                QString());
            maker->ExecuteQuery(QStringLiteral("INSERT INTO `Setting` VALUES ") + c.Rows,
                                QString());
        }
        auto reader = NewConnection();
        reader->Connect(name);
        // Type and version are read apart: an unknown text falls back to dbBasoran, a NULL type
        // gives dbUnknown and still keeps its version 2.0.
        EXPECT_EQ(reader->DBType, c.Kind) << (c.Rows ? c.Rows : "no Setting");
        EXPECT_EQ(reader->Version, c.Version);
        EXPECT_TRUE(reader->TableExists("OTHER"));
        EXPECT_EQ(reader->TableExists("setting"), c.Rows != nullptr);
        EXPECT_EQ(reader->SchemaDBType(name), c.Kind);
        // Version 3.1.0 gives "name (v.3.1.0)"; an empty version keeps the brackets and gives
        // "name (v.)".
        EXPECT_EQ(reader->Info_DB_Version(), name + " (v." + c.Version + ")");
    }

    auto c = NewConnection();
    c->Connect(DBName);
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_THAT(c->Info_SQL_Version().toStdString(), ::testing::HasSubstr("MariaDB"));
    // A database that does not exist raises, unlike one without Setting, which counts as
    // dbUnknown.
    EXPECT_THROW(c->SchemaDBType(dbtest::UniqueName("missing")), EMyError);
}

TEST_F(Connection, ConnectErrorsGetTranslatedMessages)
{
    // The checks below compare whole sentences, so the language must be fixed before the first
    // error is raised.
    UseEnglish();
    auto c = NewConnection();
    const QString missing = dbtest::UniqueName("missing");
    EMyError error = MyErrorOf([&] { c->Connect(missing); });
    EXPECT_EQ(error.ErrorCode(), 1049);
    EXPECT_EQ(error.Message(), "The database \"" + missing + "\" does not exist on the server.");
    EXPECT_FALSE(c->Connected());

    // The server's own message stays below the translated line.
    const int port = ClosedPort();
    c->DBLogin.Port = port;
    error = MyErrorOf([&] { c->Connect(DBName); });
    EXPECT_EQ(error.ErrorCode(), 2003) << error.Message().toStdString();
    const QStringList lines = error.Message().split("\r\n");
    ASSERT_EQ(lines.size(), 2) << error.Message().toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("Can't connect to the database server 127.0.0.1:%1.").arg(port));
    EXPECT_THAT(lines[1].toStdString(), ::testing::HasSubstr("127.0.0.1"));

    const QString user = NewUser("right password");
    // With the rights granted first, the password is all that differs between the refused login
    // and the accepted one.
    Exec(QStringLiteral("GRANT ALL ON `%1`.* TO `%2`@'%'").arg(DBName, user));
    auto wrong = NewConnection(user, "wrong password");
    error = MyErrorOf([&] { wrong->Connect(DBName); });
    EXPECT_EQ(error.ErrorCode(), 1045);
    EXPECT_EQ(error.Message(), "The server denied access (database \"" + DBName +
                                   "\"): check the user name, the password and the user's rights.");
    EXPECT_FALSE(wrong->Connected());
    auto right = NewConnection(user, "right password");
    right->Connect(DBName);
    EXPECT_TRUE(right->Connected());
}

TEST_F(Connection, AnIncompleteLoginIsNotTried)
{
    UseEnglish();
    // Each row spoils one field of a complete login. A port has to lie from 1 to 65535, so 0, -1
    // and 70000 are all refused.
    const struct
    {
        const char *Host, *User;
        int Port;
    } cases[] = {{"", "root", 3306},
                 {"127.0.0.1", "", 3306},
                 {"127.0.0.1", "root", 0},
                 {"127.0.0.1", "root", 70000},
                 {"127.0.0.1", "root", -1}};
    for (const auto &c : cases) {
        TDBConnection connection;
        connection.DBLogin.Host = c.Host;
        connection.DBLogin.User = c.User;
        connection.DBLogin.Port = c.Port;
        try {
            connection.Connect(DBName);
            ADD_FAILURE() << "connected with " << c.Host << ":" << c.Port << " " << c.User;
        } catch (const EMyError &) {
            // An EMyError would mean that the client library had been asked to connect; the
            // refusal has to come earlier, as a plain Exception.
            ADD_FAILURE() << "tried " << c.Host << ":" << c.Port << " " << c.User;
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().startsWith("The database login is incomplete"))
                << error.Message().toStdString();
        }
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(Connection, BoundValuesRoundTripUnchanged)
{
    Exec("CREATE TABLE `v` (`id` int AUTO_INCREMENT PRIMARY KEY, "
         "`t` text CHARACTER SET utf8mb4, `n` bigint, `b` tinyint, `d` datetime(3), "
         "`f` double, `z` int NULL)");
    // Holds what would break a value pasted into the statement: both quotes, a backslash, a
    // semicolon and marks that look like parameters. The emoji takes four bytes, which is why the
    // column is utf8mb4 while the database defaults to utf8.
    const QString text =
        QStringLiteral("Ёж 😀 'one' \"two\" back\\slash `x` ; DROP TABLE v; -- :Name ? %_");
    TDateTime when = 0, time = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 2, 29, when));
    ASSERT_TRUE(TryEncodeTime(23, 59, 58, 125, time));
    when += time;

    TDBQuery &q = Admin.Query();
    // :Z is never given a value and has to arrive as NULL.
    q.SetSQL("INSERT INTO `v` (`t`, `n`, `b`, `d`, `f`, `z`) VALUES (:T, :N, :B, :D, :F, :Z)");
    q.ParamByName("t").SetAsString(text);
    // 2^40 is 1099511627776; cut to 32 bits it would become 0, so a narrowing on the way in or out
    // would show.
    q.ParamByName("N").SetAsInteger(qint64(1) << 40);
    q.ParamByName("B").SetAsBoolean(true);
    q.ParamByName("D").SetAsDateTime(when);
    q.ParamByName("F").SetValue(1.5);
    EXPECT_EQ(q.RowsAffected(), 0);
    q.Execute();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_FALSE(q.HasData());
    EXPECT_EQ(q.GetLastID(), 1);

    q.SetSQL("SELECT * FROM `v` WHERE `t` = :T AND `t` = :t");
    // :T and :t are one parameter, so a single assignment fills both places.
    q.ParamByName("T").SetAsString(text);
    q.Execute();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("T").AsString(), text);
    EXPECT_EQ(q.FieldByName("n").AsLargeInt(), qint64(1) << 40);
    EXPECT_TRUE(q.FieldByName("b").AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName("d").AsDateTime(), when);
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 1.5);
    EXPECT_TRUE(q.FieldByName("z").IsNull());
    // One row left shows that the DROP TABLE in the text stayed text. Scalar runs on
    // Admin.Query(), the object q refers to, so from here on q holds the COUNT result and no
    // longer the row read above.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM `v`").toInt(), 1);

    EXPECT_THROW(q.ParamByName("Nothing"), Exception);
    EXPECT_THROW(q.FieldByName("Nothing"), Exception);
    // Steps past the single COUNT record; beyond the end a field reads as NULL instead of raising.
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Fields(0).IsNull());
}

TEST_F(Connection, TableNamesAreWrittenAsQuotedNames)
{
    // Puts a back-quote, an apostrophe, a space and the placeholder itself into the name. The
    // back-quote has to be doubled when the name is quoted, and the :Table inside it must not be
    // replaced a second time.
    const QString table = "odd`name'x_y :Table";
    Admin.ExecuteQuery("CREATE TABLE `:Table` (`x` int, `y` varchar(20))", table);
    Admin.ExecuteQuery("INSERT INTO `:Table` (`x`, `y`) VALUES (:X, :Y)", table,
                       {{"X", "7"}, {"Y", ":Table"}});
    // The bare :Table turns into the quoted name, while ':Table' in apostrophes stays text and so
    // finds the bound value of the row with 7.
    EXPECT_TRUE(Admin.ExecuteQuery("SELECT * FROM :Table WHERE `y` = ':Table'", table));
    ASSERT_EQ(Admin.Query().RecordCount(), 1);
    EXPECT_EQ(Admin.Query().FieldByName("x").AsInteger(), 7);

    auto c = NewConnection();
    c->Connect(DBName);
    EXPECT_EQ(c->BaseTables, QStringList{table});
    EXPECT_TRUE(c->TableExists("ODD`NAME'X_Y :TABLE"));
    // In a LIKE pattern the underscore would match the z, so this name tells an exact comparison
    // from a pattern.
    EXPECT_FALSE(c->TableExists("odd`name'xzy :Table"));
}

TEST_F(Connection, ColumnReadersFallBackToTheDefault)
{
    Admin.ExecuteQuery("SELECT 5 AS `Num`, NULL AS `Nothing`, 'True' AS `Flag`, 2.5 AS `Real`, "
                       "'txt' AS `Txt`",
                       QString());
    const TDBQuery &q = Admin.Query();
    // The type of the default picks how the column is read; a NULL and a missing column both give
    // the default back.
    EXPECT_EQ(GetFieldValue(q, "num", 0), 5);
    EXPECT_EQ(GetFieldValue(q, "Nothing", 7), 7);
    EXPECT_EQ(GetFieldValue(q, "Absent", 9), 9);
    EXPECT_TRUE(GetFieldValue(q, "FLAG", false));
    EXPECT_TRUE(GetFieldValue(q, "Absent", true));
    EXPECT_DOUBLE_EQ(GetFieldValue(q, "real", 0.0), 2.5);
    EXPECT_DOUBLE_EQ(GetFieldValue(q, "Nothing", 0.5), 0.5);
    EXPECT_EQ(GetFieldValue(q, "txt", ""), "txt");
    EXPECT_EQ(GetFieldValue(q, "Nothing", "none"), "none");
    EXPECT_EQ(GetFieldValue(q, "Num", QVariant("d")).toInt(), 5);
    EXPECT_EQ(GetFieldValue(q, "Nothing", QVariant("d")).toString(), "d");
}

TEST_F(Connection, TransactorRollsBackWhenItGoesOutOfScope)
{
    Exec("CREATE TABLE `t` (`x` int) ENGINE=InnoDB");
    // Counts over Admin's link, which sees c's rows only once they are committed.
    const auto count = [this] { return Scalar("SELECT COUNT(*) FROM `t`").toInt(); };
    auto c = NewConnection();
    c->Connect(DBName);
    {
        const auto transaction = c->CreateTransaction();
        EXPECT_TRUE(c->InTransaction());
        c->ExecuteQuery("INSERT INTO `t` VALUES (1)", QString());
    }
    // Leaving the scope without Commit undid the insert and ended the transaction.
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(count(), 0);
    {
        const auto transaction = c->CreateTransaction();
        c->ExecuteQuery("INSERT INTO `t` VALUES (2)", QString());
        // After Commit the end of the scope has nothing left to undo, so row 2 stays.
        transaction->Commit();
    }
    EXPECT_EQ(count(), 1);
    {
        const auto transaction = c->CreateTransaction();
        c->ExecuteQuery("INSERT INTO `t` VALUES (3)", QString());
        transaction->Rollback();
        EXPECT_FALSE(c->InTransaction());
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(Connection, ScriptsStopAtTheFirstFailingStatement)
{
    Exec("CREATE TABLE `t` (`x` int) ENGINE=InnoDB");
    const auto values = [this] {
        QStringList found;
        Admin.ExecuteQuery("SELECT `x` FROM `t` ORDER BY `x`", QString());
        for (; !Admin.Query().Eof(); Admin.Query().Next())
            found << Admin.Query().Fields(0).AsString();
        return found.join(',');
    };
    const QStringList script = {"INSERT INTO `t` VALUES (1);", "INSERT INTO `missing` VALUES (2);",
                                "INSERT INTO `t` VALUES (3);"};
    auto c = NewConnection();
    c->Connect(DBName);
    // Run outside a transaction, the script keeps row 1, fails on the missing table with 1146 and
    // never reaches row 3.
    const EMyError error = MyErrorOf([&] { c->Script().ExecuteScript(script); });
    EXPECT_EQ(error.ErrorCode(), 1146);
    EXPECT_EQ(values(), "1");
    // An empty script and a file that cannot be read give false instead of an exception.
    EXPECT_FALSE(c->Script().ExecuteScript(QStringList()));
    EXPECT_FALSE(c->Script().ExecuteScript(QStringLiteral("/nonexistent/script.sql")));

    // In a transaction the rows of the statements before the failing one go.
    try {
        // Joined into one text, the statements are split again and run in a transaction. Had the
        // first insert been kept, the values would read 1,1.
        c->ExecuteScriptText(script.join("\n"));
        ADD_FAILURE() << "the script ran through";
    } catch (const EMyError &) {
        ADD_FAILURE() << "a script in a transaction raises a plain exception";
    } catch (const Exception &plain) {
        EXPECT_EQ(plain.Message(), error.Message());
    }
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(values(), "1");

    // A macro is written as a quoted name, in a text it stays as it is.
    Exec("CREATE TABLE `odd``name` (`x` varchar(20))");
    // The macro name matches whatever its letter case. Bare or in back-quotes, &Target becomes the
    // quoted table name; in apostrophes it stays, so the two rows are 4 and &Target, with &
    // sorting first.
    c->ExecuteScriptText(
        "INSERT INTO &Target VALUES ('4');\nINSERT INTO `&Target` VALUES ('&Target');", "target",
        "odd`name");
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(`x` ORDER BY `x`) FROM `odd``name`").toString(),
              "&Target,4");

    QTemporaryDir folder;
    const QString file = folder.filePath("script.sql");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("INSERT INTO `t` VALUES (5);\r\n");
    out.close();
    c->ExecuteScriptFile(file);
    EXPECT_EQ(values(), "1,5");
    EXPECT_THROW(c->ExecuteScriptFile(folder.filePath("missing.sql")), Exception);
    EXPECT_FALSE(c->InTransaction());
}

TEST_F(Connection, CleanTablesKeepsSettingAndDropTablesLeavesNone)
{
    Exec("CREATE TABLE `Setting` (`DB_Type` varchar(32), `DB_Version` varchar(16))");
    Exec("INSERT INTO `Setting` VALUES ('basoran', '3.0')");
    Exec("CREATE TABLE `Parent` (`id` int PRIMARY KEY) ENGINE=InnoDB");
    // The key makes the order of emptying matter: while the checks are on, Parent cannot be
    // truncated or lose a row that Child refers to.
    Exec("CREATE TABLE `Child` (`p` int, FOREIGN KEY (`p`) REFERENCES `Parent` (`id`)) "
         "ENGINE=InnoDB");
    Exec("INSERT INTO `Parent` VALUES (1)");
    Exec("INSERT INTO `Child` VALUES (1)");

    auto c = NewConnection();
    c->Connect(DBName);
    // Changes the row in Setting, too, which is how the check after CleanTables tells a kept row
    // from the 3.0 inserted above.
    c->SetVersion("3.1.0");
    EXPECT_EQ(c->Version, "3.1.0");
    c->CleanTables();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM `Parent`").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM `Child`").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT `DB_Version` FROM `Setting`").toString(), "3.1.0");
    EXPECT_EQ(Scalar("SELECT @@FOREIGN_KEY_CHECKS").toInt(), 1);

    // A user who may not empty tables: the foreign-key checks of its session
    // come back on although the script stopped half-way.
    const QString user = NewUser("pw");
    // SELECT and INSERT are enough to connect and read, but neither DELETE nor TRUNCATE is allowed
    // with them.
    Exec(QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO `%2`@'%'").arg(DBName, user));
    auto limited = NewConnection(user, "pw");
    limited->Connect(DBName);
    EXPECT_THROW(limited->CleanTables(), EMyError);
    EXPECT_FALSE(limited->InTransaction());
    // The setting belongs to a session, so it has to be asked over limited's own link.
    limited->ExecuteQuery("SELECT @@FOREIGN_KEY_CHECKS", QString());
    EXPECT_EQ(limited->Query().Fields(0).AsInteger(), 1);

    c->DropTables();
    EXPECT_TRUE(c->IsEmpty());
    // A new connection reads the tables from the server, so the result does not rest on what c
    // still remembers.
    auto after = NewConnection();
    after->Connect(DBName);
    EXPECT_TRUE(after->IsEmpty());
}

TEST_F(Connection, TheServerCannotReadTheClientsFiles)
{
    QTemporaryDir folder;
    const QString secret = folder.filePath("secret.txt");
    QFile out(secret);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("secret\n");
    out.close();
    Exec("CREATE TABLE `t` (`line` varchar(100))");
    // File and table both exist, so neither a wrong path nor a missing name can explain the error.
    EXPECT_THROW(Admin.Script().ExecuteScript(
                     QStringList{"LOAD DATA LOCAL INFILE '" + secret + "' INTO TABLE `t`;"}),
                 EMyError);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM `t`").toInt(), 0);
}
