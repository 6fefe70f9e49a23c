/*
 * These tests pin down how the 128-byte block at the end of an MP3 file is read, written, replaced
 * and removed through TID3v1Tag. The fixture's tests build expected blocks by hand and compare
 * whole files or buffers, so a change in layout, padding or position shows up as a byte
 * difference. Operations return a TMP3Error, while an optional explanation sits in a per-thread
 * text that CheckMp3Error turns into an exception; the fixture clears that text after each test.
 * The last two tests exchange files with the external id3v2 program and are skipped where it is
 * not installed.
 */
#include "common/TestUtil.h"
#include "core/Exception.h"
#include "tags/Mp3FileUtils.h"
#include "tags/TagBytes.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using tagtest::Hex;
using testutil::ReadBytes;
using testutil::WriteBytes;

// Stands in for the sound data: 4 header bytes and 300 filler bytes, 304 in all. It has to be
// longer than 128 bytes and must not contain "TAG", or the tests for files without a block would
// take another path.
const QByteArray Audio = Hex("FF FB 90 64") + QByteArray(300, '\x55');

// A 128-byte block from its fields, each zero-padded.
QByteArray Block(const QByteArray &Title, const QByteArray &Artist, const QByteArray &Album,
                 const QByteArray &Year, const QByteArray &Comment, quint8 Genre)
{
    // The fields start at offsets 0, 3, 33, 63, 93, 97 and 127, which the tests use as plain
    // numbers. leftJustified pads but does not cut, so a value longer than its field would shift
    // everything after it; callers must pass values that fit.
    return "TAG" + Title.leftJustified(30, '\0') + Artist.leftJustified(30, '\0') +
           Album.leftJustified(30, '\0') + Year.leftJustified(4, '\0') +
           Comment.leftJustified(30, '\0') + QByteArray(1, static_cast<char>(Genre));
}

class ID3v1Tag : public ::testing::Test
{
protected:
    // The error text outlives a tag object, so a text left by one test would make CheckMp3Error
    // throw in a later test on the same thread.
    void TearDown() override { SetMp3LastErrorText(QString()); }

    // Calls with the same name replace the file's content, so a test can feed one tag object
    // several inputs in turn. The file goes away with FDir at the end of the test.
    QString File(const QByteArray &Bytes, const QString &Name = "a.mp3")
    {
        const QString path = FDir.filePath(Name);
        WriteBytes(path, Bytes);
        return path;
    }

    QTemporaryDir FDir;
};

TEST_F(ID3v1Tag, ReadsVersions10And11)
{
    QByteArray v11 = Block("Title", "Artist", "Album", "1999", "Comment", 17);
    // Offset 125 is byte 28 of the comment and 126 is byte 29. A zero followed by a nonzero byte
    // there marks version 1.1, with the second byte as the track number.
    v11[125] = '\0';
    v11[126] = 7;
    TID3v1Tag tag;
    ASSERT_EQ(tag.ReadFromFile(File(Audio + v11)), TMP3Error::MP3ERR_None);
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.Version(), 1);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Album(), "Album");
    EXPECT_EQ(tag.Year(), "1999");
    EXPECT_EQ(tag.Comment(), "Comment");
    EXPECT_EQ(tag.Track(), "7");
    EXPECT_EQ(tag.Genre(), "Rock");

    // A 30-byte comment: version 1.0, no track; the comment keeps all 30 bytes.
    const QByteArray comment30 = "123456789012345678901234567890";
    // The same tag object is read into again, so the empty artist also proves that values of the
    // previous block do not linger. Genre 255 has no name and reads as an empty string.
    ASSERT_EQ(tag.ReadFromFile(File(Audio + Block("T", "", "", "", comment30, 255))),
              TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Version(), 0);
    EXPECT_EQ(tag.Track(), "0");
    EXPECT_EQ(tag.Comment(), comment30);
    EXPECT_EQ(tag.Genre(), QString());
    EXPECT_EQ(tag.Artist(), QString());

    // In version 1.1 the comment ends after 28 bytes, whatever stood in the block.
    QByteArray cut = Block("", "", "", "", comment30, 0);
    // comment30 fills offsets 97 to 126, so these two writes replace its last two characters. The
    // 28 characters before them remain as the comment.
    cut[125] = '\0';
    cut[126] = 3;
    ASSERT_EQ(tag.ReadFromFile(File(Audio + cut)), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Comment(), comment30.left(28));
    EXPECT_EQ(tag.Track(), "3");
}

TEST_F(ID3v1Tag, TextFieldsAreTrimmedAndEndAtTheirFirstZero)
{
    // The explicit length 8 is needed to get the bytes behind the zero into the array; without it
    // the literal would end at "Art" and the test would prove nothing. The file consists of the
    // block alone, the smallest size that can hold one.
    QByteArray block = Block("  Title\t ", QByteArray("Art\0junk", 8), "", "99", "", 0);
    TID3v1Tag tag;
    ASSERT_EQ(tag.ReadFromFile(File(block)), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Artist(), "Art");
    EXPECT_EQ(tag.Year(), "99");
}

TEST_F(ID3v1Tag, ShortFilesAndFilesWithoutBlock)
{
    TID3v1Tag tag;
    // 127 bytes are one too few for a block, which is a read error. The 304 bytes of Audio are
    // long enough but lack the marker, which gives the separate result ID3ERR_NoTag.
    EXPECT_EQ(tag.ReadFromFile(File(QByteArray(127, 'T'))), TMP3Error::MP3ERR_SRead);
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.ReadFromFile(File(Audio)), TMP3Error::ID3ERR_NoTag);
    EXPECT_FALSE(tag.Exists());
    // Exactly 128 bytes with a lowercase marker: the size is right, so the refusal shows that
    // "TAG" is compared with regard to case.
    EXPECT_EQ(tag.ReadFromFile(File(QByteArray("tag") + QByteArray(125, '\0'))),
              TMP3Error::ID3ERR_NoTag);

    const QString missing = FDir.filePath("missing.mp3");
    EXPECT_EQ(tag.ReadFromFile(missing), TMP3Error::MP3ERR_NoFile);
    // Writing needs an existing file and does not create one, which the exists check below
    // confirms after all three calls.
    EXPECT_EQ(tag.WriteToFile(missing), TMP3Error::MP3ERR_NoFile);
    EXPECT_EQ(tag.RemoveFromFile(missing), TMP3Error::MP3ERR_NoFile);
    EXPECT_FALSE(QFile::exists(missing));
    // Failures without a stored text pass the check silently.
    EXPECT_NO_THROW(CheckMp3Error(TMP3Error::MP3ERR_NoFile));
    EXPECT_NO_THROW(CheckMp3Error(TMP3Error::ID3ERR_NoTag));
}

TEST_F(ID3v1Tag, WritingAppendsOnceThenOverwrites)
{
    const QString path = File(Audio);
    TID3v1Tag tag;
    tag.SetTitle("Title");
    tag.SetArtist("Artist");
    tag.SetAlbum("Album");
    // One digit too many for the four-byte field; the expected block holds "1999".
    tag.SetYear("19991");
    tag.SetComment("Comment");
    tag.SetTrack("7");
    tag.SetGenre("rock");
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);
    QByteArray expected = Block("Title", "Artist", "Album", "1999", "Comment", 17);
    // Offset 125 is already zero from the padding of the short comment, so setting the track byte
    // is enough to form version 1.1.
    expected[126] = 7;
    EXPECT_BYTES(ReadBytes(path), Audio + expected);

    tag.SetTitle(QString(40, 'x')); // cut after 30 bytes
    tag.SetTrack("0");
    // The second write must find the first block and replace it. Comparing the whole file shows
    // this: it stays at 304 + 128 = 432 bytes instead of growing by another block.
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);
    EXPECT_BYTES(ReadBytes(path),
                 Audio + Block(QByteArray(30, 'x'), "Artist", "Album", "1999", "Comment", 17));

    // A file smaller than a block gets one appended.
    const QString tiny = File("ab", "tiny.mp3");
    ASSERT_EQ(tag.WriteToFile(tiny), TMP3Error::MP3ERR_None);
    // The 2 bytes already there plus a block of 128.
    EXPECT_EQ(QFile(tiny).size(), 130);
}

TEST_F(ID3v1Tag, GenreAndTrackValues)
{
    // Names match without regard to case and read back in the spelling of the list. Index 0 is a
    // real genre, so "no genre" needs its own value, 255. The odd spellings are the list's own and
    // have to stay as they are to be found.
    const struct
    {
        QString Set;
        quint8 Stored;
        QString Read;
    } genres[] = {
        {"Rock", 17, "Rock"},
        {"rOCK", 17, "Rock"},
        {"Blues", 0, "Blues"},
        {"Dance Hall", 125, "Dance Hall"},
        {"psychadelic", 67, "Psychadelic"},
        {"Progessive Rock", 92, "Progessive Rock"},
        {"Not a genre", 255, ""},
        {"", 255, ""},
    };
    for (const auto &g : genres) {
        SCOPED_TRACE(g.Set.toStdString());
        TID3v1Tag tag;
        tag.SetGenre(g.Set);
        EXPECT_EQ(tag.Genre(), g.Read);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_EQ(tag.WriteToStream(buffer), TMP3Error::MP3ERR_None);
        // The buffer was empty, so the block starts at 0 and its last byte, the genre, is at 127.
        EXPECT_EQ(static_cast<quint8>(buffer.data().at(127)), g.Stored);
    }

    const struct
    {
        QString Set;
        // The number is reduced to one byte: 300 - 256 = 44, 256 becomes 0 and -1 becomes 255.
        // Text that is not a number as a whole, such as "7/12", gives 0.
        quint8 Stored;
    } tracks[] = {{"7", 7}, {"300", 44}, {"256", 0}, {"-1", 255}, {"7/12", 0}, {"", 0}};
    for (const auto &t : tracks) {
        SCOPED_TRACE(t.Set.toStdString());
        TID3v1Tag tag;
        tag.SetTrack(t.Set);
        EXPECT_EQ(tag.Track(), QString::number(t.Stored));
    }
}

TEST_F(ID3v1Tag, TextsUseTheAnsiOrTheChosenCodePage)
{
    TID3v1Tag tag;
    tag.SetTitle(QString::fromUtf8("Песня"));
    tag.SetArtist(QString::fromUtf8("Ж€é")); // é is not in the ANSI code page
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_EQ(tag.WriteToStream(buffer), TMP3Error::MP3ERR_None);
    EXPECT_BYTES(buffer.data().mid(3, 5), Hex("CF E5 F1 ED FF"));
    // The artist starts at offset 33. The character without a place in the code page is stored as
    // 3F, a question mark, and the 00 is the field's padding.
    EXPECT_BYTES(buffer.data().mid(33, 4), Hex("C6 88 3F 00"));

    TID3v1Tag dos;
    TCodePage cp866;
    cp866.CodePage = 866;
    // Choosing a code page and switching it on are separate steps; the bytes expected below need
    // both.
    dos.SetCharCode(cp866);
    dos.SetAutoCorrectCodepage(true);
    dos.SetTitle(QString::fromUtf8("Песня"));
    QBuffer dosBuffer;
    dosBuffer.open(QIODevice::ReadWrite);
    ASSERT_EQ(dos.WriteToStream(dosBuffer), TMP3Error::MP3ERR_None);
    EXPECT_BYTES(dosBuffer.data().mid(3, 5), Hex("8F A5 E1 AD EF"));
    // The buffer is not rewound after writing, so the reader has to find the block from the end of
    // the stream by itself.
    ASSERT_EQ(dos.ReadFromStream(dosBuffer), TMP3Error::MP3ERR_None);
    EXPECT_EQ(dos.Title(), QString::fromUtf8("Песня"));
    // The switch also affects a tag that is already read: the title is decoded from its stored
    // bytes when asked for, so the same five bytes now give other characters.
    dos.SetAutoCorrectCodepage(false);
    // The same bytes read as Windows-1251.
    EXPECT_EQ(dos.Title(), QString::fromUtf8("ЏҐб\u00ADп"));

    // A code page this system cannot convert falls back to the ANSI one.
    TCodePage unknown;
    unknown.CodePage = 12345;
    dos.SetCharCode(unknown);
    dos.SetAutoCorrectCodepage(true);
    dos.SetTitle(QString::fromUtf8("Да"));
    EXPECT_EQ(dos.Title(), QString::fromUtf8("Да"));
}

TEST_F(ID3v1Tag, RemovingCutsTheBlockOnlyWhenThereIsOne)
{
    const QString path = File(Audio + Block("T", "", "", "", "", 1));
    TID3v1Tag tag;
    // The tag object was never read from this file. Removal goes by what the file holds, not by
    // the fields in memory.
    ASSERT_EQ(tag.RemoveFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_BYTES(ReadBytes(path), Audio);
    EXPECT_EQ(tag.RemoveFromFile(path), TMP3Error::ID3ERR_NoTag);
    EXPECT_BYTES(ReadBytes(path), Audio);

    QBuffer memory;
    memory.setData(Audio + Block("T", "", "", "", "", 1));
    memory.open(QIODevice::ReadWrite);
    ASSERT_EQ(tag.RemoveFromStream(memory), TMP3Error::MP3ERR_None);
    EXPECT_BYTES(memory.data(), Audio);
    EXPECT_EQ(tag.RemoveFromStream(memory), TMP3Error::ID3ERR_NoTag);
}

// A random-access device that is neither a file nor a memory buffer.
class TOtherDevice : public QIODevice
{
public:
    explicit TOtherDevice(const QByteArray &Bytes) : FBytes(Bytes) { open(ReadWrite); }
    qint64 size() const override { return FBytes.size(); }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override
    {
        // Limits the copy to what lies behind the current position. At or past the end the result
        // is 0 or negative, which is reported as no data.
        const qint64 n = std::min<qint64>(MaxSize, FBytes.size() - pos());
        if (n <= 0)
            return 0;
        memcpy(Data, FBytes.constData() + pos(), n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
};

TEST_F(ID3v1Tag, FailuresComeBackAsResultsWithTheirText)
{
    TID3v1Tag tag;
    TOtherDevice device(Audio + Block("T", "", "", "", "", 1));
    // The device does hold a block, so the result is not ID3ERR_NoTag; what fails is shortening a
    // device of this kind, and this failure leaves a text behind.
    EXPECT_EQ(tag.RemoveFromStream(device), TMP3Error::ID3ERR_Unclassified);
    EXPECT_FALSE(Mp3LastErrorText().isEmpty());
    EXPECT_THROW(CheckMp3Error(TMP3Error::ID3ERR_Unclassified), Exception);
    // The text from the failure above is still stored here. A result of MP3ERR_None passes
    // regardless of it.
    EXPECT_NO_THROW(CheckMp3Error(TMP3Error::MP3ERR_None));
    SetMp3LastErrorText(QString());

    EXPECT_EQ(tag.WriteToStream(device), TMP3Error::MP3ERR_SWrite);
    EXPECT_TRUE(Mp3LastErrorText().isEmpty());

    // A folder exists but cannot be opened: writing stores why, removing does not.
    EXPECT_EQ(tag.RemoveFromFile(FDir.path()), TMP3Error::MP3ERR_FOpenRW);
    EXPECT_TRUE(Mp3LastErrorText().isEmpty());
    EXPECT_EQ(tag.WriteToFile(FDir.path()), TMP3Error::MP3ERR_FOpenRW);
    EXPECT_FALSE(Mp3LastErrorText().isEmpty());
    try {
        CheckMp3Error(TMP3Error::MP3ERR_FOpenRW);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception &e) {
        // Raising the exception leaves the stored text in place, so both can be compared
        // afterwards.
        EXPECT_EQ(e.Message(), Mp3LastErrorText());
    }
}

TEST_F(ID3v1Tag, LastErrorTextBelongsToItsThread)
{
    SetMp3LastErrorText("main");
    QString seen;
    std::thread worker([&] {
        seen = Mp3LastErrorText();
        SetMp3LastErrorText("worker");
    });
    // Joining first makes it valid to read seen here and ensures that the worker has already set
    // its own text when the main thread's is checked.
    worker.join();
    EXPECT_EQ(seen, QString());
    EXPECT_EQ(Mp3LastErrorText(), "main");
}

TEST(ID3Genres, ListHasItsHistoricNames)
{
    ASSERT_EQ(ID3Genres().size(), ID3GenreCount);
    EXPECT_EQ(ID3GenreName(0), "Blues");
    EXPECT_EQ(ID3GenreName(67), "Psychadelic");
    EXPECT_EQ(ID3GenreName(92), "Progessive Rock");
    EXPECT_EQ(ID3GenreName(125), "Dance Hall");
    // 125 is the last valid index. Numbers on either side of the list give an empty name instead
    // of an error.
    EXPECT_EQ(ID3GenreName(126), QString());
    EXPECT_EQ(ID3GenreName(-1), QString());
    EXPECT_EQ(ID3GenreIndex("HIP-HOP"), 7);
    // The usual spelling is not in the list, so looking it up gives -1.
    EXPECT_EQ(ID3GenreIndex("Psychedelic"), -1);
}

// ---------------------------------------------------------------------------
// Cross-check with an independent tagger (Debian package id3v2)

class ID3v1CrossCheck : public ID3v1Tag
{
protected:
    void SetUp() override
    {
        FTool = QStandardPaths::findExecutable("id3v2");
        // A skip in SetUp also keeps the test body from running, so the tests can rely on FTool
        // being set.
        if (FTool.isEmpty())
            GTEST_SKIP() << "id3v2 is not installed (scripts/packages.txt)";
    }

    QString Run(const QStringList &Arguments)
    {
        QProcess process;
        process.start(FTool, Arguments);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string. Arguments go to the program as a list without a shell,
        // so values with blanks need no quoting.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString FTool;
};

TEST_F(ID3v1CrossCheck, BlocksOfTheOtherTaggerReadBack)
{
    const QString path = File(Audio);
    Run({"-1", "-t", "Morning Show", "-a", "The Hosts", "-A", "Live 1", "-y", "2004", "-c",
         "Jingle", "-T", "7", "-g", "17", path});
    TID3v1Tag tag;
    ASSERT_EQ(tag.ReadFromFile(path), TMP3Error::MP3ERR_None);
    EXPECT_EQ(tag.Version(), 1);
    EXPECT_EQ(tag.Title(), "Morning Show");
    EXPECT_EQ(tag.Artist(), "The Hosts");
    EXPECT_EQ(tag.Album(), "Live 1");
    EXPECT_EQ(tag.Year(), "2004");
    EXPECT_EQ(tag.Comment(), "Jingle");
    EXPECT_EQ(tag.Track(), "7");
    EXPECT_EQ(tag.Genre(), "Rock");
}

TEST_F(ID3v1CrossCheck, BlocksWrittenHereAreListedByTheOtherTagger)
{
    const QString path = File(Audio);
    TID3v1Tag tag;
    tag.SetTitle("Evening News");
    tag.SetArtist("Newsroom");
    tag.SetAlbum("Daily");
    tag.SetYear("2011");
    tag.SetComment("Top story");
    tag.SetTrack("12");
    tag.SetGenre("speech");
    ASSERT_EQ(tag.WriteToFile(path), TMP3Error::MP3ERR_None);

    const QString listing = Run({"-l", path});
    const auto value = [&](const QString &Label) {
        // The lazy capture ends at two blanks, a comma or the end of a line, since the listing
        // puts several fields on one line. From "Title  : Evening News    Artist: Newsroom" the
        // label "Title" yields "Evening News"; the single blank inside the value does not end it.
        const QRegularExpression field(QRegularExpression::escape(Label) +
                                           R"(\s*:\s*(.*?)\s*(?:\s{2}|,|$))",
                                       QRegularExpression::MultilineOption);
        return field.match(listing).captured(1);
    };
    EXPECT_EQ(value("Title"), "Evening News") << listing.toStdString();
    EXPECT_EQ(value("Artist"), "Newsroom");
    EXPECT_EQ(value("Album"), "Daily");
    EXPECT_EQ(value("Year"), "2011");
    EXPECT_EQ(value("Comment"), "Top story");
    EXPECT_EQ(value("Track"), "12");
    EXPECT_TRUE(listing.contains("Genre: Speech (101)")) << listing.toStdString();
}

} // namespace
