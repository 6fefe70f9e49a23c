/*
 * Reads, writes and removes the 128-byte ID3v1 block at the end of a stream or file, and holds the
 * genre, error text and cutting helpers around it. The file methods check and open the file, then
 * hand it to the stream methods, which do their work inside Mp3Guarded so that a raised error
 * becomes a result code plus a text stored per thread. Text is kept as raw bytes of fixed width
 * and converted only in the getters and setters; the block's offsets depend on those widths.
 */
#include "tags/Mp3FileUtils.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>

namespace {

thread_local QString LastErrorText;

constexpr qint64 BlockSize = 128;
constexpr qsizetype TextFieldSize = 30;
constexpr qsizetype YearSize = 4;
// Lies outside the genre list, so ID3GenreName answers it with an empty string.
constexpr quint8 NoGenre = 255;

const QByteArray BlockMark("TAG");

// The ID3v1 genres by number, separated by "|".
const char *const GenreNames =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|"
    "Other|Pop|R&B|Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|"
    "Soundtrack|Euro-Techno|Ambient|Trip-Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|"
    "Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|AlternRock|Bass|Soul|Punk|Space|"
    "Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|Darkwave|"
    "Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|"
    "Gangsta|Top 40|Christian Rap|Pop/Funk|Jungle|Native American|Cabaret|New Wave|"
    "Psychadelic|Rave|Showtunes|Trailer|Lo-Fi|Tribal|Acid Punk|Acid Jazz|Polka|Retro|"
    "Musical|Rock & Roll|Hard Rock|Folk|Folk-Rock|National Folk|Swing|Fast Fusion|Bebob|"
    "Latin|Revival|Celtic|Bluegrass|Avantgarde|Gothic Rock|Progessive Rock|"
    "Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|"
    "Humour|Speech|Chanson|Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|"
    "Porn Groove|Satire|Slow Jam|Club|Tango|Samba|Folklore|Ballad|Power Ballad|"
    "Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|A capella|Euro-House|Dance Hall";

// The bytes of a field up to its first zero: what follows a zero is padding
// (or what an older tagger left there), never part of the text.
QByteArray UpToZero(const QByteArray &Field)
{
    // A field filled to its last byte has no zero and is returned whole.
    const qsizetype end = Field.indexOf('\0');
    return end < 0 ? Field : Field.first(end);
}

// Moves the stream position, so callers seek again before writing. Streams under 128 bytes are
// ruled out before the offset could turn negative.
bool HasBlockAt(QIODevice &Stream, qint64 Size)
{
    return Size >= BlockSize && Stream.seek(Size - BlockSize) && Stream.read(3) == BlockMark;
}

} // namespace

// ---------------------------------------------------------------------------
// Genres, last error text

const QStringList &ID3Genres()
{
    // Split once, on first use; the returned reference stays valid for the rest of the program. A
    // name's position in the list is its genre number, so entries must not be reordered or
    // removed.
    static const QStringList Genres = QString::fromLatin1(GenreNames).split(QLatin1Char('|'));
    return Genres;
}

int ID3GenreIndex(const QString &Genre)
{
    const QStringList &genres = ID3Genres();
    for (int i = 0; i < genres.size(); ++i)
        if (genres.at(i).compare(Genre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ID3GenreName(int Index)
{
    // The bound is the constant from the header, not the list's length, so the two have to be
    // changed together.
    return Index >= 0 && Index < ID3GenreCount ? ID3Genres().at(Index) : QString();
}

QString Mp3LastErrorText()
{
    return LastErrorText;
}

void SetMp3LastErrorText(const QString &Text)
{
    LastErrorText = Text;
}

QString Mp3ErrorText(const std::exception &Error)
{
    // The program's own errors carry their message as a QString; for others what() is read as
    // UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&Error))
        return own->Message();
    return QString::fromUtf8(Error.what());
}

// Raises on failure, so it belongs inside Mp3Guarded, as in the stream methods that use it.
void CutMp3Stream(QIODevice &Stream, qint64 Size)
{
    if (auto *file = qobject_cast<QFileDevice *>(&Stream)) {
        if (!file->resize(Size))
            throw Exception(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"),
                                                {file->fileName(), file->errorString()}));
        return;
    }
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        buffer->buffer().resize(Size);
        // Moves to the new end, since the old position may lie beyond the data that is left.
        buffer->seek(Size);
        return;
    }
    throw Exception(Hooks::GetVar(QStringLiteral("TagCannotCut")));
}

void CheckMp3Error(TMP3Error Result)
{
    if (Result != TMP3Error::MP3ERR_None && !LastErrorText.isEmpty())
        throw Exception(LastErrorText);
}

// ---------------------------------------------------------------------------
// TID3v1Tag

TID3v1Tag::TID3v1Tag()
{
    Clear();
}

void TID3v1Tag::Clear()
{
    // The fields are filled to full width even when empty, because Block joins them without
    // checking their lengths.
    FTitle = FArtist = FAlbum = FComment = QByteArray(TextFieldSize, '\0');
    FYear = QByteArray(YearSize, '\0');
    FTrack = 0;
    // Genre 0 is a real genre, the first in the list, so a cleared tag does not report an empty
    // genre name.
    FGenre = 0;
    FVersion = 0;
    FExists = false;
}

QString TID3v1Tag::GetField(const QByteArray &Field) const
{
    const QByteArray bytes = UpToZero(Field);
    if (bytes.isEmpty())
        return QString();
    QString text;
    if (fAutoCorrectCodepage)
        text = DecodeCodePage(bytes, FCharCode.CodePage);
    // Code page 0, the ANSI one, is used when correction is off and also when the chosen code page
    // yields no text.
    if (text.isEmpty())
        text = DecodeCodePage(bytes, 0);
    return TStringTypeHelper::Trim(text);
}

void TID3v1Tag::SetField(QByteArray &Field, const QString &Value) const
{
    QByteArray bytes;
    if (fAutoCorrectCodepage)
        bytes = EncodeCodePage(Value, FCharCode.CodePage);
    // A code page this system cannot convert to falls back to the ANSI one
    // rather than emptying the field.
    if (bytes.isEmpty())
        bytes = EncodeCodePage(Value, 0);
    // Cuts and pads in bytes after encoding, so the field has exactly 30 bytes whatever the text;
    // a 40-byte title keeps its first 30.
    Field = bytes.left(TextFieldSize).leftJustified(TextFieldSize, '\0');
}

QString TID3v1Tag::Year() const
{
    return DecodeCodePage(UpToZero(FYear), 0);
}

void TID3v1Tag::SetYear(const QString &Value)
{
    // The first cut counts characters, the second bytes, as a character may take more than one
    // byte in the code page. The result is exactly 4 bytes.
    FYear = EncodeCodePage(Value.left(YearSize), 0).left(YearSize).leftJustified(YearSize, '\0');
}

QString TID3v1Tag::Genre() const
{
    return ID3GenreName(FGenre);
}

void TID3v1Tag::SetGenre(const QString &Value)
{
    const int index = ID3GenreIndex(Value);
    FGenre = index < 0 ? NoGenre : static_cast<quint8>(index);
}

QString TID3v1Tag::Track() const
{
    return QString::number(FTrack);
}

void TID3v1Tag::SetTrack(const QString &Value)
{
    qint32 number = 0;
    // A value of 257 becomes 1, and 256 becomes 0, which Block treats as no track.
    FTrack = static_cast<quint8>(TIntegerTypeHelper::FromString(number, Value, 0) & 0xFF);
}

QByteArray TID3v1Tag::Block() const
{
    // The parts add up to 3 + 30 + 30 + 30 + 4 + 30 = 127 bytes; the genre byte appended next
    // completes the 128.
    QByteArray block = BlockMark + FTitle + FArtist + FAlbum + FYear + FComment;
    block.append('\0'); // genre, set below
    // A track number takes the last two comment bytes, a zero and the number, which leaves 28
    // bytes of comment. Without a track all 30 are kept.
    if (FTrack != 0) {
        block[125] = '\0';
        block[126] = static_cast<char>(FTrack);
    }
    block[127] = static_cast<char>(FGenre);
    return block;
}

TMP3Error TID3v1Tag::ReadFromStream(QIODevice &Stream)
{
    // Clearing first means a failed read leaves an empty tag, not the values of the previous file.
    Clear();
    return Mp3Guarded([&] {
        const qint64 size = Stream.size();
        if (size < BlockSize || !Stream.seek(size - BlockSize))
            return TMP3Error::MP3ERR_SRead;
        const QByteArray block = Stream.read(BlockSize);
        if (block.size() < BlockSize)
            return TMP3Error::MP3ERR_SRead;
        if (!block.startsWith(BlockMark))
            return TMP3Error::ID3ERR_NoTag;
        FExists = true;
        // A zero at 125 followed by a nonzero byte marks version 1.1. If both are zero, the
        // comment is merely short and the tag counts as 1.0.
        FVersion = block.at(125) == '\0' && block.at(126) != '\0' ? 1 : 0;
        FTitle = block.sliced(3, TextFieldSize);
        FArtist = block.sliced(33, TextFieldSize);
        FAlbum = block.sliced(63, TextFieldSize);
        FYear = block.sliced(93, YearSize);
        FComment = block.sliced(97, TextFieldSize);
        if (FVersion == 1) {
            // Comment bytes 28 and 29 are block bytes 125 and 126; clearing them keeps the track
            // number out of the comment.
            FComment[28] = FComment[29] = '\0';
            FTrack = static_cast<quint8>(block.at(126));
        }
        FGenre = static_cast<quint8>(block.at(127));
        return TMP3Error::MP3ERR_None;
    });
}

TMP3Error TID3v1Tag::WriteToStream(QIODevice &Stream)
{
    return Mp3Guarded([&] {
        const QByteArray block = Block();
        const qint64 size = Stream.size();
        // An existing block is overwritten, otherwise the new one is appended: in a stream of 1000
        // bytes the block goes to 872 or to 1000.
        const qint64 at = HasBlockAt(Stream, size) ? size - BlockSize : size;
        auto *file = qobject_cast<QFileDevice *>(&Stream);
        // For a file the flush is part of the test, because a full disk may show only when Qt's
        // buffer is written out.
        const bool written = Stream.seek(at) && Stream.write(block) == BlockSize &&
                             (file == nullptr || file->flush());
        if (written)
            return TMP3Error::MP3ERR_None;
        // An appended block that did not get through whole is taken off again.
        if (file != nullptr && at == size)
            file->resize(size);
        return TMP3Error::MP3ERR_SWrite;
    });
}

TMP3Error TID3v1Tag::RemoveFromStream(QIODevice &Stream)
{
    return Mp3Guarded([&] {
        const qint64 size = Stream.size();
        if (!HasBlockAt(Stream, size))
            return TMP3Error::ID3ERR_NoTag;
        CutMp3Stream(Stream, size - BlockSize);
        return TMP3Error::MP3ERR_None;
    });
}

TMP3Error TID3v1Tag::ReadFromFile(const QString &Filename)
{
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        return TMP3Error::MP3ERR_FOpenR;
    return ReadFromStream(file);
}

TMP3Error TID3v1Tag::WriteToFile(const QString &Filename)
{
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    QFile file(Filename);
    // Opened for reading too: the search for an old block needs it, and opening for writing alone
    // would empty the file.
    if (!file.open(QIODevice::ReadWrite)) {
        SetMp3LastErrorText(
            Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {Filename, file.errorString()}));
        return TMP3Error::MP3ERR_FOpenRW;
    }
    return WriteToStream(file);
}

TMP3Error TID3v1Tag::RemoveFromFile(const QString &Filename)
{
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    QFile file(Filename);
    // Write access is needed because the block is removed by shortening this same file.
    if (!file.open(QIODevice::ReadWrite))
        return TMP3Error::MP3ERR_FOpenRW;
    return RemoveFromStream(file);
}
