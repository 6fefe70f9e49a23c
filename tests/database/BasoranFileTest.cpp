// File rows of the media database without a server: reading a joined
// record, the media item a row gives and takes, paths, the level curve that
// a row stores or leaves alone, the state text, and reading the audio file.
#include "RowParameters.h"

#include "core/Class_NullTypes.h"
#include "core/File_Functions.h"
#include "database/Class_Basoran_File.h"
#include "media/Class_Media.h"
#include "tags/TagFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

namespace {

// A valid QVariant for which isNull() is true. It stands for an SQL NULL, both in the records and
// when assigned straight to a row's value.
const QVariant Null = QVariant::fromValue(nullptr);

// The columns of one record of the joined file select, in its order: the
// file's own first (with the spellings the schema gives them), then the
// joined rows, whose link columns repeat the file's.
const QStringList JoinedColumns = {
    "File_Id",          "File_Name",        "File_Path",    "File_Time",
    "File_UseTime",     "Type_Id",          "File_CD",      "File_Track",
    "File_Intro_Time",  "File_Outro_Time",  "Fade_Id",      "Partition_Id",
    "Temp_Id",          "File_Song",        "Artist_Id",    "Album_Id",
    "File_Year",        "Style_Id",         "Mood_Id",      "Rate_Id",
    "Info_Id",          "Text_File",        "File_Size",    "File_Duration",
    "File_Channels",    "File_Sample_Rate", "File_Bitrate", "Composer_Id",
    "Text_Author_Id",   "Producer_Id",      "File_Title",   "Wave_Form",
    "Trim_Start",       "Trim_End",         "Time_Create",  "Time_Change",
    "File_Time_Change", "File_Time_Create", "Fade_Id",      "Fade_Name",
    "Partition_Id",     "Partition_Name",   "Artist_Id",    "Artist_Name",
    "Album_Id",         "Album_Name",       "Style_Id",     "Style_Name",
    "Info_Id",          "Info_Name",        "Composer_Id",  "Composer_Name",
    "TextAuthor_Id",    "TextAuthor_Name",  "Producer_Id",  "Producer_Name"};

// A record of the joined select: the named columns take the values, every
// other column is NULL.
TMemDataSet Joined(const QVariantMap &Values)
{
    // Builds the record by position: the loop appends one value per entry of JoinedColumns, so the
    // record has the column list's length and order whatever the map holds.
    QVariantList Record;
    QSet<QString> Seen;
    for (const QString &Column : JoinedColumns) {
        // The first of two columns of a name is the file's link; the second
        // (the joined row's key) may differ, and must not be read.
        const bool First = !Seen.contains(Column);
        // The name must go in after First has been worked out; earlier, the first Fade_Id would
        // already count as a repeat and read 999 instead of the given link.
        Seen.insert(Column);
        // The repeated names are all link columns. With Fade_Id = 3 in the map, the first Fade_Id
        // column holds 3 and the second 999, so a lookup that took the later column would show at
        // once. TextAuthor_Id is spelled differently from the file's Text_Author_Id, so it is no
        // repeat and takes the map's value or NULL.
        if (!First && Column.endsWith("_Id"))
            Record << 999;
        else
            Record << Values.value(Column, Null);
    }
    TMemDataSet Data(JoinedColumns);
    Data.AddRecord(Record);
    return Data;
}

// The order of entries does not matter, since JoinedColumns sets the positions. Similar columns
// get different numbers, such as 183500 for File_Time and 184000 for File_Duration, so a mix-up
// between them fails a test. Album_Id, Style_Id and some other links are left out on purpose of
// the joined names: those rows have a name but a NULL link.
const QVariantMap FullRecord = {{"File_Id", 12},
                                {"File_Name", "a.mp3"},
                                {"File_Path", "D:\\Music\\"},
                                {"File_Time", 183500},
                                {"File_UseTime", 1},
                                {"File_CD", "CD 7"},
                                {"File_Track", 4},
                                {"File_Intro_Time", 1500},
                                {"File_Outro_Time", 170000},
                                {"Fade_Id", 3},
                                {"Partition_Id", 5},
                                {"File_Song", "Song"},
                                {"Artist_Id", 6},
                                {"File_Year", 1999},
                                {"Text_File", "D:\\Texts\\a.txt"},
                                {"File_Size", 4000000},
                                {"File_Duration", 184000},
                                {"File_Channels", 4},
                                {"File_Sample_Rate", 44100},
                                {"File_Bitrate", 192},
                                {"File_Title", "Artist - Song"},
                                {"Wave_Form", "3,20,AAAA"},
                                {"Trim_Start", 100},
                                {"Trim_End", Null},
                                {"Fade_Name", "Soft"},
                                {"Partition_Name", "Hits"},
                                {"Artist_Name", "Artist"},
                                {"Album_Name", "Album"},
                                {"Style_Name", "Pop"},
                                {"Info_Name", "Info"},
                                {"Composer_Name", "Composer"},
                                {"TextAuthor_Name", "Lyricist"},
                                {"Producer_Name", "Producer"}};

using dbtest::Parameters;

// Used on parameter values, where NULL may arrive either as an invalid QVariant or as a typed
// null.
bool IsNullValue(const QVariant &Value)
{
    // QVariantMap::value() returns an invalid QVariant for a key it lacks, so a column that was
    // left out also passes here. A test that must tell "written as NULL" from "not written" has to
    // look at the names as well.
    return !Value.isValid() || Value.isNull();
}

TAudioSamples SomeCurve()
{
    // The numbers agree with each other: 3 samples at 20 per second last 150 ms. Change them
    // together.
    TAudioSamples Curve;
    Curve.SamplesPerSecond = 20;
    Curve.DurationMs = 150;
    Curve.SetCount(3);
    return Curve;
}

} // namespace

// Follows one record through both steps, columns into the row and then the row into a media item,
// so a failure in the first half usually explains those in the second.
TEST(BasoranFile, ReadsAJoinedRecordAndGivesTheMediaItem)
{
    TBasoranFile Row;
    TMemDataSet Data = Joined(FullRecord);
    Row.ParseDataSet(Data);

    EXPECT_EQ(Row.DBID.AsInteger(), 12);
    EXPECT_EQ(Row.BasoranFade.DBID.AsInteger(), 3) << "the file's link column comes first";
    EXPECT_EQ(Row.Artist.DBID.AsInteger(), 6);
    // FullRecord has no Album_Id, so the file's link is NULL while the repeated column holds 999.
    // A value here would mean the joined key was read.
    EXPECT_TRUE(Row.Album.DBID.IsNull()) << "a NULL link, though the joined key is set";
    EXPECT_TRUE(Row.FixedDuration.AsBoolean());
    EXPECT_EQ(Row.SampleRate.AsInteger(), 44100);
    EXPECT_EQ(Row.Channels.AsInteger(), 4);
    EXPECT_EQ(Row.RealDurationMs.AsInt64(), 184000);
    EXPECT_EQ(Row.TrimEndMs.AsInteger(), 0) << "a NULL trim mark reads as 0";
    EXPECT_TRUE(Row.Year.IsNotNull());
    // The column held "3,20,AAAA"; the row keeps a reference built from its own key, "DB=" and 12,
    // in place of that text.
    EXPECT_EQ(Row.WaveForm.AsString(), "DB=12") << "the curve stays in the database";
    // Parsing also sets the state that later changes are compared with, so a freshly read row
    // counts as unchanged.
    EXPECT_FALSE(Row.IsStateChanged());

    TMedia Media;
    Row.ToMedia(Media);
    EXPECT_EQ(Media.BasoranID, 12);
    EXPECT_EQ(Media.FileName(), "D:/Music/a.mp3");
    // The item's length comes from File_Time, 183500, and not from the real duration of 184000 in
    // File_Duration.
    EXPECT_EQ(Media.GetDurationMs(), 183500);
    EXPECT_TRUE(Media.FixedDuration);
    EXPECT_EQ(Media.CDLabel, "CD 7");
    EXPECT_EQ(Media.Title(), "Artist - Song");
    TMediaInfo Expected;
    // The album name arrives although the album's link is NULL: names are taken from the joined
    // name columns without regard to the key.
    Expected.Album = "Album";
    Expected.Artist = "Artist";
    Expected.Composer = "Composer";
    Expected.Genre = "Pop";
    Expected.Info = "Info";
    Expected.Partition = "Hits";
    Expected.Producer = "Producer";
    Expected.Song = "Song";
    Expected.TextAuthor = "Lyricist";
    Expected.Year = "1999";
    EXPECT_EQ(Media.Info, Expected);
    EXPECT_EQ(Media.TextFileName, "D:\\Texts\\a.txt");
    using W = TWaveMarkType;
    EXPECT_EQ(Media.Fade.ExtraMarks.GetValue(W::wmIntro), 1500);
    EXPECT_EQ(Media.Fade.ExtraMarks.GetValue(W::wmOutro), 170000);
    EXPECT_EQ(Media.Fade.ExtraMarks.GetValue(W::wmTrimStart), 100);
    EXPECT_EQ(Media.Fade.ExtraMarks.GetValue(W::wmTrimEnd), 0);
    EXPECT_EQ(Media.Fade.ID(), "Soft");
    // These three values together describe a curve that exists but is not loaded: the flag is set,
    // the link names the row, and there are no samples.
    EXPECT_TRUE(Media.Fade.HasWaveForm);
    EXPECT_EQ(Media.Fade.WaveFormLink, "DB=12");
    EXPECT_TRUE(Media.Fade.AudioSamples.IsEmpty());
}

TEST(BasoranFile, ARecordOfNullsGivesAnEmptyItem)
{
    // With an empty map every column is NULL except the repeated links, which still hold 999, so
    // this also checks that none of them leaks into the item.
    TBasoranFile Row;
    TMemDataSet Data = Joined({});
    Row.ParseDataSet(Data);
    EXPECT_TRUE(Row.WaveForm.IsNull()) << "a NULL curve leaves the cleared value";
    EXPECT_TRUE(Row.Year.IsNull());

    TMedia Media;
    Row.ToMedia(Media);
    EXPECT_EQ(Media.BasoranID, 0);
    EXPECT_EQ(Media.FileName(), "");
    EXPECT_EQ(Media.GetDurationMs(), 0);
    EXPECT_FALSE(Media.FixedDuration);
    EXPECT_EQ(Media.Info, TMediaInfo());
    // A NULL fade name leaves the item with the fade "Default", not with an empty one.
    EXPECT_EQ(Media.Fade.ID(), "Default");
    EXPECT_FALSE(Media.Fade.HasWaveForm);
    EXPECT_EQ(Media.Fade.WaveFormLink, "");
}

TEST(BasoranFile, FullFileNames)
{
    // Path is the input; Folder and Name are the two stored parts; Full is what the row joins from
    // them; Native is the name the media item gets.
    struct TCase
    {
        QString Path;
        QString Folder;
        QString Name;
        QString Full;
        QString Native;
    } const Cases[] = {
        {"D:/Music/a.mp3", "D:\\Music\\", "a.mp3", "D:\\Music\\a.mp3", "D:/Music/a.mp3"},
        {"D:\\Music\\a.mp3", "D:\\Music\\", "a.mp3", "D:\\Music\\a.mp3", "D:/Music/a.mp3"},
        {"//server/share/a.mp3", "\\\\server\\share\\", "a.mp3", "\\\\server\\share\\a.mp3",
         "//server/share/a.mp3"},
        {"/srv/music/a.mp3", "/srv/music/", "a.mp3", "/srv/music/a.mp3", "/srv/music/a.mp3"},
        {"a.mp3", "", "a.mp3", "a.mp3", "a.mp3"},
        {"D:a.mp3", "D:", "a.mp3", "D:a.mp3", "D:a.mp3"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString());
        TBasoranFile Row;
        // The split comes after the last delimiter, or after the drive colon in "D:a.mp3". Drive
        // and server paths are stored with backslashes even when given with slashes, while a path
        // under a single leading slash keeps its slashes.
        Row.SetFullFileName(Case.Path);
        EXPECT_EQ(Row.Folder.AsString(), Case.Folder);
        EXPECT_EQ(Row.Name.AsString(), Case.Name);
        EXPECT_EQ(Row.FullFileName(), Case.Full);
        TMedia Media;
        Row.ToMedia(Media);
        // The item's name has forward slashes again, so "D:\\Music\\a.mp3" goes in with
        // backslashes and comes out as "D:/Music/a.mp3".
        EXPECT_EQ(Media.FileName(), Case.Native);
    }

    // A stored folder without its delimiter, or with blanks around it.
    TBasoranFile Row;
    // The name stays the same through the loop and the NULL case below; only the folder changes.
    Row.Name = "a.mp3";
    for (const auto &[Folder, Full] : {std::pair<QString, QString>{"D:\\Music", "D:\\Music\\a.mp3"},
                                       {" D:\\Music\\ ", "D:\\Music\\a.mp3"},
                                       {"/srv/music", "/srv/music/a.mp3"}}) {
        // Blanks are trimmed before joining, and a missing delimiter is added in the folder's own
        // style: a backslash after "D:\\Music", a slash after "/srv/music".
        Row.Folder = Folder;
        EXPECT_EQ(Row.FullFileName(), Full);
    }
    Row.Folder = Null;
    EXPECT_EQ(Row.FullFileName(), "a.mp3");
}

// Covers the opposite direction first, item to row, then feeds that row into a new item and
// compares it with the source.
TEST(BasoranFile, AnItemGoesIntoARowAndBack)
{
    TMedia Media;
    Media.BasoranID = 40;
    Media.SetFileName("D:/Music/b.mp3");
    Media.SetDurationMs(200000);
    Media.FixedDuration = true;
    Media.CDLabel = "CD";
    Media.TextFileName = "t.txt";
    Media.SetTitle("Title");
    Media.Info.Album = "Album";
    Media.Info.Artist = "Artist";
    Media.Info.Composer = "Composer";
    Media.Info.Genre = "Rock";
    Media.Info.Info = "Info";
    Media.Info.Producer = "Producer";
    Media.Info.Song = "Song";
    Media.Info.TextAuthor = "Lyricist";
    // The year is text in the item and an integer in the row, so it is converted twice on this
    // round trip.
    Media.Info.Year = "2001";
    Media.Fade.SetID("Hard");
    Media.Fade.ExtraMarks.SetValue(TWaveMarkType::wmIntro, 2000);
    Media.Fade.ExtraMarks.SetValue(TWaveMarkType::wmTrimEnd, 190000);
    Media.Fade.AudioSamples = SomeCurve();

    TBasoranFile Row;
    Row.FromMedia(Media);
    EXPECT_EQ(Row.DBID.AsInteger(), 40);
    EXPECT_EQ(Row.Folder.AsString(), "D:\\Music\\");
    EXPECT_EQ(Row.Name.AsString(), "b.mp3");
    EXPECT_EQ(Row.BasoranFade.Name.AsString(), "Hard");
    EXPECT_EQ(Row.Year.AsInteger(), 2001);
    EXPECT_EQ(Row.WaveForm.AsString(), TAudioSamples(SomeCurve()).ToString(false));
    // The row now holds the curve's text itself instead of a "DB=" reference, which is what makes
    // the curve its own and lets it be written.
    EXPECT_TRUE(Row.HasOwnWaveForm());

    TMedia Back;
    Row.ToMedia(Back);
    EXPECT_EQ(Back.FileName(), Media.FileName());
    EXPECT_EQ(Back.BasoranID, 40);
    EXPECT_EQ(Back.GetDurationMs(), 200000);
    EXPECT_TRUE(Back.FixedDuration);
    EXPECT_EQ(Back.CDLabel, "CD");
    EXPECT_EQ(Back.TextFileName, "t.txt");
    EXPECT_EQ(Back.Title(), "Title");
    // Compares the whole structure. Partition was not set above, so it must also come back empty.
    EXPECT_EQ(Back.Info, Media.Info);
    EXPECT_EQ(Back.Fade.ID(), "Hard");
    EXPECT_EQ(Back.Fade.ExtraMarks.GetValue(TWaveMarkType::wmIntro), 2000);
    EXPECT_EQ(Back.Fade.ExtraMarks.GetValue(TWaveMarkType::wmTrimEnd), 190000);
    // The item had samples and the row had text, so a count of 3 shows that the text was parsed
    // back into samples.
    EXPECT_EQ(Back.Fade.AudioSamples.Count(), 3);
}

TEST(BasoranFile, AnItemWithoutAYearGivesNoYear)
{
    // Empty, non-numeric and blank text all have to end as NULL; a plain conversion to a number
    // would give 0 and store that as a year.
    for (const char *Year : {"", "abc", " "}) {
        TMedia Media;
        Media.SetFileName("/srv/a.mp3");
        Media.Info.Year = Year;
        TBasoranFile Row;
        Row.FromMedia(Media);
        EXPECT_TRUE(Row.Year.IsNull()) << Year;
        EXPECT_TRUE(IsNullValue(Parameters(Row).value("File_Year"))) << Year;

        // The tag of such a row loses its year instead of getting a number.
        Row.TagData.CreateTags("a.mp3");
        // Puts in an old year first; without it the empty result below would prove nothing.
        Row.TagData.SetStrValue(TTagValueType::tvYear, "1980");
        Row.FillTag();
        EXPECT_EQ(Row.TagData.GetStrValue(TTagValueType::tvYear), "") << Year;
    }
}

TEST(BasoranFile, StoredValuesAndNumbersTheColumnsCannotHold)
{
    TBasoranFile Row;
    TMemDataSet Data = Joined(FullRecord);
    Row.ParseDataSet(Data);
    Row.FillFields();
    // The select lists 38 columns of the file's own, and without Wave_Form 37 remain. A column
    // added to the row changes this number.
    EXPECT_EQ(Row.Fields.Count(), 37) << "a row without a curve of its own leaves Wave_Form out";
    EXPECT_FALSE(Row.Fields.Names().contains("Wave_Form"));

    QVariantMap Values = Parameters(Row);
    EXPECT_EQ(Values.value("File_Id").toInt(), 12);
    EXPECT_EQ(Values.value("Fade_Id").toInt(), 3);
    EXPECT_TRUE(IsNullValue(Values.value("Album_Id")));
    EXPECT_EQ(Values.value("File_UseTime").toInt(), 1);
    EXPECT_EQ(Values.value("File_Time").toLongLong(), 183500);
    EXPECT_EQ(Values.value("File_Path").toString(), "D:\\Music\\");
    EXPECT_FALSE(Values.contains("File_Comment"));

    // The largest duration means "no end"; no int(11) holds it.
    Row.DurationMs = std::numeric_limits<qint64>::max();
    // Above 2147483647, the largest signed 32-bit value. The 300 channels and the bitrate of 40000
    // would fit such an integer and still become NULL, so the limit depends on the column.
    Row.RealDurationMs = qint64(5000000000);
    Row.Channels = 300;
    Row.Bitrate = 40000;
    Row.FixedDuration = Null;
    // The map is a snapshot, so it has to be taken again after the row's values change.
    Values = Parameters(Row);
    for (const char *Column : {"File_Time", "File_Duration", "File_Channels", "File_Bitrate"})
        EXPECT_TRUE(IsNullValue(Values.value(Column))) << Column;
    EXPECT_EQ(Values.value("File_UseTime").toInt(), 0) << "no fixed duration is written as 0";
}

TEST(BasoranFile, ACurveGoesOutOnlyWhenTheRowHasOneOfItsOwn)
{
    // Fills the fields anew before looking, because whether Wave_Form is among them is decided at
    // that moment from the row's current curve.
    const auto Writes = [](TBasoranFile &Row) {
        Row.FillFields();
        return Row.Fields.Names().contains("Wave_Form");
    };
    TBasoranFile Read;
    TMemDataSet Data = Joined(FullRecord);
    Read.ParseDataSet(Data);

    // The reference travels through the fade and back unchanged.
    Read.ToFade();
    // Changes something else in the fade, so the checks below show that FromFade() carries the
    // mark over while leaving the curve reference as it was.
    Read.BasoranFade.Fade.ExtraMarks.SetValue(TWaveMarkType::wmIntro, 900);
    Read.FromFade();
    EXPECT_EQ(Read.WaveForm.AsString(), "DB=12");
    EXPECT_EQ(Read.IntroMs.AsInteger(), 900);
    EXPECT_FALSE(Writes(Read));

    // A curve set through the fade goes out, and so does one cleared.
    TBasoranFile Set;
    // The cast selects the Assign overload for the base type. Starting both variants from copies
    // of the same read row keeps one change from affecting the other.
    Set.Assign(static_cast<const TBasicProp &>(Read));
    // Just the samples are set here; the flag and link stay as the copy made them, and the samples
    // alone must be enough to make the curve the row's own.
    Set.BasoranFade.Fade.AudioSamples = SomeCurve();
    Set.FromFade();
    EXPECT_TRUE(Writes(Set));
    EXPECT_FALSE(Parameters(Set).value("Wave_Form").toString().isEmpty());

    TBasoranFile Cleared;
    Cleared.Assign(static_cast<const TBasicProp &>(Read));
    Cleared.BasoranFade.Fade.HasWaveForm = false;
    Cleared.BasoranFade.Fade.WaveFormLink.clear();
    Cleared.FromFade();
    // Needed beside the NULL check below, which would also pass for a missing column. Leaving the
    // column out keeps the stored curve, whereas writing NULL erases it.
    EXPECT_TRUE(Writes(Cleared));
    EXPECT_TRUE(IsNullValue(Parameters(Cleared).value("Wave_Form")));

    // A curve text that does not parse leaves the fade without samples.
    TBasoranFile Broken;
    Broken.WaveForm = "not a curve";
    Broken.ToFade();
    // The flag follows from there being any text, so it stays set when parsing fails, and the
    // failure raises nothing.
    EXPECT_TRUE(Broken.BasoranFade.Fade.HasWaveForm);
    EXPECT_TRUE(Broken.BasoranFade.Fade.AudioSamples.IsEmpty());
}

TEST(BasoranFile, StateText)
{
    TBasoranFile Row;
    // That makes 36 fields joined by 35 commas. The one that is not empty, the 33rd, is the curve,
    // which enters as the length of its text: 0 for NULL here, 4 for "DB=5" below.
    EXPECT_EQ(Row.StateText(), QString(",").repeated(32) + "0,,,") << "NULLs give empty texts";

    Row.Artist.DBID = 1;
    Row.Partition.DBID = 2;
    Row.Name = "a.mp3";
    Row.Folder = "D:\\";
    Row.DurationMs = 1000;
    Row.FixedDuration = true;
    Row.Year = 1999;
    Row.Producer.DBID = 3;
    Row.Title = "T";
    Row.WaveForm = "DB=5";
    Row.FileTimeChange = 45000.5;
    EXPECT_EQ(Row.StateText(), "1,,,,,,,,,2,a.mp3,D:\\,,,1000,,,,,True,,,1999,,,,,,,,3,T,4,," +
                                   TDTime(45000.5).AsString() + ",");
    // Guards the comparison above: if the date gave an empty text, that check would pass without
    // the change time being in the state at all.
    EXPECT_FALSE(TDTime(45000.5).AsString().isEmpty());

    TMemDataSet Data = Joined(FullRecord);
    // The same row is read over the values assigned above, and the comparison state must be
    // replaced with it.
    Row.ParseDataSet(Data);
    EXPECT_FALSE(Row.IsStateChanged());
    Row.Title = "Other";
    EXPECT_TRUE(Row.IsStateChanged());
}

// The stored number is a code and not a count of channels: 1 means stereo and 4 means mono. NULL
// and codes without a caption give an empty text.
TEST(BasoranFile, ChannelCaptions)
{
    TBasoranFile Row;
    EXPECT_EQ(Row.GetChannelsStr(), "");
    const std::pair<int, QString> Cases[] = {
        {1, "Channel_Stereo"}, {4, "Channel_Mono"}, {5, ""}, {0, ""}, {9, ""}};
    for (const auto &[Channels, Caption] : Cases) {
        Row.Channels = Channels;
        EXPECT_EQ(Row.GetChannelsStr(), Caption) << Channels;
    }
}

// Reading a row from its audio file: an Ogg Vorbis file whose comments carry
// a title, an artist and a fade.
class BasoranFileFromAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works on a
        // folder that was not created.
        ASSERT_TRUE(Dir.isValid());
        const QString Wave = Dir.filePath("in.wav");
        testutil::WriteBytes(Wave, tagfiles::WaveFile());
        // The file name says "Band" and "Tune" while the tags say "Tagged Band" and "Tagged Tune",
        // so the tests can tell which source a value came from.
        File = Dir.filePath("Band - Tune.ogg");
        // The fade comment gives seconds with a decimal comma; the row holds milliseconds, so
        // Intro=1,5 becomes 1500 and TrimEnd=0,45 becomes 450.
        tagfiles::Run("oggenc",
                      {"--quiet", "-t", "Tagged Tune", "-a", "Tagged Band", "-c",
                       "FADE=FadeID=Tagged;Intro=1,5;Outro=0,4;TrimStart=0,1;TrimEnd=0,45", "-o",
                       File, Wave});
    }

    // Removes the folder and its files when the fixture is destroyed. Each test has its own
    // fixture object and therefore its own encoded file.
    QTemporaryDir Dir;
    QString File;
};

TEST_F(BasoranFileFromAudio, AMissingFileChangesNothing)
{
    TBasoranFile Row;
    Row.SetFullFileName(Dir.filePath("missing.ogg"));
    Row.Title = "Kept";
    // bfiReload is included because it is the flag that replaces existing values; even so, the
    // title must survive when there is no file to read.
    EXPECT_FALSE(Row.InfoFromFile({TBasoranFileInfoType::bfiInfo, TBasoranFileInfoType::bfiTag,
                                   TBasoranFileInfoType::bfiReload}));
    EXPECT_EQ(Row.Title.AsString(), "Kept");
    EXPECT_TRUE(Row.RealDurationMs.IsNull());
    EXPECT_FALSE(Row.SaveTag());
}

TEST_F(BasoranFileFromAudio, TagsFillEmptyValuesAndReplaceThemOnlyOnReload)
{
    using I = TBasoranFileInfoType;
    TBasoranFile Row;
    Row.SetFullFileName(File);
    Row.Title = "Kept title";
    // Without bfiReload a tag value goes just into an empty one: the title set above stays, and
    // the song, still NULL, is filled.
    ASSERT_TRUE(Row.InfoFromFile({I::bfiInfo, I::bfiTag}));
    EXPECT_EQ(Row.Title.AsString(), "Kept title");
    EXPECT_EQ(Row.Song.AsString(), "Tagged Tune");
    EXPECT_EQ(Row.Artist.Name.AsString(), "Tagged Band");
    // Encoding may shift the length a little, so 30 ms either way of half a second is accepted.
    EXPECT_NEAR(double(Row.RealDurationMs.AsInt64()), 500, 30);
    EXPECT_EQ(Row.SampleRate.AsInteger(), 44100);
    EXPECT_GT(Row.FileSize.AsInteger(), 0);
    EXPECT_FALSE(Row.FileTimeChange.IsNull());
    // FixedDuration was never set on this row, so the playing time takes over the measured length.
    EXPECT_NEAR(double(Row.DurationMs.AsInt64()), 500, 30) << "the duration is not fixed";
    EXPECT_FALSE(Row.HasOwnWaveForm()) << "no curve was read";

    ASSERT_TRUE(Row.InfoFromFile({I::bfiTag, I::bfiReload}));
    // The title is put together from the artist and title tags, not copied from the title tag
    // alone.
    EXPECT_EQ(Row.Title.AsString(), "Tagged Band - Tagged Tune");
}

TEST_F(BasoranFileFromAudio, TheFadeOfTheTagsFillsMarksAndFadeName)
{
    using I = TBasoranFileInfoType;
    TBasoranFile Row;
    Row.SetFullFileName(File);
    // The tag has Outro=0,4, that is 400, so finding 30000 afterwards shows that the row's own
    // mark won.
    Row.OutroMs = 30000;
    Row.Title = "Kept";
    ASSERT_TRUE(Row.InfoFromFile({I::bfiTagFade}));
    EXPECT_EQ(Row.IntroMs.AsInteger(), 1500);
    EXPECT_EQ(Row.OutroMs.AsInteger(), 30000) << "a mark that was set stays";
    EXPECT_EQ(Row.TrimStartMs.AsInteger(), 100);
    EXPECT_EQ(Row.TrimEndMs.AsInteger(), 450);
    EXPECT_EQ(Row.BasoranFade.Name.AsString(), "Tagged");
    EXPECT_TRUE(Row.BasoranFade.Fade.IsPersonal);
    EXPECT_TRUE(Row.BasoranFade.Fade.Simple.UseTagFade);
    EXPECT_EQ(Row.Title.AsString(), "Kept");
    EXPECT_TRUE(Row.RealDurationMs.IsNull()) << "no technical data was asked for";

    // A row that has a fade of its own keeps its name.
    TBasoranFile Named;
    Named.SetFullFileName(File);
    Named.BasoranFade.Name = "Mine";
    ASSERT_TRUE(Named.InfoFromFile({I::bfiTagFade}));
    // Name and marks are decided separately: the fade name is kept, yet the empty intro mark is
    // still filled from the tag.
    EXPECT_EQ(Named.BasoranFade.Name.AsString(), "Mine");
    EXPECT_EQ(Named.IntroMs.AsInteger(), 1500);
}
