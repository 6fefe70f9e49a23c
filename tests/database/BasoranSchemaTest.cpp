// Creating a media database on the test server: its layout as the server
// reports it, its first rows, the cleanup of a creation that fails midway,
// and the versions a connection accepts.
#include "DBTestServer.h"

#include "database/Class_Basoran_Connection.h"
#include "database/Module_Basoran_DB.h"

#include <gmock/gmock.h>

#include <QMap>

using dbtest::TServerTest;

namespace {

using TTableLines = QMap<QString, QStringList>;

// ---- the layout, written from the description of the media database --------

// "Column type nullable default [auto_increment]"; "-" is no default at all.
QString Key(const QString &Table)
{
    // For Album this gives "Album_Id int(11) NO - auto_increment", with the dash because the
    // server reports no default for such a key.
    return Table + "_Id int(11) NO - auto_increment";
}
QString Opt(const QString &Column, const QString &Type)
{
    // This NULL is a word that the server reports as text. Describe writes a real SQL NULL as a
    // dash, so "the default is NULL" and "there is no default" stay apart.
    return Column + ' ' + Type + " YES NULL";
}
QString Int(const QString &Column)
{
    return Opt(Column, "int(11)");
}
QString Flag(const QString &Column, const QString &Default)
{
    // Default is the text the server prints, such as 1 for the rights of a user and 0 for
    // Partition_Synch.
    return Column + " tinyint(1) NO " + Default;
}

// The columns stand in table order and are not sorted, because the layout test asks for them by
// position. Moving an entry here means a different layout.
TTableLines ExpectedColumns()
{
    TTableLines Tables;
    Tables["Setting"] = {Opt("DB_Type", "varchar(32)"), Opt("DB_Version", "varchar(16)")};
    Tables["Album"] = {Key("Album"), Opt("Album_Name", "varchar(255)"), Int("Artist_Id")};
    Tables["Artist"] = {Key("Artist"), Opt("Artist_Name", "varchar(255)"), Int("Sex_Id"),
                        Int("Country_Id"), Opt("Artist_Comment", "varchar(511)")};
    for (const char *Table : {"Composer", "Country", "Info", "Producer", "TextAuthor"})
        Tables[Table] = {Key(Table), Opt(QString(Table) + "_Name", "varchar(255)")};
    for (const char *Table : {"Sex", "Style", "Type"})
        Tables[Table] = {Key(Table), Opt(QString(Table) + "_Name", "varchar(63)")};
    for (const char *Table : {"Mood", "Rate", "Temp"})
        Tables[Table] = {Key(Table), Opt(QString(Table) + "_Name", "varchar(255)"),
                         QString(Table) + "_Value int(11) NO 0"};
    // The order is that of the table: Fade_InMix comes after Fade_DeviceNumber here, while
    // TBasoranFade::FillFields lists it after Fade_InVolume. The two lists need not agree in
    // order.
    QStringList Fade = {Key("Fade"), Opt("Fade_Name", "varchar(255)")};
    for (const char *Column :
         {"Fade_UseFile", "Fade_Color", "Fade_Volume", "Fade_InStart", "Fade_InLength",
          "Fade_InVolume", "Fade_OutStart", "Fade_OutLength", "Fade_OutVolume", "Fade_OutMix",
          "Fade_StopLength", "Fade_StopVolume", "Fade_StopMix", "Fade_AFSTart", "Fade_AFVolume",
          "Fade_AFLength"})
        Fade << Int(Column);
    Fade << Opt("Fade_AFUse", "tinyint(1)") << Int("Fade_DeviceNumber") << Int("Fade_InMix")
         << Opt("Fade_Personal", "tinyint(1)") << Opt("Fade_NoPlugin", "tinyint(1)")
         << Opt("Fade_TagFade", "tinyint(1)");
    Tables["Fade"] = Fade;
    Tables["File"] = {Key("File"),
                      Opt("File_Name", "varchar(255)"),
                      Opt("File_Path", "varchar(255)"),
                      Int("File_Time"),
                      Int("File_UseTime"),
                      Int("Type_Id"),
                      Opt("File_CD", "varchar(255)"),
                      Int("File_Track"),
                      Int("File_Intro_Time"),
                      Int("File_Outro_Time"),
                      "Fade_Id int(11) YES 1",
                      Int("Partition_Id"),
                      Int("Temp_Id"),
                      Opt("File_Song", "varchar(255)"),
                      Int("Artist_Id"),
                      Int("Album_Id"),
                      Int("File_Year"),
                      Int("Style_Id"),
                      Int("Mood_Id"),
                      Int("Rate_Id"),
                      Int("Info_Id"),
                      Opt("File_Comment", "varchar(511)"),
                      Opt("Text_File", "varchar(255)"),
                      Int("File_Size"),
                      Int("File_Duration"),
                      Opt("File_Channels", "tinyint(4)"),
                      Int("File_Sample_Rate"),
                      Opt("File_Bitrate", "smallint(6)"),
                      Int("Composer_Id"),
                      Int("Text_Author_Id"),
                      Int("Producer_Id"),
                      Opt("File_Title", "varchar(255)"),
                      Opt("Wave_Form", "longtext"),
                      Int("Trim_Start"),
                      Int("Trim_End"),
                      Opt("Time_Create", "datetime"),
                      Opt("Time_Change", "datetime"),
                      Opt("File_Time_Change", "datetime"),
                      Opt("File_Time_Create", "datetime")};
    // Key() does not fit this table, whose key is an unsigned bigint. The quotes in the default of
    // Password belong to what the server reports for an empty text.
    QStringList User = {"User_Id bigint(20) unsigned NO - auto_increment",
                        "User_Name varchar(30) NO -", "Password varchar(41) NO ''",
                        Flag("Admin", "1")};
    for (const char *Column :
         {"Allow_Add_Files", "Allow_Delete_Files", "Allow_Edit_Files", "Allow_Add_Objects",
          "Allow_Delete_Objects", "Allow_Edit_Objects", "Allow_Add_Partitions",
          "Allow_Delete_Partitions", "Allow_Edit_Partitions", "Allow_Settings"})
        User << Flag(Column, "1");
    Tables["User"] = User;
    Tables["Partition"] = {Key("Partition"), Int("Partition_FId"),
                           Opt("Partition_Name", "varchar(255)"),
                           Opt("Partition_Folder", "varchar(255)"), Flag("Partition_Synch", "0")};
    // The key of Ini is the text Name, so it neither counts up nor has a default.
    Tables["Ini"] = {"Name varchar(64) NO -", Opt("Value", "text")};
    return Tables;
}

// "Index unique|multiple column[(prefix)] ..." per table, sorted.
TTableLines ExpectedIndexes()
{
    TTableLines Tables;
    // Setting has no index and must have no entry here, since the layout test compares the table
    // names of both maps as well.
    for (const char *Table :
         {"Album", "Artist", "Composer", "Country", "Info", "Producer", "TextAuthor", "Sex",
          "Style", "Type", "Mood", "Rate", "Temp", "Fade", "File", "Partition"})
        Tables[Table] << QString("PRIMARY unique %1_Id").arg(Table);
    // The 10 is the length of the indexed prefix: just the first ten characters of the name are in
    // the index.
    Tables["Album"] << "AlbumName multiple Album_Name(10)";
    Tables["Artist"] << "ArtistName multiple Artist_Name(10)"
                     << "Fk_Artist_Sex_Id multiple Sex_Id"
                     << "Fk_Artist_Country_Id multiple Country_Id";
    Tables["File"] << "FileName multiple File_Name(10)"
                   << "Filepartition multiple Partition_Id"
                   << "Filetitle multiple File_Title(10)"
                   << "Filetime multiple File_Time"
                   << "Fileintrotime multiple File_Intro_Time"
                   << "Fileoutrotime multiple File_Outro_Time";
    for (const char *Column :
         {"Type_Id", "Fade_Id", "Temp_Id", "Artist_Id", "Album_Id", "Style_Id", "Mood_Id",
          "Rate_Id", "Composer_Id", "Text_Author_Id", "Producer_Id", "Info_Id"})
        Tables["File"] << QString("Fk_File_%1 multiple %1").arg(Column);
    // User_Id appears twice because the table has a second unique index on it besides the primary
    // key.
    Tables["User"] << "PRIMARY unique User_Id"
                   << "User_Id unique User_Id"
                   << "User_X_Name unique User_Name";
    Tables["Ini"] << "PRIMARY unique Name";
    // The query for the indexes has no ORDER BY, so both sides are sorted before they are
    // compared.
    for (QStringList &Lines : Tables)
        Lines.sort();
    return Tables;
}

// "Constraint column -> Table.Column" per table, sorted.
TTableLines ExpectedForeignKeys()
{
    TTableLines Tables;
    Tables["Artist"] << "Fk_Artist_Sex_Id Sex_Id -> Sex.Sex_Id"
                     << "Fk_Artist_Country_Id Country_Id -> Country.Country_Id";
    // Info gives "Fk_File_Info_Id Info_Id -> Info.Info_Id": constraint, column and target all
    // follow from the table name.
    for (const char *Table : {"Info", "Album", "Artist", "Composer", "Fade", "Mood", "Partition",
                              "Rate", "Style", "Temp", "Type"})
        Tables["File"] << QString("Fk_File_%1_Id %1_Id -> %1.%1_Id").arg(Table);
    // These two break the pattern of the loop. Text_Author_Id points to TextAuthor_Id, which has
    // one underscore less, and the constraint on Producer_Id lacks the _Id that the index on the
    // same column has.
    Tables["File"] << "Fk_File_Text_Author_Id Text_Author_Id -> TextAuthor.TextAuthor_Id"
                   << "Fk_File_Producer Producer_Id -> Producer.Producer_Id";
    for (QStringList &Lines : Tables)
        Lines.sort();
    return Tables;
}

// Puts the creation script back however the test ends.
class TScriptGuard
{
public:
    // Create_DB is shared by the whole program, so a damaged script would reach later tests. The
    // guard keeps a copy, and its destructor runs after an exception or a fatal assertion as well.
    TScriptGuard() : FSaved(ModuleBasoranDB().Create_DB) {}
    ~TScriptGuard() { ModuleBasoranDB().Create_DB = FSaved; }

private:
    QStringList FSaved;
};

// A broken statement after the CREATE TABLE of Table.
void BreakScriptAfter(const QString &Table)
{
    QStringList &Script = ModuleBasoranDB().Create_DB;
    // The script is a list of lines, and indexOf compares whole lines, so the opening line has to
    // match exactly.
    const qsizetype Start = Script.indexOf("CREATE TABLE `" + Table + "` (");
    // A failed ASSERT leaves this function but not the calling test, which goes on with an
    // unbroken script and then misses its exception.
    ASSERT_GE(Start, 0);
    qsizetype End = Start;
    // The table ends at the first line that starts with a closing bracket. Nothing else stops the
    // loop, so the definition must have such a line.
    while (!Script[End].startsWith(')'))
        ++End;
    // Placed after the closing line, the statement fails when Table and the tables before it
    // already exist, which gives the cleanup something to remove.
    Script.insert(End + 1, "CREATE TABLE `Broken` (`x` no_such_type);");
}

} // namespace

class BasoranSchema : public TServerTest
{
protected:
    // A connection with the root login that is not yet tied to a database. Admin, which the base
    // class provides, is a separate one and looks at the results from outside.
    std::unique_ptr<TBasoranConnection> NewBasoran()
    {
        auto Connection = std::make_unique<TBasoranConnection>();
        Connection->DBLogin = dbtest::RootLogin();
        return Connection;
    }

    // Lines of a query on information_schema about one database, grouped by
    // the table in the first column; the other columns joined by blanks,
    // SQL NULL written as "-".
    TTableLines Describe(const QString &Database, const QString &Sql)
    {
        // The query has to name the database as :Base and return the table in its first column.
        Admin.Query().SetSQL(Sql);
        Admin.Query().ParamByName("Base").SetAsString(Database);
        Admin.Query().Execute();
        TTableLines Tables;
        for (; !Admin.Query().Eof(); Admin.Query().Next()) {
            QStringList Parts;
            // Column 0 becomes the key of the map, so the text of the line starts at column 1.
            for (int I = 1; I < Admin.Query().FieldCount(); ++I) {
                const TDBField Field = Admin.Query().Fields(I);
                Parts << (Field.IsNull() ? QString("-") : Field.AsString());
            }
            // An empty EXTRA would leave a blank at the end, as in "Sex_Id int(11) YES NULL ",
            // hence the trimming. Several rows of one table are kept in the order they arrive.
            Tables[Admin.Query().Fields(0).AsString()] << Parts.join(' ').trimmed();
        }
        return Tables;
    }

    // The tables of a database, or an empty list when it does not exist.
    QStringList TablesOf(const QString &Database)
    {
        // Just the keys of the map are used, and QMap returns them sorted. The constant 'x' fills
        // the lines.
        return Describe(Database, "SELECT `TABLE_NAME`, 'x' FROM `information_schema`.`TABLES` "
                                  "WHERE `TABLE_SCHEMA` = :Base")
            .keys();
    }

    void ExpectFirstRows(const QString &Database)
    {
        // A new connection reads what the server has stored and not what the creating object
        // remembers.
        auto Check = NewBasoran();
        Check->Connect(Database);
        EXPECT_EQ(Check->DBType, TDBType::dbBasoran);
        EXPECT_EQ(Check->Version, "3.1.0");
        // Gives one text per row with the fields joined by "|". NULL reads as the empty text, so
        // "2|Primary||0" is a partition without a parent.
        auto Rows = [&](const QString &Sql) {
            Check->ExecuteQuery(Sql, QString());
            QStringList Lines;
            for (; !Check->Query().Eof(); Check->Query().Next()) {
                QStringList Parts;
                for (int I = 0; I < Check->Query().FieldCount(); ++I)
                    Parts << Check->Query().Fields(I).AsString();
                Lines << Parts.join('|');
            }
            return Lines;
        };
        EXPECT_EQ(Rows("SELECT * FROM `Setting`"), QStringList{"basoran|3.1.0"});
        EXPECT_EQ(Rows("SELECT `Partition_Id`, `Partition_Name`, `Partition_FId`, "
                       "`Partition_Synch` FROM `Partition`"),
                  QStringList{"2|Primary||0"});
        EXPECT_EQ(Rows("SELECT `Fade_Id`, `Fade_Name`, `Fade_Personal` FROM `Fade`"),
                  QStringList{"2|Default|"});
        // After the key, the name and the empty password come eleven ones: the Admin flag and the
        // ten rights.
        EXPECT_EQ(Rows("SELECT * FROM `User`"), QStringList{"2|Admin||1|1|1|1|1|1|1|1|1|1|1"});
        for (const char *Table : {"File", "Artist", "Album", "Ini", "Mood"})
            EXPECT_TRUE(Rows(QString("SELECT * FROM `%1`").arg(Table)).isEmpty()) << Table;
    }
};

TEST_F(BasoranSchema, ANewDatabaseHasItsFirstRowsAndSpeaksUtf8mb4)
{
    UseEnglish();
    const QString Name = dbtest::UniqueName("bas");
    // The name is given to Track before the creation starts, so the fixture knows it even if
    // CreateSchema raises.
    Track(Name);
    auto Connection = NewBasoran();
    Connection->CreateSchema(nullptr, Name);

    EXPECT_EQ(Connection->Database(), Name);
    EXPECT_EQ(Connection->Version, "3.1.0");
    // The script's "SET NAMES utf8" must not outlive it.
    Connection->ExecuteQuery("SELECT @@character_set_client, @@character_set_results, :Text",
                             QString(), {{"Text", QStringLiteral("Ноты 🎵")}});
    // The note sign takes four bytes in UTF-8, more than the utf8mb3 of the tables can hold. It
    // comes back whole because the session itself speaks utf8mb4 in both directions.
    EXPECT_EQ(Connection->Query().Fields(0).AsString(), "utf8mb4");
    EXPECT_EQ(Connection->Query().Fields(1).AsString(), "utf8mb4");
    EXPECT_EQ(Connection->Query().Fields(2).AsString(), QStringLiteral("Ноты 🎵"));
    Connection->ExecuteQuery("SELECT @@FOREIGN_KEY_CHECKS", QString());
    // Foreign key checks have to be on when the creation is over, or later writes in this session
    // could store links to rows that do not exist.
    EXPECT_EQ(Connection->Query().Fields(0).AsInteger(), 1);
    ExpectFirstRows(Name);

    // The built-in administrator stays new: a second database gets its own.
    const QString Second = dbtest::UniqueName("bas");
    Track(Second);
    Connection->CreateSchema(nullptr, Second);
    // The stored administrator has key 2 in the first database, but that key is not written back
    // into the connection's own row.
    EXPECT_TRUE(Connection->DefaultAdmin.DBID.IsNull());
    ExpectFirstRows(Second);
}

TEST_F(BasoranSchema, TheLayoutMatchesTheSuitesMediaDatabase)
{
    const QString Name = dbtest::UniqueName("layout");
    Track(Name);
    // The creating connection is gone after this statement; what follows is read through Admin.
    NewBasoran()->CreateSchema(nullptr, Name);

    const TTableLines Columns =
        Describe(Name, "SELECT `TABLE_NAME`, `COLUMN_NAME`, `COLUMN_TYPE`, `IS_NULLABLE`, "
                       "`COLUMN_DEFAULT`, `EXTRA` FROM `information_schema`.`COLUMNS` "
                       "WHERE `TABLE_SCHEMA` = :Base ORDER BY `TABLE_NAME`, `ORDINAL_POSITION`");
    const TTableLines Expected = ExpectedColumns();
    // The table names are compared first, because the loop below visits the expected tables alone
    // and would pass over an extra one.
    EXPECT_EQ(Columns.keys(), Expected.keys());
    EXPECT_EQ(Columns.size(), 19);
    for (const QString &Table : Expected.keys())
        EXPECT_EQ(Columns.value(Table), Expected[Table]) << Table.toStdString();

    // SUB_PART is NULL when a whole column is indexed, and CONCAT with a NULL gives NULL, so
    // IFNULL puts an empty text in its place. Album_Name with a prefix of 10 becomes
    // "Album_Name(10)".
    TTableLines Indexes =
        Describe(Name, "SELECT `TABLE_NAME`, `INDEX_NAME`, "
                       "IF(`NON_UNIQUE` = 0, 'unique', 'multiple'), "
                       "CONCAT(`COLUMN_NAME`, IFNULL(CONCAT('(', `SUB_PART`, ')'), '')) "
                       "FROM `information_schema`.`STATISTICS` WHERE `TABLE_SCHEMA` = :Base");
    for (QStringList &Lines : Indexes)
        Lines.sort();
    const TTableLines ExpectedIdx = ExpectedIndexes();
    EXPECT_EQ(Indexes.keys(), ExpectedIdx.keys());
    for (const QString &Table : ExpectedIdx.keys())
        EXPECT_EQ(Indexes.value(Table), ExpectedIdx[Table]) << Table.toStdString();
    // DISTINCT leaves one line per table while its indexes share a type; another kind would show
    // up as a second line.
    const TTableLines Types = Describe(
        Name, "SELECT DISTINCT `TABLE_NAME`, `INDEX_TYPE` FROM `information_schema`.`STATISTICS` "
              "WHERE `TABLE_SCHEMA` = :Base");
    for (const QStringList &Kinds : Types)
        EXPECT_EQ(Kinds, QStringList{"BTREE"});

    // This view lists primary and unique keys too. A filled REFERENCED_TABLE_NAME singles out the
    // foreign ones, and the literal arrow gives the lines the form of the expected ones.
    TTableLines Keys =
        Describe(Name, "SELECT `TABLE_NAME`, `CONSTRAINT_NAME`, `COLUMN_NAME`, '->', "
                       "CONCAT(`REFERENCED_TABLE_NAME`, '.', `REFERENCED_COLUMN_NAME`) "
                       "FROM `information_schema`.`KEY_COLUMN_USAGE` "
                       "WHERE `TABLE_SCHEMA` = :Base AND `REFERENCED_TABLE_NAME` IS NOT NULL");
    for (QStringList &Lines : Keys)
        Lines.sort();
    // The maps can be compared as a whole, since a table without foreign keys is absent from both.
    EXPECT_EQ(Keys, ExpectedForeignKeys());

    // Every table in the 3-byte utf8 of the suite, with the keys the first rows got.
    const TTableLines Charsets =
        Describe(Name, "SELECT `TABLE_NAME`, `TABLE_COLLATION` FROM `information_schema`.`TABLES` "
                       "WHERE `TABLE_SCHEMA` = :Base");
    // Checking the prefix fixes the character set but leaves the collation within it open.
    for (auto It = Charsets.begin(); It != Charsets.end(); ++It)
        EXPECT_THAT(It.value().join(' ').toStdString(), ::testing::StartsWith("utf8mb3_"))
            << It.key().toStdString();
}

TEST_F(BasoranSchema, AFailedCreationLeavesNoDatabaseAndASecondTrySucceeds)
{
    UseEnglish();
    const QString Name = dbtest::UniqueName("fail");
    Track(Name);
    auto Connection = NewBasoran();
    {
        // The guard lives in this inner block, so the script is whole again before the second try.
        TScriptGuard Guard;
        BreakScriptAfter("Fade");
        try {
            Connection->CreateSchema(nullptr, Name);
            FAIL() << "the broken statement ran";
        } catch (const Exception &Error) {
            // The text must name the planted type, so that an unrelated error does not pass for
            // the expected one.
            EXPECT_THAT(Error.Message().toStdString(), ::testing::HasSubstr("no_such_type"));
        }
    }
    // The database did not exist before the call, so the failed creation has to remove it
    // entirely.
    EXPECT_FALSE(Admin.SchemaExists(Name));

    // The connection that failed is used again: nothing left over from the first attempt may stand
    // in its way.
    Connection->CreateSchema(nullptr, Name);
    ExpectFirstRows(Name);
}

TEST_F(BasoranSchema, AFailedCreationInAnEmptyDatabaseDropsOnlyTheTablesItMade)
{
    UseEnglish();
    // The test's own database exists and is empty.
    auto Connection = NewBasoran();
    {
        TScriptGuard Guard;
        // File links to many other tables. The server refuses to drop a table that another one
        // refers to while foreign key checks are on, so this place tests the cleanup harder than
        // an early failure.
        BreakScriptAfter("File");
        EXPECT_THROW(Connection->CreateSchema(nullptr, DBName), Exception);
    }
    // This database was there before the call, so it stays and loses its new tables only.
    EXPECT_TRUE(Admin.SchemaExists(DBName));
    EXPECT_EQ(TablesOf(DBName), QStringList());
    // A failed script has to leave the session in the same state as a successful one.
    Connection->ExecuteQuery("SELECT @@FOREIGN_KEY_CHECKS, @@character_set_client", QString());
    EXPECT_EQ(Connection->Query().Fields(0).AsInteger(), 1);
    EXPECT_EQ(Connection->Query().Fields(1).AsString(), "utf8mb4");

    Connection->CreateSchema(nullptr, DBName);
    ExpectFirstRows(DBName);
}

TEST_F(BasoranSchema, ADatabaseWithTablesIsRefusedAndLeftAlone)
{
    UseEnglish();
    // One table with one row; both have to survive the refusal.
    Exec("CREATE TABLE `Mine` (`x` int)");
    Exec("INSERT INTO `Mine` VALUES (7)");
    auto Connection = NewBasoran();
    try {
        Connection->CreateSchema(nullptr, DBName);
        FAIL() << "a database with tables was filled";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(),
                  "The database \"" + DBName + "\" already exists and holds tables.");
    }
    // The exact list also shows that no table of the script was made before the refusal.
    EXPECT_EQ(TablesOf(DBName), QStringList{"Mine"});
    EXPECT_EQ(Scalar("SELECT `x` FROM `Mine`").toInt(), 7);
}

TEST_F(BasoranSchema, VersionsFromThreeZeroToThreeOneAreAccepted)
{
    UseEnglish();
    const QString Name = dbtest::UniqueName("ver");
    Track(Name);
    auto Creator = NewBasoran();
    Creator->CreateSchema(nullptr, Name);

    // Both ends of the range are accepted, and 2.9.9 and 3.1.1 lie just outside it. Shorter forms
    // such as "3.1" and "3" pass, and so does an empty version.
    const struct
    {
        const char *Version;
        bool Accepted;
    } Cases[] = {{"3.0.0", true}, {"3.0.5", true}, {"3.1.0", true},  {"3.1", true},
                 {"3", true},     {"", true},      {"2.9.9", false}, {"3.1.1", false}};
    for (const auto &Case : Cases) {
        // SetVersion changes the version in the database, and a new Reader fetches it from there.
        // It arrives as written: "3" is not filled up to "3.0.0".
        Creator->SetVersion(Case.Version);
        auto Reader = NewBasoran();
        // Connect does not judge the version. CheckVersion is a separate step, so even a refused
        // database can be opened and its version read.
        Reader->Connect(Name);
        ASSERT_EQ(Reader->Version, Case.Version);
        if (Case.Accepted) {
            EXPECT_NO_THROW(Reader->CheckVersion()) << Case.Version;
            continue;
        }
        try {
            Reader->CheckVersion();
            ADD_FAILURE() << Case.Version << " was accepted";
        } catch (const Exception &Error) {
            // Given two texts at once, arg fills both places in one pass, so a percent sign in the
            // database name is not taken for a place.
            EXPECT_EQ(Error.Message(), QString("The media database \"%1\" has the version %2, "
                                               "which this program cannot read: it reads "
                                               "versions 3.0.0 to 3.1.0.")
                                           .arg(Name, Case.Version));
        }
    }
}
