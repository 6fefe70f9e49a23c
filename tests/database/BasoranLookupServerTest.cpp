// Looking media items up in a media database on the test server, with rows
// the tests store themselves; searching files; storing file rows.
#include "DBTestServer.h"
#include "ServerRelay.h"

#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_File.h"
#include "database/Class_Basoran_Search.h"
#include "database/Class_Basoran_Types.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <limits>

using dbtest::TServerTest;

namespace {

// Drives a TBasoranConnection against a schema that the fixture creates anew for each test. Tests
// store rows, keep the keys the stores give back, and then expect lookups by path or name,
// searches and list loads to answer with those keys. Where the stored value itself matters, a
// column is read directly, beside the lookup code. Two things reach beyond a single call: the
// media library's settings, swapped by a guard object for a scope, and a second connection through
// a relay, used to see what happens when the server falls silent.
const QVariant Null = QVariant::fromValue(nullptr);

// The numbers agree with each other: 200 ms at 20 samples a second are 4 samples. The second
// channel has half the level of the first, so exchanged channels would show.
TAudioSamples SomeCurve()
{
    TAudioSamples Curve;
    Curve.SamplesPerSecond = 20;
    Curve.DurationMs = 200;
    Curve.SetCount(4);
    for (int I = 0; I < Curve.Count(); ++I)
        Curve.Samples[size_t(I)].Channel = {qint16(1000 * I), qint16(500 * I)};
    return Curve;
}

// Points the media library at settings that read level curves or not.
class TReadWaveFormSetting
{
public:
    // The previous settings are taken in the initializer, before the call below replaces them.
    explicit TReadWaveFormSetting(bool Read) : FPrevious(MediaSettings())
    {
        FSettings.Mode_MediaLoad.Fade_ReadWaveForm = Read;
        SetMediaSettings(&FSettings);
    }
    // Runs on every way out of the scope, also when a failed ASSERT returns early, so the next
    // test does not inherit these settings.
    ~TReadWaveFormSetting() { SetMediaSettings(FPrevious); }

private:
    // The library is handed this member's address, so the guard has to live as long as media code
    // may read the settings.
    TCommonSettingsMedia FSettings{QStringList()};
    const TCommonSettingsMedia *FPrevious;
};

} // namespace

// Each test works in a schema of its own with a unique name, so keys and row counts depend on
// nothing but what that test stored.
class BasoranLookup : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        UseEnglish();
        Name = dbtest::UniqueName("lookup");
        // The name is tracked before the schema exists, so a creation that fails half-way still
        // leaves a name that is known.
        Track(Name);
        // CreateSchema works with this login, so it has to be set first.
        Basoran.DBLogin = dbtest::RootLogin();
        Basoran.CreateSchema(nullptr, Name);
    }

    // Stores a file row of that folder (the suite's form) and name; answers
    // its key.
    int Store(const QString &Folder, const QString &FileName, const QString &Title = QString(),
              qint64 DurationMs = 180000)
    {
        // Folder and name go in unsplit and unchanged. This lets tests store odd folders such as
        // "D:a\b\" or an empty one, which a full path could not express as plainly.
        TBasoranFile Row;
        Row.Folder = Folder;
        Row.Name = FileName;
        Row.Title = Title;
        Row.DurationMs = DurationMs;
        Basoran.SaveBasoranData(Row);
        return Row.DBID.AsInteger();
    }

    // The curve takes the way a real item takes: into the media item's fade, from there into the
    // row by FromMedia, then into the table.
    int StoreWithCurve(const QString &FileName)
    {
        TMedia Media;
        Media.SetFileName("D:/Curves/" + FileName);
        Media.Fade.AudioSamples = SomeCurve();
        TBasoranFile Row;
        Row.FromMedia(Media);
        Basoran.SaveBasoranData(Row);
        return Row.DBID.AsInteger();
    }

    // Column and schema names cannot be bound as parameters, so they are put into the text. The
    // schema is named in full, which makes the result independent of any current database.
    QVariant Column(const QString &Column, int FileID)
    {
        return Scalar(QString("SELECT `%1` FROM `%2`.`File` WHERE `File_Id` = %3")
                          .arg(Column, Name)
                          .arg(FileID));
    }

    // The names of the files the conditions find, sorted.
    QStringList FindNames(
        std::initializer_list<std::tuple<TBasoranSearchFieldType, TBasoranSearchOperator, QVariant>>
            Conditions)
    {
        // Every condition goes into one list and so into one search; a line break inside a value
        // makes several alternatives of that one condition.
        TBasoranSearchParamList List;
        for (const auto &[Field, Operator, Value] : Conditions)
            List.Add(Field, Operator, Value);
        TBasoranFileList Found;
        Basoran.FindFiles(List, nullptr, Found);
        return Names(Found);
    }

    // Sorted because the tests ask which files were found, not in which order the server gave
    // them.
    static QStringList Names(const TBasoranFileList &List)
    {
        QStringList Result;
        for (const TBasoranFile *Row : List)
            Result << Row->Name.AsString();
        Result.sort();
        return Result;
    }

    TBasoranConnection Basoran;
    QString Name;
};

TEST_F(BasoranLookup, AFoundRowFillsTheItemWithItsJoinedRows)
{
    TBasoranArtist Artist;
    Artist.Name = "Artist";
    Basoran.SaveBasoranData(Artist);
    TBasoranPartition Partition;
    Partition.Name = "Hits";
    Basoran.SaveBasoranData(Partition);
    TBasoranFile Row;
    Row.SetFullFileName("D:/Music/a.mp3");
    Row.Title = "Artist - A";
    Row.Song = "A";
    Row.Year = 1999;
    Row.DurationMs = 183500;
    Row.IntroMs = 1200;
    // The row holds only the keys of artist and partition. The names expected further down can
    // come from nowhere but the joined rows.
    Row.Artist.DBID = Artist.DBID;
    Row.Partition.DBID = Partition.DBID;
    Basoran.SaveBasoranData(Row);
    // The same file name in another folder, which a lookup by full path must pass over.
    Store("D:\\Other\\", "a.mp3", "Elsewhere");

    TMedia Media;
    ASSERT_TRUE(Basoran.FillMedia("D:/Music/a.mp3", Media, true));
    EXPECT_EQ(Media.BasoranID, Row.DBID.AsInteger());
    // The item gets forward slashes back, although the table keeps folders with back-slashes.
    EXPECT_EQ(Media.FileName(), "D:/Music/a.mp3");
    EXPECT_EQ(Media.Title(), "Artist - A");
    EXPECT_EQ(Media.Info.Artist, "Artist");
    EXPECT_EQ(Media.Info.Partition, "Hits");
    EXPECT_EQ(Media.Info.Song, "A");
    // A number in the row, text in the item.
    EXPECT_EQ(Media.Info.Year, "1999");
    EXPECT_EQ(Media.GetDurationMs(), 183500);
    EXPECT_EQ(Media.Fade.ExtraMarks.GetValue(TWaveMarkType::wmIntro), 1200);
    // No fade was set in the row, and the item ends up with the default one.
    EXPECT_EQ(Media.Fade.ID(), "Default");
}

TEST_F(BasoranLookup, ByNameOnlyUnlessOnlyFullPathsMayMatch)
{
    const int Stored = Store("D:\\Music\\", "a.mp3", "Stored");
    const int Bare = Store("", "b.mp3", "No folder");
    // Found is the expected key, with 0 for no match. "a.mp3" with full paths only finds nothing
    // because its row has a folder, while "b.mp3" matches since its row has none. "D:/Music/b.mp3"
    // matches by name alone once other folders are allowed.
    struct TCase
    {
        QString Path;
        bool FullPathOnly;
        int Found;
    } const Cases[] = {
        {"E:/Other/a.mp3", false, Stored},
        {"E:/Other/a.mp3", true, 0},
        {"a.mp3", false, Stored},
        {"a.mp3", true, 0},
        {"b.mp3", true, Bare},
        {"D:/Music/b.mp3", false, Bare},
        {"D:/Music/c.mp3", false, 0},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString() + (Case.FullPathOnly ? " full path only" : ""));
        TMedia Media;
        Media.SetFileName(Case.Path);
        // Set beforehand so that a lookup without a match can be seen to leave the item as it was.
        Media.SetTitle("Untouched");
        EXPECT_EQ(Basoran.FillMedia(Case.Path, Media, Case.FullPathOnly), Case.Found != 0);
        EXPECT_EQ(Media.BasoranID, Case.Found);
        if (Case.Found == 0) {
            EXPECT_EQ(Media.Title(), "Untouched");
            EXPECT_EQ(Media.FileName(), Case.Path);
        }
    }
}

TEST_F(BasoranLookup, NamesAndFoldersWithCharactersSQLTreatsSpecially)
{
    const std::pair<QString, QString> Files[] = {
        {"D:\\Music\\It's\\", "a.mp3"},      {"D:\\Say \"Hi\"\\", "b.mp3"},
        {"D:\\Кино\\", "Песня.mp3"},         {"D:\\Music\\", "O'Brien \"Live\".mp3"},
        {"\\\\server\\share\\x\\", "y.mp3"}, {"D:\\a\\b\\", "%_.mp3"},
    };
    // Decoys a pattern or a lost back-slash would match.
    Store("D:\\Music\\Its\\", "a.mp3");
    Store("D:a\\b\\", "%_.mp3");
    // As a LIKE pattern "%_.mp3" would match this name too: "%" takes the "x" and "_" the "y".
    Store("D:\\a\\b\\", "xy.mp3");
    for (const auto &[Folder, FileName] : Files) {
        const int ID = Store(Folder, FileName);
        // The lookup gets the path in the form media items use. The share folder, for instance,
        // turns into "//server/share/x/" and must still find its row.
        QString Native = Folder + FileName;
        Native.replace('\\', '/');
        SCOPED_TRACE(Native.toStdString());
        TMedia Media;
        ASSERT_TRUE(Basoran.FillMedia(Native, Media, true));
        EXPECT_EQ(Media.BasoranID, ID);
        EXPECT_EQ(Media.FileName(), Native);
    }
}

TEST_F(BasoranLookup, OfSeveralRowsOfTheSameFileOneIsTaken)
{
    const int One = Store("D:\\M\\", "same.mp3", "One");
    const int Two = Store("D:\\M\\", "same.mp3", "Two");
    TMedia Media;
    ASSERT_TRUE(Basoran.FillMedia("D:/M/same.mp3", Media, true));
    // Which of two equal paths wins is left open.
    EXPECT_TRUE(Media.BasoranID == One || Media.BasoranID == Two);
    // Whichever row is taken, title and key must come from the same one.
    EXPECT_EQ(Media.Title(), Media.BasoranID == One ? "One" : "Two");
}

TEST_F(BasoranLookup, LevelCurves)
{
    const int Plain = Store("D:\\Curves\\", "none.mp3");
    const int Curved = StoreWithCurve("curve.mp3");
    ASSERT_FALSE(Column("Wave_Form", Curved).toString().isEmpty());
    {
        // The braces end this guard's life before the second one is made, so the two do not
        // overlap.
        const TReadWaveFormSetting Setting(false);
        TMedia None;
        // The item starts with a curve, which shows that a row without one clears it instead of
        // leaving the old item's curve behind.
        None.Fade.AudioSamples = SomeCurve();
        ASSERT_TRUE(Basoran.FillMedia("D:/Curves/none.mp3", None, true));
        EXPECT_EQ(None.BasoranID, Plain);
        EXPECT_FALSE(None.Fade.HasWaveForm);
        EXPECT_TRUE(None.Fade.AudioSamples.IsEmpty());

        TMedia Linked;
        ASSERT_TRUE(Basoran.FillMedia("D:/Curves/curve.mp3", Linked, true));
        EXPECT_TRUE(Linked.Fade.HasWaveForm);
        // With reading off the item learns that a curve exists and where: a row with key 5 gives
        // "DB=5". The samples stay empty until someone needs them.
        EXPECT_EQ(Linked.Fade.WaveFormLink, QString("DB=%1").arg(Curved));
        EXPECT_TRUE(Linked.Fade.AudioSamples.IsEmpty());
    }
    // With reading on the samples come along, and the link is empty because nothing is left to
    // fetch.
    const TReadWaveFormSetting Setting(true);
    TMedia Loaded;
    ASSERT_TRUE(Basoran.FillMedia("D:/Curves/curve.mp3", Loaded, true));
    EXPECT_TRUE(Loaded.Fade.HasWaveForm);
    EXPECT_EQ(Loaded.Fade.WaveFormLink, "");
    // The text keeps a byte per channel, so the stored curve is what its
    // text gives back.
    TAudioSamples Stored;
    Stored.FromString(SomeCurve().ToString(false));
    EXPECT_EQ(Loaded.Fade.AudioSamples.Samples, Stored.Samples);
    // Two empty curves would be equal as well; this makes the comparison above mean something.
    EXPECT_FALSE(Stored.IsEmpty());
}

TEST_F(BasoranLookup, NoYearAndNoDuration)
{
    TBasoranFile Row;
    Row.SetFullFileName("D:/N/a.mp3");
    Basoran.SaveBasoranData(Row);
    // Makes sure the year is really NULL in the table and not 0, which is the case this test is
    // about.
    ASSERT_TRUE(Column("File_Year", Row.DBID.AsInteger()).isNull());
    TMedia Media;
    // Leftovers of an earlier item. NULL columns have to overwrite them with an empty year and a
    // duration of 0.
    Media.SetDurationMs(5000);
    Media.Info.Year = "1980";
    ASSERT_TRUE(Basoran.FillMedia("D:/N/a.mp3", Media, true));
    EXPECT_EQ(Media.Info.Year, "");
    EXPECT_EQ(Media.GetDurationMs(), 0);
}

TEST_F(BasoranLookup, ADroppedTableRaisesAndChangesNothing)
{
    Store("D:\\M\\", "a.mp3", "Stored");
    // The connection itself stays usable; only the table goes, so the lookup's own query is what
    // fails.
    Basoran.ExecuteQuery("DROP TABLE `File`", QString());
    TMedia Media;
    Media.SetTitle("Mine");
    // The error must reach the caller instead of looking like a file that was not found, which
    // would answer false.
    EXPECT_THROW(Basoran.FillMedia("D:/M/a.mp3", Media, false), EMyError);
    EXPECT_EQ(Media.Title(), "Mine");
    EXPECT_EQ(Media.BasoranID, 0);
}

TEST_F(BasoranLookup, SearchesFindWhatTheyAskFor)
{
    using F = TBasoranSearchFieldType;
    using O = TBasoranSearchOperator;
    // The durations surround one second: 180000 and 180999 lie inside it, 181000 and 179999 just
    // outside.
    Store("D:\\Music\\", "a.mp3", "", 180000);
    Store("D:\\Music\\", "b.mp3", "", 180999);
    Store("D:\\Music\\Old\\", "c.mp3", "", 181000);
    // Its folder lacks the back-slash after the colon. A pattern that took that back-slash as an
    // escape sign would find this row in the search below.
    Store("D:Music\\", "d.mp3", "", 179999);

    EXPECT_EQ(FindNames({{F::prmFilePath, O::opLike, "D:\\Music\\"}}),
              QStringList({"a.mp3", "b.mp3", "c.mp3"}))
        << "a back-slash of the pattern is a back-slash";
    // The text may stand in the middle of the folder; it need not be its beginning.
    EXPECT_EQ(FindNames({{F::prmFilePath, O::opLike, "Music\\Old"}}), QStringList({"c.mp3"}));
    EXPECT_EQ(FindNames({{F::prmFileDuration, O::opEqual, 180000}}),
              QStringList({"a.mp3", "b.mp3"}))
        << "the second that starts at the value";
    EXPECT_EQ(FindNames({{F::prmFileName, O::opEqual, "a.mp3\r\n"}}), QStringList({"a.mp3"}))
        << "one real line of two";
    // Lines are alternatives: a file matches when it equals one of them.
    EXPECT_EQ(FindNames({{F::prmFileName, O::opEqual, "a.mp3\r\nc.mp3"}}),
              QStringList({"a.mp3", "c.mp3"}));
    // The quotes are part of the value looked for. Read as SQL, the condition would hold for all
    // four rows.
    EXPECT_EQ(FindNames({{F::prmFileName, O::opEqual, "x' OR '1'='1"}}), QStringList());
}

TEST_F(BasoranLookup, ReadingOperations)
{
    TBasoranPartition Partition;
    Partition.Name = "Part";
    Basoran.SaveBasoranData(Partition);
    const int Archived = Store("D:\\A\\", "a.mp3");
    TBasoranFile InPartition;
    InPartition.SetFullFileName("D:/P/p.mp3");
    InPartition.Partition.DBID = Partition.DBID;
    Basoran.SaveBasoranData(InPartition);

    int FileID = 0, PartitionID = 0;
    // The file has no partition, which is reported as 0. That differs from the -1 in both results
    // when no file is found.
    Basoran.FindFileID("a.mp3", "D:\\A\\", true, FileID, PartitionID);
    EXPECT_EQ(FileID, Archived);
    EXPECT_EQ(PartitionID, 0);
    Basoran.FindFileID("p.mp3", QString(), true, FileID, PartitionID);
    EXPECT_EQ(FileID, -1);
    EXPECT_EQ(PartitionID, -1);
    // A key no row has gives an empty text and no exception.
    EXPECT_EQ(Basoran.LoadWaveForm(Archived + 100), "");

    TBasoranFileList List;
    // The archive partition is a member of the connection, so this list must not own it. The same
    // holds for the local partition put into the second list.
    TBasoranPartitions Archive(false);
    Archive.Add(&Basoran.ArchivePartition, false, -1);
    // The archive stands for files without a partition, so p.mp3 is left out.
    Basoran.LoadFileList(List, Archive);
    EXPECT_EQ(Names(List), QStringList({"a.mp3"}));
    TBasoranPartitions Parts(false);
    Parts.Add(&Partition, false, -1);
    // The list still holds a.mp3 from the load above. That it then holds p.mp3 alone shows that
    // loading replaces the rows.
    Basoran.LoadFileList(List, Parts);
    EXPECT_EQ(Names(List), QStringList({"p.mp3"}));

    TBasoranFileList Keys;
    Basoran.FindFiles(Partition, true, Keys);
    ASSERT_EQ(Keys.Count(), 1);
    EXPECT_EQ(Keys.Items(0)->DBID, InPartition.DBID);

    TBasoranFile Filled;
    Basoran.FillFile(Archived, Filled);
    EXPECT_EQ(Filled.Name.AsString(), "a.mp3");

    QStringList Paths;
    Basoran.GetTableDataNames(Paths, TBasoranTableType::tblFile, "File_Path");
    // The second row was given as "D:/P/p.mp3": SetFullFileName splits off the folder, which is
    // stored with back-slashes.
    EXPECT_EQ(Paths, QStringList({"D:\\A\\", "D:\\P\\"}));
}

TEST_F(BasoranLookup, StoringFileRows)
{
    // Without strict mode the server would cut an oversized number down to the column's limit with
    // a mere warning, and the next check would prove less.
    ASSERT_TRUE(Scalar("SELECT @@sql_mode").toString().contains("STRICT_TRANS_TABLES"));
    // "No end" is no number of an int(11) column: stored as NULL instead of
    // the whole row being refused.
    const int Endless = Store("D:\\S\\", "endless.mp3", "", std::numeric_limits<qint64>::max());
    EXPECT_TRUE(Column("File_Time", Endless).isNull());

    // A row read and stored unchanged keeps the stored curve; one whose
    // curve was cleared through its fade clears it.
    const int Curved = StoreWithCurve("c.mp3");
    const QString Curve = Column("Wave_Form", Curved).toString();
    TBasoranFile Read;
    Basoran.FillFile(Curved, Read);
    // A row read back carries a link to its curve, not the curve.
    ASSERT_EQ(Read.WaveForm.AsString(), QString("DB=%1").arg(Curved));
    Read.Title = "Changed";
    // Saving has to recognise that link as "unchanged". Written as it stands, the text "DB=..."
    // would replace the curve it points to.
    Basoran.SaveBasoranData(Read);
    EXPECT_EQ(Column("File_Title", Curved).toString(), "Changed");
    EXPECT_EQ(Column("Wave_Form", Curved).toString(), Curve);

    // The fade object is a copy to work on: ToFade fills it from the row, and changes made there
    // count for the row only after FromFade.
    Read.ToFade();
    Read.BasoranFade.Fade.HasWaveForm = false;
    Read.BasoranFade.Fade.WaveFormLink.clear();
    Read.FromFade();
    Basoran.SaveBasoranData(Read);
    EXPECT_TRUE(Column("Wave_Form", Curved).isNull());
}

// The tables are "utf8", three bytes a character: text beyond U+FFFF (an
// emoji) is never stored, so a search for it finds nothing without an error,
// and a store of it is refused naming the field, with nothing written.
TEST_F(BasoranLookup, TextBeyondU_FFFF)
{
    using F = TBasoranSearchFieldType;
    using O = TBasoranSearchOperator;
    const QString Emoji = QStringLiteral("Song \U0001F3B5");
    // This title is what the emoji text would become if the missing character were replaced by
    // "?". An equal search that finds it has lost the difference.
    Store("D:\\M\\", "a.mp3", "Song ?");
    Store("D:\\M\\", "b.mp3", "Other");
    Store("D:\\M\\", "c.mp3", "Zeta");
    // Nothing stored can equal or contain the text, so the two negated operators give all three
    // rows and the two plain ones give none.
    const struct
    {
        O Operator;
        QStringList Found;
    } Cases[] = {
        {O::opLike, {}},
        {O::opEqual, {}},
        {O::opNotLike, {"a.mp3", "b.mp3", "c.mp3"}},
        {O::opNotEqual, {"a.mp3", "b.mp3", "c.mp3"}},
        // Ordered as far as the tables' characters go.
        {O::opGreater, {"c.mp3"}},
        {O::opLess, {"a.mp3", "b.mp3"}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(TBasoranSearchOperatorHelper::ToString(Case.Operator).toStdString());
        EXPECT_EQ(FindNames({{F::prmFileTitle, Case.Operator, Emoji}}), Case.Found);
    }
    // One line of a group search of several.
    EXPECT_EQ(FindNames({{F::prmFileTitle, O::opLike, Emoji + "\r\nOther"}}),
              QStringList({"b.mp3"}));

    // EXTENDED makes the server compute the sum from the rows themselves, so any row added or
    // changed by the refused store would alter it.
    Exec(QString("CHECKSUM TABLE `%1`.`File` EXTENDED").arg(Name));
    const QString Sum = Admin.Query().Fields(1).AsString();
    TBasoranFile Row;
    Row.Folder = "D:\\M\\";
    Row.Name = "d.mp3";
    Row.Title = Emoji;
    try {
        Basoran.SaveBasoranData(Row);
        // This records a failure without throwing, so it does not land in the handler below.
        ADD_FAILURE() << "stored";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(),
                  "The field File_Title holds characters that the database cannot store (beyond "
                  "U+FFFF, such as emoji); nothing was stored.");
    }
    Exec(QString("CHECKSUM TABLE `%1`.`File` EXTENDED").arg(Name));
    EXPECT_EQ(Admin.Query().Fields(1).AsString(), Sum);
    // The refusal costs neither the connection nor leaves a transaction open; the caller can go on
    // at once.
    EXPECT_TRUE(Basoran.Connected());
    EXPECT_FALSE(Basoran.InTransaction());

    // A lookup of a file so named finds nothing.
    int FileID = 0, PartitionID = 0;
    Basoran.FindFileID("\U0001F3B5.mp3", "D:\\M\\", false, FileID, PartitionID);
    EXPECT_EQ(FileID, -1);
}

// A server that stops answering in the middle of the run (stopped with
// SIGSTOP): a lookup ends with the connection's error once the read time-out
// has passed, instead of holding the program.
TEST_F(BasoranLookup, AServerThatStopsAnsweringEndsALookupWithinTheTimeOut)
{
    Store("D:\\M\\", "a.mp3", "Stored");
    dbtest::TServerRelay Server(dbtest::ServerPort());
    // Port 0 counts as a relay that did not start; going on would test nothing.
    ASSERT_NE(Server.Port(), 0);
    TBasoranConnection Link;
    Link.DBLogin = dbtest::RootLogin();
    // This connection alone goes through the relay's port; the fixture's own one keeps the direct
    // way.
    Link.DBLogin.Port = Server.Port();
    Link.DBLogin.ReadTimeout = 1;
    Link.DBLogin.WriteTimeout = 1;
    // All three time-outs are set before Connect, so that they apply to the link it opens.
    Link.SetConnectionTimeout(1);
    Link.Connect(Name);
    int FileID = 0, PartitionID = 0;
    // A first lookup that works shows the link is sound, so the later error can be put down to the
    // stopped server.
    Link.FindFileID("a.mp3", "D:\\M\\", false, FileID, PartitionID);
    ASSERT_GT(FileID, 0);

    Server.Stop();
    QElapsedTimer Clock;
    Clock.start();
    try {
        Link.FindFileID("a.mp3", "D:\\M\\", false, FileID, PartitionID);
        ADD_FAILURE() << "a stopped server answered";
    } catch (const EMyError &Error) {
        // The code must belong to the link failures. An ordinary query error would also be an
        // EMyError, but would say nothing about the time-out.
        EXPECT_TRUE(MariaDB::IsLinkFailure(unsigned(Error.ErrorCode())))
            << Error.ErrorCode() << " " << Error.Message().toStdString();
    }
    // The read's second, and the connect's of the one new link it may try.
    EXPECT_LT(Clock.elapsed(), 10000);
    // A shorter wait would mean that the lookup failed for another reason than the one-second
    // time-out; 100 ms are allowed for the clock's coarseness.
    EXPECT_GE(Clock.elapsed(), 900);
}
