// The content codecs of ID3v2 frames: texts in their four encodings, comments
// and lyrics, URLs, pictures, the popularimeter and raw data.
#include "tags/ID3v2Frames.h"

#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

// The first byte of text, comment, user URL and picture data holds one of these. DataEncoding
// compares against EncodingUtf8 as the highest, so a further value must be added there too.
constexpr quint8 EncodingAnsi = 0;
constexpr quint8 EncodingUtf16 = 1;
constexpr quint8 EncodingUtf16BE = 2;
constexpr quint8 EncodingUtf8 = 3;

bool IsWide(quint8 Encoding)
{
    return Encoding == EncodingUtf16 || Encoding == EncodingUtf16BE;
}

// Callers add this to the position FindTerminator gives. Without a terminator the sum lies beyond
// the data, so they clip it or leave that to Decode.
qsizetype TerminatorLength(quint8 Encoding)
{
    return IsWide(Encoding) ? 2 : 1;
}

// The mark, where a frame has one, is skipped before decoding; a U+FEFF the
// decoder sees is a character of the text and stays, as other tag readers keep
// it. Dropping it would make a text that starts with one (as trimming can
// leave it) read back shorter than it was set.
constexpr QStringConverter::Flags KeepMarks =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Count is in 16-bit units, not bytes, so an odd last byte is left out: 5 bytes with a count of 2
// decode only the first 4. A count of 0 comes from data that holds nothing but a mark.
QString Utf16(QStringConverter::Encoding Order, QByteArrayView Bytes, qsizetype Count)
{
    if (Count <= 0)
        return QString();
    return QStringDecoder(Order, KeepMarks).decode(Bytes.first(std::min(Count * 2, Bytes.size())));
}

// Whether a text must be stored as UTF-16: it has characters beyond Latin-1,
// or characters the ANSI code page lacks, which the conversion would replace.
bool NeedsUnicode(const QString &Text)
{
    if (std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return true;
    // Characters up to U+00FF may still be missing from the system's code page. Encoding and
    // decoding the text once shows it: a replaced character makes the result differ from the
    // original.
    return DecodeCodePage(EncodeCodePage(Text, 0), 0) != Text;
}

QByteArray EncodeString(const QString &Text, bool Unicode)
{
    if (!Unicode)
        return EncodeCodePage(Text, 0);
    // The encoder writes no mark by default, so it is put in front by hand. An empty text
    // therefore still takes two bytes, which Decode reads back as empty.
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE).encode(Text);
}

QByteArray Terminator(bool Unicode)
{
    return QByteArray(Unicode ? 2 : 1, '\0');
}

// Only 0 and 1 are ever written, as versions 2.2 and 2.3 know no others; 2 and 3 occur only when
// reading.
char EncodingByte(bool Unicode)
{
    return static_cast<char>(Unicode ? EncodingUtf16 : EncodingAnsi);
}

// Bytes with leading and trailing bytes up to the blank removed.
QByteArray TrimBytes(const QByteArray &Bytes)
{
    // Control bytes and zeros count as blanks too. If all bytes are blank, begin meets end and the
    // result is empty.
    qsizetype begin = 0, end = Bytes.size();
    while (begin < end && static_cast<quint8>(Bytes.at(begin)) <= 32)
        ++begin;
    while (end > begin && static_cast<quint8>(Bytes.at(end - 1)) <= 32)
        --end;
    return Bytes.sliced(begin, end - begin);
}

QByteArray ReadWhole(QIODevice &Stream)
{
    // A sequential device cannot seek, so it is read from where it stands; any other is read from
    // its start, wherever the caller left it.
    if (!Stream.isSequential())
        Stream.seek(0);
    return Stream.readAll();
}

// The encoding byte of the data; values above 3 are read as 0.
quint8 DataEncoding(const QByteArray &Data)
{
    if (Data.isEmpty())
        return EncodingAnsi;
    const quint8 value = static_cast<quint8>(Data.at(0));
    return value > EncodingUtf8 ? EncodingAnsi : value;
}

QByteArray PopularimeterData(const QByteArray &UserEMail, quint8 Rating, quint32 Counter)
{
    // A counter of 0 is left out altogether and reads back as 0. Any other takes four bytes,
    // highest first: 258 is stored as 00 01 02 after a first 00.
    QByteArray data = UserEMail + '\0' + static_cast<char>(Rating);
    if (Counter != 0)
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(static_cast<char>((Counter >> shift) & 0xFF));
    return data;
}

} // namespace

// The chosen code page is tried first when correction is on; an empty result from it falls back to
// the system's code page.
QString TID3v2Frame::DecodeSingleByte(const QByteArray &Bytes) const
{
    if (fAutoCorrectCodepage) {
        const QString text = DecodeCodePage(Bytes, fCharCode.CodePage);
        if (!text.isEmpty())
            return text;
    }
    return DecodeCodePage(Bytes, 0);
}

// To is the last byte to decode, not the one after it. Both bounds are clipped to the data, so
// callers may pass ranges that are empty or lie past the end: an empty description at 4 arrives as
// From 4, To 3 and gives an empty text.
QString TID3v2Frame::Decode(quint8 Encoding, qsizetype From, qsizetype To) const
{
    From = std::max<qsizetype>(From, 0);
    To = std::min(To, fData.size() - 1);
    if (To < From)
        return QString();
    const QByteArrayView bytes = QByteArrayView(fData).sliced(From, To - From + 1);
    const qsizetype pairs = bytes.size() / 2;
    QString text;
    switch (Encoding) {
    case EncodingUtf16:
        // The character count leaves out the byte-order mark, present or not.
        if (bytes.size() >= 2 && bytes.startsWith("\xFE\xFF"))
            text = Utf16(QStringConverter::Utf16BE, bytes.sliced(2), pairs - 1);
        else if (bytes.size() >= 2)
            text = Utf16(QStringConverter::Utf16LE, bytes.sliced(2), pairs - 1);
        break;
    case EncodingUtf16BE:
        text = Utf16(QStringConverter::Utf16BE, bytes, pairs);
        break;
    case EncodingUtf8:
        text = QStringDecoder(QStringConverter::Utf8, KeepMarks).decode(bytes);
        break;
    default:
        text = DecodeSingleByte(bytes.toByteArray());
        break;
    }
    return TStringTypeHelper::Trim(text);
}

// Without a terminator this returns the data size, so that end - 1 is still the last byte of the
// text before it.
qsizetype TID3v2Frame::FindTerminator(quint8 Encoding, qsizetype From) const
{
    if (!IsWide(Encoding)) {
        const qsizetype at = fData.indexOf('\0', From);
        return at < 0 ? fData.size() : at;
    }
    // Stepping by whole characters keeps the zeros of two neighbours from passing as a terminator:
    // 41 00 00 01 has two zeros in a row, but its pairs are 41 00 and 00 01.
    for (qsizetype i = From; i + 1 < fData.size(); i += 2)
        if (fData.at(i) == '\0' && fData.at(i + 1) == '\0')
            return i;
    return fData.size();
}

// ---------------------------------------------------------------------------
// Text

QString TID3v2Frame::GetText() const
{
    // The bytes of an unparsable frame may be compressed or encrypted, so no text is made of them.
    if (!fParsable || fData.isEmpty())
        return QString();
    return Decode(DataEncoding(fData), 1, fData.size() - 1);
}

void TID3v2Frame::SetText(const QString &Value)
{
    // With Unicode chosen, "Hi" becomes 01 FF FE 48 00 69 00; no terminator is written after it.
    const bool unicode = fAlwaysWriteUnicode || NeedsUnicode(Value);
    fData = EncodingByte(unicode) + EncodeString(Value, unicode);
    ContentChanged();
}

// ---------------------------------------------------------------------------
// Comments and lyrics

QString TID3v2Frame::GetCommentsLyrics(QByteArray &Language, QString &Description) const
{
    Language.clear();
    Description.clear();
    // The encoding byte and the language fill the first four bytes. With nothing after them, both
    // outputs stay empty.
    if (fData.size() <= 4)
        return QString();
    const quint8 encoding = DataEncoding(fData);
    Language = fData.sliced(1, 3);
    // For 00 "eng" "Hi" 00 "Y" the terminator is at 6: bytes 4 to 5 are the description and the
    // value starts at 7. Without a terminator the whole rest is the description and the value is
    // empty.
    const qsizetype end = FindTerminator(encoding, 4);
    Description = Decode(encoding, 4, end - 1);
    return Decode(encoding, end + TerminatorLength(encoding), fData.size() - 1);
}

void TID3v2Frame::SetCommentsLyrics(const QByteArray &Language, const QString &Description,
                                    const QString &Value)
{
    // One encoding byte serves both texts, so either one needing UTF-16 puts both in it.
    const bool unicode = fAlwaysWriteUnicode || NeedsUnicode(Description) || NeedsUnicode(Value);
    // The reader takes the language from bytes 1 to 3 whatever they are, so a language of another
    // length would shift the description; "eng" replaces it.
    fData = EncodingByte(unicode) + (Language.size() == 3 ? Language : QByteArray("eng")) +
            EncodeString(Description, unicode) + Terminator(unicode) + EncodeString(Value, unicode);
    ContentChanged();
}

// ---------------------------------------------------------------------------
// URLs

QByteArray TID3v2Frame::GetUserdefinedURL(QString &Description) const
{
    Description.clear();
    if (fData.size() <= 1)
        return QByteArray();
    const quint8 encoding = DataEncoding(fData);
    const qsizetype end = FindTerminator(encoding, 1);
    Description = Decode(encoding, 1, end - 1);
    // Without a terminator the sum would pass the end, where slicing is not allowed; clipped, it
    // yields an empty URL.
    const qsizetype url = std::min(end + TerminatorLength(encoding), fData.size());
    return TrimBytes(fData.sliced(url));
}

void TID3v2Frame::SetUserdefinedURL(const QString &Description, const QByteArray &URL)
{
    // Only the description depends on the encoding; the URL follows its terminator byte for byte.
    const bool unicode = NeedsUnicode(Description);
    fData = EncodingByte(unicode) + EncodeString(Description, unicode) + Terminator(unicode) + URL;
    ContentChanged();
}

QByteArray TID3v2Frame::GetURL() const
{
    return fData;
}

void TID3v2Frame::SetURL(const QByteArray &Value)
{
    // An empty URL is stored as one blank, so the frame never gets an empty body; GetURL returns
    // that blank as it is.
    fData = Value.isEmpty() ? QByteArray(" ") : Value;
    ContentChanged();
}

// ---------------------------------------------------------------------------
// Pictures

bool TID3v2Frame::GetPicture(QByteArray &Mime, quint8 &PicType, QString &Description,
                             QIODevice &PictureData) const
{
    Mime.clear();
    PicType = 0;
    Description.clear();
    // In version 2.2 the picture type has a fixed place: encoding at 0, a three-letter format at 1
    // to 3, type at 4.
    qsizetype typeAt = 4;
    if (fVersion == 2) {
        if (fData.size() <= 6)
            return false;
        Mime = fData.sliced(1, 3);
    } else {
        if (fData.size() <= 4)
            return false;
        // Here the MIME type ends with a zero and the type follows it. "image/png" fills 1 to 9,
        // the zero is at 10, the type at 11 and the description starts at 12.
        const qsizetype mimeEnd = fData.indexOf('\0', 1);
        if (mimeEnd < 0 || mimeEnd + 1 >= fData.size())
            return false;
        Mime = fData.sliced(1, mimeEnd - 1);
        typeAt = mimeEnd + 1;
    }
    PicType = static_cast<quint8>(fData.at(typeAt));
    const quint8 encoding = DataEncoding(fData);
    const qsizetype end = FindTerminator(encoding, typeAt + 1);
    Description = Decode(encoding, typeAt + 1, end - 1);
    const qsizetype picture = std::min(end + TerminatorLength(encoding), fData.size());
    PictureData.write(fData.constData() + picture, fData.size() - picture);
    return true;
}

QByteArray TID3v2Frame::PictureHead(const QByteArray &Mime, quint8 PicType) const
{
    // Picture types run from 0 to 20; a higher one is stored as 0.
    const char type = static_cast<char>(PicType > 20 ? 0 : PicType);
    if (fVersion != 2)
        return Mime + '\0' + type;
    // Version 2.2 has room for exactly three letters and no terminator. A value of that length is
    // taken as given, "image/png" becomes PNG and all others JPG.
    if (Mime.size() == 3)
        return Mime + type;
    return QByteArray(Mime == "image/png" ? "PNG" : "JPG") + type;
}

void TID3v2Frame::SetPicture(const QByteArray &Mime, quint8 PicType, const QString &Description,
                             QIODevice &PictureData)
{
    const bool unicode = NeedsUnicode(Description);
    fData = EncodingByte(unicode) + PictureHead(Mime, PicType) +
            EncodeString(Description, unicode) + Terminator(unicode) + ReadWhole(PictureData);
    ContentChanged();
}

// ---------------------------------------------------------------------------
// Popularimeter: e-mail, 0x00, rating, optional 4-byte play counter

quint8 TID3v2Frame::GetRating(QByteArray &UserEMail) const
{
    // Without a zero the whole data counts as the e-mail and the rating is 0.
    const qsizetype end = fData.indexOf('\0');
    UserEMail = end < 0 ? fData : fData.first(end);
    return end >= 0 && end + 1 < fData.size() ? static_cast<quint8>(fData.at(end + 1)) : 0;
}

quint32 TID3v2Frame::GetPersonalPlayCounter(QByteArray &UserEMail) const
{
    const qsizetype end = fData.indexOf('\0');
    UserEMail = end < 0 ? fData : fData.first(end);
    // The two bytes skipped are the zero and the rating. With a 3-byte e-mail the counter starts
    // at 5, so 9 bytes of data leave 4 for it. Data that ends before the rating gives -1, which
    // reads as no counter.
    const qsizetype counter = end < 0 ? 0 : fData.size() - (end + 2);
    if (counter < 4)
        return 0;
    // A longer counter does not fit the result and is reported as the largest value.
    if (counter > 4)
        return 0xFFFFFFFFu;
    quint32 value = 0;
    for (qsizetype i = end + 2; i < fData.size(); ++i)
        value = (value << 8) | static_cast<quint8>(fData.at(i));
    return value;
}

void TID3v2Frame::SetRating(const QByteArray &UserEMail, quint8 Value)
{
    QByteArray email;
    // The frame is rewritten whole, so the counter is fetched from the old data before the
    // assignment replaces it. The old e-mail is dropped for the new one.
    fData = PopularimeterData(UserEMail, Value, GetPersonalPlayCounter(email));
    ContentChanged();
}

void TID3v2Frame::SetPersonalPlayCounter(const QByteArray &UserEMail, quint32 Value)
{
    QByteArray email;
    // Here the rating is carried over from the old data; a Value of 0 removes the counter bytes.
    fData = PopularimeterData(UserEMail, GetRating(email), Value);
    ContentChanged();
}

// ---------------------------------------------------------------------------
// Raw data

void TID3v2Frame::GetData(QIODevice &Data) const
{
    Data.write(fData);
}

void TID3v2Frame::SetData(QIODevice &Data)
{
    // Unlike the other setters this leaves the flags and fParsable as they were; only the size
    // field follows the new data.
    fData = ReadWhole(Data);
    SetSizeField(static_cast<quint32>(fData.size()));
}
