#include "core/TextLines.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using testutil::WriteBytes;

QStringList Split(const QString &Text)
{
    QStringList Lines;
    TStringsTypeHelper::SetText(Lines, Text);
    return Lines;
}

// What Qt's strict decoder makes of the bytes; false when it finds an error.
bool QtDecodes(const QByteArray &Bytes, QString &Text)
{
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    Text = Decoder.decode(Bytes);
    return !Decoder.hasError();
}

// The one-pass decoder takes exactly the byte sequences that Qt's strict
// decoder takes, and gives the same text: every sequence of one and two
// bytes, and every lead byte of three and four with every second byte and
// the edges of the tail range after it. An "a" goes first, as a stateless
// Qt decoder drops a byte-order mark at the very start.
TEST(TextLines, StrictUtf8IsWhatQtsDecoderAccepts)
{
    std::vector<QByteArray> Sequences;
    for (int a = 0; a < 256; ++a) {
        Sequences.push_back(QByteArray(1, char(a)));
        for (int b = 0; b < 256; ++b) {
            const QByteArray Two{char(a), char(b)};
            Sequences.push_back(Two);
            if (a < 0xE0)
                continue;
            for (const int c : {0x00, 0x7F, 0x80, 0xA5, 0xBF, 0xC0, 0xFF}) {
                Sequences.push_back(Two + char(c));
                if (a >= 0xF0)
                    for (const int d : {0x0A, 0x80, 0xBF, 0xC0})
                        Sequences.push_back(Two + char(c) + char(d));
            }
        }
    }
    int Checked = 0;
    for (const QByteArray &Sequence : Sequences) {
        const QByteArray Bytes = "a" + Sequence;
        QString Expected;
        const bool Valid = QtDecodes(Bytes, Expected);
        QStringList Lines{"stale"};
        ASSERT_EQ(CutTextLines(Bytes, TLineCodec::Utf8, Lines), Valid) << Sequence.toHex().data();
        if (Valid)
            ASSERT_EQ(Lines, Split(Expected)) << Sequence.toHex().data();
        else
            ASSERT_TRUE(Lines.isEmpty());
        ++Checked;
    }
    EXPECT_GT(Checked, 200000);
}

// Every byte of the code page decodes as the conversion of whole texts
// decodes it, undefined bytes included.
TEST(TextLines, AnsiBytesAreWhatTheCodePageConversionGives)
{
    QByteArray Bytes;
    for (int b = 1; b < 256; ++b)
        Bytes += char(b);
    QStringList Lines;
    ASSERT_TRUE(CutTextLines(Bytes, TLineCodec::Ansi, Lines));
    EXPECT_EQ(Lines, Split(DecodeAnsiOrBom(Bytes)));
    EXPECT_TRUE(Lines.join(QString()).contains(QChar(0xFFFD))); // 0x98 is undefined
    EXPECT_TRUE(Lines.join(QString()).contains(QString::fromUtf8("Ж")));
}

class TextLinesFile : public testing::Test
{
protected:
    QTemporaryDir Dir;

    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString Path = Dir.filePath(Name);
        WriteBytes(Path, Bytes);
        return Path;
    }
    static bool Read(const QString &Path, TLineCodec Codec, QStringList &Lines)
    {
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) && ReadTextLines(File, Codec, Lines);
    }
};

// A file is read in blocks of a megabyte. Whatever lies across a block edge
// (a CR LF, a letter of two or four bytes, a line longer than a block) gives
// the lines of the whole text decoded at once, in both codecs.
TEST_F(TextLinesFile, LinesAcrossBlockEdgesAreWhole)
{
    constexpr qsizetype Edge = 1 << 20;
    struct Case
    {
        const char *Name;
        QByteArray Across;
        qsizetype Before; // how many of its bytes lie in the first block
        TLineCodec Codec;
    } Cases[] = {
        {"crlf", "a\r\nb", 2, TLineCodec::Utf8},
        {"cr-alone", "a\r\rb", 2, TLineCodec::Utf8},
        {"two-bytes", "\xD0\x96", 1, TLineCodec::Utf8},
        {"four-bytes-1", "\xF0\x9F\x8E\xB5", 1, TLineCodec::Utf8},
        {"four-bytes-3", "\xF0\x9F\x8E\xB5", 3, TLineCodec::Utf8},
        {"ansi-crlf", "\xC6\r\n\xC6", 2, TLineCodec::Ansi},
        {"ansi-letters", "\xCF\xE5\xF1\xED\xFF", 3, TLineCodec::Ansi},
    };
    for (const Case &c : Cases) {
        QByteArray Bytes(Edge - c.Before, 'x');
        for (qsizetype i = 100; i < Bytes.size(); i += 1000)
            Bytes[i] = '\n';
        Bytes += c.Across + "\r\nlast";
        const QString Expected =
            c.Codec == TLineCodec::Utf8 ? QString::fromUtf8(Bytes) : DecodeAnsiOrBom(Bytes);
        QStringList Lines;
        ASSERT_TRUE(Read(Write(c.Name, Bytes), c.Codec, Lines)) << c.Name;
        EXPECT_TRUE(Lines == Split(Expected)) << c.Name;
    }
    // One line of two and a half blocks, then more lines.
    const QByteArray Long = QByteArray(5 * Edge / 2, 'y') + "\xD0\x96\r\nz\n";
    QStringList Lines;
    ASSERT_TRUE(Read(Write("long", Long), TLineCodec::Utf8, Lines));
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines.at(0).size(), 5 * Edge / 2 + 1);
    EXPECT_EQ(Lines.at(1), "z");
}

// A line longer than the limit ends the read of the file with an error that
// names it, wherever the line lies and whatever the codec; one of exactly the
// limit is read. The limit is never below a block.
TEST_F(TextLinesFile, ALineOverTheLimitEndsTheRead)
{
    constexpr qsizetype Limit = 2 << 20;
    struct TRestore
    {
        const Hooks::TTextLookup Before = Hooks::TextLookup();
        TRestore()
        {
            Hooks::SetTextLookup([](const QString &Key) {
                return Key == "TextLineTooLong" ? QStringLiteral("Not read: %s (%s)") : Key;
            });
        }
        ~TRestore()
        {
            SetTextLineLimit(0);
            Hooks::SetTextLookup(Before);
        }
    } Restore;
    SetTextLineLimit(1);
    EXPECT_EQ(TextLineLimit(), TextLinesBlock);
    SetTextLineLimit(Limit);
    const QByteArray AtLimit(Limit, 'x');
    const QByteArray Over(Limit + 1, 'x');
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        TLineCodec Codec;
        bool Read;
    } Cases[] = {
        {"at-limit", AtLimit + "\r\nz", TLineCodec::Utf8, true},
        {"at-limit-last", "a\n" + AtLimit, TLineCodec::Utf8, true},
        {"over-first", Over + "\nz", TLineCodec::Utf8, false},
        {"over-last", "a\r\n" + Over, TLineCodec::Utf8, false},
        {"over-after-cr", "a\r" + Over + "\r", TLineCodec::Utf8, false},
        {"over-ansi", "\xC6\n" + Over + "\n\xC6", TLineCodec::Ansi, false},
    };
    for (const auto &c : Cases) {
        const QString Path = Write(c.Name, c.Bytes);
        QStringList Lines{"stale"};
        if (c.Read) {
            ASSERT_TRUE(Read(Path, c.Codec, Lines)) << c.Name;
            EXPECT_EQ(Lines.size(), 2) << c.Name;
            continue;
        }
        try {
            Read(Path, c.Codec, Lines);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const ELineTooLong &Error) {
            EXPECT_TRUE(Error.Message().contains(Path)) << Error.Message().toStdString();
        }
        EXPECT_TRUE(Lines.isEmpty()) << c.Name;
    }
    // The general reader passes it on, without trying the file again as ANSI.
    QStringList Lines;
    EXPECT_THROW(TStringsTypeHelper::LoadFromFileUTF8(Lines, Write("general", Over)), ELineTooLong);
    // A UTF-16 text is decoded whole, and held to the same limit: two bytes
    // a character.
    const auto Utf16 = [](const QByteArray &Latin1) {
        QByteArray Bytes("\xFF\xFE");
        for (const char c : Latin1)
            Bytes.append(c).append('\0');
        return Bytes;
    };
    const QByteArray HalfLimit(Limit / 2, 'x');
    ASSERT_TRUE(TStringsTypeHelper::LoadFromFileUTF8(
        Lines, Write("utf16-at-limit", Utf16("a\r\n" + HalfLimit))));
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines.at(1).size(), Limit / 2);
    Lines = QStringList{"stale"};
    EXPECT_THROW(TStringsTypeHelper::LoadFromFileUTF8(
                     Lines, Write("utf16-over", Utf16("a\r\n" + HalfLimit + "x"))),
                 ELineTooLong);
    EXPECT_TRUE(Lines.isEmpty());
}

// The byte-order mark at the start is no text, nor is a second one right
// after it (a decoding of the whole text drops that too); one further in is.
TEST_F(TextLinesFile, ByteOrderMarksAtTheStartAreSkipped)
{
    const QByteArray Bom("\xEF\xBB\xBF");
    struct Case
    {
        QByteArray Bytes;
        QStringList Lines;
    } Cases[] = {
        {Bom + "a=1", {"a=1"}},
        {Bom + Bom + "a=1", {"a=1"}},
        {Bom + "a\n" + Bom + "b", {"a", QChar(0xFEFF) + QStringLiteral("b")}},
        {"a" + Bom, {QStringLiteral("a") + QChar(0xFEFF)}},
    };
    for (const Case &c : Cases) {
        QStringList Lines;
        ASSERT_TRUE(Read(Write("bom", c.Bytes), TLineCodec::Utf8, Lines));
        EXPECT_EQ(Lines, c.Lines) << c.Bytes.toHex().data();
    }
}

// The decoded buffer of a file is used again for the thread's next file only
// when none of its lines is held any more: a line kept from one file stays
// what it was while later files are read. (On a thread of its own, so that
// what earlier tests left in this thread's buffers plays no part.)
TEST_F(TextLinesFile, AKeptLineSurvivesLaterReads)
{
    auto Day = [](char Letter) {
        QByteArray Bytes;
        for (int i = 0; i < 5000; ++i)
            Bytes += "Title=" + QByteArray(20, Letter) + "\r\n";
        return Bytes;
    };
    const QString A = Write("a", Day('a')), B = Write("b", Day('b')), C = Write("c", Day('c'));
    std::thread([&] {
        QStringList Lines;
        ASSERT_TRUE(Read(A, TLineCodec::Utf8, Lines));
        const QString Kept = Lines.at(4000);
        Lines.clear();
        for (const QString &Path : {B, C, B}) {
            ASSERT_TRUE(Read(Path, TLineCodec::Utf8, Lines));
            EXPECT_EQ(Lines.size(), 5000);
            EXPECT_EQ(Lines.at(4999).back(), Path == C ? u'c' : u'b');
        }
        EXPECT_EQ(Kept, "Title=" + QString(20, u'a'));
        // Lines kept while the next file is read into another list.
        QStringList Other;
        ASSERT_TRUE(Read(C, TLineCodec::Utf8, Other));
        EXPECT_EQ(Lines.at(0), "Title=" + QString(20, u'b'));
        EXPECT_EQ(Other.at(0), "Title=" + QString(20, u'c'));
    }).join();
}

} // namespace
