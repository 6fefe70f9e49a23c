// Arbitrary bytes cut into lines by the one-pass reader, against the general
// road: the whole text decoded at once (Qt's strict UTF-8 decoder, iconv for
// the ANSI code page) and then cut at its line breaks. Both must accept the
// same bytes and give the same lines, also when the reader's buffers still
// hold what the previous input left in them.
#include "core/TextEncoding.h"
#include "core/TextLines.h"
#include "core/Type_Functions.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// Strict UTF-8 decoded whole, a leading byte-order mark kept as a character
// (the reader leaves marks to its callers); false when the decoder objects.
bool GeneralUtf8Lines(QByteArrayView Bytes, QStringList &Lines)
{
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    const QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError())
        return false;
    TStringsTypeHelper::SetText(Lines, Text);
    return true;
}

void GeneralAnsiLines(QByteArrayView Bytes, QStringList &Lines)
{
    TStringsTypeHelper::SetText(Lines, DecodeCodePage(Bytes.toByteArray(), 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArrayView Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));

    QStringList Fast, General;
    const bool FastOk = CutTextLines(Bytes, TLineCodec::Utf8, Fast);
    const bool GeneralOk = GeneralUtf8Lines(Bytes, General);
    if (FastOk != GeneralOk || (FastOk && Fast != General))
        __builtin_trap();

    // A refused text leaves no line behind.
    if (!FastOk && !Fast.isEmpty())
        __builtin_trap();

    if (!CutTextLines(Bytes, TLineCodec::Ansi, Fast))
        __builtin_trap();
    GeneralAnsiLines(Bytes, General);
    if (Fast != General)
        __builtin_trap();
    return 0;
}
