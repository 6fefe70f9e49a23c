// The tag set on real files: made by encoders, checked by the outside tools.
#include "tags/Class_TagData.h"

#include "core/Exception.h"
#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"
#include "tags/ID3v2Tag.h"
#include "tags/Mp3FileUtils.h"
#include "tags/TagBytes.h"
#include "tags/TagFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using enum TTagValueType;
using testutil::ReadBytes;
using testutil::WriteBytes;

// An ID3v1 block; Track 0 gives version 1.0 (a full 30-byte comment).
QByteArray ID3v1(const QByteArray &Title, int Track = 0)
{
    // Cuts Text to Size bytes or fills it up with zeros, so that each field keeps its fixed width:
    // "Only" in a 30-byte field is 4 letters and 26 zeros.
    auto Field = [](const QByteArray &Text, int Size) {
        return Text.left(Size) + QByteArray(Size - qMin(Size, int(Text.size())), '\0');
    };
    // Version 1.1 takes the last two comment bytes for a zero and the track number: 28 + 1 + 1
    // bytes. Without a track the comment is 30 letters, and with no zero before the last one a
    // reader must not take it for a track number.
    QByteArray Comment = Track ? Field("note", 28) + '\0' + char(Track) : QByteArray(30, 'c');
    // 3 + 30 + 30 + 30 + 4 + 30 + 1 bytes make the 128 of an ID3v1 block, the last one being the
    // genre number. Readers look for the block in the last 128 bytes of a file, so callers append
    // it after everything else.
    return "TAG" + Field(Title, 30) + Field("Artist1", 30) + Field("", 30) + "1999" + Comment +
           char(0);
}

// An ID3v2.3 tag of text frames in ISO-8859-1.
QByteArray ID3v2(const QList<std::pair<QByteArray, QByteArray>> &Frames, int Padding = 64)
{
    QByteArray Body;
    for (const auto &[ID, Text] : Frames) {
        // A frame is its four-letter ID, four size bytes, two flag bytes and the content, which
        // starts with a zero byte for ISO-8859-1.
        QByteArray Frame = ID + QByteArray(4, '\0') + QByteArray(2, '\0') + '\0' + Text;
        // The size is big-endian and counts the encoding byte but not the 10 header bytes: "A"
        // gives 2. Just the lowest byte is filled in, so a text may have at most 254 bytes.
        Frame[7] = char(Text.size() + 1);
        Body += Frame;
    }
    Body += QByteArray(Padding, '\0');
    QByteArray Tag = "ID3" + QByteArray::fromHex("030000") + QByteArray(4, '\0') + Body;
    // The tag size leaves out the 10-byte header and holds 7 bits in each byte, so it can be
    // written only when Body is complete. One frame with the text "A" and 64 bytes of padding give
    // 12 + 64 = 76.
    IntToSyncSafe(quint32(Body.size()), reinterpret_cast<uchar *>(Tag.data()) + 6);
    return Tag;
}

// Makes the output of a tool comparable whatever the order of its fields. Empty lines go too, such
// as the one that split() leaves after a final line break.
QStringList Sorted(QStringList Lines)
{
    for (QString &Line : Lines)
        Line = Line.trimmed();
    Lines.removeAll(QString());
    Lines.sort();
    return Lines;
}

// Each test gets a new fixture object and with it new temporary directories, so file names can be
// used again from test to test.
class TagDataFiles : public ::testing::Test
{
protected:
    // Error messages in English, so that a test can find the file name in them.
    void SetUp() override
    {
        // The language choice has to be on disk before InitLanguage is given the folder that holds
        // it.
        langtest::TLanguageFolder::WriteChoice(FLanguageData.path(), "ENG");
        FLanguage.SetArguments({});
        FLanguage.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                               "Tallyvox", FLanguageData.path(), nullptr);
    }
    // The last MP3 error text is kept outside the fixture; clearing it keeps the message of one
    // test from reaching the next.
    void TearDown() override { SetMp3LastErrorText(QString()); }

    QString File(const QString &Name, const QByteArray &Bytes)
    {
        const QString Path = FDir.filePath(Name);
        WriteBytes(Path, Bytes);
        return Path;
    }
    // Gives the name in the test directory without creating a file, for tools that make their own
    // output and for files that must be missing.
    QString Path(const QString &Name) const { return FDir.filePath(Name); }

    QTemporaryDir FDir;
    QTemporaryDir FLanguageData;
    TLanguageManager FLanguage;
};

// --- MP3 ----------------------------------------------------------------------------

TEST_F(TagDataFiles, Mp3ValuesComeFromID3v2FirstThenID3v1)
{
    struct TCase
    {
        QByteArray V2Title;
        const char *Title;
    };
    // With an empty V2Title the ID3v2 tag has no TIT2 frame at all, so the title falls through to
    // "B" in the ID3v1 block. The artist is in both tags, and Artist2 from ID3v2 must hide
    // Artist1.
    const TCase Cases[] = {{"A", "A"}, {"", "B"}};
    for (const TCase &Case : Cases) {
        QList<std::pair<QByteArray, QByteArray>> Frames{{"TPE1", "Artist2"}};
        if (!Case.V2Title.isEmpty())
            Frames.append({"TIT2", Case.V2Title});
        const QString Mp3 = File("a.mp3", ID3v2(Frames) + tagfiles::MpegAudio() + ID3v1("B"));
        TTagData Data;
        Data.LoadFromFile(Mp3, true);
        EXPECT_EQ(Data.GetStrValue(tvTitle), Case.Title);
        EXPECT_EQ(Data.GetStrValue(tvArtist), "Artist2");
        EXPECT_EQ(Data.GetStrValue(tvYear), "1999") << "from ID3v1";
        EXPECT_TRUE(Data.Tag_ID32->TagExists);
        EXPECT_TRUE(Data.Tag_ID31->TagExists);
        EXPECT_FALSE(Data.Tag_APE->TagExists);
        EXPECT_FALSE(Data.Tag_Digiton->TagExists);
    }
}

TEST_F(TagDataFiles, ID3v1VersionOneZeroShowsTrackZero)
{
    const QString Mp3 = File("v10.mp3", tagfiles::MpegAudio() + ID3v1("Only"));
    TTagData Data;
    Data.LoadFromFile(Mp3, false);
    // The block has no track field, yet the set answers "0" and not an empty text.
    EXPECT_EQ(Data.GetStrValue(tvTrack), "0");
    EXPECT_EQ(Data.GetStrValue(tvTitle), "Only");
    EXPECT_FALSE(Data.Tag_ID32->TagExists);
}

TEST_F(TagDataFiles, Mp3RoundTripWithMid3v2AndEyeD3)
{
    const QString Mp3 = File("rt.mp3", tagfiles::MpegAudio());
    TTagData Data;
    // CreateTags sets up the tags that suit the file name without reading the file, so the values
    // below go into empty tags.
    Data.CreateTags(Mp3);
    const std::pair<TTagValueType, const char *> Values[] = {
        {tvTitle, "Title"},
        {tvArtist, "Artist"},
        {tvAlbum, "Album"},
        {tvYear, "2021"},
        {tvGenre, "Jazz"},
        {tvTrack, "7"},
        {tvComment, "Comment"},
        {tvComposer, "Composer"},
        {tvEncoder, "Encoder"},
        {tvProducer, "Publisher"},
        {tvLyricist, "Lyricist"},
        {tvLanguage, "rus"},
        {tvLink, "http://a.example/x"},
        {tvCopyright, "Copyright"},
        {tvFade, "Intro=1,5"},
    };
    for (const auto &[Type, Text] : Values)
        Data.SetStrValue(Type, QString::fromUtf8(Text));
    Data.SaveToFile(Mp3, false);

    // An outside reader checks the frames, so a mistake made alike in writing and reading can't go
    // unseen. The fade value travels in TOPE; the link and the comment are searched by their text
    // alone.
    const QString Listed = tagfiles::Run("mid3v2", {"-l", Mp3});
    for (const char *Frame :
         {"TIT2=Title", "TPE1=Artist", "TALB=Album", "TRCK=7", "TCON=Jazz", "TCOM=Composer",
          "TENC=Encoder", "TPUB=Publisher", "TEXT=Lyricist", "TLAN=rus", "TCOP=Copyright",
          "TOPE=Intro=1,5", "http://a.example/x", "Comment"})
        EXPECT_TRUE(Listed.contains(Frame)) << Frame << " in\n" << Listed.toStdString();
    EXPECT_TRUE(tagfiles::Run("eyeD3", {"--no-color", Mp3}).contains("title: Title"));
    EXPECT_TRUE(ReadBytes(Mp3).right(128).startsWith("TAG")) << "ID3v1 written too";

    // The outside tool removes TEXT and adds TOLY, which leaves the lyricist to be found in the
    // second frame alone.
    tagfiles::Run("mid3v2", {"--TIT2", QString::fromUtf8("Новое"), "--TOLY", "Original",
                             "--delete-frames=TEXT", Mp3});
    TTagData Back;
    Back.LoadFromFile(Mp3, true);
    // The ID3v2 tag is asked directly, so that a title from another tag can't answer in its place.
    EXPECT_EQ(Back.Tag_ID32->GetStrValue(tvTitle), QString::fromUtf8("Новое"));
    EXPECT_EQ(Back.GetStrValue(tvLyricist), "Original") << "the original lyricist stands in";
    EXPECT_EQ(Back.GetStrValue(tvFade), "Intro=1,5");

    // The value that was read from TOLY is now saved as the lyricist proper: TEXT comes back with
    // "Original", and TOLY is not moved but kept beside it.
    Back.SaveToFile(Mp3, false);
    const QString Again = tagfiles::Run("mid3v2", {"-l", Mp3});
    EXPECT_TRUE(Again.contains("TEXT=Original")) << Again.toStdString();
    EXPECT_TRUE(Again.contains("TOLY=Original")) << "the original lyricist frame stays";
}

TEST_F(TagDataFiles, UntickedID3v1IsRemovedWhileAPEAndSidecarStay)
{
    const QString Mp3 = File("u.mp3", tagfiles::MpegAudio());
    // The order of these writes gives the layout ID3v2, audio, APE, ID3v1. The APE tag must be in
    // place before the ID3v1 block is appended, since that block has to be the last 128 bytes.
    tagfiles::MutagenWriteApe(Mp3, {"Title=Ape title"});
    QByteArray Bytes = ReadBytes(Mp3) + ID3v1("V1");
    WriteBytes(Mp3, ID3v2({{"TIT2", "V2"}}) + Bytes);
    const QByteArray Sidecar = "[Audio]\r\nTitle=Dig title\r\nGenre=Pop\r\n";
    File("u.mp3_dig", Sidecar);

    TTagData Data;
    Data.LoadFromFile(Mp3, false);
    ASSERT_TRUE(Data.Tag_ID31->TagExists);
    EXPECT_EQ(Data.Tag_APE->GetStrValue(tvTitle), "Ape title");
    EXPECT_EQ(Data.Tag_Digiton->GetStrValue(tvTitle), "Dig title");
    EXPECT_EQ(Data.Tag_Digiton->GetStrValue(tvGenre), "Pop");
    EXPECT_TRUE(Data.Tag_Digiton->ReadOnly);

    // A cleared TagExists is a request to delete: the next save takes the block out of the file.
    // ID3v2 keeps its flag and is rewritten with the new title.
    Data.Tag_ID31->TagExists = false;
    Data.Tag_ID32->SetStrValue(tvTitle, "Saved");
    Data.SaveToFile(Mp3, false);

    EXPECT_FALSE(ReadBytes(Mp3).right(128).startsWith("TAG"));
    EXPECT_TRUE(tagfiles::Run("mid3v2", {"-l", Mp3}).contains("TIT2=Saved"));
    // Cutting off the ID3v1 block must not take along the APE tag that lies right before it.
    EXPECT_EQ(tagfiles::MutagenApe(Mp3), QStringList{"TITLE=Ape title"});
    EXPECT_EQ(ReadBytes(Path("u.mp3_dig")), Sidecar);
}

TEST_F(TagDataFiles, DamagedID3v2TagIsNotWrittenBack)
{
    // The second frame claims more bytes than the tag holds: the reader stops
    // there, and a picture after it would be lost by a write.
    QByteArray Tag = ID3v2({{"TIT2", "Kept"}, {"TPE1", "x"}}, 16);
    // The header has 10 bytes and the first frame 10 + 1 + 4 = 15, so the second frame starts at
    // 25 and the low byte of its size is at 32. It now claims 127 bytes, while 18 are left in the
    // tag.
    Tag[10 + 15 + 7] = char(0x7F);
    const QByteArray Original = Tag + tagfiles::MpegAudio();
    const QString Mp3 = File("d.mp3", Original);
    TID3v2Tag Probe;
    // Makes sure that the reader does report this damage; without that the refusal below would
    // prove nothing.
    ASSERT_NE(Probe.ReadFromFile(Mp3), TMP3Error::MP3ERR_None);

    TTagData Data;
    // Loading the same damaged file raises nothing; the error comes with the attempt to save.
    Data.LoadFromFile(Mp3, false);
    Data.SetStrValue(tvTitle, "New");
    try {
        Data.SaveToFile(Mp3, false);
        // FAIL leaves the test at once, so the comparison of the bytes below is reached just when
        // the save has raised.
        FAIL() << "saving over a damaged tag must raise";
    } catch (const Exception &Error) {
        EXPECT_TRUE(Error.Message().contains(Mp3)) << Error.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(Mp3), Original);
}

// A file nobody may write: read-only for a user, immutable for root (who
// writes read-only files); the flag goes when the test ends.
class TReadOnlyFile
{
public:
    explicit TReadOnlyFile(const QString &Name) : FName(Name)
    {
        // Taking away the write permission stops an ordinary user. If the file still opens for
        // writing, the immutable flag is tried; ReadWrite does not truncate, so the attempt leaves
        // the content alone.
        QFile::setPermissions(Name, QFileDevice::ReadOwner);
        if (QFile(Name).open(QIODevice::ReadWrite))
            FImmutable = QProcess::execute("chattr", {"+i", Name}) == 0;
    }
    ~TReadOnlyFile()
    {
        // The flag has to go first, because the permissions of an immutable file can't be changed,
        // and the temporary directory could not be removed either. It is cleared only if the
        // constructor managed to set it.
        if (FImmutable)
            QProcess::execute("chattr", {"-i", FName});
        QFile::setPermissions(FName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Tries the opening itself and does not rely on the result of chattr, which may be missing or
    // not supported by the file system.
    bool IsReadOnly() const { return !QFile(FName).open(QIODevice::ReadWrite); }

private:
    QString FName;
    bool FImmutable = false;
};

TEST_F(TagDataFiles, SavingToAReadOnlyFileRaisesWithItsName)
{
    const QString Flac = tagfiles::FlacFile(Path("ro.flac"));
    const QString Mp3 = File("ro.mp3", tagfiles::MpegAudio());
    const QString Ogg = tagfiles::OggFile(Path("ro.ogg"));
    const QString Ape = File("ro.ape", tagfiles::ApeFile());
    for (const QString &Name : {Flac, Mp3, Ogg, Ape}) {
        // Guard lives for one round of the loop, so each file is writable again before the next
        // one and also when the test is skipped.
        const TReadOnlyFile Guard(Name);
        if (!Guard.IsReadOnly())
            GTEST_SKIP() << "no way to make a file read-only here";
        const QByteArray Before = ReadBytes(Name);
        TTagData Data;
        Data.CreateTags(Name);
        Data.SetStrValue(tvTitle, "T");
        try {
            Data.SaveToFile(Name, false);
            // ADD_FAILURE lets the loop go on, so that one format that fails does not hide the
            // others.
            ADD_FAILURE() << "no error for " << Name.toStdString();
        } catch (const Exception &Error) {
            EXPECT_TRUE(Error.Message().contains(Name)) << Error.Message().toStdString();
        }
        EXPECT_EQ(ReadBytes(Name), Before);
    }
}

TEST_F(TagDataFiles, PreservedTimesStayAndOthersMove)
{
    // The milliseconds are there on purpose: a save that put back whole seconds would not give the
    // same time.
    const QDateTime Old = QDateTime::fromString("2001-02-03T04:05:06.789", Qt::ISODate);
    for (const bool Preserve : {true, false}) {
        const QString Mp3 = File("t.mp3", tagfiles::MpegAudio());
        {
            // The block closes Stamp before the save, so no other handle is open on the file while
            // it is written.
            QFile Stamp(Mp3);
            ASSERT_TRUE(Stamp.open(QIODevice::ReadWrite));
            ASSERT_TRUE(Stamp.setFileTime(Old, QFileDevice::FileModificationTime));
            ASSERT_TRUE(Stamp.setFileTime(Old, QFileDevice::FileAccessTime));
        }
        TTagData Data;
        Data.CreateTags(Mp3);
        Data.SetStrValue(tvTitle, "T");
        Data.SaveToFile(Mp3, Preserve);
        const QFileInfo Info(Mp3);
        // Preserve is the argument of the save and the expected answer in one: the times must be
        // equal with true and differ with false.
        EXPECT_EQ(Info.lastModified() == Old, Preserve) << Preserve;
        // Without Preserve the access time says nothing, as it depends on how the file system is
        // mounted whether reading changes it.
        if (Preserve) {
            EXPECT_EQ(Info.lastRead(), Old);
        }
    }
}

TEST_F(TagDataFiles, LoadsOnceUnlessForcedAndNeverAMissingFile)
{
    const QString Mp3 = File("o.mp3", ID3v2({{"TIT2", "First"}}) + tagfiles::MpegAudio());
    TTagData Data;
    // Even a forced load leaves the set untouched if the file is missing: no tags are created, and
    // IsLoaded stays false, so that the unforced load below still reads.
    Data.LoadFromFile(Path("missing.mp3"), true);
    EXPECT_FALSE(Data.IsLoaded);
    EXPECT_EQ(Data.Tags().Count(), 0);
    Data.LoadFromFile(Mp3, false);
    EXPECT_TRUE(Data.IsLoaded);
    // Changes the file behind the back of the set: the unforced load keeps "First", and the forced
    // one reads "Second".
    tagfiles::Run("mid3v2", {"-t", "Second", Mp3});
    Data.LoadFromFile(Mp3, false);
    EXPECT_EQ(Data.GetStrValue(tvTitle), "First");
    Data.LoadFromFile(Mp3, true);
    EXPECT_EQ(Data.GetStrValue(tvTitle), "Second");
    Data.LoadFromFile(File("empty.mp3", QByteArray()), true);
    EXPECT_EQ(Data.GetStrValue(tvTitle), "Second") << "an empty file keeps what the set held";
}

TEST_F(TagDataFiles, WavShowsItsTagsAndWritesOnlyItsID3v2Tag)
{
    // An APE tag before an ID3v1 block behind the RIFF data of a WAV file.
    const QByteArray Original =
        tagfiles::WaveFile() + tagfiles::ApeTag({{"Title", "Wave ape"}}) + ID3v1("Wave v1", 3);
    const QString Wav = File("w.wav", Original);
    TTagData Data;
    Data.LoadFromFile(Wav, false);
    EXPECT_TRUE(Data.Tag_ID31->TagExists);
    EXPECT_EQ(Data.Tag_ID31->GetStrValue(tvTrack), "3");
    EXPECT_TRUE(Data.Tag_APE->TagExists);
    EXPECT_EQ(Data.Tag_APE->GetStrValue(tvTitle), "Wave ape");
    EXPECT_FALSE(Data.Tag_ID32->TagExists);
    // ID3v1 comes before APE when the set is asked as a whole, though the APE tag lies first in
    // the file.
    EXPECT_EQ(Data.GetStrValue(tvTitle), "Wave v1");
    EXPECT_TRUE(Data.HasVisibleTags(Wav));
    EXPECT_TRUE(Data.HasWritableTags(Wav));

    Data.SetStrValue(tvTitle, "Changed");
    // In an MP3 this would delete the block on saving; in a WAV file it has no effect, as the
    // comparison of the file's end shows.
    Data.Tag_ID31->TagExists = false;
    Data.SaveToFile(Wav, false);
    // The new ID3v2 tag went into a chunk at the end of the RIFF data; the
    // tags behind it, which the program never writes in a WAV file, stay.
    const QByteArray Saved = ReadBytes(Wav);
    // What follows the RIFF data in Original must come out byte for byte, only further back in the
    // file.
    EXPECT_TRUE(Saved.endsWith(Original.mid(tagfiles::WaveFile().size())));
    EXPECT_EQ(tagfiles::MutagenWaveTitle(Wav), "Changed");
    TTagData Again;
    Again.LoadFromFile(Wav, false);
    EXPECT_EQ(Again.Tag_ID32->GetStrValue(tvTitle), "Changed");
    EXPECT_EQ(Again.Tag_ID31->GetStrValue(tvTitle), "Wave v1");
    EXPECT_EQ(Again.Tag_APE->GetStrValue(tvTitle), "Wave ape");

    Data.RemoveFromFile(Wav, false);
    // Removing takes out the added chunk and sets the RIFF size back, so that the file equals the
    // original and the outer tags are still there.
    EXPECT_EQ(ReadBytes(Wav), Original);

    // The APE footer right at the end, without an ID3v1 block.
    const QString Plain =
        File("p.wav", tagfiles::WaveFile() + tagfiles::ApeTag({{"ARTIST", "End"}}));
    TTagData Other;
    Other.LoadFromFile(Plain, false);
    EXPECT_EQ(Other.GetStrValue(tvArtist), "End");
    EXPECT_FALSE(Other.Tag_ID31->TagExists);
}

namespace {

// The chunks of a RIFF file by name, and whether the RIFF size is the file's.
struct TRiffChunks
{
    // Of two chunks with the same name the map keeps the later one, while Order lists both; a
    // doubled tag chunk would therefore show in Order.
    QMap<QByteArray, QByteArray> Chunks;
    QByteArrayList Order;
    bool SizeFits = false;
};

TRiffChunks ChunksOf(const QByteArray &File)
{
    TRiffChunks Result;
    // The RIFF size does not count the 8 bytes of the name and the size field. File must have at
    // least 8 bytes.
    Result.SizeFits = qFromLittleEndian<quint32>(File.constData() + 4) + 8 == quint32(File.size());
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". If a chunk claims more than
    // the file holds, mid() returns what is there and the loop ends.
    for (qsizetype At = 12; At + 8 <= File.size();) {
        const QByteArray Id = File.mid(At, 4);
        const quint32 Size = qFromLittleEndian<quint32>(File.constData() + At + 4);
        Result.Chunks[Id] = File.mid(At + 8, Size);
        Result.Order << Id;
        // Chunks start at even offsets, and the pad byte is not part of the size: 5 bytes of data
        // move At by 8 + 5 + 1 = 14.
        At += 8 + Size + (Size % 2);
    }
    return Result;
}

} // namespace

// Tags that today's tools put in a RIFF chunk: read there, written back
// there (a new tag too), with the RIFF size following and the sound as it was.
TEST_F(TagDataFiles, WavTagInItsRiffChunkWithMutagen)
{
    struct TCase
    {
        const char *Name;
        int Channels;
        const char *Codec;
        bool Tagged;
    } Cases[] = {
        {"tagged.wav", 2, "pcm_s16le", true},
        // 8-bit mono of an odd length: the sound chunk ends on a pad byte.
        {"odd.wav", 1, "pcm_u8", true},
        {"untagged.wav", 2, "pcm_s16le", false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Wav = Path(Case.Name);
        // The duration of 0.3001 s at 8000 Hz is 2400.8 samples, just past an even number. The
        // bitexact flags keep texts about the ffmpeg version out of the file.
        tagfiles::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=r=8000:d=0.3001", "-ac",
                                 QString::number(Case.Channels), "-c:a", Case.Codec, "-fflags",
                                 "+bitexact", "-flags:a", "+bitexact", Wav});
        if (Case.Tagged)
            tagfiles::MutagenWaveTag(Wav, "Old title", "13");
        const TRiffChunks Before = ChunksOf(ReadBytes(Wav));
        // Without this check a missing sound chunk would give an empty array before and after, and
        // the comparison below would pass.
        ASSERT_TRUE(Before.Chunks.contains("data"));

        TTagData Data;
        Data.LoadFromFile(Wav, false);
        EXPECT_EQ(Data.Tag_ID32->TagExists, Case.Tagged);
        if (Case.Tagged) {
            EXPECT_EQ(Data.GetStrValue(tvTitle), "Old title");
            EXPECT_EQ(Data.GetStrValue(tvGenre), "Pop") << "a version 2.4 bare genre number";
        }
        Data.SetStrValue(tvTitle, "New title");
        Data.SaveToFile(Wav, false);

        EXPECT_EQ(tagfiles::MutagenWaveTitle(Wav), "New title");
        const TRiffChunks After = ChunksOf(ReadBytes(Wav));
        EXPECT_TRUE(After.SizeFits);
        EXPECT_EQ(After.Chunks["data"], Before.Chunks["data"]);
        EXPECT_EQ(After.Chunks["fmt "], Before.Chunks["fmt "]);
        // A tag that was there keeps its chunk in its place, so the order is unchanged; a new one
        // goes to the end under the name "id3 ", padded to four characters.
        QByteArrayList Expected = Before.Order;
        if (!Case.Tagged)
            Expected << "id3 ";
        EXPECT_EQ(After.Order, Expected);
        TTagData Again;
        Again.LoadFromFile(Wav, false);
        EXPECT_EQ(Again.GetStrValue(tvTitle), "New title");
        if (Case.Tagged) {
            EXPECT_EQ(Again.Tag_ID32->GetStrValue(tvGenre), "Pop");
        }
    }
}

TEST_F(TagDataFiles, WavWhoseChunksDoNotAddUpGetsNoNewTag)
{
    // A recording cut short: the sound chunk claims more than the file holds.
    QByteArray Cut = tagfiles::WaveFile();
    Cut.chop(1000);
    const QString Wav = File("cut.wav", Cut);
    TTagData Data;
    // Loading the cut file is no error; only the save refuses, because it would have to add a
    // chunk and correct sizes that are already wrong.
    Data.LoadFromFile(Wav, false);
    Data.SetStrValue(tvTitle, "New title");
    try {
        Data.SaveToFile(Wav, false);
        ADD_FAILURE() << "saved";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().contains("cut.wav")) << E.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(Wav), Cut);
}

// --- FLAC -----------------------------------------------------------------------------

TEST_F(TagDataFiles, FlacRoundTripWithMetaflac)
{
    const QString Flac = tagfiles::FlacFile(Path("a.flac"));
    // The fields try the rules of reading: a name in other case (tracknumber), a name used twice
    // (ARTIST) and two names for one value (URL and Link).
    tagfiles::Run("metaflac",
                  {"--set-tag=DATE=2019", "--set-tag=ARTIST=First", "--set-tag=ARTIST=Second",
                   "--set-tag=TITLE=Title", "--set-tag=tracknumber=4", "--set-tag=URL=http://u",
                   "--set-tag=Link=http://l", Flac});
    TTagData Data;
    Data.LoadFromFile(Flac, false);
    ASSERT_TRUE(Data.Tag_Flac->TagExists);
    EXPECT_EQ(Data.GetStrValue(tvYear), "2019") << "DATE stands in for YEAR";
    EXPECT_EQ(Data.GetStrValue(tvArtist), "First");
    EXPECT_EQ(Data.GetStrValue(tvTrack), "4");
    EXPECT_EQ(Data.GetStrValue(tvLink), "http://u") << "URL before Link";

    Data.SetStrValue(tvArtist, "Changed");
    // An empty value deletes the field on saving and does not leave an empty TITLE behind.
    Data.SetStrValue(tvTitle, "");
    Data.SetStrValue(tvFade, "Intro=2");
    Data.SaveToFile(Flac, false);
    const QStringList Fields =
        Sorted(tagfiles::Run("metaflac", {"--export-tags-to=-", Flac}).split('\n'));
    // The year and the track were read from DATE and TRACKNUMBER and are saved under YEAR and
    // TRACK as well. The names come out in capitals, so tracknumber is listed as TRACKNUMBER.
    EXPECT_EQ(Fields,
              Sorted({"ARTIST=Changed", "ARTIST=Second", "DATE=2019", "YEAR=2019", "TRACKNUMBER=4",
                      "TRACK=4", "URL=http://u", "LINK=http://l", "FADE=Intro=2"}))
        << "the first artist replaced, the second kept, the empty title removed, the "
           "alternative names left as they were";
    EXPECT_TRUE(tagfiles::Run("flac", {"--test", "--silent", Flac}).isEmpty()) << "audio intact";

    Data.RemoveFromFile(Flac, false);
    EXPECT_TRUE(tagfiles::Run("metaflac", {"--export-tags-to=-", Flac}).trimmed().isEmpty());
    TTagData Empty;
    Empty.LoadFromFile(Flac, false);
    EXPECT_TRUE(Empty.Tag_Flac->TagExists) << "a valid FLAC file has the tag";
    EXPECT_EQ(Empty.GetStrValue(tvArtist), "");
}

// --- Ogg Vorbis -------------------------------------------------------------------------

TEST_F(TagDataFiles, OggRoundTripWithVorbiscomment)
{
    const QString Ogg = tagfiles::OggFile(Path("a.ogg"));
    TTagData Data;
    Data.LoadFromFile(Ogg, false);
    ASSERT_TRUE(Data.Tag_OGG->TagExists) << "a valid Ogg Vorbis file without comments has the tag";
    // Goes through the whole range of value types, so that no type shows a text of its own for an
    // empty comment list.
    for (int I = 0; I < TagValueTypeCount; ++I)
        EXPECT_EQ(Data.GetStrValue(TTagValueType(I)), "") << I;

    Data.SetStrValue(tvTitle, QString::fromUtf8("Заголовок"));
    Data.SetStrValue(tvProducer, "Label");
    Data.SetStrValue(tvFade, "Outro=3");
    Data.SaveToFile(Ogg, false);
    const QStringList Listed = tagfiles::Run("vorbiscomment", {"-l", Ogg}).split('\n');
    for (const QString &Field : {QString::fromUtf8("TITLE=Заголовок"), QString("PUBLISHER=Label"),
                                 QString("FADE=Outro=3")})
        EXPECT_TRUE(Listed.contains(Field, Qt::CaseInsensitive)) << Field.toStdString();

    // With -w the tool replaces the whole comment list, so the title, publisher and fade saved
    // above are gone before Back reads the file.
    tagfiles::Run("vorbiscomment", {"-w", "-t", "ARTIST=Outside", "-t", "TITLE=Other", Ogg});
    TTagData Back;
    Back.LoadFromFile(Ogg, false);
    EXPECT_EQ(Back.GetArtistTitle(), "Outside - Other");

    Back.RemoveFromFile(Ogg, false);
    TTagData Cleared;
    Cleared.LoadFromFile(Ogg, false);
    // With neither artist nor title the result is empty, without the " - " that joins the two.
    EXPECT_EQ(Cleared.GetArtistTitle(), "");
}

// --- APE ---------------------------------------------------------------------------------

TEST_F(TagDataFiles, ApeRoundTripWithMutagen)
{
    // An APE item separates its values by zero bytes. The length 7 is given because the text would
    // otherwise end at the first zero, after "One".
    const QString Ape =
        File("a.ape", tagfiles::ApeFile(tagfiles::ApeTag({{"Title", "T"},
                                                          {"Year", "1999"},
                                                          {"Track", "3"},
                                                          {"Artist", QByteArray("One\0Two", 7)}})));
    TTagData Data;
    Data.LoadFromFile(Ape, false);
    ASSERT_TRUE(Data.Tag_APE->TagExists);
    EXPECT_EQ(Data.GetStrValue(tvYear), "1999") << "read under its own name";
    EXPECT_EQ(Data.GetStrValue(tvTrack), "3");
    EXPECT_EQ(Data.GetStrValue(tvArtist), "One");

    Data.SetStrValue(tvArtist, "New");
    Data.SetStrValue(tvComposer, "C");
    Data.SaveToFile(Ape, false);
    // Setting the artist replaces the first value and keeps the second: One and Two become New and
    // Two, which the helper lists with a slash between them.
    EXPECT_EQ(Sorted(tagfiles::MutagenApe(Ape)),
              Sorted({"TITLE=T", "YEAR=1999", "TRACK=3", "ARTIST=New/Two", "COMPOSER=C"}));
    EXPECT_TRUE(ReadBytes(Ape).startsWith(tagfiles::ApeFile().left(206)));

    Data.RemoveFromFile(Ape, false);
    EXPECT_EQ(ReadBytes(Ape), tagfiles::ApeFile());

    const QString Fresh = File("b.ape", tagfiles::ApeFile());
    TTagData None;
    None.LoadFromFile(Fresh, false);
    // Here a valid file is not enough for TagExists, as it is with FLAC and Ogg Vorbis; the tag
    // itself must be found.
    EXPECT_FALSE(None.Tag_APE->TagExists) << "a file without an APE tag has none";
}

TEST_F(TagDataFiles, ApeTagInMp3IsReadButNeverWritten)
{
    const QString Mp3 = File("ape.mp3", tagfiles::MpegAudio());
    tagfiles::MutagenWriteApe(Mp3, {"Title=From ape", "Year=2005", "Fade=Intro=4"});
    TTagData Data;
    Data.LoadFromFile(Mp3, false);
    ASSERT_TRUE(Data.Tag_APE->TagExists);
    EXPECT_EQ(Data.GetStrValue(tvTitle), "From ape");
    EXPECT_EQ(Data.GetStrValue(tvYear), "2005");
    EXPECT_EQ(Data.Tag_APE->GetStrValue(tvFade), "Intro=4");

    // The change is made in memory, and the save passes over it without an error: the tool still
    // finds the old title.
    Data.Tag_APE->SetStrValue(tvTitle, "Never written");
    Data.SaveToFile(Mp3, false);
    EXPECT_EQ(Sorted(tagfiles::MutagenApe(Mp3)),
              Sorted({"TITLE=From ape", "YEAR=2005", "FADE=Intro=4"}));
}

// --- bad input -----------------------------------------------------------------------------

TEST_F(TagDataFiles, DamagedFilesShowNoTagAndRaiseNothing)
{
    // 11 bytes repeated 40 times give 440 bytes, more than the 128 of an ID3v1 block, with no tag
    // in them.
    const QByteArray Garbage = QByteArray("\xff\xfb garbage ", 11).repeated(40);
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
    };
    // The WAV case ends on 8 + 24 = 32 bytes, the length of an APE footer. Its mark is right, but
    // the numbers behind it have every bit set, so the reader must turn down the size and not seek
    // by it.
    const TCase Cases[] = {
        {"g.flac", Garbage},
        {"g.ogg", Garbage},
        {"g.wma", Garbage},
        {"g.ape", Garbage},
        {"g.mp3", tagfiles::MpegAudio() + Garbage},
        {"g.wav", Garbage + "APETAGEX" + QByteArray(24, '\xff')},
    };
    for (const TCase &Case : Cases) {
        const QString Name = File(Case.Name, Case.Bytes);
        TTagData Data;
        EXPECT_NO_THROW(Data.LoadFromFile(Name, false)) << Case.Name;
        EXPECT_FALSE(Data.HasTag()) << Case.Name;
    }
    // A sidecar that is no settings file is no sidecar.
    const QString Mp3 = File("s.mp3", tagfiles::MpegAudio());
    // The length is passed because the first byte is a zero, at which a plain C string would end.
    File("s.mp3_dig", QByteArray("\x00\x01\x02 binary\xff", 12));
    TTagData Data;
    Data.LoadFromFile(Mp3, false);
    EXPECT_FALSE(Data.Tag_Digiton->TagExists);
}

} // namespace
