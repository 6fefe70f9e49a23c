#pragma once
// Encodings of the program's text files. Files are written in UTF-8 with a
// byte-order mark; files of older versions and other programs may be in the
// ANSI code page of the Windows machines that wrote them.
#include <QByteArray>
#include <QString>

enum class TTextEncoding
{
    UTF8,    // with byte-order mark EF BB BF
    UTF16LE, // with byte-order mark FF FE
    UTF16BE, // with byte-order mark FE FF
    ANSI     // the ANSI code page, no byte-order mark
};

// The iconv name of the ANSI code page that old files were written in.
QByteArray AnsiCodePage();

// The characters of the 256 bytes in the ANSI code page (U+FFFD for a byte
// it leaves undefined), as the decoding below gives them; null when the code
// page is not one byte per character.
const char16_t *AnsiCodePageTable();

// The byte-order mark of an encoding (empty for ANSI).
QByteArray ByteOrderMark(TTextEncoding encoding);

// Text encoded without byte-order mark. Characters the ANSI code page lacks
// become "?".
QByteArray EncodeText(const QString &text, TTextEncoding encoding);

// The UTF-8 byte-order mark.
QByteArray Utf8Bom();

// Decodes in the encoding its byte-order mark names, else in the ANSI code
// page. Never fails: bytes that cannot be decoded become U+FFFD.
QString DecodeAnsiOrBom(const QByteArray &bytes);

// The iconv name of a Windows code page number (1251, 1252, 866, 65001...);
// 0 is the ANSI code page. Empty for a number the table does not know.
QByteArray CodePageName(quint32 CodePage);

// Bytes of a code page as text, without looking for a byte-order mark; bytes
// the code page does not define become U+FFFD. The null string for an unknown
// code page.
QString DecodeCodePage(const QByteArray &bytes, quint32 CodePage);

// Text in a code page; characters it lacks become "?". Empty for an unknown
// code page.
QByteArray EncodeCodePage(const QString &text, quint32 CodePage);
