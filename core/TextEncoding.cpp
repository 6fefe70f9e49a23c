#include "core/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const QByteArray BomUtf8("\xEF\xBB\xBF", 3);
const QByteArray BomUtf16LE("\xFF\xFE", 2);
const QByteArray BomUtf16BE("\xFE\xFF", 2);

// Runs bytes through iconv. Undecodable input becomes U+FFFD (decoding) or
// "?" (encoding) and the conversion goes on.
QByteArray Iconv(const char *to, const char *from, const QByteArray &input,
                 const QByteArray &replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    out.resize(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    size_t used = 0;
    while (inLeft > 0) {
        char *dst = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size()) - used;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // One undecodable byte (or a truncated sequence at the end).
            ++in;
            --inLeft;
            if (static_cast<size_t>(out.size()) - used < static_cast<size_t>(replacement.size()))
                out.resize(out.size() * 2);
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

const char16_t *AnsiCodePageTable()
{
    // Each byte alone through the same conversion that decodes whole texts.
    static const std::optional<std::array<char16_t, 256>> table =
        []() -> std::optional<std::array<char16_t, 256>> {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf16 = Iconv("UTF-16LE", AnsiCodePage().constData(),
                                           QByteArray(1, char(b)), QByteArray("\xFD\xFF", 2));
            if (utf16.size() != 2)
                return std::nullopt;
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
    const QByteArray utf16 = QStringEncoder(QStringConverter::Utf16LE).encode(text);
    return Iconv(AnsiCodePage().constData(), "UTF-16LE", utf16, QByteArrayLiteral("?"));
}

QString DecodeAnsiOrBom(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith(BomUtf8))
        return DecodeWith(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith(BomUtf16LE))
        return DecodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith(BomUtf16BE))
        return DecodeWith(QStringConverter::Utf16BE, view.sliced(2));
    const QByteArray utf16 =
        Iconv("UTF-16LE", AnsiCodePage().constData(), bytes, QByteArray("\xFD\xFF", 2));
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}
