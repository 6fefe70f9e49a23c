// The Ogg Vorbis reader against files made by ffmpeg (checked by ffprobe) and
// hand-built pages, and the comment writer against vorbiscomment and ogginfo.
#include "audio/OggVorbis.h"
#include "audio/HeaderBytes.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace audiotest;
using testutil::ReadBytes;
using testutil::WriteBytes;
using TField = TOggVorbis::TField;

namespace {

// ---------------------------------------------------------------------------
// Hand-built pages.

QByteArray LE32(quint32 Value)
{
    return headerbytes::LE32Bytes(Value);
}

QByteArray LE64(quint64 Value)
{
    // The low word goes first: 12 500 000 000 becomes 3 910 065 408 followed by 2.
    return LE32(quint32(Value)) + LE32(quint32(Value >> 32));
}

// One page holding whole packets.
QByteArray Page(quint8 Flags, quint64 Granule, quint32 Sequence, const QList<QByteArray> &Packets)
{
    QByteArray Lacing, Data;
    for (const QByteArray &Packet : Packets) {
        // A packet is described by as many 255 values as fit, then one smaller value that marks
        // its end: 300 bytes give 255 and 45, and 255 bytes give 255 and 0. The count goes into
        // one byte below, so a page may have 255 such values at most.
        Lacing += QByteArray(Packet.size() / 255, char(0xFF)) + char(Packet.size() % 255);
        Data += Packet;
    }
    // The explicit length 5 keeps the version byte, a NUL, in the text. The checksum field stays
    // zero, and the tests load such pages all the same. The header up to and including the lacing
    // count is 27 bytes long.
    return QByteArray("OggS\0", 5) + char(Flags) + LE64(Granule) + LE32(0x1234) + LE32(Sequence) +
           LE32(0) + char(Lacing.size()) + Lacing + Data;
}

QByteArray IdPacket(quint8 Channels, quint32 Rate, qint32 Nominal)
{
    return QByteArray("\x01vorbis") + LE32(0) + char(Channels) + LE32(Rate) + LE32(0) +
           LE32(quint32(Nominal)) + LE32(0) + "\xB8\x01";
}

QByteArray CommentPacket(const QByteArray &Vendor, const QList<QByteArray> &Fields)
{
    // Each length is a 32-bit little-endian number of bytes, not characters, which matters for
    // UTF-8 fields. The closing byte is the framing flag.
    QByteArray Packet = QByteArray("\x03vorbis") + LE32(quint32(Vendor.size())) + Vendor +
                        LE32(quint32(Fields.size()));
    for (const QByteArray &Field : Fields)
        Packet += LE32(quint32(Field.size())) + Field;
    return Packet + '\x01';
}

// Only the packet type and signature are real; the rest is filler that the reader never has to
// decode.
const QByteArray SetupPacket = QByteArray("\x05vorbis") + QByteArray(60, '\x42');

// An identification page, a page of comments and setup, and one audio page
// whose granule position is Samples.
QByteArray OggFile(const QByteArray &Id, const QList<QByteArray> &Fields, quint64 Samples)
{
    // Flag 2 marks the first page of the stream and 4 the last. Samples sits in the last page,
    // where the duration is taken from.
    return Page(2, 0, 0, {Id}) + Page(0, 0, 1, {CommentPacket("Vendor 1.0", Fields), SetupPacket}) +
           Page(4, Samples, 2, {QByteArray(300, '\x37')});
}

// The buffer is gone on return, so a caller can only ask for what the load already took in. The
// expected result is checked here without ending the test.
std::unique_ptr<TOggVorbis> Load(const QByteArray &Bytes, bool Expected = true)
{
    auto Ogg = std::make_unique<TOggVorbis>();
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(Ogg->LoadFromDevice(Buffer), Expected);
    return Ogg;
}

QByteArray Id3v2Tag(int Size)
{
    QByteArray Tag("ID3\x03\x00\x00", 6);
    // The length leaves out the 10 header bytes and is spread over four bytes of 7 bits each: for
    // 2048 it is 2038, stored as 0, 0, 15, 118.
    for (int Shift : {21, 14, 7, 0})
        Tag += char(((Size - 10) >> Shift) & 0x7F);
    return Tag.leftJustified(Size, '\0');
}

// Where the page starting at Position ends.
qint64 PageEnd(const QByteArray &File, qint64 Position)
{
    // Byte 26 of a page counts the lacing values, which start at byte 27 and add up to the data
    // size. Position must be the start of a page whose header and lacing values are all in File.
    const int Segments = quint8(File.at(Position + 26));
    qint64 End = Position + 27 + Segments;
    for (int i = 0; i < Segments; ++i)
        End += quint8(File.at(Position + 27 + i));
    return End;
}

// ---------------------------------------------------------------------------
// Tools.

QStringList VorbisComments(const QString &File)
{
    // The -R option keeps the text in UTF-8. Each output line is taken as one field, so the test
    // values must not hold line breaks.
    return QString::fromUtf8(Run("vorbiscomment", {"-l", "-R", File}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// ogginfo's complaints about a file: empty for a sound one.
QStringList OggInfoProblems(const QString &File)
{
    QByteArray Output;
    const int Code = RunCode("ogginfo", {File}, &Output);
    QStringList Problems;
    for (const QString &Line : QString::fromUtf8(Output).split(QLatin1Char('\n')))
        if (Line.contains("WARNING") || Line.contains("ERROR") || Line.contains("Hole"))
            Problems << Line;
    if (Code != 0)
        Problems << QStringLiteral("exit code %1").arg(Code);
    return Problems;
}

QStringList FolderEntries(const QString &File)
{
    // Hidden files are listed too, so that a temporary file left behind under a dotted name would
    // show.
    return QDir(QFileInfo(File).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

// Long enough to need 40 full lacing values of 255, yet far below the 65 025 bytes a page can
// hold.
const QString Lyrics(10240, QLatin1Char('L'));

// An ffmpeg file whose comments vorbiscomment rewrote: repeated, unknown,
// long, four-byte UTF-8 and lower-case fields, all on the second page.
QString Commented()
{
    const QString Source =
        Ffmpeg("plain.ogg", Noise(3, 44100, 2), {"-c:a", "libvorbis", "-q:a", "3"});
    const QString Path = NewPath("commented.ogg");
    QFile::copy(Source, Path);
    Run("vorbiscomment",
        {"-w", "-R", "-t", "TITLE=Original", "-t", "ARTIST=First", "-t", "ARTIST=Second", "-t",
         "X-UNKNOWN=keep me", "-t", "COMMENT=" + Lyrics, "-t",
         QStringLiteral("DESCRIPTION=😀 four bytes"), "-t", "fade=FadeID=abc;Intro=1,5", Path});
    return Path;
}

// While alive, every atomic file replacement fails just before its rename.
struct TFailingReplace
{
    TFailingReplace()
    {
        headerbytes::SetBeforeReplace([] { return false; });
    }
    // The hook is not tied to one object, so it must be taken back when the scope ends; otherwise
    // later saves in the same process would fail too.
    ~TFailingReplace() { headerbytes::SetBeforeReplace(nullptr); }
};

// ---------------------------------------------------------------------------
// Reading files made by ffmpeg.

struct TGenerated
{
    // GoogleTest finds this by argument lookup and prints the name in its messages instead of raw
    // bytes.
    friend void PrintTo(const TGenerated &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    int Rate;
    int Channels;
};

class GeneratedOgg : public testing::TestWithParam<TGenerated>
{
};

TEST_P(GeneratedOgg, AgreesWithFfprobe)
{
    const TGenerated &Case = GetParam();
    const QString File =
        Ffmpeg(Case.Name, Noise(4, Case.Rate, Case.Channels), {"-c:a", "libvorbis", "-q:a", "4"});
    // The qualification is needed: inside its own initialiser the variable Probe already hides the
    // function.
    const TProbe Probe = audiotest::Probe(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    EXPECT_TRUE(Ogg.Valid());
    EXPECT_EQ(Ogg.SampleRate(), quint32(Case.Rate));
    EXPECT_EQ(Ogg.ChannelModeID(), Probe.Channels);
    EXPECT_EQ(Ogg.ChannelMode(), Case.Channels == 1 ? "Mono" : "Stereo");
    EXPECT_NEAR(Ogg.Duration(), Probe.Duration, 0.001);
    // ffprobe gives bits per second and the reader kbit/s, hence the division; a difference of 1
    // leaves room for rounding.
    EXPECT_NEAR(Ogg.BitRate(), Probe.FormatBitRate / 1000.0, 1.0);
    EXPECT_TRUE(Ogg.Vendor().startsWith("Lavf"));
    EXPECT_FALSE(Ogg.ID3v2());
}

INSTANTIATE_TEST_SUITE_P(Rates, GeneratedOgg,
                         testing::Values(TGenerated{"stereo_44100.ogg", 44100, 2},
                                         TGenerated{"stereo_96000.ogg", 96000, 2},
                                         TGenerated{"mono_44100.ogg", 44100, 1},
                                         TGenerated{"mono_22050.ogg", 22050, 1}),
                         [](const testing::TestParamInfo<TGenerated> &Info) {
                             // Test names may hold letters, digits and underscores only, so the
                             // file ending is cut: stereo_44100.ogg becomes stereo_44100.
                             return QString(Info.param.Name).section('.', 0, 0).toStdString();
                         });

TEST(OggVorbis, PageChecksumMatchesLibogg)
{
    const QByteArray File =
        ReadBytes(Ffmpeg("plain.ogg", Noise(3, 44100, 2), {"-c:a", "libvorbis", "-q:a", "3"}));
    int Pages = 0;
    for (qint64 Position = 0; Position < File.size(); Position = PageEnd(File, Position), ++Pages) {
        QByteArray Page = File.mid(Position, PageEnd(File, Position) - Position);
        const quint32 Stored = qFromLittleEndian<quint32>(Page.constData() + 22);
        // The checksum is defined over the page with its own field, bytes 22 to 25, set to zero.
        Page.replace(22, 4, QByteArray(4, '\0'));
        EXPECT_EQ(TOggVorbis::PageChecksum(Page), Stored) << "page " << Pages;
    }
    EXPECT_GT(Pages, 3);
}

// ---------------------------------------------------------------------------
// Reading hand-built files.

TEST(OggVorbis, DurationComesFromTheLastGranule)
{
    // 1 323 000 samples at 44100 Hz, whatever the file's size.
    const auto Ogg = Load(OggFile(IdPacket(2, 44100, 128000), {}, 1323000));
    EXPECT_EQ(Ogg->Samples(), 1323000);
    EXPECT_DOUBLE_EQ(Ogg->Duration(), 30.0);
    // Past 32 bits, at 96 kHz: a day and a half.
    const auto Long = Load(OggFile(IdPacket(2, 96000, 128000), {}, 12'500'000'000ULL));
    EXPECT_EQ(Long->SampleRate(), 96000u);
    // A position cut to 32 bits would give about 40 730 seconds instead.
    EXPECT_NEAR(Long->Duration(), 130208.333, 0.001);
}

TEST(OggVorbis, WithoutALastPageTheNominalBitRateCounts)
{
    // No page in the last 24 610 bytes; 480 000 bytes in all at 128 kbit/s.
    for (const auto &[Channels, Seconds] : {std::pair{2, 30.0}, std::pair{1, 60.0}}) {
        // 480 000 bytes are 3 840 000 bits, or 30 s at 128 000 bit/s. For one channel the expected
        // time is doubled, which is the same as counting half the nominal rate.
        QByteArray File = Page(2, 0, 0, {IdPacket(quint8(Channels), 44100, 128000)}) +
                          Page(0, 0, 1, {CommentPacket("V", {}), SetupPacket});
        // The zero filling moves the two pages out of reach of the search at the end of the file,
        // so no granule position is found.
        File = File.leftJustified(480000, '\0');
        const auto Ogg = Load(File);
        EXPECT_EQ(Ogg->Samples(), 0);
        EXPECT_DOUBLE_EQ(Ogg->Duration(), Seconds);
        EXPECT_EQ(Ogg->BitRate(), qRound(480000 / Seconds / 125));
    }
}

TEST(OggVorbis, ID3v2TagBeforeTheOggData)
{
    const QByteArray File =
        Id3v2Tag(2048) + OggFile(IdPacket(1, 22050, 64000), {"TITLE=Behind a tag"}, 220500);
    const auto Ogg = Load(File);
    EXPECT_TRUE(Ogg->ID3v2());
    EXPECT_EQ(Ogg->Title(), "Behind a tag");
    EXPECT_DOUBLE_EQ(Ogg->Duration(), 10.0);
    EXPECT_EQ(Ogg->BitRate(), qRound((File.size() - 2048) / 10.0 / 125));
}

TEST(OggVorbis, FieldsAreReadAsTheFileHoldsThem)
{
    const QByteArray Long(20000, 'x');
    // Field names match in any case, the first of two artists wins, and blanks around the title
    // are dropped when it is read through Title. The count of 8 includes the second artist and the
    // entry without an equals sign, so the tag keeps what the getters don't show.
    const auto Ogg = Load(OggFile(IdPacket(2, 44100, 128000),
                                  {"fade=FadeID=a;Intro=1,5", "Title=  Padded  ", "ARTIST=One",
                                   "artist=Two", "COMMENT=" + Long, "WITHOUT EQUALS",
                                   "DESCRIPTION=\xF0\x9F\x98\x80 \xD0\xAF", "X-OTHER=x"},
                                  44100));
    EXPECT_EQ(Ogg->Fade(), "FadeID=a;Intro=1,5");
    EXPECT_EQ(Ogg->Title(), "Padded");
    EXPECT_EQ(Ogg->Artist(), "One");
    EXPECT_EQ(Ogg->Comment().size(), 20000);
    EXPECT_EQ(Ogg->Description(), QStringLiteral("😀 Я"));
    EXPECT_EQ(Ogg->Vendor(), "Vendor 1.0");
    EXPECT_TRUE(Ogg->IsValidTag());
    EXPECT_EQ(Ogg->Tag().Count(), 8);
    EXPECT_EQ(Ogg->Tag().FieldNames(0), "FADE");
    EXPECT_TRUE(Ogg->Tag().Complete);
}

TEST(OggVorbis, LoadWithoutTagsKeepsTheTexts)
{
    TOggVorbis Ogg;
    QBuffer First;
    First.setData(OggFile(IdPacket(2, 44100, 128000), {"TITLE=First"}, 44100));
    First.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Ogg.LoadFromDevice(First));
    QBuffer Second;
    Second.setData(OggFile(IdPacket(1, 8000, 16000), {"TITLE=Second"}, 8000));
    Second.open(QIODevice::ReadOnly);
    // False leaves the texts from the first file but still replaces the stream data, so the object
    // now describes two files at once.
    ASSERT_TRUE(Ogg.LoadFromDevice(Second, false));
    EXPECT_EQ(Ogg.Title(), "First");
    EXPECT_EQ(Ogg.SampleRate(), 8000u);
    // A file that is not Ogg Vorbis resets everything.
    QBuffer Bad;
    Bad.setData(QByteArray(1000, 'z'));
    Bad.open(QIODevice::ReadOnly);
    EXPECT_FALSE(Ogg.LoadFromDevice(Bad));
    EXPECT_EQ(Ogg.Title(), "");
    EXPECT_EQ(Ogg.SampleRate(), 0u);
    EXPECT_EQ(Ogg.Duration(), 0);
    EXPECT_FALSE(Ogg.Valid());
}

TEST(OggVorbis, SmallFilesFindTheirLastPage)
{
    const QByteArray File = Page(2, 0, 0, {IdPacket(1, 8000, 8000)}) +
                            Page(0, 0, 1, {CommentPacket("V", {}), SetupPacket}) +
                            Page(4, 4000, 2, {QByteArray(100, '\x37')});
    // The file is 299 bytes long, with pages of 58, 113 and 128 bytes, and the last page must be
    // found all the same.
    ASSERT_LT(File.size(), 502);
    EXPECT_DOUBLE_EQ(Load(File)->Duration(), 0.5);
}

TEST(OggVorbis, HostileHeadersEndTheRead)
{
    const QByteArray Id = IdPacket(2, 44100, 128000);
    const QByteArray Start = Page(2, 0, 0, {Id});
    const auto CommentPage = [&](const QByteArray &Packet) {
        return Start + Page(0, 0, 1, {Packet, SetupPacket}) + Page(4, 44100, 2, {"audio"});
    };
    const QByteArray Head = QByteArray("\x03vorbis") + LE32(1) + "V";
    const QList<QByteArray> Files{
        CommentPage(Head + LE32(0xFFFFFFFF) + LE32(3) + "A=1"),         // count past the packet
        CommentPage(Head + LE32(2) + LE32(0x7FFFFFF0) + "A=1"),         // length past the packet
        CommentPage(QByteArray("\x03vorbis") + LE32(0xFFFFFFF0) + "V"), // vendor past it
        CommentPage(QByteArray("\x03vorbis") + "\x01\x00"),             // cut inside a number
        Start + Page(0, 0, 1, {CommentPacket("V", {"A=1"})}).left(40),  // page cut short
    };
    for (const QByteArray &File : Files) {
        // The load still succeeds, as the identification page is whole; only Complete tells that
        // the comments were not read to the end.
        const auto Ogg = Load(File);
        EXPECT_FALSE(Ogg->Tag().Complete) << File.toHex().left(200).toStdString();
    }
    // Every cut of a whole file reads or refuses, never more.
    const QByteArray Whole = OggFile(Id, {"TITLE=t", "ARTIST=a"}, 44100);
    // The cut moves on by 3 bytes from an empty file, and so lands in headers, lacing values and
    // packet data alike. A refused file must also report no duration.
    for (int Cut = 0; Cut < Whole.size(); Cut += 3) {
        TOggVorbis Ogg;
        QBuffer Buffer;
        Buffer.setData(Whole.left(Cut));
        Buffer.open(QIODevice::ReadOnly);
        if (!Ogg.LoadFromDevice(Buffer)) {
            EXPECT_EQ(Ogg.Duration(), 0);
        }
    }
    Load(QByteArray("OggS"), false);
    Load(Page(2, 0, 0, {"\x01vorbix" + Id.mid(7)}), false);
}

// ---------------------------------------------------------------------------
// Writing.

TEST(OggVorbis, SaveKeepsEveryFieldItDidNotChangeAndEveryOtherPage)
{
    const QString File = Commented();
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    EXPECT_EQ(Ogg.Title(), "Original");
    EXPECT_EQ(Ogg.Artist(), "First");
    EXPECT_EQ(Ogg.Comment(), Lyrics);
    EXPECT_EQ(Ogg.Description(), QStringLiteral("😀 four bytes"));
    EXPECT_EQ(Ogg.Fade(), "FadeID=abc;Intro=1,5");

    Ogg.SetFade("FadeID=new;InStart=0,5");
    Ogg.SetTitle(QStringLiteral("Новое название"));
    ASSERT_TRUE(Ogg.SaveTag(File)) << Ogg.LastError().toStdString();

    EXPECT_EQ(OggInfoProblems(File), QStringList());
    // A changed field keeps its place in the order, but its name is written in capitals: fade
    // comes back as FADE.
    EXPECT_EQ(
        VorbisComments(File),
        (QStringList{QStringLiteral("TITLE=Новое название"), "ARTIST=First", "ARTIST=Second",
                     "X-UNKNOWN=keep me", "COMMENT=" + Lyrics,
                     QStringLiteral("DESCRIPTION=😀 four bytes"), "FADE=FadeID=new;InStart=0,5"}));
    // The bytes before the second page and every page after it are the same.
    const QByteArray After = ReadBytes(File);
    // The new title and fade take more bytes than the old ones, so the second page changes its
    // length and its end has to be found separately in Before and After.
    const qint64 Second = PageEnd(Before, 0);
    EXPECT_EQ(After.left(Second), Before.left(Second));
    // This can hold only while the comments and setup stay on one page; with more pages the
    // sequence numbers, and with them the checksums, of all later pages would change.
    EXPECT_EQ(After.mid(PageEnd(After, Second)), Before.mid(PageEnd(Before, Second)));
    EXPECT_EQ(FolderEntries(File), QStringList{"commented.ogg"});

    TOggVorbis Again;
    ASSERT_TRUE(Again.LoadOgg(File));
    EXPECT_EQ(Again.Fade(), "FadeID=new;InStart=0,5");
    EXPECT_NEAR(Again.Duration(), Ogg.Duration(), 1e-9);
}

TEST(OggVorbis, SaveWithoutChangesGivesTheSameBytes)
{
    const QString File = Commented();
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    // Unchanged fields go back as they were read, down to the lower-case name fade, and the page's
    // checksum comes out the same.
    ASSERT_TRUE(Ogg.SaveTag(File));
    EXPECT_EQ(ReadBytes(File), Before);
}

TEST(OggVorbis, ChangedRepeatedFieldReplacesTheFirstAndDropsTheRest)
{
    const QString File = Commented();
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetArtist("Solo");
    // An empty value removes the field; a field the file didn't have, such as COMPOSER, goes to
    // the end.
    Ogg.SetFade("");
    Ogg.SetComposer("New composer");
    ASSERT_TRUE(Ogg.SaveTag(File));
    EXPECT_EQ(
        VorbisComments(File),
        (QStringList{"TITLE=Original", "ARTIST=Solo", "X-UNKNOWN=keep me", "COMMENT=" + Lyrics,
                     QStringLiteral("DESCRIPTION=😀 four bytes"), "COMPOSER=New composer"}));
    EXPECT_EQ(OggInfoProblems(File), QStringList());
}

TEST(OggVorbis, ClearTagKeepsTheOtherSevenAndUnknownFields)
{
    const QString File = Commented();
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    // Set in memory only, yet ClearTag writes it, so pending changes are saved along with the
    // removals.
    Ogg.SetLyricist("Poet");
    ASSERT_TRUE(Ogg.ClearTag(File));
    EXPECT_EQ(VorbisComments(File), (QStringList{"X-UNKNOWN=keep me", "LYRICIST=Poet"}));
    EXPECT_EQ(Ogg.Title(), "");
}

TEST(OggVorbis, PacketOfWholeLacingBlocksGetsAZeroLacingValue)
{
    // A comment packet of a multiple of 255 bytes ends with a lacing value 0.
    const QString File = Commented();
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    TVorbisTag Tag = Ogg.Tag();
    Tag.SetTag("TITLE", "");
    const int Framing = 1;
    // The size of the whole packet with an empty title: ToPacket leaves out the framing byte, and
    // the title field adds its name with the equals sign and a 4-byte length.
    const int Base = int(Tag.ToPacket().size()) + Framing + int(strlen("TITLE=")) + 4;
    // Fills the packet up to a multiple of 255, with 256 to 510 letters. If Base leaves 100 over,
    // 510 - 100 = 410 letters are added, and 100 + 410 is 2 times 255.
    Ogg.SetTitle(QString(255 - Base % 255 + 255, QLatin1Char('t')));
    ASSERT_TRUE(Ogg.SaveTag(File));
    const QByteArray After = ReadBytes(File);
    const qint64 Second = PageEnd(After, 0);
    const QByteArray Lacing = After.mid(Second + 27, quint8(After.at(Second + 26)));
    const int Blocks = (Base + int(Ogg.Title().size())) / 255;
    EXPECT_EQ(Lacing.left(Blocks), QByteArray(Blocks, char(0xFF)));
    // Without this zero the setup packet that follows would be read as part of the comments.
    EXPECT_EQ(Lacing.at(Blocks), '\0');
    EXPECT_EQ(OggInfoProblems(File), QStringList());
    TOggVorbis Again;
    ASSERT_TRUE(Again.LoadOgg(File));
    EXPECT_EQ(Again.Title(), Ogg.Title());
}

TEST(OggVorbis, CommentsOverSeveralPagesAreReadButNotWritten)
{
    const QString File = NewPath("big.ogg");
    QFile::copy(Ffmpeg("plain.ogg", Noise(3, 44100, 2), {"-c:a", "libvorbis", "-q:a", "3"}), File);
    // A page holds at most 255 lacing values of 255, or 65 025 bytes, so this field alone forces
    // the comments onto a second page.
    const QString Cover(100000, QLatin1Char('B'));
    audiotest::Run("vorbiscomment", {"-w", "-t", "TITLE=Big", "-t", "COVER=" + Cover, "-t",
                                     "ARTIST=After the cover", File});
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    EXPECT_EQ(Ogg.Title(), "Big");
    // This field lies behind the cover, so it is found only if the reader joins the pages.
    EXPECT_EQ(Ogg.Artist(), "After the cover");
    EXPECT_EQ(Ogg.Tag().GetTag("COVER"), Cover);
    EXPECT_TRUE(Ogg.Valid());
    Ogg.SetTitle("Changed");
    EXPECT_FALSE(Ogg.SaveTag(File));
    EXPECT_TRUE(Ogg.LastError().contains("more than one page"));
    EXPECT_EQ(ReadBytes(File), Before);
}

TEST(OggVorbis, PacketThatNoLongerFitsOnePageIsRefused)
{
    const QString File = Commented();
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetComment(QString(70000, QLatin1Char('c')));
    EXPECT_FALSE(Ogg.SaveTag(File));
    EXPECT_TRUE(Ogg.LastError().contains("no longer fit"));
    EXPECT_EQ(ReadBytes(File), Before);
}

TEST(OggVorbis, FailureBeforeTheRenameLeavesTheFile)
{
    const QString File = Commented();
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetTitle("Never written");
    {
        TFailingReplace Failing;
        EXPECT_FALSE(Ogg.SaveTag(File));
    }
    EXPECT_EQ(Ogg.LastError(), "Error in OGG.RebuildFile()!");
    EXPECT_EQ(ReadBytes(File), Before);
    EXPECT_EQ(FolderEntries(File), QStringList{"commented.ogg"});
}

TEST(OggVorbis, SaveKeepsThePermissions)
{
    const QString File = Commented();
    // Saving puts a new file in place of the old one, so the mode has to be carried over.
    const auto Mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(File, Mode));
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetTitle("Changed");
    ASSERT_TRUE(Ogg.SaveTag(File));
    // QFile::permissions also reports what the current user may do, in separate bits; the mask
    // drops those.
    const auto Everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(File) & Everyone, Mode);
}

TEST(OggVorbis, FieldWithoutEqualsSignIsWrittenBack)
{
    const QString File = NewPath("noequals.ogg");
    WriteBytes(File, OggFile(IdPacket(2, 44100, 128000), {"WITHOUT EQUALS", "TITLE=a"}, 44100));
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetTitle("b");
    ASSERT_TRUE(Ogg.SaveTag(File));
    // Loading into the same object replaces its fields, so the check sees what the file holds, not
    // what was set.
    ASSERT_TRUE(Ogg.LoadOgg(File));
    EXPECT_EQ(Ogg.Tag().Fields, (QList<QByteArray>{"WITHOUT EQUALS", "TITLE=b"}));
}

TEST(OggVorbis, DamagedCommentsAreNotWritten)
{
    const QString File = NewPath("damaged.ogg");
    // The packet announces 5 fields but holds one, so the load succeeds with an incomplete tag.
    WriteBytes(File, Page(2, 0, 0, {IdPacket(2, 44100, 128000)}) +
                         Page(0, 0, 1,
                              {QByteArray("\x03vorbis") + LE32(1) + "V" + LE32(5) + LE32(3) + "A=1",
                               SetupPacket}) +
                         Page(4, 44100, 2, {"audio"}));
    const QByteArray Before = ReadBytes(File);
    TOggVorbis Ogg;
    ASSERT_TRUE(Ogg.LoadOgg(File));
    Ogg.SetTitle("x");
    EXPECT_FALSE(Ogg.SaveTag(File));
    EXPECT_TRUE(Ogg.LastError().contains("damaged"));
    EXPECT_FALSE(Ogg.SaveTag("/nonexistent/file.ogg"));
    EXPECT_EQ(ReadBytes(File), Before);
}

} // namespace
