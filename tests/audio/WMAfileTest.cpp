// The WMA header reader against files made by ffmpeg (checked by ffprobe) and
// hand-built ASF headers.
#include "audio/WMAfile.h"
#include "audio/HeaderBytes.h"
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

using namespace audiotest;

namespace {

QByteArray LE16(quint16 Value)
{
    return headerbytes::LE32Bytes(Value).left(2);
}

QByteArray LE32(quint32 Value)
{
    return headerbytes::LE32Bytes(Value);
}

// The low half goes first, and each half is little-endian in itself, which gives the eight bytes
// in order.
QByteArray LE64(quint64 Value)
{
    return LE32(quint32(Value)) + LE32(quint32(Value >> 32));
}

// An ASF GUID in the byte order of the file.
QByteArray Guid(const char *Text)
{
    const QUuid Id{QLatin1String(Text)};
    // The first three fields are numbers and are stored low byte first, so 75B22630 becomes 30 26
    // B2 75. The last eight bytes keep the order of the text.
    return LE32(Id.data1) + LE16(Id.data2) + LE16(Id.data3) +
           QByteArray(reinterpret_cast<const char *>(Id.data4), 8);
}

// Basic and Stereo below are built during static initialisation too, which runs in order of
// definition within a file.
const QByteArray HeaderGuid = Guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");

// The size counts the object's own 24 bytes, 16 of GUID and 8 of size, so an empty object says 24.
QByteArray Object(const char *Id, const QByteArray &Content)
{
    return Guid(Id) + LE64(24 + quint64(Content.size())) + Content;
}

// The bit rate is the last field, behind 76 bytes the tests leave at zero. That makes 80 bytes of
// content and an object of 104.
QByteArray FileProperties(quint32 MaxBitRate)
{
    return Object("8CABDCA1-A947-11CF-8EE4-00C00C205365", QByteArray(76, '\0') + LE32(MaxBitRate));
}

// The audio format starts 54 bytes into the content and takes 18 bytes, ending with a zero count
// of extra bytes.
QByteArray StreamProperties(quint16 Channels, quint32 Rate, quint32 ByteRate)
{
    const QByteArray Format = LE16(0x0161) + LE16(Channels) + LE32(Rate) + LE32(ByteRate) +
                              LE16(2973) + LE16(16) + LE16(0);
    return Object("B7DC0791-A9B7-11CF-8EE6-00C00C205365", QByteArray(54, '\0') + Format);
}

// Includes the closing zero, two bytes wide: "Pop" gives 8 bytes and an empty text still gives 2.
QByteArray Utf16(const QString &Text)
{
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2) +
           QByteArray(2, '\0');
}

// All lengths come first and then all strings, so the reader must add up the lengths to find a
// text. The tests pass five; the first is read as title, the second as artist and the fourth as
// comment.
QByteArray ContentDescription(const QStringList &Texts)
{
    QByteArray Lengths, Strings;
    for (const QString &Text : Texts) {
        Lengths += LE16(quint16(Utf16(Text).size()));
        Strings += Utf16(Text);
    }
    return Object("75B22633-668E-11CF-A6D9-00AA0062CE6C", Lengths + Strings);
}

// Type 0 goes with a text value and 3 with a number in these tests; the reader takes only the
// text.
struct TDescriptor
{
    QString Name;
    quint16 Type;
    QByteArray Value;
};

// A count, then for each descriptor the length of the name, the name, the type, the length of the
// value and the value. Lengths are in bytes, not characters.
QByteArray ExtendedContentDescription(const QList<TDescriptor> &Descriptors)
{
    QByteArray Content = LE16(quint16(Descriptors.size()));
    for (const TDescriptor &D : Descriptors)
        Content += LE16(quint16(Utf16(D.Name).size())) + Utf16(D.Name) + LE16(D.Type) +
                   LE16(quint16(D.Value.size())) + D.Value;
    return Object("D2D0A440-E307-11D2-97F0-00A0C95EA850", Content);
}

// A header of the objects, then zero bytes up to Size.
QByteArray AsfFile(const QList<QByteArray> &Objects, int Size = 0)
{
    QByteArray Body;
    for (const QByteArray &O : Objects)
        Body += O;
    // The fixed part is 16 + 8 + 4 + 2 = 30 bytes and counts towards the header size. The zero
    // bytes added afterwards do not: they play the part of the sound.
    const QByteArray File = HeaderGuid + LE64(30 + quint64(Body.size())) +
                            LE32(quint32(Objects.size())) + "\x01\x02" + Body;
    return File.leftJustified(qMax<int>(Size, int(File.size())), '\0');
}

// 128000 bit/s here and 16000 bytes/s in Stereo are the same rate. Together the two objects are
// enough for a valid file.
const QByteArray Basic = FileProperties(128000);
const QByteArray Stereo = StreamProperties(2, 44100, 16000);

struct TRead
{
    bool Result = false;
    TWMAfile Wma;
};

// As the buffer ends with this call, whatever the tests check must have been stored by the reader
// during the read.
std::unique_ptr<TRead> Read(const QByteArray &Bytes)
{
    auto R = std::make_unique<TRead>();
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    R->Result = R->Wma.ReadFromDevice(Buffer);
    return R;
}

// Guards the helper itself: with a wrong byte order in Guid() the reader would not know the
// hand-built files as ASF, and the tests below would fail for a reason of their own making.
TEST(WMAfile, HeaderGuidIsTheAsfMagic)
{
    EXPECT_EQ(HeaderGuid.toHex(), "3026b2758e66cf11a6d900aa0062ce6c");
}

struct TGenerated
{
    friend void PrintTo(const TGenerated &Case, std::ostream *Out) { *Out << Case.Name; }
    const char *Name;
    int Rate;
    int Channels;
    const char *BitRate;
};

class GeneratedWMA : public testing::TestWithParam<TGenerated>
{
};

TEST_P(GeneratedWMA, AgreesWithFfprobe)
{
    const TGenerated &Case = GetParam();
    const QString File =
        Ffmpeg(Case.Name, Noise(6, Case.Rate, Case.Channels),
               {"-c:a", "wmav2", "-b:a", Case.BitRate, "-metadata", "title=The title", "-metadata",
                "artist=The artist", "-metadata", "album=The album", "-metadata", "genre=Rock",
                "-metadata", "WM/Year=2020", "-metadata", "WM/Track=6", "-metadata",
                QStringLiteral("WM/Description=Комментарий")});
    const TProbe Probe = audiotest::Probe(File);
    TWMAfile Wma;
    ASSERT_TRUE(Wma.ReadFromFile(File));
    ASSERT_TRUE(Wma.Valid());
    EXPECT_EQ(Wma.SampleRate(), quint32(Probe.SampleRate));
    EXPECT_EQ(Wma.ChannelModeID(), Probe.Channels);
    // The reader gives kilobits, so 128 has to become 128000 before it can be compared.
    EXPECT_EQ(Wma.BitRate() * 1000, Probe.StreamBitRate);
    // The whole file at the maximum bit rate (ffmpeg writes the stream's):
    // the header, the padding of the fixed-size packets and the index count
    // as audio, so the duration comes out long, more so at low bit rates.
    const double MaxBitRate = QString(Case.BitRate).chopped(1).toDouble() * 1000;
    // An exact comparison is possible because both sides use the file size and the same rate, with
    // the "k" cut off "128k" to give 128000.
    EXPECT_DOUBLE_EQ(Wma.Duration(), QFileInfo(File).size() * 8 / MaxBitRate);
    EXPECT_GE(Wma.Duration(), Probe.Duration);
    EXPECT_LE(Wma.Duration(), Probe.Duration * 1.25);
    EXPECT_EQ(Wma.Title(), "The title");
    EXPECT_EQ(Wma.Artist(), "The artist");
    EXPECT_EQ(Wma.Album(), "The album");
    EXPECT_EQ(Wma.Genre(), "Rock");
    EXPECT_EQ(Wma.Year(), "2020");
    EXPECT_EQ(Wma.Track(), "6");
    // Text outside ASCII shows that both bytes of each UTF-16 unit are kept.
    EXPECT_EQ(Wma.Comment(), QStringLiteral("Комментарий"));
}

INSTANTIATE_TEST_SUITE_P(Rates, GeneratedWMA,
                         testing::Values(TGenerated{"stereo_44100.wma", 44100, 2, "128k"},
                                         TGenerated{"mono_22050.wma", 22050, 1, "32k"},
                                         TGenerated{"stereo_48000.wma", 48000, 2, "192k"}),
                         [](const testing::TestParamInfo<TGenerated> &Info) {
                             return QString(Info.param.Name).section('.', 0, 0).toStdString();
                         });

TEST(WMAfile, DurationIsTheFileAtTheMaximumBitRate)
{
    // 960000 bytes * 8 / 128000 bit/s = 60 s. Almost all of them are filler zeros, since the
    // duration needs only the file size and the rate.
    const auto R = Read(AsfFile({Basic, Stereo}, 960000));
    ASSERT_TRUE(R->Result);
    ASSERT_TRUE(R->Wma.Valid());
    EXPECT_DOUBLE_EQ(R->Wma.Duration(), 60.0);
    EXPECT_EQ(R->Wma.BitRate(), 128u);
    EXPECT_EQ(R->Wma.SampleRate(), 44100u);
    EXPECT_EQ(R->Wma.ChannelMode(), "Stereo");
    EXPECT_EQ(R->Wma.FileSize(), 960000);
}

TEST(WMAfile, Descriptions)
{
    // Longer than the limit of 250, so the album must come back cut and not be dropped.
    const QString Long(300, QLatin1Char('x'));
    const auto R =
        Read(AsfFile({Basic, Stereo,
                      ContentDescription({"  CD title ", "CD author", "Copyright", "CD text", ""}),
                      ExtendedContentDescription({
                          {"WM/TRACK", 3, LE32(7)},          // a number: not taken
                          {" wm/year ", 0, Utf16("1999")},   // case and blanks ignored
                          {"WM/AlbumTitle", 0, Utf16(Long)}, // cut at 250 characters
                          {"WM/Genre", 0, Utf16("Pop")},
                          {"WM/Genre", 0, Utf16("Jazz")}, // a later value wins
                          {"WM/Unknown", 0, Utf16("x")},
                          {"WM/Author", 0, Utf16("Ext author")},
                      })}));
    ASSERT_TRUE(R->Wma.Valid());
    EXPECT_EQ(R->Wma.Title(), "CD title");
    // The extended description follows the plain one in the file, and its author replaces "CD
    // author".
    EXPECT_EQ(R->Wma.Artist(), "Ext author");
    EXPECT_EQ(R->Wma.Comment(), "CD text");
    // The only track descriptor has a numeric type, so the field stays empty instead of showing 7.
    EXPECT_EQ(R->Wma.Track(), "");
    EXPECT_EQ(R->Wma.Year(), "1999");
    EXPECT_EQ(R->Wma.Album(), QString(250, QLatin1Char('x')));
    EXPECT_EQ(R->Wma.Genre(), "Jazz");
}

// Two rows sit on or next to the accepted limits, and each of the others puts a single field out
// of range. A byte rate of 40000 is 320000 bit/s, so both rates stop at the same limit: 319999 and
// 39999 pass, 320000 and 40000 do not.
TEST(WMAfile, ValidRanges)
{
    struct TCase
    {
        quint32 MaxBitRate;
        quint16 Channels;
        quint32 Rate;
        quint32 ByteRate;
        bool Valid;
    } Cases[] = {
        {128000, 1, 8000, 1, true},       {319999, 2, 96000, 39999, true},
        {0, 2, 44100, 16000, false},      {320000, 2, 44100, 16000, false},
        {128000, 0, 44100, 16000, false}, {128000, 3, 44100, 16000, false},
        {128000, 2, 7999, 16000, false},  {128000, 2, 96001, 16000, false},
        {128000, 2, 44100, 0, false},     {128000, 2, 44100, 40000, false},
    };
    for (const TCase &C : Cases) {
        const auto R = Read(
            AsfFile({FileProperties(C.MaxBitRate), StreamProperties(C.Channels, C.Rate, C.ByteRate),
                     ContentDescription({"Title", "", "", "", ""})}));
        // Values out of range do not fail the read: the objects were well formed, so only Valid()
        // tells.
        EXPECT_TRUE(R->Result);
        EXPECT_EQ(R->Wma.Valid(), C.Valid)
            << C.MaxBitRate << " " << C.Channels << " " << C.Rate << " " << C.ByteRate;
        if (!C.Valid) {
            EXPECT_EQ(R->Wma.Duration(), 0);
            // The file does hold "Title", so this shows that the texts of a rejected file are
            // withheld as well.
            EXPECT_EQ(R->Wma.Title(), "");
        }
    }
}

TEST(WMAfile, DamagedHeadersEndTheRead)
{
    // The size field follows the 16-byte GUID, and exactly its 8 bytes are replaced, so the object
    // keeps its real length and only the claim is false.
    const auto WithSize = [](quint64 Size) {
        QByteArray O = Basic;
        O.replace(16, 8, LE64(Size));
        return O;
    };
    QByteArray CountTooLarge = AsfFile({Basic, Stereo});
    // The number of objects stands at offset 24, behind the GUID and the header size.
    CountTooLarge.replace(24, 4, LE32(1000000000));
    QByteArray HeaderSizeZero = AsfFile({Basic, Stereo});
    HeaderSizeZero.replace(16, 8, LE64(0));
    QByteArray HeaderPastFile = AsfFile({Basic, Stereo});
    HeaderPastFile.replace(16, 8, LE64(1ULL << 40));
    // Sizes below 24 cannot cover even the object's own GUID and size, and with 0 a walk over the
    // objects would never move on. The largest 64-bit size would wrap if it were added to a
    // position before the check.
    const QList<std::pair<const char *, QByteArray>> Cases{
        {"object size 0", AsfFile({WithSize(0), Stereo})},
        {"object size below 24", AsfFile({WithSize(23), Stereo})},
        {"object past the header", AsfFile({WithSize(10000), Stereo})},
        {"huge object size", AsfFile({WithSize(~0ULL), Stereo})},
        {"more objects than the header holds", CountTooLarge},
        {"header of size 0", HeaderSizeZero},
        {"file properties too short",
         AsfFile({Object("8CABDCA1-A947-11CF-8EE4-00C00C205365", QByteArray(10, '\0')), Stereo})},
        {"description past its object", AsfFile({Basic, Stereo,
                                                 Object("75B22633-668E-11CF-A6D9-00AA0062CE6C",
                                                        LE16(500) + QByteArray(8, '\0'))})},
        {"descriptor past its object",
         AsfFile({Basic, Stereo,
                  Object("D2D0A440-E307-11D2-97F0-00A0C95EA850", LE16(3) + LE16(400) + "ab")})},
        {"header shorter than 30 bytes", HeaderGuid + LE64(30)},
    };
    for (const auto &[Name, Bytes] : Cases) {
        const auto R = Read(Bytes);
        EXPECT_FALSE(R->Result) << Name;
        // In the two description cases good file and stream properties come before the damage, yet
        // the file is not valid: a late error cancels what was read earlier.
        EXPECT_FALSE(R->Wma.Valid()) << Name;
        EXPECT_FALSE(R->Wma.LastError().isEmpty()) << Name;
    }
    // A header claiming more bytes than the file reads what is there.
    EXPECT_TRUE(Read(HeaderPastFile)->Wma.Valid());
    // Every cut of a good header ends calmly.
    const QByteArray Good = AsfFile({Basic, Stereo, ContentDescription({"a", "b", "c", "d", "e"})});
    // Covers cuts inside every field, from no bytes at all to one byte short. The results are not
    // compared, as the point is that each read returns.
    for (int Cut = 0; Cut < Good.size(); ++Cut)
        Read(Good.left(Cut));
}

// A file that lacks the ASF GUID is simply another format: the read succeeds and nothing is valid.
// A damaged ASF header, in contrast, fails with an error text.
TEST(WMAfile, OtherFilesAreNotValid)
{
    for (const QByteArray &Bytes : {QByteArray(), QByteArray("RIFF"), QByteArray(5000, 'a')}) {
        const auto R = Read(Bytes);
        EXPECT_TRUE(R->Result);
        EXPECT_FALSE(R->Wma.Valid());
    }
    TWMAfile Wma;
    EXPECT_FALSE(Wma.ReadFromFile("/nonexistent/a.wma"));
}

} // namespace
