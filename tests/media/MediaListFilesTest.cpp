/*
 * Checks how media lists are read from and written to M3U, PLS and PRO files, with real files in a
 * temporary folder made fresh for each test. The parsing tests write list bytes, import them and
 * flatten the items into plain values to compare. The export tests match the written bytes against
 * stored fixtures and then read the file back, so both directions must agree. The later tests
 * cover what becomes of a list file met during an import: kept as an item, expanded, asked about,
 * or stopped at the item limit. The limit and the text lookup are global, so the test that changes
 * them also puts them back.
 */
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "media/Class_MediaList.h"
#include "media/Class_ProList.h"

#include "QuestionBox.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include "framework/Dialog_Message.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// TDateTime counts in days, so a length in seconds is multiplied by this before SetDuration: 185 *
// Second is read back as 185000 ms.
constexpr TDateTime Second = 1.0 / 86400;

// Returns void because ASSERT_TRUE can only be used in such a function. A failed open ends this
// helper but not the calling test. The file is closed when File goes out of scope, so the bytes
// are on disk before the caller reads them.
void WriteFile(const QString &FileName, const QByteArray &Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << FileName.toStdString();
    File.write(Bytes);
}

// A copy of the three values the tests compare. It holds no TMedia pointer, so it stays valid
// after the list that owned the items is gone.
struct TImported
{
    QString FileName;
    // 0 stands for a length the list file did not give or gave unreadably.
    qint64 DurationMs;
    QString Title;
    friend bool operator==(const TImported &, const TImported &) = default;
    // Lets a failed vector comparison print its items as readable text.
    friend std::ostream &operator<<(std::ostream &Out, const TImported &Item)
    {
        return Out << Item.FileName.toStdString() << " " << Item.DurationMs << " "
                   << Item.Title.toStdString();
    }
};

std::vector<TImported> Imported(const TMediaList &List)
{
    std::vector<TImported> Result;
    for (TMedia *Item : List)
        Result.push_back({Item->FileName(), Item->GetDurationMs(), Item->Title()});
    return Result;
}

// The items a list file of that name and content gives.
std::vector<TImported> Import(const QTemporaryDir &Dir, const QString &Name,
                              const QByteArray &Bytes)
{
    // The extension in Name matters as much as the content: the same kind of lines import from
    // "list.m3u" and give nothing from "list.txt".
    const QString FileName = Dir.filePath(Name);
    WriteFile(FileName, Bytes);
    // The list and its items are destroyed on return, so the result has to be copied out by
    // Imported first.
    TMediaList List;
    List.ImportWinampList(FileName);
    return Imported(List);
}

} // namespace

TEST(MediaListM3U, LinesGiveItemsWithTheirLengthsAndTitles)
{
    QTemporaryDir Dir;
    // Relative entries are resolved against the folder of the list file, not the working
    // directory.
    const QString Base = Dir.path() + "/";
    const std::vector<TImported> Expected = {
        {"D:/Music/a.mp3", 185000, "Artist - Song"},
        // No information line: no length, and the title falls back to the name.
        {Base + "Sub/b.mp3", 0, "b"},
        // A stream's "-1" is an unknown length, not a negative one.
        {"http://radio.example/stream", 0, "Live"},
        {Base + "c.mp3", 0, "No number"},
        {"D:/Music/d.mp3", 7000, "A, with comma"},
    };
    // One input mixes the variants a reader must accept: a lower-case header, CRLF and bare LF
    // line ends, backslashes, and a last line without an end. "#EXTINF:185" becomes 185000 ms and
    // applies to the next file only, so Sub/b.mp3 does not inherit it. The title begins after the
    // first comma, which keeps "A, with comma" whole.
    EXPECT_EQ(Import(Dir, "list.m3u",
                     "#extm3u\r\n#EXTINF:185,Artist - Song\r\nD:\\Music\\a.mp3\r\n"
                     "\r\n# a comment\r\nSub/b.mp3\r\n"
                     "#EXTINF:-1,Live\r\nhttp://radio.example/stream\r\n"
                     "#EXTINF:abc,No number\r\nc.mp3\r\n"
                     "#EXTINF:7,A, with comma\nD:/Music/d.mp3"),
              Expected);
}

// The information test is case-sensitive: a lower-case line is a comment
// that sets nothing.
TEST(MediaListM3U, LowerCaseInformationLineIsOnlyAComment)
{
    QTemporaryDir Dir;
    // The upper-case extension is still recognised, so the missing title and length come from the
    // information line alone.
    EXPECT_EQ(Import(Dir, "lower.M3U", "#EXTM3U\r\n#extinf:185,Ignored\r\nD:/x.mp3\r\n"),
              std::vector<TImported>({{"D:/x.mp3", 0, "x"}}));
}

TEST(MediaListPLS, EntriesGiveItemsAndTitlesBeforeAFileAreIgnored)
{
    QTemporaryDir Dir;
    const std::vector<TImported> Expected = {
        {"D:/Music/one.mp3", 185000, "First"},
        {Dir.path() + "/two.mp3", 0, "two"},
        {"http://radio.example/live", 0, "Stream"},
    };
    // Title0 has no item to belong to yet and is dropped. Length2=x and Length3=-1 both give 0,
    // and "file3" and "TITLE3" show that keys are matched in any case. NumberOfEntries stands in
    // the middle and does not end the reading.
    EXPECT_EQ(Import(Dir, "list.pls",
                     "[playlist]\r\nTitle0=Before any file\r\nFile1=D:/Music/one.mp3\r\n"
                     "Title1=First\r\nLength1=185\r\nFile2=two.mp3\r\nLength2=x\r\n"
                     "NumberOfEntries=3\r\nfile3=http://radio.example/live\r\n"
                     "TITLE3=Stream\r\nLength3=-1\r\nVersion=2\r\n"),
              Expected);
}

TEST(MediaListImport, UnreadableListFilesImportNothing)
{
    QTemporaryDir Dir;
    QByteArray Garbage;
    // 37 is odd and so shares no factor with 256: the 512 steps produce each byte value exactly
    // twice, zero bytes and line ends included, and the same bytes on every run.
    for (int I = 0; I < 512; ++I)
        Garbage.append(static_cast<char>((I * 37) % 256));
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } Cases[] = {
        {"empty.m3u", ""},
        {"empty.pls", ""},
        {"garbage.m3u", Garbage},
        {"garbage.pls", Garbage},
        {"list.txt", "D:/a.mp3\r\n"},
        {"nolines.pls", "[playlist]\r\nnothing here\r\n"},
    };
    for (const auto &Case : Cases)
        EXPECT_TRUE(Import(Dir, Case.Name, Case.Bytes).empty()) << Case.Name;

    TMediaList List;
    // A missing file is neither an exception nor an item: the list just stays empty.
    List.ImportWinampList(Dir.filePath("missing.m3u"));
    EXPECT_EQ(List.Count(), 0);
}

TEST(MediaListImport, NewItemsCopyTheDefaultItem)
{
    QTemporaryDir Dir;
    WriteFile(Dir.filePath("a.m3u"), "#EXTINF:3,A\r\nD:/a.mp3\r\n");
    TMediaList List;
    // The default item has to be filled before the import, because new items take their fields
    // from it as they are made.
    List.DefaultMedia().PlayType = TPlayType::ptAdvertise;
    List.DefaultMedia().SpotsCount = 2;
    List.ImportWinampList(Dir.filePath("a.m3u"));
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Items(0)->PlayType, TPlayType::ptAdvertise);
    EXPECT_EQ(List.Items(0)->SpotsCount, 2);
    // What the list file says about an item is applied over the copied defaults.
    EXPECT_EQ(List.Items(0)->Title(), "A");
}

// Paths are written relative to the list's folder where they can be (a
// sibling folder through "../"), in full on another drive; items without a
// file are left out.
TEST(MediaListM3U, ExportWritesTheGoldenBytes)
{
    QTemporaryDir Dir;
    TMediaList List;
    // Ownership passes to the list with the move, so Item must not be used after List.Add.
    auto Add = [&List](const QString &FileName, const QString &Title, int Seconds) {
        auto Item = std::make_unique<TMedia>();
        Item->SetFileName(FileName);
        Item->SetTitle(Title);
        Item->SetDuration(Seconds * Second);
        List.Add(std::move(Item), false, -1);
    };
    Add("D:/Music/Song.mp3", QString::fromUtf8("Утро - Song"), 185);
    Add(Dir.filePath("Lists/Media/near.mp3"), "Near", 5);
    // This item has a text file but no FileName, which is why four items go in and three come back
    // below.
    auto Text = std::make_unique<TMedia>();
    Text->TextFileName = Dir.filePath("Lists/news.txt");
    Text->SetTitle("News text");
    List.Add(std::move(Text), false, -1);
    // Lies beside the list's folder, so it is reached as "../Other/sibling.mp3".
    Add(Dir.filePath("Other/sibling.mp3"), "Sibling", 61);

    // The folder of the list does not exist yet: the export makes it.
    const QString ListFile = Dir.filePath("Lists/out.m3u");
    List.ExportPlayList(ListFile);
    // The fixture can be compared byte for byte although the temporary folder has another name on
    // each run, since the paths below it are written relative.
    EXPECT_EQ(testutil::ReadBytes(ListFile),
              testutil::ReadBytes(testutil::Fixture("media/export-three.m3u")));

    // Read back, the list names the same files.
    TMediaList Back;
    Back.ImportWinampList(ListFile);
    ASSERT_EQ(Back.Count(), 3);
    EXPECT_EQ(Back.Items(1)->FileName(), Dir.filePath("Lists/Media/near.mp3"));
    EXPECT_EQ(Back.Items(2)->FileName(), Dir.filePath("Other/sibling.mp3"));

    TMediaList Empty;
    Empty.ExportPlayList(Dir.filePath("empty.m3u"));
    // An empty list still gives a file: the UTF-8 byte order mark and the header line.
    EXPECT_EQ(testutil::ReadBytes(Dir.filePath("empty.m3u")), "\xEF\xBB\xBF#EXTM3U\r\n");
    // An extension that names no known list format writes no file at all.
    Empty.ExportPlayList(Dir.filePath("other.xyz"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("other.xyz")));
}

namespace {

// A drive-letter path, a path below the list's folder and a text-only item.
void FillThree(TMediaList &List, const QString &ListFolder)
{
    // Returns the item as the list now owns it, so a caller can set further fields after the
    // unique_ptr has been moved away.
    auto Add = [&List](const QString &FileName, const QString &Title, int Seconds) {
        auto Item = std::make_unique<TMedia>();
        Item->SetFileName(FileName);
        Item->SetTitle(Title);
        Item->SetDuration(Seconds * Second);
        return List.Add(std::move(Item), false, -1);
    };
    Add("D:/Music/Song.mp3", QString::fromUtf8("Утро - Song"), 185);
    Add(ListFolder + "/Media/near.mp3", "Near", 5)->PlayType = TPlayType::ptJingle;
    // The text file is on a fixed drive path, which keeps the name of the temporary folder out of
    // the golden bytes.
    Add(QString(), "News text", 0)->TextFileName = "D:/Texts/news.txt";
}

} // namespace

TEST(MediaListPro, ExportWritesTheGoldenBytesAndReadsBackTheSameList)
{
    QTemporaryDir Dir;
    TMediaList List;
    FillThree(List, Dir.filePath("Lists"));
    const QString ListFile = Dir.filePath("Lists/out.pro");
    List.ExportPlayList(ListFile);
    const QByteArray Written = testutil::ReadBytes(ListFile);
    EXPECT_EQ(Written, testutil::ReadBytes(testutil::Fixture("media/export-three.pro")))
        << Written.toStdString();

    TProList Read;
    ASSERT_TRUE(Read.LoadFromFile(ListFile));
    EXPECT_EQ(Read.FilesCount, 3);
    // Comparing the list texts covers the fields that are written, such as the jingle type,
    // without naming each one.
    EXPECT_EQ(Read.Medias().ToString(), List.ToString());
    // The relative path in the file must come back as the full path it was written from.
    EXPECT_EQ(Read.Medias().Items(1)->FileName(), Dir.filePath("Lists/Media/near.mp3"));
}

TEST(MediaListPro, HeaderKeysAreWrittenOnlyWhenSetAndReadIgnoringCase)
{
    QTemporaryDir Dir;
    TProList Empty;
    Empty.SaveToFile(Dir.filePath("empty.pro"));
    EXPECT_EQ(testutil::ReadBytes(Dir.filePath("empty.pro")),
              "\xEF\xBB\xBF[Header]\r\n\r\n[Files]\r\n");

    TProList List;
    // Section and key names come in mixed case, and two of the numbers are unreadable on purpose
    // to show their fallbacks.
    List.FromString("[header]\r\ndescription=Morning\r\nCOUNT=x\r\ntopitem=4\r\n"
                    "FocusedItem=bad\r\n[Files]\r\nPath=D:/a.mp3\r\n");
    EXPECT_EQ(List.Title, "Morning");
    // The file count comes from the header, not from the items: "x" gives 0 although one item is
    // read below.
    EXPECT_EQ(List.FilesCount, 0);
    EXPECT_EQ(List.ListTopItem, 4);
    // An unreadable item position falls back to -1, not 0, because 0 would be the first item.
    EXPECT_EQ(List.ListFocusedItem, -1);
    ASSERT_EQ(List.Medias().Count(), 1);

    TProList Copy;
    Copy.Assign(List);
    EXPECT_EQ(Copy.ToString(), List.ToString());
    // Compares pointers: equal texts with different addresses prove that Copy owns items of its
    // own, so clearing it leaves List intact.
    EXPECT_NE(Copy.Medias().Items(0), List.Medias().Items(0)) << "items are copied";
    Copy.Clear();
    EXPECT_EQ(Copy.Medias().Count(), 0);
    EXPECT_EQ(Copy.ListTopItem, -1);
    EXPECT_TRUE(Copy.Title.isEmpty());
}

TEST(MediaListImport, FilesAreTakenAsTheirKindAndListsExpandOnRequest)
{
    QTemporaryDir Dir;
    const QString M3U = Dir.filePath("list.m3u");
    WriteFile(M3U, "#EXTINF:3,A\r\nD:/a.mp3\r\n");

    TMediaList Plain;
    // Only the M3U exists on disk. The other names are sorted by their extension, without the
    // files being opened.
    Plain.ImportFiles({Dir.filePath("song.mp3"), Dir.filePath("news.txt"),
                       Dir.filePath("picture.png"), M3U},
                      TMediaImportMode::mimDoNotExpand);
    ASSERT_EQ(Plain.Count(), 3) << "a picture is not imported";
    EXPECT_EQ(Plain.Items(0)->FileName(), Dir.filePath("song.mp3"));
    EXPECT_EQ(Plain.Items(1)->TextFileName, Dir.filePath("news.txt"));
    // A text file fills TextFileName alone, so code that walks the items must expect an empty
    // FileName.
    EXPECT_TRUE(Plain.Items(1)->FileName().isEmpty());
    EXPECT_EQ(Plain.Items(2)->FileName(), M3U) << "the list itself, not expanded";

    TMediaList Expanded;
    EXPECT_TRUE(Expanded.ImportFile(nullptr, M3U, TMediaImportMode::mimExpand));
    ASSERT_EQ(Expanded.Count(), 1);
    EXPECT_EQ(Expanded.Items(0)->FileName(), "D:/a.mp3");

    // No file name and a template without one imports nothing.
    TMediaList None;
    EXPECT_FALSE(None.ImportFile(nullptr, QString(), TMediaImportMode::mimExpand));

    // A template's fields are copied, its file name used when none is given.
    TMedia Template;
    Template.SetFileName(Dir.filePath("from-template.mp3"));
    Template.PlayType = TPlayType::ptNews;
    TMediaList FromTemplate;
    // No answer is prepared for a question box here, so the import must finish without showing one
    // even in the asking mode.
    EXPECT_TRUE(FromTemplate.ImportFile(&Template, QString(), TMediaImportMode::mimAsk));
    ASSERT_EQ(FromTemplate.Count(), 1) << "a media file is never asked about";
    EXPECT_EQ(FromTemplate.Items(0)->PlayType, TPlayType::ptNews);
}

// A list that names itself is expanded once, without its own entries.
TEST(MediaListImport, ProListNamingItselfDropsThoseItems)
{
    QTemporaryDir Dir;
    const QString Self = Dir.filePath("self.pro");
    // The entry is relative while Self is a full path, so the two match only once the entry has
    // been resolved against the list's folder.
    WriteFile(Self, "[Header]\r\n[Files]\r\nPath=a.mp3\r\n\r\nPath=self.pro\r\n\r\n"
                    "Path=b.mp3\r\n");
    TMediaList List;
    EXPECT_TRUE(List.ImportFile(nullptr, Self, TMediaImportMode::mimExpand));
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->FileName(), Dir.filePath("a.mp3"));
    EXPECT_EQ(List.Items(1)->FileName(), Dir.filePath("b.mp3"));
}

using mediatest::OnBox;

// Asked about a list file, Yes takes its items and No the list file itself.
TEST(MediaListImport, AskingAboutAListFileFollowsTheAnswer)
{
    QTemporaryDir Dir;
    const QString M3U = Dir.filePath("list.m3u");
    WriteFile(M3U, "#EXTINF:3,A\r\nD:/a.mp3\r\n");

    QString Shown;
    // The answer is set up before the import, because ImportFile returns only after the question
    // has been answered.
    OnBox([&Shown](TDialogMessage &Box) {
        // If the label is not found, Shown stays empty and the check on it fails, instead of a
        // null pointer being followed.
        if (auto *Label = Box.findChild<QLabel *>(QStringLiteral("Label_Message")))
            Shown = Label->text();
        // The first button is Yes.
        Box.ButtonList().front()->click();
    });
    TMediaList Yes;
    EXPECT_TRUE(Yes.ImportFile(nullptr, M3U, TMediaImportMode::mimAsk));
    ASSERT_EQ(Yes.Count(), 1);
    EXPECT_EQ(Yes.Items(0)->FileName(), "D:/a.mp3");
    EXPECT_TRUE(Shown.endsWith("\n\r" + M3U)) << Shown.toStdString();

    // Escape counts as No. The import still succeeds, with the list file as its one item.
    OnBox([](TDialogMessage &Box) { QTest::keyClick(&Box, Qt::Key_Escape); });
    TMediaList No;
    EXPECT_TRUE(No.ImportFile(nullptr, M3U, TMediaImportMode::mimAsk));
    ASSERT_EQ(No.Count(), 1);
    EXPECT_EQ(No.Items(0)->FileName(), M3U);
}

// A list file that gives more items than the limit stops its import with an
// error naming it; the items before the limit stay, after those the list
// held already. A file of exactly the limit imports whole.
TEST(MediaListImport, AListFilePastTheItemLimitStopsWithAnErrorAndKeepsWhatItRead)
{
    // Sets the global limit and text lookup for this test and puts them back in its destructor, so
    // a failed ASSERT that leaves the test early does not carry them into later tests.
    struct TRestore
    {
        // Initialised before the constructor body runs, so it holds the lookup that was in place
        // before the replacement.
        const Hooks::TTextLookup Before = Hooks::TextLookup();
        TRestore()
        {
            Hooks::SetTextLookup([](const QString &Key) {
                // The two "%s" take the path of the list file and the limit. Other keys come back
                // unchanged.
                return Key == "ListImportLimit" ? QStringLiteral("Stopped: %s (%s)") : Key;
            });
            SetListImportLimit(3);
        }
        ~TRestore()
        {
            SetListImportLimit(0);
            Hooks::SetTextLookup(Before);
        }
    } Restore;
    // Repeats Format for 1 to Count, replacing each "%d" in it: "File%d=%d.mp3" gives File1=1.mp3,
    // then File2=2.mp3.
    const auto Items = [](const char *Format, int Count) {
        QByteArray Bytes;
        for (int I = 1; I <= Count; ++I)
            Bytes += QByteArray(Format).replace("%d", QByteArray::number(I));
        return Bytes;
    };
    // With the limit at 3, Over holds five entries and AtLimit three, once for each list format.
    const struct
    {
        const char *Name;
        QByteArray Over;
        QByteArray AtLimit;
    } Cases[] = {
        {"list.pls", "[playlist]\r\n" + Items("File%d=%d.mp3\r\nTitle%d=T\r\n", 5),
         "[playlist]\r\n" + Items("File%d=%d.mp3\r\n", 3)},
        {"list.m3u", "#EXTM3U\r\n" + Items("#EXTINF:1,T\r\n%d.mp3\r\n", 5), Items("%d.mp3\r\n", 3)},
        {"list.pro", "[Header]\r\n[Files]\r\n" + Items("Path=%d.mp3\r\n\r\n", 5),
         "[Header]\r\n[Files]\r\n" + Items("Path=%d.mp3\r\n\r\n", 3)},
    };
    QTemporaryDir Dir;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Path = Dir.filePath(Case.Name);
        WriteFile(Path, Case.Over);
        TMediaList List;
        // Puts one item in the list beforehand, to show that a stopped import does not discard
        // what was there.
        List.ImportFile(nullptr, Dir.filePath("before.mp3"), TMediaImportMode::mimExpand);
        try {
            List.ImportFile(nullptr, Path, TMediaImportMode::mimExpand);
            // Reached only when the import did not throw. It records a failure but lets the
            // remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const EListImportLimit &Error) {
            EXPECT_EQ(Error.Message(), "Stopped: " + Path + " (3)");
        }
        // One item from before plus the three read: the limit counts the items of the list file,
        // not those already held.
        ASSERT_EQ(List.Count(), 4);
        for (int I = 1; I <= 3; ++I)
            EXPECT_EQ(List.Items(I)->FileName(), Dir.filePath(QString::number(I) + ".mp3"));

        // Opening for writing truncates the file, so nothing of the longer content remains behind
        // the shorter one.
        WriteFile(Path, Case.AtLimit);
        TMediaList Whole;
        EXPECT_TRUE(Whole.ImportFile(nullptr, Path, TMediaImportMode::mimExpand));
        // The limit is inclusive: the third item is accepted, and it takes a fourth to raise the
        // error.
        EXPECT_EQ(Whole.Count(), 3);
    }
}
