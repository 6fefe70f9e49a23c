/*
 * Compares the HTML page of a media list byte for byte with expected pages put together from small
 * fragments. The fragment helpers return one piece of markup each, and Page frames them with byte
 * order mark, head, title and foot. The fixture builds the media items from short records, lets
 * the exporter write into memory and swaps the text lookup for one that answers with the key, so
 * key names stand where a user would read captions. Locale and lookup are shared by the whole
 * process, so they are set before each test and put back after it. The last test turns to failing
 * devices and to files on disk.
 */
#include "app/Class_HTMLExport.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/Language_Functions.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"
#include "reports/Class_TallyvoxSettings.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace {

// Times are counted in days, with the time of day as the fraction: March1 + 6 * Hour is 45352.25,
// which is 06:00 on 1 March 2024.
constexpr TDateTime March1 = 45352; // a Friday
constexpr TDateTime Minute = 1.0 / 1440;
constexpr TDateTime Hour = 1.0 / 24;

// The fixed lines of every page, as the station's clients have them.
const QByteArray Head =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN"><html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"><style>body, td { font-family: Arial; font-size: 10pt } td { white-space: nowrap; padding: 2px;}</style></head><body>)";
const QByteArray Foot =
    R"(<br><table border="0" width="100%" cellspacing="0" cellpadding="0"><tr><td bgColor="#000000"></td></tr><tr><td><b>Tallyvox</b></td></tr></table></body></html>)";
const QByteArray DayTable =
    R"(<br><table border="1" borderColor="#C0C0C0" style="border-collapse: collapse" width="100%" cellspacing="0" cellpadding="0">)";
const QByteArray Spacer =
    R"(<tr><td width="100%" colspan="6" height="15px" bgColor="#FFFFFF"></td></tr>)";

// Title goes in as it is, so a caller must pass text that is already escaped and encoded as UTF-8.
QByteArray TitleLine(const QByteArray &Title)
{
    return R"(<table border="0" width="100%" cellspacing="0" cellpadding="0"><tr><td><b>)" +
           Title + R"(</b></td></tr><tr><td bgColor="#000000"></td></tr></table>)";
}

// The day header with the columns "#" (right), "Title" (left) and "Type" (centre).
QByteArray DayHeader(const QByteArray &Day)
{
    // The day's table is still open at the end of this fragment. The body that uses it has to add
    // the rows and then the closing table tag.
    return R"(<br><br><table border="1" borderColor="#C0C0C0" style="border-collapse: collapse" width="100%"><tr><td align="center" style="font-size: 20px" width="100%" bgColor="#EFEFEF">&nbsp;<b>)" +
           Day + "</b></tr></td></table>\r\n" + DayTable + "\r\n<tr>\r\n" +
           R"(<td width="75px" align="right" bgColor="#FFFFFF">#</td>)" "\r\n" +
           R"(<td width="200px" bgColor="#FFFFFF">Title</td>)" "\r\n" +
           R"(<td width="100px" align="center" bgColor="#FFFFFF">Type</td>)" "\r\n</tr>";
}

// Widths and alignments repeat those of Columns, so the two must be changed together; the
// left-aligned title cell carries no align attribute. Texts have to come in escaped form.
QByteArray Row(const QByteArray &Color, const QByteArray &Number, const QByteArray &Title,
               const QByteArray &Type)
{
    return "<tr>\r\n<td width=\"75px\" align=\"right\" bgColor=\"" + Color + "\">" + Number +
           "</td>\r\n<td width=\"200px\" bgColor=\"" + Color + "\">" + Title +
           "</td>\r\n<td width=\"100px\" align=\"center\" bgColor=\"" + Color + "\">" + Type +
           "</td>\r\n</tr>";
}

// The title spans three cells because Columns has three entries; another column there changes the
// number expected here.
QByteArray BlockTitle(const QByteArray &Color, const QByteArray &Title)
{
    return R"(<tr><td width="100%" colspan="3" bgColor=")" + Color + R"(">&nbsp;<b>)" + Title +
           "</b></td></tr>";
}

// Unlike in Row, the cells follow each other without line breaks. The statistics test relies on
// this to tell a statistics row from an item row.
QByteArray StatRow(const QByteArray &Color, const QByteArray &Caption, const QByteArray &Count,
                   const QByteArray &Log, const QByteArray &Duration)
{
    return R"(<tr bgColor=")" + Color + R"("><td width="150px" align="center" >)" + Caption +
           R"(</td><td width="100px" align="right" >)" + Count +
           R"(</td><td width="100px" align="right" >)" + Log +
           R"(</td><td width="100px" align="right" >)" + Duration + "</td></tr>";
}

// Ends each part with CR LF, so the parts themselves must come without a trailing line break. A
// part missing from Body or split differently shows up as a difference in bytes.
QByteArray Page(const QByteArray &Title, const QList<QByteArray> &Body)
{
    // The three bytes are the UTF-8 byte order mark; they stand once, in front of the doctype.
    QByteArray Bytes = "\xEF\xBB\xBF" + Head + "\r\n" + TitleLine(Title) + "\r\n";
    for (const QByteArray &Part : Body)
        Bytes += Part + "\r\n";
    return Bytes + Foot + "\r\n";
}

// The members are filled by position in the tests: title, playlist title, kind, start in the log.
// Changing their order changes what the braces mean.
struct TItem
{
    QString Title;
    QString List;
    TPlayType PlayType;
    TDateTime LogStart;
};

// The first number selects what a cell shows: 0 gives the running number, 101 the title and 112
// the kind of the item. Width and alignment return as attributes of the expected cells.
const THTMLExportColumns Columns{{0, "#", 75, TAlignment::taRightJustify},
                                 {101, "Title", 200, TAlignment::taLeftJustify},
                                 {112, "Type", 100, TAlignment::taCenter}};

// The range ends one millisecond before midnight. The title shows hours and minutes without
// seconds, hence 23:59.
const QByteArray WholeMarch1 = "Report 01.03.2024 00:00 - 01.03.2024 23:59";

// Every key answers itself, but the message of a failed save names its file.
QString Lookup(const QString &Key)
{
    return Key == u"Report.Error.ExportWrite" ? QStringLiteral("Cannot write %s: %s") : Key;
}

// The two flags of Options are, in order, splitting into playlists and the statistics table. Title
// is the expected title line, and the test also reads from it how long the range is.
struct TPageCase
{
    const char *Name;
    std::vector<TItem> Items;
    THTMLExportOptions Options;
    QByteArray Title;
    QList<QByteArray> Body;
};

class HTMLExport : public ::testing::Test
{
protected:
    // Dates in the page follow the user's locale. With US English fixed here, 1 March reads 3/1/24
    // (Friday) on any machine.
    void SetUp() override
    {
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        LanguageManager(); // takes the lookup over when first made
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&Lookup);
    }
    // Restores the earlier lookup and the default locale, also for the test that changes to
    // Finnish in its middle.
    void TearDown() override
    {
        Hooks::SetTextLookup(FLookupBefore);
        ResetUserLocale();
    }

    // Gives each item two different lengths: a duration of three minutes, and a file stop time two
    // minutes after the start in the log. The statistics columns can so be told apart by their
    // sums.
    static std::unique_ptr<TMediaList> List(const std::vector<TItem> &Items)
    {
        auto Medias = std::make_unique<TMediaList>();
        for (const TItem &Item : Items) {
            auto Media = std::make_unique<TMedia>();
            Media->SetTitle(Item.Title);
            Media->ListTitle = Item.List;
            Media->PlayType = Item.PlayType;
            Media->LogStartTime = Item.LogStart;
            Media->SetDuration(3 * Minute);
            Media->FileStopTime = Item.LogStart + 2 * Minute;
            Medias->Add(std::move(Media));
        }
        return Medias;
    }

    // One millisecond is 1 / 86400000 of a day, so the default range covers all of 1 March up to
    // 23:59:59.999.
    static QByteArray Write(TMediaList &Medias, const THTMLExportOptions &Options,
                            TDateTime Start = March1,
                            TDateTime Stop = March1 + 1 - 1.0 / 86400000)
    {
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        TTallyvoxHTMLExport::WritePage(Buffer, Medias, Columns, Start, Stop, Options);
        return Buffer.data();
    }

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
};

// The statistics table when nothing is counted: the caption row and then the kinds in their fixed
// order, each with zeros. Retransmissions have no row of their own, so a list made up of them
// gives just this table.
QList<QByteArray> ZeroStatistics()
{
    return {R"(<br><table border="1" borderColor="#C0C0C0" style="border-collapse: collapse" cellspacing="0" cellpadding="0">)",
            StatRow("#ffffff", "Column_Type", "Column_FilesCount", "Column_Log_Duration",
                    "Column_Duration"),
            StatRow("#ffffff", "None", "0", "00:00:00", "00:00:00"),
            StatRow("#eeeeee", "ListType_File", "0", "00:00:00", "00:00:00"),
            StatRow("#ffdddd", "ListType_Music", "0", "00:00:00", "00:00:00"),
            StatRow("#ddffdd", "ListType_Program", "0", "00:00:00", "00:00:00"),
            StatRow("#ddddff", "ListType_Advertise", "0", "00:00:00", "00:00:00"),
            StatRow("#ddffff", "ListType_News", "0", "00:00:00", "00:00:00"),
            StatRow("#ffddff", "ListType_Jingle", "0", "00:00:00", "00:00:00"),
            "</table>"};
}

// Numbers run on through playlists and days: the bulletin in playlist B is number 3, and the first
// item after midnight is number 2. An open table is closed before the next day's header starts.
TEST_F(HTMLExport, PagesAreByteForByteWhatClientsReceive)
{
    using enum TPlayType;
    const QByteArray Friday = "3/1/24 (Friday)";
    const QByteArray Saturday = "3/2/24 (Saturday)";
    // Statistics come before the first day. The second retransmission is set off by a spacer, but
    // its own playlist title, Relay 2, is not expected anywhere.
    QList<QByteArray> OnlySources = ZeroStatistics();
    OnlySources << DayHeader(Friday) << BlockTitle("#ffffaa", "Relay")
                << Row("#ffffdd", "1", "News relay", "ListType_Source") << Spacer
                << Row("#ffffdd", "2", "Sport relay", "ListType_Source") << "</table>";

    const std::vector<TPageCase> Cases = {
        {"one day, not split",
         {{"Song A", "A", ptMusic, March1 + 10 * Hour}, {"Song B", "B", ptFile, March1 + 11 * Hour}},
         {false, false},
         WholeMarch1,
         {DayHeader(Friday), Row("#ffdddd", "1", "Song A", "ListType_Music"),
          Row("#eeeeee", "2", "Song B", "ListType_File"), "</table>"}},
        {"playlists A, A, B split",
         {{"Song A", "A", ptMusic, March1 + 10 * Hour},
          {"Spot", "A", ptAdvertise, March1 + 10 * Hour + 3 * Minute},
          {"Bulletin", "B", ptNews, March1 + 11 * Hour}},
         {true, false},
         WholeMarch1,
         {DayHeader(Friday), BlockTitle("#ffaaaa", "A"),
          Row("#ffdddd", "1", "Song A", "ListType_Music"),
          Row("#ddddff", "2", "Spot", "ListType_Advertise"), Spacer, BlockTitle("#aaffff", "B"),
          Row("#ddffff", "3", "Bulletin", "ListType_News"), "</table>"}},
        {"across midnight",
         {{"Late", "Night", ptMusic, March1 + 23 * Hour + 58 * Minute},
          {"Early", "Night", ptMusic, March1 + 1 + 2 * Minute}},
         {false, false},
         "Report 01.03.2024 00:00 - 02.03.2024 23:59",
         {DayHeader(Friday), Row("#ffdddd", "1", "Late", "ListType_Music"), "</table>",
          DayHeader(Saturday), Row("#ffdddd", "2", "Early", "ListType_Music"), "</table>"}},
        {"only retransmissions, with statistics",
         {{"News relay", "Relay", ptSource, March1 + 9 * Hour},
          {"Sport relay", "Relay 2", ptSource, March1 + 10 * Hour}},
         {true, true},
         WholeMarch1,
         OnlySources},
        {"texts that look like markup",
         {{"Rock & <Roll>", "Say \"hi\"", ptJingle, March1 + 8 * Hour}},
         {true, false},
         WholeMarch1,
         {DayHeader(Friday), BlockTitle("#ffaaff", "Say &quot;hi&quot;"),
          Row("#ffddff", "1", "Rock &amp; &lt;Roll&gt;", "ListType_Jingle"), "</table>"}},
    };
    for (const TPageCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Medias = List(Case.Items);
        // The stop time is derived from the expected title: a case with any title but WholeMarch1
        // gets a range up to the end of 2 March. A case with yet another range needs a change
        // here.
        const TDateTime Stop =
            Case.Title == WholeMarch1 ? March1 + 1 - 1.0 / 86400000 : March1 + 2 - 1.0 / 86400000;
        EXPECT_EQ(Write(*Medias, Case.Options, March1, Stop).toStdString(),
                  Page(Case.Title, Case.Body).toStdString());
    }
}

TEST_F(HTMLExport, TextsBeyondAsciiAreEscapedAndEncodedCellByCell)
{
    using enum TPlayType;
    // A title cut in the middle of a surrogate pair (a broken tag) ends in a
    // replacement character inside its own cell, not in the next one.
    const QString Cut = QStringLiteral("Cut ") + QChar(0xD83C);
    // Both items share one playlist title, so a single block title is expected. The ampersand,
    // angle brackets and double quotes turn into entities, while Cyrillic letters and the « »
    // quotes pass as plain UTF-8.
    auto Medias = List({{QStringLiteral("Рок & <Ролл> \"ё\""), QStringLiteral("Эфир & «утро»"),
                         ptMusic, March1 + 8 * Hour},
                        {Cut, QStringLiteral("Эфир & «утро»"), ptMusic, March1 + 9 * Hour}});
    // EF BF BD is the replacement character U+FFFD in UTF-8. It must stand before the closing tag
    // of its cell, with the next cell intact.
    EXPECT_EQ(Write(*Medias, {true, false}).toStdString(),
              Page(WholeMarch1,
                   {DayHeader("3/1/24 (Friday)"),
                    BlockTitle("#ffaaaa", "Эфир &amp; «утро»"),
                    Row("#ffdddd", "1", "Рок &amp; &lt;Ролл&gt; &quot;ё&quot;", "ListType_Music"),
                    Row("#ffdddd", "2", "Cut \xEF\xBF\xBD", "ListType_Music"), "</table>"})
                  .toStdString());
}

TEST_F(HTMLExport, StatisticsCountEveryKindAndSkipUnknownDurations)
{
    using enum TPlayType;
    // The retransmission is there to show that it is left out of the counts; the two music items
    // make up the sums.
    auto Medias = List({{"One", "A", ptMusic, March1 + 10 * Hour},
                        {"Two", "A", ptMusic, March1 + 11 * Hour},
                        {"Relay", "A", ptSource, March1 + 12 * Hour}});
    // A file whose length nobody knows carries the missing-duration marker.
    Medias->Items(1)->SetDuration(static_cast<double>(std::numeric_limits<qint64>::max()) / 86400000.0);
    const QByteArray Bytes = Write(*Medias, {false, true});
    // Both files count, and both add their two minutes in the log, which gives 00:04:00. The
    // duration sum takes just the first file's three minutes, as the second one's is unknown.
    EXPECT_TRUE(Bytes.contains(StatRow("#ffdddd", "ListType_Music", "2", "00:04:00", "00:03:00")))
        << Bytes.toStdString();
    // The retransmission must not land in the row for items without a kind either.
    EXPECT_TRUE(Bytes.contains(StatRow("#ffffff", "None", "0", "00:00:00", "00:00:00")));
    // The item row of the retransmission does contain ListType_Source, but a line break follows
    // its cell. Only a statistics row would have the next cell directly behind it.
    EXPECT_FALSE(Bytes.contains("ListType_Source</td><td"));
}

TEST_F(HTMLExport, TitleAndFileNameOfOneDaySetting)
{
    TTallyvoxSettings Setting;
    Setting.StartDate = March1;
    Setting.StopDate = March1;
    // With both times switched off, equal start and stop dates mean the whole day, from 00:00 to
    // 23:59, and not an empty range.
    Setting.UseStartTime = false;
    Setting.UseStopTime = false;
    EXPECT_EQ(TTallyvoxHTMLExport::ProposedFileName(Setting.StartDateTime(),
                                                    Setting.StopDateTime()),
              "Report-2024_03_01-2024_03_01.htm");
    EXPECT_EQ(TTallyvoxHTMLExport::Title(Setting.StartDateTime(), Setting.StopDateTime()),
              QString::fromUtf8(WholeMarch1));
    // One moment: no second half.
    EXPECT_EQ(TTallyvoxHTMLExport::Title(March1 + 6 * Hour, March1 + 6 * Hour),
              "Report 01.03.2024 06:00");
    // The time separator is the locale's; "." and "-" stay as they are.
    SetUserLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(TTallyvoxHTMLExport::Title(March1, March1 + 6 * Hour),
              "Report 01.03.2024 00.00 - 01.03.2024 06.00");
}

// A device that takes a few bytes, then reports the disk full.
class TFullDisk : public QIODevice
{
public:
    // Bytes accepted so far; any value above zero makes the next write fail.
    qint64 Taken = 0;

protected:
    // QIODevice demands this override; the device is opened for writing only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 Size) override
    {
        // The first write is accepted whole, whatever its size, and later ones fail. A page
        // written in one piece would therefore succeed, which is why the test needs a long list.
        if (Taken > 0) {
            setErrorString("No space left on device");
            return -1;
        }
        Taken += Size;
        return Size;
    }
};

TEST_F(HTMLExport, FailedWritesRaiseAndLeaveNoPage)
{
    // Enough items that the page is written in more than one piece.
    std::vector<TItem> Items(4000, {"A title long enough to fill the page", "A",
                                    TPlayType::ptMusic, March1 + 10 * Hour});
    auto Medias = List(Items);
    TFullDisk Disk;
    Disk.open(QIODevice::WriteOnly);
    EXPECT_THROW(
        TTallyvoxHTMLExport::WritePage(Disk, *Medias, Columns, March1, March1, {}), Exception);

    QTemporaryDir Dir;
    const QString Missing = Dir.filePath("no/such/folder/page.htm");
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well. The
    // reason after the colon depends on the system, so only the part before it is compared.
    try {
        TTallyvoxHTMLExport::SavePage(Missing, *Medias, Columns, March1, March1, {});
        ADD_FAILURE() << "the save into a missing folder succeeded";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().startsWith("Cannot write " + Missing + ": "))
            << E.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(Missing));

    // A folder of that name is not replaced by the page.
    const QString Folder = Dir.filePath("page.htm");
    // The subfolder makes the target a folder with content, whose survival can be checked after
    // the refused save.
    QDir().mkpath(Folder + "/inside");
    EXPECT_THROW(TTallyvoxHTMLExport::SavePage(Folder, *Medias, Columns, March1, March1, {}),
                 Exception);
    EXPECT_TRUE(QFileInfo(Folder + "/inside").isDir());
    // Lists files only, so the folder page.htm does not appear; a half-written page left beside it
    // would.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());

    // A good save replaces an older page whole.
    const QString Good = Dir.filePath("good.htm");
    // Starts from existing content, so the checks of first and last bytes below also show that
    // nothing of it stays in front of or behind the new page.
    testutil::WriteBytes(Good, "old page");
    TTallyvoxHTMLExport::SavePage(Good, *Medias, Columns, March1, March1, {});
    const QByteArray Saved = testutil::ReadBytes(Good);
    EXPECT_TRUE(Saved.startsWith("\xEF\xBB\xBF<!DOCTYPE"));
    EXPECT_TRUE(Saved.endsWith("</body></html>\r\n"));
}

} // namespace
