/*
 * Turns a text file's bytes into viewer text and back, and converts between font sizes and
 * track-bar positions. Load reads the bytes, and Decode picks the encoding, notes the first line
 * break and reduces the breaks to "\n". Save runs the reverse through Encode with the remembered
 * format, so it needs an earlier successful Load; SetLines drops that link to a file.
 */
#include "app/Form_TextView.h"

#include "core/File_Functions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

// The scale runs backwards: with a track of 30, position 0 gives size 38 and position 30 gives 8.
int TextViewFontSize(int TrackMax, int Position)
{
    return TrackMax - Position + TextViewMinFontSize;
}

int TextViewTrackPosition(int TrackMax, int FontSize)
{
    // Size 50 would give -12 and becomes 0.
    return std::clamp(TrackMax - FontSize + TextViewMinFontSize, 0, TrackMax);
}

namespace {

bool StartsWith(const QByteArray &Bytes, TTextEncoding Encoding)
{
    return Bytes.startsWith(ByteOrderMark(Encoding));
}

bool IsStrictUtf8(const QByteArray &Bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a wait for
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: only turning its result into a QString runs it, so hasError tells
    // nothing before this line.
    const QString text = decoder(Bytes);
    return !decoder.hasError();
}

// The encoding of the bytes: the one a byte-order mark names, else UTF-8
// when the bytes are strictly so, else the ANSI code page.
TTextFileFormat DetectEncoding(const QByteArray &Bytes)
{
    // Marks come first because a UTF-8 mark is itself valid UTF-8, and the strict test would lose
    // HasBom.
    for (const TTextEncoding encoding :
         {TTextEncoding::UTF8, TTextEncoding::UTF16LE, TTextEncoding::UTF16BE})
        if (StartsWith(Bytes, encoding))
            return {encoding, true, {}};
    if (IsStrictUtf8(Bytes))
        return {TTextEncoding::UTF8, false, {}};
    return {TTextEncoding::ANSI, false, {}};
}

// The first line break of the text; CR LF for a text of one line.
QString FirstLineBreak(const QString &Text)
{
    const qsizetype at = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (at < 0)
        return QStringLiteral("\r\n");
    if (Text.at(at) == u'\n')
        return QStringLiteral("\n");
    return Text.mid(at, 2) == QStringLiteral("\r\n") ? QStringLiteral("\r\n")
                                                     : QStringLiteral("\r");
}

QString ToViewBreaks(QString Text)
{
    // Pairs go first; replacing lone CRs first would turn each CR LF into two breaks.
    return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

QString TTextViewFile::Decode(const QByteArray &ABytes, TTextFileFormat &AFormat)
{
    AFormat = DetectEncoding(ABytes);
    const QString text = AFormat.Encoding == TTextEncoding::UTF8 && !AFormat.HasBom
                             ? QString::fromUtf8(ABytes)
                             : DecodeAnsiOrBom(ABytes);
    AFormat.LineBreak = FirstLineBreak(text);
    return ToViewBreaks(text);
}

QByteArray TTextViewFile::Encode(const QString &AText, const TTextFileFormat &AFormat)
{
    QString text = AText;
    text.replace(u'\n', AFormat.LineBreak);
    const QByteArray bom = AFormat.HasBom ? ByteOrderMark(AFormat.Encoding) : QByteArray();
    return bom + EncodeText(text, AFormat.Encoding);
}

void TTextViewFile::Load(const QString &AFileName)
{
    FFileName = AFileName;
    FText.clear();
    FFormat = {};
    QFile file(AFileName);
    FLoaded = file.open(QIODevice::ReadOnly);
    if (FLoaded)
        FText = Decode(file.readAll(), FFormat);
}

void TTextViewFile::SetLines(const QString &AText)
{
    FFileName.clear();
    FText = AText;
    FFormat = {};
    FLoaded = false;
}

bool TTextViewFile::Save(const QString &AText)
{
    if (!FLoaded || !QFileInfo(FFileName).isFile())
        return false;
    TTextFileFormat format = FFormat;
    QByteArray bytes = Encode(AText, format);
    // The code page turns what it lacks into "?": keep the user's text whole.
    if (format.Encoding == TTextEncoding::ANSI &&
        DecodeAnsiOrBom(bytes) != QString(AText).replace(u'\n', format.LineBreak)) {
        // The new format is kept below, so later saves stay in UTF-8.
        format.Encoding = TTextEncoding::UTF8;
        format.HasBom = true;
        bytes = Encode(AText, format);
    }
    // Text and format change only after the write returns; an exception leaves both as they were.
    TFileUtil::SaveBufferToFile(FFileName, bytes);
    FText = AText;
    FFormat = format;
    return true;
}
