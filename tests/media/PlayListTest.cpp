// Playlist files of the playout program: the header, both file versions,
// the writes that must leave the loaded items alone, and the import of a
// playlist into a media list.
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

// Times and durations count in days, so a second is 1/86400 of one: 600 * Second is ten minutes,
// 7.0 / 24 is seven o'clock, and a date plus such a fraction is a moment on that date.
constexpr TDateTime Second = 1.0 / 86400;

TDateTime Date(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Result));
    return Result;
}

TMedia *AddItem(TPlayList &List, const QString &FileName, const QString &Title, int Seconds,
                const QString &FadeID)
{
    auto Item = std::make_unique<TMedia>();
    Item->SetFileName(FileName);
    Item->SetTitle(Title);
    Item->SetDuration(Seconds * Second);
    Item->Fade.SetID(FadeID);
    return List.Medias().Add(std::move(Item), false, -1);
}

TFolderList *AddFolder(TPlayList &List, const QString &Path)
{
    auto Folder = std::make_unique<TFolderList>();
    Folder->Clear();
    Folder->Path = Path;
    return List.FolderLists().Add(std::move(Folder), false, -1);
}

// A retransmission block whose every header line differs from its default,
// with a mixer-line source, two folder lists and two items.
void FillEveryField(TPlayList &List, const QString &Folder)
{
    List.Clear();
    TPlayListHeader &H = List.Header;
    H.Title = QStringLiteral("Утро | Morning");
    H.PlayType = TPlayType::ptSource;
    H.IsAutoJingles = true;
    H.IsReserve = true;
    H.ReserveLevel = 2;
    H.AutoStart = false;
    // Start takes a full date and time, while Stop below takes a weekday and a time (9.5 / 24 is
    // 09:30), so one list covers both ways of storing a moment.
    H.Start.SetDateTime(Date(2024, 3, 5) + 7.0 / 24);
    H.StartType = TListStartType::lstartNow;
    H.AutoStop = true;
    H.Stop.SetDay(TDayType::dtTuesday);
    H.Stop.SetTime(9.5 / 24);
    H.StopType = TListStopType::lstopNow;
    H.StartSplitSameType = H.DisableDelete = H.AutoDeleteStart = H.AutoDeleteStop = true;
    H.DeletePlayedFiles = H.DeleteSameType = H.DeleteSameType_Lists = true;
    H.StartLastFileOnStop = H.DeleteListFilesOnStop = H.PlayLockedFilesOnStop = true;
    H.ContentType = TContentType::ctFolders;
    H.DurationMax = 1.0 / 24;
    H.DefaultFadeID = QStringLiteral("Soft");
    H.FileRepeat = true;
    H.FileRepeatHours = 12;
    H.SortType = TSortType::sortAlpha;
    H.SortInfo = QStringLiteral("Title");
    H.RandomCount = 5;
    H.RandomTime = 600 * Second;
    // The value has to be false to stand out: a header without this key reads back as true.
    H.RandomDelete = false;
    H.UsePreload = true;
    H.PreloadTime = 15;
    // In VersionOneKeys the same positions are filled, in order, from AutoStartList, StartDelay,
    // StartSample, ChkStartTime and StartWait. The zeros between 11 and 55 in the stop samples
    // below check that empty slots keep their places.
    H.DetectorStart = {true, 3, {10, 20, 30, 40, 50}, 7, 2.5};
    H.DetectorStopType = TDetectorStopType::chkStopLastLockFile;
    H.DetectorStop = {true, 4, {11, 0, 0, 0, 55}, 8, 0.25};
    H.NoteStart = {true, 4, 8};
    H.NoteStop = {true, 5, 9};
    H.AutoJingleSettings.SelectMode = TAutoJinSelectMode::ajsm_OneByOne;
    H.AutoJingleSettings.FileInterval = 3;
    H.AutoJingleSettings.EnableMusic = true;
    H.AutoJingleSettings.DisableAfterAds = true;

    TRetransmitSource &Source = List.RetransmitSource();
    Source.SetRetransmitType(TRetransmitSourceType::rsMixer);
    Source.FadeID = QStringLiteral("Ретрансляционный");
    Source.MixerLine().Capture().ID = QStringLiteral("alsa_input.line");
    Source.MixerLine().Capture().Name = QStringLiteral("Line In");
    Source.MixerLine().Mixer().ID = QStringLiteral("alsa_output.speakers");
    Source.MixerLine().Mixer().Name = QStringLiteral("Speakers");
    Source.MixerLine().SetMixerVolumePercent(80);

    // One folder lies under the test's temporary folder and one elsewhere, and the two items
    // follow the same pattern. The golden bytes can only match if the temporary path, which
    // differs from run to run, is not written out; paths below the list's own folder are stored
    // relative to it.
    TFolderList *Jingles = AddFolder(List, Folder + QStringLiteral("/Jingles"));
    Jingles->Recurse = true;
    Jingles->CheckHours = 6;
    Jingles->FadeID = QStringLiteral("Hard");
    AddFolder(List, QStringLiteral("D:/Music/Rock"))->Cyclic = true;

    AddItem(List, Folder + QStringLiteral("/Media/утро.mp3"), QStringLiteral("Утренний выпуск"),
            185, QStringLiteral("Soft"));
    AddItem(List, QStringLiteral("D:/Archive/news.mp3"), QStringLiteral("News"), 60,
            QStringLiteral("Hard"));
}

QStringList Lines(TBasicProp &Object)
{
    QStringList SL;
    Object.Write(SL, true);
    return SL;
}

// The items as stored, without the playlist's own file name.
QStringList ItemsText(const TPlayList &List)
{
    QStringList SL;
    for (TMedia *Item : List.Medias()) {
        // Works on a copy, since clearing the list name and switching to full paths would
        // otherwise change the items under test. With both set, lists read from different files
        // can be compared by text.
        TMedia Copy;
        Copy.Assign(*Item);
        Copy.ListFileName.clear();
        Copy.SetWriteFullPath(true);
        Copy.Write(SL, false);
    }
    return SL;
}

void ExpectSameContent(const TPlayList &Read, const TPlayList &Written, bool WithSource)
{
    EXPECT_TRUE(Read.Header == Written.Header);
    EXPECT_EQ(ItemsText(Read), ItemsText(Written));
    QStringList A, B;
    const_cast<TFolderLists &>(Read.FolderLists()).Write(A, true);
    const_cast<TFolderLists &>(Written.FolderLists()).Write(B, true);
    EXPECT_EQ(A, B);
    if (WithSource) {
        EXPECT_EQ(Lines(const_cast<TRetransmitSource &>(Read.RetransmitSource())),
                  Lines(const_cast<TRetransmitSource &>(Written.RetransmitSource())));
    }
}

class PlayListFileTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Path(const QString &Name) const { return Dir.filePath(Name); }
    TPlayList Full;
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FillEveryField(Full, QDir::cleanPath(Dir.path()));
    }
};

// --- golden files --------------------------------------------------------------------

TEST_F(PlayListFileTest, CurrentFormIsWrittenAndReadBackByteForByte)
{
    const QByteArray Golden = testutil::ReadBytes(testutil::Fixture("media/playlist-full.spl"));
    Full.SaveToFile(Path("2024-03-05_07-00-00_r2.spl"));
    // An empty golden would equal an empty output, so a fixture that yields no bytes has to stop
    // the test.
    ASSERT_FALSE(Golden.isEmpty());
    EXPECT_EQ(testutil::ReadBytes(Path("2024-03-05_07-00-00_r2.spl")), Golden);
    EXPECT_EQ(Full.Header.FilesCount, 2);

    TPlayList Read;
    ASSERT_TRUE(Read.LoadFromFile(Path("2024-03-05_07-00-00_r2.spl")));
    ExpectSameContent(Read, Full, true);
    // AddItem sets neither field: a load stamps the items with the play type and title of the list
    // they came from.
    EXPECT_EQ(Read.Medias().Items(0)->PlayType, TPlayType::ptSource);
    EXPECT_EQ(Read.Medias().Items(0)->ListTitle, Read.GetListTitle());

    Read.SaveToFile(Path("again.spl"));
    EXPECT_EQ(testutil::ReadBytes(Path("again.spl")), Golden);
}

TEST_F(PlayListFileTest, VersionOneIsWrittenInTheAnsiCodePageAndReadBack)
{
    const QByteArray Golden = testutil::ReadBytes(testutil::Fixture("media/playlist-full-v1.spl"));
    // The ordinary save comes first to give the list a file and its items a list name. Only then
    // is there something SaveVersion1 could wrongly replace, and the snapshot is taken between the
    // two.
    Full.SaveToFile(Path("current.spl"));
    const QStringList ItemsBefore = ItemsText(Full);
    Full.SaveVersion1(Path("v1.spl"));
    ASSERT_FALSE(Golden.isEmpty());
    EXPECT_EQ(testutil::ReadBytes(Path("v1.spl")), Golden);
    // The object keeps its own file; its items keep their playlist fields.
    EXPECT_EQ(Full.DataFile.FileName(), Path("current.spl"));
    EXPECT_EQ(Full.Medias().Items(0)->ListFileName, Path("current.spl"));
    EXPECT_EQ(ItemsText(Full), ItemsBefore);

    TPlayList Read;
    ASSERT_TRUE(Read.LoadFromFile(Path("v1.spl")));
    ExpectSameContent(Read, Full, false);
    Read.SaveVersion1(Path("again.spl"));
    EXPECT_EQ(testutil::ReadBytes(Path("again.spl")), Golden);
}

TEST_F(PlayListFileTest, VersionOneWritesQuestionMarksForWhatTheCodePageLacks)
{
    TPlayList List;
    List.Clear();
    // The four letters of the first word have bytes in the code page, while the note and the last
    // character do not and become one question mark each, with the spaces kept. The first line
    // still reads Version=2 in a file that SaveVersion1 wrote.
    List.Header.Title = QStringLiteral("Ночь ♫ 夜");
    List.SaveVersion1(Path("night.fpl"));
    const QByteArray Bytes = testutil::ReadBytes(Path("night.fpl"));
    EXPECT_TRUE(Bytes.startsWith("Version=2\r\n[Header]\r\nDescription=\xcd\xee\xf7\xfc ? ?\r\n"))
        << Bytes.left(60).toStdString();
    // An object without a file stays without one.
    EXPECT_TRUE(List.DataFile.FileName().isEmpty());
}

// Odd files: what is written of what was read reads back and writes the same
// bytes again, in both forms, and a copy writes what its original writes.
TEST_F(PlayListFileTest, OddFilesAreWrittenStablyAndCopiedAlike)
{
    const struct
    {
        const char *Name;
        // A byte array rather than a C string, because one case holds zero bytes that would end a
        // C string early. Its length is given by hand: a zero, a line feed, the five characters of
        // Path=, a zero and a dot make 9.
        QByteArray Bytes;
    } Cases[] = {
        // A type of technical information this program does not know.
        {"unknown-info-type", "[Files]\r\nPath=a.mp3\r\nInfo_Type=flac\r\nInfo_Duration=3\r\n"},
        {"unknown-info-type-first", "[Files]\r\nPath=b.ogg\r\nInfo_Type=zzz\r\nPath=c.mp3\r\n"},
        // A line kind that is not the source type's own.
        {"mixer-line-of-a-relay",
         "[Header]\r\nListType=Src\r\n[Retransmit]\r\nTipe=Mixer\r\nMixerType=Mixer\r\n"
         "[Retransmit]\r\nType=Stream\r\n"},
        // A line kind this program does not know.
        {"unknown-mixer-line-kind",
         "[Header]\r\nListType=Src\r\n[Retransmit]\r\nMixerType=Mixe\x8e\xf2\r\n"},
        // A name that merely ends in ".", a control character before it.
        {"path-ending-in-a-dot", QByteArray("\x00\nPath=\x00.", 9)},
        {"path-ending-in-part-of-an-extension", "[Files]\r\nPath=a.t\r\n"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Input = Path(QStringLiteral("input.spl"));
        testutil::WriteBytes(Input, Case.Bytes);
        // The path is input.spl, First, once.spl, Second, twice.spl. Nothing is asserted about how
        // the odd input is understood; the first write becomes the reference, and the list read
        // back from it must reproduce it exactly. Both forms start again from the input, so the
        // output of one never feeds the other.
        for (const bool VersionOne : {false, true}) {
            const auto Save = [&](TPlayList &List, const QString &Name) {
                VersionOne ? List.SaveVersion1(Path(Name)) : List.SaveToFile(Path(Name));
                return testutil::ReadBytes(Path(Name));
            };
            TPlayList First;
            First.LoadFromFile(Input);
            const QByteArray Once = Save(First, "once.spl");
            TPlayList Second;
            Second.LoadFromFile(Path("once.spl"));
            EXPECT_EQ(Save(Second, "twice.spl"), Once) << VersionOne;
            TPlayList Copy;
            // The copy is made in memory and compared by its text, which would show a value that
            // Assign drops even though loading and saving keep it.
            Copy.Assign(Second);
            QStringList Original, Copied;
            Second.Write(Original, true);
            Copy.Write(Copied, true);
            EXPECT_EQ(Copied, Original) << VersionOne;
        }
    }
}

TEST(PlayListRetransmitTest, EachSourceTypeWritesItsBlock)
{
    struct TCase
    {
        TRetransmitSourceType Type;
        QByteArray Block;
    };
    const std::vector<TCase> Cases = {
        {TRetransmitSourceType::rsRelay,
         "[Retransmit]\r\nType=Relay\r\nFadeID=Default\r\nMixerType=Relay\r\n"
         "CaptureID=in.0/Line In\r\n"},
        {TRetransmitSourceType::rsStream,
         "[Retransmit]\r\nType=Stream\r\nFadeID=Default\r\nStreamURL=http://radio.example/a\r\n"},
        {TRetransmitSourceType::rsMixer,
         "[Retransmit]\r\nType=Mixer\r\nFadeID=Default\r\nMixerType=Mixer\r\n"
         "CaptureID=in.0/Line In\r\nMixerID=out.0/Speakers\r\n"},
    };
    QTemporaryDir Dir;
    // The stream address, the capture line and the mixer line are filled alike in all cases, so
    // the expected block shows which of them a type writes: the capture for a relay, the address
    // for a stream, capture and mixer for a mixer. An ID and its name are joined with a slash, as
    // in in.0/Line In.
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Block.constData());
        TPlayList List;
        List.Clear();
        List.Header.PlayType = TPlayType::ptSource;
        TRetransmitSource &Source = List.RetransmitSource();
        Source.SetRetransmitType(Case.Type);
        Source.StreamURL = QStringLiteral("http://radio.example/a");
        Source.MixerLine().Capture().ID = QStringLiteral("in.0");
        Source.MixerLine().Capture().Name = QStringLiteral("Line In");
        Source.MixerLine().Mixer().ID = QStringLiteral("out.0");
        Source.MixerLine().Mixer().Name = QStringLiteral("Speakers");
        const QString FileName = Dir.filePath(QStringLiteral("source.spl"));
        List.SaveToFile(FileName);
        const QByteArray Bytes = testutil::ReadBytes(FileName);
        // The prefix requires an empty line before the block, and endsWith requires the block to
        // be the last thing in the file, so an extra line after it fails too.
        EXPECT_TRUE(Bytes.endsWith("\r\n\r\n" + Case.Block)) << Bytes.toStdString();

        TPlayList Read;
        Read.LoadFromFile(FileName);
        // This has to hold although the file lacks the fields a type does not write; for a stream,
        // Source has a capture ID that Read never saw.
        EXPECT_TRUE(Read.RetransmitSource().Same(Source));
        EXPECT_EQ(Read.RetransmitSource().RetransmitType(), Case.Type);
    }
}

// --- writes that fail ----------------------------------------------------------------

TEST_F(PlayListFileTest, AFailedSaveLeavesTheItemsAsTheyWere)
{
    Full.SaveToFile(Path("list.spl"));
    TPlayList Read;
    ASSERT_TRUE(Read.LoadFromFile(Path("list.spl")));
    const QStringList Before = ItemsText(Read);
    const TMedia *First = Read.Medias().Items(0);
    // Both fields must be filled beforehand, or a save that emptied them for writing and failed to
    // restore them would go unnoticed.
    ASSERT_EQ(First->PlayType, TPlayType::ptSource);
    ASSERT_FALSE(First->ListTitle.isEmpty());

    // A folder where the file should be, and a file where a folder should
    // be: neither can be written, whoever runs the test.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("taken.spl")));
    for (const QString &Target : {Path("taken.spl"), Path("list.spl/inside.spl")}) {
        SCOPED_TRACE(Target.toStdString());
        EXPECT_THROW(Read.SaveToFile(Target), Exception);
        EXPECT_EQ(ItemsText(Read), Before);
        EXPECT_EQ(First->PlayType, TPlayType::ptSource);
        // Checked apart because ItemsText clears the list name in its copies and so cannot show a
        // change to it.
        EXPECT_EQ(First->ListFileName, Path("list.spl"));
    }
    EXPECT_THROW(Read.SaveVersion1(Path("taken.spl")), Exception);
    EXPECT_EQ(ItemsText(Read), Before);
}

// --- reading the header ----------------------------------------------------------------

TPlayListHeader HeaderOf(const QByteArray &Text)
{
    // Goes through a whole playlist, so the splitting into sections and any adjustment made while
    // loading are included. The result of the load is not looked at; bad text shows only in the
    // header returned.
    TPlayList List;
    List.LoadFromString(QString::fromUtf8(Text));
    return List.Header;
}

TEST(PlayListHeaderTest, DeletionFlagsSurviveAWriteEachAlone)
{
    // The flags are tried singly because a list with all of them set, as FillEveryField makes,
    // would still compare equal if reading mixed two of them up. Here the set flag would come back
    // in the wrong place.
    std::vector<bool TPlayListHeader::*> Flags = {
        &TPlayListHeader::StartSplitSameType,    &TPlayListHeader::DisableDelete,
        &TPlayListHeader::AutoDeleteStart,       &TPlayListHeader::AutoDeleteStop,
        &TPlayListHeader::DeletePlayedFiles,     &TPlayListHeader::DeleteSameType,
        &TPlayListHeader::DeleteSameType_Lists,  &TPlayListHeader::StartLastFileOnStop,
        &TPlayListHeader::DeleteListFilesOnStop, &TPlayListHeader::PlayLockedFilesOnStop};
    for (std::size_t I = 0; I < Flags.size(); ++I) {
        SCOPED_TRACE(I);
        TPlayList List;
        List.Clear();
        List.Header.*Flags[I] = true;
        const TPlayListHeader Read = HeaderOf(List.ToString().toUtf8());
        EXPECT_TRUE(Read == List.Header);
    }
    // A round trip cannot notice a key spelled wrongly in both directions, so this key, which
    // differs from the member's name, is checked as text.
    TPlayList Lists;
    Lists.Clear();
    Lists.Header.DeleteSameType_Lists = true;
    EXPECT_TRUE(Lists.ToString().contains(QStringLiteral("\r\nDeleteAfter_Lists=True\r\n")));
}

TEST(PlayListHeaderTest, KeysAndTheirValues)
{
    // The section and the keys are found whatever their case, and so are values such as
    // nowpriority and folderslists. StopType=Checker is an older name for the detector stop, an
    // empty FileDefType falls back to Default, and the wait of 1,5 uses a decimal comma.
    const TPlayListHeader Header = HeaderOf("Version=2\r\n"
                                            "[header]\r\n"
                                            "DESCRIPTION=Evening\r\n"
                                            "listtype=mus\r\n"
                                            "StopType=Checker\r\n"
                                            "StartType=nowpriority\r\n"
                                            "DetectorStartSample3=33\r\n"
                                            "DetectorStartSample=11\r\n"
                                            "DetectorStartSample0=99\r\n"
                                            "DetectorStartSample9=99\r\n"
                                            "DetectorStopSample5=55\r\n"
                                            "FileDefType=\r\n"
                                            "FileRepeat=1\r\n"
                                            "SortType=2\r\n"
                                            "FilesType=folderslists\r\n"
                                            "DetectorStartWait=1,5\r\n"
                                            "FilesTime=00:03:05\r\n"
                                            "StartTime=Every\r\n"
                                            "StopDate=05.03.2024\r\n");
    EXPECT_EQ(Header.Title, QStringLiteral("Evening"));
    EXPECT_EQ(Header.PlayType, TPlayType::ptMusic);
    EXPECT_EQ(Header.StopType, TListStopType::lstopDetector);
    EXPECT_EQ(Header.StartType, TListStartType::lstartNowPriority);
    // Sample numbers count from 1 and a key without a number means the first, so 33 for number 3
    // lands at index 2 and 11 at index 0. Numbers 0 and 9 fall outside the five slots and are
    // dropped without touching the others.
    EXPECT_EQ(Header.DetectorStart.Samples, (std::array<qint32, 5>{11, 0, 33, 0, 0}));
    EXPECT_EQ(Header.DetectorStop.Samples, (std::array<qint32, 5>{0, 0, 0, 0, 55}));
    EXPECT_EQ(Header.DefaultFadeID, QStringLiteral("Default"));
    EXPECT_TRUE(Header.FileRepeat);
    EXPECT_EQ(Header.SortType, TSortType::sortAlpha);
    EXPECT_EQ(Header.ContentType, TContentType::ctFolders);
    EXPECT_DOUBLE_EQ(Header.DetectorStart.WaitSec, 1.5);
    EXPECT_NEAR(Header.Duration, 185 * Second, 1e-9);
    EXPECT_TRUE(Header.Start.IsAnyTime());
    // A date without a time gives midnight in the ID, and the weekday follows from the date: 5
    // March 2024 was a Tuesday.
    EXPECT_EQ(Header.Stop.ID(), QStringLiteral("05.03.2024-00:00:00"));
    EXPECT_EQ(Header.Stop.GetDay(), TDayType::dtTuesday);

    // The older stop name is exact; in another case it is no name at all.
    EXPECT_EQ(HeaderOf("[Header]\r\nStopType=checker\r\n").StopType,
              TListStopType::lstopAfterCurrent);
}

TEST(PlayListHeaderTest, VersionOneKeys)
{
    // The text declares Version=2 yet uses the old keys, so reading them is not tied to a version
    // line of 1. Modes are numbers here: StartMode=4 selects the detector and StopMode=2 the note.
    const TPlayListHeader Header = HeaderOf("Version=2\r\n"
                                            "[Header]\r\n"
                                            "StartMode=4\r\n"
                                            "StopMode=2\r\n"
                                            "ChkStartTime=7\r\n"
                                            "StartDelay=3\r\n"
                                            "StartWait=2,5\r\n"
                                            "AutoStartList=True\r\n"
                                            "StartSample2=22\r\n"
                                            "CheckerStopAfterLastLock=True\r\n"
                                            "ChkStopTime=8\r\n"
                                            "StopDelay=4\r\n"
                                            "StopWait=1\r\n"
                                            "AutoStopList=True\r\n"
                                            "StopSample=44\r\n"
                                            "StartTime=06:00:00\r\n"
                                            "StartDay=2\r\n");
    EXPECT_EQ(Header.StartType, TListStartType::lstartDetector);
    EXPECT_EQ(Header.StopType, TListStopType::lstopNote);
    EXPECT_EQ(Header.DetectorStart, (TDetectorEvent{true, 3, {0, 22, 0, 0, 0}, 7, 2.5}));
    EXPECT_EQ(Header.DetectorStop, (TDetectorEvent{true, 4, {44, 0, 0, 0, 0}, 8, 1}));
    EXPECT_EQ(Header.DetectorStopType, TDetectorStopType::chkStopLastLockFile);
    EXPECT_EQ(Header.Start.ID(), QStringLiteral("2-06:00:00"));
    EXPECT_EQ(HeaderOf("[Header]\r\nCheckerStopAfterLast=True\r\n").DetectorStopType,
              TDetectorStopType::chkStopLastFile);
}

TEST(PlayListHeaderTest, BadInputReadsAsClearedValues)
{
    // A default header is the yardstick: bad text must neither throw nor move a compared field
    // away from it. Among the sample keys, +2 is refused although 2 is a valid slot, so the number
    // after the key name has to be written without a sign.
    const TPlayListHeader Cleared;
    struct TCase
    {
        const char *Name;
        QByteArray Text;
    };
    const std::vector<TCase> Cases = {
        {"no header section", "Description=Lost\r\nListType=Mus\r\n[Files]\r\n"},
        {"lines without =", "[Header]\r\nDescription\r\n\r\njunk line\r\n"},
        {"unknown keys", "[Header]\r\nColour=Red\r\nStartle=1\r\n=5\r\n"},
        {"start mode outside", "[Header]\r\nStartMode=9\r\nStopMode=-1\r\n"},
        {"start mode no number", "[Header]\r\nStartMode=x\r\nStopMode=\r\n"},
        {"unknown names", "[Header]\r\nStartType=Later\r\nFilesType=\r\nDetectorStopType=?\r\n"},
        {"samples outside", "[Header]\r\nDetectorStartSample6=5\r\nStopSample0=5\r\n"
                            "DetectorStopSample-1=5\r\nDetectorStopSample+2=5\r\n"},
        {"bad numbers", "[Header]\r\nReserveLevel=x\r\nFileRepeatHours=\r\nSortType=9\r\n"},
        {"binary", QByteArray("[Header]\r\n\x01\x02=\xff\xfe\r\n\0=\0\r\n", 18)},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPlayListHeader Header;
        EXPECT_NO_THROW(Header = HeaderOf(Case.Text));
        EXPECT_TRUE(Header == Cleared);
    }
    // What the stored texts show as zero is not written.
    TPlayList Tiny;
    Tiny.Clear();
    Tiny.Header.DetectorStart.WaitSec = 1e-9;
    Tiny.Header.RandomTime = 0.0001 * Second;
    // 5000 is a whole number of days, so as a time of day it is 00:00:00; the wait and the random
    // time are too small to show in their texts.
    Tiny.Header.DurationMax = 5000;
    const QString Text = Tiny.ToString();
    for (const char *Key : {"DetectorStartWait", "RandomTime", "DefaultTime"})
        EXPECT_FALSE(Text.contains(QLatin1String(Key))) << Key;
    EXPECT_EQ(HeaderOf("[Header]\r\nDetectorStartWait=INF\r\nDetectorStopWait=nan\r\n")
                  .DetectorStart.WaitSec,
              0);

    // Unparsable times have no fixed time; unparsable dates no date.
    const TPlayListHeader Times =
        HeaderOf("[Header]\r\nStartTime=7 o'clock\r\nStopDate=someday\r\nStopTime=07:00:00\r\n");
    // The part before the dash is the day or date, with 0 for none, and the part after it the
    // time. A lone 0 there means no time, which differs from the 00:00:00 that a date without a
    // time key gives.
    EXPECT_EQ(Times.Start.ID(), QStringLiteral("0-0"));
    EXPECT_EQ(Times.Stop.ID(), QStringLiteral("0-07:00:00"));
}

TEST(PlayListHeaderTest, RandomDeleteComesBackInBothStates)
{
    // A missing key reads as true, so false has to be written out to survive; testing both values
    // catches a writer that leaves it out as an ordinary default.
    for (const bool Value : {true, false}) {
        TPlayList List;
        List.Clear();
        List.Header.RandomDelete = Value;
        EXPECT_EQ(HeaderOf(List.ToString().toUtf8()).RandomDelete, Value);
    }
    // Files of the suite leave a true value out.
    EXPECT_TRUE(HeaderOf("[Header]\r\nDescription=x\r\n").RandomDelete);
}

TEST(PlayListHeaderTest, ValuesOutsideTheEnumerationsCannotBeWritten)
{
    struct TCase
    {
        std::function<QString()> Convert;
        QString Message;
    };
    const std::vector<TCase> Cases = {
        {[] { return TListStartTypeHelper::ToString(TListStartType(9)); },
         "No ToString for TListStartType = 9"},
        {[] { return TListStopTypeHelper::ToString(TListStopType(4)); },
         "No ToString for TListStopType = 4"},
        {[] { return TDetectorStopTypeHelper::ToString(TDetectorStopType(-1)); },
         "No ToString for TDetectorStopType = -1"},
        {[] { return TContentTypeHelper::ToString(TContentType(2)); },
         "No ToString for TContentType = 2"},
    };
    for (const TCase &Case : Cases) {
        try {
            Case.Convert();
            ADD_FAILURE() << Case.Message.toStdString();
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
    }
}

TEST(PlayListHeaderTest, ARetransmissionBlockStartsAndStopsNow)
{
    const TPlayListHeader Header =
        HeaderOf("[Header]\r\nListType=Src\r\nStartType=Detector\r\nStopType=Note\r\n");
    // The file asks for Detector and Note, but ListType=Src overrides both. The music list below
    // keeps its Note, which shows that the rule depends on the play type.
    EXPECT_EQ(Header.StartType, TListStartType::lstartNow);
    EXPECT_EQ(Header.StopType, TListStopType::lstopNow);
    EXPECT_EQ(HeaderOf("[Header]\r\nListType=Mus\r\nStopType=Note\r\n").StopType,
              TListStopType::lstopNote);
}

// --- names and titles ----------------------------------------------------------------

TEST(PlayListNamesTest, DefaultFileNames)
{
    // With the date 0 the name starts with the day number, 01 for Monday; 7.0 / 24 becomes
    // 07-00-00, and the reserve flag with level 2 adds _r2. A date, as in the next call, takes the
    // place of the day number, and a trailing slash on the folder is not doubled. A time of -1 is
    // written as 00-00-00.
    EXPECT_EQ(TPlayList::DefaultFileName(QStringLiteral("/lists"), 0, 7.0 / 24, TDayType::dtMonday,
                                         TPlayType::ptProgram, true, 2),
              QStringLiteral("/lists/01_07-00-00_r2.ppl"));
    EXPECT_EQ(TPlayList::DefaultFileName(QStringLiteral("/lists/"), Date(2024, 3, 5), 7.0 / 24,
                                         TDayType::dtTuesday, TPlayType::ptMusic, false, 0),
              QStringLiteral("/lists/2024-03-05_07-00-00.mpl"));
    EXPECT_EQ(TPlayList::DefaultFileName(QStringLiteral("/lists"), 0, -1, TDayType::dtEvery,
                                         TPlayType::ptSource, false, -1),
              QStringLiteral("/lists/00_00-00-00.spl"));
    // The version 1 name puts a weekday into a folder of its own and keeps the number in the file
    // name: 7.5 / 24 on Friday gives Friday/05_07-30-00. dtEvery gets no folder.
    EXPECT_EQ(TPlayList::DefaultFileName_Version1(QStringLiteral("/lists"), 0, 7.5 / 24,
                                                  TDayType::dtFriday, TPlayType::ptNews, true,
                                                  false),
              QStringLiteral("/lists/Friday/05_07-30-00") + GetPlayTypeExt(TPlayType::ptNews));
    EXPECT_EQ(TPlayList::DefaultFileName_Version1(QStringLiteral("/lists"), 0, 7.5 / 24,
                                                  TDayType::dtEvery, TPlayType::ptNews, true,
                                                  false),
              QStringLiteral("/lists/00_07-30-00") + GetPlayTypeExt(TPlayType::ptNews));

    TPlayList List;
    List.Clear();
    List.Header.IsReserve = true;
    List.Header.ReserveLevel = 2;
    List.Header.PlayType = TPlayType::ptProgram;
    List.Header.Start.SetDay(TDayType::dtMonday);
    List.Header.Start.SetTime(7.0 / 24);
    EXPECT_EQ(List.GetDefaultFileName(QStringLiteral("/lists")),
              QStringLiteral("/lists/01_07-00-00_r2.ppl"));
}

TEST(PlayListNamesTest, Titles)
{
    TPlayList List;
    List.Clear();
    List.Header.PlayType = TPlayType::ptMusic;
    List.Header.Start.SetDateTime(Date(2024, 3, 5) + 7.0 / 24);
    List.Header.Title = QStringLiteral("Morning");
    const QString Music = GetPlayTypeCaption(TPlayType::ptMusic);
    EXPECT_EQ(List.GetListTitle(), "05.03.2024 | 07:00:00 | Morning | [" + Music + "]");
    EXPECT_EQ(List.GetListTitleMultiLine(), "05.03.2024 | 07:00:00 | Morning\r\n [" + Music + "]");
    EXPECT_EQ(List.GetListTitleNoType(), QStringLiteral("05.03.2024 | 07:00:00 | Morning"));
    List.Header.Title.clear();
    // Without a title the full form keeps its separators and shows an empty place between them,
    // while the form without the type also drops the trailing separator.
    EXPECT_EQ(List.GetListTitle(), "05.03.2024 | 07:00:00 | | [" + Music + "]");
    EXPECT_EQ(List.GetListTitleNoType(), QStringLiteral("05.03.2024 | 07:00:00"));
    List.Header.IsReserve = true;
    // The reserve mark goes inside the brackets, after the caption and a comma. The word comes
    // from Hooks::GetVar, so the test does not depend on its wording.
    EXPECT_TRUE(List.GetListTitle().endsWith(", " + Hooks::GetVar("Reserve") + "]"));
}

// --- the playlist as a list file of a media list ---------------------------------------

TEST(PlayListImportTest, ItemsNamingThePlaylistItselfAreLeftOut)
{
    QTemporaryDir Dir;
    // The list sits in the same folder as its items, which is why their paths are stored as bare
    // names such as two.mp3 and the text replacement below can find them.
    const QString Own = Dir.filePath(QStringLiteral("morning.mpl"));
    TPlayList List;
    List.Clear();
    List.Header.PlayType = TPlayType::ptMusic;
    AddItem(List, Dir.filePath(QStringLiteral("one.mp3")), QStringLiteral("One"), 60,
            QStringLiteral("Default"));
    AddItem(List, Dir.filePath(QStringLiteral("two.mp3")), QStringLiteral("Two"), 90,
            QStringLiteral("Default"));
    List.SaveToFile(Own);
    // An item naming the list itself, as another program may have written it.
    QByteArray Bytes = testutil::ReadBytes(Own);
    // Without a match the replacement would change nothing and the test would pass with no item
    // naming the list.
    ASSERT_TRUE(Bytes.contains("Path=two.mp3"));
    Bytes.replace("Path=two.mp3", "Path=morning.mpl\r\nTitle=Itself\r\n\r\nPath=two.mp3");
    testutil::WriteBytes(Own, Bytes);

    TMediaList Media;
    EXPECT_TRUE(Media.ImportFile(nullptr, Own, TMediaImportMode::mimExpand));
    QStringList Titles;
    for (TMedia *Item : Media)
        Titles << Item->Title();
    // Three entries are in the file and two come out: the one titled Itself, between One and Two,
    // is skipped without ending the import.
    EXPECT_EQ(Titles, (QStringList{"One", "Two"}));
    EXPECT_EQ(Media.Items(1)->FileName(), Dir.filePath(QStringLiteral("two.mp3")));
    EXPECT_EQ(Media.Items(1)->PlayType, TPlayType::ptMusic);

    // Not expanded, the playlist is one item.
    TMediaList Whole;
    Whole.ImportFile(nullptr, Own, TMediaImportMode::mimDoNotExpand);
    ASSERT_EQ(Whole.Count(), 1);
    EXPECT_EQ(Whole.Items(0)->FileName(), Own);
}

} // namespace
