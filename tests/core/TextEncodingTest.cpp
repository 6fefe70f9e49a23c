#include "core/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePages, WindowsNumbersNameTheirCharacterSets)
{
    EXPECT_EQ(CodePageName(0), AnsiCodePage());
    EXPECT_EQ(CodePageName(1251), "WINDOWS-1251");
    EXPECT_EQ(CodePageName(866), "CP866");
    EXPECT_EQ(CodePageName(28591), "ISO-8859-1");
    EXPECT_EQ(CodePageName(65001), "UTF-8");
    EXPECT_EQ(CodePageName(12345), QByteArray());
}

TEST(CodePages, TextsConvertBothWays)
{
    const QString text = QString::fromUtf8("Ёлка");
    const struct
    {
        quint32 CodePage;
        QByteArray Bytes;
    } cases[] = {
        {0, "\xA8\xEB\xEA\xE0"},     {1251, "\xA8\xEB\xEA\xE0"}, {866, "\xF0\xAB\xAA\xA0"},
        {20866, "\xB3\xCC\xCB\xC1"}, {65001, text.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.CodePage);
        EXPECT_EQ(EncodeCodePage(text, c.CodePage), c.Bytes);
        EXPECT_EQ(DecodeCodePage(c.Bytes, c.CodePage), text);
    }
    EXPECT_TRUE(DecodeCodePage("abc", 12345).isNull());
    EXPECT_TRUE(EncodeCodePage("abc", 12345).isEmpty());
}

TEST(CodePages, MissingCharactersBecomeOneReplacementEach)
{
    // Each character the code page lacks is one "?", and what follows it is
    // converted as it should be (also after a character beyond the BMP).
    EXPECT_EQ(EncodeCodePage(QString::fromUtf8("éa€ßb"), 1251), "?a\x88?b");
    EXPECT_EQ(EncodeText(QString::fromUtf8("Caféteria"), TTextEncoding::ANSI), "Caf?teria");
    EXPECT_EQ(EncodeCodePage(QString::fromUtf8("x😀y"), 1251), "x??y");
    // Bytes the code page leaves undefined become U+FFFD; a byte-order mark
    // means nothing to a single-byte code page.
    EXPECT_EQ(DecodeCodePage("a\x98z", 1251), QString::fromUtf8("a\uFFFDz"));
    EXPECT_EQ(DecodeCodePage("\xEF\xBB\xBF", 1252), QString::fromUtf8("ï»¿"));
}

} // namespace
