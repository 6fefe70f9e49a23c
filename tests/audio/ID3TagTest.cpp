// The simple ID3v1 and ID3v2 readers of the audio engine (where the audio of
// an MPEG file starts and ends, and a few texts) and their writers.
#include "audio/HeaderBytes.h"
#include "audio/ID3v1.h"
#include "audio/ID3v2.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

using namespace audiotest;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

// ---------------------------------------------------------------------------
// Byte builders.

QByteArray Field(const QByteArray &Text, int Length)
{
    // The last argument makes leftJustified cut longer text as well as pad shorter text, so the
    // result is exactly Length bytes.
    return Text.leftJustified(Length, '\0', true);
}

// The fields add up to the fixed 128 bytes of the format: 3 + 30 + 30 + 30 + 4 + 30 + 1. A version
// 1.1 track number is passed inside Comment, as its last two bytes.
QByteArray Id3v1(const QByteArray &Title, const QByteArray &Artist, const QByteArray &Album,
                 const QByteArray &Year, const QByteArray &Comment, char Genre)
{
    return "TAG" + Field(Title, 30) + Field(Artist, 30) + Field(Album, 30) + Field(Year, 4) +
           Field(Comment, 30) + Genre;
}

// Puts seven bits in each byte, filling from the last one: 200 is 1 * 128 + 72, so it becomes 00
// 00 01 48. Bits above the 28th are lost.
QByteArray Synchsafe(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    for (int i = 3; i >= 0; --i, Value >>= 7)
        Bytes[i] = char(Value & 0x7F);
    return Bytes;
}

// Writes four bytes and keeps the last Size of them: 1000 in three bytes is 00 03 E8. A value too
// large for Size loses its high bytes.
QByteArray BE(quint32 Value, int Size)
{
    QByteArray Bytes(4, '\0');
    qToBigEndian(Value, reinterpret_cast<uchar *>(Bytes.data()));
    return Bytes.right(Size);
}

// A frame of a version 3 tag (4-byte ID and size), of version 4 (synchsafe
// size) or of version 2 (3-byte ID and size).
QByteArray Frame3(const QByteArray &Id, const QByteArray &Data)
{
    // The size counts the data only, not the ten header bytes; the two zero bytes are the frame
    // flags.
    return Id + BE(quint32(Data.size()), 4) + QByteArray(2, '\0') + Data;
}
QByteArray Frame4(const QByteArray &Id, const QByteArray &Data)
{
    return Id + Synchsafe(quint32(Data.size())) + QByteArray(2, '\0') + Data;
}
QByteArray Frame2(const QByteArray &Id, const QByteArray &Data)
{
    return Id + BE(quint32(Data.size()), 3) + Data;
}

// The leading zero is the encoding byte that marks single-byte text.
QByteArray Ansi(const QByteArray &Text)
{
    return '\0' + Text;
}

// Encoding byte 1 and the FF FE byte order mark, then the string's own memory, so the host must be
// little-endian. No terminator is added; a caller that needs one appends two zero bytes.
QByteArray Utf16LE(const QString &Text)
{
    return QByteArray("\x01\xFF\xFE", 3) +
           QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

QByteArray Utf16BE(const QString &Text)
{
    QByteArray Bytes("\x01\xFE\xFF", 3);
    // The second operand is a QByteArray so that the plus joins two bytes instead of adding two
    // integers.
    for (QChar C : Text)
        Bytes += char(C.unicode() >> 8) + QByteArray(1, char(C.unicode() & 0xFF));
    return Bytes;
}

// A whole tag: header, frames and zero padding up to Size bytes.
QByteArray Tag(char Version, const QByteArray &Frames, int Size = 0)
{
    // Size counts the whole tag, while the size field leaves out the ten header bytes: a Size of
    // 1024 is stored as 1014. Too small a Size, such as the default 0, grows to fit the frames
    // without padding.
    const int Total = qMax<int>(Size, 10 + Frames.size());
    QByteArray Bytes =
        QByteArray("ID3") + Version + '\0' + '\0' + Synchsafe(quint32(Total - 10)) + Frames;
    return Bytes.leftJustified(Total, '\0');
}

// Reading must succeed even when the bytes hold no tag; whether one was found is told by Exists().
template <typename T> std::unique_ptr<T> ReadTag(const QByteArray &Bytes)
{
    auto Reader = std::make_unique<T>();
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(Reader->ReadFromDevice(Buffer));
    return Reader;
}

// An MPEG frame header and filler, 2004 bytes in all. It contains neither "ID3" nor "TAG", so a
// tag that is found must come from the builders.
const QByteArray Audio = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(2000, '\x5A');

// Files of the calling test's folder, and what is in it.
QStringList FolderEntries(const QString &File)
{
    // Hidden files are listed too, so that a temporary file left by a save would show up.
    return QDir(QFileInfo(File).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

// While alive, every atomic file replacement fails just before its rename.
struct TFailingReplace
{
    TFailingReplace()
    {
        headerbytes::SetBeforeReplace([] { return false; });
    }
    // The hook must be cleared, or the replacements of later tests would fail as well.
    ~TFailingReplace() { headerbytes::SetBeforeReplace(nullptr); }
};

// ---------------------------------------------------------------------------
// ID3v1.

TEST(ID3v1, ReadsVersionOneZero)
{
    // The album starts with a zero byte, which ends the text at once, so "Hidden" must not appear.
    // The explicit length 7 is needed to get past that zero. The comment fills all its bytes, so
    // byte 28 is a letter and no track is read.
    const auto T = ReadTag<TID3v1>(Audio + Id3v1("Song", "Artist   ", QByteArray("\0Hidden", 7),
                                                 "1999", "A comment filling all 30 bytes", 17));
    EXPECT_TRUE(T->Exists());
    EXPECT_EQ(T->VersionID(), 1);
    EXPECT_EQ(T->Title(), "Song");
    EXPECT_EQ(T->Artist(), "Artist");
    EXPECT_EQ(T->Album(), "");
    EXPECT_EQ(T->Year(), "1999");
    EXPECT_EQ(T->Comment(), "A comment filling all 30 bytes");
    EXPECT_EQ(T->Track(), 0);
    EXPECT_EQ(T->Genre(), "Rock");
}

TEST(ID3v1, TrackMakesVersionOneOne)
{
    // Comment byte 28 zero or blank and byte 29 not zero.
    for (char Mark : {'\0', ' '}) {
        // Field fixes the text at 28 bytes, so Mark lands on byte 28 and the track on byte 29.
        QByteArray Comment = Field("Short", 28) + Mark + '\x07';
        const auto T = ReadTag<TID3v1>(Audio + Id3v1("T", "", "", "", Comment, 0));
        EXPECT_EQ(T->VersionID(), 2);
        EXPECT_EQ(T->Track(), 7);
        EXPECT_EQ(T->Comment(), "Short");
        EXPECT_EQ(T->Genre(), "Blues");
    }
}

// The names cover 0 to 147; 148 and 255 lie past the end and give an empty name. Where char is
// signed those two are negative, so the reader must treat the genre as an unsigned byte.
TEST(ID3v1, GenreNames)
{
    EXPECT_EQ(TID3v1::Genres().size(), 148);
    const std::pair<char, const char *> Cases[] = {{0, "Blues"},    {79, "Hard Rock"},
                                                   {80, "Folk"},    {147, "Synthpop"},
                                                   {char(148), ""}, {char(255), ""}};
    for (const auto &[Id, Name] : Cases)
        EXPECT_EQ(ReadTag<TID3v1>(Id3v1("", "", "", "", "", Id))->Genre(), Name) << int(Id);
}

// The bytes are Windows-1251 Cyrillic; read as Latin-1 they would give accented Latin letters.
TEST(ID3v1, AnsiTextsUseTheProgramsCodePage)
{
    const auto T = ReadTag<TID3v1>(Id3v1("\xCF\xF0\xE8\xE2\xE5\xF2", "", "", "", "", 0));
    EXPECT_EQ(T->Title(), QStringLiteral("Привет"));
}

// A file with no tag, or one too short to hold it, reads successfully with Exists() false. A file
// that can't be opened makes the read itself fail and sets LastError().
TEST(ID3v1, NoTag)
{
    EXPECT_FALSE(ReadTag<TID3v1>(Audio)->Exists());
    EXPECT_FALSE(ReadTag<TID3v1>("TAG")->Exists());
    TID3v1 T;
    EXPECT_FALSE(T.ReadFromFile("/nonexistent/a.mp3"));
    EXPECT_FALSE(T.LastError().isEmpty());
}

// One object is saved to both files, so saving must leave its fields intact.
TEST(ID3v1, SaveOverwritesAnOldTagAndAppendsANewOne)
{
    TID3v1 T;
    T.SetTitle("New title   ");
    T.SetArtist(QStringLiteral("Исполнитель"));
    T.SetYear("2024");
    T.SetComment("Comment");
    T.SetTrack(9);
    T.SetGenreID(13);
    // Trailing blanks of the title are dropped, and because a track is set the comment gives up
    // its last two bytes to a zero and the number 9.
    const QByteArray Expected = Id3v1("New title", "\xC8\xF1\xEF\xEE\xEB\xED\xE8\xF2\xE5\xEB\xFC",
                                      "", "2024", Field("Comment", 28) + '\0' + '\x09', 13);

    const QString Tagged = NewPath("tagged.mp3");
    WriteBytes(Tagged, Audio + Id3v1("Old", "Old", "Old", "1990", "Old", 1));
    ASSERT_TRUE(T.SaveToFile(Tagged));
    // The last 128 bytes are replaced, so the file keeps its length; the bare file below grows by
    // 128.
    EXPECT_EQ(ReadBytes(Tagged), Audio + Expected);

    const QString Bare = NewPath("bare.mp3");
    WriteBytes(Bare, Audio);
    ASSERT_TRUE(T.SaveToFile(Bare));
    EXPECT_EQ(ReadBytes(Bare), Audio + Expected);

    ASSERT_TRUE(T.RemoveFromFile(Bare));
    EXPECT_EQ(ReadBytes(Bare), Audio);
    // Removing a tag that is not there succeeds and changes nothing.
    ASSERT_TRUE(T.RemoveFromFile(Bare));
    EXPECT_EQ(ReadBytes(Bare), Audio);
}

// ---------------------------------------------------------------------------
// ID3v2 reading.

TEST(ID3v2, ReadsTheFramesOfVersionThree)
{
    // Each frame tests a parsing rule: blanks are trimmed, both byte orders are read, "3/12" gives
    // track 3, and "(17)(18)Rock" loses its bracketed numbers. The comment follows a language and
    // a description, and the link follows a UTF-16 description that ends in two zero bytes.
    const QByteArray Frames =
        Frame3("TIT2", Ansi("  Title  ")) + Frame3("TPE1", Utf16LE(QStringLiteral("Исполнитель"))) +
        Frame3("TALB", Utf16BE(QStringLiteral("Альбом"))) + Frame3("TRCK", Ansi("3/12")) +
        Frame3("TYER", Ansi("2001")) + Frame3("TCON", Ansi("(17)(18)Rock")) +
        Frame3("COMM", QByteArray("\0eng", 4) + "Description" + '\0' + "The comment") +
        Frame3("TCOM", Ansi("Composer")) + Frame3("TENC", Ansi("Encoder")) +
        Frame3("TCOP", Ansi("Copyright")) + Frame3("TLAN", Ansi("rus")) +
        Frame3("WXXX", Utf16LE("Site") + QByteArray(2, '\0') + "http://example.org");
    const auto T = ReadTag<TID3v2>(Tag(3, Frames, 1024) + Audio);
    EXPECT_TRUE(T->Exists());
    EXPECT_EQ(T->VersionID(), 3);
    // The size takes in the header and the padding, so it is where the audio starts.
    EXPECT_EQ(T->Size(), 1024);
    EXPECT_EQ(T->Title(), "Title");
    EXPECT_EQ(T->Artist(), QStringLiteral("Исполнитель"));
    EXPECT_EQ(T->Album(), QStringLiteral("Альбом"));
    EXPECT_EQ(T->Track(), 3);
    EXPECT_EQ(T->Year(), "2001");
    EXPECT_EQ(T->Genre(), "Rock");
    EXPECT_EQ(T->Comment(), "The comment");
    EXPECT_EQ(T->Composer(), "Composer");
    EXPECT_EQ(T->Encoder(), "Encoder");
    EXPECT_EQ(T->Copyright(), "Copyright");
    EXPECT_EQ(T->Language(), "rus");
    EXPECT_EQ(T->Link(), "http://example.org");
}

// The main title, artist, album and year frames are absent here, so the readers fall back to
// others. The year is the first four characters of the date, and a track that is not a number
// gives 0.
TEST(ID3v2, SecondFramesStandInForMissingOnes)
{
    const QByteArray Frames = Frame3("TIT1", Ansi("Group")) + Frame3("TOPE", Ansi("Original")) +
                              Frame3("TOAL", Ansi("Old album")) +
                              Frame3("TDRC", Ansi("2019-05-01")) + Frame3("TRCK", Ansi("x"));
    const auto T = ReadTag<TID3v2>(Tag(3, Frames) + Audio);
    EXPECT_EQ(T->Title(), "Group");
    EXPECT_EQ(T->Artist(), "Original");
    EXPECT_EQ(T->Album(), "Old album");
    EXPECT_EQ(T->Year(), "2019");
    EXPECT_EQ(T->Track(), 0);
}

// Version 2 frame headers have six bytes: a three-letter ID and a three-byte size, with no flags.
// The artist comes from the fallback frame TOA, and the two zeros in WXX are the encoding byte and
// an empty description.
TEST(ID3v2, ReadsVersionTwoFrames)
{
    const QByteArray Frames =
        Frame2("TT2", Ansi("Title")) + Frame2("TOA", Ansi("Original")) +
        Frame2("TAL", Ansi("Album")) + Frame2("TRK", Ansi("5")) + Frame2("TYE", Ansi("1987")) +
        Frame2("TCO", Ansi("(8)Jazz")) + Frame2("COM", QByteArray("\0eng", 4) + '\0' + "Comment") +
        Frame2("TCM", Ansi("Bach")) + Frame2("WXX", QByteArray(2, '\0') + "http://example.org");
    const auto T = ReadTag<TID3v2>(Tag(2, Frames) + Audio);
    EXPECT_EQ(T->Title(), "Title");
    EXPECT_EQ(T->Artist(), "Original");
    EXPECT_EQ(T->Album(), "Album");
    EXPECT_EQ(T->Track(), 5);
    EXPECT_EQ(T->Year(), "1987");
    EXPECT_EQ(T->Genre(), "Jazz");
    EXPECT_EQ(T->Comment(), "Comment");
    EXPECT_EQ(T->Composer(), "Bach");
    EXPECT_EQ(T->Link(), "http://example.org");
}

TEST(ID3v2, VersionFourFrameSizesAreSynchsafe)
{
    // A 200-byte frame: read as a plain number its size would be 328.
    const QByteArray Frames = Frame4("TXXX", QByteArray(200, 'x')) + Frame4("TIT2", Ansi("After"));
    // TIT2 starts at byte 220. A reader that took 328 as the size would continue at byte 348,
    // inside the zero padding, and miss the title.
    EXPECT_EQ(ReadTag<TID3v2>(Tag(4, Frames, 512) + Audio)->Title(), "After");
}

// Encoding bytes 3 (UTF-8) and 2 (UTF-16 without a byte order mark) make the reader drop the text,
// but the frames after them are still read.
TEST(ID3v2, OnlyAnsiAndUtf16FramesAreKept)
{
    const QByteArray Frames = Frame3("TIT2", QByteArray("\x03Utf8", 5)) +
                              Frame3("TPE1", QByteArray("\x02\0B", 3)) + Frame3("TALB", Ansi("A"));
    const auto T = ReadTag<TID3v2>(Tag(3, Frames) + Audio);
    EXPECT_EQ(T->Title(), "");
    EXPECT_EQ(T->Artist(), "");
    EXPECT_EQ(T->Album(), "A");
}

TEST(ID3v2, FramesAreCutAt500Bytes)
{
    const auto T = ReadTag<TID3v2>(Tag(3, Frame3("TIT2", Ansi(QByteArray(800, 'a')))) + Audio);
    // The encoding byte counts towards the 500, which leaves 499 letters.
    EXPECT_EQ(T->Title(), QString(499, 'a'));
}

TEST(ID3v2, SizesOfTheTag)
{
    const QByteArray Body = Frame3("TIT2", Ansi("T"));
    // The footer flag adds 10 bytes to the header's 10 and the size field.
    const QByteArray WithFooter = QByteArray("ID3\x04\x00\x10", 6) + Synchsafe(90) +
                                  Body.leftJustified(90, '\0') + "3DI\x04\x00\x10" + Synchsafe(90);
    // 10 for the header, 90 for the body and 10 for the footer.
    EXPECT_EQ(ReadTag<TID3v2>(WithFooter + Audio)->Size(), 110);
    // A tag that would end past the file has no size.
    const auto Long = ReadTag<TID3v2>(Tag(3, Body, 5000).left(300));
    EXPECT_TRUE(Long->Exists());
    EXPECT_EQ(Long->Size(), 0);
    EXPECT_EQ(Long->Title(), "");
    // The second argument is the file size. A tag that ends exactly at the end of the file counts;
    // one byte less and it does not.
    EXPECT_EQ(TID3v2::TagSizeOf(Tag(3, Body, 64), 64), 64);
    EXPECT_EQ(TID3v2::TagSizeOf(Tag(3, Body, 64), 63), 0);
    EXPECT_EQ(TID3v2::TagSizeOf("ID3", 1000), 0);
    EXPECT_FALSE(ReadTag<TID3v2>(Audio)->Exists());
}

// A frame that claims 100000 bytes in a 256-byte tag stops the parsing, but the frames before it
// keep their values.
TEST(ID3v2, FrameRunningPastTheTagEndsTheFrames)
{
    const QByteArray Frames =
        Frame3("TIT2", Ansi("Kept")) + "TPE1" + BE(100000, 4) + QByteArray(2, '\0') + Ansi("Gone");
    const auto T = ReadTag<TID3v2>(Tag(3, Frames, 256) + Audio);
    EXPECT_EQ(T->Title(), "Kept");
    EXPECT_EQ(T->Artist(), "");
    // Truncated inside a frame header and inside a UTF-16 text.
    for (int Cut : {12, 20, 25}) {
        // The tag still claims 40 bytes, so audio bytes fill the rest of it. The first cut leaves
        // two bytes of the frame ID and the last ends after one UTF-16 letter. The texts are not
        // checked, only that the read succeeds.
        const QByteArray Short = Tag(3, Frame3("TPE1", Utf16LE("Name")), 40).left(Cut);
        ReadTag<TID3v2>(Short + Audio);
    }
}

// ---------------------------------------------------------------------------
// ID3v2 writing.

// The tag SaveToFile writes for a title and a comment.
QByteArray ExpectedTag(int Size)
{
    // The frames take 16 and 22 bytes, so with the header the smallest such tag has 48. The
    // comment is written with the language "eng" and an empty description.
    const QByteArray Frames =
        Frame3("TIT2", Ansi("Title")) + Frame3("COMM", QByteArray("\0eng\0", 5) + "Comment");
    return Tag(3, Frames, Size);
}

TID3v2 TitleAndComment()
{
    TID3v2 T;
    T.SetTitle("Title");
    // The blanks are there to show that they don't reach the saved tag, which ExpectedTag holds
    // without them.
    T.SetComment(" Comment ");
    return T;
}

// An old tag is overwritten in place when the new one fits and it is no larger than 4096 bytes,
// keeping its size; otherwise the file is rebuilt with a 4096-byte tag. The 40-byte tag is too
// small for the 48 bytes needed. Even in place, a version 4 tag becomes version 3.
TEST(ID3v2, SaveWritesAPaddedTagOfTheTwelveTexts)
{
    struct TCase
    {
        const char *Name;
        QByteArray OldTag;
        int NewSize;
    } Cases[] = {
        {"no old tag", QByteArray(), 4096},
        {"old tag too small", Tag(3, Frame3("TIT2", Ansi("Old")), 40), 4096},
        {"old tag larger than 4096", Tag(3, Frame3("TIT2", Ansi("Old")), 6000), 4096},
        {"old tag that fits, written in place", Tag(4, Frame4("TIT2", Ansi("Old")), 700), 700},
    };
    for (const TCase &Case : Cases) {
        const QString File = NewPath("song.mp3");
        WriteBytes(File, Case.OldTag + Audio);
        TID3v2 T = TitleAndComment();
        ASSERT_TRUE(T.SaveToFile(File)) << Case.Name;
        EXPECT_EQ(ReadBytes(File), ExpectedTag(Case.NewSize) + Audio) << Case.Name;
        // No temporary file may remain beside the song.
        EXPECT_EQ(FolderEntries(File), QStringList{"song.mp3"}) << Case.Name;
    }
}

// Checks the writer against an independent reader, so an error shared by our own reader and writer
// would still show. It needs ffmpeg and ffprobe.
TEST(ID3v2, SavedTagIsReadByFfprobe)
{
    // An ID3v2 version of 0 stops ffmpeg from writing its own tag, so the tags found later come
    // from SaveToFile.
    const QString File = CopyOf(
        Ffmpeg("untagged.mp3", Tone(1, 44100, 1), {"-c:a", "libmp3lame", "-id3v2_version", "0"}));
    TID3v2 T;
    T.SetTitle("A title");
    T.SetArtist("An artist");
    T.SetAlbum("An album");
    T.SetTrack(4);
    ASSERT_TRUE(T.SaveToFile(File));
    const QJsonObject Tags =
        QJsonDocument::fromJson(audiotest::Run("ffprobe", {"-v", "error", "-show_entries",
                                                           "format_tags", "-of", "json", File}))
            .object()["format"]
            .toObject()["tags"]
            .toObject();
    EXPECT_EQ(Tags["title"].toString(), "A title");
    EXPECT_EQ(Tags["artist"].toString(), "An artist");
    EXPECT_EQ(Tags["album"].toString(), "An album");
    EXPECT_EQ(Tags["track"].toString(), "4");
    TID3v2 Back;
    ASSERT_TRUE(Back.ReadFromFile(File));
    EXPECT_EQ(Back.Title(), "A title");
    EXPECT_EQ(Back.Track(), 4);
}

// All 300 bytes of the tag go, padding included, and a second removal succeeds without touching
// the audio.
TEST(ID3v2, RemoveKeepsTheAudio)
{
    const QString File = NewPath("song.mp3");
    WriteBytes(File, Tag(3, Frame3("TIT2", Ansi("Old")), 300) + Audio);
    TID3v2 T;
    ASSERT_TRUE(T.RemoveFromFile(File));
    EXPECT_EQ(ReadBytes(File), Audio);
    ASSERT_TRUE(T.RemoveFromFile(File));
    EXPECT_EQ(ReadBytes(File), Audio);
}

TEST(ID3v2, FailedRebuildLeavesTheFileAsItWas)
{
    const QString File = NewPath("song.mp3");
    // At 40 bytes the old tag can't hold the new one, so saving has to rebuild the file and
    // reaches the failing replacement; a larger tag could be written in place.
    const QByteArray Before = Tag(3, Frame3("TIT2", Ansi("Old")), 40) + Audio;
    WriteBytes(File, Before);
    TFailingReplace Failing;
    TID3v2 T = TitleAndComment();
    EXPECT_FALSE(T.SaveToFile(File));
    EXPECT_EQ(T.LastError(), "Unknown error in ID3V2.RebuildFile()!");
    EXPECT_FALSE(T.RemoveFromFile(File));
    // Both the save and the removal failed before the rename, so the old tag and the audio are
    // unchanged.
    EXPECT_EQ(ReadBytes(File), Before);
    EXPECT_EQ(FolderEntries(File), QStringList{"song.mp3"});
}

} // namespace
