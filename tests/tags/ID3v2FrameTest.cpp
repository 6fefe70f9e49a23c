/*
 * These tests check single ID3v2 frames of versions 2.2, 2.3 and 2.4 byte by byte: headers, flags,
 * identifiers, the content kinds and their text encodings. Most cases spell out a frame in hex,
 * read it through ReadFrame, query it with getters and compare the output of Written with the
 * expected bytes; others start from an empty frame and use setters. A frame is created from its
 * identifier first and then reads the rest from the stream, which is the order the helpers follow.
 * Frames whose flags or body cannot be interpreted must still come back unchanged. The last tests
 * feed sizes that do not fit and streams that end early or refuse writes, and expect exceptions.
 */
#include "core/Type_Functions.h"
#include "tags/ID3v2Frames.h"
#include "tags/TagBytes.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using tagtest::Hex;

// Reads one frame as the tag does: identifier first, then the frame itself.
std::unique_ptr<TID3v2Frame> ReadFrame(QIODevice &Stream, quint8 Version)
{
    // Version 2.2 has three-letter identifiers, later ones four. The stream is left right behind
    // the frame, so repeated calls read adjacent frames.
    const QByteArray id = Stream.read(Version == 2 ? 3 : 4);
    auto frame = std::make_unique<TID3v2Frame>(id, Version);
    frame->ReadFromStream(Stream);
    return frame;
}

std::unique_ptr<TID3v2Frame> ReadFrame(const QByteArray &Bytes, quint8 Version)
{
    // The buffer ends with this function while the frame is returned, so a frame must hold its own
    // copy of the data.
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadFrame(buffer, Version);
}

QByteArray Written(TID3v2Frame &Frame, bool Unsynced = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (Unsynced)
        Frame.WriteUnsyncedToStream(buffer);
    else
        Frame.WriteToStream(buffer);
    return buffer.data();
}

QByteArray Utf16LE(const QString &Text)
{
    // Takes the string's memory as it is, which is little-endian on a little-endian host. The
    // length leaves out the terminating zero and there is no byte order mark; callers add both
    // where the format has them.
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

// ---------------------------------------------------------------------------
// Headers, sizes and flags, read and written back

struct TRoundTrip
{
    const char *Name;
    quint8 Version;
    QByteArray Input;
    QByteArray Output; // what WriteToStream gives
    // Compared for text frames only; the PRIV case leaves it empty.
    QString Text;
    // Counts the encoding byte but neither the group byte nor the data length indicator: 00 'abc'
    // is 4, even where the header says 5 or 8.
    qsizetype DataSize;
};

TEST(ID3v2Frame, HeadersOfEveryVersionReadAndWriteBack)
{
    // An encoding byte and 199 letters, 200 bytes in all. Version 2.3 stores this as C8; version
    // 2.4 uses 7 bits per byte, so 200 = 1 * 128 + 72 becomes 01 48. Mixing up the two forms would
    // give a wrong length for sizes above 127.
    const QByteArray data200 = QByteArray(1, '\0') + QByteArray(199, 'x');
    const TRoundTrip cases[] = {
        {"2.2 plain 24-bit size", 2, Hex("'TT2' 00 00 04 00 'abc'"), Hex("'TT2' 00 00 04 00 'abc'"),
         "abc", 4},
        {"2.3 plain 32-bit size", 3, Hex("'TIT2' 00 00 00 04 00 00 00 'abc'"),
         Hex("'TIT2' 00 00 00 04 00 00 00 'abc'"), "abc", 4},
        {"2.3 size above 127 is not synchsafe", 3, Hex("'TIT2' 00 00 00 C8 00 00") + data200,
         Hex("'TIT2' 00 00 00 C8 00 00") + data200, QString(199, 'x'), 200},
        {"2.4 synchsafe size", 4, Hex("'TIT2' 00 00 01 48 00 00") + data200,
         Hex("'TIT2' 00 00 01 48 00 00") + data200, QString(199, 'x'), 200},
        {"2.2 size above 65535", 2,
         Hex("'TT2' 01 00 00") + QByteArray(1, '\0') + QByteArray(65535, 'y'),
         Hex("'TT2' 01 00 00") + QByteArray(1, '\0') + QByteArray(65535, 'y'), QString(65535, 'y'),
         65536},
        {"2.3 status flags and group byte", 3, Hex("'TIT2' 00 00 00 05 E0 20 07 00 'abc'"),
         Hex("'TIT2' 00 00 00 05 E0 20 07 00 'abc'"), "abc", 4},
        {"2.4 group byte", 4, Hex("'TIT2' 00 00 00 05 60 40 07 00 'abc'"),
         Hex("'TIT2' 00 00 00 05 60 40 07 00 'abc'"), "abc", 4},
        {"2.4 data length indicator is dropped on write", 4,
         Hex("'TIT2' 00 00 00 08 00 01 00 00 00 04 00 'abc'"),
         Hex("'TIT2' 00 00 00 04 00 00 00 'abc'"), "abc", 4},
        {"2.4 group byte and data length indicator", 4,
         Hex("'TIT2' 00 00 00 09 00 41 07 00 00 00 04 00 'abc'"),
         Hex("'TIT2' 00 00 00 05 00 40 07 00 'abc'"), "abc", 4},
        {"2.4 unsynchronised frame is written plainly", 4,
         Hex("'PRIV' 00 00 00 05 00 02 FF 00 E0 FF 00"), Hex("'PRIV' 00 00 00 03 00 00 FF E0 FF"),
         "", 3},
    };
    for (const TRoundTrip &c : cases) {
        SCOPED_TRACE(c.Name);
        auto frame = ReadFrame(c.Input, c.Version);
        EXPECT_TRUE(frame->Parsable());
        EXPECT_EQ(frame->DataSize(), c.DataSize);
        if (frame->FrameType() == TID3v2FrameTypes::FT_TextFrame) {
            EXPECT_EQ(frame->GetText(), c.Text);
        }
        // Output differs from Input in the cases with a data length indicator or
        // unsynchronisation. Those are undone on reading, so the size and the flag byte have to be
        // computed anew: a body of 8 with a 4-byte indicator goes out with size 4.
        EXPECT_BYTES(Written(*frame), c.Output);
    }
}

TEST(ID3v2Frame, GroupAndDataLengthAreKeptApartFromTheData)
{
    // The 9 bytes of the body are 1 group byte, 4 bytes of data length and 4 bytes of data. Format
    // flags 41 combine 40 for the group and 01 for the length.
    auto frame = ReadFrame(Hex("'TIT2' 00 00 00 09 00 41 07 00 00 00 04 00 'abc'"), 4);
    EXPECT_EQ(frame->GroupID(), 7);
    EXPECT_EQ(frame->DataLength(), 4u);
    EXPECT_BYTES(frame->Data(), Hex("00 'abc'"));

    // The group byte can be switched on for a new frame; it travels before the data.
    TID3v2Frame created("TIT2", 3);
    created.SetText("a");
    created.SetFlagGroupingIndentity(true);
    created.SetGroupID(0x11);
    // Size 3 counts the group byte, the encoding byte and the letter. The group flag is 20 in
    // version 2.3, not 40 as in 2.4.
    EXPECT_BYTES(Written(created), Hex("'TIT2' 00 00 00 03 00 20 11 00 'a'"));
}

TEST(ID3v2Frame, FlagsAreReadFromTheMasksOfTheirVersion)
{
    struct TFlagCase
    {
        const char *Name;
        // A pointer to the getter, used both to call it and to tell which row is the one that was
        // set.
        bool (TID3v2Frame::*Flag)() const;
        // Masks of the status and format bytes for versions 2.3 and 2.4. A pair of zeros means
        // that the version has no such flag, and its getter must then stay false.
        quint8 Status3, Format3, Status4, Format4;
    };
    const TFlagCase flags[] = {
        {"tag alter", &TID3v2Frame::FlagTagAlterPreservation, 0x80, 0, 0x80, 0},
        {"file alter", &TID3v2Frame::FlagFileAlterPreservation, 0x40, 0, 0x40, 0},
        {"read only", &TID3v2Frame::FlagReadOnly, 0x20, 0, 0x20, 0},
        {"unknown status", &TID3v2Frame::FlagUnknownStatus, 0x01, 0, 0x10, 0},
        {"compression", &TID3v2Frame::FlagCompression, 0, 0x80, 0, 0x08},
        {"encryption", &TID3v2Frame::FlagEncryption, 0, 0x40, 0, 0x04},
        {"grouping", &TID3v2Frame::FlagGroupingIndentity, 0, 0x20, 0, 0x40},
        {"unsynchronisation", &TID3v2Frame::FlagUnsynchronisation, 0, 0, 0, 0x02},
        {"data length", &TID3v2Frame::FlagDataLengthIndicator, 0, 0, 0, 0x01},
        {"unknown format", &TID3v2Frame::FlagUnknownEncoding, 0, 0x10, 0, 0x80},
    };
    for (quint8 version : {3, 4}) {
        for (const TFlagCase &set : flags) {
            const quint8 status = version == 3 ? set.Status3 : set.Status4;
            const quint8 format = version == 3 ? set.Format3 : set.Format4;
            if (status == 0 && format == 0)
                continue; // the version lacks this flag
            // Eight zero bytes of body leave room for what some flags place before the data, such
            // as a group byte or a 4-byte length. Otherwise the frame would also be testing a body
            // that is too short.
            QByteArray bytes = Hex("'PRIV' 00 00 00 08 00 00 00 00 00 00 00 00 00 00");
            // The identifier takes offsets 0 to 3 and the size 4 to 7, so the status byte is at 8
            // and the format byte at 9.
            bytes[8] = static_cast<char>(status);
            bytes[9] = static_cast<char>(format);
            auto frame = ReadFrame(bytes, version);
            for (const TFlagCase &probe : flags) {
                SCOPED_TRACE(std::string("2.") + char('0' + version) + " " + set.Name + " -> " +
                             probe.Name);
                // Each getter is asked, not just the one whose bit was set. This finds masks that
                // overlap or belong to the other version: 40 in the format byte is encryption in
                // 2.3 but grouping in 2.4.
                EXPECT_EQ(((*frame).*probe.Flag)(), probe.Flag == set.Flag);
            }
        }
    }
    // Version 2.2 frames have no flag bytes: the preservation flags read true.
    auto v22 = ReadFrame(Hex("'TT2' 00 00 02 00 'a'"), 2);
    for (const TFlagCase &probe : flags) {
        SCOPED_TRACE(probe.Name);
        EXPECT_EQ(((*v22).*probe.Flag)(),
                  probe.Flag == &TID3v2Frame::FlagTagAlterPreservation ||
                      probe.Flag == &TID3v2Frame::FlagFileAlterPreservation);
    }
}

TEST(ID3v2Frame, FramesThatCannotBeInterpretedAreWrittenBackAsRead)
{
    // A compressed 2.3 frame (with its 4-byte decompressed size) followed by a
    // plain one: the first comes back byte for byte, the second reads normally.
    const QByteArray compressed = Hex("'TIT2' 00 00 00 0A 00 80 00 00 00 20 78 9C 01 02 03 04");
    QBuffer buffer;
    buffer.setData(compressed + Hex("'TALB' 00 00 00 04 00 00 00 'xyz'"));
    buffer.open(QIODevice::ReadOnly);
    auto first = ReadFrame(buffer, 3);
    // Reading the second frame works only if the first one consumed exactly its 10 bytes, although
    // they could not be interpreted.
    auto second = ReadFrame(buffer, 3);
    EXPECT_FALSE(first->Parsable());
    // Content getters of such a frame answer as if it were empty instead of decoding compressed
    // bytes as text.
    EXPECT_EQ(first->GetText(), QString());
    EXPECT_BYTES(Written(*first), compressed);
    EXPECT_EQ(second->GetText(), "xyz");

    const QByteArray cases[] = {
        // 2.3 encryption with a group byte: the group byte stays inside the data.
        Hex("'TIT2' 00 00 00 03 00 60 05 'ab'"),
        // 2.3 undefined format bit.
        Hex("'TIT2' 00 00 00 02 00 01 00 'a'"),
        // 2.4 compression with data length indicator: both kept.
        Hex("'TIT2' 00 00 00 06 00 09 00 00 00 09 78 9C"),
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(tagtest::Dump(bytes));
        // The format byte selects the version: 09 occurs only in the 2.4 case, the others are 2.3
        // frames.
        auto frame = ReadFrame(bytes, bytes.at(9) == 0x09 ? 4 : 3);
        EXPECT_FALSE(frame->Parsable());
        EXPECT_BYTES(Written(*frame), bytes);
    }
}

TEST(ID3v2Frame, BodiesTooShortForTheirFlagsAreKeptWhole)
{
    // Grouping and data length announce 5 bytes, the body has 2.
    const QByteArray bytes = Hex("'TIT2' 00 00 00 02 00 41 07 00");
    auto frame = ReadFrame(bytes, 4);
    EXPECT_FALSE(frame->Parsable());
    EXPECT_EQ(frame->GetText(), QString());
    EXPECT_BYTES(Written(*frame), bytes);
}

TEST(ID3v2Frame, SettingContentClearsEveryFlagButPreservationAndGrouping)
{
    // A compressed, read-only frame with a group byte becomes a plain text frame
    // that keeps its group.
    auto v3 = ReadFrame(Hex("'TIT2' 00 00 00 06 FF BF 07 78 9C 01 02 03"), 3);
    ASSERT_FALSE(v3->Parsable());
    v3->SetText("x");
    EXPECT_TRUE(v3->Parsable());
    EXPECT_EQ(v3->GetText(), "x");
    EXPECT_BYTES(Written(*v3), Hex("'TIT2' 00 00 00 03 C0 20 07 00 'x'"));

    // The same in the 2.4 layout: size 3 covers the group byte 07, the encoding byte and the
    // letter, and the old data length does not return.
    auto v4 = ReadFrame(Hex("'TIT2' 00 00 00 06 FF FF 07 00 00 00 02 00"), 4);
    v4->SetText("y");
    EXPECT_BYTES(Written(*v4), Hex("'TIT2' 00 00 00 03 C0 40 07 00 'y'"));
}

// ---------------------------------------------------------------------------
// Identifiers and kinds

TEST(ID3v2Frame, InvalidIdentifiersBecomeTheUnknownOne)
{
    const struct
    {
        QByteArray ID;
        quint8 Version;
        // Identifiers need the length of their version and consist of capitals and digits. Others
        // are replaced by X's of the right length, so that the header keeps its size.
        QByteArray Stored;
    } cases[] = {
        {"TIT2", 3, "TIT2"}, {"TT2", 2, "TT2"},   {"tit2", 3, "XXXX"}, {"TIT", 3, "XXXX"},
        {"TIT2", 2, "XXX"},  {"T-T2", 4, "XXXX"}, {"", 4, "XXXX"},     {"WXX", 2, "WXX"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ID.toStdString());
        TID3v2Frame frame(c.ID, c.Version);
        EXPECT_EQ(frame.FrameIDString(), c.Stored);
        // A new frame has a zero size and no flags: 3 size bytes in version 2.2, and 4 size bytes
        // plus 2 flag bytes later.
        EXPECT_BYTES(frame.Header(), c.Stored + QByteArray(c.Version == 2 ? 3 : 6, '\0'));
        EXPECT_TRUE(frame.Parsable());
    }
}

TEST(ID3v2Frame, KindsAreLookedUpInTheTableOfTheVersion)
{
    EXPECT_EQ(ID3v2FrameKind("TDRC", 4), TFrameIDs::IDv2_YEAR); // shared with recording time
    EXPECT_EQ(ID3v2FrameKind("TYER", 3), TFrameIDs::IDv2_YEAR);
    EXPECT_EQ(ID3v2FrameKind("TDRC", 3), TFrameIDs::IDv2_UNKNOWN);
    EXPECT_EQ(ID3v2FrameKind("TOA", 2), TFrameIDs::IDv2_ORIGINALARTIST);
    EXPECT_EQ(ID3v2FrameKind("TOPE", 4), TFrameIDs::IDv2_ORIGINALARTIST);
    EXPECT_EQ(ID3v2FrameKind("EQU2", 4), TFrameIDs::IDv2_EQUALIZATION);
    EXPECT_EQ(ID3v2FrameKind("FADE", 3), TFrameIDs::IDv2_FADE);
    // Dashes stand for "no identifier in this version" in the reverse lookup below. Looking them
    // up must not match such an entry and return its kind.
    EXPECT_EQ(ID3v2FrameKind("----", 3), TFrameIDs::IDv2_UNKNOWN);
    EXPECT_EQ(ID3v2FrameKind("---", 2), TFrameIDs::IDv2_UNKNOWN);

    EXPECT_EQ(ID3v2FrameIdentifier(TFrameIDs::IDv2_TITEL, 2), "TT2");
    EXPECT_EQ(ID3v2FrameIdentifier(TFrameIDs::IDv2_ORIGINALRELEASEYEAR, 4), "TDOR");
    // The recording time has no 2.3 identifier. In 2.4 its TDRC resolves to the year instead, so
    // the two lookups are not exact inverses.
    EXPECT_EQ(ID3v2FrameIdentifier(TFrameIDs::IDv2_RECORDINGTIME, 3), "----");
    EXPECT_EQ(ID3v2FrameIdentifier(TFrameIDs::IDv2_FILEOWNER, 2), "---");
    EXPECT_EQ(ID3v2FrameIdentifier(TFrameIDs::IDv2_FADE, 4), "----");

    EXPECT_EQ(TID3v2Frame("TDRC", 4).FrameID(), TFrameIDs::IDv2_YEAR);
    EXPECT_EQ(TID3v2Frame("ZZZZ", 3).FrameID(), TFrameIDs::IDv2_UNKNOWN);
}

TEST(ID3v2Frame, ContentKindFollowsTheIdentifier)
{
    const struct
    {
        QByteArray ID;
        quint8 Version;
        // The first letter alone does not decide: TXXX starts with T but is not a text frame, and
        // WXYZ starts with W but is not a known URL frame.
        TID3v2FrameTypes Type;
    } cases[] = {
        {"TIT2", 3, TID3v2FrameTypes::FT_TextFrame},
        {"TT2", 2, TID3v2FrameTypes::FT_TextFrame},
        {"TXXX", 4, TID3v2FrameTypes::FT_UNKNOWN},
        {"TXX", 2, TID3v2FrameTypes::FT_UNKNOWN},
        {"WXXX", 3, TID3v2FrameTypes::FT_UserDefinedURLFrame},
        {"WXX", 2, TID3v2FrameTypes::FT_UserDefinedURLFrame},
        {"COMM", 4, TID3v2FrameTypes::FT_CommentFrame},
        {"COM", 2, TID3v2FrameTypes::FT_CommentFrame},
        {"USLT", 3, TID3v2FrameTypes::FT_LyricFrame},
        {"ULT", 2, TID3v2FrameTypes::FT_LyricFrame},
        {"APIC", 3, TID3v2FrameTypes::FT_PictureFrame},
        {"PIC", 2, TID3v2FrameTypes::FT_PictureFrame},
        {"POPM", 4, TID3v2FrameTypes::FT_PopularimeterFrame},
        {"POP", 2, TID3v2FrameTypes::FT_PopularimeterFrame},
        {"WOAF", 3, TID3v2FrameTypes::FT_URLFrame},
        {"WORS", 4, TID3v2FrameTypes::FT_URLFrame},
        {"WPAY", 3, TID3v2FrameTypes::FT_URLFrame},
        {"WCM", 2, TID3v2FrameTypes::FT_URLFrame},
        {"WPB", 2, TID3v2FrameTypes::FT_URLFrame},
        {"WXYZ", 3, TID3v2FrameTypes::FT_UNKNOWN},
        {"PRIV", 3, TID3v2FrameTypes::FT_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ID.toStdString());
        EXPECT_EQ(TID3v2Frame(c.ID, c.Version).FrameType(), c.Type);
    }
}

// ---------------------------------------------------------------------------
// Unsynchronisation

TEST(ID3v2Frame, UnsynchronisationSchemeAndItsReverse)
{
    const struct
    {
        QByteArray Plain;
        QByteArray Unsynced;
        // Whether a zero was inserted. A zero goes after FF when the next byte is E0 or above,
        // when it is 00, or when FF is the last byte. FF DF needs none; FF 00 does, because the
        // reverse step would otherwise drop its own zero.
        bool Inserted;
    } cases[] = {
        {Hex("FF E0"), Hex("FF 00 E0"), true},
        {Hex("41 FF"), Hex("41 FF 00"), true},
        {Hex("FF 41"), Hex("FF 41"), false},
        {Hex("FF 00"), Hex("FF 00 00"), true},
        {Hex("FF FF FF"), Hex("FF 00 FF 00 FF 00"), true},
        {Hex("FF DF 00"), Hex("FF DF 00"), false},
        {QByteArray(), QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(tagtest::Dump(c.Plain));
        QByteArray out;
        EXPECT_EQ(ApplyUnsynchronisation(c.Plain, out), c.Inserted);
        EXPECT_BYTES(out, c.Unsynced);
        // The reverse must restore the input exactly, including the cases where nothing was
        // inserted.
        EXPECT_BYTES(RemoveUnsynchronisation(c.Unsynced), c.Plain);
    }
}

TEST(ID3v2Frame, UnsyncedWritingSetsTheFlagOnlyWhenBytesWereInserted)
{
    auto frame = ReadFrame(Hex("'PRIV' 00 00 00 04 00 40 09 FF E0 41"), 4);
    // The zero makes the body 5 bytes instead of 4, and the flags go from 40 to 42. The group byte
    // still comes first.
    EXPECT_BYTES(Written(*frame, true), Hex("'PRIV' 00 00 00 05 00 42 09 FF 00 E0 41"));
    // What was written unsynchronised reads back as the same frame.
    auto reread = ReadFrame(Written(*frame, true), 4);
    EXPECT_EQ(reread->GroupID(), 9);
    EXPECT_BYTES(reread->Data(), Hex("FF E0 41"));

    // This frame arrives with both the unsynchronisation and data length flags, but its data 00
    // 'a' has no FF. Written again it carries neither flag, and the size drops from 6 to 2.
    auto plain = ReadFrame(Hex("'TIT2' 00 00 00 06 00 03 00 00 00 02 00 'a'"), 4);
    EXPECT_BYTES(Written(*plain, true), Hex("'TIT2' 00 00 00 02 00 00 00 'a'"));

    // Older frames have no flag for it and stay plain.
    auto v23 = ReadFrame(Hex("'PRIV' 00 00 00 02 00 00 FF E0"), 3);
    EXPECT_BYTES(Written(*v23, true), Hex("'PRIV' 00 00 00 02 00 00 FF E0"));
    // A lone FF at the end would get a zero under the scheme, so this case shows that version 2.2
    // is left out rather than just lucky in its bytes.
    auto v22 = ReadFrame(Hex("'ULT' 00 00 01 FF"), 2);
    EXPECT_BYTES(Written(*v22, true), Hex("'ULT' 00 00 01 FF"));
}

TEST(ID3v2Frame, SyncSafeNumbers)
{
    uchar bytes[4];
    // The largest number that fits: 4 bytes with 7 bits each make 28 bits.
    IntToSyncSafe(0x0FFFFFFF, bytes);
    EXPECT_BYTES(QByteArray(reinterpret_cast<char *>(bytes), 4), Hex("7F 7F 7F 7F"));
    IntToSyncSafe(200, bytes);
    EXPECT_BYTES(QByteArray(reinterpret_cast<char *>(bytes), 4), Hex("00 00 01 48"));
    // Reads the bytes of the previous step: 1 * 128 + 72 = 200.
    EXPECT_EQ(SyncSafeToInt(bytes), 200u);
}

// ---------------------------------------------------------------------------
// Texts in their encodings

TEST(ID3v2Frame, TextsDecodeInEveryEncoding)
{
    const struct
    {
        const char *Name;
        QByteArray Data;
        QString Text;
    } cases[] = {
        {"0: ANSI code page", Hex("00 C0 E1 E2"), QString::fromUtf8("Абв")},
        {"0: terminator and blanks trimmed", Hex("00 20 'ab' 20 00"), "ab"},
        {"1: little-endian with mark", Hex("01 FF FE 41 00 42 00"), "AB"},
        {"1: big-endian mark", Hex("01 FE FF 00 41 00 42"), "AB"},
        {"1: terminator trimmed", Hex("01 FF FE 41 00 00 00"), "A"},
        {"1: an odd last byte is no character", Hex("01 FF FE 41 00 42"), "A"},
        {"1: mark only", Hex("01 FF FE"), ""},
        {"1: a single byte", Hex("01 41"), ""},
        {"1: Cyrillic", Hex("01 FF FE 1F 04 40 04"), QString::fromUtf8("Пр")},
        // Only the first two bytes can be the mark: without one they are
        // skipped all the same, and the rest is little-endian.
        {"1: no mark", Hex("01 41 00 42 00 43 00"), "BC"},
        {"1: U+FEFF after the mark is a character", Hex("01 FF FE FF FE 41 00"),
         QString(QChar(0xFEFF)) + "A"},
        {"1: U+FEFF after a big-endian mark", Hex("01 FE FF FE FF 00 41"),
         QString(QChar(0xFEFF)) + "A"},
        {"2: U+FEFF at the start is a character", Hex("02 FE FF 00 41"),
         QString(QChar(0xFEFF)) + "A"},
        {"3: U+FEFF at the start is a character", Hex("03 EF BB BF 41"),
         QString(QChar(0xFEFF)) + "A"},
        {"2: big-endian without mark", Hex("02 00 41"), "A"},
        {"2: odd byte ignored", Hex("02 00 41 00"), "A"},
        {"3: UTF-8", Hex("03 C3 84"), QString::fromUtf8("Ä")},
        {"above 3 reads as 0", Hex("07 'abc'"), "abc"},
        {"encoding byte only", Hex("03"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = Hex("'TIT2' 00 00 00 00 00 00") + c.Data;
        // Sets the low size byte only. This is right for synchsafe sizes as long as the data stays
        // below 128 bytes, which holds for the cases here.
        bytes[7] = static_cast<char>(c.Data.size());
        EXPECT_EQ(ReadFrame(bytes, 4)->GetText(), c.Text);
    }
    // Unlike the case with only an encoding byte, this frame was never given data, so there is not
    // even an encoding to look at.
    EXPECT_EQ(TID3v2Frame("TIT2", 3).GetText(), QString()); // no data at all
}

// A text read from a frame and set again reads back as itself, even when
// trimming leaves a U+FEFF at its start (found by fuzzing: a frame without a
// mark whose zero character was trimmed away lost the U+FEFF after it).
TEST(ID3v2Frame, DecodedTextsSurviveBeingSetAgain)
{
    const struct
    {
        const char *Name;
        QByteArray Frame;
        QString Text;
    } cases[] = {
        {"2.2, no mark, zero then U+FEFF", Hex("'TIT' 00 00 07 01 FE 00 00 00 FF FE"),
         QString(QChar(0xFEFF))},
        {"mark, zero then U+FEFF", Hex("'TIT2' 00 00 00 07 00 00 01 FF FE 00 00 FF FE"),
         QString(QChar(0xFEFF))},
        {"blank then U+FEFF in UTF-8", Hex("'TIT2' 00 00 00 06 00 00 03 20 EF BB BF 41"),
         QString(QChar(0xFEFF)) + "A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The three-letter case is a 2.2 frame, the others are 2.3.
        auto frame = ReadFrame(c.Frame, c.Frame.startsWith("TIT2") ? 3 : 2);
        const QString text = frame->GetText();
        EXPECT_EQ(text, c.Text);
        // In the first case 01 is the encoding, FE 00 is skipped as the place of the mark, 00 00
        // is trimmed and FF FE is left as a character. Setting that text must put a mark of its
        // own in front, or reading would take the character for the mark and lose it.
        frame->SetText(text);
        EXPECT_EQ(frame->GetText(), text);
    }
}

TEST(ID3v2Frame, SingleByteTextsFollowTheChosenCodePage)
{
    auto frame = ReadFrame(Hex("'TIT2' 00 00 00 04 00 00 00 C0 E1 E2"), 3);
    EXPECT_EQ(frame->GetText(), QString::fromUtf8("Абв")); // the ANSI code page

    TCodePage western;
    western.CodePage = 1252;
    frame->SetCharCode(western);
    EXPECT_EQ(frame->GetText(), QString::fromUtf8("Абв")); // not used until switched on
    // No data is read again: the text is decoded from the stored bytes at each call, so C0 E1 E2
    // gives other letters as soon as the switch is on.
    frame->SetAutoCorrectCodepage(true);
    EXPECT_EQ(frame->GetText(), QString::fromUtf8("Àáâ"));

    TCodePage unknown;
    unknown.CodePage = 12345;
    // The switch stays on here, so the fallback comes from the unknown number itself and not from
    // ignoring the setting.
    frame->SetCharCode(unknown);
    EXPECT_EQ(frame->GetText(), QString::fromUtf8("Абв")); // falls back to the ANSI code page
}

TEST(ID3v2Frame, SetTextChoosesTheEncodingByContent)
{
    const struct
    {
        const char *Name;
        QString Text;
        bool AlwaysUnicode;
        QByteArray Data;
    } cases[] = {
        {"plain ASCII", "abc", false, Hex("00 'abc'")},
        {"Latin-1 sign the ANSI code page has", QString::fromUtf8("© 1999"), false,
         Hex("00 A9 ' 1999'")},
        {"one Cyrillic letter", QString::fromUtf8("abЖ"), false,
         Hex("01 FF FE") + Utf16LE(QString::fromUtf8("abЖ"))},
        // Latin-1 letters the ANSI code page lacks would turn into "?".
        {"é", QString::fromUtf8("Café"), false,
         Hex("01 FF FE") + Utf16LE(QString::fromUtf8("Café"))},
        {"ß", QString::fromUtf8("Straße"), false,
         Hex("01 FF FE") + Utf16LE(QString::fromUtf8("Straße"))},
        {"forced Unicode", "ab", true, Hex("01 FF FE 'a' 00 'b' 00")},
        {"empty", "", false, Hex("00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TID3v2Frame frame("TIT2", 3);
        // Has to come before SetText, since the encoding is chosen when the text is set.
        frame.SetAlwaysWriteUnicode(c.AlwaysUnicode);
        frame.SetText(c.Text);
        EXPECT_BYTES(frame.Data(), c.Data);
        EXPECT_EQ(frame.GetText(), c.Text);
    }
    TID3v2Frame v22("TT2", 2);
    v22.SetText(QString::fromUtf8("é"));
    // The 5 bytes are the encoding, the two-byte mark and one UTF-16 unit.
    EXPECT_BYTES(Written(v22), Hex("'TT2' 00 00 05 01 FF FE E9 00"));
}

// ---------------------------------------------------------------------------
// Comments and lyrics

TEST(ID3v2Frame, CommentsAndLyricsStoreLanguageDescriptionAndText)
{
    TID3v2Frame comment("COMM", 3);
    // A language that is not three letters long is replaced by "eng". The size 0A is 1 encoding
    // byte, 3 for the language, 1 terminator and 5 letters.
    comment.SetCommentsLyrics("de", "", "Hallo");
    EXPECT_BYTES(Written(comment), Hex("'COMM' 00 00 00 0A 00 00 00 'eng' 00 'Hallo'"));

    comment.SetCommentsLyrics("deu", "Note", QString::fromUtf8("Ура"));
    // One encoding byte serves both strings, so the Cyrillic text also turns the plain description
    // into UTF-16. Each string has its own mark, and the description ends with two zero bytes.
    EXPECT_BYTES(comment.Data(), Hex("01 'deu' FF FE 'N' 00 'o' 00 't' 00 'e' 00 00 00 FF FE") +
                                     Utf16LE(QString::fromUtf8("Ура")));
    QByteArray language;
    QString description;
    EXPECT_EQ(comment.GetCommentsLyrics(language, description), QString::fromUtf8("Ура"));
    EXPECT_EQ(language, "deu");
    EXPECT_EQ(description, "Note");

    TID3v2Frame lyrics("ULT", 2);
    lyrics.SetAlwaysWriteUnicode(true);
    lyrics.SetCommentsLyrics("english", "", "la");
    // An empty description is still written as a mark and a two-byte terminator. That makes 1 + 3
    // + 2 + 2 + 2 + 4 = 14 bytes, size 0E.
    EXPECT_BYTES(Written(lyrics), Hex("'ULT' 00 00 0E 01 'eng' FF FE 00 00 FF FE 'l' 00 'a' 00"));
}

TEST(ID3v2Frame, CommentsAreFoundInEveryEncoding)
{
    const struct
    {
        const char *Name;
        QByteArray Data;
        // Without a terminator all of the data counts as description and the text is empty. In the
        // pairs case the units are 0041, 0100 and 0000, and only the last one ends the
        // description.
        QString Description, Text;
    } cases[] = {
        {"ANSI", Hex("00 'eng' 'd' 00 'text'"), "d", "text"},
        {"UTF-8", Hex("03 'eng' C3 A4 00 C3 B6"), QString::fromUtf8("ä"), QString::fromUtf8("ö")},
        {"UTF-16 with marks", Hex("01 'eng' FF FE 'd' 00 00 00 FF FE 't' 00"), "d", "t"},
        // A zero high byte of one character and a zero low byte of the next do
        // not make a terminator: pairs are looked at on even steps only.
        {"UTF-16 pairs", Hex("01 'eng' FF FE 41 00 00 01 00 00 FF FE 't' 00"),
         QString::fromUtf8("AĀ"), "t"},
        {"UTF-16BE", Hex("02 'eng' 00 'd' 00 00 00 't'"), "d", "t"},
        {"no terminator", Hex("00 'eng' 'only'"), "only", ""},
        {"empty description", Hex("00 'eng' 00 'x'"), "", "x"},
        {"four bytes", Hex("00 'eng'"), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = Hex("'COMM' 00 00 00 00 00 00") + c.Data;
        bytes[7] = static_cast<char>(c.Data.size());
        QByteArray language;
        QString description;
        EXPECT_EQ(ReadFrame(bytes, 3)->GetCommentsLyrics(language, description), c.Text);
        EXPECT_EQ(description, c.Description);
        // With just the encoding and the language present, the frame counts as too short and the
        // language is not returned either.
        EXPECT_EQ(language, c.Data.size() > 4 ? QByteArray("eng") : QByteArray());
    }
}

// ---------------------------------------------------------------------------
// URLs

TEST(ID3v2Frame, UrlFrames)
{
    TID3v2Frame link("WXXX", 3);
    link.SetAlwaysWriteUnicode(true); // not consulted for user-defined URLs
    link.SetUserdefinedURL("", "http://radio.example/");
    // Size 17 hex is 23: the encoding byte, the terminator of the empty description and 21
    // characters of the address.
    EXPECT_BYTES(Written(link), Hex("'WXXX' 00 00 00 17 00 00 00 00 'http://radio.example/'"));
    link.SetUserdefinedURL(QString::fromUtf8("Сайт"), "http://x");
    // The encoding applies to the description alone. The address follows its two-byte terminator
    // in single bytes and without a mark.
    EXPECT_BYTES(link.Data(),
                 Hex("01 FF FE") + Utf16LE(QString::fromUtf8("Сайт")) + Hex("00 00 'http://x'"));
    QString description;
    EXPECT_EQ(link.GetUserdefinedURL(description), "http://x");
    EXPECT_EQ(description, QString::fromUtf8("Сайт"));

    const struct
    {
        QByteArray Data;
        QString Description;
        QByteArray URL;
    } reads[] = {
        {Hex("00 'd' 00 ' http://a ' 00"), "d", "http://a"},
        {Hex("00 'no terminator'"), "no terminator", ""},
        {Hex("01 FF FE 'd' 00 00"), "d", ""}, // a terminator cut in half
        {Hex("00"), "", ""},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(tagtest::Dump(r.Data));
        QByteArray bytes = Hex("'WXX' 00 00 00") + r.Data;
        // A 2.2 header is 3 identifier and 3 size bytes, so offset 5 is the low size byte.
        bytes[5] = static_cast<char>(r.Data.size());
        QString d;
        EXPECT_EQ(ReadFrame(bytes, 2)->GetUserdefinedURL(d), r.URL);
        EXPECT_EQ(d, r.Description);
    }

    TID3v2Frame url("WOAR", 4);
    url.SetURL("");
    // An empty address is stored as one blank, which keeps the frame from having an empty body.
    EXPECT_BYTES(Written(url), Hex("'WOAR' 00 00 00 01 00 00 ' '"));
    url.SetURL("http://artist.example");
    EXPECT_EQ(url.GetURL(), "http://artist.example");
}

// ---------------------------------------------------------------------------
// Pictures

TEST(ID3v2Frame, PicturesOfVersion22UseThreeLetterFormats)
{
    const QByteArray image = Hex("89 'PNG' 0D 0A 1A 0A 00 FF");
    const struct
    {
        QByteArray Mime;
        quint8 Type;
        // The format and type that follow the encoding byte. A MIME type is shortened to three
        // letters, a three-letter format is taken as it is, and an empty one becomes JPG. Type 20
        // is the last one kept, written as 14 hex.
        QByteArray Head;
    } cases[] = {
        {"image/png", 3, Hex("'PNG' 03")},
        {"image/jpeg", 21, Hex("'JPG' 00")}, // types above 20 become 0
        {"GIF", 20, Hex("'GIF' 14")},
        {"", 1, Hex("'JPG' 01")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mime.toStdString());
        QBuffer source;
        source.setData(image);
        source.open(QIODevice::ReadOnly);
        source.seek(5); // the whole stream counts, from its start
        TID3v2Frame frame("PIC", 2);
        frame.SetPicture(c.Mime, c.Type, "Cover", source);
        // Version 2.2 has no terminator after the format, as its length is fixed; only the
        // description ends with a zero.
        EXPECT_BYTES(frame.Data(), Hex("00") + c.Head + "Cover" + QByteArray(1, '\0') + image);
    }
}

TEST(ID3v2Frame, PicturesReadBackWithMimeTypeDescriptionAndBytes)
{
    // Contains a pair of zeros itself, so the picture comes back whole only if the search for the
    // end of the description stops at the first match.
    const QByteArray image = Hex("FF D8 FF E0 00 00 FF D9");
    QBuffer source;
    source.setData(image);
    source.open(QIODevice::ReadOnly);
    TID3v2Frame frame("APIC", 3);
    frame.SetPicture("image/jpeg", 3, QString::fromUtf8("Обложка"), source);
    // The MIME type stays in single bytes with a single zero although the encoding byte announces
    // UTF-16; that encoding concerns only the description.
    EXPECT_BYTES(frame.Data(), Hex("01 'image/jpeg' 00 03 FF FE") +
                                   Utf16LE(QString::fromUtf8("Обложка")) + Hex("00 00") + image);

    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QByteArray mime;
    // Starts with a value that the frame does not hold, so the check below shows that it was
    // really assigned.
    quint8 type = 99;
    QString description;
    EXPECT_TRUE(frame.GetPicture(mime, type, description, target));
    EXPECT_EQ(mime, "image/jpeg");
    EXPECT_EQ(type, 3);
    EXPECT_EQ(description, QString::fromUtf8("Обложка"));
    EXPECT_BYTES(target.data(), image);
}

TEST(ID3v2Frame, PicturesShorterThanTheirHeaderGiveNothing)
{
    const struct
    {
        const char *Name;
        quint8 Version;
        QByteArray Data;
        // What GetPicture returns: true once the fixed part up to the picture type could be read,
        // even if no picture bytes follow. In version 2.2 this takes at least 7 bytes, so six give
        // false although a type byte is among them.
        bool HasType;
        QByteArray Picture;
    } cases[] = {
        {"2.3 four bytes", 3, Hex("00 'a/b'"), false, ""},
        {"2.3 MIME type without terminator", 3, Hex("00 'image/png'"), false, ""},
        {"2.3 MIME type ends the data", 3, Hex("00 'image/png' 00"), false, ""},
        {"2.3 type byte only", 3, Hex("00 'image/png' 00 03"), true, ""},
        {"2.3 description without terminator", 3, Hex("00 'a/b' 00 03 'desc'"), true, ""},
        {"2.2 six bytes", 2, Hex("00 'PNG' 03 'x'"), false, ""},
        {"2.2 seven bytes", 2, Hex("00 'PNG' 03 00 AA"), true, Hex("AA")},
        {"2.2 UTF-16 description cut", 2, Hex("01 'PNG' 03 FF FE 'x'"), true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = c.Version == 2 ? Hex("'PIC' 00 00 00") : Hex("'APIC' 00 00 00 00 00 00");
        // The low size byte is at offset 5 in the 6-byte 2.2 header and at offset 7 in the 10-byte
        // 2.3 header.
        bytes[c.Version == 2 ? 5 : 7] = static_cast<char>(c.Data.size());
        bytes += c.Data;
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        QByteArray mime;
        quint8 type = 99;
        QString description;
        EXPECT_EQ(ReadFrame(bytes, c.Version)->GetPicture(mime, type, description, target),
                  c.HasType);
        // On failure the outputs are reset rather than left alone: the 99 set above must have
        // become 0.
        if (!c.HasType) {
            EXPECT_EQ(mime, QByteArray());
            EXPECT_EQ(type, 0);
        }
        EXPECT_BYTES(target.data(), c.Picture);
    }
}

// ---------------------------------------------------------------------------
// Popularimeter

TEST(ID3v2Frame, PopularimeterRatingAndCounter)
{
    const struct
    {
        const char *Name;
        QByteArray Data;
        quint8 Rating;
        // Read from exactly four bytes, high byte first, so 00 01 00 02 is 65538. Longer counters
        // give the largest 32-bit value whatever they hold, shorter ones give 0.
        quint32 Counter;
    } cases[] = {
        {"no counter", Hex("'a@b' 00 C8"), 200, 0},
        {"four counter bytes", Hex("'a@b' 00 C8 00 01 00 02"), 200, 0x00010002},
        {"five counter bytes", Hex("'a@b' 00 C8 00 00 00 00 05"), 200, 0xFFFFFFFF},
        {"three counter bytes", Hex("'a@b' 00 C8 01 02 03"), 200, 0},
        {"no rating", Hex("'a@b' 00"), 0, 0},
        {"no terminator", Hex("'a@b'"), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = Hex("'POPM' 00 00 00 00 00 00") + c.Data;
        bytes[7] = static_cast<char>(c.Data.size());
        auto frame = ReadFrame(bytes, 3);
        QByteArray email;
        EXPECT_EQ(frame->GetRating(email), c.Rating);
        EXPECT_EQ(email, "a@b");
        // Emptied so that the second getter has to fill it in by itself.
        email.clear();
        EXPECT_EQ(frame->GetPersonalPlayCounter(email), c.Counter);
        EXPECT_EQ(email, "a@b");
    }

    TID3v2Frame frame("POPM", 4);
    frame.SetRating("x@y", 128);
    EXPECT_BYTES(Written(frame), Hex("'POPM' 00 00 00 05 00 00 'x@y' 00 80"));
    // Rating and counter share the data with the address, so each setter has to rebuild the whole
    // and carry over the part it does not set. The address is replaced by the one passed.
    frame.SetPersonalPlayCounter("x@y", 0x01020304);
    EXPECT_BYTES(frame.Data(), Hex("'x@y' 00 80 01 02 03 04"));
    frame.SetRating("x@y", 255); // keeps the counter
    EXPECT_BYTES(frame.Data(), Hex("'x@y' 00 FF 01 02 03 04"));
    frame.SetPersonalPlayCounter("z", 0); // keeps the rating, stores no counter
    // A counter of 0 is expressed by leaving out its four bytes, which reads back as 0 as well.
    EXPECT_BYTES(frame.Data(), Hex("'z' 00 FF"));
}

// ---------------------------------------------------------------------------
// Raw data

TEST(ID3v2Frame, RawDataIsCopiedWholeAndOnlyTheSizeChanges)
{
    auto frame = ReadFrame(Hex("'PRIV' 00 00 00 02 20 00 'ab'"), 3);
    QBuffer source;
    // The explicit length keeps the zero and the bytes after it.
    source.setData("owner\0data", 10);
    source.open(QIODevice::ReadOnly);
    // The position must not matter: the expected data starts at "owner", not at offset 4.
    source.seek(4);
    frame->SetData(source);
    // Status 20, the read-only bit, is still there. Unlike the setters for text, raw data leaves
    // the flags alone.
    EXPECT_BYTES(Written(*frame), Hex("'PRIV' 00 00 00 0A 20 00 'owner' 00 'data'"));
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    frame->GetData(target);
    EXPECT_BYTES(target.data(), Hex("'owner' 00 'data'"));
}

// ---------------------------------------------------------------------------
// Hostile input

// A device that delivers its bytes once and cannot seek, like a pipe.
class TSequentialDevice : public QIODevice
{
public:
    explicit TSequentialDevice(const QByteArray &Bytes) : FBytes(Bytes) { open(ReadOnly); }
    // Being sequential, the device cannot be asked where it ends, so a reader learns of missing
    // bytes only when a read falls short.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override
    {
        const qint64 n = std::min<qint64>(MaxSize, FBytes.size() - FPos);
        if (n <= 0)
            return 0;
        memcpy(Data, FBytes.constData() + FPos, n);
        // The class counts by itself because pos() stays 0 on a sequential device.
        FPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
    qint64 FPos = 0;
};

TEST(ID3v2Frame, StreamsEndingInsideTheFrameRaiseReadErrors)
{
    const struct
    {
        const char *Name;
        quint8 Version;
        QByteArray Bytes;
    } cases[] = {
        {"2.3 size near 4 GB", 3, Hex("'TIT2' FF FF FF F0 00 00 00 'abc'")},
        {"2.4 largest synchsafe size", 4, Hex("'TIT2' 7F 7F 7F 7F 00 00 00 'abc'")},
        {"2.2 size one past the end", 2, Hex("'TT2' 00 00 05 00 'abc'")},
        {"header cut", 3, Hex("'TIT2' 00 00 00")},
        {"2.2 header cut", 2, Hex("'TT2' 00")},
        {"2.4 unsynchronised body cut", 4, Hex("'TIT2' 00 00 00 08 00 02 00 'a' FF 00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case announces more bytes than follow, for example a size of 5 with 4 bytes left.
        // The buffer has a known size against which this can be checked; the pipe below has to
        // reach the same error by reading.
        EXPECT_THROW(ReadFrame(c.Bytes, c.Version), EReadError);
        TSequentialDevice pipe(c.Bytes);
        EXPECT_THROW(ReadFrame(pipe, c.Version), EReadError);
    }
    // A body that fits exactly is read from a pipe too.
    TSequentialDevice pipe(Hex("'TIT2' 00 00 00 02 00 00 00 'a'"));
    EXPECT_EQ(ReadFrame(pipe, 3)->GetText(), "a");
}

TEST(ID3v2Frame, FramesReachingPastTheTagBodyRaiseReadErrors)
{
    // The 100 extra bytes keep the stream itself from running out, so a failure here can come only
    // from the limit that is passed in.
    const QByteArray bytes = Hex("'TIT2' 00 00 00 04 00 00 00 'abc'") + QByteArray(100, 'a');
    const struct
    {
        // Counted from behind the identifier: 4 size bytes, 2 flag bytes and 4 bytes of body make
        // 10, so 9 is one too few. 5 already cuts the header, and -1 sets no limit.
        qint64 BytesLeft;
        bool Fits;
    } cases[] = {{-1, true}, {10, true}, {9, false}, {5, false}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.BytesLeft);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TID3v2Frame frame(buffer.read(4), 3);
        if (c.Fits) {
            frame.ReadFromStream(buffer, c.BytesLeft);
            EXPECT_EQ(frame.GetText(), "abc");
        } else {
            EXPECT_THROW(frame.ReadFromStream(buffer, c.BytesLeft), EReadError);
        }
    }
}

TEST(ID3v2Frame, DataTooLargeForTheSizeFieldIsNotWritten)
{
    TID3v2Frame frame("PIC", 2);
    QBuffer source;
    // 1000000 hex is one more than FFFFFF, the most that the three size bytes of version 2.2 can
    // express, even before the picture's own header is added.
    source.setData(QByteArray(0x1000000, 'p'));
    source.open(QIODevice::ReadOnly);
    frame.SetPicture("PNG", 3, "", source);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    EXPECT_THROW(frame.WriteToStream(target), Exception);
    // The size has to be checked before the first byte goes out, so that no partial frame ends up
    // in the stream.
    EXPECT_EQ(target.size(), 0);
}

TEST(ID3v2Frame, WriteFailuresRaiseWriteErrors)
{
    TID3v2Frame frame("TIT2", 3);
    frame.SetText("a");
    QBuffer readOnly;
    // A buffer opened for reading refuses the write. Both ways of writing must report this as an
    // exception, since neither result is looked at here.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(frame.WriteToStream(readOnly), EWriteError);
    EXPECT_THROW(frame.WriteUnsyncedToStream(readOnly), EWriteError);
}

} // namespace
