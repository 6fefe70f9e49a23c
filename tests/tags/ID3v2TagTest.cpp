/*
 * Tests reading, editing, writing and removing ID3v2 tags through TID3v2Tag, on real files in a
 * temporary folder and on memory buffers. Small builders put together frames and whole tags byte
 * by byte, so that the expected bytes don't come from the code under test. A typical test writes
 * tag plus audio with File, changes values through one tag object, saves, then reads the file with
 * a second object and compares the audio bytes. Others provoke failing writes and check that the
 * file is unchanged and no temporary stays behind. The last fixture exchanges files with external
 * taggers and skips its tests if one is missing.
 */
#include "tags/ID3v2Tag.h"
#include "common/TestUtil.h"
#include "tags/TagBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tagtest::Hex;
using testutil::ReadBytes;
using testutil::WriteBytes;

// Runs a program to its end, with a limit of 60 seconds, and returns its standard output as UTF-8.
// Without ExitCode a non-zero exit fails the test and shows the error output; with it the caller
// judges the code itself.
QString RunTool(const QString &Program, const QStringList &Arguments, int *ExitCode = nullptr)
{
    QProcess process;
    // Callers parse the returned text, so messages on the error channel must not mix with it.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(Program, Arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << Program.toStdString();
    if (ExitCode)
        *ExitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One second of silent MPEG audio, made once by the encoder the station uses.
const QByteArray &MpegAudio()
{
    // The initialiser runs on the first call only; later calls return a reference to the same
    // bytes. The temporary folder can go as soon as the file has been read.
    static const QByteArray audio = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.mp3");
        // The tag version 0 and the switched-off Xing header keep the encoder from adding anything
        // of its own: tests rely on these bytes holding no ID3v2 tag.
        RunTool("ffmpeg",
                {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "1", "-c:a",
                 "libmp3lame", "-b:a", "64k", "-id3v2_version", "0", "-write_xing", "0", path});
        return ReadBytes(path);
    }();
    return audio;
}

// A tag of the given version from its frames, with Padding zero bytes.
QByteArray Tag(quint8 Major, const QByteArray &Frames, int Padding = 0, quint8 Flags = 0)
{
    // The header is ten bytes: the identifier, major version, revision 0, flags and four size
    // bytes, which stay zero until the whole length is known.
    QByteArray tag = "ID3" + QByteArray(1, char(Major)) + QByteArray(1, '\0') +
                     QByteArray(1, char(Flags)) + QByteArray(4, '\0') + Frames +
                     QByteArray(Padding, '\0');
    // The stored size leaves out the ten header bytes and uses seven bits per byte: 300 bytes
    // after the header give 00 00 02 2C, as 2 * 128 + 44 = 300.
    IntToSyncSafe(quint32(tag.size() - 10), reinterpret_cast<uchar *>(tag.data()) + 6);
    return tag;
}

// A text frame in ISO-8859-1 of version 2.3 (or 2.4: the sizes agree below 128).
QByteArray Text34(const char *ID, const QByteArray &Text)
{
    // The layout is four identifier bytes, four size bytes, two flag bytes, the encoding byte 0
    // and the text.
    QByteArray frame = QByteArray(ID) + QByteArray(4, '\0') + QByteArray(2, '\0') + '\0' + Text;
    // Only the lowest size byte is filled, and it counts the encoding byte too: "Old" gives 4. The
    // text may thus have up to 254 bytes in version 2.3, but only 126 in 2.4, whose size bytes
    // carry seven bits.
    frame[7] = char(Text.size() + 1);
    return frame;
}

// An ISO-8859-1 comment frame of version 2.3 in English.
QByteArray Comment34(const QByteArray &Description, const QByteArray &Text)
{
    // The body is the encoding byte, the language, the description, its closing zero and the text.
    // "Notes" with "Notizen" makes 1 + 3 + 5 + 1 + 7 = 17 bytes, and like in Text34 only one size
    // byte is filled, so 255 is the limit.
    const QByteArray body = '\0' + QByteArray("eng") + Description + '\0' + Text;
    QByteArray frame = "COMM" + QByteArray(6, '\0') + body;
    frame[7] = char(body.size());
    return frame;
}

// A version 2.2 text frame has a three-character identifier, three size bytes and no flags. The
// lowest size byte is therefore at index 5; for "1987" it becomes 5, the encoding byte included.
QByteArray Text22(const char *ID, const QByteArray &Text)
{
    QByteArray frame = QByteArray(ID) + QByteArray(3, '\0') + '\0' + Text;
    frame[5] = char(Text.size() + 1);
    return frame;
}

// Tells whether a path still names the same file: an in-place write keeps the number, while a new
// file moved over the old one brings its own.
ino_t Inode(const QString &Path)
{
    struct stat info
    {
    };
    stat(QFile::encodeName(Path).constData(), &info);
    return info.st_ino;
}

// Full length of the tag at the start of File, header and padding included, which is also the
// offset of the audio. File must begin with a tag header; this is not checked here.
qint64 TagSizeOf(const QByteArray &File)
{
    return SyncSafeToInt(reinterpret_cast<const uchar *>(File.constData()) + 6) + 10;
}

// Gives each test its own temporary folder, which is deleted with the fixture object.
class ID3v2TagTest : public ::testing::Test
{
protected:
    // The last error text outlives a single test. Clearing it keeps a later check for a non-empty
    // text from passing on an old message.
    void TearDown() override { SetMp3LastErrorText(QString()); }

    // Puts the bytes into the test folder and returns the path. Loops call it with the default
    // name again, so each round starts from fresh contents.
    QString File(const QByteArray &Bytes, const QString &Name = "a.mp3")
    {
        const QString path = FDir.filePath(Name);
        WriteBytes(path, Bytes);
        return path;
    }

    // Lists the temporaries that a rewrite creates beside its target. Their names start with a
    // dot, so the listing needs the Hidden filter or it would come back empty.
    QStringList Leftovers() const
    {
        return QDir(FDir.path()).entryList({".tallyvox-new.*"}, QDir::Files | QDir::Hidden);
    }

    // Block size of the file system that holds the test folder, asked from an external tool so
    // that the expected value is independent of the tag code.
    qint64 Cluster() const
    {
        return RunTool("stat", {"-f", "-c", "%S", FDir.path()}).trimmed().toLongLong();
    }

    QTemporaryDir FDir;
};

TEST_F(ID3v2TagTest, NewTagGetsVersion23AndEndsTheFileOnAClusterBoundary)
{
    const QByteArray v1 = "TAG" + QByteArray(125, '\0');
    for (const bool withV1 : {false, true}) {
        SCOPED_TRACE(withV1);
        const QByteArray audio = MpegAudio() + (withV1 ? v1 : QByteArray());
        const QString path = File(audio);
        TID3v2Tag tag;
        // A missing tag is reported as a result of its own, yet the object stays usable: the
        // values set next go into a new tag.
        ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::ID3ERR_NoTag);
        EXPECT_TRUE(tag.UsePadding());
        tag.SetTitle("Morning Show");
        tag.SetArtist("The Hosts");
        ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

        const QByteArray file = ReadBytes(path);
        EXPECT_BYTES(file.first(6), Hex("'ID3' 03 00 00"));
        const qint64 tagSize = TagSizeOf(file);
        EXPECT_EQ(tag.TagSize(), tagSize);
        EXPECT_GE(tag.PaddingSize(), 1u);
        // Padding runs from one byte to a whole cluster. With a cluster of 4096 and 9000 bytes of
        // tag data and audio, 128 more are reserved, 9128 is rounded up to 12288 and the padding
        // is 3160.
        EXPECT_LE(tag.PaddingSize(), quint32(Cluster()));
        EXPECT_EQ(file.sliced(tagSize), audio) << "audio after the tag changed";
        // Without a closing ID3v1 block the file leaves exactly its room.
        EXPECT_EQ((file.size() + (withV1 ? 0 : 128)) % Cluster(), 0) << file.size();

        TID3v2Tag again;
        ASSERT_EQ(again.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(again.Title(), "Morning Show");
        EXPECT_EQ(again.Artist(), "The Hosts");
        EXPECT_EQ(again.PaddingSize(), tag.PaddingSize());
    }
}

// With clustered padding off, the file is rounded to 2048 bytes whatever the file system uses.
// Room for an ID3v1 block is still left, so valid sizes are 1920, 3968 and so on.
TEST_F(ID3v2TagTest, FixedPaddingWithoutClusterSize)
{
    const QString path = File(MpegAudio());
    TID3v2Tag tag;
    tag.ReadFromFile(path);
    tag.SetUseClusteredPadding(false);
    tag.SetTitle("x");
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ((QFileInfo(path).size() + 128) % 2048, 0);
}

// A tag that fits into the old one's room must not move the audio. The old tag has 10 + 76 + 500 =
// 586 bytes; the new frames need 16 for the title and 17 for the artist, so the padding grows to
// 543 and the total stays.
TEST_F(ID3v2TagTest, ShorterTagIsWrittenInPlace)
{
    const QByteArray frames = Text34("TIT2", "A long title of the morning show") +
                              Text34("TPE1", "Artist") + Text34("TALB", "Album");
    const QByteArray original = Tag(3, frames, 500) + MpegAudio();
    const QString path = File(original);
    const ino_t before = Inode(path);
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.PaddingSize(), 500u);
    tag.SetTitle("Short");
    // A null string removes the frame, which is why the album reads back as empty below.
    tag.SetAlbum(QString());
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

    const QByteArray file = ReadBytes(path);
    ASSERT_EQ(file.size(), original.size());
    const qint64 oldSize = TagSizeOf(original);
    EXPECT_EQ(TagSizeOf(file), oldSize);
    EXPECT_EQ(file.sliced(oldSize), original.sliced(oldSize));
    EXPECT_EQ(tag.PaddingSize(), oldSize - tag.DataSize());
    EXPECT_EQ(Inode(path), before) << "an in-place write keeps the file";
    TID3v2Tag again;
    ASSERT_EQ(again.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(again.Title(), "Short");
    EXPECT_EQ(again.Album(), QString());
    EXPECT_EQ(again.Artist(), "Artist");
}

// Reading a tag without padding switches padding off for the next write. The shorter title
// therefore can't be absorbed in place: the tag shrinks from 238 to 43 bytes and the audio moves
// forward, with frame order kept.
TEST_F(ID3v2TagTest, TagWithoutPaddingIsRewrittenWithoutPadding)
{
    const QByteArray frames = Text34("TIT2", QByteArray(200, 'T')) + Text34("TPE1", "Artist");
    const QByteArray original = Tag(3, frames) + MpegAudio();
    const QString path = File(original);
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_FALSE(tag.UsePadding());
    tag.SetTitle("Short");
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);
    const QByteArray expectedTag = Tag(3, Text34("TIT2", "Short") + Text34("TPE1", "Artist"));
    EXPECT_BYTES(ReadBytes(path), expectedTag + MpegAudio());
    EXPECT_EQ(tag.PaddingSize(), 0u);
    EXPECT_EQ(tag.TagSize(), quint32(expectedTag.size()));
}

// A save keeps the version that was read and uses that version's frame names. The fade text lives
// in the original artist frame, TOA in 2.2 and TOPE in 2.4, so both getters must return the same
// string. The Cyrillic artist checks that text beyond ISO-8859-1 survives in either version.
TEST_F(ID3v2TagTest, VersionsStayTheirOwn)
{
    // A 2.2 tag as an old tagger left it: three-character identifiers.
    const QByteArray v22 =
        Tag(2, Text22("TT2", "Old Song") + Text22("TP1", "Old Band") + Text22("TYE", "1987"), 64);
    const QByteArray v24 = Tag(4, Text34("TIT2", "New Song") + Text34("TDRC", "2019-05-01"), 64);
    struct Case
    {
        QByteArray Tag;
        quint8 Major;
        QByteArray FadeFrame;
    } cases[] = {{v22, 2, "TOA"}, {v24, 4, "TOPE"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Major));
        const QString path = File(c.Tag + MpegAudio());
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(tag.Version().Major, c.Major);
        tag.SetFade("Intro=1,5;OutStart=3");
        tag.SetYear(tag.Year()); // what a save of every value does
        tag.SetArtist(QString::fromUtf8("Группа"));
        ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

        const QByteArray file = ReadBytes(path);
        EXPECT_EQ(quint8(file.at(3)), c.Major);
        EXPECT_TRUE(file.first(TagSizeOf(file)).contains(c.FadeFrame));
        EXPECT_EQ(file.sliced(TagSizeOf(file)), MpegAudio());
        TID3v2Tag again;
        ASSERT_EQ(again.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(again.Version().Major, c.Major);
        EXPECT_EQ(again.Fade(), "Intro=1,5;OutStart=3");
        EXPECT_EQ(again.OriginalArtist(), again.Fade());
        EXPECT_EQ(again.Artist(), QString::fromUtf8("Группа"));
        EXPECT_EQ(again.Year(), c.Major == 2 ? "1987" : "2019-05-01");
    }
}

// A new year is trimmed, must be a whole number from 1 to 9999 and is padded to four digits, so
// "99" becomes "0099". Anything else removes the frame, except a stored value that is handed back
// unchanged.
TEST_F(ID3v2TagTest, YearRules)
{
    struct Case
    {
        const char *Before;
        const char *Set;
        const char *After;
    } cases[] = {
        {"", "99", "0099"},
        {"", " 2004 ", "2004"},
        {"1999", "0", ""},
        {"1999", "10000", ""},
        {"1999", "2019-05-01", ""},
        {"1999", "", ""},
        {"2019-05-01", "2019-05-01", "2019-05-01"}, // handed back unchanged: kept
        {"2019-05-01", "1999", "1999"},
    };
    for (quint8 major : {3, 4}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Before) + " <- " + c.Set);
            TID3v2Tag tag;
            tag.SetVersion({major, 0});
            // Start without a year frame, so that the frame count at the end depends only on the
            // case.
            tag.SetYear(QString());
            // The old value goes in through SetText, which doesn't apply the year rules; SetYear
            // would refuse the full date.
            if (*c.Before)
                tag.SetText(TFrameIDs::IDv2_YEAR, c.Before);
            tag.SetYear(c.Set);
            EXPECT_EQ(tag.Year(), c.After);
            // An empty year must leave no frame at all, not a frame with empty text.
            EXPECT_EQ(tag.GetAllTextFrames().size(), *c.After ? 1u : 0u);
        }
    }
}

// A number in parentheses is looked up in the genre list, wherever it stands in the text: "My (4)
// genre" reads as Disco. Only the low byte counts, so 300 gives 300 - 256 = 44, Space. A number
// without a name, or text without a complete pair around digits, is shown as stored.
TEST_F(ID3v2TagTest, GenreRules)
{
    struct Case
    {
        const char *Stored;
        const char *Read;
    } reads[] = {
        {"(17)", "Rock"}, {"(17)Rock", "Rock"}, {"(200)", "(200)"}, {"(300)", "Space"},
        {"17)", "17)"},   {"(abc)", "(abc)"},   {"Jazz", "Jazz"},   {"My (4) genre", "Disco"},
    };
    TID3v2Tag tag;
    for (const Case &c : reads) {
        tag.SetText(TFrameIDs::IDv2_GENRE, c.Stored);
        EXPECT_EQ(tag.Genre(), c.Read) << c.Stored;
    }
    // The name is matched without regard to case, and the number is put in front while the given
    // spelling stays. A name outside the list is stored alone.
    tag.SetGenre("rOCK");
    EXPECT_EQ(tag.GetText(TFrameIDs::IDv2_GENRE), "(17)rOCK");
    tag.SetGenre("Station Mix");
    EXPECT_EQ(tag.GetText(TFrameIDs::IDv2_GENRE), "Station Mix");
    tag.SetGenre(QString());
    EXPECT_TRUE(tag.GetAllFrames().empty());
}

// Version 2.4 may store the bare number. It is translated only there, and only if the whole text
// is a number from 0 to 125; versions 2.2 and 2.3 show it unchanged.
TEST_F(ID3v2TagTest, BareGenreNumbersOfVersion4ShowTheNameAndStayAsStored)
{
    struct Case
    {
        quint8 Major;
        const char *Stored;
        const char *Read;
    } reads[] = {
        {4, "13", "Pop"},    {4, "0", "Blues"}, {4, "125", "Dance Hall"},
        {4, "126", "126"},   {4, "13a", "13a"}, {4, "-1", "-1"},
        {4, "(17)", "Rock"}, {3, "13", "13"},   {2, "13", "13"},
    };
    for (const Case &c : reads) {
        TID3v2Tag tag;
        tag.SetVersion({c.Major, 0});
        tag.SetText(TFrameIDs::IDv2_GENRE, c.Stored);
        EXPECT_EQ(tag.Genre(), c.Read) << int(c.Major) << " " << c.Stored;
    }
    TID3v2Tag tag;
    tag.SetVersion({4, 0});
    tag.SetText(TFrameIDs::IDv2_GENRE, "13");
    // A save of every value hands the shown name back: the number stays.
    tag.SetGenre(tag.Genre());
    EXPECT_EQ(tag.GetText(TFrameIDs::IDv2_GENRE), "13");
    // A really different genre replaces the bare number and gets the form with parentheses, in
    // version 2.4 too.
    tag.SetGenre("Rock");
    EXPECT_EQ(tag.GetText(TFrameIDs::IDv2_GENRE), "(17)Rock");
}

TEST_F(ID3v2TagTest, CommentsAndLyricsMatchByLanguageAndDescription)
{
    TID3v2Tag tag;
    tag.SetExtendedComment("deu", "Notes", "Notizen");
    tag.SetComment("Main comment");
    // The fallback to "eng" together with the empty description matches the main comment, so its
    // text is replaced and the count stays at two.
    tag.SetExtendedComment("ru", "", "ignored language"); // not 3 characters: "eng"
    EXPECT_EQ(tag.GetAllCommentFrames().size(), 2u);
    EXPECT_EQ(tag.Comment(), "ignored language");
    EXPECT_EQ(tag.GetExtendedComment("deu", "*"), "Notizen");
    EXPECT_EQ(tag.GetExtendedComment("eng", "Notes"), QString());
    // A new frame is valid only if no existing one matches both language and description. The
    // wildcard language matches the German "Notes"; "eng" doesn't, so the same description is free
    // there.
    EXPECT_FALSE(tag.ValidNewCommentFrame("*", "Notes"));
    EXPECT_TRUE(tag.ValidNewCommentFrame("eng", "Notes"));

    // Clearing the main comment removes only the frame with the empty description; the German one
    // stays.
    tag.SetComment(QString());
    ASSERT_EQ(tag.GetAllCommentFrames().size(), 1u);
    EXPECT_EQ(tag.GetExtendedComment("*", "Notes"), "Notizen");
    // The wildcard picks the frame; it keeps its own description.
    tag.SetExtendedComment("deu", "*", "Neu");
    EXPECT_EQ(tag.GetExtendedComment("deu", "Notes"), "Neu");

    tag.SetLyrics("La la la");
    EXPECT_EQ(tag.Lyrics(), "La la la");
    EXPECT_EQ(tag.GetAllLyricFrames().size(), 1u);
    tag.SetLyrics(QString());
    EXPECT_TRUE(tag.GetAllLyricFrames().empty());
}

// What a save of the edited values does to a file: the year, genre and
// comment rules hold in what is written, and the audio stays as it was.
TEST_F(ID3v2TagTest, ValueRulesReachTheFileAndLeaveTheAudio)
{
    const QByteArray frames = Text34("TCON", "(17)") + Text34("TYER", "1999") +
                              Comment34("", "Main comment") + Comment34("Notes", "Notizen");
    // Without padding the tag is written anew. With 300 spare bytes the changed frames fit, as
    // dropping the main comment frees 27 bytes and the longer genre takes 4, so both ways of
    // writing are covered.
    for (const int padding : {0, 300}) { // rewritten, and in place
        SCOPED_TRACE(padding);
        const QString path = File(Tag(3, frames, padding) + MpegAudio());
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(tag.Genre(), "Rock");
        EXPECT_EQ(tag.Comment(), "Main comment");
        tag.SetYear("99");
        tag.SetGenre("rOCK");
        tag.SetComment(QString());
        ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

        const QByteArray file = ReadBytes(path);
        EXPECT_EQ(file.sliced(TagSizeOf(file)), MpegAudio());
        TID3v2Tag again;
        ASSERT_EQ(again.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(again.Year(), "0099");
        EXPECT_EQ(again.GetText(TFrameIDs::IDv2_GENRE), "(17)rOCK");
        EXPECT_EQ(again.Genre(), "Rock");
        ASSERT_EQ(again.GetAllCommentFrames().size(), 1u);
        EXPECT_EQ(again.GetExtendedComment("*", "Notes"), "Notizen");
        // The remaining frame has a description, so it must not show up as the main comment.
        EXPECT_EQ(again.Comment(), QString());
        again.SetYear("2019-05-01"); // not a whole number: the year frame goes
        ASSERT_EQ(again.WriteToFile(path), TMP3Error::MP3ERR_None);
        // The object still holds values from its first read; reading again must replace them, or
        // the old year would remain.
        ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
        EXPECT_EQ(tag.Year(), QString());
        EXPECT_EQ(tag.GetText(TFrameIDs::IDv2_GENRE), "(17)rOCK");
        EXPECT_EQ(ReadBytes(path).sliced(tag.TagSize()), MpegAudio());
    }
}

TEST_F(ID3v2TagTest, TextsUrlsRatingAndPictures)
{
    TID3v2Tag tag;
    tag.SetText(TFrameIDs::IDv2_COMMENT, "not a text frame"); // ignored
    tag.SetText(TFrameIDs::IDv2_MOOD, "calm");                // 2.4 only: ignored in 2.3
    EXPECT_TRUE(tag.GetAllFrames().empty());
    // The list holds the kinds that the version knows and the tag doesn't use yet: 45 - 11 = 34
    // here, and 33 once the title exists. Setting the title twice replaces the frame, so it counts
    // once.
    EXPECT_EQ(tag.GetAllowedTextFrames().size(), 45u - 11u) << "2.3 lacks 11 kinds";
    tag.SetTitle("A");
    tag.SetTitle("B");
    EXPECT_EQ(tag.GetAllTextFrames().size(), 1u);
    EXPECT_EQ(tag.GetAllowedTextFrames().size(), 45u - 12u);

    tag.SetURL(TFrameIDs::IDv2_ARTISTURL, "http://band.example");
    EXPECT_EQ(tag.GetURL(TFrameIDs::IDv2_ARTISTURL), "http://band.example");
    EXPECT_EQ(tag.GetAllURLFrames().size(), 1u);
    // The link is kept in a user-defined URL frame, apart from the artist URL, and its non-Latin
    // characters must survive.
    tag.SetLink(QString::fromUtf8("http://радио.example"));
    EXPECT_EQ(tag.Link(), QString::fromUtf8("http://радио.example"));
    EXPECT_EQ(tag.GetAllUserDefinedURLFrames().size(), 1u);

    // Rating and play counter share one frame under the default address, so two setters produce a
    // single frame.
    tag.SetRating(200);
    tag.SetPlayCounter(7);
    ASSERT_EQ(tag.GetAllPopularimeterFrames().size(), 1u);
    EXPECT_EQ(tag.GetRating(ID3DefaultRatingEMail), 200);
    EXPECT_EQ(tag.PlayCounter(), 7u);
    tag.SetRating("dj@station", 5);
    EXPECT_EQ(tag.GetAllPopularimeterFrames().size(), 2u);
    // A rating of 0 with the wildcard removes one matching frame, here the default one with its
    // counter. The other address remains, and Rating then answers with its 5.
    tag.SetRating("*", 0);
    EXPECT_EQ(tag.GetAllPopularimeterFrames().size(), 1u);
    EXPECT_EQ(tag.Rating(), 5);

    QBuffer picture;
    picture.setData(QByteArray(1000, 'P'));
    picture.open(QIODevice::ReadOnly);
    // With no picture to match, the wildcard MIME type has nothing to keep, and the new frame
    // becomes "image/jpeg".
    tag.SetPicture("*", 3, "*", &picture);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(tag.GetPicture(out, "*"), "image/jpeg");
    EXPECT_EQ(out.data(), QByteArray(1000, 'P'));
    // An empty stream keeps the picture and its MIME type; it adds no picture.
    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    // No picture is described as "Cover", and an empty stream can't create one, so the description
    // is still free afterwards.
    tag.SetPicture("*", 4, "Cover", &empty);
    EXPECT_TRUE(tag.ValidNewPictureFrame("Cover"));
    tag.SetPicture("*", 4, "*", &empty);
    ASSERT_EQ(tag.GetAllPictureFrames().size(), 1u);
    QBuffer out2;
    out2.open(QIODevice::WriteOnly);
    EXPECT_EQ(tag.GetPicture(out2, "*"), "image/jpeg");
    EXPECT_EQ(out2.data(), QByteArray(1000, 'P'));
    // A null stream, unlike an empty one, removes the picture.
    tag.SetPicture("*", 3, "*", nullptr);
    EXPECT_TRUE(tag.GetAllPictureFrames().empty());
}

TEST_F(ID3v2TagTest, RewriteRemovesAStaleTemporaryOfItsFileOnly)
{
    // Left by killed writes: of this file (also a temporary's own one), of another file.
    File("stale", ".tallyvox-new.a.mp3");
    File("stale", ".tallyvox-new..tallyvox-new.a.mp3");
    File("other", ".tallyvox-new.b.mp3");
    File("not ours", "TagTemp.t00");
    const QString path = File(MpegAudio());
    TID3v2Tag tag;
    tag.SetTitle("T");
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(Leftovers(), QStringList{".tallyvox-new.b.mp3"});
    EXPECT_EQ(ReadBytes(FDir.filePath("TagTemp.t00")), "not ours");
    TID3v2Tag back;
    ASSERT_EQ(back.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(back.Title(), "T");
}

// A rewrite replaces the file by a new one, so the permissions have to be carried over and a link
// resolved first. Otherwise the link itself would be replaced and its target left without the tag.
TEST_F(ID3v2TagTest, RewriteKeepsPermissionsAndFollowsALink)
{
    const QString path = File(MpegAudio());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Qt also reports flags for the current user, so the expected value is what it reads back, not
    // the set passed above.
    const auto permissions = QFileInfo(path).permissions();
    const QString link = FDir.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(path, link));
    TID3v2Tag tag;
    tag.SetTitle("Linked");
    ASSERT_EQ(tag.WriteToFile(link), TMP3Error::MP3ERR_None);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(path).permissions(), permissions);
    TID3v2Tag again;
    ASSERT_EQ(again.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(again.Title(), "Linked");
}

// Writes beyond a file size limit fail as on a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, log files included, so an object should live only
    // around the one write that is meant to fail.
    explicit FileSizeLimit(rlim_t Limit)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // By default the signal ends the process. Ignored, it lets the write return an error that
        // the code under test can handle.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. Keeping the hard one lets the destructor raise the limit
        // again without special rights.
        rlimit limit = FOld;
        limit.rlim_cur = Limit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so that no write can meet the low limit with the
        // default action in force.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// The old tag has no padding, so a title of 3000 characters forces a rewrite. Half the original
// size stops the new file partway through the audio. The error must be reported, the original stay
// byte for byte and the partial temporary be deleted.
TEST_F(ID3v2TagTest, FailedRewriteLeavesTheFileAsItWas)
{
    const QByteArray original = Tag(3, Text34("TIT2", "Old")) + MpegAudio();
    const QString path = File(original);
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
    tag.SetTitle(QString(3000, QLatin1Char('N')));
    TMP3Error result;
    {
        FileSizeLimit limit(original.size() / 2);
        result = tag.WriteToFile(path);
    }
    EXPECT_EQ(result, TMP3Error::MP3ERR_SWrite);
    EXPECT_FALSE(Mp3LastErrorText().isEmpty());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(",").toStdString();

    // Removing fails alike.
    {
        // Without its 24-byte tag the file is still far larger than half, so the copy made for
        // removal hits the limit as well.
        FileSizeLimit limit(original.size() / 2);
        result = tag.RemoveFromFile(path);
    }
    EXPECT_EQ(result, TMP3Error::MP3ERR_SWrite);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(Leftovers().isEmpty());
}

// A folder that takes no new file: read-only for a user, immutable for the
// superuser, who may create files in any folder otherwise.
class LockedFolder
{
public:
    explicit LockedFolder(const QString &Folder) : FFolder(Folder)
    {
        if (geteuid() != 0) {
            FLocked = QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        // Passing a code pointer makes a refusal, for instance by a file system without this
        // attribute, a plain answer through Locked instead of a test failure.
        int code = -1;
        RunTool("chattr", {"+i", FFolder}, &code);
        FLocked = code == 0;
    }
    // The lock must be lifted before the fixture deletes its folder, otherwise the files inside
    // could not be removed. The attribute is cleared only if it was set here.
    ~LockedFolder()
    {
        if (geteuid() != 0)
            QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else if (FLocked)
            RunTool("chattr", {"-i", FFolder});
    }
    bool Locked() const { return FLocked; }

private:
    QString FFolder;
    bool FLocked = false;
};

TEST_F(ID3v2TagTest, FolderThatTakesNoFileAnswersCreateError)
{
    const QString path = File(Tag(3, Text34("TIT2", "Old")) + MpegAudio());
    const QByteArray original = ReadBytes(path);
    TID3v2Tag tag;
    // The title doesn't fit into the old tag, so the write needs a new file in the folder. An
    // in-place write would succeed even in a locked one.
    tag.SetTitle(QString(3000, QLatin1Char('N')));
    TMP3Error result;
    {
        LockedFolder locked(FDir.path());
        // The skip returns from the test, and the destructor of the lock still runs.
        if (!locked.Locked())
            GTEST_SKIP() << "the folder could not be locked";
        result = tag.WriteToFile(path);
    }
    EXPECT_EQ(result, TMP3Error::MP3ERR_FOpenCrt);
    EXPECT_FALSE(Mp3LastErrorText().isEmpty());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(Leftovers().isEmpty());
}

// Removal works from the file alone; the tag object has read nothing. The padding goes with the
// tag, a second removal reports that there is none and changes nothing, and a missing file has its
// own result.
TEST_F(ID3v2TagTest, RemoveTakesOffOnlyTheTag)
{
    const QString path = File(Tag(3, Text34("TIT2", "Old"), 100) + MpegAudio());
    TID3v2Tag tag;
    EXPECT_EQ(tag.RemoveFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(ReadBytes(path), MpegAudio());
    EXPECT_EQ(tag.RemoveFromFile(path), TMP3Error::ID3ERR_NoTag);
    EXPECT_EQ(ReadBytes(path), MpegAudio());
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_EQ(tag.RemoveFromFile(FDir.filePath("none.mp3")), TMP3Error::MP3ERR_NoFile);

    QBuffer memory;
    // The same on a memory stream, where the remaining bytes must move to the front with nothing
    // left behind them.
    memory.setData(Tag(4, Text34("TIT2", "Old"), 10) + "audio");
    memory.open(QIODevice::ReadWrite);
    EXPECT_EQ(tag.RemoveFromStream(memory), TMP3Error::MP3ERR_None);
    EXPECT_EQ(memory.data(), "audio");
}

// Unsynchronisation puts a zero after FF wherever the tag could be taken for the start of an MPEG
// frame. It applies to the tag only: the audio begins with a real FF FB, which must stay as it is.
TEST_F(ID3v2TagTest, MemoryStreamRoundTripWithUnsynchronisation)
{
    for (quint8 major : {2, 3, 4}) {
        SCOPED_TRACE(int(major));
        QBuffer memory;
        memory.setData(QByteArray("\xFF\xFB\x90\x64 audio"));
        memory.open(QIODevice::ReadWrite);
        TID3v2Tag tag;
        tag.SetVersion({major, 0});
        tag.SetFlgUnsynch(true);
        QBuffer picture;
        // The bytes cover an FF before E0, an FF before a zero, which needs a further zero to be
        // reversible, and an FF at the end. The length is given because the zero would otherwise
        // end the string.
        picture.setData(QByteArray("\xFF\xE0\xFF\x00\xFF", 5));
        picture.open(QIODevice::ReadOnly);
        tag.SetPicture("image/png", 3, "", &picture);
        tag.SetTitle(QString::fromUtf8("Ёлка"));
        ASSERT_EQ(tag.WriteToStream(memory), TMP3Error::MP3ERR_None);
        EXPECT_TRUE(memory.data().endsWith("\xFF\xFB\x90\x64 audio"));
        EXPECT_FALSE(memory.data().first(TagSizeOf(memory.data())).contains("\xFF\xE0"));

        TID3v2Tag again;
        ASSERT_EQ(again.ReadFromStream(memory), TMP3Error::MP3ERR_None);
        EXPECT_TRUE(again.FlgUnsynch());
        EXPECT_EQ(again.Title(), QString::fromUtf8("Ёлка"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        again.GetPicture(out, "*");
        EXPECT_BYTES(out.data(), picture.data());
    }
}

TEST_F(ID3v2TagTest, ExtendedHeadersAreSkipped)
{
    // 2.3: the size counts what follows the size field; 2.4: the whole header.
    const QByteArray ext3 = Hex("00 00 00 06 00 00 00 00 00 00");
    const QByteArray ext4 = Hex("00 00 00 06 01 00");
    for (const auto &[major, ext] : {std::pair{quint8(3), ext3}, std::pair{quint8(4), ext4}}) {
        // Flag 0x40 announces the extended header. Skipping the wrong length would make the reader
        // look for a frame identifier in the middle of other bytes.
        const QByteArray bytes = Tag(major, ext + Text34("TIT2", "Ext"), 0, 0x40);
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(File(bytes + MpegAudio())), TMP3Error::MP3ERR_None);
        EXPECT_TRUE(tag.FlgExtended());
        EXPECT_EQ(tag.Title(), "Ext");
    }
}

TEST_F(ID3v2TagTest, BadInputGivesAResultAndLeavesTheFile)
{
    const QByteArray frames = Text34("TIT2", "First") + Text34("TPE1", "Second");
    QByteArray beyondFile = Tag(3, frames, 0);
    // The header claims 100000 bytes while the file holds only the two frames. Both are still read
    // before the error is reported.
    IntToSyncSafe(100000, reinterpret_cast<uchar *>(beyondFile.data()) + 6);
    QByteArray frameTooLong = Tag(3, frames);
    // The frames have 16 and 17 bytes, so half of 33, rounded down, is the length of the first.
    // The index is 10 + 16 + 7 = 33, the lowest size byte of the second frame, which then claims
    // 127 bytes.
    frameTooLong[10 + frames.size() / 2 + 7] = char(0x7F); // the second frame's size
    // Each case gives the result of reading, the number of frames kept in spite of it and the
    // result of a later write. A write is refused if the header is unusable or the tag reaches
    // past the file, since the start of the audio is then unknown. Damage inside a tag of valid
    // size doesn't prevent replacing it.
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        TMP3Error Read;
        size_t FramesRead;
        TMP3Error Write;
    } cases[] = {
        {"version 5", Tag(5, frames) + MpegAudio(), TMP3Error::ID3ERR_Invalid_Header, 0,
         TMP3Error::ID3ERR_Invalid_Header},
        {"compressed 2.2", Tag(2, Text22("TT2", "x"), 0, 0x40) + MpegAudio(),
         TMP3Error::ID3ERR_Compression, 0, TMP3Error::ID3ERR_Compression},
        {"ten bytes", QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10), TMP3Error::MP3ERR_None, 0,
         TMP3Error::MP3ERR_None},
        {"nine bytes", QByteArray("ID3\x03\x00\x00\x00\x00", 8) + "x", TMP3Error::MP3ERR_SRead, 0,
         TMP3Error::MP3ERR_SRead},
        {"size beyond the file", beyondFile, TMP3Error::MP3ERR_SRead, 2, TMP3Error::MP3ERR_SRead},
        {"frame beyond the tag", frameTooLong + MpegAudio(), TMP3Error::MP3ERR_SRead, 1,
         TMP3Error::MP3ERR_None},
        {"extended header beyond the tag",
         Tag(3, Hex("7F 00 00 00 00 00") + frames, 0, 0x40) + MpegAudio(), TMP3Error::MP3ERR_SRead,
         0, TMP3Error::MP3ERR_None},
        {"random bytes", "ID3" + QByteArray("\x03\xFF\xFF\xFF\xFF\xFF\xFF\x12\x34", 9),
         TMP3Error::MP3ERR_SRead, 0, TMP3Error::MP3ERR_SRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = File(c.Bytes);
        TID3v2Tag tag;
        EXPECT_EQ(tag.ReadFromFile(path), c.Read);
        EXPECT_EQ(tag.GetAllFrames().size(), c.FramesRead);
        tag.SetTitle("New");
        EXPECT_EQ(tag.WriteToFile(path), c.Write);
        // A refused write must not have touched the file, not even its damaged tag.
        if (c.Write != TMP3Error::MP3ERR_None) {
            EXPECT_EQ(ReadBytes(path), c.Bytes);
        }
        EXPECT_TRUE(Leftovers().isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Tags of other taggers read here, and tags written here read by them.

class ID3v2CrossCheck : public ID3v2TagTest
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"id3v2", "eyeD3", "mid3v2"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is missing (scripts/packages.txt)";
    }
};

TEST_F(ID3v2CrossCheck, TagsOfOtherTaggersReadTheSame)
{
    const QString v23 = File(MpegAudio(), "v23.mp3");
    RunTool("id3v2", {"-2", "-t", "Morning Show", "-a", "The Hosts", "-A", "Live", "-y", "2004",
                      "-T", "7", "-g", "17", "-c", "Jingle", v23});
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromFile(v23), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Version().Major, 3);
    EXPECT_EQ(tag.Title(), "Morning Show");
    EXPECT_EQ(tag.Artist(), "The Hosts");
    EXPECT_EQ(tag.Album(), "Live");
    EXPECT_EQ(tag.Year(), "2004");
    EXPECT_EQ(tag.Track(), "7");
    EXPECT_EQ(tag.Genre(), "Rock");
    EXPECT_EQ(tag.Comment(), "Jingle");

    const QString v24 = File(MpegAudio(), "v24.mp3");
    RunTool("eyeD3", {"--quiet", "--to-v2.4", "-t", "Утренний эфир", "-a", "Ведущие", "-A",
                      "Альбом", "-n", "3", "--recording-date", "2019", "-c", "Комментарий",
                      "--text-frame", "TOPE:Intro=2", v24});
    // The same object reads the second file, so nothing of the 2.3 tag may remain in the values
    // below.
    ASSERT_EQ(tag.ReadFromFile(v24), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Version().Major, 4);
    EXPECT_EQ(tag.Title(), QString::fromUtf8("Утренний эфир"));
    EXPECT_EQ(tag.Artist(), QString::fromUtf8("Ведущие"));
    EXPECT_EQ(tag.Album(), QString::fromUtf8("Альбом"));
    // Compared as a number, because a track may be stored with a leading zero.
    EXPECT_EQ(tag.Track().toInt(), 3);
    EXPECT_EQ(tag.Year(), "2019");
    EXPECT_EQ(tag.Comment(), QString::fromUtf8("Комментарий"));
    EXPECT_EQ(tag.Fade(), "Intro=2");
}

TEST_F(ID3v2CrossCheck, TagsWrittenHereReadTheSameElsewhere)
{
    for (quint8 major : {3, 4}) {
        SCOPED_TRACE(int(major));
        const QString path = File(MpegAudio(), QStringLiteral("w%1.mp3").arg(major));
        TID3v2Tag tag;
        // The result is ignored: the file holds only audio, so there is no tag to find. The
        // version is chosen after this read.
        tag.ReadFromFile(path);
        tag.SetVersion({major, 0});
        tag.SetTitle(QString::fromUtf8("Утренний эфир"));
        tag.SetArtist("The Hosts");
        tag.SetAlbum(QString::fromUtf8("Альбом"));
        tag.SetTrack("7");
        tag.SetYear("2004");
        tag.SetComment(QString::fromUtf8("Комментарий"));
        tag.SetFade("Intro=2");
        ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

        const QString mutagen = RunTool("mid3v2", {"-l", path});
        EXPECT_TRUE(mutagen.contains(QString::fromUtf8("TIT2=Утренний эфир")))
            << mutagen.toStdString();
        EXPECT_TRUE(mutagen.contains("TPE1=The Hosts"));
        EXPECT_TRUE(mutagen.contains(QString::fromUtf8("TALB=Альбом")));
        EXPECT_TRUE(mutagen.contains("TRCK=7"));
        EXPECT_TRUE(mutagen.contains("TOPE=Intro=2"));
        // The year has a different frame in each version, and the other tagger shows which one was
        // really written.
        EXPECT_TRUE(mutagen.contains(major == 3 ? "TYER=2004" : "TDRC=2004"));
        // The listing gives description, language and text in turn; nothing between the first two
        // equals signs means the empty description of the main comment.
        EXPECT_TRUE(mutagen.contains(QString::fromUtf8("COMM==eng=Комментарий")))
            << mutagen.toStdString();

        // Without colours the output has no control sequences that would break up the strings
        // searched for.
        const QString eyed3 = RunTool("eyeD3", {"--no-color", path});
        EXPECT_TRUE(eyed3.contains(QStringLiteral("ID3 v2.%1").arg(major))) << eyed3.toStdString();
        EXPECT_TRUE(eyed3.contains(QString::fromUtf8("title: Утренний эфир")));
        EXPECT_TRUE(eyed3.contains(QString::fromUtf8("album: Альбом")));
        EXPECT_TRUE(eyed3.contains("track: 7"));
        EXPECT_TRUE(eyed3.contains("recording date: 2004"));
        EXPECT_TRUE(eyed3.contains(QString::fromUtf8("Комментарий")));
    }
}

} // namespace
