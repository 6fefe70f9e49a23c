/*
 * Checks how a media item appears in list columns: cell texts, header keys, column sets, sort
 * order, and the colours and pictures of cells. Columns are known by their tag, and the expected
 * values are kept in tables by tag, so a new column has to be entered in them. FillEveryField
 * gives one item recognisable values for the text tests; Compare is tested directly, inside a list
 * sort and against keys taken beforehand; TCell runs the cell drawing data without painting. The
 * fixtures set the process-wide user locale and put it back afterwards. The last test draws a
 * whole history view offscreen and reads pixels from the picture.
 */
#include "core/Color_Functions.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "data/Class_BasicPropList.h"
#include "framework/OVListView.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_Resources.h"

#include "common/TestUtil.h"
#include "EnglishDataFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <map>

namespace {

// 1 March 2024 in days since 30 December 1899.
constexpr TDateTime March1 = 45352;
// Times are counted in days, so an hour is 1/24, a minute 1/1440 and a second 1/86400 of the unit.
constexpr TDateTime Hour = 1.0 / 24;
constexpr TDateTime Minute = 1.0 / 1440;
constexpr TDateTime Second = 1.0 / 86400;

// Time texts and numbers of these tests are those of an English locale.
class MediaColumns : public ::testing::Test
{
protected:
    void SetUp() override { SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The locale holds for the whole process, so leaving it set would change number and time texts
    // in later tests.
    void TearDown() override { ResetUserLocale(); }
};

// The song, tag and card fields get values that differ from one another, so a column that reads
// its neighbour's field shows the wrong text.
void FillEveryField(TMedia &Item)
{
    Item.SetFileName("/srv/audio/Morning/show.mp3");
    Item.TextFileName = "/srv/texts/show.txt";
    Item.SetTitle("Morning show");
    Item.SpotsCount = 3;
    Item.SetDuration(3 * Minute + 5 * Second);
    Item.FileStartTime = 6 * Hour;
    Item.FileStopTime = 6 * Hour + 3 * Minute + 5 * Second;
    Item.LogStartTime = March1 + 6 * Hour;
    // The log ends five seconds before the duration would, on purpose: the logged length 03:00 can
    // then be told from the duration 03:05, and the totals 09:00 and 09:15 likewise.
    Item.LogStopTime = March1 + 6 * Hour + 3 * Minute;
    Item.CDLabel = "CD 12";
    Item.ListTitle = "Morning list";
    Item.Error = "Cut short";
    Item.BasoranID = 4711;
    Item.PlayType = TPlayType::ptMusic;
    Item.Fade.ExtraMarks.SetIntroSec(12);
    Item.Fade.ExtraMarks.SetOutroSec(170);
    // The half second shows that the column cuts fractions: 1.5 gives 00:01.
    Item.Fade.ExtraMarks.SetTrimStartSec(1.5);
    Item.Fade.ExtraMarks.SetTrimEndSec(2);
    Item.Info.Song = "Song S";
    Item.Info.Artist = "Artist A";
    Item.Info.Album = "Album B";
    Item.Info.Year = "1999";
    Item.Info.Genre = "Pop";
    Item.Info.Composer = "Composer C";
    Item.Info.TextAuthor = "Lyricist L";
    Item.Info.Producer = "Producer P";
    Item.Info.Link = "http://example.org";
    Item.Info.Copyright = "(c) Station";
    Item.Info.Info = "Live";
    Item.Info.Partition = "Morning";
    // The tags are created for the file before values are put into them, as in the other tests
    // that set tags.
    Item.TagData.CreateTags(Item.FileName());
    const std::pair<TTagValueType, const char *> tags[] = {
        {TTagValueType::tvTitle, "T title"},        {TTagValueType::tvArtist, "T artist"},
        {TTagValueType::tvAlbum, "T album"},        {TTagValueType::tvYear, "2001"},
        {TTagValueType::tvGenre, "T genre"},        {TTagValueType::tvTrack, "7"},
        {TTagValueType::tvComposer, "T composer"},  {TTagValueType::tvEncoder, "T encoder"},
        {TTagValueType::tvLanguage, "T language"},  {TTagValueType::tvLink, "T link"},
        {TTagValueType::tvProducer, "T producer"},  {TTagValueType::tvLyricist, "T lyricist"},
        {TTagValueType::tvCopyright, "T copyright"},
    };
    for (const auto &[type, value] : tags)
        Item.TagData.SetStrValue(type, QString::fromLatin1(value));
    Item.CardInfo().AdvertiserID = "ADV1";
    Item.CardInfo().AnnouncerID = "ANN2";
    Item.CardInfo().CustomerID = "CUS3";
    Item.CardInfo().GridTempletID = "GRD4";
    Item.CardInfo().GroupID = "GRP5";
    Item.CardInfo().ManagerID = "MAN6";
    Item.CardInfo().PositionID = "POS7";
    Item.CardInfo().SectionID = "SEC8";
    Item.CardInfo().TariffID = "TAR9";
    Item.InfoData.InfoType = TInfoType::infoMP3;
    // Five and a half megabytes: 5,242,880 + 524,288 = 5,767,168 bytes, which is 5,632.00 in units
    // of 1024 and 5.50 in units of 1024 times 1024. The three size columns show these numbers.
    Item.InfoData.FileSize = 5 * 1024 * 1024 + 512 * 1024;
    Item.InfoData.Common.BitRate = 128;
    Item.InfoData.Common.SampleRate = 44100;
    Item.InfoData.MP3.Exists = true;
    Item.InfoData.MP3.Version = "MPEG 1";
    Item.InfoData.MP3.Layer = "Layer III";
    Item.InfoData.MP3.VBR = true;
    Item.InfoData.MP3.Encoder = "LAME";
}

QString Caption(int Tag, TMedia &Item, int Row = 0)
{
    // No current item, stopped and no play position, so the text depends on the item and the row
    // alone.
    return TMediaColumns::GetCaption(Tag, Row, Item, nullptr, TPlayStatus::psStop, false);
}

} // namespace

TEST_F(MediaColumns, EveryTagOfTheTableGivesItsCellText)
{
    TMedia item;
    FillEveryField(item);
    // Plain values are written out. Texts that depend on fades, play-type names or the technical
    // information are taken from the item's own methods. The totals multiply by SpotsCount: 3
    // times 03:05 is 09:15 for tag 124, and 3 times 03:00 is 09:00 for tag 126. Tags 1, 2, 3 and
    // 127 have no text because their cells show pictures.
    const std::map<int, QString> expected = {
        {0, "42"},
        {1, ""},
        {2, ""},
        {3, ""},
        {4, "3"},
        {101, "Morning show"},
        {102, "06:00:00"},
        {103, "06:03:05"},
        {104, "03:05"},
        {105, "00:12"},
        {106, "02:50"},
        {107, "/srv/audio/Morning/show.mp3"},
        {108, "show.mp3"},
        {109, "/srv/audio/Morning/"},
        {110, "CD 12"},
        {111, item.Fade.GetCaption()},
        {112, GetPlayTypeCaption(TPlayType::ptMusic)},
        {113, TimeUtil().ToStrShow(item.GetMixDuration())},
        {114, "Morning list"},
        {115, "Cut short"},
        {116, TimeUtil().ToStrShow(item.GetDurationDelta())},
        {117, "3/1/24 06:00:00"},
        {118, "3/1/24 06:03:00"},
        {119, "03:00"},
        {120, "00:01"},
        {121, "00:02"},
        {122, "/srv/texts/show.txt"},
        {123, "show.txt"},
        {124, "09:15"},
        {125, TimeUtil().ToStrShow(3 * item.GetMixDuration())},
        {126, "09:00"},
        {127, ""},
        {128, "4711"},
        {201, "Song S"},
        {202, "Artist A"},
        {203, "Album B"},
        {204, "1999"},
        {205, "Pop"},
        {206, "Composer C"},
        {207, "Lyricist L"},
        {208, "Producer P"},
        {209, "http://example.org"},
        {210, "(c) Station"},
        {211, "Live"},
        {212, "Morning"},
        {301, "T title"},
        {302, "T artist"},
        {303, "T album"},
        {304, "2001"},
        {305, "T genre"},
        {306, "7"},
        {307, "T composer"},
        {308, "T encoder"},
        {309, "T language"},
        {310, "T link"},
        {311, "T producer"},
        {312, "T lyricist"},
        {313, "T copyright"},
        {401, "ADV1"},
        {402, "ANN2"},
        {403, "CUS3"},
        {404, "GRD4"},
        {405, "GRP5"},
        {406, "MAN6"},
        {407, "POS7"},
        {408, "SEC8"},
        {409, "TAR9"},
        {601, "5,767,168"},
        {602, "5,632.00"},
        {603, "5.50"},
        {604, item.InfoData.GetChannelsCaption()},
        {605, item.InfoData.GetSampleRate()},
        {606, item.InfoData.GetBitRate()},
        {607, "MPEG 1 Layer III"},
        {608, "VBR"},
        {609, "LAME"},
    };
    // Rows count from 0 and the number column from 1, so row 41 gives 42 for tag 0.
    for (const auto &[tag, text] : expected)
        EXPECT_EQ(Caption(tag, item, 41), text)
            << "tag " << tag << ": " << Caption(tag, item, 41).toStdString();
    // The expected sample rate came from the same method, so two empty texts would have matched
    // above.
    EXPECT_FALSE(item.InfoData.GetSampleRate().isEmpty());

    // Every tag above has a caption key, and no other tag has one or a text.
    for (int tag = -1; tag <= 700; ++tag) {
        // The loop also covers the gaps between the groups of tags, such as 129 to 200 and the
        // whole 500s, so a column added without an entry in the table fails here.
        const bool known = expected.count(tag) > 0;
        EXPECT_EQ(!TMediaColumns::CaptionKey(tag).isEmpty(), known) << "tag " << tag;
        if (!known) {
            EXPECT_EQ(Caption(tag, item), QString()) << "tag " << tag;
        }
    }
}

TEST_F(MediaColumns, ZeroValuesGiveEmptyTextsButDurationsShowZero)
{
    TMedia item;
    // Here an unset value leaves the cell blank: marks, log times, trims, the database number and
    // the MP3 details.
    for (int tag : {105, 106, 117, 118, 120, 121, 128, 607, 608, 609})
        EXPECT_EQ(Caption(tag, item), QString()) << "tag " << tag;
    for (int tag : {104, 113, 119, 124})
        EXPECT_EQ(Caption(tag, item), "00:00") << "tag " << tag;
    EXPECT_EQ(Caption(102, item), "00:00");

    // A negative difference between mix duration and duration keeps its sign.
    item.SetDuration(3 * Minute);
    // The mix ends far short of the three minutes, so the mix duration is below the duration and
    // the difference turns negative.
    item.Fade.Simple.SetValue(TWaveMarkType::wmOutMix, 5000);
    EXPECT_TRUE(Caption(116, item).startsWith(u'-')) << Caption(116, item).toStdString();

    // Without a file the path columns show the text file.
    item.TextFileName = "/srv/texts/news.txt";
    EXPECT_EQ(Caption(107, item), "/srv/texts/news.txt");
    EXPECT_EQ(Caption(108, item), "news.txt");
    EXPECT_EQ(Caption(109, item), "/srv/texts/");
}

TEST_F(MediaColumns, CaptionKeysAsSpelledWithCardCaptionsAndLanguageTexts)
{
    // The spelling counts down to the letter case, as in Trimstart or ENCODER, because the key is
    // looked up in the language files as it stands.
    const std::pair<int, const char *> keys[] = {
        {0, "Column_Number"},          {2, "Column_Tag_Mark"},
        {3, "Column_File_Waveform"},   {4, "Column_SpotsCount"},
        {120, "Column_File_Trimstart"}, {121, "Column_File_Trimend"},
        {123, "Column_File_Text_Name"}, {128, "Column_DBID"},
        {207, "Column_File_TextAuthor"}, {312, "Column_Tag_TextAuthor"},
        {404, "Column_Grid"},          {601, "Column_Info_Size_BYTE"},
        {609, "Column_Info_MP3_ENCODER"},
    };
    for (const auto &[tag, key] : keys)
        EXPECT_EQ(TMediaColumns::CaptionKey(tag), key) << "tag " << tag;
    // No language is loaded here: a key stands for its own text.
    EXPECT_EQ(TMediaColumns::ColumnCaption(401), "Column_Card: Column_Advertiser");
    EXPECT_EQ(TMediaColumns::ColumnCaption(409), "Column_Card: Column_Tariff");
    EXPECT_EQ(TMediaColumns::ColumnCaption(101), "Column_Title");
    EXPECT_EQ(TMediaColumns::ColumnCaption(999), QString());

    // Every key has its English and Russian text in the program's language files.
    for (const char *language : {"ENG", "RUS"}) {
        // Collects the keys of both files, since a column's text may stand in the common file or
        // in the program's own.
        QSet<QString> defined;
        for (const char *file : {"Common", "Tallyvox"}) {
            QFile lng(QStringLiteral(TALLYVOX_SOURCE_DIR "/resources/Language/%1%2.lng")
                          .arg(QLatin1String(file), QLatin1String(language)));
            ASSERT_TRUE(lng.open(QIODevice::ReadOnly));
            QTextStream in(&lng);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                // Gives -1 for a line without an equals sign, such as a section header, and 0 for
                // one without a key. A key with a blank text is left out too and so counts as
                // missing.
                const qsizetype eq = line.indexOf(u'=');
                if (eq > 0 && !line.mid(eq + 1).trimmed().isEmpty())
                    defined.insert(line.left(eq));
            }
        }
        for (int tag = 0; tag <= 700; ++tag) {
            const QString key = TMediaColumns::CaptionKey(tag);
            if (!key.isEmpty()) {
                EXPECT_TRUE(defined.contains(key)) << language << " " << key.toStdString();
            }
        }
        // The prefix of the card headers is looked up besides the columns' own keys, so it is
        // checked by itself.
        EXPECT_TRUE(defined.contains("Column_Card")) << language;
    }
}

TEST_F(MediaColumns, SortableColumns)
{
    // Besides negative tags, the row number and the start and stop times 102 and 103 refuse to be
    // sorted by.
    const std::pair<int, bool> cases[] = {{-5, false}, {-1, false}, {0, false}, {101, true},
                                          {102, false}, {103, false}, {1, true},  {104, true},
                                          {124, true}, {409, true}};
    for (const auto &[tag, sortable] : cases)
        EXPECT_EQ(TMediaColumns::IsSortable(tag), sortable) << "tag " << tag;
}

namespace {

// The column-set table written out as it reads: tag, width, alignment
// ('L', 'R', 'C'), initial visibility ('y', 'n', 'E' only in mctHistoryError)
// and the sets that have the row ('*' all, 'N' all but embedded, 'P' play and
// history, 'S' statistics, 'V' view and play, 'H' history).
struct TColumnCase
{
    int Tag;
    int Width;
    char Align;
    char Visible;
    char Only;
};

std::vector<TColumnCase> ColumnCases()
{
    // The order of the rows is the order of the columns in a set and is compared place by place,
    // so a row moved here must be moved in the program's table too.
    std::vector<TColumnCase> rows = {
        {0, 75, 'R', 'y', 'N'},    {127, 30, 'C', 'y', '*'},  {1, 30, 'C', 'y', 'P'},
        {3, 30, 'C', 'y', '*'},    {4, 50, 'C', 'y', 'S'},    {2, 30, 'L', 'y', '*'},
        {101, 200, 'L', 'y', '*'}, {104, 80, 'R', 'n', '*'},  {113, 80, 'R', 'y', '*'},
        {116, 80, 'R', 'n', '*'},  {119, 100, 'R', 'y', 'H'}, {124, 100, 'R', 'n', 'S'},
        {125, 100, 'R', 'y', 'S'}, {126, 100, 'R', 'y', 'S'}, {102, 120, 'R', 'y', 'V'},
        {103, 120, 'R', 'y', 'V'}, {117, 120, 'R', 'y', 'H'}, {118, 120, 'R', 'y', 'H'},
        {105, 50, 'R', 'n', '*'},  {106, 50, 'R', 'n', '*'},  {120, 50, 'R', 'n', '*'},
        {121, 50, 'R', 'n', '*'},  {107, 100, 'L', 'n', '*'}, {108, 100, 'L', 'n', '*'},
        {109, 100, 'L', 'n', '*'},
    };
    // Years and track numbers stand on the right as numbers do: 204 here, 304 and 306 among the
    // tags below.
    for (int tag = 201; tag <= 212; ++tag)
        rows.push_back({tag, 50, tag == 204 ? 'R' : 'L', 'n', '*'});
    for (int tag : {110, 111, 112})
        rows.push_back({tag, 50, 'L', 'n', '*'});
    rows.push_back({114, 150, 'L', 'n', '*'});
    rows.push_back({128, 50, 'R', 'n', '*'});
    // The error column belongs to every set but starts visible in the error history alone.
    rows.push_back({115, 150, 'L', 'E', '*'});
    rows.push_back({122, 100, 'L', 'n', '*'});
    rows.push_back({123, 100, 'L', 'n', '*'});
    for (int tag = 301; tag <= 313; ++tag)
        rows.push_back({tag, 100, tag == 304 || tag == 306 ? 'R' : 'L', 'n', '*'});
    for (int tag = 601; tag <= 609; ++tag)
        rows.push_back({tag, 50, tag <= 606 ? 'R' : 'L', 'n', '*'});
    // The card columns do not follow their numbers: 403 comes first. 404, 407 and 409 start
    // hidden, and of these 407 and 409 stand on the right.
    for (int tag : {403, 401, 406, 405, 408, 404, 402, 409, 407}) {
        const bool hidden = tag == 404 || tag == 409 || tag == 407;
        rows.push_back({tag, 100, tag == 409 || tag == 407 ? 'R' : 'L', hidden ? 'n' : 'y', '*'});
    }
    return rows;
}

bool RowBelongs(char Only, TMediaColumnsType Type)
{
    using enum TMediaColumnsType;
    // A statistics view counts as a history as well. For mctHistoryStat the letters N, P, S, H and
    // * apply and only V drops out; V marks two rows, so 74 of the 76 remain.
    const bool history = Type == mctHistory || Type == mctHistoryError || Type == mctHistoryStat;
    switch (Only) {
    case 'N':
        return Type != mctEmbedded;
    case 'P':
        return Type == mctPlay || history;
    case 'S':
        return Type == mctHistoryStat;
    case 'V':
        return Type == mctView || Type == mctPlay;
    case 'H':
        return history;
    default:
        return true;
    }
}

char AlignChar(TAlignment Align)
{
    // Whatever is neither left nor centred reads as R.
    return Align == TAlignment::taLeftJustify ? 'L'
                                              : (Align == TAlignment::taCenter ? 'C' : 'R');
}

} // namespace

TEST_F(MediaColumns, ColumnSetsOfEveryTypeFollowTheTable)
{
    using enum TMediaColumnsType;
    // 25 rows written out, then 12, 3, 5, 13, 9 and 9 added by the loops and single lines. The
    // number guards against a loop that stops short and so hides a missing column on both sides.
    EXPECT_EQ(ColumnCases().size(), 76u);
    for (TMediaColumnsType type :
         {mctView, mctPlay, mctEmbedded, mctHistory, mctHistoryError, mctHistoryStat}) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<TColumnCase> expected;
        for (const TColumnCase &row : ColumnCases())
            if (RowBelongs(row.Only, type))
                expected.push_back(row);
        const std::vector<TMediaColumnDef> actual = TMediaColumns::ColumnSet(type);
        // Stops the test on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const TColumnCase &e = expected[i];
            const bool visible = e.Visible == 'y' || (e.Visible == 'E' && type == mctHistoryError);
            EXPECT_EQ(actual[i].Tag, e.Tag) << "row " << i;
            EXPECT_EQ(actual[i].Width, e.Width) << "tag " << e.Tag;
            EXPECT_EQ(AlignChar(actual[i].Align), e.Align) << "tag " << e.Tag;
            EXPECT_EQ(actual[i].Visible, visible) << "tag " << e.Tag;
        }
    }
    // The spots column only in statistics views.
    for (TMediaColumnsType type : {mctView, mctPlay, mctEmbedded, mctHistory, mctHistoryError}) {
        for (const TMediaColumnDef &column : TMediaColumns::ColumnSet(type))
            EXPECT_NE(column.Tag, 4);
    }
}

TEST_F(MediaColumns, UpdateBuildsTheViewColumnsScaledAndKeepsEmbeddedUnapplied)
{
    TOVListView view;
    TMediaColumns::Update(&view, TMediaColumnsType::mctHistoryError);
    // The visible columns in set order, the error column among them.
    QList<int> shown;
    // Columns() holds the columns applied to the view, which are the visible ones; OVColumns(),
    // used further below, holds the definitions.
    for (int i = 0; i < view.Columns().Count(); ++i)
        shown << view.Columns().Items(i)->Tag;
    // Traced through the table: 4, 124, 125 and 126 belong to statistics, 102 and 103 to view and
    // play, and 104 and 116 start hidden. After 113 thus come 119 and 117.
    EXPECT_EQ(shown.mid(0, 9), (QList<int>{0, 127, 1, 3, 2, 101, 113, 119, 117}));
    EXPECT_TRUE(shown.contains(115));
    EXPECT_FALSE(shown.contains(104));
    // The table's widths are for an unscaled screen, so the test scales 200 in the same way and
    // passes at other resolutions too.
    EXPECT_EQ(view.ColumnOfTag(101)->Width, ScaleByDPI(&view, 200));
    EXPECT_EQ(view.ColumnOfTag(101)->Caption, "Column_Title");
    EXPECT_FALSE(view.ColumnOfTag(101)->AutoSize);
    EXPECT_EQ(view.ColumnOfTag(0)->Alignment, TAlignment::taRightJustify);

    // A second update (a language change) keeps the columns and their order.
    TMediaColumns::Update(&view, TMediaColumnsType::mctHistoryError);
    EXPECT_EQ(view.Columns().Count(), shown.size());

    TOVListView embedded;
    TMediaColumns::Update(&embedded, TMediaColumnsType::mctEmbedded);
    // The embedded set gets its definitions but no applied columns, so the view shows none until
    // something else applies them. Eleven of the 76 rows do not belong to it, which leaves 65.
    EXPECT_EQ(embedded.OVColumns().Count(),
              int(TMediaColumns::ColumnSet(TMediaColumnsType::mctEmbedded).size()));
    EXPECT_EQ(embedded.Columns().Count(), 0);
}

// --- column sort -------------------------------------------------------------------------

namespace {

std::unique_ptr<TMedia> MakeItem(const QString &Title, const QString &FileName)
{
    auto item = std::make_unique<TMedia>();
    item->SetTitle(Title);
    item->SetFileName(FileName);
    return item;
}

int Sign(int Value)
{
    // A comparison promises a sign and not a size, so results are brought to -1, 0 or 1 before
    // they are compared.
    return (Value > 0) - (Value < 0);
}

} // namespace

TEST_F(MediaColumns, CompareFollowsTheColumnWithTitleAndFileNameAsTieBreakers)
{
    auto shorter = MakeItem("Morning", "/a/b.mp3");
    auto longer = MakeItem("Morning show", "/a/a.mp3");
    // The longer title begins with the shorter one: equal, the file name decides.
    EXPECT_GT(TMediaColumns::Compare(101, *shorter, *longer), 0);
    // Swapping the items must turn the sign, or the order after a sort would depend on where the
    // items stood before.
    EXPECT_LT(TMediaColumns::Compare(101, *longer, *shorter), 0);
    // Case is ignored by the column, then the titles decide case-sensitively.
    auto upper = MakeItem("MORNING", "/a/c.mp3");
    EXPECT_NE(TMediaColumns::Compare(101, *upper, *shorter), 0);

    // Time texts of the total columns compare as numbers without their colons.
    auto short3 = MakeItem("A", "/a/1.mp3");
    // Title and file name are the same in both, so nothing but the duration can decide.
    auto long12 = MakeItem("A", "/a/1.mp3");
    short3->SetDuration(3 * Minute + 5 * Second);
    long12->SetDuration(12 * Minute + 10 * Second);
    // 03:05 is taken as 305 and 12:10 as 1210, so the order is that of the times.
    EXPECT_LT(TMediaColumns::Compare(124, *short3, *long12), 0);
    EXPECT_GT(TMediaColumns::Compare(124, *long12, *short3), 0);
    EXPECT_LT(TMediaColumns::Compare(104, *short3, *long12), 0);

    struct TTextCase
    {
        const char *Left, *Right;
        int Expected;
    };
    // Text columns (the CD label here): numbers, decimal commas and points, text.
    const TTextCase texts[] = {
        {"9", "10", -1},       {"1,5", "1.25", 1},   {"2.5", "2,50", 0},
        {"abc", "ABD", -1},    {"Side B", "side a", 1}, {"CD", "CD 2", 0},
    };
    for (const TTextCase &c : texts) {
        // The same title and file name on both sides keep the tie-breakers out, so equal labels
        // really give 0.
        auto left = MakeItem("T", "/x.mp3");
        auto right = MakeItem("T", "/x.mp3");
        left->CDLabel = c.Left;
        right->CDLabel = c.Right;
        EXPECT_EQ(Sign(TMediaColumns::Compare(110, *left, *right)), c.Expected)
            << c.Left << " / " << c.Right;
    }

    // Numeric columns: the 64-bit file size, the play type, the curve first.
    auto small = MakeItem("T", "/x.mp3");
    auto big = MakeItem("T", "/x.mp3");
    // Both sizes lie above 2,147,483,647, the highest 32-bit int, so they have to be compared in
    // 64 bits.
    small->InfoData.FileSize = 3'000'000'000LL;
    big->InfoData.FileSize = 5'000'000'000LL;
    for (int tag : {601, 602, 603})
        EXPECT_LT(TMediaColumns::Compare(tag, *small, *big), 0) << tag;
    small->PlayType = TPlayType::ptJingle;
    big->PlayType = TPlayType::ptMusic;
    EXPECT_GT(TMediaColumns::Compare(1, *small, *big), 0);
    // An item with a curve sorts before one without, so small now comes out as the greater of the
    // two.
    big->Fade.HasWaveForm = true;
    EXPECT_GT(TMediaColumns::Compare(3, *small, *big), 0);
}

TEST_F(MediaColumns, SortingManyItemsWithCollidingTitlesStaysInsideTheList)
{
    TBasicPropList<TMedia> list;
    // A title that begins with another counts as equal to it, and then the file name decides. Such
    // a comparison can run in a circle over three titles and is then no proper order. The standard
    // sort may read outside its range when given one, so the list's Sort has to cope with it.
    const QString titles[] = {"News", "News at six", "NEWS", "news at Six", "", "News at"};
    for (int i = 0; i < 10000; ++i) {
        // 7919 leaves 41 when divided by the prime 101, so the names run through all 101 numbers
        // in scattered order and come back often enough to collide.
        auto item = MakeItem(titles[i % 6], QStringLiteral("/m/%1.mp3").arg((i * 7919) % 101));
        item->SetDuration((i % 13) * Second);
        list.Add(std::move(item), false, -1);
    }
    // The pointers are kept, not the texts. The same set together with a count of 10000 means that
    // no item was lost and none stands in the list twice.
    QSet<const TMedia *> before;
    for (int i = 0; i < list.Count(); ++i)
        before.insert(list.Items(i));
    // 104 has to stay the last tag, since the check after the loop reads the list in the order
    // this pass leaves.
    for (int tag : {101, 108, 104}) {
        list.Sort([tag](TMedia *Left, TMedia *Right) {
            return TMediaColumns::Compare(tag, *Left, *Right);
        });
        ASSERT_EQ(list.Count(), 10000);
        QSet<const TMedia *> after;
        for (int i = 0; i < list.Count(); ++i)
            after.insert(list.Items(i));
        ASSERT_EQ(after, before) << "tag " << tag;
    }
    // The duration column is a true order: sorted by it, durations never fall.
    for (int i = 1; i < list.Count(); ++i)
        ASSERT_LE(list.Items(i - 1)->Duration(), list.Items(i)->Duration());
}

// Keys taken beforehand order items exactly as the column comparison does,
// for every column and for items that differ in texts, numbers and times.
TEST_F(MediaColumns, KeysTakenOnceCompareAsTheColumns)
{
    std::vector<std::unique_ptr<TMedia>> items;
    const char *labels[] = {"9", "10", "1,5", "Side B", "side a", "CD", "CD 2", ""};
    const char *titles[] = {"Morning", "Morning show", "MORNING", "", "News"};
    // The cycles of 8 labels, 5 titles and 3 file names differ in length, so the items agree in
    // some fields and differ in others. Items 0 and 15, for example, share title and file name but
    // not the label, which tests both the columns and the tie-breakers.
    for (int i = 0; i < 16; ++i) {
        auto item = MakeItem(titles[i % 5], QStringLiteral("/m/%1.mp3").arg(i % 3));
        item->CDLabel = labels[i % 8];
        item->SetDuration((i % 4) * Minute + (i % 7) * Second);
        item->LogStartTime = March1 + (i % 5) * Hour;
        item->InfoData.FileSize = (i % 3) * 1'000'000'000LL;
        item->SpotsCount = i % 2;
        item->PlayType = i % 2 ? TPlayType::ptMusic : TPlayType::ptJingle;
        items.push_back(std::move(item));
    }
    int columns = 0;
    // Goes past the known tags on both sides, so keys for a tag without a column are compared as
    // well.
    for (int tag = -1; tag < 1000; ++tag) {
        if (!TMediaColumns::CaptionKey(tag).isEmpty())
            ++columns;
        // A sort can take each key once and then compare keys, without building both texts again
        // for every comparison. That is allowed only if the two ways agree in sign.
        std::vector<TMediaSortKey> keys;
        for (auto &item : items)
            keys.push_back(TMediaColumns::SortKey(tag, *item));
        // All 256 pairs, both ways round and each item with itself, so a wrong sign or an item
        // unequal to itself is found.
        for (size_t l = 0; l < items.size(); ++l)
            for (size_t r = 0; r < items.size(); ++r)
                ASSERT_EQ(Sign(TMediaColumns::CompareKeys(keys[l], keys[r])),
                          Sign(TMediaColumns::Compare(tag, *items[l], *items[r])))
                    << "tag " << tag << " items " << l << ", " << r;
    }
    // Guards against a loop that finds hardly any columns and so proves little.
    EXPECT_GT(columns, 50);
}

// --- cells -------------------------------------------------------------------------------

namespace {

struct TCell
{
    TOVListView View;
    TOVCellParams Params;

    // Returns a reference to the one Params of this object, so the next Fill changes what an
    // earlier result shows. Checks on a cell have to come before the next call.
    TOVCellParams &Fill(TMedia &Item, int Tag, const TMedia *Current = nullptr,
                        TPlayStatus Status = TPlayStatus::psStop, bool ShowPlayPos = false,
                        bool ShowPlayType = false)
    {
        // Cleared first, so that colours, pictures and text of the cell before do not show
        // through.
        Params.Clear(&View);
        TMediaColumns::OnCellData(&Item, 0, 0, Tag, Params, Current, Status, ShowPlayPos,
                                  ShowPlayType);
        return Params;
    }
};

} // namespace

TEST_F(MediaColumns, DeadItemIsMaroonEverywhereAndRedInTheErrorColumn)
{
    TCell cell;
    TMedia item;
    item.SetFileName("/nowhere/gone.mp3");
    // Sets the state directly; the disk is not asked whether the file is there.
    item.SetFileNotExists();
    // Colours hold red in the lowest byte, so 0x000080 is a dark red and 0x0000FF below is full
    // red.
    for (int tag : {0, 1, 101, 104, 108, 127, 301, 401, 601})
        EXPECT_EQ(cell.Fill(item, tag).FontColor, TColor(0x000080)) << tag;
    EXPECT_EQ(cell.Fill(item, 115).FontColor, TColor(0x0000FF));
    // Reads the cell filled by the line above, as do the two picture checks after it.
    EXPECT_EQ(cell.Params.Text, Hooks::GetVar("Error.FileNotFound"));
    EXPECT_EQ(cell.Params.ImageList[0], &TCommonResources::Instance().Images_Error);
    EXPECT_EQ(cell.Params.ImageIndex[0], 0);
    // The play-type column stays black and the fade column keeps the fade's own font colour, even
    // for a missing file.
    EXPECT_EQ(cell.Fill(item, 112).FontColor, clBlack);
    EXPECT_EQ(cell.Fill(item, 111).FontColor, item.Fade.GetFontColor());

    TMedia healthy;
    EXPECT_EQ(cell.Fill(healthy, 101).FontColor, healthy.Fade.GetFontColor());
    EXPECT_EQ(cell.Fill(healthy, 115).ImageList[0], nullptr);
}

TEST_F(MediaColumns, PlayingItemIsBoldOnTheMixedBackground)
{
    TCell cell;
    TMedia item, other;
    item.Fade.Color = 0xFFFFFF;
    other.Fade.Color = 0xFFFFFF;
    other.Flag.IsPlayed = true;
    const TColor mixed = ColorUtil().Mix(0xFFFFFF, 0xDDFFCC, 50);
    // If the mix came out white, the background checks below could not tell a playing row from a
    // resting one.
    ASSERT_NE(mixed, TColor(0xFFFFFF));

    TOVCellParams &p = cell.Fill(item, 101, &item, TPlayStatus::psPlay, true);
    EXPECT_TRUE(p.FontStyle.Contains(TFontStyle::fsBold));
    EXPECT_EQ(p.BGColor, mixed);
    // Paused counts as playing; stopped or without the play position it does not.
    EXPECT_EQ(cell.Fill(item, 101, &item, TPlayStatus::psPause, true).BGColor, mixed);
    EXPECT_EQ(cell.Fill(item, 101, &item, TPlayStatus::psStop, true).BGColor, TColor(0xFFFFFF));
    EXPECT_FALSE(cell.Fill(item, 101, &item, TPlayStatus::psPlay, false)
                     .FontStyle.Contains(TFontStyle::fsBold));
    // Another item: underlined once played, plain otherwise.
    p = cell.Fill(other, 101, &item, TPlayStatus::psPlay, true);
    EXPECT_TRUE(p.FontStyle.Contains(TFontStyle::fsUnderline));
    EXPECT_FALSE(p.FontStyle.Contains(TFontStyle::fsBold));
    EXPECT_EQ(p.BGColor, TColor(0xFFFFFF));

    // The play-type columns take the play type's colour when asked to show it.
    item.PlayType = TPlayType::ptNews;
    const TColor news = GetPlayTypeColor(TPlayType::ptNews, false);
    // Column 1 takes the play type's colour without being asked to and even on the playing item,
    // where the mixed colour would otherwise stand. Column 112 does so just when ShowPlayType is
    // set, as the next two checks show.
    EXPECT_EQ(cell.Fill(item, 1, &item, TPlayStatus::psPlay, true).BGColor, news);
    EXPECT_EQ(cell.Fill(item, 112, nullptr, TPlayStatus::psStop, false, true).BGColor, news);
    EXPECT_EQ(cell.Fill(item, 112).BGColor, TColor(0xFFFFFF));

    // The number column: play and pause pictures for the current item, the mark always.
    const TCommonResources &r = TCommonResources::Instance();
    item.Mark = TMediaMark::fmLock;
    p = cell.Fill(item, 0, &item, TPlayStatus::psPause, true);
    // The first picture place is for the play state, where 1 means paused. The second is for the
    // mark, whose picture number is the value of the mark itself.
    EXPECT_EQ(p.ImageList[0], &r.Images_Media_PlayStatus);
    EXPECT_EQ(p.ImageIndex[0], 1);
    EXPECT_EQ(p.ImageList[1], &r.Images_Media_Mark);
    EXPECT_EQ(p.ImageIndex[1], static_cast<int>(TMediaMark::fmLock));
    EXPECT_EQ(p.Text, "1");
    // -1 means no picture: the play state belongs to the current item alone.
    EXPECT_EQ(cell.Fill(other, 0, &item, TPlayStatus::psPlay, true).ImageIndex[0], -1);
}

TEST_F(MediaColumns, TagWaveTypeAndHourPictures)
{
    TCell cell;
    const TCommonResources &r = TCommonResources::Instance();
    TMedia item;
    EXPECT_EQ(cell.Fill(item, 2).ImageIndex[0], -1);
    item.TagData.CreateTags("/x/song.mp3");
    item.TagData.SetStrValue(TTagValueType::tvTitle, "Song");
    // State 0 has no picture, so the picture number is one less than the state: state 1 shows
    // picture 0.
    ASSERT_EQ(item.TagData.GetStateIndex(), 1);
    EXPECT_EQ(cell.Fill(item, 2).ImageList[0], &r.Images_Media_Tag);
    EXPECT_EQ(cell.Params.ImageIndex[0], 0);

    struct TWaveCase
    {
        bool Curve, Trim;
        int Image;
    };
    // Curve and trim together give 0, a curve alone 1, a trim alone 2 and neither gives no
    // picture.
    for (const TWaveCase &c : {TWaveCase{true, true, 0}, TWaveCase{true, false, 1},
                               TWaveCase{false, true, 2}, TWaveCase{false, false, -1}}) {
        TMedia wave;
        wave.Fade.HasWaveForm = c.Curve;
        if (c.Trim)
            wave.Fade.ExtraMarks.SetTrimStartSec(0.5);
        EXPECT_EQ(cell.Fill(wave, 3).ImageIndex[0], c.Image) << c.Curve << c.Trim;
        if (c.Image >= 0) {
            EXPECT_EQ(cell.Params.ImageList[0], &r.Images_Media_Wave);
        }
    }

    item.Flag.IsReserve = true;
    item.TextFileName = "/t/a.txt";
    // The reserve picture takes the first place and the text-file picture the second, so both can
    // show in one cell.
    EXPECT_EQ(cell.Fill(item, 1).ImageIndex[0], TCommonResources::imgListReserve);
    EXPECT_EQ(cell.Params.ImageIndex[1], TCommonResources::imgListText);
    item.Flag.IsAutoJingle = true;
    // The reserve flag is still set, so this shows that the automatic jingle goes before it in the
    // first place.
    EXPECT_EQ(cell.Fill(item, 1).ImageIndex[0], TCommonResources::imgListAutoJingle);
    EXPECT_EQ(cell.Fill(item, 127).ImageIndex[0], -1);
    item.Flag.IsNewHour = true;
    EXPECT_EQ(cell.Fill(item, 127).ImageList[0], &r.Images_Hour_Mark);

    // Every list holds its pictures, each drawn at 16x16.
    for (const TImageList *list :
         {&r.Images_Media_PlayStatus, &r.Images_Media_Mark, &r.Images_List_Type,
          &r.Images_Media_Tag, &r.Images_Media_Wave, &r.Images_Error, &r.Images_Hour_Mark})
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_EQ(list->Image(i).size(), QSize(16, 16));
    // The counts tie the picture lists to the values that index them; a mark without its picture
    // would point past the end of the list.
    EXPECT_EQ(r.Images_Media_Mark.Count(), 7);
    EXPECT_EQ(r.Images_List_Type.Count(), 8);
    EXPECT_EQ(r.Images_Media_Tag.Count(), 4);
    EXPECT_EQ(r.Images_Media_Wave.Count(), 3);
}

TEST_F(MediaColumns, BadRowsAndMissingItemsLeaveTheCellEmpty)
{
    TCell cell;
    cell.Params.Clear(&cell.View);
    const TOVCellParams before = cell.Params;
    TMediaColumns::OnCellData(static_cast<TMedia *>(nullptr), 0, 0, 101, cell.Params, nullptr,
                              TPlayStatus::psStop, true, true);
    // A null item must return before it touches the params, so they are still as Clear left them.
    EXPECT_EQ(cell.Params.Text, before.Text);
    EXPECT_EQ(cell.Params.BGColor, before.BGColor);

    TBasicPropList<TMedia> list;
    list.Add(MakeItem("Only", "/a.mp3"), false, -1);
    // Just below the list, just past its single item, and far outside.
    for (int row : {-1, 1, 100}) {
        TMediaColumns::OnCellData(list, row, 0, 101, cell.Params, nullptr, TPlayStatus::psStop,
                                  false, false);
        EXPECT_EQ(cell.Params.Text, QString()) << row;
    }
    TMediaColumns::OnCellData(list, 0, 0, 101, cell.Params, nullptr, TPlayStatus::psStop, false,
                              false);
    EXPECT_EQ(cell.Params.Text, "Only");
    // Fill clears the params first, so the text of the call before cannot be what is read here.
    cell.Fill(*list.Items(0), 5000);
    EXPECT_EQ(cell.Params.Text, QString());
}

namespace {

// The headers in the user's language, as the program shows them.
class MediaColumnsInEnglish : public EnglishDataFolderTest
{
protected:
    void SetUp() override
    {
        // Loads the English texts, so that headers read Title and not Column_Title as in the tests
        // above.
        EnglishDataFolderTest::SetUp();
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp.
        ResetUserLocale();
        EnglishDataFolderTest::TearDown();
    }
};

} // namespace

// A history view of a dozen items of every play type, drawn offscreen; with
// TALLYVOX_SCREENSHOTS set the picture is kept there for a look.
TEST_F(MediaColumnsInEnglish, HistoryViewDrawsEveryKindOfItem)
{
    // Confirms that the language is loaded before the view is drawn with its headers.
    EXPECT_EQ(TMediaColumns::ColumnCaption(101), "Title");
    EXPECT_EQ(TMediaColumns::ColumnCaption(401), "Card: Advertiser");

    TBasicPropList<TMedia> list;
    const char *titles[] = {"Morning news",     "Weather",          "Jingle: station ID",
                            "Advert: Bakery",   "Top of the hour",  "Song of the week",
                            "Interview",        "Traffic",          "Advert: Garage",
                            "Jingle: sweeper",  "Evening programme", "Relay: concert"};
    // Twelve rows for each play type. The flags below use different divisors, so they fall
    // together in changing combinations.
    for (int i = 0; i < 12 * PlayTypeCount; ++i) {
        auto item = MakeItem(QString::fromLatin1(titles[i % 12]),
                             QStringLiteral("/srv/audio/%1.mp3").arg(i));
        item->PlayType = static_cast<TPlayType>(i % PlayTypeCount);
        item->SetDuration((150 + i * 7) * Second);
        item->LogStartTime = March1 + 6 * Hour + i * 3 * Minute;
        item->LogStopTime = item->LogStartTime + (150 + i * 7) * Second;
        item->Fade.Color = i % 5 == 0 ? TColor(0xE0F0FF) : TColor(0xFFFFFF);
        item->Flag.IsNewHour = i % 20 == 0;
        item->Flag.IsReserve = i % 9 == 4;
        item->Flag.IsAutoJingle = i % 11 == 3;
        item->Flag.IsPlayed = i % 7 == 2;
        item->Fade.HasWaveForm = i % 3 != 0;
        if (i % 4 == 1)
            item->Fade.ExtraMarks.SetTrimStartSec(0.4);
        if (i % 6 == 2) {
            item->TagData.CreateTags(item->FileName());
            item->TagData.SetStrValue(TTagValueType::tvTitle, "T");
        }
        // Row 5 is the first missing file and, being divisible by five, also has a coloured fade.
        // The pixel check on that row thus shows too that a missing file leaves the background
        // alone.
        if (i % 13 == 5)
            item->SetFileNotExists();
        item->Mark = static_cast<TMediaMark>(i % 7);
        list.Add(std::move(item), false, -1);
    }
    TOVListView view;
    // Wide enough for the cells read below: the columns up to the title take 75, four times 30 and
    // 200, so 395 in unscaled width.
    view.resize(1100, 520);
    TMediaColumns::Update(&view, TMediaColumnsType::mctHistory);
    const TMedia *current = list.Items(3);
    view.OnCellData = [&](TOVListView *, int ARow, int ACol, int ATag, TOVCellParams &Params) {
        TMediaColumns::OnCellData(list, ARow, ACol, ATag, Params, current, TPlayStatus::psPlay,
                                  true, true);
    };
    // The view learns just the number of rows and asks the callback for a cell when it needs one.
    view.SetRowCount(list.Count());
    view.show();
    // Lets the view finish its layout before the picture is taken; the cell positions read below
    // depend on it.
    QApplication::processEvents();
    const QPixmap shot = view.grab();
    ASSERT_FALSE(shot.isNull());
    if (const QByteArray folder = qgetenv("TALLYVOX_SCREENSHOTS"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + "/media-columns-history.png");
    // Backgrounds as drawn, read beside the right edge of a cell where no text
    // reaches: the playing row mixed, a row with a coloured fade in that colour,
    // the play-type column in the play type's colour.
    const QImage image = shot.toImage();
    // Looks for the column by its tag among the shown ones. The search has no end of its own, so
    // the tag must be one that this view shows.
    const auto background = [&](int Row, int Tag) {
        int column = 0;
        while (view.Columns().Items(column)->Tag != Tag)
            ++column;
        const QRect cell = view.visualRect(view.model()->index(Row, column));
        // The cell's place is relative to the area below the header, while the picture covers the
        // whole view, so the point is moved over to the view first.
        const QPoint point = view.viewport()->mapTo(
            &view, QPoint(cell.right() - 3, cell.center().y()));
        // On a scaled screen the picture has more pixels than the view has points, hence the
        // factor.
        return image.pixelColor(point * image.devicePixelRatio()).rgb();
    };
    // Colours here and in Qt hold red and blue in different places, so both sides of a check are
    // brought to Qt's form.
    const auto rgb = [](TColor Color) { return ColorToQColor(Color).rgb(); };
    // Row 3 is the current item and has a white fade, since 3 is not divisible by five; the
    // expected colour is therefore the mix with white.
    EXPECT_EQ(background(3, 101), rgb(ColorUtil().Mix(0xFFFFFF, 0xDDFFCC, 50)));
    EXPECT_EQ(background(4, 101), rgb(0xFFFFFF));
    EXPECT_EQ(background(5, 101), rgb(0xE0F0FF));
    EXPECT_EQ(background(6, 1), rgb(GetPlayTypeColor(list.Items(6)->PlayType, false)));
}
