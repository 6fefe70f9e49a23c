/*
 * Checks how a media item keeps its data: written to a list file and read back, shown as title,
 * duration and report value, copied and cleared. The storage tests send items through a list's
 * SaveToFile and LoadFromFile, or call Write and Read directly, and compare bytes, lines or
 * fields. One helper fills an item for the round trip, copy and clear tests, and another builds
 * the item that both report tests question. Media settings are state shared by the whole library,
 * so the one test that changes them does so through a guard that resets them when it ends.
 */
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "data/Class_BasicPropList.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using TItems = TBasicPropList<TMedia>;

// 1 March 2024 in days since 30 December 1899.
constexpr TDateTime March1 = 45352;
// Times are fractions of a day, so March1 + 6 * Hour is 45352.25, six in the morning of that day.
constexpr TDateTime Hour = 1.0 / 24;
constexpr TDateTime Second = 1.0 / 86400;

QString Utf8(const char *Text)
{
    return QString::fromUtf8(Text);
}

// An item with every stored key set; its file lies under the folder of the
// list file, so its path is written relative to it.
void FillEveryKey(TMedia &Item, const QString &ListFolder)
{
    Item.SetFileName(ListFolder + "/Media/Morning show.mp3");
    // The tags are made for a file name, so the item's name has to be set first.
    Item.TagData.CreateTags(Item.FileName());
    Item.TextFileName = "D:/Texts/news.txt";
    // This flag and the Selected field below are separate. After a reload only Selected is true
    // again, which is why the round trip expects IsSelected to be false.
    Item.Flag.IsSelected = true;
    Item.Flag.IsFocused = true;
    Item.Flag.IsAutoJingle = true;
    Item.Flag.IsReserve = true;
    Item.Selected = true;
    Item.SetTitle(Utf8("Утро - Morning show"));
    // 180 s and 45.5 s make 225.5 s, read back as 225500 ms. The half second shows that the stored
    // form keeps parts of a second.
    Item.SetDuration(3 * 60 * Second + 45.5 * Second);
    Item.FixedDuration = true;
    Item.CDLabel = "CD 12";
    Item.Origin = TMediaOrigin::foCard;
    Item.Error = "Cut short";
    Item.Mark = TMediaMark::fmStopBreak;
    Item.BasoranID = 4711;
    Item.Info.Album = "Album A";
    Item.Info.Artist = Utf8("Утро");
    Item.Info.Composer = "Composer C";
    Item.Info.Copyright = "(c) Station";
    Item.Info.Genre = "Pop";
    Item.Info.Info = "Live";
    Item.Info.Link = "http://example.org/a";
    Item.Info.Partition = "Morning";
    Item.Info.Producer = "Producer P";
    Item.Info.Song = "Morning show";
    Item.Info.TextAuthor = "Lyricist L";
    Item.Info.Year = "2024";
    Item.CardInfo().AdvertiserID = "ADV1";
    Item.CardInfo().AnnouncerID = "ANN2";
    Item.CardInfo().CustomerID = "CUS3";
    Item.CardInfo().GridTempletID = "GRD4";
    Item.CardInfo().GroupID = "GRP5";
    Item.CardInfo().ManagerID = "MAN6";
    Item.CardInfo().PositionID = "POS7";
    Item.CardInfo().SectionID = "SEC8";
    Item.CardInfo().TariffID = "TAR9";
    Item.LogStartTime = March1 + 6 * Hour;
    Item.LogStopTime = March1 + 6 * Hour + 225 * Second;
    Item.PlayType = TPlayType::ptAdvertise;
    Item.ListTitle = "Ads 06:00";
    Item.ListFileName = "D:/Lists/ads.jpl";
    Item.Fade.IsPersonal = true;
    Item.Fade.Simple.SetValue(TWaveMarkType::wmInLength, 1500);
    Item.Fade.ExtraMarks.SetValue(TWaveMarkType::wmIntro, 12000);
    Item.TagData.SetStrValue(TTagValueType::tvTitle, "Morning show");
    Item.InfoData.InfoType = TInfoType::infoMP3;
    Item.InfoData.Common.BitRate = 128;
    Item.InfoData.Common.SampleRate = 44100;
}

// The list text of one item as a file holds it.
QByteArray WrittenList(TItems &List, const QString &FileName)
{
    // Reading the raw bytes back, not decoded text, lets the callers check the encoding and the
    // line ends as well.
    List.SaveToFile(FileName);
    return testutil::ReadBytes(FileName);
}

} // namespace

TEST(MediaItemText, EveryKeyIsWrittenInItsPlaceAndReadBack)
{
    QTemporaryDir Dir;
    // The item's file lies below the list's own folder, so its path is written as a relative one.
    // The bytes then hold nothing of the temporary folder's changing name and can be compared with
    // a fixed fixture. A key added to the stored form, or moved within it, needs the same change
    // in that fixture.
    const QString ListFile = Dir.filePath("Log/2024_03_01.log");
    QDir().mkpath(Dir.filePath("Log"));
    TItems List;
    auto Item = std::make_unique<TMedia>();
    FillEveryKey(*Item, Dir.filePath("Log"));
    // The list takes over the item here and Item is empty afterwards, so later checks go through
    // the file or the list.
    List.Add(std::move(Item), false, -1);
    const QByteArray Written = WrittenList(List, ListFile);
    EXPECT_EQ(Written, testutil::ReadBytes(testutil::Fixture("media/item-every-key.log")))
        << Written.toStdString();

    // Read back, the item writes the same bytes but for the first
    // "Selected", which only the item's own selection reads back.
    TItems Read;
    ASSERT_TRUE(Read.LoadFromFile(ListFile));
    ASSERT_EQ(Read.Count(), 1);
    const TMedia &Back = *Read.Items(0);
    // The relative path in the file is joined to the list's folder again on loading, which gives
    // the absolute name the item started with.
    EXPECT_EQ(Back.FileName(), Dir.filePath("Log/Media/Morning show.mp3"));
    EXPECT_EQ(Back.TextFileName, "D:/Texts/news.txt");
    EXPECT_TRUE(Back.Selected);
    EXPECT_FALSE(Back.Flag.IsSelected);
    EXPECT_TRUE(Back.Flag.IsFocused && Back.Flag.IsAutoJingle && Back.Flag.IsReserve);
    EXPECT_EQ(Back.Title(), Utf8("Утро - Morning show"));
    EXPECT_EQ(Back.GetDurationMs(), 225500);
    EXPECT_TRUE(Back.FixedDuration);
    EXPECT_EQ(Back.Origin, TMediaOrigin::foCard);
    EXPECT_EQ(Back.Error, "Cut short");
    EXPECT_EQ(Back.Mark, TMediaMark::fmStopBreak);
    EXPECT_EQ(Back.BasoranID, 4711);
    EXPECT_EQ(Back.Info.Genre, "Pop");
    EXPECT_EQ(Back.Info.Artist, Utf8("Утро"));
    EXPECT_EQ(Back.CardInfo().GridTempletID, "GRD4");
    EXPECT_EQ(Back.CardInfo().TariffID, "TAR9");
    // The one stored start time fills both fields on reading, so they must agree. FillEveryKey
    // itself set only LogStartTime.
    EXPECT_EQ(Back.LogStartTime, Back.FileStartTime);
    EXPECT_EQ(Back.GetStartTime(), March1 + 6 * Hour);
    EXPECT_EQ(Back.PlayType, TPlayType::ptAdvertise);
    EXPECT_EQ(Back.ListFileName, "D:/Lists/ads.jpl");
    EXPECT_TRUE(Back.Fade.IsPersonal);
    EXPECT_EQ(Back.Fade.Simple.GetValue(TWaveMarkType::wmInLength), 1500);
    EXPECT_EQ(Back.TagData.GetStrValue(TTagValueType::tvTitle), "Morning show");
    EXPECT_EQ(Back.InfoData.Common.SampleRate, 44100);

    QByteArray Expected = Written;
    // The text removed is 15 bytes long: 13 for the key, the equals sign and the value, and 2 for
    // the line end. indexOf finds the first of the two "Selected" lines, so the second one stays.
    Expected.replace(Expected.indexOf("Selected=True\r\n"), 15, "");
    // The second file goes into the same folder as the first. From another folder the relative
    // path would come out differently and the bytes could not match.
    EXPECT_EQ(WrittenList(Read, Dir.filePath("Log/again.log")), Expected);
}

// A line break inside a title from a tag or the database, or inside a
// descriptive text, would split the item: it is written as one blank.
TEST(MediaItemText, LineBreaksInsideValuesStayInTheirItem)
{
    QTemporaryDir Dir;
    TItems List;
    auto Item = std::make_unique<TMedia>();
    Item->SetFileName(Dir.filePath("a.mp3"));
    // If the break were kept, the rest of the title would be read as a Path key and would replace
    // the file name. The pair of carriage return and line feed counts as one break, so one blank
    // stands between "Night" and "Path".
    Item->SetTitle("Night\r\nPath=D:/forged.mp3");
    Item->Info.Info = "first\r\nsecond";
    // A line feed alone is treated like the pair. Left in, it would put a section heading in the
    // middle of the list.
    Item->CDLabel = "label\n[Files]";
    List.Add(std::move(Item), false, -1);
    auto Next = std::make_unique<TMedia>();
    Next->SetFileName(Dir.filePath("b.mp3"));
    // A second item follows so that the count of 2 and its own path show that nothing from the
    // first item ran over into it.
    List.Add(std::move(Next), false, -1);
    const QString File = Dir.filePath("list.log");
    List.SaveToFile(File);

    TItems Read;
    ASSERT_TRUE(Read.LoadFromFile(File));
    ASSERT_EQ(Read.Count(), 2);
    EXPECT_EQ(Read.Items(0)->Title(), "Night Path=D:/forged.mp3");
    EXPECT_EQ(Read.Items(0)->Info.Info, "first second");
    EXPECT_EQ(Read.Items(0)->CDLabel, "label [Files]");
    EXPECT_EQ(Read.Items(0)->FileName(), Dir.filePath("a.mp3"));
    EXPECT_EQ(Read.Items(1)->FileName(), Dir.filePath("b.mp3"));
}

TEST(MediaItemText, AnsiPlayLogOfAnotherProgramReadsWithPathsAndTitles)
{
    TItems Log;
    const QString File = testutil::Fixture("media/playlog-cp1251.log");
    // The expected names below are Unicode, so they match only if loading converts the Cyrillic
    // text from the file's code page.
    ASSERT_TRUE(Log.LoadFromFile(File));
    ASSERT_EQ(Log.Count(), 3);
    TMedia &Jingle = *Log.Items(0);
    EXPECT_EQ(Jingle.FileName(), Utf8("D:/Media/Утро/01 Заставка.mp3"));
    EXPECT_EQ(Jingle.Title(), Utf8("Утренний эфир"));
    EXPECT_EQ(Jingle.GetDurationMs(), 12500);
    EXPECT_EQ(Jingle.PlayType, TPlayType::ptAdvertise);
    EXPECT_EQ(Jingle.ListTitle, Utf8("Реклама утро"));
    EXPECT_EQ(Jingle.CDLabel, Utf8("Диск №3"));
    // The item's length is 12.5 s but it was logged for 12 s. The log duration comes from the
    // start and stop times, not from the length.
    EXPECT_EQ(TimeUtil().ToMSecInt(Jingle.GetLogDuration()), 12000);

    const TMedia &Song = *Log.Items(1);
    EXPECT_EQ(Song.FileName(), Utf8("D:/Media/Кино/Группа крови.mp3"));
    EXPECT_EQ(Song.GetArtist(), Utf8("Кино"));
    EXPECT_EQ(Song.GetSong(), Utf8("Группа крови"));
    EXPECT_EQ(Song.Info.Genre, Utf8("Рок"));
    EXPECT_EQ(Song.PlayType, TPlayType::ptMusic);

    // Relative paths are taken against the log's own folder.
    const QString Folder = QFileInfo(File).absolutePath();
    const TMedia &News = *Log.Items(2);
    EXPECT_EQ(News.FileName(), Folder + Utf8("/Тексты/Новости.txt"));
    // The path of a folder, given to QFileInfo, has the folder's own name as its last part, so
    // absolutePath answers the parent. This entry of the log therefore climbs one folder up before
    // it goes down to the text.
    EXPECT_EQ(News.TextFileName, QFileInfo(Folder).absolutePath() + Utf8("/Тексты/Погода.txt"));
    EXPECT_EQ(News.Origin, TMediaOrigin::foJingle);
    EXPECT_EQ(News.Mark, TMediaMark::fmCycleStart);
    EXPECT_EQ(News.PlayType, TPlayType::ptFile);
}

TEST(MediaItemText, EdgeCasesOfTheStoredForm)
{
    QTemporaryDir Dir;
    TMedia Item;
    // This item is in no list, so it has to be told its list file directly. Write and Read both
    // take that file's folder as the base of relative paths, and Back below gets the same name for
    // that reason.
    Item.DataFile.SetFileName(Dir.filePath("list.log"));
    Item.SetFileName(Dir.filePath("gone.mp3"));
    Item.SetFileNotExists();
    QStringList Lines;
    Item.Write(Lines, false);
    // A file play type writes no play type; a missing file its error text.
    EXPECT_FALSE(Lines.join('\n').contains("PlayListType"));
    EXPECT_TRUE(Lines.contains("Error=" + Hooks::GetVar("Error.FileNotFound")));
    // A path under the list file's folder is written relative to it.
    EXPECT_EQ(Lines.first(), "Path=gone.mp3");

    TMedia Back;
    Back.DataFile.SetFileName(Dir.filePath("list.log"));
    // The key is the part before the first equals sign and the value is all that follows it,
    // further equals signs included: "Path=a=b.mp3" gives "Path" and "a=b.mp3".
    for (const QString &Line : Lines)
        Back.Read(Line.section('=', 0, 0), Line.section('=', 1));
    EXPECT_EQ(Back.PlayType, TPlayType::ptFile);
    EXPECT_EQ(Back.Error, Hooks::GetVar("Error.FileNotFound"));
    // Only the error text is stored, not the state behind it. An item read back shows the message
    // but is not marked dead.
    EXPECT_FALSE(Back.Flag.IsDead);
    EXPECT_EQ(Back.FileName(), Dir.filePath("gone.mp3"));

    TMedia Typed;
    // A key with an empty value is not the same as a missing key. Back had no play type line and
    // kept the default ptFile, while an empty value here sets ptNone.
    EXPECT_TRUE(Typed.Read("PlayListType", ""));
    EXPECT_EQ(Typed.PlayType, TPlayType::ptNone);
    // The stored date is day, month, year, so this is 1 March. One key sets the logged start and
    // the file's start together.
    EXPECT_TRUE(Typed.Read("StartTime", "01.03.2024 10:00:00"));
    EXPECT_EQ(Typed.LogStartTime, March1 + 10 * Hour);
    EXPECT_EQ(Typed.FileStartTime, March1 + 10 * Hour);
    EXPECT_EQ(Typed.GetStartTime(), March1 + 10 * Hour);
    // An empty path is no path: the item keeps what it has.
    EXPECT_FALSE(Typed.Read("Path", ""));
    EXPECT_TRUE(Typed.FileName().isEmpty());
    // Keys compare ignoring case.
    EXPECT_TRUE(Typed.Read("cdlabel", "x"));
    EXPECT_EQ(Typed.CDLabel, "x");
}

TEST(MediaItemText, BadValuesGiveTheirDefaultsAndNothingRaises)
{
    // The values are near misses as well as nonsense: "12ab" must give 0 and not 12, and
    // "32.13.2024" has neither a valid day nor a valid month. A bad value resets the field instead
    // of keeping what was there.
    const struct
    {
        const char *Key, *Value;
    } Cases[] = {{"Time", "soon"},        {"StartTime", "yesterday"}, {"StopTime", "32.13.2024"},
                 {"BasoranID", "12ab"},   {"Origin", "Radio"},        {"Mode", "Pause"},
                 {"PlayListType", "Adv"}, {"UseTime", "yes"},         {"Time", "[x] 1"}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Key);
        TMedia Item;
        // The fields start from values other than their defaults. If Read only skipped a bad
        // value, the old one would remain and the check below would fail.
        Item.SetDuration(Second);
        Item.LogStartTime = Item.LogStopTime = March1;
        Item.BasoranID = 5;
        Item.Origin = TMediaOrigin::foAddOn;
        Item.Mark = TMediaMark::fmLock;
        Item.PlayType = TPlayType::ptMusic;
        Item.FixedDuration = true;
        // Read answers true because it knows the key, even though the value is useless. The
        // unknown key and the empty key after the loop answer false.
        EXPECT_NO_THROW(EXPECT_TRUE(Item.Read(Case.Key, Case.Value)));
        const QString Key = Case.Key;
        // "Time" occurs twice in the table and is checked here both times. The last branch is left
        // for "UseTime", where "yes" does not count as true.
        if (Key == "Time")
            EXPECT_EQ(Item.Duration(), 0);
        else if (Key == "StartTime")
            EXPECT_EQ(Item.LogStartTime, 0);
        else if (Key == "StopTime")
            EXPECT_EQ(Item.LogStopTime, 0);
        else if (Key == "BasoranID")
            EXPECT_EQ(Item.BasoranID, 0);
        else if (Key == "Origin")
            EXPECT_EQ(Item.Origin, TMediaOrigin::foNone);
        else if (Key == "Mode")
            EXPECT_EQ(Item.Mark, TMediaMark::fmNone);
        else if (Key == "PlayListType")
            EXPECT_EQ(Item.PlayType, TPlayType::ptNone);
        else
            EXPECT_FALSE(Item.FixedDuration);
    }
    TMedia Item;
    EXPECT_FALSE(Item.Read("NoSuchKey", "1"));
    EXPECT_FALSE(Item.Read("", ""));
}

TEST(MediaItemText, StoredNamesOfOriginsAndMarks)
{
    // The place in this array is the number of the enum value, so the names must stay in the order
    // of the enum. The same holds for the marks below.
    const char *Origins[] = {"", "Card", "Jingle", "AddOn"};
    for (int I = 0; I < 4; ++I) {
        TMediaOrigin Origin = TMediaOrigin(I);
        EXPECT_EQ(TMediaOriginHelper::ToString(Origin), Origins[I]);
        TMediaOrigin Back = TMediaOrigin::foAddOn;
        // Origins are read in capitals here and marks in small letters below, which shows that the
        // case of a stored name does not matter.
        EXPECT_EQ(TMediaOriginHelper::FromString(Back, QString(Origins[I]).toUpper()), Origin);
    }
    const char *Marks[] = {"", "Cycle", "CycleStart", "CycleStop", "Stop", "Break", "Lock"};
    for (int I = 0; I < 7; ++I) {
        TMediaMark Mark = TMediaMark(I);
        EXPECT_EQ(TMediaMarkHelper::ToString(Mark), Marks[I]);
        TMediaMark Back = TMediaMark::fmLock;
        EXPECT_EQ(TMediaMarkHelper::FromString(Back, QString(Marks[I]).toLower()), Mark);
        // fmNone answers -1, and the other marks answer their own number.
        EXPECT_EQ(TMediaMarkHelper::ImageIndex(Mark), I == 0 ? -1 : I);
    }
    // 4 is one past the last origin. ToString must throw for it, and the failure line is reached
    // only if it returns instead.
    try {
        TMediaOriginHelper::ToString(TMediaOrigin(4));
        ADD_FAILURE() << "no error";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "No ToString for TMediaOrigin = 4");
    }
    try {
        TMediaMarkHelper::ToString(TMediaMark(7));
        ADD_FAILURE() << "no error";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "No ToString for TMediaMark = 7");
    }
}

TEST(MediaItemTitles, TitlesSplitAndFallBack)
{
    // A dash with blanks around it wins over a bare one, so "A-B - C" splits into "A-B" and "C". A
    // bare dash splits only when there is no such separator. Blanks around the parts are cut off,
    // and a title without a dash is all song.
    const struct
    {
        const char *Title, *Artist, *Song;
    } Splits[] = {{"A-B - C", "A-B", "C"},
                  {"Artist-Song", "Artist", "Song"},
                  {" Left  -  Right ", "Left", "Right"},
                  {"No dash", "", "No dash"},
                  {"", "", ""}};
    for (const auto &Case : Splits) {
        // The outputs start filled so that the empty results are known to have been written and
        // not just left alone.
        QString Artist = "x", Song = "y";
        TMedia::SplitArtistSong(Case.Title, Artist, Song);
        EXPECT_EQ(Artist, Case.Artist) << Case.Title;
        EXPECT_EQ(Song, Case.Song) << Case.Title;
    }

    TMedia Item;
    Item.SetFileName("/music/Band - Track.mp3");
    // The fallback is built once and kept, also when the fields change.
    EXPECT_EQ(Item.Title(), "Band - Track");
    Item.Info.Artist = "Other";
    EXPECT_EQ(Item.Title(), "Band - Track");
    // A field in Info comes before the title. Info.Song is still empty at this point, so GetSong
    // takes "Track" from the title built out of the file name.
    EXPECT_EQ(Item.GetArtist(), "Other");
    EXPECT_EQ(Item.GetSong(), "Track");
    Item.Info.Song = "Song";
    Item.UpdateTitle(true);
    EXPECT_EQ(Item.Title(), "Other - Song");
    // With the artist gone from Info, UpdateTitle(true) still gives "Other - Song". Only
    // UpdateTitle(false) drops the old artist and leaves "Song".
    Item.Info.Artist.clear();
    Item.UpdateTitle(true);
    EXPECT_EQ(Item.Title(), "Other - Song");
    Item.UpdateTitle(false);
    EXPECT_EQ(Item.Title(), "Song");

    TMedia Text;
    Text.TextFileName = "/texts/Weather.txt";
    EXPECT_EQ(Text.Title(), "Weather");
}

TEST(MediaItemDurations, MixLogAndDeltaDurations)
{
    TMedia Item;
    Item.SetDurationMs(200000);
    Item.Fade.IsPersonal = true;
    Item.Fade.Simple.SetValue(TWaveMarkType::wmOutMix, 5000);
    // This call fills the cache. Setting the mark to 0 afterwards has no effect on the answer
    // until SetDurationMs is called, so code that changes a fade on its own has to clear the mix
    // duration itself, as is done for Plain below.
    const TDateTime Mix = Item.GetMixDuration();
    EXPECT_EQ(Item.GetMixDurationMs(), Item.Fade.GetMixDurationMs(200000));
    // Cached until the duration changes.
    Item.Fade.Simple.SetValue(TWaveMarkType::wmOutMix, 0);
    EXPECT_EQ(Item.GetMixDuration(), Mix);
    Item.SetDurationMs(100000);
    EXPECT_EQ(Item.GetMixDurationMs(), Item.Fade.GetMixDurationMs(100000));

    // The totals are the single durations times the number of spots: 100 s played three times is
    // 300 s.
    Item.SpotsCount = 3;
    EXPECT_EQ(Item.GetDurationTotal(), 3 * Item.Duration());
    EXPECT_EQ(Item.GetMixDurationTotal(), 3 * Item.GetMixDuration());

    // Below one millisecond the delta is none.
    TMedia Plain;
    Plain.SetDurationMs(1000);
    Plain.Fade.IsPersonal = true;
    Plain.Fade.Simple = TSimpleFade();
    Plain.ClearMixDuration();
    EXPECT_EQ(Plain.GetDurationDelta(), 0);

    TMedia Logged;
    // An answer of 0 is not stored. The same item gives 90 s below, once its times are set.
    EXPECT_EQ(Logged.GetLogDuration(), 0);
    Logged.LogStartTime = March1 + 10 * Hour;
    Logged.LogStopTime = Logged.LogStartTime + 90 * Second;
    // A second is 1/86400 of a day, which a double cannot hold exactly, so the spans are compared
    // as whole milliseconds.
    EXPECT_EQ(TimeUtil().ToMSecInt(Logged.GetLogDuration()), 90000);
    // Stored once computed.
    Logged.LogStopTime = 0;
    EXPECT_EQ(TimeUtil().ToMSecInt(Logged.GetLogDuration()), 90000);

    TMedia Placed;
    Placed.FileStartTime = 10 * Second;
    Placed.SetDurationMs(5000);
    EXPECT_EQ(Placed.CalcFileStopTime(), 15 * Second);
    // Once this time is set it is the one CalcFileStartTime answers: 2 s, although FileStartTime
    // is still 10 s.
    Placed.FileInternalStartTime = 2 * Second;
    EXPECT_EQ(Placed.CalcFileStartTime(), 2 * Second);
}

namespace {
// Points the media library at a settings object for one test.
class TScopedMediaSettings
{
public:
    // The library is handed the address of the settings, so they must be declared before the
    // guard. They are then destroyed after it, when the library no longer points at them.
    explicit TScopedMediaSettings(const TCommonSettingsMedia &Settings)
    {
        SetMediaSettings(&Settings);
    }
    // This leaves no settings at all and does not bring back earlier ones, so two guards must not
    // be nested.
    ~TScopedMediaSettings() { SetMediaSettings(nullptr); }
};
} // namespace

TEST(MediaItemDurations, DurationFromABracketedFileNameWhenTheOptionIsOn)
{
    // The numbers in brackets are read from the right as seconds, minutes and hours. [3.45] is 3 *
    // 60 + 45 = 225 s and [1.02.03] is 3600 + 120 + 3 = 3723 s. A single number, or a time without
    // brackets, gives 0.
    EXPECT_EQ(TimeUtil().ToMSecInt(TMedia::DurationFromFileName("/a/Jingle [3.45].mp3")), 225000);
    EXPECT_EQ(TimeUtil().ToMSecInt(TMedia::DurationFromFileName("/a/Spot [1.02.03].mp3")), 3723000);
    EXPECT_EQ(TMedia::DurationFromFileName("/a/Jingle [3].mp3"), 0);
    EXPECT_EQ(TMedia::DurationFromFileName("/a/Jingle 3.45.mp3"), 0);

    QTemporaryDir Dir;
    const QString File = Dir.filePath("Jingle [3.45].mp3");
    // The content is no audio, so the file can supply no duration. A value other than 0 can only
    // have come from the name.
    testutil::WriteBytes(File, "not audio");
    TMedia Item;
    Item.SetFileName(File);
    // Off: the file itself is asked, and it knows no duration.
    Item.UpdateDuration(true);
    EXPECT_EQ(Item.Duration(), 0);

    TCommonSettingsMedia Settings{QStringList()};
    Settings.Mode_MediaPlay.Info_FileNameTime = true;
    TScopedMediaSettings Scoped(Settings);
    Item.UpdateDuration(true);
    EXPECT_EQ(Item.GetDurationMs(), 225000);
    // A fixed duration is never read again.
    Item.SetDurationMs(1000);
    Item.FixedDuration = true;
    // The option is still on and the name still says 225 s, yet the item keeps its 1000 ms because
    // the duration is fixed.
    Item.UpdateDuration(true);
    EXPECT_EQ(Item.GetDurationMs(), 1000);
}

TEST(MediaItemCopies, AssignCopiesTheItemAndMovesATextFile)
{
    TMedia Source;
    FillEveryKey(Source, "/station/logs");
    // These four fields are not set by FillEveryKey. Two of them are copied, while the sort index
    // and the wish for full paths stay behind, as the checks at the end of this part show.
    Source.SortIndex = 9;
    Source.SetWriteFullPath(true);
    Source.ListStartTime = March1;
    Source.SpotsCount = 4;
    TMedia Copy;
    Copy.Assign(Source);
    EXPECT_EQ(Copy.FileName(), Source.FileName());
    EXPECT_EQ(Copy.Title(), Source.Title());
    EXPECT_EQ(Copy.Info, Source.Info);
    EXPECT_EQ(Copy.CardInfo(), Source.CardInfo());
    EXPECT_EQ(Copy.Flag, Source.Flag);
    EXPECT_EQ(Copy.ListStartTime, March1);
    EXPECT_EQ(Copy.SpotsCount, 4);
    EXPECT_EQ(Copy.Fade.Simple, Source.Fade.Simple);
    EXPECT_EQ(Copy.TagData.GetStrValue(TTagValueType::tvTitle), "Morning show");
    EXPECT_EQ(Copy.SortIndex, 0);
    EXPECT_FALSE(Copy.WriteFullPath());

    TMedia Text;
    // The text file is set as the item's main file. Assign moves it to TextFileName in the copy
    // and leaves the copy without a main file.
    Text.SetFileName("/texts/news.txt");
    TMedia Announced;
    Announced.Assign(Text);
    EXPECT_TRUE(Announced.FileName().isEmpty());
    EXPECT_EQ(Announced.TextFileName, "/texts/news.txt");
}

namespace {
// A music item of two spots, logged from 10:00:00 to 10:03:40 on 1 March 2024
// in a playlist that started at 09:00.
std::unique_ptr<TMedia> ReportItem()
{
    auto Item = std::make_unique<TMedia>();
    Item->SetFileName("/music/Band/Band - Song.mp3");
    Item->TagData.CreateTags(Item->FileName());
    // The tag's title differs from the one the file name gives, so the report rows "Title" and
    // "Tag.Title" cannot be mixed up unnoticed.
    Item->TagData.SetStrValue(TTagValueType::tvTitle, "Tag title");
    Item->TextFileName = "/texts/intro.txt";
    Item->PlayType = TPlayType::ptMusic;
    Item->SetDurationMs(225000);
    Item->SpotsCount = 2;
    Item->Fade.IsPersonal = true;
    Item->Fade.Simple.SetValue(TWaveMarkType::wmOutMix, 5000);
    Item->ListStartTime = March1 + 9 * Hour;
    Item->LogStartTime = March1 + 10 * Hour;
    // The item is logged for 220 s but is 225 s long. With two spots the totals are 00:07:20 for
    // the log and 00:07:30 for the length, so a row that used the wrong source would show.
    Item->LogStopTime = March1 + 10 * Hour + 220 * Second;
    Item->FileStartTime = Item->LogStartTime;
    Item->FileStopTime = Item->LogStopTime;
    Item->CDLabel = "CD 7";
    Item->Origin = TMediaOrigin::foJingle;
    Item->Mark = TMediaMark::fmCycleStop;
    Item->Error = "Too loud";
    Item->Info.Genre = "Jazz";
    Item->Info.Album = "Blue";
    Item->InfoData.Common.BitRate = 192;
    return Item;
}
} // namespace

TEST(MediaItemReports, EveryNameAnswersWithAndWithoutPrefix)
{
    auto Item = ReportItem();
    const TDateTime Mix = Item->GetMixDuration();
    const QString MixText = TimeUtil().ToStrShowHMS(2 * Mix);
    // A mix duration that is not above 0 gives an empty text. The row for its total would then
    // compare blank with blank and prove nothing.
    ASSERT_FALSE(MixText.isEmpty());
    // Dates show in the user's format.
    const QString Day = TimeUtil().ToStrDate(March1);
    // Names ending in Time give only the part of the day, those ending in Date the whole days, and
    // DateTime the sum. Enum values are answered as numbers: 2 for ptMusic and for foJingle, 3 for
    // fmCycleStop.
    const struct
    {
        const char *Name;
        QVariant Value;
    } Cases[] = {
        {"FilePath", "/music/Band/Band - Song.mp3"},
        {"FileName", "Band - Song.mp3"},
        {"FileNameNoExt", "Band - Song"},
        {"FileExt", ".mp3"},
        {"FileFolder", "/music/Band/"},
        {"TextFileName", "/texts/intro.txt"},
        {"PlayType", 2},
        {"Duration", 225 * Second},
        {"DurationStr", "00:03:45"},
        {"DurationTotal", 450 * Second},
        {"DurationTotalStr", "00:07:30"},
        {"DurationMix", Mix},
        {"DurationMixTotal", 2 * Mix},
        {"DurationMixTotalStr", MixText},
        {"DurationLogStr", "00:03:40"},
        {"DurationLogTotalStr", "00:07:20"},
        {"DurationSec", 225},
        {"ListStartTime", 9 * Hour},
        {"ListStartDate", March1},
        {"ListStartDateTime", March1 + 9 * Hour},
        {"ListStartTimeStr", "09:00:00"},
        {"ListStartDateStr", Day},
        {"ListStartDateTimeStr", Day + " 09:00:00"},
        {"FileStartTime", 10 * Hour},
        {"FileStartDate", March1},
        {"FileStartDateTime", March1 + 10 * Hour},
        {"FileStartTimeStr", "10:00:00"},
        {"FileStartDateStr", Day},
        {"FileStartDateTimeStr", Day + " 10:00:00"},
        {"FileStopTime", 10 * Hour + 220 * Second},
        {"FileStopDate", March1},
        {"FileStopDateTimeStr", Day + " 10:03:40"},
        {"CDLabel", "CD 7"},
        {"Origin", 2},
        {"Mark", 3},
        {"Error", "Too loud"},
        {"Title", "Band - Song"},
        {"FileTitle", "Band - Song"},
        {"Song", "Song"},
        {"Artist", "Band"},
        {"SpotsCount", 2},
        {"Info.Style", "Jazz"},
        {"Info.Album", "Blue"},
        {"PlayType.ColorWWW", "#ffaaaa"},
        {"Fade.Personal", true},
        {"Tag.Title", "Tag title"},
        {"BitRate", 192},
    };
    for (const auto &Case : Cases) {
        for (const QString &Prefix : {QString(), QStringLiteral("Media")}) {
            const QString Name = TStringTypeHelper::JoinKey(Prefix) + Case.Name;
            SCOPED_TRACE(Name.toStdString());
            QVariant Value;
            ASSERT_TRUE(Item->ReportValue(Name, Value, Prefix));
            // Taking the day off a date and time leaves a rounding error, so doubles may differ by
            // 1e-9 of a day, less than a tenth of a millisecond. The rest is compared as text,
            // which lets an integer match whatever number type the answer has.
            if (Case.Value.typeId() == QMetaType::Double)
                EXPECT_NEAR(Value.toDouble(), Case.Value.toDouble(), 1e-9);
            else
                EXPECT_EQ(Value.toString().toStdString(), Case.Value.toString().toStdString());
        }
    }
    QVariant Value;
    // With a prefix given, the bare name is not answered, though it is when the prefix is empty.
    EXPECT_FALSE(Item->ReportValue("Title", Value, "Media"));
    EXPECT_FALSE(Item->ReportValue("Media.NoSuchName", Value, "Media"));

    // A mix or log duration that is not above 0 shows no text; a plain one shows 0.
    TMedia Blank;
    for (const char *Name : {"DurationMixStr", "DurationLogStr", "ListStartDateTimeStr",
                             "ListStartTimeStr", "ListStartDateStr"}) {
        ASSERT_TRUE(Blank.ReportValue(Name, Value, QString())) << Name;
        EXPECT_EQ(Value.toString(), "") << Name;
    }
    ASSERT_TRUE(Blank.ReportValue("DurationStr", Value, QString()));
    EXPECT_EQ(Value.toString(), "00:00:00");
    // The start of the file shows midnight when it is 0, whereas the start of the list above shows
    // nothing.
    ASSERT_TRUE(Blank.ReportValue("FileStartTimeStr", Value, QString()));
    EXPECT_EQ(Value.toString(), "00:00:00");
}

TEST(MediaItemReports, EveryListedFieldAnswers)
{
    auto Item = ReportItem();
    for (const QString &Prefix : {QString(), QStringLiteral("Media")}) {
        QStringList Fields;
        // This keeps the list of names and the answers in step: a name added to ReportFields but
        // not to ReportValue fails below.
        Item->ReportFields(Fields, Prefix);
        EXPECT_EQ(Fields.first(), TStringTypeHelper::JoinKey(Prefix) + "FilePath");
        for (const char *Expected : {"FilePath", "SpotsCount", "Info.Style", "PlayType.Name",
                                     "Fade.Personal", "Tag.Title", "BitRate"})
            EXPECT_TRUE(Fields.contains(TStringTypeHelper::JoinKey(Prefix) + Expected)) << Expected;
        // The fade's and the tags' own names are theirs to answer (a tag of a
        // format the file cannot carry answers nothing); the table above asks
        // one of each through the item.
        const QString Own = TStringTypeHelper::JoinKey(Prefix);
        for (const QString &Field : Fields) {
            if (Field.startsWith(Own + "Fade.") || Field.startsWith(Own + "Tag."))
                continue;
            QVariant Value;
            EXPECT_TRUE(Item->ReportValue(Field, Value, Prefix)) << Field.toStdString();
        }
    }
}

TEST(MediaItemCopies, ClearLeavesABlankItem)
{
    TMedia Item;
    FillEveryKey(Item, "/station/logs");
    // Emptying the title makes the next call build it from Info's artist and song. That built
    // title is kept in the item, and Clear has to drop it as well, or the title would not be empty
    // below.
    Item.SetTitle(QString());
    EXPECT_EQ(Item.Title(), Utf8("Утро - Morning show"));
    Item.ListStartTime = March1;
    Item.SpotsCount = 3;
    Item.Clear();
    EXPECT_TRUE(Item.FileName().isEmpty());
    EXPECT_TRUE(Item.ListFileName.isEmpty());
    EXPECT_TRUE(Item.Title().isEmpty());
    EXPECT_EQ(Item.PlayType, TPlayType::ptFile);
    // One spot, a mark index of -1 and the play type ptFile are the blank state here, so clearing
    // is more than setting fields to zero.
    EXPECT_EQ(Item.SpotsCount, 1);
    EXPECT_EQ(Item.MarkIndex, -1);
    EXPECT_EQ(Item.Duration(), 0);
    EXPECT_EQ(Item.ListStartTime, 0);
    EXPECT_EQ(Item.Info, TMediaInfo());
    EXPECT_EQ(Item.CardInfo(), TCardInfo());
    EXPECT_EQ(Item.Flag, TMediaFlag());
    EXPECT_FALSE(Item.Selected);
    EXPECT_FALSE(Item.Fade.IsPersonal);
    QStringList Lines;
    Item.Write(Lines, false);
    // These two lines are written even for a blank item. The other keys are left out while they
    // hold their defaults.
    EXPECT_EQ(Lines, QStringList({"Path=", "FadeID=Default"}));
}

// A full path (drive letter, server, URL) reads the same from whatever folder
// its list file is in, however often it recurs; a relative path still
// follows the folder of each file read.
TEST(MediaItemPaths, FullPathsReadAlikeRelativeOnesFollowTheirFile)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Empty lines part the items. The text uses backslashes, which come back as forward slashes,
    // and the first path is repeated at the end to check that it reads the same the second time.
    const QString Text = "[Files]\r\nPath=D:\\Music\\A.mp3\r\n\r\nPath=sub\\b.mp3\r\n\r\n"
                         "Path=\\\\SERVER\\Share\\c.mp3\r\n\r\nPath=http://host/Live\r\n\r\n"
                         "Path=D:\\Music\\A.mp3\r\n";
    QStringList Folders;
    for (const QString &Name : {QStringLiteral("one"), QStringLiteral("two")}) {
        ASSERT_TRUE(QDir(Dir.path()).mkpath(Name));
        const QString Folder = Dir.filePath(Name);
        QFile File(Folder + "/list.pro");
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text.toUtf8());
        File.close();
        Folders << Folder;
    }
    // Both files hold the same text, and they are read one after the other in one run. The
    // relative entry must become one/sub/b.mp3 and then two/sub/b.mp3, so a result remembered from
    // the first folder must not be used for the second.
    for (const QString &Folder : Folders) {
        TBasicPropList<TMedia> List;
        ASSERT_TRUE(List.LoadFromFile(Folder + "/list.pro"));
        ASSERT_EQ(List.Count(), 5) << Folder.toStdString();
        EXPECT_EQ(List.Items(0)->FileName(), "D:/Music/A.mp3");
        EXPECT_EQ(List.Items(1)->FileName(), QDir(Folder).filePath("sub/b.mp3"));
        EXPECT_EQ(List.Items(2)->FileName(), "//SERVER/Share/c.mp3");
        EXPECT_EQ(List.Items(3)->FileName(), "http://host/Live");
        EXPECT_EQ(List.Items(4)->FileName(), "D:/Music/A.mp3");
    }
}

// An item read from a play log makes its tags only when they are first used:
// a copy taken before that use and one taken after it behave alike, and
// neither shares tags with the item.
TEST(MediaItemCopies, CopiesBeforeAndAfterTheFirstUseOfTheTagsAgree)
{
    const QString Text = "[Files]\r\nPath=D:\\Music\\Band - Song.mp3\r\nTitle=Song\r\n"
                         "FadeID=Default\r\nInfo_Type=MP3\r\n";
    // The written lines serve as the measure of equality: two items count as alike when they would
    // be stored alike.
    const auto Lines = [](TMedia &Item) {
        QStringList Result;
        Item.Write(Result, false);
        return Result;
    };
    TMedia Item;
    ASSERT_TRUE(Item.LoadFromString(Text));
    const QStringList AsRead = Lines(Item);
    QVariant Value;
    EXPECT_TRUE(Item.TagData.ReportValue("Tag.ID32.Title", Value, "Tag"))
        << "the tags of an MP3 file are known before they are used";
    EXPECT_FALSE(Item.TagData.ReportValue("Tag.OGG.Title", Value, "Tag"));

    // A fresh item is needed here because the questions above have already used the tags of the
    // first one.
    TMedia Before;
    ASSERT_TRUE(Before.LoadFromString(Text));
    TMedia CopyBefore;
    CopyBefore.Assign(Before);
    // The change comes after the first copy and before the second. If the first copy shared its
    // tags with the source, the new title would turn up in its lines too.
    Before.TagData.SetStrValue(TTagValueType::tvTitle, "Tagged");
    TMedia CopyAfter;
    CopyAfter.Assign(Before);

    EXPECT_EQ(Lines(CopyBefore), AsRead) << "the copy shares no tags with its source";
    // The first copy now gets the same change on its own. It must then match both the later copy
    // and the source, whether or not the tags existed when it was taken.
    CopyBefore.TagData.SetStrValue(TTagValueType::tvTitle, "Tagged");
    EXPECT_EQ(Lines(CopyBefore), Lines(CopyAfter));
    EXPECT_EQ(Lines(CopyAfter), Lines(Before));
    EXPECT_TRUE(Lines(Before).contains("Tag_ID32_Title=Tagged"));
    EXPECT_EQ(CopyBefore.TagData.GetStateIndex(), 1);
}
