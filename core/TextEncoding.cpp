/*
 * Converts text between QString and bytes: Qt's converters handle UTF-8 and UTF-16, and iconv
 * handles Windows code pages. Code page work passes through CodePageName, which turns a number
 * into an iconv name, and then through Iconv, which does the conversion and puts in replacements.
 * UTF-16LE is the form used between QString and iconv in both directions. Number 0 stands for the
 * ANSI code page, so EncodeText and DecodeAnsiOrBom end in the code page functions with 0 when no
 * Unicode encoding applies.
 */
#include "core/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const QByteArray BomUtf8("\xEF\xBB\xBF", 3);
const QByteArray BomUtf16LE("\xFF\xFE", 2);
const QByteArray BomUtf16BE("\xFE\xFF", 2);

// Runs bytes through iconv. Undecodable input becomes U+FFFD (decoding) or
// "?" (encoding) and the conversion goes on after the offending input unit
// (unitSize bytes: 2 for UTF-16 input, so that the rest stays aligned).
QByteArray Iconv(const char *to, const char *from, const QByteArray &input,
                 const QByteArray &replacement, size_t unitSize = 1)
{
    // An iconv that doesn't know one of the names refuses here, and the caller gets an empty array
    // just as it does for empty input.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    // A first guess only: 3 input bytes get 3 * 2 + 16 = 22 bytes of room. The constant keeps the
    // size above zero, so that the doubling below makes progress even for tiny input.
    out.resize(input.size() * 2 + 16);
    // iconv takes a non-const pointer but only moves it along; the input bytes are not written.
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    size_t used = 0;
    while (inLeft > 0) {
        // Worked out anew each round, because a resize in the last one may have moved the buffer.
        char *dst = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size()) - used;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        // Taken before the result is looked at: on an error iconv has still written everything
        // that came before the stop, and in and inLeft have moved on to match.
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            break;
        // Only the room ran out. The next round goes on from the same input position with the
        // buffer doubled.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // One undecodable unit (or a truncated sequence at the end).
            const size_t skip = std::min(unitSize, inLeft);
            in += skip;
            inLeft -= skip;
            if (static_cast<size_t>(out.size()) - used < static_cast<size_t>(replacement.size()))
                out.resize(out.size() * 2);
            // Copied past iconv, so the replacement has to be in the target encoding already.
            memcpy(out.data() + used, replacement.constData(), replacement.size());
            used += replacement.size();
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.resize(static_cast<qsizetype>(used));
    return out;
}

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless, as the bytes are a whole text: a sequence cut short at the end is reported as an
    // error in the output and not held back for a later call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QByteArray Utf8Bom()
{
    return BomUtf8;
}

QByteArray AnsiCodePage()
{
    return QByteArrayLiteral("WINDOWS-1251");
}

// Built once, at the first call, and valid until the program ends; callers don't own it. One byte
// that fails to give exactly one UTF-16 unit makes the whole table null.
const char16_t *AnsiCodePageTable()
{
    // Each byte alone through the same conversion that decodes whole texts.
    static const std::optional<std::array<char16_t, 256>> table =
        []() -> std::optional<std::array<char16_t, 256>> {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            // The replacement bytes FD FF are U+FFFD in little-endian order, so an undefined byte
            // still gives two bytes and passes the size test.
            const QByteArray utf16 = Iconv("UTF-16LE", AnsiCodePage().constData(),
                                           QByteArray(1, char(b)), QByteArray("\xFD\xFF", 2));
            if (utf16.size() != 2)
                return std::nullopt;
            // Low byte first: FD FF becomes 0xFD | 0xFF << 8 = 0xFFFD.
            t[b] = char16_t(uchar(utf16[0]) | uchar(utf16[1]) << 8);
        }
        return t;
    }();
    return table ? table->data() : nullptr;
}

QByteArray ByteOrderMark(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::UTF8:
        return BomUtf8;
    case TTextEncoding::UTF16LE:
        return BomUtf16LE;
    case TTextEncoding::UTF16BE:
        return BomUtf16BE;
    case TTextEncoding::ANSI:
        break;
    }
    return QByteArray();
}

QByteArray EncodeText(const QString &text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::UTF8:
        return text.toUtf8();
    case TTextEncoding::UTF16LE:
        return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case TTextEncoding::UTF16BE:
        return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case TTextEncoding::ANSI:
        break;
    }
    return EncodeCodePage(text, 0);
}

QString DecodeAnsiOrBom(const QByteArray &bytes)
{
    // A view, so cutting off the mark copies nothing. No mark is the start of another, so the
    // order of the tests is free.
    const QByteArrayView view(bytes);
    if (view.startsWith(BomUtf8))
        return DecodeWith(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith(BomUtf16LE))
        return DecodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith(BomUtf16BE))
        return DecodeWith(QStringConverter::Utf16BE, view.sliced(2));
    return DecodeCodePage(bytes, 0);
}

namespace {

struct TCodePageName
{
    quint32 CodePage;
    const char *Name;
};

// Windows code page numbers and the iconv names of the same character sets.
constexpr TCodePageName CodePageNames[] = {
    {437, "CP437"},         {737, "CP737"},         {775, "CP775"},         {850, "CP850"},
    {852, "CP852"},         {855, "CP855"},         {857, "CP857"},         {860, "CP860"},
    {861, "CP861"},         {862, "CP862"},         {863, "CP863"},         {864, "CP864"},
    {865, "CP865"},         {866, "CP866"},         {869, "CP869"},         {874, "CP874"},
    {932, "CP932"},         {936, "CP936"},         {949, "CP949"},         {950, "CP950"},
    {1250, "WINDOWS-1250"}, {1251, "WINDOWS-1251"}, {1252, "WINDOWS-1252"}, {1253, "WINDOWS-1253"},
    {1254, "WINDOWS-1254"}, {1255, "WINDOWS-1255"}, {1256, "WINDOWS-1256"}, {1257, "WINDOWS-1257"},
    {1258, "WINDOWS-1258"}, {1361, "JOHAB"},        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"},
    {20127, "ASCII"},       {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
    {51932, "EUC-JP"},      {51936, "GB2312"},      {51949, "EUC-KR"},      {52936, "HZ-GB-2312"},
    {54936, "GB18030"},     {65000, "UTF-7"},       {65001, "UTF-8"},
};

} // namespace

QByteArray CodePageName(quint32 CodePage)
{
    if (CodePage == 0)
        return AnsiCodePage();
    for (const TCodePageName &entry : CodePageNames)
        if (entry.CodePage == CodePage)
            return QByteArray(entry.Name);
    // Empty is the sign for "unknown" that DecodeCodePage and EncodeCodePage test before they call
    // Iconv.
    return QByteArray();
}

QString DecodeCodePage(const QByteArray &bytes, quint32 CodePage)
{
    const QByteArray name = CodePageName(CodePage);
    if (name.isEmpty())
        return QString();
    const QByteArray utf16 = Iconv("UTF-16LE", name.constData(), bytes, QByteArray("\xFD\xFF", 2));
    // Reads the bytes directly as QChar, which relies on a little-endian host. Characters and
    // replacements both come in two-byte units, so the halved size loses nothing.
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

QByteArray EncodeCodePage(const QString &text, quint32 CodePage)
{
    const QByteArray name = CodePageName(CodePage);
    if (name.isEmpty())
        return QByteArray();
    const QByteArray utf16 = QStringEncoder(QStringConverter::Utf16LE).encode(text);
    // Skipping 2 bytes passes over one UTF-16 unit, so a character the code page lacks gives one
    // "?", or two when it is a surrogate pair.
    return Iconv(name.constData(), "UTF-16LE", utf16, QByteArrayLiteral("?"), 2);
}
