/*
 * Reads, builds, writes and removes the 128-byte ID3v1 tag at the very end of a file. Reading
 * resets all fields first and fills them only when the last 128 bytes begin with "TAG"; a file
 * without a tag is a success with Exists false. Saving and removing first read the file into a
 * separate TID3v1, to learn whether a tag is there without touching this object's values. ToBytes
 * and ReadTag share the field places below, so both must agree on them.
 */
#include "audio/ID3v1.h"

#include "audio/HeaderBytes.h"
#include "core/TextEncoding.h"

#include <QFile>

using namespace headerbytes;

namespace {

// Offset and length of each text field inside the tag.
struct TFieldPlace
{
    int Offset;
    int Length;
};
constexpr TFieldPlace TitlePlace{3, 30};
constexpr TFieldPlace ArtistPlace{33, 30};
constexpr TFieldPlace AlbumPlace{63, 30};
constexpr TFieldPlace YearPlace{93, 4};
constexpr TFieldPlace CommentPlace{97, 30};
// Bytes 125 and 126 of the tag, the last two of the comment field. A tag with a track number gives
// them up, leaving 28 bytes for the comment.
constexpr int TrackMarkOffset = CommentPlace.Offset + 28;
constexpr int TrackOffset = CommentPlace.Offset + 29;
constexpr int GenreOffset = 127;

QString TrimRight(const QString &Text)
{
    qsizetype End = Text.size();
    // Zero characters are cut as well as blanks, because either may pad a field.
    while (End > 0 && (Text.at(End - 1) == QLatin1Char(' ') || Text.at(End - 1).isNull()))
        --End;
    return Text.left(End);
}

// A fixed-length ANSI field: up to its first zero byte, trailing blanks cut.
QString FieldText(const QByteArray &Tag, TFieldPlace Place, int Length)
{
    // Length is passed apart from Place because the comment has two lengths, 28 or 30, at the same
    // offset.
    QByteArray Bytes = Tag.mid(Place.Offset, Length);
    const qsizetype Zero = Bytes.indexOf('\0');
    if (Zero >= 0)
        Bytes.truncate(Zero);
    return TrimRight(DecodeAnsiOrBom(Bytes));
}

void PutField(QByteArray &Tag, TFieldPlace Place, int Length, const QString &Text)
{
    const QByteArray Bytes = EncodeText(Text, TTextEncoding::ANSI).left(Length);
    // Replaces exactly as many bytes as the text has, so the tag keeps its size and the later
    // fields their offsets. The rest of the field keeps the zeros ToBytes filled in.
    Tag.replace(Place.Offset, Bytes.size(), Bytes);
}

QString ErrorText(const QFile &File)
{
    return File.fileName() + QStringLiteral(": ") + File.errorString();
}

} // namespace

// Leaves FLastError alone; that text has a meaning only after a method has answered false.
void TID3v1::ResetData()
{
    FExists = false;
    FVersionID = 1;
    FTitle.clear();
    FArtist.clear();
    FAlbum.clear();
    FYear.clear();
    FComment.clear();
    FTrack = 0;
    FGenreID = NoGenre;
}

bool TID3v1::ReadFromFile(const QString &FileName)
{
    ResetData();
    return ReadFile(FileName, FLastError, [this](QIODevice &File) { return ReadFromDevice(File); });
}

bool TID3v1::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    const qint64 Size = Device.size();
    // Too short to hold a tag, which is not an error.
    if (Size < TagSize)
        return true;
    const QByteArray Tag = ReadAt(Device, Size - TagSize, TagSize);
    // The size allowed for a full tag, so fewer bytes mean that the read failed.
    if (Tag.size() != TagSize) {
        FLastError = Device.errorString();
        return false;
    }
    if (Tag.startsWith("TAG"))
        ReadTag(Tag);
    return true;
}

void TID3v1::ReadTag(const QByteArray &Tag)
{
    FExists = true;
    FTitle = FieldText(Tag, TitlePlace, TitlePlace.Length);
    FArtist = FieldText(Tag, ArtistPlace, ArtistPlace.Length);
    FAlbum = FieldText(Tag, AlbumPlace, AlbumPlace.Length);
    FYear = FieldText(Tag, YearPlace, YearPlace.Length);
    const char Mark = Tag.at(TrackMarkOffset);
    const char Track = Tag.at(TrackOffset);
    // A zero or blank before a nonzero last byte marks a track number. A comment that fills all 30
    // bytes normally has another character there and is read whole. Bytes 0 and 7 give track 7 and
    // version 2; 0 and 0 give no track and version 1.
    const bool HasTrack = (Mark == '\0' || Mark == ' ') && Track != '\0';
    FVersionID = HasTrack ? 2 : 1;
    // Through quint8, so that tracks above 127 do not turn negative where char is signed.
    FTrack = HasTrack ? quint8(Track) : 0;
    FComment = FieldText(Tag, CommentPlace, HasTrack ? 28 : CommentPlace.Length);
    FGenreID = quint8(Tag.at(GenreOffset));
}

QString TID3v1::Genre() const
{
    // The genre is a plain index into the list: 0 is Blues, 17 is Rock. Numbers beyond the list
    // give an empty text, while the number itself is kept and written back unchanged.
    return FGenreID < Genres().size() ? Genres().at(FGenreID) : QString();
}

void TID3v1::SetTitle(const QString &Value)
{
    // Trimmed as on reading, since trailing blanks would not survive a save and a reload. The
    // length is not limited here; PutField cuts it when the tag is built.
    FTitle = TrimRight(Value);
}

void TID3v1::SetArtist(const QString &Value)
{
    FArtist = TrimRight(Value);
}

void TID3v1::SetAlbum(const QString &Value)
{
    FAlbum = TrimRight(Value);
}

void TID3v1::SetYear(const QString &Value)
{
    FYear = TrimRight(Value);
}

void TID3v1::SetComment(const QString &Value)
{
    FComment = TrimRight(Value);
}

QByteArray TID3v1::ToBytes() const
{
    QByteArray Tag(TagSize, '\0');
    Tag.replace(0, 3, "TAG");
    PutField(Tag, TitlePlace, TitlePlace.Length, FTitle);
    PutField(Tag, ArtistPlace, ArtistPlace.Length, FArtist);
    PutField(Tag, AlbumPlace, AlbumPlace.Length, FAlbum);
    PutField(Tag, YearPlace, YearPlace.Length, FYear);
    // With a track the comment stops after 28 bytes, so byte 125 stays zero and ReadTag recognizes
    // the track number again.
    PutField(Tag, CommentPlace, FTrack > 0 ? 28 : CommentPlace.Length, FComment);
    if (FTrack > 0)
        Tag[TrackOffset] = char(FTrack);
    Tag[GenreOffset] = char(FGenreID);
    return Tag;
}

bool TID3v1::SaveToFile(const QString &FileName)
{
    // An old tag is overwritten where it stands: the file is never shorter
    // than its audio at any moment.
    TID3v1 Old;
    // This also fails for a file that does not exist, so the ReadWrite open below does not create
    // one holding nothing but a tag.
    if (!Old.ReadFromFile(FileName)) {
        FLastError = Old.LastError();
        return false;
    }
    QFile File(FileName);
    const QByteArray Tag = ToBytes();
    // An existing tag is overwritten from 128 bytes before the end; otherwise the new one is
    // appended. The flush belongs to the check because a buffered write may fail only there.
    if (!File.open(QIODevice::ReadWrite) ||
        !File.seek(Old.Exists() ? File.size() - TagSize : File.size()) ||
        File.write(Tag) != Tag.size() || !File.flush()) {
        FLastError = ErrorText(File);
        return false;
    }
    return true;
}

bool TID3v1::RemoveFromFile(const QString &FileName)
{
    TID3v1 Old;
    if (!Old.ReadFromFile(FileName)) {
        FLastError = Old.LastError();
        return false;
    }
    // Nothing to remove counts as success, and the file is left untouched.
    if (!Old.Exists())
        return true;
    QFile File(FileName);
    // Cuts the file by its name without opening it: 5000128 bytes become 5000000.
    if (!File.resize(File.size() - TagSize)) {
        FLastError = ErrorText(File);
        return false;
    }
    return true;
}

const QStringList &TID3v1::Genres()
{
    // The position in the list is the number stored in the tag, so entries must not be reordered,
    // removed or inserted, and their spelling is what Genre returns.
    static const QStringList List{
        // ID3v1
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
        "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
        "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
        "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical",
        "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
        "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance",
        "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap",
        "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
        "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
        "Musical", "Rock & Roll", "Hard Rock",
        // Winamp extensions
        "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
        "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
        "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
        "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
        "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
        "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror",
        "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
        "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock",
        "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop"};
    return List;
}
