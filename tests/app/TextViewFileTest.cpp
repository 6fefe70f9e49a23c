/*
 * Tests the text viewer's logic without opening a window: the mapping between track bar positions
 * and font sizes, and TTextViewFile, which turns a file into text with plain \n breaks, remembers
 * its format and writes edits back in it. Files are written and compared as raw bytes, so a
 * changed encoding, byte order mark or line break cannot go unnoticed.
 */
#include "app/Form_TextView.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

TEST(TextViewFontSize, TopOfTheBarIsTheLargestSizeAndPositionsMapBack)
{
    struct Case
    {
        int Position;
        int Size;
    };
    // Position and size add up to 38 in each case, so moving the bar up makes the font larger.
    for (const Case c : {Case{0, 38}, Case{30, 8}, Case{20, 18}, Case{28, 10}}) {
        EXPECT_EQ(TextViewFontSize(TextViewTrackMax, c.Position), c.Size) << c.Position;
        EXPECT_EQ(TextViewTrackPosition(TextViewTrackMax, c.Size), c.Position) << c.Size;
    }
    // A stored size beyond the scale puts the bar at its end, never past it.
    EXPECT_EQ(TextViewTrackPosition(TextViewTrackMax, 72), 0);
    // Unclamped, size 2 would give position 36, and 72 above would give -34.
    EXPECT_EQ(TextViewTrackPosition(TextViewTrackMax, 2), TextViewTrackMax);
}

class TextViewFile : public ::testing::Test
{
protected:
    QString Path(const QString &Name) const { return FDir.filePath(Name); }

private:
    QTemporaryDir FDir;
};

// "Привет" and "Мир" in Windows-1251 and UTF-8.
const QByteArray Privet1251 = QByteArray::fromHex("cff0e8e2e5f2");
const QByteArray Mir1251 = QByteArray::fromHex("cce8f0");
const QByteArray PrivetUtf8 = QByteArray::fromHex("d09fd180d0b8d0b2d0b5d182");
const QByteArray MirUtf8 = QByteArray::fromHex("d09cd0b8d180");
const QByteArray Bom = QByteArray::fromHex("efbbbf");

TEST_F(TextViewFile, SavesBackInTheEncodingAndLineBreaksItWasReadIn)
{
    struct Case
    {
        const char *Name;
        QByteArray Before;
        QByteArray After; // the first line changed to "Мир"
        TTextEncoding Encoding;
        bool HasBom;
    };
    // Copies the 16-bit units of the QString, two bytes each, in the machine's own byte order.
    // That agrees with the little-endian mark in front only on a little-endian machine.
    const auto utf16 = [](const QString &Text) {
        return QByteArray::fromHex("fffe") +
               QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    };
    const Case cases[] = {
        {"ansi crlf", Privet1251 + "\r\nline 2\r\n", Mir1251 + "\r\nline 2\r\n",
         TTextEncoding::ANSI, false},
        {"utf8 bom lf", Bom + PrivetUtf8 + "\nline 2\n", Bom + MirUtf8 + "\nline 2\n",
         TTextEncoding::UTF8, true},
        {"utf8 no bom, no final break", PrivetUtf8 + "\nline 2", MirUtf8 + "\nline 2",
         TTextEncoding::UTF8, false},
        {"old mac cr", Privet1251 + "\rline 2\r", Mir1251 + "\rline 2\r", TTextEncoding::ANSI,
         false},
        {"utf16", utf16(QStringLiteral("Привет\r\nline 2")), utf16(QStringLiteral("Мир\r\nline 2")),
         TTextEncoding::UTF16LE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Path(QStringLiteral("text.txt"));
        WriteBytes(file, c.Before);
        // A new viewer for each case, so no format is carried over from the one before.
        TTextViewFile view;
        view.Load(file);
        ASSERT_TRUE(view.Loaded());
        EXPECT_EQ(view.Format().Encoding, c.Encoding);
        EXPECT_EQ(view.Format().HasBom, c.HasBom);
        // Whatever breaks the file has, the loaded text uses \n alone. Only the start is compared,
        // because some of the files end with a break and others do not.
        ASSERT_TRUE(view.Text().startsWith(QStringLiteral("Привет\nline 2")))
            << view.Text().toStdString();
        QString edited = view.Text();
        edited.replace(QStringLiteral("Привет"), QStringLiteral("Мир"));
        ASSERT_TRUE(view.Save(edited));
        EXPECT_EQ(ReadBytes(file).toHex(), c.After.toHex());
        // Saved unchanged, the file keeps its bytes.
        view.Load(file);
        ASSERT_TRUE(view.Save(view.Text()));
        EXPECT_EQ(ReadBytes(file).toHex(), c.After.toHex());
    }
}

// The Chinese character has no place in Windows-1251, so the whole file moves to UTF-8 and gains a
// byte order mark. The line breaks still follow the file as read: the \n handed in is written as
// \r\n. Format changes too, so it describes the file now on disk.
TEST_F(TextViewFile, AnEditTheCodePageCannotHoldIsSavedInUtf8RatherThanLost)
{
    const QString file = Path(QStringLiteral("text.txt"));
    WriteBytes(file, Privet1251 + "\r\n");
    TTextViewFile view;
    view.Load(file);
    ASSERT_TRUE(view.Save(QStringLiteral("Привет 中\n")));
    EXPECT_EQ(ReadBytes(file), Bom + PrivetUtf8 + QByteArray(" 中\r\n"));
    EXPECT_EQ(view.Format().Encoding, TTextEncoding::UTF8);
}

TEST_F(TextViewFile, AMissingFileShowsNothingAndSavingItWritesNothing)
{
    const QString missing = Path(QStringLiteral("missing.txt"));
    TTextViewFile view;
    view.Load(missing);
    EXPECT_FALSE(view.Loaded());
    EXPECT_TRUE(view.Text().isEmpty());
    EXPECT_FALSE(view.Save(QStringLiteral("typed in\n")));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // Nor is a file deleted while the viewer showed it brought back.
    const QString gone = Path(QStringLiteral("gone.txt"));
    WriteBytes(gone, "text\r\n");
    view.Load(gone);
    // The load succeeded, so Save cannot rely on Loaded alone and has to notice that the file has
    // gone since.
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_FALSE(view.Save(QStringLiteral("text\n")));
    EXPECT_FALSE(QFileInfo::exists(gone));

    // Lines handed in have no file to save to.
    view.SetLines(QStringLiteral("a\nb"));
    EXPECT_EQ(view.Text(), QStringLiteral("a\nb"));
    EXPECT_FALSE(view.Save(QStringLiteral("a\n")));
}

} // namespace
